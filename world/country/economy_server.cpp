/*
 * Checks requests to boost through a building and to start an improvement, and turns each accepted
 * one into an event dispatched at once. HandleRequest picks the handler by event type; the handler
 * tests the fields, the sender and the game's rules, then copies the fields into the answer.
 * Nothing is remembered between requests. Requests with bad fields or the wrong sender are logged,
 * while those the rules refuse end silently.
 */
#include "world/country/economy_server.h"

#include "core/error.h"
#include "core/event.h"
#include "core/event_payloads.h"
#include "core/event_types.h"
#include "core/receivers.h"
#include "world/units/construction.h"
#include "world/country/country.h"
#include "world/country/country_requests.h"
#include "world/map/map_tables.h"
#include "world/map/province.h"

CEconomyServer* g_EconomyServer = nullptr;

namespace {

void HandleBoost(CKVEvent* event, const RequestSender& sender) {
  const int building = ReadField(*event, CKVEvent_REQ_BOOST_INVESTMENT::kInvestment);
  const std::uint8_t flag = ReadField(*event, CKVEvent_REQ_BOOST_INVESTMENT::kFlag);
  const int number = ReadField(*event, CKVEvent_REQ_BOOST_INVESTMENT::kProvince);
  CProvince* province = GetMapProvince(number);
  CCountry* owner = province ? province->GetOwner() : nullptr;
  // One test covers an unknown province and one without an owner, as both leave owner null. The
  // flag is unsigned, so only 0 and 1 pass. The building number is bounded here, before
  // IsImprovementReady gets it.
  if (!owner || building < 0 || building >= kBuildingKindCount || flag > 1) {
    LogLine("economy: boost %d of building %d in province %d dropped", flag, building, number);
    return;
  }
  // The sender is compared with the province's present owner, as no country is read from this
  // request.
  if (sender && *sender != owner->GetCountryId()) {
    LogLine("economy: boost in province %d from country %d, not its owner; dropped", number,
            *sender);
    return;
  }
  if (!owner->IsImprovementReady(number, building)) return;
  CKVPayloadEvent* answer = MakeRequestEvent(_CKVEVT_EXEC_BOOST_INVESTMENT_, owner->Id());
  answer->Set(CKVEvent_REQ_BOOST_INVESTMENT::kInvestment, building);
  answer->Set(CKVEvent_REQ_BOOST_INVESTMENT::kFlag, flag);
  answer->Set(CKVEvent_REQ_BOOST_INVESTMENT::kProvince, number);
  DispatchEventNow(answer);
}

void HandleStartImprovement(CKVEvent* event, const RequestSender& sender) {
  const int number = ReadField(*event, CKVEvent_REQ_START_BUILD_IMPROVEMENT::kProvince);
  const int building = ReadField(*event, CKVEvent_REQ_START_BUILD_IMPROVEMENT::kBuilding);
  const CObjectId id = ReadField(*event, CKVEvent_REQ_START_BUILD_IMPROVEMENT::kConstruction);
  const int r = ReadField(*event, CKVEvent_REQ_START_BUILD_IMPROVEMENT::kCountry);
  CCountry* requester = GetCountry(r >= kFirstCountryId ? r : 0);
  if (!requester || (sender && *sender != r)) {
    LogLine("economy: improvement request of country %d dropped", r);
    return;
  }
  // The province's own rules, checked here so that two requests cannot both pay.
  if (requester->CheckBuildInProvince(number, building) != 0) return;
  // The id comes with the request and is passed on in the answer, so it has to be set and still
  // free. A request sent twice is dropped here once a construction with its id exists.
  if (id.IsNull() || FindConstruction(id)) {
    LogLine("economy: improvement request with a used construction id dropped");
    return;
  }
  CKVPayloadEvent* answer =
      MakeRequestEvent(_CKVEVT_EXEC_START_BUILD_IMPROVEMENT_, requester->Id());
  answer->Set(CKVEvent_REQ_START_BUILD_IMPROVEMENT::kProvince, number);
  answer->Set(CKVEvent_REQ_START_BUILD_IMPROVEMENT::kBuilding, building);
  answer->Set(CKVEvent_REQ_START_BUILD_IMPROVEMENT::kConstruction, id);
  answer->Set(CKVEvent_REQ_START_BUILD_IMPROVEMENT::kCountry, r);
  DispatchEventNow(answer);
}

}  // namespace

CEconomyServer::CEconomyServer() {
  SetRequestService(kServiceEconomy, [this](CKVEvent* event, const RequestSender& sender) {
    return HandleRequest(event, sender);
  });
}

CEconomyServer::~CEconomyServer() { ClearRequestService(kServiceEconomy); }

int CEconomyServer::HandleRequest(CKVEvent* event, const RequestSender& sender) {
  if (!event || !receivers::IsServer()) return 0;
  switch (event->GetType()) {
    case _CKVEVT_REQ_BOOST_INVESTMENT_:
      HandleBoost(event, sender);
      break;
    case _CKVEVT_REQ_START_BUILD_IMPROVEMENT_:
      HandleStartImprovement(event, sender);
      break;
    default:
      break;
  }
  return 0;
}

CEconomyServer* CreateEconomyServer() {
  // Deleting first matters: the destructor clears the economy service, which would otherwise take
  // away the callback the new server had just set.
  DestroyEconomyServer();
  g_EconomyServer = new CEconomyServer();
  return g_EconomyServer;
}

void DestroyEconomyServer() {
  delete g_EconomyServer;
  // Set to null so that a second call, or the next CreateEconomyServer, does not delete the same
  // object again.
  g_EconomyServer = nullptr;
}
