/*
 * Turns an open request into a handover. Money and provinces come from one given giver, while
 * armies and fleets are picked from the country's whole unit list. The unit searches gather
 * candidates with a weighted squared distance, then offer them nearest first and lower the need
 * after each accepted offer. What an army search leaves uncovered becomes a build-army plan under
 * the requester. An active plan that gives up money or a province files a new request with its
 * King, so its loss is queued in turn.
 */
#include "ai/agents/needs.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "ai/agents/king.h"
#include "ai/areas/area_graph.h"
#include "ai/plans/build_plans.h"
#include "world/country/country.h"
#include "world/map/map_tables.h"
#include "world/map/province.h"
#include "world/units/naval_unit.h"
#include "world/units/unit.h"

namespace {

// Bounds the quadratic sort below. The first 100 eligible units in list order are kept, not the
// nearest 100.
constexpr int kMaxCandidates = 100;

std::int64_t SquaredDistance(const CProvince* a, const CProvince* b) {
  const CMapPoint p = a->GetCenter();
  const CMapPoint q = b->GetCenter();
  // Squares rank the same as true distances, so no root is needed; 64 bits leave room for the
  // products and the penalties added later.
  const std::int64_t dx = p.x - q.x;
  const std::int64_t dy = p.y - q.y;
  return dx * dx + dy * dy;
}

// A plan that handed a province on asks its King for another one at once, for its own target.
void AskKingAgain(CAIAgent* giver, void (CAIKing::*request)(CAIPlan*, CProvince*)) {
  // The King is no plan, so giving from his stock ends here.
  if (!giver->IsPlan() || !giver->active) return;
  CAIPlan* plan = giver->AsPlan();
  CAIPlan* provincePlan = plan->AsProvincePlan();
  if (CAIKing* king = plan->GetKing()) {
    (king->*request)(plan, provincePlan ? provincePlan->GetTargetProvince() : nullptr);
  }
}

// A build-army plan raises nothing in a province without a whole tax income: it is never
// handed one.
bool CanServe(const CAIPlan* requester, const CProvince* province) {
  return requester->GetPlanType() != kPlanBuildArmy || province->GetTaxIncomeInt() >= 1;
}

// Reads only the links of the first area; a missing area on either side counts as not linked.
bool Links(const CArea* from, const CArea* to) {
  return from && to && static_cast<bool>(FindLink(from->links, to));
}

// The commander rule of the unit needs: no agent, an agent that is no plan, or a province
// plan other than a transport of a root score at most the requester's priority - 1.
bool MayBeTakenFrom(const CAIAgent* commander, float priority) {
  if (!commander || !commander->IsPlan()) return true;
  auto* plan = const_cast<CAIAgent*>(commander)->AsPlan();
  // At priority 50 a plan scoring 49 can lose its unit, one scoring 49.5 cannot. The gap also
  // stops two plans taking a unit back and forth while their scores hold.
  return plan->GetPlanType() != kPlanTransport && plan->IsProvincePlan() &&
         plan->RootScore() <= priority - 1.0f;
}

// The candidates' ids, nearest first: for each position, every later candidate strictly
// nearer is swapped into it (not a stable sort). The offers look each unit up again by its id.
std::vector<CObjectId> IdsNearestFirst(std::vector<std::pair<std::int64_t, CUnit*>>& candidates) {
  // Distances 5, 3, 1 become 3, 5, 1, then 1, 5, 3 in the first round, and 1, 3, 5 in the second.
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    for (std::size_t j = i + 1; j < candidates.size(); ++j) {
      if (candidates[j].first < candidates[i].first) std::swap(candidates[i], candidates[j]);
    }
  }
  std::vector<CObjectId> ids;
  for (const auto& candidate : candidates) ids.push_back(candidate.second->Id());
  return ids;
}

}  // namespace

// Money

