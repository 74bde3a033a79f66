// The Admiral: the military minister of one sea area. It attacks enemy fleets in its sea
// while the country is at war, considers blockades, keeps a home port where its free fleets
// wait, and passes fleets on to its naval plans.
#pragma once

#include "ai/ministers/military_minister.h"
#include "world/units/unit_list.h"

class CAIAdmiral : public CAIMilitaryMinister {
 public:
  explicit CAIAdmiral(CAIKing* king);

  const char* GetClassName() const override { return "Admiral"; }
  bool IsAdmiral() const override { return true; }

  // The prototypes (naval attack, break blockade, blockade), the minister's start and the
  // fleet arrivals.
  void StartInArea(CArea* sea) override;
  void Stop() override;

  // min (1, w / 30 + n / 60) of the strength at war with the country (w) and neither at war
  // nor allied with it (n) in the province.
  float ThreatScore(CProvince* province) override;
  // Naval attacks (PlanAttacks) and blockades (PlanCampaigns) on the sea's provinces, only
  // while the country is at war.
  bool PlanAttacks() override;
  bool TryAttack(CProvince* province) override;
  bool PlanCampaigns() override;
  bool TryCampaign(CProvince* province) override;
  void OnPeaceMade() override {}
  void OnWarStarted() override {}
  // The best port province of the country on this sea: 2 per fortress level, 10 less with a
  // foreign land neighbour and 10 less with an enemy in its port sea; null when none.
  void ChooseHome() override;
  void OnPlanFinished(int planType, CProvince* target) override;
  void OnPlanCancelled(int planType, CProvince* target) override;

  CUnitList* GetFleets() override { return &fleets; }
  void OnFleetLost(CUnit* fleet) override { fleets.Remove(fleet); }
  // A fleet in the home port with some fighting value goes to the nearest plan; any other is
  // taken and sent home; without a home it is only held.
  bool OfferFleet(CUnit* fleet) override;
  // An own fleet that stopped elsewhere sails home; every fleet is looked at.
  void OnFleetArrived(CUnit* fleet) override;

  CUnitList fleets;
};
