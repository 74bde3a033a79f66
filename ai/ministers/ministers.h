// The King's ministers: the Generals, war generals and Admirals (for now stand-ins that
// start as ministers and plan nothing), the diplomat with its relation agents, and the
// builder.
#pragma once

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

class CAIAdmiral : public CAIStandInMinister {
 public:
  using CAIStandInMinister::CAIStandInMinister;
  const char* GetClassName() const override { return "Admiral"; }
  bool IsAdmiral() const override { return true; }
};

class CAIDiplomat : public CAICompositeAgent {
 public:
  using CAICompositeAgent::CAICompositeAgent;
  const char* GetClassName() const override { return "Diplomat"; }
};

class CAIBuilder : public CAICompositeAgent {
 public:
  using CAICompositeAgent::CAICompositeAgent;
  const char* GetClassName() const override { return "Builder"; }
};

// The King's view of one other country id (1 to 65, existing or not).
class CAIRelationAgent : public CAIAgent {
 public:
  CAIRelationAgent(CAIKing* king, int target);
  CAIKing* GetKing() override { return king_; }
  // Whether the country of the target id's alliance invitation is taken; draws once from
  // the game's generator when the country exists.
  virtual bool AcceptsAlliance();
  // Whether the target's peace offer is taken: an even chance; false when there is no such
  // country.
  virtual bool AcceptsPeace();

  const int target;

 private:
  CAIKing* king_;
};
