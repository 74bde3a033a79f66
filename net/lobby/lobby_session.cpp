/*
 * Turns each request of one endpoint into a registry call, a reply to that endpoint and, when
 * something changed, a broadcast. Except for chat, a handler holds the registry's mutex from the
 * call to the last packet, so all sessions are told of changes in the order in which they
 * happened. The broadcasts take the session list's mutex inside it. player_ stays null until a
 * name is accepted, and the registry answers 14 to a null player, so the handlers pass it on
 * unchecked.
 */
#include "net/lobby/lobby_session.h"

#include <utility>

LobbyPacket LobbyValuePacket(uint32_t type, uint32_t value) {
  LobbyPacket packet(type, kLobbyEndpointIdentity, kLobbyEndpointIdentity);
  packet.AddU32(value);
  return packet;
}

LobbyPacket LobbyPairPacket(uint32_t type, uint32_t first, uint32_t second) {
  LobbyPacket packet(type, kLobbyEndpointIdentity, kLobbyEndpointIdentity);
  packet.AddU32(first).AddU32(second);
  return packet;
}

// Describes the game and its host but not the other members; those are told separately with
// kLobbyPlayerJoinedGame packets.
LobbyPacket LobbyGamePacket(const LobbyGame& game) {
  LobbyPacket packet(kLobbyGame, kLobbyEndpointIdentity, kLobbyEndpointIdentity);
  packet.AddU32(game.host.playerId)
      .AddU32(game.gameId)
      .AddString(game.host.address)
      .AddString(game.name)
      .AddString(game.info)
      .AddU32(game.maximumPlayers);
  return packet;
}

LobbyPacket LobbyPlayerPacket(const LobbyPlayer& player) {
  LobbyPacket packet(kLobbyPlayer, kLobbyEndpointIdentity, kLobbyEndpointIdentity);
  packet.AddString(player.address).AddString(player.userName).AddU32(player.playerId);
  return packet;
}

LobbySession::LobbySession(std::string address, Gameprovider* registry,
                           LobbySessionList* sessions, CMessageLink* link)
    : address_(std::move(address)), registry_(registry), sessions_(sessions), link_(link) {}

// Clears the identity and nothing else. The session list holds plain pointers, so the session has
// to be out of it before it is destroyed, or SendToAll would use a dead object.
LobbySession::~LobbySession() { ClearIdentity(); }

void LobbySession::Log(const std::string& request, int code) {
  if (!log_) return;
  // Before a name is accepted the entry shows a dash, as in "join 1000 by -: 14".
  const std::string who = player_ ? player_->userName : std::string("-");
  log_(request + " by " + who + ": " + std::to_string(code));
}

void LobbySession::Send(const LobbyPacket& packet) { link_->QueuePacket(packet); }

void LobbySession::SendValuePacket(uint32_t type, uint32_t value) {
  Send(LobbyValuePacket(type, value));
}

void LobbySession::SendPairPacket(uint32_t type, uint32_t first, uint32_t second) {
  Send(LobbyPairPacket(type, first, second));
}

void LobbySession::SendGamePacket(const LobbyGame& game) { Send(LobbyGamePacket(game)); }

void LobbySession::SendPlayerPacket(const LobbyPlayer& player) { Send(LobbyPlayerPacket(player)); }

// The requesting session gets the packet too when it is in the list, so its endpoint sees its own
// change as the others do.
void LobbySession::SendToAll(const LobbyPacket& packet) {
  MutexLock lock(sessions_->mutex);
  for (LobbySession* session : sessions_->sessions) session->Send(packet);
}

void LobbySession::SendToGamePlayers(const LobbyGame& game, const LobbyPacket& packet) {
  MutexLock lock(sessions_->mutex);
  for (LobbySession* session : sessions_->sessions) {
    // Membership is read from the registry's records, so the caller holds the registry's mutex and
    // calls this while the game still exists.
    if (session->player_ && game.players.Contains(session->player_)) session->Send(packet);
  }
}

void LobbySession::OnHostGame(const char* name, const char* info, uint32_t maximumPlayers) {
  MutexLock lock(registry_->GetMutex());
  // Read before CreateGame, which advances the counter on success. The lock spans both calls, so
  // no other session can take this id in between.
  const uint32_t gameId = registry_->NextGameId();
  const int code = registry_->CreateGame(player_, name, info, maximumPlayers);
  SendValuePacket(kLobbyHostGameReply, static_cast<uint32_t>(code));
  Log(std::string("host ") + name, code);
  if (code != kLobbyDone) return;
  if (const LobbyGame* game = registry_->FindGame(gameId)) SendToAll(LobbyGamePacket(*game));
}

