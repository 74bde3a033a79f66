// The General and the war general, the defend plan and the garrison plan: the threat score,
// the home, invasion planning, the conquest search over the area graph, war generals for
// overseas areas, the defence strength and its shares, and ten years of peace and war.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ai/agents/needs.h"
#include "ai/ministers/general.h"
#include "ai/plans/defend_plan.h"
#include "ai/plans/garrison_plan.h"
#include "ai/plans/land_plans.h"
#include "core/event_payloads.h"
#include "tests/ai/ai_real_world.h"
#include "world/country/country_notices.h"

namespace {

using namespace ai_test;

class GeneralFixture : public AIRealWorldTest {
 protected:
  void TearDown() override {
    general_.reset();
    AIRealWorldTest::TearDown();
  }
  // A General of A's for the area of the province, started unless told otherwise.
  CAIGeneral* General(int province, bool start = true) {
    general_ = std::make_unique<CAIGeneral>(a_, KingA());
    general_->SetParent(KingA());
    if (start) {
      general_->StartInArea(GetProvince(province)->area);
    } else {
      general_->area = GetProvince(province)->area;
    }
    return general_.get();
  }
  static void AtWar(CCountry* x, CCountry* y) {
    SetWar(x, y);
    x->relations->UpdateAtWarFlag();
    y->relations->UpdateAtWarFlag();
  }
  static void Centre(int province, int x, int y) { GetProvince(province)->box = {x - 50, y - 50, x + 50, y + 50}; }
  CAIDefendPlan* Defence() { return static_cast<CAIDefendPlan*>(general_->FindDefendPlan()); }
  static std::vector<CAIGarrisonPlan*> Garrisons(CAIPlan* defence) {
    std::vector<CAIGarrisonPlan*> found;
    for (CAIAgent* child : defence->children) {
      if (child->IsPlan() && child->AsPlan()->GetPlanType() == kPlanGarrison && child->active) {
        found.push_back(static_cast<CAIGarrisonPlan*>(child));
      }
    }
    return found;
  }
  std::vector<int> QueuedTargets(int type) const {
    std::vector<int> targets;
    for (int i = 0; i < general_->QueueLength(); ++i) {
      const CAIPlan* plan = general_->QueueEntry(i);
      if (plan->GetPlanType() == type) targets.push_back(plan->GetTargetProvince()->Number());
    }
    return targets;
  }

