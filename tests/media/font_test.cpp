/*
 * Builds glyph strips as small BMP files in the fixture's folder, loads them through CFont and
 * checks coding, measuring, drawing and line counting. Glyph widths follow from the character code
 * alone, so expected widths and pictures can be computed without the font: Render draws a text,
 * Put places the same cells by hand, and Same compares the two. Loading enters a font in
 * g_FontRegistry, so a registry must exist before any Load and outlive the fonts.
 */
#include "media/font.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "media/picture.h"
#include "tests/media/draw_test_support.h"

namespace {

using draw_test::Bmp8;
using draw_test::MediaTest;
using draw_test::Pixel;
using draw_test::Target16;
using Codes = std::vector<std::uint8_t>;

constexpr int kCell = 8;
constexpr int kHeight = 4;
constexpr std::uint16_t kInk = 0xFFFF;
constexpr std::uint16_t kPaper = 0x1111;

// The test font's glyph of code c fills its first 1 + c % 4 columns in every row.
int InkWidth(int code) { return 1 + code % 4; }

class FontTest : public MediaTest {
 protected:
  void SetUp() override {
    MediaTest::SetUp();
    g_FontRegistry = new CFontRegistry;
  }
  void TearDown() override {
    // The fonts go first, while the registry that lists them still exists.
    fonts_.clear();
    delete g_FontRegistry;
    g_FontRegistry = nullptr;
    MediaTest::TearDown();
  }

  // The strip of codes 33 to 255 (or the first `cells` of them).
  std::string FullStrip(int cells = 223) {
    // Cells are stacked downwards, code 33 in rows 0 to 3, code 34 in rows 4 to 7. Ink takes
    // indices 2 to 15 and 255 is blank; 'a' (97) has ink in 2 columns with index 97 % 14 + 2 = 15.
    return Write("gfx\\fonts\\test.bmp", Bmp8(kCell, cells * kHeight, [](int x, int y) {
                   const int code = 33 + y / kHeight;
                   return x < InkWidth(code) ? code % 14 + 2 : 255;
                 }));
  }
  CFont& Font(int cells = 223) {
    // Each font is held by pointer, so the reference answered stays valid when a later call makes
    // the vector grow.
    fonts_.push_back(std::make_unique<CFont>());
    EXPECT_TRUE(fonts_.back()->Load(FullStrip(cells).c_str(), kHeight));
    return *fonts_.back();
  }
  // The text drawn into a fresh target.
  std::unique_ptr<CSurface> Render(CFont& font, const std::string& text, int x, int y,
                                   int width = 240, int height = 24) {
    auto target = Target16(width, height, kPaper);
    font.Draw(text.c_str(), x, y, target.get(), kInk);
    return target;
  }
  // Glyph cells put in by hand: code at (x, y) in the colour.
  static void Put(CImageBase& target, int code, int x, int y, std::uint16_t colour = kInk) {
    // Writes the full colour whatever the ink's index, and checks no bounds; the cell must lie
    // inside the target.
    for (int row = 0; row < kHeight; ++row)
      for (int col = 0; col < InkWidth(code); ++col)
        draw_test::SetPixel(target, x + col, y + row, colour);
  }
  // Both images must have the same size, as only the first one's is used. Reporting stops at the
  // first difference to keep a failure readable.
  static bool Same(const CImageBase& a, const CImageBase& b) {
    for (int y = 0; y < a.Height(); ++y)
      for (int x = 0; x < a.Width(); ++x)
        if (Pixel(a, x, y) != Pixel(b, x, y)) {
          ADD_FAILURE() << "first difference at " << x << "," << y;
          return false;
        }
    return true;
  }

