// The generated scenario with the human player's country and a desktop that draws and
// routes like the running game's: the start-up fonts, the button skins, both window tiles,
// the window spans, the draw list, the blend tables, the settings record, a mouse the test
// places. The diplomacy service can be replaced by a recorder of the requests that reach it.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "core/draw_list.h"
#include "core/event.h"
#include "core/game_clock.h"
#include "core/scheduler.h"
#include "core/game_settings.h"
#include "core/receivers.h"
#include "core/text_database.h"
#include "interface/player/player_country.h"
#include "media/draw.h"
#include "media/font.h"
#include "media/graphics.h"
#include "platform/timer.h"
#include "tests/interface/interface_test_support.h"
#include "tests/interface/map_game.h"
#include "widgets/desktop.h"
#include "widgets/framed_window.h"
#include "widgets/text_button.h"
#include "widgets/widget_input.h"
#include "widgets/window_spans.h"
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

class DesktopGameTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    StartScreen();
    // The blended run-length pictures (the pop-up strips' icons) need them.
    BuildBlendTables();
    ASSERT_TRUE(g_TextDatabase.Load(0));
    g_FontRegistry = new CFontRegistry;
    LoadStartupFonts();
    LoadButtonSkins();
    g_GameSettings = new CGameSettings;
    AllocWindowSpans();
    ResetWindowSpans();
    g_WindowCascade = CWindowCascade{};
    for (CWindowTiles** tiles : {&g_WindowTiles16, &g_WindowTiles8}) {
      *tiles = new CWindowTiles;
      (*tiles)->Load(tiles == &g_WindowTiles16 ? 16 : 8);
    }
    g_DrawList = new CDrawList;
    g_Desktop = new CDesktop;
    mouse_ = {};
    widget_input::SetMouseSource([] { return mouse_; });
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
    // The desktop deletes what is left in its window layer.
    delete g_Desktop;
    g_Desktop = nullptr;
    delete g_DrawList;
    g_DrawList = nullptr;
    for (CWindowTiles** tiles : {&g_WindowTiles16, &g_WindowTiles8}) {
      delete *tiles;
      *tiles = nullptr;
    }
    FreeWindowSpans();
    delete g_GameSettings;
    g_GameSettings = nullptr;
    FreeButtonSkins();
    DestroyStartupFonts();
    delete g_FontRegistry;
    g_FontRegistry = nullptr;
    widget_input::SetMouseSource(nullptr);
    ScreenTest::TearDown();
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

  // The mouse at the point, for the desktop and the hover texts.
  static void MoveMouse(int x, int y) {
    mouse_.x = x;
    mouse_.y = y;
    PlaceMouse(x, y);
  }
  // A click of the left button on a button of a window at (wx, wy).
  template <typename Window>
  static int ClickButton(Window& window, const CImageButton& button) {
    const int x = window.X() + button.X() + button.GetWidth() / 2;
    const int y = window.Y() + button.Y() + button.GetHeight() / 2;
    MoveMouse(x, y);
    window.HandleEvent(InputEvent(_CKVEVT_MOUSELBDOWN_, x, y).get());
    return window.HandleEvent(InputEvent(_CKVEVT_MOUSELBUP_, x, y).get());
  }
  // One frame drawn as the game draws it.
  static void DrawFrame() {
    g_BackBuffer->Fill(0);
    g_DrawList->DrawAll();
  }

  MapGame game_;
  CPlayerCountry* player_ = nullptr;
  static inline widget_input::MouseState mouse_;
  static inline std::vector<DiplomaticRequest> requests_;
  bool recording_ = false;
  bool manualClock_ = false;
};

}  // namespace interface_test
