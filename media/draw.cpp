/*
 * Draws lines, shaded triangles and rectangle colour changes straight into surface memory. The
 * operations first reject surfaces they cannot handle, then clamp their coordinates to the image;
 * the pixel loops do no bounds checks of their own, so the clamping has to stay ahead of them.
 * Apart from plain lines, the 16-bit work runs inside pixel_ops::WithFormat, which supplies the
 * channel layout as the type F. Lighten reads the shared blend tables, so BuildBlendTables has to
 * run before it.
 */
#include "media/draw.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "media/image.h"
#include "media/pixel_ops.h"

CBlendTables g_BlendTables;

void BuildBlendTables() {
  for (int a = 0; a < 32; ++a) {
    for (int b = 0; b < 32; ++b) {
      g_BlendTables.product[a][b] = static_cast<std::uint8_t>(a * b / 32.0);
      // Truncation keeps the result within five bits: a = b = 31 gives 31 + 31 / 32 = 31.97,
      // stored as 31.
      g_BlendTables.screen[a][b] = static_cast<std::uint8_t>(a + (32 - a) * b / 32.0);
    }
  }
}

namespace {

using pixel_ops::Format555;
using pixel_ops::Format565;

// The cast comes before x is added, so x counts pixels rather than bytes. The position is not
// checked here.
std::uint16_t* Pixel16(CImageBase& image, int x, int y) {
  return reinterpret_cast<std::uint16_t*>(image.Row(y)) + x;
}

// Calls put(x, y) for every pixel of the line between the (already clamped) end points.
template <class Put>
void WalkLine(int x0, int y0, int x1, int y1, Put&& put) {
  const int dx = std::abs(x1 - x0);
  const int dy = std::abs(y1 - y0);
  const int sx = x1 < x0 ? -1 : 1;
  const int sy = y1 < y0 ? -1 : 1;
  if (dx == 0 && dy == 0) return;
  if (dy == 0) {
    // The right end is left out whichever way the line runs: 2 to 5 and 5 to 2 both set 2, 3 and
    // 4.
    for (int x = std::min(x0, x1); x < std::max(x0, x1); ++x) put(x, y0);
    return;
  }
  if (dx == 0) {
    // Here direction matters: the start is set and the end is not, so 5 to 2 sets 5, 4 and 3.
    for (int i = 0, y = y0; i < dy; ++i, y += sy) put(x0, y);
    return;
  }
  int x = x0, y = y0;
  if (dx >= dy) {
    // Neither end point is set.
    int error = dx - dy;
    // From (0,0) to (4,2) error starts at 2 and the loop sets (1,0), (2,1) and (3,1); y moves
    // whenever error drops below zero.
    for (int step = 0; step < dx - 1; ++step) {
      error -= dy;
      x += sx;
      if (error < 0) {
        y += sy;
        error += dx;
      }
      put(x, y);
    }
    return;
  }
  // Steep: the start point is not set, the end point is (the dx-th move of x comes with
  // the dy-th step).
  int error = dy - dx;
  // Counts moves of x, not rows; dx is at least 1 here, so the loop ends. From (0,0) to (1,3) it
  // sets (0,1), (0,2) and (1,3).
  for (int moved = 0; moved < dx;) {
    error -= dx;
    y += sy;
    if (error < 0) {
      x += sx;
      error += dy;
      ++moved;
    }
    put(x, y);
  }
}

// A rectangle clamped as the halving and lightening operations clamp it, with left and
// right rounded down to even numbers; empty when nothing is left.
CRect ClampEvenRect(const CRect& rect, const CImageBase& image) {
  // The 800 by 600 limits hold even on a larger image. Columns 5 to 9 become 4 to 8, so column 4
  // is included and column 8 is not. Callers test for an empty result themselves.
  CRect r;
  r.left = std::clamp(rect.left, 0, 799);
  r.top = std::clamp(rect.top, 0, 599);
  r.right = std::min(std::clamp(rect.right, 1, 800), image.Width());
  r.bottom = std::min(std::clamp(rect.bottom, 1, 600), image.Height());
  r.left &= ~1;
  r.right &= ~1;
  return r;
}

bool HasPixels16(const CImageBase& image) {
  return image.BitsPerPixel() == 16 && image.Pixels() != nullptr && image.Width() > 0 &&
         image.Height() > 0;
}

template <class F>
std::uint16_t HalfwayTowards(std::uint16_t c, std::uint16_t pen) {
  // The shift rounds down for negative differences too: 10 towards 13 and 13 towards 10 both give
  // 11.
  const int r = F::Red(c) + ((F::Red(pen) - F::Red(c)) >> 1);
  const int g = F::GreenFull(c) + ((F::GreenFull(pen) - F::GreenFull(c)) >> 1);
  const int b = F::Blue(c) + ((F::Blue(pen) - F::Blue(c)) >> 1);
  return F::JoinFull(r, g, b, c);
}

}  // namespace

