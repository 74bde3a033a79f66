// The single-player set-up screen, the country choice and the country information.
#include "frontend/screens/single_player.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "frontend/setup/country_choice.h"
#include "frontend/setup/country_info.h"
#include "frontend/setup/file_list.h"
#include "frontend/setup/options_box.h"
#include "media/font.h"
#include "tests/frontend/front_end_test_support.h"
#include "widgets/image_button.h"
#include "widgets/option_row.h"
#include "widgets/radio_group.h"
#include "widgets/scroll_list.h"
#include "world/country/country.h"
#include "world/country/tags.h"
#include "world/session/game_session.h"
#include "world/session/save_game.h"
#include "world/session/save_services.h"
#include "world/session/scenario_info.h"
#include "world/session/world_start.h"

namespace frontend_test {
namespace {

namespace fs = std::filesystem;

// Drives the set-up screen through real input events in a front end with recorded sounds and a
// readable screen buffer, then checks the screen, the shared settings, the control types and the
// session. Each test opens the screen by number or from the menu, clicks rows, shields and
// buttons, and looks the current screen up again once it may have changed. Tests that load or save
// a game start the world first, and teardown frees the game session before stopping that world.
// Shields are addressed by index, countries by id, and the two must not be mixed.
class SinglePlayerTest : public SetupScreenTest {
 protected:
  void TearDown() override {
    delete g_GameSession;
    g_GameSession = nullptr;
    if (worldStarted_) StopWorld();
    SetupScreenTest::TearDown();
  }
  // The assertion leaves this helper before the flag is set when the start fails, so teardown then
  // does not stop a world that never started.
  void StartTheWorld() {
    ASSERT_TRUE(StartWorld());
    worldStarted_ = true;
    // The facade's name for saved games (the world's start-up leaves it alone or resets it).
    SaveServices().playerNameByCountry = [](int id) {
      // A null name becomes an empty text, because building a std::string from a null pointer is
      // undefined.
      const char* name = g_Network->GetPlayerNameByCountry(id);
      return std::string(name ? name : "");
    };
  }
  // Gives null when no screen is shown or the current one is of another class, so tests assert it
  // before the first use.
  CSinglePlayerScreen* SetUpScreen() { return dynamic_cast<CSinglePlayerScreen*>(Manager().CurrentScreen()); }
  // Needs the set-up screen to be current and a scenario chosen, since both pointers are followed
  // unchecked.
  int ClickShield(int index) { return ClickShieldOf(*SetUpScreen()->Choice(), index); }
  void OpenSetUp() {
    Manager().ShowScreen(1);
    ASSERT_NE(SetUpScreen(), nullptr);
    PassDelay();
  }
  static int LocalPlayers() {
    int n = 0;
    // The comparison adds 1 for a match and 0 otherwise.
    for (int type : g_ControlTypes) n += type == kControlLocalPlayer;
    return n;
  }

