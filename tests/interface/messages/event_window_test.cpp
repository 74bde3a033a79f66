#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interface/map_view/view_state.h"
#include "interface/messages/event_window.h"
#include "interface/messages/message_types.h"
#include "media/image.h"
#include "tests/interface/interface_test_support.h"
#include "tests/interface/messages/message_screen.h"
#include "widgets/image_button.h"
#include "widgets/text_button.h"

namespace {

using interface_test::KeyEvent;
using interface_test::Pixel;
using interface_test::SetPixel;

class EventWindow : public interface_test::MessageScreenTest {
 protected:
  // A body of exactly n wrapped lines: short words each ending its own line.
  static std::string Body(int lines) {
    std::string body;
    for (int i = 0; i < lines; ++i) body += "Line " + std::to_string(i + 1) + "\n";
    return body;
  }
  // The topmost row in the header's band holding a pixel of the header's colour.
  static int HeaderTop(const CEventWindow& window) {
    const std::uint16_t gold = CGraphics::MakeColour(246, 237, 153);
    for (int y = 10; y < 50; ++y)
      for (int x = 100; x < 260; ++x)
        if (Pixel(*window.Image(), x, y) == gold) return y;
    return -1;
  }
  // Whether drawing the window changed the image where the next-page button lies.
  static bool DrawTouchesNextButton(CEventWindow& window) {
    std::vector<std::uint16_t> before;
    for (int y = 229; y < 249; ++y)
      for (int x = 204; x < 228; ++x) before.push_back(Pixel(*window.Image(), x, y));
    window.Draw(0);
    std::size_t i = 0;
    for (int y = 229; y < 249; ++y)
      for (int x = 204; x < 228; ++x)
        if (Pixel(*window.Image(), x, y) != before[i++]) return true;
    return false;
  }
};

TEST_F(EventWindow, TenLinesAreOnePageAndTheScrollStaysActive) {
  auto* window = new CEventWindow("A header", "The introduction.", Body(10), 0);
  EXPECT_EQ(window->BodyLines().size(), 10u);
  EXPECT_EQ(window->LastPage(), 0);
  EXPECT_TRUE(window->ScrollClosed());
  EXPECT_EQ(Click(window, &window->ScrollButton()), 3);
  EXPECT_FALSE(window->ScrollClosed());
  // No page buttons after the scroll opened.
  EXPECT_FALSE(DrawTouchesNextButton(*window));
  // The scroll button still answers and draws the page again.
  SetPixel(*window->Image(), 180, 150, 0x1234);
  EXPECT_EQ(Click(window, &window->ScrollButton()), 3);
  EXPECT_NE(Pixel(*window->Image(), 180, 150), 0x1234);
  delete window;

  // Eleven lines make two pages with their buttons.
  window = new CEventWindow("A header", "The introduction.", Body(11), 0);
  EXPECT_EQ(window->LastPage(), 1);
  Click(window, &window->ScrollButton());
  EXPECT_TRUE(DrawTouchesNextButton(*window));
  delete window;
}

TEST_F(EventWindow, PagesStopAtBothEndsAndRedraw) {
  auto* window = new CEventWindow("A header", "Intro", Body(25), 0);
  ASSERT_EQ(window->LastPage(), 2);
  Click(window, &window->ScrollButton());
  window->Draw(0);
  // Previous on page 0: the same page, drawn again.
  SetPixel(*window->Image(), 180, 150, 0x1234);
  EXPECT_EQ(Click(window, &window->PreviousButton()), 3);
  EXPECT_EQ(window->Page(), 0);
  EXPECT_NE(Pixel(*window->Image(), 180, 150), 0x1234);
  for (int expected : {1, 2, 2}) {
    SetPixel(*window->Image(), 180, 150, 0x1234);
    EXPECT_EQ(Click(window, &window->NextButton()), 3);
    EXPECT_EQ(window->Page(), expected);
    EXPECT_NE(Pixel(*window->Image(), 180, 150), 0x1234);
  }
  EXPECT_EQ(Click(window, &window->PreviousButton()), 3);
  EXPECT_EQ(window->Page(), 1);
  delete window;
}

TEST_F(EventWindow, HeaderRisesWhenTheScrollOpens) {
  auto* window = new CEventWindow("The Plague", "Intro", Body(3), 0);
  const int closed = HeaderTop(*window);
  ASSERT_GE(closed, 0);
  Click(window, &window->ScrollButton());
  EXPECT_EQ(HeaderTop(*window), closed - 2);
  delete window;
}

TEST_F(EventWindow, CloseAndGoto) {
  // Without a location there is no Goto and Close is centred.
  auto* window = new CEventWindow("A header", "Intro", Body(3), 0);
  EXPECT_EQ(window->GotoButton(), nullptr);
  CTextButton& close = window->CloseButton();
  EXPECT_NEAR(close.X() - window->X() + close.GetWidth() / 2, 180, 1);
  EXPECT_EQ(Click(window, &close), 1);
  delete window;

  // With one, Goto centres the map and the window stays; Enter closes.
  window = new CEventWindow("A header", "Intro", Body(3), 12);
  ASSERT_NE(window->GotoButton(), nullptr);
  EXPECT_EQ(window->GotoButton()->X() - window->X() + window->GotoButton()->GetWidth(), 170);
  EXPECT_EQ(window->CloseButton().X() - window->X(), 190);
  SetViewCenter(100, 100);
  EXPECT_EQ(Click(window, window->GotoButton()), 3);
  const CPoint after = g_ViewCenter;
  const CPoint target = GetProvinceCenter(12);
  SetViewCenter(target.x, target.y);
  EXPECT_EQ(after.x, g_ViewCenter.x);
  EXPECT_EQ(after.y, g_ViewCenter.y);
  EXPECT_EQ(window->HandleEvent(KeyEvent(13).get()), 1);
  delete window;
}

// An event type opens the window in the window layer even while the type is switched off;
// the picture of a two-page event with its scroll open is kept.
TEST_F(EventWindow, PostEventMessageOpensItWhateverTheSettings) {
  g_MessageTypeFlags[0].shown = 0;
  const int before = Windows();
  PostEventMessage(0, 1, "A Storm at Sea", "Ships are lost off the coast of the realm.",
                   "The storm came in the night and the sea rose over the harbours.\n" + Body(14),
                   7);
  ASSERT_EQ(Windows(), before + 1);
  auto* window = dynamic_cast<CEventWindow*>(g_LastFramedWindow);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->Location(), 7);
  g_BackBuffer->Fill(CGraphics::MakeColour(40, 90, 140));
  ResetWindowSpans();
  window->Draw(0);
  ASSERT_TRUE(interface_test::WriteBackBuffer("event_window_closed.bmp"));
  Click(window, &window->ScrollButton());
  ResetWindowSpans();
  window->Draw(0);
  ASSERT_TRUE(interface_test::WriteBackBuffer("event_window.bmp"));
  CloseAllWindows();
  EXPECT_EQ(Windows(), before);
}

}  // namespace