void CAIMoneyNeed::Satisfy(CAIAgent* giver) {
  if (!giver || !requester) return;
  const float c = std::min(amount, giver->GetMoney());
  if (c <= 0.0f) return;
  // Part payment is allowed: a need of 30 met by a giver with 20 stays open at 10. It is lowered
  // before the transfer, so code run by GiveMoney sees the remainder.
  amount = std::max(amount - c, 0.0f);
  giver->GiveMoney(requester, c);
  if (giver->IsPlan() && giver->active) {
    if (CAIKing* king = giver->GetKing()) king->RequestMoney(giver->AsPlan(), c);
  }
}

// Armies

void CAIArmyNeed::SatisfyWithUnits(CAIKing* king) {
  if (!target || !requester || !king || !king->owner) return;
  const float priority = GetPriority();
  std::vector<std::pair<std::int64_t, CUnit*>> candidates;
  for (CUnit* unit : king->owner->units) {
    if (static_cast<int>(candidates.size()) >= kMaxCandidates) break;
    if (unit->agent == requester || unit->location == 0 || !unit->IsLandUnit() ||
        !CAIAgent::IsUnitFree(unit) || requester->HoldsUnit(unit) ||
        !MayBeTakenFrom(unit->agent, priority)) {
      continue;
    }
    const CProvince* here = unit->GetLocation();
    std::int64_t distance = SquaredDistance(here, target);
    // A unit 300 away in a linked area weighs 90000 + 250000 = 340000, and so ranks behind one 580
    // away in the target's own area (336400). An unknown area adds nothing.
    if (target->area && here->area && here->area != target->area) {
      distance += Links(here->area, target->area) ? 250000 : 1000000;
    }
    // Prefers units no plan holds: a free one at distance 100 (10000) goes before a plan's at
    // distance 10 (10100).
    if (unit->agent && unit->agent->IsPlan()) distance += 10000;
    candidates.emplace_back(distance, unit);
  }
  for (const CObjectId& id : IdsNearestFirst(candidates)) {
    if (IsSatisfied() || !requester) break;
    CUnit* unit = FindUnit(id);
    if (!unit || unit->dead) continue;
    // Read before the offer, which may change the unit. The fraction is dropped, so 7.9 counts as
    // 7.
    const int value = static_cast<int>(unit->GetCombatValue());
    // Returns instead of breaking, so an inactive requester gets no build plan either.
    if (!requester->active) return;
    if (requester->OfferArmy(unit)) {
      amount -= static_cast<float>(value);
      gathered += value;
      if (amount < 0.5f) Clear();
    }
  }
  // The flag limits each need to one build plan, however often it is served again.
  if (IsSatisfied() || buildRequested || !requester) return;
  buildRequested = true;
  CAIKing* planKing = requester->GetKing();
  auto* build = new CAIBuildArmyPlan(planKing, {100, 10, 10, 10, 10});
  build->SetParent(requester);
  // Passes on only the shortfall: with 20 wanted and 12 gathered, the plan gets 8 and 12. Start
  // comes last, once parent and target are set.
  build->SetTarget(amount, gathered, target);
  requester->AdoptChild(build);
  build->Start();
}

// Fleets

