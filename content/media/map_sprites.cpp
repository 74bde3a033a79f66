// The other map sprites of gfx\map\units\: the eight buildings in three levels, the
// construction hammer (normal and expand), the free-plot marker, smoke and fire in three
// sizes and the siege picture; and the same buildings seen close for the province window
// (gfx\interface\infopics\closeup_*), with the staked-out plot of the build window.
#include <algorithm>
#include <cmath>
#include <functional>

#include "content/media/solid.h"
#include "content/media/sprites.h"

namespace gen {
namespace {

// Builds each map building as a list of solid pieces in a Scene and paints them from back to
// front, once small as sprite frames and once large as framed pictures. WriteBuildings and
// WriteCloseUps call the same builders, so a change to one of those shows in both outputs.
// Builders only queue pieces; nothing is painted until Draw, and Outline follows it. The hammer,
// plot marker, smoke, fire and siege frames use no Scene and paint straight into an image, so
// there the order of the calls decides what covers what.
constexpr double kPi = 3.14159265358979323846;

// Pieces of a scene drawn from the back (small y) to the front.
class Scene {
 public:
  explicit Scene(View v) : v_(v) {}
  const View& view() const { return v_; }
  // The function runs later, in Draw, when the caller's parameters and locals are gone. It must
  // therefore capture what it needs by value, as the [=] lambdas below do.
  void Add(double depth, std::function<void(Image8&, const View&)> fn) {
    pieces_.push_back({depth, std::move(fn)});
  }
  void Draw(Image8& img) {
    // Smaller depth is painted first. The sort is stable, so pieces of equal depth, such as
    // several fields, keep the order in which they were added.
    std::stable_sort(pieces_.begin(), pieces_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& p : pieces_) p.second(img, v_);
  }

  // Depth of a scene point after the view's turn.
  double Depth(double x, double y) const { return x * std::sin(v_.angle) + y * std::cos(v_.angle); }

