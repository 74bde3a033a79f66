/*
 * Tests the lobby client against a lobby server that runs as its own process, with scripted
 * clients playing the other people in the lobby. Requests go out through the client, and replies
 * and notices come back as result pairs on a queue and as changes to a mirror of players and
 * games. The tests poll both, since the answers arrive asynchronously. The order of waits matters,
 * because waiting for one result discards those queued before it. The later tests inject faults
 * into the server and measure how quickly blocked calls and deletion end.
 */
#include "net/lobby/lobby_client.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "net/lobby/lobby_packet.h"
#include "tests/lobby/lobby_test_support.h"
#include "platform/process.h"
#include "platform/socket.h"

namespace {

using namespace std::chrono_literals;
using namespace lobby_test;
using platform::Socket;
using platform::SocketAddress;
using platform::SocketStatus;

// Holds one server, one logged-in client and the results polled so far. A test that needs several
// endpoints, or times a deletion, makes its own local client instead of using client_.
class LobbyClient : public ::testing::Test {
 protected:
  void SetUp() override {
    // The identity registry is shared by the whole process, so it is reset before and after each
    // test. Otherwise an endpoint of one test could still be found in the next.
    InitIdentityRegistry(g_NullIdentity);
    RegisterHandlers();
  }
  void TearDown() override {
    // The client goes first, while the handlers and the registry it was using are still in place
    // and the server is still running.
    client_.reset();
    ClearHandlers();
    InitIdentityRegistry(g_NullIdentity);
  }
  bool StartServer(std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"--game",    kKey,      "--channel", "Norden",
                                     "--channel", "Svealand", "--address", "127.0.0.1:4000"};
    // The extra arguments come last because a --channel belongs to the --game before it. An extra
    // --channel alone would join the default game, while an extra --game opens a new group.
    args.insert(args.end(), extra.begin(), extra.end());
    return server_.Start(args);
  }
  // Connected, started, logged in under the name.
  bool Login(const std::string& name) {
    client_ = std::make_unique<CKBClient>(10000);
    if (client_->Connect("127.0.0.1", server_.NamePort(), kKey, "Norden") != 0) return false;
    // The link has to be started before the wait for the session, and the name is sent once that
    // session exists.
    if (!client_->Link().Start() || !client_->WaitForSession()) return false;
    client_->SendPlayerName(name);
    return AwaitResult({13, 0});
  }
  // Results until the pair comes; false when it does not in time.
  bool AwaitResult(LobbyResult wanted) {
    // Results before the wanted pair are taken off the queue and can't satisfy a later wait, while
    // those behind it stay queued. Two equal waits in a row therefore demand two separate results.
    return Eventually([&] {
      // A kind of -1 means that the queue is empty for now, so this attempt ends and Eventually
      // tries again.
      for (LobbyResult r = client_->PollResult(); r.kind != -1; r = client_->PollResult()) {
        seen_.push_back(r);
        if (r == wanted) return true;
      }
      return false;
    });
  }
  template <class F>
  bool Mirror(F condition) {
    // The lock is taken anew for each attempt and released in between, so that notices can change
    // the mirror while the test waits. The condition itself runs with the lock held.
    return Eventually([&] {
      MutexLock lock(client_->Registry().GetMutex());
      return condition(client_->Registry());
    });
  }

  ServerProcess server_;
  std::unique_ptr<CKBClient> client_;
  std::vector<LobbyResult> seen_;
};

