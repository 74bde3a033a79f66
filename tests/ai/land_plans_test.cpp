// The combat plan base and the land combat plans: their scores, the strength they ask for,
// when they engage, follow and finish, and whole attacks, conquests and sieges fought by the
// real unit server and combat manager on the fixture world.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ai/agents/needs.h"
#include "ai/ministers/military_minister.h"
#include "ai/plans/land_plans.h"
#include "core/event_types.h"
#include "platform/random.h"
#include "tests/ai/ai_real_world.h"
#include "world/combat/combat.h"

namespace {

using namespace ai_test;

// A minister that plans nothing itself and records the reports of its plans.
class ReportingMinister : public CAIMilitaryMinister {
 public:
  ReportingMinister(CCountry* owner, CAIKing* king, std::vector<std::string>* log)
      : CAIMilitaryMinister(owner, king), log_(log) {}
  float ThreatScore(CProvince*) override { return 0.0f; }
  bool PlanAttacks() override { return false; }
  bool TryAttack(CProvince*) override { return false; }
  bool PlanCampaigns() override { return false; }
  bool TryCampaign(CProvince*) override { return false; }
  void OnPeaceMade() override {}
  void OnWarStarted() override {}
  void ChooseHome() override {}
  void StartInArea(CArea* target) override { StartMinister(target); }
  void OnPlanFinished(int type, CProvince* target) override { Note("finished", type, target); }
  void OnPlanCancelled(int type, CProvince* target) override { Note("cancelled", type, target); }

 private:
  void Note(const char* what, int type, CProvince* target) {
    log_->push_back(std::string(what) + " " + std::to_string(type) + " " +
                    std::to_string(target ? target->Number() : 0));
  }
  std::vector<std::string>* log_;
};

// A child plan standing in for a transport.
class StandInTransport : public CAIPlan {
 public:
  explicit StandInTransport(CAIKing* king) : CAIPlan(king) {}
  int GetPlanType() const override { return kPlanTransport; }
};

class LandPlanFixture : public AIRealWorldTest {
 protected:
  void SetUp() override {
    AIRealWorldTest::SetUp();
    minister_ = std::make_unique<ReportingMinister>(a_, KingA(), &log_);
    minister_->SetParent(KingA());
    minister_->Start();
  }
  void TearDown() override {
    owned_.clear();
    minister_.reset();
    AIRealWorldTest::TearDown();
  }

  template <class Plan>
  Plan* Unstarted(int target) {
    auto* plan = new Plan(KingA());
    plan->SetParent(minister_.get());
    plan->SetTarget(GetProvince(target), nullptr);
    owned_.emplace_back(plan);
    return plan;
  }
  // A plan started under the minister.
  template <class Plan>
  Plan* Started(int target) {
    auto* plan = new Plan(KingA());
    plan->SetParent(minister_.get());
    plan->SetTarget(GetProvince(target), nullptr);
    minister_->AdoptChild(plan);
    plan->Start();
    return plan;
  }
  void AtWar(CCountry* x, CCountry* y) {
    SetWar(x, y);
    x->relations->UpdateAtWarFlag();
    y->relations->UpdateAtWarFlag();
  }
  // The King is running, without the agents its start makes.
  void KingRuns() { KingA()->active = true; }
  bool Logged(const std::string& line) const {
    return std::count(log_.begin(), log_.end(), line) > 0;
  }
  int Count(const std::string& line) const {
    return static_cast<int>(std::count(log_.begin(), log_.end(), line));
  }
  float ArmyNeed(CAIPlan* plan) const {
    return plan->needs[kResourceArmy] ? plan->needs[kResourceArmy]->amount : 0.0f;
  }

