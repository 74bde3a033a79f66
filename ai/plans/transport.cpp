/*
 * Brings an army to a province over land and sea. SetTarget finds the route and must come before
 * StartWithArmy, which walks the army to the coast and asks the King for a fleet. Arrivals and
 * wake-ups then drive boarding, sailing, landing and the walk inland. While seaLegPending is true,
 * legPoint is the sea province where army and fleet meet; once the fleets sail, the flag is
 * cleared and legPoint becomes the landing province. Finish and Cancel both offer the units to
 * other agents.
 */
#include "ai/plans/transport.h"

#include "ai/agents/king.h"
#include "world/country/country.h"
#include "world/map/path_finder.h"
#include "world/map/province.h"
#include "world/session/globals.h"
#include "world/units/land_unit.h"
#include "world/units/naval_unit.h"
#include "world/units/unit.h"

namespace {

bool IsLandId(int province) {
  const CProvince* record = GetProvince(province);
  return record && record->IsLand();
}

int CargoSize(const CUnit* army) {
  const CLandUnit* land = army ? army->AsLandUnit() : nullptr;
  return land ? land->GetCargoSize() : 0;
}

}  // namespace

// Counts the ships of the whole country, including those other plans are using, so it is an upper
// limit and not the room free now.
int CAITransport::CountryShipCapacity() const {
  if (!owner) return 0;
  int ships[kShipTypeCount] = {};
  CUnitList::SumShips(owner->units, ships);
  return GetShipCapacity(ships);
}

void CAITransport::SetTarget(CUnit* army, int destination) {
  ResetScore();
  target = GetProvince(destination);
  route.clear();
  if (!army || !army->IsLandUnit() || !target || CargoSize(army) > CountryShipCapacity()) {
    score = -1.0f;
    return;
  }
  int start = army->location;
  // An army at location 0 is aboard a ship, so the search starts from its carrier. A carrier under
  // another agent is refused, since this plan could not direct it.
  if (start == 0) {
    const CNavalUnit* carrier = army->AsLandUnit()->carrier;
    if (!carrier || army->agent != carrier->agent) {
      score = -1.0f;
      return;
    }
    start = carrier->location;
  }
  CAITransportPathFinder finder;
  if (finder.FindPath(army, start, destination)) {
    for (const CProvince* province : finder.Path()) route.push_back(province->Number());
  }
  // The army already stands in the first province: a route 5, 12, 30 is kept as 12, 30. An empty
  // route means no path was found or nothing is left to travel, and is refused.
  if (!route.empty() && route.front() == army->location) route.erase(route.begin());
  if (route.empty()) score = -1.0f;
}

void CAITransport::StartWithArmy(CUnit* army) {
  legPoint = nullptr;
  waitingSince = -1;
  CAIProvincePlan::Start();
  if (!army) return;
  TakeUnit(army);
  // An army already aboard needs no boarding: its carrier joins the plan, and with legPoint still
  // null the sailing starts from the beginning of the route.
  if (army->location == 0) {
    CNavalUnit* carrier = army->AsLandUnit() ? army->AsLandUnit()->carrier : nullptr;
    if (carrier) TakeUnit(carrier);
    if (route.empty()) {
      Finish();
    } else {
      SailToUnloadPoint();
    }
    return;
  }
  if (route.empty()) {
    Finish();
    return;
  }
  // An army in retreat or in open battle ends the plan at once; one in cover or in a siege may
  // still leave.
  if (army->retreat || (army->IsInCombat() && !army->IsInCover() && !army->IsInSiege())) {
    Cancel();
    return;
  }
  std::vector<int> walk;
  // Splits off the land part before the first sea province. For 12, 30, 41, 50 with 41 at sea, the
  // army walks 12, 30 and meets the fleet at 41. A route entirely over land leaves legPoint null
  // and needs no fleet.
  for (int province : route) {
    if (!IsLandId(province)) {
      legPoint = GetProvince(province);
      break;
    }
    walk.push_back(province);
  }
  const CObjectId id = army->Id();
  RequestMoves(id, walk);
  // The army is looked up again by its id, as the pointer may not outlast the move order. A null
  // result is allowed for below.
  CUnit* walker = FindUnit(id);
  // An army already at the coast gets no new path, so an old one has to be stopped or it would
  // walk away from the meeting point.
  if (walk.empty() && walker && !walker->path.IsEmpty()) HaltUnit(walker);
  if (legPoint) {
    seaLegPending = true;
    if (CAIKing* k = GetKing()) k->RequestFleet(this, 0.0f, CargoSize(walker), legPoint);
  } else {
    seaLegPending = false;
  }
  ScheduleWakeUp(AIRandomDelay(15, 25), 0);
}

