// The map view (g_MapView): draws the map background, the provinces' buildings, towns,
// shields and units and the minimap from four draw-list entries, scrolls at the screen
// edges and on the arrow keys, and hands the system events to the provinces. Made at
// start-up before the map tables, deleted at shutdown after them.
#pragma once
#include <array>
#include <cstdint>

#include "core/element.h"
#include "media/map_view_services.h"
#include "world/map/map_tables.h"

class CKVEvent;

// What the desktop offers the map view last: every input event.
class CKeyHandler {
 public:
  virtual ~CKeyHandler() = default;
  virtual int OnKey(CKVEvent* event) = 0;
};

class CMapView : public CElement, public CMapObjectBase, public CMapBase, public CKeyHandler {
 public:
  // The draw-list passes: background, buildings, provinces (towns, shields, units), minimap.
  static constexpr int kPassBackground = 0;
  static constexpr int kPassBuildings = 2;
  static constexpr int kPassMinimap = 3;
  static constexpr int kPassProvinces = 4;
  // Key codes: the arrows, and 82 reloads the map colours.
  static constexpr int kReloadColoursKey = 82;

  // Sets the viewport from the screen size and makes the static layer.
  CMapView();
  // Deletes the map background (and the static layer when the map start-up has not).
  ~CMapView() override;
  CMapView(const CMapView&) = delete;
  CMapView& operator=(const CMapView&) = delete;

  // System events to the provinces first; the month redraw; the edge scroll per loop tick.
  int HandleEvent(CKVEvent* event) override;
  int Draw(int parameter) override;
  // Arrow keys request a scroll; 82 clears the static layer and reloads the colours.
  int OnKey(CKVEvent* event) override;

  // The screen-edge scroll of one loop tick, with the arrow-key requests.
  static void EdgeScrollStep();
};

extern CMapView* g_MapView;

// The 26 x 64 map colour table: row j holds entry j of the 16-bit colours of the map
// palette in every one of its 26 columns.
struct CMapColourTable {
  static constexpr int kRows = 64;
  static constexpr int kColumns = 26;
  static constexpr const char* kPaletteName = "map_palette1.bmp";
  std::array<std::array<std::uint16_t, kColumns>, kRows> colours{};
};
extern CMapColourTable* g_MapColourTable;
// Makes (or fills again) the table from the palette.
void BuildMapColourTable();

// The view side of the map start-up and shutdown: the background picture, the minimap and
// the colour table; then the minimap, the static layer and the table go again.
void InitMapView();
void ShutdownMapView();
