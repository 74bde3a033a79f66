// The content check of the map, the scenarios, the databases and the texts: every file the
// world generator made is read back (through the game's readers where they exist) and
// checked against the rules its readers rely on. Runs in the generated data folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ai/ministers/traditional_enemies.h"
#include "core/file.h"
#include "core/text_format.h"
#include "core/keywords.h"
#include "core/parse_context.h"
#include "core/text_database.h"
#include "platform/paths.h"
#include "tests/content/data_tree.h"
#include "tests/support/read_file.h"
#include "tests/support/test_support.h"
#include "world/country/tags.h"
#include "world/map/lightmap_codec.h"

namespace {

using content_check::Statement;

// Province ids run from 1 to 138 and 0 stands for no province. Tables kept by id are therefore
// sized kProvinces + 1, so that an id can serve as the index without an offset.
constexpr int kProvinces = 138;
// The side of the square world in pixels at the nearest zoom. It is 176 tiles of 32 pixels, and
// 5632 / 2 = 2816 cells of the raster.
constexpr int kWorld = 5632;
constexpr int kGrid = kWorld / 2;  // the province raster: one value per 2 x 2 pixels

// Takes a path written with backslashes, as the game's data names its files, and resolves it for
// the host. The size of the result is the tests' only sign of a bad file, so they check it before
// they index the bytes.
std::vector<std::uint8_t> ReadBytes(const std::string& windowsPath) {
  return testing_support::ReadFileBytes(platform::ResolveDataPath(windowsPath));
}

// Reads a little-endian 32-bit value: the bytes 01 02 00 00 give 513. The highest byte is widened
// to unsigned before its shift, because a value from 0x80 up moved by 24 would not fit a signed
// int. There is no range check, so the caller must know that four bytes lie at that place.
std::int32_t Int32At(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::int32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 |
                                   static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// A missing statement gives -999999, a value outside every range the tests accept. A forgotten key
// thus fails a range check or a comparison with 0 instead of passing as a zero.
int IntValue(const Statement* s) { return s ? DataTextToInt(s->value.c_str()) : -999999; }

// World pixels with all four edges inclusive: a province of one raster cell at column 100 has left
// 200 and right 201.
struct Box {
  int left, top, right, bottom;
};

// One record of a neighbour list. By the tests below, kind 0 is a pair whose areas touch in the
// raster and kind 1 a link between two land provinces whose areas do not touch.
struct Entry {
  int id, kind;
};

// Everything about the map that several tests need, loaded once.
struct MapContent {
  // Stays empty when the file has another size. The index is the province id; record 0 belongs to
  // no province.
  std::vector<Box> boxes;                      // 143 records
  std::vector<std::vector<Entry>> neighbours;  // by province id
  std::vector<std::uint8_t> raster;            // kGrid x kGrid province ids
  // The pointers lead into provinceFile.children, so that tree must not be changed, copied over or
  // moved once the map is filled.
  std::map<int, const Statement*> provinces;   // province.txt blocks by id
  Statement provinceFile;
  // Only the reading of province.txt fills this. The binary tables show a failed load by an empty
  // or wrongly sized vector.
  std::string error;

  // An id without a block makes at() throw, so tests call MapLoaded before they ask. A block
  // without a terrain gives -999999.
  int Terrain(int id) const { return IntValue(provinces.at(id)->Find("terrain")); }
  std::string Area(int id) const {
    const Statement* a = provinces.at(id)->Find("area");
    return a ? a->value : "";
  }
  // Terrains 0 to 4 are land; seas and lakes both have 5. A missing terrain also counts as land
  // here, which is why the province database test checks the lower bound of 0 as well.
  bool IsLand(int id) const { return Terrain(id) < 5; }
  // Lakes share their terrain with the sea and differ only by area. A check that means open sea
  // must therefore ask for neither land nor lake.
  bool IsLake(int id) const { return Area(id) == "Lake"; }
  // Takes raster cells, not pixels, so callers halve world coordinates first: pixel (101, 40) lies
  // in cell (50, 20). Rows follow each other from cy 0, and nothing checks the range.
  int At(int cx, int cy) const { return raster[static_cast<std::size_t>(cy) * kGrid + cx]; }
};

// The static pointer makes the load run once, at the first call, and all later tests share the
// result. The object is never deleted, so the pointers it holds into its own statement tree stay
// valid until the program ends. Nothing is asserted here: a file that does not fit leaves its
// member empty, and MapLoaded or the tests report it.
const MapContent& Map() {
  static MapContent* map = [] {
    auto* m = new MapContent;
    RegisterKeywords();
    std::vector<std::uint8_t> boxes = ReadBytes("map\\boundbox.tbl");
    // Four 32-bit values make a record of 16 bytes, so the file must have exactly 143 * 16 = 2288
    // bytes. With any other size no box is taken over at all.
    if (boxes.size() == 143 * 16)
      for (int i = 0; i < 143; ++i)
        m->boxes.push_back({Int32At(boxes, i * 16), Int32At(boxes, i * 16 + 4),
                            Int32At(boxes, i * 16 + 8), Int32At(boxes, i * 16 + 12)});
    std::vector<std::uint8_t> adj = ReadBytes("map\\adjacent.tbl");
    // Sized before the file is judged, so that neighbours[id] can be indexed even when the table
    // is bad. The lists are then empty and the adjacency test names every province that lacks
    // neighbours.
    m->neighbours.resize(kProvinces + 1);
    // The table starts with 140 offsets of four bytes, 560 bytes in all, followed by records of 12
    // bytes. The records of a province run from its own offset up to that of the next id. If
    // offset 5 is 20 and offset 6 is 23, province 5 has records 20, 21 and 22, the first at byte
    // 560 + 20 * 12 = 800.
    if (adj.size() >= 560) {
      // Slot 139 ends the list of the last province, 138, and so is also the number of records.
      // The exact file size is derived from it before a record is read, and the loop's e < total
      // keeps a too large offset from running past the end.
      int total = Int32At(adj, 139 * 4);
      if (adj.size() == 560 + static_cast<std::size_t>(total) * 12)
        for (int id = 1; id <= kProvinces; ++id)
          for (int e = Int32At(adj, id * 4); e < Int32At(adj, (id + 1) * 4) && e < total; ++e)
            m->neighbours[id].push_back(
                {Int32At(adj, 560 + e * 12), Int32At(adj, 560 + e * 12 + 4)});
    }
    std::vector<std::uint8_t> rle = ReadBytes("map\\provinces.rle");
    // The 12-byte header holds the mark VRPR, the width and the height. The length is compared
    // first because memcmp and Int32At would otherwise read beyond a short file.
    if (rle.size() > 12 && std::memcmp(rle.data(), "VRPR", 4) == 0 && Int32At(rle, 4) == kGrid &&
        Int32At(rle, 8) == kGrid) {
      std::size_t at = 12;
      // Each run takes three bytes: the province id and a 16-bit length, low byte first. The bytes
      // 07 2C 01 stand for 300 cells of province 7. A cut-off last run is not read, which leaves
      // the raster too short; a last run that is too long makes it too large. MapLoaded compares
      // the size for equality and so notices both.
      while (at + 3 <= rle.size() && m->raster.size() < static_cast<std::size_t>(kGrid) * kGrid) {
        int run = rle[at + 1] | rle[at + 2] << 8;
        m->raster.insert(m->raster.end(), run, rle[at]);
        at += 3;
      }
    }
    // A block is filed under the value of its first child, whatever that child's key is; the
    // province database test checks that it is the id. Two blocks with the same id leave one
    // entry, so the count falls below 138 and MapLoaded fails.
    if (content_check::ReadDataFile("db\\province.txt", &m->provinceFile, &m->error))
      for (const Statement& s : m->provinceFile.children)
        if (s.IsBlock() && !s.children.empty())
          m->provinces[DataTextToInt(s.children[0].value.c_str())] = &s;
    return m;
  }();
  return *map;
}

// The expectations report every part that failed to load, and the returned value repeats the same
// conditions so that the caller can stop with ASSERT_TRUE. An ASSERT could not stand here, since
// it returns without a value. The neighbour lists are not judged: a bad adjacency table shows in
// the tests that use it.
bool MapLoaded() {
  const MapContent& m = Map();
  EXPECT_EQ(m.error, "");
  EXPECT_EQ(m.boxes.size(), 143u);
  EXPECT_EQ(m.raster.size(), static_cast<std::size_t>(kGrid) * kGrid);
  EXPECT_EQ(m.provinces.size(), static_cast<std::size_t>(kProvinces));
  return m.error.empty() && m.boxes.size() == 143 &&
         m.raster.size() == static_cast<std::size_t>(kGrid) * kGrid &&
         m.provinces.size() == static_cast<std::size_t>(kProvinces);
}

// Loads the text database once for all tests and keeps the verdict, so a failed load fails every
// test that asks. The boxes are cleared first, because one left over from an earlier test would
// otherwise count against this load.
bool TextsLoaded() {
  static bool loaded = [] {
    testing_support::ClearBoxes();
    bool ok = g_TextDatabase.Load(0);
    return ok && testing_support::Boxes().empty();
  }();
  return loaded;
}

// A key counts as missing when GetText answers with the words of kUnknownText. The comparison is
// by content, not by pointer.
bool HasText(const std::string& key) {
  return std::strcmp(GetText(key.c_str()), CTextDatabase::kUnknownText) != 0;
}

// ---- the map tables -------------------------------------------------------------------

TEST(WorldContent, AdjacencyIsSymmetricWithLandNeighboursFirst) {
  ASSERT_TRUE(MapLoaded());
  const MapContent& m = Map();
  for (int id = 1; id <= kProvinces; ++id) {
    const auto& list = m.neighbours[id];
    // Lakes must have an empty list, and the loop further down checks that no other list names a
    // lake. Together the two rules keep lakes out of every route.
    if (m.IsLake(id)) {
      EXPECT_TRUE(list.empty()) << "no route enters lake " << id;
      continue;
    }
    EXPECT_FALSE(list.empty()) << "province " << id << " has no neighbours";
    // Goes to true at the first sea neighbour and stays there for the rest of the list. Land,
    // land, sea passes; land, sea, land fails at the third entry. Land neighbours can therefore be
    // counted from the front until the first sea.
    bool seaSeen = false;
    std::set<int> seen;
    for (const Entry& e : list) {
      // The two range checks stop the test, since the lines below use the id to look up a terrain
      // and to index the lists. An EXPECT would let a bad id go on to them.
      ASSERT_GE(e.id, 1);
      ASSERT_LE(e.id, kProvinces);
      EXPECT_NE(e.id, id);
      EXPECT_TRUE(seen.insert(e.id).second) << "neighbour twice in " << id;
      EXPECT_NE(m.Terrain(e.id), 6) << "terrain 6 would cut the land-neighbour count";
      EXPECT_FALSE(m.IsLake(e.id));
      // Set before the next check, which is harmless because an entry is never both sea and land.
      // The check then fails only for land that follows an earlier sea.
      if (!m.IsLand(e.id)) seaSeen = true;
      EXPECT_FALSE(seaSeen && m.IsLand(e.id)) << "land after sea in the list of " << id;
      EXPECT_TRUE(e.kind == 0 || (e.kind == 1 && m.IsLand(id) && m.IsLand(e.id)));
      // Each link must be found in the other province's list with the same kind. Because the outer
      // loop visits all provinces, this covers both directions, and a route open one way only
      // cannot pass.
      const auto& back = m.neighbours[e.id];
      auto it = std::find_if(back.begin(), back.end(), [&](const Entry& b) { return b.id == id; });
      ASSERT_NE(it, back.end()) << id << " -> " << e.id << " has no way back";
      EXPECT_EQ(it->kind, e.kind);
    }
  }
}

TEST(WorldContent, RasterMatchesBoxesAndNeighbours) {
  ASSERT_TRUE(MapLoaded());
  const MapContent& m = Map();
  // Starts as an inside-out box, so the first cell found sets all four edges through min and max.
  // A province without a single cell keeps these values and then differs from its stored box.
  std::vector<Box> found(kProvinces + 1, Box{kWorld, kWorld, -1, -1});
  std::vector<std::set<int>> touching(kProvinces + 1);
  for (int cy = 0; cy < kGrid; ++cy)
    for (int cx = 0; cx < kGrid; ++cx) {
      int id = m.At(cx, cy);
      // Only the upper end is checked, as a cell comes from one byte and cannot be negative. It
      // stops the test because the id indexes found and touching next.
      ASSERT_LE(id, kProvinces);
      if (id == 0) continue;
      EXPECT_LT(cx * 2, 5281) << "a province where the map view never looks";
      Box& b = found[id];
      // A cell covers two pixels each way: column 100 gives a left edge of 200 and, with the + 1,
      // a right edge of 201. Leaving out the + 1 would make every box one pixel short.
      b.left = std::min(b.left, cx * 2);
      b.top = std::min(b.top, cy * 2);
      b.right = std::max(b.right, cx * 2 + 1);
      b.bottom = std::max(b.bottom, cy * 2 + 1);
      // Looking only to the right and downwards is enough, since each pair of adjoining cells is
      // then met once and is entered for both provinces. Cells that meet only at a corner do not
      // touch, and past the edge of the world the other id is 0, with no wrap to the opposite
      // side.
      for (int d = 0; d < 2; ++d) {
        int other = d == 0 ? (cx + 1 < kGrid ? m.At(cx + 1, cy) : 0)
                           : (cy + 1 < kGrid ? m.At(cx, cy + 1) : 0);
        // Border with no province and contact with a lake are left out, in line with the lists,
        // which hold neither.
        if (other != 0 && other != id && !m.IsLake(id) && !m.IsLake(other)) {
          touching[id].insert(other);
          touching[other].insert(id);
        }
      }
    }
  EXPECT_EQ(m.boxes[0].right, 0);
  // Box centres must differ between provinces. They are rounded down to whole pixels, so boxes of
  // different size can still collide: 10 to 20 and 10 to 21 both give 15.
  std::set<std::pair<int, int>> centres;
  for (int id = 1; id <= kProvinces; ++id) {
    const Box& b = m.boxes[id];
    EXPECT_EQ(b.left, found[id].left) << id;
    EXPECT_EQ(b.top, found[id].top) << id;
    EXPECT_EQ(b.right, found[id].right) << id;
    EXPECT_EQ(b.bottom, found[id].bottom) << id;
    EXPECT_TRUE(
        centres.insert({b.left + (b.right - b.left) / 2, b.top + (b.bottom - b.top) / 2}).second)
        << "box centre of " << id << " is shared";
    // Only kind 0 is compared with the raster. A kind 1 link between provinces that do touch would
    // be missing from this set and so fail here too.
    std::set<int> listed;
    for (const Entry& e : m.neighbours[id])
      if (e.kind == 0) listed.insert(e.id);
    EXPECT_EQ(listed, touching[id]) << "neighbours of " << id;
  }
}

// The province lookup of both zoom levels must give back the raster exactly.
TEST(WorldContent, LightmapsDecodeToTheProvinceRaster) {
  ASSERT_TRUE(MapLoaded());
  const MapContent& m = Map();
  // Zoom 0 has one pixel for each world pixel and zoom 1 one for every second. The second file
  // thus covers the same world with 88 x 88 tiles instead of 176 x 176.
  for (int zoom = 0; zoom < 2; ++zoom) {
    std::vector<std::uint8_t> bytes =
        ReadBytes(zoom == 0 ? "map\\lightmap1.tbl" : "map\\lightmap2.tbl");
    int tiles = (kWorld >> zoom) / kLightmapTileSide;
    LightmapLevel level;
    ASSERT_TRUE(ParseLightmapFile(bytes.data(), bytes.size(), tiles, tiles, &level)) << zoom;
    // The file is accounted for to the last byte: three bytes for each tile, four more, then the
    // tile data. At zoom 0 the part before the data is 176 * 176 * 3 + 4 = 92932 bytes, and bytes
    // left over at the end fail the test.
    EXPECT_EQ(bytes.size(), static_cast<std::size_t>(tiles) * tiles * 3 + 4 + level.data.size());
    LightmapTile tile;
    std::array<int, kLightmapMaxPalette> ids{};
    int mismatches = 0;
    for (int r = 0; r < tiles; ++r)
      for (int c = 0; c < tiles; ++c) {
        ASSERT_TRUE(DecodeLightmapTile(level.data.data(), level.data.size(),
                                       level.offsets[r * tiles + c], &tile))
            << "zoom " << zoom << " tile " << r << "," << c;
        // With borders switched off no province information is needed, hence the null pointer. A
        // border entry then resolves to the province it lies in, which is what the raster holds.
        ResolveLightmapPalette(tile, false, nullptr, &ids);
        for (int y = 0; y < kLightmapTileSide; ++y)
          for (int x = 0; x < kLightmapTileSide; ++x) {
            // Tile and pixel are turned into a world pixel by the shift, then halved into a raster
            // cell. At zoom 1, tile column 3 and x 5 give (96 + 5) << 1 = 202 and cell 101. At
            // zoom 0 four pixels share one cell.
            int wx = (c * kLightmapTileSide + x) << zoom, wy = (r * kLightmapTileSide + y) << zoom;
            int got = ids[tile.pixels[y * kLightmapTileSide + x]];
            // Differences are counted and judged once for each zoom level. Zoom 0 alone has over
            // 31 million pixels, and an expectation at each could flood the output.
            if (got != m.At(wx / 2, wy / 2)) ++mismatches;
          }
      }
    EXPECT_EQ(mismatches, 0) << "zoom " << zoom;
  }
}

// Owner-border entries pair a province with one of its land neighbours that it touches.
TEST(WorldContent, BorderEntriesNameTouchingLandNeighbours) {
  ASSERT_TRUE(MapLoaded());
  const MapContent& m = Map();
  // Answers the resolver's questions from the loaded neighbour lists, with two switches for owner
  // and visibility. One tile can so be resolved under several political situations without any
  // game state.
  struct Provinces : LightmapProvinces {
    const MapContent* map;
    bool sameOwner = false;
    bool fogged = false;
    // A slot past the end of the list gives 0, the id of no province, so the resolver can ask for
    // any slot from 0 up.
    int Neighbour(int id, int slot) const override {
      const auto& list = map->neighbours[id];
      return slot < static_cast<int>(list.size()) ? list[slot].id : 0;
    }
    // With the switch off each province is its own owner, so every border lies between different
    // owners. With it on all share the key 1 and no owner border remains.
    int OwnerKey(int id) const override { return sameOwner ? 1 : id; }
    bool IsVisible(int) const override { return !fogged; }
  } info;
  info.map = &m;
  std::vector<std::uint8_t> bytes = ReadBytes("map\\lightmap1.tbl");
  LightmapLevel level;
  ASSERT_TRUE(ParseLightmapFile(bytes.data(), bytes.size(), 176, 176, &level));
  int borderPixels = 0;
  LightmapTile tile;
  // The four results hold the same tile without borders, with different owners in sight, with one
  // owner, and with different owners in fog.
  std::array<int, kLightmapMaxPalette> plain{}, differ{}, same{}, fog{};
  for (int r = 0; r < 176; ++r)
    for (int c = 0; c < 176; ++c) {
      ASSERT_TRUE(DecodeLightmapTile(level.data.data(), level.data.size(),
                                     level.offsets[r * 176 + c], &tile));
      // The switches are set in steps between the calls. The last call still has the fog on, so
      // the check on it also shows that a shared owner outweighs the fog: the entry resolves to
      // the province and not to a fogged border.
      ResolveLightmapPalette(tile, false, nullptr, &plain);
      info.sameOwner = false;
      info.fogged = false;
      ResolveLightmapPalette(tile, true, &info, &differ);
      info.fogged = true;
      ResolveLightmapPalette(tile, true, &info, &fog);
      info.sameOwner = true;
      ResolveLightmapPalette(tile, true, &info, &same);
      for (int k = 0; k < tile.paletteSize; ++k) {
        int v = tile.palette[k];
        // Palette values up to 139 are plain ids, of which 139 itself is refused here, and greater
        // ones are packed border entries. The border checks below would misread a plain id, hence
        // the continue.
        if (v <= 139) {
          EXPECT_LE(v, kProvinces);
          continue;
        }
        // Bits 9 to 14 hold the palette index of the province the border lies in, plus 4, and bits
        // 1 to 4 the slot in that province's neighbour list. The value 3078 gives (6 & 63) - 4 = 2
        // as the base and 1539 & 15 = 3 as the slot.
        int base = ((v >> 9) & 63) - 4;
        ASSERT_GE(base, 0);
        // The base must stand earlier in the palette than the entry that refers to it. An entry
        // can then neither point at itself nor beyond the palette.
        ASSERT_LT(base, k);
        int id = plain[base];
        ASSERT_TRUE(id >= 1 && m.IsLand(id));
        int slot = (v >> 1) & 15;
        // The slot is checked against the list before it is used as an index. This also ties the
        // two files together: a change in the order of a neighbour list alters the meaning of the
        // slots stored in the lightmap.
        ASSERT_LT(slot, static_cast<int>(m.neighbours[id].size()));
        EXPECT_TRUE(m.IsLand(m.neighbours[id][slot].id));
        EXPECT_EQ(differ[k], kBorderVisibleId);
        EXPECT_EQ(fog[k], kBorderFoggedId);
        EXPECT_EQ(same[k], id);
        EXPECT_EQ(plain[k], id);
      }
      // The palette checks tell only that an entry is well formed. This second pass looks at where
      // it is painted: each border pixel must lie in a cell beside the neighbour its entry names.
      for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
          int k = tile.pixels[y * 32 + x];
          if (tile.palette[k] <= 139) continue;
          ++borderPixels;
          int id = plain[k];
          int other = m.neighbours[id][(tile.palette[k] >> 1) & 15].id;
          // This level has the world's own pixels, so halving gives the raster cell. The test is
          // made between cells, which lets either pixel of a cell carry the border.
          int cx = (c * 32 + x) / 2, cy = (r * 32 + y) / 2;
          bool touches = false;
          for (int d = 0; d < 4; ++d) {
            // The comparisons count as 0 or 1 and make the four steps: d 0 goes right, 1 left, 2
            // down and 3 up. A step over the world's edge is skipped.
            int nx = cx + (d == 0) - (d == 1), ny = cy + (d == 2) - (d == 3);
            if (nx >= 0 && ny >= 0 && nx < kGrid && ny < kGrid) touches |= m.At(nx, ny) == other;
          }
          ASSERT_TRUE(touches) << "border pixel of " << id << " away from " << other;
        }
    }
  // Without any border entry the checks above would all pass with nothing examined, so a fair
  // number of border pixels is demanded.
  EXPECT_GT(borderPixels, 1000);
}

TEST(WorldContent, IdGridAndMinimapHaveTheirSizes) {
  // These are the exact sizes, 40960 bytes for the grid and 69312 for the minimap with three bytes
  // for each of its 152 x 152 pixels. The folder for saved games has to exist as well, even if it
  // is empty.
  EXPECT_EQ(ReadBytes("map\\idgrid.tbl").size(), 10240u * 4);
  EXPECT_EQ(ReadBytes("gfx\\map\\minimap.raw").size(), 152u * 152 * 3);
  EXPECT_TRUE(std::filesystem::is_directory(platform::ResolveDataPath("scenarios\\save games")));
}

TEST(WorldContent, MapSurfaceIsAnEightBitWorldPictureWithItsPalette) {
  std::vector<std::uint8_t> bmp = ReadBytes("map\\mapsurface.bmp");
  // 1078 bytes are the two headers, 14 and 40, and a palette of 256 entries of four bytes. Having
  // more than that makes all the fixed header offsets below readable.
  ASSERT_GT(bmp.size(), 1078u);
  ASSERT_EQ(bmp[0], 'B');
  ASSERT_EQ(bmp[1], 'M');
  EXPECT_EQ(Int32At(bmp, 18), kWorld);
  EXPECT_EQ(Int32At(bmp, 22), kWorld);
  EXPECT_EQ(bmp[28] | bmp[29] << 8, 8);
  std::size_t offset = static_cast<std::size_t>(Int32At(bmp, 10));
  // A row of 5632 bytes is a multiple of four, so the format adds no padding and the pixel data is
  // exactly width times height.
  ASSERT_EQ(bmp.size(), offset + static_cast<std::size_t>(kWorld) * kWorld);
  // Index 0 is transparent and 1 the shadow in 8-bit pictures: the map uses neither.
  std::array<bool, 256> used{};
  for (std::size_t i = offset; i < bmp.size(); ++i) used[bmp[i]] = true;
  EXPECT_FALSE(used[0]);
  EXPECT_FALSE(used[1]);
  std::vector<std::uint8_t> palette = ReadBytes("gfx\\palette\\mappalette.bmp");
  ASSERT_GE(palette.size(), 54u + 1024);
  ASSERT_EQ(palette[0], 'B');
  // The palette follows the info header, whose own length is stored at byte 14, so a header longer
  // than 40 bytes is allowed for in this file. The map picture is read at the fixed place 54.
  std::size_t info = 14 + static_cast<std::size_t>(Int32At(palette, 14));
  // Entries 0 and 1 may differ, since the map was just shown not to use them. From 2 on the
  // colours must agree, or the picture would be shown with others than its own. The fourth byte of
  // an entry is not compared.
  for (int i = 2; i < 256; ++i)
    for (int k = 0; k < 3; ++k)
      ASSERT_EQ(palette[info + i * 4 + k], bmp[54 + i * 4 + k]) << "palette entry " << i;
}

// ---- db\province.txt ------------------------------------------------------------------

TEST(WorldContent, ProvinceDatabaseDefinesEveryProvince) {
  ASSERT_TRUE(MapLoaded());
  const MapContent& m = Map();
  // Keys of this set hold a block with one x and one y in world pixels; those of the next set are
  // the remaining keys a province may have. Matching is exact, so a misspelt key in the file fails
  // as unknown.
  const std::set<std::string> points = {"origin", "church",  "castle",   "market",  "farm",
                                        "city",   "barrack", "fortress", "harbour", "shield",
                                        "battle", "platta",  "fill"};
  const std::set<std::string> values = {"id",  "name", "town", "area",  "terrain",
                                        "sea", "port", "tax",  "grain", "trade"};
  const std::set<std::string> regions = {"Finland", "Sweden", "Norway",   "Denmark", "hansan",
                                         "livonia", "Baltic", "Atlantic", "Lake"};
  for (int id = 1; id <= kProvinces; ++id) {
    ASSERT_TRUE(m.provinces.count(id)) << "no block for " << id;
    const Statement& p = *m.provinces.at(id);
    ASSERT_EQ(p.children[0].key, "id");
    for (const Statement& s : p.children) {
      if (points.count(s.key)) {
        ASSERT_TRUE(s.IsBlock()) << s.key;
        ASSERT_EQ(s.children.size(), 2u);
        int x = IntValue(s.Find("x")), y = IntValue(s.Find("y"));
        const Box& b = m.boxes[id];
        // The box is tested first and then the raster. A province rarely fills its box, so a point
        // can lie inside the box and still belong to a neighbour.
        EXPECT_TRUE(x >= b.left && x <= b.right && y >= b.top && y <= b.bottom)
            << s.key << " of " << id << " outside its box";
        EXPECT_EQ(m.At(x / 2, y / 2), id) << s.key << " of " << id << " outside the province";
      } else {
        EXPECT_TRUE(values.count(s.key)) << "unknown key " << s.key << " in " << id;
      }
    }
    const Statement* name = p.Find("name");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->valueKind, kTokenString);
    EXPECT_FALSE(name->value.empty());
    EXPECT_TRUE(regions.count(m.Area(id))) << id;
    EXPECT_EQ(p.Count("harbour"), 1) << "harbour is not placed by origin";
    EXPECT_EQ(p.Count("shield"), 1) << "shield is not placed by origin";
    int terrain = m.Terrain(id);
    bool sea = m.Area(id) == "Baltic" || m.Area(id) == "Atlantic";
    if (m.IsLand(id)) {
      EXPECT_TRUE(terrain >= 0 && terrain <= 4);
      EXPECT_FALSE(sea || m.IsLake(id));
      ASSERT_NE(p.Find("town"), nullptr);
      // The id of the sea the harbour opens onto, or 0 for none. An inland province has to state
      // the 0, as a missing key gives -999999 and would count as a harbour.
      int harbour = IntValue(p.Find("sea"));
      // The lists hold no lakes, so a neighbour that is not land is open sea. Having a harbour
      // sea, having a port position and being coastal must then all agree.
      bool coastal = std::any_of(m.neighbours[id].begin(), m.neighbours[id].end(),
                                 [&](const Entry& e) { return !m.IsLand(e.id); });
      EXPECT_EQ(harbour != 0, coastal) << id;
      EXPECT_EQ(p.Find("port") != nullptr, coastal) << id;
      if (harbour != 0) {
        // Bordering some sea is not enough: the named one has to be in the province's own list,
        // since a ship leaving the harbour arrives there.
        EXPECT_TRUE(std::any_of(m.neighbours[id].begin(), m.neighbours[id].end(),
                                [&](const Entry& e) { return e.id == harbour; }))
            << "the harbour of " << id << " opens onto a sea that is no neighbour";
        EXPECT_FALSE(m.IsLand(harbour));
      }
    } else {
      EXPECT_EQ(terrain, 5);
      EXPECT_TRUE(sea || m.IsLake(id));
      // The key must be present with the value 0 here too; leaving it out fails.
      EXPECT_EQ(IntValue(p.Find("sea")), 0);
    }
  }
}

