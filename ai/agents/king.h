// The King: the root agent of one computer country. It owns every other agent of the
// country, holds the country's free money, armies, fleets and provinces, and hands them to
// plans on request through its need queues.
#pragma once
#include <array>

#include "ai/agents/agent.h"
#include "ai/plans/plan.h"

class CAIBuildArmyPlan;
class CAIMilitaryMinister;
class CAINeed;
class CAIPlan;
class CAIRelationAgent;
class CArea;

inline constexpr int kRelationAgentSlots = 66;

class CAIKing : public CAIAgent {
 public:
  explicit CAIKing(CCountry* owner);
  // Deletes its children first (they release their requests here), then the need records.
  ~CAIKing() override;

  // _CKVEVT_TICK_RESOURCE_ serves the kind's needs while active; _CKVEVT_ADD_OWNERAREA_ is
  // taken. Both answer 3.
  int HandleEvent(CKVEvent* event) override;

  // Takes the country's units and provinces and its money, makes the diplomat, the builder,
  // the relation agents, a General per land area and an Admiral per sea it touches,
  // subscribes and schedules its first wake-up.
  void Start() override;
  // Recomputes the force demands, keeps a build-army plan, disbands one stranded army and
  // wakes the need queues; then the next wake-up.
  void WakeUp(int value) override;
  // Unsubscribes, ends its children, lets go of every unit and its money.
  void Stop() override;
  void OnChildFinished(CAIAgent* child) override { OnChildEnded(child); }
  void OnChildCancelled(CAIAgent* child) override { OnChildEnded(child); }

  // Notices.
  void OnArmyArrived(CUnit* army) override;
  void OnArmyCombatEnded(CUnit* army) override { OnArmyArrived(army); }
  void OnFleetArrived(CUnit* fleet) override;
  void OnFleetCombatEnded(CUnit* fleet) override { OnFleetArrived(fleet); }
  void OnProvinceChangedHands(CCountry* oldOwner, CProvince* province) override;
  void OnPeace(CCountry* a, CCountry* b) override;
  void OnWarDeclared(CCountry* declaring, CCountry* declaredUpon) override;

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
  virtual void OnSeaLinkGained(CArea* sea);
  virtual void OnSeaLinkLost(CArea* sea, CArea* land);
  virtual void OnAreaRemoved(CArea* land);
  // One of the country's own land areas is new.
  virtual void OnAreaAdded(CArea* land);

  void UpdateForceDemands();
  void MaintainArmyPlan();
  void MakeGeneral(CArea* land);
  // A war general for each land area of the enemy that touches a sea and no land of ours
  // and has no General yet; only for a country with a coast.
  void MakeWarGenerals(CCountry* enemy);
  void MakeAdmiral(CArea* sea);
  CAIMilitaryMinister* FindAdmiral(const CArea* sea) const;
  void SharePriorities();
  void PostAddOwnerArea();

  int ArmyRoom() const { return armyRoom_; }
  int FleetDemand() const { return fleetDemand_; }
  CAIRelationAgent* RelationAgent(int countryId) const {
    return countryId >= 0 && countryId < kRelationAgentSlots ? relationAgents_[countryId] : nullptr;
  }
  const CList<CAIMilitaryMinister*>& Generals() const { return generals_; }
  const CList<CAIMilitaryMinister*>& Admirals() const { return admirals_; }
  CAIBuildArmyPlan* BuildArmyPlan() const { return buildArmyPlan_; }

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
  int armyRoom_ = 0;
  int fleetDemand_ = 0;
  std::array<CAIRelationAgent*, kRelationAgentSlots> relationAgents_{};
  CList<CAIMilitaryMinister*> generals_;
  CList<CAIMilitaryMinister*> admirals_;
  CAIBuildArmyPlan* buildArmyPlan_ = nullptr;

 private:
  void OnChildEnded(CAIAgent* child);
  void ScheduleNextWakeUp();
};
