// The country's armies and fleets: raising them (at once or over a training time with its
// marker in the province), removing them, and the unit events the country handles.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/error.h"
#include "core/event.h"
#include "core/event_payloads.h"
#include "core/event_types.h"
#include "core/game_clock.h"
#include "core/receivers.h"
#include "world/units/construction.h"
#include "world/country/country.h"
#include "world/units/land_unit.h"
#include "world/map/map_tables.h"
#include "world/units/naval_unit.h"
#include "world/map/province.h"
#include "world/map/province_hooks.h"
#include "world/units/unit_list.h"
#include "world/units/unit_services.h"

namespace {

// Expense categories of new armies and fleets.
constexpr int kExpenseArmy = 2;
constexpr int kExpenseFleet = 3;
// Game messages of a destroyed unit.
constexpr int kMessageArmyDestroyed = 37;
constexpr int kMessageFleetDestroyed = 38;
// The vanishing sprite of a removed unit lies under the units.
constexpr int kVanishPriority = 401;

// The object and text of _CKVEVT_RENAME_OBJECT_.
constexpr IdField kRenameObject{20};
constexpr TextField kRenameText{28, 64};
// The unit of _CKVEVT_UNITSIZELOSSES_.
constexpr IdField kSizeLossesUnit{20};


// An id that a new unit may take: not null and naming no object yet.
bool IsFreshUnitId(const CObjectId& id) {
  // Refusing an id that already names an object keeps a raise event from giving two objects the
  // same id.
  return !id.IsNull() && !id.IsUnregistered() && FindObjectById(id) == nullptr;
}

// The counts of a raise event; false when one is negative.
template <class Field>
bool ReadCounts(const CKVEvent& event, Field field, int* counts, int n) {
  // Stops at the first negative count and leaves the rest of the array unset, so callers must drop
  // the whole event on false.
  for (int i = 0; i < n; ++i) {
    counts[i] = ReadField(event, field, i);
    if (counts[i] < 0) return false;
  }
  return true;
}

// Gives null both for an unknown id and for another country's unit, but only the second case is
// logged. Handlers that use it therefore act on this country's units alone.
CUnit* FindOwnUnit(const CCountry& country, const CObjectId& id) {
  CUnit* unit = FindUnit(id);
  if (unit && unit->country != &country) {
    LogLine("country %d: unit %d belongs to another country", country.GetCountryId(), id.number);
    return nullptr;
  }
  return unit;
}

}  // namespace

// Raising

CLandUnit* CCountry::RaiseArmy(int province, const CObjectId& unitId, const CDate& start,
                               const int troops[kTroopTypeCount], bool immediate,
                               const CObjectId& markerId, const CObjectId& agentId) {
  // Two ways lead through this method. An immediate army has no build days, is finished by an
  // event dispatched on the spot, and costs nothing. Any other is charged, gets a marker in the
  // province and waits for its completion date. Both return the new army.
  auto* army = new CLandUnit();
  army->SetId(unitId);
  const int days = immediate ? 0 : GetArmyBuildDays(troops, province);
  CDate completion = start;
  // With a start of 1 May and 30 build days the army is due on 31 May; an immediate one is due on
  // its start date.
  completion.AddDays(days);
  army->completionDate = completion;
  army->SetLocation(province);
  army->SetCountry(this);
  for (int i = 0; i < kTroopTypeCount; ++i) army->troops[i] = static_cast<float>(troops[i]);
  // Agents are looked up on the server only; elsewhere the army is left without one even when the
  // event names it.
  if (receivers::IsServer() && !agentId.IsNull()) {
    if (auto find = GetUnitServices().findAgent) army->SetAgent(find(agentId));
  }
  // The army joins the training list on both paths, before its finish event is dispatched or
  // scheduled.
  unitsInTraining.Append(army);
  auto* finish = new CKVEvent_UNIT_FINISH(_CKVEVT_UNIT_FINISH_, army->Id());
  if (immediate) {
    // The flag is set only for an immediate finish; the scheduled one leaves it alone. The
    // dispatch also deletes the event, so it must not be used afterwards.
    finish->Set(CKVEvent_UNIT_FINISH::kFlag, static_cast<std::uint8_t>(1));
    DispatchAndDeleteEvent(finish);
    return army;
  }
  // The army keeps the id that the marker receives at the end of this method, which ties the two
  // together.
  army->trainingMarker = markerId;
  // Silver is booked as an expense in the army category, while grain is taken straight from the
  // stock.
  AddExpense(kExpenseArmy, static_cast<float>(GetTroopSilverPrice(troops)));
  grain -= GetTroopGrainPrice(troops);
  if (receivers::IsServer()) {
    // Only the server schedules the finish, and the queue then holds the event. Other machines
    // have no use for theirs and delete it, or it would leak.
    PostEventAt(finish, completion);
  } else {
    delete finish;
  }
  const CProvince* record = GetProvince(province);
  const CMapPoint anchor = record ? record->anchors[kAnchorBattle] : CMapPoint{};
  AddTrainingMarker(kConstructionUnitInTraining, province, completion, kConstructionLayerUnits,
                    anchor.x, anchor.y, markerId);
  return army;
}

