/*
 * Runs one game session over TCP, as its host or as a joined client, and finds sessions by UDP
 * probes. Public calls run on the caller's thread and mostly change state under mutex_ or queue
 * work in outgoing_; one I/O thread, in Run, appends those frames to each peer's buffer, polls the
 * sockets and puts what arrives into received_ for Receive. The peer list has no lock: the I/O
 * thread owns it while it runs, and Host, Join and Leave touch it only after StopThread. Clients
 * connect only to the host, which assigns ids, keeps the player table and announces arrivals and
 * departures. ClosePeer takes mutex_ itself, so it must be called without it.
 */
#include "net/transport/transport.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>

#include "core/error.h"

namespace net {
namespace {

using platform::PollEntry;
using platform::Socket;
using platform::SocketAddress;
using platform::SocketStatus;

// Frame kinds (docs/NETWORK.md).
enum Kind : std::uint8_t {
  kHello = 1,
  kWelcome = 2,
  kPlayerAdded = 3,
  kPlayerRemoved = 4,
  kData = 5,
  kBye = 6,
  kHeartbeat = 7,
};

// The longest frame after its length field: the kind, DATA's from and to, the message.
constexpr std::uint32_t kMaxFrameLength = 1 + 8 + kMaxMessageBytes;
constexpr std::size_t kMaxNameBytes = 255;
// A peer that reads nothing while this much waits for it is dropped.
constexpr std::size_t kMaxQueuedBytes = 16u << 20;
// Counts connections that are accepted but not yet welcomed. Each also has connectTimeoutMs to
// send its hello, so idle ones free their place.
constexpr std::size_t kMaxPendingPeers = 32;
constexpr char kProbeMagic[4] = {'V', 'R', 'K', 'Q'};
constexpr char kReplyMagic[4] = {'V', 'R', 'K', 'A'};

// Built on first use, which C++ makes safe between threads: Join logs from the caller's thread,
// the other users from the I/O thread.
CRateLimitedLog& Log() {
  static CRateLimitedLog log(2);
  return log;
}
enum LogKind { kLogPeer = 1, kLogProbe = 2, kLogHost = 3 };

// A steady clock, so setting the system time can't trigger or delay heartbeats and silence limits.
// Only differences between two values mean anything.
std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Little-endian writing and bounds-checked reading.
struct Writer {
  std::vector<std::uint8_t> bytes;
  void U8(std::uint8_t v) { bytes.push_back(v); }
  void U16(std::uint16_t v) {
    U8(static_cast<std::uint8_t>(v));
    U8(static_cast<std::uint8_t>(v >> 8));
  }
  void U32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) U8(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  void Bytes(const void* p, std::size_t n) {
    const auto* b = static_cast<const std::uint8_t*>(p);
    bytes.insert(bytes.end(), b, b + n);
  }
  void Name(const std::string& s) {
    // Cut at 255 bytes because Reader::Name refuses anything longer, which would make the whole
    // frame count as damaged.
    std::size_t n = std::min(s.size(), kMaxNameBytes);
    U16(static_cast<std::uint16_t>(n));
    Bytes(s.data(), n);
  }
  void GuidBytes(const Guid& g) { Bytes(g.bytes.data(), 16); }
};

// Reads from memory it doesn't own, so the buffer must outlive it. The first short read clears ok
// for good and later reads give zeros or empty values, so callers can read a whole body and test
// ok once at the end.
struct Reader {
  const std::uint8_t* p;
  std::size_t left;
  bool ok = true;
  bool Take(void* out, std::size_t n) {
    // A failed read moves neither p nor left and leaves the caller's zeroed value as it was.
    if (!ok || left < n) return ok = false;
    std::memcpy(out, p, n);
    p += n;
    left -= n;
    return true;
  }
  std::uint8_t U8() {
    std::uint8_t v = 0;
    Take(&v, 1);
    return v;
  }
  std::uint16_t U16() {
    std::uint8_t b[2] = {};
    Take(b, 2);
    return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
  }
  std::uint32_t U32() {
    std::uint8_t b[4] = {};
    Take(b, 4);
    // Each byte is widened before its shift; as an int, a top byte of 0x80 or more would overflow
    // when shifted by 24. Bytes 78 56 34 12 give 0x12345678.
    return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
           (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
  }
  Guid GuidBytes() {
    Guid g;
    Take(g.bytes.data(), 16);
    return g;
  }
  std::string Name() {
    std::uint16_t n = U16();
    // The length comes from the other side, so it is checked against the limit and the bytes left
    // before a string is built from it.
    if (!ok || n > kMaxNameBytes || left < n) {
      ok = false;
      return {};
    }
    std::string s(reinterpret_cast<const char*>(p), n);
    p += n;
    left -= n;
    return s;
  }
};

// A frame: u32 length of what follows, the kind, the body.
std::vector<std::uint8_t> Frame(std::uint8_t kind, const std::vector<std::uint8_t>& body = {}) {
  // The length counts the kind but not itself: an empty heartbeat is 01 00 00 00 07, five bytes in
  // all. The explicit move is needed because a member of a local is copied on return otherwise.
  Writer w;
  w.U32(static_cast<std::uint32_t>(1 + body.size()));
  w.U8(kind);
  w.Bytes(body.data(), body.size());
  return std::move(w.bytes);
}

// The body shared by both player announcements: u32 id, u16 name length, name. A three-letter name
// makes a 9-byte body and a length field of 10.
std::vector<std::uint8_t> NamedFrame(std::uint8_t kind, std::uint32_t id, const std::string& name) {
  Writer w;
  w.U32(id);
  w.Name(name);
  return Frame(kind, w.bytes);
}

// Gives -1 for anything that isn't a hex digit, which Parse takes as a failure.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// ---- identifiers ----------------------------------------------------------------------

Guid Guid::Parse(const char* text) {
  // Accepts only the braced form of 38 characters and gives back a default Guid for any other
  // text, so a caller sees a bad text only by the value.
  Guid g;
  // The text's digits in order, then the first three fields turned little-endian.
  std::uint8_t raw[16];
  int n = 0;
  std::size_t len = std::strlen(text);
  if (len != 38 || text[0] != '{' || text[37] != '}') return g;
  // Takes two digits at a time, the second step being the ++i at the end. The groups between
  // dashes have even lengths, so a pair never straddles a dash.
  for (std::size_t i = 1; i < 37; ++i) {
    if (i == 9 || i == 14 || i == 19 || i == 24) {
      if (text[i] != '-') return g;
      continue;
    }
    int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
    if (hi < 0 || lo < 0 || n >= 16) return Guid();
    raw[n++] = static_cast<std::uint8_t>(hi * 16 + lo);
    ++i;
  }
  if (n != 16) return g;
  // Byte i of the result comes from raw[order[i]]. A text starting E8DACC40-CF21 becomes 40 CC DA
  // E8 21 CF; the last eight bytes keep their order.
  const int order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
  for (int i = 0; i < 16; ++i) g.bytes[i] = raw[order[i]];
  return g;
}

// Fills all 16 bytes with random bits and sets no version or variant fields. Host draws one for
// each session, so a hello meant for an earlier session on the same port is refused.
Guid Guid::Random() {
  Guid g;
  std::random_device rd;
  for (int i = 0; i < 16; i += 4) {
    std::uint32_t v = rd();
    std::memcpy(&g.bytes[i], &v, 4);
  }
  return g;
}

bool Guid::IsNull() const {
  return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
}

const Guid kApplicationGuid = Guid::Parse("{E8DACC40-CF21-11D3-9D65-0020FE00A77D}");

// ---- the transport --------------------------------------------------------------------

struct Transport::Peer {
  // One TCP connection. The peer list holds these by unique_ptr, so a Peer& stays valid when
  // AcceptPeers makes the list grow.
  Socket socket;
  std::uint32_t id = 0;  // host: 0 until welcomed; client: the host's id
  std::string name;
  bool welcomed = false;
  bool closing = false;  // flush what is queued, then close
  // The socket is closed, but the entry stays until Run erases it at a fixed point, so loops over
  // the peers can close one without breaking their iteration.
  bool dead = false;
  // Received bytes; those before inPos are handled already, and the rest may end in a partial
  // frame.
  std::vector<std::uint8_t> in;
  std::size_t inPos = 0;
  // Bytes to send; those before outPos are with the socket already.
  std::vector<std::uint8_t> out;
  std::size_t outPos = 0;
  // Starts at the time of accepting, so for a silent newcomer it measures how long the hello is
  // overdue.
  std::int64_t lastHeardMs = 0;
  std::int64_t lastSentMs = 0;
  std::uint64_t joinSeq = 0;  // broadcasts queued from this number on reach it