// ---- the semicolon tables -------------------------------------------------------------

TEST(WorldContent, TerrainTypesAndColourScalesRead) {
  // Boxes of earlier tests are removed so that the check at the end of the test counts only those
  // raised by these two tables.
  testing_support::ClearBoxes();
  {
    CCsvFile csv("map\\terrain types.csv");
    ASSERT_TRUE(csv.IsOpen());
    ASSERT_TRUE(csv.SkipLines(1));
    // Each row gives an index, a name and a factor, read cell by cell. The index must equal the
    // row number, which also shows a row with a cell too many or too few, because the reads after
    // it would be out of step.
    for (int i = 0; i < 10; ++i) {
      int index = -1;
      std::string name;
      double factor = 0;
      ASSERT_TRUE(csv.ReadInt(index));
      EXPECT_EQ(index, i);
      ASSERT_TRUE(csv.ReadCell(name, 31));
      EXPECT_FALSE(name.empty());
      ASSERT_TRUE(csv.ReadDouble(factor));
      EXPECT_GE(factor, 1.0) << name;
    }
  }
  {
    CCsvFile csv("map\\colorscales.csv");
    ASSERT_TRUE(csv.IsOpen());
    // Every scale is two lines passed over and then four rows with three colour parts and a light
    // value. The lights must be 0, 21, 42 and 63 in this order, so a misplaced row is noticed at
    // once.
    for (int s = 0; s < 26; ++s) {
      ASSERT_TRUE(csv.SkipLines(2)) << s;
      for (int k = 0; k < 4; ++k) {
        double c[3];
        int light = -1;
        for (double& v : c) {
          ASSERT_TRUE(csv.ReadDouble(v));
          EXPECT_TRUE(v >= 0 && v <= 255);
        }
        ASSERT_TRUE(csv.ReadInt(light));
        EXPECT_EQ(light, k * 21) << "scale " << s;
      }
    }
  }
  EXPECT_TRUE(testing_support::Boxes().empty());
}

