/*
 * Exercises the loaders of the map data and the province lookup built on them, using small files
 * that each test writes into its own data folder. The usual path is to encode or lay out bytes,
 * write the file, call the loader, then read the result back from the province records or through
 * g_ProvinceMap. Those are globals, so the fixture sets them up and clears them around each test.
 * A file has to be written before its loader runs, and the lightmaps must be loaded again before a
 * changed owner or visibility shows in a cached tile. Damaged input is judged by the message boxes
 * recorded and by the values that remain.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "content/world/lightmap_encoder.h"
#include "core/file.h"
#include "core/keywords.h"
#include "tests/core/data_folder_fixture.h"
#include "tests/support/test_support.h"
#include "world/country/country_hooks.h"
#include "world/map/map_tables.h"
#include "world/map/province.h"

namespace {

namespace enc = lightmap_encoder;

// Passes for a country by pointer alone. The id hook installed in SetUp casts the pointer back and
// reads `id`; code that touched real CCountry members through it would read foreign memory.
struct FakeCountry {
  int id;
  CCountry* AsCountry() { return reinterpret_cast<CCountry*>(this); }
};

std::string Bytes(const std::vector<std::uint8_t>& v) { return std::string(v.begin(), v.end()); }

// Writes the low byte first whatever the host's byte order: 1000 (0x3E8) becomes E8 03 00 00.
void PutI32(std::vector<std::uint8_t>& out, std::int32_t v) {
  for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>((v >> (8 * k)) & 0xFF));
}

// A tile whose pixels come from a function of (x, y) giving a palette entry.
template <class F>
std::vector<std::uint8_t> Tile(const std::vector<std::uint16_t>& palette, F entryAt) {
  // Pixels are stored row by row and hold palette indices, not province ids, so entryAt has to
  // stay below the palette's size. The light plane is left at zero because these tests look at
  // provinces only.
  std::vector<std::uint8_t> index(enc::kTilePixels), light(enc::kTilePixels, 0);
  for (int y = 0; y < enc::kTileSide; ++y)
    for (int x = 0; x < enc::kTileSide; ++x)
      index[y * enc::kTileSide + x] = static_cast<std::uint8_t>(entryAt(x, y));
  return enc::EncodeTile(palette, index.data(), light.data());
}

std::vector<std::uint8_t> Uniform(std::uint16_t id) {
  return Tile({id}, [](int, int) { return 0; });
}

// A lightmap file of the tile grid whose every tile is the first record unless set.
struct LevelFile {
  // `tiles` is the side of the grid: 176 tiles of 32 pixels span the 5632 world pixels at zoom 0,
  // and 88 tiles span them at zoom 1, where a pixel covers two.
  explicit LevelFile(int tiles, const std::vector<std::uint8_t>& background)
      : writer(tiles, tiles) {
    writer.SetTile(0, 0, background);
  }
  // Takes the row before the column, the reverse of the x, y order of a lookup. Set(2, 3) at zoom
  // 0 covers x 96..127 and y 64..95. Returning the object allows chained calls.
  LevelFile& Set(int row, int column, const std::vector<std::uint8_t>& record) {
    writer.SetTile(row, column, record);
    return *this;
  }
  enc::LevelWriter writer;
};

// A lightmap file laid out by hand: every tile at offset 0 except tile (0, 0) at `first`.
std::vector<std::uint8_t> RawLevel(int tiles, std::uint32_t first,
                                   const std::vector<std::uint8_t>& data) {
  // The layout is one 3-byte offset per tile, low byte first, then the data size in four bytes,
  // then the data. For 176 tiles a side the offsets alone take 176 * 176 * 3 = 92928 bytes.
  std::vector<std::uint8_t> out;
  for (int i = 0; i < tiles * tiles; ++i) {
    // Sending the other tiles to offset 0 lets a test damage tile (0, 0) while its neighbours
    // still decode the record at the start of the data.
    const std::uint32_t o = i == 0 ? first : 0;
    out.push_back(o & 0xFF);
    out.push_back((o >> 8) & 0xFF);
    out.push_back((o >> 16) & 0xFF);
  }
  PutI32(out, static_cast<std::int32_t>(data.size()));
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

class MapTablesTest : public DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    RegisterKeywords();
    CreateProvinceRecords();
    CountryHooks hooks;
    // Undoes the cast of AsCountry, so country pointers handed to the map code in this fixture
    // must point at a FakeCountry.
    hooks.id = [](const CCountry* c) { return reinterpret_cast<const FakeCountry*>(c)->id; };
    SetCountryHooks(hooks);
    g_MapLayers = 0;
  }
  void TearDown() override {
    // The map, the hooks and the layer bits outlive a test, so they are put back by hand; a
    // FakeCountry declared in a test body is already gone at this point.
    g_ProvinceMap.FreeLightmaps();
    DestroyProvinceRecords();
    SetCountryHooks({});
    g_MapLayers = 0;
    DataFolderTest::TearDown();
  }

  // Zoom 0: province 1 everywhere, with a few tiles of their own; zoom 1: province 2.
  void WriteTestLightmaps() {
    LevelFile zero(176, Uniform(1));
    // The split at x 16 lies in the middle of the tile, so a lookup that confuses columns with
    // rows or is off by one gives the wrong province.
    zero.Set(2, 3, Tile({5, 6}, [](int x, int) { return x < 16 ? 0 : 1; }));
    zero.Set(0, 175, Uniform(7));
    // Rows 0..9 hold plain province 5, rows 10..19 a border word that shows slot 15, rows 20..31
    // one that shows slot 0. Both border words name neighbour slot 1 as the province across the
    // border.
    zero.Set(4, 4, Tile({5, enc::BorderWord(0, 15, 1), enc::BorderWord(0, 0, 1)}, [](int, int y) {
               return y < 10 ? 0 : (y < 20 ? 1 : 2);
             }));
    LevelFile one(88, Uniform(2));
    one.Set(1, 1, Tile({8, 9}, [](int, int y) { return y < 16 ? 0 : 1; }));
    WriteFile("map/lightmap1.tbl", Bytes(zero.writer.FileBytes()));
    WriteFile("map/lightmap2.tbl", Bytes(one.writer.FileBytes()));
    // Comes last because loading reads both files from the folder; a file written afterwards has
    // no effect until the next load.
    g_ProvinceMap.LoadLightmaps();
  }

  // x and y are world pixels at either zoom; the zoom only picks the level that is read.
  static int Lookup(int x, int y, int zoom) { return g_ProvinceMap.LookupTile(x, y, zoom); }
  static int BoxCount() { return static_cast<int>(testing_support::Boxes().size()); }
};

TEST_F(MapTablesTest, LookupAnswersTheTileProvinces) {
  WriteTestLightmaps();
  EXPECT_EQ(Lookup(10, 10, 0), 1);
  // x is 111, column 15 of tile (2, 3) and the last one of province 5; the next lookup, at x 112,
  // crosses into province 6.
  EXPECT_EQ(Lookup(3 * 32 + 15, 2 * 32 + 7, 0), 5);
  EXPECT_EQ(Lookup(3 * 32 + 16, 2 * 32 + 31, 0), 6);
  EXPECT_EQ(Lookup(5600, 20, 0), 7);
  // Zoom 1 halves the resolution: its tile (1, 1) covers world x and y 64..127.
  EXPECT_EQ(Lookup(10, 10, 1), 2);
  // World y 95 is level pixel 47, row 15 of the tile, so it still gives 8. World y 96 is pixel 48,
  // row 16, and gives 9.
  EXPECT_EQ(Lookup(64, 64 + 31, 1), 8);
  EXPECT_EQ(Lookup(127, 64 + 32, 1), 9);
  EXPECT_EQ(BoxCount(), 0);
}

TEST_F(MapTablesTest, LookupAtTheEdges) {
  WriteTestLightmaps();
  for (int zoom = 0; zoom < 2; ++zoom) {
    // y does not wrap as x does: row 0, negative rows and rows from 5632 on answer 0, even though
    // tile data exists for row 0.
    EXPECT_EQ(Lookup(100, 0, zoom), 0) << zoom;
    EXPECT_EQ(Lookup(100, 5632, zoom), 0) << zoom;
    EXPECT_EQ(Lookup(100, -3, zoom), 0) << zoom;
    EXPECT_EQ(Lookup(-1, 10, zoom), Lookup(5631, 10, zoom)) << zoom;
    EXPECT_EQ(Lookup(5632 + 10, 10, zoom), Lookup(10, 10, zoom)) << zoom;
    // Far outside the wrapped world there is nothing to read.
    EXPECT_EQ(Lookup(-6000, 10, zoom), 0) << zoom;
    // 20000 less one world width of 5632 is 14368, still outside, just as -6000 plus one width is
    // -368.
    EXPECT_EQ(Lookup(20000, 10, zoom), 0) << zoom;
  }
  // x -1 wraps to 5631, which falls in the tile at row 0, column 175, the one of province 7. This
  // pins the wrapped value down, where the loop only compared two lookups.
  EXPECT_EQ(Lookup(-1, 10, 0), 7);
  EXPECT_EQ(Lookup(1, 5631, 0), 1);
}

TEST_F(MapTablesTest, OneTileIsCachedForBothZoomLevels) {
  WriteTestLightmaps();
  // Counts are taken relative to this value, since g_ProvinceMap is global and may have decoded
  // tiles in earlier tests.
  const int start = g_ProvinceMap.DecodeCount();
  EXPECT_EQ(Lookup(3 * 32 + 1, 2 * 32 + 1, 0), 5);
  EXPECT_EQ(g_ProvinceMap.DecodeCount(), start + 1);
  EXPECT_EQ(Lookup(3 * 32 + 30, 2 * 32 + 30, 0), 6);  // same tile
  EXPECT_EQ(g_ProvinceMap.DecodeCount(), start + 1);
  EXPECT_EQ(Lookup(3 * 32 + 1, 2 * 32 + 1, 1), 8);  // another zoom, same point
  EXPECT_EQ(g_ProvinceMap.DecodeCount(), start + 2);
  // Coming back to zoom 0 costs another decode, which shows that the zoom 1 tile replaced the
  // first one and that the two levels keep no tile of their own.
  EXPECT_EQ(Lookup(3 * 32 + 1, 2 * 32 + 1, 0), 5);
  EXPECT_EQ(g_ProvinceMap.DecodeCount(), start + 3);

  // Row 0 answers 0 and leaves the cache as it was; row 5 of that column decodes.
  EXPECT_EQ(Lookup(3 * 32 + 1, 0, 0), 0);
  EXPECT_EQ(g_ProvinceMap.DecodeCount(), start + 3);
  EXPECT_EQ(Lookup(3 * 32 + 1, 2 * 32 + 2, 0), 5);
  EXPECT_EQ(g_ProvinceMap.DecodeCount(), start + 3);
  EXPECT_EQ(Lookup(3 * 32 + 1, 5, 0), 1);
  EXPECT_EQ(g_ProvinceMap.DecodeCount(), start + 4);

  // Loading the lightmaps again makes the next lookup decode even in the cached tile.
  g_ProvinceMap.LoadLightmaps();
  EXPECT_TRUE(g_ProvinceMap.IsDirty());
  // y 6 lies in the same tile as the y 5 lookup before the load, so the extra decode can come only
  // from the reload.
  EXPECT_EQ(Lookup(3 * 32 + 1, 6, 0), 1);
  EXPECT_EQ(g_ProvinceMap.DecodeCount(), start + 5);
  EXPECT_FALSE(g_ProvinceMap.IsDirty());
}

TEST_F(MapTablesTest, SingleEntryPaletteNeedsNoLeafIndices) {
  // Two palette bytes, one tree byte, three light bytes.
  EXPECT_EQ(Uniform(42).size(), 6u);
  WriteFile("map/lightmap1.tbl", Bytes(RawLevel(176, 0, Uniform(42))));
  WriteFile("map/lightmap2.tbl", Bytes(RawLevel(88, 0, Uniform(43))));
  g_ProvinceMap.LoadLightmaps();
  // Starts at y 1 because row 0 answers 0 whatever the tile holds. ASSERT stops at the first wrong
  // pixel rather than printing hundreds.
  for (int y = 1; y < 32; y += 5)
    for (int x = 0; x < 32; x += 3) ASSERT_EQ(Lookup(x, y, 0), 42) << x << "," << y;
  EXPECT_EQ(Lookup(5000, 5000, 1), 43);
}

TEST_F(MapTablesTest, OwnerBordersResolveToTheBorderRecords) {
  FakeCountry a{1}, b{2};
  CProvince& p5 = *GetProvince(5);
  // Slot 0 is the province the bottom rows show, slot 1 the one whose owner is compared with that
  // of province 5.
  p5.SetNeighbourCount(2, 2);
  p5.SetNeighbourEntry(0, {7, 0, 0});
  p5.SetNeighbourEntry(1, {9, 0, 0});
  p5.owner = a.AsCountry();
  p5.visible = true;
  GetProvince(9)->owner = b.AsCountry();
  WriteTestLightmaps();
  // Within tile (4, 4) these are rows 2, 12 and 25, one in each of its three bands.
  const int x = 4 * 32 + 3, top = 4 * 32 + 2, middle = 4 * 32 + 12, bottom = 4 * 32 + 25;

  // Layer off: the base province (shown slot 15) or its neighbour of the shown slot.
  EXPECT_EQ(Lookup(x, top, 0), 5);
  EXPECT_EQ(Lookup(x, middle, 0), 5);
  EXPECT_EQ(Lookup(x, bottom, 0), 7);

  // `border` is the record id expected in both border bands; -1 means that no border applies and
  // the lookup answers as with the layer off. Visibility is that of the base province, not of the
  // neighbour.
  const struct {
    CCountry* neighbourOwner;
    bool visible;
    int border;
  } cases[] = {{b.AsCountry(), true, kBorderVisibleId},
               {b.AsCountry(), false, kBorderFoggedId},
               {nullptr, true, kBorderVisibleId},  // no owner is an owner of its own
               {a.AsCountry(), true, -1}};
  g_MapLayers = kMapLayerOwnerBorders;
  for (const auto& c : cases) {
    GetProvince(9)->owner = c.neighbourOwner;
    p5.visible = c.visible;
    g_ProvinceMap.LoadLightmaps();  // a cached tile is not resolved again by itself
    // The top band holds a plain province word, so the border layer leaves it alone in every case.
    EXPECT_EQ(Lookup(x, top, 0), 5);
    EXPECT_EQ(Lookup(x, middle, 0), c.border < 0 ? 5 : c.border);
    EXPECT_EQ(Lookup(x, bottom, 0), c.border < 0 ? 7 : c.border);
  }

  // A border slot past the base province's neighbours borders nothing.
  p5.SetNeighbourCount(1, 1);
  p5.SetNeighbourEntry(0, {7, 0, 0});
  g_ProvinceMap.LoadLightmaps();
  EXPECT_EQ(Lookup(x, middle, 0), 5);
}

TEST_F(MapTablesTest, DamagedLightmapsAreReportedAndAnswerNoProvince) {
  const std::vector<std::uint8_t> good = Uniform(3);
  std::vector<std::uint8_t> unterminated;  // 300 palette words without a last one
  for (int i = 0; i < 300; ++i) {
    unterminated.push_back(5);
    unterminated.push_back(0);
  }
  // Three entries (two bits per leaf); a leaf names entry 3.
  // Three entries (two bits per leaf) and 1024 leaves; every leaf is made to name entry 3.
  std::vector<std::uint8_t> badLeaf = Tile({4, 5, 6}, [](int x, int) { return x % 3; });
  {
    // The record ends with the leaf indices and then the light bytes, so the leaves are found by
    // counting back from the end: 1024 * 2 / 8 = 256 leaf bytes and 1024 / 4 * 3 = 768 light
    // bytes.
    const std::size_t leafBytes = enc::kTilePixels * 2 / 8;
    const std::size_t lightBytes = enc::kTilePixels / 4 * 3;
    const std::size_t leavesAt = badLeaf.size() - lightBytes - leafBytes;
    // 0xFF packs four 2-bit indices of 3, while a palette of three entries ends at index 2.
    for (std::size_t i = 0; i < leafBytes; ++i) badLeaf[leavesAt + i] = 0xFF;
  }
  // Every data block begins with the good record, which the tiles at offset 0 use. `offset` is
  // where tile (0, 0) points: at the bad bytes appended behind that record, or at 5000, far past
  // its 6 bytes.
  const struct {
    const char* what;
    std::uint32_t offset;
    std::vector<std::uint8_t> data;
  } cases[] = {
      {"offset past the data", 5000, good},
      {"palette without end", static_cast<std::uint32_t>(good.size()),
       [&] {
         auto d = good;
         d.insert(d.end(), unterminated.begin(), unterminated.end());
         return d;
       }()},
      {"leaf past the palette", static_cast<std::uint32_t>(good.size()),
       [&] {
         auto d = good;
         d.insert(d.end(), badLeaf.begin(), badLeaf.end());
         return d;
       }()},
      {"record cut short", static_cast<std::uint32_t>(good.size()),
       [&] {
         auto d = good;
         auto tile = Tile({4, 5}, [](int x, int y) { return (x + y) % 2; });
         // 40 bytes cannot hold the record, as the light bytes of a fully split tile alone take
         // 768.
         d.insert(d.end(), tile.begin(), tile.begin() + 40);
         return d;
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::ClearBoxes();
    WriteFile("map/lightmap1.tbl", Bytes(RawLevel(176, c.offset, c.data)));
    WriteFile("map/lightmap2.tbl", Bytes(RawLevel(88, 0, good)));
    g_ProvinceMap.LoadLightmaps();
    // Loading does not decode the tiles, so damage inside a record comes to light at the first
    // lookup that needs it.
    EXPECT_EQ(BoxCount(), 0);
    EXPECT_EQ(Lookup(5, 5, 0), 0);
    EXPECT_EQ(Lookup(6, 7, 0), 0);
    EXPECT_EQ(Lookup(40, 5, 0), 3);  // the other tiles still read
    // The lookup at x 40 put another tile in the cache, so this one has to try the damaged tile
    // again; the count below shows that a second failure stays silent.
    EXPECT_EQ(Lookup(7, 5, 0), 0);
    EXPECT_EQ(BoxCount(), 1);  // reported once
    EXPECT_TRUE(testing_support::AnyBoxContains("lightmap1.tbl"));
  }

  // A file too short for its index is reported at load; its level answers 0.
  testing_support::ClearBoxes();
  // 1000 bytes are far fewer than the 92928 of the offset index. The zoom 1 file of the last case
  // is still in the folder, so that level goes on answering 3.
  WriteFile("map/lightmap1.tbl", std::string(1000, '\0'));
  g_ProvinceMap.LoadLightmaps();
  EXPECT_EQ(BoxCount(), 1);
  EXPECT_FALSE(g_ProvinceMap.HasLevel(0));
  EXPECT_EQ(Lookup(40, 40, 0), 0);
  EXPECT_EQ(Lookup(40, 40, 1), 3);
}

// Asks AdjacencyFile to declare the true number of entries. It is INT_MIN rather than -1 or 0 so
// that a test can declare a negative total such as -4.
constexpr int kCountedTotal = INT_MIN;

// Builds 140 start indices followed by entries of three integers. List i belongs to province i and
// runs from start[i] up to start[i + 1]; lists[0] is a placeholder and is not written. With {{},
// {2, 3, 4}, {1}} start[1] is 0, start[2] is 3 and the later ones are 4.
std::string AdjacencyFile(const std::vector<std::vector<int>>& lists,
                          int declaredTotal = kCountedTotal) {
  std::vector<std::uint8_t> out;
  int at = 0;
  std::vector<std::int32_t> start(140, 0);
  for (int i = 0; i < 140; ++i) {
    start[i] = at;
    if (i >= 1 && i <= 138 && i < static_cast<int>(lists.size()))
      at += static_cast<int>(lists[i].size());
  }
  // The last start index doubles as the total number of entries, so replacing it makes the file
  // promise more or fewer than follow.
  start[139] = declaredTotal != kCountedTotal ? declaredTotal : at;
  for (int v : start) PutI32(out, v);
  // The second number of an entry is 1 for neighbour 4 alone and the third is 77 throughout, so a
  // test can tell whether the fields land in the right members.
  for (std::size_t i = 1; i < lists.size(); ++i)
    for (int id : lists[i]) {
      PutI32(out, id);
      PutI32(out, id == 4 ? 1 : 0);
      PutI32(out, 77);
    }
  return Bytes(out);
}

TEST_F(MapTablesTest, AdjacencyListsLandNeighboursFirst) {
  // The terrains must be set before loading, since the land count is worked out from them.
  // Province 3 stands at index 1 of the list, which leaves province 2 as the single land neighbour
  // ahead of it.
  GetProvince(3)->terrain = kTerrainNonLandMark;
  GetProvince(4)->terrain = kTerrainSea;
  WriteFile("map/adjacent.tbl", AdjacencyFile({{}, {2, 3, 4}, {1}, {1}, {1}}));
  LoadAdjacency("map\\adjacent.tbl");
  EXPECT_EQ(BoxCount(), 0);
  const CProvince& p1 = *GetProvince(1);
  ASSERT_EQ(p1.NeighbourCount(), 3);
  EXPECT_EQ(p1.landNeighbourCount, 1);
  EXPECT_EQ(p1.neighbours[2].province, 4);
  EXPECT_EQ(p1.neighbours[2].kind, 1);
  EXPECT_EQ(p1.neighbours[2].reserved, 77);
  EXPECT_TRUE(p1.coast);
  // Without a neighbour of terrain 6 every entry is a land neighbour.
  EXPECT_EQ(GetProvince(2)->landNeighbourCount, 1);
  EXPECT_EQ(GetProvince(0)->NeighbourCount(), 0);
  EXPECT_EQ(GetProvince(100)->NeighbourCount(), 0);

  // Loading again replaces the lists.
  WriteFile("map/adjacent.tbl", AdjacencyFile({{}, {5}}));
  LoadAdjacency("map\\adjacent.tbl");
  ASSERT_EQ(GetProvince(1)->NeighbourCount(), 1);
  // The new file gives province 2 an empty range, so the neighbour it had from the first load must
  // be gone.
  EXPECT_EQ(GetProvince(2)->NeighbourCount(), 0);
}

TEST_F(MapTablesTest, DamagedAdjacencyIsReportedAndNeverReadOutside) {
  // Bad ids are dropped one by one: of 2, 200, 0, -5 and 3 two remain. A total of 50 still yields
  // the two entries held, but a negative total, an index shorter than 560 bytes or a range running
  // past the entries yields none.
  const struct {
    const char* what;
    std::string bytes;
    int province1Count;
  } cases[] = {
      {"an id outside 1..138", AdjacencyFile({{}, {2, 200, 0, -5, 3}}), 2},
      {"more entries declared than held", AdjacencyFile({{}, {2, 3}}, 50), 2},
      {"a negative total", AdjacencyFile({{}, {2, 3}}, -4), 0},
      {"a short index", std::string(100, '\x01'), 0},
      {"a start beyond the entries",
       [] {
         std::string b = AdjacencyFile({{}, {2, 3}});
         // Byte 8 is the low byte of start[2]. Changing it from 2 to 100 makes the list of
         // province 1 run from 0 to 100.
         b[2 * 4] = 100;  // s[2] past the two entries
         return b;
       }(),
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::ClearBoxes();
    // Drops the neighbours of the case before, so that an expected count of 0 is not confused with
    // a stale list, nor a count of 2.
    GetProvince(1)->SetNeighbourCount(0, 0);
    WriteFile("map/adjacent.tbl", c.bytes);
    LoadAdjacency("map\\adjacent.tbl");
    EXPECT_EQ(BoxCount(), 1);
    EXPECT_TRUE(testing_support::AnyBoxContains("adjacent.tbl"));
    EXPECT_EQ(GetProvince(1)->NeighbourCount(), c.province1Count);
    for (const CNeighbourEntry& e : GetProvince(1)->neighbours) {
      EXPECT_TRUE(IsMapProvinceId(e.province));
    }
  }
}

TEST_F(MapTablesTest, BoundingBoxesOfAllRecords) {
  auto file = [](int records) {
    std::vector<std::uint8_t> out;
    // A record is left, top, right, bottom. The thousands tell the field and the rest tells the
    // id, so 3142 can only be the bottom of province 142.
    for (int i = 0; i < records; ++i) {
      PutI32(out, i);
      PutI32(out, i + 1000);
      PutI32(out, i + 2000);
      PutI32(out, i + 3000);
    }
    return Bytes(out);
  };
  WriteFile("map/boundbox.tbl", file(143));
  LoadBoundingBoxes("map\\boundbox.tbl");
  EXPECT_EQ(BoxCount(), 0);
  EXPECT_EQ(GetProvince(0)->box.top, 1000);
  EXPECT_EQ(GetProvince(142)->box.left, 142);
  EXPECT_EQ(GetProvince(142)->box.bottom, 3142);

  // The 139 records of ids 0..138 are complete as well.
  GetProvince(140)->box = {};
  WriteFile("map/boundbox.tbl", file(139));
  LoadBoundingBoxes("map\\boundbox.tbl");
  EXPECT_EQ(BoxCount(), 0);
  EXPECT_EQ(GetProvince(138)->box.right, 2138);
  EXPECT_EQ(GetProvince(140)->box.right, 0);

  WriteFile("map/boundbox.tbl", file(20));
  LoadBoundingBoxes("map\\boundbox.tbl");
  EXPECT_EQ(BoxCount(), 1);
}

// Runs without the fixture, as the names need neither a data file nor registered keywords. An
// unknown name, an empty one and a dash give 0.
TEST(Regions, ByNameWithoutRegardToCase) {
  EXPECT_EQ(GetRegionByName("Baltic"), 7);
  EXPECT_EQ(GetRegionByName("BALTIC"), 7);
  EXPECT_EQ(GetRegionByName("baltic"), 7);
  EXPECT_EQ(GetRegionByName("Lake"), 9);
  EXPECT_EQ(GetRegionByName("HANSAN"), 5);
  EXPECT_EQ(GetRegionByName("Atlantis"), 0);
  EXPECT_EQ(GetRegionByName(""), 0);
  EXPECT_EQ(GetRegionByName("-"), 0);
}

TEST_F(MapTablesTest, TerrainTypesAndColourScales) {
  WriteFile("map/terrain types.csv",
            "index;name;factor\n0;plains;1.0\n1;a very long terrain name beyond the field;1.5\n"
            "2;forest;2.25\n");
  LoadTerrainTypes();
  EXPECT_EQ(g_TerrainTypes[0].name, "plains");
  // The name is cut at the field's limit, yet the factor after it is still read from its own
  // column.
  EXPECT_EQ(g_TerrainTypes[1].name.size(), kTerrainNameMax);
  EXPECT_EQ(g_TerrainTypes[1].factor, 1.5);
  EXPECT_EQ(g_TerrainTypes[2].factor, 2.25);
  EXPECT_EQ(g_TerrainTypes[3].factor, 0.0);  // not in the file
  EXPECT_EQ(g_TerrainTypes[9].name, "");

  std::string scales;
  for (int s = 0; s < 26; ++s) {
    // Each scale has two lines ahead of its four colours. The value s * 10 + k names both indices,
    // so 253 proves that scale 25, colour 3 was reached without a shift.
    scales += "scale\nred;green;blue;value\n";
    for (int k = 0; k < 4; ++k) scales += "100;0;400;" + std::to_string(s * 10 + k) + "\n";
  }
  WriteFile("map/colorscales.csv", scales);
  CColorScales table;
  table.Load("palette.act");
  const CScaleColour* c = table.Colour(25, 3);
  ASSERT_NE(c, nullptr);
  // A raw 100 gives 100 * 0.734375 * 0.9 = 66.09375. By the same formula a raw 400 gives 517.5,
  // which is capped at 255.
  EXPECT_DOUBLE_EQ(c->red, 100 * (100 * 0.00234375 + 0.5) * 0.9);
  EXPECT_EQ(c->green, 0.0);
  EXPECT_EQ(c->blue, 255.0);
  EXPECT_EQ(c->value, 253);
  EXPECT_EQ(table.Colour(26, 0), nullptr);
  EXPECT_EQ(table.Colour(0, 4), nullptr);
}

TEST_F(MapTablesTest, DisplayStatesResetTheLayers) {
  g_MapLayers = 0;
  ResetProvinceDisplayStates();
  EXPECT_EQ(g_MapLayers, 0x243FF);
}

// db\province.txt.

TEST_F(MapTablesTest, ProvinceDefinitionsPlaceAnchorsInOrder) {
  // The order of keys matters: church comes before origin and castle after it. The second block
  // opens with a word other than province and is read all the same.
  WriteFile("db/province.txt", R"(
province = { id = 12 name = "Uppland" town = Uppsala area = SWEDEN terrain = 1 sea = 101
  port = NorthEast tax = 7 grain = 5 trade = 3
  church = { x = 1 y = 2 } origin = { x = 1000 y = 2000 } castle = { x = 5 y = 6 }
  harbour = { x = 70 y = 80 } shield = { x = 90 y = 95 } platta = { x = 11 y = 12 }
  fill = { x = 3 y = 4 } fill = { x = 5 y = 6 } }
anything = { id = 101 name = "Ostersjon" terrain = 5 area = Baltic port = up }
)");
  // A leftover point from before the load; it must not survive beside the two points of the file.
  GetProvince(12)->fillPoints.push_back({9, 9});
  EXPECT_TRUE(InitProvinces());
  // The adjacency file is missing here: reported by the file layer.
  EXPECT_TRUE(testing_support::AnyBoxContains("adjacent.tbl"));
  EXPECT_FALSE(testing_support::AnyBoxContains("ERROR"));

  const CProvince& p = *GetProvince(12);
  EXPECT_STREQ(p.GetName(), "Uppland");
  EXPECT_EQ(p.town, "Uppsala");
  EXPECT_EQ(p.region, 2);
  EXPECT_EQ(p.terrain, 1);
  EXPECT_EQ(p.colour, (std::array<std::uint8_t, 3>{0, 0, 0}));
  EXPECT_EQ(p.harbourValue, 101);
  EXPECT_EQ(p.portDirection, 1);
  EXPECT_EQ(p.taxBase, 7);
  EXPECT_EQ(p.grainBase, 5);
  EXPECT_EQ(p.tradeBase, 3);
  EXPECT_EQ(p.Id(), CObjectId(kIdKindProvince, 12));
  // origin after church moves the church; castle after origin keeps its own place.
  EXPECT_EQ(p.anchors[kBuildingChurch], (CMapPoint{965, 1926}));
  EXPECT_EQ(p.anchors[kBuildingCastle], (CMapPoint{5, 6}));
  EXPECT_EQ(p.anchors[kBuildingTown], (CMapPoint{1000, 2000}));
  EXPECT_EQ(p.anchors[kBuildingMarket], (CMapPoint{1092, 1974}));
  EXPECT_EQ(p.anchors[kBuildingFarm], (CMapPoint{1041, 1939}));
  EXPECT_EQ(p.anchors[kBuildingBarrack], (CMapPoint{1057, 2033}));
  EXPECT_EQ(p.anchors[kBuildingFortress], (CMapPoint{964, 2046}));
  EXPECT_EQ(p.anchors[kAnchorBattle], (CMapPoint{910, 2110}));
  EXPECT_EQ(p.anchors[kBuildingHarbour], (CMapPoint{70, 80}));
  EXPECT_EQ(p.anchors[kAnchorShield], (CMapPoint{90, 95}));
  EXPECT_EQ(p.plattaPosition, (CMapPoint{11, 12}));
  EXPECT_EQ(p.fillPoints, (std::vector<CMapPoint>{{3, 4}, {5, 6}}));

  const CProvince& sea = *GetProvince(101);
  // Neither block gives a colour: the record of terrain 5 receives this blue, while the one of
  // terrain 1 stays at zero.
  EXPECT_EQ(sea.colour, (std::array<std::uint8_t, 3>{0, 100, 170}));
  EXPECT_EQ(sea.region, kRegionBaltic);
  EXPECT_EQ(sea.portDirection, 0);  // an unknown direction word is ignored

  // The special records.
  EXPECT_TRUE(GetProvince(139)->visible);
  EXPECT_TRUE(GetProvince(140)->visible);
  EXPECT_FALSE(GetProvince(141)->visible);
  EXPECT_EQ(GetProvince(142)->Id(), CObjectId(kIdKindProvince, 142));
  EXPECT_FALSE(GetProvince(0)->visible);
}

TEST_F(MapTablesTest, BadProvinceBlocksAreReportedAndReadingGoesOn) {
  // Each block but the last breaks one rule, and the good block at the end shows that the reader
  // finds the next statement after every kind of error.
  WriteFile("db/province.txt", R"(
province = { name = "First" id = 3 }
province = { id = 4 name = "Four" colour = { r = 1 } tax = 9 }
province = { id = 139 name = "Beyond" }
province = { id = 5 name = "Five" terrain = 12 sea = 500 tax = 2 }
province = { id = 6 name = { } tax = 8 }
province = { id = 7 name = "Seven" }
)");
  LoadProvinceDatabase();
  EXPECT_TRUE(testing_support::AnyBoxContains("id HAS to be first in province"));
  EXPECT_TRUE(testing_support::AnyBoxContains("unknown tag in province"));
  EXPECT_TRUE(testing_support::AnyBoxContains("province id out of range"));
  EXPECT_TRUE(testing_support::AnyBoxContains("terrain type out of range"));
  EXPECT_TRUE(testing_support::AnyBoxContains("sea province out of range"));
  EXPECT_STRNE(GetProvince(3)->GetName(), "First");
  // An unknown key ends its block; the keys before it stay.
  EXPECT_STREQ(GetProvince(4)->GetName(), "Four");
  // tax = 9 stands behind the unknown key and is lost with the rest of the block.
  EXPECT_EQ(GetProvince(4)->taxBase, 0);
  EXPECT_EQ(GetProvince(5)->terrain, 0);
  EXPECT_EQ(GetProvince(5)->harbourValue, 0);
  // A value out of range is dropped alone, unlike an unknown key: the block goes on and its tax is
  // taken.
  EXPECT_EQ(GetProvince(5)->taxBase, 2);
  EXPECT_EQ(GetProvince(6)->taxBase, 0);
  EXPECT_STREQ(GetProvince(7)->GetName(), "Seven");
}

TEST_F(MapTablesTest, ProvinceFileEndsAtAStatementWithoutEquals) {
  // The second statement lacks its equals sign, which ends the whole file rather than one block,
  // so the well-formed third block is not read.
  WriteFile("db/province.txt", R"(
province = { id = 8 name = "Eight" }
province { id = 9 name = "Nine" }
province = { id = 10 name = "Ten" }
)");
  LoadProvinceDatabase();
  EXPECT_STREQ(GetProvince(8)->GetName(), "Eight");
  EXPECT_STRNE(GetProvince(10)->GetName(), "Ten");

  testing_support::ClearBoxes();
  // The text stops where a value is due. The load has to return, and the name read before that
  // point stays.
  WriteFile("db/province.txt", "province = { id = 11 name = \"Eleven\" tax = ");
  LoadProvinceDatabase();
  EXPECT_STREQ(GetProvince(11)->GetName(), "Eleven");
}

}  // namespace
