// The Admiral and the naval combat plans: threat scores and bids, the home port, the offers
// of fleets, the plans' scores, strength and home port, and a whole naval attack fought by
// the real unit server and combat manager on the fixture's Baltic.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ai/agents/needs.h"
#include "ai/ministers/admiral.h"
#include "ai/plans/naval_plans.h"
#include "core/event_types.h"
#include "tests/ai/ai_real_world.h"
#include "world/units/naval_unit.h"

namespace {

using namespace ai_test;

// A fleet whose strength or fighting value a test sets outright.
class TunedFleet : public CNavalUnit {
 public:
  using CNavalUnit::CNavalUnit;
  int GetStrength() const override { return strength >= 0 ? strength : CNavalUnit::GetStrength(); }
  float GetAttackValue() const override { return attack >= 0.0f ? attack : CNavalUnit::GetAttackValue(); }
  float GetDefenceValue() const override { return attack >= 0.0f ? 0.0f : CNavalUnit::GetDefenceValue(); }
  int strength = -1;
  float attack = -1.0f;
};

// Hears the unit bids.
class BidListener : public CAIAgent {
 public:
  explicit BidListener(CCountry* owner) : CAIAgent(owner) {}
  CAIKing* GetKing() override { return nullptr; }
  void OnUnitBid(CCountry*, CCountry* unitOwner, CProvince* province, float score) override {
    bids.push_back({unitOwner ? unitOwner->GetCountryId() : 0, province ? province->Number() : 0, score});
  }
  struct Bid {
    int country;
    int province;
    float score;
  };
  std::vector<Bid> bids;
};

class NavalFixture : public AIRealWorldTest {
 protected:
  void SetUp() override {
    AIRealWorldTest::SetUp();
    BuildAreas();
  }

  // The King started, and its Admiral of the Baltic.
  CAIAdmiral* StartBalticAdmiral() {
    KingA()->Start();
    auto* admiral = dynamic_cast<CAIAdmiral*>(KingA()->FindAdmiral(GetProvince(kBalticNorth)->area));
    EXPECT_NE(admiral, nullptr);
    return admiral;
  }
  TunedFleet* Tuned(CCountry* country, int province, std::initializer_list<float> ships) {
    return unit_test::PlaceFleet<TunedFleet>(country, province, ships);
  }
  void AtWar(CCountry* x, CCountry* y) {
    SetWar(x, y);
    x->relations->UpdateAtWarFlag();
    y->relations->UpdateAtWarFlag();
  }
  template <class Plan>
  Plan* Unstarted(CAIAgent* parent, int target) {
    auto* plan = new Plan(KingA());
    plan->SetParent(parent);
    plan->SetTarget(GetProvince(target), nullptr);
    owned_.emplace_back(plan);
    return plan;
  }
  static float FleetNeed(CAIPlan* plan) {
    return plan->needs[kResourceFleet] ? plan->needs[kResourceFleet]->amount : 0.0f;
  }

  std::vector<std::unique_ptr<CAIPlan>> owned_;

