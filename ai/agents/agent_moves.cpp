// The agents' move orders and province scores.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "ai/agents/agent.h"
#include "ai/agents/king.h"
#include "ai/plans/transport.h"
#include "core/event.h"
#include "core/event_payloads.h"
#include "core/event_types.h"
#include "world/country/country.h"
#include "world/map/path_finder.h"
#include "world/map/province.h"
#include "world/units/unit.h"
#include "world/units/unit_list.h"
#include "world/units/unit_server.h"

namespace {

// The path the finder found, without its last `drop` provinces.
std::vector<int> PathWithoutLast(const CPathFinder& finder, int drop) {
  std::vector<int> provinces;
  for (const CProvince* province : finder.Path()) provinces.push_back(province->Number());
  if (drop > 0) {
    // A path of 5 with drop 2 keeps 3 provinces; with drop 5 or more it keeps none. The comparison
    // comes first because the unsigned subtraction would otherwise wrap.
    provinces.resize(static_cast<std::size_t>(drop) >= provinces.size()
                         ? 0
                         : provinces.size() - static_cast<std::size_t>(drop));
  }
  return provinces;
}

bool IsLandProvince(const CProvince* province) { return province && province->IsLand(); }

}  // namespace

// For provinces 12, 15, 18 the new-destination flags are 1, 0, 0. An empty list sends nothing.
void CAIAgent::RequestMoves(const CObjectId& unit, const std::vector<int>& provinces) {
  bool first = true;
  for (int province : provinces) {
    auto* order = new CKVEvent_UNITMOVE_ADD_DEST(_CKVEVT_UNITMOVE_ADD_DEST_, g_UnitServerId);
    order->Set(CKVEvent_UNITMOVE_ADD_DEST::kUnit, unit);
    order->Set(CKVEvent_UNITMOVE_ADD_DEST::kTarget, province);
    order->Set(CKVEvent_UNITMOVE_ADD_DEST::kNewDestination, static_cast<std::uint8_t>(first ? 1 : 0));
    order->SetSendFlag(false);
    order->SetHandleLocallyFlag(true);
    // The order is carried out before this call returns, so callers hold on to the unit's id and
    // look the unit up again afterwards.
    DispatchAndDeleteEvent(order);
    first = false;
  }
}

int CAIAgent::PlanUnitPath(CUnit* unit, int destination, CPathFinder& finder, int drop) {
  if (!unit) return kNotFree;
  // Tested before the free test, so a unit already in place answers kNothingToOrder even when it
  // is in combat.
  if (unit->location == destination) return kNothingToOrder;
  if (!IsUnitFree(unit)) return kNotFree;
  if (!finder.FindPath(unit, unit->location, destination)) return kNoPath;
  const std::vector<int> provinces = PathWithoutLast(finder, drop);
  if (!provinces.empty()) {
    RequestMoves(unit->Id(), provinces);
    return kOrdered;
  }
  // The whole path was dropped, for example 2 provinces with drop 2: the unit is near enough and
  // stops where it is.
  HaltUnit(unit);
  return kNothingToOrder;
}

int CAIAgent::MoveUnit(CUnit* unit, int destination, int drop) {
  if (unit && unit->IsLandUnit()) {
    CAIArmyPathFinder finder;
    return PlanUnitPath(unit, destination, finder, drop);
  }
  // A null unit also ends up here; PlanUnitPath answers it with kNotFree before using the finder.
  CAIFleetPathFinder finder;
  return PlanUnitPath(unit, destination, finder, drop);
}

int CAIAgent::MoveFleet(CUnit* unit, int destination, int drop) {
  CAIFleetPathFinder finder;
  return PlanUnitPath(unit, destination, finder, drop);
}

void CAIAgent::MoveUnitsOfList(const CList<CUnit*>& units, int destination, int drop) {
  // Orders take effect at once and may change the list or the units, so ids are collected first
  // and each unit's agent is checked again before its move.
  std::vector<CObjectId> ids;
  for (const CUnit* unit : units) {
    if (unit && unit->agent == this) ids.push_back(unit->Id());
  }
  for (const CObjectId& id : ids) {
    if (CUnit* unit = FindUnit(id); unit && unit->agent == this) MoveUnit(unit, destination, drop);
  }
}

void CAIAgent::HaltUnit(CUnit* unit) {
  if (!unit || !IsUnitFree(unit) || unit->path.IsEmpty() || !g_UnitServer) return;
  // The unit's own agent does not hear of its own order to stop.
  CAIAgent* commander = unit->agent;
  const CObjectId id = unit->Id();
  unit->SetAgent(nullptr);
  g_UnitServer->CancelMove(unit);
  // Both the unit and its commander may have gone during the cancel, so each is checked. A unit
  // that had no agent is left without one.
  if (CUnit* still = FindUnit(id); still && IsLiveAgent(commander)) still->SetAgent(commander);
}