  std::vector<std::unique_ptr<CFont>> fonts_;
};

TEST_F(FontTest, GlyphsAreCodedAsShadeRuns) {
  // One cell of 6 columns and 2 rows; the last ink column is 3.
  const int cell[2][6] = {{255, 3, 3, 255, 255, 255}, {0, 3, 255, 0x17, 255, 255}};
  Write("gfx\\fonts\\one.bmp", Bmp8(6, 2, [&](int x, int y) { return cell[y][x]; }));
  CFont font;
  ASSERT_TRUE(font.Load("gfx\\fonts\\one.bmp", 2, "A"));
  const CGlyph* glyph = font.Glyph('A');
  ASSERT_NE(glyph, nullptr);
  EXPECT_EQ(glyph->width, 4);
  // The high half of a byte is the run length less one, the low half the shade; 0 and 255 are both
  // blank, and 0x17 keeps only its low 7. Only the 4 columns up to the last ink are coded, and
  // runs pass over row ends: 0x10 joins the blank at the end of row 0 with the one starting row 1.
  // The lengths 1, 2, 2, 1, 1, 1 add up to 4 x 2 pixels.
  EXPECT_EQ(glyph->codes, (Codes{0x00, 0x13, 0x10, 0x03, 0x00, 0x07}));
  EXPECT_EQ(glyph->codeCount, 6);
  EXPECT_EQ(font.Glyph('B'), nullptr);
  EXPECT_EQ(font.Glyph(' ')->width, 1);  // cell width / 6

  // Runs end after 16 pixels; a blank cell has width 1 and no codes.
  Write("gfx\\fonts\\two.bmp", Bmp8(20, 2, [](int, int y) { return y == 0 ? 5 : 255; }));
  CFont wide;
  ASSERT_TRUE(wide.Load("gfx\\fonts\\two.bmp", 1, "xy"));
  EXPECT_EQ(wide.Glyph('x')->width, 20);
  // Twenty pixels of shade 5 split into 16 (0xF5) and 4 (0x35).
  EXPECT_EQ(wide.Glyph('x')->codes, (Codes{0xF5, 0x35}));
  EXPECT_EQ(wide.Glyph('y')->width, 1);
  EXPECT_TRUE(wide.Glyph('y')->codes.empty());
  EXPECT_EQ(wide.CellWidth(), 20);
}

TEST_F(FontTest, OnlyWholeCellsOfAShortStripAreCoded) {
  // 22 rows hold five whole cells, codes 33 to 37. The two rows left over belong to code 38, which
  // gets no glyph.
  Write("gfx\\fonts\\short.bmp", Bmp8(kCell, 5 * kHeight + 2, [](int, int) { return 9; }));
  CFont font;
  ASSERT_TRUE(font.Load("gfx\\fonts\\short.bmp", kHeight));
  EXPECT_NE(font.Glyph(37), nullptr);
  EXPECT_EQ(font.Glyph(38), nullptr);
  CFont list;
  ASSERT_TRUE(list.Load("gfx\\fonts\\short.bmp", kHeight, "abcdefgh"));
  EXPECT_NE(list.Glyph('e'), nullptr);
  EXPECT_EQ(list.Glyph('f'), nullptr);
}

TEST_F(FontTest, LoadRegistersByFileNameAndReportsAMissingStrip) {
  CFont& font = Font();
  // The lookup ignores letter case.
  EXPECT_EQ(FindFont("GFX\\Fonts\\TEST.bmp"), &font);
  EXPECT_EQ(font.Glyph(255)->width, InkWidth(255));
  EXPECT_EQ(font.Glyph(32)->width, kCell / 6);

  CFont missing;
  EXPECT_FALSE(missing.Load("gfx\\fonts\\none.bmp", 8));
  EXPECT_TRUE(testing_support::AnyBoxContains("didnt find FONT : gfx\\fonts\\none.bmp"));
  // A failed load leaves nothing in the registry.
  EXPECT_EQ(FindFont("gfx\\fonts\\none.bmp"), nullptr);
}

TEST_F(FontTest, TextWidthSkipsCodesAndBreaks) {
  CFont& font = Font();
  const int a = InkWidth('a'), b = InkWidth('b'), c = InkWidth('c'), d = InkWidth('d');
  struct Case {
    std::string text;
    int width;
  };
  // Widths here are a 2, b 3, c 4, d 1. Breaks add nothing and do not start a new count, so a text
  // of two lines measures as their sum. A colour code is skipped whole, but "|200" is counted as
  // four ordinary glyphs although Draw treats it as a position. The split literals keep the digits
  // after \xA7 from being read as part of the hex escape.
  const Case cases[] = {
      {"abcd", a + b + c + d},
      {"ab\\ncd", a + b + c + d},
      {"a\nb\rcd", a + b + c + d},
      {"%777ab", a + b},
      {"\xA7Yab", a + b},
      {"\xA7W", 0},
      {"\xA7"
       "123ab",
       a + b},
      {"a\\b", a + b},
      {"a b", a + 1 + b},
      {"|200a", InkWidth('|') + InkWidth('2') + 2 * InkWidth('0') + a},
      {"", 0},
  };
  for (const Case& k : cases) EXPECT_EQ(font.GetTextWidth(k.text.c_str()), k.width) << k.text;

  // A code without a glyph counts the cell width.
  CFont& shortFont = Font(3);
  // Three cells cover codes 33 to 35, so 'a' falls back to the cell width: 2 + 8 = 10.
  EXPECT_EQ(shortFont.GetTextWidth("!a"), InkWidth('!') + kCell);
}

TEST_F(FontTest, LineBreaksAndPositions) {
  CFont& font = Font();
  // Code 10 has no glyph in this font: a and b stay on one line.
  auto oneLine = Render(font, "a\nb", 10, 2);
  auto expected = Target16(240, 24, kPaper);
  Put(*expected, 'a', 10, 2);
  Put(*expected, 'b', 10 + InkWidth('a'), 2);
  EXPECT_TRUE(Same(*oneLine, *expected));

  // The two characters backslash and n break the line without needing a glyph: x returns to the
  // start, 10, and y goes down by the glyph height.
  auto twoLines = Render(font, "a\\nb", 10, 2);
  auto expected2 = Target16(240, 24, kPaper);
  Put(*expected2, 'a', 10, 2);
  Put(*expected2, 'b', 10, 2 + kHeight);
  EXPECT_TRUE(Same(*twoLines, *expected2));

  // The number is a position in the target, not a distance: B lands at 200 although the text
  // starts at 10.
  auto tab = Render(font, "A|200B", 10, 2);
  auto expected3 = Target16(240, 24, kPaper);
  Put(*expected3, 'A', 10, 2);
  Put(*expected3, 'B', 200, 2);
  EXPECT_TRUE(Same(*tab, *expected3));

  // "\x" draws x; a space moves by the space width; a final x is answered.
  auto target = Target16(240, 24, kPaper);
  const int end = font.Draw("\\a a", 0, 0, target.get(), kInk);
  EXPECT_EQ(end, 2 * InkWidth('a') + 1);
}

TEST_F(FontTest, ListedBreakCharactersBreakLinesOncePerPair) {
  Write("gfx\\fonts\\list.bmp",
        Bmp8(kCell, 5 * kHeight, [](int x, int) { return x < 2 ? 9 : 255; }));
  CFont font;
  // Listing codes 10 and 13 gives them glyphs, and with those Draw takes them as line breaks,
  // unlike in the font of codes 33 to 255.
  ASSERT_TRUE(font.Load("gfx\\fonts\\list.bmp", kHeight, "ab \n\r"));
  EXPECT_EQ(font.Glyph(' ')->width, 2);  // the listed space replaces the computed one
  auto target = Target16(40, 20, kPaper);
  font.Draw("a\n\rb", 3, 1, target.get(), kInk);
  EXPECT_EQ(Pixel(*target, 3, 1), kInk);
  EXPECT_EQ(Pixel(*target, 3, 1 + kHeight), kInk);        // b on the next line
  EXPECT_EQ(Pixel(*target, 3, 1 + 2 * kHeight), kPaper);  // not two lines down
}

TEST_F(FontTest, InlineColourCodes) {
  CFont& font = Font();
  struct Case {
    std::string text;
    std::uint16_t colour;
  };
  // Three digits stand for blue, green and red, each times 32 and capped at 255: "%089" gives blue
  // 0, green 256 and red 288, so (255, 255, 0). The code \xA7 takes digits in the same order, 123
  // giving red 96, green 64 and blue 32, or a letter for a fixed colour.
  const Case cases[] = {
      {"%700a", CGraphics::MakeColour(0, 0, 224)},
      {"%007a", CGraphics::MakeColour(224, 0, 0)},
      {"%089a", CGraphics::MakeColour(255, 255, 0)},
      {"\xA7Ya", CGraphics::MakeColour(246, 237, 153)},
      {"\xA7Wa", CGraphics::MakeColour(255, 255, 255)},
      {"\xA7"
       "123a",
       CGraphics::MakeColour(96, 64, 32)},
  };
  for (const Case& c : cases) {
    auto target = Render(font, c.text, 4, 4);
    EXPECT_EQ(Pixel(*target, 4, 4), c.colour) << c.text;
    EXPECT_EQ(Pixel(*target, 3, 4), kPaper) << c.text;
  }
}

TEST_F(FontTest, GlyphsOutsideTheClipAreSkippedButAdvance) {
  CFont& font = Font();
  auto target = Target16(60, 20, kPaper);
  const CRect clip{0, 0, 12, 20};
  // Both a fit (the second ends at the clip's right edge); b at 12 is cut by it.
  const int end = font.Draw("aab", 8, 2, target.get(), kInk, &clip);
  // The skipped b still moves the position, 8 + 4 + 3 = 15, so the answer does not depend on the
  // clip.
  EXPECT_EQ(end, 8 + 2 * InkWidth('a') + InkWidth('b'));
  EXPECT_EQ(Pixel(*target, 8, 2), kInk);
  EXPECT_EQ(Pixel(*target, 11, 2), kInk);
  EXPECT_EQ(Pixel(*target, 12, 2), kPaper);
  const CRect low{0, 3, 60, 20};
  font.Draw("c", 20, 2, target.get(), kInk, &low);
  // The glyph covers rows 2 to 5 and the clip starts at 3. A glyph cut by the clip is left out
  // whole, so even its rows inside stay paper.
  EXPECT_EQ(Pixel(*target, 20, 3), kPaper);
}

TEST_F(FontTest, DropShadowLiesBelowRightAndStaysInTheTarget) {
  CFont& font = Font();
  const int w = InkWidth('c');
  auto target = Target16(20, 10, kPaper);
  font.DrawShadow("c", 2, 1, target.get(), kInk);
  EXPECT_TRUE(font.Shadow());
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) {
      // Ink wins where the glyph and its shadow overlap, so the shadow must lie beneath it. The
      // shadow is the same shape in colour 0, one pixel right and down.
      const bool ink = x >= 2 && x < 2 + w && y >= 1 && y < 1 + kHeight;
      const bool shade = x >= 3 && x < 3 + w && y >= 2 && y < 2 + kHeight;
      ASSERT_EQ(Pixel(*target, x, y), ink ? kInk : (shade ? 0 : kPaper)) << x << "," << y;
    }
  // At the target's corner the shadow is cut off.
  auto corner = Target16(8, 4, kPaper);
  // The glyph fills columns 4 to 7 of all four rows, so part of its shadow would fall in column 8
  // and row 4, outside the target.
  font.DrawShadow("c", 8 - w, 0, corner.get(), kInk);
  EXPECT_EQ(Pixel(*corner, 7, 3), kInk);
  font.Draw("c", 0, 0, corner.get(), kInk);
  // The flag tells how the latest text was drawn; a plain Draw turns it off again.
  EXPECT_FALSE(font.Shadow());
}