void CAIFleetNeed::SatisfyWithUnits(CAIKing* king) {
  if (!target || !requester || !king || !king->owner || king->owner->units.IsEmpty()) return;
  const float priority = GetPriority();
  std::vector<std::pair<std::int64_t, CUnit*>> candidates;
  for (CUnit* unit : king->owner->units) {
    if (static_cast<int>(candidates.size()) >= kMaxCandidates) break;
    CNavalUnit* fleet = unit->AsNavalUnit();
    const CProvince* here = unit->GetLocation();
    // Ships without combat value qualify only while transport capacity is still wanted.
    if (!fleet || unit->agent == requester || !CAIAgent::IsUnitFree(unit) || fleet->HasCargo() ||
        !(capacity > 0 || unit->GetCombatValue() >= 0.1f) ||
        !MayBeTakenFrom(unit->agent, priority) || requester->HoldsUnit(unit) || unit->location == 0 ||
        !here || here->terrain < kTerrainSea) {
      continue;
    }
    std::int64_t distance = SquaredDistance(here, target);
    // A linked area costs as much as a squared distance of 3000. Unlike for armies, a missing area
    // on just one side takes the full penalty.
    if (here->area != target->area) {
      distance += Links(here->area, target->area) ? 9000000 : 64000000;
    }
    if (unit->agent && unit->agent->IsPlan()) distance += 250000;
    candidates.emplace_back(distance, unit);
  }
  for (const CObjectId& id : IdsNearestFirst(candidates)) {
    if (IsSatisfied() || !requester) break;
    CUnit* unit = FindUnit(id);
    CNavalUnit* fleet = unit ? unit->AsNavalUnit() : nullptr;
    if (!fleet || unit->dead || unit->GetStrength() == 0) continue;
    // Copied before the offer, so the capacity is counted from what was offered, whatever the
    // taker does with the fleet.
    int ships[kShipTypeCount];
    for (int t = 0; t < kShipTypeCount; ++t) ships[t] = static_cast<int>(fleet->ships[t]);
    if (requester->OfferFleet(unit)) {
      // Counts fleets, not ships. With amount 1 and capacity 10, a fleet carrying 6 leaves 0 and
      // 4, and the search goes on until capacity is 0 too.
      amount -= 1.0f;
      if (amount < 0.9f) amount = 0.0f;
      capacity = std::max(capacity - GetShipCapacity(ships), 0);
    }
  }
}

// Provinces

void CAIProvinceNeed::Satisfy(CAIAgent* giver) {
  if (!target || !giver || !requester) return;
  CProvinceList* provinces = giver->GetProvinces();
  if (!provinces || provinces->IsEmpty()) return;
  CProvince* best = nullptr;
  std::int64_t bestWeight = 0;
  const int enemyOf = giver->owner ? giver->owner->GetCountryId() : 0;
  for (CProvince* province : *provinces) {
    // Being in the giver's list is not enough: the province must also still name the giver as its
    // planning agent.
    if (province->planningAgent != giver || !giver->owner ||
        !giver->owner->CanRaiseUnitsIn(province->Number()) || !CanServe(requester, province)) {
      continue;
    }
    std::int64_t weight = SquaredDistance(province, target);
    if (province->HasUnitsAtWarWith(enemyOf)) weight += 250000;
    // At distance 100, in a linked area and with hostile units, a province weighs 10000 + 250000 +
    // 40000 = 300000 and loses to a quiet one 500 away in the target's area (250000).
    if (province->area != target->area) {
      weight += !target->area || Links(province->area, target->area) ? 40000 : 4000000;
    }
    if (!best || weight < bestWeight) {
      best = province;
      bestWeight = weight;
    }
  }
  if (!best) return;
  // One province settles the whole need. It is closed before the handover, so code run by that
  // call finds it satisfied.
  Clear();
  giver->GiveProvince(requester, best);
  AskKingAgain(giver, &CAIKing::RequestProvince);
}

void CAICoastalProvinceNeed::Satisfy(CAIAgent* giver) {
  if (!target || !giver || !requester) return;
  CProvinceList* provinces = giver->GetCoastalProvinces();
  if (!provinces || provinces->IsEmpty()) return;
  CProvince* best = nullptr;
  std::int64_t bestWeight = 0;
  const int enemyOf = giver->owner ? giver->owner->GetCountryId() : 0;
  for (CProvince* province : *provinces) {
    // Hostile units rule a coastal province out here, where the plain province need only adds
    // weight.
    if (province->planningAgent != giver || !giver->owner ||
        !giver->owner->CanRaiseUnitsIn(province->Number()) ||
        province->HasUnitsAtWarWith(enemyOf)) {
      continue;
    }
    std::int64_t weight = SquaredDistance(province, target);
    // Links are not consulted: every other area costs the same. On equal weights the province
    // earlier in the list stays.
    if (target->area && province->area != target->area) weight += 1000000;
    if (!best || weight < bestWeight) {
      best = province;
      bestWeight = weight;
    }
  }
  if (!best) return;
  Clear();
  giver->GiveCoastalProvince(requester, best);
  AskKingAgain(giver, &CAIKing::RequestCoastalProvince);
}
