// Armies and fleets: values, speed, ship space, losses, combat membership, the order and
// passage rules, retreats and the merging of a finished unit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/event_payloads.h"
#include "core/event_types.h"
#include "tests/world/unit_test_support.h"

namespace {

using unit_test::kEnemyLand;
using unit_test::kFarSea;
using unit_test::kHarbour;
using unit_test::kLandA;
using unit_test::kLandB;
using unit_test::kNearSea;
using unit_test::kSea;

// Fixes the arithmetic of single armies and fleets and the rules for where they may go, whom they
// fight and when they merge. Most tests put a unit into a province, change the terrain, owner, war
// or fleets around it, and ask the unit again, since its answers follow the world's present state.
// The combat tests replace the combat services by a table of stubs, and the merging tests send the
// finish event and catch the requests that follow.
class UnitRulesTest : public unit_test::UnitWorldTest {};

TEST_F(UnitRulesTest, ShipSpaceOfTroops) {
  struct Case {
    std::vector<float> troops;
    int cargo;
  };
  // Each type is counted by itself and never pooled, so {100, 25} needs no space. A hundred
  // spearmen or 25 of the second or fifth type must be exceeded, while ten of the third or fourth
  // already take one. The last row is therefore 1 + 1 + 2 + 1 + 1 = 6.
  const Case cases[] = {
      {{100}, 0},     {{101}, 1},         {{0, 25}, 0},
      {{0, 26}, 1},   {{0, 50}, 1},       {{0, 0, 10}, 1},
      {{0, 0, 9}, 0}, {{0, 0, 0, 10}, 1}, {{0, 0, 0, 0, 25}, 0},
      {{100, 25}, 0}, {{0.4f}, 0},        {{200, 50, 20, 10, 50}, 6},
  };
  for (const Case& c : cases) {
    CLandUnit army(a_);
    int counts[kTroopTypeCount] = {};
    for (std::size_t i = 0; i < c.troops.size(); ++i) {
      army.troops[i] = c.troops[i];
      // The same troops also go in as whole numbers, so that the army's own method and the
      // function on plain counts are held to one result.
      counts[i] = RoundedCount(c.troops[i]);
    }
    EXPECT_EQ(army.GetCargoSize(), c.cargo) << testing::PrintToString(c.troops);
    EXPECT_EQ(GetCargoSizeOfTroops(counts), c.cargo);
  }
}

TEST_F(UnitRulesTest, AttackAndDefenceByTerrain) {
  struct Case {
    int terrain;
    float attack, defence;
  };
  // One man of every type.
  for (const Case& c : {Case{0, 96, 51}, Case{1, 46, 67}, Case{2, 46, 83}, Case{3, 46, 51},
                        Case{4, 46, 54}, Case{5, 46, 51}}) {
    // The terrain is set on the province and not on the army, because the combat values are read
    // through the army's location.
    GetProvince(kLandA)->terrain = c.terrain;
    CLandUnit* army = Army(a_, kLandA, {1, 1, 1, 1, 1});
    EXPECT_EQ(army->GetAttackValue(), c.attack) << c.terrain;
    EXPECT_EQ(army->GetDefenceValue(), c.defence) << c.terrain;
    EXPECT_EQ(army->GetCombatValue(), c.attack + c.defence);
    delete army;
  }
  GetProvince(kLandA)->terrain = 0;
  CLandUnit* knights = Army(a_, kLandA, {0, 0, 0, 10});
  EXPECT_EQ(knights->GetAttackValue(), 600.0f);
  GetProvince(kLandA)->terrain = 4;
  // The same army answers differently once the terrain has changed, so its value is worked out at
  // each call: 60 a knight on terrain 0, 20 on terrain 4.
  EXPECT_EQ(knights->GetAttackValue(), 200.0f);

  CNavalUnit* fleet = Fleet(a_, kSea, {1, 1, 1});
  // One ship of each type, so the values are the plain sums over the three types.
  EXPECT_EQ(fleet->GetAttackValue(), 35.0f);
  EXPECT_EQ(fleet->GetDefenceValue(), 30.0f);
}

TEST_F(UnitRulesTest, StrengthSpeedAndLevelCountPartMenAsWhole) {
  struct Case {
    std::vector<float> troops;
    int strength, speed, level;
  };
  // The rows give the strength of a man by type as 1, 5, 2, 20 and 1. The slowest type present
  // sets the speed: a single man of the fifth type brings ten thousand of the third from 30 down
  // to 5. An army without troops keeps speed 30 and level 1.
  const Case cases[] = {
      {{0.4f}, 1, 10, 1},
      {{0, 0, 10000, 0, 1}, 20001, 5, 4},
      {{0, 0, 10000}, 20000, 30, 4},
      {{0, 0, 0, 2}, 40, 20, 5},
      {{0, 3}, 15, 5, 3},
      {{2, 0, 0, 0, 2}, 4, 5, 2},
      {{}, 0, 30, 1},
  };
  for (const Case& c : cases) {
    CLandUnit army(a_);
    for (std::size_t i = 0; i < c.troops.size(); ++i) army.troops[i] = c.troops[i];
    EXPECT_EQ(army.GetStrength(), c.strength);
    // The float form holds the same whole-man strength, so 0.4 spearmen give 1.0 and not 0.4.
    EXPECT_EQ(army.GetStrengthF(), static_cast<float>(c.strength));
    EXPECT_EQ(army.GetSpeed(), c.speed);
    army.UpdateSpriteLevel();
    EXPECT_EQ(army.sprite->Level(), c.level);
  }
  // The bonus belongs to the country and is added for each man: 2 * (20 + 5) = 50.
  a_->troopToughnessBonus[kTroopKnight] = 5;
  CLandUnit knights(a_);
  knights.troops[kTroopKnight] = 2;
  EXPECT_EQ(knights.GetStrength(), 50);

  CNavalUnit fleet(a_);
  fleet.ships[kShipLedung] = 3;
  fleet.ships[kShipKorr] = 1.5f;
  // The part ship counts as whole for strength, 15 + 50 = 65, but is dropped for capacity, where
  // one korr adds 5.
  EXPECT_EQ(fleet.GetStrength(), 3 * 5 + 2 * 25);
  EXPECT_EQ(fleet.GetWeightedSize(), 3 * 5 + 2 * 25);
  // Capacity counts whole ships only.
  EXPECT_EQ(fleet.GetCapacity(), 3 + 5);
  EXPECT_EQ(fleet.GetSpeed(), 30);
  fleet.UpdateSpriteLevel();
  EXPECT_EQ(fleet.sprite->Level(), 2);
}

// Needs no world, since both functions work on a plain array of strengths and answer the losses
// they could not place.
TEST(UnitLossesTest, SharedLossOperations) {
  float spread[3] = {1, 10, 10};
  // An even share is 3 each, but the first entry can give just 1. The remaining 8 are shared by
  // the other two, 4 each, which leaves 6 and 6.
  EXPECT_FLOAT_EQ(TakeLossesSpread(spread, 3, 9.0f), 0.0f);
  EXPECT_FLOAT_EQ(spread[0], 0.0f);
  EXPECT_FLOAT_EQ(spread[1], 6.0f);
  EXPECT_FLOAT_EQ(spread[2], 6.0f);

  float ordered[3] = {5, 10, 10};
  // The first entry is emptied before the next is touched: 5 from the first, then 7 from the
  // second, and the third is not reached.
  EXPECT_FLOAT_EQ(TakeLossesInOrder(ordered, 3, 12.0f), 0.0f);
  EXPECT_FLOAT_EQ(ordered[0], 0.0f);
  EXPECT_FLOAT_EQ(ordered[1], 3.0f);
  EXPECT_FLOAT_EQ(ordered[2], 10.0f);

  // More losses than strength: the rest is answered.
  float few[2] = {2, 3};
  // Five of the ten losses find strength to take, so 5 comes back and the entries stop at zero
  // instead of going negative.
  EXPECT_FLOAT_EQ(TakeLossesSpread(few, 2, 10.0f), 5.0f);
  EXPECT_FLOAT_EQ(few[0] + few[1], 0.0f);
  float fewer[2] = {2, 3};
  EXPECT_FLOAT_EQ(TakeLossesInOrder(fewer, 2, 10.0f), 5.0f);
}

TEST_F(UnitRulesTest, TakeLossesHalfInOrderThenSpread) {
  CLandUnit* army = Army(a_, kLandA, {100, 10});
  // Strength 100 and 50: 30 in order from the spearmen, then 30 spread as 15 and 15.
  EXPECT_FLOAT_EQ(army->TakeLosses(60.0f), 0.0f);
  // 100 - 30 - 15 = 55 spearmen at one point each.
  EXPECT_FLOAT_EQ(army->troops[kTroopSpear], 55.0f);
  // Losses are in strength points, and a swordsman is worth 5, so his type's share of 15 costs 3
  // men.
  EXPECT_FLOAT_EQ(army->troops[kTroopSword], 7.0f);
  EXPECT_FLOAT_EQ(army->TakeLosses(0.0f), 0.0f);
  // A negative loss must change nothing. Taken as a number it would add men, which the spearmen
  // count below rules out.
  EXPECT_FLOAT_EQ(army->TakeLosses(-5.0f), 0.0f);
  EXPECT_FLOAT_EQ(army->troops[kTroopSpear], 55.0f);
}

TEST_F(UnitRulesTest, GodModeHalvesLossesAboveTheFloors) {
  a_->godMode = true;
  CLandUnit* army = Army(a_, kLandA, {3000});
  // Half of 400 is taken, 3000 - 200 = 2800, and none is reported as left over.
  EXPECT_FLOAT_EQ(army->TakeLosses(400.0f), 0.0f);
  EXPECT_FLOAT_EQ(army->troops[kTroopSpear], 2800.0f);
  army->TakeLosses(100000.0f);
  // Half of this loss would still wipe out the army, so it is cut short at the floor.
  EXPECT_NEAR(army->troops[kTroopSpear], kGodModeArmyFloor, 0.01f);
  // At the floor nothing more is lost.
  army->TakeLosses(500.0f);
  EXPECT_NEAR(army->troops[kTroopSpear], kGodModeArmyFloor, 0.01f);
  EXPECT_GE(army->GetStrengthF(), kGodModeArmyFloor);

  // The floor is in strength points of the counts as they are (17 of 25 for one korr).
  CNavalUnit* fleet = Fleet(a_, kSea, {0, 10});
  fleet->TakeLosses(1000.0f);
  EXPECT_NEAR(fleet->ships[kShipKorr] * 25.0f, kGodModeFleetFloor, 0.01f);
  // Hit after hit, the fleet stays at its floor and afloat (0.68 korr counts as one).
  for (int hit = 0; hit < 6; ++hit) fleet->TakeLosses(1000.0f);
  // Compares the raw strength, because GetStrength would count the remaining 0.68 korr as a whole
  // ship of 25 and hide a slow loss below the floor.
  EXPECT_NEAR(fleet->GetRawStrength(), kGodModeFleetFloor, 0.01f);
  EXPECT_GT(fleet->GetStrength(), 0);

  a_->godMode = false;
  // The same loss with the mode switched off leaves nothing, so the floor belongs to the mode and
  // not to the army.
  army->TakeLosses(100000.0f);
  EXPECT_EQ(army->GetStrength(), 0);
}

TEST_F(UnitRulesTest, LossesOnTheWireAreFloats) {
  CLandUnit* army = Army(a_, kLandA, {100});
  // The half point is what matters: a loss carried as a whole number would leave 80 or 79
  // spearmen.
  army->PostLosses(20.5f);
  // 10.25 in order, then 10.25 spread over the one type.
  EXPECT_NEAR(army->troops[kTroopSpear], 79.5f, 0.001f);
}

// Combats as the unit sees them.
struct StubCombat {
  // The fixture's accessors give the values used: 1 for a field battle, 3 for a cover, 4 for a
  // siege and 5 for an assault.
  int kind;
  CObjectId id;
};

// Lets a unit join combats without building real ones. The three services hand out entries of
// combats_ under the type Combat, so such a pointer is just a handle that has to go back through
// combatKind or combatId and must not be used as a Combat itself.
class UnitCombatTest : public unit_test::UnitWorldTest {
 protected:
  void SetUp() override {
    UnitWorldTest::SetUp();
    // findCombat answers addresses inside this vector. The reserve, which the assignment below
    // keeps, lets a test add a combat without moving the entries already handed out.
    combats_.reserve(16);
    combats_ = {{3, {4712, 900}}, {1, {4712, 901}}, {5, {4712, 902}}, {4, {4712, 903}}};
    UnitServices& services = UnitServicesForUpdate();
    services.findCombat = [](const CObjectId& id) -> Combat* {
      for (StubCombat& c : self_->Combats()) {
        if (c.id == id) return reinterpret_cast<Combat*>(&c);
      }
      // Null means that the id names no combat, the case CombatThatIsNotFoundIsIgnored relies on.
      return nullptr;
    };
    services.combatKind = [](const Combat* c) {
      return reinterpret_cast<const StubCombat*>(c)->kind;
    };
    services.combatId = [](const Combat* c) { return reinterpret_cast<const StubCombat*>(c)->id; };
    // The service lambdas capture nothing and reach the running test through this pointer, so it
    // has to be set before a unit looks up a combat.
    self_ = this;
  }

