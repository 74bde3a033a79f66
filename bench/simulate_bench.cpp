// Game days simulated per second by the headless driver on a busy world, and that speed as
// a ratio to the game's fastest speed (11.1 days a second): the generated scenario with the
// two wars of the driver tests, where besides the marches, battles and sieges of the file
// every army out of a fight is sent on to another province every 20 days. Preparation and
// teardown stand outside the timed part, the invariant checks are not run and the log is
// silent. Run in a generated data folder (build/game).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/paths.h"
#include "tests/driver/war_scenario.h"
#include "tests/simulate/simulate.h"
#include "world/country/country.h"
#include "world/map/province.h"
#include "world/units/unit.h"
#include "world/units/unit_list.h"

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
  if (!WriteWarScenario()) {
    state.SkipWithError("no generated scenario in the working folder");
    return;
  }
  simulate::Options options;
  options.scenario = kScenario;
  options.seed = 3;
  options.quiet = true;
  options.silentLog = true;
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

}  // namespace
