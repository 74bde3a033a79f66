// The King's needs: money, provinces, armies and fleets served by priority, take-back from
// holders of lower priority, the candidate order of the unit needs, and the money bound.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "ai/agents/needs.h"
#include "ai/ai_country.h"
#include "ai/plans/build_plans.h"
#include "tests/ai/ai_world.h"

namespace {

using namespace ai_test;

// A plan of a set score that holds money and commands units, and logs what it is given.
class Requester : public CAIPlan {
 public:
  Requester(CAIKing* king, float setScore, std::vector<std::string>* log, std::string name)
      : CAIPlan(king), log_(log), name_(std::move(name)) {
    score = setScore;
  }
  int GetPlanType() const override { return kPlanConquer; }
  bool IsProvincePlan() const override { return provincePlan; }
  float GetMoney() const override { return money; }
  void AddMoney(float amount) override {
    money += amount;
    Note("money " + std::to_string(static_cast<int>(amount)));
    if (onMoney) onMoney();
  }
  void SubtractMoney(float amount) override { money -= amount; }
  CUnitList* GetArmies() override { return &armies; }
  CUnitList* GetFleets() override { return &fleets; }
  bool OfferArmy(CUnit* army) override {
    Note("army " + std::to_string(army->Id().number));
    if (!accept) return false;
    TakeUnit(army);
    return true;
  }
  bool OfferFleet(CUnit* fleet) override {
    Note("fleet " + std::to_string(fleet->Id().number));
    TakeUnit(fleet);
    return true;
  }
  void OnArmyLost(CUnit* army) override { armies.Remove(army); }
  void OnFleetLost(CUnit* fleet) override { fleets.Remove(fleet); }
  void OnProvinceReceived(CProvince* province) override {
    Note("province " + std::to_string(province->Number()));
  }
  void Note(const std::string& text) {
    if (log_) log_->push_back(name_ + ": " + text);
  }
  ~Requester() override {
    if (registry) registry->erase(this);
  }

  std::set<Requester*>* registry = nullptr;
  float money = 0.0f;
  bool accept = true;
  bool provincePlan = false;
  CUnitList armies;
  CUnitList fleets;
  std::function<void()> onMoney;

 private:
  std::vector<std::string>* log_;
  std::string name_;
};

class AIKingNeedsTest : public AIWorldTest {
 protected:
  void SetUp() override {
    AIWorldTest::SetUp();
    king_ = KingA();
    king_->active = true;
  }
  void TearDown() override {
    // The plans still alive (each leaves the set when it is deleted).
    while (!plans_.empty()) delete *plans_.begin();
    AIWorldTest::TearDown();
  }
  Requester* Plan(float score, const std::string& name) {
    auto* plan = new Requester(king_, score, &log_, name);
    plan->AssignNewId();
    plan->Start();
    plan->registry = &plans_;
    plans_.insert(plan);
    return plan;
  }
  // The treasury and the King's money.
  void Fund(float amount) {
    a_->treasury = amount;
    king_->AddMoney(amount);
  }
  static int Count(const CList<CAINeed*>& queue) { return queue.Count(); }

