/*
 * Exercises the socket layer with real traffic inside one machine: address texts, name lookup,
 * TCP, UDP, time-outs and polling. The TCP tests start from a connected pair made by Connect and
 * assert both ends before using them. Ports are left to the system, so runs do not collide over a
 * fixed number. Calls that could block get a time limit, or are ended from another thread, so a
 * failure shows as a status rather than a hang.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <numeric>
#include <thread>
#include <vector>

#include "platform/socket.h"

using platform::PollEntry;
using platform::Socket;
using platform::SocketAddress;
using platform::SocketStatus;

namespace {

// A connected pair over loopback: the client end and the accepted end.
struct Pair {
  // The listener stays in the pair, so its port remains open while a test runs and can be used for
  // a further Accept.
  Socket listener, client, server;
};

// Port 0 lets the system choose a free port, which is read back for the client. One thread is
// enough, since the system completes a loopback connection in the listener's backlog before Accept
// is called. On failure the sockets not reached stay empty, so callers must test client and
// server.
Pair Connect(bool ipv6 = false) {
  Pair p;
  p.listener = Socket::ListenTcp(SocketAddress::Loopback(0, ipv6));
  if (!p.listener) return p;
  std::uint16_t port = p.listener.LocalAddress().Port();
  SocketStatus st{};
  p.client = Socket::ConnectTcp(SocketAddress::Loopback(port, ipv6), 5000, &st);
  if (p.client) p.server = p.listener.Accept(5000);
  return p;
}

// Binding a listener is the probe: a machine without IPv6 fails here, and the IPv6 round is then
// left out instead of failing.
bool HasIpv6Loopback() { return static_cast<bool>(Socket::ListenTcp(SocketAddress::Loopback(0, true))); }

}  // namespace

TEST(Socket, AddressesAndHostPortTexts) {
  SocketAddress v4 = SocketAddress::FromNumeric("127.0.0.1", 2300);
  EXPECT_TRUE(v4.IsValid());
  EXPECT_FALSE(v4.IsIpv6());
  EXPECT_EQ(v4.ToString(), "127.0.0.1:2300");
  SocketAddress v6 = SocketAddress::FromNumeric("::1", 80);
  EXPECT_TRUE(v6.IsIpv6());
  EXPECT_EQ(v6.ToString(), "[::1]:80");
  EXPECT_FALSE(SocketAddress::FromNumeric("not an address", 1).IsValid());
  EXPECT_EQ(v4, SocketAddress::Loopback(2300));
  EXPECT_FALSE(v4 == SocketAddress::Loopback(2301));

  struct Case {
    const char* text;
    bool ok;
    const char* host;
    std::uint16_t port;
  } cases[] = {
      {"", true, "", 47624},
      {"host", true, "host", 47624},
      {"host:2300", true, "host", 2300},
      {"10.0.0.1:65535", true, "10.0.0.1", 65535},
      {"[::1]:9", true, "::1", 9},
      {"[::1]", true, "::1", 47624},
      {"fe80::1", true, "fe80::1", 47624},
      {"host:", false, "", 0},
      {"host:0", false, "", 0},
      {"host:65536", false, "", 0},
      {"host:12a", false, "", 0},
      {"[::1", false, "", 0},
  };
  for (const auto& c : cases) {
    std::string host;
    std::uint16_t port = 0;
    // 47624 is the port taken when the text names none. Several colons without brackets are read
    // as a bare IPv6 address, so "fe80::1" keeps the default port, while "[::1]:9" needs its
    // brackets to carry one. Port 0, 65536, trailing letters and an unclosed bracket are refused.
    bool ok = platform::SplitHostPort(c.text, 47624, host, port);
    EXPECT_EQ(ok, c.ok) << c.text;
    // Host and port are compared only after success; the test makes no demand on them for a
    // refused text.
    if (ok && c.ok) {
      EXPECT_EQ(host, c.host) << c.text;
      EXPECT_EQ(port, c.port) << c.text;
    }
  }
}

TEST(Socket, ResolvesNumericAndLocalNamesAndRefusesUnknownOnes) {
  auto numeric = platform::ResolveHost("127.0.0.1", 1234);
  ASSERT_EQ(numeric.size(), 1u);
  EXPECT_EQ(numeric[0].ToString(), "127.0.0.1:1234");
  auto local = platform::ResolveHost("localhost", 99);
  ASSERT_FALSE(local.empty());
  EXPECT_EQ(local[0].Port(), 99);
  std::string error;
  // The .invalid ending is reserved and never resolves, so this lookup fails on a properly
  // behaving network too.
  EXPECT_TRUE(platform::ResolveHost("no-such-host.invalid", 1, platform::SocketKind::kTcp, &error).empty());
  EXPECT_FALSE(error.empty());
}

TEST(Socket, TcpConnectsSendsAndReceivesOverLoopback) {
  std::vector<bool> families{false};
  if (HasIpv6Loopback()) families.push_back(true);
  for (bool ipv6 : families) {
    Pair p = Connect(ipv6);
    ASSERT_TRUE(p.client && p.server) << ipv6;
    EXPECT_TRUE(p.client.SetNoDelay(true));
    EXPECT_EQ(p.server.PeerAddress(), p.client.LocalAddress());
    std::vector<std::uint8_t> out(300000);
    // The bytes count up and wrap from 255 to 0, so the comparison covers the content and not just
    // the length.
    std::iota(out.begin(), out.end(), 0);
    // Larger than the socket buffers: the send waits for the reader.
    std::thread reader([&] {
      std::vector<std::uint8_t> in(out.size());
      std::size_t got = 0;
      EXPECT_EQ(p.server.ReceiveExact(in.data(), in.size(), 10000, &got), SocketStatus::kOk);
      EXPECT_EQ(got, in.size());
      EXPECT_EQ(in, out);
    });
    EXPECT_EQ(p.client.SendAll(out.data(), out.size(), 10000), SocketStatus::kOk);
    // The reader uses the pair and both buffers by reference, so it must end before the client is
    // closed.
    reader.join();
    // The peer's close is kClosed, not an error.
    p.client.Close();
    std::uint8_t b = 0;
    std::size_t n = 0;
    EXPECT_EQ(p.server.Receive(&b, 1, n, 5000), SocketStatus::kClosed);
    EXPECT_FALSE(p.client.Close());  // once only
  }
}

TEST(Socket, TimeOutsEndConnectAcceptAndReceive) {
  Pair p = Connect();
  ASSERT_TRUE(p.client && p.server);
  char buf[8];
  std::size_t n = 0;
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(p.server.Receive(buf, sizeof buf, n, 60), SocketStatus::kTimedOut);
  EXPECT_EQ(p.server.ReceiveExact(buf, sizeof buf, 60), SocketStatus::kTimedOut);
  EXPECT_EQ(p.server.Receive(buf, sizeof buf, n, 0), SocketStatus::kTimedOut);
  EXPECT_FALSE(p.listener.Accept(60));
  // Three waits of 60 ms and one of 0 make 180 ms; the bound of 170 leaves a little room for timer
  // rounding.
  EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(170));
  // A part of what ReceiveExact wants, then silence: the time-out, with the count so far.
  ASSERT_EQ(p.client.SendAll("abc", 3, 1000), SocketStatus::kOk);
  std::size_t got = 0;
  EXPECT_EQ(p.server.ReceiveExact(buf, sizeof buf, 100, &got), SocketStatus::kTimedOut);
  EXPECT_EQ(got, 3u);

  // Nobody listens on a port just freed: refused, not hung.
  std::uint16_t port = 0;
  {
    // The inner scope closes this listener, which leaves a port number that was valid a moment ago
    // but has no one behind it.
    Socket l = Socket::ListenTcp(SocketAddress::Loopback(0));
    port = l.LocalAddress().Port();
  }
  // Starts as kOk so that the kError below proves the failed connect wrote the status.
  SocketStatus st = SocketStatus::kOk;
  EXPECT_FALSE(Socket::ConnectTcp(SocketAddress::Loopback(port), 2000, &st));
  EXPECT_EQ(st, SocketStatus::kError);
  // The list form tries each address and answers the last failure.
  EXPECT_FALSE(Socket::ConnectTcp(std::vector<SocketAddress>{}, 100, &st));
  EXPECT_EQ(st, SocketStatus::kError);
}

TEST(Socket, SendingToAGonePeerFailsWithoutSigpipe) {
  Pair p = Connect();
  ASSERT_TRUE(p.client && p.server);
  p.server.Close();
  std::vector<char> data(65536, 'x');
  SocketStatus st = SocketStatus::kOk;
  // The first sends may still be taken; the reset then shows as a failure, never a signal.
  for (int i = 0; i < 100 && st == SocketStatus::kOk; ++i) {
    st = p.client.SendAll(data.data(), data.size(), 1000);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(st, SocketStatus::kError);
  EXPECT_NE(p.client.LastError(), 0);
}

TEST(Socket, ShutdownFromAnotherThreadEndsABlockedReceive) {
  Pair p = Connect();
  ASSERT_TRUE(p.client && p.server);
  // Atomic because the main thread reads it while the reader runs; the plain status is read only
  // after the join.
  std::atomic<bool> ended{false};
  SocketStatus st = SocketStatus::kOk;
  std::thread reader([&] {
    char b;
    std::size_t n = 0;
    // A time-out of -1 waits without limit, so only the shutdown can end this call.
    st = p.server.Receive(&b, 1, n, -1);
    ended = true;
  });
  // Gives the reader time to enter the blocking receive; otherwise the shutdown might come before
  // it.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(ended);
  p.server.Shutdown();
  reader.join();
  EXPECT_EQ(st, SocketStatus::kClosed);
  EXPECT_TRUE(p.server.IsValid());  // closed only by Close
}

TEST(Socket, PollWaitReportsReadableSocketsAndTheWaker) {
  Pair p = Connect();
  ASSERT_TRUE(p.client && p.server);
  platform::PollWaker waker;
  ASSERT_TRUE(waker.IsValid());
  // The third entry has handle -1, which must be skipped without counting as ready or spoiling the
  // wait for the others.
  PollEntry entries[3] = {{p.server.Handle(), PollEntry::kReadable, 0},
                          {waker.Handle(), PollEntry::kReadable, 0},
                          {-1, PollEntry::kReadable, 0}};
  EXPECT_EQ(platform::PollWait(entries, 30), 0);
  ASSERT_EQ(p.client.SendAll("z", 1, 1000), SocketStatus::kOk);
  EXPECT_EQ(platform::PollWait(entries, 5000), 1);
  EXPECT_EQ(entries[0].got, PollEntry::kReadable);
  EXPECT_EQ(entries[1].got, 0u);
  std::thread signaller([&] { waker.Signal(); });
  signaller.join();
  char b;
  std::size_t n = 0;
  // Taking the one byte makes the server quiet again, so the next count of 1 can only be the
  // waker.
  ASSERT_EQ(p.server.Receive(&b, 1, n, 0), SocketStatus::kOk);
  EXPECT_EQ(platform::PollWait(entries, 5000), 1);
  EXPECT_EQ(entries[1].got, PollEntry::kReadable);
  // A signal stays readable until drained; without this the next wait would report it again.
  waker.Drain();
  EXPECT_EQ(platform::PollWait(entries, 0), 0);
  // A closed peer wakes the wait too.
  p.client.Close();
  EXPECT_EQ(platform::PollWait(entries, 5000), 1);
  EXPECT_NE(entries[0].got & (PollEntry::kReadable | PollEntry::kHangUp), 0u);
  // Non-blocking sockets answer at once.
  ASSERT_TRUE(p.server.SetNonBlocking(true));
  // Even with an unlimited time-out the call returns, as the client has closed and the end of the
  // stream is there to read.
  EXPECT_EQ(p.server.Receive(&b, 1, n, -1), SocketStatus::kClosed);
}

TEST(Socket, UdpDatagramsAndBroadcastPermission) {
  Socket a = Socket::OpenUdp(SocketAddress::Loopback(0), true);
  Socket b = Socket::OpenUdp(SocketAddress::Loopback(0), false);
  ASSERT_TRUE(a && b);
  SocketAddress to = b.LocalAddress();
  ASSERT_EQ(a.SendTo("probe", 5, to), SocketStatus::kOk);
  char buf[16] = {};
  std::size_t n = 0;
  SocketAddress from;
  ASSERT_EQ(b.ReceiveFrom(buf, sizeof buf, n, from, 5000), SocketStatus::kOk);
  EXPECT_EQ(std::string(buf, n), "probe");
  // The sender's address comes with the datagram, and it must be the one the first socket was
  // bound to.
  EXPECT_EQ(from, a.LocalAddress());
  EXPECT_EQ(b.ReceiveFrom(buf, sizeof buf, n, from, 30), SocketStatus::kTimedOut);
  // A socket bound to any address with broadcast allowed can send to the broadcast address
  // (whether a network takes it is the machine's); without the permission it is refused.
  Socket any = Socket::OpenUdp(SocketAddress::Any(0), true);
  ASSERT_TRUE(any);
  SocketStatus st = any.SendTo("x", 1, SocketAddress::Broadcast(9));
  // A machine without a network route may answer ENETUNREACH; a missing permission would give
  // another error and fail here.
  EXPECT_TRUE(st == SocketStatus::kOk || any.LastError() == ENETUNREACH) << any.LastError();
  Socket plain = Socket::OpenUdp(SocketAddress::Any(0), false);
  EXPECT_EQ(plain.SendTo("x", 1, SocketAddress::Broadcast(9)), SocketStatus::kError);
}
