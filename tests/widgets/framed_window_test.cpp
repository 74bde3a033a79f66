#include "widgets/framed_window.h"

#include <cstring>
#include <vector>

#include "core/event_payloads.h"
#include "media/picture.h"
#include "tests/widgets/window_test_support.h"

namespace {

using widgets_test::InputEvent;
using widgets_test::Pixel;

// A window whose image the test paints.
class PaintedWindow : public CFramedWindow {
 public:
  PaintedWindow(int x, int y, int width, int height, std::uint16_t colour)
      : CFramedWindow(nullptr, width, height, 16) {
    SetPosition(x, y);
    Image()->Fill(colour);
  }
  // A rectangle of the image (image coordinates) in the colour.
  void Paint(int left, int top, int right, int bottom, std::uint16_t colour) {
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) std::memcpy(Image()->Row(y) + 2 * x, &colour, 2);
  }
  using CFramedWindow::SetShadow;
};

// Counts its drawings and answers a fixed value to every event.
class RecordingChild : public CElement {
 public:
  explicit RecordingChild(int answer, int* draws) : answer_(answer), draws_(draws) {}
  int HandleEvent(CKVEvent*) override { return answer_; }
  int Draw(int) override {
    ++*draws_;
    return 0;
  }

 private:
  int answer_;
  int* draws_;
};

class FramedWindowTest : public widgets_test::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    background_ = Colour(200, 160, 120);
    g_BackBuffer->Fill(background_);
  }
  // One drawing of the window layer: front-most first.
  static void DrawLayer(const std::vector<CFramedWindow*>& frontToBack) {
    ResetWindowSpans();
    for (CFramedWindow* w : frontToBack) w->Draw(2);
  }
  std::uint16_t background_ = 0;
};

TEST_F(FramedWindowTest, SizeIsRoundedDownToWholeTilesOfAtLeastThree) {
  struct Case {
    int width, height, tile, expectedWidth, expectedHeight;
  };
  const Case cases[] = {{20, 20, 16, 48, 48},
                        {100, 70, 16, 96, 64},
                        {20, 20, 8, 24, 24},
                        {100, 70, 8, 96, 64},
                        {320, 400, 16, 320, 400}};
  for (const Case& c : cases) {
    CPoint at{100, 100};
    CFramedWindow window(&at, c.width, c.height, c.tile);
    EXPECT_EQ(window.Width(), c.expectedWidth) << c.width << " x " << c.height;
    EXPECT_EQ(window.Height(), c.expectedHeight) << c.width << " x " << c.height;
    EXPECT_EQ(window.Image()->Width(), c.expectedWidth);
    EXPECT_EQ(window.Image()->Height(), c.expectedHeight);
    EXPECT_EQ(g_LastFramedWindow, &window);
  }
  EXPECT_EQ(g_LastFramedWindow, nullptr);
}

TEST_F(FramedWindowTest, FrameIsTiledWithTheTranslucentKeyInside) {
  for (int tile : {16, 8}) {
    CPoint at{100, 100};
    CFramedWindow window(&at, 100, 70, tile);
    const CSurface& image = *window.Image();
    // The centre tiles are the key grey; the outer edge of the frame is not.
    EXPECT_EQ(Pixel(image, window.Width() / 2, window.Height() / 2), Key()) << tile;
    EXPECT_NE(Pixel(image, 0, 0), Key()) << tile;
    EXPECT_NE(Pixel(image, window.Width() - 1, window.Height() - 1), Key()) << tile;
    EXPECT_NE(Pixel(image, window.Width() / 2, 0), Key()) << tile;
    EXPECT_NE(Pixel(image, 0, window.Height() / 2), Key()) << tile;
    // The tiles are opaque: no pixel of the image is left at the colour key.
    EXPECT_FALSE(image.HasKeyPixels()) << tile;
  }
}

TEST_F(FramedWindowTest, GivenPositionIsMovedIntoTheScreen) {
  struct Case {
    CPoint given;
    int width, height;
    CPoint expected;
  };
  const Case cases[] = {{{-10, 10}, 96, 96, {0, 32}},
                        {{750, 580}, 96, 96, {704, 504}},
                        {{100, 100}, 96, 96, {100, 100}},
                        {{10, 40}, 900, 96, {-100, 40}}};
  for (const Case& c : cases) {
    CPoint at = c.given;
    CFramedWindow window(&at, c.width, c.height, 16);
    EXPECT_EQ(at, c.expected) << c.given.x << ", " << c.given.y;
    EXPECT_EQ(window.X(), c.expected.x);
    EXPECT_EQ(window.Y(), c.expected.y);
  }
}

