/*
 * Drives the in-game console by feeding it key events directly and reading back its input line,
 * history and recall position. A typed line ends with code 13, which runs it as a command; output
 * lands in the same history that holds the commands, newest entry first. Cheat commands change
 * global switches, so the tests check those as well as the printed answer, and the fixture puts
 * them back afterwards. The last test draws the panel and compares pixels.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/event_payloads.h"
#include "core/event_types.h"
#include "core/input.h"
#include "interface/player/console.h"
#include "interface/player/player_country.h"
#include "tests/interface/desktop_game.h"
#include "tests/interface/interface_test_support.h"
#include "world/country/country.h"
#include "world/country/country_notices.h"
#include "world/session/game_mode.h"

namespace {

using interface_test::KeyEvent;

// Each test gets its own console, already opened by the toggle event. It is not reached through
// the desktop, so events must be handed to it by these helpers.
class Console : public interface_test::DesktopGameTest {
 protected:
  void SetUp() override {
    DesktopGameTest::SetUp();
    console_ = std::make_unique<CConsole>();
    CKVEventPlain toggle(_CKVEVT_TOGGLE_CONSOLE_, g_SystemId);
    console_->HandleEvent(&toggle);
  }
  // The cheat switches, the fog flag and the mode hooks are global and outlive the console. Left
  // set, they would change the start of the next test.
  void TearDown() override {
    console_.reset();
    SetConsoleSwitchesOff();
    g_FogOff = false;
    game::SetModeHooks({});
    DesktopGameTest::TearDown();
  }
  // A character as the input layer posts it.
  int Type(int code) {
    // The result is 3 when the open console takes the key and 0 when it is closed.
    CKVEvent_TypedKey key(_CKVEVT_KEYUP_, g_SystemId);
    key.Set(CKVEvent_MOUSEMOVE::kKey, code);
    return console_->HandleEvent(&key);
  }
  void TypeLine(const std::string& text) {
    // The cast keeps characters above 127 from turning into negative codes.
    for (char c : text) Type(static_cast<unsigned char>(c));
    Type(13);
  }
  // The output lines of the last command (newest first), without the "\n" closing it.
  std::string LastOutput() const {
    // Entry 0 is the closing "\n", so the last printed text is entry 1. With fewer than two
    // entries there is no output to return.
    return console_->HistoryCount() > 1 ? console_->HistoryEntry(1).text : "";
  }
  // Control keys: 1 recalls an older command, 2 a newer one.
  int Key(int code) { return console_->HandleEvent(KeyEvent(code).get()); }
  std::unique_ptr<CConsole> console_;
};

TEST_F(Console, OpensOnTheToggleAndTakesOnlyItsCharacters) {
  EXPECT_TRUE(console_->IsOpen());
  EXPECT_EQ(console_->ShownHeight(), 300);
  EXPECT_EQ(Type('a'), 3);
  // None of these five codes may reach the input line; the five in the next loop must.
  for (int code : {int{'!'}, int{':'}, int{'~'}, 200, 9}) Type(code);
  for (int code : {'(', '/', ' ', '7', 'Z'}) Type(code);
  EXPECT_EQ(console_->Input(), "a(/ 7Z");
  Type(8);
  EXPECT_EQ(console_->Input(), "a(/ 7");
  // Five characters are already there, so 125 would result; the input stops at 100.
  for (int i = 0; i < 120; ++i) Type('x');
  EXPECT_EQ(console_->Input().size(), 100u);
  // Closed, it takes nothing and hides.
  CKVEventPlain toggle(_CKVEVT_TOGGLE_CONSOLE_, g_SystemId);
  console_->HandleEvent(&toggle);
  EXPECT_EQ(Type('b'), 0);
  EXPECT_EQ(console_->ShownHeight(), 0);
}

TEST_F(Console, TheHistoryKeepsTwoHundredLinesAndRecallFollowsIt) {
  // Up with no commands does nothing.
  Key(1);
  EXPECT_EQ(console_->RecallPosition(), 0);
  EXPECT_EQ(console_->Input(), "");
  TypeLine("purnez");
  TypeLine("jolb");
  EXPECT_EQ(LastOutput(), "%070May the m\xF6gel be with you.\n");
  // Position 1 is the newest command and 2 the one before it. The keys below move it 1, 2, 2, 1,
  // 1, stopping at either end.
  Key(1);
  EXPECT_EQ(console_->Input(), "jolb");
  Key(1);
  EXPECT_EQ(console_->Input(), "purnez");
  Key(1);  // no older command
  EXPECT_EQ(console_->Input(), "purnez");
  Key(2);
  EXPECT_EQ(console_->Input(), "jolb");
  Key(2);  // stops at the newest
  EXPECT_EQ(console_->Input(), "jolb");
  EXPECT_EQ(console_->RecallPosition(), 1);
  // 200 printed lines push both commands out; the recall range goes with them.
  for (int i = 0; i < 200; ++i) console_->Print("line %d\n", i);
  EXPECT_EQ(console_->HistoryCount(), 200);
  EXPECT_EQ(console_->CommandCount(), 0);
  EXPECT_EQ(console_->HistoryEntry(0).text, "line 199\n");
  EXPECT_EQ(console_->HistoryEntry(199).text, "line 0\n");
  console_->Print("one more\n");
  EXPECT_EQ(console_->HistoryEntry(199).text, "line 1\n");
  // The recall position was left at 1 while the command count fell to 0. Another Up must not leave
  // it pointing past the commands that remain.
  Key(1);
  EXPECT_LE(console_->RecallPosition(), console_->CommandCount());
}

TEST_F(Console, CheatsWorkOutsideNetworkGamesOnly) {
  // The fog flips and the player's country is asked to refresh it.
  TypeLine("QuaxelBront");
  EXPECT_TRUE(g_FogOff);
  EXPECT_TRUE(player_->FogRefreshPending());
  EXPECT_EQ(LastOutput(), "[CHEAT ON] The fog of war is now gone!\n");
  TypeLine("quaxelbront");
  EXPECT_FALSE(g_FogOff);
  EXPECT_EQ(LastOutput(), "[CHEAT OFF] A misty fog of war suddenly appears!\n");
  // The switches reach the world's notices.
  TypeLine("flenzo");
  TypeLine("yeck");
  TypeLine("tramol");
  EXPECT_TRUE(ConsoleRebelsDefeated());
  EXPECT_TRUE(ConsoleEventsOff());
  EXPECT_TRUE(NoWarFlag());
  // A longer word is no command.
  TypeLine("flenzox");
  EXPECT_EQ(LastOutput(), "%007?unknown %006command %005error\n");
  TypeLine("");
  EXPECT_EQ(console_->HistoryEntry(0).text, "\n");

  // In a network game the cheats are unknown words; the easter eggs still answer.
  game::ModeHooks network;
  // Cheats ask the mode hooks when the word is entered, so the console already open changes its
  // answers at once.
  network.isMultiplayer = [] { return true; };
  game::SetModeHooks(network);
  // The info command and an annexation code are refused along with the fog cheat, with the same
  // answer as a mistyped word.
  for (const char* word : {"quaxelbront", "toddlewacky", "info", "zorpwindle"}) {
    TypeLine(word);
    EXPECT_EQ(LastOutput(), "%007?unknown %006command %005error\n") << word;
  }
  EXPECT_FALSE(g_FogOff);
  TypeLine("jolb");
  EXPECT_EQ(LastOutput(), "%070May the m\xF6gel be with you.\n");
}

TEST_F(Console, InfoAndTheAnnexationCodes) {
  TypeLine("info");
  EXPECT_EQ(LastOutput(), "\n%007Usage :  %077info cid\n");
  TypeLine("info XYZZY");
  EXPECT_EQ(LastOutput(), "%007Unknown country!\n");
  CCountry* own = player_;
  TypeLine("info " + own->tag);
  // Entries count back from the newest, so the name, printed before the treasury, has the higher
  // index.
  EXPECT_EQ(console_->HistoryEntry(3).text, std::string("%777Country: ") + own->GetName() + "\n");
  // The amount is cut to a whole number: 12.9 would be expected as 12.
  EXPECT_EQ(console_->HistoryEntry(2).text,
            "%777Treasury: " + std::to_string(static_cast<int>(own->treasury)) + " ducats\n");

  // Every code refuses the player's own country.
  const struct {
    const char* word;
    int country;
  } codes[] = {{"zorpwindle", 2}, {"gribnastel", 3}, {"wumpfarlot", 1},
               {"drosnapt", 5},   {"plinkvortesh", 4}, {"brumfesh", 6}};
  const int ownId = own->GetCountryId();
  for (const auto& code : codes) {
    // Both values are read before either is written. Should the two ids be the same country, the
    // later write makes it the local player's and both saved values agree, so restoring works in
    // either order.
    const int saved = g_ControlTypes[static_cast<std::size_t>(ownId)];
    const int savedOther = g_ControlTypes[static_cast<std::size_t>(code.country)];
    // The code's country is made the local player's for the test.
    g_ControlTypes[static_cast<std::size_t>(ownId)] = kControlComputer;
    g_ControlTypes[static_cast<std::size_t>(code.country)] = kControlLocalPlayer;
    TypeLine(code.word);
    EXPECT_EQ(LastOutput(), "[CHEAT] No way! That would be suicide!\n") << code.word;
    // The refusal must come before anything is done to the country, which therefore still exists.
    EXPECT_NE(GetCountry(code.country), nullptr) << code.word;
    g_ControlTypes[static_cast<std::size_t>(code.country)] = savedOther;
    g_ControlTypes[static_cast<std::size_t>(ownId)] = saved;
  }
}

TEST_F(Console, DrawsItsPanelAndCaret) {
  TypeLine("jolb");
  for (int i = 0; i < 30; ++i) console_->Print("A line printed by the game, number %d\n", i);
  for (char c : std::string("info ")) Type(c);
  for (int frame = 0; frame < 3; ++frame) console_->Draw(0);  // the caret's "off" frames
  // Painted after the three warm-up frames, so the panel is laid once over a plain colour and its
  // darkening can be compared.
  g_BackBuffer->Fill(CGraphics::MakeColour(90, 120, 160));
  // This point lies to the right of the panel but within its height of 300, so it must keep the
  // fill colour after the draw.
  const std::uint16_t outside = interface_test::Pixel(*g_BackBuffer, 500, 100);
  console_->Draw(0);  // the fourth frame shows the caret
  EXPECT_NE(interface_test::Pixel(*g_BackBuffer, 390, 10), outside);  // darkened
  EXPECT_EQ(interface_test::Pixel(*g_BackBuffer, 500, 100), outside);
  ASSERT_TRUE(interface_test::WriteBackBuffer("console.bmp"));
}

}  // namespace
