// Channel arithmetic on 16-bit pixels, specialised per screen format (565 or 555) so that
// inner loops test the format once. Used inside media only.
#pragma once
#include <cstdint>

#include "media/graphics.h"

namespace pixel_ops {

struct Format565 {
  static constexpr std::uint16_t kHalfMask = 0x7BEF;
  // Five-bit channels; green is its upper five bits.
  static int Red(std::uint16_t p) { return p >> 11; }
  static int Green5(std::uint16_t p) { return (p >> 6) & 31; }
  static int Blue(std::uint16_t p) { return p & 31; }
  // The lowest green bit is 0; `keep` is not used.
  static std::uint16_t Join5(int r, int g, int b, std::uint16_t /*keep*/) {
    return static_cast<std::uint16_t>((r << 11) | (g << 6) | b);
  }
  // Full-width channels: 5, 6 and 5 bits.
  static constexpr int kGreenMax = 63;
  static int GreenFull(std::uint16_t p) { return (p >> 5) & 63; }
  static std::uint16_t JoinFull(int r, int g, int b, std::uint16_t /*keep*/) {
    return static_cast<std::uint16_t>((r << 11) | (g << 5) | b);
  }
  static constexpr std::uint16_t kKeptBits = 0;
};

struct Format555 {
  static constexpr std::uint16_t kHalfMask = 0x3DEF;
  static int Red(std::uint16_t p) { return (p >> 10) & 31; }
  static int Green5(std::uint16_t p) { return (p >> 5) & 31; }
  static int Blue(std::uint16_t p) { return p & 31; }
  // Bit 15 is taken from `keep`.
  static std::uint16_t Join5(int r, int g, int b, std::uint16_t keep) {
    return static_cast<std::uint16_t>((keep & 0x8000) | (r << 10) | (g << 5) | b);
  }
  static constexpr int kGreenMax = 31;
  static int GreenFull(std::uint16_t p) { return Green5(p); }
  static std::uint16_t JoinFull(int r, int g, int b, std::uint16_t keep) {
    return Join5(r, g, b, keep);
  }
  static constexpr std::uint16_t kKeptBits = 0x8000;
};

// (p >> 1) with the format's mask (in 555 bit 15 is cleared).
template <class F>
inline std::uint16_t Halve(std::uint16_t p) {
  return static_cast<std::uint16_t>((p >> 1) & F::kHalfMask);
}

// The halving mask of the current screen format, for loops that do not test the format
// themselves.
inline std::uint16_t CurrentHalfMask() {
  return g_PixelFormat == 1 ? Format555::kHalfMask : Format565::kHalfMask;
}

// Calls body.template operator()<Format>() for the current screen format; nothing while the
// format is unsupported.
template <class Body>
inline void WithFormat(Body&& body) {
  if (g_PixelFormat == 0) {
    body.template operator()<Format565>();
  } else if (g_PixelFormat == 1) {
    body.template operator()<Format555>();
  }
}

}  // namespace pixel_ops
