/*
 * Checks that CBitmap turns BMP files into the right pixels in memory and stays empty when a file
 * is refused. Images are computed from functions of x and y, written to a scratch folder and
 * loaded, and the result is compared with the same functions. One parameterised suite covers
 * depths, widths and row orders; the other fixture damages single header fields or feeds
 * run-length codes written by hand. The pixel format and the recorded error boxes are global, so
 * both fixtures reset them before each test.
 */
#include "media/bitmap.h"

#include <gtest/gtest.h>

#include <tuple>

#include "media/graphics.h"
#include "tests/media/graphics_test_support.h"
#include "tests/support/test_support.h"

namespace {

using graphics_test::Bytes;
using graphics_test::FixtureFolder;

enum class Kind { k8, k24, kRle8 };

constexpr int kRows = 4;

// The first two columns share the value 9 so that they can be coded as a run. The others differ by
// place, and the largest, 93 at (9, 3), fits a byte.
std::uint32_t Index(int x, int y) { return x < 2 ? 9 : static_cast<std::uint32_t>(x * 10 + y); }
// Each channel stays within a byte for the sizes used: at (9, 3) they are 225, 180 and 240. A
// swapped channel, row or column therefore shows up as a wrong colour.
std::uint32_t Rgb(int x, int y) {
  return (static_cast<std::uint32_t>(x * 25) << 16) | (static_cast<std::uint32_t>(y * 60) << 8) |
         static_cast<std::uint32_t>((x + y) * 20);
}

// Each row: a run of two 9s, then an absolute run of the rest; rows bottom-up.
Bytes RleCodes(int width) {
  Bytes codes;
  for (int r = 0; r < kRows; ++r) {
    // The codes start with the bottom row. For width 5 the first row is y = 3 and becomes 2 9, 0 3
    // 23 33 43, a padding 0, and 0 0 for the end of the line.
    const int y = kRows - 1 - r;
    codes.push_back(2);
    codes.push_back(9);
    // Must be at least 3, because 0, 1 and 2 after a zero byte are escape codes and not lengths.
    // The smallest width used, 5, gives exactly 3.
    const int n = width - 2;
    codes.push_back(0);
    codes.push_back(static_cast<std::uint8_t>(n));
    for (int x = 2; x < width; ++x) codes.push_back(static_cast<std::uint8_t>(Index(x, y)));
    // Absolute runs are padded to an even number of bytes, and without this an odd run would shift
    // every code after it.
    if (n & 1) codes.push_back(0);
    codes.push_back(0);
    codes.push_back(0);
  }
  codes.push_back(0);
  codes.push_back(1);
  return codes;
}

class BmpMatrix : public ::testing::TestWithParam<std::tuple<Kind, int, bool>> {
 protected:
  void SetUp() override {
    g_PixelFormat = 0;
    testing_support::ClearBoxes();
  }
};

TEST_P(BmpMatrix, LoadsEveryPixelInPlace) {
  const auto [kind, width, topDown] = GetParam();
  FixtureFolder folder;
  Bytes file = kind == Kind::k8    ? graphics_test::BuildBmp(8, width, kRows, topDown, Index)
               : kind == Kind::k24 ? graphics_test::BuildBmp(24, width, kRows, topDown, Rgb)
                                   : graphics_test::BuildRleBmp(width, kRows, RleCodes(width));
  const std::string path = folder.Write("image.bmp", file);

  CBitmap bitmap;
  ASSERT_TRUE(bitmap.Load(path.c_str()));
  EXPECT_TRUE(testing_support::Boxes().empty());
  EXPECT_EQ(bitmap.Width(), width);
  EXPECT_EQ(bitmap.Height(), kRows);
  // 24-bit files are converted to two bytes per pixel on loading, while 8-bit and run-length files
  // keep one.
  const int bytes = kind == Kind::k24 ? 2 : 1;
  EXPECT_EQ(bitmap.BytesPerPixel(), bytes);
  EXPECT_EQ(bitmap.BitsPerPixel(), bytes * 8);
  // Rows in memory are rounded up to 8 bytes: 5 pixels of 2 bytes take 10 and get 16.
  EXPECT_EQ(bitmap.Pitch(), (bytes * width + 7) & ~7);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(bitmap.Pixels()) % 8, 0u);
  // Rows in the file are rounded up to 4 bytes instead: 5 pixels of 3 bytes take 15 and get 16. A
  // run-length file reports the size its rows would have uncompressed.
  EXPECT_EQ(bitmap.FileRowSize(), kind == Kind::k24 ? (3 * width + 3) & ~3 : (width + 3) & ~3);
  for (int y = 0; y < kRows; ++y) {
    for (int x = 0; x < width; ++x) {
      if (kind == Kind::k24) {
        const std::uint32_t c = Rgb(x, y);
        ASSERT_EQ(graphics_test::PixelAt(bitmap, x, y),
                  CGraphics::MakeColour(c >> 16, (c >> 8) & 0xFF, c & 0xFF))
            << x << "," << y;
      } else {
        ASSERT_EQ(bitmap.Row(y)[x], Index(x, y)) << x << "," << y;
      }
    }
  }
}