TEST_F(LobbyClient, ChannelListsArriveInOrderAndBadOnesAnswerOne) {
  // Three games result: the default one with two channels, EMPTY with none and LONG with a single
  // name of 150 characters. An empty list is a success with 0, but the overlong name makes the
  // request answer 1.
  ASSERT_TRUE(StartServer({"--game", "EMPTY", "--game", "LONG", "--channel",
                           std::string(150, 'n')}));
  CKBClient client(10000);
  EXPECT_EQ(client.RequestChannelList("127.0.0.1", server_.NamePort(), kKey), 0);
  EXPECT_EQ(client.GetChannelNames(), (std::vector<std::string>{"Norden", "Svealand"}));
  EXPECT_EQ(client.RequestChannelList("127.0.0.1", server_.NamePort(), "EMPTY"), 0);
  EXPECT_TRUE(client.GetChannelNames().empty());
  EXPECT_EQ(client.RequestChannelList("127.0.0.1", server_.NamePort(), "LONG"), 1);
  EXPECT_TRUE(server_.LogHas("channels VREK: 2"));

  const int freePort = [] {
    // Port 0 lets the system pick a free port. The probe is gone when the lambda returns, so
    // nothing listens on that port and the connection attempt fails.
    Socket probe = Socket::ListenTcp(SocketAddress::Loopback(0));
    return static_cast<int>(probe.LocalAddress().Port());
  }();
  EXPECT_EQ(client.RequestChannelList("127.0.0.1", freePort, kKey), 1);
}

TEST_F(LobbyClient, ConnectAnswersTheNameServersStatus) {
  ASSERT_TRUE(StartServer());
  const int freePort = [] {
    Socket probe = Socket::ListenTcp(SocketAddress::Loopback(0));
    return static_cast<int>(probe.LocalAddress().Port());
  }();
  {
    CKBClient client(10000);
    // The answers tell the failures apart: 1 when the name server can't be reached, 4 for an
    // unknown game key, 5 for an unknown channel, and 3 when the connection closes before a status
    // arrives.
    EXPECT_EQ(client.Connect("127.0.0.1", freePort, kKey, "Norden"), 1);
    EXPECT_FALSE(client.IsConnected());
  }
  {
    CKBClient client(10000);
    EXPECT_EQ(client.Connect("127.0.0.1", server_.NamePort(), "OTHER", "Norden"), 4);
  }
  {
    CKBClient client(10000);
    EXPECT_EQ(client.Connect("127.0.0.1", server_.NamePort(), kKey, "Gotland"), 5);
  }
  {
    CKBClient client(10000);
    EXPECT_EQ(client.Connect("127.0.0.1", server_.NamePort(), kKey, "Norden"), 0);
    EXPECT_TRUE(client.IsConnected());
    // A successful connect enters the endpoint in the identity registry under a fixed identity.
    // The block ends right after this, so the lookup below shows that the destructor takes the
    // entry out again.
    EXPECT_EQ(FindIdentity(kLobbyEndpointIdentity), &client);
  }
  EXPECT_EQ(FindIdentity(kLobbyEndpointIdentity), nullptr);

  ServerProcess closing;
  ASSERT_TRUE(closing.Start({"--game", kKey, "--channel", "Norden", "--fault",
                             "close-before-status"}));
  CKBClient client(10000);
  EXPECT_EQ(client.Connect("127.0.0.1", closing.NamePort(), kKey, "Norden"), 3);
}

TEST_F(LobbyClient, LoginFillsTheMirrorFromTheNotices) {
  ASSERT_TRUE(StartServer());
  // Olof logs in and hosts before Sigrid connects, so her mirror has to be filled with a state
  // that already existed when she arrived.
  ScriptedClient olof;
  ASSERT_TRUE(olof.Connect(server_.GamePort()));
  olof.Name("Olof");
  ASSERT_EQ(olof.Await(kLobbyPlayerNameReply), 0u);
  olof.Host("Olofs game");
  ASSERT_EQ(olof.Await(kLobbyHostGameReply), 0u);

  ASSERT_TRUE(Login("Sigrid"));
  // Sessions are numbered in order of connection: Olof has 1 and Sigrid has 2.
  EXPECT_EQ(client_->SessionIdentity(), (IdentityPair{kLobbySessionBase, 2}));
  EXPECT_EQ(client_->OwnPlayerName(), "Sigrid");
  EXPECT_TRUE(Mirror([](Gameprovider& mirror) {
    // Players and games are numbered separately, both from 1000. Olof is player 1000 and his game
    // is also 1000, while Sigrid is player 1001. The size is tested before the players are
    // dereferenced, since an attempt may run before they have arrived.
    const LobbyGame* game = mirror.FindGame(1000);
    return mirror.Players().Size() == 2 && game && game->name == "Olofs game" &&
           game->host.userName == "Olof" && game->host.address == "127.0.0.1:4000" &&
           mirror.FindPlayer(1000)->gameId == 1000 && mirror.FindPlayer(1001)->userName == "Sigrid";
  }));
  EXPECT_TRUE(server_.LogHas("name Olof by Olof: 0"));
  EXPECT_TRUE(server_.LogHas("host Olofs game by Olof: 0"));
  EXPECT_TRUE(server_.LogHas("name Sigrid by Sigrid: 0"));

  // A second endpoint under a taken name is refused with 12.
  ScriptedClient copy;
  ASSERT_TRUE(copy.Connect(server_.GamePort()));
  copy.Name("Sigrid");
  EXPECT_EQ(copy.Await(kLobbyPlayerNameReply), 12u);
}

