/*
 * Finds a lobby server through a name server and then exchanges packets with it. The queries block
 * on short-lived sockets of their own, while requests are queued on link_, which works over the
 * main socket. Arriving packets reach the On... handlers, which update a mirror of players and
 * games under the registry mutex and push results for PollResult. The order of calls is Connect,
 * WaitForSession, then requests, because each request carries the session identity. Cancel can
 * interrupt a query, the connection or the wait from another thread.
 */
#include "net/lobby/lobby_client.h"

#include <chrono>

namespace {

constexpr IdentityPair kSessionOf(uint32_t number) { return {kLobbySessionBase, number}; }

// Numbers travel as four bytes, highest first; a partial send counts as failure.
bool SendU32(Bsocket& socket, uint32_t value) {
  uint8_t bytes[4];
  WriteBigEndian(bytes, value);
  return socket.SendAll(bytes, 4) == 4;
}

bool ReceiveU32(Bsocket& socket, uint32_t& value) {
  uint8_t bytes[4];
  if (socket.ReceiveExact(bytes, 4) != 4) return false;
  value = ReadBigEndian(bytes);
  return true;
}

bool ReceiveText(Bsocket& socket, std::string& text) {
  std::vector<char> bytes;
  if (socket.ReceiveString(bytes, CKBClient::kMaximumString) <= 0) return false;
  text = bytes.data();
  return true;
}

}  // namespace

CKBClient::CKBClient(int maximumFrameLength) : link_(&mainSocket_, maximumFrameLength) {}

CKBClient::~CKBClient() {
  // What was queued goes out first, then the connection ends.
  link_.QueueStop();
  // The wait is bounded, so a peer that no longer reads cannot hold up destruction for long at
  // this step.
  link_.WaitWriterEnded(std::chrono::milliseconds(500));
  // Shutting down ends a receive the reader may be blocked in. Both threads are joined before
  // Close, so neither can still be using the socket when it goes.
  mainSocket_.Shutdown();
  link_.JoinReader();
  link_.JoinWriter();
  mainSocket_.Close();
  sessionIdentity_.ClearIdentity();
  ClearIdentity();
}

// Registers the socket so that Cancel can close it. The flag is tested and the pointer stored
// under one lock, so Cancel either finds the socket or keeps the query from starting. Each success
// must be paired with EndQuery before the socket goes out of scope, or Cancel would reach a dead
// object.
bool CKBClient::BeginQuery(Bsocket* socket) {
  std::lock_guard lock(queryMutex_);
  if (cancelled_) return false;
  query_ = socket;
  return true;
}

void CKBClient::EndQuery() {
  std::lock_guard lock(queryMutex_);
  query_ = nullptr;
}

void CKBClient::Cancel() {
  {
    std::lock_guard lock(queryMutex_);
    cancelled_ = true;
    // Closing the socket makes the blocked query fail; the lock keeps the object alive meanwhile,
    // since EndQuery has to wait for it.
    if (query_) query_->Close();
  }
  mainSocket_.Shutdown();
  // Wakes WaitForSession, which then sees the flag set above and answers false.
  sessionSemaphore_.Post();
}

// Answers 0 on success and 1 on any failure or cancellation. The old names are dropped first, so a
// failed call does not leave the previous list behind.
int CKBClient::RequestChannelList(const std::string& host, int port, const std::string& gameKey) {
  {
    MutexLock lock(registry_.GetMutex());
    channelNames_.clear();
  }
  Bsocket socket(0, true, kTimeoutMs);
  if (!BeginQuery(&socket)) return 1;
  int answer = 1;
  uint32_t unused = 0;
  uint32_t count = 0;
  // The short-circuit chain is the protocol order: request code 3, the game key, a number that is
  // ignored, then the count. The count is checked before the loop trusts it.
  if (socket.Connect(port, host) == 1 && !cancelled_ && SendU32(socket, 3) &&
      socket.SendString(gameKey.c_str()) > 0 && ReceiveU32(socket, unused) &&
      ReceiveU32(socket, count) && count <= kMaximumChannels) {
    answer = 0;
    for (uint32_t i = 0; i < count && answer == 0; ++i) {
      std::string name;
      if (cancelled_ || !ReceiveText(socket, name)) {
        answer = 1;
      } else {
        // Locked for each name and not across the receive, so readers are not held up by the
        // network. They may see a partial list, and a failure midway keeps the names received so
        // far.
        MutexLock lock(registry_.GetMutex());
        channelNames_.push_back(name);
      }
    }
  }
  EndQuery();
  socket.Close();
  return cancelled_ ? 1 : answer;
}

std::vector<std::string> CKBClient::GetChannelNames() {
  MutexLock lock(registry_.GetMutex());
  return channelNames_;
}

