// A client's own changes of the world wait for the host's order: this process is a client
// of the generated scenario against a scripted host.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

#include "core/event_payloads.h"
#include "core/event_types.h"
#include "core/game_clock.h"
#include "core/net_event.h"
#include "core/object_id.h"
#include "core/scheduler.h"
#include "net/session/network.h"
#include "net/session/session.h"
#include "tests/net/network_game_fixture.h"
#include "tests/net/scripted_session.h"
#include "tests/simulate/simulate.h"
#include "tests/support/wait_until.h"
#include "world/country/country.h"
#include "world/country/ledger.h"
#include "world/map/province.h"
#include "world/units/construction.h"
#include "world/units/unit.h"
#include "world/session/globals.h"
#include "world/session/save_services.h"

namespace {

using testing_support::WaitUntil;

constexpr int kHostCountry = 1, kOwnCountry = 5;

class ClientOrderTest : public net_test::NetworkGameTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartGame());
    ASSERT_NO_FATAL_FAILURE(net_test::JoinScriptedHost(host_, "Client"));
    g_Session->playerCount = 2;
    g_Session->players[0].id = static_cast<int>(host_.OwnId());
    g_Session->players[0].country = kHostCountry;
    g_Session->players[1].id = g_Session->ownId;
    g_Session->players[1].country = kOwnCountry;
    g_Session->ownIndex = 1;
    g_Network->MarkPlayerCountries();
    ASSERT_NO_FATAL_FAILURE(PrepareGame());
    Pass();
  }
  void TearDown() override {
    host_.Leave();
    EndGame();
  }
  static void Pass() {
    g_Network->Poll();
    g_Network->CheckStart();
    g_Scheduler.DispatchDue();
    g_Scheduler.FlushOutgoing();
  }
  // The next event message of the type that reaches the scripted host.
  bool HostReceives(int type, std::vector<std::uint8_t>& bytes) {
    return WaitUntil([&] {
      Pass();
      net::TransportMessage m;
      while (host_.Receive(m)) {
        if (m.type != net::TransportMessage::Type::kData || m.data.size() < 8) continue;
        if (static_cast<int>(m.data[4] | (m.data[5] << 8)) != type) continue;
        bytes = m.data;
        return true;
      }
      return false;
    });
  }

  net::Transport host_;
};

}  // namespace

TEST_F(ClientOrderTest, ARaiseWaitsForTheHostsOrderAndLandsInTheMonthItBooks) {
  CCountry& own = *g_Countries[kOwnCountry];
  own.treasury = 1000.0f;
  const float treasury = own.treasury;
  const int training = own.unitsInTraining.Count();
  const int home = *own.ownedprovinces.begin();
  int troops[kTroopTypeCount] = {100, 0, 0, 0, 0};
  own.RequestBuildArmy(NewObjectId(), home, troops, g_NullId);
  Pass();
  // Nothing yet: only sent.
  EXPECT_FLOAT_EQ(own.treasury, treasury);
  EXPECT_EQ(own.unitsInTraining.Count(), training);
  std::vector<std::uint8_t> raise;
  ASSERT_TRUE(HostReceives(_CKVEVT_BUILD_ARMY_, raise));

  // The host's month-closing dates come first (a date advances ten days at most), then the
  // raise returns under the client's id.
  const CDate today = GetCurrentDate();
  for (int left = 30 - today.day; left > 0; left -= CGameClock::kMaxDaysPerStep) {
    CKVEvent_AI_TICK date(_CKVEVT_TIMER_DATE_, g_TimerDateReceiverId);
    date.Set(CKVEvent_AI_TICK::kValue, std::min(left, CGameClock::kMaxDaysPerStep));
    CKVNetEvent copy;
    ASSERT_TRUE(copy.Pack(date));
    ASSERT_TRUE(host_.SendToAll(copy.Buffer(), copy.MessageSize()));
  }
  ASSERT_TRUE(host_.Send(0, raise.data(), raise.size(), 0, static_cast<std::uint32_t>(g_Session->ownId)));
  ASSERT_TRUE(WaitUntil([&] {
    Pass();
    return own.unitsInTraining.Count() > training;
  }));
  EXPECT_NE(GetCurrentDate().month, today.month);
  // The army's completion is the host's to send when it is due: nothing is filed here.
  int finishes = 0;
  g_Scheduler.ForEach([&](CKVEvent* e) { finishes += e->GetType() == _CKVEVT_UNIT_FINISH_ ? 1 : 0; });
  EXPECT_EQ(finishes, 0);
  EXPECT_LT(own.treasury, treasury);
  // The raise is booked in the new month, as on the host, which closed the month first:
  // nothing else is spent on armies in the moment a month begins.
  EXPECT_GT(own.ledger->expenseThisMonth[Ledger::kExpenseArmies], 0.0f);
}

