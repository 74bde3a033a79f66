#include "frontend/front_end_manager.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "frontend/screens/main_menu.h"
#include "media/picture.h"
#include "tests/frontend/front_end_test_support.h"
#include "widgets/image_button.h"
#include "widgets/message_box.h"

namespace frontend_test {
namespace {

class FrontEndManagerTest : public FrontEndTest {
 protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    Record(0, 0, 2);
  }
};

TEST_F(FrontEndManagerTest, ForwardPushesTheScreenLeftAndBackPopsIt) {
  Record(2, 2, 3);
  Record(3, 3, 5);
  EXPECT_FALSE(Manager().IsActive());
  Manager().ShowScreen(0);
  EXPECT_TRUE(Manager().IsActive());
  PassDelay();
  EXPECT_EQ(Send('f'), 3);
  EXPECT_EQ(CurrentId(), 2);
  EXPECT_EQ(Stack(), (std::vector<int>{0}));
  PassDelay();
  Send('f');
  EXPECT_EQ(CurrentId(), 3);
  EXPECT_EQ(Stack(), (std::vector<int>{0, 2}));
  PassDelay();
  EXPECT_EQ(Send('b'), 3);
  EXPECT_EQ(CurrentId(), 2);
  EXPECT_EQ(Stack(), (std::vector<int>{0}));
  PassDelay();
  Send('b');
  EXPECT_EQ(CurrentId(), 0);
  EXPECT_TRUE(Stack().empty());
  // Each screen left was deleted, the one shown is alive.
  EXPECT_EQ(Log().made, (std::vector<int>{0, 2, 3, 2, 0}));
  EXPECT_EQ(Log().deleted, (std::vector<int>{0, 2, 3, 2}));
  // Back with an empty stack gives the main menu again.
  PassDelay();
  Send('b');
  EXPECT_EQ(CurrentId(), 0);
  EXPECT_TRUE(Manager().IsActive());
}

TEST_F(FrontEndManagerTest, StartCopiesThePathEmptiesTheStackAndLeavesTheFrontEnd) {
  Record(0, 0, 1);
  Record(1, 1, CFrontEndManager::kStartGame, "scenarios\\nykoping");
  std::filesystem::remove("config.kv");
  Manager().ShowScreen(0);
  PassDelay();
  Send('f');
  ASSERT_EQ(CurrentId(), 1);
  EXPECT_FALSE(Exists("config.kv"));  // going forward saves nothing
  PassDelay();
  EXPECT_EQ(Send('f'), 3);
  EXPECT_EQ(Manager().StartScenarioPath(), "scenarios\\nykoping");
  EXPECT_TRUE(Stack().empty());
  EXPECT_EQ(Manager().CurrentScreen(), nullptr);
  EXPECT_FALSE(Manager().IsActive());
  EXPECT_FALSE(IsFrontEndActive());  // the global is not this manager
  EXPECT_TRUE(Exists("config.kv"));
  // Without a screen nothing is handled.
  EXPECT_EQ(Send('f'), 0);
}

TEST_F(FrontEndManagerTest, LeavingTheConnectionScreenStoresTheName) {
  for (const char key : {'f', 'b'}) {
    Record(2, 2, 3, "", key == 'f' ? "Ragnvald" : "Ulfhild");
    Record(3, 3, 5);
    g_GameSettings->SetPlayerName("Sigrid");
    std::filesystem::remove("config.kv");
    Manager().ShowScreen(2);
    PassDelay();
    Send(key);
    EXPECT_STREQ(g_GameSettings->record.playerName.data(), key == 'f' ? "Ragnvald" : "Ulfhild");
    EXPECT_TRUE(Exists("config.kv")) << key;
  }
}

TEST_F(FrontEndManagerTest, VictoryGoesToTheCreditsAndThenTheMenu) {
  Record(7, 7, 0);
  Record(10, 10, 0);
  Record(2, 2, 3);
  Manager().ShowScreen(0);
  PassDelay();
  Send('f');  // a stack that the victory screen must empty
  Manager().ShowScreen(7);
  PassDelay();
  Send('f');
  EXPECT_EQ(CurrentId(), 10);
  EXPECT_TRUE(Stack().empty());
  PassDelay();
  Send('b');  // credits end either way into the menu
  EXPECT_EQ(CurrentId(), 0);
  EXPECT_TRUE(Stack().empty());
  // The defeat screen, a recording one, goes to the menu forward; the stack ends empty.
  Record(8, 8, 0);
  Manager().ShowScreen(8);
  PassDelay();
  Send('f');
  EXPECT_EQ(CurrentId(), 0);
  EXPECT_TRUE(Stack().empty());
}

TEST_F(FrontEndManagerTest, AListedIdWithoutAScreenGivesTheMenuAndOtherIdsNothing) {
  Record(2, 2, 3);
  Manager().SetScreenFactory(3, {});
  Manager().ShowScreen(2);
  PassDelay();
  Send('f');  // to 3, which has no screen here
  EXPECT_EQ(CurrentId(), 0);
  EXPECT_TRUE(Stack().empty());
  EXPECT_TRUE(Manager().IsActive());
  const std::size_t made = Log().made.size();
  for (int id : {9, 11, 13, -1, 42}) {
    Manager().ShowScreen(id);
    EXPECT_EQ(CurrentId(), 0) << id;
    EXPECT_TRUE(Manager().IsActive()) << id;
  }
  EXPECT_EQ(Log().made.size(), made);
  // A screen constructor that fails for the lobby: the notice and the menu.
  Manager().SetScreenFactory(12, [](CFrontEndScreen*) { return std::unique_ptr<CFrontEndScreen>(); });
  Manager().ShowScreen(2);
  PassDelay();
  Send('f');
  Manager().ShowScreen(12);
  EXPECT_EQ(CurrentId(), 0);
  EXPECT_TRUE(Stack().empty());
  ASSERT_EQ(g_Desktop->WindowLayer().Count(), 1);
  EXPECT_EQ(g_OpenMessageBoxes, 1);
}

TEST_F(FrontEndManagerTest, TheFirstFiveEventsAfterAChangeAreSwallowed) {
  Record(2, 2, 3);
  Record(3, 3, 5);
  Manager().ShowScreen(2);
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < CFrontEndScreen::kInputDelay; ++i) EXPECT_EQ(Send('f'), 3);
    EXPECT_EQ(Log().eventsSeen, round);
    EXPECT_EQ(CurrentId(), 2 + round);
    Send('f');
    EXPECT_EQ(Log().eventsSeen, round + 1);
  }
}

