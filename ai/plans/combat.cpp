#include "ai/plans/combat.h"

#include <vector>

#include "ai/agents/king.h"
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
  if (active && !finished && !cancelled) {
    OwnStrength();
    UpdateReinforcements();
  }
}

void CAICombat::OnUnitArrived(CUnit* unit) {
  if (!active || !unit) return;
  if (unit->agent == this) MergeUnit(unit);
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