  CAIKing* king_ = nullptr;
  std::vector<std::string> log_;
  std::set<Requester*> plans_;
};

TEST_F(AIKingNeedsTest, MoneyGoesToTheHigherPriorityFirst) {
  Fund(60.0f);
  Requester* low = Plan(3.0f, "low");
  Requester* high = Plan(5.0f, "high");
  king_->RequestMoney(low, 50.0f);
  king_->RequestMoney(high, 30.0f);
  EXPECT_TRUE(king_->IsPending(kResourceMoney));
  EXPECT_EQ(Queued(_CKVEVT_TICK_RESOURCE_).size(), 1u);
  NextDay();
  EXPECT_EQ(log_, std::vector<std::string>({"high: money 30", "low: money 30"}));
  EXPECT_FLOAT_EQ(king_->GetMoney(), 0.0f);
  EXPECT_FLOAT_EQ(king_->HeldByPlans(), 60.0f);
  // The served need is gone; the other waits for 20 more.
  EXPECT_EQ(high->needs[kResourceMoney], nullptr);
  ASSERT_NE(low->needs[kResourceMoney], nullptr);
  EXPECT_FLOAT_EQ(low->needs[kResourceMoney]->amount, 20.0f);
  // Holders by score, lowest first.
  EXPECT_EQ(country_test::Items(king_->HolderList(kResourceMoney)),
            std::vector<CAIPlan*>({low, high}));
}

TEST_F(AIKingNeedsTest, MoneyIsTakenBackOnlyFromClearlyLowerPriorities) {
  struct Case {
    float holderScore;
    bool taken;
  };
  for (const Case& c : {Case{3.8f, true}, Case{3.95f, false}}) {
    Fund(20.0f);
    Requester* holder = Plan(c.holderScore, "holder");
    king_->GiveMoney(holder, 20.0f);
    EXPECT_FLOAT_EQ(king_->GetMoney(), 0.0f);
    Requester* asking = Plan(4.0f, "asking");
    king_->RequestMoney(asking, 20.0f);
    NextDay();
    EXPECT_FLOAT_EQ(asking->money, c.taken ? 20.0f : 0.0f) << c.holderScore;
    EXPECT_FLOAT_EQ(holder->money, c.taken ? 0.0f : 20.0f) << c.holderScore;
    // A plan that had money taken asks for it again at once.
    EXPECT_EQ(holder->needs[kResourceMoney] != nullptr, c.taken) << c.holderScore;
    holder->Kill();
    asking->Kill();
    g_Scheduler.DispatchDue();
    EXPECT_TRUE(king_->HolderList(kResourceMoney).IsEmpty());
    EXPECT_TRUE(king_->NeedQueue(kResourceMoney).IsEmpty() ||
                king_->NeedQueue(kResourceMoney).First().Item()->requester == nullptr);
    NextDay();
    log_.clear();
  }
}

TEST_F(AIKingNeedsTest, NoMoneyEventWhileShortAndNobodyHolds) {
  Fund(10.0f);
  Requester* plan = Plan(2.0f, "p");
  king_->RequestMoney(plan, 50.0f);
  EXPECT_TRUE(Queued(_CKVEVT_TICK_RESOURCE_).empty());
  // More money wakes the queue.
  a_->treasury = 60.0f;
  king_->AddMoney(50.0f);
  EXPECT_EQ(Queued(_CKVEVT_TICK_RESOURCE_).size(), 1u);
  NextDay();
  EXPECT_FLOAT_EQ(plan->money, 50.0f);
}

TEST_F(AIKingNeedsTest, ProvinceRequestsCountUntilOneHandOver) {
  for (int p : {kCapitalA, kMidA}) {
    king_->GetProvinces()->Append(GetProvince(p));
    GetProvince(p)->planningAgent = king_;
  }
  Requester* plan = Plan(2.0f, "p");
  king_->RequestProvince(plan, GetProvince(kFortA));
  king_->RequestProvince(plan, GetProvince(kFortA));
  ASSERT_NE(plan->needs[kResourceProvince], nullptr);
  EXPECT_FLOAT_EQ(plan->needs[kResourceProvince]->amount, 3.0f);
  NextDay();
  // The nearer of A's two provinces goes to the plan; the need is served and gone.
  EXPECT_EQ(log_, std::vector<std::string>({"p: province 2"}));
  EXPECT_EQ(GetProvince(kMidA)->planningAgent, plan);
  EXPECT_EQ(plan->needs[kResourceProvince], nullptr);
  EXPECT_TRUE(king_->NeedQueue(kResourceProvince).IsEmpty());
}

TEST_F(AIKingNeedsTest, UnitNeedsAreMetAndCleared) {
  BuildAreas();
  CLandUnit* army = Army(a_, kMidA, {100});
  const float value = army->GetCombatValue();
  Requester* plan = Plan(2.0f, "p");
  king_->RequestArmy(plan, value - 20.0f, 1.0f, 1.0f, GetProvince(kCapitalA));
  NextDay();
  EXPECT_EQ(army->agent, plan);
  EXPECT_EQ(plan->needs[kResourceArmy], nullptr);  // satisfied and removed
  EXPECT_TRUE(plan->children.IsEmpty());           // no build plan

  // A fleet need for capacity 12 met by 2 ledungs and a korr (7) keeps 5 wanted.
  CNavalUnit* fleet = Fleet(a_, kBalticNorth, {2, 1});
  Requester* navy = Plan(2.0f, "navy");
  king_->RequestFleet(navy, 1.0f, 12, GetProvince(kBalticNorth));
  NextDay();
  EXPECT_EQ(fleet->agent, navy);
  auto* need = static_cast<CAIFleetNeed*>(navy->needs[kResourceFleet]);
  ASSERT_NE(need, nullptr);
  EXPECT_EQ(need->capacity, 5);
  EXPECT_FLOAT_EQ(need->amount, 0.0f);
  EXPECT_FALSE(need->IsSatisfied());
}

TEST_F(AIKingNeedsTest, ArmyCandidatesByDistanceWithTheExchangeOrder) {
  BuildAreas();
  // A province plan of low score commands one of the armies: it may be taken from.
  Requester* minor = Plan(0.5f, "minor");
  minor->provincePlan = true;
  // Against the capital (1000, 1000): 3 is 80000 away, 2 is 40000; 4 (B's, its area linked
  // to A's) 160000 + 250000; 7 (C's, not linked) 400000 + 1000000.
  CLandUnit* u1 = Army(a_, kFortA, {10});
  CLandUnit* u2 = Army(a_, kMidA, {10});
  u2->SetAgent(minor);  // + 10000
  CLandUnit* u3 = Army(a_, kFortA, {10});
  CLandUnit* u4 = Army(a_, kMidA, {10});
  CLandUnit* u5 = Army(a_, kWestB, {10});
  CLandUnit* u6 = Army(a_, kInnerC, {10});
  // Not candidates: retreating, or commanded by the requester's own kind of plan that is
  // no province plan.
  CLandUnit* retreating = Army(a_, kMidA, {10});
  retreating->SetRetreatFlag();
  Requester* other = Plan(1.0f, "other");
  CLandUnit* held = Army(a_, kMidA, {10});
  held->SetAgent(other);

  Requester* plan = Plan(3.0f, "p");
  plan->accept = false;
  king_->RequestArmy(plan, 1000.0f, 1.0f, 1.0f, GetProvince(kCapitalA));
  NextDay();
  auto name = [](const CUnit* u) { return "p: army " + std::to_string(u->Id().number); };
  // Distances 80000, 50000, 80000, 40000, 410000, 1400000 in list order; the exchange sort
  // puts u3 before u1 although both are 80000 away.
  EXPECT_EQ(log_, std::vector<std::string>({name(u4), name(u2), name(u3), name(u1), name(u5),
                                            name(u6)}));
  // Nobody was taken: one build plan for the rest.
  ASSERT_EQ(plan->children.Count(), 1);
  auto* build = dynamic_cast<CAIBuildArmyPlan*>(plan->children.First().Item());
  ASSERT_NE(build, nullptr);
  EXPECT_TRUE(build->active);
  EXPECT_EQ(build->target, GetProvince(kCapitalA));
  // It asks the King for a province to raise its troops in.
  EXPECT_NE(build->needs[kResourceProvince], nullptr);
  // Served again, the same record makes no second one.
  log_.clear();
  king_->PostNeedEvent(kResourceArmy);
  NextDay();
  EXPECT_EQ(log_.size(), 6u);
  EXPECT_EQ(plan->children.Count(), 1);
  retreating->ClearRetreatFlag();
}

TEST_F(AIKingNeedsTest, KillDuringAHolderWalkAndReRequestDuringAQueueWalk) {
  Fund(20.0f);
  Requester* first = Plan(3.0f, "first");
  Requester* second = Plan(3.2f, "second");
  king_->GiveMoney(first, 10.0f);
  king_->GiveMoney(second, 10.0f);
  Requester* asking = Plan(4.0f, "asking");
  // Receiving its first share, the asking plan has the second holder killed: its entry is
  // blanked in the walk and unlinked after it.
  asking->onMoney = [&] {
    asking->onMoney = nullptr;
    second->Kill();
  };
  king_->RequestMoney(asking, 20.0f);
  NextDay();
  // The first's 10 were taken; the second's came back to the King, which serves them the
  // next day.
  EXPECT_FLOAT_EQ(asking->money, 10.0f);
  EXPECT_FLOAT_EQ(king_->GetMoney(), 10.0f);
  EXPECT_EQ(country_test::Items(king_->HolderList(kResourceMoney)),
            std::vector<CAIPlan*>({first, asking}));
  // The first plan asks again for what was taken.
  ASSERT_NE(first->needs[kResourceMoney], nullptr);
  EXPECT_FLOAT_EQ(first->needs[kResourceMoney]->amount, 10.0f);
  EXPECT_LE(king_->GetMoney(), a_->treasury - king_->HeldByPlans() + 0.0001f);
  g_Scheduler.DispatchDue();
  NextDay();
  EXPECT_FLOAT_EQ(asking->money, 20.0f);
  EXPECT_FLOAT_EQ(king_->GetMoney(), 0.0f);
}

TEST_F(AIKingNeedsTest, MoneyNeverExceedsTheTreasuryLessHoldings) {
  std::mt19937 random(5150);
  Fund(100.0f);
  std::vector<Requester*> live;
  for (int step = 0; step < 3000; ++step) {
    const unsigned what = random() % 6;
    if (what == 0) {
      a_->AddToTreasury(static_cast<float>(random() % 200) - 90.0f, true);
    } else if (what == 1 || live.empty()) {
      live.push_back(Plan(static_cast<float>(random() % 50) / 10.0f, "r"));
      king_->RequestMoney(live.back(), static_cast<float>(random() % 80));
    } else if (what == 2) {
      Requester* plan = live[random() % live.size()];
      king_->RequestMoney(plan, static_cast<float>(random() % 40));
    } else if (what == 3) {
      const std::size_t i = random() % live.size();
      live[i]->Kill();
      live.erase(live.begin() + static_cast<long>(i));
    } else {
      NextDay();
    }
    ASSERT_LE(king_->GetMoney(), a_->treasury - king_->HeldByPlans() + 0.0001f) << "step " << step;
  }
  g_Scheduler.DispatchDue();
}

// The console's country report: the King's money, the first two money holders, up to eight
// open money requests, the Generals.
TEST_F(AIKingNeedsTest, ReportNamesHoldersAndAtMostEightOpenRequests) {
  Fund(100.0f);
  Requester* first = Plan(1.0f, "first");
  Requester* second = Plan(2.0f, "second");
  Requester* third = Plan(3.0f, "third");
  king_->GiveMoney(first, 10.0f);
  king_->GiveMoney(second, 20.5f);
  king_->GiveMoney(third, 30.0f);
  std::vector<Requester*> asking;
  for (int i = 0; i < 9; ++i) {
    asking.push_back(Plan(0.5f, "asking"));
    king_->RequestMoney(asking.back(), 200.0f);
  }
  const std::vector<std::string> lines = KingReportLines(a_->GetCountryId());
  const std::string name = first->GetClassName();
  ASSERT_EQ(lines.size(), 1u + 1u + 2u + 1u + 8u + 1u);
  EXPECT_EQ(lines[0], "%777AI King: 39 ducats\n");
  EXPECT_EQ(lines[1], "%777AI Money Owners: 3 agents\n");
  // The holder list runs by score, lowest first.
  EXPECT_EQ(lines[2], "%6661.00 - " + name + " (10.00 ducats)\n");
  EXPECT_EQ(lines[3], "%6662.00 - " + name + " (20.50 ducats)\n");
  EXPECT_EQ(lines[4], "%777AI Money Requests: 9 plans\n");
  for (std::size_t i = 5; i < 13; ++i) {
    EXPECT_EQ(lines[i], "%6660.50 - " + name + " (200.00 ducats)\n") << i;
  }
  EXPECT_EQ(lines[13], "%6660 generals with 0 plans\n");
  // A country without a King (a plain one, an empty slot) has no lines.
  EXPECT_TRUE(KingReportLines(b_->GetCountryId()).empty());
  EXPECT_TRUE(KingReportLines(60).empty());
  EXPECT_TRUE(KingReportLines(-1).empty());
}

}  // namespace
