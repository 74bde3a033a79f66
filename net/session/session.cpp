#include "net/session/session.h"

#include "core/game_settings.h"

CSession* g_Session = nullptr;

CSession::CSession() { ResetPlayers(); }

void CSession::ResetPlayers() {
  for (SessionPlayer& player : players) {
    player.name.clear();
    player.country = -1;
    player.ready = false;
    player.started = false;
  }
  playerCount = open ? 0 : 1;
  if (!open && g_GameSettings != nullptr) players[0].name = g_GameSettings->record.playerName.data();
}

void CSession::SendPlayerInfo() {
  if (!open) return;
  ++playerInfoSent;
}

SessionPlayer* CSession::Player(int index) {
  return index >= 0 && index < kMaxPlayers ? &players[static_cast<std::size_t>(index)] : nullptr;
}

const SessionPlayer* CSession::Player(int index) const {
  return index >= 0 && index < kMaxPlayers ? &players[static_cast<std::size_t>(index)] : nullptr;
}