// ---- config\text.csv ------------------------------------------------------------------

TEST(WorldContent, TextFileHasTheLayoutItsReaderNeeds) {
  std::vector<std::uint8_t> raw = ReadBytes("config\\text.csv");
  ASSERT_FALSE(raw.empty());
  // The raw bytes are examined instead of the loaded database, because line ends, empty lines and
  // duplicate keys can only be seen in the file itself.
  std::string text(raw.begin(), raw.end());
  EXPECT_EQ(text.find('\r'), std::string::npos) << "line feeds only";
  ASSERT_GE(text.size(), 6u);
  EXPECT_EQ(text.substr(text.size() - 6), "#EOF;\n");
  std::set<std::string> keys;
  std::size_t start = 0;
  // Every line has to end with a line feed, the last one included. The demands that it is not
  // empty and ends in a semicolon come before the test for '#', so they bind comment lines as
  // well.
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    ASSERT_NE(end, std::string::npos);
    std::string line = text.substr(start, end - start);
    start = end + 1;
    ASSERT_FALSE(line.empty()) << "an empty line swallows the next one";
    EXPECT_EQ(line.back(), ';') << line;
    if (line[0] == '#') continue;
    std::vector<std::string> cells;
    std::size_t a = 0;
    // A cell is what stands before each semicolon, so "A;b;c;d;" yields four. Text after the last
    // semicolon would be dropped, but the line is already known to end in one.
    for (std::size_t b; (b = line.find(';', a)) != std::string::npos; a = b + 1)
      cells.push_back(line.substr(a, b - a));
    ASSERT_EQ(cells.size(), 4u) << line;
    EXPECT_EQ(cells[0].find(' '), std::string::npos);
    EXPECT_TRUE(keys.insert(cells[0]).second) << "key twice: " << cells[0];
    // Windows-1252, not UTF-8: a lead byte of a two-byte sequence followed by a
    // continuation byte would be mojibake in the game.
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
      // The UTF-8 form of a small o with dots is C3 B6 and is caught here, while its single
      // Windows-1252 byte F6 passes. The bytes are unsigned because a plain char may be negative
      // and would fail the comparisons.
      unsigned char c0 = line[i], c1 = line[i + 1];
      EXPECT_FALSE(c0 >= 0xC2 && c0 <= 0xDF && c1 >= 0x80 && c1 <= 0xBF) << cells[0];
    }
  }
  EXPECT_TRUE(keys.count("SKA"));
}

