/*
 * Checks a text view with selectable rows: when its scrollbar appears, which row a click or the
 * mouse picks, how text is wrapped or cut into lines, and how the knob scrolls. The view enters
 * the global draw list when it is made and leaves it when it is destroyed, so the fixture creates
 * that list first and deletes it last. Make builds the view, AddLines or the text calls fill it,
 * and Answer sends it single events. Wrapped lines carry their colour code in front, which is why
 * it shows in the expected texts.
 */
#include "widgets/text_view.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/draw_list.h"
#include "tests/widgets/widgets_test_support.h"

namespace {

using widgets_test::InputEvent;

constexpr const char* kUp = "gfx\\interface\\menu\\scrollbar_top.bmp";
constexpr const char* kDown = "gfx\\interface\\menu\\scrollbar_bottom.bmp";

class TextViewTest : public widgets_test::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    g_DrawList = new CDrawList;
  }
  void TearDown() override {
    // The view takes itself out of the draw list in its destructor, so it has to go while the list
    // still exists.
    view_.reset();
    delete g_DrawList;
    g_DrawList = nullptr;
    WidgetTest::TearDown();
  }
  CTextView& Make(int width = 200, int shown = 5, bool buttons = true) {
    // On a second call the new view is built before the old one is destroyed, so for a moment both
    // are in the draw list.
    view_ = std::make_unique<CTextView>(100, 100, width, shown, "Title", Font(), Font(),
                                        buttons ? kDown : nullptr, buttons ? kUp : nullptr);
    return *view_;
  }
  void AddLines(int n, bool selectable = true) {
    for (int i = 0; i < n; ++i) {
      view_->AddLine(("line " + std::to_string(i)).c_str(), 100 + i, selectable, g_NullId);
    }
  }
  int Answer(int type, int x, int y, int parameter = 0) {
    return view_->HandleEvent(InputEvent(type, x, y, 0, parameter).get());
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (int i = 0; i < view_->LineCount(); ++i) texts.push_back(view_->LineAt(i).text);
    return texts;
  }

  std::unique_ptr<CTextView> view_;
};

TEST_F(TextViewTest, EntersTheDrawListAndLeavesIt) {
  Make();
  ASSERT_EQ(g_DrawList->Count(), 1);
  EXPECT_EQ(g_DrawList->First().Item().priority, CTextView::kDrawPriority);
  view_.reset();
  EXPECT_EQ(g_DrawList->Count(), 0);
}

TEST_F(TextViewTest, MoreLinesThanShownTurnTheScrollbarOnAndShowTheNewest) {
  Make();
  AddLines(5);
  // Five lines fill the five rows exactly and need no scrollbar. The sixth turns it on and moves
  // the first shown line to 6 - 5 = 1.
  EXPECT_FALSE(view_->HasScrollbar());
  EXPECT_EQ(view_->FirstShownLine(), 0);
  AddLines(1);
  EXPECT_TRUE(view_->HasScrollbar());
  EXPECT_EQ(view_->FirstShownLine(), 1);
  AddLines(1);
  EXPECT_EQ(view_->FirstShownLine(), 2);
}

TEST_F(TextViewTest, ClicksSelectSelectableRowsTheUpperOnTheirBoundary) {
  Make();
  AddLines(3);
  view_->AddLine("not selectable", 7, false, g_NullId);
  const int top1 = view_->RowTop(1);
  // The pixel shared by rows 0 and 1.
  EXPECT_EQ(Answer(_CKVEVT_MOUSELBUP_, 150, top1), 3);
  EXPECT_EQ(view_->SelectedLine(), 0);
  // Row 0 holds the value 100 + 0, which shows that the upper row won the shared pixel.
  EXPECT_EQ(view_->GetSelectedValue(), 100);
  EXPECT_EQ(Played(), std::vector<int>{0});
  // One pixel lower belongs to row 1 alone. The earlier choice is kept as the previously selected
  // line.
  EXPECT_EQ(Answer(_CKVEVT_MOUSELBUP_, 150, top1 + 1), 3);
  EXPECT_EQ(view_->SelectedLine(), 1);
  EXPECT_EQ(view_->PreviouslySelectedLine(), 0);

  // The line that cannot be selected: nothing, no sound.
  EXPECT_EQ(Answer(_CKVEVT_MOUSELBUP_, 150, view_->RowTop(3) + 5), 0);
  EXPECT_EQ(view_->SelectedLine(), 1);
  EXPECT_EQ(Played().size(), 2u);

  EXPECT_EQ(Answer(_CKVEVT_MOUSELBDOUBLECLICK_, 150, view_->RowTop(2) + 5), 3);
  EXPECT_TRUE(view_->WasDoubleClicked());
  EXPECT_STREQ(view_->GetSelectedText(), "line 2");
  // The double-click mark lasts only until the next event; even a move outside the view clears it.
  Answer(_CKVEVT_MOUSEMOVE_, 0, 0);
  EXPECT_FALSE(view_->WasDoubleClicked());
}

