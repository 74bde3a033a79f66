// The General: the military minister of one land area of its country. It keeps a standing
// defend plan for the area, attacks enemy armies that come near, conquers enemy provinces
// it can reach over land and sends invasions over the sea. The war general is a General
// the King makes for an enemy land area overseas while a war lasts.
#pragma once
#include "ai/ministers/military_minister.h"
#include "world/units/unit_list.h"

class CAIGeneral : public CAIMilitaryMinister {
 public:
  using CAIMilitaryMinister::CAIMilitaryMinister;

  const char* GetClassName() const override { return "General"; }
  bool IsGeneral() const override { return true; }
  virtual bool IsWarGeneral() const { return false; }

  // The prototypes, the minister's start, the arrival and siege subscriptions and the
  // standing defend plan.
  void StartInArea(CArea* target) override;
  // A periodic wake-up looks for invasion targets first; then as the minister.
  void WakeUp(int value) override;
  void Stop() override;

  // 0.6 of the hostile and neutral strength there (full at 10,000 hostile) and 0.4 of how
  // near the province lies to the area (full for an own province, none 400 pixels away).
  float ThreatScore(CProvince* province) override;
  bool PlanAttacks() override;
  bool TryAttack(CProvince* province) override;
  bool PlanCampaigns() override;
  bool TryCampaign(CProvince* province) override;
  // Breadth first through own and enemy land from the area, for a province to conquer;
  // an enemy's capital area is considered as soon as it is reached.
  bool ConquestSearch(CArea* from);
  // Invasions of the area's provinces when more than a quarter of them are foreign.
  bool InvasionCheck();
  // The own province of the area with the best 2 x fortress level, less 4 on the coast and
  // 10 beside foreign land.
  void ChooseHome() override;
  void OnPeaceMade() override;
  void OnWarStarted() override;
  void OnPlanFinished(int planType, CProvince* target) override { OnPlanEnded(planType, target); }
  void OnPlanCancelled(int planType, CProvince* target) override { OnPlanEnded(planType, target); }

  void OnArmyArrived(CUnit* army) override { OnUnitSeen(army); }
  void OnSiegeStarted(CProvince* province) override;
  // The nearest running plan that takes it; otherwise the army is held.
  bool OfferArmy(CUnit* army) override;
  CUnitList* GetArmies() override { return &armies; }
  void OnArmyLost(CUnit* army) override { armies.Remove(army); }

  CUnitList armies;

 private:
  void OnPlanEnded(int planType, CProvince* target);
  bool IsEnemy(const CCountry* country) const;
};

class CAIWarGeneral : public CAIGeneral {
 public:
  using CAIGeneral::CAIGeneral;

  bool IsWarGeneral() const override { return true; }
  // The General's start, then invasions at once.
  void StartInArea(CArea* target) override;
  // Peace with the area's owner finishes it; an area left without provinces cancels it.
  void OnPeace(CCountry* first, CCountry* second) override;
  void OnProvinceChangedHands(CCountry* oldOwner, CProvince* province) override;
};
