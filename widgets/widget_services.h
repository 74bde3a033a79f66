// What the windows and the desktop need of the layers above the widgets: the front end,
// the game session, the network session and the in-game interface. Each of those layers
// fills in its entries when its object is made and clears them when it goes; until then
// the defaults answer as if the object did not exist (no front end, no network game, no
// dialog, nobody takes the event).
#pragma once
#include <functional>
#include <string>
#include <vector>

class CButtonWindow;
class CEditBox;
class CKVEvent;

namespace widget_services {

using EventHook = std::function<int(CKVEvent*)>;

// One row of the session's player table, as the chat and the player-dropped dialog read it.
struct ChatPlayer {
  int playerId = 0;
  int countryId = 0;
  bool chatRecipient = false;  // chat lines go to this player
  std::string name;
  int lag = 0;  // raw timer periods since his last ping
  bool ready = false;
};

struct Hooks {
  // Front end (frontend/).
  std::function<bool()> frontEndActive;  // IsFrontEndActive: a front-end screen is shown
  std::function<void(int screenId)> showFrontEndScreen;  // CFrontEndManager::ShowScreen
  // The shown end screen takes the game's result text and its texts for the country (kind 1:
  // other major countries were in the game): CEndScreen::SetResultText and SetTexts.
  std::function<void(const std::string& text, int countryId, int kind)> setGameResult;

  // Game session (world/).
  std::function<bool()> isMultiplayer;      // IsMultiplayer
  std::function<bool()> waitingForPlayers;  // the session waits for its players to start

  // Network session (net/).
  std::function<bool()> networkGame;                 // the session's networked flag
  std::function<int()> ownPlayerId;                  // the player id of the own table entry
  std::function<std::vector<ChatPlayer>()> players;  // the player table, in table order
  // Whether chat lines go to the player at the table index.
  std::function<void(int index, bool on)> setChatRecipient;
  // The host drops the player from the session (his connection is closed).
  std::function<void(int playerId)> dropPlayer;

  // In-game interface (interface/).
  std::function<bool()> modalDialogOpen;  // g_ModalDialog is set (its events: receivers)
  EventHook mapViewInput;                 // g_MapView's input handler
  EventHook passEventToDialog;            // CPlayerCountry::PassEventToDialog
  std::function<bool()> dialogOpen;       // the player's country has its dialog open
  EventHook pauseButton;                  // button 37 of the button area; 0 when it is missing
  EventHook messageLogHandleEvent;        // g_MessageLog; 0 when there is none
  std::function<void()> drawMessageLog;   // g_MessageLog->Draw(0)
  // A CMessageRecord of the text added to g_MessageLog with the message type.
  std::function<void(const char* text, int messageType)> addLogMessage;
  // g_MessageLog takes back the shown state that the chat panel saved.
  std::function<void()> restoreMessageLogShown;
  EventHook consoleHandleEvent;           // g_Console
  EventHook miniMapHandleEvent;           // g_MiniMap
  std::function<CEditBox*()> chatPanel;   // the player's chat panel, null when closed
  std::function<void()> forgetChatPanel;  // the player's country forgets its (deleted) panel
  std::function<int()> playerCountryId;   // the local player's country id; 0 without one
  // CPlayerCountry::SetInfoWindow (deletes the previous one) and ClearInfoWindow.
  std::function<void(CButtonWindow*)> setInfoWindow;
  std::function<void(CButtonWindow*)> clearInfoWindow;

  // Game world (world/): GetShieldFileName.
  std::function<std::string(int countryId)> shieldFileName;
};

Hooks& Registered();
// Back to the defaults (tests; shutdown).
void ResetHooks();

// Calls through the table, with the defaults when an entry is not set.
bool FrontEndActive();
void ShowFrontEndScreen(int screenId);
void SetGameResult(const std::string& text, int countryId, int kind);
bool IsMultiplayer();
bool WaitingForPlayers();
bool NetworkGame();
int OwnPlayerId();
std::vector<ChatPlayer> Players();
void SetChatRecipient(int index, bool on);
void DropPlayer(int playerId);
bool ModalDialogOpen();
int MapViewInput(CKVEvent* event);
int PassEventToDialog(CKVEvent* event);
bool DialogOpen();
int PauseButtonHandleEvent(CKVEvent* event);
int MessageLogHandleEvent(CKVEvent* event);
void DrawMessageLog();
void AddLogMessage(const char* text, int messageType);
void RestoreMessageLogShown();
int ConsoleHandleEvent(CKVEvent* event);
int MiniMapHandleEvent(CKVEvent* event);
CEditBox* ChatPanel();
void ForgetChatPanel();
int PlayerCountryId();
void SetInfoWindow(CButtonWindow* window);
void ClearInfoWindow(CButtonWindow* window);
// "gfx\map\shields\shield_xxx.bmp" with the first three characters of the country's tag
// until the game world registers its own.
std::string ShieldFileName(int countryId);

}  // namespace widget_services
