// The King: the root agent of one computer country. It owns every other agent of the
// country, holds the country's free money, armies, fleets and provinces, and hands them to
// plans on request through its need queues.
#pragma once
#include <array>

#include "ai/agents/agent.h"
#include "ai/plans/plan.h"

class CAINeed;
class CAIPlan;
class CArea;

class CAIKing : public CAIAgent {
 public:
  explicit CAIKing(CCountry* owner);
  // Deletes its children first (they release their requests here), then the need records.
  ~CAIKing() override;

  // _CKVEVT_TICK_RESOURCE_ serves the kind's needs while active; _CKVEVT_ADD_OWNERAREA_ is
  // taken. Both answer 3.
  int HandleEvent(CKVEvent* event) override;

  CAIKing* GetKing() override { return this; }
  bool IsKing() const override { return true; }
  const char* GetClassName() const override { return "King"; }

  // Money: never more than the treasury less what plans hold (beyond a slack of 0.0001).
  float GetMoney() const override { return money_; }
  void AddMoney(float amount) override;
  void SubtractMoney(float amount) override;

  // Armies, fleets and provinces.
  CUnitList* GetArmies() override { return &armies_; }
  CUnitList* GetFleets() override { return &fleets_; }
  bool OfferArmy(CUnit* army) override;
  bool OfferFleet(CUnit* fleet) override;
  void OnArmyLost(CUnit* army) override { armies_.Remove(army); }
  void OnFleetLost(CUnit* fleet) override { fleets_.Remove(fleet); }
  CProvinceList* GetProvinces() override { return &provinces_; }
  CProvinceList* GetCoastalProvinces() override { return &provinces_; }
  void OnProvinceReceived(CProvince* province) override { CheckProvinceRequests(province); }
  void OnCoastalProvinceReceived(CProvince* province) override { CheckProvinceRequests(province); }
  bool ReleaseProvince(CProvince* province) override;
  bool ReleaseCoastalProvince(CProvince* province) override { return ReleaseProvince(province); }

  // Requests of plans.
  void RequestMoney(CAIPlan* plan, float amount);
  void RequestArmy(CAIPlan* plan, float strength, float weight1, float weight2, CProvince* target);
  void RequestFleet(CAIPlan* plan, float count, int capacity, CProvince* target);
  void RequestProvince(CAIPlan* plan, CProvince* target);
  void RequestCoastalProvince(CAIPlan* plan, CProvince* target);
  // A plan's open requests and holdings are forgotten (a plan being killed or deleted).
  virtual void ReleasePlan(CAIPlan* plan);
  // Wakes the province requests when the province may serve them.
  virtual void CheckProvinceRequests(CProvince* province);
  // Enters a plan in the holder list of a resource kind, by root score, once.
  virtual void AddHolder(int kind, CAIPlan* plan);

  // The need queues.
  void AddNeed(int kind, CAINeed* need, bool trigger);
  // A _CKVEVT_TICK_RESOURCE_ of the kind for tomorrow, unless one is pending.
  void PostNeedEvent(int kind);
  void ProcessNeeds(int kind);
  // Gives the army to the General of its area or the nearest; false when none takes it.
  bool AssignArmyToGeneral(CUnit* army);

  // The area graph's notices: a land area of the country gained or lost its border with a
  // sea area (the land area named too); a land area, of any country, is gone.
  virtual void OnSeaLinkGained(CArea* /*sea*/) {}
  virtual void OnSeaLinkLost(CArea* /*sea*/, CArea* /*land*/) {}
  virtual void OnAreaRemoved(CArea* /*land*/) {}

  const CList<CAINeed*>& NeedQueue(int kind) const { return needs_[kind]; }
  const CList<CAIPlan*>& HolderList(int kind) const { return holders_[kind]; }
  bool IsPending(int kind) const { return pending_[kind]; }
  // The money the plans of the money holder list hold.
  float HeldByPlans() const;

 protected:
  // Keeps the money within the treasury less the plans' holdings.
  void ClampMoney();

  float money_ = 0.0f;
  CUnitList armies_;
  CUnitList fleets_;
  CProvinceList provinces_;
  std::array<CList<CAINeed*>, kResourceKinds> needs_;
  std::array<CList<CAIPlan*>, kResourceKinds> holders_;
  std::array<bool, kResourceKinds> pending_{};
  bool holderWalk_ = false;
};