TEST_P(BmpMatrix, TruncatedFileLoadsNothing) {
  const auto [kind, width, topDown] = GetParam();
  FixtureFolder folder;
  Bytes file = kind == Kind::k8    ? graphics_test::BuildBmp(8, width, kRows, topDown, Index)
               : kind == Kind::k24 ? graphics_test::BuildBmp(24, width, kRows, topDown, Rgb)
                                   : graphics_test::BuildRleBmp(width, kRows, RleCodes(width));
  // Three bytes are a small but telling cut. An 8-bit row of width 5 has three bytes of padding,
  // so there not even a pixel is lost and the file must still be refused. In a run-length file the
  // end marker goes.
  file.resize(file.size() - 3);
  const std::string path = folder.Write("short.bmp", file);
  CBitmap bitmap;
  EXPECT_FALSE(bitmap.Load(path.c_str()));
  EXPECT_EQ(bitmap.Width(), 0);
  EXPECT_EQ(bitmap.Height(), 0);
  EXPECT_EQ(bitmap.Pixels(), nullptr);
  // A malformed file is no error box.
  EXPECT_TRUE(testing_support::Boxes().empty());
}

// Builds names such as "Bits24_Width7_TopDown", so a failing case can be read off the test list.
// Each combination needs a name of its own within its suite.
std::string CaseName(const ::testing::TestParamInfo<BmpMatrix::ParamType>& info) {
  const auto [kind, width, topDown] = info.param;
  const char* k = kind == Kind::k8 ? "Bits8" : kind == Kind::k24 ? "Bits24" : "Rle8";
  return std::string(k) + "_Width" + std::to_string(width) + (topDown ? "_TopDown" : "_BottomUp");
}

// Twelve cases. The widths leave remainders 1, 3 and 2 when divided by 4, so every row in the file
// needs padding, of a different length each time.
INSTANTIATE_TEST_SUITE_P(Files, BmpMatrix,
                         ::testing::Combine(::testing::Values(Kind::k8, Kind::k24),
                                            ::testing::Values(5, 7, 10), ::testing::Bool()),
                         CaseName);
// Bottom-up only, because the BMP format does not allow compressed images to be stored top-down.
INSTANTIATE_TEST_SUITE_P(Rle, BmpMatrix,
                         ::testing::Combine(::testing::Values(Kind::kRle8),
                                            ::testing::Values(5, 7, 10), ::testing::Values(false)),
                         CaseName);

