/*
 * Judges what one country asks of another and, when the request holds, sends out the matching
 * answer event; the code here changes only its own two sets. A request passes the type filter, the
 * lookup of both countries and the sender check before its own case is reached. The sets hold
 * ordered pairs of peace offers and marriage proposals, so that an acceptance or refusal counts
 * only against one that was recorded. The object is reached through the service it registers when
 * constructed and withdraws when destroyed.
 */
#include "world/country/diplomacy_server.h"

#include "core/error.h"
#include "core/event.h"
#include "core/event_payloads.h"
#include "core/event_types.h"
#include "core/receivers.h"
#include "world/country/country.h"
#include "world/country/country_requests.h"
#include "world/country/relations.h"

CDiplomacyServer* g_DiplomacyServer = nullptr;

namespace {

// The range tests lean on the numeric order of the event ids, so a new id placed between the ends
// is let in too. The answer to a peace offer is taken out by name.
bool IsDiplomaticRequest(int type) {
  return (type >= _CKVEVT_REQ_OFFER_PEACE_ && type <= _CKVEVT_REQ_SETUP_WAR_ &&
          type != _CKVEVT_EXEC_OFFER_PEACE_) ||
         (type >= kRequestProposeMarriage && type <= kRequestBreakMarriage) ||
         type == _CKVEVT_REQ_RELATION_;
}

// The answer to the receiver with the two countries in payload order.
CKVPayloadEvent* Answer(int type, int receiver, int first, int second) {
  CKVPayloadEvent* answer = MakeRequestEvent(type, CObjectId(kIdKindCountry, receiver));
  answer->Set(kRequestFirstCountry, first);
  answer->Set(kRequestSecondCountry, second);
  return answer;
}

}  // namespace

CDiplomacyServer::CDiplomacyServer() {
  // The callback holds this object's address, so it must be withdrawn before the object goes; the
  // destructor does that.
  SetRequestService(kServiceDiplomacy, [this](CKVEvent* event, const RequestSender& sender) {
    return HandleRequest(event, sender);
  });
}

CDiplomacyServer::~CDiplomacyServer() { ClearRequestService(kServiceDiplomacy); }

