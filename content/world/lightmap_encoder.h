// Encoder of the quadtree-coded province tiles of map\lightmap1.tbl and map\lightmap2.tbl:
// the exact inverse of the game's decoder (world/map/lightmap_codec.h). Header-only, so that
// the content check can also encode tiles of its own.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace lightmap_encoder {

inline constexpr int kTileSide = 32;
inline constexpr int kTilePixels = kTileSide * kTileSide;

// Palette word of a border pixel: resolved from the earlier palette entry `base` (0 to 59),
// showing neighbour number `shown` of that entry's province (15: the province itself) and
// bordering its neighbour number `border` (0 to 15).
inline std::uint16_t BorderWord(int base, int shown, int border) {
  return static_cast<std::uint16_t>(((base + 4) << 9) | ((shown & 15) << 5) | ((border & 15) << 1));
}

// Bits least significant first within each byte.
class BitWriter {
 public:
  void Put(bool bit) {
    if (mask_ == 1) bytes_.push_back(0);
    if (bit) bytes_.back() |= mask_;
    mask_ = static_cast<std::uint8_t>(mask_ == 0x80 ? 1 : mask_ << 1);
  }
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
  std::uint8_t mask_ = 1;
};

// Leaf index width in bits for a palette of n entries.
inline int LeafIndexBits(int n) {
  if (n <= 1) return 0;
  if (n == 2) return 1;
  if (n <= 4) return 2;
  if (n <= 16) return 4;
  return 8;
}

namespace detail {

struct Leaf {
  std::uint8_t index;
  std::uint8_t light;
};

inline bool Uniform(const std::uint8_t* index, int px, int py, int side) {
  std::uint8_t v = index[py * kTileSide + px];
  for (int y = py; y < py + side; ++y)
    for (int x = px; x < px + side; ++x)
      if (index[y * kTileSide + x] != v) return false;
  return true;
}

inline Leaf MakeLeaf(const std::uint8_t* index, const std::uint8_t* light, int px, int py,
                     int side) {
  int sum = 0;
  for (int y = py; y < py + side; ++y)
    for (int x = px; x < px + side; ++x) sum += light[y * kTileSide + x] & 63;
  int n = side * side;
  return {index[py * kTileSide + px], static_cast<std::uint8_t>((sum + n / 2) / n)};
}

// A node of level m (side 2^m): bit 0 and one leaf, or bit 1 and four children in the
// order (x + h, y + h), (x, y + h), (x + h, y), (x, y); at level 1 the children are four
// single-pixel leaves without bits of their own.
inline void EncodeNode(const std::uint8_t* index, const std::uint8_t* light, int m, int px, int py,
                       BitWriter& bits, std::vector<Leaf>& leaves) {
  int side = 1 << m;
  if (Uniform(index, px, py, side)) {
    bits.Put(false);
    leaves.push_back(MakeLeaf(index, light, px, py, side));
    return;
  }
  bits.Put(true);
  int h = side / 2;
  const int order[4][2] = {{h, h}, {0, h}, {h, 0}, {0, 0}};
  for (const auto& o : order) {
    if (m == 1)
      leaves.push_back(MakeLeaf(index, light, px + o[0], py + o[1], 1));
    else
      EncodeNode(index, light, m - 1, px + o[0], py + o[1], bits, leaves);
  }
}

}  // namespace detail

// One tile record: the palette (1 to 256 words of 15 bits), the palette entry of each of
// the 32 x 32 pixels (row by row) and a light value 0 to 63 per pixel (a leaf keeps the
// rounded mean of its pixels). Entries must be below the palette size.
inline std::vector<std::uint8_t> EncodeTile(const std::vector<std::uint16_t>& palette,
                                            const std::uint8_t* index, const std::uint8_t* light) {
  std::vector<std::uint8_t> out;
  for (std::size_t k = 0; k < palette.size(); ++k) {
    std::uint16_t w = palette[k] & 0x7FFF;
    if (k + 1 == palette.size()) w |= 0x8000;
    out.push_back(static_cast<std::uint8_t>(w & 0xFF));
    out.push_back(static_cast<std::uint8_t>(w >> 8));
  }
  BitWriter bits;
  std::vector<detail::Leaf> leaves;
  detail::EncodeNode(index, light, 5, 0, 0, bits, leaves);
  out.insert(out.end(), bits.Bytes().begin(), bits.Bytes().end());
  int width = LeafIndexBits(static_cast<int>(palette.size()));
  if (width > 0) {
    std::size_t start = out.size();
    out.resize(start + (leaves.size() * width + 7) / 8, 0);
    for (std::size_t i = 0; i < leaves.size(); ++i) {
      std::size_t bit = i * width;
      out[start + bit / 8] |= static_cast<std::uint8_t>(leaves[i].index << (bit % 8));
    }
  }
  for (std::size_t i = 0; i < leaves.size(); i += 4) {
    std::uint8_t v[4] = {0, 0, 0, 0};
    for (std::size_t k = 0; k < 4 && i + k < leaves.size(); ++k) v[k] = leaves[i + k].light & 63;
    out.push_back(static_cast<std::uint8_t>(v[0] | (v[1] << 6)));
    out.push_back(static_cast<std::uint8_t>((v[1] >> 2) | (v[2] << 4)));
    out.push_back(static_cast<std::uint8_t>((v[2] >> 4) | (v[3] << 2)));
  }
  return out;
}

// Collects tile records into the file layout: the index of rows x columns 24-bit offsets,
// the int32 data length and the data. Equal records are stored once.
class LevelWriter {
 public:
  LevelWriter(int rows, int columns) : columns_(columns), offsets_(rows * columns, 0) {}

  // False when the data block outgrows the 24-bit offsets.
  bool SetTile(int row, int column, const std::vector<std::uint8_t>& record) {
    auto it = known_.find(record);
    std::uint32_t offset;
    if (it != known_.end()) {
      offset = it->second;
    } else {
      offset = static_cast<std::uint32_t>(data_.size());
      if (offset > 0xFFFFFF) return false;
      known_.emplace(record, offset);
      data_.insert(data_.end(), record.begin(), record.end());
    }
    offsets_[row * columns_ + column] = offset;
    return true;
  }

  std::vector<std::uint8_t> FileBytes() const {
    std::vector<std::uint8_t> out;
    out.reserve(offsets_.size() * 3 + 4 + data_.size());
    for (std::uint32_t o : offsets_) {
      out.push_back(static_cast<std::uint8_t>(o & 0xFF));
      out.push_back(static_cast<std::uint8_t>((o >> 8) & 0xFF));
      out.push_back(static_cast<std::uint8_t>((o >> 16) & 0xFF));
    }
    std::uint32_t n = static_cast<std::uint32_t>(data_.size());
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>((n >> (8 * k)) & 0xFF));
    out.insert(out.end(), data_.begin(), data_.end());
    return out;
  }

 private:
  int columns_;
  std::vector<std::uint32_t> offsets_;
  std::vector<std::uint8_t> data_;
  std::map<std::vector<std::uint8_t>, std::uint32_t> known_;
};

}  // namespace lightmap_encoder
