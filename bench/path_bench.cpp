// Path search on the generated map: the land finder between random pairs of land provinces,
// against a plain breadth-first search over the same graph with the same passage rule in
// the same run. Run in a generated data folder (build/game).
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <random>
#include <utility>
#include <vector>

#include "platform/paths.h"
#include "world/map/map_tables.h"
#include "world/map/path_finder.h"
#include "world/map/province.h"
#include "world/session/world_start.h"

namespace {

using Pair = std::pair<int, int>;

class GeneratedMap {
 public:
  GeneratedMap() {
    if (!platform::DataFileExists("map\\adjacent.tbl")) return;
    StartWorld();
    InitProvinces();
    std::vector<int> land;
    for (int id = kFirstMapProvince; id <= kLastMapProvince; ++id) {
      if (GetProvince(id)->IsLand()) land.push_back(id);
    }
    std::mt19937 random(17);
    std::uniform_int_distribution<std::size_t> pick(0, land.size() - 1);
    while (pairs_.size() < 512) {
      const int a = land[pick(random)];
      const int b = land[pick(random)];
      if (a != b) pairs_.emplace_back(a, b);
    }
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

// Breadth-first over land (the goal may be any province), the path built like the finder's.
bool BreadthFirst(int start, int goal, std::vector<int>& path) {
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
      if (n != goal && !GetProvince(n)->IsLand()) continue;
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
void BM_FindPathAgainstBreadthFirst(benchmark::State& state) {
  GeneratedMap map;
  if (!map.Loaded()) {
    state.SkipWithError("run in a generated data folder");
    return;
  }
  using Clock = std::chrono::steady_clock;
  CLandPathFinder finder;
  std::vector<int> path;
  Clock::duration astar{};
  Clock::duration bfs{};
  std::int64_t queries = 0;
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    for (const Pair& pair : map.Pairs()) {
      benchmark::DoNotOptimize(finder.FindPath(nullptr, pair.first, pair.second));
    }
    const Clock::time_point t1 = Clock::now();
    for (const Pair& pair : map.Pairs()) {
      benchmark::DoNotOptimize(BreadthFirst(pair.first, pair.second, path));
    }
    const Clock::time_point t2 = Clock::now();
    astar += t1 - t0;
    bfs += t2 - t1;
    queries += static_cast<std::int64_t>(map.Pairs().size());
  }
  const double astarUs = std::chrono::duration<double, std::micro>(astar).count();
  const double bfsUs = std::chrono::duration<double, std::micro>(bfs).count();
  state.counters["astar_us_per_query"] = astarUs / static_cast<double>(queries);
  state.counters["bfs_us_per_query"] = bfsUs / static_cast<double>(queries);
  state.counters["ratio_to_bfs"] = bfsUs > 0.0 ? astarUs / bfsUs : 0.0;
}
BENCHMARK(BM_FindPathAgainstBreadthFirst)->Unit(benchmark::kMillisecond);

}  // namespace
