// The A* search over small hand-made province graphs: the heap's order, ties between equal
// routes, a stale heap entry, the search fields after every search, and the rules of the
// land, sea and transport finders.
#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <limits>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/support/test_support.h"
#include "world/map/map_tables.h"
#include "world/map/path_finder.h"
#include "world/map/province.h"

namespace {

std::vector<int> Ids(const CPath& path) {
  std::vector<int> ids;
  for (CProvince* p : path) ids.push_back(p->Number());
  return ids;
}

// Province records joined by hand.
class PathGraphTest : public testing::Test {
 protected:
  void SetUp() override {
    savedTerrain_ = g_TerrainTypes;
    CreateProvinceRecords();
    for (CTerrainType& t : g_TerrainTypes) t.factor = 1.0;
  }
  void TearDown() override {
    DestroyProvinceRecords();
    g_TerrainTypes = savedTerrain_;
  }

  // The neighbour list of a province in order; kind 1 marks a crossing.
  static void Join(int id, std::initializer_list<std::pair<int, int>> entries) {
    CProvince& p = *GetProvince(id);
    p.SetNeighbourCount(static_cast<int>(entries.size()), static_cast<int>(entries.size()));
    int j = 0;
    for (auto [neighbour, kind] : entries) p.SetNeighbourEntry(j++, {neighbour, kind, 0});
  }
  static void Join(int id, std::initializer_list<int> neighbours) {
    CProvince& p = *GetProvince(id);
    p.SetNeighbourCount(static_cast<int>(neighbours.size()), static_cast<int>(neighbours.size()));
    int j = 0;
    for (int n : neighbours) p.SetNeighbourEntry(j++, {n, 0, 0});
  }
  static void Place(int id, int x, int y, int terrain = 0, int region = 1) {
    CProvince& p = *GetProvince(id);
    p.box = {x - 10, y - 10, x + 10, y + 10};
    p.terrain = terrain;
    p.region = region;
  }

  static void ExpectSearchStateClear() {
    EXPECT_EQ(g_PathHeap.Count(), 0);
    EXPECT_FALSE(IsPathSearchRunning());
    for (int id = 0; id < kProvinceRecordCount; ++id) {
      const CProvince& p = *GetProvince(id);
      EXPECT_EQ(p.pathPredecessor, nullptr) << id;
      EXPECT_EQ(p.pathCost, 0.0f) << id;
      EXPECT_EQ(p.pathEstimate, 0.0f) << id;
      EXPECT_EQ(p.inOpen, 0) << id;
      EXPECT_EQ(p.transportMark, 0) << id;
    }
  }

 private:
  std::array<CTerrainType, kTerrainTypeCount> savedTerrain_;
};

// Costs from a table, the same estimate everywhere, so that the order of the heap alone
// decides between routes.
class TableFinder : public CPathFinder {
 public:
  std::map<std::pair<int, int>, float> cost;
  std::vector<int> expanded;  // provinces whose neighbours were looked at, in order

  bool CanPass(CUnit*, const CProvince* start, const CProvince* goal) override {
    return start != goal;
  }
  bool CanEnter(CUnit*, const CProvince*, const CProvince* current, const CProvince* neighbour,
                const CNeighbourEntry&) override {
    if (expanded.empty() || expanded.back() != current->Number()) {
      expanded.push_back(current->Number());
    }
    return neighbour != current->pathPredecessor;
  }
  float Cost(CUnit*, const CProvince* current, const CProvince* neighbour,
             const CNeighbourEntry&) override {
    auto it = cost.find({current->Number(), neighbour->Number()});
    return it == cost.end() ? 1.0f : it->second;
  }
  float Heuristic(CUnit*, const CProvince*, const CProvince*) override { return 1.0f; }

