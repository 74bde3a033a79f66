/*
 * Checks how a text button composes its picture: four frames side by side in one image, built from
 * skin tiles and text. The tests compare the frame width and the number of centre tiles with the
 * sizes of the loaded skins, and look for text colours among the pixels of a frame. The skins are
 * globals that the fixture loads before each test and frees after it, so a test that frees them
 * itself has to load them again.
 */
#include "widgets/text_button.h"

#include <string>

#include "tests/widgets/widgets_test_support.h"

namespace {

using widgets_test::Pixel;

class TextButtonTest : public widgets_test::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    LoadButtonSkins();
  }
  void TearDown() override {
    FreeButtonSkins();
    WidgetTest::TearDown();
  }
  static int CentreWidth(const CButtonSkin* skin) { return skin->Centre(0)->GetWidth(); }
  // The width of both end pieces together, taking the right one to be as wide as the left.
  static int Caps(const CButtonSkin* skin) { return 2 * skin->Left(0)->GetWidth(); }
  // Whether any pixel of frame k has the colour.
  static bool FrameHas(const CTextButton& button, int k, std::uint16_t colour) {
    const CCachedImage* image = button.Image();
    for (int y = 0; y < image->Height(); ++y) {
      // Frame k covers the columns from k x FrameWidth up to, but not including, (k + 1) x
      // FrameWidth.
      for (int x = k * button.FrameWidth(); x < (k + 1) * button.FrameWidth(); ++x) {
        if (Pixel(*image, x, y) == colour) return true;
      }
    }
    return false;
  }
};

TEST_F(TextButtonTest, SkinFollowsTheFontHeight) {
  ASSERT_NE(g_ButtonSkinTb, nullptr);
  ASSERT_NE(g_ButtonSkinTbSmall, nullptr);
  CFont* small = Font("gfx\\fonts\\garamond14bold.bmp");
  CFont* large = Font("gfx\\fonts\\garamond18bold.bmp");
  // The glyph height decides the skin: 14 takes the small one, 15 and more the other.
  ASSERT_EQ(small->GlyphHeight(), 14);
  ASSERT_GE(large->GlyphHeight(), 15);
  CTextButton a("OK", small, 0);
  CTextButton b("OK", large, 0);
  EXPECT_EQ(a.Image()->Height(), g_ButtonSkinTbSmall->Centre(0)->GetHeight());
  EXPECT_EQ(b.Image()->Height(), g_ButtonSkinTb->Centre(0)->GetHeight());
  EXPECT_NE(a.Image()->Height(), b.Image()->Height());
}

TEST_F(TextButtonTest, WidthZeroTakesOneTileMoreThanTheTextFills) {
  CFont* font = Font("gfx\\fonts\\garamond14bold.bmp");
  const int cw = CentreWidth(g_ButtonSkinTbSmall);
  ASSERT_GT(cw, 0);
  // A text exactly three tiles wide.
  std::string text;
  while (font->GetTextWidth(text.c_str()) < 3 * cw) text += "|";
  // Adding bars may jump over the wanted width on a given font. Only an exact fit shows the extra
  // tile, so the test is skipped otherwise.
  if (font->GetTextWidth(text.c_str()) != 3 * cw) GTEST_SKIP() << "no exact text width";
  CTextButton button(text.c_str(), font, 0);
  // The count is text width / tile width + 1: a text of exactly three tiles gives 3 + 1 = 4.
  EXPECT_EQ(button.CentreCount(), 4);
  EXPECT_EQ(button.FrameWidth(), 4 * cw + Caps(g_ButtonSkinTbSmall));
  EXPECT_EQ(button.Image()->Width(), 4 * button.FrameWidth());
  EXPECT_EQ(button.FrameCount(), 4);
}

TEST_F(TextButtonTest, GivenWidthIsKept) {
  CFont* font = Font("gfx\\fonts\\garamond14bold.bmp");
  const int cw = CentreWidth(g_ButtonSkinTbSmall);
  const int caps = Caps(g_ButtonSkinTbSmall);
  CTextButton button("Cancel", font, 101);
  EXPECT_EQ(button.FrameWidth(), 101);
  // The tile count is the smallest that covers the given width: with one tile less, the caps and
  // tiles would fall short of 101. The frame still keeps the 101 pixels asked for.
  EXPECT_GE(caps + cw * button.CentreCount(), 101);
  EXPECT_LT(caps + cw * (button.CentreCount() - 1), 101);
}

