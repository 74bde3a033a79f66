// The map start-up on the generated data folder: every table loads without a report, the
// province lookup of both zoom levels gives back the generator's province raster, and the
// path finder finds the cheapest route between every two provinces.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <queue>
#include <string>
#include <utility>
#include <vector>

#include "core/receivers.h"
#include "platform/paths.h"
#include "tests/support/read_file.h"
#include "tests/support/test_support.h"
#include "world/map/map_tables.h"
#include "world/map/path_finder.h"
#include "world/map/province.h"
#include "world/session/world_start.h"

namespace {

constexpr int kGrid = kWorldSize / 2;  // one raster value per 2 x 2 world pixels

std::vector<std::uint8_t> ReadBytes(const std::string& windowsPath) {
  return testing_support::ReadFileBytes(platform::ResolveDataPath(windowsPath));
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
    testing_support::ClearBoxes();
    StartWorld();
    InitProvinces();
  }
  void TearDown() override {
    StopWorld();
    receivers::ResetHooks();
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

// Dijkstra over the finder's own passage rule and step costs, without an estimate: the cost
// of the cheapest route, or a negative value when there is none.
double CheapestCost(CPathFinder& finder, int start, int goal) {
  std::array<double, kProvinceRecordCount> best;
  best.fill(std::numeric_limits<double>::infinity());
  using Entry = std::pair<double, int>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
  best[start] = 0.0;
  open.push({0.0, start});
  CProvince* target = GetProvince(goal);
  while (!open.empty()) {
    const auto [cost, id] = open.top();
    open.pop();
    if (cost > best[id]) continue;
    if (id == goal) return cost;
    CProvince* current = GetProvince(id);
    for (const CNeighbourEntry& entry : current->neighbours) {
      CProvince* next = GetProvince(entry.province);
      if (!next || !finder.CanEnter(nullptr, target, current, next, entry)) continue;
      const double reached = cost + finder.Cost(nullptr, current, next, entry);
      if (reached < best[entry.province]) {
        best[entry.province] = reached;
        open.push({reached, entry.province});
      }
    }
  }
  return -1.0;
}

// The cost of the finder's route from the start, step by step; negative when a step is not
// one the finder may take.
double RouteCost(CPathFinder& finder, int start, int goal) {
  double cost = 0.0;
  CProvince* current = GetProvince(start);
  for (CProvince* next : finder.Path()) {
    const CNeighbourEntry* step = nullptr;
    for (const CNeighbourEntry& entry : current->neighbours) {
      if (entry.province == next->Number()) step = &entry;
    }
    if (!step || !finder.CanEnter(nullptr, GetProvince(goal), current, next, *step)) return -1.0;
    cost += finder.Cost(nullptr, current, next, *step);
    current = next;
  }
  return current->Number() == goal ? cost : -1.0;
}

TEST_F(GeneratedMapTest, FindPathFindsTheCheapestRouteBetweenEveryPair) {
  // The estimate is derived from this map, lower than the standard factors.
  const PathEstimateFactors factors = GetPathEstimateFactors();
  EXPECT_GT(factors.land, 0.0f);
  EXPECT_LT(factors.land, 0.012f);
  EXPECT_GT(factors.sea, 0.0f);
  EXPECT_LE(factors.sea, 0.002f);

  CLandPathFinder land;
  CSeaPathFinder sea;
  struct Case {
    const char* what;
    CPathFinder* finder;
    bool land;
    int leastPairs;  // reachable pairs on the generated map
  } cases[] = {{"armies", &land, true, 10000}, {"fleets", &sea, false, 500}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int reachable = 0;
    int wrong = 0;
    for (int start = kFirstMapProvince; start <= kLastMapProvince; ++start) {
      if (GetProvince(start)->IsLand() != c.land) continue;
      for (int goal = kFirstMapProvince; goal <= kLastMapProvince; ++goal) {
        if (goal == start || GetProvince(goal)->IsLand() != c.land) continue;
        const double cheapest = CheapestCost(*c.finder, start, goal);
        const bool found = c.finder->FindPath(nullptr, start, goal);
        const double route = found ? RouteCost(*c.finder, start, goal) : -1.0;
        reachable += cheapest >= 0.0 ? 1 : 0;
        if (found != (cheapest >= 0.0) ||
            (found && !(std::abs(route - cheapest) <= 1e-4 * std::max(1.0, cheapest)))) {
          if (++wrong <= 5) {
            ADD_FAILURE() << start << " to " << goal << ": route " << route << ", cheapest "
                          << cheapest;
          }
        }
      }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GE(reachable, c.leastPairs);
  }
}

// A finder of a class of its own searches over the records with its virtual rules; the plain
// and the computer players' army and fleet finders search over the map's table.
template <class Finder>
class OverTheRecords final : public Finder {};

std::vector<int> PathIds(const CPathFinder& finder) {
  std::vector<int> ids;
  for (const CProvince* p : finder.Path()) ids.push_back(p->Number());
  return ids;
}

TEST_F(GeneratedMapTest, TheMapTableRoutesAsTheRecordsDo) {
  ASSERT_TRUE(IsPathMapLoaded());
  CLandPathFinder land;
  OverTheRecords<CLandPathFinder> landRecords;
  CSeaPathFinder sea;
  OverTheRecords<CSeaPathFinder> seaRecords;
  CAIArmyPathFinder army;
  OverTheRecords<CAIArmyPathFinder> armyRecords;
  CAIFleetPathFinder fleet;
  OverTheRecords<CAIFleetPathFinder> fleetRecords;
  struct Case {
    const char* what;
    CPathFinder* table;
    CPathFinder* records;
    int leastFound;
  } cases[] = {{"armies", &land, &landRecords, 10000},
               {"fleets", &sea, &seaRecords, 500},
               {"computer armies", &army, &armyRecords, 10000},
               {"computer fleets", &fleet, &fleetRecords, 500}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int found = 0;
    int differ = 0;
    // Every pair, land and sea alike: armies may end at a shore.
    for (int start = kFirstMapProvince; start <= kLastMapProvince; ++start) {
      for (int goal = kFirstMapProvince; goal <= kLastMapProvince; ++goal) {
        const bool a = c.table->FindPath(nullptr, start, goal);
        const bool b = c.records->FindPath(nullptr, start, goal);
        found += a ? 1 : 0;
        if (a != b || PathIds(*c.table) != PathIds(*c.records)) {
          if (++differ <= 5) ADD_FAILURE() << start << " to " << goal;
        }
      }
    }
    EXPECT_EQ(differ, 0);
    EXPECT_GE(found, c.leastFound);
  }
  EXPECT_TRUE(g_PathHeap.IsEmpty());
  for (int id = 0; id < kProvinceRecordCount; ++id) {
    EXPECT_EQ(GetProvince(id)->pathEstimate, 0.0f) << id;
  }
}

}  // namespace
