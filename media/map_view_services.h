// What map pictures (sprites) need of the map view: the viewport on the screen, the zoom,
// the off-screen image of the viewport and the world-to-screen conversion. The map view
// sets the globals and registers its conversion; until then the defaults below hold.
#pragma once

#include "media/point.h"
#include "media/rect.h"

class CSurface;

// The map's zoom shift: 0 near, 1 far. Default 0.
extern int g_MapZoom;
// The map viewport on the screen. Default (0, 0, 800, 600).
extern CRect g_ViewRect;
// The 16-bit off-screen image of the map viewport; null until the map view makes it.
extern CSurface* g_MapViewSurface;

// The screen point of a world point; false when it lies outside the 800x600 screen (the
// point is written all the same).
bool WorldToScreenChecked(int worldX, int worldY, CPoint& screen);

// The map view's conversion. Without one (or after registering null) the world x is
// brought into 0..5631 from below and both coordinates are shifted by g_MapZoom from a
// view origin of (0, 0), then placed at the viewport's left and top.
using WorldToScreenFunction = bool (*)(int worldX, int worldY, CPoint& screen);
void SetWorldToScreenFunction(WorldToScreenFunction function);

// The base of objects that stand on the map.
class CMapObjectBase {
 public:
  virtual ~CMapObjectBase() = default;
};
