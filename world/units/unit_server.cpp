/*
 * Turns move orders into paths, times each step and sends out the resulting moves as events. An
 * order enters through HandleEvent and reaches PlanMove, which finds the path, dispatches it and
 * has ScheduleMoveStep post a step event for the arrival date. When that event comes back,
 * MoveStep schedules the following step and then marches, embarks or lands the unit, or cancels
 * the move. The unit's pendingStep ties this together, since a step is carried out only if it is
 * the one recorded there. Battles are reached through a set of hooks installed from outside.
 */
#include "world/units/unit_server.h"

#include <algorithm>
#include <vector>

#include "core/error.h"
#include "core/event.h"
#include "core/event_payloads.h"
#include "core/event_types.h"
#include "core/game_clock.h"
#include "world/country/country.h"
#include "world/country/country_hooks.h"
#include "world/units/land_unit.h"
#include "world/map/map_tables.h"
#include "world/units/naval_unit.h"
#include "world/map/path_finder.h"
#include "world/map/province.h"
#include "world/units/unit.h"
#include "world/units/unit_list.h"
#include "world/units/unit_services.h"

UnitServer* g_UnitServer = nullptr;

namespace {

constexpr int kDaysWithoutNeighbour = 30;
constexpr int kFleetLandingDays = 15;
constexpr int kDaysPerFactor = 30;

// Each hook is tested before it is called, so movement also works while none are installed.
UnitServerCombatHooks g_CombatHooks;


int UnitNumber(const CUnit* unit) { return unit ? unit->Id().number : 0; }

// The path of the unit's kind from start to goal.
bool FindUnitPath(CUnit* unit, int start, int goal, std::vector<int>* provinces) {
  CLandPathFinder land;
  CSeaPathFinder sea;
  CPathFinder& finder = unit->IsNavalUnit() ? static_cast<CPathFinder&>(sea) : land;
  if (!finder.FindPath(unit, start, goal)) return false;
  // A caller that just wants to know whether a path exists passes null. Otherwise the province
  // numbers are appended in marching order.
  if (provinces) {
    for (CProvince* p : finder.Path()) provinces->push_back(p->Number());
  }
  return true;
}

// The second entry of the path, 0 when it has fewer.
int SecondPathEntry(const CUnit* unit) {
  auto it = unit->path.First();
  if (!it) return 0;
  it.Next();
  return it ? *it : 0;
}

}  // namespace

void SetUnitServerCombatHooks(const UnitServerCombatHooks& hooks) { g_CombatHooks = hooks; }
const UnitServerCombatHooks& GetUnitServerCombatHooks() { return g_CombatHooks; }

// Step costs

int StepCost(const CUnit* unit, const CProvince* from, const CProvince* to) {
  // A missing argument costs the same flat 30 days as two provinces that are not neighbours,
  // whatever the unit's speed.
  if (!unit || !from || !to) return kDaysWithoutNeighbour;
  const CNeighbourEntry* entry = nullptr;
  for (const CNeighbourEntry& e : from->neighbours) {
    if (e.province == to->Number()) {
      entry = &e;
      break;
    }
  }
  if (!entry) return kDaysWithoutNeighbour;
  // Keeps a speed of zero or less out of the divisions below.
  const int speed = std::max(1, unit->GetSpeed());

  const bool fromSea = from->terrain == kTerrainSea;
  const bool toSea = to->terrain == kTerrainSea;
  // A fleet passing between sea and land pays a flat cost without terrain or harbour. The division
  // is in whole numbers: speed 4 gives 3 days, and a speed above 15 gives 0, which
  // ScheduleMoveStep raises to 1.
  if (unit->IsNavalUnit() && fromSea != toSea) return kFleetLandingDays / speed;

  double f = to->terrain >= 0 && to->terrain < kTerrainTypeCount
                 ? g_TerrainTypes[to->terrain].factor
                 : 1.0;
  // A factor of almost nothing counts as 1, or the terrain would cost no time at all.
  if (f <= 0.0001) f = 1.0;
  if (entry->kind == 1) f += 0.5;

  if (unit->IsLandUnit() && from->IsLand() != to->IsLand()) {
    // The harbour of the province being left is preferred, and the other end is looked at only if
    // there is none. The owner test then applies to that one harbour.
    const CProvince* harbour = from->harbourValue != 0 ? from
                               : to->harbourValue != 0 ? to
                                                       : nullptr;
    if (harbour && harbour->owner && CountryIsAlliedWith(harbour->owner, unit->GetCountryId())) {
      f *= 0.5;
    }
  }
  // The surcharge comes before the halving, and the fraction is dropped. Factor 1.0 with an entry
  // of kind 1 makes 1.5, an allied harbour 0.75, and at speed 6 that is 3.75, so 3 days.
  return static_cast<int>(f * kDaysPerFactor / speed);
}

