/*
 * Draws small shapes into fresh images and compares every pixel with results worked out by hand or
 * by plain channel arithmetic. Shape tests fill the image with one colour, draw, and let Changed
 * collect the coordinates that differ, so a stray pixel fails as surely as an absent one. Colour
 * tests recompute the channels through Split and Join, which follow g_PixelFormat; the fixture
 * sets that format and builds the blend tables before a test body runs.
 */
#include "media/draw.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <utility>
#include <vector>

#include "tests/media/draw_test_support.h"

namespace {

using draw_test::BothFormatsTest;
using draw_test::MediaTest;
using draw_test::Pixel;
using draw_test::SetPixel;
using draw_test::Target16;

using PixelSet = std::set<std::pair<int, int>>;

constexpr std::uint16_t kBackground = 0x0000;
constexpr std::uint16_t kPen = 0x1234;

// A pixel drawn in the background's own colour goes unreported, so the drawing colour must differ
// from it. Passing the expected result colour instead makes an empty set mean that the whole image
// has that colour.
PixelSet Changed(const CImageBase& image, std::uint16_t background) {
  PixelSet changed;
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x)
      if (Pixel(image, x, y) != background) changed.insert({x, y});
  return changed;
}

TEST(BlendTablesTest, ProductAndScreenValues) {
  BuildBlendTables();
  const auto& p = g_BlendTables.product;
  const auto& s = g_BlendTables.screen;
  for (int a = 0; a < 32; ++a) {
    EXPECT_EQ(s[a][0], a);
    EXPECT_EQ(s[a][31], 31) << a;
    EXPECT_EQ(p[a][0], 0);
    for (int b = 0; b < 32; ++b) {
      EXPECT_EQ(p[a][b], a * b / 32);
      // The screen value subtracts the product rounded up: s[1][31] is 32 - (31 + 31) / 32 = 31.
      // Rounding down would subtract 0 and leave 32, which no longer fits a five-bit channel.
      EXPECT_EQ(s[a][b], a + b - (a * b + 31) / 32);
      EXPECT_EQ(p[a][b], p[b][a]);
      EXPECT_EQ(s[a][b], s[b][a]);
    }
  }
  // 961 / 32 is 30, so even two full levels lose one step in the product table, while the screen
  // table holds 31.
  EXPECT_EQ(p[31][31], 30);
  EXPECT_EQ(s[16][16], 24);
}

// End points as handed to DrawLine, before any clamping, with the complete set of pixels that may
// change.
struct LineCase {
  int x0, y0, x1, y1;
  PixelSet pixels;
};

class DrawLineTest : public MediaTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(DrawLineTest, SetsExactlyThePixels) {
  const LineCase& c = GetParam();
  auto image = Target16(20, 12, kBackground);
  image->SetPenColour(kPen);
  image->DrawLine(c.x0, c.y0, c.x1, c.y1);
  EXPECT_EQ(Changed(*image, kBackground), c.pixels);
  // The set comparison shows only that these pixels differ from the background; this shows that
  // they hold the pen exactly.
  for (const auto& [x, y] : c.pixels) EXPECT_EQ(Pixel(*image, x, y), kPen);
}