TEST_F(LobbyClient, HostJoinLeaveCloseAndLaunchGiveTheirResults) {
  ASSERT_TRUE(StartServer());
  ASSERT_TRUE(Login("Sigrid"));
  ScriptedClient olof;
  ASSERT_TRUE(olof.Connect(server_.GamePort()));
  olof.Name("Olof");
  ASSERT_EQ(olof.Await(kLobbyPlayerNameReply), 0u);
  ASSERT_TRUE(AwaitResult({20, 0}));

  client_->HostGame("Sigrids game", "standard", 8);
  ASSERT_TRUE(AwaitResult({1, 0}));  // the reply, then the mirror's entry of notice 15
  ASSERT_TRUE(AwaitResult({1, 0}));
  olof.Join(1000);
  ASSERT_EQ(olof.Await(kLobbyJoinGameReply), 0u);
  ASSERT_TRUE(AwaitResult({3, 0}));
  olof.Simple(kLobbyLeaveGame);
  ASSERT_EQ(olof.Await(kLobbyLeaveGameReply), 0u);
  // Olof's reply comes over his own connection and says nothing about what this client has
  // received, so the mirror is polled. The game can be dereferenced because the second {1, 0}
  // above showed that it was entered.
  EXPECT_TRUE(Mirror([](Gameprovider& m) { return m.FindGame(1000)->players.Size() == 1; }));

  client_->CloseGame();
  // Closing also gives two equal results, one for the reply and one for the notice that the game
  // is closed.
  ASSERT_TRUE(AwaitResult({7, 0}));
  ASSERT_TRUE(AwaitResult({7, 0}));
  EXPECT_TRUE(Mirror([](Gameprovider& m) { return m.Games().empty(); }));

  // A host who leaves closes his game: 5, the close event and the closed game.
  client_->HostGame("Second", "standard", 8);
  // One wait is enough here. The second {1, 0} may still be queued, and the wait for {5, 5} skips
  // it.
  ASSERT_TRUE(AwaitResult({1, 0}));
  client_->LeaveGame();
  ASSERT_TRUE(AwaitResult({5, 5}));
  ASSERT_TRUE(AwaitResult({21, 11}));
  ASSERT_TRUE(AwaitResult({7, 0}));
  // The close event, 11, leaves the launch address empty; the launch event, 10, fills it further
  // down.
  EXPECT_EQ(client_->LaunchAddress(), "");

  // Launch: the players hear the event and the launch address is the host's.
  olof.Host("Olofs game");
  ASSERT_EQ(olof.Await(kLobbyHostGameReply), 0u);
  // This is the third game hosted in the test, after 1000 and 1001, hence 1002. The game must be
  // in this client's mirror before the launch event comes, as an event for an unknown game yields
  // no address.
  ASSERT_TRUE(Mirror([](Gameprovider& m) { return m.FindGame(1002) != nullptr; }));
  client_->JoinGame(1002);
  ASSERT_TRUE(AwaitResult({3, 0}));
  client_->LaunchGame();
  ASSERT_TRUE(AwaitResult({11, 9}));  // not the host
  olof.Simple(kLobbyLaunchGame);
  ASSERT_EQ(olof.Await(kLobbyLaunchGameReply), 0u);
  ASSERT_TRUE(AwaitResult({21, 10}));
  EXPECT_EQ(client_->LaunchAddress(), "127.0.0.1:4000");
  EXPECT_TRUE(server_.LogHas("launch by Olof: 0"));
}

