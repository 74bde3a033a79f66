// The human player's country on the generated scenario: made by the factory with its
// buttons, rank messages, the auto-save, the fog of war, the surrender and the game start.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/event.h"
#include "core/event_payloads.h"
#include "core/event_types.h"
#include "core/game_settings.h"
#include "core/receivers.h"
#include "core/scheduler.h"
#include "core/text_database.h"
#include "interface/map_view/view_state.h"
#include "interface/player/map_dots.h"
#include "interface/player/player_country.h"
#include "media/palette.h"
#include "tests/interface/interface_test_support.h"
#include "tests/interface/map_game.h"
#include "widgets/button_window.h"
#include "widgets/widget_services.h"
#include "world/country/country_notices.h"
#include "world/country/relations.h"
#include "world/session/globals.h"
#include "world/units/naval_unit.h"
#include "world/units/unit.h"
#include "world/map/province.h"
#include "world/session/game_listener.h"
#include "world/session/game_session.h"
#include "world/session/scenario_info.h"

namespace {

// Runs the human player's country inside a started game and checks what its events and direct
// calls change in the global state. The fixture starts the game with auto-save setting 1 and then
// hooks the message poster, so each test begins with a fresh country and an empty message list.
// Some effects show as soon as a call returns; others, such as the game result, wait until the
// scheduler dispatches what is due. Tests that set hooks, fog or session flags work on shared
// globals, and teardown resets those that outlast the game.
struct Message {
  int type;
  int country;
  std::string text;
  bool operator==(const Message&) const = default;
};
std::vector<Message> g_Messages;

class PlayerCountryTest : public interface_test::ScreenTest {
 protected:
  // Order matters: the country takes its auto-save countdown from the settings when it is
  // constructed, and it is made while the game starts, so settings and factory registration come
  // before Start. The message hook comes last, after the list is cleared, so messages from the
  // start are not counted.
  void SetUp() override {
    ScreenTest::SetUp();
    StartScreen();
    ASSERT_TRUE(g_TextDatabase.Load(0));
    g_GameSettings = new CGameSettings;
    g_GameSettings->record.autoSave = 1;
    RegisterPlayerCountry();
    ASSERT_TRUE(game_.Start()) << game_.Failure();
    player_ = PlayerCountry();
    ASSERT_NE(player_, nullptr);
    g_Messages.clear();
    CountryNoticesForUpdate().postGameMessage = [](int type, int country, const std::string&,
                                                   const std::string& text) {
      g_Messages.push_back({type, country, text});
    };
  }
  // The game stops while the factory registration and the settings still exist. The hooks and the
  // fog flag are reset here as well, because a test that ends early would otherwise leave them to
  // the next one.
  void TearDown() override {
    CountryNoticesForUpdate().postGameMessage = nullptr;
    receivers::Registered().isServer = nullptr;
    game_.Stop();
    UnregisterPlayerCountry();
    delete g_GameSettings;
    g_GameSettings = nullptr;
    g_FogOff = false;
    ScreenTest::TearDown();
  }
  // Hands the event straight to the country; neither the clock nor the scheduler moves.
  void YearChange() {
    CKVEventPlain year(_CKVEVT_TIMER_YEAR_, player_->Id());
    player_->HandleEvent(&year);
  }

