#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/net_event.h"
#include "interface/dialogs/player_drop_dialog.h"
#include "media/font.h"
#include "platform/paths.h"
#include "tests/interface/network_game.h"
#include "widgets/scroll_list.h"
#include "widgets/text_button.h"
#include "world/session/game_session.h"
#include "world/session/globals.h"

namespace {

using interface_test::InputEvent;

class PlayerDropDialogTest : public interface_test::NetworkGameTest {
 protected:
  void SetUp() override {
    NetworkGameTest::SetUp();
    if (HasFatalFailure()) return;
    g_GameClock->StartCounting();
    FrameStep();  // the lag count starts here
  }
  void TearDown() override {
    if (!saved_.empty()) std::remove(platform::ResolveDataPath(saved_).c_str());
    NetworkGameTest::TearDown();
    EXPECT_EQ(g_PlayerDropDialog, nullptr);
  }

  // The frame's ping and lag step, as GameFrame runs it.
  static void FrameStep() { UpdatePlayerDropDialog(g_Network->AddLag(g_GameClock->RawPeriods())); }
  // Periods pass in frames of 10; every player but the silent one pings every 100.
  void Run(int periods, int silent) {
    for (int t = 0; t < periods; t += 10) {
      Advance(10);
      if ((g_GameClock->RawPeriods() % 100) == 0)
        for (int i = 1; i < g_Session->PlayerCount(); ++i)
          if (i != silent && i != g_Session->OwnIndex()) Ping(i);
      FrameStep();
    }
  }
  // An event for the window layer, as the desktop passes it on.
  static void Tick(int periods) {
    CKVEvent_TICK_ANIMATIONS tick(_CKVEVT_TICK_ANIMATIONS_, g_SystemId);
    tick.Set(CKVEvent_TICK_ANIMATIONS::kPeriods, periods);
    g_Desktop->WindowLayer().HandleEvent(&tick);
  }
  static int ClickOn(CTextButton& button) {
    CPlayerDropDialog& dialog = *g_PlayerDropDialog;
    const int x = dialog.X() + button.X() + button.GetWidth() / 2;
    const int y = dialog.Y() + button.Y() + button.GetHeight() / 2;
    MoveMouse(x, y);
    g_Desktop->WindowLayer().HandleEvent(InputEvent(_CKVEVT_MOUSELBDOWN_, x, y).get());
    return g_Desktop->WindowLayer().HandleEvent(InputEvent(_CKVEVT_MOUSELBUP_, x, y).get());
  }
  static bool InWindowLayer(const CElement* window) {
    for (CElement* element : g_Desktop->WindowLayer())
      if (element == window) return true;
    return false;
  }
  static int WinnersQueued() {
    int n = 0;
    g_Scheduler.ForEach([&](CKVEvent* event) { n += event->GetType() == _CKVEVT_GAME_WINNER_; });
    return n;
  }
  std::string saved_;
};

}  // namespace

TEST_F(PlayerDropDialogTest, APeerThatStopsPingingOpensTheDialogOnTheHostAfter1000Periods) {
  Run(900, 3);
  EXPECT_EQ(g_PlayerDropDialog, nullptr);
  Run(100, 3);
  ASSERT_NE(g_PlayerDropDialog, nullptr);
  CPlayerDropDialog& dialog = *g_PlayerDropDialog;
  EXPECT_TRUE(dialog.active);
  EXPECT_TRUE(InWindowLayer(&dialog));
  EXPECT_FALSE(g_GameClock->IsCounting());
  // Whole tiles of 16, rounded up.
  EXPECT_EQ(dialog.Width(), 304);
  EXPECT_EQ(dialog.Height(), 224);  // 4 x 32 + 90
  // The other three players, in table order.
  ASSERT_EQ(dialog.List()->Count(), 3);
  int slot = 1;
  for (Drawable* item : *dialog.List()) EXPECT_EQ(static_cast<CPlayerDropEntry*>(item)->Slot(), slot++);
  ASSERT_NE(dialog.SaveQuitButton(), nullptr);
  ASSERT_NE(dialog.ContinueButton(), nullptr);
  EXPECT_STREQ(dialog.SaveQuitButton()->Text(), GetText("BTN_SAVEQUIT"));
  EXPECT_TRUE(dialog.ContinueButton()->IsDisabled());
  // Only the silent peer is marked; the continue button stands clear of the list.
  DrawFrame();
  EXPECT_TRUE(interface_test::WriteBackBuffer("drop_dialog.bmp"));
  EXPECT_GE(dialog.ContinueButton()->Y(), 34 + dialog.List()->GetHeight());
  // The same dialog stays while the peer is silent.
  Run(50, 3);
  EXPECT_EQ(g_PlayerDropDialog, &dialog);
}