void LobbySession::OnJoinGame(uint32_t gameId) {
  MutexLock lock(registry_->GetMutex());
  const int code = registry_->JoinGame(gameId, player_);
  SendValuePacket(kLobbyJoinGameReply, static_cast<uint32_t>(code));
  Log("join " + std::to_string(gameId), code);
  if (code == kLobbyDone) {
    // player_ is not null here, since JoinGame answers 14 for a null player.
    SendToAll(LobbyPairPacket(kLobbyPlayerJoinedGame, gameId, player_->playerId));
  }
}

void LobbySession::OnLeaveGame() {
  MutexLock lock(registry_->GetMutex());
  const int code = registry_->LeaveGame(player_);
  SendValuePacket(kLobbyLeaveGameReply, static_cast<uint32_t>(code));
  Log("leave", code);
  // The host gets 5 as his reply, yet the game ends all the same. The members are told first,
  // because CloseGame destroys the set that SendToGamePlayers needs.
  if (code == kLobbyPlayerHosts) {
    // The host leaving closes his game.
    if (const LobbyGame* game = registry_->FindGame(player_->gameId)) {
      SendToGamePlayers(*game, LobbyPairPacket(kLobbyGameEvent, 11, game->gameId));
    }
    if (registry_->CloseGame(player_) == kLobbyDone) {
      // The closed game is named by its host's player id, not by its game id; the host's own
      // gameId is already 0 by now.
      SendToAll(LobbyValuePacket(kLobbyGameClosed, player_->playerId));
    }
  } else if (code == kLobbyDone) {
    // The player id is enough, since a player is in one game at most.
    SendToAll(LobbyValuePacket(kLobbyPlayerLeftGame, player_->playerId));
  }
}

void LobbySession::OnCloseGame() {
  MutexLock lock(registry_->GetMutex());
  const int code = registry_->CloseGame(player_);
  SendValuePacket(kLobbyCloseGameReply, static_cast<uint32_t>(code));
  Log("close", code);
  if (code == kLobbyDone) SendToAll(LobbyValuePacket(kLobbyGameClosed, player_->playerId));
}

void LobbySession::OnLaunchGame() {
  MutexLock lock(registry_->GetMutex());
  // CheckHost changes nothing, so a refused launch leaves the game open.
  const int code = registry_->CheckHost(player_);
  SendValuePacket(kLobbyLaunchGameReply, static_cast<uint32_t>(code));
  Log("launch", code);
  if (code != kLobbyDone) return;
  if (const LobbyGame* game = registry_->FindGame(player_->gameId)) {
    // Event 10 goes to the members while the game still has them. The launch then takes the game
    // out of the registry, and the whole channel hears that it closed.
    SendToGamePlayers(*game, LobbyPairPacket(kLobbyGameEvent, 10, game->gameId));
  }
  if (registry_->CloseGame(player_) == kLobbyDone) {
    SendToAll(LobbyValuePacket(kLobbyGameClosed, player_->playerId));
  }
}

void LobbySession::OnPlayerName(const char* userName) {
  MutexLock lock(registry_->GetMutex());
  if (player_) {
    // One name a session: a second would leave the first record behind.
    SendValuePacket(kLobbyPlayerNameReply, kLobbyNameTaken);
    Log(std::string("name ") + userName, kLobbyNameTaken);
    return;
  }
  const auto [code, player] = registry_->AddPlayer(userName, address_);
  SendValuePacket(kLobbyPlayerNameReply, static_cast<uint32_t>(code));
  // Set before the log call, so an accepted name is logged under itself and a refused one under a
  // dash.
  if (code == kLobbyDone) player_ = player;
  Log(std::string("name ") + userName, code);
  if (code != kLobbyDone) return;
  SendToAll(LobbyPlayerPacket(*player_));
  // The newcomer learns the channel as it stands.
  for (const auto& [id, other] : registry_->Players().Entries()) SendPlayerPacket(*other);
  // Players were sent before the games, so the player ids in these packets name records that the
  // newcomer already has. The host is in the game's set as well, so he gets a joined packet like
  // the other members.
  for (const auto& [id, game] : registry_->Games()) {
    SendGamePacket(game);
    for (const auto& [playerId, member] : game.players.Entries()) {
      SendPairPacket(kLobbyPlayerJoinedGame, game.gameId, playerId);
    }
  }
}

void LobbySession::OnChat(const char* line) {
  // The packet carries just the line: the session adds no user name or player id to it. Chat
  // leaves the registry unchanged, so the list's mutex taken in SendToAll is enough.
  LobbyPacket packet(kLobbyChatLine, kLobbyEndpointIdentity, kLobbyEndpointIdentity);
  packet.AddString(line);
  SendToAll(packet);
  Log(std::string("chat ") + line, 0);
}