class BmpHeaderChecks : public ::testing::Test {
 protected:
  void SetUp() override {
    g_PixelFormat = 0;
    testing_support::ClearBoxes();
  }
  // Besides returning the result, checks on each refusal that no size or pixels were left behind,
  // so the callers need not repeat it.
  bool LoadsBytes(const Bytes& file) {
    const std::string path = folder_.Write("file.bmp", file);
    CBitmap bitmap;
    const bool ok = bitmap.Load(path.c_str());
    if (!ok) {
      EXPECT_EQ(bitmap.Width(), 0);
      EXPECT_EQ(bitmap.Pixels(), nullptr);
    }
    return ok;
  }
  FixtureFolder folder_;
};

TEST_F(BmpHeaderChecks, UntrustedHeadersAreRejected) {
  const Bytes good = graphics_test::BuildBmp(8, 4, 2, false, Index);
  // The unchanged file has to load first. Otherwise the refusals below might come from something
  // other than the damaged field.
  ASSERT_TRUE(LoadsBytes(good));
  struct Case {
    const char* what;
    std::size_t at;
    std::uint32_t value;
    // True for a four-byte field, false for a two-byte one. Writing four bytes into the bit count
    // would also overwrite the compression field that follows it.
    bool wide;
  };
  const Case cases[] = {
      {"type", 0, 'X', false},
      {"width 0", 18, 0, true},
      {"negative width", 18, static_cast<std::uint32_t>(-4), true},
      {"height 0", 22, 0, true},
      {"width past the cap", 18, CBitmap::kMaxSide + 1, true},
      {"height past the cap", 22, CBitmap::kMaxSide + 1, true},
      {"area past the cap", 18, CBitmap::kMaxSide, true},  // with the height below
      {"pixel offset past the file", 10, 100000, true},
      {"pixel offset inside the headers", 10, 20, true},
      {"info header too small", 14, 12, true},
      {"info header past the file", 14, 0x7FFFFFF0u, true},
      {"bit count 32", 28, 32, false},
      {"compression 2", 30, 2, true},
      {"compression 3", 30, 3, true},
  };
  for (const Case& c : cases) {
    Bytes file = good;
    if (c.wide) {
      graphics_test::Put32(file, c.at, c.value);
    } else {
      graphics_test::Put16(file, c.at, static_cast<std::uint16_t>(c.value));
    }
    // This case needs two fields changed. Each side alone is still within its cap, and only
    // together do they make too large an area.
    if (std::string(c.what) == "area past the cap")
      graphics_test::Put32(file, 22, CBitmap::kMaxSide);
    EXPECT_FALSE(LoadsBytes(file)) << c.what;
  }
  EXPECT_TRUE(testing_support::Boxes().empty());
}

TEST_F(BmpHeaderChecks, HugeSizesNeverReadPastTheFile) {
  // A 10000 x 1000 image claims 10 MB of pixels but the file holds a few bytes.
  Bytes file = graphics_test::BuildBmp(8, 4, 2, false, Index);
  graphics_test::Put32(file, 18, 10000);
  graphics_test::Put32(file, 22, 1000);
  EXPECT_FALSE(LoadsBytes(file));
}

TEST_F(BmpHeaderChecks, PixelOffsetIsHonouredForEveryDepth) {
  for (int bits : {8, 16, 24}) {
    Bytes file = graphics_test::BuildBmp(
        bits, 3, 2, false,
        [bits](int x, int y) { return bits == 8 ? 5u + x + y : 0x102030u * (x + 1 + y); },
        /*gap=*/6);
    // Six filler bytes stand between the headers and the pixels, so a loader that ignored the
    // stored offset would read those first. At (2, 1) the 8-bit value is 5 + 2 + 1 = 8.
    const std::string path = folder_.Write("gap.bmp", file);
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.Load(path.c_str())) << bits;
    if (bits == 8) {
      EXPECT_EQ(bitmap.Row(0)[0], 5);
      EXPECT_EQ(bitmap.Row(1)[2], 8);
    } else if (bits == 16) {
      // Only the low 16 bits of 0x102030 fit into the pixel.
      EXPECT_EQ(graphics_test::PixelAt(bitmap, 0, 0), 0x2030);
    } else {
      // The factor at (2, 1) is 2 + 1 + 1 = 4, which gives 0x4080C0.
      const std::uint32_t c = 0x102030u * 4;
      EXPECT_EQ(graphics_test::PixelAt(bitmap, 2, 1),
                CGraphics::MakeColour(c >> 16, (c >> 8) & 0xFF, c & 0xFF));
    }
  }
}

