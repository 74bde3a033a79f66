/*
 * Decides whether an event received from another machine may be applied here, from a table built
 * at compile time that gives a rule per type number. Refusal is the way in: it looks up the rule,
 * lets the host through, turns away strangers and hands the rest to OwnSlot or OwnCountry, which
 * compare the event's fields with the sender's facts. A refusal is a text naming the reason, and
 * null is a pass. No state is kept, so the order of calls does not matter.
 */
#include "net/session/sender_rules.h"

#include <array>

#include "core/event.h"
#include "core/event_payloads.h"
#include "core/event_types.h"
#include "core/object_id.h"

namespace net {
namespace {

constexpr int kTableSize = 208;  // types 0 to 207

// Types without a name of their own.
constexpr int kProposeMarriage = 169, kAcceptMarriage = 170, kRejectMarriage = 171,
              kBreakMarriage = 172;
constexpr int kFileRequest = 200, kFileAcknowledgement = 203;

constexpr std::array<SenderRule, kTableSize> MakeTable() {
  std::array<SenderRule, kTableSize> table{};
  // A type not listed below stays the host's, so a new event type is closed to clients until it is
  // added to a list. Because the table is built in a constant expression, a listed type past 207
  // stops the build instead of writing outside the array.
  table.fill(SenderRule::kHost);
  for (int type : {APPMSG_CHATSTRING, APPMSG_COUNTRY, _CKVEVT_BOOTUP_READY_,
                   _CKVEVT_PLAYER_START_, _CKVEVT_PING_, kFileRequest, kFileAcknowledgement,
                   _CKVEVT_PAUSE_})
    table[static_cast<std::size_t>(type)] = SenderRule::kOwnSlot;
  table[_CKVEVT_UNPAUSE_] = SenderRule::kAnyone;
  table[_CKVEVT_PAUSEADD_] = SenderRule::kLocal;
  // What a player's country, its scripted events and its interface ask: unit orders, the
  // requests to the host's services, raising troops, scripted events fired and chosen, god
  // mode.
  for (int type : {
           _CKVEVT_UNITMOVE_ADD_DEST_,
           _CKVEVT_REQUEST_SPLIT_ARMY_, _CKVEVT_REQUEST_CREATE_DETACHMENT_,
           _CKVEVT_REQUEST_CREATE_WARSHIPS_DETACHMENT_, _CKVEVT_REQUEST_CREATE_GALLEYS_DETACHMENT_,
           _CKVEVT_REQUEST_CREATE_TRANSPORTS_DETACHMENT_, _CKVEVT_REQUEST_DETACH_SIEGE_FORCE_,
           _CKVEVT_REQUEST_DETACH_COVER_FORCE_, _CKVEVT_REQUEST_DISBAND_UNIT_,
           _CKVEVT_REQUEST_MERGE_,
           _CKVEVT_REQUEST_TRANSFER_TROOPS_, _CKVEVT_REQUEST_TRANSFER_WARSHIPS_,
           _CKVEVT_REQUEST_TRANSFER_TRANSPORTS_, _CKVEVT_REQUEST_TRANSFER_GALLEYS_,
           _CKVEVT_REQUEST_TRANSFER_OVERLOAD_FIX_,
           _CKVEVT_REQ_BUILD_FACILITY_, _CKVEVT_REQ_BOOST_INVESTMENT_,
           _CKVEVT_BUILD_ARMY_, _CKVEVT_BUILD_FLEET_,
           _CKVEVT_REQUEST_INVESTMENT_CHANGE_,
           _CKVEVT_REQUEST_CONQUISTADOR_TEST_, _CKVEVT_REQUEST_NATIVE_ATTACK_,
           _CKVEVT_REQUEST_PERHAPS_NATIVE_ATTACK_,
           _CKVEVT_EXECUTE_EVENT_, _CKVEVT_SET_EVENTSELECTION_,
           _CKVEVT_ENABLE_GODMODE_, _CKVEVT_DISABLE_GODMODE_,
           _CKVEVT_REQUEST_SET_MAINTENANCE_,
           _CKVEVT_REQ_OFFER_PEACE_, _CKVEVT_REQ_JOIN_ALLIANCE_, _CKVEVT_REQ_LEAVE_ALLIANCE_,
           _CKVEVT_REQ_INVITE_ALLIANCE_, _CKVEVT_REQ_DECLINE_ALLIANCE_OFFER_,
           _CKVEVT_REQ_ACCEPT_PEACE_, _CKVEVT_REQ_DECLINE_PEACE_, _CKVEVT_REQ_SETUP_WAR_,
           kProposeMarriage, kAcceptMarriage, kRejectMarriage, kBreakMarriage,
           _CKVEVT_REQUEST_CANCEL_CONSTRUCTION_, _CKVEVT_REQ_START_BUILD_IMPROVEMENT_,
           _CKVEVT_REQ_RELATION_})
    table[static_cast<std::size_t>(type)] = SenderRule::kOwnCountry;
  return table;
}

constexpr std::array<SenderRule, kTableSize> kTable = MakeTable();

// The own-slot types are checked by this one field, whatever their class: a type added to that
// rule must carry its index or id here.
int FirstInt(const CKVEvent& event) { return ReadField(event, I32Field{20}); }

// The kind of a new id depends on the maker's table index: the player at index 2 may use kind
// kIdKindFirstSeries + 2 and no other, with numbers from 1. This keeps two machines from making
// the same id.
bool OfSeries(const CObjectId& id, const Sender& sender) {
  return id.type == kIdKindFirstSeries + sender.index && id.number > 0;
}

const char* OwnSlot(const CKVEvent& event, const Sender& sender) {
  switch (event.GetType()) {
    case APPMSG_CHATSTRING: {
      const int index = FirstInt(event);
      // -1 names no slot, as in the joined and left lines the session writes itself. From the
      // player at index 3, -1 and 3 pass and 2 is refused.
      return index == -1 || index == sender.index ? nullptr : "another player's chat slot";
    }
    case APPMSG_COUNTRY:
      // Confirming a country is for the host, whose messages do not get this far, so a set flag is
      // refused before the id is looked at.
      if (ReadField(event, CKVEvent_APPMSG_COUNTRY::kIsHost) != 0) return "a host's confirmation";
      [[fallthrough]];
    case _CKVEVT_BOOTUP_READY_:
      // Ids are compared, not indexes, so a newcomer without a record in the table can already
      // pass.
      return static_cast<std::uint32_t>(FirstInt(event)) == sender.id ? nullptr
                                                                      : "another player's id";
    default:  // the pings, the start, the pause and the file transfer name their index
      return FirstInt(event) == sender.index ? nullptr : "another player's index";
  }
}

const char* OwnCountry(const CKVEvent& event, const Sender& sender) {
  // The country comes from this machine's player table, not from the message; -1 and 0 both stop
  // here, before an own id is built from them.
  if (sender.country < 1) return "a player without a country";
  const CObjectId own(kIdKindCountry, sender.country);
  const CObjectId receiver = event.GetReceiver();
  // Addressed to a country: his own alone. (The host's services check the requests they
  // take against the sender's country themselves.)
  if (receiver.type == kIdKindCountry && receiver != own) return "addressed to another country";
  switch (event.GetType()) {
    case _CKVEVT_BUILD_ARMY_:
    case _CKVEVT_BUILD_FLEET_: {
      const IdField marker = event.GetType() == _CKVEVT_BUILD_ARMY_ ? CKVEvent_CREATE_ARMY::kMarker
                                                                   : CKVEvent_BUILD_FLEET::kMarker;
      if (receiver != own) return "raised for another country";
      if (!OfSeries(ReadField(event, CKVEvent_CREATE_ARMY::kArmy), sender) ||
          !OfSeries(ReadField(event, marker), sender))
        return "an id of another series";
      return nullptr;
    }
    case _CKVEVT_ENABLE_GODMODE_:
    case _CKVEVT_DISABLE_GODMODE_:
      return receiver == own ? nullptr : "another country's switch";
    case _CKVEVT_EXECUTE_EVENT_:
      // A fired scripted event, to its own id; the game listener's start is the host's.
      if (receiver.type != kIdKindScriptedEvent) return "a start of the host's";
      [[fallthrough]];
    case _CKVEVT_SET_EVENTSELECTION_:
      return ReadField(event, CKVEvent_EXECUTE_EVENT::kCountry) == own
                 ? nullptr
                 : "another country's scripted event";
    case _CKVEVT_REQ_START_BUILD_IMPROVEMENT_:
      if (!OfSeries(ReadField(event, CKVEvent_REQ_START_BUILD_IMPROVEMENT::kConstruction), sender))
        return "an id of another series";
      return nullptr;
    default:
      return nullptr;
  }
}

}  // namespace

// The number can come straight from a message, so it is bounded before it indexes the table: -1
// and 208 both give kHost.
SenderRule SenderRuleOf(int type) {
  return type >= 0 && type < kTableSize ? kTable[static_cast<std::size_t>(type)]
                                        : SenderRule::kHost;
}

bool ReturnsToSender(int type) {
  switch (type) {
    case _CKVEVT_BUILD_ARMY_:
    case _CKVEVT_BUILD_FLEET_:
    case _CKVEVT_EXECUTE_EVENT_:
    case _CKVEVT_SET_EVENTSELECTION_:
    case _CKVEVT_ENABLE_GODMODE_:
    case _CKVEVT_DISABLE_GODMODE_:
      return true;
    default:
      return false;
  }
}

const char* Refusal(const CKVEvent& event, const Sender& sender) {
  const SenderRule rule = SenderRuleOf(event.GetType());
  // Tested before the host is let through, since a local type is refused even from the host.
  if (rule == SenderRule::kLocal) return "a type never sent";
  if (sender.host) return nullptr;  // the host decides
  // A newcomer has player set while his index is still -1, so both must fail before he counts as a
  // stranger.
  if (!sender.player && sender.index < 0) return "not a player of the session";
  switch (rule) {
    case SenderRule::kHost:
      return "the host's alone";
    case SenderRule::kAnyone:
      return nullptr;
    case SenderRule::kOwnSlot:
      return OwnSlot(event, sender);
    case SenderRule::kOwnCountry:
      return OwnCountry(event, sender);
    case SenderRule::kLocal:
      break;
  }
  return "a type never sent";
}

}  // namespace net
