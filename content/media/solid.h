// Simple solids for the map art (ships, buildings), drawn into 8-bit images in the map's
// oblique view: a point (x, y, z) of the scene (x east, y south, z up) turned by the view's
// angle appears at (ox + x, oy + tilt * y - z), scaled. Faces are lit from the north-west and
// above, and faces turned away from the viewer are skipped.
#pragma once
#include <vector>

#include "content/media/raster.h"

namespace gen {

struct P3 {
  double x = 0, y = 0, z = 0;
};

inline P3 operator+(P3 a, P3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline P3 operator-(P3 a, P3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline P3 operator*(P3 a, double k) { return {a.x * k, a.y * k, a.z * k}; }

struct View {
  double ox = 0, oy = 0;  // screen point of the scene origin
  double angle = 0;       // rotation about the vertical axis, radians
  double tilt = 0.55;
  double scale = 1;
  double sink = 0;         // scene lowered by this much (a sinking ship)
  double roll = 0;         // rotation about the scene's x axis before the turn (radians)
  double pitch = 0;        // rotation about the scene's y axis before the turn
  bool clipWater = false;  // drop what lies below z = 0 after lowering
};

// The scene point after roll, pitch, turn and sinking.
P3 ToWorld(const View& v, P3 p);
Vec2 Project(const View& v, P3 world);

// A flat polygon in scene coordinates (any winding; the outward side is given by `normal`
// pointing away from the solid, or computed from the winding when zero).
void DrawFace(Image8& img, const View& v, const std::vector<P3>& poly, int ramp, int shade,
              bool cull = true, P3 normal = {});
// A face with a fixed index (shadow, greys).
void DrawFaceIndex(Image8& img, const View& v, const std::vector<P3>& poly, std::uint8_t index);

// Box from (x0, y0, z0) to (x1, y1, z1); the top in its own ramp.
void DrawBox(Image8& img, const View& v, P3 lo, P3 hi, int wallRamp, int wallShade, int topRamp,
             int topShade);
// Gable roof over the rectangle (x0, y0)-(x1, y1), eaves at z0, ridge at z1 along x (or y).
void DrawGable(Image8& img, const View& v, P3 lo, P3 hi, bool ridgeAlongX, int roofRamp,
               int roofShade, int gableRamp, int gableShade);
// Upright prism of n sides (a tower) and a cone or pyramid on a polygon of n sides.
void DrawPrism(Image8& img, const View& v, P3 centre, double r, double height, int sides, int ramp,
               int shade, int topRamp, int topShade);
void DrawCone(Image8& img, const View& v, P3 centre, double r, double height, int sides, int ramp,
              int shade);
// The shadow of a footprint on the ground (index 1).
void DrawGroundShadow(Image8& img, const View& v, double x0, double y0, double x1, double y1);

// Light term (-1..1) of a world normal.
double Light(P3 normal);

}  // namespace gen
