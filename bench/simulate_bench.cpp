// Game days simulated per second by the headless driver on a busy world, and that speed as
// a ratio to the game's fastest speed (11.1 days a second): the generated scenario with the
// two wars of the driver tests, where besides the marches, battles and sieges of the file
// every army out of a fight is sent on to another province every 20 days; then the same
// with every country led by a computer player. Preparation and teardown stand outside the
// timed part, the invariant checks are not run and the log is silent. Run in a generated
// data folder (build/game).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "ai/agents/agent.h"
#include "core/event.h"
#include "core/object_id.h"
#include "platform/paths.h"
#include "tests/driver/war_scenario.h"
#include "tests/simulate/simulate.h"
#include "world/country/country.h"
#include "world/map/province.h"
#include "world/units/unit.h"
#include "world/units/unit_list.h"
#include "bench/bench_support.h"

namespace {

constexpr double kFastestDaysPerSecond = 11.1;
constexpr int kDaysPerRun = 1800;
constexpr int kOrderEveryDays = 20;
constexpr const char* kScenario = "scenarios\\save games\\bench_war";

// The war scenario written once; false when the generated scenario is not there.
bool WriteWarScenario() {
  static const bool written = [] {
    std::string error;
    const std::string text = driver_test::MakeWarScenario(error);
    return !text.empty() && driver_test::WriteDataText(std::string(kScenario) + ".kvg", text);
  }();
  return written;
}

// A quiet run of the war scenario with seed 3; false, and the benchmark skipped, when the
// scenario could not be written.
bool WarScenarioOptions(benchmark::State& state, simulate::Options& options) {
  if (!WriteWarScenario()) {
    state.SkipWithError("no generated scenario in the working folder");
    return false;
  }
  options.scenario = kScenario;
  options.seed = 3;
  options.quiet = true;
  options.silentLog = true;
  return true;
}

// Every army of the four warring countries that neither fights nor marches is sent on:
// the targets walk through the land provinces with the day and the army's number.
void SendArmiesOn(int day) {
  static std::vector<int> land;
  if (land.empty()) {
    for (int id = kFirstMapProvince; id <= kLastMapProvince; ++id) {
      if (GetProvince(id)->IsLand()) land.push_back(id);
    }
  }
  for (int countryId : {1, 3, 4, 58}) {
    const CCountry* country = g_Countries[countryId];
    if (!country) continue;
    for (CUnit* unit : country->units) {
      if (!unit->IsLandUnit() || unit->IsInCombat() || !unit->path.IsEmpty() ||
          unit->location == 0) {
        continue;
      }
      const int target =
          land[static_cast<std::size_t>(day / kOrderEveryDays + unit->Id().number * 7) %
               land.size()];
      if (target == unit->location) continue;
      CUnitList armies;
      armies.Append(unit);
      CUnitList::RequestMoveTo(armies, target, true);
    }
  }
}

void BM_SimulateBusyWorld(benchmark::State& state) {
  simulate::Options options;
  if (!WarScenarioOptions(state, options)) return;
  double days = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    {
      simulate::Game game(options);
      if (!game.Prepared()) {
        state.SkipWithError("the war scenario did not start");
        break;
      }
      state.ResumeTiming();
      for (int day = 0; day < kDaysPerRun && !game.Ended(); ++day) {
        if (day % kOrderEveryDays == 0) SendArmiesOn(day);
        game.StepDay();
        days += 1.0;
      }
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  state.counters["days_per_second"] = benchmark::Counter(days, benchmark::Counter::kIsRate);
  state.counters["ratio_to_fastest_speed"] =
      benchmark::Counter(days / kFastestDaysPerSecond, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SimulateBusyWorld)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same scenario and seed with every country led by a computer player (no marching
// orders: the computer players lead the armies), timed from day 360 to day 2160, after the
// first year's wars have been declared. Besides the speed: the time spent in events
// addressed to agents per game day (mean and 99th percentile), the longest such dispatch,
// and the agent events per game day in each timed game year.
constexpr int kAllAiFirstTimedDay = 360;
constexpr int kAllAiLastDay = 2160;

void BM_SimulateAllComputerPlayers(benchmark::State& state) {
  using bench_support::Clock;
  simulate::Options options;
  if (!WarScenarioOptions(state, options)) return;
  options.allAi = true;
  double days = 0.0;
  std::vector<double> agentSecondsByDay;
  double longestDispatch = 0.0;
  constexpr int kTimedYears = (kAllAiLastDay - kAllAiFirstTimedDay) / 360;
  std::vector<double> agentEventsByYear(kTimedYears, 0.0);
  int runs = 0;
  for (auto _ : state) {
    simulate::Game game(options);
    if (!game.Prepared()) {
      state.SkipWithError("the war scenario did not start");
      break;
    }
    ++runs;
    double seconds = 0.0;
    for (int day = 0; day < kAllAiLastDay && !game.Ended(); ++day) {
      if (day < kAllAiFirstTimedDay) {
        game.StepDay();
        continue;
      }
      double agentSeconds = 0.0;
      double& yearEvents = agentEventsByYear[static_cast<std::size_t>(
          std::min((day - kAllAiFirstTimedDay) / 360, kTimedYears - 1))];
      const Clock::time_point start = Clock::now();
      game.StepDay([&](CKVEvent& event) {
        const CObjectId receiver = event.GetReceiver();
        const bool agent = receiver.type >= kIdKindFirstSeries &&
                           dynamic_cast<CAIAgent*>(FindReceiver(receiver)) != nullptr;
        if (!agent) {
          event.Dispatch();
          return;
        }
        const Clock::time_point begin = Clock::now();
        event.Dispatch();
        const double spent = bench_support::SecondsSince(begin);
        agentSeconds += spent;
        longestDispatch = std::max(longestDispatch, spent);
        yearEvents += 1.0;
      });
      seconds += bench_support::SecondsSince(start);
      agentSecondsByDay.push_back(agentSeconds);
      days += 1.0;
    }
    state.SetIterationTime(seconds);
  }
  if (agentSecondsByDay.empty()) return;
  double agentTotal = 0.0;
  for (double s : agentSecondsByDay) agentTotal += s;
  std::vector<double> sorted = agentSecondsByDay;
  std::sort(sorted.begin(), sorted.end());
  const std::size_t p99 = std::min(sorted.size() - 1, sorted.size() * 99 / 100);
  state.counters["days_per_second"] = benchmark::Counter(days, benchmark::Counter::kIsRate);
  state.counters["ratio_to_fastest_speed"] =
      benchmark::Counter(days / kFastestDaysPerSecond, benchmark::Counter::kIsRate);
  state.counters["agent_ms_per_day"] =
      1000.0 * agentTotal / static_cast<double>(agentSecondsByDay.size());
  state.counters["agent_ms_per_day_p99"] = 1000.0 * sorted[p99];
  state.counters["agent_dispatch_max_ms"] = 1000.0 * longestDispatch;
  for (int year = 0; year < kTimedYears; ++year) {
    state.counters["agent_events_per_day_year" + std::to_string(year + 2)] =
        agentEventsByYear[static_cast<std::size_t>(year)] / (360.0 * runs);
  }
}
BENCHMARK(BM_SimulateAllComputerPlayers)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

}  // namespace
