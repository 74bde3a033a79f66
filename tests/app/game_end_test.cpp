// The program's own loop from the main menu into a game and through its end: the end
// date, the end-of-game dialog, the result screen and back to the main menu.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "app/spine.h"
#include "core/draw_list.h"
#include "core/event.h"
#include "core/event_types.h"
#include "core/game_clock.h"
#include "core/event_payloads.h"
#include "core/object_id.h"
#include "core/text_database.h"
#include "world/country/country.h"
#include "core/game_settings.h"
#include "frontend/front_end_manager.h"
#include "frontend/front_end_screen.h"
#include "frontend/screens/credits.h"
#include "frontend/screens/end_screens.h"
#include "interface/dialogs/end_dialog.h"
#include "interface/windows/event_choice_window.h"
#include "media/graphics.h"
#include "platform/timer.h"
#include "platform/window.h"
#include "widgets/desktop.h"
#include "widgets/image_button.h"
#include "widgets/text_button.h"
#include "world/combat/combat_side.h"
#include "world/session/game_session.h"
#include "world/session/globals.h"
#include "world/units/unit.h"
#include "world/units/unit_sprite.h"

namespace {

LPARAM At(int x, int y) { return static_cast<LPARAM>((y << 16) | (x & 0xFFFF)); }

class GameEndLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::PeriodicTimer::SetManualMode(true);
    platform::ResetMessageQueue();
    g_ShutdownDone = false;
    g_ShutdownRequested = false;
    g_QuitRequested = false;
    ASSERT_TRUE(StartProgram());
    g_AppActive = 1;
  }
  void TearDown() override {
    // The shared settings file stays as it was.
    delete g_GameSettings;
    g_GameSettings = nullptr;
    FinishProgram();
    platform::PeriodicTimer::SetManualMode(false);
  }
  // Passes of the main loop, each after the given timer periods, until the condition holds.
  bool RunUntil(const std::function<bool()>& done, int passes = 400, int periods = 1) {
    for (int i = 0; i < passes; ++i) {
      if (done()) return true;
      if (g_GameClock && periods > 0) g_GameClock->Timer().StepManual(periods);
      if (!MainLoopPass(begun_)) return false;
    }
    return done();
  }
  void Pass(int n = 2) {
    for (int i = 0; i < n; ++i) MainLoopPass(begun_);
  }
  void ClickAt(int x, int y) {
    platform::InjectMessage({WM_MOUSEMOVE, 0, At(x, y), 0});
    Pass();
    platform::InjectMessage({WM_LBUTTONDOWN, 0, At(x, y), 0});
    Pass();
    platform::InjectMessage({WM_LBUTTONUP, 0, At(x, y), 0});
    Pass();
  }
  static int ScreenId() {
    return g_FrontEnd && g_FrontEnd->IsActive() && g_FrontEnd->CurrentScreen()
               ? g_FrontEnd->CurrentScreen()->ScreenId()
               : -1;
  }
  static CEndDialog* EndDialog() {
    if (!g_Desktop) return nullptr;
    for (CElement* window : g_Desktop->WindowLayer()) {
      if (auto* dialog = dynamic_cast<CEndDialog*>(window)) return dialog;
    }
    return nullptr;
  }
  static CEventChoiceWindow* EventChoice() {
    if (!g_Desktop) return nullptr;
    for (CElement* window : g_Desktop->WindowLayer()) {
      if (auto* choice = dynamic_cast<CEventChoiceWindow*>(window)) return choice;
    }
    return nullptr;
  }
  // A scripted event that asks the player holds the clock until it is answered: the first
  // choice is clicked, as a player would.
  void AnswerEventChoice() {
    CEventChoiceWindow* window = EventChoice();
    if (!window || window->Buttons().IsEmpty()) return;
    const auto& button = static_cast<const CImageButton&>(*window->Buttons().First().Item());
    ClickAt(window->X() + button.X() + button.GetWidth() / 2,
            window->Y() + button.Y() + button.GetHeight() / 2);
  }
  // Elements of the draw list that are unit pictures (those of vanishing units).
  static int UnitPicturesDrawn() {
    int count = 0;
    if (g_DrawList) {
      for (const CDrawListEntry& entry : *g_DrawList) {
        if (dynamic_cast<CUnitSprite*>(entry.object)) ++count;
      }
    }
    return count;
  }

  // Single player, the first scenario, the first realm, start; then the start dialog and
  // the first hint go. The screen seeds the game from the clock; the seed is fixed here so
  // that every run plays the same game (this one asks the player a question within the
  // first two months).
  void StartGameFromTheMenu() {
    ASSERT_EQ(ScreenId(), CFrontEndManager::kMainMenu);
    Pass();
    ClickAt(400, 356);
    ASSERT_TRUE(RunUntil([] { return ScreenId() != CFrontEndManager::kMainMenu; }, 20));
    g_FrontEnd->SetSharedSeed(kSeed);
    ClickAt(55, 113);
    ClickAt(278, 65);
    ClickAt(705, 566);
    ASSERT_TRUE(RunUntil([] { return g_GameSession && g_GameSession->started; }, 200));
    ASSERT_NE(g_PlayerCountry, nullptr);
    ClickAt(398, 339);
    ClickAt(350, 245);
  }
  // OK on the result screen; after a victory the credits, left with a click.
  void LeaveTheResultScreen() {
    const bool victory = ScreenId() == CFrontEndManager::kVictory;
    auto* result = dynamic_cast<CEndScreen*>(g_FrontEnd->CurrentScreen());
    ASSERT_NE(result, nullptr);
    const CImageButton& ok = result->OkButton();
    ClickAt(ok.X() + ok.GetWidth() / 2, ok.Y() + ok.GetHeight() / 2);
    if (victory) {
      ASSERT_TRUE(RunUntil([] { return ScreenId() == CFrontEndManager::kCredits; }, 20));
      ClickAt(400, 300);
    }
    ASSERT_TRUE(RunUntil([] { return ScreenId() == CFrontEndManager::kMainMenu; }, 20));
    EXPECT_EQ(g_FrontEnd->StackDepth(), 0);
  }

  static constexpr int kSeed = 1141282117;
  bool begun_ = false;
};