// The stems of the 41 message types, in type order.
const char* const kMessageStems[] = {
    "RANEVENT", "RANEVENTHIST", "HISTEVENT", "DECLWAR", "PEACEPROP", "PEACEACCEPT",
    "PEACEREJECT", "GIFTREC", "GIFTTOOTHER", "ROYMARPROP", "ROYMARACCEPT", "MOYMARREJECT",
    "MILALLPROP", "MILALLACCEPT", "MILALLREJECT", "MILALLINVPROP", "DECLWAROTHERALLY",
    "PEACEACCEPTOTHERALLY", "MILLALLJOINREJECTOTHER", "MILALLLEAVE", "MILLALLINVACCEPTOTHER",
    "MILALLJOINACCEPTOTHER", "MILLALLINVDECLINEOTHER", "DECLWAROTHER", "PEACEACCEPTOTHER",
    "MILALLBREAK", "ROYMARBREAK", "RELCHANGE", "REVOLT", "PROVOWNOCC", "LBLOSS", "LBWIN",
    "NBLOSS", "NBWIN", "SBWIN", "SBWINOTHER", "LBWINOTHER", "ARMYDESTROY", "NAVYDESTROY",
    "PROMOTED", "DEMOTED"};

TEST(WorldContent, TextDatabaseHoldsEveryKeyTheGameAsksFor) {
  ASSERT_TRUE(TextsLoaded());
  // All keys are gathered in one list and looked up at the end of the test. A name that appears
  // twice, such as the months or CANCEL, only costs another lookup, so each group can be kept
  // complete by itself.
  std::vector<std::string> keys = {"JANUARY", "FEBRUARY", "MARCH", "APRIL", "MAY", "JUNE", "JULY", "AUGUST", "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER", "BAR_KNIGHT", "BAR_PRIESTS", "BAR_BURGERS", "BAR_PEASANTS", "BAR_TIME", "BAR_PAUSE", "BAR_HONOR", "BAR_GRAIN", "BAR_SILVER", "SMILEY_VERYANGRY", "SMILEY_ANGRY", "SMILEY_NORMAL", "SMILEY_HAPPY", "SMILEY_VERYHAPPY", "AUTOSAVE", "QUICKLOAD", "QUICKSAVE", "NORMALSAVE", "BORDER", "MINIMAP_DRO", "TR_KRAVELL", "TR_KORR", "TR_LEDUNG", "TR_KNIGHTS", "TR_HORSES", "TR_CBWS", "TR_SWORDS", "TR_SPEARS", "ROL_HARBOUR", "ROL_BARRACK", "ROL_FORT", "ROL_MARKET", "ROL_TOWN", "ROL_CASTLE", "ROL_FARM", "ROL_CHURCH", "ROL_NOBUILDING", "INIT_SOUND",
                                   "INIT_INTERFACE",
                                   "INIT_GAMEMAP_SPRITES",
                                   "INIT_GLOBALS",
                                   "WAITING_FOR_PLAYERS",
                                   "START_NAME",
                                   "START_TEXT",
                                   "OK",
                                   "DROPDOWN_NO_SELECTION",
                                   "OPTION_MUSICVOLUME",
                                   "CONSTRUCTIONIMPROVEMENT",
                                   "CONSTRUCTIONREMAIN",
                                   "CONSTRUCTIONREMAIN2",
                                   "RELCH_A_GIFT",
                                   "RELCH_A_INSULT",
                                   "FEOPT_AIAGGRE",
                                   "FEOPT_DIFFICULTY",
                                   "FEOPT_GAMESPEED",
                                   "FEOPT_FOGOFWAR",
                                   "FEOPT_RANDOM",
                                   "FEOPT_MONARCH",
                                   "FEOPT_MISSIONS",
                                   "FEOPT_BASEVP",
                                   "FEOPT_AUTOSAVE",
                                   "FEMAINBTN_SINGLE",
                                   "FEMAINBTN_MULTIPLAYER",
                                   "FEMAINBTN_CREDITS",
                                   "FEMAINBTN_EXIT",
                                   "FECONN_ENTERNAME",
                                   "FECONNBTN_IPX",
                                   "FECONNBTN_KOLBRIN",
                                   "FECONNBTN_TCPIP",
                                   "FETCPIPXBTN_HOST",
                                   "FETCPIPXBTN_JOIN",
                                   "FETCPIPX_CHOOSEGAME",
                                   "FETCPIPX_IPADDRESS",
                                   "FETCP_FAIL",
                                   "FETCP_FAILTEXT",
                                   "ULS_NAME_SERVER",
                                   "KB_NAME",
                                   "KB_NO_NAME_SERVER",
                                   "KB_NAME_SERVER_IP",
                                   "KB_NAME_SERVER_PORT",
                                   "KB_GAME_NAME",
                                   "KB_NO_CHANNEL",
                                   "KB_NOT_CREATE_CONNECT_THREAD",
                                   "KB_NOT_CREATE_STATUS_THREAD",
                                   "KB_GETTING_CHANNEL_LIST",
                                   "KB_CHOOSE_CHANNEL",
                                   "KB_CHANGING_CHANNEL",
                                   "KB_GAME_CHANNEL_FOUND",
                                   "KB_SERVER_TIMED_OUT",
                                   "KB_CONNECTION_BROKE",
                                   "KB_GAME_NOT_FOUND",
                                   "KB_CHANNEL_NOT_FOUND",
                                   "KB_NO_CONNECTION",
                                   "KB_ERROR_RPC_THREAD",
                                   "KB_PLAYER_LOGGED_IN_TO_CHANNEL",
                                   "KB_GAME_INFO_IP_ADDRESS",
                                   "KB_GAME_INFO_DESCRIPTION",
                                   "KB_GAME_INFO_PLAYER_LIMIT",
                                   "KB_GAME_INFO_HOSTED_BY",
                                   "KB_GAME_INFO_PLAYERS",
                                   "KB_HOST_GAME_NAME",
                                   "KB_GAMEINFO_STANDARD",
                                   "KB_GAME_STARTED_WITH_NAME",
                                   "KB_GAME_EXISTS",
                                   "KB_GAME_LIMIT_REACHED",
                                   "KB_GAME_USER_ALREADY_JOINED",
                                   "KB_GAME_OK",
                                   "KB_GAME_FULL",
                                   "KB_GAME_JOINED_FAILED_NOT_EXIST",
                                   "KB_GAME_LEAVE_HOST",
                                   "KB_USER_EXISTS_CHANNEL",
                                   "KB_RPC_UPDATE_MESSAGE_GAME_LAUNCH",
                                   "KB_RPC_UPDATE_MESSAGE_GAME_FORCE_LEAVE",
                                   "KOLBRIN_CHAT_HEADLINE",
                                   "KOLBRIN_PLAYER_LIST_HEADLINE",
                                   "KOLBRIN_CURRENT_GAMES_HEADLINE",
                                   "KOLBRIN_GAME_INFO",
                                   "FEOPT_HEADER",
                                   "FEOPT_OK",
                                   "FEOPT_OFF",
                                   "FEOPT_ON",
                                   "FEVIC_HEADER",
                                   "FEVIC_STANDARD",
                                   "FEVIC_SUPREMACY",
                                   "FEVIC_DEATHMATCH",
                                   "FEVIC_MISSION",
                                   "FEVIC_STANDARD_DESC",
                                   "FEVIC_SUPREMACY_DESC",
                                   "FEVIC_DEATHMATCH_DESC",
                                   "FEBTN_BACK",
                                   "FEBTN_ACCEPT",
                                   "FEBTN_CANCEL",
                                   "FESTR_NOSELECTION",
                                   "FEBTN_OPTIONS",
                                   "FEBTN_START",
                                   "FEBTN_STRATEGY",
                                   "FESTR_SCENARIOS",
                                   "FESTR_SAVEDGAMES",
                                   "FESTR_NOCOUNTRY",
                                   "FESTR_NOSCENARIO",
                                   "FESTR_HISTORICALINFO",
                                   "FESTR_STRATEGY",
                                   "FESTR_DIFFICULTY",
                                   "FESTR_ECONOMY",
                                   "FESTR_MILITARY",
                                   "FESTR_DIPLOMACY",
                                   "FECLI_HOSTSET1",
                                   "FECLI_HOSTSET2",
                                   "FEBTN_BAN",
                                   "FESTR_PLAYERS",
                                   "FESTR_WAITSCENARIO",
                                   "FEVIC_SUPREMACY_LOG",
                                   "BAN_HEADER",
                                   "BAN_TEXT",
                                   "MIN",
                                   "REB",
                                   "OPTHEADER",
                                   "OPTBTN_LOAD",
                                   "OPTBTN_SAVE",
                                   "OPTBTN_OPTIONS",
                                   "OPTBTN_HINTS",
                                   "OPTBTN_QUIT",
                                   "OPTBTN_BACK",
                                   "NOFILE",
                                   "OPTIONHEADER",
                                   "INGAME_MESSAGES",
                                   "CANCEL"};
  for (const char* prefix : {"QUIT", "QUITHOST", "QUITCLIENT"}) {
    for (const char* suffix : {"_HEADER", "_1", "_BTN1", "_BTN2"})
      keys.push_back(std::string(prefix) + suffix);
  }
  for (const char* month : {"JANUARY", "FEBRUARY", "MARCH", "APRIL", "MAY", "JUNE", "JULY",
                            "AUGUST", "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"})
    keys.push_back(month);
  // Numbered families are built in loops whose bounds matter: some start at 1 and others at 0, and
  // each has to match the numbers the texts carry.
  for (int i = 1; i <= 5; ++i) {
    keys.push_back("RELCH_DEC_" + std::to_string(i));
    keys.push_back("RELCH_INC_" + std::to_string(i));
  }
  for (int i = 0; i <= 6; ++i) keys.push_back("RELCH_R_" + std::to_string(i));
  for (int i = 0; i <= 7; ++i) keys.push_back("GAMESPEED" + std::to_string(i));
  for (int i = 0; i <= 7; ++i) keys.push_back("FEOPT_GAMESPEED" + std::to_string(i));
  for (int i = 1; i <= 5; ++i) {
    keys.push_back("FEOPT_AI_LEVEL" + std::to_string(i));
    keys.push_back("FEOPT_AUTOSAVE" + std::to_string(i));
    keys.push_back("FE_DIFFI" + std::to_string(i));
    keys.push_back("FE_STAT" + std::to_string(i));
  }
  for (int i = 1; i <= 6; ++i) keys.push_back("MESS_MASTERCALL" + std::to_string(i));
  // The end-of-game dialog and the information dialog.
  for (const char* stem : {"END_GOOD", "END_BAD"}) {
    for (const char* suffix : {"_HEADER", "_1", "_2"}) keys.push_back(std::string(stem) + suffix);
  }
  for (const char* suffix : {"_HEADER", "_1", "_2", "_3", "_4", "_5"})
    keys.push_back(std::string("STANDARDGAME_INFO") + suffix);
  for (const char* k : {"END_BUTTON", "RESUME_BUTTON"}) keys.push_back(k);
  // The victory and defeat screens.
  for (const char* k : {"VICTORY_HEADING_1", "VICTORY_HEADING_2", "VICTORY_DESC_1", "VICTORY_DESC_2", "VICTORY_VP_1",
                        "VICTORY_VP_2", "DEFEAT_HEADING", "DEFEAT_DESC", "DEFEAT_VP"})
    keys.push_back(k);
  // The OK button's label is the text of the key that FEOPT_OK names.
  keys.push_back(GetText("FEOPT_OK"));
  // The province window and the build window.
  for (const char* k : {
    "UWB_CHURCH", "UWB_CASTLE", "UWB_MARKET", "UWB_FARM", "UWB_TOWN", "UWB_BARRACK", "UWB_FORT",
    "UWB_HARBOUR", "UWB_INVCHURCH", "UWB_INVCASTLE", "UWB_INVMARKET", "UWB_INVFARM",
    "UWB_INVTOWN", "UWB_INVBARR", "UWB_INVFORT", "UWB_INVPORT", "UWB_NO", "UWB_SPJUT",
    "UWB_SWORD", "UWB_HORSE", "UWB_KNIGHT", "UWB_CBW", "UWB_KRAVELL", "UWB_KOGG", "UWB_LEDUNG",
    "UWB_CHURCHGOOD", "UWB_CHURCHBAD", "UWB_CASTLEGOOD", "UWB_CASTLEBAD", "UWB_MARKETGOOD",
    "UWB_MARKETBAD", "UWB_FARMGOOD", "UWB_FARMBAD", "UWB_TOWNGOOD", "UWB_TOWNBAD", "UWB_LEVEL",
    "UWB_MARKETINFO", "UWB_FARMINFO", "UWB_TOWNINFO1", "UWB_TOWNINFO2", "UWB_FORTINFO0",
    "UWB_FORTINFO1", "UWB_FORTINFO2", "UWB_FORTINFO3", "CHURCH_BUTTON_ROLL1",
    "CHURCH_BUTTON_ROLL2", "CHURCH_BUTTON_ROLL3", "KNIGHT_BUTTON_ROLL1", "KNIGHT_BUTTON_ROLL2",
    "KNIGHT_BUTTON_ROLL3", "KNIGHT_BUTTON_ROLL4", "KNIGHT_BUTTON_ROLL5", "MARKET_BUTTON_ROLL1",
    "MARKET_BUTTON_ROLL2", "MARKET_BUTTON_ROLL3", "FARM_BUTTON_ROLL1", "FARM_BUTTON_ROLL2",
    "FARM_BUTTON_ROLL3", "CITY_BUTTON_ROLL1", "CITY_BUTTON_ROLL2", "CITY_BUTTON_ROLL3",
    "BARRACK_BUTTON_ROLL1", "BARRACK_BUTTON_ROLL2", "BARRACK_BUTTON_ROLL3",
    "BARRACK_BUTTON_ROLL4", "FORT_BUTTON_ROLL1", "FORT_BUTTON_ROLL2", "FORT_BUTTON_ROLL3",
    "HARBOR_BUTTON_ROLL1", "HARBOR_BUTTON_ROLL2", "HARBOR_BUTTON_ROLL3", "HARBOR_BUTTON_ROLL4",
    "DIS1_KNIGHT_BUTTON_ROLL1", "DIS1_BARRACK_BUTTON_ROLL1", "DIS1_HARBOR_BUTTON_ROLL1",
    "DIS1_FORT_BUTTON_ROLL1", "DIS2_FORT_BUTTON_ROLL1", "DIS_UNDER_SIEGE",
    "DIS_CHURCH_BUTTON_ROLL1", "DIS2_KNIGHT_BUTTON_ROLL1", "DIS_CITY_BUTTON_ROLL1",
    "DIS_FARM_BUTTON_ROLL1", "DIS2_BARRACK_BUTTON_ROLL1", "DIS3_FORT_BUTTON_ROLL1",
    "DIS2_HARBOR_BUTTON_ROLL1", "DIS_NO_MONEY", "DIS_BUTTON_LVL10", "DIS_BUTTON_ONCE_PER_YEAR",
    "DIS_BARRACK_BUTTON_ROLL4", "DIS2_KNIGHT_BUTTON_ROLL4", "DIS3_KNIGHT_BUTTON_ROLL4",
    "DIS1_KNIGHT_BUTTON_ROLL4", "DIS2_BARRACK_BUTTON_ROLL3", "DIS1_BARRACK_BUTTON_ROLL3",
    "DIS4_BARRACK_BUTTON_ROLL_CANT_RECRUITE", "DIS3_BARRACK_BUTTON_ROLL_CANT_AFFORD",
    "DIS2_HARBOR_BUTTON_ROLL4", "DIS_HARBOR_BUTTON_ROLL4", "DIS2_HARBOR_BUTTON_ROLL3",
    "DIS_HARBOR_BUTTON_ROLL3", "DIS4_HARBOR_BUTTON_ROLL_CANT_BUILD_NOW",
    "DIS3_HARBOR_BUTTON_ROLL_CANT_AFFORD_BOAT", "BWB_CHURCH", "BWB_CASTLE", "BWB_MARKET",
    "BWB_FARM", "BWB_TOWN", "BWB_BARRACK", "BWB_FORT", "BWB_HARBOUR", "RO_CHURCH", "RO_CASTLE",
    "RO_MARKET", "RO_FARM", "RO_TOWN", "RO_BARRACK", "RO_FORT", "RO_HARBOUR", "DIS_RO_BUILDING",
    "DIS2_RO_BUILDING", "DIS3_RO_BUILDING"})
    keys.push_back(k);
  // The diplomacy window, the diplomacy pop-ups and the eliminated-country window.
  for (const char* k : {"DW_1", "DW_RELATION", "DW_WAR", "DW_ALLIANCE", "DIPWAR", "DIPPEACE", "DIPALLY",
                        "DIPLEAVE", "DIPMARRIAGE", "DIPDIVORCE", "DIPGIFT", "DIPINSULT", "CLOSE",
                        "RO_DIPWAR", "RO_DIPPEACE", "RO_DIPALLY", "DIS_RO_DIPALLY", "RO_DIPMARRIAGE",
                        "DIS_RO_DIPMARRIAGE", "RO_DIPDIVORCE", "RO_DIPGIFT", "RO_DIPINSULT",
                        "RO_DIPFEAST", "RO_DIPALLY_BREAK", "POPDIPLO", "ANSWERINVITATION", "ANSWERDYN",
                        "ANSWERPEACE", "INVMIL", "INVDYN", "INVPEACE", "POPRESP", "INVACCEPT",
                        "INVDECLINE", "INV_M_ROLL", "INV_D_ROLL", "PEACE_ROLL"})
    keys.push_back(k);
  for (int i = 1; i <= 6; ++i) {
    keys.push_back("ELIMPLAYNAME" + std::to_string(i));
    keys.push_back("ELIMPLAYDESC" + std::to_string(i));
  }
  // The start dialog, the hint window and its hints, the pause texts.
  for (const char* k : {"BOX_BUTTON", "HINT_HEADER", "HINT_SHOWHINTS", "HINT_BTN_CLOSE", "HINT_BTN_NEXT",
                        "HINT_BTN_PREVIOUS", "PAUSE", "NOPAUSE", "PAUSEREMOVAL", "PAUSETIMEOUT"})
    keys.push_back(k);
  for (int i = 1; i <= 12; ++i) keys.push_back("HINT_" + std::to_string(i));
  for (const char* k : {"HISTORY", "DEFAULT", "CANCEL", "MESSAGE_HEADER_PROPERTIES", "DO_NOT_DISPLAY",
                        "DISPLAY_TAB", "DISPLAY_IN_LOG", "DISPLAY_IN_BOX", "MESSAGE_HEADER",
                        "HEADER_MISSIONS_AND_MONARCHS", "HEADER_DIPLOMATIC",
                        "HEADER_BATTLES_AND_MILITARY", "EVENTWINDOW_CLOSE", "EVENTWINDOW_GOTO"})
    keys.push_back(k);
  for (const char* month : {"JANUARY", "FEBRUARY", "MARCH", "APRIL", "MAY", "JUNE", "JULY",
                            "AUGUST", "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"})
    keys.push_back(month);
  // All 41 types need the whole set of 11 suffixes, 451 keys together, so a new type has to bring
  // every one of them, also the sections it leaves blank.
  for (const char* stem : kMessageStems) {
    for (const char* suffix : {"_HEADER", "_1", "_2", "_3", "_4", "_5", "_6", "_LOG", "_BTN1",
                               "_BTN2", "_SETUP"})
      keys.push_back(std::string(stem) + suffix);
  }
  // 64 country tags, each of which is also the key of the country's name. With REB from the first
  // list they are the 65 that a scenario must define.
  const char* const tags[] = {
      "BIR", "HAA", "MEN", "VAL", "ERI", "STI", "VBO", "HAL", "DLA", "TIU", "FJA", "ATT", "VAS",
      "SOD", "NAR", "VAR", "DAL", "OGO", "VGO", "KAL", "FVN", "VRD", "OBO", "SAT", "FIN", "TAV",
      "NYL", "GOT", "HLL", "NTR", "JAM", "HAR", "STR", "BER", "OPL", "OSL", "VIK", "TUN", "SKI",
      "AGD", "STA", "SLE", "JYL", "FYN", "SJA", "SKA", "BLE", "SHA", "NHA", "EST", "OSE", "LUB",
      "DZG", "PRE", "LIV", "KUR", "ING", "KAR", "HST", "ROS", "MEC", "POM", "SAM", "NVG"};
  for (const char* t : tags) keys.push_back(t);
  for (const std::string& k : keys) EXPECT_TRUE(HasText(k)) << k;
  // Lookup ignores case. Both spellings have to lead to the same text, and the loop above has
  // already asked for the upper-case one.
  EXPECT_STREQ(GetText("ska"), GetText("SKA"));
}

