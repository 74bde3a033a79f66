/*
 * Checks position, selection, hit testing and drawing of the basic widgets, mostly by painting
 * into a small in-memory surface and reading single pixels back. Text widths are measured with the
 * fixture's font instead of being assumed. A plain Drawable starts out aimed at the back buffer,
 * so tests that read its pixels elsewhere fill a surface and call SetTarget before Draw.
 */
#include "widgets/drawable.h"

#include <string>

#include "tests/widgets/widgets_test_support.h"
#include "widgets/text_label.h"

namespace {

using widgets_test::Pixel;

class DrawableTest : public widgets_test::WidgetTest {
 protected:
  // The cast keeps characters above 127 from becoming negative glyph indices where char is signed.
  static int CharWidth(CFont* font, char c) {
    const CGlyph* glyph = font->Glyph(static_cast<unsigned char>(c));
    return glyph != nullptr ? glyph->width : font->CellWidth();
  }
};

class Box : public Drawable {
 public:
  int GetWidth() const override { return 10; }
  int GetHeight() const override { return 5; }
};

TEST_F(DrawableTest, BaseDefaults) {
  Drawable item;
  EXPECT_STREQ(item.GetName(), "Drawable");
  EXPECT_EQ(item.X(), 0);
  EXPECT_EQ(item.Y(), 0);
  EXPECT_EQ(item.Target(), g_BackBuffer);
  EXPECT_FALSE(item.IsSelected());
  EXPECT_FALSE(item.IsDataRow());
  EXPECT_EQ(item.HandleEvent(nullptr), 0);
  EXPECT_EQ(item.Draw(0), 0);
  item.Select();
  EXPECT_TRUE(item.IsSelected());
  item.Deselect();
  EXPECT_FALSE(item.IsSelected());
  CInputHandler handler;
  EXPECT_EQ(handler.HandleInput(nullptr), 0);
}

TEST_F(DrawableTest, HitTestLeavesTheBorderOutside) {
  Box box;
  box.SetPosition(20, 30);
  struct Case {
    int x, y;
    bool hit;
  };
  // Both edges are exclusive: the 10 by 5 box at (20, 30) is hit for x 21 to 29 and y 31 to 34. So
  // x 30, which is 20 + 10, already misses.
  const Case cases[] = {{21, 31, true},  {29, 34, true},  {20, 31, false}, {30, 31, false},
                        {21, 30, false}, {21, 35, false}, {25, 32, true}};
  for (const Case& c : cases) EXPECT_EQ(box.HitTest(c.x, c.y), c.hit) << c.x << "," << c.y;
}

TEST_F(DrawableTest, LabelsAreCutWithDotsOnlyWhenWider) {
  CFont* font = Font();
  const char* text = "Gotland and Bornholm";
  const int width = font->GetTextWidth(text);
  CTextLabel exact(font, text, width, 0, false);
  EXPECT_STREQ(exact.ShownText(), text);
  EXPECT_EQ(exact.GetWidth(), width);
  EXPECT_EQ(exact.GetHeight(), font->GlyphHeight());

  CTextLabel narrower(font, text, width - 1, 0, false);
  const std::string shown = narrower.ShownText();
  // Guarantees one kept character before the three dots; the size() - 4 index below would wrap
  // around on a shorter text.
  ASSERT_GE(shown.size(), 4u);
  EXPECT_EQ(shown.substr(shown.size() - 3), "...");
  EXPECT_STREQ(narrower.FullText(), text);
  // The copy stops after the character that used the budget up: at most one character
  // wider than the label.
  const int shownWidth = font->GetTextWidth(shown.c_str());
  const char last = shown[shown.size() - 4];
  EXPECT_LT(shownWidth, width - 1 + CharWidth(font, last));
  // The label's width less three dots is the budget for the text. Without its last character the
  // copy must fit it, or copying went on too long.
  const std::string withoutLast = shown.substr(0, shown.size() - 4);
  EXPECT_LE(font->GetTextWidth(withoutLast.c_str()), width - 1 - 3 * CharWidth(font, '.'));
}

TEST_F(DrawableTest, EntryColoursFollowSelectionAndEnabled) {
  CFont* font = Font();
  struct Case {
    bool selected, enabled;
    std::uint16_t colour;
  };
  // Disabled wins over selected: both disabled rows expect the same grey.
  const Case cases[] = {{false, true, CGraphics::MakeColour(255, 198, 0)},
                        {true, true, CGraphics::MakeColour(255, 255, 255)},
                        {true, false, CGraphics::MakeColour(127, 127, 127)},
                        {false, false, CGraphics::MakeColour(127, 127, 127)}};
  for (const Case& c : cases) {
    // A fresh surface per case keeps an earlier entry's pixels from satisfying the search for the
    // exact colour.
    CSurface image(100, 20, 16, kStorageMemory);
    image.Fill(0);
    CEntryLabel entry(font, "MMM", 100, 1, g_NullId);
    entry.SetTarget(&image);
    entry.SetEnabled(c.enabled);
    if (c.selected) entry.Select();
    entry.Draw(0);
    bool found = false;
    for (int y = 0; y < 20 && !found; ++y) {
      for (int x = 0; x < 100 && !found; ++x) found = Pixel(image, x, y) == c.colour;
    }
    EXPECT_TRUE(found) << c.selected << c.enabled;
  }
}

TEST_F(DrawableTest, SeparatorDrawsThroughItsMiddleAndIsNeverSelected) {
  CSurface image(40, 10, 16, kStorageMemory);
  image.Fill(0);
  const std::uint16_t gold = CGraphics::MakeColour(246, 237, 153);
  CSeparatorLine line(30, 4, gold);
  line.SetTarget(&image);
  line.SetPosition(5, 3);
  line.Select();
  EXPECT_FALSE(line.IsSelected());
  EXPECT_EQ(line.GetWidth(), 30);
  EXPECT_EQ(line.GetHeight(), 4);
  line.Draw(0);
  // The line lies at y 3 + 4 / 2 = 5 and starts at x 5, so row 4 and column 4 keep the fill.
  EXPECT_EQ(Pixel(image, 10, 5), gold);
  EXPECT_EQ(Pixel(image, 10, 4), 0);
  EXPECT_EQ(Pixel(image, 4, 5), 0);
}

TEST_F(DrawableTest, TrackHasFourColumnsWhenTheFifthIsTheKey) {
  CScrollbarTrack light(0);
  CScrollbarTrack dark(3);
  EXPECT_EQ(light.ColumnCount(), 4);
  EXPECT_EQ(dark.ColumnCount(), 5);
  EXPECT_EQ(light.colours[1], CGraphics::MakeColour(255, 251, 247));
  EXPECT_EQ(dark.colours[4], CGraphics::MakeColour(143, 129, 105));
  CSurface image(10, 10, 16, kStorageMemory);
  // A fill of 1 marks untouched pixels. The light track covers x 2 to 5 and y 1 to 3; x 6 and y 4
  // lie just past it.
  image.Fill(1);
  light.x = 2;
  light.y = 1;
  light.height = 3;
  light.Paint(&image);
  EXPECT_EQ(Pixel(image, 2, 1), light.colours[0]);
  EXPECT_EQ(Pixel(image, 5, 3), light.colours[3]);
  EXPECT_EQ(Pixel(image, 6, 3), 1);
  EXPECT_EQ(Pixel(image, 2, 4), 1);
  // Clipped to the image.
  dark.x = 8;
  // Rows -2 to 17 are cut to 0 to 9, and of the five columns from x 8 only two fit.
  dark.y = -2;
  dark.height = 20;
  dark.Paint(&image);
  EXPECT_EQ(Pixel(image, 9, 9), dark.colours[1]);
}

}  // namespace
