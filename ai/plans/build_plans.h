// The build plans: raising an army or a fleet for the King. Until they are planned these
// plans start and wait.
#pragma once
#include <array>

#include "ai/plans/plan.h"

class CAIBuildArmyPlan : public CAIPlan {
 public:
  CAIBuildArmyPlan(CAIKing* king, const std::array<float, 5>& weights)
      : CAIPlan(king), weights(weights) {}
  int GetPlanType() const override { return kPlanBuildArmy; }
  // The strength to raise, what was gathered already, and where it is wanted.
  void SetTarget(float wanted, int gatheredSoFar, CProvince* province) {
    strength = wanted;
    gathered = gatheredSoFar;
    target = province;
  }

  std::array<float, 5> weights;
  float strength = 0.0f;
  int gathered = 0;
  CProvince* target = nullptr;
};