// Texts used as formats carry a leading part of the conversions their callers fill, by the
// formatter's own rule; every other text holds none ("%%" stands for a percent sign).
TEST(WorldContent, FormatTextsCarryTheirCallersConversions) {
  ASSERT_TRUE(TextsLoaded());
  // A rule for one key or a family of keys. The letters stand for the caller's arguments in their
  // order, so "ds" admits a text with no conversion, with %d, or with %d and then %s, but not one
  // with %s alone.
  struct Format {
    const char* key;  // a key, or a prefix ending in '*'
    const char* conversions;
    const char* kept = "";  // placeholders filled by a later step ("%t", the address)
  };
  // The search takes the first rule that matches. An exact key that needs a rule of its own must
  // therefore stand before a prefix that would cover it.
  std::vector<Format> formats = {
      {"CONSTRUCTIONREMAIN", "d"},
      {"EVENTNAME*", "s"},
      {"EVENTDESC*", "s"},
      {"GAME_NORMAL", "ds"},
      // The player's name, then his country's.
      {"CLIENTLEFT", "ss"},
      // Joined, the two carry the option's name and its new value.
      {"FECLI_HOSTSET1", "ss"},
      {"FECLI_HOSTSET2", "ss"},
      {"FEVIC_SUPREMACY_LOG", "d"},
      {"FETCP_FAILTEXT", "s"},
      // The lobby's game information: the game's most players.
      {"KB_GAME_INFO_PLAYER_LIMIT", "u"},
      // The province's name and the building's level.
      {"ROL_*", "sd"},
      // The province window: the titles with the town's name, the figures of the economy.
      {"UWB_CHURCH", "s"},
      {"UWB_CASTLE", "s"},
      {"UWB_MARKET", "s"},
      {"UWB_FARM", "s"},
      {"UWB_TOWN", "s"},
      {"UWB_BARRACK", "s"},
      {"UWB_FORT", "s"},
      {"UWB_HARBOUR", "s"},
      {"UWB_MARKETINFO", "d"},
      {"UWB_FARMINFO", "d"},
      {"UWB_TOWNINFO1", "d"},
      {"UWB_TOWNINFO2", "d"},
      // The diplomacy window's relation value; the offering country of a pop-up, whose
      // reply texts hold the form of address for a later step.
      {"DW_RELATION", "d"},
      {"ANSWERINVITATION", "s", "t"},
      {"ANSWERDYN", "s", "t"},
      {"ANSWERPEACE", "s", "t"},
      {"INV_M_ROLL", "s"},
      {"INV_D_ROLL", "s"},
      {"PEACE_ROLL", "s"},
      // The end of the game: the form of address; the information's end year.
      {"END_GOOD_*", "", "t"},
      {"END_BAD_*", "", "t"},
      {"STANDARDGAME_INFO_2", "d"},
      // The hint's number; the seconds left of a pause.
      {"HINT_HEADER", "d"},
      {"PAUSEREMOVAL", "d"},
      {"PAUSETIMEOUT", "d"},
      {"VICTORY_VP_1", "d"},
      {"VICTORY_VP_2", "d"},
      {"DEFEAT_VP", "d"},
  };
  // The effect texts of the event-choice window; the sign is a text.
  for (const Format& effect : std::vector<Format>{
      {"EE_LEVEL", "sssd"},
      {"EE_SILVER", "sd"},
      {"EE_HONOR", "sd"},
      {"EE_LOYALTY", "ssd"},
      {"EE_RELATION", "ssd"},
      {"EE_TROOPALLOW", "s"},
      {"EE_TROOPDISALLOW", "s"},
      {"EE_TROOPGRAIN", "ssd"},
      {"EE_TROOPPRICE", "ssd"},
      {"EE_NEWTROOP", "dss"},
      {"EE_TROOPDURA", "ssd"},
      {"EE_SHIPALLOW", "s"},
      {"EE_SHIPDISALLOW", "s"},
      {"EE_SHIPPRICE", "ssd"},
      {"EE_TRADE", "ssd"},
      {"EE_GRAIN", "ssd"},
      {"EE_TAX", "ssd"},
      {"EE_BLOCK", "sd"},
       }) {
    formats.push_back(effect);
  }
  // The message texts: at most 2 %s per box (RELCHANGE 5, the battle types 3) over all its
  // sections, and fewer in the log line, which the per-type tests check.
  std::vector<std::string> messagePrefixes;
  // The underscore belongs to the prefix: "DECLWAR_*" covers DECLWAR_1 but not DECLWAROTHER_1,
  // which has a rule of its own.
  for (const char* stem : kMessageStems) messagePrefixes.push_back(std::string(stem) + "_*");
  for (std::size_t i = 0; i < messagePrefixes.size(); ++i) {
    // The index is the message type, that is the place in kMessageStems: 27 is RELCHANGE, and 29
    // to 36 run from PROVOWNOCC to LBWINOTHER. Inserting a stem shifts these numbers.
    const char* kinds = i == 27 ? "sssss" : (i >= 29 && i <= 36 ? "sss" : "ss");
    formats.push_back({messagePrefixes[i].c_str(), kinds, "t"});
  }
  auto formatOf = [&](const std::string& key) -> const Format* {
    for (const Format& f : formats) {
      // A rule ending in '*' matches by its beginning: rfind with position 0 can find the text
      // only at the very start, so "ROL_*" takes ROL_TOWN. Any other rule must equal the whole
      // key.
      std::string_view k = f.key;
      if (k.back() == '*' ? key.rfind(k.substr(0, k.size() - 1), 0) == 0 : key == k)
        return &f;
    }
    return nullptr;
  };
  EXPECT_TRUE(FormatTextFits(GetText("CONSTRUCTIONREMAIN"), "d"));
  // A text without any conversion satisfies the leading-part rule, so the presence of %d needs
  // this check of its own.
  EXPECT_NE(std::string(GetText("CONSTRUCTIONREMAIN")).find("%d"), std::string::npos);
  // The two halves are only meaningful together. The joined text has to fit two strings and must
  // not fit one, which proves that it really uses both.
  const std::string hostSet = std::string(GetText("FECLI_HOSTSET1")) + GetText("FECLI_HOSTSET2");
  EXPECT_TRUE(FormatTextFits(hostSet, "ss"));
  EXPECT_FALSE(FormatTextFits(hostSet, "s"));
  // The keys come from the file and not from a list, so every text is examined, including those no
  // other test asks for. The texts themselves are taken through GetText, in the form the game
  // gets.
  std::vector<std::uint8_t> raw = ReadBytes("config\\text.csv");
  std::string text(raw.begin(), raw.end());
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    std::string key = text.substr(start, text.find(';', start) - start);
    start = end == std::string::npos ? text.size() : end + 1;
    if (key.empty() || key[0] == '#') continue;
    const Format* format = formatOf(key);
    if (format != nullptr) {
      EXPECT_TRUE(FormatTextFits(GetText(key.c_str()), format->conversions, format->kept)) << key;
    } else {
      // With no conversions allowed, a lone percent sign in an ordinary text fails; "%%" is
      // accepted.
      EXPECT_TRUE(FormatTextFits(GetText(key.c_str()), "")) << key << " is no format but holds %";
    }
  }
}