TEST_F(FramedWindowTest, CascadeStepsAndWrapsAfterTwentySixWindows) {
  for (int k = 0; k <= 25; ++k) {
    CFramedWindow window(nullptr, 100, 100, 16);
    EXPECT_EQ(window.X(), 200 + 8 * k);
    EXPECT_EQ(window.Y(), 100 + 8 * k);
  }
  CFramedWindow next(nullptr, 100, 100, 16);
  EXPECT_EQ(next.X(), 200);
  EXPECT_EQ(next.Y(), 100);
  // A tall window is lifted so that it ends at y 500, by its requested height.
  g_WindowCascade = CWindowCascade{};
  CFramedWindow tall(nullptr, 100, 450, 16);
  EXPECT_EQ(tall.Y(), 50);
  EXPECT_EQ(tall.Height(), 448);
}

TEST_F(FramedWindowTest, ThreeOverlappingWindowsDarkenTheBackgroundOnce) {
  const std::uint16_t front = Colour(255, 0, 0);
  PaintedWindow a(100, 100, 96, 96, front);
  a.Paint(40, 40, 56, 56, Key());            // a translucent hole at screen (140..156)
  PaintedWindow b(150, 150, 96, 96, Key());  // all translucent
  PaintedWindow c(50, 50, 320, 320, Key());  // all translucent, behind both
  DrawLayer({&a, &b, &c});
  const std::uint16_t once = Darkened(background_);
  ASSERT_NE(once, Darkened(once));
  EXPECT_EQ(Screen(120, 120), front);
  EXPECT_EQ(Screen(145, 145), once);   // A's hole over C
  EXPECT_EQ(Screen(160, 160), front);  // A in front of B
  EXPECT_EQ(Screen(200, 200), once);   // B over C
  EXPECT_EQ(Screen(60, 60), once);     // C alone
  EXPECT_EQ(Screen(369, 369), once);
  EXPECT_EQ(Screen(370, 370), background_);
  EXPECT_EQ(Screen(10, 10), background_);
  // Row 160: C took everything from x 50 to 370.
  EXPECT_EQ(g_WindowSpans->Row(160).pairs, (std::vector<WindowSpanPair>{{0, 100}, {740, 1598}}));
  // A second drawing of the layer starts again from a free screen: still darkened once
  // over the same background.
  g_BackBuffer->Fill(background_);
  DrawLayer({&a, &b, &c});
  EXPECT_EQ(Screen(200, 200), once);
}

TEST_F(FramedWindowTest, WindowBehindShowsInEveryGapLeftInFront) {
  const std::uint16_t colourA = Colour(255, 0, 0), colourB = Colour(0, 255, 255);
  const std::uint16_t colourD = Colour(0, 0, 255), colourC = Colour(255, 255, 255);
  PaintedWindow a(100, 100, 96, 96, colourA);  // x 100..196
  PaintedWindow b(300, 100, 96, 96, colourB);  // x 300..396
  PaintedWindow d(220, 120, 48, 48, colourD);  // x 220..268, inside the gap
  PaintedWindow c(50, 100, 512, 96, colourC);  // x 50..562, behind all
  DrawLayer({&a, &b, &d, &c});
  EXPECT_EQ(Screen(150, 130), colourA);
  EXPECT_EQ(Screen(350, 130), colourB);
  EXPECT_EQ(Screen(240, 130), colourD);
  EXPECT_EQ(Screen(200, 130), colourC);  // between A and D
  EXPECT_EQ(Screen(280, 130), colourC);  // between D and B
  EXPECT_EQ(Screen(450, 130), colourC);  // right of both
  EXPECT_EQ(Screen(240, 110), colourC);  // above D, in the gap
  EXPECT_EQ(Screen(40, 130), background_);
  EXPECT_EQ(g_WindowSpans->Row(130).pairs, (std::vector<WindowSpanPair>{{0, 100}, {1124, 1598}}));
}

