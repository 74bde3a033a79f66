#include "media/progress_bar.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "tests/media/draw_test_support.h"

namespace {

using draw_test::Bmp8;
using draw_test::MediaTest;
using draw_test::Pixel;
using draw_test::Target16;

class ProgressBarTest : public MediaTest {
 protected:
  void SetUp() override {
    MediaTest::SetUp();
    Write("gfx\\interface\\statusbar.bmp", Bmp8(44, 7, [](int, int) { return 3; }));
    // Two lamp frames of 12 columns: off is index 60, on index 61.
    Write("gfx\\interface\\onoff.bmp", Bmp8(24, 4, [](int x, int) { return x < 12 ? 60 : 61; }));
    g_StatusPalette = &palette_;
  }
  void TearDown() override {
    g_StatusPalette = nullptr;
    SetCountryColourFunction(nullptr);
    g_StatusColours.fill(0);
    MediaTest::TearDown();
  }
  static std::vector<int> Row(const CProgressBar& bar, int y) {
    const CCachedImage* image = bar.Image();
    return std::vector<int>(image->Row(y), image->Row(y) + image->Width());
  }
  // The expected row: x = 2 to 1 + filled the index, then 255 up to x = 41.
  static std::vector<int> Filled(int filled, int index) {
    std::vector<int> row(44, 3);
    for (int x = 2; x <= 41; ++x) row[x] = x < 2 + filled ? index : 255;
    return row;
  }
};

TEST_F(ProgressBarTest, PercentFillsRowsTwoToFour) {
  CProgressBar bar;
  EXPECT_EQ(bar.GetPalette(), g_StatusPalette);
  EXPECT_FALSE(bar.IsDataRow());
  struct Case {
    int percent, filled;
  };
  for (const Case& c : {Case{50, 20}, Case{0, 2}, Case{-10, 2}, Case{100, 40}, Case{150, 40},
                        Case{3, 2}, Case{99, 39}}) {
    bar.SetPercent(c.percent, 7);
    for (int y = 2; y <= 4; ++y) EXPECT_EQ(Row(bar, y), Filled(c.filled, 7)) << c.percent;
    EXPECT_EQ(Row(bar, 1), std::vector<int>(44, 3));
    EXPECT_EQ(Row(bar, 5), std::vector<int>(44, 3));
  }
}

TEST_F(ProgressBarTest, EachBarHasItsOwnImage) {
  CProgressBar first;
  CProgressBar second;
  CPicture shared("gfx\\interface\\statusbar.bmp");
  first.SetPercent(100, 9);
  EXPECT_EQ(Row(second, 3), std::vector<int>(44, 3));
  EXPECT_EQ(shared.Image()->Row(3)[10], 3);
  EXPECT_NE(first.Image(), second.Image());
}

// Once a bar is made, the bars after it copy the cached picture: the file is not read again
// until the cache is cleared.
TEST_F(ProgressBarTest, LaterBarsCopyTheCachedPictureWithoutTheFile) {
  auto first = std::make_unique<CProgressBar>();
  first.reset();
  std::filesystem::remove("gfx/interface/statusbar.bmp");
  CProgressBar second;
  CProgressBar third;
  ASSERT_NE(second.Image(), nullptr);
  EXPECT_EQ(second.Image()->Width(), 44);
  EXPECT_EQ(Row(second, 3), std::vector<int>(44, 3));
  EXPECT_STREQ(second.GetImageName(), "gfx\\interface\\statusbar.bmp");
  EXPECT_EQ(second.GetPalette(), g_StatusPalette);
  second.SetPercent(100, 9);
  EXPECT_EQ(Row(third, 3), std::vector<int>(44, 3));
  EXPECT_EQ(testing_support::Boxes().size(), 0u);

  g_ImageCache.Clear();
  CProgressBar fourth;
  EXPECT_EQ(fourth.Image()->Width(), 0) << "the file is read again, and is missing";
  EXPECT_GE(testing_support::Boxes().size(), 1u);
  testing_support::ClearBoxes();
}

TEST_F(ProgressBarTest, StatusColoursAreTheNearestPaletteIndices) {
  palette_.SetColour(77, 255, 192, 96);
  InitStatusColors();
  for (int country = 0; country < kStatusColourCount; ++country)
    EXPECT_EQ(g_StatusColours[country], 77) << country;

  palette_.SetColour(78, 10, 20, 30);
  SetCountryColourFunction([](int country) {
    return country == 5 ? CCountryColour{10, 20, 30} : CCountryColour{255, 192, 96};
  });
  InitStatusColors();
  EXPECT_EQ(g_StatusColours[5], 78);
  EXPECT_EQ(g_StatusColours[4], 77);

  CProgressBar bar;
  bar.SetPercentColour(50, 5);
  EXPECT_EQ(Row(bar, 2)[2], 78);
  bar.SetPercentColour(100, 66);  // no such country: nothing changes
  bar.SetPercentColour(100, -1);
  EXPECT_EQ(Row(bar, 2)[30], 255);
}

TEST_F(ProgressBarTest, LampRowsSpreadLampsOverTheWidth) {
  struct Case {
    int width, lamps, lit;
    std::vector<int> positions;
  };
  const Case cases[] = {
      {100, 5, 2, {0, 22, 44, 66, 88}},
      {100, 5, 0, {0, 22, 44, 66, 88}},
      {100, 5, 9, {0, 22, 44, 66, 88}},
      {40, 1, 1, {0}},
      {100, 0, 0, {}},
  };
  for (const Case& c : cases) {
    COnOffRow row(c.width, c.lamps);
    row.lit = c.lit;
    row.x = 6;
    row.y = 3;
    auto target = Target16(140, 10, 0);
    row.Picture()->SetClipRect(0, 0, 140, 10);
    row.Draw(target.get());
    std::vector<int> starts;
    for (int x = 0; x < 140; ++x)
      if (Pixel(*target, x, 3) != 0 && (x == 0 || Pixel(*target, x - 1, 3) == 0))
        starts.push_back(x - 6);
    EXPECT_EQ(starts, c.positions) << c.width << "/" << c.lamps;
    for (std::size_t i = 0; i < c.positions.size(); ++i)
      EXPECT_EQ(Pixel(*target, 6 + c.positions[i], 3),
                Colour(static_cast<int>(i) < c.lit ? 61 : 60))
          << i;
  }
}

// A bar picture that is missing or too small to hold the bar is reported, and the bar still
// takes its percentages and draws without touching memory outside its picture.
TEST_F(ProgressBarTest, MissingOrTinyBarPictureIsReportedAndHarmless) {
  for (int kind = 0; kind < 3; ++kind) {
    std::filesystem::remove("gfx/interface/statusbar.bmp");
    if (kind == 1) Write("gfx\\interface\\statusbar.bmp", Bmp8(3, 3, [](int, int) { return 3; }));
    if (kind == 2) Write("gfx\\interface\\statusbar.bmp", Bmp8(44, 4, [](int, int) { return 3; }));
    g_ImageCache.Clear();
    testing_support::ClearBoxes();
    {
      CProgressBar first;
      CProgressBar second;
      for (int percent : {0, 50, 100}) {
        first.SetPercent(percent, 7);
        second.SetPercentColour(percent, 3);
      }
      auto target = Target16(64, 16, 0);
      first.SetTarget(target.get());
      first.SetPosition(4, 4);
      first.Draw(0);
      if (kind != 0) {
        ASSERT_NE(first.Image(), nullptr);
        // The picture stays as it was: nothing to fill.
        for (int y = 0; y < first.Image()->Height(); ++y)
          EXPECT_EQ(Row(first, y), std::vector<int>(static_cast<std::size_t>(first.Image()->Width()), 3)) << kind;
      }
    }
    // A missing file is reported by the file when a bar reads it; a picture too small is
    // reported once however many bars are made of it.
    if (kind == 0) {
      EXPECT_GE(testing_support::Boxes().size(), 1u);
    } else {
      EXPECT_EQ(testing_support::Boxes().size(), 1u) << kind;
    }
  }
  testing_support::ClearBoxes();
}

}  // namespace