  void TearDown() override {
    owned_.clear();
    AIRealWorldTest::TearDown();
  }
};

using AIAdmiralTest = NavalFixture;
using AINavalPlansTest = NavalFixture;

// The Admiral

TEST_F(AIAdmiralTest, StartsWithItsPrototypesAndSubscriptions) {
  CAIAdmiral* admiral = StartBalticAdmiral();
  ASSERT_NE(admiral, nullptr);
  EXPECT_STREQ(admiral->GetClassName(), "Admiral");
  EXPECT_EQ(admiral->planLimit, 4);
  ASSERT_NE(admiral->prototypes[CAIMilitaryMinister::kNavalAttackSlot], nullptr);
  EXPECT_EQ(admiral->prototypes[CAIMilitaryMinister::kNavalAttackSlot]->GetPlanType(), kPlanNavalAttack);
  EXPECT_EQ(admiral->prototypes[CAIMilitaryMinister::kBreakBlockadeSlot]->GetPlanType(), kPlanBreakBlockade);
  EXPECT_EQ(admiral->prototypes[CAIMilitaryMinister::kBlockadeSlot]->GetPlanType(), kPlanBlockade);
  // Peace, war, owner changes and fleet arrivals.
  EXPECT_EQ(CountAISubscriptions(admiral), 4);
  // The capital is A's only port, onto 21.
  EXPECT_EQ(admiral->home, GetProvince(kCapitalA));
  admiral->Cancel();
  EXPECT_EQ(CountAISubscriptions(admiral), 0);
}

TEST_F(AIAdmiralTest, ThreatScoresAndBids) {
  CAIAdmiral* admiral = StartBalticAdmiral();
  AtWar(a_, b_);
  BidListener listener(a_);
  listener.Subscribe(kAIUnitBid, false);
  struct Case {
    const char* what;
    int enemy;    // strength of B's fleet (at war)
    int neutral;  // strength of C's fleet
    float score;
  };
  const Case cases[] = {
      {"15 enemy and 30 neutral", 15, 30, 1.0f},
      {"enough to pass 1", 30, 60, 1.0f},
      {"3 enemy", 3, 0, 0.1f},
      {"2 enemy", 2, 0, 2.0f / 30.0f},
      {"6 neutral", 0, 6, 0.1f},
  };
  TunedFleet* enemy = Tuned(b_, kBalticNorth, {1});
  TunedFleet* neutral = Tuned(c_, kBalticNorth, {1});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    enemy->strength = c.enemy;
    neutral->strength = c.neutral;
    EXPECT_FLOAT_EQ(admiral->ThreatScore(GetProvince(kBalticNorth)), c.score);
    // A fleet seen: a bid from 0.1 on.
    listener.bids.clear();
    admiral->OnUnitSeen(enemy);
    ASSERT_EQ(listener.bids.size(), c.score >= 0.1f ? 1u : 0u);
    if (!listener.bids.empty()) {
      EXPECT_EQ(listener.bids[0].country, 2);
      EXPECT_EQ(listener.bids[0].province, kBalticNorth);
    }
  }
  listener.Unsubscribe(kAIUnitBid);
}

TEST_F(AIAdmiralTest, ChooseHomePrefersTheSaferPort) {
  CAIAdmiral* admiral = StartBalticAdmiral();
  ASSERT_EQ(GetProvince(kStrait)->area, GetProvince(kBalticNorth)->area);
  AtWar(a_, b_);
  // 1: fortress 1, only A around, its port sea 21 empty: 2. 3: fortress 5, B's 4 next to it,
  // B's fleet in its port sea 20: 10 - 10 - 10.
  GetProvince(kCapitalA)->buildingLevels[kBuildingFortress] = 1;
  GetProvince(kFortA)->buildingLevels[kBuildingFortress] = 5;
  GetProvince(kFortA)->harbourValue = kStrait;
  // Without the enemy fleet 3 is still worth 0 (the foreign neighbour), less than 2.
  GetProvince(kCapitalA)->harbourValue = kBalticNorth;
  admiral->ChooseHome();
  EXPECT_EQ(admiral->home, GetProvince(kCapitalA));
  Fleet(b_, kStrait, {1});
  for (bool capitalIsPort : {true, false}) {
    GetProvince(kCapitalA)->harbourValue = capitalIsPort ? kBalticNorth : 0;
    admiral->ChooseHome();
    EXPECT_EQ(admiral->home, GetProvince(capitalIsPort ? kCapitalA : kFortA)) << capitalIsPort;
  }
  // A port onto another sea does not count; without any the Admiral has no home.
  GetProvince(kFortA)->harbourValue = kAtlantic;
  admiral->ChooseHome();
  EXPECT_EQ(admiral->home, nullptr);
}

