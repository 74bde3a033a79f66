/*
 * Draws shapes into index images and RGB images, and combines, outlines and converts those images.
 * A shape is reduced to a bounding box and an inside test. Scan applies the test at the pixel
 * centre and writes one index, while ScanRgb samples each pixel 16 times and blends by coverage.
 * Shade and colour functions are asked at pixel centres in image coordinates. Later calls paint
 * over earlier ones, so Outline belongs after the shapes it should surround.
 */
#include "content/media/raster.h"

#include <algorithm>
#include <cmath>

namespace gen {
namespace {

using content::Rgb;

// A box whose end is not beyond its start is empty, and the scan loops then do nothing.
struct Box {
  int x0, y0, x1, y1;  // inclusive-exclusive
};

// Pixel box around the points, widened by pad and clipped to the image. With pad 1, x from 2.3 to
// 5.6 gives columns 1 to 7. An empty list keeps the start values and yields an empty box.
Box Bounds(const std::vector<Vec2>& pts, int w, int h, double pad = 0) {
  double minx = 1e9, miny = 1e9, maxx = -1e9, maxy = -1e9;
  for (const Vec2& p : pts) {
    minx = std::min(minx, p.x);
    miny = std::min(miny, p.y);
    maxx = std::max(maxx, p.x);
    maxy = std::max(maxy, p.y);
  }
  return {std::max(0, static_cast<int>(std::floor(minx - pad))),
          std::max(0, static_cast<int>(std::floor(miny - pad))),
          std::min(w, static_cast<int>(std::ceil(maxx + pad)) + 1),
          std::min(h, static_cast<int>(std::ceil(maxy + pad)) + 1)};
}

double SegmentDistance(Vec2 p, Vec2 a, Vec2 b) {
  Vec2 ab = b - a, ap = p - a;
  double len2 = ab.x * ab.x + ab.y * ab.y;
  // Clamping t to the segment makes the distance beyond an end count from that end, which gives
  // capsules their round caps: for (0, 0)-(10, 0) the point (13, 4) is 5 away. A segment of zero
  // length is treated as the point a.
  double t = len2 > 0 ? std::clamp((ap.x * ab.x + ap.y * ab.y) / len2, 0.0, 1.0) : 0.0;
  Vec2 q = a + ab * t;
  return std::hypot(p.x - q.x, p.y - q.y);
}

template <class Inside, class Put>
void Scan(int w, int h, Box b, Inside inside, Put put) {
  // Clips again because FillRect passes a box that may reach outside the image.
  for (int y = std::max(0, b.y0); y < std::min(h, b.y1); ++y) {
    for (int x = std::max(0, b.x0); x < std::min(w, b.x1); ++x) {
      if (inside(x + 0.5, y + 0.5)) put(x, y);
    }
  }
}

// Coverage (0..1) of a pixel by a shape, from 4x4 samples.
template <class Inside>
double Coverage(int x, int y, Inside inside) {
  int n = 0;
  for (int j = 0; j < 4; ++j) {
    for (int i = 0; i < 4; ++i) {
      // Samples lie at 0.125, 0.375, 0.625 and 0.875 of the pixel in each direction, so a pixel
      // cut in half by an upright edge gets 8 of 16.
      if (inside(x + (i + 0.5) / 4.0, y + (j + 0.5) / 4.0)) ++n;
    }
  }
  return n / 16.0;
}

template <class Inside>
void ScanRgb(ImageRgb& img, Box b, Inside inside, const ColourFn& c, double alpha) {
  for (int y = std::max(0, b.y0); y < std::min(img.h, b.y1); ++y) {
    for (int x = std::max(0, b.x0); x < std::min(img.w, b.x1); ++x) {
      double cov = Coverage(x, y, inside);
      // A pixel is blended once per call, so alpha is even across one shape, but overlapping
      // shapes add up. Two shapes that each cover half a pixel leave a quarter of the old colour,
      // not none.
      if (cov > 0) img.Blend(x, y, c(x + 0.5, y + 0.5), cov * alpha);
    }
  }
}

// Mixes in unsigned arithmetic, where overflow wraps by definition, so negative coordinates work
// and the result repeats exactly for the same inputs.
std::uint32_t Hash(int x, int y, std::uint32_t seed) {
  std::uint32_t h = seed ^ (static_cast<std::uint32_t>(x) * 374761393u) ^
                    (static_cast<std::uint32_t>(y) * 668265263u);
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}

}  // namespace

void Paste(Image8& dst, const Image8& src, int dx, int dy, bool mirror) {
  for (int y = 0; y < src.h; ++y) {
    for (int x = 0; x < src.w; ++x) {
      // Mirroring changes the column read, not the one written, so the picture keeps its place: in
      // a frame 10 wide, column 0 reads column 9.
      std::uint8_t v = src.px[y * src.w + (mirror ? src.w - 1 - x : x)];
      if (v != kClear) dst.Set(dx + x, dy + y, v);
    }
  }
}

void PasteRotated(Image8& dst, const Image8& src, double angle, double px, double py, double qx,
                  double qy) {
  double c = std::cos(angle), s = std::sin(angle);
  // Walking the destination rather than the source gives each target pixel one lookup, so the
  // rotation leaves no holes.
  for (int y = 0; y < dst.h; ++y) {
    for (int x = 0; x < dst.w; ++x) {
      // Inverse map: destination point back into the source.
      double ux = x + 0.5 - qx, uy = y + 0.5 - qy;
      // Rotates back by the angle. As y grows downwards, a positive angle turns the picture
      // clockwise on screen: at a quarter turn, what lay right of the pivot lands below it.
      double sx = c * ux + s * uy + px, sy = -s * ux + c * uy + py;
      int ix = static_cast<int>(std::floor(sx)), iy = static_cast<int>(std::floor(sy));
      // Get returns kClear outside the source, so those points write nothing.
      std::uint8_t v = src.Get(ix, iy);
      if (v != kClear) dst.Set(x, y, v);
    }
  }
}

Image8 Strip(const std::vector<Image8>& frames) {
  if (frames.empty()) return {};
  // The first frame sets the cell size; the other frames should match it, as a wider one would
  // reach into the next cell.
  int fw = frames[0].w, fh = frames[0].h;
  Image8 out(fw * static_cast<int>(frames.size()), fh);
  for (std::size_t i = 0; i < frames.size(); ++i)
    Paste(out, frames[i], static_cast<int>(i) * fw, 0);
  return out;
}

ShadeFn Flat(int shade) {
  return [shade](double, double) { return shade; };
}

void FillRect(Image8& img, double x0, double y0, double x1, double y1, int ramp, const ShadeFn& s) {
  Box b{static_cast<int>(std::floor(x0)), static_cast<int>(std::floor(y0)),
        static_cast<int>(std::ceil(x1)) + 1, static_cast<int>(std::ceil(y1)) + 1};
  // The start edge counts as inside and the end edge does not, so x from 2 to 5 fills columns 2, 3
  // and 4, and rectangles sharing an edge neither overlap nor leave a gap.
  Scan(
      img.w, img.h, b, [&](double x, double y) { return x >= x0 && x < x1 && y >= y0 && y < y1; },
      [&](int x, int y) { img.Set(x, y, Shade(ramp, s(x + 0.5, y + 0.5))); });
}

void FillEllipse(Image8& img, double cx, double cy, double rx, double ry, int ramp,
                 const ShadeFn& s) {
  // Also guards the divisions by the radii below.
  if (rx <= 0 || ry <= 0) return;
  Box b = Bounds({{cx - rx, cy - ry}, {cx + rx, cy + ry}}, img.w, img.h, 1);
  Scan(
      img.w, img.h, b,
      [&](double x, double y) {
        double u = (x - cx) / rx, v = (y - cy) / ry;
        return u * u + v * v <= 1.0;
      },
      [&](int x, int y) { img.Set(x, y, Shade(ramp, s(x + 0.5, y + 0.5))); });
}

void FillBall(Image8& img, double cx, double cy, double rx, double ry, int ramp, int base,
              int light) {
  FillEllipse(img, cx, cy, rx, ry, ramp, [=](double x, double y) {
    double u = (x - cx) / rx, v = (y - cy) / ry;
    // (0.6, 0.8) has length 1, so lit runs from -1 to 1 within the ellipse. With base 8 and light
    // 5 the shade goes from 13 at the upper left rim to 3 opposite; Shade clamps results beyond
    // 0..15.
    double lit = -(u * 0.6 + v * 0.8);  // light from the upper left
    return base + static_cast<int>(std::lround(lit * light));
  });
}

// Counts the edges crossed by a ray to the right; an odd count means inside. The winding direction
// does not matter, and doubly covered areas of a self-crossing outline become holes. The last
// point joins the first by itself.
bool InPolygon(const std::vector<Vec2>& pts, double x, double y) {
  bool in = false;
  for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
    const Vec2& a = pts[i];
    const Vec2& b = pts[j];
    // Comparing with > on both ends counts a shared vertex once and skips level edges, so the
    // division never has a zero divisor.
    if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) in = !in;
  }
  return in;
}