  // Tells teardown whether there is a world to stop; many tests here never start one.
  bool worldStarted_ = false;
};

TEST_F(SinglePlayerTest, FromTheMenuToAPreparedGame) {
  StartTheWorld();
  Manager().ShowScreen(0);
  PassDelay();
  EXPECT_EQ(Manager().HandleEvent(TypedEvent('s').get()), 3);
  ASSERT_NE(SetUpScreen(), nullptr);
  // The menu, screen 0, stays on the stack beneath the set-up screen, ready for the way back.
  EXPECT_EQ(Stack(), (std::vector<int>{0}));
  PassDelay();
  COptionRow* row = RowLabelled(*SetUpScreen()->ScenarioList(), "test");
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(ClickRow(*row), 3);
  ASSERT_NE(SetUpScreen()->Choice(), nullptr);
  EXPECT_EQ(SetUpScreen()->Choice()->Path(), "scenarios\\test");
  ASSERT_GE(SetUpScreen()->Choice()->ShieldCount(), 1);
  // Either condition is enough here: START is off, or no country has been picked yet.
  EXPECT_TRUE(SetUpScreen()->GetButton(CSinglePlayerScreen::kStart)->IsDisabled() ||
              SetUpScreen()->SelectedCountry() < 0);
  EXPECT_EQ(ClickShield(0), 3);
  // The screen answers with the shield's index, 0 for the first one, while the choice's method of
  // the same name answers with the country id.
  EXPECT_EQ(SetUpScreen()->SelectedCountry(), 0);
  ASSERT_NE(SetUpScreen()->InfoPanel(), nullptr);
  EXPECT_NE(std::find(Played().begin(), Played().end(), CSinglePlayerScreen::kChooseSound), Played().end());
  // The id is taken before START is clicked, because that click removes the screen and
  // SetUpScreen() would then give null.
  const int country = SetUpScreen()->Choice()->SelectedCountry();
  EXPECT_EQ(ClickButton(*SetUpScreen()->GetButton(CSinglePlayerScreen::kStart)), 3);
  EXPECT_EQ(Manager().CurrentScreen(), nullptr);
  EXPECT_FALSE(Manager().IsActive());
  // The path has no extension; the session below gets it with .kvg appended.
  EXPECT_EQ(Manager().StartScenarioPath(), "scenarios\\test");
  EXPECT_EQ(Manager().SharedSeed(), CFrontEndManager::SeedFromTime());
  EXPECT_EQ(LocalPlayers(), 1);
  EXPECT_EQ(g_ControlTypes[static_cast<std::size_t>(country)], kControlLocalPlayer);
  EXPECT_EQ(g_Session->players[0].country, country);
  // As the main loop starts it.
  g_GameSession = new CGameSession(Manager().StartScenarioPath() + ".kvg", Manager().SharedSeed());
  EXPECT_TRUE(g_GameSession->Prepared()) << g_GameSession->FailureReport();
}

TEST_F(SinglePlayerTest, StartWaitsForACountryAndTheClosedOptionsBox) {
  OpenSetUp();
  // The reference is used only while this screen exists; the last click on BACK ends that.
  CImageButton& start = *SetUpScreen()->GetButton(CSinglePlayerScreen::kStart);
  ASSERT_NE(SetUpScreen()->Choice(), nullptr);  // the first scenario is chosen at once
  EXPECT_EQ(SetUpScreen()->StartScenarioPath(), "scenarios\\nykoping");
  EXPECT_TRUE(start.IsDisabled());
  // Clicking the disabled button must leave the screen open.
  ClickButton(start);
  EXPECT_NE(Manager().CurrentScreen(), nullptr);
  // The selected shield clicked again: no country, START off again.
  ClickShield(1);
  EXPECT_EQ(SetUpScreen()->SelectedCountry(), 1);
  // START is expected to be on only after a further event, here a mouse move away from the
  // shields; after a deselecting click it is expected to be off at once.
  Manager().HandleEvent(InputEvent(_CKVEVT_MOUSEMOVE_, 5, 5).get());
  EXPECT_FALSE(start.IsDisabled());
  ClickShield(1);
  EXPECT_EQ(SetUpScreen()->SelectedCountry(), -1);
  EXPECT_EQ(SetUpScreen()->Choice()->SelectedIndex(), -1);
  EXPECT_EQ(SetUpScreen()->InfoPanel(), nullptr);
  EXPECT_TRUE(start.IsDisabled());
  // With the options box open START stays off, with a country chosen too.
  ClickShield(2);
  ClickButton(*SetUpScreen()->GetButton(CSinglePlayerScreen::kOptions));
  ASSERT_TRUE(SetUpScreen()->OptionsOpen());
  Manager().HandleEvent(InputEvent(_CKVEVT_MOUSEMOVE_, 5, 5).get());
  EXPECT_TRUE(start.IsDisabled());
  EXPECT_TRUE(SetUpScreen()->GetButton(CSinglePlayerScreen::kBack)->IsDisabled());
  // Back closes the box; BACK leads to the menu.
  ClickButton(*SetUpScreen()->GetButton(CSinglePlayerScreen::kOptionsBack));
  EXPECT_FALSE(SetUpScreen()->OptionsOpen());
  Manager().HandleEvent(InputEvent(_CKVEVT_MOUSEMOVE_, 5, 5).get());
  EXPECT_FALSE(start.IsDisabled());
  ClickButton(*SetUpScreen()->GetButton(CSinglePlayerScreen::kBack));
  EXPECT_EQ(CurrentId(), 0);
}

TEST_F(SinglePlayerTest, AnEmptyScenariosFolderShowsNoScenario) {
  for (const fs::directory_entry& e : fs::directory_iterator("scenarios"))
    if (e.is_symlink()) fs::remove(e.path());
  // Files changed directly on the disk are followed by this call, so that later lookups do not
  // rely on remembered names.
  platform::ForgetPathCache();
  OpenSetUp();
  EXPECT_EQ(SetUpScreen()->ScenarioList()->RowCount(), 0);
  EXPECT_EQ(SetUpScreen()->Choice(), nullptr);
  EXPECT_TRUE(SetUpScreen()->GetButton(CSinglePlayerScreen::kStart)->IsDisabled());
  // A cleared buffer ensures that the white pixels counted below come from this one draw.
  g_BackBuffer->Fill(0);
  Manager().Draw(0);
  int white = 0;
  // The band is 230 by 20 pixels, 4600 in all; more than 30 white ones are taken as text, without
  // depending on exact glyph shapes.
  for (int y = 226; y < 246; ++y)
    for (int x = 380; x < 610; ++x) white += Screen(x, y) == Colour(255, 255, 255);
  EXPECT_GT(white, 30);
}

TEST_F(SinglePlayerTest, ASavedGameNamingThePlayerChoosesItsCountry) {
  StartTheWorld();
  // A game of the test scenario led by its second nation, saved by the game itself.
  ReplaceScenarioInfo();
  {
    // Two shields are required because index 1 is used below. The probe is gone before the session
    // is built, and the nation order is read from g_ScenarioInfo after it.
    CCountryChoice probe("scenarios\\test");
    ASSERT_GE(probe.ShieldCount(), 2);
  }
  const int country = g_ScenarioInfo->nationOrder[1];
  ClearControlTypes();
  g_ControlTypes[static_cast<std::size_t>(country)] = kControlLocalPlayer;
  // Speed 5 goes into the save and is set back to 1 afterwards, so finding 5 at the end shows that
  // it came from the file.
  g_GameSettings->record.gameSpeed = 5;
  g_GameSession = new CGameSession("scenarios\\test.kvg", 7);
  ASSERT_TRUE(g_GameSession->Prepared()) << g_GameSession->FailureReport();
  ASSERT_EQ(SaveGameToFile("scenarios\\save games\\mine.kvg"), 0);
  delete g_GameSession;
  g_GameSession = nullptr;
  {
    // Checks that the save really holds a player name line, without which the selection tested
    // below would have nothing to go by.
    std::ifstream in("scenarios/save games/mine.kvg");
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    ASSERT_NE(text.find("playername"), std::string::npos);
  }
  g_GameSettings->record.gameSpeed = 1;
  // Cleared so that the local player left from making the save cannot be what selects the country.
  ClearControlTypes();
  platform::ForgetPathCache();
  OpenSetUp();
  COptionRow* row = RowLabelled(*SetUpScreen()->SavedGameList(), "mine");
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(ClickRow(*row), 3);
  EXPECT_EQ(SetUpScreen()->StartScenarioPath(), "scenarios\\save games\\mine");
  CCountryChoice& choice = *SetUpScreen()->Choice();
  EXPECT_EQ(choice.SelectedCountry(), country);
  EXPECT_EQ(SetUpScreen()->SelectedCountry(), 1);
  ASSERT_NE(SetUpScreen()->InfoPanel(), nullptr);
  // Only the saved player's shield stays unlocked: index 1 is free, while 0 and any from 2 up are
  // locked.
  for (int i = 0; i < choice.ShieldCount(); ++i) EXPECT_EQ(choice.Shield(i)->locked, i != 1) << i;
  // The saved speed is copied as it stands.
  EXPECT_EQ(g_GameSettings->record.gameSpeed, 5);
  // The player line is reported in the message list.
  EXPECT_GT(SetUpScreen()->Messages()->Count(), 0);
}

TEST_F(SinglePlayerTest, AcceptedOptionsAreReportedOneLineEach) {
  OpenSetUp();
  // The speed row is never touched, yet accepting stores 2, the value of its first row. That makes
  // the third message, beside difficulty and fog.
  g_GameSettings->record.gameSpeed = 1;
  ClickButton(*SetUpScreen()->GetButton(CSinglePlayerScreen::kOptions));
  ASSERT_TRUE(SetUpScreen()->OptionsOpen());
  COptionsBox& box = *SetUpScreen()->OptionsBox();
  box.Row(0)->Group().Select(0);  // difficulty, from 2
  box.Row(3)->Group().Select(0);  // fog off, from 1
  // Game speed row 0 is speed 2, from 1.
  const int before = SetUpScreen()->Messages()->Count();
  ClickButton(*SetUpScreen()->GetButton(CSinglePlayerScreen::kAccept));
  EXPECT_FALSE(SetUpScreen()->OptionsOpen());
  EXPECT_EQ(g_GameSettings->record.gameSpeed, 2);
  // Counted as a difference, since the list may already hold messages from opening the screen.
  EXPECT_EQ(SetUpScreen()->Messages()->Count() - before, 3);
  // Every speed has its key; other values show as numbers.
  for (int s = 0; s <= 7; ++s)
    EXPECT_STREQ(COptionsBox::ValueKey(2, s), ("FEOPT_GAMESPEED" + std::to_string(s)).c_str());
  // Speeds 0 to 7 have keys, so 8 is the first value past the end and gives null.
  EXPECT_EQ(COptionsBox::ValueKey(2, 8), nullptr);
  EXPECT_EQ(COptionsBox::ValueKey(3, 2), nullptr);
  // The number in a difficulty key is not the value itself: value 0 has the key ending in 5.
  EXPECT_STREQ(COptionsBox::ValueKey(0, 0), "FE_DIFFI5");
}

// A two-player session: the other player's shield is taken and shows the lag; START tells the
// others the country once it changed.
TEST_F(SinglePlayerTest, ShieldsHeldByAnotherPlayerAreTakenAndShowTheirLag) {
  OpenSetUp();
  CCountryChoice& choice = *SetUpScreen()->Choice();
  ASSERT_GE(choice.ShieldCount(), 2);
  g_Session->open = true;
  g_Session->networked = true;
  g_Session->host = true;
  g_Session->playerCount = 2;
  // The guest holds the country of shield 0 with a lag of 150, against the 10 set further down.
  g_Session->players[1] = {502, 0, "Guest", 0, choice.Shield(0)->CountryId(), true, false, true, 150};
  ClickShield(0);
  EXPECT_TRUE(choice.Shield(0)->IsDisabled());
  EXPECT_EQ(choice.SelectedIndex(), -1);
  g_BackBuffer->Fill(0);
  choice.Draw(0);
  CShieldButton& held = *choice.Shield(0);
  int red = 0;
  // The band covers 16 rows, from 14 above the shield's top to 1 below it, and reaches 10 pixels
  // past each side.
  for (int y = held.Y() - 14; y < held.Y() + 2; ++y)
    for (int x = held.X() - 10; x < held.X() + held.GetWidth() + 10; ++x)
      red += Screen(x, y) == Colour(255, 0, 0);
  EXPECT_GT(red, 10);  // "Lagging"
  // Little lag shows dots instead of the word.
  g_Session->players[1].lag = 10;
  // Without clearing, the red word from the previous draw would still be counted.
  g_BackBuffer->Fill(0);
  choice.Draw(0);
  red = 0;
  for (int y = held.Y() - 14; y < held.Y() + 2; ++y)
    for (int x = held.X() - 10; x < held.X() + held.GetWidth() + 10; ++x)
      red += Screen(x, y) == Colour(255, 0, 0);
  EXPECT_EQ(red, 0);
  // The player leaves the country: the shield can be chosen again.
  g_Session->players[1].country = -1;
  // One click must both free the shield and select it.
  ClickShield(0);
  EXPECT_FALSE(choice.Shield(0)->IsDisabled());
  EXPECT_EQ(choice.SelectedIndex(), 0);
  Manager().HandleEvent(InputEvent(_CKVEVT_MOUSEMOVE_, 5, 5).get());
  // The counter and the country id are copied first, because START destroys the screen and with it
  // the choice and its shields.
  const int sent = g_Session->playerInfoSent;
  const int country = choice.Shield(0)->CountryId();
  ClickButton(*SetUpScreen()->GetButton(CSinglePlayerScreen::kStart));  // the screen goes
  EXPECT_EQ(g_Session->OwnPlayer()->country, country);
  EXPECT_EQ(g_Session->playerInfoSent, sent + 1);
}

// Ratings are clamped to 1 through 5: -4 and 0 give 1, 3 stays 3, and 7 gives 5.
TEST(CountryInfo, RatingsShowOneToFiveDots) {
  EXPECT_EQ(CCountryInfoPanel::ShownRating(0), 1);
  EXPECT_EQ(CCountryInfoPanel::ShownRating(-4), 1);
  EXPECT_EQ(CCountryInfoPanel::ShownRating(3), 3);
  EXPECT_EQ(CCountryInfoPanel::ShownRating(7), 5);
}

TEST_F(SinglePlayerTest, CountryInfoRatingsAndPagesAndAPicture) {
  // The text key is the prefix followed by the clamped rating, so 0 reads FE_STAT1 and 7 reads
  // FE_STAT5.
  EXPECT_EQ(CCountryInfoPanel::RatingText("FE_STAT", 0), GetText("FE_STAT1"));
  EXPECT_EQ(CCountryInfoPanel::RatingText("FE_STAT", 7), GetText("FE_STAT5"));
  OpenSetUp();
  ClickShield(0);
  ASSERT_NE(SetUpScreen()->InfoPanel(), nullptr);
  EXPECT_FALSE(SetUpScreen()->InfoPanel()->ShowsStrategy());
  Manager().Draw(0);
  // Screenshots are numbered from 0 in the order taken; another one before or between these two
  // would shift the file names copied below.
  CGraphics::SaveScreenshot();
  ClickButton(*SetUpScreen()->GetButton(CSinglePlayerScreen::kStrategy));
  EXPECT_TRUE(SetUpScreen()->InfoPanel()->ShowsStrategy());
  // While the strategy page shows, its button is parked at a negative x, off the screen.
  EXPECT_LT(SetUpScreen()->GetButton(CSinglePlayerScreen::kStrategy)->X(), 0);
  Manager().Draw(0);
  CGraphics::SaveScreenshot();
  ClickButton(*SetUpScreen()->GetButton(CSinglePlayerScreen::kInfoBack));
  EXPECT_FALSE(SetUpScreen()->InfoPanel()->ShowsStrategy());
  // The working folder's gfx is a symbolic link, and the parent of its target is the data folder
  // that keeps the pictures. The call throws if gfx is not a link.
  const fs::path data = fs::read_symlink("gfx").parent_path();
  fs::copy_file("ScreenSave0.bmp", data / "single_player.bmp", fs::copy_options::overwrite_existing);
  fs::copy_file("ScreenSave1.bmp", data / "single_player_strategy.bmp", fs::copy_options::overwrite_existing);
}

TEST_F(SinglePlayerTest, TheGeneratedNationsNamesFitUnderTheirShields) {
  // Each name is drawn centred under its shield in one line: two neighbours' names keep
  // a gap between them.
  OpenSetUp();
  Manager().Draw(0);  // the fonts are read when first drawn
  CFont* font = FindFont(CShieldButton::kNameFont);
  ASSERT_NE(font, nullptr);
  for (const char* scenario : {"scenarios\\nykoping", "scenarios\\test"}) {
    CCountryChoice choice(scenario);
    ASSERT_GE(choice.ShieldCount(), 2) << scenario;
    // Stops one short of the last shield, as each step compares a shield with its right neighbour.
    for (int i = 0; i + 1 < choice.ShieldCount(); ++i) {
      const CShieldButton& left = *choice.Shield(i);
      const CShieldButton& right = *choice.Shield(i + 1);
      const int leftWidth = font->GetTextWidth(GetCountryName(left.CountryId()));
      const int rightWidth = font->GetTextWidth(GetCountryName(right.CountryId()));
      // Each centred name reaches half its width towards the other. Names 60 and 50 wide need 55
      // pixels plus the gap of 4, so the shields must start at least 59 apart.
      EXPECT_LE((leftWidth + rightWidth) / 2 + 4, right.X() - left.X())
          << scenario << ": " << GetCountryName(left.CountryId()) << " and "
          << GetCountryName(right.CountryId());
    }
  }
}

TEST_F(SinglePlayerTest, AFileThatDoesNotOpenGivesAnEmptyChoice) {
  CCountryChoice choice("scenarios\\missing");
  EXPECT_EQ(choice.ShieldCount(), 0);
  EXPECT_EQ(choice.SelectedIndex(), -1);
  EXPECT_EQ(choice.HandleEvent(InputEvent(_CKVEVT_MOUSELBUP_, 300, 50).get()), 0);
  // Nothing is checked afterwards; drawing with no shields just has to return.
  choice.Draw(0);
}

}  // namespace
}  // namespace frontend_test
