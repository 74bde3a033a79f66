// The build plans, the builder and the build-improvement plan: batches in raising steps, the
// province and its money from the King, the unit ordered under the plan and handed on when
// finished, the end of a plan; the improvement scores, the builder's wake-ups, wars and
// cancelled plans.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "ai/agents/needs.h"
#include "ai/ministers/builder.h"
#include "ai/plans/build_plans.h"
#include "ai/plans/improvement_plan.h"
#include "core/event_payloads.h"
#include "platform/random.h"
#include "tests/ai/ai_world.h"
#include "world/units/construction.h"

namespace {

using namespace ai_test;

// A King whose provinces are set by the test (the plans ask it for them).
class ProvinceKing : public CAIKing {
 public:
  using CAIKing::CAIKing;
  void Hold(int number) {
    CProvince* province = GetProvince(number);
    provinces_.Append(province);
    province->planningAgent = this;
  }
};

// A build-army plan of a set capacity for every province.
class FixedCapacityArmyPlan : public CAIBuildArmyPlan {
 public:
  FixedCapacityArmyPlan(CAIKing* king, int capacity)
      : CAIBuildArmyPlan(king, {100, 10, 10, 10, 10}), capacity_(capacity) {}
  int Capacity(CProvince* /*province*/) override { return capacity_; }

 private:
  int capacity_;
};

class AIBuildPlanTest : public AIWorldTest {
 protected:
  void SetUp() override {
    AIWorldTest::SetUp();
    king_ = std::make_unique<ProvinceKing>(a_);
    king_->AssignNewId();
    king_->active = true;
    // Finished units are announced only in a running game.
    receivers::Registered().isGameRunning = [] { return true; };
    // Provinces that can raise spears and swords, with a whole tax income; kFortA lies
    // further from the capital than kMidA.
    for (int p : {kCapitalA, kMidA, kFortA}) {
      CProvince* province = GetProvince(p);
      province->taxBase = 10;
      province->buildingLevels[kBuildingTown] = 2;
      province->buildingLevels[kBuildingFarm] = 1;
      province->buildingLevels[kBuildingMarket] = 1;
      king_->Hold(p);
    }
    a_->grain = 500;
    ASSERT_GE(GetProvince(kMidA)->GetTaxIncomeInt(), 3);
  }
  void TearDown() override {
    receivers::Registered().isGameRunning = nullptr;
    king_->Stop();
    g_Scheduler.DispatchDue();
    FreeDyingAgents();
    king_.reset();
    AIWorldTest::TearDown();
  }
  void Fund(float amount) {
    a_->treasury = amount;
    king_->AddMoney(amount);
  }
  // A plan made as the King makes its own: the King its parent, adopted and started.
  template <class Plan>
  Plan* Adopt(Plan* plan) {
    plan->SetParent(king_.get());
    king_->AdoptChild(plan);
    return plan;
  }
  CAIBuildArmyPlan* ArmyPlan(int province) {
    auto* plan = Adopt(new CAIBuildArmyPlan(king_.get(), {100, 10, 10, 10, 10}));
    plan->SetTarget(100.0f, 100, GetProvince(province));
    plan->Start();
    return plan;
  }
  // The units of country A in training.
  std::vector<CUnit*> Training() const {
    std::vector<CUnit*> units;
    for (CUnit* unit : a_->unitsInTraining) units.push_back(unit);
    return units;
  }
  void CancelTraining(CUnit* unit) {
    CKVEvent_KILL cancel(_CKVEVT_CANCEL_CONSTRUCTION_, a_->Id());
    cancel.Set(CKVEvent_KILL::kObject, unit->trainingMarker);
    a_->HandleEvent(&cancel);
  }