  // x and y are the centre of the footprint, w runs along x and d along y, and h is the height of
  // the walls below the roof. The whole house is one piece sorted by its centre, so no other piece
  // can come between its walls and its roof.
  void House(double x, double y, double w, double d, double h, double roofH, int wallRamp,
             int wallShade, int roofRamp, int roofShade, bool ridgeAlongX = true) {
    Add(Depth(x, y), [=](Image8& img, const View& v) {
      DrawGroundShadow(img, v, x - w / 2, y - d / 2, x + w / 2, y + d / 2);
      DrawBox(img, v, {x - w / 2, y - d / 2, 0}, {x + w / 2, y + d / 2, h}, wallRamp, wallShade,
              wallRamp, wallShade + 2);
      DrawGable(img, v, {x - w / 2, y - d / 2, h}, {x + w / 2, y + d / 2, h + roofH}, ridgeAlongX,
                roofRamp, roofShade, wallRamp, wallShade);
      // A door and windows on the south wall, windows on the east wall.
      double yf = y + d / 2 + 0.01, xe = x + w / 2 + 0.01;
      // The door is capped at 2.4 high; walls lower than about 3.4 get a door of 0.7 times their
      // height instead. The 0.01 in yf and xe keeps doors and windows just outside the wall plane.
      DrawFace(img, v,
               {{x - 0.7, yf, 0},
                {x + 0.7, yf, 0},
                {x + 0.7, yf, std::min(2.4, h * 0.7)},
                {x - 0.7, yf, std::min(2.4, h * 0.7)}},
               kWood, 1, true, {0, 1, 0});
      double wz = h * 0.55;
      // Windows stand 2.6 apart, and one whose centre is within 1.4 of the door's centre is left
      // out, since the half widths 0.7 and 0.5 already take up 1.2. With w = 9 and x = 0 the
      // candidates are -2.9, -0.3 and 2.3; the middle one is dropped and two remain.
      for (double wx = x - w / 2 + 1.6; wx < x + w / 2 - 1.2; wx += 2.6) {
        if (std::fabs(wx - x) < 1.4) continue;
        DrawFace(img, v,
                 {{wx - 0.5, yf, wz},
                  {wx + 0.5, yf, wz},
                  {wx + 0.5, yf, wz + 1.0},
                  {wx - 0.5, yf, wz + 1.0}},
                 kWood, 0, true, {0, 1, 0});
      }
      // The east wall has no door, so no window is skipped here. With d = 6 and y = 0 the windows
      // fall at -1.6 and 1.0.
      for (double wy = y - d / 2 + 1.4; wy < y + d / 2 - 1.0; wy += 2.6) {
        DrawFace(img, v,
                 {{xe, wy - 0.5, wz},
                  {xe, wy - 0.5, wz + 1.0},
                  {xe, wy + 0.5, wz + 1.0},
                  {xe, wy + 0.5, wz}},
                 kWood, 0, true, {1, 0, 0});
      }
    });
  }
  void Tower(double x, double y, double r, double h, double roofH, int ramp, int shade,
             int roofRamp, int roofShade, int sides = 8, bool crenel = false) {
    // The extra 0.01 paints a tower after a house that has the same depth, whichever was added
    // first.
    Add(Depth(x, y) + 0.01, [=](Image8& img, const View& v) {
      DrawPrism(img, v, {x, y, 0}, r, h, sides, ramp, shade, ramp, shade + 3);
      if (crenel) {
        // One block on every second side, set at 0.8 of the radius so it stands on the top face.
        // Eight sides give four blocks, the first at 22.5 degrees.
        for (int i = 0; i < sides; i += 2) {
          double a = 2 * kPi * (i + 0.5) / sides;
          DrawBox(img, v, {x + r * 0.8 * std::cos(a) - 0.6, y + r * 0.8 * std::sin(a) - 0.6, h},
                  {x + r * 0.8 * std::cos(a) + 0.6, y + r * 0.8 * std::sin(a) + 0.6, h + 1.4}, ramp,
                  shade, ramp, shade + 3);
        }
      }
      // A roofH of 0 leaves the top flat, which Fortress uses at level 2 together with the
      // crenels. The cone is 0.5 wider than the shaft, so it overhangs.
      if (roofH > 0) DrawCone(img, v, {x, y, h}, r + 0.5, roofH, sides, roofRamp, roofShade);
    });
  }
  void Wall(double x0, double y0, double x1, double y1, double h, double t, int ramp, int shade,
            bool crenel) {
    // The whole wall has one depth, taken at its midpoint. The 0.5 taken off paints it before
    // other pieces that lie at that same depth.
    Add(Depth((x0 + x1) / 2, (y0 + y1) / 2) - 0.5, [=](Image8& img, const View& v) {
      double len = std::hypot(x1 - x0, y1 - y0);
      // A wall of length 18 gives 7 segments of about 2.57 each. The lower limit of 1 keeps short
      // walls visible and stops the divisions by n below from dividing by zero.
      int n = std::max(1, static_cast<int>(len / 2.5));
      for (int i = 0; i < n; ++i) {
        double a = static_cast<double>(i) / n, b = static_cast<double>(i + 1) / n;
        double ax = x0 + (x1 - x0) * a, ay = y0 + (y1 - y0) * a;
        double bx = x0 + (x1 - x0) * b, by = y0 + (y1 - y0) * b;
        // Min and max put the low corner first, so a wall may be given from either end. Each box
        // is aligned to the axes, so a slanted wall becomes a row of steps. t is added on both
        // sides, which makes the wall 2t thick and also lengthens it by t at each end.
        DrawBox(img, v, {std::min(ax, bx) - t, std::min(ay, by) - t, 0},
                {std::max(ax, bx) + t, std::max(ay, by) + t, h}, ramp, shade, ramp, shade + 3);
        // Even segments carry a raised block and odd ones stay low, so 7 segments give 4 blocks.
        if (crenel && i % 2 == 0) {
          DrawBox(img, v, {std::min(ax, bx) - t, std::min(ay, by) - t, h},
                  {std::max(ax, bx) + t, std::max(ay, by) + t, h + 1.2}, ramp, shade, ramp,
                  shade + 3);
        }
      }
    });
  }
  // Places stakes around an ellipse and leaves out those whose angle, in radians, lies strictly
  // between gapFrom and gapTo. Since y grows towards the viewer, the front is at about 1.57.
  // Angles run from 0 to just under 2 pi, so one gap can't span the zero direction.
  void Palisade(double cx, double cy, double rx, double ry, double h, double gapFrom,
                double gapTo) {
    // For radii 9 and 7 this gives 25 stakes, about 0.251 apart. The gap 1.2 to 1.9 then drops
    // stakes 5, 6 and 7, at 1.26, 1.51 and 1.76.
    int n = static_cast<int>((rx + ry) * 1.6);
    for (int i = 0; i < n; ++i) {
      double a = 2 * kPi * i / n;
      if (a > gapFrom && a < gapTo) continue;
      double x = cx + rx * std::cos(a), y = cy + ry * std::sin(a);
      // Each stake is its own piece, so the rear ones go behind a house inside the ring and the
      // front ones before it. Odd stakes are 0.4 taller.
      Add(Depth(x, y), [=](Image8& img, const View& v) {
        DrawBox(img, v, {x - 0.55, y - 0.55, 0}, {x + 0.55, y + 0.55, h + (i % 2) * 0.4}, kWood, 6,
                kWood, 9);
      });
    }
  }
  void Field(double x0, double y0, double x1, double y1, int ramp, int shadeA, int shadeB,
             int rows) {
    // The flat layers use fixed depths far below those of standing pieces: water -1002, ground
    // -1001, fields -1000. They are therefore painted first and in that order, wherever they lie.
    Add(-1000, [=](Image8& img, const View& v) {
      for (int r = 0; r < rows; ++r) {
        // Splits y0 to y1 into equal strips; 2 to 12 in 4 rows makes strips 2.5 deep. The first
        // strip takes shadeB, the next shadeA, and so on.
        double a = y0 + (y1 - y0) * r / rows, b = y0 + (y1 - y0) * (r + 1) / rows;
        DrawFace(img, v, {{x0, a, 0}, {x0, b, 0}, {x1, b, 0}, {x1, a, 0}}, ramp,
                 r % 2 ? shadeA : shadeB, false, {0, 0, 1});
      }
    });
  }
  void Ground(double cx, double cy, double rx, double ry, int ramp, int shade) {
    Add(-1001, [=](Image8& img, const View& v) {
      std::vector<P3> pts;
      for (int i = 0; i < 16; ++i) {
        // The minus sign makes the 16 points run round in the same direction as the corners of the
        // Field and Water faces.
        double a = -2 * kPi * i / 16;
        pts.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a), 0});
      }
      DrawFace(img, v, pts, ramp, shade, false, {0, 0, 1});
    });
  }
  void Banner(double x, double y, double h, int frame) {
    Add(Depth(x, y) + 0.2, [=](Image8& img, const View& v) {
      Vec2 a = Project(v, ToWorld(v, {x, y, 0})), b = Project(v, ToWorld(v, {x, y, h}));
      DrawLine(img, a, b, Shade(kWood, 4));
      // Four frames make one full wave: the free end shifts by 0, 0.6, 0 and -0.6. The edge at the
      // pole stays fixed.
      double wave = std::sin(frame * kPi / 2) * 0.6;
      DrawFace(img, v,
               {{x, y, h}, {x + 4, y + wave, h - 0.5}, {x + 4, y + wave, h - 3}, {x, y, h - 2.5}},
               kTeam1, 10, false);
    });
  }
  void Stall(double x, double y, int stripe) {
    Add(Depth(x, y), [=](Image8& img, const View& v) {
      DrawGroundShadow(img, v, x - 1.8, y - 1.4, x + 1.8, y + 1.4);
      DrawBox(img, v, {x - 1.8, y - 1.4, 0}, {x + 1.8, y + 1.4, 1.6}, kWood, 7, kWood, 10);
      // Striped awning on four posts.
      for (int i = 0; i < 4; ++i) {
        // Four strips, each 1 wide, cover x - 2 to x + 2, with the rear edge at 3.4 and the front
        // edge at 2.6 so the cloth slopes towards the viewer. An odd stripe swaps the two colours,
        // so stalls numbered in sequence alternate.
        double a = x - 2.0 + i * 1.0, b = a + 1.0;
        DrawFace(img, v,
                 {{a, y - 1.6, 3.4}, {a, y + 1.9, 2.6}, {b, y + 1.9, 2.6}, {b, y - 1.6, 3.4}},
                 (i + stripe) % 2 ? kRed : kStone, (i + stripe) % 2 ? 9 : 13, false);
      }
    });
  }
  // len is half the length of the hull, so 5 makes a boat 10 long.
  void Boat(double x, double y, double len) {
    Add(Depth(x, y), [=](Image8& img, const View& v) {
      std::vector<P3> hull;
      // The outline goes along the near side from t = -1 to 1 and the next loop comes back along
      // the far side, giving a closed oval 2.6 across at the middle. The max keeps the square
      // root's argument from going negative at the tips.
      for (int i = 0; i <= 8; ++i) {
        double t = -1 + i / 4.0;
        hull.push_back({x + t * len, y + 1.3 * std::sqrt(std::max(0.0, 1 - t * t)), 0.6});
      }
      for (int i = 8; i >= 0; --i) {
        double t = -1 + i / 4.0;
        hull.push_back({x + t * len, y - 1.3 * std::sqrt(std::max(0.0, 1 - t * t)), 0.6});
      }
      DrawFace(img, v, hull, kWood, 7, false, {0, 0, 1});
      Vec2 a = Project(v, ToWorld(v, {x, y, 0.6})), b = Project(v, ToWorld(v, {x, y, 7}));
      DrawLine(img, a, b, Shade(kWood, 4));
      DrawFace(img, v,
               {{x - 0.2, y - 2.2, 6.5},
                {x - 0.2, y + 2.2, 6.5},
                {x + 0.6, y + 2.2, 2.5},
                {x + 0.6, y - 2.2, 2.5}},
               kTeam1, 10, false);
    });
  }
  void Water(double x0, double y0, double x1, double y1) {
    // The lowest depth in use, so piers, boats and land are painted over the water.
    Add(-1002, [=](Image8& img, const View& v) {
      DrawFace(img, v, {{x0, y0, 0}, {x0, y1, 0}, {x1, y1, 0}, {x1, y0, 0}}, kWater, 7, false,
               {0, 0, 1});
    });
  }

 private:
  View v_;
  std::vector<std::pair<double, std::function<void(Image8&, const View&)>>> pieces_;
};

