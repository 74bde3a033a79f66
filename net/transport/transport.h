// The session transport: our own protocol over TCP (the game's messages) and UDP (finding
// sessions on the network), described in docs/NETWORK.md.
//
// A star: the host holds one TCP connection to each client. Every machine's table lists the
// session's players by id; the host hands out the ids, which are never 0 (the system) and
// never reused within a session. A client's message is queued on the host under the id of
// its connection, whatever the frame says; the host forwards nothing by itself (its session
// decides what to relay, and may name the client as the sender).
//
// One I/O thread per transport does every socket call. The caller's thread only touches
// locked queues and tables, waking the I/O thread when it queued something while that
// slept; `HasPending` is one atomic read. Transports are ordinary objects: tests run several
// in one process.
#pragma once
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/socket.h"

namespace net {

// A 16-byte identifier, kept in the byte order of its usual text form's fields on the
// wire: the first field as u32 little-endian, the next two as u16 little-endian, the last
// eight bytes as they are.
struct Guid {
  std::array<std::uint8_t, 16> bytes{};
  // From "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"; all zero for another text.
  static Guid Parse(const char* text);
  // A fresh random identifier (not from either game generator).
  static Guid Random();
  bool IsNull() const;
  bool operator==(const Guid&) const = default;
};

// This game's sessions.
extern const Guid kApplicationGuid;

// The two numbers that tell compatible copies apart, in the order the session compares
// them: the second version number, then the first.
struct VersionPair {
  std::uint32_t user1 = 0;
  std::uint32_t user2 = 0;
  bool operator==(const VersionPair&) const = default;
};

// The port a host listens on (TCP) and answers probes on (UDP) unless told otherwise.
inline constexpr std::uint16_t kDefaultPort = 24710;
inline constexpr int kMaxSessionPlayers = 16;
// The largest message: the most a u16 event length allows, rounded up to 4.
inline constexpr std::size_t kMaxMessageBytes = 65540;
inline constexpr std::uint32_t kSystemId = 0;

// The outcome of a join, as the WELCOME frame carries it; kUnreachable and kNoAnswer are
// this machine's own.
enum class JoinResult : std::uint8_t {
  kOk = 0,
  kFull = 1,
  kClosed = 2,
  kWrongSession = 3,  // another application, instance or version
  kUnreachable = 100,
  kNoAnswer = 101,
};

struct TransportOptions {
  int heartbeatMs = 1000;       // a heartbeat goes out this often
  int silenceLimitMs = 30000;   // a peer heard from for this long is gone
  int connectTimeoutMs = 5000;  // a join's connect and its WELCOME
  int probeIntervalMs = 500;    // discovery probes at most this often
  std::uint16_t discoveryPort = kDefaultPort;  // where an empty host text broadcasts
};

struct TransportPlayer {
  std::uint32_t id = 0;
  std::string name;
  bool local = false;
};

// A session found by discovery.
struct SessionInfo {
  Guid instance;
  std::string name;
  std::uint32_t flags = 0;
  std::uint32_t maxPlayers = 0;
  std::uint32_t currentPlayers = 0;
  VersionPair version;
  platform::SocketAddress address;  // the host's TCP address
};

struct TransportMessage {
  enum class Type { kData, kPlayerCreated, kPlayerDestroyed, kSessionLost };
  Type type = Type::kData;
  std::uint32_t from = 0;      // the sender's id; 0 for the system messages
  std::uint32_t to = 0;        // data: the addressee named, 0 for all
  std::uint32_t playerId = 0;  // created, destroyed: the player
  std::string playerName;
  std::vector<std::uint8_t> data;
};

class Transport {
 public:
  explicit Transport(TransportOptions options = {}, Guid application = kApplicationGuid);
  // Leaves a session still open.
  ~Transport();
  Transport(const Transport&) = delete;
  Transport& operator=(const Transport&) = delete;

  // Opens a session on the port (0: any free one; Port tells which) with the local player
  // as host. False when a session is open already or the port cannot be had.
  bool Host(const std::string& sessionName, const std::string& playerName, VersionPair version,
            std::uint16_t port = kDefaultPort, int maxPlayers = kMaxSessionPlayers);
  std::uint16_t Port() const { return port_; }

  // Starts or goes on searching for sessions: an empty host text broadcasts, "host" or
  // "host:port" asks that machine, and the targets given by SetDiscoveryTargets are asked
  // too. Probes go out at most every probeIntervalMs, also between calls. Answers every
  // session found so far (each instance once, the newest answer), every call.
  std::vector<SessionInfo> Discover(const std::string& hostText);
  void SetDiscoveryTargets(std::vector<platform::SocketAddress> targets);
  void StopDiscovery();

