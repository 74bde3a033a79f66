// The two frame routines.
#include "app/spine.h"
#include "core/draw_list.h"
#include "core/error.h"
#include "interface/dialogs/player_drop_dialog.h"
#include "interface/player/console.h"
#include "interface/player/player_country.h"
#include "media/image.h"
#include "frontend/front_end_manager.h"
#include "frontend/front_end_screen.h"
#include "core/event.h"
#include "core/event_payloads.h"
#include "core/event_types.h"
#include "core/game_clock.h"
#include "core/input.h"
#include "core/scheduler.h"
#include "media/cd_player.h"
#include "media/graphics.h"
#include "net/session/network.h"
#include "media/image.h"
#include "world/session/game_mode.h"
#include "world/session/game_session.h"
#include "platform/timer.h"

namespace {

// The loop tick: a header-only event to the system id, dispatched at once.
void DispatchTickLoop() {
  DispatchAndDeleteEvent(new CKVEventPlain(_CKVEVT_TIMER_TICK_LOOP_, g_SystemId));
}

}  // namespace

void GameFrame() {
  if (g_InFrame) return;
  g_InFrame = true;
  // 1. Step the game clock.
  if (g_GameClock) g_GameClock->Step();
  // 2. Network start-handshake step.
  if (g_Network) g_Network->CheckStart();
  // 3. Poll the mouse.
  if (g_Input) g_Input->PollMouse();
  // 4. Deferred input events.
  g_Scheduler.DispatchDeferred();
  // 5. Due events within 3 raw timer periods.
  DispatchDueWithinBudget(3);
  // 6. Network start-handshake step again.
  if (g_Network) g_Network->CheckStart();
  // 7. Draw list and console while the game runs.
  if (!IsFrontEndActive() && g_GameSession && g_GameSession->started && !g_GameSession->surrendered &&
      g_DrawList) {
    g_DrawList->DrawAll();
    if (g_Console) g_Console->Draw(0);
  }
  // 8. End of game: a black screen, the result, and the game goes.
  if (g_GameSession && g_GameSession->result != 0) {
    if (g_BackBuffer) g_BackBuffer->Fill(0);
    CGraphics::Present();
    CGraphics::Present();
    if (CPlayerCountry* player = PlayerCountry()) player->ShowGameResult();
    delete g_GameSession;
    g_GameSession = nullptr;
  }
  // 9. Waiting screen: the front-end music goes once the game has started; in a network game
  // the picture stays up until then.
  if (g_LoadingImage) {
    if (g_GameSession && g_GameSession->started) {
      if (g_MusicMood) {
        g_MusicMood->mood = 2;
        g_MusicMood->Update();
      }
      delete g_LoadingImage;
      g_LoadingImage = nullptr;
    } else if (game::IsMultiplayer() && !IsFrontEndActive()) {
      if (g_BackBuffer) g_LoadingImage->BlitTo(0, 0, g_BackBuffer);
    } else {
      delete g_LoadingImage;
      g_LoadingImage = nullptr;
    }
  }
  // 10. Present.
  CGraphics::Present();
  // 11. Ping and lag, while a session is open and no front-end screen is shown: a lagging
  // player opens the player-dropped dialog, which closes when none lags.
  if (g_Network && g_Network->IsSessionOpen() && !(g_FrontEnd && g_FrontEnd->CurrentScreen()) &&
      g_GameClock) {
    const int now = g_GameClock->RawPeriods();
    g_Network->PingIfDue(g_LastPingTick, now);
    UpdatePlayerDropDialog(g_Network->AddLag(now));
  }
  // 12. Flush outgoing network events.
  g_Scheduler.FlushOutgoing();
  // 13. The tick-loop event to the system id.
  DispatchTickLoop();
  // 14. Pending save or load. A load that failed after the old game was torn down leaves
  // nothing to play: the session goes and the front end comes back (the reader has shown
  // its report).
  if (g_GameSession) {
    g_GameSession->ProcessPendingSaveLoad();
    if (!g_GameSession->Prepared()) {
      LogLine("The loaded game could not start: %s", g_GameSession->FailureReport().c_str());
      delete g_GameSession;
      g_GameSession = nullptr;
      if (g_FrontEnd) g_FrontEnd->ShowScreen(0);
    }
  }
  g_InFrame = false;
}

namespace {
// Front-end frames come at most every 10 ms, so that a display without vertical sync
// (or none at all) does not spin the processor.
void PaceFrame() {
  static std::uint32_t last = 0;
  std::uint32_t now = platform::MonotonicMs();
  std::uint32_t spent = now - last;
  if (spent < 10) platform::SleepMs(10 - spent);
  last = platform::MonotonicMs();
}
}  // namespace

void FrontEndFrame() {
  // 1. Poll the mouse; deferred input events.
  if (g_Input) g_Input->PollMouse();
  g_Scheduler.DispatchDeferred();
  // 2. The tick-loop event to the system id.
  DispatchTickLoop();
  // 3. Step the game clock; all due events.
  if (g_GameClock) g_GameClock->Step();
  g_Scheduler.DispatchDue();
  // 4. Front-end screen, draw list, present.
  if (g_FrontEnd) g_FrontEnd->Draw(0);
  if (g_DrawList) g_DrawList->DrawAll();
  CGraphics::Present();
  // 5. Ping and lag on the set-up screens (the client's and the host's); the lag is counted
  // for the country choice's marks only.
  if (g_Network && g_Network->IsSessionOpen() && g_FrontEnd && g_GameClock) {
    const CFrontEndScreen* screen = g_FrontEnd->CurrentScreen();
    const int id = screen ? screen->ScreenId() : -1;
    if ((id == 5 || id == 6) && g_Network->PingIfDue(g_LastPingTick, g_GameClock->RawPeriods()))
      g_Network->AddLag(g_GameClock->RawPeriods());
  }
  // 6. Flush outgoing network events.
  g_Scheduler.FlushOutgoing();
  PaceFrame();
}