constexpr int kBuildW = 64, kBuildH = 56;
// The pixel on which the scene's origin falls. BuildingView and the sprite's origin both use it;
// if they differed, the building would be shifted from its place on the map.
constexpr int kBuildX = 32, kBuildY = 44;

View BuildingView() {
  View v;
  // The half moves the origin from the pixel's corner to its centre.
  v.ox = kBuildX + 0.5;
  v.oy = kBuildY + 0.5;
  v.angle = 0.28;
  v.scale = 1.5;
  return v;
}

// The levels are separate designs, not additions to one another. The 4 at the end of each Tower
// call makes the tower square.
void Church(Scene& s, int level) {
  if (level == 1) {
    s.House(0, 0, 9, 6, 4.5, 5, kWood, 9, kWood, 3);
    s.Tower(-5.0, 0.5, 1.8, 7, 6, kWood, 9, kWood, 3, 4);
  } else if (level == 2) {
    s.House(1.5, 0, 12, 7, 6, 5, kStone, 9, kRoof, 8);
    s.Tower(-6.0, 0.5, 2.6, 12, 7, kStone, 9, kRoof, 7, 4);
  } else {
    s.House(1.0, 0, 17, 8, 8, 6, kStone, 10, kRoof, 8);
    // This wing crosses the long house, with its ridge along y. At the views' angle of 0.28 its
    // depth is about 0.69 against 0.28 for the long house, so it is painted over it.
    s.House(2.5, 0, 5, 13, 7, 5, kStone, 10, kRoof, 8, false);
    s.Tower(-8.5, -2.5, 2.5, 15, 8, kStone, 10, kBlue, 6, 4);
    s.Tower(-8.5, 3.0, 2.5, 15, 8, kStone, 10, kBlue, 6, 4);
  }
}

void Castle(Scene& s, int level) {
  if (level == 1) {
    s.Ground(0, 0, 10, 8, kGrass, 6);
    // The opening from 1.2 to 1.9 lies around pi / 2, on the side that faces the viewer.
    s.Palisade(0, 0, 9, 7, 3.0, 1.2, 1.9);
    s.House(0, -1, 6, 6, 7, 4, kWood, 9, kWood, 3);
  } else if (level == 2) {
    s.Wall(-9, -7, 9, -7, 4, 0.8, kStone, 8, true);
    s.Wall(-9, -7, -9, 7, 4, 0.8, kStone, 8, true);
    s.Wall(9, -7, 9, 7, 4, 0.8, kStone, 8, true);
    // The fixed depth places the keep among the walls. At angle 0.28 the rear wall sorts at about
    // -7.2 and the left one at -3.0, so both come before it; the right one at 2.0 and the front
    // ones come after. Recheck these values when the angle or the wall positions change.
    s.Add(-2, [](Image8& img, const View& v) {
      DrawBox(img, v, {-3.5, -4.5, 0}, {3.5, 2.5, 12}, kStone, 9, kStone, 12);
      for (int i = 0; i < 4; ++i) {
        // Four blocks 0.9 wide, 2 apart, along the front edge of the keep's top only.
        DrawBox(img, v, {-3.5 + i * 2.0, 1.5, 12}, {-2.6 + i * 2.0, 2.5, 13.4}, kStone, 9, kStone,
                12);
      }
    });
    // The two front walls leave the gate between x = -2 and 2. Each wall extends 0.8 past its end,
    // so the clear opening is 2.4 wide.
    s.Wall(-9, 7, -2, 7, 4, 0.8, kStone, 8, true);
    s.Wall(2, 7, 9, 7, 4, 0.8, kStone, 8, true);
  } else {
    s.Wall(-11, -8, 11, -8, 6, 0.9, kStone, 8, true);
    s.Wall(-11, -8, -11, 8, 6, 0.9, kStone, 8, true);
    s.Wall(11, -8, 11, 8, 6, 0.9, kStone, 8, true);
    s.Tower(-11, -8, 2.6, 9, 5, kStone, 9, kRoof, 7, 8, false);
    s.Tower(11, -8, 2.6, 9, 5, kStone, 9, kRoof, 7, 8, false);
    // Here -3 falls between the left wall at about -3.5 and the tower in the middle at about -1.4.
    // The tower is therefore painted after the keep and seems to rise from it.
    s.Add(-3, [](Image8& img, const View& v) {
      DrawBox(img, v, {-4, -5, 0}, {4, 2, 14}, kStone, 10, kStone, 12);
    });
    s.Tower(0, -1.5, 2.0, 18, 6, kStone, 10, kRoof, 7, 6);
    s.Wall(-11, 8, -2.5, 8, 6, 0.9, kStone, 8, true);
    s.Wall(2.5, 8, 11, 8, 6, 0.9, kStone, 8, true);
    s.Tower(-11, 8, 2.6, 9, 5, kStone, 9, kRoof, 7, 8, false);
    s.Tower(11, 8, 2.6, 9, 5, kStone, 9, kRoof, 7, 8, false);
  }
}

void Market(Scene& s, int level) {
  s.Ground(0, 0, level == 3 ? 12 : 9, level == 3 ? 9 : 7, kStone, 6);
  if (level >= 3) s.House(0, -4, 11, 5, 6, 4, kStone, 10, kRoof, 8);
  const double pos[6][2] = {{-4, 1}, {3.5, 2}, {-1, 5}, {6, -2}, {-6.5, -3}, {2, -5}};
  // The count takes places from the front of pos, so levels 1 and 2 share their first two stalls.
  // The index also serves as the stripe, which alternates the awning colours.
  int stalls = level == 1 ? 2 : level == 2 ? 4 : 5;
  for (int i = 0; i < stalls; ++i) {
    if (level == 3 && pos[i][1] < -3) continue;
    s.Stall(pos[i][0], pos[i][1], i);
  }
  if (level >= 2) {
    s.Add(s.Depth(-1, 0), [](Image8& img, const View& v) {
      DrawPrism(img, v, {7.5, 4.5, 0}, 1.4, 1.6, 8, kStone, 9, kWater, 8);  // well
    });
  }
}