TEST_F(FrontEndManagerTest, F4WritesAScreenshotAndIsNotPassedOn) {
  Manager().ShowScreen(0);
  PassDelay();
  ASSERT_FALSE(Exists("ScreenSave0.bmp"));
  EXPECT_EQ(Send(CFrontEndManager::kScreenshotKey), 3);
  EXPECT_TRUE(Exists("ScreenSave0.bmp"));
  EXPECT_EQ(Log().eventsSeen, 0);
  // Also during the input delay of a new screen.
  Manager().ShowScreen(0);
  EXPECT_EQ(Send(CFrontEndManager::kScreenshotKey), 3);
  EXPECT_TRUE(Exists("ScreenSave1.bmp"));
  EXPECT_EQ(Manager().CurrentScreen()->InputDelay(), CFrontEndScreen::kInputDelay);
}

TEST_F(FrontEndManagerTest, TheSeedIsTheWrappedProductOfTheTimeWords) {
  EXPECT_EQ(Manager().SharedSeed(), 4711);
  platform::SystemTime t{2026, 12, 0, 27, 20, 15, 42, 317};  // a Sunday
  platform::SetSystemTimeSource([&] { return t; });
  EXPECT_EQ(CFrontEndManager::SeedFromTime(), 0);
  t.dayOfWeek = 3;
  std::uint32_t product = 1;
  for (std::uint32_t w : {2026u, 12u, 3u, 27u, 20u, 15u, 42u, 317u}) product *= w;
  EXPECT_EQ(CFrontEndManager::SeedFromTime(), static_cast<int>(product));
  t = {65535, 65535, 65535, 65535, 65535, 65535, 65535, 65535};
  std::uint32_t wrapped = 1;
  for (int i = 0; i < 8; ++i) wrapped *= 65535u;
  EXPECT_EQ(CFrontEndManager::SeedFromTime(), static_cast<int>(wrapped));
  // Only the single-player and host set-up screens draw a seed.
  Record(1, 1, 11);
  Record(2, 2, 3);
  Record(6, 6, 11);
  Manager().ShowScreen(2);
  EXPECT_EQ(Manager().SharedSeed(), 4711);
  Manager().ShowScreen(1);
  EXPECT_EQ(Manager().SharedSeed(), static_cast<int>(wrapped));
  t.dayOfWeek = 0;
  Manager().ShowScreen(6);
  EXPECT_EQ(Manager().SharedSeed(), 0);
}