  void SetCost(int a, int b, float c) {
    cost[{a, b}] = c;
    cost[{b, a}] = c;
  }
};

TEST_F(PathGraphTest, HeapOrdersByEstimateAndKeepsOlderEntriesAboveOnTies) {
  CPathHeap heap;
  const auto drain = [&heap] {
    std::vector<int> order;
    for (int id = heap.Pop(); id >= 0; id = heap.Pop()) order.push_back(id);
    return order;
  };
  // Equal estimates: a push never passes an equal parent; a pop moves the last entry down
  // past equal children (the left one unless the right is strictly smaller).
  for (int id = 1; id <= 4; ++id) ASSERT_TRUE(heap.Push(id, 1.0f));
  EXPECT_EQ(drain(), (std::vector<int>{1, 2, 4, 3}));

  const float estimates[] = {5, 3, 8, 1, 4, 4, 2};
  for (int i = 0; i < 7; ++i) heap.Push(i + 1, estimates[i]);
  EXPECT_EQ(drain(), (std::vector<int>{4, 7, 2, 5, 6, 1, 3}));

  // A lowered entry keeps its place until it is compared again: 4 sits under 2, and lowered
  // below everything it still comes out after 2.
  for (int id = 1; id <= 5; ++id) heap.Push(id, static_cast<float>(id));
  heap.SetKey(4, 0.1f);
  EXPECT_EQ(heap.At(1), 1);
  EXPECT_EQ(heap.At(4), 4);
  EXPECT_EQ(drain(), (std::vector<int>{1, 2, 4, 3, 5}));
  heap.SetKey(4, 0.0f);  // not in the heap: nothing
  EXPECT_TRUE(heap.IsEmpty());

  // A province is in the heap once; only ids of records; one entry per province that can be
  // on the map.
  EXPECT_TRUE(heap.Push(7, 1.0f));
  EXPECT_TRUE(heap.Contains(7));
  EXPECT_FALSE(heap.Push(7, 0.5f));
  EXPECT_FALSE(heap.Push(-1, 1.0f));
  EXPECT_FALSE(heap.Push(kProvinceRecordCount, 1.0f));
  heap.Clear();
  EXPECT_FALSE(heap.Contains(7));
  for (int id = 0; id < CPathHeap::kCapacity; ++id) ASSERT_TRUE(heap.Push(id, 2.0f));
  EXPECT_FALSE(heap.Push(139, 1.0f));
  EXPECT_EQ(heap.Count(), CPathHeap::kCapacity);
  heap.Clear();
  EXPECT_TRUE(heap.IsEmpty());
  EXPECT_FALSE(heap.Contains(0));
  EXPECT_EQ(heap.Pop(), -1);
}

TEST_F(PathGraphTest, EqualRoutesGoByNeighbourOrder) {
  // 1 -> 2 -> 4 and 1 -> 3 -> 4 cost the same; the province pushed first comes out first.
  Join(2, {1, 4});
  Join(3, {1, 4});
  Join(4, {2, 3});
  for (auto [first, second, expected] : {std::tuple{2, 3, 2}, std::tuple{3, 2, 3}}) {
    Join(1, {first, second});
    TableFinder finder;
    EXPECT_TRUE(finder.FindPath(nullptr, 1, 4));
    EXPECT_EQ(Ids(finder.Path()), (std::vector<int>{expected, 4}));
    ExpectSearchStateClear();
  }
}

TEST_F(PathGraphTest, StaleHeapEntryKeepsItsPlace) {
  // Province 3 enters the heap under 4; its cost then falls through 2, but it keeps its
  // place, so 4 comes out first and the search ends on the direct road (cost 5) although
  // 1 -> 2 -> 3 -> 4 costs 3.
  Join(1, {4, 3, 2});
  Join(2, {1, 3});
  Join(3, {4, 1, 2});
  Join(4, {1, 3});
  TableFinder finder;
  finder.SetCost(1, 4, 5);
  finder.SetCost(1, 3, 6);
  finder.SetCost(1, 2, 1);
  finder.SetCost(2, 3, 1);
  finder.SetCost(3, 4, 1);
  EXPECT_TRUE(finder.FindPath(nullptr, 1, 4));
  EXPECT_EQ(Ids(finder.Path()), std::vector<int>{4});
  EXPECT_EQ(finder.expanded, (std::vector<int>{1, 2}));
  ExpectSearchStateClear();

  // Once 3 is compared again its new estimate counts: with 4 dearer it comes out first.
  TableFinder second;
  second.cost = finder.cost;
  second.SetCost(1, 4, 7);
  EXPECT_TRUE(second.FindPath(nullptr, 1, 4));
  EXPECT_EQ(Ids(second.Path()), (std::vector<int>{2, 3, 4}));
  ExpectSearchStateClear();
}

TEST_F(PathGraphTest, NoRouteLeavesNothingBehind) {
  Join(1, {2});
  Join(2, {1, 3});
  Join(3, {2});
  Join(5, {6});
  Join(6, {5});
  TableFinder finder;
  finder.Path().Append(GetProvince(9));  // an earlier result is emptied
  EXPECT_FALSE(finder.FindPath(nullptr, 1, 5));
  EXPECT_TRUE(finder.Path().IsEmpty());
  ExpectSearchStateClear();

  EXPECT_FALSE(finder.FindPath(nullptr, 2, 2));  // CanPass refuses
  EXPECT_FALSE(finder.FindPath(nullptr, GetProvince(1), nullptr));
  ExpectSearchStateClear();
}

// A finder whose estimate finds a search already running when asked.
class NestingFinder : public TableFinder {
 public:
  bool nestedResult = true;
  float Heuristic(CUnit*, const CProvince*, const CProvince*) override {
    TableFinder inner;
    nestedResult = inner.FindPath(nullptr, 2, 3);
    return 1.0f;
  }
};

TEST_F(PathGraphTest, SearchesDoNotNest) {
  Join(1, {2});
  Join(2, {1, 3});
  Join(3, {2});
  NestingFinder finder;
  EXPECT_TRUE(finder.FindPath(nullptr, 1, 3));
  EXPECT_FALSE(finder.nestedResult);
  EXPECT_EQ(Ids(finder.Path()), (std::vector<int>{2, 3}));
  ExpectSearchStateClear();
}

TEST_F(PathGraphTest, StartWithoutEstimateGetsNoPredecessor) {
  // Every centre in one place: every estimate is 0, so the start is not "touched" by its
  // estimate. The road 2 -> 3 -> 5 -> 2 must not make the start a step of its own path.
  for (int id = 1; id <= 5; ++id) Place(id, 100, 100);
  Join(2, {3, 1});
  Join(3, {2, 5});
  Join(5, {3, 2});
  Join(1, {2, 4});
  Join(4, {1});
  CLandPathFinder finder;
  EXPECT_TRUE(finder.FindPath(nullptr, 2, 4));
  EXPECT_EQ(Ids(finder.Path()), (std::vector<int>{1, 4}));
  ExpectSearchStateClear();
}

TEST_F(PathGraphTest, DistanceEstimateAcrossTheWrap) {
  Place(1, 100, 1000);        // land
  Place(2, 5532, 1000);       // 200 pixels west across the wrap
  Place(3, 100, 1300, 5, 7);  // sea, 300 pixels south
  Place(4, 2916, 1000);       // 2816 to the east: no wrap
  EXPECT_FLOAT_EQ(PathDistanceEstimate(GetProvince(1), GetProvince(2)), 200 * 0.012f);
  EXPECT_FLOAT_EQ(PathDistanceEstimate(GetProvince(2), GetProvince(1)), 200 * 0.012f);
  EXPECT_FLOAT_EQ(PathDistanceEstimate(GetProvince(3), GetProvince(1)), 300 * 0.002f);
  EXPECT_FLOAT_EQ(PathDistanceEstimate(GetProvince(1), GetProvince(4)), 2816 * 0.012f);
}

TEST_F(PathGraphTest, EstimateFactorsComeFromTheCheapestStep) {
  // Two provinces joined both ways; the factor of their kind becomes the step's terrain cost
  // over the distance of their centres when that is below the standard factor.
  struct Case {
    const char* what;
    int x1, x2;  // the centres, both on one row
    int terrain;
    int kind;  // 1: a marked crossing
    double land, sea;
  } cases[] = {
      {"100 pixels of land", 1000, 1100, 0, 0, 1.0 / 100, 0.002},
      {"a crossing", 1000, 1200, 0, 1, 1.5 / 200, 0.002},
      {"across the wrap", 50, 5582, 0, 0, 1.0 / 100, 0.002},
      {"one centre", 1000, 1000, 0, 0, 0.012, 0.002},
      {"cheap enough", 1000, 1010, 0, 0, 0.012, 0.002},
      {"600 pixels of sea", 1000, 1600, kTerrainSea, 0, 0.012, 1.0 / 600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CreateProvinceRecords();
    EXPECT_FLOAT_EQ(GetPathEstimateFactors().land, 0.012f);
    Place(1, c.x1, 1000, c.terrain);
    Place(2, c.x2, 1000, c.terrain);
    Join(1, {{2, c.kind}});
    Join(2, {{1, c.kind}});
    UpdatePathMap();
    const PathEstimateFactors factors = GetPathEstimateFactors();
    EXPECT_NEAR(factors.land, c.land, c.land * 1e-4);
    EXPECT_NEAR(factors.sea, c.sea, c.sea * 1e-4);
    // Never above the step's cost, and the estimate uses it.
    EXPECT_LE(PathDistanceEstimate(GetProvince(1), GetProvince(2)),
              PathTerrainCost(GetProvince(2), {2, c.kind, 0}));
  }
}

TEST_F(PathGraphTest, TerrainCostTable) {
  g_TerrainTypes[1].factor = 1.5;
  g_TerrainTypes[2].factor = 0.0;  // no factor: 1.0
  g_TerrainTypes[3].factor = 0.000001;
  struct Case {
    int terrain;
    int kind;
    float cost;
  } cases[] = {{0, 0, 1.0f}, {1, 0, 1.5f}, {1, 1, 2.0f}, {2, 0, 1.0f},
               {3, 0, 1.0f}, {3, 1, 1.5f}, {0, 2, 1.0f}};
  for (const Case& c : cases) {
    GetProvince(5)->terrain = c.terrain;
    EXPECT_FLOAT_EQ(PathTerrainCost(GetProvince(5), {5, c.kind, 0}), c.cost)
        << c.terrain << " " << c.kind;
  }
}

// A coast: land 1 - 2 - 3 in a row, sea 11 - 12 - 13 beside them (12 open sea), and
// land 4 that only the sea reaches.
class CoastTest : public PathGraphTest {
 protected:
  void SetUp() override {
    PathGraphTest::SetUp();
    Place(1, 1000, 1000);
    Place(2, 1200, 1000);
    Place(3, 1400, 1000);
    Place(4, 1400, 1400);
    Place(11, 1000, 1200, kTerrainSea, kRegionBaltic);
    Place(12, 1200, 1200, kTerrainSea, kRegionBaltic);
    Place(13, 1400, 1200, kTerrainSea, kRegionBaltic);
    Place(14, 1600, 1200, kTerrainSea, 9);  // a lake
    Join(1, {2, 11});
    Join(2, {1, 3, 12});
    Join(3, {2, 13, 14});
    Join(4, {13});
    Join(11, {1, 12});
    Join(12, {11, 13});  // no land neighbour: open sea
    Join(13, {12, 3, 4, 14});
    Join(14, {3, 13});
  }
};

// The army and fleet finders search over the records until the map's table is made, and
// over the table from then on: the same routes either way.
TEST_F(CoastTest, ArmiesStayAshoreAndMayEndAtTheShore) {
  for (bool table : {false, true}) {
    SCOPED_TRACE(table ? "over the table" : "over the records");
    if (table) UpdatePathMap();
    EXPECT_EQ(IsPathMapLoaded(), table);
    CLandPathFinder plain;
    CAIArmyPathFinder computer;
    for (CLandPathFinder* land : {&plain, static_cast<CLandPathFinder*>(&computer)}) {
      EXPECT_TRUE(land->FindPath(nullptr, 1, 3));
      EXPECT_EQ(Ids(land->Path()), (std::vector<int>{2, 3}));
      EXPECT_TRUE(land->FindPath(nullptr, 1, 13));  // boards at the shore
      EXPECT_EQ(Ids(land->Path()), (std::vector<int>{2, 3, 13}));
      EXPECT_FALSE(land->FindPath(nullptr, 1, 4));   // only over the sea
      EXPECT_FALSE(land->FindPath(nullptr, 1, 12));  // open sea is no goal
      EXPECT_FALSE(land->FindPath(nullptr, 1, 1));
      EXPECT_FALSE(land->FindPath(nullptr, 0, 1));
      ExpectSearchStateClear();
    }
  }
}

TEST_F(CoastTest, FleetsStayAtSea) {
  for (bool table : {false, true}) {
    SCOPED_TRACE(table ? "over the table" : "over the records");
    GetProvince(3)->harbourValue = 0;
    if (table) UpdatePathMap();
    CSeaPathFinder sea;
    EXPECT_TRUE(sea.FindPath(nullptr, 11, 13));
    EXPECT_EQ(Ids(sea.Path()), (std::vector<int>{12, 13}));
    EXPECT_FALSE(sea.FindPath(nullptr, 11, 3));  // a harbour is never a fleet's goal
    GetProvince(3)->harbourValue = 13;
    if (table) UpdatePathMap();
    EXPECT_FALSE(sea.FindPath(nullptr, 11, 3));
    EXPECT_FALSE(sea.FindPath(nullptr, 3, 13));  // nor its start
    // Lakes are seas to a fleet.
    CAIFleetPathFinder fleet;
    EXPECT_TRUE(fleet.FindPath(nullptr, 11, 14));
    EXPECT_EQ(Ids(fleet.Path()), (std::vector<int>{12, 13, 14}));
    ExpectSearchStateClear();
  }
}

TEST_F(CoastTest, FleetsKeepToTheShore) {
  // A second way from 11 to 13 through 15, along the shore of 4: two steps of 1 against
  // the open sea's 2 and 1.
  Place(15, 1200, 1300, kTerrainSea, kRegionBaltic);
  Join(15, {11, 4, 13});
  Join(11, {1, 12, 15});
  Join(13, {12, 3, 4, 14, 15});
  for (bool table : {false, true}) {
    SCOPED_TRACE(table ? "over the table" : "over the records");
    if (table) UpdatePathMap();
    CSeaPathFinder plain;
    CAIFleetPathFinder computer;
    for (CSeaPathFinder* sea : {&plain, static_cast<CSeaPathFinder*>(&computer)}) {
      EXPECT_TRUE(sea->FindPath(nullptr, 11, 13));
      EXPECT_EQ(Ids(sea->Path()), (std::vector<int>{15, 13}));
    }
  }
  ExpectSearchStateClear();
}

TEST_F(CoastTest, TheTableFollowsEveryReadingOfTheLists) {
  UpdatePathMap();
  CLandPathFinder land;
  EXPECT_TRUE(land.FindPath(nullptr, 1, 3));
  // The terrains change (a province database read after the lists); a list file that cannot
  // be read keeps the lists, and the table is made again from them.
  GetProvince(2)->terrain = kTerrainSea;
  testing_support::ClearBoxes();
  LoadAdjacency("map\\no such table.tbl");
  testing_support::ClearBoxes();
  EXPECT_TRUE(IsPathMapLoaded());
  EXPECT_FALSE(land.FindPath(nullptr, 1, 3));  // 2 is sea now
  ExpectSearchStateClear();
}

// The table's search tells a province reached from one never reached by its stamp alone,
// which holds only while every step costs more than the mark of a touched province: a terrain
// table that breaks it (or gives no number) leaves the finders on the records.
TEST_F(CoastTest, TheTableNeedsCostsAboveTheTouchedMark) {
  for (double factor : {0.00005, std::numeric_limits<double>::quiet_NaN()}) {
    SCOPED_TRACE(factor);
    g_TerrainTypes[0].factor = factor;
    UpdatePathMap();
    EXPECT_FALSE(IsPathMapLoaded());
    CLandPathFinder land;
    EXPECT_TRUE(land.FindPath(nullptr, 1, 3));
    EXPECT_EQ(Ids(land.Path()), (std::vector<int>{2, 3}));
    ExpectSearchStateClear();
  }
  g_TerrainTypes[0].factor = 1.0;
  UpdatePathMap();
  EXPECT_TRUE(IsPathMapLoaded());
}

TEST_F(CoastTest, OnlyRecordsAreSearched) {
  CProvince stray(2);  // a province of the right number that is not the record
  CLandPathFinder land;
  EXPECT_FALSE(land.FindPath(nullptr, &stray, GetProvince(3)));
  EXPECT_FALSE(land.FindPath(nullptr, GetProvince(1), &stray));
  EXPECT_TRUE(land.FindPath(nullptr, GetProvince(1), GetProvince(3)));
  ExpectSearchStateClear();
}

TEST_F(CoastTest, RuleCosts) {
  CLandPathFinder land;
  CSeaPathFinder sea;
  g_TerrainTypes[1].factor = 1.5;
  GetProvince(2)->terrain = 1;
  const CNeighbourEntry plain{2, 0, 0};
  const CNeighbourEntry crossing{2, 1, 0};
  EXPECT_FLOAT_EQ(land.Cost(nullptr, GetProvince(1), GetProvince(2), plain), 1.5f);
  EXPECT_FLOAT_EQ(land.Cost(nullptr, GetProvince(1), GetProvince(2), crossing), 2.0f);
  // Open sea costs one more than waters along a shore.
  EXPECT_FLOAT_EQ(sea.Cost(nullptr, GetProvince(11), GetProvince(12), {12, 0, 0}), 2.0f);
  EXPECT_FLOAT_EQ(sea.Cost(nullptr, GetProvince(12), GetProvince(13), {13, 0, 0}), 1.0f);
  EXPECT_FLOAT_EQ(sea.Cost(nullptr, GetProvince(12), GetProvince(13), {13, 1, 0}), 1.5f);
}

TEST_F(CoastTest, TransportGoesOverSeaAndMarksWhatLiesBeyond) {
  CAITransportPathFinder transport;
  EXPECT_TRUE(transport.FindPath(nullptr, 1, 4));
  const std::vector<int> path = Ids(transport.Path());
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.back(), 4);
  for (int id : path) EXPECT_NE(id, 14) << "lakes are never crossed";
  EXPECT_FALSE(transport.FindPath(nullptr, 1, 13));  // the goal must be land
  ExpectSearchStateClear();

  // The mark: a sea province gets it, and so does whatever is reached from a marked one.
  CProvince& sea = *GetProvince(13);
  CProvince& land = *GetProvince(4);
  transport.OnParentSet(&sea);
  EXPECT_EQ(sea.transportMark, 1);
  land.pathPredecessor = &sea;
  transport.OnParentSet(&land);
  EXPECT_EQ(land.transportMark, 1);
  land.pathPredecessor = nullptr;
  // From marked land no way leads back onto the sea.
  EXPECT_FALSE(transport.CanEnter(nullptr, GetProvince(1), &land, &sea, {13, 0, 0}));
  land.transportMark = 0;
  EXPECT_TRUE(transport.CanEnter(nullptr, GetProvince(1), &land, &sea, {13, 0, 0}));
  sea.transportMark = 0;

  // Estimates: sea two thirds, unmarked friendly land a tenth, marked land unchanged.
  const float d13 = PathDistanceEstimate(&sea, GetProvince(1));
  const float d4 = PathDistanceEstimate(&land, GetProvince(1));
  EXPECT_FLOAT_EQ(transport.Heuristic(nullptr, &sea, GetProvince(1)), d13 * 0.6666667f);
  EXPECT_FLOAT_EQ(transport.Heuristic(nullptr, &land, GetProvince(1)), d4 * 0.1f);
  land.transportMark = 1;
  EXPECT_FLOAT_EQ(transport.Heuristic(nullptr, &land, GetProvince(1)), d4);
  land.transportMark = 0;
  EXPECT_FLOAT_EQ(transport.Cost(nullptr, &land, &sea, {13, 0, 0}), 0.6666667f);
}

}  // namespace