// Each level keeps what the one before had and adds to it: a second field and house at level 2, a
// third field and the mill at level 3.
void Farm(Scene& s, int level) {
  s.Field(-14, 2, -2, 12, kGold, 8, 11, 4);
  if (level >= 2) s.Field(2, 5, 14, 12, kGrass, 7, 10, 3);
  if (level >= 3) s.Field(-14, -12, -6, -2, kGrass, 8, 11, 3);
  s.House(4, -2, 8, 5, 3.5, 3.5, kStone, 13, kGold, 5);
  if (level >= 2) s.House(-3, -5, 6, 4.5, 3.5, 3.0, kWood, 8, kGold, 4, false);
  if (level >= 3) {
    // A post mill.
    s.Add(s.Depth(10, -6), [](Image8& img, const View& v) {
      DrawBox(img, v, {9, -7, 0}, {12, -4, 7}, kWood, 6, kWood, 8);
      // The hub lies at y = -3.9, just in front of the mill's south wall at -4. The sails are
      // measured in picture pixels from it, 7 long, so they don't grow with the view's scale.
      Vec2 c = Project(v, ToWorld(v, {10.5, -3.9, 6}));
      for (int i = 0; i < 4; ++i) {
        double a = i * kPi / 2 + 0.4;
        FillCapsule(img, c, {c.x + 7 * std::cos(a), c.y + 7 * std::sin(a)}, 0.7, kStone, Flat(12));
      }
    });
  }
}

void City(Scene& s, int level) {
  struct H {
    double x, y, w, d, h;
    int roof;
  };
  const H houses[] = {
      {-3, -3, 6, 4.5, 5, kRoof}, {4, -4, 5, 4, 4, kWood},   {0, 3, 6, 4, 4.5, kRoof},
      {-8, 2, 4.5, 4, 4, kWood},  {8, 1, 5, 4, 5, kRoof},    {-7, -7, 5, 4, 4, kRoof},
      {6, 6, 4.5, 4, 4, kWood},   {-3, 8, 5, 3.5, 4, kRoof}, {10, -6, 4, 4, 4, kWood}};
  // Levels take the first 3, 6 or 9 entries of the table, so a growing town keeps its earlier
  // houses in place. New entries belong at the end, or the lower levels change too.
  int n = level == 1 ? 3 : level == 2 ? 6 : 9;
  for (int i = 0; i < n; ++i) {
    const H& h = houses[i];
    // Houses 1, 4 and 7 have wooden walls; the others are pale plaster. The ridge direction
    // alternates with the index.
    bool plaster = i % 3 != 1;
    s.House(h.x, h.y, h.w, h.d, h.h, 3.5, plaster ? kStone : kWood, plaster ? 13 : 9, h.roof,
            h.roof == kRoof ? 8 : 3, i % 2 == 0);
  }
  if (level >= 2) s.Tower(0, -8, 1.8, 10, 6, kStone, 10, kRoof, 7, 4);
}

void Barrack(Scene& s, int level, int frame) {
  s.Ground(0, 1, 11, 8, kGrass, 5);
  s.House(0, -2, 13, 5, 4, 4, kWood, 9, kGrass, 4);
  // For these radii there are 29 stakes, and the opening drops numbers 6 to 9. Stake 9 stands at
  // about 1.94995, so an upper limit only slightly below 1.95 would put it back.
  if (level >= 2) s.Palisade(0, 1, 11, 7.5, 2.2, 1.2, 1.95);
  if (level >= 3) {
    s.House(-2, 5, 10, 4, 3.5, 3.5, kWood, 9, kGrass, 4);
    s.Tower(8, 3, 1.8, 9, 4, kWood, 9, kWood, 3, 4);
  }
  // The banner is the only part that depends on frame; all else is the same in each frame of a
  // level.
  s.Banner(-7.5, 3.5, level >= 2 ? 11 : 9, frame);
}

void Fortress(Scene& s, int level) {
  if (level == 1) {
    s.Ground(0, 0, 12, 9, kGrass, 4);
    s.Palisade(0, 0, 11, 8, 3.2, 1.25, 1.9);
  } else {
    double r = level == 2 ? 10 : 13;
    double h = level == 2 ? 5 : 7;
    const int n = 6;
    // Six corners on an oval 0.8 as deep as it is wide, turned by 0.3. Each pass adds the tower at
    // its starting corner and the wall to the next, so every corner gets exactly one tower. Side
    // 1, from about 1.35 to 2.39 radians, faces the viewer and stays open as the gate.
    for (int i = 0; i < n; ++i) {
      double a0 = 2 * kPi * i / n + 0.3, a1 = 2 * kPi * (i + 1) / n + 0.3;
      bool gate = i == 1;
      if (!gate)
        s.Wall(r * std::cos(a0), r * 0.8 * std::sin(a0), r * std::cos(a1), r * 0.8 * std::sin(a1),
               h, 0.9, kStone, 8, true);
      // Level 2 towers are flat with crenels and 8 high; level 3 towers are 10 high with a cone of
      // 4.
      s.Tower(r * std::cos(a0), r * 0.8 * std::sin(a0), level == 2 ? 1.8 : 2.4, h + 3,
              level == 3 ? 4 : 0, kStone, 9, kRoof, 7, 8, level == 2);
    }
  }
}

void Harbour(Scene& s, int level) {
  s.Water(-22, -2, 22, 16);
  double pier = level == 1 ? 9 : 14;
  // Depth 0 puts the pier after the houses, which lie at y = -6 and sort below zero, and before
  // the boats and the crane, which sort above it.
  s.Add(0, [=](Image8& img, const View& v) {
    DrawBox(img, v, {-1.5, -4, 0}, {1.5, pier, 1.2}, level == 3 ? kStone : kWood,
            level == 3 ? 9 : 7, level == 3 ? kStone : kWood, level == 3 ? 12 : 10);
  });
  s.Boat(6, 6, 5);
  if (level >= 2) s.House(-7, -6, 7, 5, 4, 3.5, kWood, 9, kWood, 3);
  if (level >= 2) s.Boat(-6, 9, 4);
  if (level >= 3) {
    s.House(8, -6, 8, 5, 6, 4, kStone, 9, kRoof, 8);
    // The crane sits 2 short of the pier's end, at y = 12, and starts at 1.2, the top of the pier.
    // Its depth there is about 11.5, so it is painted over the pier and the boats.
    s.Add(s.Depth(0, pier - 2), [=](Image8& img, const View& v) {
      // A crane at the pier head.
      Vec2 a = Project(v, ToWorld(v, {0, pier - 2, 1.2})),
           b = Project(v, ToWorld(v, {0, pier - 2, 10}));
      Vec2 c = Project(v, ToWorld(v, {4, pier - 2, 9}));
      FillCapsule(img, a, b, 0.6, kWood, Flat(5));
      FillCapsule(img, b, c, 0.5, kWood, Flat(6));
      DrawLine(img, c, {c.x, c.y + 5}, Grey(2));
    });
  }
}

