// The land combat plans of a General: the land attack (destroy the enemy armies in a
// province), the conquest (take an enemy province) and the invasion (land an army overseas).
#pragma once
#include "ai/plans/combat.h"
#include "world/units/unit_list.h"

class CAILandAttackPlan : public CAICombat {
 public:
  explicit CAILandAttackPlan(CAIKing* king) : CAICombat(king) {}

  int GetPlanType() const override { return kPlanLandAttack; }
  CAIProvincePlan* Clone(CAIKing* forKing) override { return new CAILandAttackPlan(forKing); }
  // -1 for a sea province, one outside the area (when given) or one already clear;
  // otherwise 20 more than the attack rating.
  void SetTarget(CProvince* province, CArea* area) override;

  float UpdateRequiredStrength() override;
  bool IsDone() override;
  bool ShouldFollow(CProvince* province) override;
  void UpdateReinforcements() override;
  CUnitList* GetUnits() override { return &armies; }

  bool AcceptsArmies() const override { return active; }
  CUnitList* GetArmies() override { return &armies; }

  // Subscribes to peace and combat results, asks for armies, schedules the first wake-up
  // and subscribes to arrivals.
  void Start() override;
  void Stop() override;
  // While engaged the next wake-up comes in 5 to 9 days; then the common wake-up.
  void WakeUp(int value) override;

  // Takes the army and sends it next to the target (into it once engaged), else by sea;
  // otherwise the army is held and the request stays open.
  bool OfferArmy(CUnit* army) override;
  void OnArmyLost(CUnit* army) override;
  void OnArmyArrived(CUnit* army) override;
  void OnArmyCombatStarted(CUnit* army) override;

  CUnitList armies;
};

class CAIConquerPlan : public CAILandAttackPlan {
 public:
  explicit CAIConquerPlan(CAIKing* king) : CAILandAttackPlan(king) {}

  int GetPlanType() const override { return kPlanConquer; }
  CAIProvincePlan* Clone(CAIKing* forKing) override { return new CAIConquerPlan(forKing); }
  // -1 unless the province's owner is at war with the plan's country; otherwise 15 more
  // than the defence rating less the enemy there (at least 1.1).
  void SetTarget(CProvince* province, CArea* area) override;

  float UpdateRequiredStrength() override;
  bool CanAttack() override;
  bool IsDone() override;
  bool ShouldFollow(CProvince* /*province*/) override { return false; }
  // Finishes once the province is taken; otherwise keeps its request up to date every few
  // days, engaging when strong enough.
  void WakeUp(int value) override;
  bool OfferArmy(CUnit* army) override;
};

class CAIInvasionPlan : public CAILandAttackPlan {
 public:
  explicit CAIInvasionPlan(CAIKing* king) : CAILandAttackPlan(king) {}

  int GetPlanType() const override { return kPlanInvasion; }
  CAIProvincePlan* Clone(CAIKing* forKing) override { return new CAIInvasionPlan(forKing); }
  // 75 for a coastal province; -1 for any other, and the target stays as it was.
  void SetTarget(CProvince* province, CArea* area) override;

  bool IsDone() override;
  // The land attack's wake-up; then, now and again, an invasion left with nothing but held
  // units and no transport under way gives up.
  void WakeUp(int value) override;
  // An army in the target is taken; any other is carried there by sea.
  bool OfferArmy(CUnit* army) override;
  // A cancelled transport cancels the invasion, once.
  void OnChildCancelled(CAIAgent* child) override;
};