  // Only queues; the bytes leave in WritePeer. The time of queueing counts as the time of sending,
  // so any frame puts off the next heartbeat.
  void Append(const std::vector<std::uint8_t>& frame, std::int64_t now) {
    if (outPos > 0 && outPos == out.size()) {
      out.clear();
      outPos = 0;
    }
    out.insert(out.end(), frame.begin(), frame.end());
    lastSentMs = now;
  }
};

struct Transport::Outgoing {
  enum class What { kFrame, kDrop };
  What what = What::kFrame;
  // Taken from outgoingSeq_ under mutex_, so it follows the order of the calls and can be compared
  // with a peer's joinSeq.
  std::uint64_t seq = 0;
  // 0 means everybody; except matters only then.
  std::uint32_t to = 0;
  std::uint32_t except = 0;
  std::vector<std::uint8_t> frame;
};

Transport::Transport(TransportOptions options, Guid application)
    : options_(options), application_(application) {}

// Leave joins the thread; destroying a std::thread that is still joinable would end the program.
Transport::~Transport() { Leave(); }

void Transport::StartThread() {
  if (thread_.joinable()) return;
  {
    // StopThread left stop_ set; without the reset a new thread would quit on its first pass.
    std::lock_guard lock(mutex_);
    stop_ = false;
  }
  thread_ = std::thread([this] { Run(); });
}

// Afterwards the caller owns the peers and sockets. It may block while Run flushes its goodbyes,
// and must not be called under mutex_, which Run needs to finish.
void Transport::StopThread() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  waker_.Signal();
  thread_.join();
}

// Skips the signal while the I/O thread is busy. No wake-up is lost: Run sets ioSleeping_ before
// it looks at outgoing_ under mutex_, so it either sees the new item and polls with timeout 0, or
// the item came later and its sender finds the flag set.
void Transport::Wake() {
  if (ioSleeping_.load()) waker_.Signal();
}

bool Transport::Host(const std::string& sessionName, const std::string& playerName,
                     VersionPair version, std::uint16_t port, int maxPlayers) {
  if (IsOpen()) return false;
  // A thread may still run from discovery or from a lost session; it must end before its sockets
  // are replaced.
  StopThread();
  Socket listener, answerer;
  // Sessions take joins over TCP and probes over UDP on the same port number. With port 0 the
  // system picks the TCP port, and if that number is taken for UDP another pair is tried, up to
  // eight times. The new listener is opened before the old one is replaced, so the old number is
  // still held meanwhile.
  for (int attempt = 0; attempt < 8 && !answerer; ++attempt) {
    int error = 0;
    listener = Socket::ListenTcp(SocketAddress::Any(port), 16, &error);
    if (!listener) {
      LogLine("Network: cannot listen on port %u: %s", port, platform::SocketErrorText(error).c_str());
      return false;
    }
    std::uint16_t chosen = listener.LocalAddress().Port();
    answerer = Socket::OpenUdp(SocketAddress::Any(chosen), true, &error);
    // A fixed port would fail the same way again, so there is no second try.
    if (!answerer && port != 0) {
      LogLine("Network: cannot answer probes on port %u: %s", chosen,
              platform::SocketErrorText(error).c_str());
      return false;
    }
  }
  if (!answerer) return false;
  listener_ = std::move(listener);
  probeAnswerer_ = std::move(answerer);
  prober_.Close();
  peers_.clear();
  port_ = listener_.LocalAddress().Port();
  {
    std::lock_guard lock(mutex_);
    state_ = State::kHosting;
    host_ = true;
    joinable_ = true;
    // The host counts as a player: with a limit of 4 three others can join, with 1 nobody can.
    maxPlayers_ = std::clamp(maxPlayers, 1, kMaxSessionPlayers);
    instance_ = Guid::Random();
    version_ = version;
    sessionName_ = sessionName;
    nextId_ = 1;
    // The host gets id 1 and the first client 2. Id 0 stays free, as it means everybody in Send
    // and "no player" in a refused welcome.
    ownId_ = hostId_ = nextId_++;
    players_ = {TransportPlayer{ownId_, playerName, true}};
    received_.clear();
    pending_ = false;
    outgoing_.clear();
    discovering_ = false;
  }
  StartThread();
  return true;
}

// Doesn't wait for answers: it sets the targets, lets the I/O thread probe and returns the
// sessions known so far. Call it repeatedly to see the list fill. While hosting or joined it
// returns an empty list.
std::vector<SessionInfo> Transport::Discover(const std::string& hostText) {
  {
    std::lock_guard lock(mutex_);
    if (state_ == State::kHosting || state_ == State::kJoined) return {};
    // Far enough in the past that the first probe goes out at once instead of after a full
    // interval.
    if (!discovering_) lastProbeMs_ = -1000000;
    discovering_ = true;
    std::string host;
    std::uint16_t port = options_.discoveryPort;
    probeTargets_.clear();
    probeHost_.clear();
    if (hostText.empty()) {
      probeTargets_.push_back(SocketAddress::Broadcast(options_.discoveryPort));
    } else if (platform::SplitHostPort(hostText, options_.discoveryPort, host, port)) {
      // A numeric address is used as it is; a name is resolved on the I/O thread.
      SocketAddress a = SocketAddress::FromNumeric(host, port);
      if (a.IsValid()) {
        probeTargets_.push_back(a);
      } else {
        // A lookup may block, so the name is only stored here and SendProbes resolves it.
        probeHost_ = host;
        probePort_ = port;
      }
    }
  }
  if (!thread_.joinable()) {
    if (!prober_) prober_ = Socket::OpenUdp(SocketAddress::Any(0), true);
    StartThread();
  }
  Wake();
  std::lock_guard lock(mutex_);
  return sessions_;
}

// These are probed in addition to the targets Discover chooses, not instead of them.
void Transport::SetDiscoveryTargets(std::vector<SocketAddress> targets) {
  std::lock_guard lock(mutex_);
  testTargets_ = std::move(targets);
}

// Stops only the probing; the thread keeps running and the sessions found stay in the list.
void Transport::StopDiscovery() {
  std::lock_guard lock(mutex_);
  discovering_ = false;
}

// Does the whole handshake on the caller's thread, with the I/O thread stopped. Connecting,
// sending the hello and the two reads each get their own connectTimeoutMs, so the call can last
// several times that. The members that describe the session change only once the welcome has been
// checked.
JoinResult Transport::Join(const SessionInfo& session, const std::string& playerName,
                           VersionPair version) {
  if (IsOpen()) return JoinResult::kClosed;
  StopThread();
  {
    std::lock_guard lock(mutex_);
    discovering_ = false;
  }
  SocketStatus st{};
  Socket socket = Socket::ConnectTcp(session.address, options_.connectTimeoutMs, &st);
  if (!socket) return JoinResult::kUnreachable;
  // Frames are often small; without this the system may hold them back to gather more data.
  socket.SetNoDelay(true);
  // The order of the fields must match what HandleHello reads.
  Writer hello;
  hello.GuidBytes(application_);
  hello.GuidBytes(session.instance);
  hello.U32(version.user1);
  hello.U32(version.user2);
  hello.Name(playerName);
  auto frame = Frame(kHello, hello.bytes);
  if (socket.SendAll(frame.data(), frame.size(), options_.connectTimeoutMs) != SocketStatus::kOk)
    return JoinResult::kUnreachable;
  // The length field and the kind, read first to learn how much follows.
  std::uint8_t head[5];
  if (socket.ReceiveExact(head, 5, options_.connectTimeoutMs) != SocketStatus::kOk)
    return JoinResult::kNoAnswer;
  Reader hr{head, 4};
  std::uint32_t length = hr.U32();
  // The shortest welcome is a refusal: kind 1, result 1 and two ids of 4 bytes make 10. The upper
  // bound keeps a damaged length from causing a huge allocation below.
  if (head[4] != kWelcome || length < 1 + 9 || length > kMaxFrameLength) {
    Log().Log(kLogHost, "Network: the host answered a join with a damaged frame");
    return JoinResult::kNoAnswer;
  }
  std::vector<std::uint8_t> body(length - 1);
  // Asks for just this frame's bytes, so frames sent right after the welcome wait in the socket
  // for ReadPeer.
  if (socket.ReceiveExact(body.data(), body.size(), options_.connectTimeoutMs) != SocketStatus::kOk)
    return JoinResult::kNoAnswer;
  Reader r{body.data(), body.size()};
  auto result = static_cast<JoinResult>(r.U8());
  std::uint32_t ownId = r.U32();
  std::uint32_t hostId = r.U32();
  // Tested before the list is read, because a refusal ends after the two ids.
  if (result != JoinResult::kOk) return result;
  std::vector<TransportPlayer> players;
  std::uint16_t count = r.ok ? r.U16() : 0;
  // The cap stops a damaged count from growing the list; a count above it is refused below.
  for (int i = 0; i < count && r.ok && i < kMaxSessionPlayers; ++i) {
    TransportPlayer p;
    p.id = r.U32();
    p.name = r.Name();
    players.push_back(p);
  }
  bool hostListed = std::any_of(players.begin(), players.end(),
                                [&](const TransportPlayer& p) { return p.id == hostId; });
  if (!r.ok || count > kMaxSessionPlayers || ownId == 0 || hostId == 0 || ownId == hostId ||
      !hostListed) {
    Log().Log(kLogHost, "Network: the host's welcome is damaged");
    return JoinResult::kNoAnswer;
  }
  // The host writes the list before it adds the newcomer, so this player has to add itself.
  players.push_back(TransportPlayer{ownId, playerName, true});
  auto peer = std::make_unique<Peer>();
  peer->socket = std::move(socket);
  peer->id = hostId;
  for (const auto& p : players)
    if (p.id == hostId) peer->name = p.name;
  // The handshake is over, so Run applies the silence limit and heartbeats to the host at once.
  peer->welcomed = true;
  peer->lastHeardMs = peer->lastSentMs = NowMs();
  listener_.Close();
  probeAnswerer_.Close();
  prober_.Close();
  peers_.clear();
  peers_.push_back(std::move(peer));
  {
    std::lock_guard lock(mutex_);
    state_ = State::kJoined;
    host_ = false;
    ownId_ = ownId;
    hostId_ = hostId;
    instance_ = session.instance;
    version_ = version;
    sessionName_ = session.name;
    players_ = std::move(players);
    received_.clear();
    pending_ = false;
    outgoing_.clear();
  }
  StartThread();
  return JoinResult::kOk;
}

// Works in any state. Messages already received are kept and can still be read until the next Host
// or Join clears them.
void Transport::Leave() {
  StopThread();  // says goodbye to every peer and closes
  listener_.Close();
  probeAnswerer_.Close();
  prober_.Close();
  peers_.clear();
  std::lock_guard lock(mutex_);
  state_ = State::kIdle;
  host_ = false;
  ownId_ = hostId_ = 0;
  players_.clear();
  outgoing_.clear();
  discovering_ = false;
}

// Only queues the drop, so messages sent earlier still go out first. The player leaves the table
// when the I/O thread closes its connection, and the caller then gets kPlayerDestroyed.
bool Transport::DropPlayer(std::uint32_t id) {
  {
    std::lock_guard lock(mutex_);
    if (state_ != State::kHosting || id == ownId_ || id == 0) return false;
    bool known = std::any_of(players_.begin(), players_.end(),
                             [&](const TransportPlayer& p) { return p.id == id; });
    if (!known) return false;
    auto o = std::make_unique<Outgoing>();
    o->what = Outgoing::What::kDrop;
    o->seq = outgoingSeq_++;
    o->to = id;
    outgoing_.push_back(std::move(o));
  }
  Wake();
  return true;
}

// When false, new hellos are refused with kClosed and probes go unanswered; players already in the
// session stay.
void Transport::SetJoinable(bool joinable) {
  std::lock_guard lock(mutex_);
  joinable_ = joinable;
}

// True means queued, not delivered. The data is copied, so the caller may reuse its buffer at
// once. A client's message goes to the host whatever its address, and the except argument has no
// effect there.
bool Transport::Send(std::uint32_t to, const void* data, std::size_t size, std::uint32_t except,
                     std::uint32_t from) {
  // This bound keeps each data frame within kMaxFrameLength, beyond which the receiver would close
  // the connection.
  if (size > kMaxMessageBytes) return false;
  {
    std::lock_guard lock(mutex_);
    if (state_ != State::kHosting && state_ != State::kJoined) return false;
    if (host_ && to == ownId_) return true;  // nothing returns to this machine
    Writer w;
    // Kind, from and to, then the message: 100 bytes of data give a length of 109.
    w.U32(static_cast<std::uint32_t>(1 + 8 + size));
    w.U8(kData);
    // A host can pass on a client's message under that client's id; a client always sends under
    // its own.
    w.U32(host_ && from != 0 ? from : ownId_);
    w.U32(to);
    w.Bytes(data, size);
    auto o = std::make_unique<Outgoing>();
    o->seq = outgoingSeq_++;
    o->to = to;
    o->except = except;
    o->frame = std::move(w.bytes);
    outgoing_.push_back(std::move(o));
  }
  Wake();
  return true;
}

bool Transport::Receive(TransportMessage& out) {
  std::lock_guard lock(mutex_);
  if (received_.empty()) return false;
  out = std::move(received_.front());
  received_.pop_front();
  // Keeps pending_ equal to "received_ isn't empty"; both change under mutex_, here and in
  // QueueMessage.
  pending_.store(!received_.empty(), std::memory_order_release);
  return true;
}

// A lost session isn't open, so Host or Join can follow it without a Leave.
bool Transport::IsOpen() const {
  std::lock_guard lock(mutex_);
  return state_ == State::kHosting || state_ == State::kJoined;
}

bool Transport::IsHost() const {
  std::lock_guard lock(mutex_);
  return host_ && state_ == State::kHosting;
}

// Keeps its value after the session is lost; Leave sets it to 0.
std::uint32_t Transport::OwnId() const {
  std::lock_guard lock(mutex_);
  return ownId_;
}

std::uint32_t Transport::HostId() const {
  std::lock_guard lock(mutex_);
  return hostId_;
}

Guid Transport::Instance() const {
  std::lock_guard lock(mutex_);
  return instance_;
}

// A copy, the local player included, so the caller can walk it while the I/O thread changes the
// table.
std::vector<TransportPlayer> Transport::Players() const {
  std::lock_guard lock(mutex_);
  return players_;
}

// Under mutex_.
void Transport::QueueMessage(TransportMessage message) {
  received_.push_back(std::move(message));
  pending_.store(true, std::memory_order_release);
}

// The caller must hold mutex_, as for QueueMessage.
void Transport::QueueSystem(TransportMessage::Type type, std::uint32_t id, const std::string& name) {
  TransportMessage m;
  m.type = type;
  m.playerId = id;
  m.playerName = name;
  QueueMessage(std::move(m));
}

// ---- the I/O thread -------------------------------------------------------------------

void Transport::Run() {
  // Each pass moves queued messages to the peers, checks the timers, removes dead peers, polls,
  // and then serves what is ready.
  for (;;) {
    bool stopping;
    {
      std::lock_guard lock(mutex_);
      stopping = stop_;
    }
    // Comes before the stop test, so messages queued before StopThread still go out ahead of the
    // goodbye.
    DrainOutgoing();
    if (stopping) break;

    std::int64_t now = NowMs();
    // Heartbeats and silence.
    for (auto& p : peers_) {
      if (p->dead) continue;
      if (p->welcomed && now - p->lastSentMs >= options_.heartbeatMs) p->Append(Frame(kHeartbeat), now);
      // A connection that hasn't said hello is measured against the connect timeout instead of the
      // silence limit.
      int limit = p->welcomed ? options_.silenceLimitMs : options_.connectTimeoutMs;
      if (now - p->lastHeardMs > limit) ClosePeer(*p, p->welcomed ? "nothing heard" : "no hello");
    }
    bool discovering;
    {
      std::lock_guard lock(mutex_);
      discovering = discovering_;
    }
    if (discovering && prober_ && now - lastProbeMs_ >= options_.probeIntervalMs) {
      SendProbes();
      lastProbeMs_ = now;
    }
    // The one place in the loop where peers are removed. Done before the poll entries are built,
    // so that entry 4 + i belongs to peer i for the rest of the pass.
    peers_.erase(std::remove_if(peers_.begin(), peers_.end(), [](const auto& p) { return p->dead; }),
                 peers_.end());

    std::vector<PollEntry> entries;
    // These four stay in fixed places even when a socket is closed, as the listener is on a
    // client, because the results are read by index.
    entries.push_back({waker_.Handle(), PollEntry::kReadable, 0});
    entries.push_back({listener_.Handle(), PollEntry::kReadable, 0});
    entries.push_back({probeAnswerer_.Handle(), PollEntry::kReadable, 0});
    entries.push_back({prober_.Handle(), PollEntry::kReadable, 0});
    for (auto& p : peers_) {
      unsigned want = PollEntry::kReadable;
      // Asked for only when bytes are waiting; an idle socket is nearly always writable and would
      // end each poll at once.
      if (p->outPos < p->out.size()) want |= PollEntry::kWritable;
      entries.push_back({p->socket.Handle(), want, 0});
    }
    // At most 100 ms, so heartbeats, silence and new probe requests are looked at regularly even
    // when no socket stirs.
    int timeout = std::max(1, std::min(options_.heartbeatMs, 100));
    if (discovering) timeout = std::max(1, std::min(timeout, options_.probeIntervalMs));
    // Must come before the look at outgoing_; in the other order an item queued in between would
    // wait for the timeout, since Wake would see no sleeper.
    ioSleeping_.store(true);
    {
      std::lock_guard lock(mutex_);
      if (!outgoing_.empty() || stop_) timeout = 0;
    }
    platform::PollWait(entries, timeout);
    ioSleeping_.store(false);
    if (entries[0].got) waker_.Drain();
    if (entries[1].got) AcceptPeers();
    if (entries[2].got) AnswerProbes();
    if (entries[3].got) ReadProbeReplies();
    // New peers came after the entries were made; they wait for the next pass.
    std::size_t polled = entries.size() - 4;
    for (std::size_t i = 0; i < polled && i < peers_.size(); ++i) {
      Peer& p = *peers_[i];
      unsigned got = entries[4 + i].got;
      if (p.dead) continue;
      // Hang-ups and errors go to ReadPeer too: its Receive takes any last data, then reports the
      // end, and the peer is closed there.
      if (got & (PollEntry::kReadable | PollEntry::kHangUp | PollEntry::kFailed)) ReadPeer(p);
      // Tried without waiting for kWritable, so frames queued while reading leave in this pass.
      // Send doesn't block, and ReadPeer may have closed the peer, hence the second test.
      if (!p.dead && p.outPos < p.out.size()) WritePeer(p);
    }
  }

  // Goodbye to every peer, then a short flush.
  std::int64_t now = NowMs();
  for (auto& p : peers_)
    if (!p->dead && p->welcomed) p->Append(Frame(kBye), now);
  // Bounds the flush to 300 ms in all, so a peer that doesn't read can't hold up StopThread for
  // longer.
  std::int64_t until = now + 300;
  for (;;) {
    std::vector<PollEntry> entries;
    std::vector<Peer*> waiting;
    for (auto& p : peers_) {
      if (!p->dead && p->outPos < p->out.size()) {
        entries.push_back({p->socket.Handle(), PollEntry::kWritable, 0});
        // Plain pointers are fine here, as no peer is erased until the loop is over.
        waiting.push_back(p.get());
      }
    }
    std::int64_t left = until - NowMs();
    if (waiting.empty() || left <= 0) break;
    platform::PollWait(entries, static_cast<int>(left));
    for (Peer* p : waiting) WritePeer(*p);
  }
  for (auto& p : peers_) p->socket.Close();
  peers_.clear();
}

void Transport::DrainOutgoing() {
  std::vector<std::unique_ptr<Outgoing>> items;
  bool host;
  {
    std::lock_guard lock(mutex_);
    // Taking the whole queue at once keeps the lock short; callers can queue more while the frames
    // are copied out.
    items.swap(outgoing_);
    host = host_;
  }
  std::int64_t now = NowMs();
  for (auto& item : items) {
    if (item->what == Outgoing::What::kDrop) {
      for (auto& p : peers_) {
        if (p->dead || !p->welcomed || p->id != item->to) continue;
        p->Append(Frame(kBye), now);
        // Makes ClosePeer push out the goodbye before it closes the socket.
        p->closing = true;
        ClosePeer(*p, "dropped by the host");
      }
      continue;
    }
    for (auto& p : peers_) {
      if (p->dead || !p->welcomed) continue;
      // A client has one peer, the host, which gets each item whatever its address.
      if (host) {
        // Skips what was queued before the player joined. If its joinSeq is 6, item 5 is not for
        // it and item 6 is.
        if (item->seq < p->joinSeq) continue;
        if (item->to != 0 && item->to != p->id) continue;
        if (item->to == 0 && item->except != 0 && item->except == p->id) continue;
      }
      p->Append(item->frame, now);
    }
  }
  // Measured on unsent bytes, after everything has been appended.
  for (auto& p : peers_) {
    if (!p->dead && p->out.size() - p->outPos > kMaxQueuedBytes) ClosePeer(*p, "reads nothing");
  }
}

void Transport::AcceptPeers() {
  // Takes all waiting connections; Accept with timeout 0 gives an empty socket when none is left.
  for (;;) {
    SocketStatus st{};
    SocketAddress from;
    Socket s = listener_.Accept(0, &from, &st);
    if (!s) return;
    std::size_t waiting = std::count_if(peers_.begin(), peers_.end(),
                                        [](const auto& p) { return !p->welcomed && !p->dead; });
    if (waiting >= kMaxPendingPeers) {
      Log().Log(kLogPeer, "Network: too many connections waiting to join; %s refused",
                from.ToString().c_str());
      continue;
    }
    s.SetNoDelay(true);
    auto peer = std::make_unique<Peer>();
    peer->socket = std::move(s);
    // Starts the time allowed for the hello.
    peer->lastHeardMs = peer->lastSentMs = NowMs();
    peers_.push_back(std::move(peer));
  }
}

void Transport::ReadPeer(Peer& peer) {
  std::uint8_t buf[65536];
  // At most 16 reads of 64 KiB, 1 MiB for each pass, so one busy peer can't keep the others
  // waiting.
  for (int rounds = 0; rounds < 16 && !peer.dead; ++rounds) {
    std::size_t n = 0;
    SocketStatus st = peer.socket.Receive(buf, sizeof buf, n, 0);
    // With timeout 0 this means that nothing is waiting, not that the connection failed.
    if (st == SocketStatus::kTimedOut) break;
    if (st != SocketStatus::kOk) {
      ClosePeer(peer, st == SocketStatus::kClosed ? "connection closed" : "connection failed");
      return;
    }
    peer.lastHeardMs = NowMs();
    peer.in.insert(peer.in.end(), buf, buf + n);
    while (!peer.dead && !peer.closing) {
      std::size_t avail = peer.in.size() - peer.inPos;
      // Four length bytes and the kind, the smallest possible frame.
      if (avail < 5) break;
      Reader r{peer.in.data() + peer.inPos, 4};
      std::uint32_t length = r.U32();
      // Zero is invalid because the kind is counted. The test comes before waiting for the body,
      // so a bad length can't make the buffer grow without end.
      if (length == 0 || length > kMaxFrameLength) {
        ++malformed_;
        ClosePeer(peer, "frame too long");
        return;
      }
      // The rest of the frame hasn't arrived; what is here stays in the buffer for a later read.
      if (avail < 4 + static_cast<std::size_t>(length)) break;
      const std::uint8_t* frame = peer.in.data() + peer.inPos + 4;
      peer.inPos += 4 + length;
      if (!HandleFrame(peer, frame[0], frame + 1, length - 1)) {
        ++malformed_;
        return;
      }
    }
    // Clears a fully used buffer, and otherwise moves the rest to the front only once more than 64
    // KiB is used up, since moving it after each frame would cost too much.
    if (peer.inPos == peer.in.size()) {
      peer.in.clear();
      peer.inPos = 0;
    } else if (peer.inPos > 65536) {
      peer.in.erase(peer.in.begin(), peer.in.begin() + static_cast<std::ptrdiff_t>(peer.inPos));
      peer.inPos = 0;
    }
    // A read that didn't fill the buffer has most likely emptied the socket, so another try is
    // left to the next poll.
    if (n < sizeof buf) break;
  }
}

// False when the frame closed the peer as damaged.
bool Transport::HandleFrame(Peer& peer, std::uint8_t kind, const std::uint8_t* body, std::size_t size) {
  bool host;
  {
    std::lock_guard lock(mutex_);
    host = host_;
  }
  // Must be called before a branch locks mutex_, because ClosePeer locks it.
  auto bad = [&](const char* why) {
    ClosePeer(peer, why);
    return false;
  };
  // Until it is welcomed, a connection to the host may send nothing but a hello.
  if (host && !peer.welcomed) {
    if (kind != kHello) return bad("no hello");
    HandleHello(peer, body, size);
    // A refused join leaves the peer dead but closing, which is no damage; a short hello leaves it
    // dead only, and gives false.
    return !peer.dead || peer.closing;
  }
  switch (kind) {
    case kData: {
      if (size < 8) return bad("short data frame");
      Reader r{body, size};
      std::uint32_t from = r.U32();
      std::uint32_t to = r.U32();
      TransportMessage m;
      m.type = TransportMessage::Type::kData;
      m.from = host ? peer.id : from;  // the host trusts the connection, never the frame
      m.to = to;
      m.data.assign(body + 8, body + size);
      // The message goes to received_ only. Passing it on to other clients is up to the host's
      // caller, with Send's from and except.
      std::lock_guard lock(mutex_);
      QueueMessage(std::move(m));
      return true;
    }
    // ReadPeer has already renewed lastHeardMs, which is all a heartbeat is for.
    case kHeartbeat:
      return true;
    case kBye:
      ClosePeer(peer, host ? "said goodbye" : "the host closed the session");
      return true;
    case kPlayerAdded:
    case kPlayerRemoved: {
      if (host) return bad("announcement from a client");
      Reader r{body, size};
      std::uint32_t id = r.U32();
      std::string name = r.Name();
      if (!r.ok || id == 0) return bad("damaged announcement");
      std::lock_guard lock(mutex_);
      auto it = std::find_if(players_.begin(), players_.end(),
                             [&](const TransportPlayer& p) { return p.id == id; });
      if (kind == kPlayerAdded) {
        // Ignored instead of treated as damage, so the connection survives and the table never
        // holds an id twice.
        if (it != players_.end() || players_.size() >= kMaxSessionPlayers) {
          Log().Log(kLogHost, "Network: player %u announced twice or past the table", id);
          return true;
        }
        players_.push_back(TransportPlayer{id, name, false});
        QueueSystem(TransportMessage::Type::kPlayerCreated, id, name);
      } else {
        // Neither the local player nor the host can leave this way; the host's departure shows as
        // a goodbye or a broken connection.
        if (it == players_.end() || it->local || id == hostId_) {
          Log().Log(kLogHost, "Network: departure of unknown player %u ignored", id);
          return true;
        }
        // Copied before the erase makes the iterator invalid. The name reported is the one from
        // the table, not the one in the frame.
        std::string known = it->name;
        players_.erase(it);
        QueueSystem(TransportMessage::Type::kPlayerDestroyed, id, known);
      }
      return true;
    }
    // Also reached by a second hello on the host, or a second welcome on a client.
    default:
      return bad("unknown frame kind");
  }
}

// Decides on a join and, if it is accepted, updates the table, tells the caller and announces the
// player to the others.
void Transport::HandleHello(Peer& peer, const std::uint8_t* body, std::size_t size) {
  Reader r{body, size};
  Guid app = r.GuidBytes();
  Guid instance = r.GuidBytes();
  VersionPair version;
  version.user1 = r.U32();
  version.user2 = r.U32();
  std::string name = r.Name();
  if (!r.ok) {
    ClosePeer(peer, "short hello");
    return;
  }
  std::int64_t now = NowMs();
  JoinResult result = JoinResult::kOk;
  std::vector<std::uint8_t> welcome;
  {
    // The test, the new id, the list and joinSeq share one lock, so no Send can fall between the
    // table the newcomer is given and the first message meant for it.
    std::lock_guard lock(mutex_);
    if (!(app == application_) || !(instance == instance_) || !(version == version_))
      result = JoinResult::kWrongSession;
    else if (!joinable_)
      result = JoinResult::kClosed;
    else if (static_cast<int>(players_.size()) >= maxPlayers_)
      result = JoinResult::kFull;
    Writer w;
    w.U8(static_cast<std::uint8_t>(result));
    if (result == JoinResult::kOk) {
      peer.id = nextId_++;
      if (nextId_ == 0) nextId_ = 1;  // 2^32 joins: the system's id is never handed out
      peer.name = name;
      peer.welcomed = true;
      // The next number to be handed out: messages queued from now on reach this peer, earlier
      // ones don't.
      peer.joinSeq = outgoingSeq_;
      w.U32(peer.id);
      w.U32(ownId_);
      // Written before the newcomer is added, so the list holds everybody else, the host included,
      // as Join expects.
      w.U16(static_cast<std::uint16_t>(players_.size()));
      for (const auto& p : players_) {
        w.U32(p.id);
        w.Name(p.name);
      }
      players_.push_back(TransportPlayer{peer.id, name, false});
      QueueSystem(TransportMessage::Type::kPlayerCreated, peer.id, name);
    } else {
      w.U32(0);
      w.U32(ownId_);
    }
    welcome = Frame(kWelcome, w.bytes);
  }
  // Has to be the first frame in the peer's buffer, since Join takes anything else as damage.
  peer.Append(welcome, now);
  if (result != JoinResult::kOk) {
    Log().Log(kLogPeer, "Network: join of \"%s\" refused (%d)", name.c_str(), static_cast<int>(result));
    // Set before the write, so that a failed send doesn't call ClosePeer. The peer was never in
    // the table, so nobody is told that it left.
    peer.closing = true;
    WritePeer(peer);
    peer.socket.Close();
    peer.dead = true;
    return;
  }
  BroadcastFrame(NamedFrame(kPlayerAdded, peer.id, name), peer.id);
}

// For the I/O thread only: it appends straight to the peers' buffers, without going through
// outgoing_ or its sequence numbers.
void Transport::BroadcastFrame(const std::vector<std::uint8_t>& frame, std::uint32_t except) {
  std::int64_t now = NowMs();
  for (auto& p : peers_)
    if (!p->dead && p->welcomed && p->id != except) p->Append(frame, now);
}

// Sends as much as the socket takes without blocking. The rest stays behind outPos, and Run then
// polls for kWritable.
void Transport::WritePeer(Peer& peer) {
  while (peer.outPos < peer.out.size()) {
    std::size_t n = 0;
    SocketStatus st = peer.socket.Send(peer.out.data() + peer.outPos, peer.out.size() - peer.outPos, n, 0);
    if (st == SocketStatus::kTimedOut) return;
    if (st != SocketStatus::kOk) {
      // ClosePeer calls this method for a closing peer before it sets dead; without the test a
      // failed send would make the two call each other endlessly.
      if (!peer.closing) ClosePeer(peer, "send failed");
      return;
    }
    peer.outPos += n;
  }
  peer.out.clear();
  peer.outPos = 0;
}

// Ends a connection once; later calls do nothing. A peer that was never welcomed goes without a
// message, since nobody was told about it.
void Transport::ClosePeer(Peer& peer, const char* reason) {
  if (peer.dead) return;
  bool wasWelcomed = peer.welcomed;
  Log().Log(kLogPeer, "Network: player %u (%s) gone: %s", peer.id, peer.name.c_str(), reason);
  if (peer.closing) WritePeer(peer);  // a goodbye, as far as the socket takes it
  peer.socket.Close();
  // Set before the departure is announced below, so the loop passes over this peer.
  peer.dead = true;
  if (!wasWelcomed) return;
  std::lock_guard lock(mutex_);
  if (host_) {
    auto it = std::find_if(players_.begin(), players_.end(),
                           [&](const TransportPlayer& p) { return p.id == peer.id; });
    if (it != players_.end()) players_.erase(it);
    QueueSystem(TransportMessage::Type::kPlayerDestroyed, peer.id, peer.name);
    auto frame = NamedFrame(kPlayerRemoved, peer.id, peer.name);
    std::int64_t now = NowMs();
    for (auto& p : peers_)
      if (!p->dead && p->welcomed) p->Append(frame, now);
  } else if (state_ == State::kJoined) {
    QueueSystem(TransportMessage::Type::kPlayerDestroyed, peer.id, peer.name);
    QueueSystem(TransportMessage::Type::kSessionLost, 0, {});
    state_ = State::kLost;
    std::erase_if(players_, [](const TransportPlayer& p) { return !p.local; });
  }
}

// ---- discovery ------------------------------------------------------------------------

void Transport::AnswerProbes() {
  // At most 32 datagrams a pass, so a flood of probes can't hold up the players' connections.
  for (int i = 0; i < 32; ++i) {
    std::uint8_t buf[512];
    std::size_t n = 0;
    SocketAddress from;
    if (probeAnswerer_.ReceiveFrom(buf, sizeof buf, n, from, 0) != SocketStatus::kOk) return;
    Reader r{buf, n};
    char magic[4] = {};
    r.Take(magic, 4);
    Guid app = r.GuidBytes();
    std::uint32_t nonce = r.U32();
    // A probe is 24 bytes: the magic, the application's Guid and the nonce. One for another
    // application gets no answer.
    if (!r.ok || std::memcmp(magic, kProbeMagic, 4) != 0 || !(app == application_)) {
      Log().Log(kLogProbe, "Network: a stray datagram from %s ignored", from.ToString().c_str());
      continue;
    }
    Writer w;
    {
      std::lock_guard lock(mutex_);
      // A full or closed session keeps quiet.
      if (state_ != State::kHosting || !joinable_ || static_cast<int>(players_.size()) >= maxPlayers_)
        continue;
      w.Bytes(kReplyMagic, 4);
      w.GuidBytes(application_);
      w.U32(nonce);
      w.GuidBytes(instance_);
      w.U32(0);  // flags
      w.U32(static_cast<std::uint32_t>(maxPlayers_));
      w.U32(static_cast<std::uint32_t>(players_.size()));
      w.U32(version_.user1);
      w.U32(version_.user2);
      // The TCP port to join, which the prober combines with the address the answer came from.
      w.U16(port_);
      w.Name(sessionName_);
    }
    probeAnswerer_.SendTo(w.bytes.data(), w.bytes.size(), from);
  }
}

void Transport::SendProbes() {
  std::vector<SocketAddress> targets;
  std::string host;
  std::uint16_t port = 0;
  {
    std::lock_guard lock(mutex_);
    // Copied out so that mutex_ isn't held during the name lookup below, which can take long.
    targets = probeTargets_;
    targets.insert(targets.end(), testTargets_.begin(), testTargets_.end());
    host = probeHost_;
    port = probePort_;
  }
  if (!host.empty()) {
    // One lookup for each new name. Its result, even an empty one, serves the following probes,
    // which keeps the I/O thread from blocking every interval.
    if (host != resolvedHost_) {
      resolved_ = platform::ResolveHost(host, port, platform::SocketKind::kUdp);
      resolvedHost_ = host;
      if (resolved_.empty()) Log().Log(kLogProbe, "Network: host \"%s\" not found", host.c_str());
    }
    // A copy, because the port is set on it; the stored addresses may come from an earlier request
    // with another port.
    for (auto a : resolved_) {
      a.SetPort(port);
      if (!a.IsIpv6()) targets.push_back(a);  // the prober speaks IPv4
    }
  }
  ++probeNonce_;
  Writer w;
  w.Bytes(kProbeMagic, 4);
  w.GuidBytes(application_);
  w.U32(probeNonce_);
  for (const auto& t : targets) prober_.SendTo(w.bytes.data(), w.bytes.size(), t);
}

void Transport::ReadProbeReplies() {
  for (int i = 0; i < 64; ++i) {
    // Large enough for any answer: 62 bytes of fixed fields and a name of at most 2 + 255 make
    // 319.
    std::uint8_t buf[512];
    std::size_t n = 0;
    SocketAddress from;
    if (prober_.ReceiveFrom(buf, sizeof buf, n, from, 0) != SocketStatus::kOk) return;
    Reader r{buf, n};
    char magic[4] = {};
    r.Take(magic, 4);
    Guid app = r.GuidBytes();
    r.U32();  // the nonce: any answer to one of our probes is as good
    SessionInfo s;
    s.instance = r.GuidBytes();
    s.flags = r.U32();
    s.maxPlayers = r.U32();
    s.currentPlayers = r.U32();
    s.version.user1 = r.U32();
    s.version.user2 = r.U32();
    std::uint16_t tcpPort = r.U16();
    s.name = r.Name();
    // Port 0 can't be joined, so such an answer is dropped as damaged.
    if (!r.ok || std::memcmp(magic, kReplyMagic, 4) != 0 || !(app == application_) || tcpPort == 0) {
      Log().Log(kLogProbe, "Network: a damaged answer from %s ignored", from.ToString().c_str());
      continue;
    }
    // The host's address is taken from the datagram, as that is where it could be reached; only
    // the port comes from the answer.
    s.address = from;
    s.address.SetPort(tcpPort);
    std::lock_guard lock(mutex_);
    // The instance identifies a session, so repeated answers refresh its entry, player count
    // included, instead of adding another.
    auto it = std::find_if(sessions_.begin(), sessions_.end(),
                           [&](const SessionInfo& k) { return k.instance == s.instance; });
    if (it != sessions_.end())
      *it = s;
    else
      sessions_.push_back(s);
  }
}

}  // namespace net
