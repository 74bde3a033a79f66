// Drawing speed: bitmap-font glyphs and run-length coded frames, each also as a multiple of
// one plain copy of the 800x600 16-bit back buffer measured in the same run.
#include "bench/bench_support.h"
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "media/draw.h"
#include "media/font.h"
#include "media/graphics.h"
#include "media/image.h"
#include "media/palette.h"
#include "platform/paths.h"

namespace {

using bench_support::kBackBufferBytes;
using bench_support::RunAgainstCopy;




// The screen format (565 unless a mode was set) and a palette of distinct colours.
CPalette& BenchPalette() {
  static CPalette palette;
  static bool built = false;
  if (!built) {
    if (g_PixelFormat == 2) {
      g_PixelFormat = 0;
      g_ColourKey = 0x07E0;
    }
    for (int i = 0; i < 256; ++i)
      palette.SetColour(i, static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i * 3),
                        static_cast<std::uint8_t>(i * 7));
    palette.BuildTables();
    BuildBlendTables();
    built = true;
  }
  return palette;
}

void WriteLe(std::ofstream& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A font strip of 223 cells, 10 wide and 14 high, with glyphs of 4 to 9 columns whose ink
// covers about a third of the cell in shades 2 to 15.
std::unique_ptr<CFont> MakeFont() {
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / "vrek_draw_bench";
  fs::create_directories(folder);
  const int w = 10, h = 14 * 223;
  std::mt19937 random(7);
  {
    std::ofstream out(folder / "font.bmp", std::ios::binary);
    const std::uint32_t row = (w + 3) & ~3u;
    out << "BM";
    WriteLe(out, 54 + 1024 + row * h, 4);
    WriteLe(out, 0, 4);
    WriteLe(out, 54 + 1024, 4);
    WriteLe(out, 40, 4);
    WriteLe(out, w, 4);
    WriteLe(out, h, 4);
    WriteLe(out, 1, 2);
    WriteLe(out, 8, 2);
    WriteLe(out, 0, 4);
    WriteLe(out, row * h, 4);
    for (int i = 0; i < 4; ++i) WriteLe(out, 0, 4);
    for (int i = 0; i < 256; ++i) WriteLe(out, 0, 4);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(row) * h, 255);
    for (int y = 0; y < h; ++y) {
      const int glyphWidth = 4 + (y / 14) % 6;
      for (int x = 0; x < glyphWidth; ++x)
        if (random() % 3 == 0)
          pixels[static_cast<std::size_t>(h - 1 - y) * row + x] =
              static_cast<std::uint8_t>(2 + random() % 14);
    }
    out.write(reinterpret_cast<const char*>(pixels.data()),
              static_cast<std::streamsize>(pixels.size()));
  }
  const fs::path old = fs::current_path();
  fs::current_path(folder);
  platform::ForgetPathCache();
  auto font = std::make_unique<CFont>();
  font->Load("font.bmp", 14);
  fs::current_path(old);
  platform::ForgetPathCache();
  return font;
}

// 5,000 glyphs: 50 lines of 100 characters, with the drop shadow when the argument is 1.
void BM_DrawGlyphs(benchmark::State& state) {
  BenchPalette();
  static std::unique_ptr<CFont> font = MakeFont();
  CSurface target(800, 600, 16, kStorageMemory);
  target.Fill(0x1234);
  std::string line;
  for (int i = 0; i < 100; ++i) line += static_cast<char>(33 + (i * 37) % 90);
  const bool shadow = state.range(0) != 0;
  RunAgainstCopy(state, [&] {
    for (int row = 0; row < 50; ++row) {
      if (shadow) {
        font->DrawShadow(line.c_str(), 4, 4 + row * 11, &target, 0xFFFF);
      } else {
        font->Draw(line.c_str(), 4, 4 + row * 11, &target, 0xFFFF);
      }
    }
    benchmark::DoNotOptimize(target.Pixels());
  });
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 5000);
}
BENCHMARK(BM_DrawGlyphs)->Arg(0)->Arg(1)
    ->Repetitions(bench_support::kRepetitions);

// A coded strip of ten 64x64 frames: a disc of fills and literals on a transparent ground
// with a shadow crescent, the shape of a unit sprite.
std::unique_ptr<CSurface> MakeStrip() {
  auto strip = std::make_unique<CSurface>(640, 64, 8, kStorageMemory);
  strip->SetPalette(&BenchPalette());
  std::mt19937 random(11);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 640; ++x) {
      const int fx = x % 64 - 32, fy = y - 32;
      const int d = fx * fx + fy * fy;
      std::uint8_t v = 0;
      if (d < 26 * 26) {
        v = (y / 4) % 2 ? static_cast<std::uint8_t>(20 + (x % 64) / 8)
                        : static_cast<std::uint8_t>(2 + random() % 250);
      } else if (d < 30 * 30 && fx > 0) {
        v = 1;
      }
      strip->Row(y)[x] = v;
    }
  strip->CompressRle(10);
  return strip;
}

// 300 frames: argument 0 is the zoom shift, argument 1 the mode (0 plain, 1 blended).
void BM_DrawRunLengthFrames(benchmark::State& state) {
  static std::unique_ptr<CSurface> strip = MakeStrip();
  CSurface target(800, 600, 16, kStorageMemory);
  target.Fill(0x4321);
  strip->SetZoomShift(static_cast<int>(state.range(0)));
  strip->SetStorageMode(state.range(1) ? kStorageRleBlended : kStorageMemory);
  strip->SetAlphaLevel(16);
  RunAgainstCopy(state, [&] {
    for (int i = 0; i < 300; ++i) {
      const int frame = i % 10;
      strip->BlitRectTo((i * 53) % 740, (i * 31) % 540, {frame * 64, 0, frame * 64 + 64, 64},
                        nullptr, &target, nullptr);
    }
    benchmark::DoNotOptimize(target.Pixels());
  });
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 300);
}
BENCHMARK(BM_DrawRunLengthFrames)
    ->Repetitions(bench_support::kRepetitions)
    ->ArgNames({"zoom", "blended"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1});

}  // namespace