  interface_test::MapGame game_;
  CPlayerCountry* player_ = nullptr;
};

TEST_F(PlayerCountryTest, TheFactoryMakesItWithItsButtons) {
  EXPECT_EQ(g_PlayerCountry, player_);
  EXPECT_EQ(player_->GetCountryId(), game_.Player());
  ASSERT_NE(player_->Buttons().GetButton(CPlayerCountry::kPauseButton), nullptr);
  EXPECT_EQ(player_->Buttons().GetButton(CPlayerCountry::kPauseButton)->Shortcut(), 19);
  EXPECT_EQ(widget_services::PlayerCountryId(), game_.Player());
  EXPECT_EQ(widget_services::PassEventToDialog(interface_test::KeyEvent(5).get()), 0);
  EXPECT_FALSE(widget_services::DialogOpen());
  // The game start centred the view on the capital and showed the provinces.
  const CProvince* capital = player_->GetCapitalProvince();
  ASSERT_NE(capital, nullptr);
  const CMapPoint centre = capital->GetCenter();
  SetViewCenter(centre.x, centre.y);
  // The expected centre is read back from the global, so any adjustment made by SetViewCenter
  // applies to both sides of the comparison. Moving the view to 0, 0 afterwards makes the start
  // event do the work.
  const CPoint expected = g_ViewCenter;
  SetViewCenter(0, 0);
  CKVEventPlain started(_CKVEVT_GAME_STARTED_, player_->Id());
  player_->HandleEvent(&started);
  EXPECT_EQ(g_ViewCenter, expected);
  // The victory-point button shows the country's shield, on the flag palette.
  InterfaceButton* shield = player_->Buttons().GetButton(28);
  ASSERT_NE(shield, nullptr);
  EXPECT_STREQ(shield->GetImageName(), GetShieldButtonFileName(player_->GetCountryId()));
  EXPECT_EQ(shield->FrameCount(), 4);
  EXPECT_EQ(shield->GetPalette(), GetPalette("flag palette.bmp"));
  EXPECT_NE(shield->Image(), nullptr);
  EXPECT_EQ(g_MapLayers, kDefaultMapLayers);
  EXPECT_EQ(g_Provinces[1].redraw, 1);
  EXPECT_TRUE(capital->visible);
  // The zoom buttons follow the zoom.
  EXPECT_TRUE(player_->Buttons().GetButton(2)->IsDisabled());
  EXPECT_FALSE(player_->Buttons().GetButton(3)->IsDisabled());
}

// Type 39 announces a rise and type 40 a fall, and the text number is one more than the hundreds
// of the new value: 205 gives RANK3, 195 gives RANK2 and -95 gives RANK0. Reaching 605 posts
// nothing.
TEST_F(PlayerCountryTest, RankMessagesWhenAHundredIsCrossed) {
  struct Case {
    float last, now;
    std::vector<Message> posted;
  };
  const int self = player_->GetCountryId();
  const Case cases[] = {
      {195, 205, {{39, self, GetText("MESS_RANK3")}}},
      {150, 190, {}},
      {205, 195, {{40, self, GetText("MESS_RANK2")}}},
      {5, -95, {{40, self, GetText("MESS_RANK0")}}},
      {505, 495, {{40, self, GetText("MESS_RANK5")}}},
      {595, 605, {}},
      {80, 390, {}},  // more than a hundred, and the remainder rose
  };
  for (const Case& c : cases) {
    g_Messages.clear();
    player_->announcedVp = c.last;
    player_->vp = c.now;
    player_->OnMonth();
    EXPECT_EQ(g_Messages, c.posted) << c.last << " -> " << c.now;
    // The new value becomes the baseline for the next month even when no message was posted.
    EXPECT_EQ(player_->announcedVp, c.now);
  }
  // If both texts were the same, the cases above could not tell one rank from another.
  EXPECT_NE(GetText("MESS_RANK3"), std::string(GetText("MESS_RANK2")));
}

// Setting 1 starts the countdown at 1, so the first year passes without a save, and from the
// second on each year requests one.
TEST_F(PlayerCountryTest, AutoSaveAtTheSecondYearChangeThenYearly) {
  std::vector<int> saves;
  for (int year = 1; year <= 5; ++year) {
    // Cleared each round, or the request of one year would be counted again in the next.
    g_GameSession->pendingSave = false;
    YearChange();
    if (g_GameSession->pendingSave) saves.push_back(year);
  }
  EXPECT_EQ(saves, (std::vector<int>{2, 3, 4, 5}));
  EXPECT_EQ(g_GameSession->FileName(), CPlayerCountry::kAutoSaveFile);

  // A tutorial and a client save nothing.
  g_GameSession->pendingSave = false;
  g_ScenarioInfo->tutorial = true;
  // Two changes in a row, since a single year without a save could also be the countdown still
  // running.
  YearChange();
  YearChange();
  EXPECT_FALSE(g_GameSession->pendingSave);
  // Switched off again so that the next check depends on the client role alone.
  g_ScenarioInfo->tutorial = false;
  receivers::Registered().isServer = [] { return false; };
  YearChange();
  YearChange();
  EXPECT_FALSE(g_GameSession->pendingSave);
}

// Settings 1 to 4 give 1, 3, 5 and 10; 0 and the unlisted 7 both give -1.
TEST_F(PlayerCountryTest, SettingsGiveTheCountdown) {
  const std::pair<int, int> settings[] = {{0, -1}, {1, 1}, {2, 3}, {3, 5}, {4, 10}, {7, -1}};
  for (const auto& [setting, countdown] : settings) {
    g_GameSettings->record.autoSave = setting;
    // Each round builds a second country beside the fixture's, so the global pointer is emptied
    // first and set back to the fixture's country after the loop, before teardown.
    g_PlayerCountry = nullptr;
    CPlayerCountry other;
    EXPECT_EQ(other.AutoSaveCountdown(), countdown) << setting;
  }
  g_PlayerCountry = player_;
}

// Works out the expected visibility separately from RefreshFog: a province shows when the player
// or an ally owns it, when it borders an own province, or when an own unit stands in it or next to
// it.
TEST_F(PlayerCountryTest, FogShowsOwnNeighboursAlliesAndUnits) {
  player_->RefreshFog();
  const int self = player_->GetCountryId();
  int shown = 0, hidden = 0;
  for (int id = 1; id <= 138; ++id) {
    const CProvince& province = g_Provinces[id];
    bool expected = province.owner == player_ ||
                    (province.owner && player_->IsAlliedWith(province.owner->GetCountryId()));
    for (int slot = 0; slot < province.NeighbourCount() && !expected; ++slot) {
      const CProvince* next = GetProvince(province.NeighbourAt(slot));
      expected = next && next->owner == player_;
    }
    for (const CUnit* unit : player_->units) {
      const CProvince* at = unit->GetLocation();
      if (at == &province || (at && at->IsNeighbour(id))) expected = true;
    }
    EXPECT_EQ(province.visible, expected) << id;
    (province.visible ? shown : hidden) += 1;
  }
  // Both counts must be above zero, or a map wholly shown or wholly hidden could pass the loop
  // without testing the rule.
  EXPECT_GT(shown, 0);
  EXPECT_GT(hidden, 0);
  (void)self;
  g_FogOff = true;
  player_->RefreshFog();
  // Starts at 0, unlike the loop above: with the fog off, record 0 is visible too.
  for (int id = 0; id <= 138; ++id) EXPECT_TRUE(g_Provinces[id].visible) << id;
  // The country's refresh request runs at its next event.
  g_FogOff = false;
  player_->RequestRefresh();
  EXPECT_TRUE(player_->FogRefreshPending());
  CKVEventPlain tick(_CKVEVT_TIMER_TICK_LOOP_, player_->Id());
  player_->HandleEvent(&tick);
  EXPECT_FALSE(player_->FogRefreshPending());
  EXPECT_GT(hidden, 0);
}

// Both answers carry the value 0 and both are taken with 3, but only event 195 surrenders; 196
// leaves the flag alone.
TEST_F(PlayerCountryTest, SurrenderEndsTheGameWithoutAWinner) {
  auto answer = std::make_unique<CKVEvent_Type195>(196, player_->Id());
  answer->Set(CKVEvent_Type195::kValue, 0);
  EXPECT_EQ(player_->HandleEvent(answer.get()), 3);
  EXPECT_FALSE(g_GameSession->surrendered);
  auto first = std::make_unique<CKVEvent_Type195>(195, player_->Id());
  first->Set(CKVEvent_Type195::kValue, 0);
  EXPECT_EQ(player_->HandleEvent(first.get()), 3);
  EXPECT_TRUE(g_GameSession->surrendered);
  // The surrender flag is set at once, while the result of -1, no winner, arrives only with the
  // dispatch.
  g_Scheduler.DispatchDue();
  EXPECT_EQ(g_GameSession->result, -1);
}

TEST_F(PlayerCountryTest, TheGameEndReachesTheResult) {
  int shown = -1;
  widget_services::Registered().showFrontEndScreen = [&shown](int id) { shown = id; };
  // The game listener's end names the winner; the player's country keeps it.
  GetGameListenerHooks().showEndDialog(player_->GetCountryId());
  g_Scheduler.DispatchDue();
  ASSERT_EQ(g_GameSession->result, player_->GetCountryId());
  player_->vp = 321.7f;
  player_->ShowGameResult();
  EXPECT_EQ(shown, 7);
  // Looking for 321 also shows that 321.7 is not rounded up to 322.
  EXPECT_NE(player_->ResultText().find("321"), std::string::npos);
  EXPECT_NE(player_->ResultText().find(GetText("GAME_WON")), std::string::npos);
  // Another winner: the defeat screen; after a surrender its own text.
  g_GameSession->result = -1;
  player_->ShowGameResult();
  EXPECT_EQ(shown, 8);
  EXPECT_NE(player_->ResultText().find(GetText("GAME_LOST")), std::string::npos);
  g_GameSession->surrendered = true;
  player_->ShowGameResult();
  EXPECT_EQ(player_->ResultText(), GetText("GAME_SURRENDER"));
  // The hook holds a reference to the local variable, so it must not outlive this test.
  widget_services::Registered().showFrontEndScreen = nullptr;
}

// The expected lists are built in the order of the player's units, and the vector comparisons
// require the markers in that same order.
TEST_F(PlayerCountryTest, MinimapDotsByMode) {
  CMapDots* dots = player_->GetMapDots();
  ASSERT_NE(dots, nullptr);
  EXPECT_EQ(dots->GetMode(), CMapDots::kBattles);
  EXPECT_TRUE(dots->Markers().IsEmpty());
  std::vector<int> armies, fleets;
  for (const CUnit* unit : player_->units) {
    if (!unit->GetLocation()) continue;
    const int at = unit->GetLocation()->Number();
    // A fleet with cargo counts as an army and as a fleet, so it lands in both lists. The cast is
    // reached only for units that are not land units.
    if (unit->IsLandUnit() || static_cast<const CNavalUnit*>(unit)->HasCargo()) armies.push_back(at);
    if (unit->IsNavalUnit()) fleets.push_back(at);
  }
  auto markers = [&] {
    std::vector<int> ids;
    // The low 16 bits of a marker hold the province number.
    for (int marker : dots->Markers()) ids.push_back(marker & 0xFFFF);
    return ids;
  };
  dots->SetMode(CMapDots::kArmies);
  EXPECT_EQ(markers(), armies);
  dots->SetMode(CMapDots::kFleets);
  EXPECT_EQ(markers(), fleets);
  // Two armies in one province give two markers at one place.
  CUnit* army = nullptr;
  for (CUnit* unit : player_->units) {
    if (unit->IsLandUnit() && unit->GetLocation()) army = unit;
  }
  ASSERT_NE(army, nullptr);
  dots->SetMode(CMapDots::kArmies);
  const auto count = [&](int province) {
    const std::vector<int> ids = markers();
    return std::count(ids.begin(), ids.end(), province);
  };
  EXPECT_EQ(count(army->GetLocation()->Number()),
            std::count(armies.begin(), armies.end(), army->GetLocation()->Number()));

  // Without a war, battle mode draws nothing, whatever the combat flags say.
  dots->SetMode(CMapDots::kBattles);
  player_->relations->UpdateAtWarFlag();
  if (!player_->relations->AtWar()) {
    // Flags a fight in each province, so that only the missing war can keep the dots away.
    for (int id = 1; id <= 138; ++id) g_Provinces[id].fighting[player_->GetCountryId()] = 1;
    g_BackBuffer->Fill(0);
    dots->Draw(0);
    int ink = 0;
    for (int y = 380; y < 600; ++y)
      for (int x = 620; x < 800; ++x) ink += interface_test::Pixel(*g_BackBuffer, x, y) != 0;
    EXPECT_EQ(ink, 0);
    for (int id = 1; id <= 138; ++id) g_Provinces[id].fighting[player_->GetCountryId()] = 0;
  }
}

// The first press, on day 0, sets the reset for day 10. The second, on day 5, does not postpone
// it: day 9 still shows fleets and day 10 returns to battles.
TEST_F(PlayerCountryTest, LocatePressesResetTheDotsTenDaysOn) {
  CMapDots* dots = player_->GetMapDots();
  CDate day = GetCurrentDate();
  dots->SetMode(CMapDots::kArmies);
  dots->ScheduleReset();
  // The clock moves before the dispatch, because what is due depends on the current date.
  auto advance = [&](int days) {
    day.AddDays(days);
    g_GameClock->SetDate(day);
    g_Scheduler.DispatchDue();
  };
  advance(5);
  dots->SetMode(CMapDots::kFleets);
  dots->ScheduleReset();
  advance(4);
  EXPECT_EQ(dots->GetMode(), CMapDots::kFleets);
  advance(1);  // ten days after the first press
  EXPECT_EQ(dots->GetMode(), CMapDots::kBattles);
}

}  // namespace