TEST_F(TextViewTest, HoverFollowsTheMouse) {
  Make();
  AddLines(3);
  // The polled mouse position and the event are given the same point, so the result does not
  // depend on which of them is read.
  MoveMouse(150, view_->RowTop(2) + 3);
  Answer(_CKVEVT_MOUSEMOVE_, 150, view_->RowTop(2) + 3);
  EXPECT_EQ(view_->HoveredLine(), 2);
  MoveMouse(10, 10);
  Answer(_CKVEVT_MOUSEMOVE_, 10, 10);
  EXPECT_EQ(view_->HoveredLine(), -1);
}

TEST_F(TextViewTest, NoSelectionAnswersMinusOneAndNull) {
  Make();
  EXPECT_EQ(view_->GetSelectedValue(), -1);
  EXPECT_EQ(view_->GetSelectedText(), nullptr);
}

TEST_F(TextViewTest, WrappedTextBreaksWordsAndEndsWithTheColourCode) {
  CFont* font = Font();
  // Exactly six letters fit, so the ten break into 6 + 4. The colour code is repeated on each line
  // and takes no width.
  const int width = font->GetTextWidth("mmmmmm");
  Make(width, 10);
  view_->AddText("mmmmmmmmmm", "%555", false);
  ASSERT_GE(view_->LineCount(), 2);
  // The word is broken at the character that does not fit.
  EXPECT_EQ(view_->LineAt(0).text, "%555mmmmmm");
  EXPECT_EQ(view_->LineAt(1).text, "%555mmmm ");
  EXPECT_FALSE(view_->selectionOn);
  EXPECT_FALSE(view_->centredLines);

  Make(400, 10);
  view_->AddText("one two\\nthree\n", "%057", false);
  // A backslash followed by n, two characters in the text, breaks a line just as a real newline
  // does. The newline at the end opens one more line, which holds nothing but the colour code.
  EXPECT_EQ(Texts(), (std::vector<std::string>{"%057one two", "%057three", "%057"}));
  // A CR LF pair adds an empty line; inline codes take no width.
  Make(400, 10);
  view_->AddText("a\r\nb %777c", "%0", false);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"%0a", "%0", "%0b %777c "}));
}

// Texts that end inside an inline code or after a backslash, each in a buffer of exactly its
// own size, so that a read past the terminator is caught by the address sanitizer. The code
// is taken as far as the text goes.
TEST_F(TextViewTest, TextsCutInsideAnInlineCodeAreReadOnlyToTheirEnd) {
  struct Case {
    const char* text;
    std::vector<std::string> lines;
  };
  // In the fifth text the literal is split after the hex escape, because the digit 1 would
  // otherwise be read as part of it. A lone backslash at the end is dropped, while a cut code
  // stays in the line.
  const Case cases[] = {
      {"ab\\", {"%333ab "}},
      {"ab%", {"%333ab% "}},
      {"ab%7", {"%333ab%7 "}},
      {"ab\xA7", {"%333ab\xA7 "}},
      {"ab\xA7" "1", {"%333ab\xA7" "1 "}},
      {"\\", {"%333"}},
      {"%", {"%333% "}},
  };
  for (const Case& c : cases) {
    const std::size_t size = std::strlen(c.text) + 1;
    // The buffer holds the characters and the terminator and nothing more; a string literal or
    // std::string could have readable bytes behind it.
    const auto exact = std::make_unique<char[]>(size);
    std::memcpy(exact.get(), c.text, size);
    Make(200, 10);
    view_->AddText(exact.get(), "%333", false);
    EXPECT_EQ(Texts(), c.lines) << c.text;
    // The same buffer also goes through the cutting path, which must keep the full text unchanged.
    view_->AddLineCut(exact.get(), 1, g_NullId);
    EXPECT_EQ(view_->LineAt(view_->LineCount() - 1).fullText, c.text);
    // AddText leaves the selection off; it is switched on so that the draw handles these texts as
    // selectable rows too.
    view_->selectionOn = true;
    view_->Draw(0);
  }
}