void FillPolygon(Image8& img, const std::vector<Vec2>& pts, int ramp, const ShadeFn& s) {
  if (pts.size() < 3) return;
  Scan(
      img.w, img.h, Bounds(pts, img.w, img.h, 1),
      [&](double x, double y) { return InPolygon(pts, x, y); },
      [&](int x, int y) { img.Set(x, y, Shade(ramp, s(x + 0.5, y + 0.5))); });
}

void FillCapsule(Image8& img, Vec2 a, Vec2 b, double r, int ramp, const ShadeFn& s) {
  // The box is padded by the radius because the two points mark the axis, not the outline.
  Scan(
      img.w, img.h, Bounds({a, b}, img.w, img.h, r + 1),
      [&](double x, double y) {
        return SegmentDistance({x, y}, a, b) <= r;
      },
      [&](int x, int y) { img.Set(x, y, Shade(ramp, s(x + 0.5, y + 0.5))); });
}

void FillCapsuleLit(Image8& img, Vec2 a, Vec2 b, double r, int ramp, int base, int light) {
  Vec2 ab = b - a;
  double len2 = ab.x * ab.x + ab.y * ab.y;
  FillCapsule(img, a, b, r, ramp, [=](double x, double y) {
    double t = len2 > 0 ? std::clamp(((x - a.x) * ab.x + (y - a.y) * ab.y) / len2, 0.0, 1.0) : 0.0;
    // Offset from the nearest axis point in units of the radius, so shading varies across the
    // capsule and not along its straight part. On a level capsule with base 8 and light 5, the top
    // edge gets 12 and the bottom edge 4.
    double ox = (x - (a.x + ab.x * t)) / r, oy = (y - (a.y + ab.y * t)) / r;
    return base + static_cast<int>(std::lround(-light * (ox * 0.6 + oy * 0.8)));
  });
}

