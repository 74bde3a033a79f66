#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#include "core/event_payloads.h"
#include "core/event_types.h"
#include "core/net_event.h"
#include "core/object_id.h"
#include "core/receivers.h"
#include "core/scheduler.h"
#include "net/session/network.h"
#include "net/session/session.h"
#include "tests/net/scripted_session.h"
#include "tests/support/wait_until.h"
#include "widgets/widget_services.h"
#include "world/session/game_listener.h"
#include "world/session/game_mode.h"
#include "world/session/game_session.h"
#include "world/session/save_services.h"

namespace {

class NetworkFacadeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    receivers::ResetHooks();
    widget_services::ResetHooks();
    g_Network = new CNetwork(false);
  }
  void TearDown() override {
    g_Network->DestroySession();
    delete g_Network;
    g_Network = nullptr;
    g_Scheduler.Clear();
    EXPECT_FALSE(GetGameListenerHooks().reduceLag);  // cleared by the facade
    ResetSaveServices();
  }
  // Host (own), A and B, all ready unless told.
  static void ThreePlayers() {
    g_Session->open = g_Session->host = g_Session->networked = true;
    g_Session->playerCount = 3;
    g_Session->ownIndex = 0;
    for (int i = 0; i < 3; ++i) {
      g_Session->players[static_cast<std::size_t>(i)].id = i + 1;
      g_Session->players[static_cast<std::size_t>(i)].ready = true;
    }
  }
};

using testing_support::WaitUntil;

}  // namespace

TEST_F(NetworkFacadeTest, LagCountsReadyOthersAndAPingStartsAgain) {
  ThreePlayers();
  g_Session->players[2].ready = false;  // not yet reported ready: never lagging
  g_Network->AddLag(0);                 // the first call only marks the tick
  EXPECT_FALSE(g_Network->AddLag(999));
  EXPECT_EQ(g_Session->players[1].lag, 999);
  EXPECT_EQ(g_Session->players[0].lag, 0);  // the own record
  EXPECT_EQ(g_Session->players[2].lag, 0);
  EXPECT_TRUE(g_Network->AddLag(1000));
  // A ping brings the counter to 0, whatever it was; through the game listener's hook too.
  g_Session->players[1].lag = 40;
  GetGameListenerHooks().reduceLag(1);
  EXPECT_EQ(g_Session->players[1].lag, 0);
  g_Network->ReduceLag(3);   // past the count: nothing
  g_Network->ReduceLag(-1);  // a negative index: nothing
  EXPECT_FALSE(g_Network->AddLag(1000));
}

TEST_F(NetworkFacadeTest, APlayerPingingNowAndThenNeverLagsOneWhoStopsDoes) {
  ThreePlayers();
  constexpr int kHour = 3600 * 1000 / 15;  // raw ticks
  int tick = 0;
  int sinceOwnPing = 0;
  int nextPeerPing = 101;
  int period = 101;
  g_Network->AddLag(tick);
  bool lagged = false;
  for (tick = 1; tick <= kHour; ++tick) {
    if (tick == nextPeerPing) {  // A pings every 101 to 104 ticks
      g_Network->ReduceLag(1);
      period = period == 104 ? 101 : period + 1;
      nextPeerPing += period;
    }
    if (++sinceOwnPing > 100) {  // this machine's own ping, with its lag count
      sinceOwnPing = 0;
      if (g_Network->AddLag(tick) && g_Session->players[1].lag >= 1000) lagged = true;
    }
  }
  EXPECT_FALSE(lagged);
  // B never pinged: lagging since about 1000 ticks in. A stops now: 1000 ticks later.
  EXPECT_GE(g_Session->players[2].lag, 1000);
  g_Network->AddLag(tick);
  g_Network->ReduceLag(1);
  int lastPing = tick;
  int lagAt = -1;
  for (++tick; tick < lastPing + 2000 && lagAt < 0; ++tick) {
    g_Network->AddLag(tick);
    if (g_Session->players[1].lag >= 1000) lagAt = tick;
  }
  EXPECT_EQ(lagAt, lastPing + 1000);
}

