// The garrison plan: keeps an army of a given strength in one province of a General's area
// in peace. Its defend plan makes one per province worth guarding and cancels them all when
// a war starts or when it shares out its strength again.
#pragma once
#include "ai/plans/province_plan.h"
#include "world/units/unit_list.h"

class CAIGarrisonPlan : public CAIProvincePlan {
 public:
  explicit CAIGarrisonPlan(CAIKing* king) : CAIProvincePlan(king) {}

  int GetPlanType() const override { return kPlanGarrison; }

  // Half of the province's exposure value and fortress level.
  void SetTarget(CProvince* province);
  void SetTarget(CProvince* province, CArea* /*area*/) override { SetTarget(province); }
  // Starts the plan and asks the King for armies of that strength.
  void StartWithShare(float share);
  // At war the garrison is called off; in peace it waits on.
  void WakeUp(int value) override;

  CUnitList* GetArmies() override { return &armies; }
  // An army a transport brought is taken where it stands; any other is sent there, by land
  // or else by sea; otherwise it is held.
  bool OfferArmy(CUnit* army) override;
  void OnArmyLost(CUnit* army) override { armies.Remove(army); }
  void OnArmyArrived(CUnit* army) override;
  // A cancelled transport is removed; the garrison goes on.
  void OnChildCancelled(CAIAgent* child) override { RemoveChild(child); }

  CUnitList armies;
  float strengthShare = 0.0f;
};
