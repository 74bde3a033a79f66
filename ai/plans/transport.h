// The transport plan: carries an army by fleet to a province it cannot reach over land.
// Until the transport is planned this plan finds no way: its target scores -1, so nobody
// starts it.
#pragma once
#include "ai/plans/plan.h"

class CAITransport : public CAIPlan {
 public:
  explicit CAITransport(CAIKing* king) : CAIPlan(king) {}

  int GetPlanType() const override { return kPlanTransport; }
  // Scores the transport of the army to the destination; below -0.1: not possible.
  void SetTarget(CUnit* army, int destination);
  // The army comes under the plan.
  void TakeArmy(CUnit* army);

  CUnit* army = nullptr;
  int destination = 0;
};
