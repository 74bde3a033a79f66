/*
 * Turns a country's wishes into request events: each operation creates an event for a receiver,
 * fills in its fields and hands it to one of the dispatch or post functions, rather than changing
 * the country's fields itself. Diplomacy goes to the diplomacy server and improvements to the
 * economy server. Split, merge, disband and cancel go to all servers, while raises, god mode and
 * send dates are addressed to the country. The choice of dispatch function decides whether a
 * request runs at once, in the host's order or over the network, so it is part of each operation's
 * meaning.
 */
#include "world/country/country_requests.h"

#include "core/event.h"
#include "core/event_types.h"
#include "core/game_clock.h"
#include "core/object_id.h"
#include "world/country/country.h"

// The class is looked up from the type, so the fields a caller sets must belong to that type's
// layout. Callers here hand the event on as their last use of it and do not delete it.
CKVPayloadEvent* MakeRequestEvent(int type, const CObjectId& receiver) {
  return CreateEventOfClass(BuiltEventClass(type), type, receiver);
}

namespace {

int Diplomatic(int type, int self, int other) {
  CKVPayloadEvent* request = MakeRequestEvent(type, g_DiplomacyServerId);
  request->Set(kRequestFirstCountry, self);
  request->Set(kRequestSecondCountry, other);
  return DispatchEventByRole(request);
}

}  // namespace

// This wrapper and the eleven diplomatic ones after it differ only in the event type. The acting
// country goes first even when it answers: country 7 accepting the peace offered by country 3
// sends 7, then 3.
int CCountry::RequestSetupWar(int other) {
  return Diplomatic(_CKVEVT_REQ_SETUP_WAR_, GetCountryId(), other);
}
int CCountry::RequestOfferPeace(int other) {
  return Diplomatic(_CKVEVT_REQ_OFFER_PEACE_, GetCountryId(), other);
}
int CCountry::RequestAcceptPeace(int other) {
  return Diplomatic(_CKVEVT_REQ_ACCEPT_PEACE_, GetCountryId(), other);
}
int CCountry::RequestDeclinePeace(int other) {
  return Diplomatic(_CKVEVT_REQ_DECLINE_PEACE_, GetCountryId(), other);
}
int CCountry::RequestInviteAlliance(int other) {
  return Diplomatic(_CKVEVT_REQ_INVITE_ALLIANCE_, GetCountryId(), other);
}
int CCountry::RequestJoinAlliance(int other) {
  return Diplomatic(_CKVEVT_REQ_JOIN_ALLIANCE_, GetCountryId(), other);
}
int CCountry::RequestDeclineAllianceOffer(int other) {
  return Diplomatic(_CKVEVT_REQ_DECLINE_ALLIANCE_OFFER_, GetCountryId(), other);
}
int CCountry::RequestLeaveAlliance(int other) {
  return Diplomatic(_CKVEVT_REQ_LEAVE_ALLIANCE_, GetCountryId(), other);
}
int CCountry::RequestProposeMarriage(int other) {
  return Diplomatic(kRequestProposeMarriage, GetCountryId(), other);
}
int CCountry::RequestAcceptMarriage(int other) {
  return Diplomatic(kRequestAcceptMarriage, GetCountryId(), other);
}
int CCountry::RequestRejectMarriage(int other) {
  return Diplomatic(kRequestRejectMarriage, GetCountryId(), other);
}
int CCountry::RequestBreakMarriage(int other) {
  return Diplomatic(kRequestBreakMarriage, GetCountryId(), other);
}