  std::unique_ptr<CAIGeneral> general_;
};

using AIGeneralTest = GeneralFixture;
using AIDefendTest = GeneralFixture;
using AIGarrisonTest = GeneralFixture;

TEST_F(AIGeneralTest, ThreatScore) {
  BuildAreas();
  CAIGeneral* g = General(kCapitalA, false);
  AtWar(a_, b_);
  // Strength by men: one spearman's toughness.
  CLandUnit* probe = Army(b_, kNoMansLand, {1});
  const int each = probe->GetStrength();
  ASSERT_GT(each, 0);
  probe->troops[0] = 0;
  struct Case {
    const char* what;
    int province;
    int x, y;  // the province's centre, 0 to keep it
    float enemyStrength;
    float score;
  };
  // The area's provinces stand at (1000, 1000), (1200, 1000) and (1200, 1200).
  const Case cases[] = {
      {"10,000 enemy, far", kNoMansLand, 2200, 1500, 10000.0f, 0.6f},
      {"5,000 enemy, far", kNoMansLand, 2200, 1500, 5000.0f, 0.3f},
      {"no enemy, 500 pixels away", kNoMansLand, 1200, 1700, 0.0f, 0.0f},
      {"no enemy, 200 pixels away", kNoMansLand, 1400, 1200, 0.0f, 0.4f * 0.5f},
      {"an own province", kMidA, 0, 0, 0.0f, 0.4f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.x) Centre(c.province, c.x, c.y);
    CLandUnit* enemy = c.enemyStrength > 0 ? Army(b_, c.province, {c.enemyStrength / each}) : nullptr;
    if (enemy) { ASSERT_EQ(enemy->GetStrength(), static_cast<int>(c.enemyStrength)); }
    EXPECT_NEAR(g->ThreatScore(GetProvince(c.province)), c.score, 1e-5f);
    if (enemy) enemy->troops[0] = 0;
  }
  EXPECT_GE(g->ThreatScore(GetProvince(kCapitalA)), 0.1f) << "an own province is always bid for";
}

TEST_F(AIGeneralTest, HomeAndInvasionChecks) {
  // A holds the whole west mass, so no province has foreign land beside it.
  for (int p : {kWestB, kStraitB}) GetProvince(p)->SetOwnerQuiet(a_);
  GetProvince(kCapitalA)->buildingLevels[kBuildingFortress] = 3;  // coastal: 6 - 4 = 2
  GetProvince(kMidA)->buildingLevels[kBuildingFortress] = 2;      // inland: 4
  GetProvince(kFortA)->buildingLevels[kBuildingFortress] = 0;
  BuildAreas();
  CAIGeneral* g = General(kCapitalA, false);
  g->ChooseHome();
  EXPECT_EQ(g->home, GetProvince(kMidA));

  // An area of twelve coastal provinces: invasions planned when more than a quarter are
  // foreign.
  for (int foreign : {3, 4}) {
    SCOPED_TRACE(foreign);
    CArea twelve(CArea::kLand);
    for (int p = 1; p <= 12; ++p) {
      CProvince* province = GetProvince(p);
      province->harbourValue = kBalticNorth;
      province->terrain = 0;
      province->SetOwnerQuiet(p <= foreign ? b_ : a_);
      twelve.provinces.Append(province);
    }
    CAIGeneral planner(a_, KingA());
    planner.SetParent(KingA());
    planner.area = &twelve;
    planner.SetPrototype(CAIMilitaryMinister::kInvasionSlot, new CAIInvasionPlan(KingA()));
    EXPECT_EQ(planner.InvasionCheck(), foreign == 4);
    EXPECT_EQ(planner.QueueLength() > 0, foreign == 4);
  }
}

TEST_F(AIGeneralTest, ConquestSearch) {
  // Only allies around: nothing is considered.
  {
    BuildAreas();
    SetAlliance(a_, b_);
    CAIGeneral* g = General(kCapitalA);
    EXPECT_FALSE(g->ConquestSearch(g->area));
    EXPECT_EQ(g->QueueLength(), 0);
    EXPECT_FALSE(g->PlanCampaigns());
    g->Stop();
    FreeAreas();
  }
  // A - B's 4 - D's 5, where 5 is D's capital: B's 4 already has its plan, so the walk goes
  // through it and takes D's capital area the moment it is reached.
  a_->relations->Get(b_->GetCountryId())->alliance = false;
  b_->relations->Get(a_->GetCountryId())->alliance = false;
  for (int p : {kWestD, kEastD}) Disown(p);
  GetProvince(kStraitB)->SetOwnerQuiet(d_);
  BuildAreas();
  ASSERT_EQ(d_->GetCapitalProvince(), GetProvince(kStraitB));
  ASSERT_NE(GetProvince(kWestB)->area, GetProvince(kStraitB)->area);
  // Started at peace (a General started at war plans at once).
  CAIGeneral* g = General(kCapitalA);
  AtWar(a_, b_);
  AtWar(a_, d_);
  auto* held = new CAIConquerPlan(KingA());
  held->SetParent(g);
  held->SetTarget(GetProvince(kWestB), nullptr);
  g->AdoptChild(held);
  EXPECT_TRUE(g->ConquestSearch(g->area));
  EXPECT_EQ(QueuedTargets(kPlanConquer), std::vector<int>({kStraitB}));
  // The marks are cleared again.
  for (int p : {kCapitalA, kWestB, kStraitB}) EXPECT_FALSE(GetProvince(p)->area->mark) << p;
  g->Stop();
}

TEST_F(AIGeneralTest, TheStartAndWarGeneralsForOverseasAreas) {
  BuildAreas();
  CAIKing* king = KingA();
  a_->coastShare = 0.5f;
  king->Start();
  ASSERT_EQ(king->Generals().Count(), 1);
  auto* general = dynamic_cast<CAIGeneral*>(king->Generals().First().Item());
  ASSERT_NE(general, nullptr);
  EXPECT_FALSE(general->IsWarGeneral());
  EXPECT_STREQ(general->GetClassName(), "General");
  ASSERT_NE(general->FindDefendPlan(), nullptr);
  EXPECT_EQ(general->FindDefendPlan()->GetTargetProvince(), general->area->provinces.First().Item());
  EXPECT_TRUE(general->FindDefendPlan()->IsActive());
  for (int slot = 0; slot < 4; ++slot) EXPECT_NE(general->prototypes[slot], nullptr) << slot;
  EXPECT_EQ(general->prototypes[0]->GetPlanType(), kPlanLandAttack);
  EXPECT_EQ(general->prototypes[1]->GetPlanType(), kPlanConquer);
  EXPECT_EQ(general->prototypes[2]->GetPlanType(), kPlanDefend);
  EXPECT_EQ(general->prototypes[3]->GetPlanType(), kPlanInvasion);

  // War with C: a war general for C's land across the strait, which plans invasions there.
  SetWar(a_, c_);
  a_->relations->UpdateAtWarFlag();
  GetCountryNotices().tellAgents(kAIWarDeclared, 1, 3);
  ASSERT_EQ(king->Generals().Count(), 2);
  auto* war = dynamic_cast<CAIGeneral*>(king->Generals().Last().Item());
  ASSERT_NE(war, nullptr);
  EXPECT_TRUE(war->IsWarGeneral());
  EXPECT_EQ(war->area, GetProvince(kStraitC)->area);
  EXPECT_STREQ(war->GetClassName(), "General");
  // Peace finishes it; the King lets it go.
  a_->EndWar(3);
  c_->EndWar(1);
  a_->relations->UpdateAtWarFlag();
  GetCountryNotices().tellAgents(kAIPeace, 1, 3);
  EXPECT_TRUE(war->IsFinished());
  EXPECT_EQ(king->Generals().Count(), 1);
  g_Scheduler.DispatchDue();
  EXPECT_FALSE(IsLiveAgent(war));
  king->Stop();
}

TEST_F(AIGeneralTest, AKingStartedDuringAWarTakesItUpAtOnce) {
  // As after loading a saved game: A is at war with B next door and with C across the
  // strait before its King starts, and no declaration will come.
  BuildAreas();
  a_->coastShare = 0.5f;
  AtWar(a_, b_);
  AtWar(a_, c_);
  CAIKing* king = KingA();
  king->Start();
  ASSERT_EQ(king->Generals().Count(), 2);
  auto* home = dynamic_cast<CAIGeneral*>(king->Generals().First().Item());
  auto* war = dynamic_cast<CAIGeneral*>(king->Generals().Last().Item());
  ASSERT_NE(home, nullptr);
  ASSERT_NE(war, nullptr);
  EXPECT_FALSE(home->IsWarGeneral());
  EXPECT_TRUE(war->IsWarGeneral());
  EXPECT_EQ(war->area, GetProvince(kStraitC)->area);
  // The General has its conquest of B's land queued, as a declaration would have made it.
  const CProvince* west = GetProvince(kWestB);
  bool conquest = false;
  for (int i = 0; i < home->QueueLength(); ++i) {
    const CAIPlan* plan = home->QueueEntry(i);
    conquest = conquest || (plan->GetPlanType() == kPlanConquer && plan->GetTargetProvince() == west);
  }
  EXPECT_TRUE(conquest);
  // The queue wake-up starts it.
  AdvanceDays(2);
  ASSERT_NE(home->FindPlanFor(west), nullptr);
  EXPECT_EQ(home->FindPlanFor(west)->GetPlanType(), kPlanConquer);
  EXPECT_TRUE(home->FindPlanFor(west)->IsActive());
  king->Stop();
}

TEST_F(AIGeneralTest, AKingStartedAtPeacePlansNoWar) {
  BuildAreas();
  a_->coastShare = 0.5f;
  CAIKing* king = KingA();
  king->Start();
  ASSERT_EQ(king->Generals().Count(), 1);
  EXPECT_EQ(king->Generals().First().Item()->QueueLength(), 0);
  king->Stop();
}

TEST_F(AIDefendTest, ThreatAndStrength) {
  CArea alone(CArea::kLand);
  CArea allied(CArea::kLand);
  CArea neutral(CArea::kLand);
  allied.provinces.Append(GetProvince(kStraitC));  // C's
  neutral.provinces.Append(GetProvince(kWestD));   // D's
  SetAlliance(a_, c_);
  // Combat value 1000 each.
  CLandUnit* ca = Army(c_, kInnerC, {1});
  const float each = ca->GetCombatValue();
  ca->troops[0] = 1000.0f / each;
  Army(d_, kEastD, {1000.0f / each});
  const float allies = CUnitList::SumCombatValue(c_->units);
  const float others = CUnitList::SumCombatValue(d_->units);
  ASSERT_NEAR(allies, 1000.0f, 5.0f);

  a_->lastMonthIncome = 100.0f;
  CAIDefendPlan plan(KingA());
  plan.budgetFactor = 1.0f;
  plan.SetTarget(GetProvince(kCapitalA), &alone);
  EXPECT_FLOAT_EQ(plan.threat, 0.0f);
  EXPECT_FLOAT_EQ(plan.defenceStrength, 5000.0f);
  EXPECT_FLOAT_EQ(plan.score, 20.0f);
  EXPECT_EQ(plan.TargetId(), kCapitalA);

  AddLink(&alone, &allied, 1);
  plan.ComputeThreat();
  EXPECT_FLOAT_EQ(plan.threat, -0.45f * allies * 0.1f);
  AddLink(&alone, &neutral, 1);
  plan.ComputeThreat();
  EXPECT_FLOAT_EQ(plan.threat, (-0.45f * allies + others) * 0.1f);

  // Budget 0.25 of a yearly income of 1.2 caps at 3000.
  a_->lastMonthIncome = 0.1f;
  plan.budgetFactor = 0.25f;
  plan.UpdateStrength();
  EXPECT_NEAR(plan.defenceStrength, 3000.0f, 0.01f);
  // Without a budget the strength is 0.
  plan.budgetFactor = 0.0f;
  plan.UpdateStrength();
  EXPECT_FLOAT_EQ(plan.defenceStrength, 0.0f);
  AddLink(&alone, &allied, -1);
  AddLink(&alone, &neutral, -1);

  // The King shares a quarter among the defend plans by their scores.
  BuildAreas();
  KingA()->Start();
  CAIDefendPlan* defence =
      static_cast<CAIDefendPlan*>(KingA()->Generals().First().Item()->FindDefendPlan());
  KingA()->SharePriorities();
  EXPECT_FLOAT_EQ(defence->budgetFactor, 0.25f);
  KingA()->Stop();
}

TEST_F(AIDefendTest, GarrisonsShareTheStrengthByScore) {
  CArea four(CArea::kLand);
  struct Spot {
    int province;
    int exposure;
  };
  // Scores 6, 8, 10 and 5.
  for (const Spot& spot : {Spot{kCapitalA, 12}, Spot{kMidA, 16}, Spot{kFortA, 20}, Spot{kWestB, 10}}) {
    GetProvince(spot.province)->threat = spot.exposure;
    GetProvince(spot.province)->buildingLevels[kBuildingFortress] = 0;
    four.provinces.Append(GetProvince(spot.province));
  }
  auto* defence = new CAIDefendPlan(KingA());
  defence->SetParent(KingA());
  defence->SetTarget(GetProvince(kCapitalA), &four);
  KingA()->AdoptChild(defence);
  defence->Start();
  defence->defenceStrength = 2400.0f;
  defence->RedistributeGarrisons();
  std::vector<std::pair<int, float>> shares;
  for (CAIGarrisonPlan* garrison : Garrisons(defence)) {
    shares.emplace_back(garrison->TargetId(), garrison->strengthShare);
    ASSERT_NE(garrison->needs[kResourceArmy], nullptr);
    EXPECT_FLOAT_EQ(garrison->needs[kResourceArmy]->amount, garrison->strengthShare);
  }
  EXPECT_EQ(shares, (std::vector<std::pair<int, float>>{{kCapitalA, 600.0f}, {kMidA, 800.0f}, {kFortA, 1000.0f}}));

  // Every province at 5 or less: one garrison in the target, with a share of its score
  // over its score + 1.
  for (CProvince* province : four.provinces) province->threat = 2;
  defence->RedistributeGarrisons();
  const std::vector<CAIGarrisonPlan*> one = Garrisons(defence);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0]->TargetId(), kCapitalA);
  EXPECT_FLOAT_EQ(one[0]->strengthShare, 2400.0f * 1.0f / 2.0f);
  // A war calls them off; the defend plan goes on.
  defence->CancelGarrisons();
  EXPECT_TRUE(Garrisons(defence).empty());
  EXPECT_TRUE(defence->IsActive());
  EXPECT_FALSE(defence->IsCancelled());
  defence->Cancel();
}

