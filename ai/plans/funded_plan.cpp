/*
 * Adds granted money to the budget, then lets the plan react.
 */
#include "ai/plans/funded_plan.h"

void CAIFundedPlan::AddMoney(float amount) {
  budget += amount;
  OnMoneyReceived();
}
