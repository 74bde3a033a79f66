// The agents' hand-over of units, money and provinces, and the merging of their units.
#include <vector>

#include "ai/agents/agent.h"
#include "ai/agents/king.h"
#include "ai/plans/plan.h"
#include "core/object_id.h"
#include "world/country/country.h"
#include "world/map/province.h"
#include "world/units/unit.h"

namespace {

void EnterHolder(CAIAgent* receiver, int kind) {
  // Only plans are entered as holders; resources going to the King or a minister pass through
  // unrecorded.
  if (!receiver || !receiver->IsPlan()) return;
  CAIPlan* plan = receiver->AsPlan();
  CAIKing* king = plan->GetKing();
  if (king && IsLiveAgent(king)) king->AddHolder(kind, plan);
}

}  // namespace

bool CAIAgent::OfferUnits(CAIAgent* receiver, const CList<CUnit*>& units) {
  // An accepted unit may leave the source list at once, so the walk uses a copy.
  for (CUnit* unit : Snapshot(units)) {
    if (!unit || unit->dead) continue;
    if (!OfferUnit(receiver, unit)) return false;
  }
  return true;
}

void CAIAgent::TakeUnit(CUnit* unit) {
  if (!unit || cancelled || finished) return;
  if (CAIAgent* previous = unit->agent; previous && previous != this) {
    // The former agent is told while the unit still names it as its commander.
    unit->IsLandUnit() ? previous->OnArmyLost(unit) : previous->OnFleetLost(unit);
  }
  unit->SetAgent(this);
  CUnitList* list = unit->IsLandUnit() ? GetArmies() : GetFleets();
  // An agent without a list for this kind still becomes the commander; the unit is just not
  // listed.
  if (!list) return;
  // A unit already listed moves to the front rather than being listed twice.
  list->Remove(unit);
  list->PushFront(unit);
}

void CAIAgent::GiveMoney(CAIAgent* receiver, float amount) {
  if (!receiver) return;
  // Entered first, so that the King's sum over money holders includes the plan as soon as the
  // amount arrives.
  EnterHolder(receiver, kResourceMoney);
  SubtractMoney(amount);
  receiver->AddMoney(amount);
}

void CAIAgent::GiveProvince(CAIAgent* receiver, CProvince* province) {
  if (!receiver || !province) return;
  ReleaseProvince(province);
  province->planningAgent = receiver;
  receiver->OnProvinceReceived(province);
  // The receiver may pass the province on while being notified. It becomes a holder only if the
  // province still names it.
  if (province->planningAgent == receiver) EnterHolder(receiver, kResourceProvince);
}

void CAIAgent::GiveCoastalProvince(CAIAgent* receiver, CProvince* province) {
  if (!receiver || !province) return;
  ReleaseCoastalProvince(province);
  province->planningAgent = receiver;
  receiver->OnCoastalProvinceReceived(province);
  if (province->planningAgent == receiver) EnterHolder(receiver, kResourceCoastalProvince);
}

bool CAIAgent::MergeUnitsAt(CUnit* unit, CList<CUnit*>* list) {
  if (!list || !unit || unit->location == 0 || unit->retreat) return false;
  CProvince* here = unit->GetLocation();
  if (!here || here->HasCombat()) return false;
  const int destination = unit->GetDestination();
  const CObjectId keptId = unit->Id();
  // The merged units are deleted while the walk is under way: walk their ids.
  std::vector<CObjectId> standing;
  for (const CUnit* other : here->units) standing.push_back(other->Id());
  bool requested = false;
  for (const CObjectId& id : standing) {
    // Each merge request may delete units, so both sides are looked up again by id on every round.
    CUnit* kept = FindUnit(keptId);
    if (!kept) break;
    CUnit* other = FindUnit(id);
    if (!other || other == kept || other->agent != this || other->retreat ||
        other->GetDestination() != destination || other->location != kept->location) {
      continue;
    }
    // The unit loses its agent and its list entry before the request, so the list never keeps a
    // pointer to a merged unit.
    other->SetAgent(nullptr);
    list->Remove(other);
    if (CCountry* country = kept->country) {
      CList<CObjectId> pair;
      // The unit to be kept goes first in the pair.
      pair.Append(keptId);
      pair.Append(id);
      country->RequestMerge(pair);
    }
    requested = true;
  }
  return requested;
}

bool CAIAgent::MergeUnit(CUnit* unit) {
  if (!unit) return false;
  // Null is answered before this point, so the unit's kind can be read to pick the list.
  return unit->IsLandUnit() ? MergeArmy(unit) : MergeFleet(unit);
}
