/*
 * Holds an army in one province during peace. StartWithShare requests the strength from the King,
 * OfferArmy takes in or sends on the armies offered, and WakeUp keeps checking for war until the
 * plan is cancelled.
 */
#include "ai/plans/garrison_plan.h"

#include "ai/agents/king.h"
#include "world/country/country.h"
#include "world/map/province.h"
#include "world/units/unit.h"

void CAIGarrisonPlan::SetTarget(CProvince* province) {
  target = province;
  // Threat 9 and fortress level 2 score 5.5.
  score = province ? static_cast<float>(province->threat + province->GetFortressLevel()) * 0.5f : 0.0f;
}

void CAIGarrisonPlan::StartWithShare(float share) {
  CAIProvincePlan::Start();
  if (CAIKing* k = GetKing()) k->RequestArmy(this, share, 1.0f, 1.0f, target);
  strengthShare = share;
  ScheduleWakeUp(AIRandomDelay(10, 30), 0);
}

void CAIGarrisonPlan::WakeUp(int /*value*/) {
  if (!active) return;
  if (owner && owner->IsAtWarWithAnyone()) {
    Cancel();
    // No further wake-up is scheduled: the defend plan makes new garrisons when peace returns.
    return;
  }
  ScheduleWakeUp(AIRandomDelay(60, 120), 0);
}

bool CAIGarrisonPlan::OfferArmy(CUnit* army) {
  if (!army) return false;
  CAIAgent* commander = army->agent;
  if (commander && IsLiveAgent(commander) && commander->IsPlan() &&
      commander->AsPlan()->GetPlanType() == kPlanTransport) {
    TakeUnit(army);
    MergeArmy(army);
    return true;
  }
  if (TakeAndMoveArmy(army, TargetId(), 0)) return true;
  if (SendUnit(army, TargetId())) return true;
  BounceUnit(army);
  return false;
}

void CAIGarrisonPlan::OnArmyArrived(CUnit* army) {
  if (active && army) MergeUnit(army);
}