TEST_F(LobbyClient, ChatComesBackUnderTheOwnNameAndOnlyTheLastLineIsKept) {
  ASSERT_TRUE(StartServer());
  ASSERT_TRUE(Login("Sigrid"));
  // SendChat rewrites its argument in place with the sender's name in front, so it needs a
  // modifiable string. The server sends back that same text.
  std::string text = "Hej";
  client_->SendChat(text);
  EXPECT_EQ(text, "<Sigrid>: Hej");
  std::string line;
  ASSERT_TRUE(Eventually([&] { return client_->TakeChatLine(line); }));
  EXPECT_EQ(line, "<Sigrid>: Hej");
  // Taking a line empties the slot, so a second take finds nothing.
  EXPECT_FALSE(client_->TakeChatLine(line));

  std::string first = "one";
  std::string second = "two";
  client_->SendChat(first);
  client_->SendChat(second);
  // The reply to a later request comes after both echoes.
  client_->JoinGame(4711);
  // This wait makes the check below reliable: without it, the take could come between the two
  // echoes and return "one". Once both are in, "two" has replaced it.
  ASSERT_TRUE(AwaitResult({3, kLobbyNoSuchGame}));
  ASSERT_TRUE(client_->TakeChatLine(line));
  EXPECT_EQ(line, "<Sigrid>: two");
  EXPECT_FALSE(client_->TakeChatLine(line));
}

TEST_F(LobbyClient, NoticesAboutUnknownPlayersAndGamesChangeNothing) {
  client_ = std::make_unique<CKBClient>(10000);
  // No server is started here. The notice handlers are called directly on an unconnected client,
  // whose empty queue answers {-1, -1}.
  EXPECT_EQ(client_->PollResult(), (LobbyResult{-1, -1}));
  client_->OnPlayerAdded("10.0.0.5", "Knut", 1005);
  // Player 4242 was never added, so the game gets result {1, 14} and isn't stored. Game 2001 below
  // has the known host 1005 and gets {1, 0}.
  client_->OnGameAdded(4242, 2000, "x", "Phantom", "info", 4);
  client_->OnGameEvent(11, 2000);
  client_->OnGameEvent(10, 2000);  // an unknown game: no address, no game
  client_->OnGameAdded(1005, 2001, "x", "Knuts game", "info", 4);
  client_->OnGameEvent(11, 2001);
  client_->OnPlayerLeft(1005);
  // Leaving twice is harmless to the mirror, but each notice still queues its own {19, 0}.
  client_->OnPlayerLeft(1005);
  const std::vector<LobbyResult> expected = {{20, 0}, {1, 14}, {21, 11}, {21, 10},
                                             {1, 0},  {21, 11}, {19, 0}, {19, 0}};
  std::vector<LobbyResult> got;
  for (LobbyResult r = client_->PollResult(); r.kind != -1; r = client_->PollResult()) {
    got.push_back(r);
  }
  EXPECT_EQ(got, expected);
  EXPECT_EQ(client_->LaunchAddress(), "");
  MutexLock lock(client_->Registry().GetMutex());
  // Knut left the lobby: his game went with him.
  EXPECT_TRUE(client_->Registry().Games().empty());
  EXPECT_EQ(client_->Registry().Players().Size(), 0u);
}

// The test server's own behaviour, seen through an endpoint and scripted clients.
using LobbyServer = LobbyClient;

