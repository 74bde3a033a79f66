#include "ai/plans/province_plan.h"

#include "world/map/province.h"

int CAIProvincePlan::TargetId() const { return target ? target->Number() : 0; }

void CAIProvincePlan::SetTarget(CProvince* province, CArea* /*area*/) {
  ResetScore();
  target = province;
}
