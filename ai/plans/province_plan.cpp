/*
 * Stores the province a plan aims at and withdraws the plan's requests for resources.
 */
#include "ai/plans/province_plan.h"

#include "ai/agents/needs.h"
#include "world/map/province.h"

int CAIProvincePlan::TargetId() const { return target ? target->Number() : 0; }

void CAIProvincePlan::SetTarget(CProvince* province, CArea* /*area*/) {
  ResetScore();
  target = province;
}

void CAIProvincePlan::WithdrawNeed(int kind) {
  if (kind < 0 || kind >= kResourceKinds) return;
  CAINeed* need = needs[kind];
  if (!need) return;
  need->Clear();
  // Both pointers are cut, so neither side can reach the other afterwards.
  need->requester = nullptr;
  needs[kind] = nullptr;
}
