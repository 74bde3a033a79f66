// Helpers for the graphics tests: BMP files built in memory, a private fixture folder in
// the data folder, and a headless graphics system in 565 or 555.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "media/graphics.h"
#include "media/image.h"
#include "media/palette.h"
#include "platform/display.h"
#include "tests/support/read_file.h"
#include "tests/support/test_support.h"

namespace graphics_test {

using Bytes = std::vector<std::uint8_t>;

inline void Put16(Bytes& b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
inline void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline std::uint32_t Get32(const Bytes& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) |
         (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
inline std::uint16_t Get16(const Bytes& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

// The headers of a BMP file: 54 bytes, then `extra` bytes (palette, gap) before the pixels.
inline Bytes BmpHeaders(int bits, int width, int height, std::uint32_t compression,
                        std::uint32_t extra, std::uint32_t pixelBytes) {
  Bytes b(54 + extra, 0);
  b[0] = 'B';
  b[1] = 'M';
  Put32(b, 2, 54 + extra + pixelBytes);
  Put32(b, 10, 54 + extra);
  Put32(b, 14, 40);
  Put32(b, 18, static_cast<std::uint32_t>(width));
  Put32(b, 22, static_cast<std::uint32_t>(height));
  Put16(b, 26, 1);
  Put16(b, 28, static_cast<std::uint16_t>(bits));
  Put32(b, 30, compression);
  Put32(b, 34, pixelBytes);
  return b;
}

// A plain BMP: pixel(x, y) (y from the top) is an index (8 bits), a stored word (16 bits) or
// 0xRRGGBB (24 bits). Rows go bottom-up unless topDown (then the height is stored negative).
// gap: bytes between the headers (and palette) and the pixels.
inline Bytes BuildBmp(int bits, int width, int height, bool topDown,
                      const std::function<std::uint32_t(int, int)>& pixel, std::uint32_t gap = 0) {
  const int rowBytes = ((bits * width + 31) / 32) * 4;
  const std::uint32_t palette = bits == 8 ? 1024 : 0;
  Bytes b = BmpHeaders(bits, width, topDown ? -height : height, 0, palette + gap,
                       static_cast<std::uint32_t>(rowBytes * height));
  for (std::uint32_t i = 0; i < palette / 4; ++i) b[54 + 4 * i] = static_cast<std::uint8_t>(i);
  for (std::uint32_t i = 0; i < gap; ++i) b[54 + palette + i] = 0xEE;
  for (int r = 0; r < height; ++r) {
    const int y = topDown ? r : height - 1 - r;
    Bytes row(static_cast<std::size_t>(rowBytes), 0xAB);  // padding bytes are not pixels
    for (int x = 0; x < width; ++x) {
      const std::uint32_t v = pixel(x, y);
      if (bits == 8) {
        row[x] = static_cast<std::uint8_t>(v);
      } else if (bits == 16) {
        Put16(row, 2 * x, static_cast<std::uint16_t>(v));
      } else {
        row[3 * x] = static_cast<std::uint8_t>(v);
        row[3 * x + 1] = static_cast<std::uint8_t>(v >> 8);
        row[3 * x + 2] = static_cast<std::uint8_t>(v >> 16);
      }
    }
    b.insert(b.end(), row.begin(), row.end());
  }
  return b;
}

// An 8-bit run-length coded BMP (bottom-up) with the given code bytes.
inline Bytes BuildRleBmp(int width, int height, const Bytes& codes) {
  Bytes b = BmpHeaders(8, width, height, 1, 1024, static_cast<std::uint32_t>(codes.size()));
  b.insert(b.end(), codes.begin(), codes.end());
  return b;
}

// A folder of its own in the data folder for one test, removed afterwards.
class FixtureFolder {
 public:
  FixtureFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    name_ = std::string("test_graphics_") + info->test_suite_name() + "_" + info->name();
    for (char& c : name_)
      if (c == '/') c = '_';
    std::filesystem::remove_all(name_);
    std::filesystem::create_directories(name_);
  }
  ~FixtureFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(name_, ignored);
  }
  // The data path ("folder\file") of a file written there.
  std::string Write(const std::string& file, const Bytes& bytes) const {
    std::ofstream out(name_ + "/" + file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return name_ + "\\" + file;
  }
  const std::string& Name() const { return name_; }

 private:
  std::string name_;
};

// A headless graphics system in 565 (or 555) with screen pages of the given pitch.
class GraphicsTest : public ::testing::Test {
 protected:
  void StartGraphics(std::uint16_t greenMask = platform::kGreenMask565, int pitch = 2048) {
    testing_support::ClearBoxes();
    platform::SetHeadlessScreenFormat(pitch, greenMask);
    g_AppActive = 1;
    g_Graphics = CGraphics::CreateGraphicsSystem();
    ASSERT_TRUE(g_GraphicsReady);
    ASSERT_TRUE(CGraphics::SetVideoMode(800, 600, 16, false));
  }
  void TearDown() override {
    CGraphics::Shutdown();
    delete g_Graphics;
    g_Graphics = nullptr;
    CDisplay::SetCursorPositionSource(nullptr);
    SetDesktopCursorLoader(nullptr);
    platform::SetOffscreenSurfacesFail(false);
    platform::FailNextModeSets(0);
    g_AppActive = 1;
  }
};

// Reads a whole file of the data folder.
inline Bytes ReadFile(const std::string& path) {
  return testing_support::ReadFileBytes(path);
}

inline std::uint16_t PixelAt(const CBitmap& image, int x, int y) {
  std::uint16_t v;
  std::memcpy(&v, image.Row(y) + 2 * x, 2);
  return v;
}

}  // namespace graphics_test