// The index is written as given, which reaches entries below 16 that Shade cannot produce for a
// ramp; kClear cuts a hole. The same holds for the polygon and capsule versions.
void FillEllipseIndex(Image8& img, double cx, double cy, double rx, double ry, std::uint8_t index) {
  if (rx <= 0 || ry <= 0) return;
  Scan(
      img.w, img.h, Bounds({{cx - rx, cy - ry}, {cx + rx, cy + ry}}, img.w, img.h, 1),
      [&](double x, double y) {
        double u = (x - cx) / rx, v = (y - cy) / ry;
        return u * u + v * v <= 1.0;
      },
      [&](int x, int y) { img.Set(x, y, index); });
}

void FillPolygonIndex(Image8& img, const std::vector<Vec2>& pts, std::uint8_t index) {
  if (pts.size() < 3) return;
  Scan(
      img.w, img.h, Bounds(pts, img.w, img.h, 1),
      [&](double x, double y) { return InPolygon(pts, x, y); },
      [&](int x, int y) { img.Set(x, y, index); });
}

void FillCapsuleIndex(Image8& img, Vec2 a, Vec2 b, double r, std::uint8_t index) {
  Scan(
      img.w, img.h, Bounds({a, b}, img.w, img.h, r + 1),
      [&](double x, double y) {
        return SegmentDistance({x, y}, a, b) <= r;
      },
      [&](int x, int y) { img.Set(x, y, index); });
}

