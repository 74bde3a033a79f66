/*
 * Runs Bsocket against a plain loopback socket that plays the other side: connecting, sending, the
 * three ways of receiving, time-outs, and closing or shutting down while another thread waits. A
 * socket moves from kNew through kCreated and kConnected to kClosed, and the answers depend on
 * that state. Receives give a byte count on success, but failure is 0 in some calls and -1 in
 * others, so the tests fix the exact value. Where a test uses two threads, it reads the other's
 * result after joining it.
 */
#include "net/lobby/lobby_socket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/socket.h"

namespace {

using namespace std::chrono_literals;
using platform::Socket;
using platform::SocketAddress;
using platform::SocketStatus;

constexpr int kWait = 5000;  // ms: the bound on every wait of the test's own peer

// A loopback listener; Accept takes the Bsocket's connection.
class Peer {
 public:
  // Port 0 lets the system choose a free port, which Port then reports.
  Peer() : listener_(Socket::ListenTcp(SocketAddress::Loopback(0))) {}
  int Port() const { return listener_.LocalAddress().Port(); }
  bool Accept() {
    connection_ = listener_.Accept(kWait);
    return connection_.IsValid();
  }
  bool Send(const std::string& bytes) {
    return connection_.SendAll(bytes.data(), bytes.size(), kWait) == SocketStatus::kOk;
  }
  // Returns what did arrive, so the string is shorter than asked for when the peer closes or the
  // wait runs out.
  std::string Receive(std::size_t count) {
    std::string bytes(count, '\0');
    std::size_t got = 0;
    connection_.ReceiveExact(bytes.data(), count, kWait, &got);
    bytes.resize(got);
    return bytes;
  }
  void Close() { connection_.Close(); }

