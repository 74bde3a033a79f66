// The King's ministers: the composite-agent base, the military ministers (Generals, war
// generals, Admirals), the diplomat with its relation agents, and the builder. Until their
// own work is planned they start and wait, with the operations the King calls.
#pragma once
#include "ai/agents/agent.h"

class CArea;

// An agent that owns agents of its own.
class CAICompositeAgent : public CAIAgent {
 public:
  CAICompositeAgent(CCountry* owner, CAIKing* king) : CAIAgent(owner), king_(king) {}
  CAIKing* GetKing() override { return king_; }
  CAICompositeAgent* AsCompositeAgent() override { return this; }
  bool IsCompositeAgent() const override { return true; }
  virtual bool IsGeneral() const { return false; }
  virtual bool IsAdmiral() const { return false; }

 private:
  CAIKing* king_;
};

// A minister assigned to one area.
class CAIMilitaryMinister : public CAICompositeAgent {
 public:
  using CAICompositeAgent::CAICompositeAgent;
  // Takes the area and starts.
  virtual void StartInArea(CArea* target) {
    area = target;
    Start();
  }
  // The first child plan of the defence type; null when none.
  CAIPlan* FindDefendPlan();

  CArea* area = nullptr;
};

class CAIGeneral : public CAIMilitaryMinister {
 public:
  using CAIMilitaryMinister::CAIMilitaryMinister;
  const char* GetClassName() const override { return "General"; }
  bool IsGeneral() const override { return true; }
};

class CAIWarGeneral : public CAIGeneral {
 public:
  using CAIGeneral::CAIGeneral;
  const char* GetClassName() const override { return "WarGeneral"; }
};

class CAIAdmiral : public CAIMilitaryMinister {
 public:
  using CAIMilitaryMinister::CAIMilitaryMinister;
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
