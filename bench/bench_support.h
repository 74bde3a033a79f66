// Shared by the benchmarks that report their time as a multiple of one back-buffer copy.
#pragma once
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

namespace bench_support {

inline constexpr std::size_t kBackBufferBytes = 800 * 600 * 2;

// Runs of each frame-path benchmark (and of the tokenizer's), so that one slow stretch of a
// shared machine does not decide the figure: tools/bench-report shows each by its fastest
// run of all its passes.
inline constexpr int kRepetitions = 5;

using Clock = std::chrono::steady_clock;

inline double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// One plain copy of the 960,000-byte back buffer at a time, timed.
class CopyBaseline {
 public:
  CopyBaseline() : from_(kBackBufferBytes, 1), to_(kBackBufferBytes) {}
  double TimeOne() {
    const Clock::time_point start = Clock::now();
    from_[round_++ % kBackBufferBytes] ^= 1;
    std::memcpy(to_.data(), from_.data(), kBackBufferBytes);
    benchmark::DoNotOptimize(to_.data());
    benchmark::ClobberMemory();
    return SecondsSince(start);
  }

 private:
  std::vector<std::uint8_t> from_;
  std::vector<std::uint8_t> to_;
  std::size_t round_ = 0;
};

// Rounds of body and copy before the figures: first-use work (pictures read on the first
// draw, the first conversion of the map) and cold caches would otherwise weigh on them.
inline constexpr int kWarmUpRounds = 3;

// The share of iterations below which the timing figures lie. A shared machine only ever
// adds time, and for seconds at a time (the back-buffer copy, which lives in the shared cache,
// takes a third longer for several seconds together while a drawing body does not move), so
// a low percentile is the figure of an undisturbed machine; the tenth rather than the fastest
// keeps one lucky iteration from deciding it.
inline constexpr double kFigurePercentile = 0.10;

// The value below which the given share of the times lies (the times are reordered).
inline double Percentile(std::vector<double>& times, double share) {
  if (times.empty()) return 0.0;
  const auto at = static_cast<std::ptrdiff_t>(share * static_cast<double>(times.size() - 1));
  std::nth_element(times.begin(), times.begin() + at, times.end());
  return times[static_cast<std::size_t>(at)];
}

// Times the body per iteration and, between the iterations (outside the benchmark's own
// time), one plain copy after each body while the copies have taken less time than the
// bodies. Counters, each the tenth percentile of its times: body_us, the body (per frame, for
// a body of several frames that differ in cost: a whole cycle of them is one iteration);
// copy_us, the copies; ratio_to_copy, the one over the other. The copy after a body sees the
// caches that body left, so tools/bench-report divides each body_us by the fastest copy_us
// of the whole run instead.
template <typename Body>
void RunAgainstCopy(benchmark::State& state, Body&& body, int framesPerBody = 1) {
  CopyBaseline baseline;
  for (int i = 0; i < kWarmUpRounds; ++i) {
    body();
    baseline.TimeOne();
  }
  std::vector<double> bodies;
  std::vector<double> copies;
  bodies.reserve(static_cast<std::size_t>(state.max_iterations));
  copies.reserve(static_cast<std::size_t>(state.max_iterations));
  double bodySeconds = 0.0;
  double copySeconds = 0.0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    body();
    const double seconds = SecondsSince(start);
    bodies.push_back(seconds);
    bodySeconds += seconds;
    if (copySeconds <= bodySeconds) {
      state.PauseTiming();
      copies.push_back(baseline.TimeOne());
      copySeconds += copies.back();
      state.ResumeTiming();
    }
  }
  const double bodyFigure = Percentile(bodies, kFigurePercentile) / framesPerBody;
  const double copyFigure = Percentile(copies, kFigurePercentile);
  if (copyFigure <= 0.0) return;
  state.counters["body_us"] = bodyFigure * 1e6;
  state.counters["copy_us"] = copyFigure * 1e6;
  state.counters["ratio_to_copy"] = bodyFigure / copyFigure;
}

}  // namespace bench_support