TEST_F(TextViewTest, WordsMoveToTheNextLineWhenTheyDoNotFit) {
  CFont* font = Font();
  Make(font->GetTextWidth("alpha beta"), 10);
  view_->AddText("alpha beta gamma", "%333", false);
  // The width holds "alpha beta" exactly, yet the line ends in a blank, so that last blank does
  // not count against the width.
  EXPECT_EQ(Texts(), (std::vector<std::string>{"%333alpha beta ", "%333gamma "}));
}

TEST_F(TextViewTest, OverlongWrappedLinesAreCut) {
  Make(100000, 10);
  const std::string text(1000, 'x');
  view_->AddText(text.c_str(), "%333", false);
  ASSERT_EQ(view_->LineCount(), 1);
  // The view is far too wide to cause a break, so only the length limit acts. It includes the four
  // characters of the colour code.
  EXPECT_EQ(view_->LineAt(0).text.size(), CTextView::kMaxLineLength);
}

TEST_F(TextViewTest, LineCutKeepsShortTextsAndCutsLongOnes) {
  Make(200);
  view_->AddLineCut("short", 1, CObjectId(3, 1));
  EXPECT_EQ(view_->LineAt(0).text, "short");
  const std::string longText(300, 'a');
  view_->AddLineCut(longText.c_str(), 2, g_NullId);
  const std::string cut = view_->LineAt(1).text;
  ASSERT_GT(cut.size(), 3u);
  EXPECT_EQ(cut.substr(cut.size() - 3), "...");
  EXPECT_LT(Font()->GetTextWidth(cut.c_str()), 200);
  // Only the shown text is shortened; the line keeps the whole text beside it.
  EXPECT_EQ(view_->LineAt(1).fullText, longText);
  EXPECT_TRUE(view_->LineAt(1).selectable);
  // A colour code in front is kept whole.
  view_->AddLineCut(("%057" + longText).c_str(), 3, g_NullId);
  EXPECT_EQ(view_->LineAt(2).text.substr(0, 5), "%057a");
}

TEST_F(TextViewTest, KnobDragPicksTheFirstLine) {
  Make();
  AddLines(20);
  // Drawn before the knob's coordinates are read, since the points below are computed from them.
  view_->Draw(0);
  CImageButton* knob = view_->KnobButton();
  const CImageButton* up = view_->UpButton();
  const int kx = knob->X() + knob->GetWidth() / 2;
  const int ky = knob->Y() + 3;
  SetLeftButton(true);
  ASSERT_EQ(Answer(_CKVEVT_MOUSELBDOWN_, kx, ky), 3);
  EXPECT_EQ(Answer(_CKVEVT_MOUSELBHELD_, kx, ky - 1000), 3);
  EXPECT_TRUE(view_->IsDragging());
  // The knob is held back at the middle of the up button, however far the mouse goes above it.
  EXPECT_EQ(view_->KnobY(), up->Y() + up->GetHeight() / 2);
  Answer(_CKVEVT_MOUSEMOVE_, kx, 0);
  EXPECT_EQ(view_->FirstShownLine(), 0);
  SetLeftButton(false);
  Answer(_CKVEVT_MOUSELBUP_, kx, 0);
  EXPECT_FALSE(view_->IsDragging());
  view_->Draw(0);
}

TEST_F(TextViewTest, ViewWithoutButtonsNeverScrollsByItsBar) {
  Make(200, 2, false);
  AddLines(5);
  EXPECT_EQ(Answer(_CKVEVT_MOUSELBDOWN_, 150, 150), 0);
  view_->Draw(0);
  // Five lines in two rows show the newest, 5 - 2 = 3, even though there are no buttons to scroll
  // with.
  EXPECT_EQ(view_->FirstShownLine(), 3);
}

}  // namespace
