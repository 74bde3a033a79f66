// The host checks every message against its sender: two scripted clients against a host in
// this process that plays the generated scenario.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/event_payloads.h"
#include "core/event_types.h"
#include "core/net_event.h"
#include "core/object_id.h"
#include "core/receivers.h"
#include "core/scheduler.h"
#include "net/session/network.h"
#include "net/session/session.h"
#include "tests/net/network_game_fixture.h"
#include "tests/net/scripted_session.h"
#include "tests/simulate/simulate.h"
#include "tests/support/wait_until.h"
#include "world/country/country.h"
#include "world/country/country_requests.h"
#include "world/map/province.h"
#include "world/session/game_mode.h"
#include "world/session/game_session.h"
#include "world/session/save_services.h"
#include "world/units/unit.h"

namespace {

using testing_support::WaitUntil;

// One turn of the host's loop, in the order a message travels: Poll posts what arrived to the
// scheduler, dispatching runs it, and flushing sends the copies and answers that this produced.
// With another order an answer would wait for the next turn.
void HostPass() {
  g_Network->Poll();
  g_Scheduler.DispatchDue();
  g_Scheduler.FlushOutgoing();
}

// Peers have no scheduler of their own here, so the event is packed into its wire form and sent
// directly. A failed assertion ends only this helper, not the test that called it.
void SendFrom(net::Transport& peer, CKVEvent& event) {
  CKVNetEvent copy;
  ASSERT_TRUE(copy.Pack(event));
  ASSERT_TRUE(peer.SendToAll(copy.Buffer(), copy.MessageSize()));
}

// Builds an event of the class that belongs to the type, with its payload still to be filled in;
// the caller owns it.
std::unique_ptr<CKVPayloadEvent> Make(int type, const CObjectId& receiver) {
  return std::unique_ptr<CKVPayloadEvent>(CreateEventOfClass(BuiltEventClass(type), type, receiver));
}

constexpr int kHostCountry = 1, kCountryA = 5, kCountryB = 4;

// The host (BIR) with clients A (ERI) and B (VAL), the game prepared on the host.
class HostChecksTest : public net_test::NetworkGameTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartGame());
    net::SessionInfo session;
    ASSERT_NO_FATAL_FAILURE(net_test::HostOwnSession(session));
    // The order of joining fixes the player records: the host is 0, A is 1 and B is 2. The
    // countries below, the index in A's pings and the id series used by the tests all depend on
    // it.
    ASSERT_NO_FATAL_FAILURE(net_test::JoinOwnSession(a_, session, "A", 2));
    ASSERT_NO_FATAL_FAILURE(net_test::JoinOwnSession(b_, session, "B", 3));
    g_Session->players[0].country = kHostCountry;
    g_Session->players[1].country = kCountryA;
    g_Session->players[2].country = kCountryB;
    g_Network->MarkPlayerCountries();
    ASSERT_NO_FATAL_FAILURE(PrepareGame());
    // What the set-up sent reaches B before a ping of A's does.
    FromA(nullptr);
    // FromA has already emptied B's queue up to the ping; this discards what the set-up sent to A.
    Drain(a_);
  }
  void TearDown() override {
    a_.Leave();
    b_.Leave();
    EndGame();
  }

  // The types B has received since the last drain, without the pings.
  static std::vector<int> Drain(net::Transport& peer) {
    std::vector<int> types;
    net::TransportMessage m;
    while (peer.Receive(m)) {
      if (m.type != net::TransportMessage::Type::kData || m.data.size() < 4) continue;
      const int type = static_cast<int>(m.data[4] | (m.data[5] << 8));
      if (type != _CKVEVT_PING_) types.push_back(type);
    }
    return types;
  }

  // A's message, then a ping of A's that the host relays to B: what the message made the
  // host send reaches B before it.
  std::vector<int> FromA(CKVEvent* event) {
    if (event) SendFrom(a_, *event);
    // The ping has to carry 1, A's own index. With another player's index the host would drop it,
    // and the wait below would run out.
    auto ping = Make(_CKVEVT_PING_, g_TimerDateReceiverId);
    ping->Set(I32Field{20}, 1);
    SendFrom(a_, *ping);
    std::vector<int> types;
    bool pinged = false;
    EXPECT_TRUE(WaitUntil([&] {
      HostPass();
      net::TransportMessage m;
      // Reading stops at the ping, so anything that arrives behind it stays queued for the next
      // call and is not credited to this message.
      while (!pinged && b_.Receive(m)) {
        if (m.type != net::TransportMessage::Type::kData || m.data.size() < 8) continue;
        // The type is a 16-bit number at bytes 4 and 5, low byte first: the bytes 45 and 0 give
        // type 45.
        const int type = static_cast<int>(m.data[4] | (m.data[5] << 8));
        // The sender is compared too, because only a ping relayed under A's id proves that A's
        // earlier message has been handled. Other pings are ignored.
        if (type == _CKVEVT_PING_ && m.from == a_.OwnId()) pinged = true;
        else if (type != _CKVEVT_PING_) types.push_back(type);
      }
      return pinged;
    }));
    return types;
  }

  // Picks a unit that is neither moving nor fighting, so that an order is judged on its own and
  // not against a march or battle in progress. Returns null if the country has none; the unit
  // stays the country's.
  static CUnit* FirstUnitOf(int country) {
    for (CUnit* unit : g_Countries[country]->units)
      if (unit->path.IsEmpty() && !unit->IsInCombat()) return unit;
    return nullptr;
  }

  net::Transport a_, b_;
};

}  // namespace