TEST_F(BmpHeaderChecks, SixteenBitPixelsAreTakenAsStored) {
  Bytes file = graphics_test::BuildBmp(16, 3, 1, false, [](int x, int) { return 0x07E0u + x; });
  const std::string path = folder_.Write("w16.bmp", file);
  CBitmap bitmap;
  ASSERT_TRUE(bitmap.Load(path.c_str()));
  EXPECT_EQ(bitmap.BitsPerPixel(), 16);
  // Three pixels of two bytes take 6 and are rounded up to 8.
  EXPECT_EQ(bitmap.Pitch(), 8);
  for (int x = 0; x < 3; ++x) EXPECT_EQ(graphics_test::PixelAt(bitmap, x, 0), 0x07E0 + x);
}

TEST_F(BmpHeaderChecks, MissingFileIsReportedOnce) {
  CBitmap bitmap;
  EXPECT_FALSE(bitmap.Load((folder_.Name() + "\\missing.bmp").c_str()));
  // Unlike a malformed file, a file that cannot be opened does raise an error box, and exactly
  // one.
  ASSERT_EQ(testing_support::Boxes().size(), 1u);
  EXPECT_TRUE(testing_support::AnyBoxContains("Could not open file"));
  EXPECT_EQ(bitmap.Width(), 0);
}

TEST_F(BmpHeaderChecks, RleDeltaEndOfLineAndStrayWrites) {
  // 6 x 3, bottom-up. Row 2 (the bottom): run of 3 x 7, end of line. Row 1: delta right 2
  // and up 1, which lands on row 0 at x = 2; absolute run of 3 (padded), then a run that
  // passes the right edge (dropped past it), end of bitmap.
  const Bytes codes = {3, 7, 0, 0, 0, 2, 2, 1, 0, 3, 4, 5, 6, 0, 5, 8, 0, 1};
  const std::string path = folder_.Write("rle.bmp", graphics_test::BuildRleBmp(6, 3, codes));
  CBitmap bitmap;
  ASSERT_TRUE(bitmap.Load(path.c_str()));
  // The absolute run ends at x = 5, so of the five 8s one lands in the last column and four are
  // dropped. Pixels that no code reaches are 0.
  const std::uint8_t expected[3][6] = {
      {0, 0, 4, 5, 6, 8},  // top
      {0, 0, 0, 0, 0, 0},
      {7, 7, 7, 0, 0, 0},  // bottom
  };
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(bitmap.Row(y)[x], expected[y][x]) << x << "," << y;
}

TEST_F(BmpHeaderChecks, RleRunsBeyondTheImageAreDropped) {
  // Deltas far past the top and runs far past the right edge write nothing outside.
  const Bytes codes = {255, 3, 0, 2, 255, 255, 0, 2, 255, 255, 200, 4, 0, 1};
  // The first run offers 255 pixels to a row of 4. The two deltas then each move 255 right and 255
  // up in an image 2 rows high, so the run of 200 lies wholly outside. The file is still accepted.
  const std::string path = folder_.Write("rle_far.bmp", graphics_test::BuildRleBmp(4, 2, codes));
  CBitmap bitmap;
  ASSERT_TRUE(bitmap.Load(path.c_str()));
  for (int x = 0; x < 4; ++x) {
    // Row 1 is the bottom one, filled by the first run. Row 0 stays 0, which shows that the
    // surplus did not wrap into the next row.
    EXPECT_EQ(bitmap.Row(1)[x], 3);
    EXPECT_EQ(bitmap.Row(0)[x], 0);
  }
}

}  // namespace
