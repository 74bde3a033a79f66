/*
 * Checks which machine may send which event. The first test spells the rule of each type from 0 to
 * 207 as a letter and compares the result with a written table. The second builds real events,
 * fills in the values a rule looks at and hands them to Refusal together with a sender; a null
 * result means the event may pass. The senders are plain records filled by hand, so no session or
 * connection is needed.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "core/event_payloads.h"
#include "core/event_types.h"
#include "core/object_id.h"
#include "net/session/sender_rules.h"

namespace {

using Rule = net::SenderRule;

// A rule without a case here gives '?', which the expected table doesn't contain, so the
// comparison fails.
char Letter(Rule rule) {
  switch (rule) {
    case Rule::kHost: return 'H';
    case Rule::kOwnSlot: return 'S';
    case Rule::kAnyone: return 'A';
    case Rule::kOwnCountry: return 'C';
    case Rule::kLocal: return 'L';
  }
  return '?';
}

// The event gets the payload class that belongs to its type, so the fields set afterwards fit it.
// The caller owns the event; the table test checks it for null before use.
std::unique_ptr<CKVPayloadEvent> Make(int type, const CObjectId& receiver) {
  return std::unique_ptr<CKVPayloadEvent>(CreateEventOfClass(BuiltEventClass(type), type, receiver));
}

}  // namespace

// The rule of every type, one letter each (H host, S own slot or id, A anyone, C own
// country, L never from another machine), ten types a group.
TEST(SenderRule, TheTableOfEveryType) {
  // The adjacent literals join into one string of 208 letters, and a letter's position is its
  // type. In the group for 140 to 149, \"CHHSALHHHC\", type 143 is S, 144 is A and 145 is L. A
  // type added at the end needs a letter here and a higher bound in the loop below.
  const std::string expected =
      "SHHSHHHHHH" "HSHHHHHHHH" "HHHHHHHHHH" "HHHHHHHHHH"   //   0 ..  39
      "HHHHHHHHHH" "CHHHHHHHHC" "CCCCCCCHHH" "HHHCHHHHHH"   //  40 ..  79
      "HHHHHHCCCC" "HHHHHCHCHH" "HHCHHCHCHH" "HHHHHHHHHH"   //  80 .. 119
      "HCHHHHHHCC" "HHCCCHHHHC" "CHHSALHHHC" "HHHCHCCCCC"   // 120 .. 159
      "CCHHHHHHHC" "CCCHHHHHHH" "HCHHCHHHHH" "CHHSHHHHHS"   // 160 .. 199
      "SHHSHHHH";                                            // 200 .. 207
  std::string table;
  for (int type = 0; type <= 207; ++type) table += Letter(net::SenderRuleOf(type));
  // Slices of ten let a failure name its group; the last slice holds the remaining eight.
  for (std::size_t at = 0; at < table.size(); at += 10)
    EXPECT_EQ(table.substr(at, 10), expected.substr(at, 10)) << "types from " << at;
  // Numbers just outside the table fall back to the strictest rule for a client, the host's.
  EXPECT_EQ(net::SenderRuleOf(-1), Rule::kHost);
  EXPECT_EQ(net::SenderRuleOf(208), Rule::kHost);
  // Returning to the sender is a property apart from the rule: the types listed here are all C in
  // the table, yet 50, 184 and 190 below are C too and don't return.
  for (int type : {105, 107, 128, 129, 139, 140}) EXPECT_TRUE(net::ReturnsToSender(type)) << type;
  for (int type : {50, 104, 108, 184, 190, 0}) EXPECT_FALSE(net::ReturnsToSender(type)) << type;
}

// What each rule lets pass: a client (index 2, id 30, country 5) and the host.
TEST(SenderRule, TheOwnSlotIdAndCountryOnly) {
  // Index, id and country differ from each other and from the host's, so a rule that compared the
  // wrong field would show up.
  net::Sender client;
  client.player = true;
  client.id = 30;
  client.index = 2;
  client.country = 5;
  net::Sender host;
  host.host = true;
  host.player = true;
  host.id = 10;
  host.index = 0;
  host.country = 1;
  const CObjectId own(kIdKindCountry, 5), other(kIdKindCountry, 6);
  // A player's id series is the first series plus his index: 2 for the client, 0 for the host.
  const std::uint16_t ownSeries = kIdKindFirstSeries + 2, hostSeries = kIdKindFirstSeries;

  struct Case {
    const char* what;
    int type;
    CObjectId receiver;
    std::function<void(CKVPayloadEvent&)> fill;
    // A reference, so the senders above have to outlive the table.
    const net::Sender& sender;
    bool passes;
  };
  // The same field carries a slot for chat and pause, an id for ready and an index for a ping; the
  // rule of the type decides what it is compared with.
  auto first = [](int value) { return [value](CKVPayloadEvent& e) { e.Set(I32Field{20}, value); }; };
  // The flag tells a request (0) from the host's confirmation (1). A client is refused with the
  // flag set even when the id is his own 30, while the host may confirm that id.
  auto country = [](std::uint8_t hostFlag, int id) {
    return [hostFlag, id](CKVPayloadEvent& e) {
      e.Set(CKVEvent_APPMSG_COUNTRY::kSessionPlayerId, id);
      e.Set(CKVEvent_APPMSG_COUNTRY::kIsHost, hostFlag);
    };
  };
  // Army and marker are set separately because both ids must belong to the sender's series; one
  // wrong or null id is enough for a refusal.
  auto raise = [](CObjectId unit, CObjectId marker) {
    return [unit, marker](CKVPayloadEvent& e) {
      e.Set(CKVEvent_CREATE_ARMY::kArmy, unit);
      e.Set(CKVEvent_CREATE_ARMY::kMarker, marker);
    };
  };
  // These events go to a scripted event, not to a country, so the country to compare is in the
  // payload.
  auto scripted = [](CObjectId whose) {
    return [whose](CKVPayloadEvent& e) { e.Set(CKVEvent_EXECUTE_EVENT::kCountry, whose); };
  };
  // The country is fixed at the client's 5, which leaves the construction's series to decide the
  // outcome.
  auto build = [](CObjectId construction) {
    return [construction](CKVPayloadEvent& e) {
      e.Set(CKVEvent_REQ_START_BUILD_IMPROVEMENT::kConstruction, construction);
      e.Set(CKVEvent_REQ_START_BUILD_IMPROVEMENT::kCountry, 5);
    };
  };
  // For cases decided by type, receiver and sender alone.
  auto nothing = [](CKVPayloadEvent&) {};
  const CObjectId scriptedEvent(kIdKindScriptedEvent, 12);
  // Most cases come in groups that differ in one value. For chat from index 2, the values -1 and 2
  // pass and 1 is refused. The local pause is refused even from the host, and a scripted event's
  // start sent to the game listener is refused although it names the client's own country.
  const Case cases[] = {
      {"a system chat line", APPMSG_CHATSTRING, own, first(-1), client, true},
      {"chat in the own slot", APPMSG_CHATSTRING, own, first(2), client, true},
      {"chat in another slot", APPMSG_CHATSTRING, own, first(1), client, false},
      {"a country request with the own id", APPMSG_COUNTRY, g_SystemId, country(0, 30), client, true},
      {"a country request with another id", APPMSG_COUNTRY, g_SystemId, country(0, 10), client, false},
      {"a forged confirmation", APPMSG_COUNTRY, g_SystemId, country(1, 30), client, false},
      {"the host's confirmation", APPMSG_COUNTRY, g_SystemId, country(1, 30), host, true},
      {"ready with the own id", _CKVEVT_BOOTUP_READY_, g_SystemId, first(30), client, true},
      {"ready with another id", _CKVEVT_BOOTUP_READY_, g_SystemId, first(10), client, false},
      {"a ping with the own index", _CKVEVT_PING_, g_TimerDateReceiverId, first(2), client, true},
      {"a ping with another index", _CKVEVT_PING_, g_TimerDateReceiverId, first(0), client, false},
      {"a start with another index", _CKVEVT_PLAYER_START_, g_SystemId, first(1), client, false},
      {"a pause in the own slot", _CKVEVT_PAUSE_, g_SystemId, first(2), client, true},
      {"a pause in another slot", _CKVEVT_PAUSE_, g_SystemId, first(0), client, false},
      {"an unpause in any slot", _CKVEVT_UNPAUSE_, g_SystemId, first(0), client, true},
      {"the local pause, even from the host", _CKVEVT_PAUSEADD_, g_SystemId, first(0), host, false},
      {"a date from a client", _CKVEVT_TIMER_DATE_, g_TimerDateReceiverId, first(1), client, false},
      {"a date from the host", _CKVEVT_TIMER_DATE_, g_TimerDateReceiverId, first(1), host, true},
      {"a move step from a client", _CKVEVT_UNITMOVE_, g_UnitServerId, nothing, client, false},
      {"a free creation from a client", _CKVEVT_CREATE_ARMY_, own, nothing, client, false},
      {"an answer of the host's from a client", _CKVEVT_EXEC_ACCEPT_PEACE_, own, nothing, client, false},
      {"a move order (the unit server checks the unit)", _CKVEVT_UNITMOVE_ADD_DEST_, g_UnitServerId, nothing, client, true},
      {"a raise of the own series", _CKVEVT_BUILD_ARMY_, own,
       raise({ownSeries, 4}, {ownSeries, 5}), client, true},
      {"a raise for another country", _CKVEVT_BUILD_ARMY_, other,
       raise({ownSeries, 4}, {ownSeries, 5}), client, false},
      {"a raise with the host's series", _CKVEVT_BUILD_ARMY_, own,
       raise({hostSeries, 4}, {ownSeries, 5}), client, false},
      {"a raise with a marker of the host's series", _CKVEVT_BUILD_ARMY_, own,
       raise({ownSeries, 4}, {hostSeries, 5}), client, false},
      {"a raise with a null id", _CKVEVT_BUILD_ARMY_, own, raise(g_NullId, {ownSeries, 5}), client, false},
      {"god mode for the own country", _CKVEVT_ENABLE_GODMODE_, own, nothing, client, true},
      {"god mode for another country", _CKVEVT_DISABLE_GODMODE_, other, nothing, client, false},
      {"a fire of the own country's event", _CKVEVT_EXECUTE_EVENT_, scriptedEvent, scripted(own), client, true},
      {"a fire of another country's event", _CKVEVT_EXECUTE_EVENT_, scriptedEvent, scripted(other), client, false},
      {"a start to the game listener", _CKVEVT_EXECUTE_EVENT_, g_GameListenerId, scripted(own), client, false},
      {"a choice of another country", _CKVEVT_SET_EVENTSELECTION_, scriptedEvent, scripted(other), client, false},
      {"a build of the own series", _CKVEVT_REQ_START_BUILD_IMPROVEMENT_, g_EconomyServerId,
       build({ownSeries, 9}), client, true},
      {"a build with the host's series", _CKVEVT_REQ_START_BUILD_IMPROVEMENT_, g_EconomyServerId,
       build({hostSeries, 9}), client, false},
  };
  for (const Case& c : cases) {
    auto event = Make(c.type, c.receiver);
    // An assertion, because the next line dereferences the event.
    ASSERT_NE(event, nullptr) << c.what;
    c.fill(*event);
    EXPECT_EQ(net::Refusal(*event, c.sender) == nullptr, c.passes) << c.what;
  }
  // A player without a country asks nothing of a country's; one not in the table nothing.
  net::Sender countryless = client;
  // The same order passed in the table with country 5; only the country has changed.
  countryless.country = -1;
  auto order = Make(_CKVEVT_UNITMOVE_ADD_DEST_, g_UnitServerId);
  EXPECT_NE(net::Refusal(*order, countryless), nullptr);
  // The player flag isn't set here, so even the unpause that passed for the client is refused.
  net::Sender stranger;
  stranger.id = 99;
  auto unpause = Make(_CKVEVT_UNPAUSE_, g_SystemId);
  EXPECT_NE(net::Refusal(*unpause, stranger), nullptr);
  // A newcomer not listed yet may ask for a country with his own id, nothing in a slot.
  net::Sender newcomer;
  // Id and player flag are set, but no index. The request is compared by id 40 and passes; the
  // ping needs an index and is refused.
  newcomer.id = 40;
  newcomer.player = true;
  auto request = Make(APPMSG_COUNTRY, g_SystemId);
  request->Set(CKVEvent_APPMSG_COUNTRY::kSessionPlayerId, 40);
  EXPECT_EQ(net::Refusal(*request, newcomer), nullptr);
  auto ping = Make(_CKVEVT_PING_, g_TimerDateReceiverId);
  EXPECT_NE(net::Refusal(*ping, newcomer), nullptr);
}
