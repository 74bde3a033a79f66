/*
 * Tests the state of the computer players and returns a text for the first rule found broken, or
 * an empty string. It goes from Kings and units over subscriptions and provinces to agent numbers
 * and queued events. Pointers to agents are looked up with IsLiveAgent and not followed, so a
 * stale one is reported without being read.
 */
#include "ai/ai_checks.h"

#include <map>

#include "ai/agents/agent.h"
#include "ai/agents/king.h"
#include "ai/agents/notification_hub.h"
#include "ai/ai_country.h"
#include "core/event.h"
#include "core/scheduler.h"
#include "world/country/country.h"
#include "world/map/map_tables.h"
#include "world/map/province.h"
#include "world/units/unit.h"

std::string CheckComputerPlayers() {
  std::map<const CCountry*, int> agentsOf;
  for (CCountry* country : g_Countries) {
    auto* computer = dynamic_cast<CAICountry*>(country);
    if (!computer) continue;
    if (CAIKing* king = computer->GetKing(); king && king->active) {
      // With 500 in the treasury and 120 held by plans, the King may count 380; the small margin
      // absorbs float rounding.
      if (king->GetMoney() > country->treasury - king->HeldByPlans() + 0.0001f) {
        return "the King of " + std::to_string(country->GetCountryId()) + " counts more money than the treasury holds";
      }
    }
    for (CList<CUnit*>* list : {&country->units, &country->unitsInTraining}) {
      for (CUnit* unit : *list) {
        if (unit->agent && !IsLiveAgent(unit->agent)) return "a unit names a deleted agent";
        for (CAIAgent* watcher : unit->watchers) {
          if (!IsLiveAgent(watcher)) return "a unit is watched by a deleted agent";
        }
      }
    }
  }
  for (const auto& list : g_AINotificationLists) {
    for (CAIAgent* agent : list) {
      // Null entries are blanked subscriptions waiting to be unlinked, so they pass.
      if (agent && !IsLiveAgent(agent)) return "a subscription of a deleted agent";
    }
  }
  for (int i = kFirstMapProvince; g_Provinces && i <= kLastMapProvince; ++i) {
    const CAIAgent* agent = GetProvince(i)->planningAgent;
    if (agent && !IsLiveAgent(agent)) return "province " + std::to_string(i) + " names a deleted agent";
  }
  for (const CAIAgent* agent : LiveAgentsInOrder()) ++agentsOf[agent->owner];
  for (const auto& [country, count] : agentsOf) {
    int ministers = 0;
    if (const auto* computer = dynamic_cast<const CAICountry*>(country); computer && computer->GetKing()) {
      const CAIKing* king = computer->GetKing();
      ministers = static_cast<int>(king->Generals().Count() + king->Admirals().Count());
    }
    // With three Generals and one Admiral the cap is 150 + 40 * 4 = 310, so 311 agents fail.
    // Without a King there are no ministers and the cap is 150.
    if (count > kMaxAgentsPerCountry + kMaxAgentsPerMinister * ministers) {
      return std::to_string(count) + " agents for country " +
             std::to_string(country ? country->GetCountryId() : -1);
    }
  }
  std::size_t pending = 0;
  g_Scheduler.ForEach([&](CKVEvent* event) {
    const CObjectId receiver = event->GetReceiver();
    if (receiver.type >= kIdKindFirstSeries && dynamic_cast<CAIAgent*>(FindReceiver(receiver))) {
      ++pending;
    }
  });
  const std::size_t live = LiveAgentCount();
  // The first test avoids a division by zero. For 20 live agents, 100 queued events pass and 101
  // fail.
  if (live > 0 && static_cast<double>(pending) / static_cast<double>(live) > kMaxPendingEventsPerAgent) {
    return std::to_string(pending) + " events queued for " + std::to_string(live) + " agents";
  }
  return {};
}
