/*
 * Decides where one land area's country should attack, conquer or invade, and leaves scoring,
 * queueing and starting to the minister base. StartInArea fills the prototype slots before
 * anything is planned, because the planning calls queue nothing from an empty slot. Periodic
 * wake-ups, sieges, war declarations and ended plans lead to TryPlan, ConsiderTargets or
 * ConsiderUnitLocations, which put plans in the base's queue. The war general reuses this and adds
 * the rules by which it ends itself.
 */
#include "ai/ministers/general.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

#include "ai/agents/king.h"
#include "ai/agents/notification_hub.h"
#include "ai/areas/area_graph.h"
#include "ai/plans/defend_plan.h"
#include "ai/plans/land_plans.h"
#include "world/country/country.h"
#include "world/map/map_tables.h"
#include "world/map/province.h"
#include "world/units/unit.h"

namespace {

constexpr int kGeneralSubscriptions[] = {kAIArmyArrived, kAISiegeStarted};

// Null does not count as sea, so callers test for it separately.
bool IsSea(const CProvince* province) { return province && !province->IsLand(); }

}  // namespace

// False for a null country, so unowned land is not treated as an enemy's.
bool CAIGeneral::IsEnemy(const CCountry* country) const {
  return owner && country && owner->IsAtWarWith(country->GetCountryId());
}

// Start, wake-ups and stop

void CAIGeneral::StartInArea(CArea* target) {
  CAIKing* king = GetKing();
  SetPrototype(kLandAttackSlot, new CAILandAttackPlan(king));
  SetPrototype(kConquerSlot, new CAIConquerPlan(king));
  SetPrototype(kDefendSlot, new CAIDefendPlan(king));
  SetPrototype(kInvasionSlot, new CAIInvasionPlan(king));
  StartMinister(target);
  for (int kind : kGeneralSubscriptions) Subscribe(kind, false);
  auto* defend = new CAIDefendPlan(king);
  defend->SetParent(this);
  // An area without provinces still gets its defend plan, with a null target province.
  CProvince* first = target && !target->provinces.IsEmpty() ? target->provinces.First().Item() : nullptr;
  defend->SetTarget(first, target);
  AdoptChild(defend);
  defend->Start();
  // A General made while its country is at war (a saved game, an area won or split off in
  // a war) plans its war at once, as a declaration would have made it plan.
  if (owner && owner->IsAtWarWithAnyone()) {
    PlanAttacks();
    PlanCampaigns();
  }
}

void CAIGeneral::WakeUp(int value) {
  if (value == 1) InvasionCheck();
  CAIMilitaryMinister::WakeUp(value);
}

// Emptying the slots deletes the prototypes; a planning call that arrives later finds a null
// prototype and queues nothing.
void CAIGeneral::Stop() {
  for (int kind : kGeneralSubscriptions) Unsubscribe(kind);
  for (int slot = 0; slot < kPrototypeSlots; ++slot) SetPrototype(slot, nullptr);
  CAIMilitaryMinister::Stop();
}

// Scores and planning

float CAIGeneral::ThreatScore(CProvince* province) {
  if (!province) return 0.0f;
  int hostile = 0;
  int neutral = 0;
  int allied = 0;
  province->CountUnitsBySide(owner, hostile, neutral, allied);
  // Hostile strength weighs twice as much as neutral: 5,000 hostile and 2,000 neutral give 0.5 +
  // 0.1 = 0.6. For a foreign province 100 pixels from the nearest one of the area p is 0.75, so
  // the score is 0.36 + 0.3 = 0.66.
  const float a = std::min(1.0f, static_cast<float>(hostile) * 0.0001f +
                                     static_cast<float>(neutral) * 0.00005f);
  float p = 1.0f;
  if (!owner || province->owner != owner) {
    // Starts at the distance where p reaches 0, so an empty or null area adds no nearness. A
    // foreign province listed in the area is at distance 0 from itself and gets the full 1.
    double nearest = 400.0;
    const CMapPoint centre = province->GetCenter();
    if (area) {
      for (const CProvince* other : area->provinces) {
        const CMapPoint there = other->GetCenter();
        const double dx = static_cast<double>(there.x - centre.x);
        const double dy = static_cast<double>(there.y - centre.y);
        nearest = std::min(nearest, std::sqrt(dx * dx + dy * dy));
      }
    }
    p = std::max(0.0f, 1.0f - static_cast<float>(nearest) * 0.0025f);
  }
  return 0.6f * a + 0.4f * p;
}