// Gifts and insults share one event type and are told apart by the kind field. The result of the
// dispatch is handed back to the caller.
int CCountry::RequestRelationChange(int kind, int other) {
  CKVPayloadEvent* request = MakeRequestEvent(_CKVEVT_REQ_RELATION_, g_DiplomacyServerId);
  request->Set(CKVEvent_REQ_RELATION::kZero, 0);
  // Only a gift carries silver: kind 4 writes 10.0, while kind 5, an insult, writes 0.
  request->Set(CKVEvent_REQ_RELATION::kAmount, kind == kRelationGift ? kGiftSilver : 0.0f);
  request->Set(CKVEvent_REQ_RELATION::kKind, kind);
  request->Set(CKVEvent_REQ_RELATION::kCountry, GetCountryId());
  request->Set(CKVEvent_REQ_RELATION::kOtherCountry, other);
  return DispatchEventByRole(request);
}

void CCountry::RequestSplitArmy(const CObjectId& unitId) {
  CKVPayloadEvent* request = MakeRequestEvent(_CKVEVT_REQUEST_SPLIT_ARMY_, g_AllServersId);
  request->Set(kRequestObject, unitId);
  PostNetworkEvent(request);
}

void CCountry::RequestDisbandUnit(const CObjectId& unitId) {
  CKVPayloadEvent* request = MakeRequestEvent(_CKVEVT_REQUEST_DISBAND_UNIT_, g_AllServersId);
  request->Set(kRequestObject, unitId);
  PostNetworkEvent(request);
}

// Merges by pairs, each later unit with the first: the ids A, B, C send (A, B) and then (A, C). An
// empty list or a single id sends nothing.
void CCountry::RequestMerge(const CList<CObjectId>& unitIds) {
  if (unitIds.IsEmpty()) return;
  CObjectId first;
  bool haveFirst = false;
  for (const CObjectId& id : unitIds) {
    if (!haveFirst) {
      first = id;
      haveFirst = true;
      continue;
    }
    // The first unit listed again would otherwise be asked to merge with itself.
    if (id == first) continue;
    CKVPayloadEvent* request = MakeRequestEvent(_CKVEVT_REQUEST_MERGE_, g_AllServersId);
    request->Set(CKVEvent_REQUEST_MERGE::kFirst, first);
    request->Set(CKVEvent_REQUEST_MERGE::kSecond, id);
    DispatchEventNow(request);
  }
}

namespace {

// Shared by the four raise operations. Province, agent, dates and unit id are written through the
// army event's fields for fleets too, so both layouts must keep these at the same place; only the
// counts and the marker are chosen by kind.
void RaiseRequest(CCountry& country, int type, const CObjectId& unitId, int province,
                  const int* counts, int n, const CObjectId& agentId) {
  CKVPayloadEvent* request = MakeRequestEvent(type, country.Id());
  const bool army = type == _CKVEVT_BUILD_ARMY_ || type == _CKVEVT_CREATE_ARMY_;
  request->Set(CKVEvent_CREATE_ARMY::kProvince, province);
  request->Set(CKVEvent_CREATE_ARMY::kZeroDate, CDate{});
  request->Set(CKVEvent_CREATE_ARMY::kAgent, agentId);
  // OnBuildArmy and OnBuildFleet count the training time from this date, so the completion date
  // does not depend on when the event is handled.
  request->Set(CKVEvent_CREATE_ARMY::kSentDate, Today());
  request->Set(CKVEvent_CREATE_ARMY::kArmy, unitId);
  const I32ArrayField counts_field =
      army ? CKVEvent_CREATE_ARMY::kTroops : CKVEvent_BUILD_FLEET::kShips;
  for (int i = 0; i < n; ++i) request->Set(counts_field, i, counts[i]);
  // The marker's id is made here and travels in the event, so whoever handles it gives the marker
  // this same id instead of making one.
  request->Set(army ? CKVEvent_CREATE_ARMY::kMarker : CKVEvent_BUILD_FLEET::kMarker, NewObjectId());
  // The free creations (the scripted troop and ship commands) run on the host alone; a
  // raise a client's country orders waits for the host's order.
  if (type == _CKVEVT_BUILD_ARMY_ || type == _CKVEVT_BUILD_FLEET_) {
    DispatchInHostOrder(request);
  } else {
    DispatchEventNow(request);
  }
}

}  // namespace

