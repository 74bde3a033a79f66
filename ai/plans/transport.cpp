#include "ai/plans/transport.h"

#include "world/units/unit.h"

void CAITransport::SetTarget(CUnit* target, int province) {
  army = target;
  destination = province;
  score = -1.0f;
}

void CAITransport::TakeArmy(CUnit* target) {
  if (!target) return;
  army = target;
  target->SetAgent(this);
}
