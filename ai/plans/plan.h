// The plan base: an agent with one goal, working for a King. A plan has a priority score,
// a start date and its open requests for resources; a chain of plans shares one set of
// held units through its first plan, the root plan.
#pragma once
#include "ai/agents/agent.h"
#include "core/date.h"

class CAIKing;
class CAINeed;

// Plan types; the numbers are fixed.
enum AIPlanType : int {
  kPlanGatherArmies = 0,
  kPlanGatherFleets = 1,
  kPlanLandAttack = 2,
  kPlanNavalAttack = 3,
  kPlanMoveArmy = 4,
  kPlanMoveFleet = 5,
  kPlanTransport = 6,
  kPlanBuildArmy = 7,
  kPlanBuildFleet = 8,
  kPlanLandCombat = 9,
  kPlanNavalCombat = 10,
  kPlanConquer = 11,
  kPlanDefend = 12,
  kPlanNavalDefend = 13,
  kPlanBreakBlockade = 14,
  kPlanBlockade = 15,
  kPlanInvasion = 16,
  kPlanGarrison = 17,
  kPlanDeclareWar = 24,
  kPlanBuildImprovement = 34,
};
inline constexpr int kPlanTypeCount = 35;

// The name of a plan type; "_CAI_PLAN_UNDEFINED_" outside 0 to 34.
const char* PlanTypeName(int type);

// Resource kinds of the King's needs and holder lists.
inline constexpr int kResourceMoney = 0;
inline constexpr int kResourceArmy = 1;
inline constexpr int kResourceFleet = 2;
inline constexpr int kResourceProvince = 3;
inline constexpr int kResourceCoastalProvince = 4;
inline constexpr int kResourceKinds = 5;

class CAIPlan : public CAIAgent {
 public:
  explicit CAIPlan(CAIKing* king);
  // A plan deleted without Kill (with its parent) leaves no request or holding behind.
  ~CAIPlan() override;

  // The root plan becomes the parent's root plan when the parent is a plan.
  void SetParent(CAIAgent* newParent) override;
  // The King forgets the plan first.
  void Kill() override;
  // Records the start date.
  void Start() override;
  CUnit* PrepareUnit(CUnit* unit) override;
  CAIKing* GetKing() override { return king; }
  bool IsPlan() const override { return true; }
  CAIPlan* AsPlan() override { return this; }
  const char* GetClassName() const override { return PlanTypeName(GetPlanType()); }
  // A plan does not outlive a cancelled sub-plan: it cancels itself while active.
  void OnChildCancelled(CAIAgent* child) override;

  // The unit-holding calls of a sub-plan act on the root plan's held units.
  void BounceUnit(CUnit* unit) override;
  void ReleaseAllUnits() override;
  bool HoldsUnit(CUnit* unit) const override;
  void DropUnit(CUnit* unit) override;
  void HoldUnit(CUnit* unit) override;

  virtual int GetPlanType() const = 0;
  virtual bool IsProvincePlan() const { return false; }
  virtual CAIPlan* AsProvincePlan() { return nullptr; }
  // The province a province plan aims at; null for other plans.
  virtual CProvince* GetTargetProvince() const { return nullptr; }
  void ResetScore() { score = 1.0f; }
  // 1.0 when the other plan's root plan has a lower score than this plan's root plan.
  float ComparePriority(const CAIPlan& other) const;
  float RootScore() const { return rootPlan ? rootPlan->score : score; }

  CAIKing* const king;
  CAIPlan* rootPlan;
  float score = 0.0f;
  CDate startDate;
  // The open request of each resource kind (written by the King).
  CAINeed* needs[kResourceKinds] = {};
};