void CSurface::DrawLine(int x0, int y0, int x1, int y1) {
  if (Pixels() == nullptr || Width() <= 0 || Height() <= 0) return;
  // End points are moved onto the edge, not clipped along the line, so a line that starts outside
  // changes its slope.
  x0 = std::clamp(x0, 0, Width() - 1);
  x1 = std::clamp(x1, 0, Width() - 1);
  y0 = std::clamp(y0, 0, Height() - 1);
  y1 = std::clamp(y1, 0, Height() - 1);
  const std::uint16_t pen = PenColour();
  if (BitsPerPixel() == 16) {
    WalkLine(x0, y0, x1, y1, [&](int x, int y) { *Pixel16(*this, x, y) = pen; });
  } else if (BitsPerPixel() == 8) {
    WalkLine(x0, y0, x1, y1,
             [&](int x, int y) { Row(y)[x] = static_cast<std::uint8_t>(pen & 0xFF); });
  }
}

void CSurface::DrawSoftLine(int x0, int y0, int x1, int y1) {
  // Below three pixels the clamps that follow would have an upper limit under their lower one,
  // which std::clamp does not allow.
  if (!HasPixels16(*this) || Width() < 3 || Height() < 3) return;
  x0 = std::clamp(x0, 1, Width() - 2);
  x1 = std::clamp(x1, 1, Width() - 2);
  y0 = std::clamp(y0, 1, Height() - 2);
  y1 = std::clamp(y1, 1, Height() - 2);
  const std::uint16_t pen = PenColour();
  pixel_ops::WithFormat([&]<class F>() {
    WalkLine(x0, y0, x1, y1, [&](int x, int y) {
      *Pixel16(*this, x, y) = pen;
      // Keeping the end points one pixel inside the border guarantees that these four neighbours
      // exist. The pixel set just before may be among them, but blending the pen with itself
      // changes nothing. On diagonal stretches, neighbours shared by two line pixels are blended
      // twice.
      for (auto [nx, ny] : {std::array{x, y - 1}, std::array{x, y + 1}, std::array{x - 1, y},
                            std::array{x + 1, y}}) {
        std::uint16_t* p = Pixel16(*this, nx, ny);
        *p = HalfwayTowards<F>(*p, pen);
      }
    });
  });
}

void CSurface::ScaleColours(const CRect& rect, float red, float green, float blue) {
  if (!HasPixels16(*this)) return;
  // The screen's last column and row are never changed.
  const int left = std::clamp(rect.left, 0, 798);
  const int top = std::clamp(rect.top, 0, 598);
  const int right = std::min(std::clamp(rect.right, 1, 799), Width());
  const int bottom = std::min(std::clamp(rect.bottom, 1, 599), Height());
  const auto scale = [](int channel, float factor, int max) {
    const float v = static_cast<float>(channel) * factor;
    // Written as a negation so that NaN also gives 0. The upper limit is tested before the
    // conversion because an out-of-range float cannot be converted to int: 20 * 2.0 gives 31, not
    // 40.
    if (!(v > 0.0f)) return 0;
    return v >= static_cast<float>(max) ? max : static_cast<int>(v);
  };
  pixel_ops::WithFormat([&]<class F>() {
    for (int y = top; y < bottom; ++y) {
      std::uint16_t* row = Pixel16(*this, 0, y);
      for (int x = left; x < right; ++x) {
        const std::uint16_t p = row[x];
        row[x] = F::JoinFull(scale(F::Red(p), red, 31), scale(F::GreenFull(p), green, F::kGreenMax),
                             scale(F::Blue(p), blue, 31), p);
      }
    }
  });
}

void CSurface::HalveBrightness(const CRect& rect) {
  if (!HasPixels16(*this)) return;
  const CRect r = ClampEvenRect(rect, *this);
  if (r.left >= r.right || r.top >= r.bottom) return;
  pixel_ops::WithFormat([&]<class F>() {
    // Two pixels a word.
    const std::uint32_t mask = (static_cast<std::uint32_t>(F::kHalfMask) << 16) | F::kHalfMask;
    for (int y = r.top; y < r.bottom; ++y) {
      std::uint8_t* row = Row(y);
      for (int x = r.left; x < r.right; x += 2) {
        std::uint32_t pair;
        std::memcpy(&pair, row + 2 * x, 4);
        // Shifting both pixels at once pushes the lowest bit of the upper pixel into the lower
        // one, and bits of one channel into the next; the mask is there to drop them. The even
        // bounds make the last pair end exactly at the right edge.
        pair = (pair >> 1) & mask;
        std::memcpy(row + 2 * x, &pair, 4);
      }
    }
  });
}

