/*
 * Sets up a land battle between two army sides; clients reroll their display factors before the
 * base Combat applies each loss.
 */
#include "world/combat/land_combat.h"

#include "core/receivers.h"
#include "world/combat/combat_side.h"

Landcombat::Landcombat(CProvince* province, const CObjectId& id)
    : Combat(province, id, new CLandCombatSide(true), new CLandCombatSide(false)) {
  type = kCombatTypeLand;
}

void Landcombat::ApplyLosses(int kind, float amount, bool attackersSuffer) {
  if (!receivers::IsServer()) RerollDisplayFactors();
  Combat::ApplyLosses(kind, amount, attackersSuffer);
}