namespace {

// An info window that tells when it goes.
class WatchedWindow : public CButtonWindow {
 public:
  WatchedWindow(bool registered, bool* gone) : CButtonWindow(registered, 0), gone_(gone) {}
  ~WatchedWindow() override { *gone_ = true; }

 private:
  // Belongs to the test and must outlive the window, whose destructor writes to it.
  bool* gone_;
};

// Registration happens in the window's constructor, and from then on the country deletes the
// window when another replaces it, a unit is selected or the country goes. The unregistered window
// stays the test's own to delete.
TEST_F(PlayerCountryTest, ARegisteredWindowReplacesTheInfoWindow) {
  bool firstGone = false, secondGone = false, freeGone = false;
  auto* first = new WatchedWindow(true, &firstGone);
  EXPECT_EQ(player_->InfoWindow(), first);
  // A window made without the register flag is no info window and replaces none.
  auto* free = new WatchedWindow(false, &freeGone);
  EXPECT_EQ(player_->InfoWindow(), first);
  auto* second = new WatchedWindow(true, &secondGone);
  EXPECT_TRUE(firstGone);
  EXPECT_EQ(player_->InfoWindow(), second);
  // A window that goes by itself is forgotten.
  delete second;
  EXPECT_EQ(player_->InfoWindow(), nullptr);
  delete free;
  EXPECT_TRUE(freeGone);

  // Selecting a unit ends the info window.
  CUnit* unit = nullptr;
  // Keeps the first unit of the list.
  for (CUnit* own : player_->units) unit = unit ? unit : own;
  ASSERT_NE(unit, nullptr);
  bool thirdGone = false;
  new WatchedWindow(true, &thirdGone);
  player_->SelectUnit(unit);
  EXPECT_TRUE(thirdGone);
  EXPECT_EQ(player_->InfoWindow(), nullptr);

  // The one still open goes with the country.
  bool lastGone = false;
  new WatchedWindow(true, &lastGone);
  // Teardown calls Stop again, so it has to bear a second call. The player pointer must not be
  // used after this.
  game_.Stop();
  EXPECT_TRUE(lastGone);
}

}  // namespace
