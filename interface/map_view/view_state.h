// The view state that everything placed in the world uses: the zoom, the view centre and
// origin, the viewport on the screen, and the conversions between world pixels and screen
// pixels. The world is 5632 pixels square; x wraps east-west, y never does. The zoom shift
// (g_MapZoom), the viewport (g_ViewRect) and the static layer (g_MapViewSurface) live in
// media/map_view_services.h, where the sprites read them.
#pragma once
#include <cstdint>

#include "media/map_view_services.h"
#include "media/point.h"

class CSprite;

// The range of the view centre; fixed when the program starts.
struct CScrollBounds {
  int minX = 0;
  int minY = 0;
  int maxX = 5281;
  int maxY = 5631;
};
extern CScrollBounds g_ScrollBounds;
// The view centre after clamping, in world pixels.
extern CPoint g_ViewCenter;
// The world pixel at the viewport's top left: always a multiple of 32 << zoom.
extern CPoint g_ViewOrigin;
// Arrow-key scroll requests (-10000 or 10000), used and cleared by the next edge scroll.
extern CPoint g_ScrollRequest;
// Set by whatever changes the map's look; cleared by the minimap pass.
extern std::uint8_t g_MapRedraw;
// The map background picture (map\mapsurface.bmp), made by the map start-up.
extern CSprite* g_MapSurface;

// Clamps the centre into the bounds (half a viewport inside them) and recomputes the
// origin. Always true.
bool SetViewCenter(int x, int y);
// SetViewCenter(centre + (dx, dy)); ScrollView(0, 0) re-applies the centre.
void ScrollView(int dx, int dy);
// Stores the zoom shift only (a saved game's reader).
void SetZoomLevel(int shift);
int GetZoomLevel();
// One zoom step nearer or farther; false (and nothing changed) at the last step.
bool ZoomIn();
bool ZoomOut();
// Stores the viewport, each value rounded down to a multiple of 16.
void SetViewRect(int left, int top, int right, int bottom);
CPoint GetViewOrigin();

// Conversions. The unchecked ones re-apply the centre first; the answer's y is 5632 (below
// the map) for a point off the world.
CPoint ScreenToWorld(int screenX, int screenY);
CPoint WorldToScreen(int worldX, int worldY);
// Without re-applying the centre; false when the point lies off the world.
bool ScreenToWorldChecked(int screenX, int screenY, CPoint& world);
// The map view's WorldToScreenChecked (registered with SetWorldToScreenFunction): false
// when the point lands off the screen (far western points are not wrapped).
bool MapViewWorldToScreenChecked(int worldX, int worldY, CPoint& screen);
// The minimap's conversions; (0, 0) without a minimap.
CPoint WorldToMinimap(int worldX, int worldY);
CPoint MinimapToWorld(int screenX, int screenY);

// The province under a world point at the current zoom; 0 off the world.
int ProvinceAt(int worldX, int worldY);
// The centre of the province's bounding box; -1 stands for province 1. (0, 0) for an id
// without a record.
CPoint GetProvinceCenter(int provinceId);
bool IsProvinceOnScreen(int provinceId);

// Mark a province (or all map records 0..138) for drawing its buildings and units, and the
// map for redrawing.
void InvalidateProvince(int provinceId);
// The same, only for the local human player's own country.
void InvalidateProvinceIfPlayer(int countryId, int provinceId);
void InvalidateAllProvinces();
