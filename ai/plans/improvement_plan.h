// The build-improvement plan: one building level in one province. It asks the King for the
// building's price and, once the money is there, orders the building from the country and
// finishes, or cancels when the country may not build it then.
#pragma once
#include "ai/plans/funded_plan.h"

class CAIBuildImprovementPlan : public CAIFundedPlan {
 public:
  explicit CAIBuildImprovementPlan(CAIKing* king) : CAIFundedPlan(king) {}

  int GetPlanType() const override { return kPlanBuildImprovement; }
  // Aims at the building kind (0 church to 7 harbour) in the province and scores it with a
  // draw from the game's generator.
  void SetTarget(CProvince* province, int buildingKind);
  using CAIProvincePlan::SetTarget;

  // Asks the King for the price.
  void Start() override;
  void OnMoneyReceived() override;

  // The base value of the building kind's score in the province; 0 (never chosen) for a
  // building at the top level.
  static int BaseValue(const CProvince* province, int buildingKind);

  int kind = 0;
};
