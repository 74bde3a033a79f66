/*
 * Plans naval attacks and blockades over the provinces of one sea area and moves fleets between
 * those plans and a home port. When a blockade or break-blockade plan ends, the handlers lead back
 * into the same searches, so one plan's end can start the next. ChooseHome sets the port that
 * OfferFleet and OnFleetArrived work with; while it is null, offered fleets are bounced and
 * arriving ones are not redirected.
 */
#include "ai/ministers/admiral.h"

#include <algorithm>

#include "ai/agents/king.h"
#include "ai/agents/notification_hub.h"
#include "ai/areas/area_graph.h"
#include "ai/plans/naval_plans.h"
#include "world/country/country.h"
#include "world/map/province.h"
#include "world/units/unit.h"

CAIAdmiral::CAIAdmiral(CAIKing* king) : CAIMilitaryMinister(king ? king->owner : nullptr, king) {}

// Fills the three plan slots before StartMinister runs; TryAttack and TryCampaign later name the
// attack and blockade slots.
void CAIAdmiral::StartInArea(CArea* sea) {
  CAIKing* k = GetKing();
  SetPrototype(kBreakBlockadeSlot, new CAIBreakBlockadePlan(k));
  SetPrototype(kBlockadeSlot, new CAIBlockadePlan(k));
  SetPrototype(kNavalAttackSlot, new CAINavalAttackPlan(k));
  StartMinister(sea);
  Subscribe(kAIFleetArrived, false);
}

void CAIAdmiral::Stop() {
  Unsubscribe(kAIFleetArrived);
  CAIMilitaryMinister::Stop();
}

// With 15 hostile and 12 neutral the score is 0.5 + 0.2 = 0.7; 30 hostile alone already reach the
// cap of 1. Allied strength is counted but does not lower it.
float CAIAdmiral::ThreatScore(CProvince* province) {
  if (!province) return 0.0f;
  int hostile = 0;
  int neutral = 0;
  int allied = 0;
  province->CountUnitsBySide(owner, hostile, neutral, allied);
  return std::min(1.0f, static_cast<float>(hostile) / 30.0f + static_cast<float>(neutral) / 60.0f);
}

bool CAIAdmiral::PlanAttacks() {
  if (!owner || !owner->IsAtWarWithAnyone() || !area) return false;
  return ConsiderTargets(kNavalAttackSlot, area->provinces, nullptr);
}

bool CAIAdmiral::TryAttack(CProvince* province) { return TryPlan(kNavalAttackSlot, province); }

bool CAIAdmiral::PlanCampaigns() {
  if (!owner || !owner->IsAtWarWithAnyone() || !area) return false;
  return ConsiderTargets(kBlockadeSlot, area->provinces, nullptr);
}

bool CAIAdmiral::TryCampaign(CProvince* province) { return TryPlan(kBlockadeSlot, province); }

void CAIAdmiral::ChooseHome() {
  CProvince* best = nullptr;
  int bestValue = 0;
  if (area && owner) {
    const int own = owner->GetCountryId();
    for (const CAreaLink* link : area->links) {
      CArea* land = link ? link->area : nullptr;
      // Only the owner's own land areas on this sea can hold a home, so the provinces of all other
      // areas are passed over unseen.
      if (!land || !land->AsLandArea() || land->provinces.IsEmpty() || GetAreaOwner(land) != owner) {
        continue;
      }
      for (CProvince* province : land->provinces) {
        if (!province || province->harbourValue == 0 || province->GetOwner() != owner) continue;
        const CProvince* port = GetProvince(province->harbourValue);
        // A province may have its port on another sea; fleets waiting there would be outside this
        // minister's area.
        if (!port || port->area != area) continue;
        int value = 2 * province->GetFortressLevel();
        bool foreign = false;
        const int landCount = std::min(province->landNeighbourCount, province->NeighbourCount());
        for (int i = 0; i < landCount && !foreign; ++i) {
          const CProvince* next = GetProvince(province->NeighbourAt(i));
          const CCountry* holder = next && next->IsLand() ? next->GetOwner() : nullptr;
          foreign = holder && holder != owner;
        }
        if (foreign) value -= 10;
        if (port->HasUnitsAtWarWith(own)) value -= 10;
        // The first port found is taken even with a negative value: fortress level 3 beside a
        // foreign neighbour gives 6 - 10 = -4. On a tie the earlier port stays.
        if (!best || value > bestValue) {
          best = province;
          bestValue = value;
        }
      }
    }
  }
  home = best;
}

void CAIAdmiral::OnPlanFinished(int planType, CProvince* target) {
  if (planType == kPlanBreakBlockade) {
    PlanAttacks();
    PlanCampaigns();
  } else if (planType == kPlanBlockade) {
    // The same target is tried again first; the wider searches run only if that fails.
    if (!TryPlan(kBlockadeSlot, target)) {
      PlanAttacks();
      PlanCampaigns();
    }
  }
}

void CAIAdmiral::OnPlanCancelled(int planType, CProvince* target) {
  if (planType == kPlanBreakBlockade) {
    PlanAttacks();
    PlanCampaigns();
  } else if (planType == kPlanBlockade) {
    // Unlike after a finished blockade, both searches run here whether or not the retry succeeds.
    TryPlan(kBlockadeSlot, target);
    PlanAttacks();
    PlanCampaigns();
  }
}

bool CAIAdmiral::OfferFleet(CUnit* fleet) {
  if (!fleet) return false;
  if (!home) {
    BounceUnit(fleet);
    return false;
  }
  // A fleet that some plan could use goes there; any other waits in the home port.
  if (fleet->location == home->Number() && fleet->GetAttackValue() + fleet->GetDefenceValue() > 0.1f &&
      OfferToNearestPlan(fleet)) {
    return true;
  }
  if (TakeAndMoveFleet(fleet, home->Number(), 0)) return true;
  BounceUnit(fleet);
  return false;
}

void CAIAdmiral::OnFleetArrived(CUnit* fleet) {
  if (!fleet) return;
  // The destination is compared, not the location, so a fleet already bound for home gets no
  // second order.
  if (fleet->agent == this && home && fleet->GetDestination() != home->Number()) {
    MoveFleet(fleet, home->Number(), 0);
  }
  OnUnitSeen(fleet);
}