// Follows the steps of RaiseArmy with three differences: the fleet may be placed in another
// province than the one ordered, ships cost silver but no grain, and the marker stands at the
// harbour anchor.
CNavalUnit* CCountry::RaiseFleet(int province, const CObjectId& unitId, const CDate& start,
                                 const int ships[kShipTypeCount], bool immediate,
                                 const CObjectId& markerId, const CObjectId& agentId) {
  auto* fleet = new CNavalUnit();
  fleet->SetId(unitId);
  const int days = immediate ? 0 : GetFleetBuildDays(ships, province);
  CDate completion = start;
  completion.AddDays(days);
  fleet->completionDate = completion;
  const CProvince* record = GetProvince(province);
  // A fleet ordered in a land province is placed in the sea its harbour opens onto. If land
  // province 40 has harbour value 300, the fleet lies in 300, while its build days and marker
  // still use 40. A sea province is used as it is.
  fleet->SetLocation(record && record->terrain < kTerrainSea ? record->harbourValue : province);
  fleet->SetCountry(this);
  for (int i = 0; i < kShipTypeCount; ++i) fleet->ships[i] = static_cast<float>(ships[i]);
  if (receivers::IsServer() && !agentId.IsNull()) {
    if (auto find = GetUnitServices().findAgent) fleet->SetAgent(find(agentId));
  }
  unitsInTraining.Append(fleet);
  auto* finish = new CKVEvent_UNIT_FINISH(_CKVEVT_UNIT_FINISH_, fleet->Id());
  if (immediate) {
    finish->Set(CKVEvent_UNIT_FINISH::kFlag, static_cast<std::uint8_t>(1));
    DispatchAndDeleteEvent(finish);
    return fleet;
  }
  fleet->trainingMarker = markerId;
  AddExpense(kExpenseFleet, static_cast<float>(GetShipPrice(ships)));
  if (receivers::IsServer()) {
    PostEventAt(finish, completion);
  } else {
    delete finish;
  }
  // The zero point stands in when the province has no record.
  const CMapPoint anchor = record ? record->anchors[kBuildingHarbour] : CMapPoint{};
  AddTrainingMarker(kConstructionUnitInTraining, province, completion, kConstructionLayerUnits,
                    anchor.x, anchor.y, markerId);
  return fleet;
}