TEST_F(AIGarrisonTest, ScoresAndArmies) {
  struct Case {
    int exposure;
    int fortress;
    float score;
  };
  CAIGarrisonPlan probe(KingA());
  for (const Case& c : {Case{12, 4, 8.0f}, Case{6, 0, 3.0f}}) {
    GetProvince(kMidA)->threat = c.exposure;
    GetProvince(kMidA)->buildingLevels[kBuildingFortress] = c.fortress;
    probe.SetTarget(GetProvince(kMidA));
    EXPECT_FLOAT_EQ(probe.score, c.score);
  }

  KingA()->active = true;
  auto* garrison = new CAIGarrisonPlan(KingA());
  garrison->SetParent(KingA());
  garrison->SetTarget(GetProvince(kMidA));
  KingA()->AdoptChild(garrison);
  // A share of 0 still asks.
  garrison->StartWithShare(0.0f);
  ASSERT_NE(garrison->needs[kResourceArmy], nullptr);
  EXPECT_FLOAT_EQ(garrison->needs[kResourceArmy]->amount, 0.0f);
  // An army from a transport is taken where it stands, without a move order.
  auto* transport = new TestPlan(KingA(), kPlanTransport);
  transport->SetParent(garrison);
  garrison->AdoptChild(transport);
  CLandUnit* carried = Army(a_, kCapitalA, {100});
  carried->SetAgent(transport);
  EXPECT_TRUE(garrison->OfferArmy(carried));
  EXPECT_EQ(carried->agent, garrison);
  EXPECT_TRUE(carried->path.IsEmpty());
  // Any other army walks there.
  CLandUnit* walker = Army(a_, kCapitalA, {50});
  EXPECT_TRUE(garrison->OfferArmy(walker));
  EXPECT_EQ(walker->GetDestination(), kMidA);
  // A cancelled transport is removed; the garrison goes on.
  transport->Start();
  transport->Cancel();
  EXPECT_TRUE(garrison->IsActive());
  EXPECT_TRUE(garrison->children.IsEmpty());
  // At war the next wake-up calls it off.
  AtWar(a_, b_);
  garrison->WakeUp(0);
  EXPECT_TRUE(garrison->IsCancelled());
}

