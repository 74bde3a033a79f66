// The defend plan: every General's standing plan for its land area. In peace it estimates
// the threat around the area, turns it into a defence strength the country can afford and
// shares that out among garrison plans for the provinces worth guarding; when a war starts
// the garrisons are called off, and when peace returns they are set up again.
#pragma once
#include "ai/plans/province_plan.h"

class CAIDefendPlan : public CAIProvincePlan {
 public:
  explicit CAIDefendPlan(CAIKing* king) : CAIProvincePlan(king) {}

  int GetPlanType() const override { return kPlanDefend; }

  // Sums the combat values of the owners of the linked areas (allies lowering it by 0.45 of
  // theirs) and keeps a tenth.
  void ComputeThreat();
  // The threat, at least 5000, capped at the budget factor x yearly income x 10,000.
  void UpdateStrength();
  // The area and its first province; the strength; score 20.
  void SetTarget(CProvince* province, CArea* area) override;
  void Start() override;
  // In peace: the strength again and the garrisons set up afresh. Every 120 to 240 days.
  void WakeUp(int value) override;
  // Cancels the garrisons and makes new ones for the provinces scoring above 5 (the target
  // province when none does), each with its share of the strength. Nothing while the plan
  // is not running.
  void RedistributeGarrisons();
  // Cancels every running garrison.
  void CancelGarrisons();
  // A cancelled garrison is removed; the defend plan goes on.
  void OnChildCancelled(CAIAgent* child) override { RemoveChild(child); }
  void OnArmyArrived(CUnit* army) override;

  CArea* area = nullptr;
  float threat = 0.0f;
  float defenceStrength = 0.0f;
  // The share of the country's income granted for defence; set by the King.
  float budgetFactor = 0.0f;
};