  std::unique_ptr<ProvinceKing> king_;
};

TEST_F(AIBuildPlanTest, BatchesAreWholeRaisingStepsWithinTheCapacity) {
  struct Case {
    CAIBuildPlan::Counts wanted;
    int capacity;
    CAIBuildPlan::Counts batch;
  };
  const Case cases[] = {
      {{100}, 3, {100}},
      {{149}, 3, {100}},  // 149 + 50 = 199, one step
      {{150}, 2, {200}},
      {{150}, 1, {100}},
      {{0, 25}, 5, {0, 30}},  // 25 swords in steps of 10: 3 steps
      {{100, 25}, 3, {100, 20}},
      {{0, 0, 0, 4}, 3, {}},  // less than half a step
      {{100}, 0, {}},
  };
  for (const Case& c : cases) {
    auto* plan = Adopt(new FixedCapacityArmyPlan(king_.get(), c.capacity));
    plan->SetTarget(100.0f, 100, GetProvince(kMidA));
    plan->active = true;
    plan->wanted = c.wanted;
    king_->GiveProvince(plan, GetProvince(kMidA));
    const bool any = c.batch != CAIBuildPlan::Counts{};
    EXPECT_EQ(plan->batch, c.batch) << c.wanted[0] << " " << c.wanted[1] << " at " << c.capacity;
    if (any) {
      EXPECT_FLOAT_EQ(plan->requested, a_->RateArmy(c.batch.data()));
      ASSERT_NE(plan->needs[kResourceMoney], nullptr);
      EXPECT_FLOAT_EQ(plan->needs[kResourceMoney]->amount, plan->requested);
      EXPECT_EQ(GetProvince(kMidA)->planningAgent, plan);
    } else {
      // Nothing to raise there: the province goes back, and with nothing above one step
      // the plan ends.
      EXPECT_EQ(GetProvince(kMidA)->planningAgent, king_.get());
      EXPECT_EQ(plan->needs[kResourceMoney], nullptr);
      EXPECT_TRUE(plan->IsFinished());
    }
    if (plan->active) plan->Cancel();
    g_Scheduler.DispatchDue();
  }
}

TEST_F(AIBuildPlanTest, RaisesTheBatchWhenTheMoneyHasComeAndHandsTheArmyOn) {
  Fund(1000.0f);
  CAIBuildArmyPlan* plan = ArmyPlan(kMidA);  // terrain 1: 100 spears
  EXPECT_EQ(plan->wanted, (CAIBuildPlan::Counts{100}));
  ASSERT_NE(plan->needs[kResourceProvince], nullptr);
  NextDay();  // the province
  EXPECT_EQ(GetProvince(kMidA)->planningAgent, plan);
  EXPECT_FLOAT_EQ(plan->requested, 100.0f);
  NextDay();  // the money
  const std::vector<CUnit*> training = Training();
  ASSERT_EQ(training.size(), 1u);
  CUnit* army = training[0];
  EXPECT_EQ(army->agent, plan);
  EXPECT_EQ(army->location, kMidA);
  EXPECT_FLOAT_EQ(army->Counts()[0], 100.0f);
  EXPECT_TRUE(plan->IsWaitingFor(army->Id()));
  EXPECT_EQ(plan->wanted, CAIBuildPlan::Counts{});
  // The plan keeps the price; nothing more is asked for.
  EXPECT_FLOAT_EQ(plan->budget, 100.0f);
  EXPECT_EQ(plan->needs[kResourceMoney], nullptr);
  EXPECT_EQ(plan->needs[kResourceProvince], nullptr);
  EXPECT_TRUE(plan->active);

  const CObjectId id = army->Id();
  AdvanceDays(120);
  CUnit* finished = FindUnit(id);
  ASSERT_NE(finished, nullptr);
  EXPECT_TRUE(a_->units.Contains(finished));
  EXPECT_EQ(finished->agent, king_.get());
  EXPECT_TRUE(king_->GetArmies()->Contains(finished));
  EXPECT_EQ(GetProvince(kMidA)->planningAgent, king_.get());
  EXPECT_FALSE(IsLiveAgent(plan));
  EXPECT_TRUE(king_->children.IsEmpty());
}

TEST_F(AIBuildPlanTest, WithNothingAboveAStepLeftThePlanEndsWithItsLastUnit) {
  struct Case {
    int wanted;
    bool cancelled;
    bool asksAgain;  // after the unit's end
  };
  // 149: 100 raised, 49 left (below a step). 100 cancelled: 100 wanted again, not above a
  // step. 250 cancelled after 100 were ordered at capacity 1: 250 wanted again.
  for (const Case& c : {Case{149, false, false}, Case{100, true, false}, Case{250, true, true}}) {
    Fund(1000.0f);
    auto* plan = Adopt(new FixedCapacityArmyPlan(king_.get(), 1));
    plan->SetTarget(100.0f, 100, GetProvince(kMidA));
    plan->Start();
    plan->wanted = {c.wanted};
    AdvanceDays(2);
    const std::vector<CUnit*> training = Training();
    ASSERT_EQ(training.size(), 1u) << c.wanted;
    const CObjectId id = training[0]->Id();
    // Only 250 keeps more than a step after the first batch: it asks for a province at once.
    EXPECT_EQ(plan->needs[kResourceProvince] != nullptr, c.wanted == 250) << c.wanted;
    EXPECT_TRUE(plan->active);
    if (c.cancelled) {
      CancelTraining(training[0]);
      EXPECT_EQ(FindUnit(id), nullptr);
    } else {
      AdvanceDays(90);
      ASSERT_NE(FindUnit(id), nullptr);
      EXPECT_EQ(FindUnit(id)->agent, king_.get());
    }
    EXPECT_EQ(GetProvince(kMidA)->planningAgent, king_.get()) << c.wanted;
    if (c.asksAgain) {
      EXPECT_FALSE(plan->IsWaiting());
      EXPECT_TRUE(plan->active);
      EXPECT_EQ(plan->wanted, (CAIBuildPlan::Counts{250}));
      EXPECT_NE(plan->needs[kResourceProvince], nullptr);
      plan->Cancel();
    } else {
      // Finished (and, once its kill has come, deleted).
      EXPECT_TRUE(!IsLiveAgent(plan) || plan->IsFinished()) << c.wanted;
    }
    g_Scheduler.DispatchDue();
    EXPECT_TRUE(king_->children.IsEmpty());
  }
}

TEST_F(AIBuildPlanTest, ACapitalWithoutTaxIncomeRaisesInTheNearestProvinceThatCan) {
  GetProvince(kCapitalA)->taxBase = 0;
  ASSERT_EQ(GetProvince(kCapitalA)->GetTaxIncomeInt(), 0);
  Fund(1000.0f);
  // The King's standing plan aims at the capital (terrain 0): pin the swords.
  auto* plan = Adopt(new CAIBuildArmyPlan(king_.get(), {100, 10, 10, 10, 10}));
  plan->SetTarget(100.0f, 100, GetProvince(kCapitalA));
  plan->wanted = {0, 25};
  plan->Start();
  NextDay();
  EXPECT_EQ(GetProvince(kCapitalA)->planningAgent, king_.get());
  EXPECT_EQ(GetProvince(kMidA)->planningAgent, plan);
  NextDay();
  const std::vector<CUnit*> training = Training();
  ASSERT_EQ(training.size(), 1u);
  EXPECT_EQ(training[0]->location, kMidA);
  EXPECT_FLOAT_EQ(training[0]->Counts()[1], 30.0f);
  // Nothing above a step is left: no province is asked for while the swords train.
  EXPECT_EQ(plan->needs[kResourceProvince], nullptr);
  plan->Cancel();
}

TEST_F(AIBuildPlanTest, TroopsAndShipsWantedFollowTheProvince) {
  // Terrain other than 0: 100 spears; terrain 0: knights when the draw is above 50, else swords.
  auto* army = Adopt(new CAIBuildArmyPlan(king_.get(), {100, 10, 10, 10, 10}));
  army->SetTarget(0.0f, 0, GetProvince(kMidA));
  EXPECT_EQ(army->wanted, (CAIBuildPlan::Counts{100}));
  EXPECT_FLOAT_EQ(army->score, 1.0f);
  for (int i = 0; i < 20; ++i) {
    const bool knights = platform::LcgRandom(platform::GameRandState()).Next() % 100 > 50;
    army->SetTarget(0.0f, 0, GetProvince(kCapitalA));
    const CAIBuildPlan::Counts expected = knights ? CAIBuildPlan::Counts{0, 0, 0, 10}
                                                  : CAIBuildPlan::Counts{0, 25};
    EXPECT_EQ(army->wanted, expected);
  }

  struct Case {
    int harbour;
    int church;
    CAIBuildPlan::Counts wanted;
    float score;
  };
  const Case cases[] = {
      {0, 10, {100}, -1.0f},  // no ship type may be raised
      {1, 0, {5}, 1.0f},
      {5, 5, {0, 2}, 1.0f},
      {10, 10, {0, 0, 1}, 1.0f},
      {10, 5, {0, 2}, 1.0f},
  };
  auto* fleet = Adopt(new CAIBuildFleetPlan(king_.get(), {1, 1, 1, 0, 0}));
  EXPECT_EQ(fleet->unitSize, (CAIBuildPlan::Counts{1, 1, 1, 1, 1}));
  for (const Case& c : cases) {
    CProvince* province = GetProvince(kCapitalA);
    province->buildingLevels[kBuildingHarbour] = c.harbour;
    province->buildingLevels[kBuildingChurch] = c.church;
    fleet->SetTarget(province);
    EXPECT_EQ(fleet->wanted, c.wanted) << c.harbour << " " << c.church;
    EXPECT_FLOAT_EQ(fleet->score, c.score) << c.harbour << " " << c.church;
  }
}

TEST_F(AIBuildPlanTest, AFleetIsRaisedInACoastalProvince) {
  Fund(1000.0f);
  CProvince* capital = GetProvince(kCapitalA);
  capital->buildingLevels[kBuildingHarbour] = 1;
  auto* plan = Adopt(new CAIBuildFleetPlan(king_.get(), {1, 1, 1, 0, 0}));
  plan->SetTarget(capital);
  plan->Start();
  NextDay();
  EXPECT_EQ(capital->planningAgent, plan);
  // Five ledung in steps of one, at the province's tax weight.
  const int weight = capital->GetTaxWeight();
  EXPECT_EQ(plan->batch[0], std::min(5, weight));
  NextDay();
  const std::vector<CUnit*> training = Training();
  ASSERT_EQ(training.size(), 1u);
  EXPECT_EQ(training[0]->location, kBalticNorth);  // the sea the harbour opens onto
  EXPECT_EQ(training[0]->agent, nullptr);          // it goes to the King when finished
  // Cancelled, the ships are wanted again and the province goes back.
  plan->OnFleetRaisingCancelled(training[0]);
  EXPECT_EQ(capital->planningAgent, king_.get());
  EXPECT_EQ(plan->wanted[0], 5);
  plan->Cancel();
}

// The builder and the build-improvement plan

class AIBuilderTest : public AIBuildPlanTest {
 protected:
  void SetUp() override {
    AIBuildPlanTest::SetUp();
    // Every building of level 0 may be started.
    GetProvince(kFortA)->buildingLevels[kBuildingFortress] = 0;
    requests_.clear();
    SetDispatchObserver([](const CKVEvent& event) {
      if (event.GetType() == _CKVEVT_REQ_START_BUILD_IMPROVEMENT_) {
        requests_.push_back({ReadField(event, CKVEvent_REQ_START_BUILD_IMPROVEMENT::kProvince),
                             ReadField(event, CKVEvent_REQ_START_BUILD_IMPROVEMENT::kBuilding)});
      }
    });
    builder_ = new CAIBuilder(a_, king_.get());
    builder_->SetParent(king_.get());
    king_->AdoptChild(builder_);
  }
  // The builder's wake-ups still queued and the first one's date.
  int WakeUps(CDate* first = nullptr) const {
    int n = 0;
    g_Scheduler.ForEach([&](CKVEvent* event) {
      if (event->GetType() != _CKVEVT_AI_TICK_ || event->GetReceiver() != builder_->Id()) return;
      if (first && (n == 0 || event->GetDate() < *first)) *first = event->GetDate();
      ++n;
    });
    return n;
  }
  int DaysUntil(const CDate& date) const {
    return static_cast<int>(date.DayCount() - clock_.GetDate().DayCount());
  }
  CAIBuildImprovementPlan* Child() const {
    return builder_->children.IsEmpty()
               ? nullptr
               : dynamic_cast<CAIBuildImprovementPlan*>(builder_->children.First().Item());
  }
  // Country A at war with the other country (B by default) or at peace with it.
  void War(bool on, CCountry* other = nullptr) {
    if (!other) other = b_;
    a_->relations->Get(other->GetCountryId())->war = on;
    other->relations->Get(1)->war = on;
    a_->relations->UpdateAtWarFlag();
    other->relations->UpdateAtWarFlag();
  }

