// The event-choice window on the generated scenario: the effect texts of the commands, one
// button per action that has commands, the clock held in single player, and the choice
// posted as the selection event.
#include <gtest/gtest.h>

#include <string>

#include "core/draw_list.h"
#include "core/event.h"
#include "core/event_payloads.h"
#include "core/event_types.h"
#include "core/game_clock.h"
#include "core/game_settings.h"
#include "core/scheduler.h"
#include "core/text_database.h"
#include "interface/player/player_country.h"
#include "interface/windows/event_choice_window.h"
#include "world/session/game_mode.h"
#include "tests/interface/interface_test_support.h"
#include "tests/interface/map_game.h"
#include "tests/widgets/window_test_support.h"
#include "widgets/desktop.h"
#include "widgets/text_button.h"
#include "widgets/framed_window.h"
#include "widgets/window_spans.h"
#include "world/country/tags.h"
#include "world/events/game_event.h"
#include "world/map/province.h"

namespace {

class EventChoiceTest : public interface_test::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    StartScreen();
    ASSERT_TRUE(g_TextDatabase.Load(0));
    g_GameSettings = new CGameSettings;
    widgets_test::LoadWindowParts();
    LoadButtonSkins();
    RegisterPlayerCountry();
    ASSERT_TRUE(game_.Start()) << game_.Failure();
    event_.SetEventId(1);
    event_.SetCountry(game_.Player());
    event_.style = 2;
  }
  void TearDown() override {
    game_.Stop();
    UnregisterPlayerCountry();
    FreeButtonSkins();
    widgets_test::FreeWindowParts();
    delete g_GameSettings;
    g_GameSettings = nullptr;
    ScreenTest::TearDown();
  }
  void Add(int action, int type, int value, int which) {
    auto* command = new CEventCommand;
    command->type = type;
    command->value = value;
    command->which = which;
    const_cast<CList<CEventCommand*>&>(event_.Action(action)).Append(command);
  }
  // The text of a command standing alone in action D (whose targets it resolves).
  std::string Text(int type, int value, int which) {
    auto& last = const_cast<CList<CEventCommand*>&>(event_.Action(3));
    for (CEventCommand* command : last) delete command;
    last.RemoveAll();
    Add(3, type, value, which);
    return EventCommandText(event_, 3, 0, **last.begin());
  }

  interface_test::MapGame game_;
  CGameEvent event_;
};

