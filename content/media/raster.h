// Small drawing kit for the generated art: 8-bit index images drawn with shaded ramps,
// and RGB images drawn with anti-aliased shapes.
#pragma once
#include <initializer_list>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "content/common/image_io.h"
#include "content/media/palette.h"

namespace gen {

struct Vec2 {
  double x = 0, y = 0;
};

inline Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
inline Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
inline Vec2 operator*(Vec2 a, double k) { return {a.x * k, a.y * k}; }

// 8-bit image of palette indices, row 0 at the top.
struct Image8 {
  int w = 0, h = 0;
  std::vector<std::uint8_t> px;

  Image8() = default;
  Image8(int width, int height, std::uint8_t fill = kClear)
      : w(width), h(height), px(static_cast<std::size_t>(width) * height, fill) {}
  bool In(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
  std::uint8_t Get(int x, int y) const { return In(x, y) ? px[y * w + x] : kClear; }
  void Set(int x, int y, std::uint8_t v) {
    if (In(x, y)) px[y * w + x] = v;
  }
};

// Copies the non-transparent pixels of src at (dx, dy); with mirror the source is flipped
// left to right.
void Paste(Image8& dst, const Image8& src, int dx, int dy, bool mirror = false);
// Nearest-neighbour rotation of src about its point (px, py), placed so that that point lands
// at (qx, qy) of dst; only non-transparent pixels are written.
void PasteRotated(Image8& dst, const Image8& src, double angle, double px, double py, double qx,
                  double qy);
// A horizontal strip of frames.
Image8 Strip(const std::vector<Image8>& frames);

// A shading rule: the shade (0..15) at a pixel centre.
using ShadeFn = std::function<int(double x, double y)>;
ShadeFn Flat(int shade);

// Filled shapes; a pixel is set when its centre lies inside.
void FillRect(Image8& img, double x0, double y0, double x1, double y1, int ramp, const ShadeFn& s);
void FillEllipse(Image8& img, double cx, double cy, double rx, double ry, int ramp,
                 const ShadeFn& s);
// Ellipse lit from the upper left: base shade plus up to `light` at the lit rim.
void FillBall(Image8& img, double cx, double cy, double rx, double ry, int ramp, int base,
              int light);
void FillPolygon(Image8& img, const std::vector<Vec2>& pts, int ramp, const ShadeFn& s);
// A thick segment with round ends (radius r).
void FillCapsule(Image8& img, Vec2 a, Vec2 b, double r, int ramp, const ShadeFn& s);
// A capsule shaded like a cylinder lit from the upper left.
void FillCapsuleLit(Image8& img, Vec2 a, Vec2 b, double r, int ramp, int base, int light);
// The same shapes with one fixed index (greys, shadow).
void FillEllipseIndex(Image8& img, double cx, double cy, double rx, double ry, std::uint8_t index);
void FillPolygonIndex(Image8& img, const std::vector<Vec2>& pts, std::uint8_t index);
void FillCapsuleIndex(Image8& img, Vec2 a, Vec2 b, double r, std::uint8_t index);
// One-pixel line.
void DrawLine(Image8& img, Vec2 a, Vec2 b, std::uint8_t index);

// Surrounds the opaque pixels with a dark outline (the darkest shades of the neighbour's own
// ramp). Shadow pixels are neither outlined nor outline.
void Outline(Image8& img);
// Darkens (negative) or lightens every ramp pixel by `delta` shades.
void ShiftShades(Image8& img, int delta);

bool InPolygon(const std::vector<Vec2>& pts, double x, double y);

// RGB image with anti-aliased drawing (4x4 samples per pixel).
struct ImageRgb {
  int w = 0, h = 0;
  std::vector<content::Rgb> px;

  ImageRgb() = default;
  ImageRgb(int width, int height, content::Rgb fill = {})
      : w(width), h(height), px(static_cast<std::size_t>(width) * height, fill) {}
  bool In(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
  content::Rgb Get(int x, int y) const { return px[y * w + x]; }
  void Set(int x, int y, content::Rgb c) {
    if (In(x, y)) px[y * w + x] = c;
  }
  // Mixes c into the pixel with weight a (0..1).
  void Blend(int x, int y, content::Rgb c, double a);
};

content::Rgb Mix(content::Rgb a, content::Rgb b, double t);
content::Rgb Scale(content::Rgb a, double k);

// Colour at a point for the RGB fills.
using ColourFn = std::function<content::Rgb(double x, double y)>;
ColourFn Solid(content::Rgb c);

void FillPolygonRgb(ImageRgb& img, const std::vector<Vec2>& pts, const ColourFn& c,
                    double alpha = 1.0);
void FillEllipseRgb(ImageRgb& img, double cx, double cy, double rx, double ry, const ColourFn& c,
                    double alpha = 1.0);
void FillCapsuleRgb(ImageRgb& img, Vec2 a, Vec2 b, double r, const ColourFn& c, double alpha = 1.0);
void FillRectRgb(ImageRgb& img, double x0, double y0, double x1, double y1, const ColourFn& c,
                 double alpha = 1.0);

// One-pixel rings along the image's edge, the first colour outermost.
void FrameRingsRgb(ImageRgb& img, std::initializer_list<content::Rgb> rings);

// Turns an 8-bit image into RGB through a palette; index 0 shows `background`, index 1 a
// darkened background.
ImageRgb ToRgb(const Image8& img, const Palette& pal, content::Rgb background);
// Copies src into dst at (dx, dy), scaled up by an integer factor.
void PasteRgb(ImageRgb& dst, const ImageRgb& src, int dx, int dy, int scale = 1);

// A small deterministic generator (xorshift) for textures and noise.
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : s_(seed ? seed : 0x9E3779B9u) {}
  std::uint32_t Next() {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    return s_;
  }
  // Uniform in [0, 1).
  double Unit() { return (Next() >> 8) * (1.0 / 16777216.0); }
  // Uniform in [-1, 1).
  double Signed() { return Unit() * 2.0 - 1.0; }
  int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint32_t>(n)); }

 private:
  std::uint32_t s_;
};

// Smooth value noise in [0, 1] at a point, from a hash of the lattice (same inputs, same
// result).
double ValueNoise(double x, double y, std::uint32_t seed);
// Sum of octaves of value noise, in [0, 1].
double Fractal(double x, double y, int octaves, std::uint32_t seed);

}  // namespace gen
