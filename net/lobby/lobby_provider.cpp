/*
 * Keeps the player records and the games, and changes both together for each request. Gameprovider
 * allocates and deletes the records, while a game's PlayerSet just points at them, so a record has
 * to leave its game before it is deleted. The gameId in a record is the way back to the game, with
 * 0 for none; leaving, closing and the host check all find the game through it. Requests test
 * first and change afterwards, so a refused one leaves the registry as it was.
 */
#include "net/lobby/lobby_provider.h"

// --- PlayerSet --------------------------------------------------------------------------

LobbyPlayer* PlayerSet::Insert(LobbyPlayer* player) {
  // The map is ordered by id, so a name clash takes a walk over the set; an id clash shows when
  // emplace refuses. Either refusal leaves the set unchanged.
  for (const auto& [id, other] : players_) {
    if (other->userName == player->userName) return nullptr;
  }
  return players_.emplace(player->playerId, player).second ? player : nullptr;
}

bool PlayerSet::Erase(const LobbyPlayer* player) {
  auto it = players_.find(player->playerId);
  if (it == players_.end()) return false;
  players_.erase(it);
  return true;
}

bool PlayerSet::Contains(const LobbyPlayer* player) const {
  auto it = players_.find(player->playerId);
  // The pointer is compared as well as the id, so a different record under the same id does not
  // count as a member.
  return it != players_.end() && it->second == player;
}

LobbyPlayer* PlayerSet::Find(uint32_t playerId) const {
  auto it = players_.find(playerId);
  return it == players_.end() ? nullptr : it->second;
}

// --- LobbyGame --------------------------------------------------------------------------

void LobbyGame::Set(uint32_t id, LobbyPlayer* hostPlayer, const std::string& gameName,
                    const std::string& gameInfo, uint32_t maximum) {
  gameId = id;
  name = gameName;
  info = gameInfo;
  maximumPlayers = maximum;
  if (maximumPlayers == 0 || players.Size() < maximumPlayers) {
    // The id is written before the insert and taken back on refusal, so the copy made below has
    // the host's final gameId. The host uses up a place: with a maximum of 4, three others can
    // join.
    hostPlayer->gameId = gameId;
    if (!players.Insert(hostPlayer)) hostPlayer->gameId = 0;
  }
  host = *hostPlayer;
}

int LobbyGame::AddPlayer(LobbyPlayer* player) {
  if (maximumPlayers != 0 && players.Size() >= maximumPlayers) return kLobbyFull;
  player->gameId = gameId;
  if (!players.Insert(player)) {
    player->gameId = 0;
    return kLobbyAlreadyInGame;
  }
  return kLobbyDone;
}

int LobbyGame::RemovePlayer(LobbyPlayer* player) {
  if (players.Empty()) return kLobbyNoPlayers;
  // Erase goes by id alone; this test makes sure that the member is this very record.
  if (!players.Contains(player)) return kLobbyNotInGame;
  players.Erase(player);
  player->gameId = 0;
  return kLobbyDone;
}

// Resets the records but leaves the set filled. CloseGame erases the whole game right afterwards.
void LobbyGame::ClearPlayers() {
  for (const auto& [id, player] : players.Entries()) player->gameId = 0;
}

// --- Gameprovider -----------------------------------------------------------------------

Gameprovider::Gameprovider(uint32_t gameLimit) : gameLimit_(gameLimit) {}

Gameprovider::~Gameprovider() {
  games_.clear();
  for (const auto& [id, player] : players_.Entries()) delete player;
}

std::pair<int, LobbyPlayer*> Gameprovider::AddPlayer(const std::string& userName,
                                                     const std::string& address) {
  auto answer = AddPlayer(userName, address, nextPlayerId_);
  // A refused name uses up no id: if the first player is refused, 1000 is still there for the next
  // one.
  if (answer.first == kLobbyDone) ++nextPlayerId_;
  return answer;
}

std::pair<int, LobbyPlayer*> Gameprovider::AddPlayer(const std::string& userName,
                                                     const std::string& address,
                                                     uint32_t playerId) {
  // The unique_ptr frees the record when the insert is refused. On success release() hands it to
  // the registry, which deletes it in RemovePlayer or in the destructor.
  auto record = std::make_unique<LobbyPlayer>(address, userName, 0, playerId);
  if (!players_.Insert(record.get())) return {kLobbyNameTaken, nullptr};
  return {kLobbyDone, record.release()};
}