TEST_F(AIAdmiralTest, OffersOfFleets) {
  CAIAdmiral* admiral = StartBalticAdmiral();
  ASSERT_EQ(admiral->home, GetProvince(kCapitalA));
  AtWar(a_, b_);
  // An enemy fleet sails into 20: the Admiral sees it and queues a naval attack on it.
  Fleet(b_, kStrait, {2});
  ASSERT_EQ(admiral->QueueLength(), 1);
  EXPECT_FALSE(admiral->TryAttack(GetProvince(kStrait))) << "planned once";
  AdvanceDays(1);
  ASSERT_EQ(admiral->children.Count(), 1);
  CAIPlan* attack = admiral->children.First().Item()->AsPlan();
  ASSERT_EQ(attack->GetPlanType(), kPlanNavalAttack);

  // A fleet in the home port (as a test may place it) with a fighting value of exactly 0.1
  // is not offered to the plans but kept there; a stronger one goes to the plan.
  TunedFleet* weak = Tuned(a_, kCapitalA, {1});
  weak->attack = 0.1f;
  EXPECT_TRUE(admiral->OfferFleet(weak));
  EXPECT_EQ(weak->agent, admiral);
  TunedFleet* strong = Tuned(a_, kCapitalA, {1});
  strong->attack = 0.2f;
  EXPECT_TRUE(admiral->OfferFleet(strong));
  EXPECT_EQ(strong->agent, attack);

  // Fleets at sea cannot reach the port: they are held, not taken.
  CNavalUnit* atSea = Fleet(a_, kAtlantic, {3});
  EXPECT_FALSE(admiral->OfferFleet(atSea));
  EXPECT_TRUE(admiral->HoldsUnit(atSea));
  EXPECT_NE(atSea->agent, admiral);

  // Without a home every fleet is held.
  admiral->home = nullptr;
  CNavalUnit* other = Fleet(a_, kBalticNorth, {3});
  EXPECT_FALSE(admiral->OfferFleet(other));
  EXPECT_TRUE(admiral->HoldsUnit(other));
}

TEST_F(AIAdmiralTest, PlansOnlyWhileAtWar) {
  CAIAdmiral* admiral = StartBalticAdmiral();
  Fleet(b_, kStrait, {2});
  EXPECT_FALSE(admiral->PlanAttacks());
  EXPECT_FALSE(admiral->PlanCampaigns());
  EXPECT_EQ(admiral->QueueLength(), 0);
  AtWar(a_, b_);
  EXPECT_TRUE(admiral->PlanAttacks());
  ASSERT_EQ(admiral->QueueLength(), 1);
  EXPECT_EQ(admiral->QueueEntry(0)->GetTargetProvince(), GetProvince(kStrait));
  // Blockades score -1 everywhere: nothing queued.
  EXPECT_FALSE(admiral->PlanCampaigns());
  EXPECT_EQ(admiral->QueueLength(), 1);
}

TEST_F(AIAdmiralTest, SurvivesASplitOfItsCountrysCoast) {
  CAIAdmiral* admiral = StartBalticAdmiral();
  const CObjectId id = admiral->Id();
  const CArea* baltic = GetProvince(kBalticNorth)->area;
  // A loses 2: its land falls apart into 1 and 3, each still on the Baltic.
  GetProvince(kMidA)->SetOwner(b_);
  ASSERT_EQ(CheckAreaGraph(), "");
  g_Scheduler.DispatchDue();
  EXPECT_EQ(KingA()->FindAdmiral(baltic), admiral);
  EXPECT_EQ(admiral->Id(), id);
  EXPECT_TRUE(admiral->active);
  EXPECT_FALSE(admiral->IsCancelled());
  EXPECT_EQ(admiral->home, GetProvince(kCapitalA));
}

