/*
 * Drives a CMessageLink over a real loopback connection whose other end is a raw socket in the
 * test's hands. The test writes frames to that end; the link's reader takes them apart and
 * dispatches them to the registered receiver, and its writer sends back what was queued. A chat
 * line sent to the session returns as an echo, so an echo shows that a packet was dispatched,
 * while silence or a stopped link shows that it was refused. Start sets both threads going, and
 * closing the socket ends them.
 */
#include "net/lobby/lobby_link.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "net/lobby/lobby_session.h"
#include "platform/socket.h"
#include "tests/support/wait_until.h"

namespace {

using platform::Socket;
using platform::SocketAddress;
using platform::SocketStatus;

constexpr int kWait = 5000;
const IdentityPair kSession{kLobbySessionBase, 1};

using testing_support::WaitUntil;

// Has the endpoint's role and no behaviour of its own, so a request sent to its identity finds a
// receiver and can fail on the role alone.
struct FakeEndpoint : CKBIdentity {
  LobbyRole Role() const override { return LobbyRole::kEndpoint; }
};

// A link over a Bsocket connected to a raw peer, with a serving-side session registered
// under (3334, 1) whose chat echo shows that packets are dispatched.
class LobbyLink : public ::testing::Test {
 protected:
  // The order follows the pointers: the link is given the socket, and the session is given the
  // registry, the list and the link. The identity registry is emptied before the session enters
  // it.
  void SetUp() override {
    InitIdentityRegistry(g_NullIdentity);
    RegisterHandlers();
    socketOwner_ = std::make_unique<Bsocket>(0, true, 10000);
    linkOwner_ = std::make_unique<CMessageLink>(socketOwner_.get(), 10000);
    registryOwner_ = std::make_unique<Gameprovider>();
    sessionsOwner_ = std::make_unique<LobbySessionList>();
    listener_ = Socket::ListenTcp(SocketAddress::Loopback(0));
    // Connect can finish before Accept runs, as the listening socket queues the connection; one
    // thread is enough for both ends.
    ASSERT_EQ(socket().Connect(listener_.LocalAddress().Port(), "127.0.0.1"), 1);
    peer_ = listener_.Accept(kWait);
    ASSERT_TRUE(peer_.IsValid());
    session_ = std::make_unique<LobbySession>("peer", &registry(), &sessions(), &link());
    session_->SetIdentityPair(kSession);
    sessions().sessions.push_back(session_.get());
  }
  // Closing the socket first releases a reader blocked on it. Both threads are joined before
  // anything they use is freed, and then the session goes before the link and the link before the
  // socket. Some tests call this themselves to begin again with a new connection.
  void TearDown() override {
    socket().Close();
    link().JoinReader();
    link().JoinWriter();
    session_.reset();
    linkOwner_.reset();
    socketOwner_.reset();
    ClearHandlers();
    InitIdentityRegistry(g_NullIdentity);
  }

  void SendRaw(const std::string& bytes) {
    ASSERT_EQ(peer_.SendAll(bytes.data(), bytes.size(), kWait), SocketStatus::kOk);
  }
  // Puts the length before the packet as decimal text ended by a NUL: a packet of 10000 bytes goes
  // out as "10000", a NUL and then the bytes. The length is that of the vector, whatever the
  // packet's own size field says.
  void SendFrame(const std::vector<uint8_t>& packet) {
    std::string frame = std::to_string(packet.size());
    frame.push_back('\0');
    frame.append(packet.begin(), packet.end());
    SendRaw(frame);
  }
  void SendFrame(const LobbyPacket& packet) {
    SendFrame(std::vector<uint8_t>(packet.Bytes().begin(), packet.Bytes().end()));
  }
  static LobbyPacket Chat(const std::string& line, IdentityPair to = kSession) {
    LobbyPacket packet(kLobbyChat, to, to);
    packet.AddString(line);
    return packet;
  }
  // The next frame from the link, or an empty packet when none comes in time.
  std::vector<uint8_t> ReadFrame(int timeoutMs = kWait) {
    std::string text;
    for (;;) {
      char c = 0;
      // The time-out applies to each byte of the length text. A closed connection gives the empty
      // answer too, so an empty result means that no frame came, not that the link still runs.
      if (peer_.ReceiveExact(&c, 1, timeoutMs) != SocketStatus::kOk) return {};
      if (c == '\0') break;
      text.push_back(c);
    }
    std::vector<uint8_t> packet(std::stoul(text));
    if (peer_.ReceiveExact(packet.data(), packet.size(), kWait) != SocketStatus::kOk) return {};
    return packet;
  }
  // The chat line of the next frame, which must be a type-23 echo.
  std::string ReadEcho() {
    const std::vector<uint8_t> packet = ReadFrame();
    const auto header = ReadLobbyHeader(packet);
    if (!header || header->type != kLobbyChatLine) return "<no echo>";
    // The echo is addressed to the endpoint identity in both fields, although the chat line named
    // the session in both.
    EXPECT_EQ(header->sender, kLobbyEndpointIdentity);
    EXPECT_EQ(header->receiver, kLobbyEndpointIdentity);
    const auto args =
        ReadLobbyPayload(LobbySignature::kString, std::span(packet).subspan(kLobbyHeaderSize));
    return args ? args->s[0] : "<bad echo>";
  }
  bool Stops() {
    // The joins are tried after the link has reported its end, so a link that fails to stop gives
    // false after the wait and doesn't hang the test in a join.
    return WaitUntil([this] { return !link().IsRunning(); }) && link().JoinReader() &&
           link().JoinWriter();
  }

