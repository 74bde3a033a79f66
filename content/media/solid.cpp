/*
 * Turns flat faces in scene coordinates into shaded polygons on an 8-bit image. The solids break
 * themselves into faces with outward normals and pass them to DrawFace, which turns, culls, clips,
 * projects, lights and fills. DrawFaceIndex takes a shorter path without culling, clipping or
 * light. Nothing here sorts by depth: culling settles the faces of one convex solid, but the
 * caller must draw solids from back to front.
 */
#include "content/media/solid.h"

#include <algorithm>
#include <cmath>

namespace gen {
namespace {

constexpr double kPi = 3.14159265358979323846;

// The three rotations do not commute, so their order is part of what a View means. DrawFace also
// sends normals through here, which works because there is no shift or scaling.
P3 Turn(const View& v, P3 p) {
  // Roll about x, pitch about y, then the turn about z.
  double cr = std::cos(v.roll), sr = std::sin(v.roll);
  p = {p.x, p.y * cr - p.z * sr, p.y * sr + p.z * cr};
  double cp = std::cos(v.pitch), sp = std::sin(v.pitch);
  p = {p.x * cp + p.z * sp, p.y, -p.x * sp + p.z * cp};
  double c = std::cos(v.angle), s = std::sin(v.angle);
  return {p.x * c - p.y * s, p.x * s + p.y * c, p.z};
}

// A vector of zero length, such as the normal of a collapsed face, becomes straight up instead of
// dividing by zero.
P3 Normalise(P3 n) {
  double len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  return len > 0 ? n * (1.0 / len) : P3{0, 0, 1};
}

// Sums over the edges, so it copes with collinear corners and slightly bent faces. The winding
// sets the sign: (0,0,0), (1,0,0), (1,1,0) gives +z.
P3 Newell(const std::vector<P3>& w) {
  P3 n;
  for (std::size_t i = 0; i < w.size(); ++i) {
    const P3& a = w[i];
    const P3& b = w[(i + 1) % w.size()];
    n.x += (a.y - b.y) * (a.z + b.z);
    n.y += (a.z - b.z) * (a.x + b.x);
    n.z += (a.x - b.x) * (a.y + b.y);
  }
  return Normalise(n);
}

// Walks the edges, keeps corners at or above z = 0 and adds a point where an edge crosses. From z
// = 3 to z = -1, t is 0.75. The ends lie on different sides there, so the divisor cannot be zero.
// A face wholly below gives an empty list.
std::vector<P3> ClipBelowWater(const std::vector<P3>& in) {
  std::vector<P3> out;
  for (std::size_t i = 0; i < in.size(); ++i) {
    const P3& a = in[i];
    const P3& b = in[(i + 1) % in.size()];
    bool ain = a.z >= 0, bin = b.z >= 0;
    if (ain) out.push_back(a);
    if (ain != bin) {
      double t = a.z / (a.z - b.z);
      out.push_back(a + (b - a) * t);
    }
  }
  return out;
}

// Visible from the viewer: the projection direction of the view is (0, 1, tilt).
bool Facing(const View& v, P3 n) { return n.y + v.tilt * n.z > 1e-6; }

}  // namespace

// Sinking comes after the turn, so the scene drops straight down however it rolls or pitches.
P3 ToWorld(const View& v, P3 p) {
  P3 w = Turn(v, p);
  w.z -= v.sink;
  return w;
}

// With tilt 0.55 and scale 1, the point (0, 10, 4) lands 1.5 pixels below the origin: 5.5 for y
// less 4 for height.
Vec2 Project(const View& v, P3 w) {
  return {v.ox + w.x * v.scale, v.oy + (w.y * v.tilt - w.z) * v.scale};
}

double Light(P3 n) {
  static const P3 kLight = Normalise({-0.45, -0.55, 0.75});
  return n.x * kLight.x + n.y * kLight.y + n.z * kLight.z;
}

void DrawFace(Image8& img, const View& v, const std::vector<P3>& poly, int ramp, int shade,
              bool cull, P3 normal) {
  std::vector<P3> w;
  w.reserve(poly.size());
  for (const P3& p : poly) w.push_back(ToWorld(v, p));
  // A given normal is only turned, since sinking does not change a direction. The normal is
  // settled before clipping, so a half-sunk face keeps the light of the whole one.
  P3 n = (normal.x == 0 && normal.y == 0 && normal.z == 0) ? Newell(w) : Normalise(Turn(v, normal));
  if (cull && !Facing(v, n)) return;
  if (!cull && !Facing(v, n)) n = n * -1.0;  // two-sided: light the side that shows
  if (v.clipWater) w = ClipBelowWater(w);
  // Clipping can leave nothing or too few corners for an area.
  if (w.size() < 3) return;
  std::vector<Vec2> pts;
  for (const P3& p : w) pts.push_back(Project(v, p));
  // Light moves the shade by up to five steps. In an unturned view a flat top gains 4 and a south
  // wall loses 3.
  int s = shade + static_cast<int>(std::lround(Light(n) * 5.0));
  FillPolygon(img, pts, ramp, Flat(s));
}

void DrawFaceIndex(Image8& img, const View& v, const std::vector<P3>& poly, std::uint8_t index) {
  std::vector<Vec2> pts;
  for (const P3& p : poly) pts.push_back(Project(v, ToWorld(v, p)));
  FillPolygonIndex(img, pts, index);
}

// The six faces are offered and culling picks the visible ones; at angle 0 those are the south
// wall and the top. As a box is convex, they do not cover each other and their order is free.
void DrawBox(Image8& img, const View& v, P3 lo, P3 hi, int wallRamp, int wallShade, int topRamp,
             int topShade) {
  const double x0 = lo.x, y0 = lo.y, z0 = lo.z, x1 = hi.x, y1 = hi.y, z1 = hi.z;
  DrawFace(img, v, {{x0, y1, z0}, {x1, y1, z0}, {x1, y1, z1}, {x0, y1, z1}}, wallRamp, wallShade,
           true, {0, 1, 0});
  DrawFace(img, v, {{x0, y0, z0}, {x0, y0, z1}, {x1, y0, z1}, {x1, y0, z0}}, wallRamp, wallShade,
           true, {0, -1, 0});
  DrawFace(img, v, {{x1, y0, z0}, {x1, y0, z1}, {x1, y1, z1}, {x1, y1, z0}}, wallRamp, wallShade,
           true, {1, 0, 0});
  DrawFace(img, v, {{x0, y0, z0}, {x0, y1, z0}, {x0, y1, z1}, {x0, y0, z1}}, wallRamp, wallShade,
           true, {-1, 0, 0});
  DrawFace(img, v, {{x0, y0, z1}, {x0, y1, z1}, {x1, y1, z1}, {x1, y0, z1}}, topRamp, topShade,
           true, {0, 0, 1});
}

void DrawGable(Image8& img, const View& v, P3 lo, P3 hi, bool ridgeAlongX, int roofRamp,
               int roofShade, int gableRamp, int gableShade) {
  const double x0 = lo.x, y0 = lo.y, z0 = lo.z, x1 = hi.x, y1 = hi.y, z1 = hi.z;
  if (ridgeAlongX) {
    double ym = (y0 + y1) / 2;
    // The roof reaches past the walls by this much and drops 0.6 of it below z0. The slope normals
    // ignore the overhang: a roof 10 wide and 5 high gets (0, 5, 5), a slope of 45 degrees.
    double o = 0.8;  // eaves overhang
    DrawFace(img, v,
             {{x0 - o, y1 + o, z0 - o * 0.6},
              {x1 + o, y1 + o, z0 - o * 0.6},
              {x1 + o, ym, z1},
              {x0 - o, ym, z1}},
             roofRamp, roofShade, true, {0, z1 - z0, (y1 - y0) / 2});
    DrawFace(img, v,
             {{x0 - o, y0 - o, z0 - o * 0.6},
              {x0 - o, ym, z1},
              {x1 + o, ym, z1},
              {x1 + o, y0 - o, z0 - o * 0.6}},
             roofRamp, roofShade, true, {0, -(z1 - z0), (y1 - y0) / 2});
    DrawFace(img, v, {{x1, y0, z0}, {x1, ym, z1}, {x1, y1, z0}}, gableRamp, gableShade, true,
             {1, 0, 0});
    DrawFace(img, v, {{x0, y0, z0}, {x0, y1, z0}, {x0, ym, z1}}, gableRamp, gableShade, true,
             {-1, 0, 0});
  } else {
    double xm = (x0 + x1) / 2;
    double o = 0.8;
    DrawFace(img, v,
             {{x1 + o, y0 - o, z0 - o * 0.6},
              {xm, y0 - o, z1},
              {xm, y1 + o, z1},
              {x1 + o, y1 + o, z0 - o * 0.6}},
             roofRamp, roofShade, true, {z1 - z0, 0, (x1 - x0) / 2});
    DrawFace(img, v,
             {{x0 - o, y0 - o, z0 - o * 0.6},
              {x0 - o, y1 + o, z0 - o * 0.6},
              {xm, y1 + o, z1},
              {xm, y0 - o, z1}},
             roofRamp, roofShade, true, {-(z1 - z0), 0, (x1 - x0) / 2});
    DrawFace(img, v, {{x0, y1, z0}, {x1, y1, z0}, {xm, y1, z1}}, gableRamp, gableShade, true,
             {0, 1, 0});
    DrawFace(img, v, {{x0, y0, z0}, {xm, y0, z1}, {x1, y0, z0}}, gableRamp, gableShade, true,
             {0, -1, 0});
  }
}

void DrawPrism(Image8& img, const View& v, P3 c, double r, double height, int sides, int ramp,
               int shade, int topRamp, int topShade) {
  std::vector<P3> top;
  for (int i = 0; i < sides; ++i) {
    // The first corner lies due east of the centre, so four sides give a diamond footprint until
    // the view turns it. Each wall is lit by the normal at its middle angle.
    double a0 = 2 * kPi * i / sides, a1 = 2 * kPi * (i + 1) / sides;
    P3 p0{c.x + r * std::cos(a0), c.y + r * std::sin(a0), c.z};
    P3 p1{c.x + r * std::cos(a1), c.y + r * std::sin(a1), c.z};
    double am = (a0 + a1) / 2;
    DrawFace(img, v, {p0, p1, p1 + P3{0, 0, height}, p0 + P3{0, 0, height}}, ramp, shade, true,
             {std::cos(am), std::sin(am), 0});
    top.push_back(p0 + P3{0, 0, height});
  }
  std::reverse(top.begin(), top.end());
  DrawFace(img, v, top, topRamp, topShade, true, {0, 0, 1});
}

void DrawCone(Image8& img, const View& v, P3 c, double r, double height, int sides, int ramp,
              int shade) {
  P3 apex{c.x, c.y, c.z + height};
  for (int i = 0; i < sides; ++i) {
    double a0 = 2 * kPi * i / sides, a1 = 2 * kPi * (i + 1) / sides, am = (a0 + a1) / 2;
    P3 p0{c.x + r * std::cos(a0), c.y + r * std::sin(a0), c.z};
    P3 p1{c.x + r * std::cos(a1), c.y + r * std::sin(a1), c.z};
    // Uses the normal of a round cone at the middle of the side: a taller cone leans it outwards,
    // a wider one upwards.
    DrawFace(img, v, {p0, p1, apex}, ramp, shade, true,
             {std::cos(am) * height, std::sin(am) * height, r});
  }
}

void DrawGroundShadow(Image8& img, const View& v, double x0, double y0, double x1, double y1) {
  // The near edges move by d and the far ones by twice d, so the shadow is shifted and larger: a
  // footprint from 0 to 10 gives one from 1.5 to 13.
  const double d = 1.5;
  DrawFaceIndex(img, v,
                {{x0 + d, y0 + d, 0},
                 {x1 + d * 2, y0 + d, 0},
                 {x1 + d * 2, y1 + d * 2, 0},
                 {x0 + d, y1 + d * 2, 0}},
                kShadow);
}

}  // namespace gen