// Closing the window deletes the front end's screen before anything it may use goes (the
// lobby's threads end with it).
class CountedScreen : public CFrontEndScreen {
 public:
  explicit CountedScreen(int& deleted) : CFrontEndScreen(nullptr), deleted_(deleted) {}
  ~CountedScreen() override {
    // Still there when the screen goes.
    if (g_Desktop != nullptr && g_DrawList != nullptr) ++deleted_;
  }

 private:
  int& deleted_;
};

TEST_F(GameEndLoop, ShutdownDeletesTheFrontEndScreenFirst) {
  int deleted = 0;
  g_FrontEnd->SetScreenFactory(10, [&](CFrontEndScreen*) { return std::make_unique<CountedScreen>(deleted); });
  g_FrontEnd->ShowScreen(10);
  ASSERT_NE(g_FrontEnd->CurrentScreen(), nullptr);
  // The shared settings file stays as it was.
  delete g_GameSettings;
  g_GameSettings = nullptr;
  WndProc(WM_DESTROY, 0, 0);
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(g_FrontEnd->CurrentScreen(), nullptr);
  EXPECT_FALSE(g_FrontEnd->IsActive());
  g_FrontEnd->SetScreenFactory(10, [](CFrontEndScreen*) { return std::make_unique<CCreditsScreen>(); });
}

TEST_F(GameEndLoop, FromTheMenuThroughTheEndDateBackToTheMenu) {
  ASSERT_NO_FATAL_FAILURE(StartGameFromTheMenu());
  // The game ends two months after its start, at the fastest speed: the end date moves up
  // and its end event is posted as the start posts it for the file's end date.
  g_Globals.endDate = GetStartDate();
  g_Globals.endDate.AddMonths(2);
  PostLocalEventAt(new CKVEventPlain(_CKVEVT_GAME_END_, g_SystemId), g_Globals.endDate);
  const int speed = g_GameSettings->record.gameSpeed;
  g_GameSettings->record.gameSpeed = 7;
  // Each pass gives the clock 60 periods, ten days at this speed, so the end comes within a
  // dozen passes; a question that holds the clock is answered first.
  bool ended = false;
  for (int pass = 0; pass < 400 && !ended; ++pass) {
    AnswerEventChoice();
    ended = RunUntil([] { return EndDialog() != nullptr; }, 1, 60);
  }
  // The front end saves the settings: they keep the speed they had.
  g_GameSettings->record.gameSpeed = speed;
  ASSERT_TRUE(ended) << "date " << GetCurrentDate().DayCount() << " end " << GetEndDate().DayCount();
  EXPECT_GE(GetCurrentDate().DayCount(), GetEndDate().DayCount());
  CEndDialog* dialog = EndDialog();
  ASSERT_NE(dialog->Button(), nullptr);
  // The button lies inside the dialog.
  const CTextButton& button = *dialog->Button();
  ClickAt(dialog->X() + button.X() + button.GetWidth() / 2, dialog->Y() + button.Y() + button.GetHeight() / 2);
  ASSERT_TRUE(RunUntil([] {
    const int id = ScreenId();
    return id == CFrontEndManager::kVictory || id == CFrontEndManager::kDefeat;
  }, 100));
  EXPECT_EQ(g_GameSession, nullptr);
  // The result text names the outcome.
  auto* result = dynamic_cast<CEndScreen*>(g_FrontEnd->CurrentScreen());
  ASSERT_NE(result, nullptr);
  EXPECT_FALSE(result->ResultText().empty());
  ASSERT_NO_FATAL_FAILURE(LeaveTheResultScreen());
}

