// The country's unit questions: training strength, raising, affording and merging.
#include <gtest/gtest.h>

#include <vector>

#include "tests/world/unit_test_support.h"
#include "world/map/province.h"

namespace {

using unit_test::kEnemyLand;
using unit_test::kHarbour;
using unit_test::kLandA;
using unit_test::kLandB;
using unit_test::kSea;

// Fixture for questions put to country A (a_). It adds two unit states the base fixture's Army()
// and Fleet() calls do not give: an army still in training, and a unit that counts as being in
// combat.
class CountryQueriesTest : public unit_test::UnitWorldTest {
 protected:
  void TearDown() override {
    // The combat pointers refer to a plain int, not a Combat, so they are set back to null before
    // the base teardown starts and nothing there can follow them.
    for (CUnit* unit : combatants_) unit->fieldCombat = unit->heldCombat = nullptr;
    UnitWorldTest::TearDown();
  }

  // An army in training in the province (held by the country's training list).
  CLandUnit* Training(int province, float spearmen) {
    // Built by hand because an army from Army() is an active one, which the training questions
    // ignore. What makes this one a trainee is its place in unitsInTraining. Troop slot 0 holds
    // the spearmen.
    auto* army = new CLandUnit(a_);
    army->AssignNewId();
    army->troops[0] = spearmen;
    army->ResetState();
    a_->unitsInTraining.Append(army);
    army->SetLocation(province);
    return army;
  }

  // Marks the unit as fighting without a real combat; cleared before teardown.
  void Fight(CUnit* unit, bool field) {
    (field ? unit->fieldCombat : unit->heldCombat) = reinterpret_cast<Combat*>(&combatStandIn_);
    // Remembered so that TearDown can clear it. A test that sets a combat pointer without going
    // through Fight has to clear it itself.
    combatants_.push_back(unit);
  }