// Which ends are drawn depends on the slope. Horizontal lines run from the left end up to but not
// including the right one, whichever way they are given; vertical ones include the start and leave
// out the end. Sloping lines leave out the start, and include the end only when steeper than 45
// degrees. The minor coordinate moves by a truncated amount from the start: (0,0) to (6,2) has y =
// x / 3, so y is 0 at x 2 and 1 at x 3, while the reverse line is still on y 2 at x 4.
INSTANTIATE_TEST_SUITE_P(
    Lines, DrawLineTest,
    ::testing::Values(
        LineCase{10, 5, 13, 5, {{10, 5}, {11, 5}, {12, 5}}},
        LineCase{13, 5, 10, 5, {{10, 5}, {11, 5}, {12, 5}}},
        LineCase{4, 2, 4, 5, {{4, 2}, {4, 3}, {4, 4}}},
        LineCase{4, 5, 4, 2, {{4, 5}, {4, 4}, {4, 3}}}, LineCase{0, 0, 3, 3, {{1, 1}, {2, 2}}},
        LineCase{3, 3, 0, 0, {{2, 2}, {1, 1}}}, LineCase{0, 0, 1, 3, {{0, 1}, {0, 2}, {1, 3}}},
        LineCase{0, 0, 6, 2, {{1, 0}, {2, 0}, {3, 1}, {4, 1}, {5, 1}}},
        LineCase{6, 2, 0, 0, {{5, 2}, {4, 2}, {3, 1}, {2, 1}, {1, 1}}},
        LineCase{2, 0, 0, 4, {{2, 1}, {1, 2}, {1, 3}, {0, 4}}}, LineCase{7, 7, 7, 7, {}},
        // End points are clamped into the image first.
        LineCase{-5, 3, 3, 3, {{0, 3}, {1, 3}, {2, 3}}},
        LineCase{15, 50, 15, 8, {{15, 11}, {15, 10}, {15, 9}}}, LineCase{25, 1, 30, 1, {}}));

// With one byte per pixel, pen 0xAB57 is stored as 0x57. Columns 1 to 3 change and the right end,
// 4, stays clear as on a 16-bit image.
TEST_F(MediaTest, DrawLineOnAnEightBitImageWritesTheLowByte) {
  CSurface image(8, 4, 8, kStorageMemory);
  image.Clear();
  image.SetPenColour(0xAB57);
  image.DrawLine(1, 2, 4, 2);
  for (int x = 0; x < 8; ++x) EXPECT_EQ(image.Row(2)[x], x >= 1 && x < 4 ? 0x57 : 0) << x;
}

// Channel helpers written out per format, independent of the code under test.
struct Rgb {
  int r, g, b;  // native widths: 5, 6 (565) or 5 (555), 5
};
// Bit 15 is dropped in 555, so a caller that needs it kept must hand it to Join again.
Rgb Split(std::uint16_t p) {
  if (g_PixelFormat == 1) return {(p >> 10) & 31, (p >> 5) & 31, p & 31};
  return {p >> 11, (p >> 5) & 63, p & 31};
}
// The bit15 argument counts only in 555; in 565 that bit belongs to red and the argument is
// ignored.
std::uint16_t Join(Rgb c, std::uint16_t bit15 = 0) {
  if (g_PixelFormat == 1) return static_cast<std::uint16_t>(bit15 | (c.r << 10) | (c.g << 5) | c.b);
  return static_cast<std::uint16_t>((c.r << 11) | (c.g << 5) | c.b);
}
// Rounds towards minus infinity, as an arithmetic shift does: -3 gives -2, where plain division
// would give -1. This matters when the pen is darker than the pixel.
int FloorHalf(int d) { return d >= 0 ? d / 2 : -((-d + 1) / 2); }
// Moves each channel half the distance to the pen. In 565, 0x0841 is (1, 2, 1); towards (31, 63,
// 31) it becomes (1 + 15, 2 + 30, 1 + 15) = (16, 32, 16). In 555 the pixel's own bit 15 is kept,
// not the pen's.
std::uint16_t Halfway(std::uint16_t c, std::uint16_t pen) {
  Rgb a = Split(c), b = Split(pen);
  return Join({a.r + FloorHalf(b.r - a.r), a.g + FloorHalf(b.g - a.g), a.b + FloorHalf(b.b - a.b)},
              static_cast<std::uint16_t>(c & (g_PixelFormat == 1 ? 0x8000 : 0)));
}

