// The combat plans' common base: a plan that gathers units for its target province,
// estimates the strength it needs there, keeps its request at the King up to that strength,
// engages once its units are stronger than the enemy in the target, follows an enemy that
// leaves, and finishes when the target is clear. The land plans are in land_plans.h.
#pragma once
#include "ai/plans/province_plan.h"

class CUnitList;

class CAICombat : public CAIProvincePlan {
 public:
  explicit CAICombat(CAIKing* king) : CAIProvincePlan(king) {}

  // Attack plus defence of the units in the target at war with the plan's country.
  virtual float EnemyStrength();
  // Attack plus defence of the plan's own units.
  virtual float OwnStrength();
  virtual float AttackStrength();
  // Computes, stores and answers the strength the plan wants.
  virtual float UpdateRequiredStrength() = 0;
  // Whether to engage now: not yet engaged and stronger than the enemy in the target.
  virtual bool CanAttack();
  // Whether the target is clear.
  virtual bool IsDone() = 0;
  // Whether to go after an enemy that left the target into the province.
  virtual bool ShouldFollow(CProvince* /*province*/) { return false; }
  virtual bool HasFollowUp() const { return false; }
  // Orders every unit into the target; a unit that cannot go goes back to the King.
  virtual void Engage();
  // Keeps the plan's unit request at the King at the required strength.
  virtual void UpdateReinforcements() = 0;
  // The plan's armies (land) or fleets (naval).
  virtual CUnitList* GetUnits() = 0;

  // The common wake-up: finish when done; until engaged, recompute and either engage or
  // wake again in 10 to 30 days.
  void WakeUp(int value) override;

  // A result of the combat in the target: finish when done, else reconsider.
  void OnCombatResult(int countryId, Combat* combat, int outcome) override;
  // A peace of the plan's country: finish when done.
  void OnPeace(CCountry* first, CCountry* second) override;

  bool engaged = false;
  float requiredStrength = 0.0f;

 protected:
  // The required strength, the own strength and the request at the King made anew.
  void Reconsider();
  // The unit hooks shared by the land and naval plans: a unit of the plan lost, and a unit
  // arrived (merged; after the target, follow a retreating enemy or finish).
  void OnUnitLost(CUnit* unit);
  void OnUnitArrived(CUnit* unit);

  // What the land attack and the naval plans share.
  // Half again the enemy in the target, three quarters of the enemy around it, 50 a
  // fortress level and 20; stored and answered.
  float AttackRequiredStrength();
  // Whether the target holds no unit at war with the plan's country, or is neither own nor
  // enemy land any more.
  bool TargetClear();
  // An open request for the resource follows the required strength (withdrawn at 1 or
  // less); false when none is open.
  bool KeepOpenRequest(int resource);
  // The province plan's start; subscribes to peace and combat results, asks for units,
  // schedules the first wake-up and subscribes to the arrivals of the given kind.
  void StartCombat(int arrivalKind);
  void StopCombat(int arrivalKind);
  // A unit of the plan entered a combat: finish when done; else a unit away from the target
  // goes back to the King and one in it engages. A siege is passed over when asked.
  void OnUnitCombatStarted(CUnit* unit, bool passSieges);
  // Takes the unit and moves it next to the target (into it once engaged), else sends an
  // army by sea; otherwise the unit is held and the request stays open.
  bool OfferUnitWith(CUnit* unit, bool (CAIAgent::*takeAndMove)(CUnit*, int, int));
};
