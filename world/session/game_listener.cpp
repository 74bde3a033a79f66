/*
 * Receives the events that concern the game as a whole and passes each to what acts on it: the
 * event database, the clock or a registered hook. HandleEvent does the sorting, and FirstValue
 * draws the number it needs from the payload. The current listener is kept in g_GameListener,
 * where the router looks it up; creating a new one deletes the old.
 */
#include "world/session/game_listener.h"

#include <algorithm>

#include "core/error.h"
#include "core/event.h"
#include "core/event_payloads.h"
#include "core/event_types.h"
#include "core/game_clock.h"
#include "core/net_event.h"
#include "core/receivers.h"
#include "world/events/event_database.h"
#include "world/session/game_mode.h"

CGameListener* g_GameListener = nullptr;

namespace {
GameListenerHooks g_ListenerHooks;

// The first i32 after the header (day count, player, winner), 0 for a header-only payload.
int FirstValue(const CKVEvent* event) {
  if (event->PayloadSize() < CKVEventHeader::kSize + 4) return 0;
  std::int32_t value = 0;
  const std::uint8_t* bytes = event->Payload() + CKVEventHeader::kSize;
  // Put together lowest byte first, whatever the machine's own byte order: 1 1 0 0 gives 257.
  value = static_cast<std::int32_t>(
      static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
      (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24));
  return value;
}
}  // namespace

void SetGameListenerHooks(const GameListenerHooks& hooks) { g_ListenerHooks = hooks; }
GameListenerHooks& GetGameListenerHooks() { return g_ListenerHooks; }

CGameListener::CGameListener() { SetId(g_TimerDateReceiverId); }

CGameListener::~CGameListener() {
  if (g_GameListener == this) g_GameListener = nullptr;
}

int CGameListener::HandleEvent(CKVEvent* event) {
  switch (event->GetType()) {
    case _CKVEVT_EXECUTE_EVENT_:
      if (CEventDatabase* database = GetEventDatabase()) database->ExecuteEvent(event);
      return 0;
    case kEventEndOfGame:
      // The clock stops first, so its counting is not running when the dialog opens.
      if (g_GameClock) g_GameClock->StopCounting();
      if (g_ListenerHooks.showEndDialog) g_ListenerHooks.showEndDialog(FirstValue(event));
      return 0;
    case _CKVEVT_TIMER_DATE_: {
      // Only the host's clock moves the date; on the host an advance from another machine
      // is dropped.
      if (event->GetOrigin().player != 0 && game::IsServer()) {
        ReceivedDropLog().Log(_CKVEVT_TIMER_DATE_, "Date advance from player %u dropped",
                              event->GetOrigin().player);
        return 3;
      }
      // The host's clock sends 1 to 10 days at a time.
      const int days = FirstValue(event);
      // A header-only payload reads as 0 and so still advances one day; a negative count does too.
      const int bounded = std::clamp(days, 1, CGameClock::kMaxDaysPerStep);
      if (bounded != days) {
        ReceivedDropLog().Log(_CKVEVT_TIMER_DATE_, "Date advance of %d days taken as %d", days,
                              bounded);
      }
      if (g_GameClock) g_GameClock->AdvanceDays(bounded);
      return 0;
    }
    case _CKVEVT_PING_:
      if (g_ListenerHooks.reduceLag) g_ListenerHooks.reduceLag(FirstValue(event));
      return 0;
    case kEventPlayerNotReady:
      if (g_ListenerHooks.clearPlayerReady) g_ListenerHooks.clearPlayerReady(FirstValue(event));
      return 3;
    default:
      return 0;
  }
}

CGameListener* CreateGameListener() {
  DestroyGameListener();
  g_GameListener = new CGameListener();
  // The lambda reads the global at each call, so the router follows a replaced listener and gets
  // null once it is destroyed.
  receivers::Registered().gameListener = []() -> CReceiverObject* { return g_GameListener; };
  return g_GameListener;
}

void DestroyGameListener() {
  // Deleting null does nothing, so CreateGameListener may come here when no listener exists.
  delete g_GameListener;
  g_GameListener = nullptr;
}