void CSurface::Lighten(const CRect& rect, int level) {
  if (!HasPixels16(*this)) return;
  const CRect r = ClampEvenRect(rect, *this);
  if (r.left >= r.right || r.top >= r.bottom) return;
  const auto& s = g_BlendTables.screen;
  // The level is the table's second index, so it has to stay within 0 to 31. Level 0 looks up the
  // channel value itself; a channel of 16 at level 16 becomes 24.
  const int l = std::clamp(level, 0, 31);
  pixel_ops::WithFormat([&]<class F>() {
    for (int y = r.top; y < r.bottom; ++y) {
      std::uint16_t* row = Pixel16(*this, 0, y);
      for (int x = r.left; x < r.right; ++x) {
        const std::uint16_t p = row[x];
        row[x] = F::Join5(s[F::Red(p)][l], s[F::Green5(p)][l], s[F::Blue(p)][l], p);
      }
    }
  });
}

void CSurface::FillTriangle(const CTriangleVertex& first, const CTriangleVertex& second,
                            const CTriangleVertex& third, const std::uint16_t* ramp, int dx,
                            int dy) {
  constexpr int kRows = 768;
  // The edge tables hold one entry a row, so a taller surface would overrun them.
  if (!HasPixels16(*this) || Height() > kRows) return;
  // Any offset selects shadow mode: the shifted triangle halves what is already there and the ramp
  // is not read.
  const bool shadow = dx != 0 || dy != 0;
  if (!shadow && ramp == nullptr) return;

  std::array<CTriangleVertex, 3> v{first, second, third};
  for (CTriangleVertex& p : v) {
    p.x = std::clamp(p.x + dx, 0, Width() - 1);
    p.y = std::clamp(p.y + dy, 0, Height() - 1);
    p.u = std::clamp(p.u, 0, 255);
  }
  if ((v[0].y == 0 && v[1].y == 0 && v[2].y == 0) || (v[0].x == 0 && v[1].x == 0 && v[2].x == 0))
    return;

  // The top vertex: smallest y, then smallest x, then the earliest.
  int a = 0;
  for (int i = 1; i < 3; ++i)
    if (v[i].y < v[a].y || (v[i].y == v[a].y && v[i].x < v[a].x)) a = i;
  const CTriangleVertex& A = v[a];
  // B and C keep the cyclic order of the arguments, which decides the sides: A to B is a left edge
  // and C to A a right edge. Corners given the other way round put left beyond right, and the row
  // loop skips them.
  const CTriangleVertex& B = v[(a + 1) % 3];
  const CTriangleVertex& C = v[(a + 2) % 3];

  struct Edge {
    int x;
    int u;  // 16.16
  };
  std::array<Edge, kRows> leftTable{};
  std::array<Edge, kRows> rightTable{};
  // Fills the rows of one edge from its upper to its lower end.
  const auto fill = [](std::array<Edge, kRows>& table, const CTriangleVertex& from,
                       const CTriangleVertex& to) {
    if (from.y == to.y) {
      table[from.y] = {from.x, from.u << 16};
      return;
    }
    const CTriangleVertex& upper = from.y < to.y ? from : to;
    const CTriangleVertex& lower = from.y < to.y ? to : from;
    const int rows = lower.y - upper.y;
    // Multiplies instead of shifting because the difference may be negative. Going from x 10 to 0
    // over 10 rows gives -65536, one pixel left a row.
    const int stepX = ((lower.x - upper.x) * 65536) / rows;
    const int stepU = ((lower.u - upper.u) * 65536) / rows;
    int fx = upper.x << 16;
    int fu = upper.u << 16;
    for (int y = upper.y; y < lower.y; ++y, fx += stepX, fu += stepU) table[y] = {fx >> 16, fu};
    // Set exactly, since the truncated steps may not add up to the end point.
    table[lower.y] = {lower.x, lower.u << 16};
  };
  fill(leftTable, A, B);
  // The middle edge continues the left side when B lies above C, otherwise the right. With B and C
  // level, the next call overwrites that row with C, the proper right end.
  fill(B.y < C.y ? leftTable : rightTable, B, C);
  fill(rightTable, C, A);

  const int bottom = std::max({A.y, B.y, C.y});
  pixel_ops::WithFormat([&]<class F>() {
    for (int y = A.y; y <= bottom; ++y) {
      const Edge& l = leftTable[y];
      const Edge& r = rightTable[y];
      // Also keeps the division below from having a zero divisor.
      if (r.x <= l.x) continue;
      std::uint16_t* row = Pixel16(*this, 0, y);
      if (shadow) {
        for (int x = l.x; x < r.x; ++x) row[x] = pixel_ops::Halve<F>(row[x]);
        continue;
      }
      const int stepU = (r.u - l.u) / (r.x - l.x);
      int u = l.u;
      // The ramp needs 256 entries, as u may reach 255.
      for (int x = l.x; x < r.x; ++x, u += stepU) row[x] = ramp[std::clamp(u >> 16, 0, 255)];
    }
  });
}