void RegisterMovementServices() {
  UnitServices& services = UnitServicesForUpdate();
  // Neither function captures the server, so both remain callable after it is gone.
  services.stepCost = [](CUnit* unit, CProvince* from, CProvince* to) {
    return StepCost(unit, from, to);
  };
  services.findPath = [](CUnit* unit, int start, int goal) {
    return unit && FindUnitPath(unit, start, goal, nullptr);
  };
}

// The service

UnitServer::UnitServer() {
  SetId(g_UnitServerId);
  g_UnitServer = this;
  RegisterMovementServices();
  SetRequestService(kServiceUnits, [this](CKVEvent* event, const RequestSender& sender) {
    return HandleEvent(event, sender);
  });
}

UnitServer::~UnitServer() {
  // A later server takes over the global pointer and the request service. An older one destroyed
  // after that must leave both alone, hence the test.
  if (g_UnitServer == this) {
    g_UnitServer = nullptr;
    ClearRequestService(kServiceUnits);
  }
}

// No sender means the event did not come as a country's request, and the checks on ownership and
// on move steps are skipped.
int UnitServer::HandleEvent(CKVEvent* event) { return HandleEvent(event, std::nullopt); }

int UnitServer::HandleEvent(CKVEvent* event, const RequestSender& sender) {
  if (!event) return 0;
  switch (event->GetType()) {
    case _CKVEVT_UNITMOVE_ADD_DEST_: {
      const CObjectId id = ReadField(*event, CKVEvent_UNITMOVE_ADD_DEST::kUnit);
      CUnit* unit = FindUnit(id);
      // A country may order its own units only, and an unknown unit is refused in the same way.
      // Without a sender a missing unit goes on to PlanMove, which logs it.
      if (sender && (!unit || unit->GetCountryId() != *sender)) {
        LogLine("Move order from country %d for unit %u.%d refused: not its unit", *sender, id.type,
                id.number);
        return 0;
      }
      return AddDestination(unit, ReadField(*event, CKVEvent_UNITMOVE_ADD_DEST::kTarget),
                            ReadField(*event, CKVEvent_UNITMOVE_ADD_DEST::kNewDestination) != 0);
    }
    case kMoveStepEventType:
      if (sender) {
        LogLine("Move step from country %d refused: steps are posted by this machine only",
                *sender);
        return 0;
      }
      return MoveStep(event);
    default:
      return 0;
  }
}

int UnitServer::AddDestination(CUnit* unit, int target, bool newDestination) {
  // Answers 0 whether or not the order was taken. A failed plan matters most for a retreating
  // unit, which could otherwise be left with its flag set and no path.
  if (!PlanMove(unit, target, newDestination)) EndStrandedRetreat(unit);
  return 0;
}

void UnitServer::EndStrandedRetreat(CUnit* unit) {
  // A retreating unit out of its combat with nowhere to march: its retreat cannot go on, and
  // its flag would keep it out of every fight and order. The cancel clears the flag on every
  // machine.
  if (!unit || !unit->retreat || !unit->path.IsEmpty() || unit->IsInCombat()) return;
  LogLine("Unit %d cannot march off; its retreat ends where it stands", UnitNumber(unit));
  auto* cancel = new CKVEvent_UNITMOVECANCEL(_CKVEVT_UNITMOVECANCEL_, unit->Id());
  cancel->Set(CKVEvent_UNITMOVECANCEL::kUnit, unit->Id());
  DispatchEventNow(cancel);
}

