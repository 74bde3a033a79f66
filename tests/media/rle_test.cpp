/*
 * Checks how 8-bit images are coded into runs and how the coded frames are drawn on 16-bit
 * targets. The coding tests compare exact code bytes. The parameterised drawing test compares
 * every target pixel with Reference, a plain second implementation of the pixel rules, and the
 * remaining tests pin down zoom, clipping and frame choice with small images. An image is filled
 * through its rows first, then coded, and only then given its mode, alpha and zoom before the
 * blit. Reference reads the global g_PixelFormat, so the format has to be chosen before it is
 * applied.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "media/draw.h"
#include "media/image.h"
#include "tests/media/draw_test_support.h"

namespace {

using draw_test::MediaTest;
using draw_test::Pixel;
using draw_test::SetPixel;
using draw_test::Target16;
using Codes = std::vector<std::uint8_t>;

// The rows must be filled before CompressRle is called, because a coded image no longer has a
// pixel buffer.
std::unique_ptr<CSurface> Image8(int w, int h, const std::function<int(int, int)>& index) {
  auto image = std::make_unique<CSurface>(w, h, 8, kStorageMemory);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image->Row(y)[x] = static_cast<std::uint8_t>(index(x, y));
  return image;
}

// The image is a single row coded as a single frame, so the frame's codes are exactly those of the
// row. They are returned as a copy because the table goes away with the image.
Codes CodeRow(const std::vector<int>& row) {
  auto image = Image8(static_cast<int>(row.size()), 1, [&](int x, int) { return row[x]; });
  EXPECT_TRUE(image->CompressRle(1));
  return image->RleTable()->frames[0].codes;
}

// The top two bits of a code give its kind and the low six its count. 0x00 is a run of index 0,
// 0x40 a run of index 1, 0x80 a fill followed by its one index, and 0xC0 a literal followed by all
// its indices. So 0x02 is two pixels of index 0, 0x83, 5 is three pixels of 5, and 0x42 is two
// pixels of index 1.
TEST(RleCodingTest, RowsCodeAsRunsFillsAndLiterals) {
  EXPECT_EQ(CodeRow({0, 0, 5, 5, 5, 7, 1, 1}), (Codes{0x02, 0x83, 5, 0xC1, 7, 0x42}));
  // A single pixel at the end of a row becomes a fill of one, not part of the literal before it:
  // 9, 8, 7 are literal and 6 is coded as 0x81, 6.
  EXPECT_EQ(CodeRow({9, 8, 7, 6}), (Codes{0xC3, 9, 8, 7, 0x81, 6}));
  // Six bits count to 63, so 70 equal pixels split into 63 and 7: 0xBF is 0x80 + 63 and 0x87 is
  // 0x80 + 7. Runs of index 0 and 1 split at the same length.
  EXPECT_EQ(CodeRow(std::vector<int>(70, 9)), (Codes{0xBF, 9, 0x87, 9}));
  EXPECT_EQ(CodeRow(std::vector<int>(70, 0)), (Codes{0x3F, 0x07}));
  EXPECT_EQ(CodeRow(std::vector<int>(64, 1)), (Codes{0x7F, 0x41}));
  EXPECT_EQ(CodeRow({4}), (Codes{0x81, 4}));
  EXPECT_EQ(CodeRow({3, 0, 4, 1, 5}), (Codes{0xC1, 3, 0x01, 0xC1, 4, 0x41, 0x81, 5}));

  // A literal stops after 62 pixels.
  std::vector<int> distinct;
  // The indices start at 2 because 0 and 1 have run codes of their own and would break up the
  // literal.
  for (int i = 0; i < 64; ++i) distinct.push_back(2 + i);
  Codes expected{0xC0 + 62};
  for (int i = 0; i < 62; ++i) expected.push_back(static_cast<std::uint8_t>(2 + i));
  expected.insert(expected.end(), {0xC1, 64, 0x81, 65});
  EXPECT_EQ(CodeRow(distinct), expected);
}

TEST(RleCodingTest, FramesAreCodedSeparatelyRowByRow) {
  // Two frames of 3 columns (the seventh column lies beyond the last frame); rows 0 and 1.
  auto image = Image8(7, 2, [](int x, int y) { return y == 0 ? (x < 3 ? 4 : 0) : 1; });
  // Seven columns over two frames give a width of 7 / 2 = 3, and the column left over is not
  // coded.
  ASSERT_TRUE(image->CompressRle(2));
  const CRleTable* table = image->RleTable();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->frameCount, 2);
  EXPECT_EQ(table->frameWidth, 3);
  EXPECT_EQ(table->height, 2);
  EXPECT_EQ(table->frames[0].codes, (Codes{0x83, 4, 0x43}));
  // The count is of codes, not bytes: 0x83, 4 is one code and 0x43 is the other, though they take
  // three bytes.
  EXPECT_EQ(table->frames[0].codeCount, 2u);
  EXPECT_EQ(table->frames[1].codes, (Codes{0x03, 0x43}));
  EXPECT_TRUE(image->IsCompressed());
  EXPECT_EQ(image->Pixels(), nullptr);
  EXPECT_EQ(image->Width(), 7);
  EXPECT_FALSE(image->IsTransparentAt(1, 0));
}

TEST(RleCodingTest, OnlyUncodedEightBitImagesAreCoded) {
  auto image = Image8(4, 2, [](int, int) { return 5; });
  ASSERT_TRUE(image->CompressRle(1));
  const CRleTable* table = image->RleTable();
  // Coding a second time is refused and leaves the existing table in place, so pointers to it stay
  // valid.
  EXPECT_FALSE(image->CompressRle(1));
  EXPECT_EQ(image->RleTable(), table);
  CSurface wide(4, 2, 16, kStorageMemory);
  EXPECT_FALSE(wide.CompressRle(1));
  EXPECT_EQ(wide.RleTable(), nullptr);
  // A frame count below 1 counts as 1.
  auto zero = Image8(4, 2, [](int, int) { return 5; });
  ASSERT_TRUE(zero->CompressRle(0));
  EXPECT_EQ(zero->RleTable()->frameCount, 1);
  EXPECT_EQ(zero->RleTable()->frameWidth, 4);
}

// The expected effect of one source pixel, written out from the rules per mode.
struct Reference {
  int mode;
  int alpha;
  const CPalette* palette;

  // A channel scaled by b / 32, rounded down. As b reaches only 31, the result falls short of a:
  // P(31, 31) is 30.
  static int P(int a, int b) { return a * b / 32; }
  // Brightens a channel by a / 32 of what b lacks to 32. For a = 16 and b = 8 it gives (512 + 128)
  // / 32 = 20, and for two channels of at most 31 it never exceeds 31.
  static int S(int a, int b) { return (32 * a + (32 - a) * b) / 32; }
  static void Split(std::uint16_t p, int& r, int& g, int& b) {
    if (g_PixelFormat == 1) {
      r = (p >> 10) & 31, g = (p >> 5) & 31, b = p & 31;
    } else {
      // Green has six bits in this format, but only the upper five are used, so all channels share
      // the range 0 to 31. The bit left out is 0x20.
      r = p >> 11, g = (p >> 6) & 31, b = p & 31;
    }
  }
  // In the 555 format the top bit of the target survives. In the other format the lowest green bit
  // is kept on request and otherwise cleared.
  static std::uint16_t Join(int r, int g, int b, std::uint16_t t, bool keepLowGreen) {
    if (g_PixelFormat == 1)
      return static_cast<std::uint16_t>((t & 0x8000) | (r << 10) | (g << 5) | b);
    return static_cast<std::uint16_t>((r << 11) | (g << 6) | b | (keepLowGreen ? t & 0x20 : 0));
  }
  static std::uint16_t Half(std::uint16_t t) {
    // The mask removes the bit that each channel would shift into the top of the channel below it:
    // 0xFFFF becomes 0x7BEF in 565. In 555 it also drops the top bit, which the callers put back.
    return static_cast<std::uint16_t>((t >> 1) & (g_PixelFormat == 1 ? 0x3DEF : 0x7BEF));
  }
  std::uint16_t Blend(std::uint16_t t, std::uint16_t s) const {
    int tr, tg, tb, sr, sg, sb;
    Split(t, tr, tg, tb);
    Split(s, sr, sg, sb);
    const auto towards = [&](int tc, int sc) {
      // The difference is always taken as a positive number, so rounding stays on the target's
      // side in both directions. With alpha 13, going from 10 to 20 gives 14 and going from 20 to
      // 10 gives 16.
      return tc < sc ? tc + P(alpha, sc - tc) : tc - P(alpha, tc - sc);
    };
    return Join(towards(tr, sr), towards(tg, sg), towards(tb, sb), t, true);
  }
  std::uint16_t Apply(std::uint16_t t, int v) const {
    const std::uint16_t bit15 = g_PixelFormat == 1 ? t & 0x8000 : 0;
    const auto colour = static_cast<std::uint16_t>(palette->Table(0)[v]);
    int r, g, b;
    Split(t, r, g, b);
    // Light and dark use the index itself as a strength from 0 to 31, not as a colour. Indices 2
    // to 7 give strength 0, which makes dark mode black and leaves the channels alone in light
    // mode.
    const int l = v >> 3;
    switch (mode) {
      case kStorageRleLight:
        return v <= 1 ? t : Join(S(r, l), S(g, l), S(b, l), t, false);
      case kStorageRleBlended:
        if (v == 0) return t;
        return Blend(t, v == 1 ? Half(t) : colour);
      case kStorageRleDark:
        if (v <= 1) return Join(0, 0, 0, t, false);
        // Without this case index 255 would have strength 31 and still darken: a channel of 31
        // would drop to 30.
        if (v == 255) return t;
        return Join(P(r, l), P(g, l), P(b, l), t, false);
      default:
        if (v == 0) return t;
        if (v == 1) return static_cast<std::uint16_t>(Half(t) | bit15);
        return static_cast<std::uint16_t>(colour | bit15);
    }
  }
};

struct ModeCase {
  int format;
  int mode;
  int zoom;
  int alpha;
};

class RleDrawTest : public MediaTest, public ::testing::WithParamInterface<ModeCase> {};

// A frame with every kind of code: transparent and shadow runs, fills, literals, 255.
int SourceIndex(int x, int y) {
  // Each row starts three entries further on in the 17, so the same codes meet the frame's edges
  // at different points. Row 1 begins with 1, 1, 40.
  const int pattern[] = {0, 0, 1, 1, 1, 40, 40, 40, 200, 90, 17, 255, 255, 3, 0, 128, 64};
  return pattern[(x + 3 * y) % 17];
}

TEST_P(RleDrawTest, CodedFrameMatchesThePixelRules) {
  const ModeCase& c = GetParam();
  SetFormat(c.format);
  constexpr int kW = 22, kH = 9, kX = 3, kY = 2;
  auto image = Image8(kW, kH, SourceIndex);
  ASSERT_TRUE(image->CompressRle(1));
  image->SetStorageMode(c.mode);
  image->SetAlphaLevel(c.alpha);
  image->SetZoomShift(c.zoom);

  auto target = Target16(40, 20, 0);
  std::vector<std::uint16_t> expected(40 * 20);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) {
      // Every channel value and the 555 top bit appear in the background.
      const auto v = static_cast<std::uint16_t>((x * 1237 + y * 4111) & 0xFFFF);
      SetPixel(*target, x, y, v);
      expected[y * 40 + x] = v;
    }
  const Reference ref{c.mode, c.alpha, &palette_};
  // At zoom 1 the nine rows give 9 >> 1 = 4 target rows, so source row 8 is left out. At zoom 2
  // source columns 0, 4 and so on to 20 fill six target columns.
  const int step = 1 << c.zoom;
  // Rows whose destination row lies below bottom >> zoom are not drawn.
  for (int sy = 0; (sy >> c.zoom) < (kH >> c.zoom); sy += step)
    for (int sx = 0; sx < (kW & ~1); sx += step) {
      std::uint16_t& t = expected[(kY + (sy >> c.zoom)) * 40 + kX + (sx >> c.zoom)];
      t = ref.Apply(t, SourceIndex(sx, sy));
    }

  // The whole target is compared afterwards, so a write outside the frame fails as surely as a
  // wrong colour inside it.
  ASSERT_TRUE(image->BlitRectTo(kX, kY, {0, 0, kW, kH}, nullptr, target.get(), nullptr));
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x)
      ASSERT_EQ(Pixel(*target, x, y), expected[y * 40 + x]) << "at " << x << "," << y;
}

std::string ModeName(const ::testing::TestParamInfo<ModeCase>& info) {
  // The mode constant is the index here, so a mode above 5 needs a name added before it can join
  // the cases.
  static const char* names[] = {"", "Plain", "", "Light", "Blended", "Dark"};
  return std::string(info.param.format ? "F555" : "F565") + names[info.param.mode] + "Zoom" +
         std::to_string(info.param.zoom) + "Alpha" + std::to_string(info.param.alpha);
}

std::vector<ModeCase> AllModes() {
  std::vector<ModeCase> cases;
  for (int format : {0, 1})
    for (int zoom : {0, 1}) {
      cases.push_back({format, kStorageMemory, zoom, 0});
      cases.push_back({format, kStorageRleLight, zoom, 0});
      cases.push_back({format, kStorageRleDark, zoom, 0});
      // Alpha 0 must leave the target as it was for colour indices, 31 is the strongest blend, and
      // 13 makes the rounding visible.
      for (int alpha : {0, 13, 31}) cases.push_back({format, kStorageRleBlended, zoom, alpha});
    }
  cases.push_back({0, kStorageMemory, 2, 0});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Modes, RleDrawTest, ::testing::ValuesIn(AllModes()), ModeName);

TEST_F(MediaTest, DarkModeBlackensIndexZeroAndKeepsIndex255) {
  auto image = Image8(4, 2, [](int x, int) { return x < 2 ? 0 : 255; });
  ASSERT_TRUE(image->CompressRle(1));
  image->SetStorageMode(kStorageRleDark);
  // On a white target index 0 has to write black, where the other modes leave the pixel alone, and
  // index 255 has to keep every bit, the lowest green one included.
  auto target = Target16(4, 2, 0xFFFF);
  image->BlitTo(0, 0, target.get());
  EXPECT_EQ(Pixel(*target, 0, 0), 0x0000);
  EXPECT_EQ(Pixel(*target, 1, 1), 0x0000);
  EXPECT_EQ(Pixel(*target, 2, 0), 0xFFFF);
  EXPECT_EQ(Pixel(*target, 3, 1), 0xFFFF);
}

TEST_F(MediaTest, BlendedModeAtFullAlphaEndsWithinOneOfTheSource) {
  auto image = Image8(4, 2, [](int, int) { return 77; });
  ASSERT_TRUE(image->CompressRle(1));
  image->SetStorageMode(kStorageRleBlended);
  image->SetAlphaLevel(31);
  auto target = Target16(4, 2, 0x0000);
  image->BlitTo(0, 0, target.get());
  const std::uint16_t source = Colour(77);
  const std::uint16_t got = Pixel(*target, 1, 1);
  // From black a channel c ends at 31 * c / 32 rounded down, which is c - 1 for any c from 1 to
  // 31.
  EXPECT_LE(std::abs((got >> 11) - (source >> 11)), 1);
  EXPECT_LE(std::abs(((got >> 6) & 31) - ((source >> 6) & 31)), 1);
  EXPECT_LE(std::abs((got & 31) - (source & 31)), 1);
}

TEST_F(MediaTest, ZoomOneDrawsEverySecondColumnAndRow) {
  // Column c of a 10-wide frame holds index 10 + c; rows alternate 1-row stripes.
  auto image = Image8(10, 4, [](int x, int y) { return 10 + x + 20 * y; });
  ASSERT_TRUE(image->CompressRle(1));
  image->SetZoomShift(1);
  auto target = Target16(16, 8, 0);
  image->BlitTo(5, 1, target.get());  // odd x is kept for coded images
  // Target column 5 + i takes source column 2 * i, and target row 2 takes source row 2, whose
  // indices are 40 higher. Ten columns and four rows shrink to five and two.
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(Pixel(*target, 5 + i, 1), Colour(10 + 2 * i)) << i;
    EXPECT_EQ(Pixel(*target, 5 + i, 2), Colour(10 + 2 * i + 40)) << i;
  }
  EXPECT_EQ(Pixel(*target, 4, 1), 0);
  EXPECT_EQ(Pixel(*target, 10, 1), 0);
  EXPECT_EQ(Pixel(*target, 5, 3), 0);
}

TEST_F(MediaTest, CodedFramesAreClippedExactly) {
  auto image = Image8(12, 12, [](int, int) { return 50; });
  ASSERT_TRUE(image->CompressRle(1));
  auto target = Target16(30, 30, 0);
  // The right and bottom edges are exclusive. The frame covers 3 to 14 both ways and each row is
  // one fill, so the clip has to cut that fill at both ends, leaving columns 6 to 13.
  CRect clip{6, 5, 14, 13};
  image->BlitRectTo(3, 3, {0, 0, 12, 12}, &clip, target.get(), nullptr);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x) {
      const bool inside = x >= 6 && x < 14 && y >= 5 && y < 13;
      ASSERT_EQ(Pixel(*target, x, y), inside ? Colour(50) : 0) << x << "," << y;
    }

  // A clip rectangle larger than the target never writes outside it.
  auto small = Target16(6, 4, 0);
  CRect wide{-20, -20, 100, 100};
  // The first blit hangs over the left and top edges, the second over the right and bottom.
  image->BlitRectTo(-3, -5, {0, 0, 12, 12}, &wide, small.get(), nullptr);
  image->BlitRectTo(3, 2, {0, 0, 12, 12}, &wide, small.get(), nullptr);
  EXPECT_EQ(Pixel(*small, 5, 3), Colour(50));
}

TEST_F(MediaTest, CodedStripDrawsTheFrameOfTheSourceRectangle) {
  // Three frames of 4 columns: frame f holds index 30 + f.
  auto image = Image8(12, 2, [](int x, int) { return 30 + x / 4; });
  ASSERT_TRUE(image->CompressRle(3));
  auto target = Target16(8, 2, 0);
  // The frame follows from the left edge of the source rectangle: 8 / 4 = 2.
  image->BlitRectTo(0, 0, {8, 0, 12, 2}, nullptr, target.get(), nullptr);
  EXPECT_EQ(image->RleTable()->currentFrame, 2);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(Pixel(*target, x, 1), Colour(32));
  EXPECT_EQ(Pixel(*target, 4, 1), 0);
}

}  // namespace