// Neither client has given a name at first, so hosting and closing are refused for lack of a
// player. Chat needs no player and reaches both sessions, the sender included.
TEST_F(LobbyServer, ChatGoesToEverySessionAndRequestsBeforeTheNameFindNoPlayer) {
  ASSERT_TRUE(StartServer());
  ScriptedClient a, b;
  ASSERT_TRUE(a.Connect(server_.GamePort()));
  ASSERT_TRUE(b.Connect(server_.GamePort()));
  a.Host("Nameless");
  EXPECT_EQ(a.Await(kLobbyHostGameReply), static_cast<uint32_t>(kLobbyNoPlayer));
  a.Simple(kLobbyCloseGame);
  EXPECT_EQ(a.Await(kLobbyCloseGameReply), static_cast<uint32_t>(kLobbyNoPlayer));
  LobbyPacket chat = a.Request(kLobbyChat);
  chat.AddString("<a>: hello");
  a.Send(chat);
  for (ScriptedClient* c : {&a, &b}) {
    auto frame = c->Next();
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(frame->type, kLobbyChatLine);
    EXPECT_STREQ(frame->args.s[0], "<a>: hello");
  }
  // A packet naming another session's identity is not run for it.
  LobbyPacket spoof(kLobbyPlayerName, {kLobbySessionBase, 2}, {kLobbySessionBase, 2});
  // The sender connected first and has session 1, while the packet names session 2.
  spoof.AddString("Mallory");
  a.Send(spoof);
  // This valid request follows on the same connection. Its reply shows that the server has already
  // dealt with the packet before it, so the absence of the name from the log means something.
  a.Name("Anna");
  EXPECT_EQ(a.Await(kLobbyPlayerNameReply), 0u);
  EXPECT_TRUE(server_.LogHas("session 1"));
  EXPECT_EQ(server_.Log().find("Mallory"), std::string::npos);
}

TEST_F(LobbyServer, TheServerCleansUpAfterAPlayerWhoseConnectionDies) {
  ASSERT_TRUE(StartServer());
  ASSERT_TRUE(Login("Sigrid"));
  ScriptedClient olof;
  ASSERT_TRUE(olof.Connect(server_.GamePort()));
  olof.Name("Olof");
  ASSERT_EQ(olof.Await(kLobbyPlayerNameReply), 0u);
  olof.Host("Olofs game");
  ASSERT_EQ(olof.Await(kLobbyHostGameReply), 0u);
  ASSERT_TRUE(Mirror([](Gameprovider& m) { return m.FindGame(1000) != nullptr; }));
  client_->JoinGame(1000);
  ASSERT_TRUE(AwaitResult({3, 0}));

  olof.Drop();
  // These waits follow the order in which the server undoes things: the close event, the closed
  // game, then the departed player. In another order, a wait would discard a result that is needed
  // later.
  ASSERT_TRUE(AwaitResult({21, 11}));
  ASSERT_TRUE(AwaitResult({7, 0}));
  ASSERT_TRUE(AwaitResult({19, 0}));
  EXPECT_TRUE(Mirror([](Gameprovider& m) {
    // Sigrid logged in first and is player 1000. She stays in the lobby with a gameId of 0, which
    // means that she is in no game.
    return m.Games().empty() && m.Players().Size() == 1 && m.FindPlayer(1000)->gameId == 0;
  }));
  EXPECT_TRUE(server_.LogHas("left 1001"));
}

TEST_F(LobbyClient, ALaunchQueuedJustBeforeDeletionReachesTheServer) {
  ASSERT_TRUE(StartServer());
  ASSERT_TRUE(Login("Sigrid"));
  client_->HostGame("Sigrids game", "standard", 8);
  // The game must exist on the server before the launch, or the launch could not be logged with 0.
  ASSERT_TRUE(AwaitResult({1, 0}));
  client_->LaunchGame();
  // No reply is awaited between the launch and the deletion, so the destructor has to get the
  // queued request out before it closes the connection.
  client_.reset();
  EXPECT_TRUE(server_.LogHas("launch by Sigrid: 0"));
}

