/*
 * Tests net::Transport with real sockets on loopback, from joining and discovery to relaying,
 * ordering, size limits and dropped peers. Most tests open a host, join clients straight to its
 * port and then compare the messages queued on each machine. Joins and departures put system
 * messages into the same queues as data, so a test must take these before it checks what comes
 * next. The later tests replace a client with a child process that is killed, or with a raw socket
 * that writes its own frames. Those raw frames fix the wire layout, so a change to the protocol
 * must be made in RawPeer too.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "net/transport/transport.h"
#include "platform/process.h"
#include "platform/socket.h"
#include "tests/support/wait_until.h"

using net::JoinResult;
using net::SessionInfo;
using net::Transport;
using net::TransportMessage;
using net::TransportOptions;
using net::VersionPair;
using Type = TransportMessage::Type;

namespace {

// Host and joiner must carry the same pair: a join with {0, 100} is answered with kWrongSession
// below.
constexpr VersionPair kVersion{0, 101};

using testing_support::WaitUntil;

// The host's session as discovery would report it, on loopback.
SessionInfo Direct(const Transport& host) {
  // Join works with just the instance and the address, so the name, version and player counts keep
  // their defaults.
  SessionInfo s;
  s.instance = host.Instance();
  s.address = platform::SocketAddress::Loopback(host.Port());
  return s;
}

// Takes messages until `count` have come (or five seconds have passed).
std::vector<TransportMessage> Take(Transport& t, std::size_t count) {
  // A timeout is not reported here: the vector is then shorter than `count`, which is why callers
  // check its size. Messages beyond `count` stay queued for the next call.
  std::vector<TransportMessage> got;
  WaitUntil([&] {
    TransportMessage m;
    while (got.size() < count && t.Receive(m)) got.push_back(std::move(m));
    return got.size() >= count;
  });
  return got;
}

// Nothing more arrives within a short while.
bool StaysQuiet(Transport& t, int ms = 150) {
  // Absence cannot be polled for, so this sleeps the full time. Callers that check several
  // machines pass 0 after the first, because one wait has covered them all.
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  return !t.HasPending();
}

std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// A host with joined clients whose join announcements have already been taken, so a test starts
// with empty queues.
struct Session {
  std::unique_ptr<Transport> host;
  std::vector<std::unique_ptr<Transport>> clients;

  explicit Session(int clientCount, TransportOptions options = {}) {
    host = std::make_unique<Transport>(options);
    EXPECT_TRUE(host->Host("Test", "Host", kVersion, 0));
    for (int i = 0; i < clientCount; ++i) Add("P" + std::to_string(i + 1), options);
  }
  Transport& Add(const std::string& name, TransportOptions options = {}) {
    clients.push_back(std::make_unique<Transport>(options));
    // EXPECT is used because gtest's ASSERT macros return without a value and so need a void
    // function.
    EXPECT_EQ(clients.back()->Join(Direct(*host), name, kVersion), JoinResult::kOk);
    // Every earlier machine hears of the newcomer.
    EXPECT_EQ(Take(*host, 1).size(), 1u);
    // The newcomer itself is left out, as it gets no news of its own join. Adding the third client
    // takes one message from the host and one from each of the first two.
    for (std::size_t i = 0; i + 1 < clients.size(); ++i) EXPECT_EQ(Take(*clients[i], 1).size(), 1u);
    return *clients.back();
  }
};

}  // namespace

TEST(Transport, JoinOrderIdsAndTheSystemMessages) {
  Transport host;
  ASSERT_TRUE(host.Host("Test", "Host", kVersion, 0));
  EXPECT_TRUE(host.IsHost());
  EXPECT_NE(host.OwnId(), 0u);
  std::vector<std::unique_ptr<Transport>> clients;
  // The host's id comes first and every client's is added, including those that leave later, so
  // the list can prove at the end that no id is reused.
  std::vector<std::uint32_t> ids{host.OwnId()};
  for (int i = 0; i < 3; ++i) {
    auto& c = clients.emplace_back(std::make_unique<Transport>());
    std::string name = "P" + std::to_string(i + 1);
    ASSERT_EQ(c->Join(Direct(host), name, kVersion), JoinResult::kOk);
    // The newcomer knows its id and the host's at once, and every earlier player.
    EXPECT_EQ(c->HostId(), host.OwnId());
    EXPECT_NE(c->OwnId(), 0u);
    for (auto id : ids) EXPECT_NE(c->OwnId(), id);
    // ids does not hold the newcomer yet, hence the one added: for the third client it has three
    // entries and the table must have four.
    EXPECT_EQ(c->Players().size(), ids.size() + 1);
    ids.push_back(c->OwnId());
    // Everyone already there, the host included, gets player-created with id and name.
    auto h = Take(host, 1);
    ASSERT_EQ(h.size(), 1u);
    EXPECT_EQ(h[0].type, Type::kPlayerCreated);
    EXPECT_EQ(h[0].playerId, c->OwnId());
    EXPECT_EQ(h[0].playerName, name);
    for (int j = 0; j < i; ++j) {
      auto m = Take(*clients[j], 1);
      ASSERT_EQ(m.size(), 1u);
      EXPECT_EQ(m[0].type, Type::kPlayerCreated);
      EXPECT_EQ(m[0].playerId, c->OwnId());
      EXPECT_EQ(m[0].playerName, name);
    }
    EXPECT_TRUE(StaysQuiet(*c, 20));  // no news of itself
  }
  // Every table holds the same ids and names; each marks only its own record local.
  auto names = [](const Transport& t) {
    std::map<std::uint32_t, std::string> m;
    for (const auto& p : t.Players()) m[p.id] = p.name;
    return m;
  };
  for (auto& c : clients) {
    EXPECT_EQ(names(*c), names(host));
    for (const auto& p : c->Players()) EXPECT_EQ(p.local, p.id == c->OwnId());
  }

  // A goodbye: player-destroyed with id and name everywhere else.
  std::uint32_t leaving = clients[1]->OwnId();
  clients[1]->Leave();
  for (Transport* t : {&host, clients[0].get(), clients[2].get()}) {
    auto m = Take(*t, 1);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].type, Type::kPlayerDestroyed);
    EXPECT_EQ(m[0].playerId, leaving);
    EXPECT_EQ(m[0].playerName, "P2");
    // Four players less the one that left. The table is already up to date when the message has
    // been taken.
    EXPECT_EQ(t->Players().size(), 3u);
  }
  // The host drops one: gone everywhere, and the dropped one has lost the session.
  std::uint32_t dropped = clients[2]->OwnId();
  ASSERT_TRUE(host.DropPlayer(dropped));
  EXPECT_FALSE(host.DropPlayer(host.OwnId()));
  // The dropped client is not told of its own removal: it sees the host go, then the session end,
  // in that order.
  auto lost = Take(*clients[2], 2);
  ASSERT_EQ(lost.size(), 2u);
  EXPECT_EQ(lost[0].type, Type::kPlayerDestroyed);
  EXPECT_EQ(lost[0].playerId, host.OwnId());
  EXPECT_EQ(lost[1].type, Type::kSessionLost);
  EXPECT_FALSE(clients[2]->IsOpen());
  for (Transport* t : {&host, clients[0].get()}) {
    auto m = Take(*t, 1);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].playerId, dropped);
  }
  // Ids are never handed out again within the session.
  auto& late = clients.emplace_back(std::make_unique<Transport>());
  ASSERT_EQ(late->Join(Direct(host), "Late", kVersion), JoinResult::kOk);
  for (auto id : ids) EXPECT_NE(late->OwnId(), id);

  // A client that loses its host: player-destroyed for the host, then session-lost.
  Take(*clients[0], 1);
  host.Leave();
  auto end = Take(*clients[0], 2);
  ASSERT_EQ(end.size(), 2u);
  EXPECT_EQ(end[0].type, Type::kPlayerDestroyed);
  // The id noted at the start is used, since the host has left its session by now.
  EXPECT_EQ(end[0].playerId, ids[0]);
  EXPECT_EQ(end[0].playerName, "Host");
  EXPECT_EQ(end[1].type, Type::kSessionLost);
}

TEST(Transport, NoEchoAndTheHostRelaysOnlyWhenAsked) {
  Session s(3);
  Transport& a = *s.clients[0];
  Transport& b = *s.clients[1];
  Transport& c = *s.clients[2];
  auto hello = Bytes("hello");
  ASSERT_TRUE(a.SendToAll(hello.data(), hello.size()));
  auto got = Take(*s.host, 1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].type, Type::kData);
  EXPECT_EQ(got[0].from, a.OwnId());
  // A `to` of 0 stands for everybody, both in a received message and in the host's Send below.
  EXPECT_EQ(got[0].to, 0u);
  EXPECT_EQ(got[0].data, hello);
  // The host forwards nothing by itself.
  EXPECT_TRUE(StaysQuiet(b) && StaysQuiet(c, 0) && StaysQuiet(a, 0));
  // The host relays under the sender's id to all but the sender.
  ASSERT_TRUE(s.host->Send(0, hello.data(), hello.size(), a.OwnId(), a.OwnId()));
  // The relay call names a's id twice, once as the sender to show and once as the player to skip,
  // so b and c see a message from a and not from the host.
  for (Transport* t : {&b, &c}) {
    auto m = Take(*t, 1);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].from, a.OwnId());
    EXPECT_EQ(m[0].data, hello);
  }
  EXPECT_TRUE(StaysQuiet(a));
  // To one player only; the host's own messages carry its id.
  auto one = Bytes("just you");
  ASSERT_TRUE(s.host->Send(c.OwnId(), one.data(), one.size()));
  auto m = Take(c, 1);
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].from, s.host->OwnId());
  EXPECT_EQ(m[0].to, c.OwnId());
  EXPECT_TRUE(StaysQuiet(a) && StaysQuiet(b, 0));
  // A send by the host to itself goes nowhere.
  ASSERT_TRUE(s.host->Send(s.host->OwnId(), one.data(), one.size()));
  // Send returned true although nothing was delivered, so its result is no proof of arrival.
  EXPECT_TRUE(StaysQuiet(*s.host));
}

TEST(Transport, OrderKeptWithThreeSendersUnderLoad) {
  Session s(3);
  constexpr int kCount = 3000;
  std::vector<std::thread> senders;
  for (auto& c : s.clients) {
    Transport* t = c.get();
    senders.emplace_back([t] {
      // The first four bytes carry the sequence number and the length follows from it: 8 + i % 56
      // runs from 8 to 63, inside the 64-byte buffer. Number 55 gives 63 bytes and number 56 gives
      // 8 again.
      for (int i = 0; i < kCount; ++i) {
        std::uint8_t msg[64] = {};
        std::memcpy(msg, &i, sizeof i);
        ASSERT_TRUE(t->SendToAll(msg, 8 + (i % 56)));
      }
    });
  }
  // The sequence number expected next from each sender. A sender not seen before starts at 0,
  // because operator[] creates the entry with that value.
  std::map<std::uint32_t, int> next;
  int total = 0;
  bool inOrder = true;
  // The host reads while the senders are still running, and they are joined only afterwards. The
  // limit is raised above the usual one for the 9000 messages.
  WaitUntil(
      [&] {
        TransportMessage m;
        while (s.host->Receive(m)) {
          int seq = 0;
          std::memcpy(&seq, m.data.data(), sizeof seq);
          // Order is promised per sender, not between senders, so each number is compared with its
          // own sender's count. A single gap, repeat or wrong length clears the flag for good.
          if (seq != next[m.from] || m.data.size() != static_cast<std::size_t>(8 + seq % 56)) inOrder = false;
          next[m.from] = seq + 1;
          ++total;
        }
        return total >= 3 * kCount;
      },
      20000);
  for (auto& t : senders) t.join();
  EXPECT_TRUE(inOrder);
  EXPECT_EQ(total, 3 * kCount);
  // The total alone could hide one sender's missing messages behind another's extra ones.
  for (auto& c : s.clients) EXPECT_EQ(next[c->OwnId()], kCount);
  EXPECT_TRUE(StaysQuiet(*s.host));  // exactly once
}

TEST(Transport, MessagesOfEverySizeArriveIntact) {
  Session s(1);
  Transport& a = *s.clients[0];
  for (std::size_t size : {4u, 5u, 24u, 200u, 1400u, 16384u, 16416u, 65540u}) {
    std::vector<std::uint8_t> msg(size);
    // The bytes depend on position and size, so shifted, cut or left-over data would show. A size
    // of 4 gives 4, 11, 18, 25, and larger values wrap at 256.
    for (std::size_t i = 0; i < size; ++i) msg[i] = static_cast<std::uint8_t>(i * 7 + size);
    ASSERT_TRUE(a.SendToAll(msg.data(), msg.size()));
    auto got = Take(*s.host, 1);
    ASSERT_EQ(got.size(), 1u) << size;
    EXPECT_EQ(got[0].data, msg) << size;
    ASSERT_TRUE(s.host->Send(a.OwnId(), msg.data(), msg.size()));
    got = Take(a, 1);
    ASSERT_EQ(got.size(), 1u) << size;
    EXPECT_EQ(got[0].data, msg) << size;
  }
  // One byte over the limit is refused by Send itself, for client and host alike.
  std::vector<std::uint8_t> tooLong(net::kMaxMessageBytes + 1);
  EXPECT_FALSE(a.SendToAll(tooLong.data(), tooLong.size()));
  EXPECT_FALSE(s.host->SendToAll(tooLong.data(), tooLong.size()));
}

TEST(Transport, TheSeventeenthJoinIsRefused) {
  Session s(15);
  // The host counts as a player: fifteen clients and itself fill the sixteen places.
  EXPECT_EQ(s.host->Players().size(), 16u);
  Transport extra;
  EXPECT_EQ(extra.Join(Direct(*s.host), "Extra", kVersion), JoinResult::kFull);
  EXPECT_FALSE(extra.IsOpen());
  EXPECT_TRUE(StaysQuiet(*s.host));
  // A full session is not discovered either.
  Transport seeker;
  seeker.SetDiscoveryTargets({platform::SocketAddress::Loopback(s.host->Port())});
  // The first call starts the search and the second reads what has been found. The sleep between
  // them gives an answer time to come, so the empty list means something.
  seeker.Discover("127.0.0.1:1");
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_TRUE(seeker.Discover("127.0.0.1:1").empty());
  // A place freed is a place to take.
  s.clients.back()->Leave();
  // The departure must have reached the host before the next join, or the session could still
  // count as full.
  Take(*s.host, 1);
  EXPECT_EQ(extra.Join(Direct(*s.host), "Extra", kVersion), JoinResult::kOk);
}

TEST(Transport, JoinsRefusedWhenClosedOrOfAnotherVersionOrSession) {
  Transport host;
  ASSERT_TRUE(host.Host("Test", "Host", kVersion, 0));
  Transport seeker;
  seeker.SetDiscoveryTargets({platform::SocketAddress::Loopback(host.Port())});
  // Shows first that this host can be discovered while open, so that the empty result after
  // closing is due to SetJoinable.
  ASSERT_TRUE(WaitUntil([&] { return !seeker.Discover("127.0.0.1:1").empty(); }));

  Transport c;
  // A wrong version, a wrong instance and a foreign Guid all get the same answer, so a caller
  // cannot tell them apart.
  EXPECT_EQ(c.Join(Direct(host), "Old", VersionPair{0, 100}), JoinResult::kWrongSession);
  SessionInfo other = Direct(host);
  other.instance = net::Guid::Random();
  EXPECT_EQ(c.Join(other, "Lost", kVersion), JoinResult::kWrongSession);
  // Instance and version match here; the Guid given to the constructor is the sole difference.
  Transport stranger({}, net::Guid::Random());
  EXPECT_EQ(stranger.Join(Direct(host), "Stranger", kVersion), JoinResult::kWrongSession);

  host.SetJoinable(false);
  EXPECT_EQ(c.Join(Direct(host), "Late", kVersion), JoinResult::kClosed);
  EXPECT_TRUE(StaysQuiet(host));
  // The refused joins left no player behind, and the host itself is the one remaining.
  EXPECT_EQ(host.Players().size(), 1u);
  // No longer discovered by a fresh search.
  Transport fresh;
  // A new transport is needed because the seeker has already found this session, and found
  // sessions are cached.
  fresh.SetDiscoveryTargets({platform::SocketAddress::Loopback(host.Port())});
  fresh.Discover("127.0.0.1:1");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_TRUE(fresh.Discover("127.0.0.1:1").empty());
  // Nothing listens: unreachable, not hung.
  host.Leave();
  // `other` was filled in while the host was open, so it still holds the port that has now been
  // closed.
  EXPECT_EQ(c.Join(other, "Nobody", kVersion), JoinResult::kUnreachable);
}

TEST(Transport, DiscoveryReportsTheCachedSessionOnEveryCall) {
  Transport host;
  ASSERT_TRUE(host.Host("Vantora", "Host", kVersion, 0));
  Transport seeker;
  seeker.SetDiscoveryTargets({platform::SocketAddress::Loopback(host.Port())});
  seeker.Discover("127.0.0.1:1");  // the search goes on while this thread sleeps
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  // An answer once received must be returned by each call, not just by the first one after it
  // arrives.
  for (int i = 0; i < 5; ++i) {
    auto found = seeker.Discover("127.0.0.1:1");
    ASSERT_EQ(found.size(), 1u) << i;
    EXPECT_EQ(found[0].instance, host.Instance());
    EXPECT_EQ(found[0].name, "Vantora");
    EXPECT_EQ(found[0].version, kVersion);
    EXPECT_EQ(found[0].maxPlayers, 16u);
    EXPECT_EQ(found[0].currentPlayers, 1u);
    EXPECT_EQ(found[0].address.Port(), host.Port());
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // "host:port" asks that machine; what it answers joins as it is.
  Transport direct;
  SessionInfo found;
  ASSERT_TRUE(WaitUntil([&] {
    // Discover returns at once with what it knows, so the list can be empty until the answer has
    // come.
    auto list = direct.Discover("localhost:" + std::to_string(host.Port()));
    if (list.empty()) return false;
    found = list[0];
    return true;
  }));
  EXPECT_EQ(direct.Join(found, "Direct", kVersion), JoinResult::kOk);
  // A joined transport searches no more.
  EXPECT_TRUE(direct.Discover("").empty());
}

TEST(Transport, AKilledChildProcessPeerIsDroppedAtOnce) {
  Transport host;  // the heartbeat limit stays 30 s: only the closed connection tells
  ASSERT_TRUE(host.Host("Test", "Host", kVersion, 0));
  platform::ChildProcess peer;
  // The child is given the host's port and its player name as arguments.
  ASSERT_TRUE(peer.Start(VREK_TRANSPORT_PEER, {std::to_string(host.Port()), "Child"}));
  // The child must be a player before it is killed, or there would be no departure to report.
  auto joined = Take(host, 1);
  ASSERT_EQ(joined.size(), 1u);
  EXPECT_EQ(joined[0].type, Type::kPlayerCreated);
  EXPECT_EQ(joined[0].playerName, "Child");
  auto killedAt = std::chrono::steady_clock::now();
  peer.Kill();
  auto gone = Take(host, 1);
  ASSERT_EQ(gone.size(), 1u);
  EXPECT_EQ(gone[0].type, Type::kPlayerDestroyed);
  EXPECT_EQ(gone[0].playerId, joined[0].playerId);
  // Three seconds is far below the heartbeat limit, so a drop by silence could not pass this
  // check.
  EXPECT_LT(std::chrono::steady_clock::now() - killedAt, std::chrono::seconds(3));
  EXPECT_EQ(host.Players().size(), 1u);
}

namespace {

// A hand-made peer on a raw socket: the frames a damaged or hostile machine might send.
struct RawPeer {
  platform::Socket socket;
  explicit RawPeer(const Transport& host) {
    socket = platform::Socket::ConnectTcp(platform::SocketAddress::Loopback(host.Port()), 2000);
  }
  // A frame is a four-byte length, low byte first, then the kind and the body. The length counts
  // the kind and the body but not itself: a 20-byte body gives 21. A nonzero `length` replaces the
  // number written and leaves the bytes that follow as they are.
  void SendFrame(std::uint8_t kind, const std::vector<std::uint8_t>& body, std::uint32_t length = 0) {
    std::vector<std::uint8_t> f;
    std::uint32_t len = length ? length : static_cast<std::uint32_t>(1 + body.size());
    for (int i = 0; i < 4; ++i) f.push_back(static_cast<std::uint8_t>(len >> (8 * i)));
    f.push_back(kind);
    f.insert(f.end(), body.begin(), body.end());
    ASSERT_EQ(socket.SendAll(f.data(), f.size(), 2000), platform::SocketStatus::kOk);
  }
  // A well-formed hello body: 16 bytes of application Guid, 16 of instance, two four-byte version
  // numbers with the low byte first, the name's length, a zero byte and the name. The name's
  // length is therefore at offset 16 + 16 + 4 + 4 = 40.
  static std::vector<std::uint8_t> Hello(const Transport& host, const std::string& name) {
    std::vector<std::uint8_t> b(net::kApplicationGuid.bytes.begin(), net::kApplicationGuid.bytes.end());
    auto inst = host.Instance();
    b.insert(b.end(), inst.bytes.begin(), inst.bytes.end());
    for (std::uint32_t v : {kVersion.user1, kVersion.user2})
      for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    b.push_back(static_cast<std::uint8_t>(name.size()));
    b.push_back(0);
    b.insert(b.end(), name.begin(), name.end());
    return b;
  }
  // The host closes its end: the read sees the end of the stream.
  bool ClosedByHost(int ms = 3000) {
    std::uint8_t buf[4096];
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
      std::size_t n = 0;
      auto st = socket.Receive(buf, sizeof buf, n, 50);
      // Data and timeouts are passed over, since the host may write something before it closes. An
      // error counts as closed because a reset connection can show up that way.
      if (st == platform::SocketStatus::kClosed || st == platform::SocketStatus::kError) return true;
    }
    return false;
  }
};

}  // namespace

TEST(Transport, ASilentPeerIsDroppedAtTheHeartbeatLimit) {
  TransportOptions quick;
  // Eight heartbeats fit into the silence limit, so a few late ones do not cost a healthy client
  // its place.
  quick.heartbeatMs = 50;
  quick.silenceLimitMs = 400;
  Transport host(quick);
  ASSERT_TRUE(host.Host("Test", "Host", kVersion, 0));
  // A well client with the same intervals stays: its heartbeats keep it.
  Transport well(quick);
  ASSERT_EQ(well.Join(Direct(host), "Well", kVersion), JoinResult::kOk);
  // Takes Well's arrival, so that the next message on the host is about the silent peer.
  Take(host, 1);
  RawPeer silent(host);
  ASSERT_TRUE(silent.socket);
  silent.SendFrame(1, RawPeer::Hello(host, "Silent"));  // HELLO, then nothing
  auto joined = Take(host, 1);
  ASSERT_EQ(joined.size(), 1u);
  auto start = std::chrono::steady_clock::now();
  auto gone = Take(host, 1);
  ASSERT_EQ(gone.size(), 1u);
  EXPECT_EQ(gone[0].type, Type::kPlayerDestroyed);
  EXPECT_EQ(gone[0].playerName, "Silent");
  // The host's count of silence began before the test saw the join and took `start`, so the bound
  // is 300 ms and not the full 400.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
  EXPECT_TRUE(silent.ClosedByHost());
  // Longer than the silence limit, so the well client would be gone by now if its heartbeats did
  // not count.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(host.Players().size(), 2u);  // the well one is still there
  // The silent peer's arrival and departure, in that order.
  auto news = Take(well, 2);
  ASSERT_EQ(news.size(), 2u);
  EXPECT_EQ(news[1].type, Type::kPlayerDestroyed);
  EXPECT_TRUE(well.IsOpen());
}

TEST(Transport, DamagedFramesCloseTheirPeerWithNothingQueued) {
  Transport host;
  ASSERT_TRUE(host.Host("Test", "Host", kVersion, 0));
  // The first case announces 65550 bytes: one for the kind, eight ahead of the data, 65540 of data
  // and one too many. No body follows, so the host has to reject the length without waiting for
  // the rest.
  struct Case {
    const char* what;
    std::function<void(RawPeer&)> send;
  } cases[] = {
      {"frame longer than any message", [&](RawPeer& p) { p.SendFrame(5, {}, 1 + 8 + 65540 + 1); }},
      {"zero length", [&](RawPeer& p) { p.SendFrame(5, {}, 0); }},
      {"unknown kind before hello", [&](RawPeer& p) { p.SendFrame(99, {1, 2, 3}); }},
      {"data before hello", [&](RawPeer& p) { p.SendFrame(5, std::vector<std::uint8_t>(12)); }},
      {"short hello", [&](RawPeer& p) { p.SendFrame(1, std::vector<std::uint8_t>(20)); }},
      {"name past the hello", [&](RawPeer& p) {
         auto h = RawPeer::Hello(host, "X");
         // Offset 40 claims 200 bytes of name where one follows, so trusting it would read past
         // the body.
         h[40] = 200;  // the name's length
         p.SendFrame(1, h);
       }},
  };
  for (auto& c : cases) {
    RawPeer p(host);
    ASSERT_TRUE(p.socket) << c.what;
    c.send(p);
    EXPECT_TRUE(p.ClosedByHost()) << c.what;
  }
  EXPECT_TRUE(StaysQuiet(host));
  // One count per case, and each case uses a connection of its own.
  EXPECT_EQ(host.MalformedFrames(), static_cast<int>(std::size(cases)));

  // After a good hello: an unknown kind, a short data frame, an announcement from a client.
  struct After {
    const char* what;
    std::uint8_t kind;
    std::vector<std::uint8_t> body;
  } after[] = {{"unknown kind", 42, {}}, {"short data", 5, {1, 2, 3}}, {"announcement", 3, {1, 0, 0, 0, 0, 0}}};
  // The hello is good, so the peer is announced as a player first. The bad frame must then remove
  // it through the usual player-destroyed message, so that the game sees it leave.
  for (auto& a : after) {
    RawPeer p(host);
    p.SendFrame(1, RawPeer::Hello(host, "Bad"));
    auto m = Take(host, 1);
    ASSERT_EQ(m.size(), 1u) << a.what;
    p.SendFrame(a.kind, a.body);
    auto gone = Take(host, 1);
    ASSERT_EQ(gone.size(), 1u) << a.what;
    EXPECT_EQ(gone[0].type, Type::kPlayerDestroyed) << a.what;
  }
  // A data frame's own "from" is never believed: the host names the connection.
  RawPeer liar(host);
  liar.SendFrame(1, RawPeer::Hello(host, "Liar"));
  auto joined = Take(host, 1);
  ASSERT_EQ(joined.size(), 1u);
  // Eight bytes stand ahead of the data in a data frame's body, followed here by four bytes of
  // data; a body of three, as above, is too short.
  std::vector<std::uint8_t> body(8 + 4, 0);
  body[0] = static_cast<std::uint8_t>(host.OwnId());  // claims to be the host
  liar.SendFrame(5, body);
  auto m = Take(host, 1);
  ASSERT_EQ(m.size(), 1u);
  // The sender is the id given to this connection at its hello, whatever the frame says.
  EXPECT_EQ(m[0].from, joined[0].playerId);
}