void WriteBuildings(Output& out) {
  // The order must match the type numbers in the switch below, since one index picks both the name
  // and the builder.
  const char* names[] = {"church", "castle",  "market",   "farm",
                         "city",   "barrack", "fortress", "harbour"};
  for (int type = 0; type < 8; ++type) {
    // Room for three levels side by side at double size: 384 by 112 pixels.
    ImageRgb row(kBuildW * 3 * 2, kBuildH * 2, {70, 96, 56});
    for (int level = 1; level <= 3; ++level) {
      int frames = type == 5 ? 4 : 1;  // the barrack's banner waves
      std::vector<Image8> imgs;
      for (int f = 0; f < frames; ++f) {
        // A new scene for each frame, because pieces pile up in a Scene and Draw doesn't remove
        // them.
        Scene s(BuildingView());
        switch (type) {
          case 0:
            Church(s, level);
            break;
          case 1:
            Castle(s, level);
            break;
          case 2:
            Market(s, level);
            break;
          case 3:
            Farm(s, level);
            break;
          case 4:
            City(s, level);
            break;
          case 5:
            Barrack(s, level, f);
            break;
          case 6:
            Fortress(s, level);
            break;
          case 7:
            Harbour(s, level);
            break;
        }
        Image8 img(kBuildW, kBuildH);
        s.Draw(img);
        // Outlining waits until the scene is complete, so the line follows the finished picture
        // and not each piece.
        Outline(img);
        imgs.push_back(img);
      }
      SpriteDef def;
      // Gives names such as "t-church l-1.spr", with the bitmap "church_1.bmp".
      def.name = std::string("t-") + names[type] + " l-" + std::to_string(level) + ".spr";
      def.bitmap = std::string(names[type]) + "_" + std::to_string(level) + ".bmp";
      def.frames = frames;
      def.speed = 16;
      def.originX = kBuildX;
      def.originY = kBuildY;
      WriteSprite(out, def, Strip(imgs));
      // Only the first frame goes on the sheet, at double size, 128 pixels further right for each
      // level.
      PasteRgb(row, ToRgb(imgs[0], MasterPalette(), {70, 96, 56}), (level - 1) * kBuildW * 2, 0, 2);
    }
    out.AddToSheet("Buildings (x2), levels 1-3", names[type], row);
  }
}

// Close-ups: a building's scene drawn large over a landscape in a gilt frame.
constexpr int kCloseW = 104, kCloseH = 128;

// Sky above, the ground (or water) below the horizon, a little noise in both.
ImageRgb Backdrop(int w, int h, int horizon, content::Rgb ground, std::uint32_t seed) {
  ImageRgb img(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      content::Rgb c;
      if (y < horizon) {
        // The sky fades from blue at the top to a pale tone at the horizon. With a horizon of 0
        // this branch isn't reached, so the division can't fail.
        c = Mix(content::Rgb{104, 146, 196}, content::Rgb{226, 214, 182}, static_cast<double>(y) / horizon);
      } else {
        const double t = static_cast<double>(y - horizon) / std::max(1, h - horizon);
        // The ground is at 0.8 brightness by the horizon and nears its full colour at the bottom.
        // Noise then varies it, sampled more coarsely across (x / 5) than down (y / 3), which
        // stretches the patches sideways.
        c = Scale(Mix(Scale(ground, 0.8), ground, t), 0.88 + 0.24 * Fractal(x / 5.0, y / 3.0, 3, seed));
      }
      img.Set(x, y, c);
    }
  }
  // Far hills on the horizon.
  for (int x = 0; x < w; ++x) {
    // Sampling the noise along one fixed row gives a single ridge height per column. The changed
    // seed keeps the ridge from repeating the ground's noise.
    const int top = horizon - 4 - static_cast<int>(9 * Fractal(x / 18.0, 0.5, 2, seed + 1));
    for (int y = top; y < horizon; ++y) img.Set(x, y, Mix(content::Rgb{88, 112, 104}, content::Rgb{120, 140, 128}, 0.5));
  }
  return img;
}

// The scene's pixels over the backdrop: the shadow darkens what lies beneath.
void Compose(ImageRgb& img, const Image8& scene) {
  const Palette pal = MasterPalette();
  for (int y = 0; y < scene.h; ++y) {
    for (int x = 0; x < scene.w; ++x) {
      const std::uint8_t v = scene.Get(x, y);
      // Clear pixels leave the backdrop as it is. A shadow pixel isn't looked up in the palette
      // but scales the colour below to 0.55, so the backdrop must already be in img.
      if (v == kClear) continue;
      img.Set(x, y, v == kShadow ? Scale(img.Get(x, y), 0.55) : pal[v]);
    }
  }
}

void GiltFrame(ImageRgb& img) {
  FrameRingsRgb(img, {{30, 20, 12}, {214, 168, 70}, {30, 20, 12}});
}

