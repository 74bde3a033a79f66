// Game days simulated per second by the headless driver on the generated scenario, and that
// speed as a ratio to the game's fastest speed (11.1 days a second). Run in a generated data
// folder (build/game).
#include <benchmark/benchmark.h>

#include <filesystem>

// The driver is a program of its own; its code is built into the benchmark here.
#include "tests/simulate/simulate.cpp"

namespace {

constexpr double kFastestDaysPerSecond = 11.1;
constexpr int kDaysPerRun = 1800;

void BM_SimulateGeneratedScenario(benchmark::State& state) {
  if (!std::filesystem::exists("scenarios/nykoping.kvg")) {
    state.SkipWithError("no generated scenario in the working folder");
    return;
  }
  simulate::Options options;
  options.scenario = "scenarios\\nykoping";
  options.seed = 3;
  options.days = kDaysPerRun;
  options.quiet = true;
  for (auto _ : state) {
    if (simulate::Run(options, nullptr) != simulate::kOk) {
      state.SkipWithError("the run failed");
      return;
    }
  }
  const double days = static_cast<double>(state.iterations()) * kDaysPerRun;
  state.counters["days_per_s"] = benchmark::Counter(days, benchmark::Counter::kIsRate);
  state.counters["ratio_to_fastest_speed"] =
      benchmark::Counter(days / kFastestDaysPerSecond, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SimulateGeneratedScenario)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