// An army lost in battle shows its death in the draw list until the animation has played.
// When the game ends first, the picture goes with the game: nothing of it is drawn on the
// result screen, and nothing is left over.
TEST_F(GameEndLoop, AnArmyLostJustBeforeTheEndVanishesWithTheGame) {
  ASSERT_NO_FATAL_FAILURE(StartGameFromTheMenu());
  CUnit* army = nullptr;
  for (CUnit* unit : g_PlayerCountry->units) {
    if (unit->IsLandUnit() && unit->location != 0 && !army) army = unit;
  }
  ASSERT_NE(army, nullptr);
  ASSERT_EQ(UnitPicturesDrawn(), 0);
  // The losing side sends the army's country its deletion.
  CLandCombatSide losers(false);
  losers.DestroyUnit(army);
  EXPECT_EQ(CUnitSprite::VanishingCount(), 1);
  EXPECT_EQ(UnitPicturesDrawn(), 1);
  // The player gives up at once; the clock gives no period, so the animation has not moved.
  auto* answer = new CKVEvent_Type195(195, g_PlayerCountry->Id());
  answer->Set(CKVEvent_Type195::kValue, 0);
  PostEvent(answer);
  ASSERT_TRUE(RunUntil([] { return ScreenId() == CFrontEndManager::kDefeat; }, 50, 0));
  EXPECT_EQ(g_GameSession, nullptr);
  EXPECT_EQ(CUnitSprite::VanishingCount(), 0);
  EXPECT_EQ(UnitPicturesDrawn(), 0);
  ASSERT_NO_FATAL_FAILURE(LeaveTheResultScreen());
}

TEST_F(GameEndLoop, ASurrenderGoesStraightToTheDefeatScreen) {
  ASSERT_NO_FATAL_FAILURE(StartGameFromTheMenu());
  auto* answer = new CKVEvent_Type195(195, g_PlayerCountry->Id());
  answer->Set(CKVEvent_Type195::kValue, 0);
  PostEvent(answer);
  ASSERT_TRUE(RunUntil([] { return ScreenId() == CFrontEndManager::kDefeat; }, 50));
  EXPECT_EQ(EndDialog(), nullptr);
  auto* result = dynamic_cast<CEndScreen*>(g_FrontEnd->CurrentScreen());
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->ResultText(), std::string(GetText("GAME_SURRENDER")).substr(0, CEndScreen::kMaxResultText));
  ASSERT_NO_FATAL_FAILURE(LeaveTheResultScreen());
}

}  // namespace

namespace {

TEST_F(GameEndLoop, AnnexingTheLastOtherMajorGivesTheVictoryScreen) {
  ASSERT_NO_FATAL_FAILURE(StartGameFromTheMenu());
  std::vector<int> majors;
  for (const CCountry* country : g_Countries) {
    if (country && country != g_PlayerCountry && country->major) majors.push_back(country->GetCountryId());
  }
  ASSERT_FALSE(majors.empty());
  for (int id : majors) g_PlayerCountry->AnnexCountry(id);
  ASSERT_TRUE(RunUntil([] { return ScreenId() == CFrontEndManager::kVictory; }, 50));
  EXPECT_EQ(EndDialog(), nullptr);
  ASSERT_NO_FATAL_FAILURE(LeaveTheResultScreen());
}

}  // namespace