bool CAIGeneral::PlanAttacks() {
  bool queued = false;
  for (int id = 0; id < kCountrySlotCount; ++id) {
    CCountry* country = g_Countries[id];
    if (!country || !owner || !owner->IsAtWarWith(id)) continue;
    if (ConsiderUnitLocations(kLandAttackSlot, country->units)) queued = true;
  }
  return queued;
}

bool CAIGeneral::TryAttack(CProvince* province) {
  if (!province || IsSea(province)) return false;
  return TryPlan(kLandAttackSlot, province);
}

bool CAIGeneral::TryCampaign(CProvince* province) {
  if (!province || IsSea(province)) return false;
  return TryPlan(kConquerSlot, province);
}

bool CAIGeneral::PlanCampaigns() {
  if (!area) return false;
  // Both results are taken before they are combined; joining the calls directly with || would skip
  // the wider search whenever the area itself gave a plan.
  const bool near = ConsiderTargets(kConquerSlot, area->provinces, nullptr);
  const bool far = ConquestSearch(area);
  return near || far;
}

// The marks record visited areas on the map itself, so every return after the first mark has to
// pass ClearMarks.
bool CAIGeneral::ConquestSearch(CArea* from) {
  if (!from) return false;
  from->mark = true;
  // Enemy areas next door are all tried before the walk. One that yields a plan is marked, so the
  // walk neither tries it again nor passes through it.
  for (const CAreaLink* link : Snapshot(from->links)) {
    CArea* next = link->area;
    if (!next || !next->AsLandArea() || !IsEnemy(GetAreaOwner(next))) continue;
    if (ConsiderTargets(kConquerSlot, next->provinces, nullptr)) next->mark = true;
  }
  bool found = false;
  std::deque<CArea*> walk{from};
  while (!walk.empty() && !found) {
    CArea* here = walk.front();
    walk.pop_front();
    const CCountry* holder = GetAreaOwner(here);
    // An enemy capital area reached over a link was already tried before it joined the walk, so it
    // is not tried again here.
    if (IsEnemy(holder) && !here->IsOwnersCapitalArea() &&
        ConsiderTargets(kConquerSlot, here->provinces, nullptr)) {
      found = true;
      break;
    }
    for (const CAreaLink* link : Snapshot(here->links)) {
      CArea* next = link->area;
      if (!next || next->mark || !next->AsLandArea()) continue;
      // Marked before the owner test, so an area is examined once even when it is rejected.
      // Unowned and neutral land blocks the walk.
      next->mark = true;
      const CCountry* nextOwner = GetAreaOwner(next);
      if (!nextOwner || (nextOwner != owner && !IsEnemy(nextOwner))) continue;
      if (next->IsOwnersCapitalArea() && ConsiderTargets(kConquerSlot, next->provinces, nullptr)) {
        found = true;
        break;
      }
      walk.push_back(next);
    }
  }
  ClearMarks(from);
  return found;
}

bool CAIGeneral::InvasionCheck() {
  if (!area || area->provinces.IsEmpty()) return false;
  int foreign = 0;
  for (const CProvince* province : area->provinces) foreign += province->owner != owner ? 1 : 0;
  // One foreign province of 4 is exactly 0.25 and stops here; 2 of 7 is about 0.29 and goes on.
  const float share = static_cast<float>(foreign) / static_cast<float>(area->provinces.Count());
  if (share <= 0.25f) return false;
  return ConsiderTargets(kInvasionSlot, area->provinces, nullptr);
}