TEST_F(AIAdmiralTest, ReportsOfItsPlansLeadToNewPlans) {
  CAIAdmiral* admiral = StartBalticAdmiral();
  // Seen at peace, the fleet is not planned for until a report makes the Admiral look.
  Fleet(b_, kStrait, {2});
  AtWar(a_, b_);
  ASSERT_EQ(admiral->QueueLength(), 0);
  CProvince* strait = GetProvince(kStrait);
  // A finished naval attack or any other type of report: nothing.
  admiral->OnPlanFinished(kPlanNavalAttack, strait);
  admiral->OnPlanCancelled(kPlanLandAttack, strait);
  EXPECT_EQ(admiral->QueueLength(), 0);
  // A finished blockade: a new blockade there scores -1, so the Admiral plans anew.
  admiral->OnPlanFinished(kPlanBlockade, strait);
  ASSERT_EQ(admiral->QueueLength(), 1);
  EXPECT_EQ(admiral->QueueEntry(0)->GetPlanType(), kPlanNavalAttack);
  // Reports while a plan for the strait waits add nothing.
  admiral->OnPlanCancelled(kPlanBreakBlockade, strait);
  admiral->OnPlanCancelled(kPlanBlockade, strait);
  EXPECT_EQ(admiral->QueueLength(), 1);
}

// The naval plans