bool CAIAgent::TakeAndMove(CUnit* unit, int destination, CPathFinder& finder, int drop) {
  if (!unit) return false;
  if (unit->location == destination) {
    CUnit* taken = PrepareUnit(unit);
    // PrepareUnit may hand back a different unit or none, and this agent may have been cancelled
    // meanwhile; from here on only the returned unit counts.
    if (cancelled || finished || !taken) return false;
    if (!taken->path.IsEmpty() && IsUnitFree(taken)) HaltUnit(taken);
    TakeUnit(taken);
    MergeUnit(taken);
    return true;
  }
  // The path is sought before PrepareUnit, so a failure here leaves the unit and its agent as they
  // were.
  if (!IsUnitFree(unit) || !finder.FindPath(unit, unit->location, destination)) return false;
  const std::vector<int> provinces = PathWithoutLast(finder, drop);
  CUnit* taken = PrepareUnit(unit);
  if (cancelled || finished || !taken) return false;
  TakeUnit(taken);
  const CObjectId id = taken->Id();
  RequestMoves(id, provinces);
  // Merging compares destinations, so it must follow the move orders.
  if (CUnit* moved = FindUnit(id)) MergeUnit(moved);
  return true;
}

bool CAIAgent::TakeAndMoveUnit(CUnit* unit, int destination, int drop) {
  if (unit && unit->IsLandUnit()) return TakeAndMoveArmy(unit, destination, drop);
  return TakeAndMoveFleet(unit, destination, drop);
}

bool CAIAgent::TakeAndMoveArmy(CUnit* unit, int destination, int drop) {
  // The finder lives only for this call; TakeAndMove copies the province numbers out of it before
  // giving orders.
  CAIArmyPathFinder finder;
  return TakeAndMove(unit, destination, finder, drop);
}

bool CAIAgent::TakeAndMoveFleet(CUnit* unit, int destination, int drop) {
  CAIFleetPathFinder finder;
  return TakeAndMove(unit, destination, finder, drop);
}

bool CAIAgent::SendUnit(CUnit* army, int destination) {
  if (!army) return false;
  if (army->location == destination) {
    CUnit* taken = PrepareArmy(army);
    if (!taken) return false;
    TakeUnit(taken);
    MergeUnit(taken);
    return true;
  }
  if (!IsUnitFree(army)) return false;
  auto* transport = new CAITransport(GetKing());
  transport->SetParent(this);
  transport->SetTarget(army, destination);
  // The transport was neither adopted nor started, so it is deleted directly instead of going
  // through Kill and its event.
  if (transport->score < -0.1f) {
    delete transport;
    return false;
  }
  CUnit* taken = PrepareArmy(army);
  AdoptChild(transport);
  // This branch does not go through TakeUnit, so the former agent is told of the loss here.
  if (taken && taken->agent) taken->agent->OnArmyLost(taken);
  transport->StartWithArmy(taken);
  return true;
}

// Province scores

float CAIAgent::RateProvinceForDefence(const CProvince* province) const {
  if (!province) return 0.0f;
  // Weaker fortresses rate higher. Level 2 gives (6 - 2) * 5 = 20, a border with the owner doubles
  // it to 40, and threat 3 adds 30, for 70 in all.
  float value = static_cast<float>((6 - province->GetFortressLevel()) * 5);
  if (province->BordersCountry(owner)) value *= 2.0f;
  return value + 10.0f * static_cast<float>(province->threat);
}

float CAIAgent::RateProvinceForAttack(const CProvince* province) const {
  if (!province) return 0.0f;
  // Level 2 gives 4: the owner's own province scores 8, one bordering the owner 10, any other 4.
  // Ownership is tested first, so the two factors never combine.
  float value = static_cast<float>(6 - province->GetFortressLevel());
  if (owner && province->owner == owner) {
    value *= 2.0f;
  } else if (province->BordersCountry(owner)) {
    value *= 2.5f;
  }
  return value;
}

void CAIAgent::SumEnemyStrength(const CProvince* province, float& attack, float& defence) const {
  // The outputs are reset rather than added to, so a null province yields zeros and a caller
  // wanting a total must sum the results itself.
  attack = 0.0f;
  defence = 0.0f;
  if (!province) return;
  CUnitList::SumCombatValuesOfEnemies(province->units, owner, attack, defence);
}

void CAIAgent::SumEnemyStrengthAround(const CProvince* province, float& attack,
                                      float& defence) const {
  attack = 0.0f;
  defence = 0.0f;
  if (!province) return;
  const bool land = IsLandProvince(province);
  // Only the leading neighbour entries are read, and never more than the province really has.
  const int leading = std::min(province->landNeighbourCount, province->NeighbourCount());
  for (int j = 0; j < leading; ++j) {
    const CProvince* neighbour = GetProvince(province->NeighbourAt(j));
    // Land is summed with land and sea with sea; the province's own units are left out.
    if (!neighbour || neighbour == province || IsLandProvince(neighbour) != land) continue;
    float a = 0.0f;
    float d = 0.0f;
    SumEnemyStrength(neighbour, a, d);
    attack += a;
    defence += d;
  }
}