TEST_F(FontTest, AlignedVariantsStartFromTheWidth) {
  CFont& font = Font();
  // The width is 9. Centring halves it rounded down and starts at 96; right alignment starts at
  // 91, so the last glyph ends just before 100.
  const int width = font.GetTextWidth("abc");
  for (int align = 0; align < 2; ++align) {
    auto aligned = Target16(240, 24, kPaper);
    auto plain = Target16(240, 24, kPaper);
    if (align == 0) {
      font.DrawCentred("abc", 100, 3, aligned.get(), kInk);
      font.Draw("abc", 100 - width / 2, 3, plain.get(), kInk);
    } else {
      font.DrawRight("abc", 100, 3, aligned.get(), kInk);
      font.Draw("abc", 100 - width, 3, plain.get(), kInk);
    }
    EXPECT_TRUE(Same(*aligned, *plain));
  }
}

TEST_F(FontTest, EightBitTargetsGetTheColoursLowByte) {
  CFont& font = Font();
  CSurface target(16, 8, 8, kStorageMemory);
  target.Clear();
  font.Draw("a", 1, 1, &target, 0x3456);
  // One byte per pixel leaves room only for the low half of 0x3456.
  EXPECT_EQ(target.Row(1)[1], 0x56);
  EXPECT_EQ(target.Row(1)[0], 0);
}