bool Gameprovider::RemovePlayer(LobbyPlayer* player) {
  if (!player || !players_.Contains(player)) return false;
  // No game keeps a player whose record is gone.
  if (LobbyGame* game = FindGame(player->gameId)) {
    // Taking out a host alone would leave a game whose host no longer exists. Closing it also sets
    // the other members' gameId to 0, so they can join elsewhere.
    if (game->IsHost(player)) {
      CloseGame(player);
    } else {
      game->RemovePlayer(player);
    }
  }
  player->gameId = 0;
  players_.Erase(player);
  // Copies of the pointer held elsewhere dangle from here on; a session drops its own through
  // ForgetPlayer.
  delete player;
  return true;
}

int Gameprovider::CreateGame(LobbyPlayer* host, const std::string& name, const std::string& info,
                             uint32_t maximumPlayers) {
  // The counter moves on only after success, so a caller that reads NextGameId() just before,
  // under the same lock, knows the id of the new game.
  const int code = EnterGame(host, name, info, maximumPlayers, nextGameId_);
  if (code == kLobbyDone) ++nextGameId_;
  return code;
}

int Gameprovider::CreateGame(LobbyPlayer* host, const std::string& name, const std::string& info,
                             uint32_t maximumPlayers, uint32_t gameId) {
  return EnterGame(host, name, info, maximumPlayers, gameId);
}

int Gameprovider::EnterGame(LobbyPlayer* host, const std::string& name, const std::string& info,
                            uint32_t maximumPlayers, uint32_t gameId) {
  if (!host) return kLobbyNoPlayer;
  if (gameLimit_ != 0 && games_.size() >= gameLimit_) return kLobbyFull;
  if (host->gameId != 0) return kLobbyAlreadyInGame;
  for (const auto& [id, game] : games_) {
    if (game.name == name) return kLobbyNameExists;
  }
  // An id of no game, or of one already entered, would make two games of one.
  if (gameId == 0) return kLobbyNoPlayer;
  if (games_.count(gameId)) return kLobbyNameExists;
  // operator[] builds an empty game inside the map, where its address stays fixed until it is
  // erased. Pointers from FindGame therefore survive the entry of other games.
  games_[gameId].Set(gameId, host, name, info, maximumPlayers);
  return kLobbyDone;
}

int Gameprovider::JoinGame(uint32_t gameId, LobbyPlayer* player) {
  if (gameId == 0 || !player) return kLobbyNoPlayer;
  LobbyGame* game = FindGame(gameId);
  // The game is looked up before the player's own state, so a player in game 1000 who asks for an
  // unknown 1005 gets 3, not 7.
  if (!game) return kLobbyNoSuchGame;
  if (player->gameId != 0) return kLobbyAlreadyInGame;
  return game->AddPlayer(player);
}

int Gameprovider::LeaveGame(LobbyPlayer* player) {
  if (!player) return kLobbyNoPlayer;
  LobbyGame* game = FindGame(player->gameId);
  // A player in no game has gameId 0, which FindGame answers with null, so he gets 3 here.
  if (!game) return kLobbyNoSuchGame;
  if (game->IsHost(player)) return kLobbyPlayerHosts;
  return game->RemovePlayer(player);
}

int Gameprovider::CloseGame(LobbyPlayer* player) {
  if (!player) return kLobbyNoPlayer;
  LobbyGame* game = FindGame(player->gameId);
  if (!game) return kLobbyNoSuchGame;
  if (!game->IsHost(player)) return kLobbyNotHost;
  game->ClearPlayers();
  // The key is copied because the game's own gameId is destroyed by the erase that uses it.
  const uint32_t closed = game->gameId;
  games_.erase(closed);
  return kLobbyDone;
}

int Gameprovider::CheckHost(LobbyPlayer* player) {
  if (!player) return kLobbyNoPlayer;
  LobbyGame* game = FindGame(player->gameId);
  if (!game) return kLobbyNoSuchGame;
  return game->IsHost(player) ? kLobbyDone : kLobbyNotHost;
}

LobbyGame* Gameprovider::FindGame(uint32_t gameId) {
  if (gameId == 0) return nullptr;
  auto it = games_.find(gameId);
  return it == games_.end() ? nullptr : &it->second;
}