ServerAddress CKBClient::QueryServerAddress(const std::string& host, int port,
                                            const std::string& gameKey,
                                            const std::string& channel) {
  ServerAddress address;
  Bsocket socket(0, true, kTimeoutMs);
  if (!BeginQuery(&socket)) {
    // A query refused because of an earlier Cancel gives the same status as an unreachable name
    // server.
    address.status = kNoNameServer;
    return address;
  }
  if (socket.Connect(port, host) != 1) {
    address.status = kNoNameServer;
  } else {
    uint32_t status = 0;
    uint32_t serverPort = 0;
    std::string serverHost;
    // Request code 1 with key and channel is answered by status, host and port. All three are read
    // even when the status is not 0, so a reply cut short is reported as a failed exchange.
    if (!cancelled_ && SendU32(socket, 1) && socket.SendString(gameKey.c_str()) > 0 &&
        socket.SendString(channel.c_str()) > 0 && ReceiveU32(socket, status) &&
        ReceiveText(socket, serverHost) && ReceiveU32(socket, serverPort) && !cancelled_) {
      address.status = static_cast<int>(status);
      address.host = serverHost;
      address.port = static_cast<int>(serverPort);
    } else {
      address.status = kExchangeFailed;
    }
  }
  EndQuery();
  socket.Close();
  // A cancel that came after the reply must not leave a status of 0, which Connect takes as
  // success.
  if (cancelled_ && address.status == 0) address.status = kExchangeFailed;
  return address;
}

int CKBClient::Connect(const std::string& host, int port, const std::string& gameKey,
                       const std::string& channel) {
  const ServerAddress server = QueryServerAddress(host, port, gameKey, channel);
  // Any status but 0 is passed on unchanged to the caller.
  if (server.status != 0) return server.status;
  SetIdentityPair(kLobbyEndpointIdentity);
  // A port the name server gave outside 1 to 65535 names no server.
  if (cancelled_ || server.port <= 0 || server.port > 65535) return kExchangeFailed;
  if (mainSocket_.Connect(server.port, server.host) != 1) return kExchangeFailed;
  // Checked again because a Cancel during the connect may have shut the socket down before it was
  // connected.
  if (cancelled_) {
    mainSocket_.Shutdown();
    return kExchangeFailed;
  }
  connected_ = 1;
  return kConnected;
}

// False on timeout or cancellation. The flag is tested again after the wait, since Cancel posts
// the same semaphore as a session number does.
bool CKBClient::WaitForSession() {
  if (cancelled_) return false;
  if (!sessionSemaphore_.WaitFor(std::chrono::milliseconds(kTimeoutMs))) return false;
  return !cancelled_;
}

// Reads the session identity at the time of the call, so a request built before OnSessionId has
// run does not carry the server's number.
LobbyPacket CKBClient::Request(uint32_t type) const {
  const IdentityPair session = sessionIdentity_.Identity();
  return LobbyPacket(type, session, session);
}

void CKBClient::Queue(LobbyPacket& packet) { link_.QueuePacket(packet); }

void CKBClient::SendPlayerName(const std::string& name) {
  LobbyPacket packet = Request(kLobbyPlayerName);
  packet.AddString(name);
  {
    // The name is kept locally because SendChat puts it in front of each line.
    MutexLock lock(registry_.GetMutex());
    ownPlayerName_ = name;
  }
  Queue(packet);
}

// Changes the caller's string: with the name "Red", "hi" becomes "<Red>: hi", so the caller can
// show the line as it was sent.
void CKBClient::SendChat(std::string& text) {
  text = "<" + OwnPlayerName() + ">: " + text;
  LobbyPacket packet = Request(kLobbyChat);
  packet.AddString(text);
  Queue(packet);
}

void CKBClient::HostGame(const std::string& name, const std::string& info,
                         uint32_t maximumPlayers) {
  LobbyPacket packet = Request(kLobbyHostGame);
  packet.AddString(name).AddString(info).AddU32(maximumPlayers);
  Queue(packet);
}

void CKBClient::JoinGame(uint32_t gameId) {
  LobbyPacket packet = Request(kLobbyJoinGame);
  packet.AddU32(gameId);
  Queue(packet);
}

void CKBClient::LeaveGame() {
  LobbyPacket packet = Request(kLobbyLeaveGame);
  Queue(packet);
}

void CKBClient::CloseGame() {
  LobbyPacket packet = Request(kLobbyCloseGame);
  Queue(packet);
}

void CKBClient::LaunchGame() {
  LobbyPacket packet = Request(kLobbyLaunchGame);
  Queue(packet);
}

// Does not wait: with nothing queued it answers a default LobbyResult.
LobbyResult CKBClient::PollResult() {
  if (auto result = results_.TryPop()) return *result;
  return {};
}

// Hands out each stored line once. There is room for one line, so a second that arrives before the
// first is taken replaces it.
bool CKBClient::TakeChatLine(std::string& line) {
  MutexLock lock(registry_.GetMutex());
  if (!chatLineFlag_) return false;
  line = chatLine_;
  chatLineFlag_ = 0;
  return true;
}

