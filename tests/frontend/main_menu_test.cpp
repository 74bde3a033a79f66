/*
 * Drives the main menu through the front end's screen manager and checks what it resets, where its
 * buttons stand, which screen a key or click leads to and what it paints. Every test shows screen
 * 0, and the tests that send input call PassDelay before the first event. Results are read from
 * the return value of HandleEvent, the current screen, the screen stack and the window message
 * queue. The queue does not belong to the fixture, so it is emptied before and after each test.
 */
#include "frontend/screens/main_menu.h"

#include <gtest/gtest.h>

#include "platform/window.h"
#include "tests/frontend/front_end_test_support.h"
#include "widgets/image_button.h"
#include "world/session/scenario_info.h"

namespace frontend_test {
namespace {

class MainMenuTest : public FrontEndTest {
 protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    platform::ResetMessageQueue();
  }
  void TearDown() override {
    platform::ResetMessageQueue();
    FrontEndTest::TearDown();
  }
  CMainMenuScreen* Menu() { return dynamic_cast<CMainMenuScreen*>(Manager().CurrentScreen()); }
  // Empties the queue while reading it, so a second call returns just what was posted since the
  // first; the Escape test relies on this.
  static std::vector<std::uint32_t> Messages() {
    std::vector<std::uint32_t> messages;
    platform::Message m;
    while (platform::PeekMessagePending()) {
      if (platform::GetMessage(m)) messages.push_back(m.message);
    }
    return messages;
  }
};

TEST_F(MainMenuTest, TheMenuResetsTheVictoryConditionAndThePlayerTable) {
  // Both values differ from the expected 0 and -1, so a missing reset shows.
  g_VictoryCondition = 2;
  g_Session->players[0].country = 7;
  Manager().ShowScreen(0);
  ASSERT_NE(Menu(), nullptr);
  EXPECT_EQ(g_VictoryCondition, 0);
  EXPECT_EQ(g_Session->players[0].country, -1);
  EXPECT_EQ(g_Session->players[0].name, "Sigrid");
  // The four buttons stand centred on x 400, 40 pixels apart.
  for (int i = 0; i < 4; ++i) {
    const CImageButton* button = Menu()->Button(i);
    EXPECT_EQ(button->X() + button->GetWidth() / 2, 400) << i;
    EXPECT_EQ(button->Y(), 340 + 40 * i) << i;
  }
}

TEST_F(MainMenuTest, ShortcutsAndClicksChooseTheNextScreen) {
  struct Case {
    int key;
    int next;
  };
  for (const Case c : {Case{'s', 1}, Case{'m', 2}, Case{'c', 10}}) {
    Record(c.next, c.next, 0);
    Manager().ShowScreen(0);
    PassDelay();
    EXPECT_EQ(Manager().HandleEvent(TypedEvent(c.key).get()), 3) << c.key;
    EXPECT_EQ(CurrentId(), c.next) << c.key;
    EXPECT_EQ(Stack(), (std::vector<int>{0})) << c.key;
  }
  // A mouse press on a button already leaves the menu.
  Manager().ShowScreen(0);
  PassDelay();
  const CImageButton* single = Menu()->Button(0);
  const int x = single->X() + single->GetWidth() / 2, y = single->Y() + single->GetHeight() / 2;
  MoveMouse(x, y);
  EXPECT_EQ(Manager().HandleEvent(InputEvent(_CKVEVT_MOUSELBDOWN_, x, y).get()), 3);
  EXPECT_EQ(CurrentId(), 1);
}

TEST_F(MainMenuTest, AScreenNotYetBuiltGivesTheMenuAgain) {
  // An empty factory leaves screen 2, which 'm' asks for, without a builder; the key still returns
  // 3, but the menu is current again and no 0 is left on the stack.
  Manager().SetScreenFactory(2, {});
  Manager().ShowScreen(0);
  PassDelay();
  EXPECT_EQ(Manager().HandleEvent(TypedEvent('m').get()), 3);  // no connection screen yet
  ASSERT_NE(Menu(), nullptr);
  EXPECT_TRUE(Stack().empty());
  EXPECT_TRUE(Manager().IsActive());
}

TEST_F(MainMenuTest, EscapePostsTheWindowDestroy) {
  Manager().ShowScreen(0);
  PassDelay();
  EXPECT_EQ(Manager().HandleEvent(KeyEvent(14).get()), 3);
  EXPECT_EQ(Messages(), (std::vector<std::uint32_t>{WM_DESTROY}));
  ASSERT_NE(Menu(), nullptr);  // the menu stays until the program ends
  // Other keys do nothing.
  EXPECT_EQ(Manager().HandleEvent(TypedEvent('q').get()), 0);
  EXPECT_TRUE(Messages().empty());
}

TEST_F(MainMenuTest, DrawsTheBackgroundButtonsShadowsAndVersion) {
  Manager().ShowScreen(0);
  g_BackBuffer->Fill(0);
  Manager().Draw(0);
  // The version text in white at the top left.
  int white = 0;
  for (int y = 0; y < 14; ++y)
    for (int x = 0; x < 120; ++x) white += Screen(x, y) == Colour(255, 255, 255);
  EXPECT_GT(white, 20);
  // Left of each button, its shadow darkens the background; the button itself is drawn.
  const CImageButton* exit = Menu()->Button(3);
  CSurface background(CMainMenuScreen::kBackground, kStorageMemory, false);
  // 4 pixels in from the left edge and just below the button, so a pixel that differs from the
  // background there comes from the shadow: for a button at (300, 460) of height 30 it is (304,
  // 492).
  const int sx = exit->X() + 4, sy = exit->Y() + exit->GetHeight() + 2;
  EXPECT_NE(Screen(sx, sy), widgets_test::Pixel(background, sx, sy));
  EXPECT_EQ(Screen(exit->X() - 20, exit->Y()),
            widgets_test::Pixel(background, exit->X() - 20, exit->Y()));
}

}  // namespace
}  // namespace frontend_test
