/*
 * Keeps the view centre and origin in step with the zoom and the viewport, and converts points
 * between world pixels, screen pixels and provinces. SetViewCenter is the one function here that
 * writes g_ViewCenter and g_ViewOrigin; scrolling and the zoom steps go through it. SetViewRect
 * and SetZoomLevel only store their values, so the origin stays stale until the next ScrollView(0,
 * 0), which several conversions make for themselves. Redrawing is requested by flags: one for the
 * map and one on each province.
 */
#include "interface/map_view/view_state.h"

#include "interface/map_view/mini_map.h"
#include "media/graphics.h"
#include "media/image.h"
#include "world/country/country.h"
#include "world/map/map_tables.h"
#include "world/map/province.h"

CScrollBounds g_ScrollBounds;
CPoint g_ViewCenter{0, 0};
CPoint g_ViewOrigin{2100, 2100};
CPoint g_ScrollRequest{0, 0};
std::uint8_t g_MapRedraw = 0;
CSprite* g_MapSurface = nullptr;

namespace {

constexpr int kHalfWorld = kWorldSize / 2;

int ViewWidth() { return g_ViewRect.right - g_ViewRect.left; }
int ViewHeight() { return g_ViewRect.bottom - g_ViewRect.top; }

int ScreenWidth() { return g_BackBuffer ? g_BackBuffer->Width() : 800; }
int ScreenHeight() { return g_BackBuffer ? g_BackBuffer->Height() : 600; }

// A negative x one world east.
int EastOfZero(int x) { return x < 0 ? x + kWorldSize : x; }

}  // namespace

bool SetViewCenter(int x, int y) {
  const int zoom = g_MapZoom;
  // Half the viewport in world pixels: 640 screen pixels at zoom 1 cover 1280 world pixels, so hw
  // is 640.
  const int hw = (ViewWidth() / 2) << zoom;
  const int hh = (ViewHeight() / 2) << zoom;
  if (x < g_ScrollBounds.minX + hw) x = g_ScrollBounds.minX + hw;
  // The upper limit is applied last, so it wins when the view is wider than the bounds.
  if (x > g_ScrollBounds.maxX - hw) x = g_ScrollBounds.maxX - hw;
  if (y < g_ScrollBounds.minY + hh) y = g_ScrollBounds.minY + hh;
  if (y > g_ScrollBounds.maxY - hh) y = g_ScrollBounds.maxY - hh;
  g_ViewCenter = {x, y};

  // A negative power of two serves as a mask that rounds down: at zoom 1 it is -64, and 1000 & -64
  // gives 960.
  const int grid = -(32 << zoom);
  int originX = x - hw;
  if (originX < 0) {
    originX += kWorldSize;
  } else if (originX >= kWorldSize) {
    originX -= kWorldSize;
  }
  g_ViewOrigin = {originX & grid, (y - hh) & grid};
  return true;
}

void ScrollView(int dx, int dy) { SetViewCenter(g_ViewCenter.x + dx, g_ViewCenter.y + dy); }

void SetZoomLevel(int shift) { g_MapZoom = shift; }

int GetZoomLevel() { return g_MapZoom; }

bool ZoomIn() {
  if (g_MapZoom < 1) return false;
  --g_MapZoom;
  g_MapRedraw = 1;
  // The half extents depend on the zoom, so the centre must be clamped again and the origin
  // recomputed.
  ScrollView(0, 0);
  return true;
}

bool ZoomOut() {
  if (g_MapZoom >= 1) return false;
  // Refuses when the next step would show the whole scroll range: with the default bounds 5281 >>
  // 1 is 2640, so a viewport of 2640 or wider stays at zoom 0.
  if (ViewWidth() >= (g_ScrollBounds.maxX - g_ScrollBounds.minX) >> (g_MapZoom + 1)) return false;
  ++g_MapZoom;
  g_MapRedraw = 1;
  ScrollView(0, 0);
  return true;
}

void SetViewRect(int left, int top, int right, int bottom) {
  g_ViewRect = {left & ~15, top & ~15, right & ~15, bottom & ~15};
}

CPoint GetViewOrigin() { return g_ViewOrigin; }

CPoint ScreenToWorld(int screenX, int screenY) {
  // Brings the origin up to date with a zoom or viewport that was stored without recomputing it.
  ScrollView(0, 0);
  const int zoom = g_MapZoom;
  int x = g_ViewOrigin.x + ((screenX - g_ViewRect.left) << zoom);
  // A view across the seam continues at the west edge: origin 5600 plus 100 is 5700, which becomes
  // 68.
  if (x < 0) {
    x += kWorldSize;
  } else if (x > kWorldSize - 1) {
    x -= kWorldSize;
  }
  if (x < 0) x = 0;
  int y = g_ViewOrigin.y + ((screenY - g_ViewRect.top) << zoom);
  if (y < 0) y = 0;
  // One past the last row, so that ProvinceAt answers 0 for this point.
  if (x > kWorldSize - 1 || y > kWorldSize - 1) y = kWorldSize;
  return {x, y};
}