void WriteCloseUps(Output& out) {
  // Same order as the builders in the switch. The sixth stem is "barracks" here but "barrack" for
  // the map sprites, so the two tables can't be swapped.
  const char* names[] = {"church", "castle", "market", "farm", "city", "barracks", "fortress", "harbour"};
  for (int type = 0; type < 8; ++type) {
    // Three pictures 104 wide with two gaps of 4, 320 pixels in all. The paste below moves on 108
    // for each level.
    ImageRgb row(kCloseW * 3 + 8, kCloseH, {60, 60, 64});
    for (int level = 1; level <= 3; ++level) {
      View v;
      v.ox = kCloseW / 2 + 0.5;
      v.oy = kCloseH - 30.5;
      v.angle = 0.28;
      // Indexed by type. The widest scenes, farm and harbour, have the smallest scale, 2.8, and
      // the market the largest, 3.8.
      static constexpr double kScale[8] = {3.4, 3.2, 3.8, 2.8, 3.4, 3.4, 3.0, 2.8};
      v.scale = kScale[type];
      Scene s(v);
      switch (type) {
        case 0: Church(s, level); break;
        case 1: Castle(s, level); break;
        case 2: Market(s, level); break;
        case 3: Farm(s, level); break;
        case 4: City(s, level); break;
        // A still picture needs one frame; frame 1 has the banner's free end at its full shift of
        // 0.6.
        case 5: Barrack(s, level, 1); break;
        case 6: Fortress(s, level); break;
        default: Harbour(s, level); break;
      }
      Image8 scene(kCloseW, kCloseH);
      s.Draw(scene);
      Outline(scene);
      // The harbour gets a water colour below the horizon, in place of grass, to go with its own
      // water face.
      const content::Rgb ground = type == 7 ? content::Rgb{46, 88, 122} : content::Rgb{84, 118, 60};
      // The seed depends on the type and not on the level, so the three levels of a building share
      // the same hills and ground.
      ImageRgb img = Backdrop(kCloseW, kCloseH, 58, ground, 40u + type);
      Compose(img, scene);
      // The frame goes on last, so it covers any part of the scene that reaches the edge.
      GiltFrame(img);
      const std::string name = std::string("closeup_") + names[type] + "_L" + std::to_string(level);
      out.Bmp24("gfx\\interface\\infopics\\" + name + ".bmp", img);
      PasteRgb(row, img, (level - 1) * (kCloseW + 4), 0);
    }
    out.AddToSheet("Close-ups, levels 1-3", names[type], row);
  }

  // The free plot: stakes and a rope around bare ground, timber and stone waiting.
  const int w = 160, h = 96;
  View v;
  v.ox = w / 2 + 0.5;
  v.oy = h - 30.5;
  v.angle = 0.3;
  v.scale = 3.2;
  Scene s(v);
  s.Ground(0, 0, 16, 10, kGold, 7);
  s.Add(0, [](Image8& img, const View& view) {
    const double cx[4] = {-11, 11, 11, -11}, cy[4] = {-7, -7, 7, 7};
    for (int i = 0; i < 4; ++i) {
      const Vec2 a = Project(view, ToWorld(view, {cx[i], cy[i], 0}));
      const Vec2 b = Project(view, ToWorld(view, {cx[i], cy[i], 3}));
      // The modulo joins the fourth stake back to the first and closes the rope. Each length runs
      // from near one stake's top, at 3, to 2.6 on the next.
      const Vec2 n = Project(view, ToWorld(view, {cx[(i + 1) % 4], cy[(i + 1) % 4], 2.6}));
      DrawLine(img, {b.x, b.y + 1}, n, Shade(kGold, 13));
      FillCapsule(img, a, b, 0.9, kWood, Flat(8));
    }
  });
  // Three logs, the third on the other two.
  static constexpr double kLogs[3][3] = {{1.0, 0.0, 0}, {2.1, 0.0, 1}, {1.55, 1.0, 2}};
  for (const auto& log : kLogs) {
    const double y = log[0], z = log[1];
    s.Add(s.Depth(-6, y) + log[2] * 0.01, [y, z](Image8& img, const View& view) {
      DrawBox(img, view, {-9.0, y, z}, {-3.0, y + 1.0, z + 1.0}, kWood, 8, kWood, 11);
    });
  }
  s.Add(s.Depth(5, 2), [](Image8& img, const View& view) {
    // The three stones are one piece and are painted in the order written. The last one starts at
    // 1.4, the top of the first, and must follow it.
    DrawBox(img, view, {3, 0, 0}, {6, 3, 1.4}, kStone, 9, kStone, 12);
    DrawBox(img, view, {6.4, 0.5, 0}, {8.4, 2.5, 1.0}, kStone, 8, kStone, 11);
    DrawBox(img, view, {3.8, 0.6, 1.4}, {5.6, 2.4, 2.6}, kStone, 10, kStone, 13);
  });
  Image8 scene(w, h);
  s.Draw(scene);
  Outline(scene);
  ImageRgb img = Backdrop(w, h, 40, {84, 118, 60}, 77u);
  Compose(img, scene);
  GiltFrame(img);
  out.Bmp24("gfx\\interface\\infopics\\closeup_platta.bmp", img);
  out.AddToSheet("Close-ups, levels 1-3", "closeup_platta", img);
}

// The construction hammer striking, and the scaffold of an expansion.
Image8 HammerFrame(int frame, bool expand) {
  Image8 img(32, 32);
  View v;
  v.ox = 16.5;
  v.oy = 26.5;
  v.angle = 0.3;
  FillEllipseIndex(img, 16.5, 27, 9, 2.5, kShadow);
  if (expand) {
    // The scaffold grows over the six frames from 0.4 to 1.0 of its height, so the posts rise from
    // 5.6 to 14.
    double grow = 0.4 + 0.6 * frame / 5.0;
    for (int i = 0; i < 4; ++i) {
      // The low bit of i picks the side and the high bit the row, so the two rear posts come first
      // and the front ones cover them.
      double x = i % 2 ? 5 : -5, y = i / 2 ? 3 : -3;
      Vec2 a = Project(v, ToWorld(v, {x, y, 0})), b = Project(v, ToWorld(v, {x, y, 14 * grow}));
      FillCapsule(img, a, b, 0.5, kWood, Flat(8));
    }
    // Rails are added only below the current top of the posts: frame 0 has one at 3, frame 5 has
    // them at 3, 7 and 11. The rear rail is darker and painted before the front one.
    for (double z = 3; z < 14 * grow; z += 4) {
      Vec2 a = Project(v, ToWorld(v, {-5, 3, z})), b = Project(v, ToWorld(v, {5, 3, z}));
      Vec2 c = Project(v, ToWorld(v, {-5, -3, z})), d = Project(v, ToWorld(v, {5, -3, z}));
      FillCapsule(img, c, d, 0.5, kWood, Flat(6));
      FillCapsule(img, a, b, 0.5, kWood, Flat(9));
    }
  }
  // A beam on the ground and the hammer above it.
  DrawBox(img, v, {-6, -1, 0}, {6, 1, 1.6}, kWood, 7, kWood, 10);
  const double angles[6] = {-1.3, -0.9, -0.3, 0.25, -0.2, -0.8};
  double a = angles[frame % 6];
  Vec2 pivot = Project(v, ToWorld(v, {4, 1.5, 5}));
  Vec2 head = {pivot.x + 9 * std::cos(kPi + a), pivot.y + 9 * std::sin(kPi + a)};
  FillCapsule(img, pivot, head, 0.8, kWood, Flat(8));
  Vec2 dir = {head.x - pivot.x, head.y - pivot.y};
  double len = std::hypot(dir.x, dir.y);
  // A unit vector across the handle, along which the hammer's head is laid 2.5 pixels to each
  // side. The handle is always 9 pixels long, so len is never zero.
  Vec2 perp = {-dir.y / len, dir.x / len};
  FillCapsule(img, {head.x + perp.x * 2.5, head.y + perp.y * 2.5},
              {head.x - perp.x * 2.5, head.y - perp.y * 2.5}, 1.5, kSteel, Flat(10));
  // Only frame 3 has the sparks: five single pixels on an oval centred 2 pixels below the head.
  if (frame == 3) {
    for (int k = 0; k < 5; ++k) {
      double t = k * 2 * kPi / 5;
      img.Set(static_cast<int>(head.x + 3.5 * std::cos(t)),
              static_cast<int>(head.y + 2 + 2.5 * std::sin(t)), Shade(kFire, 14));
    }
  }
  Outline(img);
  return img;
}

