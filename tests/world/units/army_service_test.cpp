// The host's army service: splits, merges and transfers checked and answered with the
// events the countries carry out, and the repair of an overloaded fleet.
#include <gtest/gtest.h>

#include "core/event.h"
#include "core/event_payloads.h"
#include "core/event_types.h"
#include "core/receivers.h"
#include "tests/world/unit_test_support.h"
#include "world/units/army_service.h"
#include "world/country/country_requests.h"
#include "world/session/request_dispatcher.h"

namespace {

using unit_test::kLandA;
using unit_test::kLandB;
using unit_test::kSea;

// Exercises the army service mostly by the way a real request travels: a test builds a request
// event, hands it to the request dispatcher and reads the outcome from the units themselves.
// Splits and merges finish only once the scheduler has dispatched what is due, while transfers
// show at once. The last test calls the service directly instead. The dispatcher has to exist
// before the service registers, and teardown undoes the two in reverse.
class ArmyServiceTest : public unit_test::UnitWorldTest {
 protected:
  void SetUp() override {
    UnitWorldTest::SetUp();
    receivers::Registered().isGameRunning = [] { return true; };
    CreateRequestDispatcher();
    army_service::Register();
  }
  void TearDown() override {
    army_service::Unregister();
    DestroyRequestDispatcher();
    UnitWorldTest::TearDown();
  }

  // The first unit survives and the second is absorbed. Leaving out the sender passes none at all;
  // a number makes the request come from that country, which the service compares with the units'
  // owner.
  static void Merge(CUnit* kept, CUnit* merged, const RequestSender& sender = std::nullopt) {
    CKVEvent_REQUEST_MERGE request(_CKVEVT_REQUEST_MERGE_, g_AllServersId);
    request.Set(CKVEvent_REQUEST_MERGE::kFirst, kept->Id());
    request.Set(CKVEvent_REQUEST_MERGE::kSecond, merged->Id());
    g_RequestDispatcher->HandleEvent(&request, sender);
  }

  // The type is an index into the troops array, so type 0 moves men counted in troops[0].
  static void Transfer(CUnit* from, CUnit* to, int type, int amount) {
    CKVEvent_REQUEST_TRANSFER_TROOPS request(_CKVEVT_REQUEST_TRANSFER_TROOPS_, g_AllServersId);
    request.Set(CKVEvent_REQUEST_TRANSFER_TROOPS::kFirst, from->Id());
    request.Set(CKVEvent_REQUEST_TRANSFER_TROOPS::kSecond, to->Id());
    request.Set(CKVEvent_REQUEST_TRANSFER_TROOPS::kTroopType, type);
    request.Set(CKVEvent_REQUEST_TRANSFER_TROOPS::kAmount, amount);
    g_RequestDispatcher->HandleEvent(&request);
  }

