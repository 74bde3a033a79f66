/*
 * Feeds an edit box typed characters, key codes, mouse releases and animation ticks, and checks
 * text, caret, focus and pixels. Typed characters and key codes are separate kinds of event, since
 * the same number can be either. The box starts focused with the caret at 0, so tests press End to
 * append to an initial text. One test takes the whole path from window messages through CInput and
 * the scheduler to the box.
 */
#include "widgets/edit_box.h"

#include <string>

#include "core/input.h"
#include "core/receivers.h"
#include "core/scheduler.h"
#include "platform/winapi.h"
#include "tests/widgets/widgets_test_support.h"

namespace {

using widgets_test::InputEvent;
using widgets_test::KeyEvent;
using widgets_test::TypedEvent;

class EditBoxTest : public widgets_test::WidgetTest {
 protected:
  // Has to come first in a test, as box_ is null before it. A second call would destroy the box an
  // earlier returned reference points to.
  CEditBox& Make(int maxLength, const char* text = nullptr, int width = 300) {
    box_ = std::make_unique<CEditBox>(100, 100, width, maxLength, Font(), g_BackBuffer, text);
    return *box_;
  }
  void Type(const std::string& text) {
    // Unsigned, so that 0xF6 arrives as 246 and not as a negative code. A focused box answers 3
    // for refused characters too.
    for (unsigned char c : text) {
      EXPECT_EQ(box_->HandleEvent(TypedEvent(c).get()), 3);
    }
  }
  void Key(int code) { EXPECT_EQ(box_->HandleEvent(KeyEvent(code).get()), 3); }
  std::string Text() const { return box_->Text(); }