Image8 PlotMarker() {
  Image8 img(32, 24);
  View v;
  v.ox = 16.5;
  v.oy = 16.5;
  v.angle = 0.3;
  DrawFace(img, v, {{-7, -5, 0}, {-7, 5, 0}, {7, 5, 0}, {7, -5, 0}}, kGrass, 11, false, {0, 0, 1});
  const double cx[4] = {-7, 7, 7, -7}, cy[4] = {-5, -5, 5, 5};
  for (int i = 0; i < 4; ++i) {
    Vec2 a = Project(v, ToWorld(v, {cx[i], cy[i], 0})),
         b = Project(v, ToWorld(v, {cx[i], cy[i], 3}));
    Vec2 n = Project(v, ToWorld(v, {cx[(i + 1) % 4], cy[(i + 1) % 4], 2.5}));
    // Each rope is painted before the stake it starts from, so that stake covers its end. The
    // modulo above closes the ring at the fourth stake.
    DrawLine(img, {b.x, b.y + 0.5}, n, Shade(kGold, 12));
    FillCapsule(img, a, b, 0.6, kWood, Flat(9));
  }
  // A sign post with a blank board.
  Vec2 p0 = Project(v, ToWorld(v, {0, 0, 0})), p1 = Project(v, ToWorld(v, {0, 0, 9}));
  FillCapsule(img, p0, p1, 0.6, kWood, Flat(6));
  // The board is 8 by 4 picture pixels, centred on the post and hanging down from its top.
  FillRect(img, p1.x - 4, p1.y, p1.x + 4, p1.y + 4, kWood, Flat(12));
  Outline(img);
  return img;
}

Image8 SmokeFrame(int level, int frame, int w, int h) {
  Image8 img(w, h);
  // 7, 9 or 11 puffs for levels 1 to 3.
  const int puffs = 5 + level * 2;
  static const int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  for (int k = 0; k < puffs; ++k) {
    // t is the puff's age from 0 to just under 1. Puffs are spread evenly over the cycle, and each
    // goes through it once in 8 frames, so frame 7 leads back into frame 0. At level 1, puff 3 in
    // frame 6 has 0.75 + 0.43 = 1.18, which wraps to 0.18.
    double t = std::fmod(frame / 8.0 + static_cast<double>(k) / puffs, 1.0);
    // A sideways sway plus a steady drift to the right that grows with age, up to 5 pixels at
    // level 1.
    double drift = std::sin((t + k * 0.37) * kPi * 2) * (1.5 + level) + t * (3 + level * 2);
    double x = w / 2.0 + drift;
    // Puffs rise from 4 rows above the bottom to row 8 while their radius grows; at level 1 it
    // goes from 2.4 towards 7.4.
    double y = h - 4 - t * (h - 12);
    double r = (1.6 + level * 0.8) + t * (3 + level * 2.0);
    int shade = 9 + static_cast<int>(t * 4);
    // Older puffs thin out: a growing share of their pixels is left clear.
    double thin = std::max(0.0, (t - 0.45) / 0.55) * 0.75;
    FillEllipse(img, x, y, r, r * 0.85, kStone, [&](double px, double py) {
      double u = (px - x) / r, v = (py - y) / (r * 0.85);
      return shade + static_cast<int>(std::lround(-3 * (u * 0.6 + v * 0.8)));
    });
    if (thin > 0) {
      for (int py = static_cast<int>(y - r) - 1; py <= static_cast<int>(y + r) + 1; ++py) {
        for (int px = static_cast<int>(x - r) - 1; px <= static_cast<int>(x + r) + 1; ++px) {
          double u = (px + 0.5 - x) / r, v = (py + 0.5 - y) / (r * 0.85);
          // The table holds 0 to 15 once each, so the share of cleared pixels follows thin. At t =
          // 0.725 thin is 0.375 and the limit 6, which clears 6 of every 16. The & 3 stays within
          // the table for negative coordinates too. Clearing also cuts through puffs painted
          // earlier at the same spot.
          if (u * u + v * v <= 1.0 && kBayer[(py & 3)][(px & 3)] < thin * 16)
            img.Set(px, py, kClear);
        }
      }
    }
  }
  return img;
}

Image8 FireFrame(int level, int frame, int w, int h) {
  Image8 img(w, h);
  const int tongues = 2 + level;
  FillEllipseIndex(img, w / 2.0, h - 3.0, w / 2.0 - 3, 2.0, kShadow);
  for (int k = 0; k < tongues; ++k) {
    // A full turn over 8 frames, with each tongue 2.1 radians ahead of the one before so they
    // don't rise together.
    double phase = frame * 2 * kPi / 8 + k * 2.1;
    // Spreads the tongues evenly about the middle. At level 1, with w = 24, three of them stand at
    // about 6.7, 12 and 17.3.
    double cx = w / 2.0 + (k - (tongues - 1) / 2.0) * (w / (tongues + 1.5));
    // The factor swings between 0.25 and 0.85, so it never reaches zero. Odd tongues are a fifth
    // shorter.
    double height = (h - 8) * (0.55 + 0.3 * std::sin(phase)) * (k % 2 ? 0.8 : 1.0);
    double base = 2.5 + level * 0.8;
    // Three nested flames at 1.0, 0.7 and 0.4 of the size with shades 6, 10 and 14. The largest
    // comes first, or it would hide the others.
    for (int layer = 0; layer < 3; ++layer) {
      double s = 1.0 - layer * 0.3;
      double tipX = cx + std::sin(phase * 1.3) * 2.0;
      std::vector<Vec2> flame = {{cx - base * s, h - 3.0},
                                 {cx + base * s, h - 3.0},
                                 {cx + base * s * 0.4, h - 3.0 - height * s * 0.5},
                                 {tipX, h - 3.0 - height * s},
                                 {cx - base * s * 0.5, h - 3.0 - height * s * 0.45}};
      FillPolygon(img, flame, kFire, Flat(6 + layer * 4));
    }
  }
  Outline(img);
  return img;
}