// True means that the order was dealt with, which includes a stop or a retreat handed to the
// combat; it does not promise that the unit marches. False means that it was dropped, and
// AddDestination and CancelMove act on that.
bool UnitServer::PlanMove(CUnit* unit, int target, bool newDestination) {
  if (!unit) {
    LogLine("Move order to %d for a unit that does not exist", target);
    return false;
  }
  if (!IsMapProvinceId(target)) {
    LogLine("Move order for unit %d refused: no province %d", UnitNumber(unit), target);
    return false;
  }
  // An order to the province where a moving unit stands stops it.
  if (newDestination && target == unit->location && !unit->path.IsEmpty()) {
    CancelMove(unit);
    return true;
  }
  // In a battle or an assault the order becomes a retreat of the unit's side.
  if (unit->IsInCombat() && !unit->IsInSiege() && !unit->IsInCover()) {
    Combat* combat = unit->fieldCombat ? unit->fieldCombat : unit->heldCombat;
    if (g_CombatHooks.requestRetreat) {
      g_CombatHooks.requestRetreat(combat, unit->IsAttacker(), target);
    }
    return true;
  }

  const CProvince* goal = GetProvince(target);
  CLandUnit* army = unit->AsLandUnit();
  // Room is tested now and again in MoveStep, because the fleets there may have filled up or left
  // by the time the army arrives.
  if (army && goal->terrain == kTerrainSea && !CUnitList::HasRoomFor(goal->units, army)) {
    LogLine("Move order for army %d dropped: no room aboard in %d", UnitNumber(unit), target);
    return false;
  }
  if (army && unit->location == 0 && !unit->CanOrderTo(target)) {
    LogLine("Move order for army %d dropped: no landing in %d", UnitNumber(unit), target);
    return false;
  }
  if (CNavalUnit* fleet = unit->AsNavalUnit(); fleet && fleet->cargo) {
    // Armies aboard lose their own moves, which were planned from the fleet's old destination. The
    // ids are copied first because the cancels are dispatched at once and could change the cargo
    // list.
    std::vector<CObjectId> aboard;
    for (CUnit* carried : *fleet->cargo) aboard.push_back(carried->Id());
    for (const CObjectId& id : aboard) CancelMove(FindUnit(id));
  }

  // A waypoint continues from the end of the path, a new destination starts where the unit stands.
  // For a unit in 5 on its way to 9, an order to 12 searches from 9 in the first case and from 5
  // in the second. An army aboard starts from where its carrier is heading.
  int start = unit->path.IsEmpty() || newDestination ? unit->location : unit->GetDestination();
  if (start == 0 && army && army->carrier) start = army->carrier->GetDestination();

  std::vector<int> provinces;
  if (!FindUnitPath(unit, start, target, &provinces) || provinces.empty()) {
    LogLine("Move order for unit %d dropped: no path from %d to %d", UnitNumber(unit), start,
            target);
    return false;
  }

  const bool hadPath = !unit->path.IsEmpty();
  // If the next province stays the same, the pending step is kept and the days already marched are
  // not lost. Adding a waypoint to an existing path falls under this as well.
  const bool firstStepChanges =
      !hadPath || (newDestination && provinces.front() != unit->GetNextProvince());
  if (firstStepChanges) unit->ClearPendingStep();

  DispatchEventNow(new CKVEvent_UNITMOVEPATH(unit->Id(), newDestination, provinces));

  if (firstStepChanges) {
    // Read after the path event has been dispatched, so this is the first step of the new path; 0
    // shows that the unit did not take it.
    const int next = unit->GetNextProvince();
    if (next != 0) {
      ScheduleMoveStep(unit, unit->location, next);
    } else {
      LogLine("Unit %d took no path; no step scheduled", UnitNumber(unit));
    }
  }
  // Only a cover or a siege comes this far.
  if (unit->heldCombat && !unit->fieldCombat && g_CombatHooks.removeUnitFromCombat) {
    g_CombatHooks.removeUnitFromCombat(unit->heldCombat, unit, unit->IsAttacker());
  }
  return true;
}

void UnitServer::ScheduleMoveStep(CUnit* unit, int from, int to) {
  if (!unit) return;
  const CProvince* origin = nullptr;
  // An army aboard has no province of its own, so the step is measured from its carrier's. If no
  // origin is found, StepCost answers its flat 30 days.
  if (from > 0) {
    origin = GetProvince(from);
  } else if (const CLandUnit* army = unit->AsLandUnit(); army && army->carrier) {
    origin = army->carrier->GetLocation();
  }
  int days = StepCost(unit, origin, GetProvince(to));
  if (days <= 0) days = 1;

  unit->departureDate = Today();
  unit->arrivalDate = Today();
  unit->arrivalDate.AddDays(days);

  // Drops an earlier step before the new one is recorded, so that the unit has one step pending at
  // a time.
  unit->ClearPendingStep();
  auto* step = new CKVEvent_Type56(kMoveStepEventType, g_UnitServerId);
  step->Set(CKVEvent_Type56::kUnit, unit->Id());
  step->Set(CKVEvent_Type56::kProvince, to);
  unit->pendingStep = step;
  PostLocalEventAt(step, unit->arrivalDate);
}