std::string CKBClient::LaunchAddress() {
  MutexLock lock(registry_.GetMutex());
  return launchAddress_;
}

std::string CKBClient::OwnPlayerName() {
  MutexLock lock(registry_.GetMutex());
  return ownPlayerName_;
}

// --- Handlers -----------------------------------------------------------------------------

void CKBClient::OnReply(uint32_t type, uint32_t value) {
  PushResult(static_cast<int>(type), static_cast<int>(value));
}

void CKBClient::OnSessionId(uint32_t number) {
  // Set before the post, so that a thread woken in WaitForSession builds its requests with the new
  // number.
  sessionIdentity_.SetIdentityPair(kSessionOf(number));
  sessionSemaphore_.Post();
}

void CKBClient::OnGameAdded(uint32_t hostPlayerId, uint32_t gameId, const char* /*hostAddress*/,
                            const char* name, const char* info, uint32_t maximumPlayers) {
  MutexLock lock(registry_.GetMutex());
  LobbyPlayer* host = registry_.FindPlayer(hostPlayerId);
  // The lock is held from FindPlayer on, so the host record cannot be removed before CreateGame
  // uses it. Result code 1 is also what OnReply pushes for packet type 1.
  PushResult(1, registry_.CreateGame(host, name, info, maximumPlayers, gameId));
}

void CKBClient::OnGameClosed(uint32_t hostPlayerId) {
  MutexLock lock(registry_.GetMutex());
  PushResult(7, registry_.CloseGame(registry_.FindPlayer(hostPlayerId)));
}

void CKBClient::OnPlayerJoinedGame(uint32_t gameId, uint32_t playerId) {
  MutexLock lock(registry_.GetMutex());
  PushResult(3, registry_.JoinGame(gameId, registry_.FindPlayer(playerId)));
}

void CKBClient::OnPlayerLeftGame(uint32_t playerId) {
  MutexLock lock(registry_.GetMutex());
  LobbyPlayer* player = registry_.FindPlayer(playerId);
  // When the leaving player turns out to be the host, his whole game is closed. Unlike the other
  // game handlers this one pushes no result.
  if (registry_.LeaveGame(player) == kLobbyPlayerHosts) registry_.CloseGame(player);
}

void CKBClient::OnPlayerLeft(uint32_t playerId) {
  MutexLock lock(registry_.GetMutex());
  // Out of his game first, so no game of the mirror keeps the freed record.
  registry_.RemovePlayer(registry_.FindPlayer(playerId));
  PushResult(19, 0);
}

void CKBClient::OnPlayerAdded(const char* address, const char* userName, uint32_t playerId) {
  MutexLock lock(registry_.GetMutex());
  // The packet gives the address first, the registry takes the user name first; both are plain
  // strings, so a swap would compile.
  registry_.AddPlayer(userName, address, playerId);
  PushResult(20, 0);
}

void CKBClient::OnGameEvent(uint32_t code, uint32_t gameId) {
  MutexLock lock(registry_.GetMutex());
  // The address is stored before the result is pushed, so a caller that polls result 21 with code
  // 10 can already read it from LaunchAddress.
  if (code == 10) {
    // An unknown game leaves the address as it is.
    if (const LobbyGame* game = registry_.FindGame(gameId)) launchAddress_ = game->host.address;
  }
  PushResult(21, static_cast<int>(code));
}

void CKBClient::OnChatLine(const char* line) {
  MutexLock lock(registry_.GetMutex());
  chatLine_ = line;
  chatLineFlag_ = 1;
}

void RegisterEndpointHandlers(std::array<std::unique_ptr<PacketHandler>, kLobbyTypeCount>& table) {
  // These six reply types differ only in the number they report. The lambda captures the type by
  // value because it outlives the loop variable.
  for (uint32_t type : {1u, 3u, 5u, 7u, 11u, 13u}) {
    table[type] = std::make_unique<PacketBinder<CKBClient>>(
        [type](CKBClient& client, const LobbyArgs& args) { client.OnReply(type, args.u[0]); });
  }
  table[kLobbySessionNumber] = BindPacket(&CKBClient::OnSessionId);
  table[kLobbyGame] = BindPacket(&CKBClient::OnGameAdded);
  table[kLobbyGameClosed] = BindPacket(&CKBClient::OnGameClosed);
  table[kLobbyPlayerJoinedGame] = BindPacket(&CKBClient::OnPlayerJoinedGame);
  table[kLobbyPlayerLeftGame] = BindPacket(&CKBClient::OnPlayerLeftGame);
  table[kLobbyPlayerLeftLobby] = BindPacket(&CKBClient::OnPlayerLeft);
  table[kLobbyPlayer] = BindPacket(&CKBClient::OnPlayerAdded);
  table[kLobbyGameEvent] = BindPacket(&CKBClient::OnGameEvent);
  table[kLobbyChatLine] = BindPacket(&CKBClient::OnChatLine);
}