  std::vector<std::string> log_;
  std::unique_ptr<ReportingMinister> minister_;
  std::vector<std::unique_ptr<CAIPlan>> owned_;
};

using AICombatTest = LandPlanFixture;
using AILandPlansTest = LandPlanFixture;

TEST_F(AICombatTest, TargetScores) {
  AtWar(a_, b_);
  AtWar(a_, d_);
  // A strong enemy host in D's 8 and a small band of B's in 4.
  Army(d_, kWestD, {0, 3000});
  Army(b_, kWestB, {50});
  struct Case {
    const char* what;
    int plan;  // 0 land attack, 1 conquest, 2 invasion
    int target;
    float score;
  };
  const Case cases[] = {
      {"an attack on enemies", 0, kWestB, 20.0f + 2.5f * 6.0f},
      {"an attack where no enemy stands", 0, kInnerC, -1.0f},
      {"an attack on a sea province", 0, kStrait, -1.0f},
      {"an attack on an own province without enemies", 0, kMidA, -1.0f},
      // (6 - 0) x 5 x 2 + 30, less 3000 swords of attack and defence: far below, so 1.1.
      {"a conquest against a host", 1, kWestD, 16.1f},
      {"a conquest of a country at peace", 1, kInnerC, -1.0f},
      {"a conquest of no man's land", 1, kNoMansLand, -1.0f},
      {"an invasion of a harbour province", 2, kCapitalA, 75.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CAIProvincePlan* plan = c.plan == 0   ? static_cast<CAIProvincePlan*>(Unstarted<CAILandAttackPlan>(c.target))
                            : c.plan == 1 ? static_cast<CAIProvincePlan*>(Unstarted<CAIConquerPlan>(c.target))
                                          : static_cast<CAIProvincePlan*>(Unstarted<CAIInvasionPlan>(c.target));
    EXPECT_NEAR(plan->score, c.score, 1e-4f);
    EXPECT_EQ(plan->TargetId(), c.target);
  }
  // An attack on a province of another area than the one asked for.
  BuildAreas();
  CAILandAttackPlan* outside = Unstarted<CAILandAttackPlan>(kCapitalA);
  outside->SetTarget(GetProvince(kWestB), GetProvince(kCapitalA)->area);
  EXPECT_FLOAT_EQ(outside->score, -1.0f);
  // An invasion aimed at an inland province keeps its old target.
  CAIInvasionPlan* invasion = Unstarted<CAIInvasionPlan>(kCapitalA);
  invasion->SetTarget(GetProvince(kWestB), nullptr);
  EXPECT_FLOAT_EQ(invasion->score, -1.0f);
  EXPECT_EQ(invasion->TargetId(), kCapitalA);
  // Clones are fresh plans of the same class.
  std::unique_ptr<CAIProvincePlan> clone(invasion->Clone(KingA()));
  EXPECT_EQ(clone->GetPlanType(), kPlanInvasion);
  EXPECT_EQ(clone->TargetId(), 0);
  EXPECT_FALSE(clone->IsActive());
  EXPECT_STREQ(clone->GetClassName(), "_CAI_PLAN_INVASION_");
}

TEST_F(AICombatTest, RequiredStrength) {
  AtWar(a_, b_);
  AtWar(a_, d_);
  CProvince* west = GetProvince(kWestD);
  ASSERT_EQ(west->terrain, 2);
  west->buildingLevels[kBuildingFortress] = 2;
  Army(d_, kWestD, {10});
  CAIConquerPlan* conquest = Unstarted<CAIConquerPlan>(kWestD);
  // A weak enemy: both sums are raised to 7530 x 2 + 5000 and the hills add a tenth.
  EXPECT_FLOAT_EQ(conquest->UpdateRequiredStrength(), 1.1f * 2.0f * 20060.0f);
  EXPECT_FLOAT_EQ(conquest->requiredStrength, 1.1f * 2.0f * 20060.0f);
  // Without an owner nothing is needed and nothing stored.
  Disown(kWestD);
  EXPECT_FLOAT_EQ(conquest->UpdateRequiredStrength(), 0.0f);
  EXPECT_FLOAT_EQ(conquest->requiredStrength, 1.1f * 2.0f * 20060.0f);

  // The land attack: one and a half times the enemy, three quarters of its neighbours, 50
  // a fortress level and 20.
  CLandUnit* band = Army(b_, kWestB, {50});
  CLandUnit* near = Army(b_, kStraitB, {40});
  GetProvince(kWestB)->buildingLevels[kBuildingFortress] = 1;
  CAILandAttackPlan* attack = Unstarted<CAILandAttackPlan>(kWestB);
  const float here = band->GetAttackValue() + band->GetDefenceValue();
  const float around = near->GetAttackValue() + near->GetDefenceValue();
  EXPECT_FLOAT_EQ(attack->UpdateRequiredStrength(), 1.5f * (here + 0.75f * around + 50.0f + 20.0f));
  EXPECT_FLOAT_EQ(attack->EnemyStrength(), here);
}

TEST_F(AICombatTest, AnEngagedAttackFollowsAnEnemyThatLeftInAboutFourOfTen) {
  AtWar(a_, b_);
  CLandUnit* enemy = Army(b_, kWestB, {50});
  int followed = 0;
  int finished = 0;
  for (int seed = 1; seed <= 100; ++seed) {
    platform::GameSrand(static_cast<std::uint32_t>(seed));
    auto* plan = Started<CAILandAttackPlan>(kWestB);
    plan->engaged = true;
    // The enemy leaves 4 for B's 5 (a land province of an enemy).
    enemy->previousProvince = kWestB;
    enemy->location = kStraitB;
    GetProvince(kWestB)->units.Remove(enemy);
    GetProvince(kStraitB)->units.Append(enemy);
    ASSERT_TRUE(plan->IsDone());
    log_.clear();
    plan->OnArmyArrived(enemy);
    if (plan->IsFinished()) {
      ++finished;
      EXPECT_TRUE(Logged("finished 2 4"));
    } else {
      ++followed;
      EXPECT_EQ(plan->TargetId(), kStraitB);
      EXPECT_TRUE(plan->IsActive());
      plan->Cancel();
    }
    // Back for the next case.
    GetProvince(kStraitB)->units.Remove(enemy);
    GetProvince(kWestB)->units.Append(enemy);
    enemy->location = kWestB;
    g_Scheduler.Clear();
    FreeDyingAgents();
  }
  EXPECT_EQ(followed + finished, 100);
  EXPECT_GE(followed, 28);
  EXPECT_LE(followed, 52);

  // Into a sea province (aboard) or a neutral's land it finishes.
  for (int into : {0, kInnerC}) {
    auto* plan = Started<CAILandAttackPlan>(kWestB);
    plan->engaged = true;
    GetProvince(kWestB)->units.Remove(enemy);
    enemy->previousProvince = kWestB;
    enemy->location = into;
    if (into) GetProvince(into)->units.Append(enemy);
    plan->OnArmyArrived(enemy);
    EXPECT_TRUE(plan->IsFinished()) << into;
    if (into) GetProvince(into)->units.Remove(enemy);
    GetProvince(kWestB)->units.Append(enemy);
    enemy->location = kWestB;
  }
}

TEST_F(AICombatTest, ReinforcementsFollowTheRequiredStrength) {
  AtWar(a_, b_);
  CLandUnit* band = Army(b_, kWestB, {50});
  auto* plan = Started<CAILandAttackPlan>(kWestB);
  ASSERT_NE(plan->needs[kResourceArmy], nullptr);
  EXPECT_FLOAT_EQ(ArmyNeed(plan), plan->requiredStrength);
  // The need is the required strength, not less what the plan has.
  CLandUnit* own = Army(a_, kMidA, {10});
  plan->TakeUnit(own);
  plan->UpdateRequiredStrength();
  plan->UpdateReinforcements();
  EXPECT_FLOAT_EQ(ArmyNeed(plan), plan->requiredStrength);
  // Required 1 or less withdraws the request; more asks again.
  plan->requiredStrength = 1.0f;
  CAINeed* old = plan->needs[kResourceArmy];
  plan->UpdateReinforcements();
  EXPECT_EQ(plan->needs[kResourceArmy], nullptr);
  EXPECT_EQ(old->requester, nullptr);
  plan->requiredStrength = 300.0f;
  plan->UpdateReinforcements();
  EXPECT_FLOAT_EQ(ArmyNeed(plan), 300.0f);
  // The subscriptions: peace, combat results and arrivals at the front; Stop ends them.
  EXPECT_EQ(CountAISubscriptions(plan), 3);
  EXPECT_EQ(g_AINotificationLists[kAIArmyArrived].First().Item(), plan);
  (void)band;
  plan->Cancel();
  EXPECT_EQ(CountAISubscriptions(plan), 0);
  EXPECT_TRUE(Logged("cancelled 2 4"));
}

TEST_F(AICombatTest, EngagingHandsBackArmiesThatCannotGo) {
  AtWar(a_, b_);
  KingRuns();
  Army(b_, kWestB, {50});
  auto* plan = Started<CAILandAttackPlan>(kWestB);
  CLandUnit* walker = Army(a_, kMidA, {300});
  CLandUnit* islander = Army(a_, kStraitC, {300});  // across the strait: no land path
  plan->TakeUnit(islander);
  plan->TakeUnit(walker);
  ASSERT_EQ(plan->armies.Count(), 2);
  ASSERT_TRUE(plan->CanAttack());
  plan->Engage();
  EXPECT_TRUE(plan->engaged);
  EXPECT_FALSE(plan->CanAttack()) << "once engaged";
  EXPECT_EQ(Ids(plan->armies), std::vector<int>({walker->Id().number}));
  EXPECT_EQ(walker->GetDestination(), kWestB);
  EXPECT_EQ(islander->agent, KingA());
}

TEST_F(AILandPlansTest, ALandAttackGathersEngagesFightsAndFinishes) {
  AtWar(a_, b_);
  KingRuns();
  CLandUnit* host = Army(a_, kCapitalA, {400, 40});
  KingA()->OfferArmy(host);
  CLandUnit* band = Army(b_, kWestB, {60});
  const CObjectId bandId = band->Id();
  auto* plan = Started<CAILandAttackPlan>(kWestB);
  const CObjectId planId = plan->Id();
  ASSERT_GT(ArmyNeed(plan), 1.0f);

  // The King's next pass hands the host over; it walks to 2, one province short of 4.
  AdvanceDays(1);
  ASSERT_EQ(host->agent, plan);
  EXPECT_EQ(host->GetDestination(), kMidA);
  bool gathered = false;
  bool engaged = false;
  const bool ended = AdvanceDays(120, [&] {
    if (!IsLiveAgent(plan) || plan->IsFinished()) return true;
    // Until it engages the host goes no further than 2.
    if (!plan->engaged) gathered = gathered || host->GetDestination() == kMidA;
    EXPECT_TRUE(plan->engaged || host->GetDestination() == kMidA);
    engaged = engaged || plan->engaged;
    return false;
  });
  ASSERT_TRUE(ended) << "the attack never finished";
  EXPECT_TRUE(gathered);
  EXPECT_TRUE(engaged);
  const CUnit* beaten = FindUnit(bandId);
  EXPECT_TRUE(!beaten || beaten->location != kWestB || beaten->retreat) << "the band is beaten";
  EXPECT_FALSE(GetProvince(kWestB)->HasUnitsAtWarWith(a_->GetCountryId()));
  EXPECT_EQ(Count("finished 2 4"), 1);
  // The finished plan is killed; its host went back to the King.
  AdvanceDays(1);
  EXPECT_FALSE(IsLiveAgent(FindReceiver(planId) ? plan : nullptr));
  if (CUnit* survivor = FindUnit(host->Id())) {
    EXPECT_EQ(survivor->agent, KingA());
  }
}

TEST_F(AILandPlansTest, AConquestTakesAnUnfortifiedProvinceWithoutABattle) {
  AtWar(a_, b_);
  KingRuns();
  CLandUnit* host = Army(a_, kCapitalA, {2000, 300});
  KingA()->OfferArmy(host);
  auto* plan = Started<CAIConquerPlan>(kWestB);
  ASSERT_FLOAT_EQ(plan->requiredStrength, 10000.0f);
  bool fought = false;
  const bool ended = AdvanceDays(150, [&] {
    fought = fought || GetProvince(kWestB)->HasCombat();
    return !IsLiveAgent(plan) || plan->IsFinished();
  });
  ASSERT_TRUE(ended) << "the conquest never finished";
  EXPECT_FALSE(fought);
  EXPECT_EQ(GetProvince(kWestB)->owner, a_);
  EXPECT_EQ(Count("finished 11 4"), 1);
}

TEST_F(AILandPlansTest, AConquestOfAFortifiedProvinceLaysSiegeAndTakesIt) {
  AtWar(a_, b_);
  KingRuns();
  GetProvince(kWestB)->buildingLevels[kBuildingFortress] = 1;
  CLandUnit* host = Army(a_, kCapitalA, {2000, 300});
  KingA()->OfferArmy(host);
  auto* plan = Started<CAIConquerPlan>(kWestB);
  bool besieged = false;
  const bool ended = AdvanceDays(720, [&] {
    if (const Combat* siege = GetProvince(kWestB)->siege) besieged = besieged || siege->IsSiege();
    return !IsLiveAgent(plan) || plan->IsFinished();
  });
  ASSERT_TRUE(ended) << "the conquest never finished";
  EXPECT_TRUE(besieged);
  EXPECT_EQ(GetProvince(kWestB)->owner, a_);
  EXPECT_EQ(Count("finished 11 4"), 1);
}

TEST_F(AILandPlansTest, AnInvasionCancelsOnceForItsTransport) {
  AtWar(a_, c_);
  // The transport cancels itself: the invasion follows, and the minister hears once.
  auto* invasion = Started<CAIInvasionPlan>(kCapitalA);
  GetProvince(kStraitC)->harbourValue = kStrait;
  invasion->SetTarget(GetProvince(kStraitC), nullptr);
  auto* transport = new StandInTransport(KingA());
  transport->SetParent(invasion);
  invasion->AdoptChild(transport);
  transport->Start();
  transport->Cancel();
  EXPECT_TRUE(invasion->IsCancelled());
  EXPECT_EQ(log_, std::vector<std::string>({"cancelled 16 6"}));
  g_Scheduler.DispatchDue();

  // The minister cancels an invasion whose transport runs: one report, one KILL each.
  log_.clear();
  auto* second = Started<CAIInvasionPlan>(kStraitC);
  auto* running = new StandInTransport(KingA());
  running->SetParent(second);
  second->AdoptChild(running);
  running->Start();
  second->Cancel();
  EXPECT_EQ(log_, std::vector<std::string>({"cancelled 16 6"}));
  int kills = 0;
  g_Scheduler.ForEach([&](CKVEvent* event) {
    kills += event->GetType() == _CKVEVT_KILL_ && event->GetReceiver() == second->Id();
  });
  EXPECT_EQ(kills, 1);
  EXPECT_TRUE(running->IsDying());
  g_Scheduler.DispatchDue();
  EXPECT_FALSE(IsLiveAgent(second));
}

TEST_F(AILandPlansTest, AnInvasionCarriesItsArmyOverseasAndTakesTheProvince) {
  AtWar(a_, c_);
  KingRuns();
  // C's 6 has a harbour on the strait; A's host stands in 3 across it, a kravell and korrs
  // wait in the northern Baltic.
  GetProvince(kStraitC)->harbourValue = kStrait;
  CLandUnit* host = Army(a_, kFortA, {1500, 0, 100});
  KingA()->OfferArmy(host);
  KingA()->OfferFleet(Fleet(a_, kBalticNorth, {0, 6, 1}));
  auto* invasion = Started<CAIInvasionPlan>(kStraitC);
  ASSERT_FLOAT_EQ(invasion->score, 75.0f);
  bool carried = false;
  const bool ended = AdvanceDays(240, [&] {
    carried = carried || host->location == 0;
    return !log_.empty();
  });
  ASSERT_TRUE(ended) << "the invasion never ended";
  EXPECT_TRUE(carried) << "the host went by sea";
  EXPECT_EQ(log_, std::vector<std::string>({"finished 16 6"}));
  EXPECT_EQ(GetProvince(kStraitC)->owner, a_);
}

}  // namespace