TEST_F(PlayerDropDialogTest, ASilentHostOpensTheDialogOnAClientWithoutButtons) {
  // This machine is player 1 of a session hosted by player 0.
  g_Session->host = false;
  g_Session->ownIndex = 1;
  g_Session->ownId = kFirstId + 1;
  for (int i = 0; i < kPlayers; ++i) Player(i).ready = false;
  // The start marks every other player ready on a client, as the host's handshake does.
  CKVEventPlain started(_CKVEVT_GAME_STARTED_, g_SystemId);
  EXPECT_EQ(g_Session->HandleEvent(&started), 0);
  for (int i = 0; i < kPlayers; ++i) EXPECT_EQ(Player(i).ready, i != 1) << i;

  Run(1000, 0);
  ASSERT_NE(g_PlayerDropDialog, nullptr);
  CPlayerDropDialog& dialog = *g_PlayerDropDialog;
  EXPECT_EQ(dialog.SaveQuitButton(), nullptr);
  EXPECT_EQ(dialog.ContinueButton(), nullptr);
  EXPECT_EQ(dialog.Height(), 144);  // 4 x 32 + 10
  EXPECT_EQ(dialog.List()->Count(), 3);
  // Clicks and time do not end it.
  Tick(2000);
  EXPECT_TRUE(InWindowLayer(&dialog));
  // The host's pings come back: the dialog goes at its next event.
  Ping(0);
  FrameStep();
  EXPECT_EQ(g_PlayerDropDialog, nullptr);
  EXPECT_TRUE(InWindowLayer(&dialog));
  Tick(1);
  EXPECT_FALSE(InWindowLayer(&dialog));
}

TEST_F(PlayerDropDialogTest, ContinueWaits990PeriodsThenDropsTheSilentPeerAndTheGameGoesOn) {
  Run(1000, 2);
  ASSERT_NE(g_PlayerDropDialog, nullptr);
  CTextButton& goOn = *g_PlayerDropDialog->ContinueButton();
  Tick(500);
  Tick(489);
  EXPECT_TRUE(goOn.IsDisabled());
  EXPECT_EQ(ClickOn(goOn), 3);  // a disabled button swallows the click
  ASSERT_NE(g_PlayerDropDialog, nullptr);
  Tick(1);
  EXPECT_FALSE(goOn.IsDisabled());

  ClickOn(goOn);
  EXPECT_EQ(g_PlayerDropDialog, nullptr);
  EXPECT_FALSE(Player(2).ready);
  for (int i : {1, 3}) EXPECT_TRUE(Player(i).ready) << i;
  Run(1500, 2);
  EXPECT_EQ(g_PlayerDropDialog, nullptr);
  for (CElement* window : g_Desktop->WindowLayer()) EXPECT_EQ(dynamic_cast<CPlayerDropDialog*>(window), nullptr);
}

TEST_F(PlayerDropDialogTest, TheClockCountsAgainWhenTheDialogGoesAfterTheStartDate) {
  g_GameClock->AdvanceDays(3);
  Run(1000, 1);
  ASSERT_NE(g_PlayerDropDialog, nullptr);
  EXPECT_FALSE(g_GameClock->IsCounting());
  Ping(1);
  FrameStep();
  Tick(1);
  EXPECT_EQ(g_PlayerDropDialog, nullptr);
  EXPECT_TRUE(g_GameClock->IsCounting());
}

// Save and quit writes the save first, also when another event reaches the dialog in the
// same frame, and only then ends the game on every machine with no winner.
TEST_F(PlayerDropDialogTest, SaveAndQuitSavesThenEndsTheGameWithNoWinner) {
  Run(1000, 3);
  ASSERT_NE(g_PlayerDropDialog, nullptr);
  CPlayerDropDialog* dialog = g_PlayerDropDialog;
  const int year = GetCurrentDate().year;
  saved_ = "scenarios\\save games\\playerdrop" + std::to_string(year) + ".kvg";
  std::remove(platform::ResolveDataPath(saved_).c_str());

  EXPECT_EQ(ClickOn(*dialog->SaveQuitButton()), 3);
  EXPECT_TRUE(dialog->SaveRequested());
  EXPECT_TRUE(g_GameSession->pendingSave);
  EXPECT_EQ(g_GameSession->FileName(), saved_);
  Tick(1);  // the same frame, before the save
  EXPECT_EQ(WinnersQueued(), 0);
  EXPECT_TRUE(InWindowLayer(dialog));

  g_GameSession->ProcessPendingSaveLoad();  // the frame's last step
  std::FILE* file = std::fopen(platform::ResolveDataPath(saved_).c_str(), "rb");
  ASSERT_NE(file, nullptr) << saved_;
  std::fclose(file);

  g_Scheduler.Clear();
  Tick(1);
  EXPECT_EQ(g_PlayerDropDialog, nullptr);
  EXPECT_EQ(WinnersQueued(), 1);
  g_Scheduler.DispatchDue();
  EXPECT_EQ(g_GameSession->result, -1);
  // ... and the other machines get it too.
  int sent = 0;
  for (CKVNetEvent* copy : g_Scheduler.Outgoing()) sent += copy->GetType() == _CKVEVT_GAME_WINNER_;
  EXPECT_EQ(sent, 1);
}

TEST_F(PlayerDropDialogTest, APlayerWhoLeavesClosesTheDialogAtItsNextEvent) {
  Run(1000, 3);
  ASSERT_NE(g_PlayerDropDialog, nullptr);
  CPlayerDropDialog* dialog = g_PlayerDropDialog;
  g_Session->playerCount = 3;
  Tick(1);
  EXPECT_FALSE(InWindowLayer(dialog));
  EXPECT_EQ(g_PlayerDropDialog, nullptr);
}
