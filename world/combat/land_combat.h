// A land battle: two sides of armies fighting the daily phase loop.
#pragma once
#include "world/combat/combat.h"

class Landcombat : public Combat {
 public:
  Landcombat(CProvince* province, const CObjectId& id);
  const char* GetTypeName() const override { return "Landcombat"; }
  // On a client the factors are first computed again (for display).
  void ApplyLosses(int kind, float amount, bool attackersSuffer) override;
};
