// Entries of the fuzz targets over the game world's readers: the curly-brace data files
// through the top-level reader (province definitions, scenario headers and plain blocks),
// the lightmap tile code, and the bounding-box and adjacency tables. Each writes its input
// to a data file of the working folder (a scratch folder) where a file is read.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/keywords.h"
#include "core/parse_context.h"
#include "tests/fuzz/fuzz_support.h"
#include "world/session/block_reading.h"
#include "world/map/lightmap_codec.h"
#include "world/map/map_tables.h"
#include "world/map/path_finder.h"
#include "world/map/province.h"
#include "world/session/scenario_info.h"

namespace fuzz {

// A block of a key without a reader of its own: statements, nested blocks and integer
// lists by turns, the way the world's readers walk theirs.
inline int WalkBlock(CParseContext& context, int depth) {
  for (int n = 0;; ++n) {
    const int read = context.ReadStatement();
    if (read == 0) {
      context.Tokenizer()->Next();
      return 0;
    }
    if (read == -1) return -1;
    if (read == -2) {
      context.ReportError("Missing equals sign");
      continue;
    }
    if (!context.value.Is(kTokenLeftCurly)) continue;
    int inner = 0;
    if (depth >= 6) {
      inner = SkipBlock(context);
    } else if (n % 2 == 1) {
      CList<int> list;
      inner = context.ReadIntList(list);
    } else {
      inner = WalkBlock(context, depth + 1);
    }
    if (inner == -1) return -1;
  }
}

inline int ReadPlainBlock(CParseContext& context) { return WalkBlock(context, 0) == 0 ? 0 : -2; }

// The keywords, the province records and the top-level readers.
inline void PrepareDataFileReaders() {
  RegisterKeywords();
  CreateProvinceRecords();
  TopLevelReaders readers;
  readers.province = ReadProvinceDefinition;
  readers.header = ReadScenarioHeader;
  readers.country = ReadPlainBlock;
  readers.globaldata = ReadPlainBlock;
  readers.interfaceBlock = ReadPlainBlock;
  readers.combat = ReadPlainBlock;
  SetTopLevelReaders(readers);
}

// A scenario or saved game through the top-level reader; the header and the province
// records are made afresh for the next input.
inline int RunDataFile(const std::uint8_t* data, std::size_t size) {
  WriteDataFile("scenarios\\fuzz.eug", data, size);
  {
    CParseContext context("scenarios\\fuzz.eug", "r");
    Expect(context.IsOpen());
    Expect(context.ReadFile() == 0);
  }
  FreeScenarioInfo();
  CreateProvinceRecords();
  return 0;
}

// Resolution of a tile's palette over a made-up map: every province borders the next
// ones, owners change every third id, odd ids are visible.
class FuzzLightmapProvinces : public LightmapProvinces {
 public:
  int Neighbour(int id, int slot) const override {
    const int n = id + slot + 1;
    return slot < 6 && n <= kLastMapProvince ? n : 0;
  }
  int OwnerKey(int id) const override { return id / 3; }
  bool IsVisible(int id) const override { return id % 2 == 1; }
};

// Byte 0: the tile grid (1 to 4 rows and columns) and the owner-border flag; the rest is
// the lightmap file. Every tile of the index is decoded and resolved.
inline int RunLightmap(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const int rows = 1 + (data[0] & 3);
  const int columns = 1 + ((data[0] >> 2) & 3);
  const bool ownerBorders = (data[0] & 16) != 0;
  LightmapLevel level;
  if (!ParseLightmapFile(data + 1, size - 1, rows, columns, &level)) return 0;
  Expect(level.offsets.size() == static_cast<std::size_t>(rows * columns));
  const FuzzLightmapProvinces provinces;
  unsigned sum = 0;
  for (const std::uint32_t offset : level.offsets) {
    LightmapTile tile;
    if (!DecodeLightmapTile(level.data.data(), level.data.size(), offset, &tile)) continue;
    Expect(tile.paletteSize >= 1 && tile.paletteSize <= kLightmapMaxPalette);
    for (int i = 0; i < kLightmapTilePixels; ++i) {
      Expect(tile.pixels[i] < tile.paletteSize);
      Expect(tile.light[i] < 64);
    }
    std::array<int, kLightmapMaxPalette> ids{};
    ResolveLightmapPalette(tile, ownerBorders, &provinces, &ids);
    for (int i = 0; i < tile.paletteSize; ++i) {
      Expect(ids[i] >= 0 && ids[i] < kProvinceRecordCount);
      sum += static_cast<unsigned>(ids[i]);
    }
  }
  g_readerSink = sum;
  return 0;
}

// The same bytes as the bounding boxes and as the adjacency table; afterwards every
// neighbour list names map provinces only and its land part lies within it. The province
// records must exist.
inline int RunMapTables(const std::uint8_t* data, std::size_t size) {
  WriteDataFile("map\\boundbox.tbl", data, size);
  WriteDataFile("map\\adjacent.tbl", data, size);
  LoadBoundingBoxes("map\\boundbox.tbl");
  LoadAdjacency("map\\adjacent.tbl");
  unsigned sum = 0;
  for (int id = 0; id <= kLastMapProvince; ++id) {
    const CProvince* province = GetProvince(id);
    Expect(province != nullptr);
    Expect(province->landNeighbourCount >= 0 &&
           province->landNeighbourCount <= province->NeighbourCount());
    for (int j = 0; j < province->NeighbourCount(); ++j) {
      Expect(IsMapProvinceId(province->NeighbourAt(j)));
      sum += static_cast<unsigned>(province->NeighbourAt(j));
    }
    sum += static_cast<unsigned>(province->box.left);
  }
  // The estimate's factors derived from the tables stay within the standard ones, and a
  // search over the lists ends at its goal by steps to neighbours, or finds nothing.
  const PathEstimateFactors factors = GetPathEstimateFactors();
  Expect(factors.land > 0.0f && factors.land <= 0.012f);
  Expect(factors.sea > 0.0f && factors.sea <= 0.002f);
  CLandPathFinder finder;
  for (int goal = kFirstMapProvince + 1; goal <= kLastMapProvince; ++goal) {
    if (!finder.FindPath(nullptr, kFirstMapProvince, goal)) continue;
    const CProvince* at = GetProvince(kFirstMapProvince);
    for (const CProvince* next : finder.Path()) {
      Expect(at->IsNeighbour(next->Number()));
      at = next;
    }
    Expect(at->Number() == goal);
    sum += static_cast<unsigned>(finder.Path().Count());
  }
  Expect(g_PathHeap.IsEmpty() && !IsPathSearchRunning());
  g_readerSink = sum;
  return 0;
}

}  // namespace fuzz