  void TearDown() override {
    SetDispatchObserver(nullptr);
    AIBuildPlanTest::TearDown();
  }

  CAIBuilder* builder_ = nullptr;
  // The improvements asked for: province, building.
  static inline std::vector<std::pair<int, int>> requests_;
};

TEST_F(AIBuilderTest, ImprovementScoresByKindAndLevel) {
  CProvince* province = GetProvince(kMidA);
  province->tradeBase = 3;
  province->grainBase = 2;
  province->taxBase = 4;
  province->harbourValue = 0;
  province->buildingLevels = {};
  province->buildingLevels[kBuildingChurch] = 3;
  province->buildingLevels[kBuildingBarrack] = 0;
  province->buildingLevels[kBuildingFortress] = 0;
  struct Case {
    int kind;
    int base;
    int low;
    int high;
  };
  const Case cases[] = {
      {kBuildingChurch, 12, 6, 17},
      {kBuildingCastle, 15, 7, 21},
      {kBuildingMarket, 18, 9, 26},
      {kBuildingFarm, 17, 8, 24},
      {kBuildingTown, 19, 9, 27},
      {kBuildingBarrack, 10, 5, 14},
      {kBuildingFortress, 25, 12, 36},
      {kBuildingHarbour, -1, 0, 0},  // no sea link: never a harbour
  };
  CAIBuildImprovementPlan plan(king_.get());
  for (const Case& c : cases) {
    EXPECT_EQ(CAIBuildImprovementPlan::BaseValue(province, c.kind), c.base) << c.kind;
    int low = 1000;
    int high = -1000;
    for (int i = 0; i < 300; ++i) {
      const int draw = platform::LcgRandom(platform::GameRandState()).Next();
      plan.SetTarget(province, c.kind);
      EXPECT_FLOAT_EQ(plan.score, static_cast<float>(draw % c.base + c.base / 2)) << c.kind;
      low = std::min(low, static_cast<int>(plan.score));
      high = std::max(high, static_cast<int>(plan.score));
    }
    EXPECT_GE(low, c.low) << c.kind;
    EXPECT_LE(high, c.high) << c.kind;
    EXPECT_EQ(plan.target, province);
    EXPECT_EQ(plan.kind, c.kind);
  }
  // Above level 0 barracks and fortresses score as the others.
  province->buildingLevels[kBuildingBarrack] = 2;
  province->buildingLevels[kBuildingFortress] = 9;
  EXPECT_EQ(CAIBuildImprovementPlan::BaseValue(province, kBuildingBarrack), 13);
  EXPECT_EQ(CAIBuildImprovementPlan::BaseValue(province, kBuildingFortress), 6);
  province->harbourValue = kBalticNorth;
  province->buildingLevels[kBuildingHarbour] = 4;
  EXPECT_EQ(CAIBuildImprovementPlan::BaseValue(province, kBuildingHarbour), 11);
}

// A building at the top level scores 0 and draws nothing, whatever the province's bases: a
// builder whose best-rated buildings all stood at the top chose them for ever, each plan
// cancelled when its money came, and never built again.
TEST_F(AIBuilderTest, BuildingsAtTheTopLevelAreNeverChosen) {
  for (int p : {kCapitalA, kMidA, kFortA}) {
    CProvince* province = GetProvince(p);
    province->buildingLevels.fill(kMaxBuildingLevel);
    province->tradeBase = 30;
    province->grainBase = 30;
    province->taxBase = 30;
    province->harbourValue = kBalticNorth;
  }
  CProvince* mid = GetProvince(kMidA);
  CAIBuildImprovementPlan plan(king_.get());
  for (int kind = 0; kind < kBuildingKindCount; ++kind) {
    EXPECT_EQ(CAIBuildImprovementPlan::BaseValue(mid, kind), 0) << kind;
    const auto before = platform::GameRandState();
    plan.SetTarget(mid, kind);
    EXPECT_EQ(plan.score, 0.0f) << kind;
    EXPECT_EQ(platform::GameRandState(), before) << kind;
  }
  // One church below the top is the only choice, every time.
  mid->buildingLevels[kBuildingChurch] = kMaxBuildingLevel - 1;
  EXPECT_EQ(CAIBuildImprovementPlan::BaseValue(mid, kBuildingChurch), 6);
  Fund(500.0f);
  builder_->Start();
  NextDay();
  ASSERT_NE(Child(), nullptr);
  EXPECT_EQ(Child()->TargetId(), kMidA);
  EXPECT_EQ(Child()->kind, kBuildingChurch);
  NextDay();
  EXPECT_EQ(requests_, (std::vector<std::pair<int, int>>{{kMidA, kBuildingChurch}}));
  // With every building at the top no plan is made, and the planning goes on.
  mid->buildingLevels[kBuildingChurch] = kMaxBuildingLevel;
  requests_.clear();
  for (CAIAgent* child : Snapshot<CAIAgent*>(builder_->children)) child->Cancel();
  builder_->PlanImprovement();
  EXPECT_EQ(Child(), nullptr);
  EXPECT_GE(WakeUps(), 1);
  AdvanceDays(90);
  EXPECT_EQ(Child(), nullptr);
  EXPECT_TRUE(requests_.empty());
  EXPECT_GE(WakeUps(), 1);
}

// A province with a building under construction can start no other: a plan for it held
// its money until the cancel. The choice leaves it out (a unit in training there does not).
TEST_F(AIBuilderTest, AProvinceWithABuildingUnderWayIsNotChosen) {
  // The middle province outrates everything (its fortress alone draws 12 or more); the fort
  // has one church level left (at most 8); the capital nothing.
  for (int p : {kCapitalA, kFortA}) GetProvince(p)->buildingLevels.fill(kMaxBuildingLevel);
  GetProvince(kFortA)->buildingLevels[kBuildingChurch] = kMaxBuildingLevel - 1;
  CProvince* mid = GetProvince(kMidA);
  mid->buildingLevels = {};
  mid->tradeBase = 30;
  mid->grainBase = 30;
  mid->taxBase = 30;
  // Marks a construction of the kind as the world does; answers its id.
  auto underWay = [&](int kind, int province) {
    CDate due = clock_.GetDate();
    due.AddMonths(2);
    const CObjectId id = NewObjectId();
    const int layer = kind == kConstructionUnitInTraining ? kConstructionLayerUnits
                                                          : kConstructionLayerImprovement;
    a_->AddTrainingMarker(kind, province, due, layer, 0, 0, id);
    return id;
  };
  auto choice = [&]() -> std::pair<int, int> {
    builder_->PlanImprovement();
    CAIBuildImprovementPlan* plan = Child();
    if (!plan) return {0, 0};
    const std::pair<int, int> chosen{plan->TargetId(), plan->kind};
    plan->Cancel();
    return chosen;
  };
  // The treasury could pay; the King's money is not there yet, so each plan waits.
  a_->treasury = 500.0f;
  builder_->Start();
  ASSERT_EQ(choice().first, kMidA);
  // A unit in training is no building.
  underWay(kConstructionUnitInTraining, kMidA);
  EXPECT_EQ(a_->CheckBuildInProvince(kMidA, kBuildingFarm), 0);
  EXPECT_EQ(choice().first, kMidA);
  const CObjectId church = underWay(kBuildingChurch, kMidA);
  EXPECT_EQ(a_->CheckBuildInProvince(kMidA, kBuildingFarm), 17);
  EXPECT_EQ(choice(), std::make_pair(kFortA, static_cast<int>(kBuildingChurch)));
  // With the fort building too, nothing is chosen, and the planning goes on.
  const CObjectId fortChurch = underWay(kBuildingChurch, kFortA);
  EXPECT_EQ(choice().first, 0);
  EXPECT_GE(WakeUps(), 1);
  // Once the building is done the province is chosen again.
  ASSERT_TRUE(mid->RemoveConstruction(church));
  EXPECT_EQ(choice().first, kMidA);
  // The money goes to the province that can build: the request is made when it comes.
  ASSERT_TRUE(GetProvince(kFortA)->RemoveConstruction(fortChurch));
  underWay(kBuildingFarm, kMidA);
  requests_.clear();
  Fund(500.0f);
  builder_->PlanImprovement();
  NextDay();
  EXPECT_EQ(requests_, (std::vector<std::pair<int, int>>{{kFortA, kBuildingChurch}}));
  // The next planning comes at once, before the world has handled the order and marked the
  // fort's church: the fort is left out as well, and nothing else is left to choose.
  EXPECT_EQ(Child(), nullptr);
  EXPECT_GE(WakeUps(), 1);
}

TEST_F(AIBuilderTest, WithoutAProvinceTheNextWakeUpIsStillScheduled) {
  for (int p : {kCapitalA, kMidA, kFortA}) Disown(p);
  ASSERT_TRUE(a_->ownedprovinces.IsEmpty());
  builder_->Start();
  CDate first;
  ASSERT_EQ(WakeUps(&first), 1);
  EXPECT_EQ(DaysUntil(first), 1);
  NextDay();
  EXPECT_EQ(Child(), nullptr);
  ASSERT_EQ(WakeUps(&first), 1);
  EXPECT_GE(DaysUntil(first), 15);
  EXPECT_LE(DaysUntil(first), 44);
}

TEST_F(AIBuilderTest, APlanWaitingForMoneyHoldsTheWakeUpsAndBuildsWhenItComes) {
  Fund(0.0f);
  builder_->Start();
  NextDay();
  CAIBuildImprovementPlan* plan = Child();
  ASSERT_NE(plan, nullptr);
  EXPECT_TRUE(plan->active);
  const float cost = static_cast<float>(a_->GetImprovementCost(plan->TargetId(), plan->kind));
  EXPECT_FLOAT_EQ(plan->requested, cost);
  ASSERT_NE(plan->needs[kResourceMoney], nullptr);
  // The next wake-up comes and does nothing; none follows it.
  AdvanceDays(44);
  EXPECT_EQ(Child(), plan);
  EXPECT_EQ(WakeUps(), 0);
  // The money comes: the building is ordered, the plan finishes and the next is made.
  const int target = plan->TargetId();
  const int kind = plan->kind;
  EXPECT_TRUE(requests_.empty());
  Fund(200.0f);
  NextDay();
  EXPECT_FALSE(IsLiveAgent(plan));
  EXPECT_EQ(requests_, (std::vector<std::pair<int, int>>{{target, kind}}));
  ASSERT_NE(Child(), nullptr);
  EXPECT_EQ(WakeUps(), 1);
}

TEST_F(AIBuilderTest, AWarCancelsThePlanAndNothingStartsUntilPeace) {
  Fund(0.0f);
  builder_->Start();
  NextDay();
  ASSERT_NE(Child(), nullptr);
  War(true);
  builder_->OnWarDeclared(b_, a_);
  EXPECT_EQ(Child(), nullptr);
  // At war nothing is planned; a single wake-up stays pending.
  for (int month = 0; month < 6; ++month) {
    AdvanceDays(30);
    EXPECT_EQ(Child(), nullptr);
    EXPECT_EQ(WakeUps(), 1);
    EXPECT_EQ(builder_->PendingWakeUps(), 1);
  }
  // Another country's peace changes nothing, nor a peace while another war goes on; the
  // country's peace with everybody plans again.
  builder_->OnPeace(b_, c_);
  EXPECT_EQ(Child(), nullptr);
  War(true, c_);
  War(false);
  builder_->OnPeace(a_, b_);
  EXPECT_EQ(Child(), nullptr);
  War(false, c_);
  builder_->OnPeace(c_, a_);
  EXPECT_NE(Child(), nullptr);
  EXPECT_EQ(WakeUps(), 2);
}

// A war that ends without a peace naming the country (its last enemy annexed by a third, a
// peace of B and C as the notices tell it) was the end of the builder's planning for good.
TEST_F(AIBuilderTest, AWarEndedByAThirdCountryIsNoticedAtTheNextWakeUp) {
  Fund(500.0f);
  builder_->Start();
  War(true);
  builder_->OnWarDeclared(a_, b_);
  AdvanceDays(90);
  ASSERT_EQ(Child(), nullptr);
  War(false);
  builder_->OnPeace(b_, c_);
  EXPECT_EQ(Child(), nullptr);
  AdvanceDays(44);
  ASSERT_NE(Child(), nullptr);
  EXPECT_FALSE(requests_.empty());
}

// A country with nothing to build keeps a single wake-up pending however often peace comes.
TEST_F(AIBuilderTest, WithNothingToBuildPeacesAddNoWakeUps) {
  for (int p : {kCapitalA, kMidA, kFortA}) GetProvince(p)->buildingLevels.fill(kMaxBuildingLevel);
  builder_->Start();
  for (int round = 0; round < 5; ++round) {
    War(true);
    builder_->OnWarDeclared(a_, b_);
    AdvanceDays(20);
    War(false);
    builder_->OnPeace(a_, b_);
    AdvanceDays(20);
  }
  EXPECT_EQ(Child(), nullptr);
  EXPECT_EQ(WakeUps(), 1);
  EXPECT_EQ(builder_->PendingWakeUps(), 1);
}

TEST_F(AIBuilderTest, APlanCancelledAtPeaceIsFollowedByAnotherWithin44Days) {
  Fund(0.0f);
  builder_->Start();
  NextDay();
  CAIBuildImprovementPlan* plan = Child();
  ASSERT_NE(plan, nullptr);
  AdvanceDays(44);  // the pending wake-up has come and gone
  ASSERT_EQ(WakeUps(), 0);
  // The money comes when the price is above the treasury: the plan is cancelled.
  Fund(200.0f);
  a_->treasury = 1.0f;
  NextDay();
  EXPECT_FALSE(IsLiveAgent(plan));
  EXPECT_EQ(Child(), nullptr);
  EXPECT_TRUE(requests_.empty());
  CDate next;
  ASSERT_EQ(WakeUps(&next), 1);
  EXPECT_GE(DaysUntil(next), 15);
  EXPECT_LE(DaysUntil(next), 44);
  a_->treasury = 0.0f;
  AdvanceDays(44);
  EXPECT_NE(Child(), nullptr);
  // At war a cancel with a wake-up pending schedules no other.
  War(true);
  builder_->OnWarDeclared(a_, b_);
  EXPECT_EQ(Child(), nullptr);
  EXPECT_EQ(WakeUps(), 1);
  EXPECT_EQ(builder_->PendingWakeUps(), 1);
  War(false);
}

// A war declared while the plan waits for money and no wake-up is pending (the chain ends
// while a plan waits): the cancel keeps one pending, so that a war ending without a peace that
// names the country (its last enemy annexed by a third) does not end the planning for good.
TEST_F(AIBuilderTest, AWarDeclaredWhileAPlanWaitsLeavesAWakeUpPending) {
  Fund(0.0f);
  builder_->Start();
  NextDay();
  ASSERT_NE(Child(), nullptr);
  AdvanceDays(44);
  ASSERT_EQ(WakeUps(), 0);
  War(true);
  builder_->OnWarDeclared(a_, b_);
  EXPECT_EQ(Child(), nullptr);
  CDate next;
  ASSERT_EQ(WakeUps(&next), 1);
  EXPECT_GE(DaysUntil(next), 15);
  EXPECT_LE(DaysUntil(next), 44);
  // The war lasts; one wake-up stays pending.
  AdvanceDays(90);
  EXPECT_EQ(Child(), nullptr);
  EXPECT_EQ(WakeUps(), 1);
  // It ends with no peace notice: the next wake-up plans again.
  War(false);
  AdvanceDays(44);
  EXPECT_NE(Child(), nullptr);
}

}  // namespace
