// The quadtree tile code of map\lightmap1.tbl (zoom level 0) and map\lightmap2.tbl (zoom
// level 1): the province under each pixel of a 32 x 32 tile, as palette entries that the
// province lookup resolves into province ids.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr int kLightmapTileSide = 32;
inline constexpr int kLightmapTilePixels = kLightmapTileSide * kLightmapTileSide;
inline constexpr int kLightmapMaxPalette = 256;
// Resolved ids of owner-border pixels: of a visible and of a fogged province.
inline constexpr int kBorderVisibleId = 139;
inline constexpr int kBorderFoggedId = 141;

// One decoded tile.
struct LightmapTile {
  int paletteSize = 0;
  std::array<std::uint16_t, kLightmapMaxPalette> palette{};  // 15-bit words as stored
  int leafCount = 0;
  std::array<std::uint8_t, kLightmapTilePixels> pixels{};  // palette entry, row by row
  std::array<std::uint8_t, kLightmapTilePixels> light{};   // light value 0..63 of the leaf
};

// One lightmap file: the tile index (rows x columns entries of 24-bit offsets) and the
// tile data block.
struct LightmapLevel {
  int rows = 0;
  int columns = 0;
  std::vector<std::uint32_t> offsets;
  std::vector<std::uint8_t> data;
};

// Splits the bytes of a lightmap file of the given tile grid (176 x 176 at zoom level 0,
// 88 x 88 at level 1). False when the file is too short for its index and data length.
bool ParseLightmapFile(const std::uint8_t* bytes, std::size_t size, int rows, int columns,
                       LightmapLevel* level);

// Decodes the tile record at `offset` of the data block. False, leaving `tile` undefined,
// when the record runs past the end of the block, its palette has no last word within 256
// words, or a leaf names an entry beyond the palette.
bool DecodeLightmapTile(const std::uint8_t* data, std::size_t size, std::size_t offset,
                        LightmapTile* tile);

// What palette resolution needs of the provinces.
class LightmapProvinces {
 public:
  virtual ~LightmapProvinces() = default;
  // Province id of neighbour number `slot` of province `id` (1..138), 0 when none.
  virtual int Neighbour(int id, int slot) const = 0;
  // A value that is equal for provinces of the same owner (no owner is a value of its own).
  virtual int OwnerKey(int id) const = 0;
  virtual bool IsVisible(int id) const = 0;
};

// Turns the tile's palette words into province ids (0..142). A word of 139 or less is a
// province id. Any other word resolves from the earlier entry number ((w >> 9) & 63) - 4:
// with `ownerBorders` set, an entry whose base province's owner differs from that of its
// neighbour number (w >> 1) & 15 becomes 139 (visible base) or 141 (fogged base);
// otherwise it becomes the base province when (w >> 5) & 15 is 15, else that neighbour of
// it. Entries that name no earlier province resolve to 0. `provinces` may be null when
// there is nothing but plain ids.
void ResolveLightmapPalette(const LightmapTile& tile, bool ownerBorders,
                            const LightmapProvinces* provinces,
                            std::array<int, kLightmapMaxPalette>* ids);