TEST_F(EventChoiceTest, EveryCommandTypeHasItsEffectText) {
  struct Row {
    int type, value, which;
    const char* key;
    const char* name;  // a name the text carries, or null
  };
  const Row rows[] = {
      {0, 1, 6, "EE_LEVEL", "EWB_FORT"},         {1, 40, 0, "EE_SILVER", nullptr},
      {2, 5, 0, "EE_HONOR", nullptr},            {3, 2, 3, "EE_LOYALTY", "EWB_PEASANT"},
      {4, 20, 2, "EE_RELATION", nullptr},        {6, 1, 4, "EE_TROOPALLOW", "EWB_CROSSBOW"},
      {6, 0, 0, "EE_TROOPDISALLOW", "EWB_SPEAR"}, {7, 3, 1, "EE_TROOPGRAIN", "EWB_SWORD"},
      {8, 3, 2, "EE_TROOPPRICE", "EWB_HORSE"},   {9, 100, 3, "EE_NEWTROOP", "EWB_KNIGHT"},
      {11, 3, 0, "EE_TROOPDURA", "EWB_SPEAR"},   {12, 1, 2, "EE_SHIPALLOW", "EWB_KRAVELL"},
      {12, 0, 1, "EE_SHIPDISALLOW", "EWB_KOGG"}, {13, 2, 0, "EE_NEWTROOP", "EWB_LEDUNG"},
      {14, 3, 1, "EE_SHIPPRICE", "EWB_KOGG"},    {15, 3, 5, "EE_TRADE", nullptr},
      {16, 3, 5, "EE_GRAIN", nullptr},           {17, 3, 5, "EE_TAX", nullptr},
      {20, 30, 5, "EE_BLOCK", nullptr},
  };
  for (const Row& row : rows) {
    const std::string text = Text(row.type, row.value, row.which);
    EXPECT_FALSE(text.empty()) << row.key;
    EXPECT_EQ(text.find('%'), std::string::npos) << row.key << ": " << text;
    if (row.name) {
      EXPECT_NE(text.find(GetText(row.name)), std::string::npos) << row.key << ": " << text;
    }
    if (row.type >= 15) {
      EXPECT_NE(text.find(GetProvince(5)->GetName()), std::string::npos) << text;
    }
    if (row.type == 4) { EXPECT_NE(text.find(GetCountryName(2)), std::string::npos) << text; }
  }
  // The sign: "+" above 0, nothing at 0, a negative value its own minus.
  EXPECT_NE(Text(1, 40, 0).find("+40"), std::string::npos);
  EXPECT_EQ(Text(1, 0, 0).find('+'), std::string::npos);
  EXPECT_NE(Text(1, 0, 0).find('0'), std::string::npos);
  EXPECT_NE(Text(1, -7, 0).find("-7"), std::string::npos);
  EXPECT_EQ(Text(1, -7, 0).find("+"), std::string::npos);
  // Types 5, 10, 18, 19 add nothing; so does an index outside its table.
  for (int type : {5, 10, 18, 19}) EXPECT_EQ(Text(type, 3, 1), "") << type;
  EXPECT_EQ(Text(0, 1, 8), "");
  EXPECT_EQ(Text(0, 1, -1), "");
  EXPECT_EQ(Text(3, 1, 4), "");
  EXPECT_EQ(Text(6, 1, 5), "");
  EXPECT_EQ(Text(12, 1, 3), "");
  EXPECT_EQ(Text(4, 1, 0), "");
  EXPECT_EQ(Text(4, 1, 66), "");
  EXPECT_EQ(Text(15, 1, 139), "");
  EXPECT_EQ(Text(20, 1, 0), "");
  // An action's text is its commands' texts one after another.
  Add(0, 1, 40, 0);
  Add(0, 5, 1, 0);
  Add(0, 2, -5, 0);
  EXPECT_EQ(EventActionText(event_, 0), Text(1, 40, 0) + Text(2, -5, 0));
  EXPECT_EQ(EventActionText(event_, 1), "");
  EXPECT_EQ(EventActionText(event_, 2), "");
}

TEST_F(EventChoiceTest, OneButtonPerActionTheClockHeldAndTheChoicePosted) {
  Add(0, 1, 40, 0);
  g_GameClock->SetClockHold(false);
  auto* window = new CEventChoiceWindow(&event_);
  EXPECT_TRUE(g_GameClock->ClockHold());
  window->Rebuild();
  ASSERT_EQ(window->Buttons().Count(), 1);
  EXPECT_EQ(window->Width(), CEventChoiceWindow::kWidth);
  EXPECT_EQ(window->Height() % 16, 0);
  EXPECT_EQ(std::string(window->GetButtonRollover(0)), EventActionText(event_, 0));
  EXPECT_STREQ(window->GetButtonRollover(7), "");
  // A frame with the window, for a person to look at.
  g_BackBuffer->Fill(0);
  g_DrawList->DrawAll();
  if (g_Desktop) g_Desktop->Draw(0);
  window->SetPosition(208, 100);
  window->Draw(0);
  EXPECT_TRUE(interface_test::WriteBackBuffer("event_choice.bmp"));

  // The choice goes out as the selection event with the event, the country and the action.
  CCountry* player = g_Countries[game_.Player()];
  const float treasury = player->treasury;
  EXPECT_EQ(window->OnButton(5), 0);
  EXPECT_EQ(window->OnButton(0), 1);
  g_Scheduler.DispatchDue();
  EXPECT_FLOAT_EQ(player->treasury, treasury + 40.0f);
  delete window;
  EXPECT_FALSE(g_GameClock->ClockHold());

  // In a network game the clock runs on.
  game::ModeHooks hooks;
  hooks.isMultiplayer = [] { return true; };
  game::SetModeHooks(hooks);
  auto* networked = new CEventChoiceWindow(&event_);
  EXPECT_FALSE(g_GameClock->ClockHold());
  delete networked;
  game::SetModeHooks({});
}

}  // namespace
