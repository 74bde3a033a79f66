// The declare-war plan: asks the country to declare war on one other country and ends at
// once, finished when the war may be declared, cancelled otherwise.
#pragma once

#include "ai/plans/plan.h"

class CAIDeclareWarPlan : public CAIPlan {
 public:
  explicit CAIDeclareWarPlan(CAIKing* king) : CAIPlan(king) {}

  int GetPlanType() const override { return kPlanDeclareWar; }

  // Parent, root plan and a new object id, as SetParent gives them, and the target; the
  // parent does not adopt the plan here.
  void InitDeclaration(CAIAgent* newParent, int targetCountry);
  // The value is not used: the score becomes 10.
  void SetPriority(float value);
  // The country may declare war on the target (no ally, not itself, one that exists) and
  // the root plan still counts.
  bool CanDeclare() const;

  // Finishes when the war may be declared, else cancels.
  void Start() override;
  // The country's request to declare the war, then the agent's finish.
  void Finish() override;
  void Cancel() override;

  int TargetCountry() const { return target_; }

 private:
  int target_ = 0;
};