TEST_P(BothFormatsTest, SoftLineSetsPenAndBlendsTheFourNeighbours) {
  // The 555 background has bit 15 set, so the blended neighbours also show whether that bit
  // survives.
  const std::uint16_t background = g_PixelFormat == 1 ? 0x8421 : 0x0841;
  const std::uint16_t pen = CGraphics::MakeColour(255, 255, 255);
  auto image = Target16(12, 12, background);
  image->SetPenColour(pen);
  image->DrawSoftLine(2, 2, 5, 5);  // sets (3, 3) and (4, 4)
  std::vector<std::uint16_t> expected(144, background);
  const auto at = [&](int x, int y) -> std::uint16_t& { return expected[y * 12 + x]; };
  // The expected image is built in drawing order, because a neighbour shared by both line pixels
  // is blended a second time from its already blended value.
  for (auto [x, y] : {std::pair{3, 3}, std::pair{4, 4}}) {
    at(x, y) = pen;
    for (auto [nx, ny] :
         {std::pair{x, y - 1}, std::pair{x, y + 1}, std::pair{x - 1, y}, std::pair{x + 1, y}})
      at(nx, ny) = Halfway(at(nx, ny), pen);
  }
  // (4, 3) and (3, 4) lie next to both line pixels: three quarters of the way.
  EXPECT_EQ(at(4, 3), Halfway(Halfway(background, pen), pen));
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) EXPECT_EQ(Pixel(*image, x, y), at(x, y)) << x << "," << y;
}

TEST_F(MediaTest, SoftLineEndsAreKeptOffTheBorder) {
  auto image = Target16(10, 10, kBackground);
  image->SetPenColour(0xFFFF);
  image->DrawSoftLine(-3, 0, 40, 0);  // becomes (1, 1) to (8, 1)
  for (int x = 1; x < 8; ++x) EXPECT_EQ(Pixel(*image, x, 1), 0xFFFF) << x;
  EXPECT_NE(Pixel(*image, 1, 0), kBackground);
  EXPECT_NE(Pixel(*image, 0, 1), kBackground);
  // The end (8, 1) is not set itself; it is blended once, as the right neighbour of (7, 1). The
  // ends stay one pixel inside the image so that all four neighbours exist.
  EXPECT_EQ(Pixel(*image, 8, 1), Halfway(kBackground, 0xFFFF));
  EXPECT_EQ(Pixel(*image, 9, 1), kBackground);
}

TEST_P(BothFormatsTest, ScaleColoursMultipliesChannelsAndKeepsTheLastColumnAndRow) {
  const std::uint16_t white = g_PixelFormat == 1 ? 0xFFFF : 0xFFFF;  // bit 15 set in 555
  auto image = Target16(800, 600, white);
  // Right and bottom are exclusive: column 699 and row 499 are scaled, 700 and 500 are not.
  image->ScaleColours({100, 100, 700, 500}, 0.5f, 0.5f, 0.5f);
  const Rgb w = Split(white);
  const std::uint16_t half = Join({w.r / 2, w.g / 2, w.b / 2}, 0x8000);
  EXPECT_EQ(Pixel(*image, 100, 100), half);
  EXPECT_EQ(Pixel(*image, 699, 499), half);
  EXPECT_EQ(Pixel(*image, 99, 100), white);
  EXPECT_EQ(Pixel(*image, 700, 300), white);
  EXPECT_EQ(Pixel(*image, 300, 500), white);

  auto grey = Target16(800, 600, Join({10, 10, 10}));
  grey->ScaleColours({0, 0, 800, 600}, 3.0f, 1.0f, 0.0f);
  const int greenMax = g_PixelFormat == 1 ? 31 : 63;
  EXPECT_EQ(Pixel(*grey, 0, 0), Join({30, 10, 0}));
  // Works on the result of the call before: red 30 * 2 = 60 is capped at 31, green 10 * 100 at the
  // format's maximum, and blue is already 0. The image's last column and row keep 10 through both
  // calls.
  grey->ScaleColours({0, 0, 800, 600}, 2.0f, 100.0f, -1.0f);
  EXPECT_EQ(Pixel(*grey, 798, 598), Join({31, greenMax, 0}));
  EXPECT_EQ(Pixel(*grey, 799, 0), Join({10, 10, 10}));
  EXPECT_EQ(Pixel(*grey, 0, 599), Join({10, 10, 10}));
}

