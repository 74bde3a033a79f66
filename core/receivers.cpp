/*
 * Forwards calls to functions registered in one shared set of hooks, so that core code can reach
 * the session, the game and the screens without depending on them. A hook that is not set gives a
 * fixed answer or does nothing. Registered hands out the set for filling in, and ResetHooks brings
 * back the unset state.
 */
#include "core/receivers.h"

#include <utility>

namespace receivers {
namespace {

Hooks g_Hooks;

// R comes from the fallback, and the hook's result is converted to it.
template <class R, class F, class... A>
R CallOr(const F& hook, R fallback, A&&... args) {
  return hook ? hook(std::forward<A>(args)...) : fallback;
}

}  // namespace

Hooks& Registered() { return g_Hooks; }
void ResetHooks() { g_Hooks = Hooks{}; }

// With no hooks at all the machine counts as the server, with no session open and player index 0,
// which gives id series 4712.
bool IsServer() { return CallOr(g_Hooks.isServer, true); }
bool IsSessionOpen() { return CallOr(g_Hooks.isSessionOpen, false); }
int LocalPlayerIndex() { return CallOr(g_Hooks.localPlayerIndex, 0); }
void SendEvent(CKVNetEvent* copy) {
  // Tested by hand because CallOr needs a value to return. Without the hook the copy is not sent.
  if (g_Hooks.sendEvent) g_Hooks.sendEvent(copy);
}
int SessionHandleEvent(CKVEvent* event) { return CallOr(g_Hooks.sessionHandleEvent, 0, event); }

bool IsGameRunning() { return CallOr(g_Hooks.isGameRunning, false); }
bool GameStarted() { return CallOr(g_Hooks.gameStarted, false); }
bool HoldFlag() { return CallOr(g_Hooks.holdFlag, false); }
void ClearHoldFlag() {
  if (g_Hooks.clearHoldFlag) g_Hooks.clearHoldFlag();
}
CDate GetStartDate() { return CallOr(g_Hooks.startDate, CDate{}); }
int GameSessionHandleEvent(CKVEvent* event) {
  return CallOr(g_Hooks.gameSessionHandleEvent, 0, event);
}
int RequestDispatcherHandleEvent(CKVEvent* event) {
  return CallOr(g_Hooks.requestDispatcherHandleEvent, 0, event);
}
CIdHolder* RequestDispatcher() {
  // The cast makes R a pointer type; a bare nullptr would make it nullptr_t.
  return CallOr(g_Hooks.requestDispatcher, static_cast<CIdHolder*>(nullptr));
}
CIdHolder* Country(int index) {
  // The index is passed on unchecked; FindGameObjectOrCountry limits it to 0 to 65 before calling.
  return CallOr(g_Hooks.country, static_cast<CIdHolder*>(nullptr), index);
}
CReceiverObject* Province(int number) {
  return CallOr(g_Hooks.province, static_cast<CReceiverObject*>(nullptr), number);
}
CReceiverObject* GameListener() {
  return CallOr(g_Hooks.gameListener, static_cast<CReceiverObject*>(nullptr));
}

int ModalDialogHandleEvent(CKVEvent* event) {
  return CallOr(g_Hooks.modalDialogHandleEvent, 0, event);
}
int PlayerCountryHandleEvent(CKVEvent* event) {
  return CallOr(g_Hooks.playerCountryHandleEvent, 0, event);
}
bool PlayerPaused() { return CallOr(g_Hooks.playerPaused, false); }
int MapViewHandleEvent(CKVEvent* event) { return CallOr(g_Hooks.mapViewHandleEvent, 0, event); }

// As with the other event handlers here, 0 is the answer when no hook is set.
int DesktopHandleEvent(CKVEvent* event) { return CallOr(g_Hooks.desktopHandleEvent, 0, event); }
int DesktopDispatchInput(CKVEvent* event) { return CallOr(g_Hooks.desktopDispatchInput, 0, event); }

int FrontEndHandleEvent(CKVEvent* event) { return CallOr(g_Hooks.frontEndHandleEvent, 0, event); }

}  // namespace receivers