TEST_F(NetworkFacadeTest, ReceivedEventsArePostedAndShortOrDamagedOnesDropped) {
  net::Transport host;
  ASSERT_NO_FATAL_FAILURE(net_test::JoinScriptedHost(host, "Astrid"));
  EXPECT_TRUE(receivers::IsSessionOpen());
  EXPECT_FALSE(receivers::IsServer());

  CKVEvent_APPMSG_CHATSTRING chat("hello", 1, g_SystemId);
  CKVNetEvent copy;
  ASSERT_TRUE(copy.Pack(chat));
  std::uint32_t before = g_Scheduler.TotalCount();
  const std::uint8_t tiny[3] = {4, 0, 0};
  ASSERT_TRUE(host.SendToAll(tiny, sizeof tiny));
  const std::uint8_t damaged[8] = {200, 0, 0, 0, 1, 2, 3, 4};  // says 200 bytes, holds 8
  ASSERT_TRUE(host.SendToAll(damaged, sizeof damaged));
  ASSERT_TRUE(host.SendToAll(copy.Buffer(), copy.MessageSize()));
  ASSERT_TRUE(WaitUntil([&] {
    g_Network->Poll();
    return g_Scheduler.TotalCount() > before;
  }));
  EXPECT_EQ(g_Scheduler.TotalCount(), before + 1);
  EXPECT_EQ(g_Session->droppedMessages, 1);

  // The wire copies this machine sends reach the host whole, rounded up to 4 bytes.
  receivers::SendEvent(&copy);
  net::TransportMessage m;
  ASSERT_TRUE(WaitUntil([&] {
    while (host.Receive(m))
      if (m.type == net::TransportMessage::Type::kData) return true;
    return false;
  }));
  EXPECT_EQ(m.data.size(), copy.MessageSize());
  EXPECT_EQ(0, std::memcmp(m.data.data(), copy.Buffer(), copy.MessageSize()));

  // The host leaves: the session is lost and the provider no longer open.
  host.Leave();
  ASSERT_TRUE(WaitUntil([] {
    g_Network->Poll();
    return g_Session->sessionLost;
  }));
  EXPECT_FALSE(g_Network->IsSessionOpen());
}

TEST_F(NetworkFacadeTest, TheHostTakesADepartedPlayersRecordOutByIdBeforeAGame) {
  net::SessionInfo session;
  ASSERT_NO_FATAL_FAILURE(net_test::HostOwnSession(session));
  // Two players of one name.
  net::Transport first, second;
  ASSERT_NO_FATAL_FAILURE(net_test::JoinOwnSession(first, session, "Same", 2));
  ASSERT_NO_FATAL_FAILURE(net_test::JoinOwnSession(second, session, "Same", 3));
  g_Session->players[2].country = 7;
  std::uint32_t firstId = first.OwnId();
  first.Leave();
  ASSERT_TRUE(WaitUntil([] {
    g_Network->Poll();
    return g_Session->PlayerCount() == 2;
  }));
  // The record of the one who left went; the other "Same" keeps his place and country.
  EXPECT_NE(g_Session->players[1].id, static_cast<int>(firstId));
  EXPECT_EQ(g_Session->players[1].id, static_cast<int>(second.OwnId()));
  EXPECT_EQ(g_Session->players[1].country, 7);
  EXPECT_EQ(g_Session->players[2].id, 0);
  EXPECT_TRUE(g_Session->playersChanged);
  EXPECT_EQ(g_Session->OwnIndex(), 0);

  // During a game the record stays, marked gone, and the departure is told in the chat.
  g_GameRunning = 1;
  g_Scheduler.Clear();
  second.Leave();
  ASSERT_TRUE(WaitUntil([] {
    g_Network->Poll();
    return g_Session->players[1].gone;
  }));
  g_GameRunning = 0;
  EXPECT_EQ(g_Session->PlayerCount(), 2);
  EXPECT_FALSE(g_Session->players[1].ready);
  EXPECT_EQ(g_Scheduler.TotalCount(), 1u);  // the CLIENTLEFT line
}

namespace {

// Sends the event's wire copy from the scripted host, naming `from` as its sender.
void SendAs(net::Transport& host, CKVEvent& event, std::uint32_t from) {
  CKVNetEvent copy;
  ASSERT_TRUE(copy.Pack(event));
  ASSERT_TRUE(host.Send(0, copy.Buffer(), copy.MessageSize(), 0, from));
}

}  // namespace

