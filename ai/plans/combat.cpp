#include "ai/plans/combat.h"

#include <vector>

#include "ai/agents/king.h"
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
