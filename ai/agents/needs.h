// The King's need records: a plan's open request for money, armies, fleets, a province to
// raise units in, or a coastal one. The King serves them from its stock and from plans of
// clearly lower priority.
#pragma once
#include "ai/plans/plan.h"

class CAIAgent;
class CAIKing;
class CProvince;

class CAINeed {
 public:
  CAINeed(int kind, CAIPlan* requester) : kind(kind), requester(requester) {}
  virtual ~CAINeed() = default;
  CAINeed(const CAINeed&) = delete;
  CAINeed& operator=(const CAINeed&) = delete;

  virtual bool IsSatisfied() const { return amount <= 0.000001f; }
  virtual bool IsUnitNeed() const { return kind == kResourceArmy || kind == kResourceFleet; }
  virtual void Clear() { amount = 0.0f; }
  virtual float GetAmount() const { return amount; }
  // Served by the giver (the King, or a plan that holds the resource): kinds 0, 3 and 4.
  virtual void Satisfy(CAIAgent* /*giver*/) {}
  // Served with the country's units: kinds 1 and 2.
  virtual void SatisfyWithUnits(CAIKing* /*king*/) {}
  // The score of the requester's root plan; 0 without a requester.
  float GetPriority() const { return requester ? requester->RootScore() : 0.0f; }

  const int kind;
  CAIPlan* requester;
  float amount = 0.0f;
};

class CAIMoneyNeed : public CAINeed {
 public:
  explicit CAIMoneyNeed(CAIPlan* requester) : CAINeed(kResourceMoney, requester) {}
  void Satisfy(CAIAgent* giver) override;
};

class CAIArmyNeed : public CAINeed {
 public:
  explicit CAIArmyNeed(CAIPlan* requester) : CAINeed(kResourceArmy, requester) {}
  void SatisfyWithUnits(CAIKing* king) override;

  int gathered = 0;
  CProvince* target = nullptr;
  bool buildRequested = false;
  float weight1 = 0.0f;
  float weight2 = 0.0f;
};

class CAIFleetNeed : public CAINeed {
 public:
  explicit CAIFleetNeed(CAIPlan* requester) : CAINeed(kResourceFleet, requester) {}
  bool IsSatisfied() const override { return CAINeed::IsSatisfied() && capacity == 0; }
  void Clear() override {
    CAINeed::Clear();
    capacity = 0;
  }
  void SatisfyWithUnits(CAIKing* king) override;

  CProvince* target = nullptr;
  int capacity = 0;
};

class CAIProvinceNeed : public CAINeed {
 public:
  explicit CAIProvinceNeed(CAIPlan* requester, int kind = kResourceProvince)
      : CAINeed(kind, requester) {}
  void Satisfy(CAIAgent* giver) override;

  CProvince* target = nullptr;
};

class CAICoastalProvinceNeed : public CAIProvinceNeed {
 public:
  explicit CAICoastalProvinceNeed(CAIPlan* requester)
      : CAIProvinceNeed(requester, kResourceCoastalProvince) {}
  void Satisfy(CAIAgent* giver) override;
};