// Texts that end inside a code are read up to their terminator and no further: each text
// sits in a heap block of exactly its size, so the sanitizer sees any read past it.
TEST_F(FontTest, TextsEndingInsideACodeStopAtTheTerminator) {
  CFont& font = Font();
  const char* texts[] = {"ab\\",
                         "ab%",
                         "ab%7",
                         "ab%77",
                         "ab\xA7",
                         "ab\xA7"
                         "1",
                         "ab\xA7"
                         "12",
                         "\\",
                         "%",
                         "\xA7"};
  for (const char* text : texts) {
    // The terminator is counted in, so the block ends right after it.
    const std::size_t size = std::strlen(text) + 1;
    auto exact = std::make_unique<char[]>(size);
    std::memcpy(exact.get(), text, size);
    auto target = Target16(40, 10, kPaper);
    const int end = font.Draw(exact.get(), 0, 0, target.get(), kInk);
    const bool hasAb = text[0] == 'a';
    const int ab = InkWidth('a') + InkWidth('b');
    // An unfinished code draws nothing and has no width: what remains is "ab", 2 + 3 = 5, or
    // nothing at all. Drawing, measuring and counting must agree on this.
    EXPECT_EQ(end, hasAb ? ab : 0) << text;
    EXPECT_EQ(font.GetTextWidth(exact.get()), hasAb ? ab : 0) << text;
    EXPECT_EQ(font.CountLines(exact.get(), 100), hasAb ? 1 : 0) << text;
  }
  // '|' without a number moves nothing when drawn but counts its glyph in the width.
  auto target = Target16(40, 10, kPaper);
  EXPECT_EQ(font.Draw("ab|", 0, 0, target.get(), kInk), InkWidth('a') + InkWidth('b'));
  EXPECT_EQ(font.GetTextWidth("ab|"), InkWidth('a') + InkWidth('b') + InkWidth('|'));
}