// Puts the marker of a unit in training on the map and schedules its expiry for the completion
// date.
void CCountry::AddTrainingMarker(int kind, int province, const CDate& date, int value, int x, int y,
                                 const CObjectId& markerId) {
  CConstruction* marker = CConstructionList::Add(kind, x, y, value, date, province, GetCountryId());
  // Without a marker there is nothing to name or to expire, but the refresh below is still
  // requested.
  if (marker) {
    marker->SetId(markerId);
    // The host's expiry goes to every machine in its order among that day's events; a
    // client removing the marker on its own clock removed it before or after the host's
    // events of the day (a cancel of the same day withdrew the unit on one machine only).
    PostEventAt(MakeExpireConstructionEvent(province, markerId, province), date);
  }
  RequestRefresh();
}

// Removing

int CCountry::RemoveUnit(const CObjectId& unitId) {
  // Takes the unit out of cargo, lists, province and picture, but does not delete it: the unit is
  // flagged dead and a kill event is posted. An unknown id and a second removal both end here
  // without effect.
  CUnit* unit = FindUnit(unitId);
  // A unit already removed waits for its kill; it is not shown vanishing twice.
  if (!unit || unit->dead) return 0;
  // The notice goes out while the unit is still in its lists and province, so the receiver sees it
  // in its last state.
  if (receivers::IsServer()) {
    if (auto notify = GetUnitServices().notifyDeleted) notify(unit);
    // A removed unit takes no more steps: its next one is dropped when due.
    unit->ClearPendingStep();
  }
  if (CNavalUnit* fleet = unit->AsNavalUnit(); fleet && fleet->HasCargo()) {
    // The ids are copied first because each nested call unloads its army from this fleet, which
    // would change the cargo list during the walk. Armies aboard are thus removed before the fleet
    // that carries them.
    std::vector<CObjectId> aboard;
    for (const CUnit* army : *fleet->cargo) aboard.push_back(army->Id());
    for (const CObjectId& id : aboard) RemoveUnit(id);
  }
  units.Remove(unit);
  // Where the unit stood: for an army aboard, its fleet's province.
  const int stood = unit->GetMapLocation();
  // Unloading must follow the reading of the map location above, since that depends on the
  // carrier.
  if (CLandUnit* army = unit->AsLandUnit(); army && army->carrier) {
    army->carrier->UnloadArmy(army);
  }
  // A quiet removal skips both the vanishing picture and the message about the destroyed unit.
  if (!unit->quietRemoval) {
    const bool isArmy = unit->IsLandUnit();
    std::unique_ptr<CUnitSprite> vanish = CreateUnitSprite();
    // The unit must have a sprite here. The vanishing one copies its culture, direction, level and
    // position, so that the death or sinking animation plays where the unit was last seen.
    const CUnitSprite& shown = *unit->sprite;
    vanish->SetAll(shown.Culture(), isArmy ? kSpriteTypeArmy : kSpriteTypeNavy,
                   isArmy ? kSpriteAnimDeath : kSpriteAnimSink, shown.Direction(), shown.Level());
    const CPoint at = shown.GetPosition();
    vanish->SetPosition(at.x, at.y);
    if (isArmy) vanish->SetPalette(GetUnitPaletteFileName());
    // Ownership of the sprite passes on here; the local pointer is empty afterwards.
    CUnitSprite::ShowVanishing(std::move(vanish), kVanishPriority);
    // Only a unit with no strength left counts as destroyed. Disbanding one of strength 500 shows
    // it vanishing but posts no message.
    if (IsLocalPlayer() && unit->GetStrength() < 1) {
      if (auto post = GetProvinceHooks().postGameMessageAt) {
        const CProvince* record = GetProvince(stood);
        post(isArmy ? kMessageArmyDestroyed : kMessageFleetDestroyed, GetCountryId(), "",
             record ? record->GetName() : "", stood);
      }
    }
  }
  if (unit->pathShown) OnUnitRemoved(unit);
  // Location 0 means that the unit stands in no province, as with an army created aboard a fleet.
  if (unit->location != 0) {
    if (CProvince* here = unit->GetLocation()) here->RemoveUnit(unit);
  }
  // A unit may be removed before its training ends, so the training list is cleared as well as the
  // list of raised units.
  unitsInTraining.Remove(unit);
  // Set before the kill is posted, so that a further removal of the same unit returns early at the
  // top.
  unit->dead = 1;
  auto* kill = new CKVEvent_KILL(_CKVEVT_KILL_, unit->Id());
  kill->Set(CKVEvent_KILL::kObject, unit->Id());
  PostEvent(kill);
  return 0;
}