TEST_F(ClientOrderTest, ATrainingMarkerGoesWithTheHostsExpiryNotOnTheClientsDate) {
  CCountry& own = *g_Countries[kOwnCountry];
  own.treasury = 1000.0f;
  const int training = own.unitsInTraining.Count();
  int troops[kTroopTypeCount] = {100, 0, 0, 0, 0};
  own.RequestBuildArmy(NewObjectId(), *own.ownedprovinces.begin(), troops, g_NullId);
  std::vector<std::uint8_t> raise;
  ASSERT_TRUE(HostReceives(_CKVEVT_BUILD_ARMY_, raise));
  ASSERT_TRUE(host_.Send(0, raise.data(), raise.size(), 0, static_cast<std::uint32_t>(g_Session->ownId)));
  ASSERT_TRUE(WaitUntil([&] {
    Pass();
    return own.unitsInTraining.Count() > training;
  }));
  const CUnit* army = nullptr;
  for (const CUnit* unit : own.unitsInTraining) army = unit;
  ASSERT_NE(army, nullptr);
  const CObjectId marker = army->trainingMarker;
  const CConstruction* construction = FindConstruction(marker);
  ASSERT_NE(construction, nullptr);
  const int province = construction->GetProvinceId();
  int expiries = 0;
  g_Scheduler.ForEach([&](CKVEvent* e) {
    expiries += e->GetType() == _CKVEVT_EXPIRE_CONSTRUCTION_ ? 1 : 0;
  });
  EXPECT_EQ(expiries, 0);

  // The host's dates pass the completion date: the marker stays until the host says.
  const auto sendToAll = [&](const CKVEvent& event) {
    CKVNetEvent copy;
    ASSERT_TRUE(copy.Pack(event));
    ASSERT_TRUE(host_.SendToAll(copy.Buffer(), copy.MessageSize()));
  };
  const CDate completion = army->completionDate;
  const int days = static_cast<int>(completion.DayCount() - GetCurrentDate().DayCount()) + 5;
  for (int left = days; left > 0; left -= CGameClock::kMaxDaysPerStep) {
    CKVEvent_AI_TICK date(_CKVEVT_TIMER_DATE_, g_TimerDateReceiverId);
    date.Set(CKVEvent_AI_TICK::kValue, std::min(left, CGameClock::kMaxDaysPerStep));
    sendToAll(date);
  }
  ASSERT_TRUE(WaitUntil([&] {
    Pass();
    return GetCurrentDate().DayCount() >= completion.DayCount() + 5;
  }));
  EXPECT_EQ(FindConstruction(marker), construction);

  std::unique_ptr<CKVEvent> expiry(MakeExpireConstructionEvent(province, marker, province));
  sendToAll(*expiry);
  ASSERT_TRUE(WaitUntil([&] {
    Pass();
    return FindConstruction(marker) == nullptr;
  }));
  for (const CConstruction* c : GetProvince(province)->constructions) EXPECT_NE(c->Id(), marker);
}
