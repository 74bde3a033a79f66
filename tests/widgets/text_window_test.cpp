/*
 * Checks text windows, button windows and question boxes on a desktop: their layout from text
 * sections, their drawing, and the path of a click to an answer. A window enters the desktop's
 * window layer when constructed and leaves it when destroyed, and its size and image are only
 * there after a layout. For question boxes the texts must be in the text database and the country
 * service must be set before the box is made, since the constructor uses both. The answers are
 * then read from the scheduler's queue.
 */
#include "widgets/text_window.h"

#include <cstring>
#include <string>

#include "core/draw_list.h"
#include "core/text_database.h"
#include "core/util.h"
#include "media/font.h"
#include "tests/widgets/window_test_support.h"
#include "widgets/button_window.h"
#include "widgets/desktop.h"
#include "widgets/question_box.h"
#include "widgets/scroll_list.h"
#include "widgets/text_button.h"
#include "widgets/text_label.h"

namespace {

using widgets_test::InputEvent;

char* Copy(const char* text) {
  // Returns a heap copy with room for the terminator. AddText hands it to the text database and
  // does not delete it here.
  char* copy = new char[std::strlen(text) + 1];
  std::strcpy(copy, text);
  return copy;
}

class TextWindowTest : public widgets_test::DesktopWindowTest {
 protected:
  static void AddText(const char* key, const char* text) { g_TextDatabase.Insert(key, Copy(text)); }
  static std::string LineText(CScrollList& section, int i) {
    int n = 0;
    for (Drawable* item : section) {
      if (n++ == i) return static_cast<CTextLabel*>(item)->ShownText();
    }
    // An index past the end gives a text that matches no expected line, so the comparison fails
    // instead of reading a missing item.
    return "<none>";
  }
};

TEST_F(TextWindowTest, HeightComesFromTheSectionsBelowTheTitle) {
  auto* window = new CTextWindow(1);
  EXPECT_EQ(g_Desktop->WindowLayer().Count(), 1);
  EXPECT_EQ(window->Image(), nullptr);  // not laid out yet: nothing to draw
  EXPECT_EQ(window->Draw(2), 0);
  window->Rebuild();
  EXPECT_EQ(window->Width(), 320);
  // 48 + 116 = 164; adding 15 before the whole-number division rounds up to 11 units of 16, and 3
  // more make 14 x 16 = 224.
  EXPECT_EQ(window->Height(), 224);  // ((48 + 116 + 15) / 16 + 3) x 16
  EXPECT_EQ(window->TextBottom(), 116);
  // Sections 0 and 1 do not count; section 2 adds its lines and 5.
  window->Section(0)->AddText("Title line");
  window->Section(1)->AddText("Header");
  window->Rebuild();
  EXPECT_EQ(window->Height(), 224);
  window->Section(2)->AddLine("one");
  window->Section(2)->AddLine("two");
  window->Section(2)->AddLine("three");
  window->Rebuild();
  const int h = FindFont("gfx\\fonts\\garamond14.bmp")->GlyphHeight();
  // With a glyph height of 14 the section adds 3 x 14 + 5 = 47: (211 + 15) / 16 is 14, and 17 x 16
  // = 272.
  EXPECT_EQ(window->Height(), ((48 + 116 + 3 * h + 5 + 15) / 16 + 3) * 16);
  const int h20 = FindFont("gfx\\fonts\\garamond20bold.bmp")->GlyphHeight();
  // Unlike the height, the text bottom counts sections 0 and 1 too, each with its one line and 5
  // pixels.
  EXPECT_EQ(window->TextBottom(), 116 + (h + 5) + (h20 + 5) + (3 * h + 5));
  // Each layout takes the next cascade position.
  EXPECT_EQ(window->X(), 200 + 2 * 8);  // the third layout
  delete window;
  EXPECT_EQ(g_Desktop->WindowLayer().Count(), 0);
}

TEST_F(TextWindowTest, SetTextFillsSevenSectionsAndUpperCasesThreeAndFive) {
  CTextWindow window(1);
  // Nine pieces are given, but only the first seven are placed; "seven" and "eight" are dropped
  // and sections 7 and 8 stay empty.
  window.SetText("zero;one;two;three;four;five;six;seven;eight");
  const char* expected[] = {"zero", "one", "two", "THREE", "four", "FIVE", "six"};
  for (int i = 0; i < 7; ++i) {
    ASSERT_EQ(window.Section(i)->Count(), 1) << i;
    EXPECT_EQ(LineText(*window.Section(i), 0), expected[i]) << i;
  }
  EXPECT_EQ(window.Section(7)->Count(), 0);
  EXPECT_EQ(window.Section(8)->Count(), 0);
  // A piece is cut at 511 characters.
  CTextWindow longText(1);
  longText.SetText((std::string(600, 'x') + ";b").c_str());
  std::string joined;
  // A long piece may be spread over several labels, so their full texts are joined to get its
  // length. The 89 characters past the limit are lost, but the next piece still starts at its
  // semicolon.
  for (Drawable* item : *longText.Section(0)) joined += static_cast<CTextLabel*>(item)->FullText();
  EXPECT_EQ(joined.size(), 511u);
  EXPECT_EQ(LineText(*longText.Section(1), 0), "b");
  // Upper-casing a section afterwards.
  window.UpperCaseSection(0);
  EXPECT_EQ(LineText(*window.Section(0), 0), "ZERO");
  window.SetMode("message");
  // Only the first three characters of the mode are kept.
  EXPECT_EQ(window.Mode(), "mes");
}

TEST_F(TextWindowTest, PictureAndShieldsAreDrawnIntoTheImage) {
  CTextWindow window(1);
  EXPECT_STREQ(window.PictureFile(), CTextWindow::kDefaultPicture);
  window.Rebuild();
  ASSERT_NE(window.CornerShield(), nullptr);
  ASSERT_NE(window.SmallShield(), nullptr);
  EXPECT_EQ(window.SmallShield()->GetZoomShift(), 1);
  const CSurface& image = *window.Image();
  const int sw = window.CornerShield()->GetWidth(), sh = window.CornerShield()->GetHeight();
  ASSERT_GT(sw, 0);
  // Something of the shield in both corners, and of the picture at the top middle.
  auto anyNonKey = [&](int x0, int y0, int x1, int y1) {
    // The rectangle excludes x1 and y1. A pixel that differs from the key colour shows that
    // something was drawn there.
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (widgets_test::Pixel(image, x, y) != Key()) return true;
    return false;
  };
  EXPECT_TRUE(anyNonKey(16, 16, 12 + sw, 14 + sh));
  // The right shield mirrors the left one: 12 pixels from the edge of a window 320 wide.
  EXPECT_TRUE(anyNonKey(320 - 12 - sw, 16, 304, 14 + sh));
  EXPECT_TRUE(anyNonKey(150, 40, 170, 60));
  CTextWindow plain(1);
  plain.SetPicture(nullptr);
  plain.Rebuild();
  // Without a picture, the same top middle area must hold the key colour in each of its pixels.
  EXPECT_FALSE([&] {
    for (int y = 40; y < 60; ++y)
      for (int x = 150; x < 170; ++x)
        if (widgets_test::Pixel(*plain.Image(), x, y) != Key()) return true;
    return false;
  }());
}

// A window with two buttons that records the last id reported to it. The answer is 1 for the first
// button and 3 for the other, so a test can see OnButton's own answer come back through
// HandleEvent. Its disabled id starts at 0, which matches neither button.
class ChoiceWindow : public CButtonWindow {
 public:
  ChoiceWindow() : CButtonWindow(true, 1) {
    for (int id = 1; id <= 2; ++id) {
      auto* button =
          new CTextButton(id == 1 ? "Yes" : "No", FindFont(CTextButton::kDefaultFont), 0);
      button->SetId(id);
      button->SetPosition(40 + 120 * (id - 1), 150);
      AddButton(button);
    }
    // The layout comes after the buttons are added, because the window's height depends on them.
    Rebuild();
  }
  int OnButton(int id) override {
    clicked = id;
    return id == 1 ? 1 : 3;
  }
  bool IsButtonDisabled(int id) override { return id == disabled; }
  const char* GetButtonRollover(int id) override { return id == 1 ? "yes" : "no"; }
  int clicked = 0;
  int disabled = 0;
};

TEST_F(TextWindowTest, ButtonWindowSizesForItsButtonsAndReportsClicks) {
  CButtonWindow* registered = nullptr;
  CButtonWindow* cleared = nullptr;
  // Set before the window is made, since it registers itself while being constructed. The
  // callbacks capture locals of this test, so the window is also deleted inside it.
  widget_services::Registered().setInfoWindow = [&](CButtonWindow* w) { registered = w; };
  widget_services::Registered().clearInfoWindow = [&](CButtonWindow* w) { cleared = w; };
  auto* window = new ChoiceWindow;
  EXPECT_EQ(registered, window);
  CImageButton* yes = static_cast<CImageButton*>(*window->Buttons().First());
  const int bh = yes->GetHeight();
  EXPECT_EQ(window->GetExtraHeight(), 2 * (bh + 4));
  EXPECT_EQ(window->GetFurtherHeight(), 2 * (bh + 4) + 120);
  // The room for the buttons, each with 4 pixels added to its height, takes the place of the 48 in
  // the plain window's formula.
  EXPECT_EQ(window->Height(), ((2 * (bh + 4) + 116 + 15) / 16 + 3) * 16);
  // A click at the button's place relative to the window.
  const int cx = window->X() + 40 + yes->GetWidth() / 2, cy = window->Y() + 150 + bh / 2;
  MoveMouse(cx, cy);
  SetLeftButton(true);
  EXPECT_EQ(window->HandleEvent(InputEvent(_CKVEVT_MOUSELBDOWN_, cx, cy).get()), 3);
  // A press alone reports nothing; the release does, and HandleEvent returns what OnButton gave.
  EXPECT_EQ(window->clicked, 0);
  SetLeftButton(false);
  EXPECT_EQ(window->HandleEvent(InputEvent(_CKVEVT_MOUSELBUP_, cx, cy).get()), 1);
  EXPECT_EQ(window->clicked, 1);
  EXPECT_STREQ(window->GetUpperRollover({cx, cy}), "yes");
  EXPECT_STREQ(window->GetUpperRollover({window->X() + 5, window->Y() + 5}), "");
  // A disabled button swallows the click without reporting it.
  window->clicked = 0;
  window->disabled = 1;
  EXPECT_EQ(window->HandleEvent(InputEvent(_CKVEVT_MOUSELBUP_, cx, cy).get()), 3);
  EXPECT_EQ(window->clicked, 0);
  EXPECT_TRUE(yes->IsDisabled());
  EXPECT_EQ(yes->CurrentFrame(), CImageButton::kDisabledFrame);
  // Drawing puts the buttons into the window image.
  ResetWindowSpans();
  window->Draw(2);
  EXPECT_EQ(yes->GetOffset(), (CPoint{0, 0}));
  delete window;
  // The deleted window's address is only compared, not followed.
  EXPECT_EQ(cleared, window);
}

TEST_F(TextWindowTest, QuestionJoinsItsTextsUpToTheFirstEmptyOne) {
  AddText("TESTQ_HEADER", "Header");
  AddText("TESTQ_1", "One");
  AddText("TESTQ_2", "");
  AddText("TESTQ_3", "Three");
  // The empty second text ends the question, so the third is left out although it exists.
  EXPECT_EQ(CQuestionBox::JoinQuestion("TESTQ"), "Header;One");
  AddText("TESTR_HEADER", "H");
  // The texts are the digits of their own keys: k + 6 skips the six characters "TESTR_".
  for (const char* k : {"TESTR_1", "TESTR_2", "TESTR_3", "TESTR_4", "TESTR_5", "TESTR_6"})
    AddText(k, k + 6);
  EXPECT_EQ(CQuestionBox::JoinQuestion("TESTR"), "H;1;2;3;4;5;6");
  AddText("TESTL_HEADER", std::string(3000, 'h').c_str());
  // The joined question is cut at 2047 characters.
  EXPECT_EQ(CQuestionBox::JoinQuestion("TESTL").size(), 2047u);
}

TEST_F(TextWindowTest, QuestionBoxAnswersWithOneEventPerClick) {
  AddText("TESTQ_HEADER", "Really?");
  AddText("TESTQ_1", "Think about it.");
  AddText("TESTQ_2", "");
  AddText("TESTQ_BTN1", "Yes");
  AddText("TESTQ_BTN2", "No");
  widget_services::Registered().playerCountryId = [] { return 4; };
  auto* box = new CQuestionBox("TESTQ", 77);
  g_Desktop->WindowLayer().Count();
  EXPECT_EQ(box->Owner(), 4);
  EXPECT_EQ(box->AnswerReceiver(), CObjectId(kIdKindCountry, 4));
  EXPECT_EQ(LineText(*box->Section(0), 0), "Really?");
  EXPECT_STREQ(box->SecondButton()->Text(), "No");
  ResetWindowSpans();
  box->Draw(2);
  CTextButton* no = box->SecondButton();
  const int w = box->Width();
  // The second button is centred at three quarters of the width: in a window 320 wide that is 160
  // + 80 = 240 from its left edge.
  EXPECT_EQ(no->X(), box->X() + w / 2 + w / 4 - no->GetWidth() / 2);
  EXPECT_EQ(no->Y(), box->Y() + box->Height() - box->FirstButton()->GetHeight() - 16);
  const int cx = no->X() + no->GetWidth() / 2, cy = no->Y() + no->GetHeight() / 2;
  MoveMouse(cx, cy);
  SetLeftButton(true);
  // The events go through the desktop instead of straight to the box, as the answer also has to
  // close the window there.
  EXPECT_EQ(g_Desktop->DispatchInput(InputEvent(_CKVEVT_MOUSELBDOWN_, cx, cy).get()), 3);
  EXPECT_TRUE(QueuedTypes().empty());
  SetLeftButton(false);
  EXPECT_EQ(g_Desktop->DispatchInput(InputEvent(_CKVEVT_MOUSELBUP_, cx, cy).get()), 3);
  // From here on the pointers to the box and its buttons are no longer valid; what follows reads
  // only the queue.
  EXPECT_EQ(g_Desktop->WindowLayer().Count(), 0);  // closed and deleted
  ASSERT_EQ(QueuedTypes(), std::vector<int>{kSecondButtonAnswerEvent});
  CKVEvent* answer = g_Scheduler.PeekNext();
  EXPECT_EQ(answer->GetReceiver(), CObjectId(kIdKindCountry, 4));
  // The number given to the constructor, 77, comes back in the answer, so the receiver can tell
  // which question it belongs to.
  EXPECT_EQ(ReadField(*answer, CKVEvent_Type195::kValue), 77);
  EXPECT_EQ(answer->GetDate(), CDate{});
  EXPECT_FALSE(answer->SendFlag());
  // Enter is the first button's shortcut.
  g_Scheduler.Clear();
  // Not deleted here: the Enter key answers the box, which closes it and empties the window layer.
  auto* second = new CQuestionBox("TESTQ", 5);
  (void)second;
  auto enter = std::make_unique<CKVEvent_TypedKey>(_CKVEVT_KEYUP_, g_SystemId);
  enter->Set(CKVEvent_MOUSEMOVE::kKey, 13);
  EXPECT_EQ(g_Desktop->DispatchInput(enter.get()), 3);
  EXPECT_EQ(QueuedTypes(), std::vector<int>{kFirstButtonAnswerEvent});
  EXPECT_EQ(g_Desktop->WindowLayer().Count(), 0);
}

}  // namespace