CPoint WorldToScreen(int worldX, int worldY) {
  ScrollView(0, 0);
  const int zoom = g_MapZoom;
  int dx = EastOfZero(worldX) - g_ViewOrigin.x;
  // Takes the short way round: with the origin at 5600 and the point at 100, dx is -5500 and
  // becomes 132, just east of the origin.
  if (dx < -kHalfWorld) dx += kWorldSize;
  CPoint screen{g_ViewRect.left + (dx >> zoom), g_ViewRect.top + ((worldY - g_ViewOrigin.y) >> zoom)};
  // Points left of or above the screen are moved to its edge, so the result alone doesn't show
  // that they were outside.
  if (screen.x < 0) screen.x = 0;
  if (screen.y < 0) screen.y = 0;
  if (screen.x >= kWorldSize || screen.y >= kWorldSize) screen.y = kWorldSize;
  return screen;
}

bool ScreenToWorldChecked(int screenX, int screenY, CPoint& world) {
  const int zoom = g_MapZoom;
  int x = g_ViewOrigin.x + ((screenX - g_ViewRect.left) << zoom);
  if (x < 0) {
    x += kWorldSize;
  } else if (x >= kWorldSize) {
    x -= kWorldSize;
  }
  const int y = g_ViewOrigin.y + ((screenY - g_ViewRect.top) << zoom);
  // Written even when the answer is false.
  world = {x, y};
  return x >= 0 && x < kWorldSize && y >= 0 && y < kWorldSize;
}

bool MapViewWorldToScreenChecked(int worldX, int worldY, CPoint& screen) {
  ScrollView(0, 0);
  const int zoom = g_MapZoom;
  screen = {g_ViewRect.left + ((EastOfZero(worldX) - g_ViewOrigin.x) >> zoom),
            g_ViewRect.top + ((worldY - g_ViewOrigin.y) >> zoom)};
  // Tests against the whole screen, not the viewport.
  return screen.x >= 0 && screen.y >= 0 && screen.x < ScreenWidth() && screen.y < ScreenHeight();
}

CPoint WorldToMinimap(int worldX, int worldY) {
  return g_MiniMap ? g_MiniMap->WorldToMinimap(worldX, worldY) : CPoint{};
}

CPoint MinimapToWorld(int screenX, int screenY) {
  return g_MiniMap ? g_MiniMap->MinimapToWorld(screenX, screenY) : CPoint{};
}

int ProvinceAt(int worldX, int worldY) {
  if (worldX < 0 || worldX >= kWorldSize || worldY < 0 || worldY >= kWorldSize) return 0;
  return g_ProvinceMap.LookupTile(worldX, worldY, g_MapZoom);
}

CPoint GetProvinceCenter(int provinceId) {
  const CProvince* province = GetProvince(provinceId == -1 ? 1 : provinceId);
  if (!province) return {};
  const CBoundingBox& box = province->box;
  return {box.left + (box.right - box.left) / 2, box.top + (box.bottom - box.top) / 2};
}

bool IsProvinceOnScreen(int provinceId) {
  const CProvince* province = GetProvince(provinceId);
  if (!province) return false;
  CPoint topLeft, bottomRight;
  // The answers are ignored on purpose: a corner may lie off the screen while the box still
  // overlaps it, and the points are filled in either way.
  MapViewWorldToScreenChecked(province->box.left, province->box.top, topLeft);
  MapViewWorldToScreenChecked(province->box.right, province->box.bottom, bottomRight);
  // The limits are the screen's fixed size, whatever the back buffer.
  return !(topLeft.x > 800 || topLeft.y > 600 || bottomRight.x < 0 || bottomRight.y < 0);
}

void InvalidateProvince(int provinceId) {
  if (CProvince* province = GetProvince(provinceId)) province->redraw = 1;
  // Set even when the id has no province record.
  g_MapRedraw = 1;
}

void InvalidateProvinceIfPlayer(int countryId, int provinceId) {
  // For another country, or without a player country, not even the map flag is set.
  if (g_PlayerCountry && g_PlayerCountry->GetCountryId() == countryId) InvalidateProvince(provinceId);
}

void InvalidateAllProvinces() {
  if (g_Provinces) {
    for (int i = 0; i < kMapFileRecords; ++i) g_Provinces[i].redraw = 1;
  }
  g_MapRedraw = 1;
}
