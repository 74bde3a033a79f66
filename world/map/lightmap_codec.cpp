/*
 * Splits a lightmap file into its tile index and data block, decodes single tile records of that
 * block into pixels, and turns a tile's palette words into province ids. A record holds the
 * palette, the quadtree bits, the leaf indices and the leaf lights, one after another. The tree is
 * walked twice over the same bits: the first walk counts the leaves, which is what locates and
 * sizes the two leaf arrays, and the second paints the pixels. Resolving needs only the decoded
 * palette, so it is a step of its own.
 */
#include "world/map/lightmap_codec.h"

#include "world/map/map_tables.h"

namespace {

// Reads bits least significant first; reading past the end marks it failed.
class BitReader {
 public:
  BitReader(const std::uint8_t* data, std::size_t end, std::size_t pos)
      : data_(data), end_(end), pos_(pos) {}

  bool Next() {
    // The failure flag stays set, so a caller may read on and test Failed() once at the end. The
    // false returned here reads as a leaf, which ends the recursion of both tree walks.
    if (pos_ >= end_) {
      failed_ = true;
      return false;
    }
    bool bit = (data_[pos_] & mask_) != 0;
    if (mask_ == 0x80) {
      mask_ = 1;
      ++pos_;
    } else {
      mask_ = static_cast<std::uint8_t>(mask_ << 1);
    }
    return bit;
  }
  bool Failed() const { return failed_; }
  // The first byte not touched by the bits read (a partly used byte counts as used).
  std::size_t EndOfBits() const { return mask_ == 1 ? pos_ : pos_ + 1; }

 private:
  const std::uint8_t* data_;
  std::size_t end_;
  std::size_t pos_;
  std::uint8_t mask_ = 1;
  bool failed_ = false;
};

// Leaves under a node of level m (the node's own bit not yet read).
int CountLeaves(BitReader& bits, int m) {
  if (!bits.Next()) return 1;
  // The four children of a level 1 node are single pixels without bits of their own, so one set
  // bit stands for four leaves.
  if (m == 1) return 4;
  int n = 0;
  for (int k = 0; k < 4 && !bits.Failed(); ++k) n += CountLeaves(bits, m - 1);
  return n;
}

struct DecodeState {
  BitReader bits;
  const std::uint8_t* leafIndex;
  const std::uint8_t* leafLight;
  int next = 0;
  LightmapTile* tile;
};

// Paints one square with the next leaf's values. Leaves are taken strictly in the order of the
// walk, so next also counts the leaves used.
void Fill(DecodeState& s, int px, int py, int side) {
  std::uint8_t index = s.leafIndex[s.next];
  std::uint8_t light = s.leafLight[s.next];
  ++s.next;
  for (int y = py; y < py + side; ++y)
    for (int x = px; x < px + side; ++x) {
      s.tile->pixels[y * kLightmapTileSide + x] = index;
      s.tile->light[y * kLightmapTileSide + x] = light;
    }
}

void DecodeNode(DecodeState& s, int m, int px, int py) {
  int side = 1 << m;
  if (!s.bits.Next()) {
    Fill(s, px, py, side);
    return;
  }
  int h = side / 2;
  // Children come as (x, y) offsets, at level 5 (16,16), (0,16), (16,0), (0,0). The leaf arrays
  // follow this order, so changing it would put values in the wrong quarters.
  const int order[4][2] = {{h, h}, {0, h}, {h, 0}, {0, 0}};
  for (const auto& o : order) {
    if (m == 1)
      Fill(s, px + o[0], py + o[1], 1);
    else
      DecodeNode(s, m - 1, px + o[0], py + o[1]);
  }
}

// Bits per leaf index for a palette of n entries; 5 entries take 4 bits. The widths divide 8, so
// an index never straddles two bytes and can be read from one.
int LeafBits(int n) {
  if (n <= 1) return 0;
  if (n == 2) return 1;
  if (n <= 4) return 2;
  if (n <= 16) return 4;
  return 8;
}

}  // namespace

bool ParseLightmapFile(const std::uint8_t* bytes, std::size_t size, int rows, int columns,
                       LightmapLevel* level) {
  if (rows <= 0 || columns <= 0) return false;
  std::size_t entries = static_cast<std::size_t>(rows) * columns;
  std::size_t header = entries * 3 + 4;
  if (size < header) return false;
  std::uint32_t length = static_cast<std::uint32_t>(bytes[entries * 3]) |
                         static_cast<std::uint32_t>(bytes[entries * 3 + 1]) << 8 |
                         static_cast<std::uint32_t>(bytes[entries * 3 + 2]) << 16 |
                         static_cast<std::uint32_t>(bytes[entries * 3 + 3]) << 24;
  // The check above keeps this subtraction from wrapping below zero. Bytes after the stated length
  // are ignored.
  if (length > size - header) return false;
  level->rows = rows;
  level->columns = columns;
  level->offsets.resize(entries);
  for (std::size_t i = 0; i < entries; ++i)
    level->offsets[i] = static_cast<std::uint32_t>(bytes[i * 3]) |
                        static_cast<std::uint32_t>(bytes[i * 3 + 1]) << 8 |
                        static_cast<std::uint32_t>(bytes[i * 3 + 2]) << 16;
  level->data.assign(bytes + header, bytes + header + length);
  return true;
}