TEST_P(BothFormatsTest, HalveBrightnessCoversEvenColumnsOfTheRectangle) {
  const std::uint16_t colour = 0xFFFF;
  // Each channel is shifted down by one, 31 to 15, and in 555 bit 15 does not survive, unlike in
  // ScaleColours.
  const std::uint16_t halved = g_PixelFormat == 1 ? 0x3DEF : 0x7BEF;
  auto screen = Target16(800, 600, colour);
  screen->HalveBrightness({0, 0, 800, 600});
  EXPECT_TRUE(Changed(*screen, halved).empty());

  auto image = Target16(20, 6, colour);
  image->HalveBrightness({5, 1, 5, 4});  // empty
  image->HalveBrightness({3, 2, 5, 2});  // empty
  EXPECT_TRUE(Changed(*image, colour).empty());
  // Both sides are rounded down to an even column: left 3 becomes 2 and the exclusive right 9
  // becomes 8.
  image->HalveBrightness({3, 1, 9, 3});  // columns 2 to 7
  PixelSet expected;
  for (int y = 1; y < 3; ++y)
    for (int x = 2; x < 8; ++x) expected.insert({x, y});
  EXPECT_EQ(Changed(*image, colour), expected);
  EXPECT_EQ(Pixel(*image, 2, 1), halved);
  // Clamped to the image.
  image->HalveBrightness({-50, -50, 1000, 1000});
  EXPECT_EQ(Pixel(*image, 19, 5), halved);
}

TEST_P(BothFormatsTest, LightenMovesChannelsTowardsWhite) {
  // In 565 green is handled as five bits and written back with its lowest bit 0. The start colour
  // has that bit clear, or level 0 would already change it.
  const std::uint16_t lowGreenClear = g_PixelFormat == 1 ? 0x2945 : 0x2905;
  auto image = Target16(10, 4, lowGreenClear);
  image->Lighten({0, 0, 10, 4}, 0);
  EXPECT_TRUE(Changed(*image, lowGreenClear).empty());
  image->Lighten({0, 0, 4, 2}, 31);
  // Full level gives 31 in each five-bit channel; in 565 green then reads 62 of 63, hence 0xFFDF
  // and not 0xFFFF.
  const std::uint16_t white = g_PixelFormat == 1 ? 0x7FFF : 0xFFDF;
  EXPECT_EQ(Pixel(*image, 0, 0), white);
  EXPECT_EQ(Pixel(*image, 3, 1), white);
  EXPECT_EQ(Pixel(*image, 4, 0), lowGreenClear);

  // A middle level: each five-bit channel through the screen table.
  const std::uint16_t colour = CGraphics::MakeColour(80, 160, 240);
  auto mid = Target16(4, 1, colour);
  mid->Lighten({0, 0, 4, 1}, 12);
  const auto& s = g_BlendTables.screen;
  // The channels are 10, 20 and 30; at level 12 the screen table gives 18, 24 and 30. Green is
  // shifted by 6 in 565 to skip its lowest bit.
  const int r = 80 >> 3, g = 160 >> 3, b = 240 >> 3;
  const std::uint16_t expected =
      g_PixelFormat == 1
          ? static_cast<std::uint16_t>((s[r][12] << 10) | (s[g][12] << 5) | s[b][12])
          : static_cast<std::uint16_t>((s[r][12] << 11) | (s[g][12] << 6) | s[b][12]);
  EXPECT_EQ(Pixel(*mid, 0, 0), expected);
  if (g_PixelFormat == 1) {
    auto marked = Target16(2, 1, 0x8000);
    marked->Lighten({0, 0, 2, 1}, 31);
    EXPECT_EQ(Pixel(*marked, 0, 0), 0xFFFF);  // bit 15 stays
  }
}

// Entry i holds 0x100 + i, so a drawn pixel reveals which ramp index it came from, and none equals
// the zero background.
std::array<std::uint16_t, 256> IdentityRamp() {
  std::array<std::uint16_t, 256> ramp{};
  for (int i = 0; i < 256; ++i) ramp[i] = static_cast<std::uint16_t>(0x100 + i);
  return ramp;
}

