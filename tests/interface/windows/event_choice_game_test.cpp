// The event-choice window in a running game on the generated scenario: a dated event of
// the player's country comes due, its window shows the effect texts on its buttons, and
// the chosen action is applied.
#include <gtest/gtest.h>

#include <string>

#include "core/event.h"
#include "core/game_clock.h"
#include "core/scheduler.h"
#include "interface/windows/event_choice_window.h"
#include "tests/interface/desktop_game.h"
#include "widgets/scroll_list.h"
#include "world/country/country.h"
#include "world/events/event_database.h"
#include "world/events/game_event.h"

namespace {

class EventChoiceGame : public interface_test::DesktopGameTest {
 protected:
  void BeforeStart() override {
    UseManualClock();
    RegisterEventChoiceWindow();
  }
  void TearDown() override {
    UnregisterEventChoiceWindow();
    DesktopGameTest::TearDown();
  }
  // The first dated event still to come that is started for the player's country.
  CGameEvent* NextDatedEvent() const {
    CEventDatabase* database = GetEventDatabase();
    if (database == nullptr) return nullptr;
    CGameEvent* next = nullptr;
    for (CGameEvent* event : database->Events()) {
      if (event->random || !(Today() < event->date)) continue;
      const bool ours = event->fileCountryId == player_->GetCountryId() ||
                        (event->fileCountryId == 0 && player_->major);
      if (ours && (next == nullptr || event->date < next->date)) next = event;
    }
    return next;
  }
  static CEventChoiceWindow* ChoiceWindow() {
    for (CElement* element : g_Desktop->WindowLayer())
      if (auto* window = dynamic_cast<CEventChoiceWindow*>(element)) return window;
    return nullptr;
  }
};

TEST_F(EventChoiceGame, ADatedEventShowsItsChoiceAndTheChosenActionIsApplied) {
  CGameEvent* event = NextDatedEvent();
  ASSERT_NE(event, nullptr);
  // The first action that changes the honour: what it adds is seen in the victory points.
  int chosen = -1;
  float honour = 0.0f;
  for (int action = 0; action < kEventActionCount && chosen < 0; ++action) {
    for (CEventCommand* command : event->Action(action)) {
      if (command->type == kCommandHonor) {
        chosen = action;
        honour += static_cast<float>(command->value);
      }
    }
  }
  ASSERT_GE(chosen, 0) << "event " << event->EventId();
  ASSERT_EQ(ChoiceWindow(), nullptr);
  // The day before nothing shows; on the day the window does and the clock holds.
  CDate eve = event->date;
  eve.AddDays(-1);
  g_GameClock->SetDate(eve);
  g_Scheduler.DispatchDue();
  EXPECT_EQ(ChoiceWindow(), nullptr);
  g_GameClock->SetDate(event->date);
  g_Scheduler.DispatchDue();
  CEventChoiceWindow* window = ChoiceWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->Event(), event);
  EXPECT_TRUE(g_GameClock->ClockHold());
  // The description is word-wrapped into its section, not cut to one line.
  EXPECT_GT(window->Section(1)->Count(), 1) << event->Description();
  for (int action = 0; action < kEventActionCount; ++action) {
    if (event->Action(action).IsEmpty()) continue;
    EXPECT_EQ(std::string(window->GetButtonRollover(action)), EventActionText(*event, action));
    EXPECT_NE(std::string(window->GetButtonRollover(action)), "") << action;
  }
  DrawFrame();
  ASSERT_TRUE(interface_test::WriteBackBuffer("event_choice_game.bmp"));

  const float before = player_->AddVictoryPoints(0.0f);
  CImageButton* button = nullptr;
  for (CElement* element : window->Buttons()) {
    auto* b = static_cast<CImageButton*>(element);
    if (b->Id() == chosen) button = b;
  }
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(ClickButton(*window, *button), 1);
  g_Desktop->WindowLayer().Remove(window);
  delete window;
  g_Scheduler.DispatchDue();
  EXPECT_FLOAT_EQ(player_->AddVictoryPoints(0.0f), before + honour);
  EXPECT_FALSE(g_GameClock->ClockHold());
}

}  // namespace
