#include "bench/bench_support.h"
#include "bench/headless_screen.h"
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "media/graphics.h"
#include "media/image.h"
#include "media/palette.h"
#include "platform/display.h"

namespace {

using bench_support::kBackBufferBytes;

// The shared timing, and the bytes of one back buffer per iteration.
template <typename Body>
void RunAgainstCopy(benchmark::State& state, Body&& body) {
  bench_support::RunAgainstCopy(state, body);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kBackBufferBytes);
}

// A headless graphics system in 565, for the life of the run.
void StartGraphics() { bench_support::StartHeadlessScreen(); }

void BM_PlainCopy(benchmark::State& state) {
  std::vector<std::uint8_t> from(kBackBufferBytes, 1), to(kBackBufferBytes);
  RunAgainstCopy(state, [&] {
    std::memcpy(to.data(), from.data(), kBackBufferBytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  });
}
BENCHMARK(BM_PlainCopy)
    ->Repetitions(bench_support::kRepetitions);

// An 800x600 8-bit image (every index, transparent and shadow included) into the back buffer.
void BM_PaletteBlitFullScreen(benchmark::State& state) {
  StartGraphics();
  static CPalette palette;
  for (int i = 0; i < 256; ++i)
    palette.SetColour(i, static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i * 3),
                      static_cast<std::uint8_t>(i * 7));
  palette.BuildTables();
  CSurface image(800, 600, 8, kStorageMemory);
  image.SetPalette(&palette);
  std::uint32_t seed = 12345;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      seed = seed * 1103515245u + 12345u;
      image.Row(y)[x] = static_cast<std::uint8_t>(seed >> 16);
    }
  g_BackBuffer->Fill(0x4208);
  RunAgainstCopy(state, [&] {
    image.BlitTo(0, 0, g_BackBuffer);
    benchmark::ClobberMemory();
  });
}
BENCHMARK(BM_PaletteBlitFullScreen)
    ->Repetitions(bench_support::kRepetitions);

// The per-frame copy of the back buffer to the screen page, the cursor and the flip.
void BM_Present(benchmark::State& state) {
  StartGraphics();
  g_BackBuffer->Fill(0x1234);
  RunAgainstCopy(state, [] {
    CGraphics::Present();
    benchmark::ClobberMemory();
  });
}
BENCHMARK(BM_Present)
    ->Repetitions(bench_support::kRepetitions);

}  // namespace