// The unit events

int CCountry::OnBuildArmy(CKVEvent* event) {
  const int province = ReadField(*event, CKVEvent_CREATE_ARMY::kProvince);
  const CObjectId id = ReadField(*event, CKVEvent_CREATE_ARMY::kArmy);
  int troops[kTroopTypeCount];
  // Everything the event names is checked before a unit is made, so a refused raise leaves no
  // trace but the log line. It returns 3, the same as a successful one.
  if (!IsMapProvinceId(province) || !IsFreshUnitId(id) ||
      !ReadCounts(*event, CKVEvent_CREATE_ARMY::kTroops, troops, kTroopTypeCount)) {
    LogLine("country %d: army %d to build in province %d refused", GetCountryId(), id.number,
            province);
    return 3;
  }
  // Training starts at the date the order was sent, not at today's: an order sent on 3 June and
  // handled on the 5th still counts from the 3rd.
  CLandUnit* army = RaiseArmy(province, id, ReadField(*event, CKVEvent_CREATE_ARMY::kSentDate),
                              troops, false, ReadField(*event, CKVEvent_CREATE_ARMY::kMarker),
                              ReadField(*event, CKVEvent_CREATE_ARMY::kAgent));
  // A flat base cost comes on top of the troop price that RaiseArmy has already booked.
  // OnCreateArmy charges neither.
  AddExpense(kExpenseArmy, UnitBaseFactor());
  army->UpdateStrengthBar();
  return 3;
}

int CCountry::OnCreateArmy(CKVEvent* event) {
  const int province = ReadField(*event, CKVEvent_CREATE_ARMY::kProvince);
  const CObjectId id = ReadField(*event, CKVEvent_CREATE_ARMY::kArmy);
  int troops[kTroopTypeCount];
  if (!IsMapProvinceId(province) || !IsFreshUnitId(id) ||
      !ReadCounts(*event, CKVEvent_CREATE_ARMY::kTroops, troops, kTroopTypeCount)) {
    LogLine("country %d: army %d to create in province %d refused", GetCountryId(), id.number,
            province);
    return 3;
  }
  // Immediate creation: the army is finished before this call returns, and the marker id goes
  // unused.
  CLandUnit* army = RaiseArmy(province, id, Today(), troops, true,
                              ReadField(*event, CKVEvent_CREATE_ARMY::kMarker),
                              ReadField(*event, CKVEvent_CREATE_ARMY::kAgent));
  army->UpdateStrengthBar();
  return 3;
}

int CCountry::OnCreateArmyOnFleet(CKVEvent* event) {
  CUnit* named = FindUnit(ReadField(*event, CKVEvent_CREATE_ARMY_ON_FLEET::kFleet));
  CNavalUnit* fleet = named ? named->AsNavalUnit() : nullptr;
  // An unknown id and a unit that is not a fleet both end here, without a log line.
  if (!fleet) return 3;
  const CObjectId id = ReadField(*event, CKVEvent_CREATE_ARMY_ON_FLEET::kArmy);
  int troops[kTroopTypeCount];
  if (!IsFreshUnitId(id) ||
      !ReadCounts(*event, CKVEvent_CREATE_ARMY_ON_FLEET::kTroops, troops, kTroopTypeCount)) {
    LogLine("country %d: army %d to create aboard refused", GetCountryId(), id.number);
    return 3;
  }
  // The army is raised in province 0, that is in none, and gets its place only by being loaded
  // below. Its finish event has already been dispatched by then.
  CLandUnit* army =
      RaiseArmy(0, id, Today(), troops, true,
                ReadField(*event, CKVEvent_CREATE_ARMY_ON_FLEET::kSecondId), g_NullId);
  fleet->LoadArmy(army);
  army->UpdateStrengthBar();
  return 3;
}

