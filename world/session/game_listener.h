// The receiver of the game-wide events: the day events of the clock, scripted events, the
// end of the game and the network's lag and ready messages.
#pragma once
#include <functional>

#include "core/object_id.h"

class CKVEvent;

// What the listener reaches in the layers above; a missing entry does nothing.
struct GameListenerHooks {
  // The end-of-game dialog for the local player's country with the winner id.
  std::function<void(int winner)> showEndDialog;
  // CNetwork::ReduceLag for the sending player.
  std::function<void(int player)> reduceLag;
  // Clears the ready flag of the player at the index in the network session.
  std::function<void(int playerIndex)> clearPlayerReady;
};
void SetGameListenerHooks(const GameListenerHooks& hooks);
GameListenerHooks& GetGameListenerHooks();

// Type numbers without a name of their own.
inline constexpr int kEventEndOfGame = 194;
inline constexpr int kEventPlayerNotReady = 207;

class CGameListener : public CReceiverObject {
 public:
  // Takes the id (8, 1) and lets the router reach it as g_GameListener.
  CGameListener();
  ~CGameListener() override;

  int HandleEvent(CKVEvent* event) override;
};

// The listener of the running game; null outside one.
extern CGameListener* g_GameListener;
// Deletes the old listener and makes a new one.
CGameListener* CreateGameListener();
void DestroyGameListener();
