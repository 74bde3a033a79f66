// The base of the plans that aim at one province: the target, and the way a maker scores a
// candidate (SetTarget) and makes a fresh plan of the same kind (Clone).
#pragma once
#include "ai/plans/plan.h"

class CArea;

class CAIProvincePlan : public CAIPlan {
 public:
  explicit CAIProvincePlan(CAIKing* king) : CAIPlan(king) {}

  bool IsProvincePlan() const override { return true; }
  CAIPlan* AsProvincePlan() override { return this; }
  CProvince* GetTargetProvince() const override { return target; }
  // The id of the target province; 0 without one.
  int TargetId() const;

  // A new, unstarted plan of the same kind for the King; null in the base.
  virtual CAIProvincePlan* Clone(CAIKing* /*forKing*/) { return nullptr; }
  // Aims the plan at the province and scores it; a maker keeps a plan scoring 0 or more.
  // The base resets the score and stores the target.
  virtual void SetTarget(CProvince* province, CArea* area);

  CProvince* target = nullptr;

 protected:
  // Withdraws the plan's open request of the kind at the King: the record is emptied and let
  // go, and the King's next pass over its queue deletes it.
  void WithdrawNeed(int kind);
};
