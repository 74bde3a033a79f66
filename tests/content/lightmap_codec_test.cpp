// The lightmap tile code: the generator's encoder and the game's decoder are inverses, and
// the decoder refuses damaged records instead of reading past them.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "content/world/lightmap_encoder.h"
#include "world/map/lightmap_codec.h"

namespace {

struct SyntheticTile {
  std::vector<std::uint16_t> palette;
  std::array<std::uint8_t, 1024> index{};
  std::array<std::uint8_t, 1024> light{};
};

// A tile with `n` palette entries laid out in blocks of `block` pixels, so that the tree
// has leaves of every size down to single pixels.
SyntheticTile MakeTile(int n, int block) {
  SyntheticTile t;
  for (int k = 0; k < n; ++k) t.palette.push_back(static_cast<std::uint16_t>(k % 139));
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      int cell = (y / block) * (32 / block) + x / block;
      t.index[y * 32 + x] = static_cast<std::uint8_t>((cell * 7 + (x == 5 && y == 9)) % n);
      t.light[y * 32 + x] = static_cast<std::uint8_t>((x + y) & 63);
    }
  return t;
}

TEST(LightmapCodec, DecodesWhatTheEncoderWrote) {
  // Palette sizes of each leaf-index width: none, 1, 2 and 4 bits, and whole bytes.
  const int cases[][2] = {{1, 32}, {2, 16}, {3, 8},   {4, 1},  {5, 4},
                          {16, 2}, {17, 1}, {200, 2}, {256, 1}};
  for (const auto& c : cases) {
    SyntheticTile t = MakeTile(c[0], c[1]);
    std::vector<std::uint8_t> record =
        lightmap_encoder::EncodeTile(t.palette, t.index.data(), t.light.data());
    // A record inside a larger block, at an offset.
    std::vector<std::uint8_t> block(7, 0xEE);
    block.insert(block.end(), record.begin(), record.end());
    LightmapTile out;
    ASSERT_TRUE(DecodeLightmapTile(block.data(), block.size(), 7, &out)) << c[0];
    ASSERT_EQ(out.paletteSize, c[0]);
    for (int k = 0; k < c[0]; ++k) EXPECT_EQ(out.palette[k], t.palette[k]);
    for (int i = 0; i < 1024; ++i) ASSERT_EQ(out.pixels[i], t.index[i]) << c[0] << " px " << i;
    if (c[1] == 1) {
      // Single-pixel leaves keep their light values exactly.
      for (int i = 0; i < 1024; ++i) ASSERT_EQ(out.light[i], t.light[i]);
    }
  }
}

TEST(LightmapCodec, UniformTileIsOneLeafWithoutIndexBytes) {
  SyntheticTile t;
  t.palette = {42};
  t.light.fill(33);
  std::vector<std::uint8_t> record =
      lightmap_encoder::EncodeTile(t.palette, t.index.data(), t.light.data());
  // One palette word, one byte of tree bits, no leaf indices, three bytes of light.
  ASSERT_EQ(record.size(), 2u + 1 + 0 + 3);
  EXPECT_EQ(record[1] & 0x80, 0x80);
  LightmapTile out;
  ASSERT_TRUE(DecodeLightmapTile(record.data(), record.size(), 0, &out));
  EXPECT_EQ(out.leafCount, 1);
  EXPECT_EQ(out.light[1023], 33);
  std::array<int, kLightmapMaxPalette> ids{};
  ResolveLightmapPalette(out, false, nullptr, &ids);
  EXPECT_EQ(ids[out.pixels[500]], 42);
}