TEST_F(AINavalPlansTest, TargetScores) {
  AtWar(a_, b_);
  Fleet(b_, kStrait, {3, 0, 1});
  Fleet(b_, kAtlantic, {5});
  Fleet(c_, kBalticNorth, {4});  // C is at peace with A
  Army(b_, kWestB, {100});
  CAIAdmiral* admiral = StartBalticAdmiral();
  struct Case {
    const char* what;
    int target;
    float attack;
  };
  const Case cases[] = {
      {"3 ledungs and a kravell", kStrait, 19.0f},
      {"5 ledungs", kAtlantic, 20.0f},
      {"no enemy", kBalticNorth, -1.0f},
      {"a land province", kWestB, -1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FLOAT_EQ(Unstarted<CAINavalAttackPlan>(admiral, c.target)->score, c.attack);
  }
  // Ports of both sides on 20 and 21: every port is worth 0, so blockades score -1.
  GetProvince(kStraitB)->harbourValue = kStrait;
  GetProvince(kFortA)->harbourValue = kStrait;
  for (int p : {kStrait, kBalticNorth}) GetProvince(p)->coast = true;
  for (int target : {kStrait, kBalticNorth, kWestB}) {
    EXPECT_FLOAT_EQ(Unstarted<CAIBlockadePlan>(admiral, target)->score, -1.0f) << target;
    EXPECT_FLOAT_EQ(Unstarted<CAIBreakBlockadePlan>(admiral, target)->score, -1.0f) << target;
  }
  EXPECT_FLOAT_EQ(PortValueAround(GetProvince(kStrait), a_, true), 0.0f);
  EXPECT_FLOAT_EQ(PortValueAround(GetProvince(kStrait), a_, false), 0.0f);
  EXPECT_FLOAT_EQ(PortValueAround(GetProvince(kWestB), a_, false), -1.0f);
}

TEST_F(AINavalPlansTest, RequiredStrengthCountsTheSeasAround) {
  AtWar(a_, b_);
  CAIAdmiral* admiral = StartBalticAdmiral();
  CNavalUnit* inTarget = Fleet(b_, kStrait, {2});
  auto* plan = Unstarted<CAINavalAttackPlan>(admiral, kStrait);
  const float alone = 1.5f * (inTarget->GetAttackValue() + inTarget->GetDefenceValue() + 20.0f);
  EXPECT_FLOAT_EQ(plan->UpdateRequiredStrength(), alone);
  // An enemy fleet next door, in 21, counts three quarters.
  CNavalUnit* around = Fleet(b_, kBalticNorth, {0, 1});
  const float near = around->GetAttackValue() + around->GetDefenceValue();
  EXPECT_FLOAT_EQ(plan->UpdateRequiredStrength(), alone + 1.5f * 0.75f * near);
  EXPECT_FLOAT_EQ(plan->requiredStrength, alone + 1.5f * 0.75f * near);
  // The blockade wants nothing and stores nothing.
  auto* blockade = Unstarted<CAIBlockadePlan>(admiral, kStrait);
  blockade->requiredStrength = 7.0f;
  EXPECT_FLOAT_EQ(blockade->UpdateRequiredStrength(), 1.0f);
  EXPECT_FLOAT_EQ(blockade->requiredStrength, 7.0f);
  EXPECT_TRUE(blockade->CanAttack());
  EXPECT_TRUE(blockade->IsDone());
  EXPECT_FALSE(blockade->ShouldFollow(GetProvince(kStrait)));
}

TEST_F(AINavalPlansTest, ReinforcementsAndClones) {
  AtWar(a_, b_);
  CAIAdmiral* admiral = StartBalticAdmiral();
  Fleet(b_, kStrait, {2});
  auto* plan = Unstarted<CAINavalAttackPlan>(admiral, kStrait);
  // A fleet need follows the required strength; at 1 or less it is withdrawn.
  plan->requiredStrength = 50.0f;
  plan->UpdateReinforcements();
  EXPECT_FLOAT_EQ(FleetNeed(plan), 50.0f);
  EXPECT_EQ(plan->needs[kResourceArmy], nullptr);
  plan->requiredStrength = 80.0f;
  plan->UpdateReinforcements();
  EXPECT_FLOAT_EQ(FleetNeed(plan), 80.0f);
  plan->requiredStrength = 1.0f;
  plan->UpdateReinforcements();
  EXPECT_EQ(plan->needs[kResourceFleet], nullptr);
  // A clone is a fresh plan of the same kind.
  for (CAIProvincePlan* prototype : {static_cast<CAIProvincePlan*>(plan),
                                     static_cast<CAIProvincePlan*>(Unstarted<CAIBlockadePlan>(admiral, kStrait)),
                                     static_cast<CAIProvincePlan*>(Unstarted<CAIBreakBlockadePlan>(admiral, kStrait))}) {
    std::unique_ptr<CAIProvincePlan> clone(prototype->Clone(KingA()));
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetPlanType(), prototype->GetPlanType());
    EXPECT_STREQ(clone->GetClassName(), prototype->GetClassName());
    EXPECT_FALSE(clone->active);
    EXPECT_EQ(clone->target, nullptr);
  }
  EXPECT_STREQ(plan->GetClassName(), "_CAI_PLAN_NAVALATTACK_");
  EXPECT_STREQ(Unstarted<CAIBlockadePlan>(admiral, kStrait)->GetClassName(), "_CAI_PLAN_BLOCKADE_");
  EXPECT_STREQ(Unstarted<CAIBreakBlockadePlan>(admiral, kStrait)->GetClassName(), "_CAI_PLAN_BREAKBLOCKADE_");
}

TEST_F(AINavalPlansTest, FollowsIntoTheOpenSeasAboutFourTimesInTen) {
  AtWar(a_, b_);
  CAIAdmiral* admiral = StartBalticAdmiral();
  auto* plan = Unstarted<CAINavalAttackPlan>(admiral, kStrait);
  int follows = 0;
  for (int i = 0; i < 1000; ++i) follows += plan->ShouldFollow(GetProvince(kAtlantic));
  EXPECT_GT(follows, 340);
  EXPECT_LT(follows, 460);
  // The lake is no open sea, nor a land province.
  for (int i = 0; i < 100; ++i) {
    EXPECT_FALSE(plan->ShouldFollow(GetProvince(kLake)));
    EXPECT_FALSE(plan->ShouldFollow(GetProvince(kWestB)));
  }
}

