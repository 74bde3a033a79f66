// Shared by the benchmarks that report their time as a multiple of one back-buffer copy.
#pragma once
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

namespace bench_support {

inline constexpr std::size_t kBackBufferBytes = 800 * 600 * 2;

// Seconds for one plain copy of the 960,000-byte back buffer, measured once per run.
inline double PlainCopySeconds() {
  static const double seconds = [] {
    std::vector<std::uint8_t> from(kBackBufferBytes, 1), to(kBackBufferBytes);
    constexpr int kRounds = 400;
    for (int i = 0; i < 20; ++i) std::memcpy(to.data(), from.data(), kBackBufferBytes);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRounds; ++i) {
      from[i] = static_cast<std::uint8_t>(i);
      std::memcpy(to.data(), from.data(), kBackBufferBytes);
      benchmark::DoNotOptimize(to.data());
      benchmark::ClobberMemory();
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count() / kRounds;
  }();
  return seconds;
}

// Times the body per iteration and reports it as the counter ratio_to_copy.
template <typename Body>
void RunAgainstCopy(benchmark::State& state, Body&& body) {
  const double copy = PlainCopySeconds();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) body();
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  state.counters["ratio_to_copy"] =
      elapsed.count() / static_cast<double>(state.iterations()) / copy;
}

}  // namespace bench_support