int CDiplomacyServer::HandleRequest(CKVEvent* event, const RequestSender& sender) {
  if (!event || !receivers::IsServer()) return 0;
  const int type = event->GetType();
  if (!IsDiplomaticRequest(type)) return 0;

  const bool relation = type == _CKVEVT_REQ_RELATION_;
  const int r = relation ? ReadField(*event, CKVEvent_REQ_RELATION::kCountry)
                         : ReadField(*event, kRequestFirstCountry);
  const int t = relation ? ReadField(*event, CKVEvent_REQ_RELATION::kOtherCountry)
                         : ReadField(*event, kRequestSecondCountry);
  CCountry* requester = GetCountry(r >= kFirstCountryId ? r : 0);
  CCountry* target = GetCountry(t >= kFirstCountryId ? t : 0);
  if (!requester || !target || r == t) {
    LogLine("diplomacy: request %d between %d and %d dropped", type, r, t);
    return 0;
  }
  // A request without a sender skips this check; one with a sender must speak for its own country.
  if (sender && *sender != r) {
    LogLine("diplomacy: request %d in the name of %d from %d dropped", type, r, *sender);
    return 0;
  }

  switch (type) {
    case _CKVEVT_REQ_OFFER_PEACE_:
      if (!requester->relations->IsAtWar(t)) return 0;
      // Repeating an offer leaves one entry but sends the event again. The payload puts the
      // receiver first: when 3 offers peace to 7, the set holds (3, 7) and the answer carries 7,
      // then 3.
      peaceOffers_.insert({r, t});
      DispatchEventNow(Answer(_CKVEVT_EXEC_OFFER_PEACE_, t, t, r));
      return 0;
    case _CKVEVT_REQ_ACCEPT_PEACE_:
      // The requester accepts what the other side offered, hence the reversed pair. The war test
      // stands first, so a request outside a war leaves the set untouched.
      if (!requester->relations->IsAtWar(t) || !peaceOffers_.erase({t, r})) return 0;
      // If both sides had offered, the requester's own offer is settled by the same peace.
      peaceOffers_.erase({r, t});
      DispatchEventNow(Answer(_CKVEVT_EXEC_ACCEPT_PEACE_, t, t, r));
      return 0;
    case _CKVEVT_REQ_DECLINE_PEACE_:
      // Only an offer that was made can be declined.
      if (!requester->relations->IsAtWar(t) || !peaceOffers_.erase({t, r})) return 0;
      DispatchEventNow(Answer(_CKVEVT_EXEC_DECLINE_PEACE_, r, t, r));
      return 0;
    case _CKVEVT_REQ_JOIN_ALLIANCE_: {
      // Alliance offers are not kept in this server's sets; the mark in the requester's relation
      // with the other country stands for one.
      const Relation* offer = requester->relations->Get(t);
      if (!requester->CanAllyWith(t) || !offer || !offer->allianceOffer) return 0;
      requester->PostSetSendDate(Answer(_CKVEVT_EXEC_JOIN_ALLIANCE_, t, r, t), t);
      return 0;
    }
    case _CKVEVT_REQ_LEAVE_ALLIANCE_:
      if (!target->IsAlliedWith(r)) return 0;
      requester->PostSetSendDate(Answer(_CKVEVT_EXEC_LEAVE_ALLIANCE_, t, r, t), t);
      return 0;
    case _CKVEVT_REQ_INVITE_ALLIANCE_:
      if (!target->CanAllyWith(r)) return 0;
      requester->PostSetSendDate(Answer(_CKVEVT_EXEC_INVITE_ALLIANCE_, t, r, t), t);
      return 0;
    case _CKVEVT_REQ_DECLINE_ALLIANCE_OFFER_: {
      const Relation* offer = requester->relations->Get(t);
      if (!offer || !offer->allianceOffer) return 0;
      requester->PostSetSendDate(Answer(_CKVEVT_EXEC_DECLINE_ALLIANCE_OFFER_, t, r, t), t);
      return 0;
    }
    case _CKVEVT_REQ_SETUP_WAR_:
      // A war already fought is not declared again. The war-declared mark is set by the
      // answer's handler, on every machine alike.
      if (!requester->CanDeclareWar(t) || requester->IsAtWarWithId(t)) return 0;
      requester->PostSetSendDate(Answer(_CKVEVT_EXEC_SETUP_WAR_, r, r, t), t);
      return 0;
    case kRequestProposeMarriage:
      if (!target->CanProposeMarriage(r)) return 0;
      proposals_.insert({r, t});
      requester->PostSetSendDate(Answer(kEventMarriageProposal, t, r, t), t);
      return 0;
    case kRequestAcceptMarriage:
      // Erasing doubles as the test: it gives 0 when no such proposal is pending, so a second
      // acceptance of the same proposal does nothing.
      if (!proposals_.erase({t, r})) return 0;
      requester->PostSetSendDate(Answer(kEventMarriageAccepted, t, r, t), t);
      return 0;
    case kRequestRejectMarriage:
      if (!proposals_.erase({t, r})) return 0;
      requester->PostSetSendDate(Answer(kEventMarriageRejected, t, r, t), t);
      return 0;
    case kRequestBreakMarriage:
      if (!requester->HasMarriageWith(t)) return 0;
      requester->PostSetSendDate(Answer(kEventMarriageBroken, t, r, t), t);
      return 0;
    case _CKVEVT_REQ_RELATION_: {
      const int kind = ReadField(*event, CKVEvent_REQ_RELATION::kKind);
      // The silver of a gift is the host's to set, and only a sender who can pay gives.
      if (kind == kRelationGift && !requester->CanActOn(kRelationGift, t)) return 0;
      // The amount named in the request is not read. Kinds other than gift and insult are still
      // answered, with no silver and no change.
      const float silver = kind == kRelationGift ? kGiftSilver : 0.0f;
      const float change = kind == kRelationGift     ? kGiftRelationChange
                           : kind == kRelationInsult ? kInsultRelationChange
                                                     : 0.0f;
      CKVPayloadEvent* answer = MakeRequestEvent(_CKVEVT_EXEC_RELATION_, requester->Id());
      answer->Set(kRelationAnswerChange, change);
      answer->Set(CKVEvent_REQ_RELATION::kAmount, silver);
      answer->Set(CKVEvent_REQ_RELATION::kKind, kind);
      answer->Set(CKVEvent_REQ_RELATION::kCountry, r);
      answer->Set(CKVEvent_REQ_RELATION::kOtherCountry, t);
      requester->PostSetSendDate(answer, t);
      return 0;
    }
    default:
      return 0;
  }
}

void CDiplomacyServer::ForgetCountry(int country) {
  std::erase_if(peaceOffers_, [country](const auto& p) {
    return p.first == country || p.second == country;
  });
  std::erase_if(proposals_, [country](const auto& p) {
    return p.first == country || p.second == country;
  });
}

void CDiplomacyServer::ForgetPeaceOffers(int a, int b) {
  // Both directions go, since either side may have offered. Marriage proposals between the two are
  // kept.
  peaceOffers_.erase({a, b});
  peaceOffers_.erase({b, a});
}

CDiplomacyServer* CreateDiplomacyServer() {
  // The old server must go first: its destructor clears the service, and run later it would remove
  // the new server's registration.
  DestroyDiplomacyServer();
  g_DiplomacyServer = new CDiplomacyServer();
  return g_DiplomacyServer;
}

void DestroyDiplomacyServer() {
  delete g_DiplomacyServer;
  g_DiplomacyServer = nullptr;
}