bool CAITransport::OfferArmy(CUnit* army) {
  TakeUnit(army);
  return true;
}

bool CAITransport::OfferFleet(CUnit* fleet) {
  if (!fleet || !legPoint) return false;
  std::vector<int> sea;
  if (fleet->location != legPoint->Number()) {
    CAIFleetPathFinder finder;
    // The path is sought before the fleet is taken, so a fleet that cannot reach the meeting point
    // never joins the plan.
    if (!finder.FindPath(fleet, fleet->location, legPoint->Number())) {
      BounceUnit(fleet);
      return false;
    }
    for (const CProvince* province : finder.Path()) sea.push_back(province->Number());
  }
  if (cancelled || finished) return false;
  TakeUnit(fleet);
  if (!sea.empty() && sea.front() == fleet->location) sea.erase(sea.begin());
  // A fleet already in place makes no voyage and would bring no arrival event, so the arrival is
  // handled directly.
  if (fleet->location == legPoint->Number()) {
    OnFleetArrived(fleet);
  } else {
    RequestMoves(fleet->Id(), sea);
  }
  return true;
}

CUnit* CAITransport::RoomiestFleetAtLegPoint(int& room) const {
  CUnit* best = nullptr;
  room = 0;
  for (CUnit* unit : fleets) {
    const CNavalUnit* fleet = unit->AsNavalUnit();
    if (!fleet || !legPoint || unit->location != legPoint->Number()) continue;
    // On equal room the first fleet stays. A full fleet can be returned as well, so callers must
    // check the room and not just for null.
    if (!best || fleet->GetFreeCapacity() > room) {
      best = unit;
      room = fleet->GetFreeCapacity();
    }
  }
  return best;
}

void CAITransport::Embark() {
  if (armies.IsEmpty() || !legPoint) return;
  CUnit* army = armies.First().Item();
  // Boarding waits until all the fleets stand together at the meeting point.
  if (CUnitList::GetCommonLocation(fleets) != legPoint ||
      !CUnitList::HasRoomFor(fleets, army->AsLandUnit())) {
    return;
  }
  // The army boards one fleet only: the fleets are merged into one first. While no single
  // fleet has room (a merge not done yet), the army waits.
  int room = 0;
  CUnit* roomiest = RoomiestFleetAtLegPoint(room);
  // With a cargo of 10 and fleets with room for 6 and 7, no fleet can take the army alone, so a
  // merge is asked for and the room measured again.
  if (roomiest && room < CargoSize(army)) {
    MergeUnitsAt(roomiest, &fleets);
    roomiest = RoomiestFleetAtLegPoint(room);
  }
  if (!roomiest || room < CargoSize(army)) return;
  RequestMoves(army->Id(), {legPoint->Number()});
  // Once boarding is ordered, the request is withdrawn so that the King sends no further fleets.
  WithdrawNeed(kResourceFleet);
}

void CAITransport::SailToUnloadPoint() {
  std::size_t from = 0;
  // Sailing goes on from the province after the meeting point. For 12, 41, 42, 50 with legPoint
  // 41, the fleets are sent to 42 and legPoint becomes 50, the first land.
  if (legPoint) {
    for (std::size_t i = 0; i < route.size(); ++i) {
      if (route[i] == legPoint->Number()) {
        from = i + 1;
        break;
      }
    }
  }
  bool ordered = false;
  for (std::size_t i = from; i < route.size(); ++i) {
    if (IsLandId(route[i])) {
      legPoint = GetProvince(route[i]);
      break;
    }
    CUnitList::RequestMoveTo(fleets, route[i], !ordered);
    ordered = true;
  }
  // From here on, an arriving fleet means unloading and an arriving army means it is ashore.
  seaLegPending = false;
  // When land follows the meeting point directly, no fleet moves and no arrival would start the
  // landing, so it starts here.
  if (!ordered) Unload();
}

void CAITransport::Unload() {
  if (!legPoint || !CUnitList::AllCanUnloadTo(fleets, legPoint->Number())) {
    Cancel();
    return;
  }
  // An army aboard takes no order beyond its landing: it walks on once ashore.
  CUnitList::RequestMoveTo(armies, legPoint->Number(), true);
}