namespace {

// The province of a new fleet: the sea itself, or the sea a harbour opens onto.
bool FleetProvinceValid(int province) {
  const CProvince* record = IsMapProvinceId(province) ? GetProvince(province) : nullptr;
  if (!record) return false;
  // A land province qualifies only if its harbour value is itself a map province, because
  // RaiseFleet uses that value as the fleet's location.
  return record->terrain >= kTerrainSea || IsMapProvinceId(record->harbourValue);
}

}  // namespace

int CCountry::OnBuildFleet(CKVEvent* event) {
  const int province = ReadField(*event, CKVEvent_BUILD_FLEET::kProvince);
  const CObjectId id = ReadField(*event, CKVEvent_BUILD_FLEET::kFleet);
  int ships[kShipTypeCount];
  if (!FleetProvinceValid(province) || !IsFreshUnitId(id) ||
      !ReadCounts(*event, CKVEvent_BUILD_FLEET::kShips, ships, kShipTypeCount)) {
    LogLine("country %d: fleet %d to build in province %d refused", GetCountryId(), id.number,
            province);
    return 3;
  }
  CNavalUnit* fleet = RaiseFleet(province, id, ReadField(*event, CKVEvent_BUILD_FLEET::kSentDate),
                                 ships, false, ReadField(*event, CKVEvent_BUILD_FLEET::kMarker),
                                 ReadField(*event, CKVEvent_BUILD_FLEET::kAgent));
  // As with armies, the base cost is added to the ship price booked by RaiseFleet.
  AddExpense(kExpenseFleet, UnitBaseFactor());
  fleet->UpdateStrengthBar();
  return 3;
}

int CCountry::OnCreateFleet(CKVEvent* event) {
  const int province = ReadField(*event, CKVEvent_BUILD_FLEET::kProvince);
  const CObjectId id = ReadField(*event, CKVEvent_BUILD_FLEET::kFleet);
  int ships[kShipTypeCount];
  if (!FleetProvinceValid(province) || !IsFreshUnitId(id) ||
      !ReadCounts(*event, CKVEvent_BUILD_FLEET::kShips, ships, kShipTypeCount)) {
    LogLine("country %d: fleet %d to create in province %d refused", GetCountryId(), id.number,
            province);
    return 3;
  }
  CNavalUnit* fleet = RaiseFleet(province, id, Today(), ships, true,
                                 ReadField(*event, CKVEvent_BUILD_FLEET::kMarker),
                                 ReadField(*event, CKVEvent_BUILD_FLEET::kAgent));
  fleet->UpdateStrengthBar();
  return 3;
}

int CCountry::OnUnitDelete(CKVEvent* event) {
  const CObjectId id = ReadField(*event, CKVEvent_UNITMOVECANCEL::kUnit);
  if (FindOwnUnit(*this, id)) RemoveUnit(id);
  return 0;
}

int CCountry::OnDisbandUnit(CKVEvent* event) {
  const CObjectId id = ReadField(*event, CKVEvent_UNITMOVECANCEL::kUnit);
  if (CUnit* unit = FindOwnUnit(*this, id)) {
    // A unit with no strength left goes without animation or message, while one that still has
    // troops or ships is shown vanishing.
    if (unit->GetStrength() <= 0) unit->quietRemoval = 1;
    RemoveUnit(id);
  }
  return 3;
}

int CCountry::OnUnitLosses(CKVEvent* event) {
  CUnit* unit = FindOwnUnit(*this, ReadField(*event, CKVEvent_UNITLOSSES::kUnit));
  const float losses = ReadField(*event, kUnitLossesAmount);
  // An infinite or not-a-number loss is ignored, since it would spread into the unit's counts.
  if (unit && std::isfinite(losses)) unit->TakeLosses(losses);
  return 0;
}

