// The plan base: type names, root plans, priorities, and a plan's answer to a cancelled
// sub-plan.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ai/ai_world.h"

namespace {

using namespace ai_test;

using AIPlanTest = AIWorldTest;

// Plans are linked by hand in both directions, SetParent on the child and AdoptChild on its
// parent, and then checked through those links. Held units and priority resolve upwards to the
// root plan, while a cancellation travels from a child to its parent. Cancelled or killed plans
// are checked before the scheduler dispatches its due work.
TEST(AIPlanNamesTest, ClassNamesByType) {
  const std::pair<int, const char*> cases[] = {
      {0, "_CAI_PLAN_GATHERARMIES_"},  {6, "_CAI_PLAN_TRANSPORT_"},
      {7, "_CAI_PLAN_BUILDARMY_"},     {8, "_CAI_PLAN_BUILDFLEET_"},
      {24, "_CAI_PLAN_DECLARE_WAR_"},  {27, "_CAI_PLAN_INVITE_TO_ALLIA_"},
      {34, "_CAI_PLAN_BUILD_IMPROVEMENT_"}, {35, "_CAI_PLAN_UNDEFINED_"},
      {-1, "_CAI_PLAN_UNDEFINED_"},
  };
  for (const auto& [type, name] : cases) EXPECT_STREQ(PlanTypeName(type), name) << type;
}

TEST_F(AIPlanTest, SubPlansShareTheRootPlansUnits) {
  RecordingKing king(a_);
  king.AssignNewId();
  TestPlan first(&king, kPlanConquer);
  EXPECT_EQ(first.rootPlan, &first);
  EXPECT_EQ(first.score, 0.0f);
  EXPECT_STREQ(first.GetClassName(), "_CAI_PLAN_CONQUER_");
  EXPECT_EQ(first.GetKing(), &king);
  EXPECT_EQ(first.owner, a_);

  auto* second = new TestPlan(&king, kPlanLandAttack);
  second->SetParent(&first);
  first.AdoptChild(second);
  auto* third = new TestPlan(&king, kPlanTransport);
  // The parent is the middle plan, so the checks below show that rootPlan reaches the top of the
  // chain and not just one level up.
  third->SetParent(second);
  second->AdoptChild(third);
  EXPECT_EQ(second->rootPlan, &first);
  EXPECT_EQ(third->rootPlan, &first);
  EXPECT_FALSE(third->Id().IsNull());

  CLandUnit* army = Army(a_, kCapitalA, {100});
  // The army goes into the root's list although the lowest plan holds it. HoldsUnit gives the same
  // answer from either end, and the sub-plans' own lists stay empty.
  third->HoldUnit(army);
  EXPECT_TRUE(first.HoldsUnit(army));
  EXPECT_TRUE(third->HoldsUnit(army));
  EXPECT_TRUE(second->heldUnits.IsEmpty());
  EXPECT_TRUE(third->heldUnits.IsEmpty());
  third->DropUnit(army);
  EXPECT_FALSE(first.HoldsUnit(army));
  // Bouncing puts the dropped army back on hold, with the root as its watcher, not the plan that
  // was called.
  third->BounceUnit(army);
  EXPECT_TRUE(first.HoldsUnit(army));
  EXPECT_TRUE(army->watchers.Contains(&first));
  third->ReleaseAllUnits();
  EXPECT_TRUE(army->watchers.IsEmpty());
  EXPECT_TRUE(first.heldUnits.IsEmpty());

  // A parent that is not a plan makes the plan its own root.
  RecordingAgent minister(a_, &king, nullptr, "m");
  TestPlan own(&king, kPlanDefend);
  own.SetParent(&minister);
  EXPECT_EQ(own.rootPlan, &own);
}

TEST_F(AIPlanTest, PriorityComparesRootScores) {
  RecordingKing king(a_);
  TestPlan a(&king, kPlanConquer);
  TestPlan b(&king, kPlanConquer);
  a.score = 2.0f;
  b.score = 2.0f;
  EXPECT_EQ(a.ComparePriority(b), 0.0f);
  EXPECT_EQ(b.ComparePriority(a), 0.0f);
  b.score = 1.5f;
  // The result is a flag, not a difference: 2.0 against 1.5 gives 1, and the equal or lower side
  // gets 0.
  EXPECT_EQ(a.ComparePriority(b), 1.0f);
  EXPECT_EQ(b.ComparePriority(a), 0.0f);
  // A sub-plan's priority is its root's.
  TestPlan sub(&king, kPlanLandAttack);
  sub.SetParent(&b);
  // If its own score counted, 9.0 would beat 2.0; the root's 1.5 is used, so the sub-plan still
  // loses.
  sub.score = 9.0f;
  EXPECT_EQ(a.ComparePriority(sub), 1.0f);
  // A reset gives 1, not the 0 a new plan starts with.
  sub.ResetScore();
  EXPECT_EQ(sub.score, 1.0f);
}

TEST_F(AIPlanTest, StartRecordsTheDateAndKillAsksTheKingFirst) {
  RecordingKing king(a_);
  king.AssignNewId();
  auto* plan = new TestPlan(&king, kPlanConquer);
  plan->AssignNewId();
  EXPECT_TRUE(plan->startDate.IsZero());
  clock_.SetDate(CDate(3, 2, 1251));
  plan->Start();
  EXPECT_EQ(plan->startDate, CDate(3, 2, 1251));
  EXPECT_TRUE(plan->active);
  plan->Kill();
  // The king has been told by the time Kill returns, before anything is dispatched.
  EXPECT_EQ(king.released, std::vector<CAIPlan*>({plan}));
  g_Scheduler.DispatchDue();
}

TEST_F(AIPlanTest, CancelledSubPlanCancelsAnActivePlanOnly) {
  RecordingKing king(a_);
  king.AssignNewId();
  std::vector<std::string> log;
  auto* plan = new TestPlan(&king, kPlanConquer, &log, "plan");
  plan->AssignNewId();
  plan->Start();
  auto* sub = new TestPlan(&king, kPlanLandAttack, &log, "sub");
  sub->SetParent(plan);
  plan->AdoptChild(sub);
  sub->Start();
  sub->Cancel();
  // The plan heard of it while active and cancelled itself; having no parent it dies.
  EXPECT_EQ(log, std::vector<std::string>({"sub: cancel", "plan: cancel"}));
  // The plan is only marked as dying, so it can still be read until the dispatch.
  EXPECT_TRUE(plan->IsCancelled());
  EXPECT_TRUE(plan->IsDying());
  g_Scheduler.DispatchDue();

  // A stopped plan does not cancel itself again.
  log.clear();
  TestPlan stopped(&king, kPlanConquer, &log, "stopped");
  stopped.AssignNewId();
  auto* late = new TestPlan(&king, kPlanLandAttack, &log, "late");
  late->SetParent(&stopped);
  stopped.AdoptChild(late);
  late->Start();
  // The active flag decides whether a child's cancellation spreads, so it is cleared directly.
  stopped.active = false;
  late->Cancel();
  EXPECT_EQ(log, std::vector<std::string>({"late: cancel"}));
  EXPECT_FALSE(stopped.IsCancelled());
  // Even an inactive parent drops the cancelled child at once.
  EXPECT_TRUE(stopped.children.IsEmpty());
  g_Scheduler.DispatchDue();
}

}  // namespace
