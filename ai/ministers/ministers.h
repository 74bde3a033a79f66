// The King's ministers: the Generals and war generals (for now stand-ins that start as
// ministers and plan nothing), the Admirals (ai/ministers/admiral.h) and the diplomat with
// its relation agents (ai/ministers/diplomat.h). The builder is ai/ministers/builder.h.
#pragma once

#include "ai/ministers/admiral.h"
#include "ai/ministers/diplomat.h"
#include "ai/ministers/military_minister.h"

// Stand-ins until their own work is planned: they start as ministers and plan nothing.
class CAIStandInMinister : public CAIMilitaryMinister {
 public:
  using CAIMilitaryMinister::CAIMilitaryMinister;
  void StartInArea(CArea* target) override { StartMinister(target); }
  float ThreatScore(CProvince* /*province*/) override { return 0.0f; }
  bool PlanAttacks() override { return false; }
  bool TryAttack(CProvince* /*province*/) override { return false; }
  bool PlanCampaigns() override { return false; }
  bool TryCampaign(CProvince* /*province*/) override { return false; }
  void OnPeaceMade() override {}
  void OnWarStarted() override {}
  void ChooseHome() override {}
  void OnPlanFinished(int /*planType*/, CProvince* /*target*/) override {}
  void OnPlanCancelled(int /*planType*/, CProvince* /*target*/) override {}
};

class CAIGeneral : public CAIStandInMinister {
 public:
  using CAIStandInMinister::CAIStandInMinister;
  const char* GetClassName() const override { return "General"; }
  bool IsGeneral() const override { return true; }
};

class CAIWarGeneral : public CAIGeneral {
 public:
  using CAIGeneral::CAIGeneral;
  const char* GetClassName() const override { return "WarGeneral"; }
};
