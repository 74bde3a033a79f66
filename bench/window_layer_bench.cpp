// The window layer: five overlapping 320x400 windows copied into the back buffer through the
// free spans, as a multiple of one plain copy of the back buffer.
#include "bench/bench_support.h"
#include "bench/headless_screen.h"
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "media/graphics.h"
#include "media/image.h"
#include "platform/display.h"
#include "widgets/framed_window.h"
#include "widgets/window_spans.h"

namespace {

using bench_support::kBackBufferBytes;
using bench_support::RunAgainstCopy;



void StartGraphics() {
  static bool started = false;
  if (started) return;
  started = true;
  bench_support::StartHeadlessScreen();
  AllocWindowSpans();
}

// Five windows cascading by 60 pixels; with `translucent` their insides are the key colour,
// as the default frame has them.
std::vector<std::unique_ptr<CFramedWindow>> MakeWindows(bool translucent) {
  std::vector<std::unique_ptr<CFramedWindow>> windows;
  const std::uint16_t key = CGraphics::MakeColour(35, 35, 35);
  const std::uint16_t wood = CGraphics::MakeColour(120, 80, 40);
  for (int i = 0; i < 5; ++i) {
    CPoint at{60 + 90 * i, 40 + 30 * i};
    auto window = std::make_unique<CFramedWindow>(&at, 320, 400, 16);
    CSurface* image = window->Image();
    image->Fill(wood);
    if (translucent) {
      for (int y = 16; y < image->Height() - 16; ++y)
        for (int x = 16; x < image->Width() - 16; ++x) std::memcpy(image->Row(y) + 2 * x, &key, 2);
    }
    windows.push_back(std::move(window));
  }
  return windows;
}

void RunWindowLayer(benchmark::State& state, bool translucent) {
  StartGraphics();
  auto windows = MakeWindows(translucent);
  RunAgainstCopy(state, [&] {
    ResetWindowSpans();
    // The last made is the front-most: drawn first.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) (*it)->Draw(2);
    benchmark::DoNotOptimize(g_BackBuffer->Pixels());
    benchmark::ClobberMemory();
  });
}

void BM_WindowLayerFiveOpaqueWindows(benchmark::State& state) { RunWindowLayer(state, false); }
void BM_WindowLayerFiveTranslucentWindows(benchmark::State& state) { RunWindowLayer(state, true); }

BENCHMARK(BM_WindowLayerFiveOpaqueWindows)
    ->Repetitions(bench_support::kRepetitions);
BENCHMARK(BM_WindowLayerFiveTranslucentWindows)
    ->Repetitions(bench_support::kRepetitions);

}  // namespace
