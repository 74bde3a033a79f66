/*
 * Turns world points into screen points through a function pointer, with a shift-based conversion
 * standing in while none is set.
 */
#include "media/map_view_services.h"

#include <algorithm>

int g_MapZoom = 0;
CRect g_ViewRect{0, 0, 800, 600};
CSurface* g_MapViewSurface = nullptr;

namespace {

constexpr int kWorldSize = 5632;

WorldToScreenFunction g_WorldToScreen = nullptr;

bool DefaultWorldToScreen(int worldX, int worldY, CPoint& screen) {
  const int zoom = std::clamp(g_MapZoom, 0, 4);
  // Adds one world width only: -10 becomes 5622, which at zoom 3 lands 702 pixels right of the
  // viewport's left edge.
  const int x = worldX < 0 ? worldX + kWorldSize : worldX;
  screen.x = (x >> zoom) + g_ViewRect.left;
  screen.y = g_ViewRect.top + (worldY >> zoom);
  return screen.x >= 0 && screen.x < 800 && screen.y >= 0 && screen.y < 600;
}

}  // namespace

bool WorldToScreenChecked(int worldX, int worldY, CPoint& screen) {
  return (g_WorldToScreen ? g_WorldToScreen : DefaultWorldToScreen)(worldX, worldY, screen);
}

void SetWorldToScreenFunction(WorldToScreenFunction function) { g_WorldToScreen = function; }