TEST(LightmapCodec, RefusesDamagedRecords) {
  SyntheticTile t = MakeTile(5, 2);
  std::vector<std::uint8_t> record =
      lightmap_encoder::EncodeTile(t.palette, t.index.data(), t.light.data());
  LightmapTile out;
  // Cut anywhere: never read past the end.
  for (std::size_t n = 0; n < record.size(); ++n)
    EXPECT_FALSE(DecodeLightmapTile(record.data(), n, 0, &out)) << n;
  EXPECT_FALSE(DecodeLightmapTile(record.data(), record.size(), record.size(), &out));
  // A palette whose last word never comes.
  std::vector<std::uint8_t> endless(600, 0x01);
  EXPECT_FALSE(DecodeLightmapTile(endless.data(), endless.size(), 0, &out));
  // One leaf of a palette of three: its 2-bit index may name entries 0 to 2 only.
  std::vector<std::uint8_t> leaf = {1, 0, 2, 0, 3, 0x80, 0x00, 0x02, 0, 0, 0};
  ASSERT_TRUE(DecodeLightmapTile(leaf.data(), leaf.size(), 0, &out));
  EXPECT_EQ(out.pixels[0], 2);
  leaf[7] = 0x03;
  EXPECT_FALSE(DecodeLightmapTile(leaf.data(), leaf.size(), 0, &out));
}

TEST(LightmapCodec, FileIndexNeedsItsWholeDataBlock) {
  lightmap_encoder::LevelWriter writer(2, 2);
  SyntheticTile a = MakeTile(1, 32), b = MakeTile(4, 4);
  auto ra = lightmap_encoder::EncodeTile(a.palette, a.index.data(), a.light.data());
  auto rb = lightmap_encoder::EncodeTile(b.palette, b.index.data(), b.light.data());
  ASSERT_TRUE(writer.SetTile(0, 0, ra));
  ASSERT_TRUE(writer.SetTile(0, 1, rb));
  ASSERT_TRUE(writer.SetTile(1, 0, rb));  // stored once
  ASSERT_TRUE(writer.SetTile(1, 1, ra));
  std::vector<std::uint8_t> file = writer.FileBytes();
  EXPECT_EQ(file.size(), 4u * 3 + 4 + ra.size() + rb.size());
  LightmapLevel level;
  ASSERT_TRUE(ParseLightmapFile(file.data(), file.size(), 2, 2, &level));
  EXPECT_EQ(level.offsets[1], level.offsets[2]);
  LightmapTile out;
  ASSERT_TRUE(DecodeLightmapTile(level.data.data(), level.data.size(), level.offsets[3], &out));
  EXPECT_EQ(out.paletteSize, 1);
  EXPECT_FALSE(ParseLightmapFile(file.data(), file.size() - 1, 2, 2, &level));
}

// Border words resolve through the province's neighbours and owners.
TEST(LightmapCodec, BorderWordsResolveByOwnerAndVisibility) {
  struct Provinces : LightmapProvinces {
    int owner7 = 1;
    bool visible = true;
    int Neighbour(int id, int slot) const override {
      return id == 5 && slot == 2 ? 7 : id == 5 && slot == 0 ? 9 : 0;
    }
    int OwnerKey(int id) const override { return id == 7 ? owner7 : 1; }
    bool IsVisible(int) const override { return visible; }
  } info;
  LightmapTile tile;
  tile.paletteSize = 4;
  tile.palette[0] = 5;
  tile.palette[1] = lightmap_encoder::BorderWord(0, 15, 2);  // province 5 facing neighbour 2
  tile.palette[2] = lightmap_encoder::BorderWord(0, 0, 2);   // shows neighbour 0 of 5
  tile.palette[3] = lightmap_encoder::BorderWord(3, 15, 2);  // base is not an earlier entry
  std::array<int, kLightmapMaxPalette> ids{};
  ResolveLightmapPalette(tile, true, &info, &ids);
  EXPECT_EQ(ids[1], 5);
  EXPECT_EQ(ids[2], 9);
  EXPECT_EQ(ids[3], 0);
  info.owner7 = 2;
  ResolveLightmapPalette(tile, true, &info, &ids);
  EXPECT_EQ(ids[1], kBorderVisibleId);
  info.visible = false;
  ResolveLightmapPalette(tile, true, &info, &ids);
  EXPECT_EQ(ids[1], kBorderFoggedId);
  ResolveLightmapPalette(tile, false, &info, &ids);
  EXPECT_EQ(ids[1], 5);
}

}  // namespace