int CCountry::OnUnitSizeLosses(CKVEvent* event) {
  // Of the event only the unit's id is read here; what has to go is left to FixOverload.
  if (CUnit* unit = FindOwnUnit(*this, ReadField(*event, kSizeLossesUnit))) unit->FixOverload();
  return 0;
}

// Moves troops or ships of one type between two units in whole numbers. With 100 at the giver, 40
// at the taker and an amount of 130, the amount is cut to 100, leaving 0 and 140.
int CCountry::OnTransferTroops(CKVEvent* event) {
  CUnit* giver = FindUnit(ReadField(*event, CKVEvent_REQUEST_TRANSFER_TROOPS::kFirst));
  CUnit* taker = FindUnit(ReadField(*event, CKVEvent_REQUEST_TRANSFER_TROOPS::kSecond));
  if (!giver || !taker) return 3;
  const int type = ReadField(*event, CKVEvent_REQUEST_TRANSFER_TROOPS::kTroopType);
  int amount = ReadField(*event, CKVEvent_REQUEST_TRANSFER_TROOPS::kAmount);
  const int types = static_cast<int>(giver->Counts().size());
  // Both units must be of the same kind, because the type is checked against the giver's count
  // array only and is then used as an index into both.
  if (giver->IsLandUnit() != taker->IsLandUnit() || type < 0 || type >= types || amount < 0) {
    LogLine("country %d: transfer of type %d, amount %d refused", GetCountryId(), type, amount);
    return 3;
  }
  const int given = giver->RoundedCount(type);
  if (amount > given) {
    LogLine("country %d: transfer of %d where %d are refused", GetCountryId(), amount, given);
    // Too large an amount is reduced to what the giver has; the transfer itself still goes ahead.
    amount = given;
  }
  const std::int64_t kept = std::int64_t{given} - amount;
  giver->Counts()[type] = static_cast<float>(kept);
  // The sum is formed in 64 bits, so two large counts cannot overflow an int before the conversion
  // to float.
  const std::int64_t received = std::int64_t{taker->RoundedCount(type)} + amount;
  taker->Counts()[type] = static_cast<float>(received);
  giver->UpdateStrengthBar();
  return 3;
}

int CCountry::OnTransferAllArmies(CKVEvent* event) {
  CUnit* first = FindUnit(ReadField(*event, CKVEvent_REQUEST_TRANSFER_TROOPS::kFirst));
  CUnit* second = FindUnit(ReadField(*event, CKVEvent_REQUEST_TRANSFER_TROOPS::kSecond));
  CNavalUnit* from = first ? first->AsNavalUnit() : nullptr;
  CNavalUnit* to = second ? second->AsNavalUnit() : nullptr;
  // With the same fleet on both sides, each army unloaded would be loaded again and the loop below
  // would not end.
  if (!from || !to || from == to) return 3;
  // Takes the first entry until the cargo is empty, which works because each pass removes one from
  // the source fleet.
  while (from->HasCargo()) {
    CLandUnit* army = (*from->cargo->First())->AsLandUnit();
    if (!army) {
      // An entry that is not an army is dropped from the list; left in place, it would stay first
      // and stall the loop.
      from->cargo->RemoveNode(from->cargo->First());
      continue;
    }
    from->UnloadArmy(army);
    to->LoadArmy(army);
  }
  return 3;
}

int CCountry::OnRenameObject(CKVEvent* event) {
  CIndexedObject* object = FindObjectById(ReadField(*event, kRenameObject));
  // The cast gives null for an unknown id as well as for an object that has no name, so both are
  // ignored.
  if (auto* named = dynamic_cast<CNamedObject*>(object)) {
    named->SetName(ReadText(*event, kRenameText).c_str());
  }
  return 3;
}
