/*
 * Forwards calls from the widgets to whatever the upper layers have put into one shared table of
 * functions. Each call looks its entry up afresh, so registering or clearing a hook takes effect
 * at the next call. An entry is tested before use because calling an empty std::function throws.
 */
#include "widgets/widget_services.h"

#include <utility>

#include "core/country_tag_hook.h"

namespace widget_services {
namespace {

Hooks g_hooks;

// R is deduced from the fallback, so the fallback fixes the type that the hook's answer is
// converted to. It comes before the hook's own arguments.
template <class R, class F, class... A>
R CallOr(const F& hook, R fallback, A&&... args) {
  return hook ? hook(std::forward<A>(args)...) : fallback;
}

template <class F, class... A>
void CallIfSet(const F& hook, A&&... args) {
  if (hook) hook(std::forward<A>(args)...);
}

}  // namespace

// The live table itself, not a copy: a layer assigns its entries straight into it.
Hooks& Registered() { return g_hooks; }
// A fresh Hooks empties the entries of all layers at once, not just the caller's.
void ResetHooks() { g_hooks = Hooks{}; }

bool FrontEndActive() { return CallOr(g_hooks.frontEndActive, false); }
void ShowFrontEndScreen(int screenId) {
  if (g_hooks.showFrontEndScreen) g_hooks.showFrontEndScreen(screenId);
}
void SetGameResult(const std::string& text, int countryId, int kind) {
  if (g_hooks.setGameResult) g_hooks.setGameResult(text, countryId, kind);
}
bool IsMultiplayer() { return CallOr(g_hooks.isMultiplayer, false); }
bool WaitingForPlayers() { return CallOr(g_hooks.waitingForPlayers, false); }
bool NetworkGame() { return CallOr(g_hooks.networkGame, false); }
int OwnPlayerId() { return CallOr(g_hooks.ownPlayerId, 0); }
std::vector<ChatPlayer> Players() { return CallOr(g_hooks.players, std::vector<ChatPlayer>{}); }
void SetChatRecipient(int index, bool on) { CallIfSet(g_hooks.setChatRecipient, index, on); }
void DropPlayer(int playerId) { CallIfSet(g_hooks.dropPlayer, playerId); }
bool ModalDialogOpen() { return CallOr(g_hooks.modalDialogOpen, false); }
int MapViewInput(CKVEvent* event) { return CallOr(g_hooks.mapViewInput, 0, event); }
int PassEventToDialog(CKVEvent* event) { return CallOr(g_hooks.passEventToDialog, 0, event); }
bool DialogOpen() { return CallOr(g_hooks.dialogOpen, false); }
int PauseButtonHandleEvent(CKVEvent* event) { return CallOr(g_hooks.pauseButton, 0, event); }
int MessageLogHandleEvent(CKVEvent* event) {
  return CallOr(g_hooks.messageLogHandleEvent, 0, event);
}
void DrawMessageLog() { CallIfSet(g_hooks.drawMessageLog); }
void AddLogMessage(const char* text, int messageType) {
  CallIfSet(g_hooks.addLogMessage, text, messageType);
}
void RestoreMessageLogShown() { CallIfSet(g_hooks.restoreMessageLogShown); }
int ConsoleHandleEvent(CKVEvent* event) { return CallOr(g_hooks.consoleHandleEvent, 0, event); }
int MiniMapHandleEvent(CKVEvent* event) { return CallOr(g_hooks.miniMapHandleEvent, 0, event); }
// The cast is needed: a bare nullptr would make R std::nullptr_t, to which a CEditBox pointer does
// not convert.
CEditBox* ChatPanel() { return CallOr(g_hooks.chatPanel, static_cast<CEditBox*>(nullptr)); }
void ForgetChatPanel() { CallIfSet(g_hooks.forgetChatPanel); }
int PlayerCountryId() { return CallOr(g_hooks.playerCountryId, 0); }
void SetInfoWindow(CButtonWindow* window) { CallIfSet(g_hooks.setInfoWindow, window); }
void ClearInfoWindow(CButtonWindow* window) { CallIfSet(g_hooks.clearInfoWindow, window); }

std::string ShieldFileName(int countryId) {
  if (g_hooks.shieldFileName) return g_hooks.shieldFileName(countryId);
  // A tag FRA gives gfx\map\shields\shield_FRA.bmp; a shorter tag is used whole.
  return "gfx\\map\\shields\\shield_" + std::string(CountryTagOf(countryId)).substr(0, 3) + ".bmp";
}

}  // namespace widget_services