  std::unique_ptr<CEditBox> box_;
};

TEST_F(EditBoxTest, InsertsAtTheCaretUpToTheMaximumLength) {
  Make(8, "abcdefg");
  EXPECT_EQ(box_->Caret(), 0);
  Key(keycode::kRight);
  Key(keycode::kRight);
  Key(keycode::kRight);
  // Seven characters of eight are in use: X goes in at index 3 and fills the box, and Y is then
  // refused instead of replacing anything.
  Type("X");
  EXPECT_EQ(Text(), "abcXdefg");
  EXPECT_EQ(box_->Caret(), 4);
  Type("Y");
  EXPECT_EQ(Text(), "abcXdefg");
  Key(keycode::kEnd);
  EXPECT_EQ(box_->Caret(), 8);
  Type("Z");
  EXPECT_EQ(Text(), "abcXdefg");
}

TEST_F(EditBoxTest, InitialAndSetTextAreCutToTheMaximumLength) {
  Make(4, "abcdefgh");
  EXPECT_EQ(Text(), "abcd");
  Key(keycode::kEnd);
  box_->SetText("0123456789");
  EXPECT_EQ(Text(), "0123");
  // A shorter text keeps the caret within it, so nothing goes in behind its end.
  box_->SetText("x");
  EXPECT_EQ(box_->Caret(), 1);
  Type("y");
  EXPECT_EQ(Text(), "xy");
  box_->entered = true;
  box_->Clear();
  EXPECT_EQ(Text(), "");
  EXPECT_EQ(box_->Caret(), 0);
  EXPECT_FALSE(box_->entered);
}

TEST_F(EditBoxTest, EditingKeys) {
  Make(20, "hello");
  Key(keycode::kEnd);
  Key(8);  // backspace
  EXPECT_EQ(Text(), "hell");
  Key(keycode::kHome);
  Key(8);
  EXPECT_EQ(Text(), "hell");
  Key(keycode::kDelete);
  EXPECT_EQ(Text(), "ell");
  Key(keycode::kRight);
  Key(keycode::kLeft);
  Key(keycode::kLeft);
  EXPECT_EQ(box_->Caret(), 0);
  Key(keycode::kEnd);
  Key(keycode::kDelete);
  EXPECT_EQ(Text(), "ell");
  for (int ignored : {keycode::kUp, keycode::kDown, keycode::kEscape, 5, 18, 27}) {
    Key(ignored);
  }
  EXPECT_EQ(Text(), "ell");
  EXPECT_EQ(box_->Caret(), 3);
}

TEST_F(EditBoxTest, EnterNeedsText) {
  Make(10);
  Key(13);
  EXPECT_FALSE(box_->entered);
  Type("a");
  Key(13);
  EXPECT_TRUE(box_->entered);
  // Cleared by hand, so that the next check proves that code 10 counts as Enter just like 13.
  box_->entered = false;
  Key(10);
  EXPECT_TRUE(box_->entered);
  // Enter asks for a text, not for a caret away from the start: after Home it is taken.
  box_->entered = false;
  Key(keycode::kHome);
  ASSERT_EQ(box_->Caret(), 0);
  Key(13);
  EXPECT_TRUE(box_->entered);
  // Deleting the text again leaves nothing to enter.
  box_->entered = false;
  Key(keycode::kDelete);
  ASSERT_EQ(Text(), "");
  Key(13);
  EXPECT_FALSE(box_->entered);
}

TEST_F(EditBoxTest, FiltersForDigitsAndFileNames) {
  Make(20);
  box_->digitsOnly = true;
  Type("a1b2");
  EXPECT_EQ(Text(), "12");
  // The filters look at incoming characters only: "12" stays when the rule changes. Of the eight
  // characters typed next, just '-' and 'x' get through.
  box_->digitsOnly = false;
  box_->fileNameCharacters = true;
  Type(",./:;\\-x");
  EXPECT_EQ(Text(), "12-x");
}

// Key codes share their values with typed characters: none of them goes into the text,
// whatever its low byte (a zero would hide the rest of the text).
TEST_F(EditBoxTest, KeyCodesAreNeverInsertedAsCharacters) {
  Make(20, "ab");
  Key(keycode::kEnd);
  for (int n = 1; n <= 10; ++n) {
    Key(keycode::F(n));       // 255 .. 246
    Key(keycode::ShiftF(n));  // 256 .. 265; 256 has the low byte 0
  }
  // Some low bytes here would be printable as text: 300 is 256 + 44, a comma, and -1 ends in 0xFF,
  // a letter.
  for (int code : {keycode::kPageUp, keycode::kPageDown, keycode::kF11, keycode::kF12,
                   keycode::kShiftF12, keycode::kPause, 83, 65, 9, 0, 300, -1}) {
    Key(code);
  }
  EXPECT_EQ(Text(), "ab");
  EXPECT_EQ(box_->Caret(), 2);
  // The same values typed as text: 0xF6 and 0xFF are letters; '%' and controls are not.
  Type("\xF6\xFF%\x01");
  EXPECT_EQ(Text(), "ab\xF6\xFF");
  EXPECT_EQ(box_->TextLength(), 4);
}

// From the window messages through the input layer: F10 and the typed letter 0xF6 carry the
// same code, and only the letter is inserted.
TEST_F(EditBoxTest, TypedTextFromTheInputLayer) {
  Make(20);
  // The hook captures this test object, so ResetHooks must run before the fixture is gone.
  receivers::Registered().desktopDispatchInput = [this](CKVEvent* event) {
    return box_->HandleEvent(event);
  };
  CInput input;
  input.HandleWindowMessage(WM_KEYDOWN, VK_F1 + 9, 0x00440001);
  input.HandleWindowMessage(WM_CHAR, 0xF6, 1);
  input.HandleWindowMessage(WM_KEYDOWN, VK_SHIFT, 0);
  input.HandleWindowMessage(WM_KEYDOWN, VK_F1, 0x003B0001);  // 256: low byte 0
  input.HandleWindowMessage(WM_KEYUP, VK_SHIFT, 0);
  input.HandleWindowMessage(WM_CHAR, 'k', 1);
  input.HandleWindowMessage(WM_KEYDOWN, VK_LEFT, 0);
  input.HandleWindowMessage(WM_CHAR, '8', 1);
  g_Scheduler.DispatchDeferred();
  receivers::ResetHooks();
  // Left puts the caret before k, so 8 lands in front of it. The literal is split because 8 is a
  // hex digit and would be read as part of the escape.
  EXPECT_EQ(Text(), "\xF6" "8k");
}

TEST_F(EditBoxTest, LongTextKeepsTheCaretInView) {
  Make(200, nullptr, 40);
  // Each letter takes its glyph width plus one pixel, so even a glyph one pixel wide gives 30 x 2
  // = 60, more than the 40 available.
  for (int i = 0; i < 30; ++i) Type("w");
  EXPECT_GT(box_->FirstShown(), 0);
  int sum = 0;
  for (int i = box_->FirstShown(); i < box_->Caret(); ++i) sum += Font()->Glyph('w')->width + 1;
  EXPECT_LE(sum, 40);
  Key(keycode::kHome);
  EXPECT_EQ(box_->FirstShown(), 0);
  Key(keycode::kEnd);
  EXPECT_GT(box_->FirstShown(), 0);
  box_->Draw(0);
}

TEST_F(EditBoxTest, ReleasesTakeAndDropTheFocus) {
  Make(10);
  const int lineHeight = Font()->GlyphHeight();
  EXPECT_EQ(box_->HandleEvent(InputEvent(_CKVEVT_MOUSELBUP_, 500, 500).get()), 3);
  EXPECT_FALSE(box_->focused);
  EXPECT_FALSE(box_->IsCaretVisible());
  EXPECT_EQ(box_->HandleEvent(TypedEvent('a').get()), 0);
  EXPECT_EQ(Text(), "");
  // The border is outside.
  EXPECT_EQ(box_->HandleEvent(InputEvent(_CKVEVT_MOUSELBUP_, 100, 105).get()), 3);
  EXPECT_FALSE(box_->focused);
  // Column 101 is the first that counts, and the last row of the text line still does.
  EXPECT_EQ(box_->HandleEvent(InputEvent(_CKVEVT_MOUSELBUP_, 101, 100 + lineHeight - 1).get()), 3);
  EXPECT_TRUE(box_->focused);
  EXPECT_TRUE(box_->IsCaretVisible());
}

TEST_F(EditBoxTest, CaretTogglesEveryTenthAnimationTick) {
  Make(10);
  std::vector<int> toggles;
  bool visible = box_->IsCaretVisible();
  for (int tick = 1; tick <= 30; ++tick) {
    EXPECT_EQ(box_->HandleEvent(widgets_test::TickAnimations(3).get()), 0);
    if (box_->IsCaretVisible() != visible) {
      toggles.push_back(tick);
      visible = box_->IsCaretVisible();
    }
  }
  EXPECT_EQ(toggles, (std::vector<int>{10, 20, 30}));
  // A click in the box restarts the count.
  for (int tick = 0; tick < 5; ++tick) box_->HandleEvent(widgets_test::TickAnimations().get());
  box_->HandleEvent(InputEvent(_CKVEVT_MOUSELBUP_, 110, 105).get());
  // Five ticks were counted before the click. Without the restart the caret would toggle on the
  // fifth of these nine; with it, the tenth tick does it.
  for (int tick = 0; tick < 9; ++tick) box_->HandleEvent(widgets_test::TickAnimations().get());
  EXPECT_TRUE(box_->IsCaretVisible());
  box_->HandleEvent(widgets_test::TickAnimations().get());
  EXPECT_FALSE(box_->IsCaretVisible());
}

TEST_F(EditBoxTest, ColourCodeGivesBlueGreenRedDigits) {
  Make(10);
  // The last digit is red, and 7 becomes 7 x 32 = 224. The two-digit code that follows is too
  // short and leaves the colour as it was.
  box_->SetColourCode("%007");
  EXPECT_EQ(box_->Colour(), CGraphics::MakeColour(224, 0, 0));
  box_->SetColourCode("%70");
  EXPECT_EQ(box_->Colour(), CGraphics::MakeColour(224, 0, 0));
  box_->SetColourCode("%700");
  EXPECT_EQ(box_->Colour(), CGraphics::MakeColour(0, 0, 224));
}

TEST_F(EditBoxTest, DrawShowsTheTextAndTheCaret) {
  Make(10, "ab");
  box_->SetColourCode("%777");
  Key(keycode::kEnd);
  g_BackBuffer->Fill(0);
  box_->Draw(0);
  // The caret begins at the summed glyph widths and is two pixels wide. The ink search stops
  // before it, so the caret cannot pass for text.
  const int caretX = 100 + Font()->Glyph('a')->width + Font()->Glyph('b')->width;
  EXPECT_EQ(widgets_test::Pixel(*g_BackBuffer, caretX, 101), 0xFFFF);
  EXPECT_EQ(widgets_test::Pixel(*g_BackBuffer, caretX + 1, 101), 0xFFFF);
  EXPECT_EQ(widgets_test::Pixel(*g_BackBuffer, caretX + 2, 101), 0);
  bool ink = false;
  for (int y = 100; y < 100 + Font()->GlyphHeight(); ++y) {
    for (int x = 100; x < caretX; ++x) ink |= widgets_test::Pixel(*g_BackBuffer, x, y) != 0;
  }
  EXPECT_TRUE(ink);
}

}  // namespace
