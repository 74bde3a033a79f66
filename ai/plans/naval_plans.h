// The naval combat plans of an Admiral: the naval attack (destroy the enemy fleets in a sea
// province), the blockade (close the sea before enemy ports) and the break blockade (open the
// sea before own ports). Their fleets gather in the Admiral's home port before they engage.
#pragma once
#include "ai/plans/combat.h"
#include "world/units/unit_list.h"

class CAINavalCombat : public CAICombat {
 public:
  explicit CAINavalCombat(CAIKing* king) : CAICombat(king) {}

  // The home port of the Admiral of the target's sea (or the King's first Admiral); the
  // Admiral chooses again when its home was taken. Null when there is none.
  CProvince* FindHomePort();

  // The land attack's formula over the target sea and the seas around it.
  float UpdateRequiredStrength() override;
  // Not engaged and stronger than the enemy fleets in the target.
  bool CanAttack() override;
  // No enemy left in the target.
  bool IsDone() override;
  // An enemy fleet that sails on into the Baltic or the Atlantic is followed, four times in
  // ten.
  bool ShouldFollow(CProvince* province) override;
  // Keeps the fleet request at the King at the required strength.
  void UpdateReinforcements() override;
  CUnitList* GetUnits() override { return &fleets; }

  bool AcceptsFleets() const override { return active; }
  CUnitList* GetFleets() override { return &fleets; }

  // Finds the home port, subscribes to peace and combat results, asks for fleets, schedules
  // the first wake-up and subscribes to arrivals.
  void Start() override;
  void Stop() override;

  // Gathers the fleet in the home port until engaged; else sends it at the target (an army
  // by sea); otherwise holds it and keeps the request open.
  bool OfferFleet(CUnit* fleet) override;
  void OnFleetLost(CUnit* fleet) override;
  void OnFleetArrived(CUnit* fleet) override;
  void OnFleetCombatStarted(CUnit* fleet) override;
  void OnFleetCombatEnded(CUnit* /*fleet*/) override {}

  CUnitList fleets;
  CProvince* homePort = nullptr;
};

class CAINavalAttackPlan : public CAINavalCombat {
 public:
  explicit CAINavalAttackPlan(CAIKing* king) : CAINavalCombat(king) {}
  int GetPlanType() const override { return kPlanNavalAttack; }
  CAIProvincePlan* Clone(CAIKing* forKing) override { return new CAINavalAttackPlan(forKing); }
  // 15 more than the enemy ships in a sea province holding enemy units; -1 otherwise.
  void SetTarget(CProvince* province, CArea* area) override;
};

class CAIBreakBlockadePlan : public CAINavalCombat {
 public:
  explicit CAIBreakBlockadePlan(CAIKing* king) : CAINavalCombat(king) {}
  int GetPlanType() const override { return kPlanBreakBlockade; }
  CAIProvincePlan* Clone(CAIKing* forKing) override { return new CAIBreakBlockadePlan(forKing); }
  // 25 more than the value of the own ports on a coastal sea province, when that is 0.1 or
  // more; -1 otherwise.
  void SetTarget(CProvince* province, CArea* area) override;
};

class CAIBlockadePlan : public CAINavalCombat {
 public:
  explicit CAIBlockadePlan(CAIKing* king) : CAINavalCombat(king) {}
  int GetPlanType() const override { return kPlanBlockade; }
  CAIProvincePlan* Clone(CAIKing* forKing) override { return new CAIBlockadePlan(forKing); }
  // 15 more than the value of the enemy ports on a coastal sea province, when that is 0.1 or
  // more; -1 otherwise.
  void SetTarget(CProvince* province, CArea* area) override;

  // A blockade wants nothing, may always engage and is done at once.
  float UpdateRequiredStrength() override { return 1.0f; }
  bool CanAttack() override { return true; }
  bool IsDone() override { return true; }
  bool ShouldFollow(CProvince* /*province*/) override { return false; }
  // The common wake-up; while engaged the next comes in 15 to 29 days.
  void WakeUp(int value) override;
};

// The value of the ports next to the sea province that belong to the country (own) or to a
// country at war with it (not own); -1 when the province is no coastal sea.
float PortValueAround(const CProvince* sea, const CCountry* country, bool own);
