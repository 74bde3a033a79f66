// Helpers for the drawing tests: a private working folder (the data folder of the test),
// the pixel format switched directly (no display), a test palette as the default palette,
// and 16-bit targets.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "media/draw.h"
#include "media/graphics.h"
#include "media/image.h"
#include "media/map_view_services.h"
#include "media/palette.h"
#include "media/picture.h"
#include "platform/paths.h"
#include "tests/media/graphics_test_support.h"
#include "tests/support/test_support.h"

namespace draw_test {

using graphics_test::Bytes;

inline std::uint16_t Pixel(const CImageBase& image, int x, int y) {
  return graphics_test::PixelAt(image, x, y);
}
// Row gives the start of the row as bytes; the cast makes x count 16-bit pixels. Nothing is
// checked, so x and y must lie inside a 16-bit image.
inline void SetPixel(CImageBase& image, int x, int y, std::uint16_t v) {
  reinterpret_cast<std::uint16_t*>(image.Row(y))[x] = v;
}

// The fill gives every pixel a known value, which tests rely on to tell drawn pixels from
// untouched ones.
inline std::unique_ptr<CSurface> Target16(int w, int h, std::uint16_t fill) {
  auto target = std::make_unique<CSurface>(w, h, 16, kStorageMemory);
  target->Fill(fill);
  return target;
}

// An 8-bit BMP whose pixel (x, y) is index(x, y).
inline Bytes Bmp8(int w, int h, const std::function<int(int, int)>& index) {
  return graphics_test::BuildBmp(
      8, w, h, false, [&](int x, int y) { return static_cast<std::uint32_t>(index(x, y)); });
}

class MediaTest : public ::testing::Test {
 protected:
  // Replaces process-wide state: working folder, default palette, pixel format and blend tables. A
  // derived SetUp must call this first and make its own changes afterwards.
  void SetUp() override {
    namespace fs = std::filesystem;
    oldPath_ = fs::current_path();
    std::random_device seed;
    // Two random numbers keep test processes running side by side out of each other's folders.
    folder_ = fs::temp_directory_path() /
              ("vrek_draw_" + std::to_string(seed()) + "_" + std::to_string(seed()));
    fs::create_directories(folder_);
    fs::current_path(folder_);
    platform::ForgetPathCache();
    testing_support::ClearBoxes();
    for (int i = 0; i < 256; ++i)
      palette_.SetColour(i, static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                         static_cast<std::uint8_t>((i * 7) & 0xFF));
    savedPalette_ = g_DefaultPalette;
    g_DefaultPalette = &palette_;
    savedBackBuffer_ = g_BackBuffer;
    // Comes after the colours are set, because it builds the palette's tables from them.
    SetFormat(0);
    BuildBlendTables();
  }
  void TearDown() override {
    // The cache is emptied while palette_ is still the default palette; the globals are then put
    // back before the fixture and its palette are destroyed.
    g_ImageCache.Clear();
    g_BackBuffer = savedBackBuffer_;
    g_DefaultPalette = savedPalette_;
    g_MapZoom = 0;
    g_ViewRect = {0, 0, 800, 600};
    g_MapViewSurface = nullptr;
    SetWorldToScreenFunction(nullptr);
    SetFormat(0);
    // Leaves the folder before deleting it, since some systems refuse to remove the current
    // folder. The error code keeps a failed removal from throwing.
    std::filesystem::current_path(oldPath_);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
    platform::ForgetPathCache();
  }

  // 0: 565, 1: 555.
  void SetFormat(int format) {
    g_PixelFormat = format;
    g_ColourKey = format == 1 ? 0x03E0 : 0x07E0;
    palette_.BuildTables();
  }
  std::uint16_t Colour(int index, int variant = 0) const {
    return static_cast<std::uint16_t>(palette_.Table(variant)[index]);
  }

  // Writes a file at a data path ("gfx\\x.bmp") of the working folder; answers the path.
  static std::string Write(const std::string& dataPath, const Bytes& bytes) {
    std::string path = dataPath;
    for (char& c : path)
      if (c == '\\') c = '/';
    std::filesystem::path p(path);
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // A lookup made before the file existed must not be answered from the cache.
    platform::ForgetPathCache();
    return dataPath;
  }
  static std::string WriteText(const std::string& dataPath, const std::string& text) {
    return Write(dataPath, Bytes(text.begin(), text.end()));
  }

  CPalette palette_;

 private:
  std::filesystem::path oldPath_;
  std::filesystem::path folder_;
  CPalette* savedPalette_ = nullptr;
  CSurface* savedBackBuffer_ = nullptr;
};

// Runs a test body in 565 and in 555.
class BothFormatsTest : public MediaTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    MediaTest::SetUp();
    // Must follow the base SetUp, which selects 565.
    SetFormat(GetParam());
  }
};

// The test framework accepts only letters, digits and underscores in these names.
inline std::string FormatName(const ::testing::TestParamInfo<int>& info) {
  return info.param == 1 ? "Format555" : "Format565";
}

}  // namespace draw_test
