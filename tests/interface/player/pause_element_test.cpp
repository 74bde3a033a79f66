// The pause element of the player's country on the generated scenario, on the manual timer:
// a single-player pause and its end, a two-player stand-in session's 5-second warning, the
// pausing machine's pause and re-arm, the other machine's 30-second count, ignored and
// dropped pauses, the message boxes' hold apart from the player's, and an unpause after the
// window layer was emptied.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/event.h"
#include "core/event_payloads.h"
#include "core/event_types.h"
#include "core/receivers.h"
#include "core/scheduler.h"
#include "core/text_database.h"
#include "core/text_format.h"
#include "interface/player/pause_element.h"
#include "tests/interface/desktop_game.h"
#include "widgets/framed_window.h"
#include "widgets/timed_message.h"
#include "widgets/widget_services.h"
#include "world/session/globals.h"

namespace {

class PauseElement : public interface_test::DesktopGameTest {
 protected:
  void BeforeStart() override { UseManualClock(); }
  void SetUp() override {
    DesktopGameTest::SetUp();
    if (HasFatalFailure()) return;
    pause_ = player_->Pause();
    ASSERT_NE(pause_, nullptr);
    g_GameClock->StartCounting();
    ASSERT_TRUE(g_GameClock->IsCounting());
    for (int id = 1; id <= 64 && other_ == 0; ++id) {
      if (id != player_->GetCountryId() && g_Countries[id]) other_ = id;
    }
  }
  void TearDown() override {
    receivers::Registered().isSessionOpen = nullptr;
    receivers::Registered().localPlayerIndex = nullptr;
    widget_services::Registered().players = nullptr;
    widget_services::Registered().networkGame = nullptr;
    DesktopGameTest::TearDown();
  }
  // A two-player session: slot 0 plays the player's country, slot 1 another; this machine
  // is the slot given.
  void TwoPlayers(int ownSlot) {
    static int own;
    static int countries[2];
    own = ownSlot;
    countries[0] = player_->GetCountryId();
    countries[1] = other_;
    if (ownSlot == 1) std::swap(countries[0], countries[1]);
    receivers::Registered().isSessionOpen = [] { return true; };
    receivers::Registered().localPlayerIndex = [] { return own; };
    widget_services::Registered().networkGame = [] { return true; };
    widget_services::Registered().players = [] {
      return std::vector<widget_services::ChatPlayer>{{1, countries[0], false, {}, 0, false},
                                                      {2, countries[1], false, {}, 0, false}};
    };
  }
  int Send(int type, int slot) {
    CKVEvent_PAUSE event(type, g_SystemId);
    event.Set(CKVEvent_PAUSE::kPlayer, slot);
    return player_->HandleEvent(&event);
  }
  // Some other event reaches the player's country.
  void Tick() {
    CKVEvent_TICK_ANIMATIONS tick(_CKVEVT_TICK_ANIMATIONS_, g_SystemId);
    tick.Set(CKVEvent_TICK_ANIMATIONS::kPeriods, 1);
    player_->HandleEvent(&tick);
  }
  static std::string Formatted(const char* key, int seconds) {
    return FormatText(GetText(key), {FormatArg::Int(seconds)});
  }
  // The dated re-arms waiting in the scheduler.
  static std::vector<CKVEvent*> Rearms() {
    std::vector<CKVEvent*> found;
    for (CKVEvent* event : g_Scheduler.DatedInHeapOrder())
      if (event->GetType() == _CKVEVT_PAUSEADD_) found.push_back(event);
    return found;
  }