bool CAITransport::WalkOn(CUnit* army) {
  if (!legPoint || army->location != legPoint->Number() || army->location == TargetId()) {
    return false;
  }
  std::vector<int> rest;
  bool reached = false;
  for (int province : route) {
    // Adding before testing leaves out the landing province itself: with 41, 50, 60 and a landing
    // at 50, only 60 remains. At the target, or with no path left, the result is false and the
    // caller finishes the plan.
    if (reached) rest.push_back(province);
    reached = reached || province == legPoint->Number();
  }
  if (rest.empty()) return false;
  const CObjectId id = army->Id();
  RequestMoves(id, rest);
  const CUnit* walker = FindUnit(id);
  return walker && !walker->path.IsEmpty();
}

bool CAITransport::WaitsForFleets() const {
  if (!seaLegPending || !legPoint || armies.IsEmpty()) return false;
  const CUnit* army = armies.First().Item();
  // An army aboard or on the march is not waiting, nor is one with a fleet still under way.
  if (!army || army->location == 0 || !army->path.IsEmpty()) return false;
  for (const CUnit* fleet : fleets) {
    if (fleet && !fleet->path.IsEmpty()) return false;
  }
  return true;
}

void CAITransport::WakeUp(int /*value*/) {
  if (!active) return;
  // The country may have lost ships since the plan was scored, so the limit is tested again.
  if (CUnitList::SumCargoSize(armies) > CountryShipCapacity()) {
    Cancel();
    return;
  }
  // A boarding that waited for a merge is tried again.
  if (seaLegPending && !fleets.IsEmpty()) Embark();
  // Fleets the King cannot give (all of them busy in other plans) would keep the army at the
  // coast for ever, lost to every other plan: after a while it goes back to the King.
  if (WaitsForFleets()) {
    const std::int32_t today = GetCurrentDate().DayCount();
    // The first wake-up that finds the army waiting only notes the day; a later one cancels when
    // kFleetWaitDays have passed. Any movement in between resets the count to -1.
    if (waitingSince < 0) {
      waitingSince = today;
    } else if (today - waitingSince >= kFleetWaitDays) {
      Cancel();
      return;
    }
  } else {
    waitingSince = -1;
  }
  ScheduleWakeUp(AIRandomDelay(15, 25), 0);
}

void CAITransport::OnArmyArrived(CUnit* army) {
  // A unit with path left has only reached a stop on its way, and one under another agent is no
  // longer this plan's concern.
  if (!active || !army || army->agent != this || !army->path.IsEmpty()) return;
  if (!seaLegPending) {
    if (!WalkOn(army)) Finish();
  } else if (army->location != 0) {
    Embark();
  } else {
    SailToUnloadPoint();
  }
}

void CAITransport::OnFleetArrived(CUnit* fleet) {
  if (!active || !fleet || fleet->agent != this || !fleet->path.IsEmpty()) return;
  if (seaLegPending) {
    MergeUnitsAt(fleet, &fleets);
    Embark();
  } else {
    Unload();
  }
}

void CAITransport::OnArmyStopped(CUnit* army) {
  if (active && army && army->agent == this) Cancel();
}

void CAITransport::OnFleetStopped(CUnit* fleet) {
  if (active && fleet && fleet->agent == this) Cancel();
}

void CAITransport::OnArmyLost(CUnit* army) {
  // The lost army leaves the list before Cancel, which would otherwise offer it to the King.
  armies.Remove(army);
  if (active && !cancelled && !finished) Cancel();
}

void CAITransport::OnFleetLost(CUnit* fleet) {
  fleets.Remove(fleet);
  if (active && !cancelled && !finished) Cancel();
}

void CAITransport::Finish() {
  // Set before the units are handed on, so that OfferFleet takes none back and a loss reported
  // meanwhile does not cancel the plan.
  finished = true;
  // The army goes to the parent that wanted it there, if it still exists; the fleets have done
  // their work and go back to the King.
  CAIAgent* receiver = parent && IsLiveAgent(parent) ? parent : GetKing();
  OfferUnits(receiver, armies);
  OfferUnits(GetKing(), fleets);
  CAIProvincePlan::Finish();
}

void CAITransport::Cancel() {
  CAIProvincePlan::Cancel();
  // Unlike in Finish, the armies go to the King too and the parent gets nothing.
  if (CAIKing* k = GetKing(); k && IsLiveAgent(k)) {
    if (!fleets.IsEmpty()) OfferUnits(k, fleets);
    if (!armies.IsEmpty()) OfferUnits(k, armies);
  }
}