TEST_F(FramedWindowTest, WindowsAreClippedToTheScreen) {
  PaintedWindow left(-40, 100, 96, 96, Key());
  PaintedWindow low(300, 560, 96, 96, Colour(0, 255, 255));
  DrawLayer({&left, &low});
  const std::uint16_t once = Darkened(background_);
  EXPECT_EQ(Screen(0, 120), once);
  EXPECT_EQ(Screen(55, 120), once);
  EXPECT_EQ(Screen(56, 120), background_);
  EXPECT_EQ(Screen(300, 598), Colour(0, 255, 255));
  // The last screen row is never drawn.
  EXPECT_EQ(Screen(300, 599), background_);
  EXPECT_EQ(g_WindowSpans->Row(599).pairs, (std::vector<WindowSpanPair>{{0, 1598}}));
}

TEST_F(FramedWindowTest, WindowOnTheLastRowDrawsNothingNotEvenItsChildren) {
  int draws = 0;
  PaintedWindow window(100, 599, 96, 96, Colour(255, 0, 0));
  window.Children()->Add(new RecordingChild(0, &draws));
  DrawLayer({&window});
  EXPECT_EQ(draws, 0);
  EXPECT_EQ(Screen(120, 599), background_);
  window.SetPosition(100, 598);
  DrawLayer({&window});
  EXPECT_EQ(draws, 1);
  EXPECT_EQ(Screen(120, 598), Colour(255, 0, 0));
  EXPECT_EQ(Screen(120, 599), background_);
  window.SetPosition(100, -96);
  DrawLayer({&window});
  EXPECT_EQ(draws, 1);
}

TEST_F(FramedWindowTest, ShadowHalvesTwoStripsBesideTheWindow) {
  PaintedWindow window(100, 100, 96, 96, Colour(255, 0, 0));
  window.SetShadow(true);
  DrawLayer({&window});
  // The test screen is 565.
  const auto half = static_cast<std::uint16_t>((background_ >> 1) & 0x7BEF);
  EXPECT_EQ(Screen(94, 150), half);   // left strip
  EXPECT_EQ(Screen(150, 200), half);  // bottom strip
  EXPECT_EQ(Screen(94, 104), background_);
  EXPECT_EQ(Screen(190, 200), background_);  // the bottom strip ends 8 before the right edge
  EXPECT_EQ(Screen(150, 150), Colour(255, 0, 0));
}

TEST_F(FramedWindowTest, DragFollowsTheMouseWithinTheScreen) {
  CPoint at{100, 100};
  CFramedWindow window(&at, 96, 96, 16);
  MoveMouse(110, 110);
  SetLeftButton(true);
  EXPECT_EQ(window.HandleEvent(InputEvent(_CKVEVT_MOUSELBDOWN_, 110, 110).get()), 2);
  EXPECT_TRUE(window.IsDragging());
  MoveMouse(150, 130);
  EXPECT_EQ(window.HandleEvent(InputEvent(_CKVEVT_MOUSELBHELD_, 150, 130).get()), 3);
  EXPECT_EQ(window.X(), 140);
  EXPECT_EQ(window.Y(), 120);
  // Against the right and bottom edges one column and one row stay free.
  MoveMouse(900, 900);
  EXPECT_EQ(window.HandleEvent(InputEvent(_CKVEVT_MOUSELBHELD_, 900, 900).get()), 3);
  EXPECT_EQ(window.X(), 800 - 96 - 1);
  EXPECT_EQ(window.Y(), 600 - 96 - 1);
  MoveMouse(-50, -50);
  window.HandleEvent(InputEvent(_CKVEVT_MOUSELBHELD_).get());
  EXPECT_EQ(window.X(), 0);
  EXPECT_EQ(window.Y(), 0);
  // The release inside ends the drag.
  MoveMouse(10, 10);
  SetLeftButton(false);
  EXPECT_EQ(window.HandleEvent(InputEvent(_CKVEVT_MOUSELBUP_, 10, 10).get()), 3);
  EXPECT_FALSE(window.IsDragging());
  MoveMouse(300, 300);
  window.HandleEvent(InputEvent(_CKVEVT_MOUSELBHELD_).get());
  EXPECT_EQ(window.X(), 0);
}