void CCountry::RequestBuildArmy(const CObjectId& armyId, int province,
                                const int troops[kTroopTypeCount], const CObjectId& agentId) {
  RaiseRequest(*this, _CKVEVT_BUILD_ARMY_, armyId, province, troops, kTroopTypeCount, agentId);
}

void CCountry::RequestBuildFleet(const CObjectId& fleetId, int province,
                                 const int ships[kShipTypeCount], const CObjectId& agentId) {
  RaiseRequest(*this, _CKVEVT_BUILD_FLEET_, fleetId, province, ships, kShipTypeCount, agentId);
}

// Creates the army at once and without a price, unlike RequestBuildArmy. The null agent id means
// that RaiseArmy assigns no agent.
void CCountry::RequestCreateArmy(const CObjectId& armyId, int province,
                                 const int troops[kTroopTypeCount]) {
  RaiseRequest(*this, _CKVEVT_CREATE_ARMY_, armyId, province, troops, kTroopTypeCount, g_NullId);
}

void CCountry::RequestCreateFleet(const CObjectId& fleetId, int province,
                                  const int ships[kShipTypeCount]) {
  RaiseRequest(*this, _CKVEVT_CREATE_FLEET_, fleetId, province, ships, kShipTypeCount, g_NullId);
}

void CCountry::RequestStartImprovement(int province, int building) {
  CKVPayloadEvent* request =
      MakeRequestEvent(_CKVEVT_REQ_START_BUILD_IMPROVEMENT_, g_EconomyServerId);
  request->Set(CKVEvent_REQ_START_BUILD_IMPROVEMENT::kProvince, province);
  request->Set(CKVEvent_REQ_START_BUILD_IMPROVEMENT::kBuilding, building);
  // The id of the future construction is chosen by the requester and sent along.
  request->Set(CKVEvent_REQ_START_BUILD_IMPROVEMENT::kConstruction, NewObjectId());
  request->Set(CKVEvent_REQ_START_BUILD_IMPROVEMENT::kCountry, GetCountryId());
  PostEventByRole(request);
}

void CCountry::RequestBoostInvestment(int province, int building, bool boost) {
  CKVPayloadEvent* request = MakeRequestEvent(_CKVEVT_REQ_BOOST_INVESTMENT_, g_EconomyServerId);
  request->Set(CKVEvent_REQ_BOOST_INVESTMENT::kInvestment, building);
  request->Set(CKVEvent_REQ_BOOST_INVESTMENT::kFlag, static_cast<std::uint8_t>(boost ? 1 : 0));
  request->Set(CKVEvent_REQ_BOOST_INVESTMENT::kProvince, province);
  PostEventByRole(request);
}

void CCountry::RequestCancelConstruction(const CObjectId& constructionId) {
  CKVPayloadEvent* request = MakeRequestEvent(_CKVEVT_REQUEST_CANCEL_CONSTRUCTION_, g_AllServersId);
  request->Set(kRequestObject, constructionId);
  DispatchEventNow(request);
}

void CCountry::RequestGodMode(bool on) {
  // The switch is carried by the event type alone; no field is set.
  const int type = on ? _CKVEVT_ENABLE_GODMODE_ : _CKVEVT_DISABLE_GODMODE_;
  DispatchInHostOrder(MakeRequestEvent(type, Id()));
}

// Sends the date first and the accompanying event second, so the date is dispatched before that
// event. The date is one month after today. A null event is allowed, and then only the date goes
// out.
void CCountry::PostSetSendDate(CKVEvent* event, int other) {
  CKVPayloadEvent* date = MakeRequestEvent(_CKVEVT_SET_SEND_DATE_, Id());
  CDate when = Today();
  when.AddMonths(1);
  date->Set(CKVEvent_SET_SEND_DATE::kValue, other);
  date->Set(CKVEvent_SET_SEND_DATE::kDate, when);
  DispatchEventNow(date);
  if (event) DispatchEventNow(event);
}
