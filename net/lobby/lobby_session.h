// The serving side's object for one connected endpoint: it answers the endpoint's requests
// on the channel's shared registry and tells every connected endpoint what changed. The
// program registers none; a lobby server registers one per connection under the
// endpoint's session identity (3334, n).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "net/lobby/lobby_identity.h"
#include "net/lobby/lobby_link.h"
#include "net/lobby/lobby_packet.h"
#include "net/lobby/lobby_provider.h"
#include "net/lobby/lobby_sync.h"

class LobbySession;

// Every session of a server, under its own mutex. Lock order: the registry's mutex, then
// this one.
struct LobbySessionList {
  Mutex mutex{"Session list mutex"};
  std::vector<LobbySession*> sessions;
};

class LobbySession : public CKBIdentity {
 public:
  LobbySession(std::string address, Gameprovider* registry, LobbySessionList* sessions,
               CMessageLink* link);
  ~LobbySession() override;

  LobbyRole Role() const override { return LobbyRole::kSession; }

  // Request handlers (the link's reader thread). Each answers with the reply of type
  // request + 1 carrying the result code.
  void OnHostGame(const char* name, const char* info, uint32_t maximumPlayers);
  void OnJoinGame(uint32_t gameId);
  void OnLeaveGame();
  void OnCloseGame();
  void OnLaunchGame();
  void OnPlayerName(const char* userName);
  void OnChat(const char* line);

  // Packets from the serving side, addressed (3333, 666) to (3333, 666).
  void SendValuePacket(uint32_t type, uint32_t value);
  void SendPairPacket(uint32_t type, uint32_t first, uint32_t second);
  void SendGamePacket(const LobbyGame& game);
  void SendPlayerPacket(const LobbyPlayer& player);
  void Send(const LobbyPacket& packet);
  // To every session (the list's mutex is taken), or to those whose player is in the game.
  void SendToAll(const LobbyPacket& packet);
  void SendToGamePlayers(const LobbyGame& game, const LobbyPacket& packet);

  // Told of every request served, with its result (a lobby server's log).
  void SetRequestLog(std::function<void(const std::string&)> log) { log_ = std::move(log); }

  const std::string& Address() const { return address_; }
  LobbyPlayer* Player() const { return player_; }
  // The registry removed the record (the server's clean-up).
  void ForgetPlayer() { player_ = nullptr; }
  CMessageLink* Link() const { return link_; }

 private:
  std::string address_;
  Gameprovider* registry_;
  LobbySessionList* sessions_;
  CMessageLink* link_;
  LobbyPlayer* player_ = nullptr;
  std::function<void(const std::string&)> log_;

  void Log(const std::string& request, int code);
};

LobbyPacket LobbyValuePacket(uint32_t type, uint32_t value);
LobbyPacket LobbyPairPacket(uint32_t type, uint32_t first, uint32_t second);
LobbyPacket LobbyGamePacket(const LobbyGame& game);
LobbyPacket LobbyPlayerPacket(const LobbyPlayer& player);