void DrawLine(Image8& img, Vec2 a, Vec2 b, std::uint8_t index) {
  // One step per pixel of the longer axis leaves no gaps: (0, 0) to (6, 3) takes six steps and
  // sets seven pixels, both ends included.
  int steps = static_cast<int>(std::ceil(std::max(std::fabs(b.x - a.x), std::fabs(b.y - a.y))));
  for (int i = 0; i <= steps; ++i) {
    // Equal end points give zero steps, and t then stays 0 instead of dividing by zero.
    double t = steps ? static_cast<double>(i) / steps : 0.0;
    img.Set(static_cast<int>(std::floor(a.x + (b.x - a.x) * t)),
            static_cast<int>(std::floor(a.y + (b.y - a.y) * t)), index);
  }
}

void Outline(Image8& img) {
  // Neighbours are read from a copy; otherwise fresh outline pixels would count as solid and the
  // outline would spread along the scan.
  Image8 src = img;
  auto solid = [&](int x, int y) {
    std::uint8_t v = src.Get(x, y);
    return v != kClear && v != kShadow;
  };
  for (int y = 0; y < img.h; ++y) {
    for (int x = 0; x < img.w; ++x) {
      std::uint8_t v = src.Get(x, y);
      if (v != kClear && v != kShadow) continue;
      // Left, right, above, below: the first solid neighbour in this order decides the outline's
      // ramp. Diagonal contact does not count.
      const int nx[4] = {x - 1, x + 1, x, x};
      const int ny[4] = {y, y, y - 1, y + 1};
      for (int k = 0; k < 4; ++k) {
        if (!solid(nx[k], ny[k])) continue;
        std::uint8_t n = src.Get(nx[k], ny[k]);
        int ramp = RampOf(n);
        // A neighbour of shade 9 gives shade 1 of its ramp, one of shade 0 gives 0, and a grey
        // gives the darkest grey. A shadow pixel touching a solid one is replaced too.
        img.Set(x, y, ramp >= 0 ? Shade(ramp, std::min(1, ShadeOf(n))) : Grey(0));
        break;
      }
    }
  }
}

void ShiftShades(Image8& img, int delta) {
  for (std::uint8_t& v : img.px) {
    int ramp = RampOf(v);
    // Shade clamps, so a shift cannot always be undone: 14 raised by 3 stops at 15, and lowering
    // it by 3 gives 12.
    if (ramp >= 0) v = Shade(ramp, ShadeOf(v) + delta);
  }
}

// Points off the image are ignored and the weight is clamped, so shapes may cross the edges.
void ImageRgb::Blend(int x, int y, Rgb c, double a) {
  if (!In(x, y)) return;
  Rgb& p = px[y * w + x];
  p = Mix(p, c, std::clamp(a, 0.0, 1.0));
}

Rgb Mix(Rgb a, Rgb b, double t) {
  auto m = [t](int x, int y) {
    return static_cast<std::uint8_t>(
        std::clamp(static_cast<int>(std::lround(x + (y - x) * t)), 0, 255));
  };
  return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b)};
}

// Channels are limited one by one, so brightening can shift the hue: at 1.5, 200 stops at 255
// while 100 becomes 150.
Rgb Scale(Rgb a, double k) {
  auto m = [k](int x) {
    return static_cast<std::uint8_t>(std::clamp(static_cast<int>(std::lround(x * k)), 0, 255));
  };
  return {m(a.r), m(a.g), m(a.b)};
}

ColourFn Solid(Rgb c) {
  return [c](double, double) { return c; };
}

void FillPolygonRgb(ImageRgb& img, const std::vector<Vec2>& pts, const ColourFn& c, double alpha) {
  if (pts.size() < 3) return;
  ScanRgb(
      img, Bounds(pts, img.w, img.h, 1), [&](double x, double y) { return InPolygon(pts, x, y); },
      c, alpha);
}

void FillEllipseRgb(ImageRgb& img, double cx, double cy, double rx, double ry, const ColourFn& c,
                    double alpha) {
  if (rx <= 0 || ry <= 0) return;
  ScanRgb(
      img, Bounds({{cx - rx, cy - ry}, {cx + rx, cy + ry}}, img.w, img.h, 1),
      [&](double x, double y) {
        double u = (x - cx) / rx, v = (y - cy) / ry;
        return u * u + v * v <= 1.0;
      },
      c, alpha);
}

