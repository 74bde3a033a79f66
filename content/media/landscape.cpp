// gfx\map\landscape\: the storm and ice strips (8 frames each; a province shows one frame,
// chosen each month).
#include <cmath>

#include "content/media/output.h"

namespace gen {
namespace {

// Draws eight storm frames and eight ice frames from noise, joins each set into one strip, and
// writes both as 8-bit bitmaps and contact sheet pictures in the master palette. Each frame seeds
// its own noise from its number, so frames don't affect each other, but adding or moving a noise
// call inside a frame changes what later calls there receive.
constexpr int kFrameW = 64, kFrameH = 48;
constexpr double kPi = 3.14159265358979323846;

Image8 StormFrame(int f) {
  Image8 img(kFrameW, kFrameH);
  Noise noise(500u + f * 31u);
  // Rain streaks under the cloud.
  for (int k = 0; k < 40; ++k) {
    double x = 8 + noise.Unit() * 48, y = 20 + noise.Unit() * 22;
    DrawLine(img, {x, y}, {x - 2, y + 5}, Shade(kWater, 11));
  }
  // The cloud: overlapping dark balls.
  for (int k = 0; k < 9; ++k) {
    double x = 10 + k * 5.5 + noise.Signed() * 2,
           y = 14 + std::sin(k * 1.3 + f) * 3 + noise.Signed();
    double r = 6 + noise.Unit() * 4;
    FillBall(img, x, y, r, r * 0.75, kSteel, 4, 3);
  }
  // Frames 0, 3 and 6 get a bolt: four segments of 6 rows each, from y 20 down to y 44, inside the
  // 48-row frame.
  if (f % 3 == 0) {
    // Lightning.
    double x = 20 + noise.Unit() * 24, y = 20;
    for (int s = 0; s < 4; ++s) {
      double nx = x + noise.Signed() * 5, ny = y + 6;
      FillCapsule(img, {x, y}, {nx, ny}, 0.6, kGold, Flat(15));
      x = nx;
      y = ny;
    }
  }
  Outline(img);
  return img;
}

Image8 IceFrame(int f) {
  Image8 img(kFrameW, kFrameH);
  Noise noise(900u + f * 57u);
  for (int k = 0; k < 7; ++k) {
    double cx = 8 + noise.Unit() * 48, cy = 8 + noise.Unit() * 32;
    double r = 4 + noise.Unit() * 7;
    std::vector<Vec2> floe;
    int n = 7;
    for (int i = 0; i < n; ++i) {
      double a = 2 * kPi * i / n + noise.Signed() * 0.3;
      double rr = r * (0.7 + noise.Unit() * 0.5);
      floe.push_back({cx + rr * std::cos(a), cy + rr * std::sin(a) * 0.6});
    }
    FillPolygon(img, floe, kWater, [&](double x, double y) {
      // Lit from the upper left: the centre gets shade 13, and a point 0.75 r left and 0.75 r
      // above it gets 13 + 1 = 14.
      return 13 + static_cast<int>(std::lround(((cx - x) + (cy - y)) / (r * 1.5)));
    });
  }
  Outline(img);
  return img;
}

}  // namespace

void WriteLandscape(Output& out) {
  std::vector<Image8> storm, ice;
  for (int f = 0; f < 8; ++f) {
    storm.push_back(StormFrame(f));
    ice.push_back(IceFrame(f));
  }
  Image8 s = Strip(storm), i = Strip(ice);
  const Palette pal = MasterPalette();
  out.Bmp8("gfx\\map\\landscape\\storm_strip.bmp", s, pal);
  out.Bmp8("gfx\\map\\landscape\\ice_strip.bmp", i, pal);
  out.AddToSheet("Landscape", "storm_strip", ToRgb(s, pal, {40, 86, 120}));
  out.AddToSheet("Landscape", "ice_strip", ToRgb(i, pal, {40, 86, 120}));
}

}  // namespace gen