TEST_F(FontTest, CountLinesWrapsAtWords) {
  CFont& font = Font();
  // a is 2 wide, b 3, c 4, a space 1: "aa bb" is 11 wide.
  struct Case {
    std::string text;
    int maxWidth;
    int lines;
  };
  // A line may be exactly maxWidth wide: "aa bb" fits 11 but not 10. A word wider than the limit
  // is split, so at 6 the 8 wide "cc" takes two lines, four in all. Colour codes take no width.
  // Here \n and \r each break, so the pair gives 3 lines. A text ending in a space or a break does
  // not count a last line: "hello " gives 0 and "a\\n" gives 1.
  const Case cases[] = {
      {"hello", 1000, 1},
      {"hello ", 1000, 0},
      {"", 1000, 0},
      {"a\\nb", 1000, 2},
      {"a\n\rb", 1000, 3},
      {"a\\n", 1000, 1},
      {"aa bb cc", 10, 3},
      {"aa bb cc", 11, 2},
      {"aa bb cc", 6, 4},
      {"aaaaaa", 5, 3},
      {"%777aa %777bb", 100, 1},
      {"\xA7Yaa \xA7"
       "123bb",
       7, 2},
      {"a\\ab", 7, 1},
      {"a\\ab", 6, 2},
  };
  for (const Case& c : cases)
    EXPECT_EQ(font.CountLines(c.text.c_str(), c.maxWidth), c.lines)
        << "'" << c.text << "' at " << c.maxWidth;
}

