// The scheduler and the router under load: dated events filed and dispatched with a
// thousand others waiting, and events routed to objects of the object index. One operation
// per iteration, so the time column is the time per operation.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "core/event_payloads.h"
#include "core/event_types.h"
#include "core/game_clock.h"
#include "core/object_id.h"
#include "core/receivers.h"
#include "core/scheduler.h"

namespace {

struct Unit : CIndexedObject {
  explicit Unit(const CObjectId& id) : CIndexedObject(id) {}
  int HandleEvent(CKVEvent*) override {
    ++handled;
    return 3;
  }
  long handled = 0;
};

// A game in progress: indexes made, the clock far ahead so every filed event is due.
struct BenchGame {
  explicit BenchGame(int units) {
    receivers::ResetHooks();
    InitObjectIndexes(g_NullId);
    g_GameClock = new CGameClock(15);
    g_GameClock->SetDate(CDate(0, 0, 30000));
    for (int i = 0; i < units; ++i) objects.push_back(std::make_unique<Unit>(NewObjectId()));
  }
  ~BenchGame() {
    g_Scheduler.Clear();
    objects.clear();
    delete g_GameClock;
    g_GameClock = nullptr;
    FreeObjectIndexes();
  }
  std::vector<std::unique_ptr<Unit>> objects;
};

CKVEvent* Wakeup(const CObjectId& receiver) {
  return new CKVEvent_AI_TICK(_CKVEVT_AI_TICK_, receiver);
}

// One dated event filed among `pending` others and the earliest one dispatched: the heap
// keeps its size, so every iteration is an insertion and a removal at that depth.
void BM_SchedulerPostAndDispatch(benchmark::State& state) {
  const int pending = static_cast<int>(state.range(0));
  BenchGame game(64);
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> day(1, 360 * 20);
  auto randomDate = [&] { return CDate::FromDayCount(360 * 1400 + day(rng)); };
  for (int i = 0; i < pending; ++i) {
    PostLocalEventAt(Wakeup(game.objects[i % 64]->Id()), randomDate());
  }
  std::size_t next = 0;
  for (auto _ : state) {
    PostLocalEventAt(Wakeup(game.objects[next++ % 64]->Id()), randomDate());
    benchmark::DoNotOptimize(g_Scheduler.DispatchOneDue());
  }
  state.SetItemsProcessed(state.iterations());
  if (g_Scheduler.Count() != static_cast<std::uint32_t>(pending))
    state.SkipWithError("heap size drifted");
}
BENCHMARK(BM_SchedulerPostAndDispatch)->Arg(1000);

// The router alone: one event readdressed and dispatched to objects found by id.
void BM_RouterDispatchToIndexedObject(benchmark::State& state) {
  const int units = static_cast<int>(state.range(0));
  BenchGame game(units);
  std::mt19937 rng(11);
  std::vector<CObjectId> order;
  for (int i = 0; i < 4096; ++i) order.push_back(game.objects[rng() % units]->Id());
  CKVEvent_AI_TICK event(_CKVEVT_AI_TICK_, g_NullId);
  std::size_t next = 0;
  for (auto _ : state) {
    event.SetReceiver(order[next++ & 4095]);
    benchmark::DoNotOptimize(event.Dispatch());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RouterDispatchToIndexedObject)->Arg(1000)->Arg(10000);

}  // namespace