TEST_F(HostChecksTest, ForgedMessagesAreDroppedAndChangeNothing) {
  // Each player makes ids in a series of its own: the host uses the first, and A, at index 1, the
  // one after it.
  const std::uint16_t seriesA = kIdKindFirstSeries + 1;
  CUnit* hostUnit = FirstUnitOf(kHostCountry);
  ASSERT_NE(hostUnit, nullptr);
  const CProvince* at = GetProvince(hostUnit->location);
  ASSERT_NE(at, nullptr);
  const int next = at->NeighbourAt(0);

  struct Case {
    const char* what;
    std::function<std::unique_ptr<CKVPayloadEvent>()> make;
    bool droppedBySession;  // else a service refuses it
  };
  // Most entries are right in all but one respect, so that a refusal points to a single check.
  // They are factories, so each event is built only when its turn comes in the loop.
  const Case cases[] = {
      {"a move order for another country's unit",
       [&] {
         // A may send this type, so the session lets it through; the unit server refuses it
         // because the unit belongs to the host's country.
         auto e = Make(_CKVEVT_UNITMOVE_ADD_DEST_, g_UnitServerId);
         e->Set(CKVEvent_UNITMOVE_ADD_DEST::kUnit, hostUnit->Id());
         e->Set(CKVEvent_UNITMOVE_ADD_DEST::kTarget, next);
         e->Set(CKVEvent_UNITMOVE_ADD_DEST::kNewDestination, static_cast<std::uint8_t>(1));
         return e;
       },
       false},
      {"a forged move step", [] { return Make(_CKVEVT_UNITMOVE_, g_UnitServerId); }, true},
      {"a date", [] {
         auto e = Make(_CKVEVT_TIMER_DATE_, g_TimerDateReceiverId);
         e->Set(I32Field{20}, 5);
         return e;
       }, true},
      {"an answer of the host's services",
       [] { return Make(_CKVEVT_EXEC_ACCEPT_PEACE_, CObjectId(kIdKindCountry, kCountryA)); }, true},
      {"a free creation",
       [&] {
         auto e = Make(_CKVEVT_CREATE_ARMY_, CObjectId(kIdKindCountry, kCountryA));
         e->Set(CKVEvent_CREATE_ARMY::kProvince, hostUnit->location);
         e->Set(CKVEvent_CREATE_ARMY::kArmy, CObjectId(seriesA, 900));
         e->Set(CKVEvent_CREATE_ARMY::kTroops, 0, 100);
         return e;
       },
       true},
      {"an army raised for another country",
       [&] {
         // The ids are from A's own series; only the receiving country, B's, is wrong.
         auto e = Make(_CKVEVT_BUILD_ARMY_, CObjectId(kIdKindCountry, kCountryB));
         e->Set(CKVEvent_CREATE_ARMY::kArmy, CObjectId(seriesA, 901));
         e->Set(CKVEvent_CREATE_ARMY::kMarker, CObjectId(seriesA, 902));
         e->Set(CKVEvent_CREATE_ARMY::kTroops, 0, 100);
         return e;
       },
       true},
      {"an army with an id of the host's series",
       [&] {
         // Here the country is A's own and the marker is in A's series, which leaves the army's id
         // as the one fault.
         auto e = Make(_CKVEVT_BUILD_ARMY_, CObjectId(kIdKindCountry, kCountryA));
         e->Set(CKVEvent_CREATE_ARMY::kArmy, CObjectId(kIdKindFirstSeries, 903));
         e->Set(CKVEvent_CREATE_ARMY::kMarker, CObjectId(seriesA, 904));
         e->Set(CKVEvent_CREATE_ARMY::kTroops, 0, 100);
         return e;
       },
       true},
      {"a peace acceptance with no offer",
       [] {
         // A speaks for its own country, so the session has no objection; it is the missing offer
         // that makes the service refuse.
         auto e = Make(_CKVEVT_REQ_ACCEPT_PEACE_, g_DiplomacyServerId);
         e->Set(kRequestFirstCountry, kCountryA);
         e->Set(kRequestSecondCountry, kHostCountry);
         return e;
       },
       false},
      {"a ping with another player's index",
       [] {
         auto e = Make(_CKVEVT_PING_, g_TimerDateReceiverId);
         e->Set(I32Field{20}, 2);
         return e;
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The digest is taken around each message, so a change in the simulated world shows up even
    // when nothing was sent to B.
    const std::string before = simulate::Digest();
    const int dropped = g_Session->droppedMessages;
    auto event = c.make();
    EXPECT_EQ(FromA(event.get()), std::vector<int>{});  // nothing relayed, nothing answered
    // The counter tells the two refusals apart: it rises by one when the session drops the
    // message, and stays put when a service turns it down.
    EXPECT_EQ(g_Session->droppedMessages, dropped + (c.droppedBySession ? 1 : 0));
    EXPECT_EQ(simulate::Digest(), before);
  }
  // The forged move step 56 never even rebuilds.
  auto step = Make(45, g_UnitServerId);
  // The event is built as type 45 and then relabelled, so the wire copy carries 56. The session
  // counts it as dropped.
  step->SetType(56);
  const int dropped = g_Session->droppedMessages;
  EXPECT_EQ(FromA(step.get()), std::vector<int>{});
  EXPECT_EQ(g_Session->droppedMessages, dropped + 1);
}

TEST_F(HostChecksTest, AGiftPaysTheHostsSilverAndOwnOrdersPass) {
  // A gift of 10,000 silver pays 10.
  CCountry& a = *g_Countries[kCountryA];
  // A known balance makes the charge exact. The amount in the message is only A's claim: what
  // leaves the treasury is the host's kGiftSilver, 500 - 10 = 490.
  a.treasury = 500.0f;
  auto gift = Make(_CKVEVT_REQ_RELATION_, g_DiplomacyServerId);
  gift->Set(CKVEvent_REQ_RELATION::kAmount, 10000.0f);
  gift->Set(CKVEvent_REQ_RELATION::kKind, kRelationGift);
  gift->Set(CKVEvent_REQ_RELATION::kCountry, kCountryA);
  gift->Set(CKVEvent_REQ_RELATION::kOtherCountry, kHostCountry);
  const int droppedBefore = g_Session->droppedMessages;
  const std::vector<int> answered = FromA(gift.get());
  EXPECT_EQ(g_Session->droppedMessages, droppedBefore);
  // The host may send B other events in the same turn, so the answer is searched for and the list
  // is not compared whole.
  EXPECT_NE(std::find(answered.begin(), answered.end(), _CKVEVT_EXEC_RELATION_), answered.end());
  EXPECT_FLOAT_EQ(a.treasury, 500.0f - kGiftSilver);

  // A's own move order: the host's path goes to every machine.
  CUnit* own = FirstUnitOf(kCountryA);
  ASSERT_NE(own, nullptr);
  const CProvince* at = GetProvince(own->location);
  auto order = Make(_CKVEVT_UNITMOVE_ADD_DEST_, g_UnitServerId);
  order->Set(CKVEvent_UNITMOVE_ADD_DEST::kUnit, own->Id());
  order->Set(CKVEvent_UNITMOVE_ADD_DEST::kTarget, at->NeighbourAt(0));
  order->Set(CKVEvent_UNITMOVE_ADD_DEST::kNewDestination, static_cast<std::uint8_t>(1));
  const std::vector<int> moved = FromA(order.get());
  EXPECT_NE(std::find(moved.begin(), moved.end(), _CKVEVT_UNITMOVEPATH_), moved.end());

  // A's own build in one of its provinces, with a construction of its series.
  int province = 0, building = -1;
  // Looks for the first province and building kind that the country may build, which a check
  // result of 0 means. Kind 0 is valid, so -1 stands for nothing found, and both loops stop at the
  // first match so that the province and kind stay a pair.
  for (int number : a.ownedprovinces) {
    for (int kind = 0; kind < 8 && building < 0; ++kind)
      if (a.CheckBuildInProvince(number, kind) == 0) building = kind, province = number;
    if (building >= 0) break;
  }
  ASSERT_GE(building, 0);
  auto build = Make(_CKVEVT_REQ_START_BUILD_IMPROVEMENT_, g_EconomyServerId);
  build->Set(CKVEvent_REQ_START_BUILD_IMPROVEMENT::kProvince, province);
  build->Set(CKVEvent_REQ_START_BUILD_IMPROVEMENT::kBuilding, building);
  // The id comes from A's series, one above the host's; the host refuses ids from a series that is
  // not the sender's, as the forged army shows.
  build->Set(CKVEvent_REQ_START_BUILD_IMPROVEMENT::kConstruction,
             CObjectId(kIdKindFirstSeries + 1, 77));
  build->Set(CKVEvent_REQ_START_BUILD_IMPROVEMENT::kCountry, kCountryA);
  const std::vector<int> built = FromA(build.get());
  EXPECT_NE(std::find(built.begin(), built.end(), _CKVEVT_EXEC_START_BUILD_IMPROVEMENT_), built.end());
}
