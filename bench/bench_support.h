// Shared by the benchmarks that report their time as a multiple of one back-buffer copy.
#pragma once
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

namespace bench_support {

inline constexpr std::size_t kBackBufferBytes = 800 * 600 * 2;

// Runs of each frame-path benchmark (and of the tokenizer's): tools/bench-report shows their
// median, so that one slow stretch of a shared machine does not decide the figure.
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

// Times the body per iteration and reports it as the counter ratio_to_copy: the mean body
// over the mean of plain copies timed between the iterations (outside the benchmark's own
// time), one copy after each body while the copies have taken less time than the bodies,
// so that both see the same machine. copy_us is the mean copy.
template <typename Body>
void RunAgainstCopy(benchmark::State& state, Body&& body) {
  CopyBaseline baseline;
  for (int i = 0; i < kWarmUpRounds; ++i) {
    body();
    baseline.TimeOne();
  }
  double bodySeconds = 0.0;
  double copySeconds = 0.0;
  std::int64_t copies = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    body();
    bodySeconds += SecondsSince(start);
    if (copySeconds <= bodySeconds) {
      state.PauseTiming();
      copySeconds += baseline.TimeOne();
      ++copies;
      state.ResumeTiming();
    }
  }
  if (copies == 0 || copySeconds <= 0.0) return;
  const double meanBody = bodySeconds / static_cast<double>(state.iterations());
  const double meanCopy = copySeconds / static_cast<double>(copies);
  state.counters["ratio_to_copy"] = meanBody / meanCopy;
  state.counters["copy_us"] = meanCopy * 1e6;
}

}  // namespace bench_support