TEST_F(NetworkFacadeTest, AClientAcceptsEachTypeOnlyFromItsRightfulSenderAndHoldsWhileLoading) {
  net::Transport host;
  ASSERT_NO_FATAL_FAILURE(net_test::JoinScriptedHost(host, "Astrid"));
  const std::uint32_t hostId = host.OwnId();
  const std::uint32_t other = 77;  // another client, relayed by the host
  // The table: host, the other client, this machine.
  g_Session->playerCount = 3;
  g_Session->players[0].id = static_cast<int>(hostId);
  g_Session->players[1].id = static_cast<int>(other);
  g_Session->players[2].id = g_Session->ownId;

  struct Case {
    const char* what;
    int type;
    int value;  // the int after the header (kIsHost for 3)
    std::uint32_t from;
    bool accepted;
  } cases[] = {
      {"scenario from the host", APPMSG_SCENARIO, 0, hostId, true},
      {"scenario from a client", APPMSG_SCENARIO, 0, other, false},
      {"options from a client", 6, 0, other, false},
      {"start timer from a client", _CKVEVT_START_GAME_TIMER_, 0, other, false},
      {"game started from a client", _CKVEVT_GAME_STARTED_, 0, other, false},
      {"player data from a client", _CKVEVT_PLAYER_DATA_, 0, other, false},
      {"date advance from the host", _CKVEVT_TIMER_DATE_, 3, hostId, true},
      {"date advance from a client", _CKVEVT_TIMER_DATE_, 3, other, false},
      {"ping with its own index", _CKVEVT_PING_, 1, other, true},
      {"ping with another's index", _CKVEVT_PING_, 0, other, false},
      {"ping with a negative index", _CKVEVT_PING_, -1, other, false},
      {"ready with its own id", _CKVEVT_BOOTUP_READY_, static_cast<int>(other), other, true},
      {"ready with another's id", _CKVEVT_BOOTUP_READY_, static_cast<int>(hostId), other, false},
      {"start with another's index", _CKVEVT_PLAYER_START_, 2, other, false},
      {"country without the host flag", APPMSG_COUNTRY, 0, other, true},
      {"country with a forged host flag", APPMSG_COUNTRY, 1, other, false},
      {"country with the host's flag", APPMSG_COUNTRY, 1, hostId, true},
      {"a date from a client", _CKVEVT_TIMER_DATE_, 1, other, false},
      {"a date from the host", _CKVEVT_TIMER_DATE_, 1, hostId, true},
      {"the local pause", _CKVEVT_PAUSEADD_, 1, hostId, false},
  };
  int expectedDrops = 0;
  for (const auto& c : cases) {
    auto event = std::unique_ptr<CKVPayloadEvent>(
        CreateEventOfClass(BuiltEventClass(c.type), c.type, g_SystemId));
    ASSERT_NE(event, nullptr) << c.what;
    if (c.type == APPMSG_COUNTRY) {
      event->Set(CKVEvent_APPMSG_COUNTRY::kIsHost, static_cast<std::uint8_t>(c.value));
      event->Set(CKVEvent_APPMSG_COUNTRY::kSessionPlayerId, static_cast<int>(c.from));
    } else {
      event->Set(I32Field{20}, c.value);
    }
    std::uint32_t before = g_Scheduler.TotalCount();
    int droppedBefore = g_Session->droppedMessages;
    SendAs(host, *event, c.from);
    ASSERT_TRUE(WaitUntil([&] {
      g_Network->Poll();
      return g_Scheduler.TotalCount() != before || g_Session->droppedMessages != droppedBefore;
    })) << c.what;
    EXPECT_EQ(g_Scheduler.TotalCount() == before + 1, c.accepted) << c.what;
    if (!c.accepted) ++expectedDrops;
  }
  EXPECT_EQ(g_Session->droppedMessages, expectedDrops);
  g_Scheduler.Clear();

  // APPMSG_LOADGAME: what follows waits, in order, until the game is prepared.
  CKVEventPlain load(APPMSG_LOADGAME, g_SystemId);
  SendAs(host, load, hostId);
  CKVEvent_APPMSG_CHATSTRING first("first", -1, g_SystemId), second("second", -1, g_SystemId);
  SendAs(host, first, hostId);
  SendAs(host, second, hostId);
  ASSERT_TRUE(WaitUntil([] {
    g_Network->Poll();
    return g_Session->IsHoldingForLoad();
  }));
  EXPECT_EQ(g_Scheduler.TotalCount(), 1u);  // the load order alone
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  g_Network->Poll();
  EXPECT_EQ(g_Scheduler.TotalCount(), 1u);
  EXPECT_TRUE(g_Session->HasPending());
  ASSERT_TRUE(g_Network->SetStartPending());  // the game is prepared
  g_Network->Poll();
  EXPECT_EQ(g_Scheduler.TotalCount(), 3u);

  // A load whose preparation fails ends the hold as well: what waited reaches the front end.
  g_Scheduler.Clear();
  CKVEvent_APPMSG_CHATSTRING third("third", -1, g_SystemId);
  SendAs(host, load, hostId);
  SendAs(host, third, hostId);
  ASSERT_TRUE(WaitUntil([] {
    g_Network->Poll();
    return g_Session->IsHoldingForLoad() && g_Session->HasPending();
  }));
  EXPECT_EQ(g_Scheduler.TotalCount(), 1u);
  ASSERT_TRUE(GetGameSessionHooks().clearStartPending);  // what a failed preparation calls
  GetGameSessionHooks().clearStartPending();
  EXPECT_FALSE(g_Session->IsHoldingForLoad());
  g_Network->Poll();
  EXPECT_EQ(g_Scheduler.TotalCount(), 2u);
}

