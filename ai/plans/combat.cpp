/*
 * Drives a plan that masses units and then attacks its target province. StartCombat requests units
 * and schedules WakeUp, which repeats until the plan's strength exceeds the enemy's and Engage
 * orders the units in. From then on events carry the plan: combat results, arrivals and peace can
 * finish it once IsDone holds. engaged separates the two phases, while requiredStrength sets the
 * size of an open request at the King. Derived plans supply the unit list, the end condition and
 * the request itself.
 */
#include "ai/plans/combat.h"

#include <vector>

#include "ai/agents/king.h"
#include "ai/agents/needs.h"
#include "ai/agents/notification_hub.h"
#include "world/combat/combat.h"
#include "world/country/country.h"
#include "world/map/province.h"
#include "world/units/unit.h"
#include "world/units/unit_list.h"

float CAICombat::EnemyStrength() {
  float attack = 0.0f;
  float defence = 0.0f;
  SumEnemyStrength(target, attack, defence);
  return attack + defence;
}

float CAICombat::OwnStrength() {
  CUnitList* units = GetUnits();
  return units ? CUnitList::SumCombatValue(*units) : 0.0f;
}

float CAICombat::AttackStrength() { return OwnStrength(); }

bool CAICombat::CanAttack() {
  if (engaged) return false;
  // Measured against the enemy in the target alone, not requiredStrength, so the attack may start
  // while reinforcements are still requested. Equal strength waits.
  return AttackStrength() > EnemyStrength();
}

void CAICombat::Engage() {
  engaged = true;
  CUnitList* units = GetUnits();
  if (!units || !target) return;
  // Handing a unit to the King takes it out of the list: walk the ids.
  std::vector<CObjectId> ids;
  for (const CUnit* unit : *units) ids.push_back(unit->Id());
  const int destination = target->Number();
  for (const CObjectId& id : ids) {
    // An earlier pass may have changed this unit, so it is looked up and its agent tested again.
    CUnit* unit = FindUnit(id);
    if (!unit || unit->dead || unit->agent != this) continue;
    const int answer = MoveUnit(unit, destination, 0);
    if (answer == kNoPath || answer == kNotFree) OfferUnit(GetKing(), unit);
  }
}

void CAICombat::WakeUp(int /*value*/) {
  if (!active) return;
  if (IsDone()) {
    Finish();
    return;
  }
  if (engaged) return;
  UpdateRequiredStrength();
  OwnStrength();
  UpdateReinforcements();
  if (CanAttack()) {
    Engage();
  } else {
    ScheduleWakeUp(AIRandomDelay(10, 20), 0);
  }
}

void CAICombat::Reconsider() {
  UpdateRequiredStrength();
  OwnStrength();
  UpdateReinforcements();
}

void CAICombat::OnUnitLost(CUnit* unit) {
  GetUnits()->Remove(unit);
  // A plan that has ended must not renew its request for units.
  if (active && !finished && !cancelled) {
    OwnStrength();
    UpdateReinforcements();
  }
}

void CAICombat::OnUnitArrived(CUnit* unit) {
  if (!active || !unit) return;
  if (unit->agent == this) MergeUnit(unit);
  // Only a unit that has just left the target, with the target now clear, matters from here; it
  // need not belong to the plan.
  if (unit->previousProvince == 0 || unit->previousProvince != TargetId() || !IsDone()) return;
  if (unit->location == 0) {
    // Off the map: an army aboard a fleet.
    Finish();
    return;
  }
  CProvince* there = unit->GetLocation();
  if (ShouldFollow(there)) {
    target = there;
    if (!engaged) Engage();
  } else {
    Finish();
  }
}

void CAICombat::OnCombatResult(int countryId, Combat* combat, int /*outcome*/) {
  if (!active || !owner || !combat || countryId != owner->GetCountryId()) return;
  if (combat->GetProvince() != target || !engaged) return;
  if (IsDone()) {
    Finish();
  } else {
    Reconsider();
  }
}

void CAICombat::OnPeace(CCountry* first, CCountry* second) {
  if (!active || !owner || (first != owner && second != owner)) return;
  if (IsDone()) Finish();
}

float CAICombat::AttackRequiredStrength() {
  float ea = 0.0f;
  float ed = 0.0f;
  float na = 0.0f;
  float nd = 0.0f;
  SumEnemyStrength(target, ea, ed);
  SumEnemyStrengthAround(target, na, nd);
  const float fortress = target ? static_cast<float>(target->GetFortressLevel()) : 0.0f;
  // For 1000 in the target, 400 around it and fortress level 2: 1.5 x (1000 + 300 + 100 + 20) =
  // 2130.
  requiredStrength = 1.5f * (ea + ed + 0.75f * (na + nd) + 50.0f * fortress + 20.0f);
  return requiredStrength;
}

bool CAICombat::TargetClear() {
  // Without a target or a country there is nothing to fight, so the answer lets the plan end.
  if (!target || !owner) return true;
  return !(target->HasUnitsAtWarWith(owner->GetCountryId()) && owner->IsOwnOrEnemyProvince(target));
}

bool CAICombat::KeepOpenRequest(int resource) {
  CAINeed* open = needs[resource];
  if (!open) return false;
  if (requiredStrength > 1.0f) {
    open->amount = requiredStrength;
  } else {
    WithdrawNeed(resource);
  }
  // True even after a withdrawal: it tells the caller that a request was open.
  return true;
}

void CAICombat::StartCombat(int arrivalKind) {
  CAIProvincePlan::Start();
  Subscribe(kAIPeace, true);
  Subscribe(kAICombatResult, true);
  Reconsider();
  ScheduleWakeUp(AIRandomDelay(5, 5), 0);
  Subscribe(arrivalKind, true);
}

void CAICombat::StopCombat(int arrivalKind) {
  Unsubscribe(arrivalKind);
  Unsubscribe(kAICombatResult);
  Unsubscribe(kAIPeace);
  CAIProvincePlan::Stop();
}

void CAICombat::OnUnitCombatStarted(CUnit* unit, bool passSieges) {
  if (!active || !unit) return;
  if (IsDone()) {
    Finish();
    return;
  }
  if (passSieges) {
    const Combat* combat = unit->fieldCombat ? unit->fieldCombat : unit->heldCombat;
    // The unit stays in its siege, neither handed back nor made to engage.
    if (combat && IsSiegeType(combat->type)) return;
  }
  if (unit->location != TargetId()) {
    OfferUnit(GetKing(), unit);
    OwnStrength();
    UpdateReinforcements();
  } else if (!engaged) {
    Engage();
  }
}

bool CAICombat::OfferUnitWith(CUnit* unit, bool (CAIAgent::*takeAndMove)(CUnit*, int, int)) {
  if (!unit) return false;
  const int destination = TargetId();
  if ((this->*takeAndMove)(unit, destination, engaged ? 0 : 1)) return true;
  if (unit->IsLandUnit() && SendUnit(unit, destination)) return true;
  BounceUnit(unit);
  UpdateReinforcements();
  return false;
}
