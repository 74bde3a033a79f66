// Unit lists: the group queries, move orders for a group, and the stack layout.
#include "world/units/unit_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/event_payloads.h"
#include "core/event_types.h"
#include "tests/world/unit_test_support.h"

namespace {

using unit_test::kLandA;
using unit_test::kLandB;
using unit_test::kSea;

// Checks the group queries of unit lists, the move requests sent for a selection and the placing
// of flags. Army and Fleet create a unit and stand it in a province, so a province's own units
// list is the input of most queries, while lists built by hand cover empty input, order and units
// aboard. Wars, control types and receivers are global state that a test sets before it asks, and
// several queries are asked again after one change to show what the answer depends on.
class UnitListTest : public unit_test::UnitWorldTest {};

TEST_F(UnitListTest, CommonLocationTakesTheFirstUnitOnTheMap) {
  // An army aboard a fleet stands in no province, which gives the list a member without a
  // location.
  CNavalUnit* fleet = Fleet(a_, kSea, {5});
  CLandUnit* aboard = Army(a_, kLandA, {10});
  fleet->LoadArmy(aboard);
  CLandUnit* x = Army(a_, kLandB, {10});
  CLandUnit* y = Army(a_, kLandB, {10});
  CUnitList list;
  // An empty list has no common location, and it also fails the "all at the same location"
  // question rather than passing it for want of a counterexample.
  EXPECT_EQ(CUnitList::GetCommonLocation(list), nullptr);
  EXPECT_FALSE(CUnitList::AllAtSameLocation(list));
  list.Append(aboard);
  EXPECT_EQ(CUnitList::GetCommonLocation(list), nullptr);
  list.Append(x);
  list.Append(y);
  // The army aboard comes first and is passed over, so x sets the province and y agrees with it.
  // AllAtSameLocation is stricter and still counts the army aboard.
  EXPECT_EQ(CUnitList::GetCommonLocation(list), GetProvince(kLandB));
  EXPECT_FALSE(CUnitList::AllAtSameLocation(list));
  // Remove and Append move the army aboard behind x and y. Once x has set the province, a later
  // unit without a location is no longer passed over and the answer becomes null.
  list.Remove(aboard);
  list.Append(aboard);
  EXPECT_EQ(CUnitList::GetCommonLocation(list), nullptr);
  list.Remove(aboard);
  EXPECT_TRUE(CUnitList::AllAtSameLocation(list));
}

TEST_F(UnitListTest, RoomAboardNeedsAFleetOfTheSameCountryAndAgent) {
  CLandUnit* small = Army(a_, kLandA, {100});       // cargo 0
  CLandUnit* large = Army(a_, kLandA, {0, 0, 30});  // cargo 3
  // This is a reference to the province's live list, so the fleets made further down appear in it
  // without asking again.
  const CList<CUnit*>& sea = GetProvince(kSea)->units;
  EXPECT_FALSE(CUnitList::HasRoomFor(sea, small));
  // Ten ships would be room enough for either army, but they belong to the other country.
  CNavalUnit* theirs = Fleet(b_, kSea, {10});
  EXPECT_FALSE(CUnitList::HasRoomFor(sea, small));
  CNavalUnit* mine = Fleet(a_, kSea, {2.9f});  // two whole ships: room for 2
  EXPECT_TRUE(CUnitList::HasRoomFor(sea, small));
  EXPECT_FALSE(CUnitList::HasRoomFor(sea, large));
  Fleet(a_, kSea, {1});
  // Room is added up over the country's fleets: 2 + 1 = 3, just the cargo size of the large army,
  // though neither fleet could take it alone.
  EXPECT_TRUE(CUnitList::HasRoomFor(sea, large));
  // Another agent's fleets do not count.
  large->SetAgent(reinterpret_cast<CAIAgent*>(large));
  EXPECT_FALSE(CUnitList::HasRoomFor(sea, large));

  CUnitList armies;
  armies.Append(small);
  armies.Append(large);
  EXPECT_TRUE(CUnitList::CanFleetsCarry(sea, armies));  // the agent is not compared
  // With one ship gone the two fleets of a hold 1 + 1 = 2 against a load of 0 + 3. The ten ships
  // of b do not help.
  mine->ships[0] = 1;
  EXPECT_FALSE(CUnitList::CanFleetsCarry(sea, armies));
  // The free capacity is asked for one country, the ship capacity for the whole province: 1 + 1
  // for a, and 10 + 1 + 1 with b's fleet.
  EXPECT_EQ(CUnitList::SumFreeCapacityOf(sea, a_), 2);
  EXPECT_EQ(CUnitList::SumShipCapacity(sea), 12);
  EXPECT_EQ(CUnitList::SumCargoSize(armies), 3);
  (void)theirs;
}

TEST_F(UnitListTest, SumsAndStrongestCountry) {
  CLandUnit* a1 = Army(a_, kLandA, {10.9f, 2});
  CLandUnit* b1 = Army(b_, kLandA, {20});
  CLandUnit* a2 = Army(a_, kLandA, {10});
  const CList<CUnit*>& stack = GetProvince(kLandA)->units;
  // The array is left unset on purpose of the exact totals below: they hold only if SumTroops
  // clears it before adding.
  int troops[kTroopTypeCount];
  CUnitList::SumTroops(stack, troops);
  EXPECT_EQ(troops[kTroopSpear], 40);  // each count truncated
  EXPECT_EQ(troops[kTroopSword], 2);
  // Strength counts a part man as whole where SumTroops drops him, so the 10.9 spearmen give 11
  // here and 10 above. The two swordsmen are worth 5 each.
  EXPECT_EQ(CUnitList::SumStrength(stack), 11 + 10 + 20 + 10);
  // a reaches 21 first; b's 20 does not pass it; a ends at 31.
  EXPECT_EQ(CUnitList::GetStrongestCountry(stack), a_);
  a1->troops[kTroopSword] = 0;  // a: 11, then b: 20 leads, then a: 21 leads again
  EXPECT_EQ(CUnitList::GetStrongestCountry(stack), a_);
  a2->troops[kTroopSpear] = 9;  // a: 20 ties b's 20: b keeps the lead
  EXPECT_EQ(CUnitList::GetStrongestCountry(stack), b_);
  CUnitList none;
  EXPECT_EQ(CUnitList::GetStrongestCountry(none), nullptr);

  float attack = 0, defence = 0;
  // At peace b's army is no enemy of a, so nothing is added and both sums are zero.
  CUnitList::SumCombatValuesOfEnemies(stack, a_, attack, defence);
  EXPECT_EQ(attack, 0.0f);
  SetWar(a_, b_);
  CUnitList::SumCombatValuesOfEnemies(stack, a_, attack, defence);
  EXPECT_EQ(attack, b1->GetAttackValue());
  // An empty list does not count as hostile, the same choice AllAtSameLocation makes for empty
  // input.
  EXPECT_TRUE(CUnitList::AllHostileTo(CUnitList(), a1) == false);
}

TEST_F(UnitListTest, MoveOrdersSkipRetreatingUnitsOnTheirWay) {
  // Takes the place of the host's request dispatcher. It keeps the unit number of each
  // add-destination event in order of arrival, but just the latest target and new-destination
  // value.
  struct Catcher : CIdHolder {
    int HandleEvent(CKVEvent* event) override {
      if (event->GetType() == _CKVEVT_UNITMOVE_ADD_DEST_) {
        units.push_back(ReadField(*event, CKVEvent_UNITMOVE_ADD_DEST::kUnit).number);
        target = ReadField(*event, CKVEvent_UNITMOVE_ADD_DEST::kTarget);
        fresh = ReadField(*event, CKVEvent_UNITMOVE_ADD_DEST::kNewDestination);
      }
      return 0;
    }
    std::vector<int> units;
    int target = 0;
    // Starts at -1 so that an event that never came cannot pass for one carrying 0.
    int fresh = -1;
  };
  // Static, so that the lambda registered below can return its address without a capture. It
  // outlives the test body and is therefore reset before use.
  static Catcher catcher;
  catcher = {};
  receivers::Registered().isGameRunning = [] { return true; };
  receivers::Registered().requestDispatcher = []() -> CIdHolder* { return &catcher; };
  CLandUnit* x = Army(a_, kLandA, {10});
  CLandUnit* retreating = Army(a_, kLandA, {10});
  CLandUnit* stopped = Army(a_, kLandA, {10});
  // Both units carry the retreat flag, but this one also has a path and is really on its way. The
  // stopped one has nowhere to go yet and must still accept orders.
  retreating->SetRetreatFlag();
  retreating->path.Append(kLandB);
  stopped->SetRetreatFlag();
  CUnitList selection;
  selection.Append(x);
  selection.Append(retreating);
  selection.Append(stopped);
  selection.RequestMoveTo(kLandB, false);
  // One event went out for each accepted unit, in the order of the selection, and was delivered at
  // once without running the scheduler.
  EXPECT_EQ(catcher.units, std::vector<int>({x->Id().number, stopped->Id().number}));
  EXPECT_EQ(catcher.target, kLandB);
  EXPECT_EQ(catcher.fresh, 0);
  // This call marks the destination as new, where RequestMoveTo with false sent 0.
  CUnitList::RequestNewDestination(selection, kLandA);
  EXPECT_EQ(catcher.fresh, 1);
}

TEST_F(UnitListTest, FlagsArePlacedForNineUnitsOfARoleAtMost) {
  std::vector<CLandUnit*> armies;
  for (int i = 0; i < 10; ++i) {
    armies.push_back(Army(a_, kLandA, {10}));
    // Moves the flag to a spot the layout does not produce, so a flag that was left alone can be
    // told from one that was placed.
    armies.back()->flagSprite->SetPosition(-1, -1);
  }
  // An eleventh army in another role. It must not shift the count, or the places below would
  // belong to the wrong armies.
  Army(a_, kLandA, {10})->SetStackRole(kStackDefender);
  std::uint8_t mark = 0;
  CUnitList::LayoutFlags(GetProvince(kLandA)->units, kStackNeutral, false, false, mark);
  EXPECT_EQ(mark, 0);
  // From the last unit of the role backwards: k = 10 is not placed, then 9 .. 1.
  EXPECT_EQ(armies[9]->flagSprite->GetPosition(), (CPoint{-1, -1}));
  // The places fan out around +6 in steps of 6, right for even k and left for odd k: k = 2 gives 6
  // + 6 = 12, k = 3 gives 6 - 6 = 0, and k = 9 gives 6 - 24 = -18.
  const int offsets[9] = {6, 12, 0, 18, -6, 24, -12, 30, -18};
  for (int k = 1; k <= 9; ++k) {
    EXPECT_EQ(armies[k - 1]->flagSprite->GetPosition(), (CPoint{1000 + offsets[k - 1], 1000 - 53}))
        << k;
  }
  armies[3]->pathShown = 1;
  armies[0]->flagSprite->SetZoomShift(1);
  CUnitList::LayoutFlags(GetProvince(kLandA)->units, kStackNeutral, true, true, mark);
  EXPECT_EQ(mark, 1);
  // The height above the province's point shrinks with the zoom shift: 72 >> 1 = 36, so y is 964.
  // The x is 1000 + 6 - 15 = 991.
  EXPECT_EQ(armies[0]->flagSprite->GetPosition(), (CPoint{1000 + 6 - 15, 1000 - (72 >> 1)}));
}

// Each machine of a network game has its own local player; a province's list must not depend on
// it, since combat, sieges, digests and saves walk it. Only the drawn stack puts the local
// player's units first.
TEST_F(UnitListTest, ProvinceOrderIsTheSameWhoeverPlaysLocally) {
  RegisterCountryHooks();
  const CList<CUnit*>& stack = GetProvince(kLandA)->units;
  // Turns a list into positions in the order of creation, so that the two passes can be compared
  // although their units are different objects. A unit that is not in made would give made.size().
  auto indexes = [](const CList<CUnit*>& list, const std::vector<CUnit*>& made) {
    std::vector<int> out;
    for (CUnit* unit : list) {
      out.push_back(static_cast<int>(std::find(made.begin(), made.end(), unit) - made.begin()));
    }
    return out;
  };
  for (CCountry* local : {a_, b_}) {
    g_ControlTypes.fill(kControlRemotePlayer);
    g_ControlTypes[local->GetCountryId()] = kControlLocalPlayer;
    // The same arrivals on every machine: b, a, b, a; then one of a's leaves and comes back.
    std::vector<CUnit*> made = {Army(b_, kLandA, {10}), Army(a_, kLandA, {10}),
                                Army(b_, kLandA, {10}), Army(a_, kLandA, {10})};
    // Coming back puts the unit at the end, so 0, 1, 2, 3 becomes 0, 2, 3, 1 for either local
    // player.
    GetProvince(kLandA)->RemoveUnit(made[1]);
    GetProvince(kLandA)->AddUnit(made[1]);
    EXPECT_EQ(indexes(stack, made), (std::vector<int>{0, 2, 3, 1}))
        << "local " << local->GetCountryId();
    const std::vector<int> shown = indexes(CUnitList::LocalPlayerFirst(stack), made);
    if (local == a_) {
      // The local player's units move to the front and both groups keep their order within the
      // province: a's 3, 1 and then b's 0, 2. For b the list already begins with its units and
      // stays as it is.
      EXPECT_EQ(shown, (std::vector<int>{3, 1, 0, 2}));
    } else {
      EXPECT_EQ(shown, (std::vector<int>{0, 2, 3, 1}));
    }
    // The province must be empty again, or the second pass would find the first pass's units in
    // the stack.
    for (CUnit* unit : made) GetProvince(kLandA)->RemoveUnit(unit);
  }
  // No local player (a dedicated host): the stack is drawn in the province's order.
  g_ControlTypes.fill(kControlRemotePlayer);
  Army(a_, kLandB, {10});
  Army(b_, kLandB, {10});
  const CList<CUnit*>& other = GetProvince(kLandB)->units;
  const UnitList shown = CUnitList::LocalPlayerFirst(other);
  // The count is asserted first because First() is dereferenced next.
  ASSERT_EQ(shown.Count(), 2);
  EXPECT_EQ(*shown.First(), *other.First());
}

TEST_F(UnitListTest, ForeignFlagsFollowTheProvinceOwner) {
  CLandUnit* guest = Army(a_, unit_test::kEnemyLand, {10});
  CUnitList::UpdateForeignFlags(GetProvince(unit_test::kEnemyLand)->units);
  // At peace an army in another country's province is foreign, and IsEnemyOf refuses to fight for
  // a unit marked so.
  EXPECT_EQ(guest->foreign, 1);
  SetWar(a_, b_);
  // The flag is a stored value, worked out afresh here from the relation between the army's
  // country and the owner. War ends the guest status.
  CUnitList::UpdateForeignFlags(GetProvince(unit_test::kEnemyLand)->units);
  EXPECT_EQ(guest->foreign, 0);
}

}  // namespace
