// The services above the engine core that the event router, the clock and the id lookups
// reach. Core declares them here as hooks; each higher layer fills in its own at start-up
// (or when its object is made) and clears them again when the object goes away. Until a
// hook is set its default answers as if the object did not exist: no network session
// (this machine is the host), no game running, nobody handles the event (0).
#pragma once
#include <functional>

#include "core/date.h"

class CKVEvent;
class CKVNetEvent;
class CIdHolder;
class CReceiverObject;

namespace receivers {

using EventHook = std::function<int(CKVEvent*)>;

struct Hooks {
  // Network session (net/).
  std::function<bool()> isServer;               // IsServer: no session, not networked, or host
  std::function<bool()> isSessionOpen;          // a session is open: wire copies are sent
  std::function<int()> localPlayerIndex;        // index in the session's player table
  std::function<void(CKVNetEvent*)> sendEvent;  // CNetwork::SendEvent
  EventHook sessionHandleEvent;                 // CSession::HandleEvent (start handshake)

  // Game world (world/).
  std::function<bool()> isGameRunning;  // IsGameRunning
  std::function<bool()> gameStarted;    // the game session's game-started flag
  std::function<bool()> holdFlag;       // the game session's hold flag (waiting for start)
  std::function<void()> clearHoldFlag;
  std::function<CDate()> startDate;                // GetStartDate
  EventHook gameSessionHandleEvent;                // CGameSession::HandleEvent
  EventHook requestDispatcherHandleEvent;          // CRequestDispatcher::HandleEvent
  std::function<CIdHolder*()> requestDispatcher;   // its id-holder part
  std::function<CIdHolder*(int)> country;          // g_Countries[index], null when empty
  std::function<CReceiverObject*(int)> province;   // province record's receiver part
  std::function<CReceiverObject*()> gameListener;  // g_GameListener

  // In-game interface (interface/).
  EventHook modalDialogHandleEvent;    // g_ModalDialog, 0 when none is open
  EventHook playerCountryHandleEvent;  // g_PlayerCountry, 0 when there is none
  std::function<bool()> playerPaused;  // the player's pause element reports a pause
  EventHook mapViewHandleEvent;        // g_MapView

  // Widgets (widgets/).
  EventHook desktopHandleEvent;    // CDesktop::HandleEvent
  EventHook desktopDispatchInput;  // CDesktop::DispatchInput

  // Front end (frontend/).
  EventHook frontEndHandleEvent;  // CFrontEndManager::HandleEvent
};

// The table the higher layers fill in.
Hooks& Registered();
// Back to the defaults (tests; shutdown).
void ResetHooks();

// Calls through the table, with the defaults when a hook is not set.
bool IsServer();
bool IsSessionOpen();
int LocalPlayerIndex();
void SendEvent(CKVNetEvent* copy);
int SessionHandleEvent(CKVEvent* event);

bool IsGameRunning();
bool GameStarted();
bool HoldFlag();
void ClearHoldFlag();
CDate GetStartDate();
int GameSessionHandleEvent(CKVEvent* event);
int RequestDispatcherHandleEvent(CKVEvent* event);
CIdHolder* RequestDispatcher();
CIdHolder* Country(int index);
CReceiverObject* Province(int number);
CReceiverObject* GameListener();

int ModalDialogHandleEvent(CKVEvent* event);
int PlayerCountryHandleEvent(CKVEvent* event);
bool PlayerPaused();
int MapViewHandleEvent(CKVEvent* event);

int DesktopHandleEvent(CKVEvent* event);
int DesktopDispatchInput(CKVEvent* event);

int FrontEndHandleEvent(CKVEvent* event);

}  // namespace receivers
