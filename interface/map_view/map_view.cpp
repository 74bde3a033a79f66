/*
 * Draws the map in the pass that Draw's parameter names and turns the mouse and the arrow keys
 * into scrolling. OnKey does not scroll itself: it leaves an offset in g_ScrollRequest, which
 * EdgeScrollStep adds to the mouse position on the next loop tick, so both take one path.
 * InitMapView makes the background, the minimap and the colour table; ShutdownMapView frees the
 * last two and the view surface, while the background goes with the view.
 */
#include "interface/map_view/map_view.h"

#include "core/event.h"
#include "core/event_types.h"
#include "core/input.h"
#include "interface/map_view/mini_map.h"
#include "interface/map_view/view_state.h"
#include "media/graphics.h"
#include "media/image.h"
#include "media/palette.h"
#include "media/sprite.h"
#include "widgets/widget_input.h"
#include "world/map/province.h"

CMapView* g_MapView = nullptr;
CMapColourTable* g_MapColourTable = nullptr;

namespace {

constexpr const char* kMapSurfaceFile = "map\\mapsurface.bmp";
constexpr const char* kMapSurfacePalette = "mappalette.bmp";
// Far beyond a screen coordinate, so the sum passes an edge wherever the mouse is: 400 + 10000 is
// over 799, and 400 - 10000 is below 0.
constexpr int kScrollRequest = 10000;

int ScreenWidth() { return g_BackBuffer ? g_BackBuffer->Width() : 800; }
int ScreenHeight() { return g_BackBuffer ? g_BackBuffer->Height() : 600; }

}  // namespace

CMapView::CMapView() {
  // The width rounded down and the height rounded up to 32: 800 by 608 on the 800 by 600
  // screen.
  SetViewRect(0, 0, ScreenWidth() & ~31, (ScreenHeight() + 31) & ~31);
  delete g_MapViewSurface;
  g_MapViewSurface = new CSurface(g_ViewRect.right - g_ViewRect.left,
                                  g_ViewRect.bottom - g_ViewRect.top, 16, kStorageMemory);
  g_MapViewSurface->Fill(0);
}

CMapView::~CMapView() {
  delete g_MapSurface;
  g_MapSurface = nullptr;
  // ShutdownMapView deletes this surface too. Both set the pointer to null, so whichever runs
  // second deletes nothing.
  delete g_MapViewSurface;
  g_MapViewSurface = nullptr;
}

void CMapView::EdgeScrollStep() {
  // The screen centre stands in when there is no input object, so only a key request can scroll
  // then.
  int mx = ScreenWidth() / 2;
  int my = ScreenHeight() / 2;
  if (g_Input) g_Input->GetMousePosition(mx, my);
  const int step = 32 << g_MapZoom;
  // On a screen 800 wide, 799 and above gives +step, 0 and below gives -step, and 1 to 798 gives
  // no scroll.
  auto along = [step](int mouse, int request, int size) {
    const int at = mouse + request;
    if (at >= size - 1) return step;
    return at > 0 ? 0 : -step;
  };
  const int dx = along(mx, g_ScrollRequest.x, ScreenWidth());
  const int dy = along(my, g_ScrollRequest.y, ScreenHeight());
  ScrollView(dx, dy);
  // Cleared on each tick, so one key release moves the view by one step.
  g_ScrollRequest = {0, 0};
}

int CMapView::HandleEvent(CKVEvent* event) {
  if (!event) return 0;
  // A 3 from the provinces ends the event here, without the redraw or scroll below.
  if (ForwardEventToProvinces(event) == 3) return 3;
  switch (event->GetType()) {
    case _CKVEVT_TIMER_MONTH_:
      g_MapRedraw = 1;
      break;
    case _CKVEVT_TIMER_TICK_LOOP_:
      EdgeScrollStep();
      break;
    default:
      break;
  }
  return 0;
}

int CMapView::Draw(int parameter) {
  ScrollView(0, 0);
  switch (parameter) {
    case kPassBackground:
      if (g_MapSurface) {
        g_MapSurface->SetPosition(0, 0);
        g_MapSurface->Draw(0);
      }
      break;
    case kPassBuildings:
    case kPassProvinces:
      if (!g_Provinces) break;
      for (int id = kFirstMapProvince; id <= kLastMapProvince; ++id) {
        if (!IsProvinceOnScreen(id)) continue;
        if (parameter == kPassBuildings) {
          g_Provinces[id].DrawBuildings(parameter);
        } else {
          g_Provinces[id].Draw(parameter);
        }
      }
      break;
    case kPassMinimap:
      // Uses up the request that the month timer or a click on the minimap has set.
      g_MapRedraw = 0;
      if (g_MiniMap) g_MiniMap->Draw(0);
      break;
    default:
      break;
  }
  return 0;
}

int CMapView::OnKey(CKVEvent* event) {
  if (!event || event->GetType() != _CKVEVT_KEYUP_) return 0;
  switch (widget_input::EventKey(*event)) {
    case keycode::kUp:
      g_ScrollRequest.y = -kScrollRequest;
      break;
    case keycode::kDown:
      g_ScrollRequest.y = kScrollRequest;
      break;
    case keycode::kLeft:
      g_ScrollRequest.x = -kScrollRequest;
      break;
    case keycode::kRight:
      g_ScrollRequest.x = kScrollRequest;
      break;
    case kReloadColoursKey:
      if (g_MapViewSurface) g_MapViewSurface->Fill(0);
      g_ColorScales.Load("palette.act");
      BuildMapColourTable();
      break;
    default:
      break;
  }
  return 0;
}

void BuildMapColourTable() {
  if (!g_MapColourTable) g_MapColourTable = new CMapColourTable;
  const CPalette* palette = GetPalette(CMapColourTable::kPaletteName);
  // Without the palette the rows are filled with 0 instead of being left as they were.
  const std::uint32_t* colours = palette ? palette->Table(CPalette::kNormal) : nullptr;
  for (int j = 0; j < CMapColourTable::kRows; ++j) {
    const auto colour = static_cast<std::uint16_t>(colours ? colours[j] & 0xFFFF : 0);
    g_MapColourTable->colours[j].fill(colour);
  }
}

void InitMapView() {
  delete g_MapSurface;
  g_MapSurface = new CSprite(kMapSurfaceFile);
  g_MapSurface->SetPalette(GetPalette(kMapSurfacePalette));
  g_MapSurface->SetHotspot(0, 0);
  // Drawn every frame: only what a scroll uncovers goes through the palette again.
  g_MapSurface->KeepConvertedCopy();
  // The minimap samples ProvinceAt in its constructor, so the province map has to be ready by now.
  delete g_MiniMap;
  g_MiniMap = new CMiniMap;
  BuildMapColourTable();
}

void ShutdownMapView() {
  delete g_MiniMap;
  g_MiniMap = nullptr;
  delete g_MapViewSurface;
  g_MapViewSurface = nullptr;
  delete g_MapColourTable;
  g_MapColourTable = nullptr;
}