  // Made afresh by each SetUp, so a test may run several connections.
  Bsocket& socket() { return *socketOwner_; }
  CMessageLink& link() { return *linkOwner_; }
  Gameprovider& registry() { return *registryOwner_; }
  LobbySessionList& sessions() { return *sessionsOwner_; }
  Socket listener_;
  Socket peer_;
  // Members are destroyed in reverse order, so here too the session goes before the objects it was
  // given, and the link before its socket.
  std::unique_ptr<Bsocket> socketOwner_;
  std::unique_ptr<CMessageLink> linkOwner_;
  std::unique_ptr<Gameprovider> registryOwner_;
  std::unique_ptr<LobbySessionList> sessionsOwner_;
  std::unique_ptr<LobbySession> session_;
};

TEST_F(LobbyLink, AFrameOfTheMaximumLengthIsTakenAndTypeEightDoesNothing) {
  ASSERT_TRUE(link().Start());
  // 10000 bytes of type 8 (no handler): read and freed.
  std::vector<uint8_t> big(10000, 0xAB);
  LobbyPacket header(8, kSession, kSession);
  std::copy(header.Bytes().begin(), header.Bytes().end(), big.begin());
  // The packet's first four bytes hold its size, low byte first, and must equal the frame's
  // length; the copied header still has the size of an empty packet.
  WriteLittleEndian(big.data(), 10000);
  SendFrame(big);
  SendFrame(Chat("still here"));
  // The echo also shows that exactly 10000 bytes were taken, since the next frame was found at its
  // right place.
  EXPECT_EQ(ReadEcho(), "still here");
  EXPECT_TRUE(link().IsRunning());
}

TEST_F(LobbyLink, BadLengthTextsStopTheReaderAndTheWriter) {
  // The length text must be plain digits for a number from 1 to 10000, with its NUL within the
  // first 30 bytes. So 10001 is one too many, " 28" fails on its space and "12x" on its tail, and
  // thirty ones push the NUL to the 31st byte.
  const std::string cases[] = {
      std::string("10001") + '\0', std::string("0") + '\0',  std::string("-5") + '\0',
      std::string("12x") + '\0',   std::string(30, '1') + '\0', std::string(" 28") + '\0',
      std::string(40, '7'),  // no NUL within the first 30 bytes
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text.substr(0, text.find('\0')));
    // A stopped link can't serve the next case, so the fixture is rebuilt. The first round undoes
    // the framework's own SetUp, and the framework tears down the last one.
    TearDown();
    SetUp();
    ASSERT_TRUE(link().Start());
    SendRaw(text);
    // A good frame after a bad length must not be heard: once a length is unreadable, the start of
    // the next frame is unknown.
    SendFrame(Chat("unheard"));
    EXPECT_TRUE(Stops());
    EXPECT_TRUE(ReadFrame(100).empty());
  }
}

TEST_F(LobbyLink, MalformedPacketsRunNothingAndStopTheLink) {
  // The broken chat packets are copies of this good one with a single thing changed, so a failure
  // points to one check. SendFrame announces their true length, which leaves the framing itself
  // correct.
  const LobbyPacket chatPacket = Chat("x");
  const std::vector<uint8_t> chat(chatPacket.Bytes().begin(), chatPacket.Bytes().end());
  std::vector<uint8_t> shortPacket(chat.begin(), chat.begin() + 20);
  std::vector<uint8_t> wrongSize = chat;
  WriteLittleEndian(wrongSize.data(), static_cast<uint32_t>(chat.size() + 1));
  std::vector<uint8_t> stringPastEnd = chat;
  // Payload numbers have their high byte first, unlike the header's. Two bytes follow this count,
  // 'x' and its NUL, so a count of 3 reaches one byte past the end.
  WriteBigEndian(&stringPastEnd[kLobbyHeaderSize], 3);
  std::vector<uint8_t> noNul = chat;
  noNul[kLobbyHeaderSize + 4 + 1] = 'y';  // the NUL of "x"
  std::vector<uint8_t> type24 = chat;
  // The type field is at offset 20. Type 24 stops the link, whereas type 8 is read and ignored.
  WriteLittleEndian(&type24[20], 24);
  // A join request with an empty payload lacks the number that its handler's arguments call for.
  const LobbyPacket join(kLobbyJoinGame, kSession, kSession);
  std::vector<uint8_t> missingNumber(join.Bytes().begin(), join.Bytes().end());
  const struct {
    const char* what;
    std::vector<uint8_t> packet;
  } cases[] = {{"shorter than its header", shortPacket}, {"size field differs", wrongSize},
               {"string past the end", stringPastEnd},   {"string without its NUL", noNul},
               {"type 24", type24},                      {"number past the end", missingNumber}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    ASSERT_TRUE(link().Start());
    SendFrame(c.packet);
    EXPECT_TRUE(Stops());
    EXPECT_TRUE(ReadFrame(100).empty());
  }
}