TEST_F(AIDefendTest, TenYearsOfPeaceAndWarKeepTheDefendPlan) {
  BuildAreas();
  a_->lastMonthIncome = 50.0f;
  a_->treasury = 500.0f;
  Army(a_, kCapitalA, {800});
  Army(a_, kFortA, {500});
  CAIKing* king = KingA();
  king->Start();
  auto* general = dynamic_cast<CAIGeneral*>(king->Generals().First().Item());
  ASSERT_NE(general, nullptr);
  const CAIPlan* defence = general->FindDefendPlan();
  ASSERT_NE(defence, nullptr);
  int garrisonsSeen = 0;
  for (int year = 0; year < 10; ++year) {
    // A short war each year with D across the sea (A has no ships to get there): the General
    // calls its garrisons off; peace sets them up again.
    AdvanceDays(300);
    ASSERT_EQ(general->FindDefendPlan(), defence) << "year " << year;
    garrisonsSeen += static_cast<int>(Garrisons(general->FindDefendPlan()).size());
    AtWar(a_, d_);
    GetCountryNotices().tellAgents(kAIWarDeclared, 1, 4);
    EXPECT_TRUE(Garrisons(general->FindDefendPlan()).empty());
    AdvanceDays(30);
    a_->EndWar(4);
    d_->EndWar(1);
    a_->relations->UpdateAtWarFlag();
    d_->relations->UpdateAtWarFlag();
    GetCountryNotices().tellAgents(kAIPeace, 1, 4);
    AdvanceDays(30);
    ASSERT_EQ(general->FindDefendPlan(), defence) << "year " << year;
    EXPECT_TRUE(defence->IsActive());
  }
  EXPECT_GT(garrisonsSeen, 0);
  // Every open need names a live plan of the King's tree.
  for (int kind = 0; kind < kResourceKinds; ++kind) {
    for (const CAINeed* need : king->NeedQueue(kind)) {
      if (need->requester) { EXPECT_TRUE(IsLiveAgent(need->requester)) << kind; }
    }
  }
  king->Stop();
}

}  // namespace
