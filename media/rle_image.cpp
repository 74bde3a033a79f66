// Run-length coding of 8-bit images and the drawing of coded frames in the plain, light,
// blended and dark ways.
#include <algorithm>
#include <cstdint>
#include <memory>

#include "media/draw.h"
#include "media/image.h"
#include "media/palette.h"
#include "media/pixel_ops.h"

namespace {

// Code kinds in the top two bits of a code's first byte.
constexpr int kKindTransparent = 0;
constexpr int kKindShadow = 1;
constexpr int kKindFill = 2;
constexpr int kKindLiteral = 3;
constexpr int kMaxRun = 63;
constexpr int kMaxLiteral = 62;

// Codes one row of a frame: width indices from `row`.
void CodeRow(const std::uint8_t* row, int width, CRleFrame& frame) {
  int position = 0;
  while (position < width) {
    // A literal stops before the row's last pixel, at index 0 or 1, before a pixel equal
    // to its successor, and after 62 pixels.
    int literal = 0;
    while (position + literal < width - 1 && literal < kMaxLiteral && row[position + literal] > 1 &&
           row[position + literal] != row[position + literal + 1])
      ++literal;
    if (literal > 0) {
      frame.codes.push_back(static_cast<std::uint8_t>(0xC0 + literal));
      frame.codes.insert(frame.codes.end(), row + position, row + position + literal);
      position += literal;
    } else {
      const std::uint8_t value = row[position];
      int run = 1;
      while (position + run < width && run < kMaxRun && row[position + run] == value) ++run;
      if (value == 0) {
        frame.codes.push_back(static_cast<std::uint8_t>(run));
      } else if (value == 1) {
        frame.codes.push_back(static_cast<std::uint8_t>(0x40 + run));
      } else {
        frame.codes.push_back(static_cast<std::uint8_t>(0x80 + run));
        frame.codes.push_back(value);
      }
      position += run;
    }
    ++frame.codeCount;
  }
}

enum class Mode { kPlain, kLight, kBlended, kDark };

// What a drawn pixel does to the target pixel, by mode and code kind.
template <class F, Mode M>
struct PixelRule {
  const std::uint32_t* table;
  // Blended: the step of a channel towards the source by the alpha level, by the source
  // minus the target (index 31 + difference).
  std::int8_t towards[63];

  static constexpr std::uint16_t kLowGreen = F::kGreenMax == 63 ? 0x0020 : 0;

  PixelRule(const std::uint32_t* colours, int alpha) : table(colours) {
    const auto& p = g_BlendTables.product[alpha];
    for (int d = -31; d <= 31; ++d)
      towards[d + 31] = static_cast<std::int8_t>(d >= 0 ? p[d] : -p[-d]);
  }

  // Moves each five-bit channel of t towards the source colour s by the alpha level; in
  // 565 the target keeps its lowest green bit.
  std::uint16_t Blend(std::uint16_t t, std::uint16_t s) const {
    const int r = F::Red(t), g = F::Green5(t), b = F::Blue(t);
    return static_cast<std::uint16_t>(F::Join5(r + towards[F::Red(s) - r + 31],
                                               g + towards[F::Green5(s) - g + 31],
                                               b + towards[F::Blue(s) - b + 31], t) |
                                      (t & kLowGreen));
  }

