/*
 * Answers the host's requests to split, merge, disband and rebalance armies and fleets.
 * HandleArmyRequest finds the units by id, checks ownership, combat and place where the request
 * needs it, and passes the work to the split and transfer functions. Those send events to the
 * owning country, or ask the unit server for losses, and then read the units again, so they depend
 * on an event having taken effect when its dispatch returns. Whenever ships leave a fleet by a
 * split or a transfer, TransferTroops follows to deal with cargo that the remaining ships cannot
 * hold.
 */
#include "world/units/army_service.h"

#include <cmath>
#include <vector>

#include "core/error.h"
#include "core/event.h"
#include "core/event_payloads.h"
#include "core/event_types.h"
#include "core/game_clock.h"
#include "core/object_id.h"
#include "core/receivers.h"
#include "core/util.h"
#include "world/units/construction.h"
#include "world/country/country.h"
#include "world/country/country_requests.h"
#include "world/units/land_unit.h"
#include "world/units/naval_unit.h"
#include "world/units/unit.h"
#include "world/units/unit_list.h"
#include "world/units/unit_server.h"

namespace army_service {

namespace {


// The share of a count as whole men or ships, with the units' own rounding and bounds.
int FractionOf(float count, float fraction) {
  // The count is rounded before it is multiplied, so the share is taken of whole men or ships:
  // 1000 at 0.5 gives 500. The conversion saturates, so a huge product cannot overflow the int.
  return SaturatingInt(static_cast<double>(static_cast<float>(RoundedCount(count)) * fraction));
}

bool IsArmy(const CUnit* unit) { return unit->AsLandUnit() != nullptr; }

// The same province, or for armies aboard the same carrier.
bool SamePlace(const CUnit* a, const CUnit* b) {
  const CLandUnit* armyA = a->AsLandUnit();
  const CLandUnit* armyB = b->AsLandUnit();
  const CNavalUnit* carrierA = armyA ? armyA->carrier : nullptr;
  const CNavalUnit* carrierB = armyB ? armyB->carrier : nullptr;
  // As soon as one of the two is aboard, the carriers decide and the provinces are ignored. An
  // army at sea and one ashore therefore never match, whatever their locations say. Fleets have no
  // carrier here and fall through to the province.
  if (carrierA || carrierB) return carrierA == carrierB;
  return a->location == b->location;
}

bool OwnedBy(const CUnit* unit, const RequestSender& sender) {
  // A request without a sender passes. With a sender, a unit that has no country is refused.
  return !sender || (unit->country && unit->country->GetCountryId() == *sender);
}

void SendTransfer(CUnit* from, CUnit* to, int index, int amount) {
  // The country is the event's receiver, so a unit without one can send nothing. The index is a
  // troop type for armies and a ship type for fleets.
  if (!from->country) return;
  CKVPayloadEvent* move = MakeRequestEvent(_CKVEVT_TRANSFER_TROOPS_, from->country->Id());
  move->Set(CKVEvent_REQUEST_TRANSFER_TROOPS::kFirst, from->Id());
  move->Set(CKVEvent_REQUEST_TRANSFER_TROOPS::kSecond, to->Id());
  move->Set(CKVEvent_REQUEST_TRANSFER_TROOPS::kTroopType, index);
  move->Set(CKVEvent_REQUEST_TRANSFER_TROOPS::kAmount, amount);
  DispatchEventNow(move);
}

void SendDisband(CUnit* unit) {
  if (!unit->country) return;
  CKVPayloadEvent* disband = MakeRequestEvent(_CKVEVT_DISBAND_UNIT_, unit->country->Id());
  disband->Set(kRequestObject, unit->Id());
  DispatchEventNow(disband);
}

CNavalUnit* AsFleet(CUnit* unit) { return unit ? unit->AsNavalUnit() : nullptr; }

int Capacity(const CNavalUnit* fleet) { return fleet->GetCapacity(); }

std::vector<CLandUnit*> ArmiesAboard(const CNavalUnit* fleet) {
  std::vector<CLandUnit*> armies;
  // A fleet may have no cargo list at all, which counts as no armies.
  if (!fleet->cargo) return armies;
  for (CUnit* unit : *fleet->cargo) {
    if (CLandUnit* army = unit->AsLandUnit()) armies.push_back(army);
  }
  return armies;
}

}  // namespace

void SplitArmy(CLandUnit* army, float fraction) {
  if (!army || !army->country) return;
  // The id is chosen before the event is sent, because it is the means of finding the new army
  // once the dispatch returns.
  const CObjectId id = NewObjectId();
  CKVPayloadEvent* create = MakeRequestEvent(_CKVEVT_CREATE_ARMY_, army->country->Id());
  create->Set(CKVEvent_CREATE_ARMY::kProvince, army->location);
  create->Set(CKVEvent_CREATE_ARMY::kAgent, g_NullId);
  create->Set(CKVEvent_CREATE_ARMY::kSentDate, Today());
  create->Set(CKVEvent_CREATE_ARMY::kArmy, id);
  create->Set(CKVEvent_CREATE_ARMY::kMarker, NewObjectId());
  DispatchEventNow(create);
  CUnit* made = FindUnit(id);
  // Without a new army the split ends here, before a man has left the old one.
  if (!made) return;
  for (int t = 0; t < kTroopTypeCount; ++t) {
    // Each type is split by itself. With a fraction of 0.5, an army of 1000 men of one type and
    // 200 of another sends 500 and 100.
    SendTransfer(army, made, t, FractionOf(army->troops[t], fraction));
  }
}

void SplitFleet(CNavalUnit* fleet, float fraction) {
  if (!fleet || !fleet->country) return;
  const CObjectId id = NewObjectId();
  CKVPayloadEvent* create = MakeRequestEvent(_CKVEVT_CREATE_FLEET_, fleet->country->Id());
  create->Set(CKVEvent_BUILD_FLEET::kProvince, fleet->location);
  create->Set(CKVEvent_BUILD_FLEET::kAgent, g_NullId);
  create->Set(CKVEvent_BUILD_FLEET::kSentDate, Today());
  create->Set(CKVEvent_BUILD_FLEET::kFleet, id);
  create->Set(CKVEvent_BUILD_FLEET::kMarker, NewObjectId());
  DispatchEventNow(create);
  // As in SplitArmy, the id sent with the event leads to the new unit; here it must also be a
  // fleet before ships are moved to it.
  CNavalUnit* made = AsFleet(FindUnit(id));
  if (!made) return;
  for (int t = 0; t < kShipTypeCount; ++t) {
    SendTransfer(fleet, made, t, FractionOf(fleet->ships[t], fraction));
  }
  // This must come after the ships have moved, because the old fleet's capacity is now smaller and
  // the new one has room to offer.
  TransferTroops(fleet, made);
}

void TransferBetweenUnits(int requestType, CUnit* source, CUnit* target, int index, int amount) {
  // Ships move between fleets through the troop transfer with a ship index; the
  // three ship requests are answered the same way.
  (void)requestType;
  SendTransfer(source, target, index, amount);
  // An army as source gives no fleet, so the cargo step is left out. For a fleet, the ships just
  // sent may have carried armies that no longer fit.
  if (CNavalUnit* fleet = AsFleet(source)) TransferTroops(fleet, AsFleet(target));
}

void TransferTroops(CNavalUnit* fleet, CNavalUnit* target) {
  if (!fleet) return;
  // Ends when the fleet carries what it can, or when a pass lowered nothing.
  for (;;) {
    const int capacity = Capacity(fleet);
    const int load = fleet->GetCargoLoad();
    // Capacity and load are measured afresh on each pass, so a repair that has done enough ends
    // here. An empty fleet also ends here, which keeps the ratios below from dividing by zero.
    if (capacity >= load || load <= 0) return;
    if (!target || Capacity(target) <= target->GetCargoLoad()) {
      // The share of the load that is too much. With a load of 10 and a capacity of 6 it is 0.4,
      // and an army of cargo size 5 is charged 5 x 0.4 x 1000 = 2000 in losses.
      const float ratio = static_cast<float>(load - capacity) / static_cast<float>(load);
      for (CLandUnit* army : ArmiesAboard(fleet)) {
        if (g_UnitServer)
          g_UnitServer->ApplyLosses(army,
                                    static_cast<float>(army->GetCargoSize()) * ratio * 1000.0f);
      }
      // Without this test the loop would never end when losses change nothing, for instance when
      // there is no unit server. A lower load goes round again, since one pass may not remove the
      // whole excess.
      if (fleet->GetCargoLoad() >= load) return;
      continue;
    }
    std::vector<CLandUnit*> aboardTarget = ArmiesAboard(target);
    // Troops can be sent to another army but not to a fleet as such, so a target without armies
    // first needs an empty one aboard.
    if (aboardTarget.empty()) {
      if (!target->country) return;
      const CObjectId id = NewObjectId();
      CKVPayloadEvent* create =
          MakeRequestEvent(_CKVEVT_CREATE_ARMY_ON_FLEET_, target->country->Id());
      create->Set(CKVEvent_CREATE_ARMY_ON_FLEET::kArmy, id);
      create->Set(CKVEvent_CREATE_ARMY_ON_FLEET::kFleet, target->Id());
      create->Set(CKVEvent_CREATE_ARMY_ON_FLEET::kSecondId, NewObjectId());
      DispatchEventNow(create);
      if (ArmiesAboard(target).empty()) return;
      // The transfer is asked for again as a request of its own, now that the target has an army.
      // It comes back through HandleArmyRequest with the same two fleets; the check above keeps a
      // failed creation from repeating this without end.
      CKVPayloadEvent* again =
          MakeRequestEvent(_CKVEVT_REQUEST_TRANSFER_OVERLOAD_FIX_, g_AllServersId);
      again->Set(CKVEvent_REQUEST_TRANSFER_TROOPS::kFirst, fleet->Id());
      again->Set(CKVEvent_REQUEST_TRANSFER_TROOPS::kSecond, target->Id());
      again->SetHandleLocallyFlag(true);
      DispatchAndDeleteEvent(again);
      return;
    }
    const float ratio = static_cast<float>(load - capacity) / static_cast<float>(load);
    // Every army gives up the same share of each troop type, and all of it joins the first army
    // aboard the target. At a ratio of 0.4, 1000 men of a type send 400.
    for (CLandUnit* army : ArmiesAboard(fleet)) {
      for (int t = 0; t < kTroopTypeCount; ++t) {
        SendTransfer(army, aboardTarget.front(), t, FractionOf(army->troops[t], ratio));
      }
    }
    return;
  }
}

int HandleArmyRequest(CKVEvent* event, const RequestSender& sender) {
  // Every path answers 0, so the caller cannot tell a refused request from a served one.
  if (!event || !receivers::IsServer()) return 0;
  const int type = event->GetType();
  switch (type) {
    case _CKVEVT_REQUEST_SPLIT_ARMY_: {
      CUnit* unit = FindUnit(ReadField(*event, kRequestObject));
      if (!unit || unit->IsInCombat() || !OwnedBy(unit, sender)) return 0;
      if (CLandUnit* army = unit->AsLandUnit()) {
        // A player's split always halves the unit; other fractions are for direct callers.
        SplitArmy(army, 0.5f);
      } else if (CNavalUnit* fleet = unit->AsNavalUnit()) {
        SplitFleet(fleet, 0.5f);
      }
      return 0;
    }
    case _CKVEVT_REQUEST_DISBAND_UNIT_: {
      CUnit* unit = FindUnit(ReadField(*event, kRequestObject));
      if (!unit || unit->IsInCombat() || !OwnedBy(unit, sender)) return 0;
      SendDisband(unit);
      return 0;
    }
    case _CKVEVT_REQUEST_MERGE_: {
      CUnit* kept = FindUnit(ReadField(*event, CKVEvent_REQUEST_MERGE::kFirst));
      CUnit* merged = FindUnit(ReadField(*event, CKVEvent_REQUEST_MERGE::kSecond));
      // The sender is checked against the kept unit alone, which is enough because both must have
      // the same country. The identity test matters: a unit merged with itself would be disbanded
      // at the end.
      if (!kept || !merged || kept == merged || kept->IsInCombat() || merged->IsInCombat() ||
          kept->country != merged->country || IsArmy(kept) != IsArmy(merged) ||
          !SamePlace(kept, merged) || !OwnedBy(kept, sender)) {
        return 0;
      }
      const int types = IsArmy(merged) ? kTroopTypeCount : kShipTypeCount;
      std::span<float> counts = merged->Counts();
      for (int t = 0; t < types && t < static_cast<int>(counts.size()); ++t) {
        SendTransfer(merged, kept, t, RoundedCount(counts[t]));
      }
      // The disbanding comes last, since the transfers above still read the counts of the merged
      // unit.
      SendDisband(merged);
      return 0;
    }
    case _CKVEVT_REQUEST_TRANSFER_TROOPS_:
    case _CKVEVT_REQUEST_TRANSFER_WARSHIPS_:
    case _CKVEVT_REQUEST_TRANSFER_TRANSPORTS_:
    case _CKVEVT_REQUEST_TRANSFER_GALLEYS_: {
      CUnit* source = FindUnit(ReadField(*event, CKVEvent_REQUEST_TRANSFER_TROOPS::kFirst));
      CUnit* target = FindUnit(ReadField(*event, CKVEvent_REQUEST_TRANSFER_TROOPS::kSecond));
      const int index = ReadField(*event, CKVEvent_REQUEST_TRANSFER_TROOPS::kTroopType);
      const int amount = ReadField(*event, CKVEvent_REQUEST_TRANSFER_TROOPS::kAmount);
      // Unlike a merge, a transfer also needs both units to stand still, with no path left to
      // follow.
      if (!source || !target || source == target || source->IsInCombat() || target->IsInCombat() ||
          !source->path.IsEmpty() || !target->path.IsEmpty() ||
          source->country != target->country || IsArmy(source) != IsArmy(target) ||
          !SamePlace(source, target) || !OwnedBy(source, sender)) {
        return 0;
      }
      const int types = IsArmy(source) ? kTroopTypeCount : kShipTypeCount;
      std::span<float> counts = source->Counts();
      // The index comes from the request and is checked before it is used to read a count. Moving
      // everything is allowed: of 300 men, 300 may go and 301 are refused.
      if (index < 0 || index >= types || index >= static_cast<int>(counts.size()) || amount < 0 ||
          amount > RoundedCount(counts[index])) {
        LogLine("army service: transfer of %d of type %d refused", amount, index);
        return 0;
      }
      TransferBetweenUnits(type, source, target, index, amount);
      return 0;
    }
    case _CKVEVT_REQUEST_TRANSFER_OVERLOAD_FIX_: {
      CNavalUnit* fleet =
          AsFleet(FindUnit(ReadField(*event, CKVEvent_REQUEST_TRANSFER_TROOPS::kFirst)));
      CNavalUnit* target =
          AsFleet(FindUnit(ReadField(*event, CKVEvent_REQUEST_TRANSFER_TROOPS::kSecond)));
      if (!fleet || !target || fleet->IsInCombat() || target->IsInCombat() ||
          !fleet->path.IsEmpty() || !target->path.IsEmpty() || !OwnedBy(fleet, sender)) {
        return 0;
      }
      TransferTroops(fleet, target);
      return 0;
    }
    case _CKVEVT_REQUEST_CANCEL_CONSTRUCTION_: {
      CConstruction* construction = FindConstruction(ReadField(*event, kRequestObject));
      if (!construction) return 0;
      // A construction keeps its country as a plain id, so it is compared directly instead of
      // through OwnedBy. A request without a sender passes here too.
      if (sender && *sender != construction->countryId) return 0;
      CKVPayloadEvent* cancel = MakeRequestEvent(
          _CKVEVT_CANCEL_CONSTRUCTION_, CObjectId(kIdKindCountry, construction->countryId));
      cancel->Set(kRequestObject, construction->Id());
      DispatchEventNow(cancel);
      return 0;
    }
    default:
      return 0;
  }
}

void Register() {
  SetRequestService(kServiceArmy, [](CKVEvent* event, const RequestSender& sender) {
    return HandleArmyRequest(event, sender);
  });
}

void Unregister() { ClearRequestService(kServiceArmy); }

}  // namespace army_service
