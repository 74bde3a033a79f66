// The base of the plans that spend money: they ask the King for an amount, keep what comes
// in their budget and act once it covers what they asked for.
#pragma once
#include "ai/plans/province_plan.h"

class CAIFundedPlan : public CAIProvincePlan {
 public:
  explicit CAIFundedPlan(CAIKing* king) : CAIProvincePlan(king) {}

  float GetMoney() const override { return budget; }
  // Adds to the budget, then OnMoneyReceived.
  void AddMoney(float amount) override;
  void SubtractMoney(float amount) override { budget -= amount; }

  virtual void OnMoneyReceived() = 0;

  // Money received from the King and not yet given back.
  float budget = 0.0f;
  // Money asked for and not yet covered.
  float requested = 0.0f;
};