void CAIGeneral::ChooseHome() {
  home = nullptr;
  if (!area) return;
  int best = 0;
  for (CProvince* province : area->provinces) {
    if (!owner || province->owner != owner) continue;
    int value = 2 * province->GetFortressLevel();
    if (province->harbourValue != 0) value -= 4;
    if (province->HasForeignLandNeighbour()) value -= 10;
    // The first own province is taken even at a negative value, and a tie keeps the earlier one. A
    // level 3 fortress on the coast gives 6 - 4 = 2 and beats an unfortified inland province at 0.
    if (!home || value > best) {
      home = province;
      best = value;
    }
  }
}

void CAIGeneral::OnPeaceMade() {
  // Garrisons are spread again only when no other war is left.
  if (!owner || owner->IsAtWarWithAnyone() || IsWarGeneral()) return;
  if (CAIPlan* plan = FindDefendPlan()) static_cast<CAIDefendPlan*>(plan)->RedistributeGarrisons();
}

void CAIGeneral::OnWarStarted() {
  if (CAIPlan* plan = FindDefendPlan()) static_cast<CAIDefendPlan*>(plan)->CancelGarrisons();
}

void CAIGeneral::OnPlanEnded(int planType, CProvince* target) {
  if (!target || !target->owner) return;
  switch (planType) {
    case kPlanLandAttack:
      // A conquest of the same province is the first choice; only when none can be queued is the
      // whole front planned afresh.
      if (!TryPlan(kConquerSlot, target)) {
        PlanAttacks();
        PlanCampaigns();
      }
      break;
    case kPlanConquer:
      // Passing the target as the near province skips it and favours its neighbours, so the
      // conquest carries on into adjoining land.
      if (IsEnemy(target->owner) && target->area &&
          ConsiderTargets(kConquerSlot, target->area->provinces, target)) {
        break;
      }
      PlanAttacks();
      PlanCampaigns();
      break;
    case kPlanInvasion:
      InvasionCheck();
      break;
    default:
      break;
  }
}

// Hooks

void CAIGeneral::OnSiegeStarted(CProvince* province) {
  if (!province || !area || province->area != area) return;
  // TryPlan refuses a province that already has a plan, so at most one of the three kinds is
  // queued, conquest having the first chance.
  if (TryPlan(kConquerSlot, province)) return;
  TryPlan(kLandAttackSlot, province);
  TryPlan(kInvasionSlot, province);
}

bool CAIGeneral::OfferArmy(CUnit* army) {
  if (OfferToNearestPlan(army)) return true;
  BounceUnit(army);
  return false;
}

// The war general

void CAIWarGeneral::StartInArea(CArea* target) {
  // Has to come first: InvasionCheck reads the area and uses the invasion prototype, both set by
  // this call.
  CAIGeneral::StartInArea(target);
  InvasionCheck();
}

void CAIWarGeneral::OnPeace(CCountry* first, CCountry* second) {
  if (!owner || !active) return;
  const bool ours = first == owner || second == owner;
  const bool empty = !area || area->provinces.IsEmpty();
  if (ours) {
    // The holder may be the former enemy or, when the area has been taken, our own country; either
    // one finishes the war general.
    const CCountry* holder = empty ? nullptr : GetAreaOwner(area);
    // The King's report of the finish takes it out of its General list.
    if (holder && (holder == first || holder == second)) Finish();
  } else if (empty) {
    Cancel();
  }
}

void CAIWarGeneral::OnProvinceChangedHands(CCountry* oldOwner, CProvince* province) {
  if (!active) return;
  // Tested before the base handler, so a war general that is being cancelled does not choose a new
  // home.
  if (!area || area->provinces.IsEmpty()) {
    Cancel();
    return;
  }
  CAIGeneral::OnProvinceChangedHands(oldOwner, province);
}