// A trebuchet throwing towards the north-east, with a tent beside it.
Image8 SiegeFrame(int frame) {
  Image8 img(56, 48);
  View v;
  v.ox = 26.5;
  v.oy = 38.5;
  v.angle = -0.5;
  FillEllipseIndex(img, 27, 39, 16, 4, kShadow);
  // Tent.
  DrawFace(img, v, {{-14, 2, 0}, {-8, 2, 0}, {-11, 2, 6}}, kStone, 12, true, {0, 1, 0});
  DrawFace(img, v, {{-14, -3, 0}, {-14, 2, 0}, {-11, 2, 6}, {-11, -3, 6}}, kStone, 10, true,
           {-1, 0, 0.5});
  DrawFace(img, v, {{-8, 2, 0}, {-8, -3, 0}, {-11, -3, 6}, {-11, 2, 6}}, kStone, 11, true,
           {1, 0, 0.5});
  // The frame: two A-frames.
  for (int side = -1; side <= 1; side += 2) {
    double y = side * 2.5;
    Vec2 f0 = Project(v, ToWorld(v, {-4, y, 0})), f1 = Project(v, ToWorld(v, {4, y, 0}));
    Vec2 top = Project(v, ToWorld(v, {0, y, 11}));
    FillCapsule(img, f0, top, 0.7, kWood, Flat(side < 0 ? 5 : 8));
    FillCapsule(img, f1, top, 0.7, kWood, Flat(side < 0 ? 5 : 8));
    FillCapsule(img, f0, f1, 0.7, kWood, Flat(side < 0 ? 4 : 7));
  }
  // The arm turns about the axle; the counterweight hangs from the short end.
  const double angles[8] = {-0.9, -0.9, -0.3, 0.6, 1.5, 2.0, 1.2, 0.2};
  double a = angles[frame % 8];
  P3 axle{0, 0, 11};
  // Both ends lie on one line through the axle, 14 units to one side and 5 to the other, so a
  // single angle moves the whole arm.
  P3 longEnd{axle.x - 14 * std::cos(a), 0, axle.z - 14 * std::sin(a)};
  P3 shortEnd{axle.x + 5 * std::cos(a), 0, axle.z + 5 * std::sin(a)};
  Vec2 pa = Project(v, ToWorld(v, axle)), pl = Project(v, ToWorld(v, longEnd)),
       ps = Project(v, ToWorld(v, shortEnd));
  FillCapsule(img, pl, ps, 0.8, kWood, Flat(9));
  // The weight stays 3 units straight below the short end at every angle, as if it hung freely.
  Vec2 weight = Project(v, ToWorld(v, {shortEnd.x, 0, shortEnd.z - 3}));
  FillBall(img, weight.x, weight.y, 2.6, 2.6, kStone, 6, 3);
  FillBall(img, pa.x, pa.y, 1.0, 1.0, kSteel, 9, 1);
  if (frame >= 4) {
    // The stone in flight.
    double t = (frame - 4) / 3.0;
    Vec2 stone = {pl.x + t * 18, pl.y - 6 - t * 10};
    FillBall(img, stone.x, stone.y, 1.4, 1.4, kStone, 8, 2);
  } else {
    FillBall(img, pl.x, pl.y + 1, 1.4, 1.4, kStone, 8, 2);
  }
  Outline(img);
  return img;
}

}  // namespace

void WriteMapSprites(Output& out) {
  WriteBuildings(out);
  WriteCloseUps(out);
  const Palette pal = MasterPalette();
  const content::Rgb back = {70, 96, 56};
  // Hammer: the new construction (normal) and the one read from a saved game (expand).
  for (int expand = 0; expand <= 1; ++expand) {
    std::vector<Image8> frames;
    for (int f = 0; f < 6; ++f) frames.push_back(HammerFrame(f, expand));
    SpriteDef def;
    def.name = expand ? "t-hammer a-expand.spr" : "t-hammer.spr";
    def.bitmap = expand ? "hammer_expand.bmp" : "hammer.bmp";
    def.frames = 6;
    def.speed = 7;
    // The origin repeats the whole-pixel part of ox and oy in HammerFrame (16.5 and 26.5), so both
    // must change together.
    def.originX = 16;
    def.originY = 26;
    Image8 strip = Strip(frames);
    WriteSprite(out, def, strip);
    ImageRgb big(strip.w * 2, strip.h * 2);
    PasteRgb(big, ToRgb(strip, pal, back), 0, 0, 2);
    out.AddToSheet("Map sprites (x2)", def.name, big);
  }
  {
    SpriteDef def;
    def.name = "t-platta.spr";
    def.bitmap = "platta.bmp";
    // Matches ox and oy in PlotMarker. The frame count and speed keep SpriteDef's defaults, as
    // this is a single picture.
    def.originX = 16;
    def.originY = 16;
    Image8 img = PlotMarker();
    WriteSprite(out, def, img);
    ImageRgb big(img.w * 2, img.h * 2);
    PasteRgb(big, ToRgb(img, pal, back), 0, 0, 2);
    out.AddToSheet("Map sprites (x2)", def.name, big);
  }
  for (int level = 1; level <= 3; ++level) {
    // Smoke frames are 24 by 40, 32 by 48 and 40 by 56 pixels; fire frames have the same widths
    // and are 8 rows lower.
    int sw = 16 + level * 8, sh = 32 + level * 8;
    int fw = 16 + level * 8, fh = 24 + level * 8;
    std::vector<Image8> smoke, fire;
    for (int f = 0; f < 8; ++f) {
      smoke.push_back(SmokeFrame(level, f, sw, sh));
      fire.push_back(FireFrame(level, f, fw, fh));
    }
    SpriteDef s;
    s.name = "t-smoke l-" + std::to_string(level) + ".spr";
    s.bitmap = "smoke_" + std::to_string(level) + ".bmp";
    s.frames = 8;
    s.speed = 9;
    s.originX = sw / 2;
    // The origin is where SmokeFrame starts its puffs, at h - 4.
    s.originY = sh - 4;
    WriteSprite(out, s, Strip(smoke));
    SpriteDef fd;
    fd.name = "t-fire l-" + std::to_string(level) + ".spr";
    fd.bitmap = "fire_" + std::to_string(level) + ".bmp";
    fd.frames = 8;
    fd.speed = 5;
    fd.originX = fw / 2;
    // The origin is on the line where FireFrame sets the base of the flames, at h - 3.
    fd.originY = fh - 3;
    WriteSprite(out, fd, Strip(fire));
    ImageRgb big(Strip(smoke).w * 2, sh * 2);
    PasteRgb(big, ToRgb(Strip(smoke), pal, back), 0, 0, 2);
    out.AddToSheet("Map sprites (x2)", s.name, big);
    ImageRgb bigF(Strip(fire).w * 2, fh * 2);
    PasteRgb(bigF, ToRgb(Strip(fire), pal, back), 0, 0, 2);
    out.AddToSheet("Map sprites (x2)", fd.name, bigF);
  }
  {
    std::vector<Image8> frames;
    for (int f = 0; f < 8; ++f) frames.push_back(SiegeFrame(f));
    SpriteDef def;
    def.name = "t-siege d-ne.spr";
    def.bitmap = "siege.bmp";
    def.frames = 8;
    def.speed = 10;
    // This sprite's origin is the frame's top-left corner, while the others here put theirs inside
    // the picture.
    def.originX = 0;
    def.originY = 0;
    Image8 strip = Strip(frames);
    WriteSprite(out, def, strip);
    ImageRgb big(strip.w * 2, strip.h * 2);
    PasteRgb(big, ToRgb(strip, pal, back), 0, 0, 2);
    out.AddToSheet("Map sprites (x2)", def.name, big);
  }
}

}  // namespace gen