  // Joins a session found by discovery (its address and instance). Waits for the host's
  // answer, at most connectTimeoutMs.
  JoinResult Join(const SessionInfo& session, const std::string& playerName, VersionPair version);

  // Says goodbye and closes the session; the transport can host or join again.
  void Leave();
  // The host drops a client: it is told goodbye and is destroyed on every machine.
  bool DropPlayer(std::uint32_t id);
  // Whether new players may join (and the session answers probes).
  void SetJoinable(bool joinable);

  // Sends to every player but this machine (to = 0), or to one player. `except` leaves one
  // player out of a send to all. The host may name a client as the sender (`from`); a
  // client's messages always go to the host under its own id. False without a session, or
  // for a message over kMaxMessageBytes.
  bool Send(std::uint32_t to, const void* data, std::size_t size, std::uint32_t except = 0,
            std::uint32_t from = 0);
  bool SendToAll(const void* data, std::size_t size) { return Send(0, data, size); }

  // Something waits in the receive queue; never blocks.
  bool HasPending() const { return pending_.load(std::memory_order_acquire); }
  // Takes the oldest message; false when none.
  bool Receive(TransportMessage& out);

  bool IsOpen() const;
  bool IsHost() const;
  std::uint32_t OwnId() const;
  std::uint32_t HostId() const;
  std::vector<TransportPlayer> Players() const;
  // The open session's instance id.
  Guid Instance() const;
  // Frames from other machines dropped as malformed (tests).
  int MalformedFrames() const { return malformed_.load(); }

 private:
  struct Peer;
  struct Outgoing;
  enum class State { kIdle, kHosting, kJoined, kLost };

  void StartThread();
  void StopThread();
  void Run();
  void Wake();
  void QueueMessage(TransportMessage message);
  void QueueSystem(TransportMessage::Type type, std::uint32_t id, const std::string& name);

  // I/O thread.
  void DrainOutgoing();
  void ReadPeer(Peer& peer);
  bool HandleFrame(Peer& peer, std::uint8_t kind, const std::uint8_t* body, std::size_t size);
  void HandleHello(Peer& peer, const std::uint8_t* body, std::size_t size);
  void WritePeer(Peer& peer);
  void ClosePeer(Peer& peer, const char* reason);
  void AcceptPeers();
  void AnswerProbes();
  void SendProbes();
  void ReadProbeReplies();
  void BroadcastFrame(const std::vector<std::uint8_t>& frame, std::uint32_t except);

  TransportOptions options_;
  Guid application_;

  // Shared with the I/O thread, under mutex_.
  mutable std::mutex mutex_;
  std::condition_variable stopped_;
  State state_ = State::kIdle;
  bool host_ = false;
  bool joinable_ = true;
  std::uint32_t ownId_ = 0;
  std::uint32_t hostId_ = 0;
  std::uint32_t nextId_ = 1;
  int maxPlayers_ = kMaxSessionPlayers;
  Guid instance_;
  VersionPair version_;
  std::string sessionName_;
  std::vector<TransportPlayer> players_;
  std::deque<TransportMessage> received_;
  std::vector<std::unique_ptr<Outgoing>> outgoing_;
  std::uint64_t outgoingSeq_ = 0;
  bool discovering_ = false;
  std::vector<platform::SocketAddress> probeTargets_;
  std::vector<platform::SocketAddress> testTargets_;
  std::string probeHost_;  // a host name to resolve on the I/O thread
  std::uint16_t probePort_ = 0;
  std::vector<SessionInfo> sessions_;
  bool stop_ = false;
  std::atomic<bool> pending_{false};
  std::atomic<bool> ioSleeping_{false};
  std::atomic<int> malformed_{0};

  // The I/O thread's own.
  std::thread thread_;
  platform::PollWaker waker_;
  platform::Socket listener_;
  platform::Socket probeAnswerer_;  // host: answers probes
  platform::Socket prober_;         // discovery: sends probes, reads replies
  std::vector<std::unique_ptr<Peer>> peers_;
  std::int64_t lastProbeMs_ = -1000000;
  std::uint32_t probeNonce_ = 0;
  std::string resolvedHost_;
  std::vector<platform::SocketAddress> resolved_;
  std::uint16_t port_ = 0;
};

}  // namespace net
