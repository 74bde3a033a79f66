/*
 * Draws gradient bars and the loading bar into the back buffer and compares single pixels with
 * colours worked out by hand. The fixture first fills the buffer with one background colour, so a
 * pixel that still has it was not painted. The loading bar must be prepared before it is drawn,
 * because each drawing starts from the strip of background kept then. The last test looks at the
 * presented frame instead of the back buffer, to tell what was drawn from what was shown.
 */
#include "widgets/loading_bar.h"

#include "platform/display.h"
#include "tests/widgets/widgets_test_support.h"
#include "widgets/gradient_bar.h"

namespace {

using widgets_test::Pixel;

class BarTest : public widgets_test::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    background_ = CGraphics::MakeColour(90, 60, 30);
    g_BackBuffer->Fill(background_);
  }
  static std::uint16_t Screen(int x, int y) { return Pixel(*g_BackBuffer, x, y); }
  std::uint16_t background_ = 0;
};

// A plain bar: no frame, no number, filled as asked.
CGradientBar PlainBar(int fill, int width, int r, int g, int b) {
  CGradientBar bar(100, width, r, g, b);
  bar.x = 100;
  bar.y = 100;
  bar.frame = false;
  bar.numberShown = false;
  bar.fill = fill;
  // The number follows the fill because a bar whose number is 0 draws no fill at all.
  bar.number = fill;
  return bar;
}

TEST_F(BarTest, GradientRampsFromBlackToTheColourOverTheFilledColumns) {
  CGradientBar bar = PlainBar(50, 400, 200, 120, 40);
  // Half of 400 is 200, and one more column is painted: 100 to 300, both included.
  EXPECT_EQ(CGradientBar::FilledColumns(50, 400), 201);
  bar.Draw(0);
  EXPECT_EQ(Screen(100, 100), CGraphics::MakeColour(0, 0, 0));
  EXPECT_EQ(Screen(300, 100), CGraphics::MakeColour(200, 120, 40));
  // The ramp spans the filled part, not the whole bar: column 100 of 200 has half of each channel,
  // 200 / 2, 120 / 2 and 40 / 2.
  EXPECT_EQ(Screen(200, 107), CGraphics::MakeColour(100, 60, 20));
  EXPECT_EQ(Screen(301, 100), background_);
  // height + 1 rows.
  EXPECT_EQ(Screen(300, 115), CGraphics::MakeColour(200, 120, 40));
  EXPECT_EQ(Screen(300, 116), background_);
  EXPECT_EQ(Screen(300, 99), background_);
}

TEST_F(BarTest, FullBrightFullWidthDoesNotOverflow) {
  // 255 x 400 x 65536 does not fit 32 bits.
  CGradientBar bar = PlainBar(100, 400, 255, 255, 255);
  bar.Draw(0);
  EXPECT_EQ(Screen(500, 100), CGraphics::MakeColour(255, 255, 255));
  // Column 200 of 400 gives 255 * 200 / 400 = 127.5, cut to 127.
  EXPECT_EQ(Screen(300, 100), CGraphics::MakeColour(127, 127, 127));
  EXPECT_EQ(Screen(501, 100), background_);
}

TEST_F(BarTest, NoFillWithoutANumberAMaximumOrAFill) {
  struct Case {
    int maximum, fill, number;
  };
  // Each case breaks one condition and keeps the others valid, so no other condition can hide a
  // failure; fill is tried both at zero and below it.
  for (const Case c : {Case{100, 50, 0}, Case{0, 50, 50}, Case{100, 0, 50}, Case{100, -5, 50}}) {
    CGradientBar bar = PlainBar(c.fill, 400, 255, 0, 0);
    bar.maximum = c.maximum;
    // Set after PlainBar, which has copied the fill into the number.
    bar.number = c.number;
    bar.Draw(0);
    EXPECT_EQ(Screen(100, 100), background_) << c.maximum << " " << c.fill << " " << c.number;
    EXPECT_EQ(Screen(150, 100), background_);
  }
}

TEST_F(BarTest, FillIsClippedToTheTarget) {
  CGradientBar bar = PlainBar(100, 400, 255, 0, 0);
  bar.x = 700;
  bar.y = 590;
  bar.Draw(0);
  // Clipping must not shift the ramp: it still counts from the bar's own x, so screen column 799
  // is column 799 - 700 = 99 of 400, a red of 63.
  EXPECT_EQ(Screen(799, 599), CGraphics::MakeColour(255 * 99 / 400, 0, 0));
  bar.x = -300;
  bar.y = -10;
  bar.Draw(0);
  // Likewise column 0 of the screen is column 300 of the bar, a red of 191.
  EXPECT_EQ(Screen(0, 0), CGraphics::MakeColour(255 * 300 / 400, 0, 0));
  // A small target of its own.
  CSurface small(40, 10, 16, kStorageMemory);
  bar.target = &small;
  bar.x = 0;
  bar.y = 0;
  bar.Draw(0);
  EXPECT_EQ(Pixel(small, 39, 9), CGraphics::MakeColour(255 * 39 / 400, 0, 0));
}

