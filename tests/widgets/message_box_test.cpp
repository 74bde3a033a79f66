#include "widgets/message_box.h"

#include <cstring>
#include <string>

#include "core/draw_list.h"
#include "core/text_database.h"
#include "media/font.h"
#include "tests/widgets/window_test_support.h"
#include "widgets/desktop.h"
#include "widgets/text_button.h"
#include "widgets/timed_message.h"

namespace {

using widgets_test::InputEvent;
using widgets_test::TickLoop;

class MessageBoxTest : public widgets_test::DesktopWindowTest {
 protected:
  static int LineHeight() { return FindFont(CMessageBox::kTextFont)->GlyphHeight(); }
  // Words until the text wraps to the number of lines at 300 pixels.
  static std::string TextOfLines(int lines) {
    CFont* font = FindFont(CMessageBox::kTextFont);
    std::string text = "word";
    while (font->CountLines(text.c_str(), 300) < lines) text += " word";
    return text;
  }
  static int Enter() {
    auto key = std::make_unique<CKVEvent_TypedKey>(_CKVEVT_KEYUP_, g_SystemId);
    key->Set(CKVEvent_MOUSEMOVE::kKey, 13);
    return g_Desktop->DispatchInput(key.get());
  }
};

TEST_F(MessageBoxTest, SizeFollowsTheTextLines) {
  const std::string text = TextOfLines(3);
  ASSERT_EQ(FindFont(CMessageBox::kTextFont)->CountLines(text.c_str(), 300), 3);
  auto* box = new CMessageBox(text.c_str(), 5);
  // 364 x (4 h + 80), rounded down to the 16-pixel tiles.
  EXPECT_EQ(box->Width(), 352);
  EXPECT_EQ(box->Height(), (4 * LineHeight() + 80) / 16 * 16);
  // The text is part of the window image: some pixel inside is neither frame nor key.
  bool drawn = false;
  for (int y = 16; y < box->Height() - 16 && !drawn; ++y)
    for (int x = 16; x < box->Width() - 16 && !drawn; ++x)
      drawn = widgets_test::Pixel(*box->Image(), x, y) != Key();
  EXPECT_TRUE(drawn);
  EXPECT_EQ(g_Desktop->WindowLayer().Count(), 1);
  // The text view it was laid out with is gone from the draw list.
  EXPECT_EQ(g_DrawList->Count(), 3);
}

TEST_F(MessageBoxTest, LayoutsByHeaderAndText) {
  // With a header the text-view layout holds also for an empty text.
  auto* headed = new CMessageBox("Header", "", 5);
  EXPECT_EQ(headed->Width(), 352);
  EXPECT_EQ(headed->Height(), (LineHeight() + 80) / 16 * 16);
  // Without a header an empty text takes the one-line layout: 64 x 64.
  auto* empty = new CMessageBox("", 5);
  EXPECT_EQ(empty->Width(), 64);
  EXPECT_EQ(empty->Height(), 64);
  EXPECT_EQ(g_Desktop->WindowLayer().Count(), 2);
}

TEST_F(MessageBoxTest, ClosesItselfAfterItsLifetime) {
  auto* box = new CMessageBox("Gone soon", 5);
  const int opened = Now();
  Wait(5 * 70 - 1);
  EXPECT_EQ(box->HandleEvent(TickLoop().get()), 0);
  EXPECT_EQ(Now(), opened + 349);
  Wait(1);
  EXPECT_EQ(box->HandleEvent(TickLoop().get()), 1);
  // Through the window layer: it is removed and deleted, and the game unpaused.
  g_Desktop->HandleEvent(TickLoop().get());
  EXPECT_EQ(g_Desktop->WindowLayer().Count(), 0);
  EXPECT_EQ(g_OpenMessageBoxes, 0);
  EXPECT_EQ(QueuedTypes(), (std::vector<int>{_CKVEVT_PAUSE_, _CKVEVT_UNPAUSE_}));
}

TEST_F(MessageBoxTest, TwoBoxesPauseOnceAndEnterClosesTheFrontMost) {
  auto* first = new CMessageBox("First", 100);
  auto* second = new CMessageBox("Second", 100);
  EXPECT_EQ(g_OpenMessageBoxes, 2);
  EXPECT_EQ(QueuedTypes(), std::vector<int>{_CKVEVT_PAUSE_});
  EXPECT_EQ(Enter(), 3);
  ASSERT_EQ(g_Desktop->WindowLayer().Count(), 1);
  EXPECT_EQ(*g_Desktop->WindowLayer().First(), first);
  EXPECT_EQ(QueuedTypes(), std::vector<int>{_CKVEVT_PAUSE_});
  (void)second;
  // A window in front that takes the key keeps it from the box.
  class KeyEater : public CFramedWindow {
   public:
    KeyEater() : CFramedWindow(nullptr, 64, 64, 16) {}
    int HandleEvent(CKVEvent*) override { return 3; }
  };
  g_Desktop->AddWindow(new KeyEater);
  EXPECT_EQ(Enter(), 3);
  EXPECT_EQ(g_Desktop->WindowLayer().Count(), 2);
  // The last box closes: unpaused.
  delete first;
  EXPECT_EQ(QueuedTypes(), (std::vector<int>{_CKVEVT_PAUSE_, _CKVEVT_UNPAUSE_}));
  EXPECT_EQ(g_Desktop->WindowLayer().Count(), 1);
}

TEST_F(MessageBoxTest, OkButtonDrawsAtTheBottomAndClosesTheBox) {
  auto* box = new CMessageBox("Click OK", 100);
  ResetWindowSpans();
  box->Draw(2);
  CTextButton* ok = box->OkButton();
  const int bx = box->X() + box->Width() / 2 - ok->GetWidth() / 2;
  const int by = box->Y() + box->Height() - ok->GetHeight() - 8;
  EXPECT_EQ(ok->X(), bx);
  EXPECT_EQ(ok->Y(), by);
  const int cx = bx + ok->GetWidth() / 2, cy = by + ok->GetHeight() / 2;
  MoveMouse(cx, cy);
  SetLeftButton(true);
  // The press is the window's: it comes to the front.
  EXPECT_EQ(box->HandleEvent(InputEvent(_CKVEVT_MOUSELBDOWN_, cx, cy).get()), 2);
  SetLeftButton(false);
  EXPECT_EQ(box->HandleEvent(InputEvent(_CKVEVT_MOUSELBUP_, cx, cy).get()), 1);
  delete box;
}

TEST(TimedMessage, ExpiresAfterLifetimeUnitsOfSeventyPeriods) {
  platform::PeriodicTimer::SetManualMode(true);
  g_GameClock = new CGameClock(15);
  ASSERT_TRUE(g_GameClock->StartTimer());
  CTimedMessage message(2, "text");
  EXPECT_STREQ(message.Text(), "text");
  g_GameClock->Timer().StepManual(139);
  EXPECT_EQ(message.HandleEvent(nullptr), 0);
  g_GameClock->Timer().StepManual(1);
  EXPECT_EQ(message.HandleEvent(nullptr), 1);
  CTimedMessage silent(0, nullptr);
  EXPECT_EQ(silent.Text(), nullptr);
  EXPECT_EQ(silent.HandleEvent(nullptr), 1);
  g_GameClock->StopTimer();
  delete g_GameClock;
  g_GameClock = nullptr;
  platform::PeriodicTimer::SetManualMode(false);
}

}  // namespace