TEST_F(LobbyClient, ASilentGameServerEndsTheSessionWaitAndTheDeletionIsPrompt) {
  ServerProcess silent;
  ASSERT_TRUE(silent.Start({"--game", kKey, "--channel", "Norden", "--fault", "silent"}));
  auto client = std::make_unique<CKBClient>(10000);
  // The name server part still works under this fault, so connecting and starting succeed and the
  // silence first shows in the wait for the session.
  ASSERT_EQ(client->Connect("127.0.0.1", silent.NamePort(), kKey, "Norden"), 0);
  ASSERT_TRUE(client->Link().Start());
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(client->WaitForSession());
  EXPECT_LT(std::chrono::steady_clock::now() - start, 12s);
  // Deleting an endpoint whose server says nothing is prompt.
  const auto deleting = std::chrono::steady_clock::now();
  client.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - deleting, 1s);
}

TEST_F(LobbyClient, AStalledNameServerEndsTheChannelListWithOne) {
  ServerProcess slow;
  ASSERT_TRUE(slow.Start({"--game", kKey, "--channel", "Norden", "--fault", "slow-name=15000"}));
  CKBClient client(10000);
  const auto start = std::chrono::steady_clock::now();
  // Nobody cancels this call, so it has to give up by itself. A stall gives the same answer as a
  // name server that can't be reached.
  EXPECT_EQ(client.RequestChannelList("127.0.0.1", slow.NamePort(), kKey), 1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 12s);
}

TEST_F(LobbyClient, AStalledNameServerEndsTheConnectWithThree) {
  ServerProcess slow;
  ASSERT_TRUE(slow.Start({"--game", kKey, "--channel", "Norden", "--fault", "slow-name=15000"}));
  CKBClient client(10000);
  const auto start = std::chrono::steady_clock::now();
  // The connection is made but no status arrives, which gives 3 as when the server closes early,
  // and not the 1 of an unreachable server.
  EXPECT_EQ(client.Connect("127.0.0.1", slow.NamePort(), kKey, "Norden"), 3);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 12s);
  EXPECT_FALSE(client.IsConnected());
}

TEST_F(LobbyClient, ACancelEndsABlockedCallAtOnce) {
  ServerProcess slow;
  ASSERT_TRUE(slow.Start({"--game", kKey, "--channel", "Norden", "--fault", "slow-name=15000",
                          "--fault", "no-session"}));
  // Runs a blocking call on a second thread and cancels it from this one. The client is local to
  // the lambda and outlives the worker, which is joined before the scope ends.
  const auto cancelDuring = [&](auto call) {
    CKBClient client(10000);
    std::atomic<bool> done{false};
    std::thread worker([&] {
      call(client);
      done = true;
    });
    // Gives the worker time to enter the blocking call, so that the cancel meets a call in
    // progress.
    std::this_thread::sleep_for(100ms);
    const auto start = std::chrono::steady_clock::now();
    client.Cancel();
    // The join is inside the measured time, so the limit covers the return of the blocked call and
    // not just that of Cancel.
    worker.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  };
  cancelDuring([&](CKBClient& c) {
    EXPECT_EQ(c.RequestChannelList("127.0.0.1", slow.NamePort(), kKey), 1);
  });
  cancelDuring([&](CKBClient& c) {
    // Any failure is accepted here, as the test is about how soon the call ends and not about
    // which status it gives.
    EXPECT_NE(c.Connect("127.0.0.1", slow.NamePort(), kKey, "Norden"), 0);
  });

  ServerProcess quiet;
  // Without the slow name server, the connect finishes and the cancel meets the wait for the
  // session instead. A failed ASSERT leaves only the inner lambda, so the worker can still be
  // joined.
  ASSERT_TRUE(quiet.Start({"--game", kKey, "--channel", "Norden", "--fault", "no-session"}));
  cancelDuring([&](CKBClient& c) {
    ASSERT_EQ(c.Connect("127.0.0.1", quiet.NamePort(), kKey, "Norden"), 0);
    ASSERT_TRUE(c.Link().Start());
    EXPECT_FALSE(c.WaitForSession());
  });
}

}  // namespace