 private:
  Socket listener_;
  Socket connection_;
};

// A Bsocket connected to a fresh peer.
struct Pair {
  // Connect returns once the listener has queued the connection, so Accept can follow on the same
  // thread. The result is kept in a flag because a constructor can't use ASSERT_TRUE; the tests
  // check it first.
  explicit Pair(int timeoutMs = 10000) : socket(0, true, timeoutMs) {
    connected = socket.Connect(peer.Port(), "127.0.0.1") == 1 && peer.Accept();
  }
  Peer peer;
  Bsocket socket;
  bool connected = false;
};

// A literal "\0" would be read as an empty C string, so the single NUL is built by count.
std::string Nul() { return std::string(1, '\0'); }

TEST(Bsocket, ConnectsToADottedAddressAndSendsWhatThePeerTakesInTwoParts) {
  Pair pair;
  ASSERT_TRUE(pair.connected);
  EXPECT_EQ(pair.socket.State(), Bsocket::kConnected);
  EXPECT_EQ(pair.socket.Host(), "127.0.0.1");
  EXPECT_EQ(pair.socket.Port(), pair.peer.Port());
  EXPECT_EQ(pair.socket.Timeout(), 10000);

  // More than the connection holds: the send is taken in parts while the peer waits.
  constexpr int kSize = 8 << 20;
  std::vector<char> data(kSize);
  // 7 * i alone repeats every 256 bytes. The slow i / 251 term breaks that period, so a block that
  // is lost or sent twice shows up in the comparison.
  for (int i = 0; i < kSize; ++i) data[i] = static_cast<char>((i * 7 + i / 251) & 0xff);
  int sent = -1;
  std::thread sender([&] { sent = pair.socket.SendAll(data.data(), kSize); });
  // Gives the sender time to fill the connection's buffers and block, so that it has to resume
  // after a partial send.
  std::this_thread::sleep_for(50ms);
  const std::string first = pair.peer.Receive(kSize / 2);
  std::this_thread::sleep_for(50ms);
  const std::string second = pair.peer.Receive(kSize - kSize / 2);
  sender.join();
  EXPECT_EQ(sent, kSize);
  ASSERT_EQ(first.size() + second.size(), static_cast<std::size_t>(kSize));
  EXPECT_EQ(std::memcmp(first.data(), data.data(), first.size()), 0);
  EXPECT_EQ(std::memcmp(second.data(), data.data() + first.size(), second.size()), 0);

  EXPECT_EQ(pair.socket.SendAll(data.data(), 0), 0);
}

TEST(Bsocket, ReceiveUntilTakesTwentyNineDigitsAndItsNulAndRefusesAtTheThirtyFirstByte) {
  Pair pair;
  ASSERT_TRUE(pair.connected);
  // Three pieces: 29 digits and a NUL, 30 bytes in all; 31 digits with no NUL, then a marker; 30
  // digits whose NUL is the 31st byte, then another marker.
  ASSERT_TRUE(pair.peer.Send(std::string(29, '1') + Nul() + std::string(31, '2') + "X" +
                             std::string(30, '3') + Nul() + "Y"));
  char buffer[32] = {};
  // The count includes the delimiter.
  EXPECT_EQ(pair.socket.ReceiveUntil(buffer, 32, '\0'), 30);
  EXPECT_EQ(std::string(buffer), std::string(29, '1'));

  // 31 bytes without the delimiter: refused as the 31st arrives, nothing more is read.
  std::memset(buffer, 0, sizeof buffer);
  EXPECT_EQ(pair.socket.ReceiveUntil(buffer, 32, '\0'), -1);
  // The last byte is still the zero from the memset, so a refused read leaves the text in the
  // buffer terminated.
  EXPECT_EQ(buffer[31], '\0');
  char next = 0;
  // Reading the marker next shows that exactly 31 bytes were consumed.
  EXPECT_EQ(pair.socket.ReceiveExact(&next, 1), 1);
  EXPECT_EQ(next, 'X');

  // A delimiter that comes as the 31st byte comes too late.
  EXPECT_EQ(pair.socket.ReceiveUntil(buffer, 32, '\0'), -1);
  EXPECT_EQ(pair.socket.ReceiveExact(&next, 1), 1);
  EXPECT_EQ(next, 'Y');

  // The peer closes: -1. A socket that is not connected answers 0.
  pair.peer.Close();
  EXPECT_EQ(pair.socket.ReceiveUntil(buffer, 32, '\0'), -1);
  Bsocket idle(0, true, 10000);
  EXPECT_EQ(idle.ReceiveUntil(buffer, 32, '\0'), 0);
}

TEST(Bsocket, ReceiveStringTakesOneToTheMaximumEndingInNul) {
  const std::string hundred = std::string(99, 'h') + Nul();
  // The length counts the final NUL, so 100 is 99 letters and a NUL and just fits. Text after the
  // digits is ignored here, "4xyz" being read as 4, but a text without digits is refused.
  const struct {
    const char* what;
    std::string sent;
    int answer;
    std::string text;
  } cases[] = {
      {"length 0", "0" + Nul(), -1, ""},
      {"length 1", "1" + Nul() + Nul(), 1, ""},
      {"length 100", "100" + Nul() + hundred, 100, std::string(99, 'h')},
      {"length 101", "101" + Nul() + std::string(100, 'h') + Nul(), -1, ""},
      {"negative", "-4" + Nul() + "abc" + Nul(), -1, ""},
      {"missing last NUL", "3" + Nul() + "abc", -1, ""},
      {"cut short", "5" + Nul() + "ab", -1, ""},
      {"length with tail", "4xyz" + Nul() + "abc" + Nul(), 4, "abc"},
      {"no number", "abc" + Nul() + "abc" + Nul(), -1, ""},
      {"huge", std::string(29, '9') + Nul(), -1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Pair pair;
    ASSERT_TRUE(pair.connected);
    ASSERT_TRUE(pair.peer.Send(c.sent));
    // What was sent can still be read after the close, and the "cut short" case then ends at once
    // instead of waiting for the time-out.
    pair.peer.Close();
    // Old contents show that a failed receive empties the vector and leaves nothing that could
    // pass for an answer.
    std::vector<char> out = {'s', 't', 'a', 'l', 'e'};
    EXPECT_EQ(pair.socket.ReceiveString(out, 100), c.answer);
    if (c.answer > 0) {
      ASSERT_EQ(out.size(), static_cast<std::size_t>(c.answer));
      EXPECT_EQ(std::string(out.data()), c.text);
    } else {
      EXPECT_TRUE(out.empty());
    }
  }
}

TEST(Bsocket, SendStringSendsTheCountTextItsNulAndTheBytes) {
  Pair pair;
  ASSERT_TRUE(pair.connected);
  // The answer counts the bytes of the string and its NUL, not the length text before them: 5 + 1
  // = 6.
  EXPECT_EQ(pair.socket.SendString("hello"), 6);
  const char raw[3] = {'a', '\0', 'b'};
  // With an explicit length no NUL is added, and one inside the bytes doesn't end them.
  EXPECT_EQ(pair.socket.SendString(raw, 3), 3);
  // "6", NUL and "hello" with its NUL make 8 bytes; "3", NUL and the three raw bytes make 5.
  EXPECT_EQ(pair.peer.Receive(8 + 5), "6" + Nul() + "hello" + Nul() + "3" + Nul() +
                                           std::string(raw, 3));
}

TEST(Bsocket, CloseAnswersMinusOneWhenNewOrClosedAlready) {
  Bsocket fresh(0, true, 10000);
  // A new socket has nothing to close yet, and the failed call leaves its state alone.
  EXPECT_EQ(fresh.Close(), -1);
  EXPECT_EQ(fresh.State(), Bsocket::kNew);

  Pair pair;
  ASSERT_TRUE(pair.connected);
  EXPECT_EQ(pair.socket.Close(), 0);
  EXPECT_EQ(pair.socket.State(), Bsocket::kClosed);
  EXPECT_EQ(pair.socket.Close(), -1);
  // The peer sees the connection end.
  EXPECT_EQ(pair.peer.Receive(1), "");
  char byte = 0;
  // Sending on a closed socket gives 0, the same answer as sending no bytes, so 0 alone doesn't
  // tell the two apart.
  EXPECT_EQ(pair.socket.SendAll(&byte, 1), 0);
}

TEST(Bsocket, AnUnknownHostAnswersMinusOneWithTheSocketCreated) {
  Peer peer;
  Bsocket socket(0, true, 10000);
  EXPECT_EQ(socket.LastError(), Bsocket::kNoError);
  // A label longer than 63 bytes: no name server is ever asked.
  const std::string unknown = std::string(64, 'x') + ".invalid";
  EXPECT_EQ(socket.Connect(peer.Port(), unknown), -1);
  EXPECT_EQ(socket.State(), Bsocket::kCreated);
  EXPECT_NE(socket.LastError(), Bsocket::kNoError);
  EXPECT_EQ(socket.Host(), unknown);
  // The failed connect left a created socket behind, which still has to be closed once; the second
  // call finds it closed.
  EXPECT_EQ(socket.Close(), 0);
  EXPECT_EQ(socket.Close(), -1);

  // Nobody listening: refused, state 2.
  Bsocket refused(0, true, 10000);
  // The probe finds a free port and stops listening when the lambda returns, so the connect that
  // follows is refused.
  const int freePort = [] {
    Socket probe = Socket::ListenTcp(SocketAddress::Loopback(0));
    return static_cast<int>(probe.LocalAddress().Port());
  }();
  EXPECT_EQ(refused.Connect(freePort, "127.0.0.1"), -1);
  EXPECT_EQ(refused.State(), Bsocket::kCreated);
}

TEST(Bsocket, AnEmptyHostOrABadPortIsReportedAndTheConnectGoesOn) {
  Peer peer;
  Bsocket socket(0, true, 10000);
  testing::internal::CaptureStderr();
  // An empty host is the any-address, which reaches this machine's own listener.
  const int connected = socket.Connect(peer.Port(), "");
  const std::string out = testing::internal::GetCapturedStderr();
  EXPECT_NE(out.find("ErrorMessage: No host specified\nFunction:     Unknown method\n"
                     "File:         Bsocket\nLine:         277\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(connected, 1);
  EXPECT_TRUE(peer.Accept());

  Bsocket zero(0, true, 10000);
  testing::internal::CaptureStderr();
  // Port 0 is reported in the same way, and the attempt that follows then fails by itself.
  EXPECT_EQ(zero.Connect(0, "127.0.0.1"), -1);
  const std::string zeroOut = testing::internal::GetCapturedStderr();
  EXPECT_NE(zeroOut.find("ErrorMessage: Port not set to valid portnumber! (Port is zero)\n\n"
                         "Function:     Unknown method\n"),
            std::string::npos)
      << zeroOut;
  EXPECT_NE(zeroOut.find("Line:         272\n"), std::string::npos);
}

TEST(Bsocket, ASilentPeerEndsTheReceiveAtTheTimeOut) {
  Pair pair(150);
  ASSERT_TRUE(pair.connected);
  char buffer[32] = {};
  const auto start = std::chrono::steady_clock::now();
  // On a time-out ReceiveExact answers 0, while ReceiveUntil and ReceiveString below answer -1.
  EXPECT_EQ(pair.socket.ReceiveExact(buffer, 4), 0);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 150ms);
  EXPECT_EQ(pair.socket.ReceiveUntil(buffer, 32, '\0'), -1);
  // WaitReadable goes by its own argument, 20 ms, and not by the socket's time-out.
  EXPECT_EQ(pair.socket.WaitReadable(20), 0);
  std::vector<char> out;
  EXPECT_EQ(pair.socket.ReceiveString(out, 100), -1);
  EXPECT_NE(pair.socket.LastError(), Bsocket::kNoError);
  // The socket is still connected: what comes later is read.
  ASSERT_TRUE(pair.peer.Send("ab"));
  EXPECT_EQ(pair.socket.WaitReadable(kWait), 1);
  EXPECT_EQ(pair.socket.ReceiveExact(buffer, 2), 2);
}

TEST(Bsocket, CloseFromAnotherThreadEndsABlockedReceive) {
  // The time-out is far above the 5 s bound below, so an early return can only come from the
  // close.
  Pair pair(60000);
  ASSERT_TRUE(pair.connected);
  int answer = 0;
  std::thread reader([&] {
    char buffer[32] = {};
    answer = pair.socket.ReceiveUntil(buffer, 32, '\0');
  });
  // Lets the reader block in its receive before the close comes.
  std::this_thread::sleep_for(50ms);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(pair.socket.Close(), 0);
  reader.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  EXPECT_EQ(answer, -1);
  EXPECT_EQ(pair.socket.State(), Bsocket::kClosed);
}

TEST(Bsocket, ShutdownEndsABlockedWaitAndLeavesTheCloseToLater) {
  Pair pair(60000);
  ASSERT_TRUE(pair.connected);
  int waited = 0;
  int received = -1;
  std::thread reader([&] {
    // -1 waits without a limit, so nothing but the shutdown can end this wait, as no data is sent.
    waited = pair.socket.WaitReadable(-1);
    char buffer[4];
    received = pair.socket.ReceiveExact(buffer, 4);
  });
  std::this_thread::sleep_for(50ms);
  pair.socket.Shutdown();
  reader.join();
  // The end of the stream counts as readable: the wait answers 1, and the receive after it finds
  // no bytes and answers 0.
  EXPECT_EQ(waited, 1);
  EXPECT_EQ(received, 0);
  // Shutdown leaves the state and the socket as they are, so another thread may still be using it;
  // the later Close is a first close and answers 0.
  EXPECT_EQ(pair.socket.State(), Bsocket::kConnected);
  EXPECT_EQ(pair.socket.Close(), 0);
}

}  // namespace
