/*
 * Times the draw list and the dictionary on their own, with objects and keys made before the timed
 * loops. The two load benchmarks build a fresh container in each iteration, so its construction
 * and destruction count towards the time. The other two fill one container beforehand and time
 * only the dispatch or the lookups. The containers are given pointers into local vectors, which
 * are declared first and so outlive them.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/dictionary.h"
#include "core/draw_list.h"
#include "core/element.h"

namespace {

struct TickCounter : CElement {
  // Does not read its argument, so the null event sent by the dispatch benchmark is enough for it.
  int HandleEvent(CKVEvent*) override {
    ++ticks;
    return 0;
  }
  int ticks = 0;
};

// Priorities spread over the layers of a running game.
int PriorityOf(int i) { return 100 + (i * 37) % 9000; }

void BM_DrawListAdd(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<TickCounter> objects(n);
  for (auto _ : state) {
    CDrawList list;
    // Priorities climb by 37 and then wrap: object 243 gets 9091 and object 244 gets 128, so the
    // objects do not arrive in priority order.
    for (int i = 0; i < n; ++i) list.Add(&objects[i], PriorityOf(i), i % 3 == 0 ? 0 : 2);
    benchmark::DoNotOptimize(list.Count());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_DrawListAdd)->Arg(500);

void BM_DrawListDispatchEvent(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<TickCounter> objects(n);
  CDrawList list;
  for (int i = 0; i < n; ++i) list.Add(&objects[i], PriorityOf(i), i % 3 == 0 ? 0 : 2);
  for (auto _ : state) benchmark::DoNotOptimize(list.DispatchEvent(nullptr));
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_DrawListDispatchEvent)->Arg(500);

struct Text {
  int n;
};

void BM_DictionaryFindAfterSortedLoad(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<std::string> keys;
  std::vector<Text> values(n);
  for (int i = 0; i < n; ++i) {
    // 7919 shares no factor with 3000, so each number below 3000 turns up exactly once, in
    // scattered order: 0, 1919, 838 and so on. Another argument must keep this property or keys
    // will repeat.
    keys.push_back("TEXT_KEY_" + std::to_string((i * 7919) % n));
    values[i].n = i;
  }
  CDictionary<Text*> dictionary;
  dictionary.BeginLoad();
  for (int i = 0; i < n; ++i) dictionary.Insert(keys[i].c_str(), &values[i]);
  dictionary.EndLoad();
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(dictionary.Find(keys[next].c_str()));
    if (++next == keys.size()) next = 0;
  }
}
BENCHMARK(BM_DictionaryFindAfterSortedLoad)->Arg(3000);

void BM_DictionarySortedLoad(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<std::string> keys;
  std::vector<Text> values(n);
  for (int i = 0; i < n; ++i) keys.push_back("TEXT_KEY_" + std::to_string((i * 7919) % n));
  for (auto _ : state) {
    CDictionary<Text*> dictionary;
    dictionary.BeginLoad();
    for (int i = 0; i < n; ++i) dictionary.Insert(keys[i].c_str(), &values[i]);
    dictionary.EndLoad();
    benchmark::DoNotOptimize(dictionary.Root());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_DictionarySortedLoad)->Arg(3000);

}  // namespace