  // Relies on new units being appended to the country's list; an empty list gives null.
  static CUnit* Last(CCountry* country) {
    CUnit* last = nullptr;
    for (CUnit* unit : country->units) last = unit;
    return last;
  }
};

// Each troop type is halved on its own and rounded down for the new army: 7 becomes 3 and 4, 1
// becomes 0 and 1, 2 becomes 1 and 1.
TEST_F(ArmyServiceTest, SplitGivesTheNewArmyTheSmallerHalf) {
  CLandUnit* army = Army(a_, kLandA, {7, 1, 0, 0, 2});
  a_->RequestSplitArmy(army->Id());
  g_Scheduler.DispatchDue();
  ASSERT_EQ(a_->units.Count(), 2);
  auto* made = Last(a_)->AsLandUnit();
  ASSERT_NE(made, nullptr);
  ASSERT_NE(made, army);
  EXPECT_EQ(made->location, kLandA);
  EXPECT_FLOAT_EQ(made->troops[0], 3);
  EXPECT_FLOAT_EQ(army->troops[0], 4);
  EXPECT_FLOAT_EQ(made->troops[1], 0);
  EXPECT_FLOAT_EQ(army->troops[1], 1);
  EXPECT_FLOAT_EQ(made->troops[4], 1);
}

TEST_F(ArmyServiceTest, MergeMovesEverythingAndDisbandsTheMergedUnit) {
  CLandUnit* kept = Army(a_, kLandA, {10, 0, 0, 0, 0});
  CLandUnit* merged = Army(a_, kLandA, {5, 3, 0, 0, 0});
  CLandUnit* elsewhere = Army(a_, kLandB, {5, 0, 0, 0, 0});
  CLandUnit* foreign = Army(b_, kLandA, {5, 0, 0, 0, 0});
  CNavalUnit* fleet = Fleet(a_, kSea, {2, 0, 0});
  Merge(kept, elsewhere);  // not in the same place
  Merge(kept, foreign);    // another country's
  Merge(fleet, kept);      // an army into a fleet
  Merge(kept, merged, 2);  // sent by a country that does not own them
  EXPECT_FLOAT_EQ(kept->troops[0], 10);
  // The id is copied first because the dispatch below deletes the merged unit, after which its
  // pointer must not be used.
  const CObjectId mergedId = merged->Id();
  Merge(kept, merged, 1);
  g_Scheduler.DispatchDue();
  // Exactly 10 + 5: had a refused merge been queued after all, its 5 men would show up here too.
  EXPECT_FLOAT_EQ(kept->troops[0], 15);
  EXPECT_FLOAT_EQ(kept->troops[1], 3);
  EXPECT_EQ(FindUnit(mergedId), nullptr);
  EXPECT_NE(FindUnit(elsewhere->Id()), nullptr);
}

TEST_F(ArmyServiceTest, TransfersStayWithinWhatTheUnitHolds) {
  CLandUnit* from = Army(a_, kLandA, {10, 0, 0, 0, 0});
  CLandUnit* to = Army(a_, kLandA, {0, 0, 0, 0, 0});
  // The cases run on the same two armies, so what is left carries over: four refusals keep 10,
  // then 4 men leave 6. Type 5 is one past the last index.
  struct Case {
    int type;
    int amount;
    float left;
  } cases[] = {{0, 11, 10}, {0, -1, 10}, {5, 1, 10}, {-1, 1, 10}, {0, 4, 6}};
  for (const Case& c : cases) {
    Transfer(from, to, c.type, c.amount);
    EXPECT_FLOAT_EQ(from->troops[0], c.left) << c.type << " " << c.amount;
  }
  EXPECT_FLOAT_EQ(to->troops[0], 4);
  from->path.Append(kLandB);  // a moving unit takes part in no transfer
  Transfer(from, to, 0, 1);
  EXPECT_FLOAT_EQ(from->troops[0], 6);
}

TEST_F(ArmyServiceTest, SplittingAnOverloadedFleetMovesTheCargoAboardTheNewFleet) {
  CNavalUnit* fleet = Fleet(a_, kSea, {2, 0, 0});
  CLandUnit* army = Army(a_, kLandA, {400, 0, 0, 0, 0});
  fleet->LoadArmy(army);
  ASSERT_GT(fleet->GetCargoLoad(), 1);
  // Half of two ships is one for each fleet.
  army_service::SplitFleet(fleet, 0.5f);
  EXPECT_FLOAT_EQ(fleet->ships[0], 1);
  EXPECT_LE(fleet->GetCargoLoad(), fleet->GetCapacity());
  CNavalUnit* made = nullptr;
  for (CUnit* unit : a_->units) {
    if (unit != fleet && unit->AsNavalUnit()) made = unit->AsNavalUnit();
  }
  ASSERT_NE(made, nullptr);
  EXPECT_FLOAT_EQ(made->ships[0], 1);
  ASSERT_TRUE(made->HasCargo());
  CLandUnit* moved = nullptr;
  for (CUnit* unit : *made->cargo) moved = unit->AsLandUnit();
  ASSERT_NE(moved, nullptr);
  EXPECT_GT(moved->troops[0], 0);
  EXPECT_FLOAT_EQ(army->troops[0] + moved->troops[0], 400);
  // Without a second fleet and without a unit server the repair still ends.
  fleet->ships[0] = 0;
  // Only the return of this call matters; no value is checked afterwards.
  army_service::TransferTroops(fleet, nullptr);
  SUCCEED();
}

}  // namespace