// ---- scenarios ------------------------------------------------------------------------

// The top-level statements of a scenario as the game's top-level reader hands them over.
struct ScenarioRead {
  // The blocks stay in file order, which the check that the header comes first depends on.
  std::vector<Statement> blocks;
  std::string error;
};
// Where CollectBlock puts its results. The reader calls a plain function that cannot carry a
// target, so ReadScenario sets this pointer for the time of the read and resets it afterwards.
ScenarioRead* g_Sink = nullptr;

// Serves as the reader for all four kinds of top-level block. Key and value are copied before
// ReadBlock reads on through the same context. On failure only the first error is kept, as later
// ones may just follow from it, and -2 is returned in place of 0. Works only while g_Sink is set.
int CollectBlock(CParseContext& context) {
  Statement s;
  s.key = context.key.text;
  s.keyKind = context.key.kind;
  s.value = context.value.text;
  s.valueKind = context.value.kind;
  std::string error;
  if (!content_check::ReadBlock(context, &s, &error)) {
    if (g_Sink->error.empty()) g_Sink->error = error;
    return -2;
  }
  g_Sink->blocks.push_back(std::move(s));
  return 0;
}

// Puts CollectBlock in place of the game's top-level readers, lets the game's own parser run over
// the file, and puts the old readers back. The result holds plain statement trees, and no game
// state is built from them. Callers must check error before they use the blocks.
ScenarioRead ReadScenario(const std::string& path) {
  ScenarioRead read;
  RegisterKeywords();
  TopLevelReaders saved = GetTopLevelReaders();
  TopLevelReaders collect;
  // One function for every kind; the blocks are told apart later by their key.
  collect.country = collect.province = collect.globaldata = collect.header = CollectBlock;
  SetTopLevelReaders(collect);
  g_Sink = &read;
  testing_support::ClearBoxes();
  {
    CParseContext context(path, "r");
    if (!context.IsOpen()) read.error = "cannot open " + path;
    context.ReadFile();
  }
  // A message box raised during the parse counts as an error too, but only if none was recorded
  // before, so that the more exact message survives.
  if (read.error.empty() && !testing_support::Boxes().empty())
    read.error = testing_support::Boxes()[0].text;
  // The target is a local of this function. Clearing the pointer and restoring the readers has to
  // happen before the return, or the next parse would still call CollectBlock.
  g_Sink = nullptr;
  SetTopLevelReaders(saved);
  return read;
}

