// The build plans: raising an army or a fleet. A build plan keeps the troop (or ship)
// counts it still wants; it asks the King for a province to build in, works out how much of
// that the province can raise, asks for the money, orders the construction once the money
// is there, hands each finished unit on, and finishes when nothing more is wanted.
#pragma once
#include <array>
#include <vector>

#include "ai/plans/funded_plan.h"
#include "core/object_id.h"

class CAIBuildPlan : public CAIFundedPlan {
 public:
  static constexpr int kKinds = 5;
  using Counts = std::array<int, kKinds>;

  // The size of one raising step of each type; raised to at least 1.
  CAIBuildPlan(CAIKing* king, const Counts& unitSizes);

  void Start() override;
  void Stop() override;
  void Finish() override;
  void Cancel() override;
  void OnMoneyReceived() override;

  // What the province would cost, how many raising steps it can take, whether the country
  // may raise the batch there; ordering the batch under the id.
  virtual float Cost(CProvince* province) = 0;
  virtual int Capacity(CProvince* province) = 0;
  virtual bool CanRaise(CProvince* province) = 0;
  virtual void StartBuilding(const CObjectId& id, CProvince* province) = 0;
  virtual void RequestAnotherProvince() = 0;
  virtual void ReturnProvince(CProvince* province) = 0;
  // A construction of this plan was cancelled: the province goes back, and the plan asks
  // for another one or ends.
  virtual void OnConstructionCancelled(CUnit* unit);

  // Whether a wanted count is above one raising step (there is more to build).
  bool WantsMoreThanAStep() const;
  bool IsWaiting() const { return !waiting.empty(); }
  bool IsWaitingFor(const CObjectId& id) const;

  // Troop (or ship) counts still to raise, and those of the batch being prepared.
  Counts wanted{};
  Counts batch{};
  Counts unitSize{};
  std::array<float, kKinds> weights{};
  // A construction under way: the unit's id and the province it is raised in (a fleet
  // stands in the sea its harbour opens onto, not in that province).
  struct Construction {
    CObjectId id;
    CProvince* province;
  };
  std::vector<Construction> waiting;
  // Provinces the King has handed to the plan and not taken back.
  CProvinceList offered;

 protected:
  // The province arrived (either pool).
  void ReceiveProvince(CProvince* province);
  bool ReleaseOffered(CProvince* province) { return offered.Remove(province); }
  // A finished unit of this plan came back: on to the parent plan or the King.
  bool TakeFinishedUnit(CUnit* unit);
  // The withdrawn unit's counts are wanted again.
  void OnRaisingCancelled(CUnit* unit);
  // Wanted counts that add up to nothing become 100 of the first type, scored -1.
  void EnsureSomethingWanted();

 private:
  // Takes the waiting entry of the id; null province when there is none.
  CProvince* TakeWaiting(const CObjectId& id);
  void FinishWhenDone();
};

class CAIBuildArmyPlan : public CAIBuildPlan {
 public:
  using CAIBuildPlan::CAIBuildPlan;

  int GetPlanType() const override { return kPlanBuildArmy; }
  // Only the province counts: the troops wanted follow its terrain.
  void SetTarget(float strength, int count, CProvince* province);
  using CAIProvincePlan::SetTarget;

  float Cost(CProvince* province) override;
  int Capacity(CProvince* province) override;
  bool CanRaise(CProvince* province) override;
  void StartBuilding(const CObjectId& id, CProvince* province) override;
  void RequestAnotherProvince() override;
  void ReturnProvince(CProvince* province) override;

  CProvinceList* GetProvinces() override { return &offered; }
  void OnProvinceReceived(CProvince* province) override { ReceiveProvince(province); }
  bool ReleaseProvince(CProvince* province) override { return ReleaseOffered(province); }
  bool OfferArmy(CUnit* army) override { return TakeFinishedUnit(army); }
  void OnArmyRaisingCancelled(CUnit* army) override { OnRaisingCancelled(army); }
};

class CAIBuildFleetPlan : public CAIBuildPlan {
 public:
  using CAIBuildPlan::CAIBuildPlan;

  int GetPlanType() const override { return kPlanBuildFleet; }
  // The largest ship type the country may raise in the province is wanted.
  void SetTarget(CProvince* province);
  using CAIProvincePlan::SetTarget;

  float Cost(CProvince* province) override;
  int Capacity(CProvince* province) override;
  bool CanRaise(CProvince* province) override;
  void StartBuilding(const CObjectId& id, CProvince* province) override;
  void RequestAnotherProvince() override;
  void ReturnProvince(CProvince* province) override;

  CProvinceList* GetCoastalProvinces() override { return &offered; }
  void OnCoastalProvinceReceived(CProvince* province) override { ReceiveProvince(province); }
  bool ReleaseCoastalProvince(CProvince* province) override { return ReleaseOffered(province); }
  bool OfferFleet(CUnit* fleet) override { return TakeFinishedUnit(fleet); }
  void OnFleetRaisingCancelled(CUnit* fleet) override { OnRaisingCancelled(fleet); }
};