TEST_F(FramedWindowTest, DragEndsWheneverTheButtonIsFoundUp) {
  CPoint at{100, 100};
  CFramedWindow window(&at, 96, 96, 16);
  MoveMouse(110, 110);
  // A press whose button is already up again brings the window forward without a drag.
  EXPECT_EQ(window.HandleEvent(InputEvent(_CKVEVT_MOUSELBDOWN_).get()), 2);
  EXPECT_FALSE(window.IsDragging());
  SetLeftButton(true);
  window.HandleEvent(InputEvent(_CKVEVT_MOUSELBDOWN_).get());
  ASSERT_TRUE(window.IsDragging());
  SetLeftButton(false);
  MoveMouse(500, 500);  // outside: any event ends it
  EXPECT_EQ(window.HandleEvent(InputEvent(_CKVEVT_MOUSEMOVE_).get()), 0);
  EXPECT_FALSE(window.IsDragging());
}

TEST_F(FramedWindowTest, EventAnswers) {
  int draws = 0;
  CPoint at{100, 100};
  CFramedWindow window(&at, 96, 96, 16);
  MoveMouse(196, 196);  // on the border: inside
  EXPECT_EQ(window.HandleEvent(InputEvent(_CKVEVT_MOUSEMOVE_).get()), 3);
  EXPECT_EQ(window.HandleEvent(InputEvent(_CKVEVT_MOUSELBDOUBLECLICK_).get()), 3);
  EXPECT_EQ(window.HandleEvent(InputEvent(_CKVEVT_MOUSERBUP_).get()), 0);
  EXPECT_EQ(window.HandleEvent(InputEvent(_CKVEVT_KEYUP_, 0, 0, 13).get()), 0);
  MoveMouse(197, 150);
  EXPECT_EQ(window.HandleEvent(InputEvent(_CKVEVT_MOUSEMOVE_).get()), 0);
  CKVEventPlain close(_CKVEVT_CLOSEALLWINDOWS_, g_SystemId);
  EXPECT_EQ(window.HandleEvent(&close), 1);
  // A child's answer is the window's.
  window.Children()->Add(new RecordingChild(3, &draws));
  EXPECT_EQ(window.HandleEvent(InputEvent(_CKVEVT_MOUSERBUP_).get()), 3);
  EXPECT_EQ(window.HandleEvent(&close), 1);
}

TEST_F(FramedWindowTest, MessageBoxesPauseOnceOutsideNetworkGames) {
  receivers::Registered().localPlayerIndex = [] { return 2; };
  PauseForMessageBox();
  PauseForMessageBox();
  EXPECT_EQ(QueuedTypes(), std::vector<int>{_CKVEVT_PAUSE_});
  CKVEvent* pause = g_Scheduler.PeekNext();
  ASSERT_NE(pause, nullptr);
  EXPECT_EQ(pause->GetReceiver(), g_SystemId);
  EXPECT_EQ(pause->GetDate(), CDate{});
  EXPECT_FALSE(pause->SendFlag());
  EXPECT_TRUE(pause->HandleLocallyFlag());
  // The boxes' own slot, whatever the player's.
  EXPECT_EQ(ReadField(*pause, CKVEvent_PAUSE::kPlayer), -2);
  UnpauseForMessageBox();
  EXPECT_EQ(QueuedTypes(), std::vector<int>{_CKVEVT_PAUSE_});
  UnpauseForMessageBox();
  EXPECT_EQ(QueuedTypes(), (std::vector<int>{_CKVEVT_PAUSE_, _CKVEVT_UNPAUSE_}));
  EXPECT_EQ(g_OpenMessageBoxes, 0);

  g_Scheduler.Clear();
  widget_services::Registered().networkGame = [] { return true; };
  PauseForMessageBox();
  UnpauseForMessageBox();
  EXPECT_TRUE(QueuedTypes().empty());
}

TEST(WindowSpans, FreePixelsIncludeBothEndsOfAPair) {
  CWindowSpans spans(2, 800);
  spans.Reset();
  EXPECT_TRUE(spans.IsFree(0, 0));
  EXPECT_TRUE(spans.IsFree(799, 0));  // 2 x 799 = 1598, the end of the row's pair
  EXPECT_FALSE(spans.IsFree(800, 0));
  EXPECT_FALSE(spans.IsFree(10, 2));
  spans.Row(1).pairs = {{0, 100}, {300, 400}};
  EXPECT_TRUE(spans.IsFree(50, 1));
  EXPECT_FALSE(spans.IsFree(100, 1));
  EXPECT_TRUE(spans.IsFree(150, 1));
  EXPECT_TRUE(spans.IsFree(200, 1));
  spans.Row(1).pairs.clear();
  EXPECT_FALSE(spans.IsFree(0, 1));
}

}  // namespace