TEST_F(NetworkFacadeTest, ReceivedEventsCarryTheirOriginAndTheHostRelaysThemUnderIt) {
  net::SessionInfo session;
  ASSERT_NO_FATAL_FAILURE(net_test::HostOwnSession(session));
  net::Transport a, b;
  ASSERT_NO_FATAL_FAILURE(net_test::JoinOwnSession(a, session, "A", 2));
  ASSERT_NO_FATAL_FAILURE(net_test::JoinOwnSession(b, session, "B", 3));
  g_Session->players[1].country = 12;  // A's
  g_Scheduler.Clear();
  net::TransportMessage m;
  while (a.Receive(m) || b.Receive(m)) {
  }

  CKVEvent_APPMSG_CHATSTRING chat("hej", 1, g_SystemId);
  CKVNetEvent copy;
  ASSERT_TRUE(copy.Pack(chat));
  ASSERT_TRUE(a.SendToAll(copy.Buffer(), copy.MessageSize()));
  ASSERT_TRUE(WaitUntil([] {
    g_Network->Poll();
    return g_Scheduler.TotalCount() > 0;
  }));
  CKVEvent* received = g_Scheduler.PeekNext();
  ASSERT_NE(received, nullptr);
  EXPECT_EQ(received->GetOrigin().player, a.OwnId());
  EXPECT_EQ(received->GetOrigin().country, 12);
  EXPECT_TRUE(received->SendFlag());
  // Dispatched on the host, its wire copy goes to B under A's id, and not back to A.
  g_Scheduler.DispatchDue();
  g_Scheduler.FlushOutgoing();
  ASSERT_TRUE(WaitUntil([&] {
    while (b.Receive(m))
      if (m.type == net::TransportMessage::Type::kData) return true;
    return false;
  }));
  EXPECT_EQ(m.from, a.OwnId());
  EXPECT_EQ(0, std::memcmp(m.data.data(), copy.Buffer(), copy.MessageSize()));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  bool echoed = false;
  while (a.Receive(m)) echoed = echoed || m.type == net::TransportMessage::Type::kData;
  EXPECT_FALSE(echoed);
  // An event made here has no origin and goes out under the host's own id.
  CKVEvent_APPMSG_CHATSTRING own("own", 0, g_SystemId);
  EXPECT_EQ(own.GetOrigin().player, 0u);
  CKVNetEvent ownCopy;
  ASSERT_TRUE(ownCopy.Pack(own));
  g_Network->SendEvent(&ownCopy);
  ASSERT_TRUE(WaitUntil([&] {
    while (a.Receive(m))
      if (m.type == net::TransportMessage::Type::kData) return true;
    return false;
  }));
  EXPECT_EQ(m.from, g_Session->Transport().OwnId());
}
