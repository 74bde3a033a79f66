// Shared by the benchmarks that report their time as a multiple of one back-buffer copy.
#pragma once
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

namespace bench_support {

inline constexpr std::size_t kBackBufferBytes = 800 * 600 * 2;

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

// Times the body per iteration and reports it as the counter ratio_to_copy: the mean body
// over the mean of plain copies timed between the iterations (outside the benchmark's own
// time), about as much time in copies as in bodies, so that both see the same machine.
template <typename Body>
void RunAgainstCopy(benchmark::State& state, Body&& body) {
  CopyBaseline baseline;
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
  state.counters["ratio_to_copy"] = (bodySeconds / static_cast<double>(state.iterations())) /
                                    (copySeconds / static_cast<double>(copies));
}

}  // namespace bench_support
