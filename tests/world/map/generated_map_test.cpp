// The map start-up on the generated data folder: every table loads without a report, and
// the province lookup of both zoom levels gives back the generator's province raster.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/keywords.h"
#include "platform/paths.h"
#include "tests/support/test_support.h"
#include "world/map/map_tables.h"
#include "world/map/province.h"

namespace {

constexpr int kGrid = kWorldSize / 2;  // one raster value per 2 x 2 world pixels

std::vector<std::uint8_t> ReadBytes(const std::string& windowsPath) {
  std::ifstream in(platform::ResolveDataPath(windowsPath), std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::int32_t Int32At(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::int32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 |
                                   static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// map\provinces.rle: "VRPR", width, height, then runs of (id, u16 length).
std::vector<std::uint8_t> ReadRaster() {
  std::vector<std::uint8_t> raster;
  const std::vector<std::uint8_t> rle = ReadBytes("map\\provinces.rle");
  if (rle.size() <= 12 || std::memcmp(rle.data(), "VRPR", 4) != 0 || Int32At(rle, 4) != kGrid ||
      Int32At(rle, 8) != kGrid) {
    return raster;
  }
  for (std::size_t at = 12; at + 3 <= rle.size(); at += 3) {
    raster.insert(raster.end(), rle[at + 1] | rle[at + 2] << 8, rle[at]);
  }
  return raster;
}

class GeneratedMapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!platform::DataFileExists("map\\provinces.rle")) {
      GTEST_SKIP() << "the generated data folder is not here";
    }
    RegisterKeywords();
    testing_support::ClearBoxes();
    LoadTerrainTypes();
    InitMap();
    InitProvinces();
  }
  void TearDown() override {
    ShutdownMap();
    g_MapLayers = 0;
  }
};

TEST_F(GeneratedMapTest, TablesLoadWithoutReports) {
  for (const auto& box : testing_support::Boxes()) ADD_FAILURE() << box.text;
  for (int id = kFirstMapProvince; id <= kLastMapProvince; ++id) {
    const CProvince& p = *GetProvince(id);
    EXPECT_EQ(p.Id(), CObjectId(kIdKindProvince, id));
    if (p.region != 9) {
      EXPECT_GT(p.NeighbourCount(), 0) << id;  // lakes may lie apart
    }
    EXPECT_EQ(p.landNeighbourCount, p.NeighbourCount()) << id;  // no terrain 6 on this map
    EXPECT_LT(p.box.left, p.box.right) << id;
    EXPECT_TRUE(p.IsLand() ? (p.region >= 1 && p.region <= 6)
                           : (p.region >= kRegionBaltic && p.region <= 9))
        << id << " region " << p.region;
  }
  for (const CTerrainType& t : g_TerrainTypes) EXPECT_GE(t.factor, 1.0) << t.name;
  for (int scale = 0; scale < CColorScales::kScaleCount; ++scale) {
    const CScaleColour* last = g_ColorScales.Colour(scale, 3);
    ASSERT_NE(last, nullptr);
    EXPECT_GT(last->red + last->green + last->blue, 0.0) << scale;
    EXPECT_LE(last->red, 255.0) << scale;
  }
}

TEST_F(GeneratedMapTest, LookupGivesBackTheProvinceRaster) {
  const std::vector<std::uint8_t> raster = ReadRaster();
  ASSERT_EQ(raster.size(), static_cast<std::size_t>(kGrid) * kGrid);
  g_MapLayers = 0;
  for (int zoom = 0; zoom < 2; ++zoom) {
    const int tiles = (kWorldSize >> zoom) / kLightmapTileSide;
    const int decodesBefore = g_ProvinceMap.DecodeCount();
    long mismatches = 0;
    for (int r = 0; r < tiles; ++r) {
      for (int c = 0; c < tiles; ++c) {
        for (int py = 0; py < kLightmapTileSide; ++py) {
          const int y = (r * kLightmapTileSide + py) << zoom;
          if (y == 0) continue;  // the lookup answers rows 1..5631 only
          for (int px = 0; px < kLightmapTileSide; ++px) {
            const int x = (c * kLightmapTileSide + px) << zoom;
            const int expected = raster[static_cast<std::size_t>(y / 2) * kGrid + x / 2];
            if (g_ProvinceMap.LookupTile(x, y, zoom) != expected && ++mismatches <= 5) {
              ADD_FAILURE() << "zoom " << zoom << " at " << x << "," << y;
            }
          }
        }
      }
    }
    EXPECT_EQ(mismatches, 0) << "zoom " << zoom;
    // One decode per tile.
    EXPECT_EQ(g_ProvinceMap.DecodeCount() - decodesBefore, tiles * tiles) << "zoom " << zoom;
  }
}

}  // namespace
