// A sea battle: two sides of fleets fighting the daily phase loop.
#pragma once
#include "world/combat/combat.h"

class Navalcombat : public Combat {
 public:
  Navalcombat(CProvince* province, const CObjectId& id);
  const char* GetTypeName() const override { return "Navalcombat"; }
};