bool DecodeLightmapTile(const std::uint8_t* data, std::size_t size, std::size_t offset,
                        LightmapTile* tile) {
  std::size_t pos = offset;
  int n = 0;
  for (;;) {
    if (n == kLightmapMaxPalette || pos + 2 > size) return false;
    std::uint16_t word = static_cast<std::uint16_t>(data[pos] | (data[pos + 1] << 8));
    pos += 2;
    tile->palette[n++] = word & 0x7FFF;
    // The top bit marks the last word and is not part of the value: 0x8005 stores 5 and ends the
    // palette.
    if (word & 0x8000) break;
  }
  tile->paletteSize = n;

  BitReader counter(data, size, pos);
  // Level 5 is the whole tile of 32 pixels. The tree cannot yield more than 1024 leaves, so the
  // leaf buffers below cannot overflow.
  int leaves = CountLeaves(counter, 5);
  if (counter.Failed()) return false;
  tile->leafCount = leaves;

  // Leaf indices, then light values, unpacked into fixed buffers.
  std::uint8_t leafIndex[kLightmapTilePixels];
  std::uint8_t leafLight[kLightmapTilePixels];
  std::size_t at = counter.EndOfBits();
  int width = LeafBits(n);
  std::size_t indexBytes = (static_cast<std::size_t>(leaves) * width + 7) / 8;
  // Lights are 6 bits each, four to three bytes, and the last group is stored whole: 5 leaves take
  // 6 bytes.
  std::size_t lightBytes = (static_cast<std::size_t>(leaves) + 3) / 4 * 3;
  if (at > size || size - at < indexBytes + lightBytes) return false;
  for (int i = 0; i < leaves; ++i) {
    if (width == 0) {
      leafIndex[i] = 0;
    } else {
      std::size_t bit = static_cast<std::size_t>(i) * width;
      // With width 4, leaf 3 starts at bit 12, which is the high half of byte 1.
      leafIndex[i] =
          static_cast<std::uint8_t>((data[at + bit / 8] >> (bit % 8)) & ((1 << width) - 1));
    }
    // The width can express more than the palette holds: with 3 entries the 2 bits can still say
    // 3.
    if (leafIndex[i] >= n) return false;
  }
  at += indexBytes;
  for (int i = 0; i < leaves; i += 4) {
    const std::uint8_t* b = data + at + static_cast<std::size_t>(i / 4) * 3;
    std::uint8_t v[4] = {static_cast<std::uint8_t>(b[0] & 63),
                         static_cast<std::uint8_t>((b[0] >> 6) | ((b[1] & 15) << 2)),
                         static_cast<std::uint8_t>((b[1] >> 4) | ((b[2] & 3) << 4)),
                         static_cast<std::uint8_t>(b[2] >> 2)};
    for (int k = 0; k < 4 && i + k < leaves; ++k) leafLight[i + k] = v[k];
  }

  DecodeState state{BitReader(data, size, pos), leafIndex, leafLight, 0, tile};
  DecodeNode(state, 5, 0, 0);
  return !state.bits.Failed() && state.next == leaves;
}

void ResolveLightmapPalette(const LightmapTile& tile, bool ownerBorders,
                            const LightmapProvinces* provinces,
                            std::array<int, kLightmapMaxPalette>* ids) {
  ids->fill(0);
  for (int k = 0; k < tile.paletteSize && k < kLightmapMaxPalette; ++k) {
    int v = tile.palette[k];
    if (v <= 139) {
      (*ids)[k] = v;
      continue;
    }
    int base = ((v >> 9) & 63) - 4;
    // The base must come earlier in the palette because its id has to be resolved already. Word
    // 3040 has base field 5 and shown field 15, so it copies the id of entry 1.
    if (base < 0 || base >= k) continue;
    int province = (*ids)[base];
    if (!IsMapProvinceId(province)) continue;
    int shown = (v >> 5) & 15;
    int border = (v >> 1) & 15;
    if (ownerBorders && provinces) {
      int other = provinces->Neighbour(province, border);
      // Without a neighbour in that slot there is no border to draw, and the entry falls through
      // to the plain rule below.
      if (other != 0 && provinces->OwnerKey(province) != provinces->OwnerKey(other)) {
        (*ids)[k] = provinces->IsVisible(province) ? kBorderVisibleId : kBorderFoggedId;
        continue;
      }
    }
    if (shown == 15)
      (*ids)[k] = province;
    else
      (*ids)[k] = provinces ? provinces->Neighbour(province, shown) : 0;
  }
}
