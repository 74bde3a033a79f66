// The generated scenario with the human player's country and a desktop that draws and
// routes like the running game's: the desktop screen of desktop_screen.h, the blend tables
// and the settings record. The diplomacy service can be replaced by a recorder of the
// requests that reach it.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "core/event.h"
#include "core/game_clock.h"
#include "core/scheduler.h"
#include "core/game_settings.h"
#include "core/receivers.h"
#include "interface/player/player_country.h"
#include "media/draw.h"
#include "media/graphics.h"
#include "platform/timer.h"
#include "tests/interface/desktop_screen.h"
#include "tests/interface/map_game.h"
#include "world/country/country_requests.h"
#include "world/country/diplomacy_server.h"
#include "world/session/request_dispatcher.h"

namespace interface_test {

// A request as the diplomacy service received it.
struct DiplomaticRequest {
  int type;
  int first;
  int second;
};

class DesktopGameTest : public DesktopScreenTest {
 protected:
  void SetUp() override {
    DesktopScreenTest::SetUp();
    if (HasFatalFailure()) return;
    // The blended run-length pictures (the pop-up strips' icons) need them.
    BuildBlendTables();
    g_GameSettings = new CGameSettings;
    g_WindowCascade = CWindowCascade{};
    RegisterPlayerCountry();
    BeforeStart();
    ASSERT_TRUE(game_.Start()) << game_.Failure();
    player_ = PlayerCountry();
    ASSERT_NE(player_, nullptr);
    // The desktop draws its window layer while a game runs.
    receivers::Registered().isGameRunning = [] { return true; };
  }
  void TearDown() override {
    RestoreDiplomacyService();
    receivers::Registered().isGameRunning = nullptr;
    game_.Stop();
    if (manualClock_) {
      g_GameClock->StopTimer();
      delete g_GameClock;
      g_GameClock = nullptr;
      platform::PeriodicTimer::SetManualMode(false);
      manualClock_ = false;
    }
    UnregisterPlayerCountry();
    DesktopScreenTest::TearDown();
    delete g_GameSettings;
    g_GameSettings = nullptr;
  }

  // Called after the desktop and the player's country registration, before the game is
  // prepared.
  virtual void BeforeStart() {}

  // The game's clock on the manual timer, so that time passes only when the test says; for
  // BeforeStart.
  void UseManualClock() {
    platform::PeriodicTimer::SetManualMode(true);
    g_GameClock = new CGameClock(15);
    ASSERT_TRUE(g_GameClock->StartTimer());
    manualClock_ = true;
  }
  // Timer periods pass (70 a second) and the frame's clock step with the events due.
  static void RunPeriods(int periods) {
    g_GameClock->Timer().StepManual(periods);
    g_GameClock->Step();
    g_Scheduler.DispatchDue();
  }

  // From now on the diplomacy service only records what reaches it.
  void RecordDiplomacy() {
    requests_.clear();
    SetRequestService(kServiceDiplomacy, [](CKVEvent* event, const RequestSender&) {
      requests_.push_back({event->GetType(), ReadField(*event, kRequestFirstCountry),
                           ReadField(*event, kRequestSecondCountry)});
      return 0;
    });
    recording_ = true;
  }
  void RestoreDiplomacyService() {
    if (!recording_) return;
    recording_ = false;
    SetRequestService(kServiceDiplomacy, [](CKVEvent* event, const RequestSender& sender) {
      return g_DiplomacyServer ? g_DiplomacyServer->HandleRequest(event, sender) : 0;
    });
  }

  MapGame game_;
  CPlayerCountry* player_ = nullptr;
  static inline std::vector<DiplomaticRequest> requests_;
  bool recording_ = false;
  bool manualClock_ = false;
};

}  // namespace interface_test
