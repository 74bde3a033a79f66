/*
 * Sets up a sea battle between two fleet sides, run by the base Combat.
 */
#include "world/combat/naval_combat.h"

#include "world/combat/combat_side.h"

Navalcombat::Navalcombat(CProvince* province, const CObjectId& id)
    : Combat(province, id, new CNavalCombatSide(true), new CNavalCombatSide(false)) {
  type = kCombatTypeNaval;
}