  // A transparent pixel (drawn only in the dark mode).
  void Transparent(std::uint16_t& t) const {
    if constexpr (M == Mode::kDark) t = F::Join5(0, 0, 0, t);
  }
  void Shadow(std::uint16_t& t) const {
    if constexpr (M == Mode::kPlain) {
      t = static_cast<std::uint16_t>(pixel_ops::Halve<F>(t) | (t & F::kKeptBits));
    } else if constexpr (M == Mode::kBlended) {
      t = Blend(t, pixel_ops::Halve<F>(t));
    } else if constexpr (M == Mode::kDark) {
      t = F::Join5(0, 0, 0, t);
    }
  }
  void Index(std::uint16_t& t, std::uint8_t v) const {
    if constexpr (M == Mode::kPlain) {
      t = static_cast<std::uint16_t>((table[v] & 0xFFFF & ~F::kKeptBits) | (t & F::kKeptBits));
    } else if constexpr (M == Mode::kLight) {
      const auto& s = g_BlendTables.screen;
      const int l = v >> 3;
      t = F::Join5(s[F::Red(t)][l], s[F::Green5(t)][l], s[F::Blue(t)][l], t);
    } else if constexpr (M == Mode::kBlended) {
      t = Blend(t, static_cast<std::uint16_t>(table[v]));
    } else {
      if (v == 255) return;
      const auto& p = g_BlendTables.product;
      const int l = v >> 3;
      t = F::Join5(p[F::Red(t)][l], p[F::Green5(t)][l], p[F::Blue(t)][l], t);
    }
  }
};

// The part of a frame that lands inside the target: source columns [left, right) and
// destination rows [top, bottom).
struct DrawWindow {
  int left, right, top, bottom;
};

template <class F, Mode M>
void DrawFrame(const CRleFrame& frame, int frameWidth, int zoom, CImageBase& target, int x, int y,
               const DrawWindow& window, const PixelRule<F, M>& rule) {
  const int mask = (1 << zoom) - 1;
  const int step = 1 << zoom;
  const std::uint8_t* codes = frame.codes.data();
  const std::size_t size = frame.codes.size();
  // c: source column in the frame; p, q: column and row phases; d: destination row. In the
  // rows that are drawn (q = 0) p and c agree modulo the step, so the drawn columns are the
  // multiples of the step and land on consecutive target pixels.
  int c = 0, p = 0, q = 0, d = 0;
  std::uint16_t* row = nullptr;
  std::size_t i = 0;
  while (i < size && d < window.bottom) {
    const std::uint8_t head = codes[i++];
    const int kind = head >> 6;
    const int n = head & 63;
    const std::uint8_t* literal = codes + i;
    std::uint8_t fill = 0;
    if (kind == kKindFill) {
      if (i >= size) break;
      fill = codes[i++];
    } else if (kind == kKindLiteral) {
      if (size - i < static_cast<std::size_t>(n)) break;
      i += static_cast<std::size_t>(n);
    }
    const bool drawn = kind != kKindTransparent || M == Mode::kDark;
    if (drawn && q == 0 && d >= window.top) {
      int first = (-p) & mask;
      if (c + first < window.left) first += (window.left - c - first + mask) & ~mask;
      const int end = std::min(n, window.right - c);
      if (first < end) {
        if (row == nullptr) row = reinterpret_cast<std::uint16_t*>(target.Row(y + d));
        std::uint16_t* out = row + (x + ((c + first) >> zoom));
        switch (kind) {
          case kKindTransparent:
            for (int k = first; k < end; k += step) rule.Transparent(*out++);
            break;
          case kKindShadow:
            for (int k = first; k < end; k += step) rule.Shadow(*out++);
            break;
          case kKindFill:
            for (int k = first; k < end; k += step) rule.Index(*out++, fill);
            break;
          default:
            for (int k = first; k < end; k += step) rule.Index(*out++, literal[k]);
            break;
        }
      }
    }
    c += n;
    p = (p + n) & mask;
    while (c >= frameWidth) {
      c -= frameWidth;
      q = (q + 1) & mask;
      if (q == 0) ++d;
      row = nullptr;
    }
  }
}

template <class F>
void DrawWithFormat(int storageMode, const CRleFrame& frame, int frameWidth, int zoom,
                    CImageBase& target, int x, int y, const DrawWindow& window,
                    const std::uint32_t* table, int alpha) {
  switch (storageMode) {
    case kStorageRleLight:
      DrawFrame(frame, frameWidth, zoom, target, x, y, window,
                PixelRule<F, Mode::kLight>(table, alpha));
      break;
    case kStorageRleBlended:
      DrawFrame(frame, frameWidth, zoom, target, x, y, window,
                PixelRule<F, Mode::kBlended>(table, alpha));
      break;
    case kStorageRleDark:
      DrawFrame(frame, frameWidth, zoom, target, x, y, window,
                PixelRule<F, Mode::kDark>(table, alpha));
      break;
    default:
      DrawFrame(frame, frameWidth, zoom, target, x, y, window,
                PixelRule<F, Mode::kPlain>(table, alpha));
      break;
  }
}

}  // namespace

bool CImageBase::CompressRle(int frameCount) {
  if (bitsPerPixel_ != 8 || rle_ != nullptr || compressed_ || pixels_ == nullptr) return false;
  frameCount = std::clamp(frameCount, 1, 0xFFFF);
  auto table = std::make_unique<CRleTable>();
  table->frameCount = static_cast<std::uint16_t>(frameCount);
  table->frameWidth = static_cast<std::uint16_t>(width_ / frameCount);
  table->height = height_;
  table->frames.resize(static_cast<std::size_t>(frameCount));
  const int frameWidth = table->frameWidth;
  if (frameWidth > 0) {
    for (int f = 0; f < frameCount; ++f) {
      CRleFrame& frame = table->frames[static_cast<std::size_t>(f)];
      for (int row = 0; row < height_; ++row) CodeRow(Row(row) + f * frameWidth, frameWidth, frame);
    }
  }
  FreePixels();
  rle_ = std::move(table);
  compressed_ = true;
  return true;
}

void CImageBase::DrawRle(CImageBase* target, int x, int y, const CRect& source) {
  if (rle_ == nullptr || target == nullptr || palette_ == nullptr) return;
  if (target->BitsPerPixel() != 16 || target->Pixels() == nullptr) return;
  const int frameWidth = rle_->frameWidth;
  if (frameWidth <= 0 || rle_->currentFrame >= rle_->frames.size()) return;
  const int zoom = std::clamp(zoomShift_, 0, 4);

  // The source rectangle, further cut so that no pixel leaves the target.
  const auto limit = [](long long v) {
    return static_cast<int>(std::clamp<long long>(v, -(1 << 24), 1 << 24));
  };
  DrawWindow window;
  window.left = std::max({source.left, 0, limit(-static_cast<long long>(x) << zoom)});
  window.right = std::min(
      {source.right, frameWidth, limit((static_cast<long long>(target->Width()) - x) << zoom)});
  window.top = std::max({source.top >> zoom, 0, limit(-static_cast<long long>(y))});
  window.bottom =
      std::min(source.bottom >> zoom, limit(static_cast<long long>(target->Height()) - y));
  if (window.left >= window.right || window.top >= window.bottom) return;

  const CRleFrame& frame = rle_->frames[rle_->currentFrame];
  const std::uint32_t* table = palette_->Table(paletteVariant_);
  const int alpha = std::clamp(alphaLevel_, 0, 31);
  pixel_ops::WithFormat([&]<class F>() {
    DrawWithFormat<F>(storageMode_, frame, frameWidth, zoom, *target, x, y, window, table, alpha);
  });
}
