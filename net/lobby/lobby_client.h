// The program's end of the online lobby: one-shot queries to the lobby's name server (the
// channels of this game, the game server of a channel) and one lasting connection to that
// game server, carried by the endpoint's message link. Replies and notices come in on the
// link's reader thread, where the handlers turn them into result pairs for the lobby screen
// and keep a mirror of the channel's players and games. The endpoint never calls into the
// screen.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "net/lobby/lobby_identity.h"
#include "net/lobby/lobby_link.h"
#include "net/lobby/lobby_provider.h"
#include "net/lobby/lobby_socket.h"
#include "net/lobby/lobby_sync.h"

struct LobbyResult {
  int kind = -1;
  int value = -1;
  friend bool operator==(const LobbyResult&, const LobbyResult&) = default;
};

// The connect query's answer.
struct ServerAddress {
  std::string host;
  int port = 0;
  int status = 0;
};

class CKBClient : public CKBIdentity {
 public:
  static constexpr int kTimeoutMs = 10000;
  // Longest name-server string, its NUL included.
  static constexpr int kMaximumString = 100;
  // More channels than this in one list are taken for a broken name server.
  static constexpr uint32_t kMaximumChannels = 1000;

  // Connect answers beside the name server's own statuses.
  static constexpr int kConnected = 0;
  static constexpr int kNoNameServer = 1;
  static constexpr int kExchangeFailed = 3;

  explicit CKBClient(int maximumFrameLength);
  // Sends what was queued, then shuts the connection down, joins the link's threads and
  // closes; last the identities leave the registry.
  ~CKBClient() override;

  LobbyRole Role() const override { return LobbyRole::kEndpoint; }

  // The channel-list query: 0, or 1 on any failure. The names land in the channel names.
  int RequestChannelList(const std::string& host, int port, const std::string& gameKey);
  std::vector<std::string> GetChannelNames();
  // The connect query: the game server's address, or status 1 (no name server) or 3.
  ServerAddress QueryServerAddress(const std::string& host, int port, const std::string& gameKey,
                                   const std::string& channel);
  // The connect query, then the main connection: 0 when connected, else 1, 3 or the name
  // server's status.
  int Connect(const std::string& host, int port, const std::string& gameKey,
              const std::string& channel);
  CMessageLink& Link() { return link_; }
  // Waits at most 10 s for the server's session number: true when it came. False on the
  // time-out, a cancel or the endpoint's deletion.
  bool WaitForSession();

  void SendPlayerName(const std::string& name);
  // The text becomes "<" + own player name + ">: " + text, and is sent.
  void SendChat(std::string& text);
  void HostGame(const std::string& name, const std::string& info, uint32_t maximumPlayers);
  void JoinGame(uint32_t gameId);
  void LeaveGame();
  void CloseGame();
  void LaunchGame();

  // The oldest result pair; (-1, -1) when there is none. Never blocks but for the lock.
  LobbyResult PollResult();

  // Any thread: ends every blocked call at once with its failure (the main socket and a
  // running name-server query are shut down, a session wait is released). What is called
  // afterwards fails too.
  void Cancel();

  // Read by the lobby screen.
  bool IsConnected() const { return connected_ != 0; }
  // The mirror and the fields under its mutex: the chat line, its flag, the launch address.
  Gameprovider& Registry() { return registry_; }
  // Under the registry's mutex: the line not yet taken, and the flag cleared; false when
  // there is none.
  bool TakeChatLine(std::string& line);
  std::string LaunchAddress();
  std::string OwnPlayerName();
  IdentityPair SessionIdentity() const { return sessionIdentity_.Identity(); }

  // Handlers, on the link's reader thread.
  void OnReply(uint32_t type, uint32_t value);
  void OnSessionId(uint32_t number);
  void OnGameAdded(uint32_t hostPlayerId, uint32_t gameId, const char* hostAddress,
                   const char* name, const char* info, uint32_t maximumPlayers);
  void OnGameClosed(uint32_t hostPlayerId);
  void OnPlayerJoinedGame(uint32_t gameId, uint32_t playerId);
  void OnPlayerLeftGame(uint32_t playerId);
  void OnPlayerLeft(uint32_t playerId);
  void OnPlayerAdded(const char* address, const char* userName, uint32_t playerId);
  void OnGameEvent(uint32_t code, uint32_t gameId);
  void OnChatLine(const char* line);

 private:
  void Queue(LobbyPacket& packet);
  LobbyPacket Request(uint32_t type) const;
  void PushResult(int kind, int value) { results_.Push({kind, value}); }
  // A name-server query's socket, reachable by Cancel; false when cancelled already.
  bool BeginQuery(Bsocket* socket);
  void EndQuery();

  std::atomic<uint8_t> chatLineFlag_{0};
  CKBIdentity sessionIdentity_;
  Bsocket mainSocket_{0, true, kTimeoutMs};
  ThreadSafeList<LobbyResult> results_;
  CMessageLink link_;
  PSemaphore sessionSemaphore_{"Noname semaphore", 0};
  Gameprovider registry_{0};
  std::string launchAddress_;
  std::vector<std::string> channelNames_;
  std::string ownPlayerName_;
  std::string chatLine_;
  std::atomic<uint8_t> connected_{0};

  std::mutex queryMutex_;
  Bsocket* query_ = nullptr;
  std::atomic<bool> cancelled_{false};
};

// Binds the endpoint's reply and notice handlers (RegisterHandlers calls it).
void RegisterEndpointHandlers(std::array<std::unique_ptr<PacketHandler>, kLobbyTypeCount>& table);
