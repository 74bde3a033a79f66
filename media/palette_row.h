// One row of 8-bit palette indices drawn into 16-bit pixels: index 0 leaves the target,
// index 1 halves it, every other index writes its palette colour. Out pixel i comes from
// index i << zoom. Used inside media only.
#pragma once
#include <bit>
#include <cstdint>
#include <cstring>

namespace palette_row {

// Whether any of the eight bytes is 0 or 1.
inline bool HasSpecialByte(std::uint64_t bytes) {
  const std::uint64_t even = bytes & 0xFEFEFEFEFEFEFEFEull;
  return ((even - 0x0101010101010101ull) & ~even & 0x8080808080808080ull) != 0;
}

inline std::uint64_t Load64(const std::uint8_t* at) {
  std::uint64_t v;
  std::memcpy(&v, at, 8);
  return v;
}

// One pixel by the rules above.
inline void Put(std::uint16_t& target, std::uint8_t index, const std::uint32_t* table,
                std::uint16_t half) {
  if (index > 1) {
    target = static_cast<std::uint16_t>(table[index]);
  } else if (index == 1) {
    target = static_cast<std::uint16_t>((target >> 1) & half);
  }
}

// Four plain colours as one 64-bit word in memory order.
inline std::uint64_t FourColours(const std::uint32_t* table, std::uint8_t a, std::uint8_t b,
                                 std::uint8_t c, std::uint8_t d) {
  static_assert(std::endian::native == std::endian::little);
  const std::uint32_t low = (table[a] & 0xFFFFu) | (table[b] << 16);
  const std::uint32_t high = (table[c] & 0xFFFFu) | (table[d] << 16);
  return static_cast<std::uint64_t>(low) | (static_cast<std::uint64_t>(high) << 32);
}

// Eight pixels that hold no index 0 or 1.
template <int Zoom>
inline void PutEightPlain(std::uint16_t* out, const std::uint8_t* src,
                          const std::uint32_t* table) {
  constexpr int s = 1 << Zoom;
  const std::uint64_t first = FourColours(table, src[0], src[s], src[2 * s], src[3 * s]);
  const std::uint64_t second =
      FourColours(table, src[4 * s], src[5 * s], src[6 * s], src[7 * s]);
  std::memcpy(out, &first, 8);
  std::memcpy(out + 4, &second, 8);
}

// A row of w pixels at zoom 0 or 1 (the zooms of the map and of most pictures): eight
// pixels at a time, with one test for the indices 0 and 1 over the bytes read. At zoom 1
// the test covers the skipped bytes as well; a hit there only takes the pixel-by-pixel way.
template <int Zoom>
void ConvertRow(std::uint16_t* __restrict out, const std::uint8_t* __restrict src, int w,
                const std::uint32_t* __restrict table, std::uint16_t half) {
  static_assert(Zoom == 0 || Zoom == 1);
  int i = 0;
  for (; i + 8 <= w; i += 8) {
    const std::uint8_t* from = src + (i << Zoom);
    std::uint64_t words = Load64(from);
    bool special = HasSpecialByte(words);
    if constexpr (Zoom == 1) {
      const std::uint64_t next = Load64(from + 8);
      special |= HasSpecialByte(next);
      words |= next;
    }
    if (!special) {
      PutEightPlain<Zoom>(out + i, from, table);
    } else if (words != 0) {
      // Runs of transparent pixels (buildings, units) are passed over whole.
      for (int k = 0; k < 8; ++k) Put(out[i + k], from[k << Zoom], table, half);
    }
  }
  for (; i < w; ++i) Put(out[i], src[i << Zoom], table, half);
}

// Any zoom, pixel by pixel, with a run of eight transparent or eight plain pixels taken at
// once.
inline void ConvertRowAnyZoom(std::uint16_t* __restrict out, const std::uint8_t* __restrict src,
                              int w, int zoom, const std::uint32_t* __restrict table,
                              std::uint16_t half) {
  int i = 0;
  for (; i + 8 <= w; i += 8) {
    std::uint8_t v[8];
    bool special = false;
    std::uint8_t any = 0;
    for (int k = 0; k < 8; ++k) {
      v[k] = src[(i + k) << zoom];
      special |= v[k] <= 1;
      any |= v[k];
    }
    if (!special) {
      for (int k = 0; k < 8; ++k) out[i + k] = static_cast<std::uint16_t>(table[v[k]]);
    } else if (any != 0) {
      for (int k = 0; k < 8; ++k) Put(out[i + k], v[k], table, half);
    }
  }
  for (; i < w; ++i) Put(out[i], src[i << zoom], table, half);
}

inline void ConvertRow(std::uint16_t* out, const std::uint8_t* src, int w, int zoom,
                       const std::uint32_t* table, std::uint16_t half) {
  switch (zoom) {
    case 0:
      ConvertRow<0>(out, src, w, table, half);
      break;
    case 1:
      ConvertRow<1>(out, src, w, table, half);
      break;
    default:
      ConvertRowAnyZoom(out, src, w, zoom, table, half);
      break;
  }
}

// A row of n pixels that must all be plain colours: false, with the row partly written, as
// soon as an index read is 0 or 1.
inline bool ConvertPlainRow(std::uint16_t* __restrict out, const std::uint8_t* __restrict src,
                            int n, int zoom, const std::uint32_t* __restrict table) {
  int i = 0;
  if (zoom == 0) {
    for (; i + 8 <= n; i += 8) {
      if (HasSpecialByte(Load64(src + i))) return false;
      PutEightPlain<0>(out + i, src + i, table);
    }
  }
  for (; i < n; ++i) {
    const std::uint8_t v = src[i << zoom];
    if (v <= 1) return false;
    out[i] = static_cast<std::uint16_t>(table[v]);
  }
  return true;
}

}  // namespace palette_row