int UnitServer::MoveStep(CKVEvent* event) {
  const CObjectId id = ReadField(*event, CKVEvent_Type56::kUnit);
  CUnit* unit = FindUnit(id);
  if (!unit) {
    LogLine("Move step for unit %u.%d, which no longer exists", id.type, id.number);
    return 0;
  }
  // Compares the event itself and not its contents: a step that has since been replaced is refused
  // even if it names the same unit and province.
  if (unit->pendingStep != event) {
    LogLine("Move step for unit %d refused: not the step this machine posted", UnitNumber(unit));
    return 0;
  }
  // Forgotten before anything else happens, since ScheduleMoveStep below calls ClearPendingStep,
  // which must not reach the event being handled.
  unit->pendingStep = nullptr;

  const int target = ReadField(*event, CKVEvent_Type56::kProvince);
  const CProvince* province = IsMapProvinceId(target) ? GetProvince(target) : nullptr;
  // The way may have closed during the march, so passage is tested again on arrival.
  if (!province || !unit->MayPassThrough(province)) {
    CancelMove(unit);
    return 0;
  }
  // Has to come before the move is sent, while the path still begins with the province being
  // entered. With a path of 7, 8, 9 the arrival in 7 schedules the step from 7 to 8; a path of one
  // entry needs no further step.
  if (unit->path.Count() > 1) ScheduleMoveStep(unit, target, SecondPathEntry(unit));

  CLandUnit* army = unit->AsLandUnit();
  if (army && province->terrain == kTerrainSea) {
    if (CUnitList::HasRoomFor(province->units, army)) {
      EmbarkArmy(province->units, army);
    } else {
      CancelMove(unit);
    }
    return 0;
  }
  if (army && province->IsLand() && unit->location == 0) {
    // An army at location 0 can land only through its carrier, whose id goes along with the move.
    if (army->carrier && army->carrier->CanUnloadTo(target)) {
      SendMove(unit, target, army->carrier->Id());
    } else {
      CancelMove(unit);
    }
    return 0;
  }
  SendMove(unit, target, g_NullId);
  return 0;
}

// Picks the matching fleet with the most free room, the earlier one on a tie, and boards only if
// that fleet can take the whole army. Rooms of 4 and 6 satisfy HasRoomFor for size 8, but the best
// single fleet has 6, so the move is cancelled.
void UnitServer::EmbarkArmy(const CList<CUnit*>& list, CLandUnit* army) {
  if (!army) return;
  CNavalUnit* best = nullptr;
  int bestRoom = 0;
  for (CUnit* unit : list) {
    CNavalUnit* fleet = unit->AsNavalUnit();
    if (!fleet || fleet->country != army->country || fleet->agent != army->agent) continue;
    const int room = fleet->GetFreeCapacity();
    if (!best || room > bestRoom) {
      best = fleet;
      bestRoom = room;
    }
  }
  if (best && bestRoom >= 1 && bestRoom >= army->GetCargoSize()) {
    SendMove(army, best->location, best->Id());
    return;
  }
  // The fleets together had room, but no single one has: the army does not wait at the
  // shore with a path it cannot follow.
  LogLine("Army %d finds no fleet with room; its move is cancelled", UnitNumber(army));
  CancelMove(army);
}

void UnitServer::CancelMove(CUnit* unit) {
  if (!unit) return;
  // A retreating unit cannot simply stop. It is sent to another retreat province, and if none can
  // be planned it is deleted.
  if (unit->retreat) {
    const int retreatTo = unit->ChooseRetreatProvince();
    // The test against the present location also prevents a loop: PlanMove answers an order to the
    // unit's own province by calling CancelMove again.
    if (retreatTo != 0 && retreatTo != unit->location && PlanMove(unit, retreatTo, true)) return;
    // Nowhere to go: the unit is destroyed.
    auto* remove = new CKVEvent_UNITMOVECANCEL(_CKVEVT_UNITDELETE_,
                                               CObjectId(kIdKindCountry, unit->GetCountryId()));
    remove->Set(CKVEvent_UNITMOVECANCEL::kUnit, unit->Id());
    DispatchEventNow(remove);
    return;
  }
  if (unit->path.IsEmpty()) return;
  auto* cancel = new CKVEvent_UNITMOVECANCEL(_CKVEVT_UNITMOVECANCEL_, unit->Id());
  cancel->Set(CKVEvent_UNITMOVECANCEL::kUnit, unit->Id());
  DispatchEventNow(cancel);
}

void UnitServer::ClearPendingMove(CUnit* unit) {
  if (unit) unit->ClearPendingStep();
}

int UnitServer::ApplyLosses(CUnit* unit, float amount) {
  if (!unit) return 0;
  unit->PostLosses(amount);
  // Runs after the losses have been posted, so attrition comes on top of them.
  if (g_CombatHooks.applyAttrition) g_CombatHooks.applyAttrition(unit);
  return 0;
}

// The fleet field tells the kinds of move apart: it holds the fleet being boarded, the carrier an
// army lands from, or the null id for any other move.
void UnitServer::SendMove(CUnit* unit, int province, const CObjectId& fleet) {
  auto* move = new CKVEvent_UNIT_ADD_DESTINATION(_CKVEVT_UNITMOVE_, unit->Id());
  move->Set(CKVEvent_UNIT_ADD_DESTINATION::kProvince, province);
  move->Set(CKVEvent_UNIT_ADD_DESTINATION::kFleet, fleet);
  DispatchEventNow(move);
}
