// The King: the root agent of one computer country. It owns every other agent of the
// country and holds the country's free money, armies, fleets and provinces.
#pragma once
#include "ai/agents/agent.h"

class CAIPlan;
class CArea;

class CAIKing : public CAIAgent {
 public:
  explicit CAIKing(CCountry* owner) : CAIAgent(owner) {}
  ~CAIKing() override = default;

  CAIKing* GetKing() override { return this; }
  bool IsKing() const override { return true; }
  const char* GetClassName() const override { return "King"; }
  bool OfferArmy(CUnit* /*army*/) override { return false; }

  // A plan's open requests and holdings are forgotten (a plan being killed).
  virtual void ReleasePlan(CAIPlan* /*plan*/) {}
  // Wakes the province requests when the province may serve them.
  virtual void CheckProvinceRequests(CProvince* /*province*/) {}
  // Enters a plan in the holder list of a resource kind (0 money, 3 provinces, 4 coasts).
  virtual void AddHolder(int /*kind*/, CAIPlan* /*plan*/) {}

  // The area graph's notices: a land area of the country gained or lost its border with a
  // sea area (the land area named too); a land area, of any country, is gone.
  virtual void OnSeaLinkGained(CArea* /*sea*/) {}
  virtual void OnSeaLinkLost(CArea* /*sea*/, CArea* /*land*/) {}
  virtual void OnAreaRemoved(CArea* /*land*/) {}
};