TEST_F(LobbyLink, PacketsOfTheWrongRoleOrReceiverRunNothing) {
  FakeEndpoint endpoint;
  endpoint.SetIdentityPair(kLobbyEndpointIdentity);
  CKBIdentity bare;  // a session identity with no role
  bare.SetIdentity(kLobbySessionBase, 2);
  ASSERT_TRUE(link().Start());

  // Well-formed packets with an unsuitable receiver are dropped and the link goes on, unlike
  // malformed ones, which stop it.
  LobbyPacket reply(kLobbyPlayerNameReply, kSession, kSession);
  reply.AddU32(0);
  SendFrame(reply);                                   // a reply reaching a session
  SendFrame(Chat("to the endpoint", kLobbyEndpointIdentity));  // a request reaching an endpoint
  SendFrame(Chat("to a bare identity", {kLobbySessionBase, 2}));
  SendFrame(Chat("to nobody", {kLobbySessionBase, 9}));
  SendFrame(Chat("heard"));
  // Frames are handled in order, so getting "heard" as the first echo shows that the four before
  // it produced none.
  EXPECT_EQ(ReadEcho(), "heard");
  EXPECT_TRUE(link().IsRunning());
  EXPECT_EQ(registry().Players().Size(), 0u);
}

TEST_F(LobbyLink, OnlyTheLinksOwnReceiverIsReached) {
  Gameprovider otherRegistry;
  LobbySessionList otherList;
  // A full session with a registered identity on the same link: it would answer at this same peer,
  // so the link's own receiver setting is all that keeps it silent.
  LobbySession other("other", &otherRegistry, &otherList, &link());
  other.SetIdentity(kLobbySessionBase, 2);
  otherList.sessions.push_back(&other);
  link().SetOnlyReceiver(session_.get());
  ASSERT_TRUE(link().Start());
  SendFrame(Chat("spoofed", {kLobbySessionBase, 2}));
  SendFrame(Chat("own"));
  EXPECT_EQ(ReadEcho(), "own");
  EXPECT_TRUE(ReadFrame(100).empty());
}

TEST_F(LobbyLink, PacketsQueuedBeforeTheStartAreSentAfterItInOrder) {
  LobbyPacket first(kLobbyChatLine, kLobbyEndpointIdentity, kLobbyEndpointIdentity);
  first.AddString("first");
  LobbyPacket second(kLobbyChatLine, kLobbyEndpointIdentity, kLobbyEndpointIdentity);
  second.AddString("second");
  link().QueuePacket(first);
  link().QueuePacket(second);
  // Queueing alone puts nothing on the wire; the writer begins with Start.
  EXPECT_TRUE(ReadFrame(100).empty());
  ASSERT_TRUE(link().Start());
  EXPECT_EQ(ReadEcho(), "first");
  EXPECT_EQ(ReadEcho(), "second");
}

TEST_F(LobbyLink, ClosingTheSocketFromAnotherThreadEndsBothThreads) {
  ASSERT_TRUE(link().Start());
  SendFrame(Chat("before"));
  EXPECT_EQ(ReadEcho(), "before");
  std::thread closer([this] { socket().Close(); });
  closer.join();
  EXPECT_TRUE(Stops());
  // The joined state comes from the joins within Stops; it shows that the threads were collected
  // and not merely finished.
  EXPECT_EQ(link().Reader().State(), PThread::kJoined);
  EXPECT_EQ(link().Writer().State(), PThread::kJoined);
}

TEST_F(LobbyLink, TheWriterSendsWhatCameBeforeTheStopEntry) {
  ASSERT_TRUE(link().Start());
  LobbyPacket last(kLobbyChatLine, kLobbyEndpointIdentity, kLobbyEndpointIdentity);
  last.AddString("last words");
  link().QueuePacket(last);
  // The stop is an entry in the same queue, behind the packet, so the writer reaches it after
  // sending what came before.
  link().QueueStop();
  EXPECT_TRUE(link().WaitWriterEnded(std::chrono::milliseconds(kWait)));
  EXPECT_EQ(ReadEcho(), "last words");
  EXPECT_TRUE(link().IsRunning());  // the reader goes on until its socket ends
}

}  // namespace