// Turns a date block into a day number, with 30 days to each month, so that dates can be compared.
// The 14th day value of February 1305 gives (1305 * 12 + 1) * 30 + 14 = 469844. A missing block,
// an unknown month or a day outside 0 to 29 gives -1. A missing year gives a large negative
// number, which the callers' checks refuse as well.
int DateKey(const Statement* d) {
  static const char* const months[12] = {"january",   "february", "march",    "april",
                                         "may",       "june",     "july",     "august",
                                         "september", "october",  "november", "december"};
  if (!d || !d->IsBlock()) return -1;
  int month = -1;
  if (const Statement* m = d->Find("month"))
    for (int i = 0; i < 12; ++i)
      if (m->value == months[i]) month = i;
  int day = IntValue(d->Find("day"));
  if (month < 0 || day < 0 || day > 29) return -1;
  return (IntValue(d->Find("year")) * 12 + month) * 30 + day;
}

// The parameter is the path of a scenario file, so every test of this suite runs once for each
// scenario.
class ScenarioContent : public ::testing::TestWithParam<const char*> {};

TEST_P(ScenarioContent, ReadsAndHoldsEveryCountryAndProvince) {
  ASSERT_TRUE(MapLoaded());
  ASSERT_TRUE(TextsLoaded());
  const MapContent& m = Map();
  ScenarioRead read = ReadScenario(GetParam());
  ASSERT_EQ(read.error, "");
  ASSERT_FALSE(read.blocks.empty());
  ASSERT_EQ(read.blocks[0].key, "header") << "the header comes first";
  const Statement& header = read.blocks[0];

  // The header: years, the id series and up to six selectable nations.
  int nations = 0, headerId = -1;
  // The id is a block like the nations, so it has to be recognised first; otherwise it would be
  // counted as a nation.
  for (const Statement& s : header.children) {
    if (s.key == "id") {
      ASSERT_TRUE(s.IsBlock());
      // The same type number is demanded of every unit further down, so the header and the units
      // share one id series.
      EXPECT_EQ(IntValue(s.Find("type")), 4712);
      headerId = IntValue(s.Find("id"));
    } else if (s.IsBlock()) {
      ++nations;
      EXPECT_EQ(s.value, "{");
      for (const char* key : {"desc", "countrytactics", "scenariotactics"}) {
        const Statement* t = s.Find(key);
        ASSERT_NE(t, nullptr) << s.key << " " << key;
        EXPECT_EQ(t->valueKind, kTokenString);
        // The three values are keys of the text database and not the texts themselves.
        EXPECT_TRUE(HasText(t->value)) << t->value;
      }
      ASSERT_NE(s.Find("picture"), nullptr);
      // The picture the country information shows is there, and is a picture.
      const std::vector<std::uint8_t> picture = ReadBytes(s.Find("picture")->value);
      ASSERT_GT(picture.size(), 54u) << s.Find("picture")->value;
      EXPECT_EQ(picture[0], 'B');
      EXPECT_EQ(picture[1], 'M');
      for (const char* key :
           {"countrydifficulty", "countryeconomy", "countrymilitary", "countrydiplomacy"}) {
        // A missing rating gives -999999 and so fails the range too.
        int v = IntValue(s.Find(key));
        EXPECT_TRUE(v >= 1 && v <= 5) << s.key << " " << key;
      }
    } else {
      EXPECT_TRUE(s.key == "tutorial" || s.key == "startyear" || s.key == "endyear" ||
                  s.key == "optionmode")
          << s.key;
    }
  }
  EXPECT_GE(nations, 1);
  EXPECT_LE(nations, 6);
  EXPECT_LT(IntValue(header.Find("startyear")), IntValue(header.Find("endyear")));

  // Global data: a name and an end after the start.
  auto global = std::find_if(read.blocks.begin(), read.blocks.end(),
                             [](const Statement& s) { return s.key == "globaldata"; });
  ASSERT_NE(global, read.blocks.end());
  ASSERT_NE(global->Find("name"), nullptr);
  // An unreadable start is refused by the check for 0 or more, and an unreadable end gives -1 and
  // cannot lie after the start. The start year also has to agree with the one in the header.
  int start = DateKey(global->Find("startdate")), end = DateKey(global->Find("enddate"));
  ASSERT_GE(start, 0);
  EXPECT_GT(end, start);
  EXPECT_EQ(IntValue(global->Find("startdate")->Find("year")), IntValue(header.Find("startyear")));

  // Countries: every tag once, the rebels too; every land province owned exactly once.
  std::set<std::string> tags;
  std::map<int, std::string> owner;
  std::set<int> unitIds;
  int highestUnit = 0;
  for (const Statement& b : read.blocks) {
    if (b.key == "province") {
      ASSERT_FALSE(b.children.empty());
      EXPECT_EQ(b.children[0].key, "id");
      // The block's first child holds the province id. Its range is checked before IsLand, which
      // would throw for an id that has no block.
      int id = IntValue(&b.children[0]);
      ASSERT_TRUE(id >= 1 && id <= kProvinces);
      EXPECT_TRUE(m.IsLand(id));
      continue;
    }
    if (b.key != "country") continue;
    ASSERT_FALSE(b.children.empty());
    // The tag is read by position and not by name, here and in the other scenario tests, so they
    // all depend on this order.
    ASSERT_EQ(b.children[0].key, "tag") << "tag HAS to be first in country";
    const std::string& tag = b.children[0].value;
    EXPECT_TRUE(tags.insert(tag).second) << tag << " twice";
    EXPECT_TRUE(HasText(tag)) << tag;
    EXPECT_EQ(b.Find("technology"), nullptr);
    if (const Statement* owned = b.Find("ownedprovinces"))
      for (const std::string& item : owned->items) {
        int id = DataTextToInt(item.c_str());
        ASSERT_TRUE(id >= 1 && id <= kProvinces) << item;
        // The owner map is shared by all countries, so emplace fails when an earlier country
        // already holds the province, and also when one list names it twice.
        EXPECT_TRUE(owner.emplace(id, tag).second) << "province " << id << " owned twice";
      }
    if (const Statement* d = b.Find("diplomacy"))
      for (const Statement& r : d->children) {
        EXPECT_EQ(r.key, "relation");
        ASSERT_FALSE(r.children.empty());
        EXPECT_EQ(r.children[0].key, "tag") << "a value before the tag is reset";
      }
    for (const Statement& u : b.children) {
      if (u.key != "landunit" && u.key != "navalunit") continue;
      const Statement* id = u.Find("id");
      ASSERT_NE(id, nullptr);
      ASSERT_TRUE(id->IsBlock());
      EXPECT_EQ(IntValue(id->Find("type")), 4712);
      int number = IntValue(id->Find("id"));
      // Land and naval units of all countries share one set, so an army and a fleet may not carry
      // the same number either.
      EXPECT_TRUE(unitIds.insert(number).second) << "unit id " << number << " twice";
      highestUnit = std::max(highestUnit, number);
      int location = IntValue(u.Find("location"));
      ASSERT_TRUE(location >= 1 && location <= kProvinces);
      if (u.key == "navalunit") {
        // Lakes are not land but must be excluded separately: no route leads into or out of one.
        EXPECT_TRUE(!m.IsLand(location) && !m.IsLake(location)) << "fleet on land";
      } else {
        EXPECT_TRUE(m.IsLand(location)) << "army at sea";
      }
      EXPECT_EQ(u.Find("development")->value, "no");
    }
  }
  EXPECT_EQ(tags.size(), 65u);
  EXPECT_TRUE(tags.count("REB"));
  // Works in both directions: a land province without an owner fails, and so does a sea or a lake
  // that has one.
  for (int id = 1; id <= kProvinces; ++id)
    EXPECT_EQ(owner.count(id) == 1, m.IsLand(id)) << "province " << id;
  EXPECT_FALSE(unitIds.empty());
  // The header's number may not lie below any unit's, so a number above it belongs to no unit of
  // the scenario.
  EXPECT_GE(headerId, highestUnit);
}

// What a computer player needs of its first province (its capital) to raise an army and to
// build from the start: a whole tax income (tax and a town), farm and market (spears and
// swords), a treasury above a building's price; grain comes every month from 0.
TEST_P(ScenarioContent, EveryCapitalCanRaiseArmiesAndBuild) {
  ASSERT_TRUE(MapLoaded());
  const MapContent& m = Map();
  ScenarioRead read = ReadScenario(GetParam());
  ASSERT_EQ(read.error, "");
  // The pointers lead into read.blocks, which has to stay unchanged for the rest of the test.
  std::map<int, const Statement*> buildings;
  for (const Statement& b : read.blocks) {
    if (b.key == "province" && !b.children.empty()) buildings[IntValue(&b.children[0])] = &b;
  }
  int countries = 0;
  for (const Statement& b : read.blocks) {
    if (b.key != "country") continue;
    const Statement* owned = b.Find("ownedprovinces");
    // A country without provinces, which the rebels may be, has no capital to judge and is not
    // counted.
    if (!owned || owned->items.empty()) continue;
    ++countries;
    const std::string& tag = b.children[0].value;
    // The first number in the list of owned provinces is the capital, so the order of that list
    // carries meaning in the scenario files.
    const int capital = DataTextToInt(owned->items[0].c_str());
    ASSERT_TRUE(m.provinces.count(capital)) << tag;
    EXPECT_GE(IntValue(m.provinces.at(capital)->Find("tax")), 1) << tag << " " << capital;
    ASSERT_TRUE(buildings.count(capital)) << tag << " " << capital;
    // A building that is left out gives -999999 and fails just like level 0.
    for (const char* kind : {"city", "farm", "market"}) {
      EXPECT_GE(IntValue(buildings.at(capital)->Find(kind)), 1) << tag << " " << capital << " " << kind;
    }
    const Statement* treasury = b.Find("treasury");
    ASSERT_NE(treasury, nullptr) << tag;
    // Read as a decimal number. A value that is no number gives 0.0 and is refused.
    EXPECT_GE(std::atof(treasury->value.c_str()), 60.0) << tag;
    if (const Statement* grain = b.Find("grain")) {
      EXPECT_EQ(std::atof(grain->value.c_str()), 0.0) << tag;
    }
  }
  // Makes sure that the loop really examined countries and did not pass because most of them were
  // skipped.
  EXPECT_GE(countries, 60);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, ScenarioContent,
                         ::testing::Values("scenarios\\test.kvg", "scenarios\\nykoping.kvg"));

// What the computer players' diplomats rely on: at least two great powers among ids 1 to 6,
// one of them not the largest by provinces (the largest looks for no war), and each one's
// first traditional enemy there, owning land and not its ally.
class ScenarioPowers : public ::testing::TestWithParam<const char*> {};