TEST_F(FrontEndManagerTest, ASetUpScreenHandedOverHoldsItsParent) {
  CFrontEndScreen* held = nullptr;
  Manager().SetScreenFactory(6, [&](CFrontEndScreen* parent) {
    held = parent;
    return std::make_unique<RecordingScreen>(6, 11);
  });
  Record(12, 4, 6);
  Manager().ShowScreen(12);
  CFrontEndScreen* lobby = Manager().CurrentScreen();
  Manager().ShowScreenWith(6, lobby);
  EXPECT_EQ(held, lobby);
  EXPECT_EQ(CurrentId(), 6);
  EXPECT_TRUE(Log().deleted.empty());  // the lobby lives on with its new owner
  std::unique_ptr<CFrontEndScreen> owned(held);
  Manager().ShowScreenWith(4, nullptr);  // other ids do nothing
  EXPECT_EQ(CurrentId(), 6);
}

// A set-up screen that cannot be made still takes its parent: the parent goes, once, by
// each way of failing. A parent that hands over from its own input is deleted only once that
// input has returned (it still has its own work to finish, as the lobby does after HOST).
TEST_F(FrontEndManagerTest, AFailedHandOverDeletesTheParent) {
  class HandingOver : public RecordingScreen {
   public:
    HandingOver(CFrontEndManager& manager, int target)
        : RecordingScreen(12, 6), manager_(manager), target_(target) {}
    int HandleInput(CKVEvent* event) override {
      if (event->GetType() != _CKVEVT_KEYUP_) return 3;
      manager_.ShowScreenWith(target_, this);
      answer_ = 3;  // this screen is still there
      return answer_;
    }

   private:
    CFrontEndManager& manager_;
    int target_;
    int answer_ = 0;
  };
  const std::vector<std::pair<const char*, CFrontEndManager::ScreenFactory>> failures = {
      {"null", [](CFrontEndScreen*) { return std::unique_ptr<CFrontEndScreen>(); }},
      {"throw", [](CFrontEndScreen*) -> std::unique_ptr<CFrontEndScreen> {
         throw std::runtime_error("no screen");
       }},
      {"missing", nullptr},
  };
  for (const auto& [way, factory] : failures) {
    for (const bool fromInput : {false, true}) {
      SCOPED_TRACE(std::string(way) + (fromInput ? " from its input" : ""));
      Manager().SetScreenFactory(5, factory);
      Manager().SetScreenFactory(12, [&](CFrontEndScreen*) {
        return std::make_unique<HandingOver>(Manager(), 5);
      });
      Manager().ShowScreen(12);
      ASSERT_EQ(CurrentId(), 12);
      Log() = {};
      if (fromInput) {
        EXPECT_EQ(Send('h'), 3);
      } else {
        Manager().ShowScreenWith(5, Manager().CurrentScreen());
      }
      EXPECT_EQ(Log().deleted, (std::vector<int>{12}));
      // Nothing was made: the main menu stands in, never an empty front end.
      EXPECT_EQ(CurrentId(), 0);
      EXPECT_TRUE(Manager().IsActive());
    }
  }
  // A parent that is not the current screen goes as well, and the current one with it as
  // the main menu takes its place.
  Manager().SetScreenFactory(5, failures[0].second);
  Record(2, 2, 3);
  Manager().ShowScreen(2);
  Log() = {};
  Manager().ShowScreenWith(5, new RecordingScreen(12, 6));
  EXPECT_EQ(Log().deleted, (std::vector<int>{12, 2}));
  EXPECT_EQ(CurrentId(), 0);
  EXPECT_EQ(Manager().StackDepth(), 0);
}

// The four frames of a labelled button: white, gold, gold, grey text.
TEST_F(FrontEndManagerTest, LabelledButtonsCarryTheirColoursInEachFrame) {
  const char* file = "GFX\\interface\\frontend\\btn_frontend.bmp";
  CImageButton button(file, 0, -1);
  CPicture plain(file);
  LabelFrontEndButton("FEMAINBTN_SINGLE", button, FindFont("gfx\\fonts\\garamond14bold.bmp"));
  ASSERT_NE(button.Image(), plain.Image());
  const CImageBase& img = *button.Image();
  const int q = img.Width() / 4;
  const std::uint16_t colours[4] = {Colour(255, 255, 255), Colour(246, 237, 153),
                                    Colour(246, 237, 153), Colour(128, 128, 128)};
  for (int frame = 0; frame < 4; ++frame) {
    int own = 0, before = 0;
    for (int y = 0; y < img.Height(); ++y) {
      for (int x = frame * q; x < (frame + 1) * q; ++x) {
        if (widgets_test::Pixel(img, x, y) == colours[frame]) ++own;
        if (widgets_test::Pixel(*plain.Image(), x, y) == colours[frame]) ++before;
      }
    }
    EXPECT_GT(own, before + 20) << frame;
  }
  // The shared picture of the file stays unlabelled.
  CPicture again(file);
  EXPECT_EQ(again.Image(), plain.Image());
}

}  // namespace
}  // namespace frontend_test