TEST_F(MediaTest, FillTriangleFillsCounterClockwiseVertices) {
  const auto ramp = IdentityRamp();
  auto image = Target16(20, 20, kBackground);
  // Vertices are x, y and ramp index. Seen on screen with y downwards, the order is
  // counter-clockwise. Rows 0 to 10 are both included, but the right edge is not: row 10 fills x 0
  // to 9, and row 0 is empty.
  image->FillTriangle({0, 0, 7}, {0, 10, 7}, {10, 10, 7}, ramp.data(), 0, 0);
  PixelSet expected;
  for (int y = 0; y <= 10; ++y)
    for (int x = 0; x < y; ++x) expected.insert({x, y});
  EXPECT_EQ(Changed(*image, kBackground), expected);
  EXPECT_EQ(Pixel(*image, 0, 10), 0x107);

  // Clockwise: nothing.
  auto clockwise = Target16(20, 20, kBackground);
  clockwise->FillTriangle({0, 0, 7}, {10, 10, 7}, {0, 10, 7}, ramp.data(), 0, 0);
  EXPECT_TRUE(Changed(*clockwise, kBackground).empty());
}

TEST_F(MediaTest, FillTriangleRunsTheRampAcrossEachSpan) {
  const auto ramp = IdentityRamp();
  auto image = Target16(20, 20, kBackground);
  // On row 5 the right edge has index 50 over 5 pixels, on row 10 it has 100 over 10, so both rows
  // climb by 10 a pixel.
  image->FillTriangle({0, 0, 0}, {0, 10, 0}, {10, 10, 100}, ramp.data(), 0, 0);
  for (int y : {5, 10})
    for (int x = 0; x < y; ++x) EXPECT_EQ(Pixel(*image, x, y), 0x100 + 10 * x) << x << "," << y;
}

TEST_P(BothFormatsTest, FillTriangleWithAnOffsetHalvesTheMovedTriangle) {
  const auto ramp = IdentityRamp();
  auto image = Target16(20, 20, 0xFFFF);
  // With the offset (4, 4) the ramp colours are not drawn; the pixels under the moved triangle are
  // halved, once each, even along shared edges.
  image->FillTriangle({0, 0, 7}, {0, 10, 7}, {10, 10, 7}, ramp.data(), 4, 4);
  const std::uint16_t halved = g_PixelFormat == 1 ? 0x3DEF : 0x7BEF;
  PixelSet expected;
  for (int y = 4; y <= 14; ++y)
    for (int x = 4; x < 4 + (y - 4); ++x) expected.insert({x, y});
  EXPECT_EQ(Changed(*image, 0xFFFF), expected);
  EXPECT_EQ(Pixel(*image, 4, 14), halved);
}

TEST_F(MediaTest, FillTriangleDrawsNothingOnDegenerateInput) {
  const auto ramp = IdentityRamp();
  auto image = Target16(20, 20, kBackground);
  image->FillTriangle({0, 0, 7}, {5, 0, 7}, {9, 0, 7}, ramp.data(), 0, 0);    // all y 0
  image->FillTriangle({0, 0, 7}, {0, 10, 7}, {0, 15, 7}, ramp.data(), 0, 0);  // all x 0
  image->FillTriangle({-9, -9, 7}, {-9, 40, 7}, {40, 40, 7}, nullptr, 0, 0);  // no ramp
  EXPECT_TRUE(Changed(*image, kBackground).empty());
  // Vertices outside the image are clamped into it.
  image->FillTriangle({-9, -9, 7}, {-9, 40, 7}, {40, 40, 7}, ramp.data(), 0, 0);
  // The clamped corners are (0, 0), (0, 19) and (19, 19), so the bottom row ends at x 18, before
  // the exclusive right edge.
  EXPECT_EQ(Pixel(*image, 0, 19), 0x107);
  EXPECT_EQ(Pixel(*image, 18, 19), 0x107);

  // The triangle itself is valid and lies in the first rows; the image height of 769 alone stops
  // the drawing.
  auto tall = Target16(4, 769, kBackground);
  tall->FillTriangle({0, 0, 7}, {0, 10, 7}, {3, 10, 7}, ramp.data(), 0, 0);
  EXPECT_TRUE(Changed(*tall, kBackground).empty());
}

// Runs each BothFormatsTest body above twice, with 0 for 565 and 1 for 555.
INSTANTIATE_TEST_SUITE_P(Formats, BothFormatsTest, ::testing::Values(0, 1), draw_test::FormatName);

}  // namespace
