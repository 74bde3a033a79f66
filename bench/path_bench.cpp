// Path search on the generated map: the land finder between random pairs of land provinces,
// against a plain breadth-first search over the same graph with the same passage rule in
// the same run; once without a unit, once for a real army of the generated scenario as the
// unit server plans its moves. Run in a generated data folder (build/game).
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <random>
#include <utility>
#include <vector>

#include "bench/bench_support.h"
#include "platform/paths.h"
#include "tests/simulate/simulate.h"
#include "world/country/country.h"
#include "world/map/map_tables.h"
#include "world/map/path_finder.h"
#include "world/map/province.h"
#include "world/units/unit.h"
#include "world/session/world_start.h"

namespace {

using Pair = std::pair<int, int>;

// 512 random pairs of different land provinces of the loaded map; with a unit, of those it
// may pass.
std::vector<Pair> LandPairs(CUnit* unit = nullptr) {
  std::vector<Pair> pairs;
  std::vector<int> land;
  for (int id = kFirstMapProvince; id <= kLastMapProvince; ++id) {
    if (GetProvince(id)->IsLand() && (!unit || unit->MayPassThrough(GetProvince(id)))) {
      land.push_back(id);
    }
  }
  if (land.size() < 2) return pairs;
  std::mt19937 random(17);
  std::uniform_int_distribution<std::size_t> pick(0, land.size() - 1);
  while (pairs.size() < 512) {
    const int a = land[pick(random)];
    const int b = land[pick(random)];
    if (a != b) pairs.emplace_back(a, b);
  }
  return pairs;
}

class GeneratedMap {
 public:
  GeneratedMap() {
    if (!platform::DataFileExists("map\\adjacent.tbl")) return;
    StartWorld();
    InitProvinces();
    pairs_ = LandPairs();
  }
  ~GeneratedMap() {
    if (!pairs_.empty()) StopWorld();
  }
  GeneratedMap(const GeneratedMap&) = delete;
  GeneratedMap& operator=(const GeneratedMap&) = delete;

  bool Loaded() const { return !pairs_.empty(); }
  const std::vector<Pair>& Pairs() const { return pairs_; }

 private:
  std::vector<Pair> pairs_;
};

// Breadth-first over land (the goal may be any province), the path built like the finder's;
// with a unit, only through provinces it may pass.
bool BreadthFirst(int start, int goal, std::vector<int>& path, CUnit* unit = nullptr) {
  std::array<int, kProvinceRecordCount> from{};
  std::array<int, kProvinceRecordCount> queue{};
  from.fill(-1);
  int head = 0;
  int tail = 0;
  queue[tail++] = start;
  from[start] = 0;
  path.clear();
  while (head < tail) {
    const int current = queue[head++];
    if (current == goal) {
      for (int p = goal; p != start; p = from[p]) path.insert(path.begin(), p);
      return true;
    }
    for (const CNeighbourEntry& entry : GetProvince(current)->neighbours) {
      const int n = entry.province;
      if (n <= 0 || n >= kProvinceRecordCount || from[n] >= 0) continue;
      if (n != goal && (!GetProvince(n)->IsLand() ||
                        (unit && !unit->MayPassThrough(GetProvince(n))))) {
        continue;
      }
      from[n] = current;
      queue[tail++] = n;
    }
  }
  return false;
}

void BM_FindPath(benchmark::State& state) {
  GeneratedMap map;
  if (!map.Loaded()) {
    state.SkipWithError("run in a generated data folder");
    return;
  }
  CLandPathFinder finder;
  std::size_t i = 0;
  for (auto _ : state) {
    const Pair& pair = map.Pairs()[i++ % map.Pairs().size()];
    benchmark::DoNotOptimize(finder.FindPath(nullptr, pair.first, pair.second));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FindPath);

// Both searches over all pairs in each iteration; the counters give microseconds per query
// and the ratio of the two.
void RunAgainstBreadthFirst(benchmark::State& state, const std::vector<Pair>& pairs,
                            CUnit* unit) {
  using Clock = std::chrono::steady_clock;
  CLandPathFinder finder;
  std::vector<int> path;
  Clock::duration astar{};
  Clock::duration bfs{};
  std::int64_t queries = 0;
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    for (const Pair& pair : pairs) {
      benchmark::DoNotOptimize(finder.FindPath(unit, pair.first, pair.second));
    }
    const Clock::time_point t1 = Clock::now();
    for (const Pair& pair : pairs) {
      benchmark::DoNotOptimize(BreadthFirst(pair.first, pair.second, path, unit));
    }
    const Clock::time_point t2 = Clock::now();
    astar += t1 - t0;
    bfs += t2 - t1;
    queries += static_cast<std::int64_t>(pairs.size());
  }
  const double astarUs = std::chrono::duration<double, std::micro>(astar).count();
  const double bfsUs = std::chrono::duration<double, std::micro>(bfs).count();
  state.counters["astar_us_per_query"] = astarUs / static_cast<double>(queries);
  state.counters["bfs_us_per_query"] = bfsUs / static_cast<double>(queries);
  state.counters["ratio_to_bfs"] = bfsUs > 0.0 ? astarUs / bfsUs : 0.0;
}

void BM_FindPathAgainstBreadthFirst(benchmark::State& state) {
  GeneratedMap map;
  if (!map.Loaded()) {
    state.SkipWithError("run in a generated data folder");
    return;
  }
  RunAgainstBreadthFirst(state, map.Pairs(), nullptr);
}
BENCHMARK(BM_FindPathAgainstBreadthFirst)->Unit(benchmark::kMillisecond)
    ->Repetitions(bench_support::kRepetitions);

// The first army of the generated scenario's player, in the running game: its passage rule
// and the enemies standing in provinces count, as when the unit server plans its move.
void BM_FindPathForAnArmyAgainstBreadthFirst(benchmark::State& state) {
  if (!platform::DataFileExists("scenarios\\nykoping.kvg")) {
    state.SkipWithError("run in a generated data folder");
    return;
  }
  simulate::Options options;
  options.scenario = "scenarios\\nykoping";
  options.quiet = true;
  options.silentLog = true;
  simulate::Game game(options);
  CUnit* army = nullptr;
  for (int id = 1; id < kCountrySlotCount && !army; ++id) {
    if (!g_Countries[id]) continue;
    for (CUnit* unit : g_Countries[id]->units) {
      if (unit->IsLandUnit() && unit->location != 0) {
        army = unit;
        break;
      }
    }
  }
  if (!game.Prepared() || !army) {
    state.SkipWithError("the generated scenario has no army");
    return;
  }
  const std::vector<Pair> pairs = LandPairs(army);
  if (pairs.empty()) {
    state.SkipWithError("the army may pass too few provinces");
    return;
  }
  RunAgainstBreadthFirst(state, pairs, army);
}
BENCHMARK(BM_FindPathForAnArmyAgainstBreadthFirst)->Unit(benchmark::kMillisecond)
    ->Repetitions(bench_support::kRepetitions);

}  // namespace