 public:
  std::vector<StubCombat>& Combats() { return combats_; }
  // Public because StanceFacesTheEnemy takes addresses such as &UnitCombatTest::Battle, which C++
  // refuses a derived class for protected members of its base. The indexes follow the order of the
  // table in SetUp.
  CObjectId Cover() const { return combats_[0].id; }
  CObjectId Battle() const { return combats_[1].id; }
  CObjectId Assault() const { return combats_[2].id; }
  CObjectId Siege() const { return combats_[3].id; }

 protected:
  std::vector<StubCombat> combats_;
  static inline UnitCombatTest* self_ = nullptr;
};

TEST_F(UnitCombatTest, JoiningAndLeavingTwoCombats) {
  CLandUnit* army = Army(a_, kLandA, {100});
  const std::string id = std::to_string(army->Id().number);
  // The army gets a path and the retreat flag so that joining has something to clear.
  army->path.Append(kLandB);
  army->SetRetreatFlag();
  // Throws away the notes made so far, so the next call reports what joining caused.
  TakeNotes();

  army->JoinCombat(Cover(), true);
  EXPECT_EQ(army->retreat, 0);
  EXPECT_TRUE(army->path.IsEmpty());
  EXPECT_TRUE(army->IsInCover());
  EXPECT_TRUE(army->IsAttacker());
  EXPECT_EQ(army->stackRole, kStackAttacker);
  EXPECT_EQ(army->sprite->Animation(), kSpriteAnimStand);
  // Joining also swaps the unit's update state, and it goes back to GenericUpdate when the last
  // combat is left.
  EXPECT_TRUE(army->IsInState(&CUnit::CombatUpdate));
  EXPECT_EQ(GetProvince(kLandA)->fighting[1], 1);
  EXPECT_EQ(TakeNotes(), std::vector<std::string>({"notice 2 " + id, "notice 10 " + id}));

  // The army is now in two combats at once. The field battle hides the cover in role, animation
  // and direction, and no further notice is sent.
  army->JoinCombat(Battle(), false);
  EXPECT_FALSE(army->IsInCover());
  EXPECT_FALSE(army->IsAttacker());  // the field battle counts
  EXPECT_EQ(army->stackRole, kStackDefender);
  EXPECT_EQ(army->sprite->Animation(), kSpriteAnimFire);
  EXPECT_EQ(army->sprite->Direction(), kDirectionSW);
  EXPECT_TRUE(TakeNotes().empty());

  // Leaving the battle brings the cover's own role back: the army is an attacker again, so the
  // side is kept for each combat and not once for the unit.
  army->LeaveCombat(Battle());
  EXPECT_TRUE(army->IsInCover());
  EXPECT_EQ(army->stackRole, kStackAttacker);
  EXPECT_EQ(army->sprite->Animation(), kSpriteAnimStand);
  EXPECT_TRUE(TakeNotes().empty());

  // With the last combat gone the role turns neutral, the province's count of fighting units
  // returns to 0 and a notice is sent.
  army->LeaveCombat(Cover());
  EXPECT_FALSE(army->IsInCombat());
  EXPECT_TRUE(army->IsInState(&CUnit::GenericUpdate));
  EXPECT_EQ(army->stackRole, kStackNeutral);
  EXPECT_EQ(GetProvince(kLandA)->fighting[1], 0);
  EXPECT_EQ(TakeNotes(), std::vector<std::string>({"notice 12 " + id}));
}

TEST_F(UnitCombatTest, StanceFacesTheEnemy) {
  struct Case {
    bool fleet;
    CObjectId (UnitCombatTest::*combat)() const;
    bool attacker;
    int animation, direction;
  };
  // The side decides the direction, and armies and fleets use different diagonals. The defender of
  // an assault faces like the attacker of a battle, and a siege leaves the army standing.
  const Case cases[] = {
      {false, &UnitCombatTest::Battle, true, kSpriteAnimFire, kDirectionNE},
      {false, &UnitCombatTest::Battle, false, kSpriteAnimFire, kDirectionSW},
      {false, &UnitCombatTest::Assault, false, kSpriteAnimFire, kDirectionNE},
      {false, &UnitCombatTest::Siege, true, kSpriteAnimStand, kDirectionStanding},
      {true, &UnitCombatTest::Battle, true, kSpriteAnimFire, kDirectionNW},
      {true, &UnitCombatTest::Battle, false, kSpriteAnimFire, kDirectionSE},
  };
  for (const Case& c : cases) {
    // The casts give both branches of the conditional the common type CUnit*, which C++ would not
    // find by itself for two sibling classes.
    CUnit* unit = c.fleet ? static_cast<CUnit*>(Fleet(a_, kSea, {1}))
                          : static_cast<CUnit*>(Army(a_, kLandA, {1}));
    unit->JoinCombat((this->*c.combat)(), c.attacker);
    EXPECT_EQ(unit->sprite->Animation(), c.animation);
    EXPECT_EQ(unit->sprite->Direction(), c.direction);
    delete unit;
  }
}

TEST_F(UnitCombatTest, CombatThatIsNotFoundIsIgnored) {
  CLandUnit* army = Army(a_, kLandA, {100});
  army->path.Append(kLandB);
  army->SetRetreatFlag();
  army->JoinCombat(CObjectId(4712, 777), true);
  EXPECT_FALSE(army->IsInCombat());
  // The retreat flag and path survive, so the lookup has to succeed before joining clears them.
  EXPECT_EQ(army->retreat, 1);
  EXPECT_EQ(Path(*army), std::vector<int>({kLandB}));
}

TEST_F(UnitCombatTest, OrdersInBattleNeedTheWayOut) {
  CLandUnit* army = Army(a_, kLandB, {100});
  // Without the war, the enemy province would be closed by the passage rules as well.
  SetWar(a_, b_);
  // Idle: own and enemy land; never the sea.
  EXPECT_TRUE(army->CanOrderTo(kLandA));
  EXPECT_TRUE(army->CanOrderTo(kEnemyLand));
  EXPECT_FALSE(army->CanOrderTo(kSea));
  // Zero names no province and is refused like one that cannot be entered.
  EXPECT_FALSE(army->CanOrderTo(0));
  // A cover keeps the general rules.
  army->JoinCombat(Cover(), true);
  EXPECT_TRUE(army->CanOrderTo(kLandA));
  // In a field battle only where the army may withdraw: neither an unfortified own
  // province nor an enemy fortress, but ownerless land.
  army->JoinCombat(Battle(), true);
  // The same order was accepted a moment ago under the cover, so the field battle alone closes
  // this province.
  EXPECT_FALSE(army->CanOrderTo(kLandA));
  GetProvince(kEnemyLand)->buildingLevels[kBuildingFortress] = 2;
  EXPECT_FALSE(army->CanOrderTo(kEnemyLand));
  Disown(kLandA);
  EXPECT_TRUE(army->CanOrderTo(kLandA));
  EXPECT_FALSE(army->CanOrderTo(kFarSea));
}

TEST_F(UnitCombatTest, AlliedFortressIsAWayOutOfBattle) {
  // An army of A in a province of its ally B, beside a fortress of B.
  SetAlliance(a_, b_);
  GetProvince(kLandB)->SetOwnerQuiet(b_);
  GetProvince(kLandB)->buildingLevels[kBuildingFortress] = 1;
  CLandUnit* guest = Army(a_, kEnemyLand, {100});
  guest->JoinCombat(Battle(), false);
  // The ally's fortress serves like one of the army's own, and level 1 is enough.
  EXPECT_TRUE(guest->CanOrderTo(kLandB));
  // Without the fortress the alliance alone opens no way out, just as own land without one does
  // not.
  GetProvince(kLandB)->buildingLevels[kBuildingFortress] = 0;
  EXPECT_FALSE(guest->CanOrderTo(kLandB));
}

TEST_F(UnitCombatTest, EnemiesFightUnlessRetreatingOrForeign) {
  CLandUnit* mine = Army(a_, kLandA, {10});
  CLandUnit* theirs = Army(b_, kLandA, {10});
  CNavalUnit* fleet = Fleet(b_, kSea, {1});
  // Two countries at peace can share a province without fighting.
  EXPECT_FALSE(mine->IsEnemyOf(theirs));
  SetWar(a_, b_);
  EXPECT_TRUE(mine->IsEnemyOf(theirs));
  EXPECT_FALSE(mine->IsEnemyOf(mine));
  // War is not enough here: the other country's fleet at sea is no opponent for an army on land.
  EXPECT_FALSE(mine->IsEnemyOf(fleet));
  theirs->SetRetreatFlag();
  EXPECT_FALSE(mine->IsEnemyOf(theirs));
  theirs->ClearRetreatFlag();
  mine->foreign = 1;
  EXPECT_FALSE(mine->IsEnemyOf(theirs));
  mine->foreign = 0;
  // Each side now sits in a battle of its own, and units tied up in different combats do not count
  // as enemies.
  mine->JoinCombat(Battle(), true);
  // Adding to the table while mine holds a battle from it depends on the space reserved in SetUp.
  combats_.push_back({1, {4712, 904}});
  theirs->JoinCombat(combats_.back().id, false);
  EXPECT_FALSE(mine->IsEnemyOf(theirs));
}

TEST_F(UnitRulesTest, PassageAndRetreat) {
  CLandUnit* army = Army(a_, kLandB, {100});
  // A neutral country's province is passable only when it also owns the army's province.
  EXPECT_FALSE(army->MayPassThrough(GetProvince(kEnemyLand)));
  SetWar(a_, b_);
  EXPECT_TRUE(army->MayPassThrough(GetProvince(kEnemyLand)));
  // Own land scores above enemy land; a sea without a fleet of the country none.
  EXPECT_EQ(army->ChooseRetreatProvince(), kLandA);
  // A fleet of the country with room at sea scores above both.
  Fleet(a_, kSea, {5});
  // Five ships have room for a hundred spearmen, who need no cargo space, so the sea now comes
  // before own land.
  EXPECT_EQ(army->ChooseRetreatProvince(), kSea);

  // A fleet may not enter another country's harbour.
  CNavalUnit* fleet = Fleet(b_, kSea, {1});
  // The harbour belongs to a, and the war between the two countries does not open it to b's fleet.
  EXPECT_FALSE(fleet->MayPassThrough(GetProvince(kHarbour)));
  EXPECT_TRUE(fleet->CanEnter(GetProvince(kFarSea)));
  EXPECT_FALSE(fleet->CanEnter(GetProvince(kHarbour)));
  EXPECT_FALSE(fleet->CanEnter(GetProvince(kLandA)));
  // Without a harbour of its own it retreats to an allowed neighbour at random.
  const int retreat = fleet->ChooseRetreatProvince();
  // Either neighbour is right, since the choice is random. The test checks that the fleet stays
  // within the seas it may enter.
  EXPECT_TRUE(retreat == kFarSea || retreat == kNearSea) << retreat;
}

TEST_F(UnitRulesTest, FleetRetreatsTowardItsNearestHomePort) {
  CNavalUnit* fleet = Fleet(a_, kSea, {1});
  EXPECT_EQ(fleet->ChooseRetreatProvince(), kNearSea);
  // Moving the harbour's box brings it closer to the other sea and turns the choice round, so the
  // distance is taken from the boxes and not from the number of steps.
  GetProvince(kHarbour)->box = {1050, 1550, 1150, 1650};
  EXPECT_EQ(fleet->ChooseRetreatProvince(), kFarSea);
  // A machine that is not the server gets 0, which names no province, instead of choosing for
  // itself.
  receivers::Registered().isServer = [] { return false; };
  EXPECT_EQ(fleet->ChooseRetreatProvince(), 0);
}

// Catches what is sent to the host's services.
struct ServiceCatcher : CIdHolder {
  int HandleEvent(CKVEvent* event) override {
    // Keeps the type alone, which is enough to show which requests went out and in what order.
    types.push_back(event->GetType());
    return 0;
  }
  std::vector<int> types;
};

TEST_F(UnitRulesTest, FinishedArmyHandsItsTroopsToIdleArmies) {
  static ServiceCatcher catcher;
  // The catcher is static and keeps its events, so a repeated run of the test has to start from an
  // empty list.
  catcher.types.clear();
  receivers::Registered().isGameRunning = [] { return true; };
  receivers::Registered().requestDispatcher = []() -> CIdHolder* { return &catcher; };
  CLandUnit* first = Army(a_, kLandA, {10});
  CLandUnit* second = Army(a_, kLandA, {10});
  CLandUnit* moving = Army(a_, kLandA, {10});
  // A path makes this army count as on its way, so it must not receive troops. The other country's
  // army and the fleet in the harbour stand by to be passed over too.
  moving->path.Append(kLandB);
  Army(b_, kLandA, {10});
  Fleet(a_, kHarbour, {1});

  const int troops[kTroopTypeCount] = {7, 3, 0, 0, 1};
  // With false the army is raised as unfinished, and the troops are handed over when its finish
  // event arrives.
  CLandUnit* raised = a_->RaiseArmy(kLandA, NewObjectId(), CDate(0, 0, 1250), troops, false,
                                    NewObjectId(), g_NullId);
  DispatchAndDeleteEvent(new CKVEvent_UNIT_FINISH(_CKVEVT_UNIT_FINISH_, raised->Id()));
  // Each idle army takes half of every type, the second what is left.
  EXPECT_FLOAT_EQ(first->troops[kTroopSpear], 13.0f);
  EXPECT_FLOAT_EQ(first->troops[kTroopSword], 1.0f);
  EXPECT_FLOAT_EQ(first->troops[kTroopCrossbow], 0.0f);
  // Half is rounded down and the last army takes the rest: 7 spearmen split into 3 and 4, 3
  // swordsmen into 1 and 2, and the single crossbowman goes to the second army.
  EXPECT_FLOAT_EQ(second->troops[kTroopSpear], 14.0f);
  EXPECT_FLOAT_EQ(second->troops[kTroopSword], 2.0f);
  EXPECT_FLOAT_EQ(second->troops[kTroopCrossbow], 1.0f);
  EXPECT_FLOAT_EQ(moving->troops[kTroopSpear], 10.0f);
  EXPECT_EQ(raised->GetStrength(), 0);
  // The emptied army does not vanish by itself. It queues a request to be disbanded, which reaches
  // the catcher when the scheduler runs.
  g_Scheduler.DispatchDue();
  EXPECT_EQ(catcher.types, std::vector<int>({_CKVEVT_REQUEST_DISBAND_UNIT_}));
}

TEST_F(UnitRulesTest, NoMergeAtOnceOrForAComputerPlayer) {
  struct ComputerCountry : CCountry {
    bool IsComputerPlayer() const override { return true; }
  };
  // The factory must be in place before Make asks for a computer player. The assertion below makes
  // sure that the country really is one.
  CountryServicesForUpdate().makeComputerPlayer = [](int) -> CCountry* {
    return new ComputerCountry;
  };
  receivers::Registered().isGameRunning = [] { return true; };
  CCountry* computer = Make(3, kControlComputer);
  ASSERT_TRUE(computer->IsComputerPlayer());
  GetProvince(kEnemyLand)->SetOwnerQuiet(computer);
  const int troops[kTroopTypeCount] = {7};

  CLandUnit* idle = Army(a_, kLandA, {10});
  // With true the army is complete at once and keeps its 7 spearmen, although an idle army stands
  // beside it.
  CLandUnit* created = a_->RaiseArmy(kLandA, NewObjectId(), CDate(0, 0, 1250), troops, true,
                                     NewObjectId(), g_NullId);
  EXPECT_FLOAT_EQ(created->troops[kTroopSpear], 7.0f);
  EXPECT_FLOAT_EQ(idle->troops[kTroopSpear], 10.0f);

  CLandUnit* theirs = Army(computer, kEnemyLand, {10});
  CLandUnit* raised = computer->RaiseArmy(kEnemyLand, NewObjectId(), CDate(0, 0, 1250), troops,
                                          false, NewObjectId(), g_NullId);
  // The same event that merged the army in the test above leaves a computer player's troops where
  // they are.
  DispatchAndDeleteEvent(new CKVEvent_UNIT_FINISH(_CKVEVT_UNIT_FINISH_, raised->Id()));
  EXPECT_FLOAT_EQ(raised->troops[kTroopSpear], 7.0f);
  EXPECT_FLOAT_EQ(theirs->troops[kTroopSpear], 10.0f);
}

}  // namespace