TEST_F(FontTest, PictureGlyphDrawsAPrivateCopyAndTakesItsWidth) {
  CFont& font = Font();
  // Pictures are made with the screen as their clip rectangle.
  CSurface screen(800, 600, 16, kStorageMemory);
  g_BackBuffer = &screen;
  Write("gfx\\fonts\\additional\\coin.bmp", Bmp8(6, 4, [](int, int) { return 50; }));
  font.SetPictureGlyph("gfx\\fonts\\additional\\coin.bmp", 36);
  // The picture is the font's own and is not entered in the shared image cache.
  EXPECT_EQ(g_ImageCache.Count(), 0);
  ASSERT_NE(font.PictureGlyph(36), nullptr);
  // The picture's width replaces that of the strip's glyph for '$' (36), which was 1, so measuring
  // and drawing stay in step.
  EXPECT_EQ(font.Glyph(36)->width, 6);
  EXPECT_EQ(font.GetTextWidth("$a"), 6 + InkWidth('a'));
  auto target = Target16(40, 10, kPaper);
  const CRect clip{0, 0, 5, 10};  // pictures are not clip-tested
  const int end = font.Draw("$a", 2, 1, target.get(), kInk, &clip);
  EXPECT_EQ(end, 8 + InkWidth('a'));
  EXPECT_EQ(Pixel(*target, 2, 1), Colour(50));
  // The picture covers x 2 to 7 and y 1 to 4; this is its last pixel, well past the clip's right
  // edge at 5.
  EXPECT_EQ(Pixel(*target, 7, 4), Colour(50));
  EXPECT_EQ(Pixel(*target, 8, 1), kPaper);                       // a lies outside the clip
  font.SetPictureGlyph("gfx\\fonts\\additional\\coin.bmp", 36);  // replaces the first
}

}  // namespace

namespace {

TEST_F(FontTest, StartUpLoadsTheSevenFonts) {
  struct Expected {
    const char* file;
    int height;
    bool coin;
  };
  const Expected fonts[] = {
      {"gfx\\fonts\\garamond14.bmp", 14, true},      {"gfx\\fonts\\garamond14bold.bmp", 14, true},
      {"gfx\\fonts\\garamond24bold.bmp", 24, false}, {"gfx\\fonts\\arial10.bmp", 10, false},
      {"gfx\\fonts\\garamond20bold.bmp", 20, true},  {"gfx\\fonts\\garamond18bold.bmp", 18, false},
      {"gfx\\fonts\\arial8.bmp", 8, false},
  };
  // 24 rows for each of the 223 codes are enough for the tallest of these fonts; the lower ones
  // use only the upper part of the strip.
  for (const Expected& f : fonts) Write(f.file, Bmp8(12, 24 * 223, [](int, int) { return 9; }));
  Write("gfx\\fonts\\additional\\coin.bmp", Bmp8(6, 4, [](int, int) { return 50; }));
  // The strips and the coin picture must be in place before this call, as a file that is not found
  // is reported in a message box, and none is expected below.
  LoadStartupFonts();
  for (const Expected& f : fonts) {
    CFont* font = FindFont(f.file);
    ASSERT_NE(font, nullptr) << f.file;
    EXPECT_EQ(font->GlyphHeight(), f.height) << f.file;
    EXPECT_EQ(font->PictureGlyph(36) != nullptr, f.coin) << f.file;
  }
  EXPECT_TRUE(testing_support::Boxes().empty());
  // Runs before TearDown deletes the registry, and takes the fonts out of it, so a later lookup
  // finds nothing.
  DestroyStartupFonts();
  EXPECT_EQ(FindFont("gfx\\fonts\\arial8.bmp"), nullptr);
}

}  // namespace