void FillCapsuleRgb(ImageRgb& img, Vec2 a, Vec2 b, double r, const ColourFn& c, double alpha) {
  ScanRgb(
      img, Bounds({a, b}, img.w, img.h, r + 1),
      [&](double x, double y) {
        return SegmentDistance({x, y}, a, b) <= r;
      },
      c, alpha);
}

void FrameRingsRgb(ImageRgb& img, std::initializer_list<content::Rgb> rings) {
  int i = 0;
  for (const content::Rgb c : rings) {
    // Ring i is inset by i pixels on each side: in an image 8 wide, ring 1 spans columns 1 to 6.
    for (int x = i; x < img.w - i; ++x) {
      img.Set(x, i, c);
      img.Set(x, img.h - 1 - i, c);
    }
    for (int y = i; y < img.h - i; ++y) {
      img.Set(i, y, c);
      img.Set(img.w - 1 - i, y, c);
    }
    ++i;
  }
}

void FillRectRgb(ImageRgb& img, double x0, double y0, double x1, double y1, const ColourFn& c,
                 double alpha) {
  // Fractional edges come out soft, in quarter steps: x0 at 2.5 covers half of column 2.
  ScanRgb(
      img, Bounds({{x0, y0}, {x1, y1}}, img.w, img.h, 1),
      [&](double x, double y) { return x >= x0 && x < x1 && y >= y0 && y < y1; }, c, alpha);
}

ImageRgb ToRgb(const Image8& img, const Palette& pal, Rgb background) {
  ImageRgb out(img.w, img.h, background);
  for (int i = 0; i < img.w * img.h; ++i) {
    std::uint8_t v = img.px[i];
    if (v == kClear) continue;
    // A shadow pixel takes the background at half brightness instead of its palette entry, so it
    // looks like shade on whatever colour lies behind.
    out.px[i] = v == kShadow ? Scale(background, 0.5) : pal[v];
  }
  return out;
}

void PasteRgb(ImageRgb& dst, const ImageRgb& src, int dx, int dy, int scale) {
  for (int y = 0; y < src.h * scale; ++y) {
    // Whole-number division repeats each source pixel: at scale 3, columns 0 to 2 read source
    // column 0. There is no transparent colour, so the full rectangle is overwritten.
    for (int x = 0; x < src.w * scale; ++x) dst.Set(dx + x, dy + y, src.Get(x / scale, y / scale));
  }
}

double ValueNoise(double x, double y, std::uint32_t seed) {
  // Floor, unlike a plain cast, keeps cells even below zero: -0.25 belongs to cell -1 with
  // fraction 0.75.
  int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
  double fx = x - ix, fy = y - iy;
  auto corner = [&](int cx, int cy) { return (Hash(cx, cy, seed) & 0xFFFF) / 65535.0; };
  // The curve is flat at 0 and 1, so neighbouring cells join without visible creases; 0.25 becomes
  // 0.15625.
  auto smooth = [](double t) { return t * t * (3 - 2 * t); };
  double sx = smooth(fx), sy = smooth(fy);
  double a = corner(ix, iy) + (corner(ix + 1, iy) - corner(ix, iy)) * sx;
  double b = corner(ix, iy + 1) + (corner(ix + 1, iy + 1) - corner(ix, iy + 1)) * sx;
  return a + (b - a) * sy;
}

double Fractal(double x, double y, int octaves, std::uint32_t seed) {
  double sum = 0, amp = 1, norm = 0;
  for (int o = 0; o < octaves; ++o) {
    // Each octave has its own seed, double the frequency and half the weight of the one before.
    sum += ValueNoise(x, y, seed + o * 1013u) * amp;
    norm += amp;
    amp *= 0.5;
    x *= 2;
    y *= 2;
  }
  // Dividing by the total weight, 1.75 for three octaves, keeps the result in [0, 1]. At least one
  // octave is needed, or the total is zero.
  return sum / norm;
}

}  // namespace gen
