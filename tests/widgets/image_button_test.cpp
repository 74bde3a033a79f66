/*
 * Drives an image button with hand-made mouse, key and loop-tick events and checks its answer,
 * state, frame and sounds after them. The mouse state and the raw clock are set through the
 * fixture, so a test moves time itself: it waits, then sends a tick for the button to notice. An
 * answer of 3 means the button took the event, 0 that it leaves it to others. Checks of a click
 * come before the next tick, which ends the click and springs a push button back up.
 */
#include "widgets/image_button.h"

#include <vector>

#include "tests/widgets/widgets_test_support.h"

namespace {

using widgets_test::InputEvent;
using widgets_test::TestBitmap;
using widgets_test::TickLoop;

// Four 10 x 10 frames; column 0 of each frame is transparent.
TestBitmap MakeStrip() {
  // Column 0 of a frame holds 0, the other nine hold 100 plus the frame number: x = 20 gives 0 and
  // x = 25 gives 100 + 25 / 10 = 102.
  return TestBitmap("test_widgets_button.bmp", 40, 10,
                    [](int x, int) { return x % 10 == 0 ? 0 : 100 + x / 10; });
}

// Logs both hooks in the order they are called, so a test can check their number and their
// sequence at once.
class CountingButton : public CImageButton {
 public:
  using CImageButton::CImageButton;
  void OnPressed() override { calls.push_back('P'); }
  void OnReleased() override { calls.push_back('R'); }
  std::vector<char> calls;
};

class ImageButtonTest : public widgets_test::WidgetTest {
 protected:
  // Ticks every raw period for n periods; answers the raw counts at which repeat was raised.
  std::vector<int> HoldFor(CImageButton& button, int periods) {
    std::vector<int> repeats;
    for (int i = 0; i < periods; ++i) {
      // One period per tick: with a longer wait a deadline could pass between two ticks and its
      // repeat would be recorded too late.
      Wait(1);
      button.HandleEvent(TickLoop().get());
      if (button.Repeat()) repeats.push_back(Now());
    }
    return repeats;
  }
};

TEST_F(ImageButtonTest, HeldArrowRepeatsOnItsDeadlines) {
  TestBitmap strip = MakeStrip();
  CountingButton button(strip.Path(), 1, -1);
  button.SetPosition(100, 100);
  MoveMouse(105, 105);
  SetLeftButton(true);
  const int pressedAt = Now();
  EXPECT_EQ(button.HandleEvent(InputEvent(_CKVEVT_MOUSELBDOWN_, 105, 105).get()), 3);
  EXPECT_TRUE(button.Repeat());
  EXPECT_TRUE(button.IsDown());
  EXPECT_EQ(button.CurrentFrame(), CImageButton::kDownFrame);
  EXPECT_EQ(Played(), std::vector<int>{0});

  // 200 ms is about 13 periods: a repeat when the count passes press + 8, then the step
  // of 4, then 2 every time.
  const std::vector<int> repeats = HoldFor(button, 20);
  // A deadline has to be passed, not just reached, so each gap is one more than its step: 9 + 4 =
  // 13 is seen at 14, 14 + 2 = 16 at 17, and 17 + 2 = 19 at 20, the last period of the hold.
  EXPECT_EQ(repeats,
            (std::vector<int>{pressedAt + 9, pressedAt + 14, pressedAt + 17, pressedAt + 20}));
  EXPECT_EQ(button.Step(), CImageButton::kMinimumStep);

  // The release clicks the push button; it springs back at the next tick.
  SetLeftButton(false);
  EXPECT_EQ(button.HandleEvent(InputEvent(_CKVEVT_MOUSELBUP_, 105, 105).get()), 3);
  EXPECT_TRUE(button.WasClicked());
  EXPECT_FALSE(button.Repeat());
  EXPECT_TRUE(button.IsDown());
  // No 'R' yet: the release marks the click but leaves the button down until the tick.
  EXPECT_EQ(button.calls, std::vector<char>{'P'});
  button.HandleEvent(TickLoop().get());
  EXPECT_TRUE(button.IsUp());
  EXPECT_FALSE(button.WasClicked());
  EXPECT_EQ(button.calls, (std::vector<char>{'P', 'R'}));
  // The mouse is still over it.
  EXPECT_EQ(button.CurrentFrame(), CImageButton::kOverFrame);
  // No move event is sent; the tick alone makes the button notice that the mouse has left.
  MoveMouse(300, 300);
  button.HandleEvent(TickLoop().get());
  EXPECT_EQ(button.CurrentFrame(), CImageButton::kPlainFrame);
}

TEST_F(ImageButtonTest, ToggleButtonClickedTwiceEndsUp) {
  TestBitmap strip = MakeStrip();
  CountingButton button(strip.Path(), 1, -1);
  button.SetAutoRelease(false);
  button.SetPosition(10, 10);
  for (int click = 0; click < 2; ++click) {
    SetLeftButton(true);
    button.HandleEvent(InputEvent(_CKVEVT_MOUSELBDOWN_, 15, 15).get());
    SetLeftButton(false);
    button.HandleEvent(InputEvent(_CKVEVT_MOUSELBUP_, 15, 15).get());
    EXPECT_TRUE(button.WasClicked());
    button.HandleEvent(TickLoop().get());
    // Without auto release the state outlives the tick: down after click 0, up after click 1.
    EXPECT_EQ(button.IsDown(), click == 0);
  }
  EXPECT_EQ(button.calls, (std::vector<char>{'P', 'R'}));
  EXPECT_EQ(Played().size(), 2u);
}

TEST_F(ImageButtonTest, ShortcutPressesWithoutSoundAndRepeatsFromStepSixteen) {
  TestBitmap strip = MakeStrip();
  CountingButton button(strip.Path(), 1, 13);
  button.SetAutoRelease(false);
  button.SetPosition(10, 10);
  EXPECT_EQ(button.HandleEvent(InputEvent(_CKVEVT_KEYUP_, 0, 0, 12).get()), 0);
  EXPECT_EQ(button.HandleEvent(InputEvent(_CKVEVT_KEYUP_, 0, 0, 13).get()), 3);
  EXPECT_TRUE(button.IsDown());
  EXPECT_TRUE(button.WasClicked());
  EXPECT_TRUE(button.Repeat());
  EXPECT_TRUE(Played().empty());
  // Deadline 0 has passed: repeats at once, then after 16, 14, 12 ... periods.
  Wait(1);
  button.HandleEvent(TickLoop().get());
  EXPECT_TRUE(button.Repeat());
  EXPECT_EQ(button.Step(), 14);
  // The deadline is set with the old step of 16, and only the following one will use the lowered
  // 14.
  EXPECT_EQ(button.Deadline(), Now() + 16);
  EXPECT_EQ(button.HandleEvent(InputEvent(_CKVEVT_KEYUP_, 0, 0, 13).get()), 3);
  EXPECT_TRUE(button.IsUp());
  EXPECT_EQ(button.calls, (std::vector<char>{'P', 'R'}));
}

TEST_F(ImageButtonTest, ClicksHitOnlyOpaquePixelsOfTheFrame) {
  TestBitmap strip = MakeStrip();
  CImageButton button(strip.Path(), 1, -1);
  button.SetPosition(20, 20);
  // Screen x 20 is the frame's transparent column 0, so the press passes through; x 21 is column 1
  // and hits.
  EXPECT_EQ(button.HandleEvent(InputEvent(_CKVEVT_MOUSELBDOWN_, 20, 25).get()), 0);
  EXPECT_TRUE(button.IsUp());
  EXPECT_EQ(button.HandleEvent(InputEvent(_CKVEVT_MOUSELBDOWN_, 21, 25).get()), 3);
  EXPECT_TRUE(button.IsDown());
}

TEST_F(ImageButtonTest, DisabledSwallowsClicksHiddenIgnoresThem) {
  TestBitmap strip = MakeStrip();
  CountingButton button(strip.Path(), 1, 13);
  button.SetPosition(20, 20);
  button.SetDisabled(true);
  for (int type : {_CKVEVT_MOUSELBDOWN_, _CKVEVT_MOUSELBUP_, _CKVEVT_MOUSELBDOUBLECLICK_}) {
    EXPECT_EQ(button.HandleEvent(InputEvent(type, 25, 25).get()), 3) << type;
    EXPECT_EQ(button.HandleEvent(InputEvent(type, 200, 200).get()), 0) << type;
  }
  // Unlike a click on its picture, the shortcut is not swallowed by a disabled button.
  EXPECT_EQ(button.HandleEvent(InputEvent(_CKVEVT_KEYUP_, 0, 0, 13).get()), 0);
  EXPECT_TRUE(button.IsUp());
  EXPECT_FALSE(button.WasClicked());
  EXPECT_TRUE(Played().empty());
  EXPECT_TRUE(button.calls.empty());

  button.SetDisabled(false);
  button.SetPosition(-1000, -1000);
  EXPECT_EQ(button.HandleEvent(InputEvent(_CKVEVT_MOUSELBDOWN_, 25, 25).get()), 0);
  // A key has no place to miss, so this 0 shows that the position itself switches the shortcut
  // off.
  EXPECT_EQ(button.HandleEvent(InputEvent(_CKVEVT_KEYUP_, 0, 0, 13).get()), 0);
  EXPECT_TRUE(button.IsUp());
}

TEST_F(ImageButtonTest, MouseOverShowsTheOverFrameAndPassesTheMoveOn) {
  TestBitmap strip = MakeStrip();
  CImageButton button(strip.Path(), 1, -1);
  button.SetPosition(20, 20);
  EXPECT_EQ(button.HandleEvent(InputEvent(_CKVEVT_MOUSEMOVE_, 25, 25).get()), 0);
  EXPECT_EQ(button.CurrentFrame(), CImageButton::kOverFrame);
  EXPECT_EQ(button.HandleInput(InputEvent(_CKVEVT_MOUSELBDOUBLECLICK_, 25, 25).get()), 3);
}

}  // namespace