TEST_F(AINavalPlansTest, AConqueredHomePortIsLookedUpAgainAtTheNextOffer) {
  AtWar(a_, b_);
  CAIAdmiral* admiral = StartBalticAdmiral();
  GetProvince(kMidA)->harbourValue = kBalticNorth;
  admiral->ChooseHome();
  ASSERT_EQ(admiral->home, GetProvince(kCapitalA));
  Fleet(b_, kStrait, {2});
  ASSERT_EQ(admiral->QueueLength(), 1);
  AdvanceDays(1);
  ASSERT_EQ(admiral->children.Count(), 1);
  auto* plan = dynamic_cast<CAINavalAttackPlan*>(admiral->children.First().Item());
  ASSERT_NE(plan, nullptr);
  EXPECT_EQ(plan->homePort, GetProvince(kCapitalA));
  // B takes the capital: the Admiral chooses 2; the plan still names the capital.
  GetProvince(kCapitalA)->SetOwner(b_);
  EXPECT_EQ(admiral->home, GetProvince(kMidA));
  EXPECT_EQ(plan->homePort, GetProvince(kCapitalA));
  CNavalUnit* fleet = Fleet(a_, kAtlantic, {3});
  plan->OfferFleet(fleet);
  EXPECT_EQ(admiral->home, GetProvince(kMidA));
  EXPECT_EQ(plan->homePort, GetProvince(kMidA));
}

TEST_F(AINavalPlansTest, ANavalAttackAsksTakesSailsEngagesAndFinishes) {
  AtWar(a_, b_);
  CAIAdmiral* admiral = StartBalticAdmiral();
  // B's small fleet in the strait; A's strong one, the King's, in the Atlantic.
  CNavalUnit* enemy = Fleet(b_, kStrait, {2});
  const CObjectId enemyId = enemy->Id();
  CNavalUnit* ours = Fleet(a_, kAtlantic, {6, 2});
  KingA()->OfferFleet(ours);
  ASSERT_EQ(ours->agent, KingA());
  // Seen on its arrival, the enemy fleet is planned for.
  ASSERT_EQ(admiral->QueueLength(), 1);
  EXPECT_FALSE(admiral->PlanAttacks());
  AdvanceDays(1);
  ASSERT_EQ(admiral->children.Count(), 1);
  auto* plan = dynamic_cast<CAINavalAttackPlan*>(admiral->children.First().Item());
  ASSERT_NE(plan, nullptr);
  EXPECT_GT(FleetNeed(plan), 1.0f);
  const CObjectId planId = plan->Id();

  // The King hands the fleet over; it cannot reach the port and sails for the strait, one
  // province short until engaged.
  AdvanceDays(1);
  ASSERT_EQ(ours->agent, plan);
  EXPECT_EQ(ours->GetDestination(), kBalticNorth);
  bool engaged = false;
  const bool ended = AdvanceDays(120, [&] {
    if (!FindReceiver(planId) || plan->IsFinished()) return true;
    EXPECT_TRUE(plan->engaged || ours->GetDestination() == kBalticNorth || ours->path.IsEmpty());
    engaged = engaged || plan->engaged;
    return false;
  });
  ASSERT_TRUE(ended) << "the attack never finished";
  EXPECT_TRUE(engaged);
  const CUnit* beaten = FindUnit(enemyId);
  EXPECT_TRUE(!beaten || beaten->location != kStrait || beaten->retreat) << "the enemy fleet is beaten";
  EXPECT_FALSE(GetProvince(kStrait)->HasUnitsAtWarWith(a_->GetCountryId()));

  // A new enemy fleet in the Admiral's sea: it plans again.
  AdvanceDays(1);
  EXPECT_EQ(admiral->children.Count(), 0);
  Fleet(b_, kBalticNorth, {1});
  ASSERT_EQ(admiral->QueueLength(), 1);
  EXPECT_EQ(admiral->QueueEntry(0)->GetTargetProvince(), GetProvince(kBalticNorth));
}

}  // namespace
