// Path arrows: twenty routes of ten legs each drawn in one frame (shadow, body and
// arrowheads), as a multiple of one plain copy of the back buffer measured in the same run.
#include "bench/bench_support.h"
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "media/graphics.h"
#include "media/image.h"
#include "media/map_view_services.h"
#include "world/map/path_arrow.h"

namespace {

using bench_support::RunAgainstCopy;

constexpr int kArrows = 20;
constexpr int kLegs = 10;

void BM_PathArrowFrame(benchmark::State& state) {
  CSurface* const saved = g_BackBuffer;
  CSurface screen(800, 600, 16, kStorageMemory);
  screen.Fill(0);
  g_BackBuffer = &screen;
  if (g_PixelFormat == 2) g_PixelFormat = 0;
  // The arrowheads from the data folder (an empty picture without one) and the shades.
  CreatePathArrowImage();
  // Zigzag routes across the screen, drawn whole.
  std::vector<std::unique_ptr<CPathArrow>> arrows;
  for (int a = 0; a < kArrows; ++a) {
    auto arrow = std::make_unique<CPathArrow>(nullptr);
    for (int p = 0; p <= kLegs; ++p) {
      arrow->AddPoint(30 + p * 70, 30 + a * 27 + (p % 2) * 20, true);
    }
    arrow->BuildSegments();
    // Grown whole; drawn straight from here, not through the draw list.
    arrow->UpdateProgress(arrow->TotalPieces());
    arrows.push_back(std::move(arrow));
  }
  RunAgainstCopy(state, [&] {
    for (auto& arrow : arrows) arrow->Draw(0);
    benchmark::DoNotOptimize(screen.Pixels());
    benchmark::ClobberMemory();
  });
  DestroyPathArrowImage();
  g_BackBuffer = saved;
}
BENCHMARK(BM_PathArrowFrame)
    ->Repetitions(bench_support::kRepetitions);

}  // namespace