  CPauseElement* pause_ = nullptr;
  int other_ = 0;
};

TEST_F(PauseElement, SinglePlayerPauseAndPauseAgain) {
  EXPECT_EQ(Send(_CKVEVT_PAUSE_, 0), 3);
  EXPECT_TRUE(pause_->IsPlayerPaused());
  EXPECT_FALSE(g_GameClock->IsCounting());
  EXPECT_EQ(pause_->ShownText(), GetText("PAUSE"));
  const CDate stood = GetCurrentDate();
  RunPeriods(2000);
  EXPECT_EQ(GetCurrentDate(), stood);
  // The element draws its text at the top of the screen.
  DrawFrame();
  EXPECT_TRUE(interface_test::WriteBackBuffer("pause_text.bmp"));
  // The second pause posts the unpause, which lets the game run on.
  EXPECT_EQ(Send(_CKVEVT_PAUSE_, 0), 3);
  g_Scheduler.DispatchDue();
  EXPECT_FALSE(pause_->IsPaused());
  EXPECT_TRUE(g_GameClock->IsCounting());
  RunPeriods(2000);
  EXPECT_TRUE(GetCurrentDate().IsAfter(stood));
  // An unpause while running changes nothing.
  EXPECT_EQ(Send(_CKVEVT_UNPAUSE_, 0), 3);
  EXPECT_TRUE(g_GameClock->IsCounting());
}

TEST_F(PauseElement, TheNetworkPauseWarnsFiveSecondsThenHoldsAndRearms) {
  TwoPlayers(0);
  EXPECT_EQ(Send(_CKVEVT_PAUSE_, 0), 3);
  EXPECT_TRUE(pause_->InTimeoutPhase());
  EXPECT_TRUE(g_GameClock->IsCounting());
  EXPECT_EQ(pause_->ShownText(), Formatted("PAUSETIMEOUT", 5));
  // A second player's pause while this one runs is ignored.
  EXPECT_EQ(Send(_CKVEVT_PAUSE_, 1), 3);
  EXPECT_EQ(pause_->PausedSlot(), 0);
  EXPECT_TRUE(Rearms().empty());
  g_GameClock->Timer().StepManual(140);
  Tick();
  EXPECT_EQ(pause_->ShownText(), Formatted("PAUSETIMEOUT", 3));
  EXPECT_TRUE(g_GameClock->IsCounting());
  g_GameClock->Timer().StepManual(210);
  Tick();
  // The pausing machine: the game stands and says so; the pause comes back in five years.
  EXPECT_FALSE(pause_->InTimeoutPhase());
  EXPECT_FALSE(g_GameClock->IsCounting());
  EXPECT_EQ(pause_->ShownText(), GetText("PAUSE"));
  EXPECT_TRUE(pause_->MayRemove());
  EXPECT_FALSE(pause_->PauseAvailable());
  EXPECT_EQ(pause_->Notice(), nullptr);
  const auto rearms = Rearms();
  ASSERT_EQ(rearms.size(), 1u);
  CDate expected = GetCurrentDate();
  expected.AddMonths(60);
  EXPECT_EQ(rearms[0]->GetDate(), expected);
  EXPECT_EQ(ReadField(*rearms[0], CKVEvent_PAUSE::kPlayer), 0);
  // Ended by its player; a re-arm for another slot changes nothing, one for ours does.
  EXPECT_EQ(Send(_CKVEVT_UNPAUSE_, 0), 3);
  EXPECT_TRUE(g_GameClock->IsCounting());
  Send(_CKVEVT_PAUSEADD_, 1);
  EXPECT_FALSE(pause_->PauseAvailable());
  EXPECT_EQ(Send(_CKVEVT_PAUSEADD_, 0), 3);
  EXPECT_TRUE(pause_->PauseAvailable());
  InterfaceButton* button = player_->Buttons().GetButton(CPauseElement::kPauseButton);
  if (button) { EXPECT_EQ(button->UpperRollover(), "Pause Available"); }
}

TEST_F(PauseElement, TheOtherMachineCountsThirtySecondsOnItsNotice) {
  TwoPlayers(1);
  Send(_CKVEVT_PAUSE_, 0);
  g_GameClock->Timer().StepManual(350);
  Tick();
  EXPECT_FALSE(g_GameClock->IsCounting());
  ASSERT_NE(pause_->Notice(), nullptr);
  EXPECT_TRUE(g_Desktop->WindowLayer().Contains(pause_->Notice()));
  EXPECT_TRUE(Rearms().empty());
  Tick();
  EXPECT_EQ(pause_->ShownText(), Formatted("PAUSEREMOVAL", 30));
  g_GameClock->Timer().StepManual(1);
  Tick();
  EXPECT_EQ(pause_->ShownText(), Formatted("PAUSEREMOVAL", 29));
  DrawFrame();
  EXPECT_TRUE(interface_test::WriteBackBuffer("pause_notice.bmp"));
  g_GameClock->Timer().StepManual(30 * 70 - 1);
  Tick();
  EXPECT_EQ(pause_->ShownText(), GetText("PAUSE"));
  EXPECT_EQ(pause_->Notice(), nullptr);
  EXPECT_TRUE(pause_->MayRemove());
  EXPECT_FALSE(g_GameClock->IsCounting());
  Send(_CKVEVT_UNPAUSE_, 0);
  EXPECT_TRUE(g_GameClock->IsCounting());
}

TEST_F(PauseElement, AnUnpauseAfterTheWindowLayerWasEmptied) {
  TwoPlayers(1);
  Send(_CKVEVT_PAUSE_, 0);
  g_GameClock->Timer().StepManual(350);
  Tick();
  ASSERT_NE(pause_->Notice(), nullptr);
  // The game's end deletes every window of the layer.
  std::vector<CElement*> open;
  for (CElement* window : g_Desktop->WindowLayer()) open.push_back(window);
  g_Desktop->WindowLayer().RemoveAll();
  for (CElement* window : open) delete window;
  EXPECT_EQ(pause_->Notice(), nullptr);
  EXPECT_EQ(Send(_CKVEVT_UNPAUSE_, 0), 3);
  EXPECT_FALSE(pause_->IsPaused());
}

TEST_F(PauseElement, SlotsThatAreNoPlayersAreDropped) {
  // Without a session only this machine's slot and the boxes' pause.
  for (int slot : {1, 7, -1, 99}) {
    EXPECT_EQ(Send(_CKVEVT_PAUSE_, slot), 3) << slot;
    EXPECT_FALSE(pause_->IsPaused()) << slot;
  }
  TwoPlayers(0);
  for (int slot : {2, 16, -1, CPauseElement::kBoxSlot}) {
    EXPECT_EQ(Send(_CKVEVT_PAUSE_, slot), 3) << slot;
    EXPECT_FALSE(pause_->IsPaused()) << slot;
  }
  EXPECT_TRUE(g_GameClock->IsCounting());
}

TEST_F(PauseElement, AMessageBoxHoldsApartFromThePlayersPause) {
  // The player pauses; a box opens and closes: still paused.
  Send(_CKVEVT_PAUSE_, 0);
  Send(_CKVEVT_PAUSE_, CPauseElement::kBoxSlot);
  Send(_CKVEVT_UNPAUSE_, CPauseElement::kBoxSlot);
  EXPECT_TRUE(pause_->IsPlayerPaused());
  EXPECT_FALSE(g_GameClock->IsCounting());
  Send(_CKVEVT_PAUSE_, 0);
  g_Scheduler.DispatchDue();
  EXPECT_TRUE(g_GameClock->IsCounting());
  // A box is open; the player pauses twice: the game stands until the box closes.
  PauseForMessageBox();
  g_Scheduler.DispatchDue();
  EXPECT_TRUE(pause_->BoxHold());
  EXPECT_FALSE(g_GameClock->IsCounting());
  Send(_CKVEVT_PAUSE_, 0);
  Send(_CKVEVT_PAUSE_, 0);
  g_Scheduler.DispatchDue();
  EXPECT_FALSE(pause_->IsPlayerPaused());
  EXPECT_FALSE(g_GameClock->IsCounting());
  UnpauseForMessageBox();
  g_Scheduler.DispatchDue();
  EXPECT_FALSE(pause_->IsPaused());
  EXPECT_TRUE(g_GameClock->IsCounting());
}

}  // namespace