TEST_F(BarTest, FrameDarkensTheInsideAndDrawsTheBevel) {
  CGradientBar bar(100, 200, 255, 0, 0);
  bar.x = 100;
  bar.y = 100;
  bar.numberShown = false;
  bar.Draw(0);
  // No fill is set, so the halved background shows. The mask clears the top bit of each channel,
  // where the shift has moved in the lowest bit of the channel beside it.
  EXPECT_EQ(Screen(150, 105), static_cast<std::uint16_t>((background_ >> 1) & 0x7BEF));
  EXPECT_EQ(Screen(98, 98), bar.lightBevel);
  EXPECT_EQ(Screen(99, 99), bar.darkBevel);
  // The inside ends at column 100 + 200 = 300, so the two bevel lines follow at 301 and 302.
  EXPECT_EQ(Screen(301, 110), bar.lightBevel);
  EXPECT_EQ(Screen(302, 110), bar.darkBevel);
  EXPECT_EQ(Screen(150, 116), bar.lightBevel);
  EXPECT_EQ(Screen(150, 117), bar.darkBevel);
  EXPECT_EQ(bar.darkBevel, CGraphics::MakeColour(65, 48, 23));
  EXPECT_EQ(bar.lightBevel, CGraphics::MakeColour(172, 132, 69));
}

TEST_F(BarTest, LoadingBarLimitsItsFillAndRestoresTheStrip) {
  CLoadingBar loading;
  loading.Prepare();
  ASSERT_TRUE(loading.HasStrip());
  const std::uint16_t green = CGraphics::MakeColour(26, 101, 0);
  // The bar's fill runs at (200..600, 528..553), seen through the frame picture's window.
  loading.percent = 150;
  loading.Draw(0);
  EXPECT_EQ(Screen(599, 540), green);
  // Only the fill is limited; the number keeps the 150 it was given.
  EXPECT_EQ(loading.Bar()->fill, 100);
  EXPECT_EQ(loading.Bar()->number, 150);
  // The next drawing starts from the kept strip: nothing of the full bar is left.
  loading.percent = -5;
  loading.Draw(0);
  EXPECT_EQ(Screen(599, 540), background_);
  EXPECT_EQ(Screen(300, 540), background_);
  loading.percent = 20;
  loading.Draw(0);
  // 20 percent of 400 is 80 columns, so the fill ends at 200 + 80 = 280.
  EXPECT_EQ(Screen(280, 540), green);
  EXPECT_EQ(Screen(300, 540), background_);
  // Rows above the strip are never touched.
  EXPECT_EQ(Screen(400, 508), background_);
}

TEST_F(BarTest, StartUpShowsEachStepWithTwoPresentsOfTheStripAlone) {
  g_BackBuffer->Fill(background_);
  // Puts the plain background on the shown frame, which the checks outside the strip rely on at
  // the end.
  CGraphics::Present();
  const int flipsBefore = platform::LastPresentedFrame().flips;
  CLoadingBar loading;
  loading.Prepare();
  EXPECT_EQ(platform::LastPresentedFrame().flips, flipsBefore);
  const char* captions[] = {"INIT_SOUND", "INIT_INTERFACE", "INIT_GAMEMAP_SPRITES", "INIT_GLOBALS"};
  const int percents[] = {20, 44, 66, 95};
  // Something outside the strip changes; the strip's presents must not show it.
  g_BackBuffer->Fill(CGraphics::MakeColour(255, 255, 255));
  for (int i = 0; i < 4; ++i) {
    loading.percent = percents[i];
    loading.SetCaption(captions[i]);
    loading.Draw(0);
    EXPECT_EQ(platform::LastPresentedFrame().flips, flipsBefore + 2 * (i + 1));
    EXPECT_STREQ(loading.Caption(), captions[i]);
  }
  const platform::PresentedFrame& shown = platform::LastPresentedFrame();
  EXPECT_EQ(shown.Pixel(400, 100), background_);
  EXPECT_EQ(shown.Pixel(200 + 400 * 95 / 100, 540), CGraphics::MakeColour(26, 101, 0));
  // Inside the strip but beside the bar: white here would mean that the kept background was not
  // put back before drawing.
  EXPECT_EQ(shown.Pixel(10, 520), background_);
}

}  // namespace
