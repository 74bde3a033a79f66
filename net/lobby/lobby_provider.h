// The registry of the players in a lobby channel and of the games they host, with the rules
// for creating, joining, leaving, closing and launching a game. The serving side keeps the
// channel's registry with it; every lobby endpoint keeps one as its mirror of the channel.
// Callers hold the registry's mutex around every operation.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "net/lobby/lobby_sync.h"

// Result codes of the registry's operations.
enum LobbyResultCode : int {
  kLobbyDone = 0,
  kLobbyNameExists = 1,
  kLobbyFull = 2,  // the game limit is reached (creating) or the game is full (joining)
  kLobbyNoSuchGame = 3,
  kLobbyNoPlayers = 4,
  kLobbyPlayerHosts = 5,
  kLobbyAlreadyInGame = 7,
  kLobbyNotInGame = 8,
  kLobbyNotHost = 9,
  kLobbyNameTaken = 12,
  kLobbyNoPlayer = 14,  // no player, or game id 0
};

class LobbyPlayer {
 public:
  LobbyPlayer() = default;
  LobbyPlayer(std::string address, std::string userName, uint32_t gameId, uint32_t playerId)
      : address(std::move(address)),
        userName(std::move(userName)),
        gameId(gameId),
        playerId(playerId) {}
  virtual ~LobbyPlayer() = default;
  LobbyPlayer(const LobbyPlayer&) = default;
  LobbyPlayer& operator=(const LobbyPlayer&) = default;

  std::string address = "Invalid ip";
  std::string userName = "Invalid user";
  uint32_t gameId = 0;  // 0: in no game
  uint32_t playerId = 0;
};

// Players by id; owns none of them.
class PlayerSet {
 public:
  virtual ~PlayerSet() = default;
  // The player, or null when one of the same user name (exact comparison) or of the same id
  // is in the set already.
  LobbyPlayer* Insert(LobbyPlayer* player);
  // False when the player's id is not in the set.
  bool Erase(const LobbyPlayer* player);
  bool Contains(const LobbyPlayer* player) const;
  LobbyPlayer* Find(uint32_t playerId) const;
  std::size_t Size() const { return players_.size(); }
  bool Empty() const { return players_.empty(); }
  const std::map<uint32_t, LobbyPlayer*>& Entries() const { return players_; }

 private:
  std::map<uint32_t, LobbyPlayer*> players_;
};

class LobbyGame {
 public:
  virtual ~LobbyGame() = default;

  // Sets the fields; when the game has room the host joins it (his game id is this game's);
  // then the host's fields are copied into the host record.
  void Set(uint32_t gameId, LobbyPlayer* host, const std::string& name, const std::string& info,
           uint32_t maximumPlayers);
  int AddPlayer(LobbyPlayer* player);
  int RemovePlayer(LobbyPlayer* player);
  // Every player leaves: game id 0.
  void ClearPlayers();
  bool IsHost(const LobbyPlayer* player) const { return player->playerId == host.playerId; }

  std::string name;
  std::string info;
  LobbyPlayer host;
  PlayerSet players;
  uint32_t maximumPlayers = 0;  // 0: no limit
  uint32_t gameId = 0;
};

class Gameprovider {
 public:
  static constexpr uint32_t kFirstId = 1000;

  // A game limit of 0: no limit.
  explicit Gameprovider(uint32_t gameLimit = 0);
  virtual ~Gameprovider();
  Gameprovider(const Gameprovider&) = delete;
  Gameprovider& operator=(const Gameprovider&) = delete;

  // A new record under the next player id: (0, record), or (12, null) when the user name or
  // the id is taken. The second form takes the id from the caller (the mirror uses the
  // server's ids).
  std::pair<int, LobbyPlayer*> AddPlayer(const std::string& userName, const std::string& address);
  std::pair<int, LobbyPlayer*> AddPlayer(const std::string& userName, const std::string& address,
                                         uint32_t playerId);
  // Takes the player out of his game first (closing it when he hosts it), then deletes the
  // record. False for no player or one the registry does not hold.
  bool RemovePlayer(LobbyPlayer* player);

  // Checks in order: no host 14, the limit reached 2, the host in a game 7, the name taken 1;
  // then the game is entered: 0. The first form takes the next game id, the second the
  // caller's (0 or an id in use answer 14 and 1).
  int CreateGame(LobbyPlayer* host, const std::string& name, const std::string& info,
                 uint32_t maximumPlayers);
  int CreateGame(LobbyPlayer* host, const std::string& name, const std::string& info,
                 uint32_t maximumPlayers, uint32_t gameId);
  int JoinGame(uint32_t gameId, LobbyPlayer* player);
  // 5, changing nothing, for the game's host.
  int LeaveGame(LobbyPlayer* player);
  int CloseGame(LobbyPlayer* player);
  // 0 when the player hosts his game, else 14, 3 or 9.
  int CheckHost(LobbyPlayer* player);

  LobbyPlayer* FindPlayer(uint32_t playerId) const { return players_.Find(playerId); }
  LobbyGame* FindGame(uint32_t gameId);
  const std::map<uint32_t, LobbyGame>& Games() const { return games_; }
  const PlayerSet& Players() const { return players_; }
  uint32_t GameLimit() const { return gameLimit_; }
  uint32_t NextGameId() const { return nextGameId_; }
  uint32_t NextPlayerId() const { return nextPlayerId_; }
  Mutex& GetMutex() { return mutex_; }

 private:
  int EnterGame(LobbyPlayer* host, const std::string& name, const std::string& info,
                uint32_t maximumPlayers, uint32_t gameId);

  std::map<uint32_t, LobbyGame> games_;
  uint32_t gameLimit_;
  uint32_t nextGameId_ = kFirstId;
  uint32_t nextPlayerId_ = kFirstId;
  Mutex mutex_{"Gameprovider mutex"};
  PlayerSet players_;
};
