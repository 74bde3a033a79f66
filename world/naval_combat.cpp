/*
 * Makes a Combat with two naval sides, then marks it naval.
 */
#include "world/naval_combat.h"

#include "world/combat_side.h"

Navalcombat::Navalcombat(CProvince* province, const CObjectId& id)
    : Combat(province, id, new CNavalCombatSide(true), new CNavalCombatSide(false)) {
  type = kCombatTypeNaval;
}