TEST_P(ScenarioPowers, GreatPowersHaveTheirTraditionalEnemies) {
  ScenarioRead read = ReadScenario(GetParam());
  ASSERT_EQ(read.error, "");
  // The few facts needed of each country, filed by the id that belongs to its tag. Allies are kept
  // as ids as well, so they can be compared with the table of enemies.
  struct Country {
    bool major = false;
    int provinces = 0;
    std::set<int> allies;
  };
  std::map<int, Country> countries;
  for (const Statement& b : read.blocks) {
    if (b.key != "country" || b.children.empty()) continue;
    const int id = GetCountryIdByTag(b.children[0].value.c_str());
    ASSERT_GT(id, 0) << b.children[0].value;
    Country& country = countries[id];
    country.major = b.Find("major") && b.Find("major")->value == "yes";
    if (const Statement* owned = b.Find("ownedprovinces")) {
      country.provinces = static_cast<int>(owned->items.size());
    }
    if (const Statement* d = b.Find("diplomacy")) {
      for (const Statement& r : d->children) {
        const Statement* alliance = r.Find("alliance");
        if (alliance && alliance->value == "yes" && !r.children.empty()) {
          // The partner is the first child of the relation, which the country test requires to be
          // the tag.
          country.allies.insert(GetCountryIdByTag(r.children[0].value.c_str()));
        }
      }
    }
  }
  std::vector<int> majors;
  // Only ids covered by the table of traditional enemies are considered. A country marked major
  // with a higher id is not counted.
  for (int id = 1; id <= kTraditionalEnemyPowers; ++id) {
    if (countries.count(id) && countries[id].major) majors.push_back(id);
  }
  ASSERT_GE(majors.size(), 2u);
  bool oneNotLargest = false;
  for (int id : majors) {
    for (int other : majors) {
      // Another great power with at least as many provinces is enough, so a tie counts: 7 against
      // 7 sets the flag.
      oneNotLargest = oneNotLargest || (other != id && countries[other].provinces >= countries[id].provinces);
    }
    // The table begins with id 1, hence the - 1, and column 0 is the first enemy. That enemy may
    // be any country of the scenario, not only a great power.
    const int enemy = kTraditionalEnemies[static_cast<std::size_t>(id - 1)][0];
    ASSERT_TRUE(countries.count(enemy)) << "the enemy " << enemy << " of " << id;
    EXPECT_GT(countries[enemy].provinces, 0) << "the enemy " << enemy << " of " << id;
    // Both directions are asked because an alliance may be written in the block of only one
    // partner.
    EXPECT_FALSE(countries[id].allies.count(enemy)) << id << " allied with " << enemy;
    EXPECT_FALSE(countries[enemy].allies.count(id)) << enemy << " allied with " << id;
  }
  EXPECT_TRUE(oneNotLargest);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, ScenarioPowers,
                         ::testing::Values("scenarios\\test.kvg", "scenarios\\nykoping.kvg"));

// ---- db\event.txt ---------------------------------------------------------------------

TEST(WorldContent, EventsUseEveryCommandAndHaveTheirTexts) {
  ASSERT_TRUE(MapLoaded());
  ASSERT_TRUE(TextsLoaded());
  const MapContent& m = Map();
  Statement file;
  std::string error;
  ASSERT_TRUE(content_check::ReadDataFile("db\\event.txt", &file, &error)) << error;
  // Gives each command name its number. The checks below work with the numbers, so an entry added
  // here needs an event that uses it, or the comparison of the counts fails.
  const std::map<std::string, int> commands = {
      {"changelevel", 0}, {"silver", 1},    {"honor", 2},      {"loyalty", 3},
      {"relation", 4},    {"diplomacy", 5}, {"recruit", 6},    {"recruitpool", 7},
      {"troopprice", 8},  {"troop", 9},     {"garrison", 10},  {"durability", 11},
      {"build", 12},      {"ship", 13},     {"shipprice", 14}, {"trade", 15},
      {"grain", 16},      {"tax", 17},      {"trigger", 18},   {"revolt", 19},
      {"block", 20}};
  // The earliest start of the scenarios: dated events must lie after it.
  const int firstStart = (1305 * 12 + 0) * 30 + 0;
  // triggered collects the targets of trigger commands. They are judged after the loop, since an
  // event may trigger one that stands later in the file.
  std::set<int> used, ids, triggered;
  std::map<int, bool> followUp;  // neither dated nor random
  int randoms = 0;
  for (const Statement& e : file.children) {
    ASSERT_EQ(e.key, "event");
    ASSERT_TRUE(e.IsBlock());
    int id = IntValue(e.Find("id"));
    ASSERT_GT(id, 0);
    EXPECT_TRUE(ids.insert(id).second) << "event " << id << " twice";
    bool random = e.Find("random") && e.Find("random")->value == "yes";
    randoms += random;
    const Statement* date = e.Find("date");
    if (date) {
      // A date that cannot be read gives a negative number and fails here too.
      EXPECT_GT(DateKey(date), firstStart) << "event " << id;
    }
    followUp[id] = !random && !date;
    if (const Statement* c = e.Find("country")) {
      EXPECT_TRUE(HasText(c->value)) << c->value;
    }
    EXPECT_TRUE(HasText("EVENTNAME" + std::to_string(id))) << id;
    EXPECT_TRUE(HasText("EVENTDESC" + std::to_string(id))) << id;
    int actions = 0;
    for (const Statement& s : e.children) {
      static const std::set<std::string> keys = {"id", "country", "date", "style", "random"};
      if (keys.count(s.key)) continue;
      // Whatever is not one of the plain keys must be "action_" and exactly one more character,
      // eight in all. That length makes the s.key[7] below valid.
      ASSERT_TRUE(s.key.size() == 8 && s.key.rfind("action_", 0) == 0) << s.key;
      ++actions;
      // The text key uses the upper-case letter: action_b of event 12 asks for EVENTACT12B.
      std::string letter(1, static_cast<char>(std::toupper(s.key[7])));
      EXPECT_TRUE(HasText("EVENTACT" + std::to_string(id) + letter)) << id << letter;
      EXPECT_FALSE(s.children.empty());
      for (const Statement& c : s.children) {
        ASSERT_EQ(c.key, "command");
        const Statement* type = c.Find("type");
        ASSERT_NE(type, nullptr);
        ASSERT_TRUE(commands.count(type->value)) << type->value;
        int t = commands.at(type->value);
        used.insert(t);
        const Statement* which = c.Find("which");
        // A command without a target counts as 0, which the province check accepts, but a trigger
        // without one fails later because no event has the id 0.
        int target = which ? IntValue(which) : 0;
        // The commands trade, grain, tax, revolt and block, whose target is a province. The values
        // 0 and -1 name no particular one; any other has to be land. The test for at least 1 comes
        // before IsLand, which throws for an id without a block.
        if (t == 15 || t == 16 || t == 17 || t == 19 || t == 20) {
          EXPECT_TRUE(target == 0 || target == -1 || (target >= 1 && m.IsLand(target)))
              << "event " << id << " names no land province";
        }
        if (t == 18) triggered.insert(target);
      }
    }
    EXPECT_GE(actions, 1) << id;
  }
  // The set holds only numbers taken from the table, so equal sizes mean that all 21 commands
  // occur.
  EXPECT_EQ(used.size(), commands.size()) << "every command type is used";
  EXPECT_GT(randoms, 0);
  EXPECT_LT(randoms, 256);
  // A triggered event must exist and must have neither a date nor the random mark; otherwise it
  // could also occur without its trigger.
  for (int t : triggered) {
    ASSERT_TRUE(followUp.count(t)) << "trigger of a missing event " << t;
    EXPECT_TRUE(followUp[t]) << "triggered event " << t << " also fires by itself";
  }
  // Event 115 takes a personal name as the title's %s.
  ASSERT_TRUE(ids.count(115));
  // The format test would accept this title without a conversion as well, so the %s is demanded
  // here.
  EXPECT_NE(std::string(GetText("EVENTNAME115")).find("%s"), std::string::npos);
}

// ---- the other databases --------------------------------------------------------------

TEST(WorldContent, RevoltRecordsAndPreferencesRead) {
  Statement revolt;
  std::string error;
  ASSERT_TRUE(content_check::ReadDataFile("db\\revolt.txt", &revolt, &error)) << error;
  ASSERT_TRUE(TextsLoaded());
  std::set<std::string> tags;
  for (const Statement& r : revolt.children) {
    ASSERT_TRUE(r.IsBlock());
    EXPECT_TRUE(HasText(r.key)) << r.key;
    EXPECT_TRUE(tags.insert(r.key).second);
    for (const Statement& s : r.children) {
      static const std::set<std::string> keys = {"date",  "expirydate", "capital",
                                                 "group", "minimum",    "extra"};
      EXPECT_TRUE(keys.count(s.key)) << s.key;
      if (s.key == "group") {
        EXPECT_TRUE(s.value == "latin" || s.value == "orthodox" || s.value == "muslim" ||
                    s.value == "exotic");
      }
      if (s.key == "date" || s.key == "expirydate") {
        // Only the form of the date is checked; -1 marks one that cannot be read.
        EXPECT_GE(DateKey(&s), 0);
      }
    }
  }
  // One fewer than the 65 tags of a scenario. Duplicates are refused above, so 64 different
  // countries have a record.
  EXPECT_EQ(tags.size(), 64u);

  Statement ai;
  ASSERT_TRUE(content_check::ReadDataFile("ai\\default.ai", &ai, &error)) << error;
  const std::set<std::string> keys = {"tradingpost", "neighbour", "enemies", "expansion",
                                      "traders",     "monopoly",  "war",     "area"};
  // The same spellings as the areas in province.txt, with their mix of upper and lower case. The
  // comparison is exact, so "Livonia" would be refused.
  const std::set<std::string> regions = {"Finland", "Sweden", "Norway",   "Denmark", "hansan",
                                         "livonia", "Baltic", "Atlantic", "Lake"};
  for (const Statement& s : ai.children) {
    EXPECT_TRUE(keys.count(s.key)) << s.key;
    for (const std::string& r : s.items) EXPECT_TRUE(regions.count(r)) << r;
  }
}

TEST(WorldContent, NameListsHoldOneNameALine) {
  for (const char* path : {"db\\svenskar.csv", "db\\danskar.csv", "db\\norskar.csv"}) {
    std::vector<std::uint8_t> raw = ReadBytes(path);
    std::string text(raw.begin(), raw.end());
    ASSERT_FALSE(text.empty()) << path;
    // Each name is a whole line, so semicolons, carriage returns and empty lines are refused in
    // the raw text. The game's own line count is then asked for at least 20.
    EXPECT_EQ(text.back(), '\n') << "a last line without a line feed is not read";
    EXPECT_EQ(text.find(';'), std::string::npos);
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_EQ(text.find("\n\n"), std::string::npos);
    CCsvFile csv(path);
    EXPECT_GE(csv.CountLines(), 20) << path;
  }
}

}  // namespace