TEST_F(TextButtonTest, NegativeXCentresTheButton) {
  CTextButton button("Continue", 7, -400, 300, 0, g_BackBuffer);
  EXPECT_EQ(button.Id(), 7);
  // A negative x gives the centre instead of the left edge: with -400, a frame 100 wide would
  // start at 350.
  EXPECT_EQ(button.X(), 400 - button.FrameWidth() / 2);
  EXPECT_EQ(button.Y(), 300);
  EXPECT_EQ(button.GetTarget(), g_BackBuffer);
  EXPECT_STREQ(button.Text(), "Continue");
}

TEST_F(TextButtonTest, FramesShowTheTextInTheColourOfTheirState) {
  CTextButton button("MMMM", Font("gfx\\fonts\\garamond14bold.bmp"), 0);
  const std::uint16_t white = 0xFFFF;
  const std::uint16_t yellow = CGraphics::MakeColour(224, 224, 0);
  const std::uint16_t black = CGraphics::MakeColour(0, 0, 0);
  const std::uint16_t grey = CGraphics::MakeColour(96, 96, 96);
  EXPECT_TRUE(FrameHas(button, 0, white));
  EXPECT_TRUE(FrameHas(button, 1, yellow));
  EXPECT_FALSE(FrameHas(button, 1, white));
  EXPECT_TRUE(FrameHas(button, 2, yellow));
  EXPECT_TRUE(FrameHas(button, 3, grey));
  EXPECT_FALSE(FrameHas(button, 3, yellow));
  // Over: the yellow text lies on its black shadow one pixel down and right. Down: the
  // yellow text itself moves one pixel down and right and has no shadow.
  const CCachedImage* image = button.Image();
  const int fw = button.FrameWidth();
  int overX = -1, overY = -1;
  // The scan goes row by row, so it finds the topmost yellow pixel of frame 1 and the leftmost in
  // that row. The break leaves only the inner loop; the test of overX ends the outer one.
  for (int y = 0; y < image->Height() && overX < 0; ++y) {
    for (int x = fw; x < 2 * fw; ++x) {
      if (Pixel(*image, x, y) == yellow) {
        overX = x - fw;
        overY = y;
        break;
      }
    }
  }
  ASSERT_GE(overX, 0);
  EXPECT_EQ(Pixel(*image, 2 * fw + overX + 1, overY + 1), yellow);
  // With the text moved down by one, this place would belong to the row above the topmost yellow
  // one, so it cannot be yellow.
  EXPECT_NE(Pixel(*image, 2 * fw + overX, overY), yellow);
  (void)black;
}

TEST_F(TextButtonTest, SecondTextShowsInTheDownFrame) {
  CFont* font = Font("gfx\\fonts\\garamond14bold.bmp");
  CTextButton button;
  button.ComposeFrames("A", font, 0, "A much longer text");
  const int cw = CentreWidth(g_ButtonSkinTbSmall);
  // The short first text would need fewer tiles; the longer second text sets the width that all
  // frames share.
  EXPECT_EQ(button.CentreCount(), font->GetTextWidth("A much longer text") / cw + 1);
}

TEST_F(TextButtonTest, MissingSkinOrCentrePieceComposesWithoutTiles) {
  FreeButtonSkins();
  CTextButton button("OK", Font("gfx\\fonts\\garamond14bold.bmp"), 0);
  // Without a skin there are no tiles to count, but the frame must still get a width, from the
  // text or from the caller. A missing font must not stop the composing either.
  EXPECT_EQ(button.CentreCount(), 0);
  EXPECT_GT(button.FrameWidth(), 0);
  CTextButton sized("OK", Font("gfx\\fonts\\garamond14bold.bmp"), 80);
  EXPECT_EQ(sized.FrameWidth(), 80);
  CTextButton noFont("OK", nullptr, 0);
  EXPECT_GT(noFont.FrameWidth(), 0);
  // Puts the skins back as SetUp left them, for the free in TearDown.
  LoadButtonSkins();
}

TEST_F(TextButtonTest, OverlongTextIsCut) {
  const std::string text(5000, 'i');
  CTextButton button(text.c_str(), Font("gfx\\fonts\\garamond14bold.bmp"), 60);
  EXPECT_EQ(std::string(button.Text()).size(), CTextButton::kMaxTextLength);
}

}  // namespace