  std::vector<CUnit*> combatants_;
  // Only the address is used, to get a pointer that is not null. As a member it stays valid until
  // TearDown has run.
  int combatStandIn_ = 0;
};

// With armies of 100 and then 200 spearmen in one province, the answer is the size of the second:
// neither the first, nor the sum of both.
TEST_F(CountryQueriesTest, TrainingStrengthIsTheLastTrainingUnitInTheProvince) {
  EXPECT_EQ(a_->GetTrainingStrengthIn(kLandA), 0);
  CLandUnit* first = Training(kLandA, 100);
  Training(kLandB, 300);
  CLandUnit* last = Training(kLandA, 200);
  // If both sizes were equal, the next check could not tell the first army from the last.
  ASSERT_NE(first->GetWeightedSize(), last->GetWeightedSize());
  EXPECT_EQ(a_->GetTrainingStrengthIn(kLandA), last->GetWeightedSize());
  EXPECT_GT(a_->GetTrainingStrengthIn(kLandB), 0);
  EXPECT_EQ(a_->GetTrainingStrengthIn(kHarbour), 0);
  // Active armies do not count; ids outside the map answer 0.
  Army(a_, kHarbour, {500});
  EXPECT_EQ(a_->GetTrainingStrengthIn(kHarbour), 0);
  for (int id : {0, -1, 139, 1000}) EXPECT_EQ(a_->GetTrainingStrengthIn(id), 0) << id;
}

TEST_F(CountryQueriesTest, RaisingNeedsAnOwnFreeProvince) {
  // Makes kLandB busy before the table runs. It is the row that is refused for its trainee, not
  // for its owner.
  Training(kLandB, 100);
  struct Case {
    int province;
    bool expected;
  };
  for (const Case& c : std::vector<Case>{{kLandA, true},
                                         {kHarbour, true},
                                         {kLandB, false},      // one in training
                                         {kEnemyLand, false},  // not ours
                                         {kSea, false},        // ownerless
                                         {0, false},
                                         {139, false},
                                         {-5, false}}) {
    EXPECT_EQ(a_->CanRaiseUnitsIn(c.province), c.expected) << c.province;
  }
}

// Prices are asked from the country instead of being written down, so the rows test the comparison
// and stay right if the price table changes.
TEST_F(CountryQueriesTest, AffordingComparesTreasuryAndGrainWithThePrices) {
  const int troops[kTroopTypeCount] = {200, 50, 0, 0, 0};
  const int ships[kShipTypeCount] = {3, 0, 0};
  const int silver = a_->GetTroopSilverPrice(troops);
  const int grain = a_->GetTroopGrainPrice(troops);
  const int shipSilver = a_->GetShipPrice(ships);
  // A price of zero would make the "just too little" rows meaningless, so the test stops here in
  // that case.
  ASSERT_GT(silver, 0);
  ASSERT_GT(grain, 0);
  ASSERT_GT(shipSilver, 0);
  struct Case {
    float treasury;
    int grain;
    bool troops;
  };
  // Exactly the price is enough. Half a silver less is not, so the treasury is not rounded up:
  // with a price of 12, 11.5 is refused. One grain less is refused too, even with enough silver.
  for (const Case& c : std::vector<Case>{{float(silver), grain, true},
                                         {float(silver) - 0.5f, grain, false},
                                         {float(silver), grain - 1, false},
                                         {float(silver) + 100, grain + 100, true},
                                         {-1.0f, grain, false}}) {
    a_->treasury = c.treasury;
    a_->grain = c.grain;
    EXPECT_EQ(a_->CanAffordTroops(troops), c.troops) << c.treasury << " " << c.grain;
  }
  // Ships cost silver alone, so an empty granary must not stop them.
  a_->grain = 0;
  a_->treasury = float(shipSilver);
  EXPECT_TRUE(a_->CanAffordShips(ships));
  a_->treasury = float(shipSilver) - 0.5f;
  EXPECT_FALSE(a_->CanAffordShips(ships));
}

// The first check passes, and the refusals after it change one condition at a time, so a failure
// points at the rule that broke.
TEST_F(CountryQueriesTest, RaisingAnArmyChecksPriceTypesProvinceAndTraining) {
  GetProvince(kLandA)->SetBuildingLevel(kBuildingFarm, 1);
  GetProvince(kLandB)->SetBuildingLevel(kBuildingFarm, 1);
  // The enemy province gets a farm as well, so its refusal below comes from the owner and not from
  // a missing building.
  GetProvince(kEnemyLand)->SetBuildingLevel(kBuildingFarm, 1);
  a_->treasury = 10000.0f;
  a_->grain = 10000;
  const int spear[kTroopTypeCount] = {100, 0, 0, 0, 0};
  const int sword[kTroopTypeCount] = {100, 50, 0, 0, 0};  // no market anywhere
  EXPECT_TRUE(a_->CanRaiseArmyIn(kLandA, spear));
  EXPECT_FALSE(a_->CanRaiseArmyIn(kLandA, sword));
  EXPECT_FALSE(a_->CanRaiseArmyIn(kHarbour, spear));  // no farm
  EXPECT_FALSE(a_->CanRaiseArmyIn(kEnemyLand, spear));
  EXPECT_FALSE(a_->CanRaiseArmyIn(0, spear));
  EXPECT_FALSE(a_->CanRaiseArmyIn(139, spear));
  // kLandB is owned and has a farm, which leaves the army in training as the reason for the
  // refusal.
  Training(kLandB, 10);
  EXPECT_FALSE(a_->CanRaiseArmyIn(kLandB, spear));
  // A forbidden type matters only when some of it is asked for.
  a_->troopAllowed[4] = false;
  EXPECT_TRUE(a_->CanRaiseArmyIn(kLandA, spear));
  a_->treasury = static_cast<float>(a_->GetTroopSilverPrice(spear)) - 1.0f;
  EXPECT_FALSE(a_->CanRaiseArmyIn(kLandA, spear));
  // Silver is made plentiful again so that the missing grain alone decides the next answer.
  a_->treasury = 10000.0f;
  a_->grain = a_->GetTroopGrainPrice(spear) - 1;
  EXPECT_FALSE(a_->CanRaiseArmyIn(kLandA, spear));
}

// Same pattern as for armies, with harbours in place of farms. No grain is set, because a fleet is
// paid in silver.
TEST_F(CountryQueriesTest, RaisingAFleetChecksPriceTypesProvinceAndTraining) {
  GetProvince(kHarbour)->SetBuildingLevel(kBuildingHarbour, 1);
  GetProvince(kLandA)->SetBuildingLevel(kBuildingHarbour, 1);
  a_->treasury = 10000.0f;
  const int ledung[kShipTypeCount] = {3, 0, 0};
  const int korr[kShipTypeCount] = {3, 1, 0};  // needs harbour 5
  EXPECT_TRUE(a_->CanRaiseFleetIn(kHarbour, ledung));
  EXPECT_FALSE(a_->CanRaiseFleetIn(kHarbour, korr));
  EXPECT_FALSE(a_->CanRaiseFleetIn(kLandB, ledung));  // no harbour
  EXPECT_FALSE(a_->CanRaiseFleetIn(kEnemyLand, ledung));
  EXPECT_FALSE(a_->CanRaiseFleetIn(0, ledung));
  EXPECT_FALSE(a_->CanRaiseFleetIn(139, ledung));
  // A land army in training blocks a fleet too: kLandA has its harbour, and the trainee is what
  // stands in the way.
  Training(kLandA, 10);
  EXPECT_FALSE(a_->CanRaiseFleetIn(kLandA, ledung));
  // The order holds no ships of type 2, so forbidding that type changes nothing.
  a_->shipAllowed[2] = false;
  EXPECT_TRUE(a_->CanRaiseFleetIn(kHarbour, ledung));
  a_->treasury = static_cast<float>(a_->GetShipPrice(ledung)) - 1.0f;
  EXPECT_FALSE(a_->CanRaiseFleetIn(kHarbour, ledung));
}

TEST_F(CountryQueriesTest, AvailableUnitsAreOutOfCombatAndNotAboard) {
  CLandUnit* idle = Army(a_, kLandA, {10});
  CLandUnit* fighting = Army(a_, kLandA, {10});
  CLandUnit* besieging = Army(a_, kLandA, {10});
  CLandUnit* aboard = Army(a_, kLandA, {10});
  CNavalUnit* fleet = Fleet(a_, kSea, {5});
  // Loading makes the army unavailable but not its carrier, which is still expected to be
  // available below.
  fleet->LoadArmy(aboard);
  Fight(fighting, true);
  Fight(besieging, false);
  EXPECT_TRUE(CCountry::IsUnitAvailable(idle));
  EXPECT_TRUE(CCountry::IsUnitAvailable(fleet));
  EXPECT_FALSE(CCountry::IsUnitAvailable(fighting));
  EXPECT_FALSE(CCountry::IsUnitAvailable(besieging));
  EXPECT_FALSE(CCountry::IsUnitAvailable(aboard));
  EXPECT_FALSE(CCountry::IsUnitAvailable(nullptr));
}

// A merge needs at least two units, and one unsuitable unit spoils the whole list.
TEST_F(CountryQueriesTest, MergingNeedsTwoAvailableUnitsInOneLocation) {
  CLandUnit* x = Army(a_, kLandA, {10});
  CLandUnit* y = Army(a_, kLandA, {10});
  CLandUnit* z = Army(a_, kLandA, {10});
  CLandUnit* elsewhere = Army(a_, kLandB, {10});
  CLandUnit* fighting = Army(a_, kLandA, {10});
  CLandUnit* aboard = Army(a_, kLandA, {10});
  Fleet(a_, kSea, {5})->LoadArmy(aboard);
  Fight(fighting, false);
  struct Case {
    std::vector<CUnit*> units;
    bool expected;
  };
  // The fighting unit stands last and the one aboard first, so a check that looked at just one end
  // of the list would fail a row.
  const std::vector<Case> cases = {
      {{}, false},
      {{x}, false},
      {{x, y}, true},
      {{x, y, z}, true},
      {{x, elsewhere}, false},
      {{x, y, fighting}, false},
      {{aboard, x}, false},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    CList<CUnit*> list;
    for (CUnit* unit : cases[i].units) list.Append(unit);
    EXPECT_EQ(CCountry::CanMergeUnits(list), cases[i].expected) << "case " << i;
  }
}

TEST_F(CountryQueriesTest, RecheckCombatsUpdatesTheForeignFlags) {
  CLandUnit* inside = Army(a_, kLandA, {10});
  CLandUnit* abroad = Army(a_, kEnemyLand, {10});
  // Both flags start at the wrong value, so the test passes only if RecheckCombats writes each of
  // them.
  inside->foreign = true;
  abroad->foreign = false;
  a_->RecheckCombats();
  EXPECT_FALSE(inside->foreign);
  // Country B is no enemy of A: its land is foreign.
  EXPECT_TRUE(abroad->foreign);
}

}  // namespace
