/*
 * Carries events of the game world to the computer players' agents through one subscriber list per
 * notice kind. RegisterNotificationHub puts the entry points into the world's service tables; a
 * call from there picks the agent hook, and the broadcast walks the list of that kind. A
 * subscription is held twice, as a node in g_AINotificationLists and as a node pointer in
 * EntriesOf, and the two must change together. Leaving a list means blanking the node, since a
 * walk may be standing on it. A unit's own agent hears of the unit before the subscribers do.
 */
#include "ai/agents/notification_hub.h"

#include <unordered_map>
#include <vector>

#include "ai/agents/king.h"
#include "ai/ai_country.h"
#include "core/receivers.h"
#include "world/combat/combat.h"
#include "world/country/country.h"
#include "world/country/country_notices.h"
#include "world/country/country_services.h"
#include "world/map/province.h"
#include "world/map/province_hooks.h"
#include "world/session/game_session.h"
#include "world/units/unit.h"
#include "world/units/unit_services.h"

std::array<CList<CAIAgent*>, kAINoticeKinds> g_AINotificationLists;

namespace {

using SubscriptionNode = CListNode<CAIAgent*>;

// The entries that hold each agent, so that a deleted agent blanks its own without walking
// every list. A node that holds an agent is freed only after it has been blanked (a walk
// unlinks blanked entries) or when the lists are cleared, and both drop it from here first.
std::unordered_map<const CAIAgent*, std::vector<SubscriptionNode*>>& EntriesOf() {
  static std::unordered_map<const CAIAgent*, std::vector<SubscriptionNode*>> entries;
  return entries;
}

}  // namespace

// WalkAISubscribers asks this as well, so TellAgents and the siege and province entries need no
// test of their own.
bool AIDecidesHere() { return receivers::IsServer(); }

// A null agent or a kind outside 0 to 33 is ignored. An agent added twice to one kind has two
// entries and is called twice per notice.
void AddAISubscriber(int kind, CAIAgent* agent, bool atFront) {
  if (kind < 0 || kind >= kAINoticeKinds || !agent) return;
  CList<CAIAgent*>& list = g_AINotificationLists[kind];
  EntriesOf()[agent].push_back(atFront ? list.PushFront(agent) : list.Append(agent));
}

void RemoveAISubscriber(int kind, CAIAgent* agent) {
  if (kind < 0 || kind >= kAINoticeKinds || !agent) return;
  CListIterator<CAIAgent*> it = g_AINotificationLists[kind].Find(agent);
  if (!it) return;
  // The node stays linked, because this may run inside a hook and the walk still has to step on
  // from it. A later walk frees it, so its pointer must leave the record now.
  it.Item() = nullptr;
  auto found = EntriesOf().find(agent);
  if (found == EntriesOf().end()) return;
  std::vector<SubscriptionNode*>& nodes = found->second;
  // Erased by node and not by agent: the agent's other entries must stay on record, or
  // BlankAISubscriptions would miss them.
  std::erase(nodes, it.Node());
  if (nodes.empty()) EntriesOf().erase(found);
}

// Goes by the record, so the cost depends on the agent's own entries and not on the length of the
// lists. The agent is only compared by address. A second call finds no record and does nothing.
void BlankAISubscriptions(const CAIAgent* agent) {
  auto found = EntriesOf().find(agent);
  if (found == EntriesOf().end()) return;
  for (SubscriptionNode* node : found->second) {
    if (node->item == agent) node->item = nullptr;
  }
  EntriesOf().erase(found);
}

// Counts in the lists themselves and not in EntriesOf, so an entry missing from the record still
// shows.
int CountAISubscriptions(const CAIAgent* agent) {
  int n = 0;
  for (const CList<CAIAgent*>& list : g_AINotificationLists) {
    for (CAIAgent* entry : list) n += entry == agent ? 1 : 0;
  }
  return n;
}

// The record goes together with the nodes, as its pointers would otherwise lead to freed memory.
void ClearAINotificationLists() {
  for (CList<CAIAgent*>& list : g_AINotificationLists) list.RemoveAll();
  EntriesOf().clear();
}

// When the unit's agent also subscribes to the kind, it is called twice: first for its own unit,
// then from the list.
void BroadcastToAgents(int kind, UnitHook hook, CUnit* unit) {
  if (!AIDecidesHere() || !unit) return;
  if (CAIAgent* own = unit->agent) (own->*hook)(unit);
  WalkAISubscribers(kind, [&](CAIAgent* agent) { (agent->*hook)(unit); });
}

namespace {

// The King of a country the computer plays, null when it has none.
CAIKing* KingOf(CCountry* country) {
  if (!country || !country->IsComputerPlayer()) return nullptr;
  auto* computer = dynamic_cast<CAICountry*>(country);
  return computer ? computer->GetKing() : nullptr;
}

// A new unit is offered in steps: to the agent it already names, then to the subscribers, and to
// the King at the end.
void NotifyCreated(CUnit* unit, bool army) {
  if (!AIDecidesHere() || !unit) return;
  if (CAIAgent* own = unit->agent) army ? own->OfferArmy(unit) : own->OfferFleet(unit);
  if (army) {
    BroadcastToAgents1(kAIArmyCreated, &CAIAgent::OnArmyCreated, unit);
  } else {
    BroadcastToAgents1(kAIFleetCreated, &CAIAgent::OnFleetCreated, unit);
  }
  // Read again after the broadcast, because a hook may have given the unit an agent. An inactive
  // King gets no offer.
  if (unit->agent) return;
  if (CAIKing* king = KingOf(unit->country); king && king->active) {
    army ? king->OfferArmy(unit) : king->OfferFleet(unit);
  }
}

void NotifyDeleted(CUnit* unit, bool army) {
  if (!AIDecidesHere() || !unit) return;
  if (CAIAgent* own = unit->agent) {
    // Cleared before the hook runs, so neither the agent that lost the unit nor the subscribers
    // called afterwards find it still named there.
    unit->agent = nullptr;
    army ? own->OnArmyLost(unit) : own->OnFleetLost(unit);
  }
  if (army) {
    BroadcastToAgents1(kAIArmyDeleted, &CAIAgent::OnArmyDeleted, unit);
  } else {
    BroadcastToAgents1(kAIFleetDeleted, &CAIAgent::OnFleetDeleted, unit);
  }
}

// The hook of each unit notice kind the world sends.
UnitHook UnitHookOf(int kind) {
  switch (kind) {
    case kAIArmyArrived: return &CAIAgent::OnArmyArrived;
    case kAIFleetArrived: return &CAIAgent::OnFleetArrived;
    case kAIArmyStopped: return &CAIAgent::OnArmyStopped;
    case kAIFleetStopped: return &CAIAgent::OnFleetStopped;
    case kAIArmyRaisingCancelled: return &CAIAgent::OnArmyRaisingCancelled;
    case kAIFleetRaisingCancelled: return &CAIAgent::OnFleetRaisingCancelled;
    case kAIArmyCombatStarted: return &CAIAgent::OnArmyCombatStarted;
    case kAIFleetCombatStarted: return &CAIAgent::OnFleetCombatStarted;
    case kAIArmyCombatEnded: return &CAIAgent::OnArmyCombatEnded;
    case kAIFleetCombatEnded: return &CAIAgent::OnFleetCombatEnded;
    default: return nullptr;
  }
}

// Turns the country ids into countries for the hooks. Notices other than peace and war are
// dropped.
void TellAgents(int notice, int first, int second) {
  CCountry* a = GetCountry(first);
  CCountry* b = GetCountry(second);
  if (notice == kAIPeace) {
    BroadcastToAgents2(kAIPeace, &CAIAgent::OnPeace, a, b);
  } else if (notice == kAIWarDeclared) {
    BroadcastToAgents2(kAIWarDeclared, &CAIAgent::OnWarDeclared, a, b);
  }
}

}  // namespace

void NotifyAIArmyCreated(CUnit* army) { NotifyCreated(army, true); }
void NotifyAIFleetCreated(CUnit* fleet) { NotifyCreated(fleet, false); }
void NotifyAIArmyDeleted(CUnit* army) { NotifyDeleted(army, true); }
void NotifyAIFleetDeleted(CUnit* fleet) { NotifyDeleted(fleet, false); }

void NotifyAICombatResult(int countryId, Combat* combat, int outcome, bool first) {
  if (!AIDecidesHere() || !combat) return;
  // In a siege with a broken side, the King of the province's owner checks his requests before the
  // subscribers hear the result. The test of first keeps the other countries of a side from
  // repeating it.
  if (first && IsSiegeType(combat->type) && combat->IsEitherSideBroken()) {
    if (CProvince* province = combat->GetProvince()) {
      if (CAIKing* king = KingOf(province->owner)) king->CheckProvinceRequests(province);
    }
  }
  BroadcastToAgents3(kAICombatResult, &CAIAgent::OnCombatResult, countryId, combat, outcome);
}

void RegisterNotificationHub() {
  UnitServices& units = UnitServicesForUpdate();
  units.notifyAgents = [](int kind, CUnit* unit) {
    if (UnitHook hook = UnitHookOf(kind)) BroadcastToAgents(kind, hook, unit);
  };
  units.notifyCreated = [](CUnit* unit) {
    if (unit) NotifyCreated(unit, unit->IsLandUnit());
  };
  units.notifyDeleted = [](CUnit* unit) {
    if (unit) NotifyDeleted(unit, unit->IsLandUnit());
  };
  units.agentUnitDeleted = [](CAIAgent* agent, CUnit* unit) {
    // The pointer may outlive its agent, so it is looked up among the live agents before it is
    // used.
    if (IsLiveAgent(agent)) agent->DropUnit(unit);
  };
  units.findAgent = [](const CObjectId& id) -> CAIAgent* {
    return dynamic_cast<CAIAgent*>(FindReceiver(id));
  };

  CombatNotices& combats = CombatNoticesForUpdate();
  combats.combatResult = &NotifyAICombatResult;
  combats.siegeBegun = [](CProvince* province) {
    BroadcastToAgents1(kAISiegeStarted, &CAIAgent::OnSiegeStarted, province);
  };

  // This table is fetched as a whole, changed in one entry and set again, which keeps its other
  // entries.
  CountryNotices notices = GetCountryNotices();
  notices.tellAgents = &TellAgents;
  SetCountryNotices(notices);
  // An annexation reaches the agents as a peace; OnPeace gets the beaten country first and the
  // winner second.
  CountryServicesForUpdate().countryAnnexed = [](CCountry* beaten, CCountry* winner) {
    BroadcastToAgents2(kAIPeace, &CAIAgent::OnPeace, beaten, winner);
  };

  ProvinceHooksForUpdate().provinceTaken = [](CCountry* oldOwner, CProvince& province) {
    BroadcastToAgents2(kAIProvinceChangedHands, &CAIAgent::OnProvinceChangedHands, oldOwner,
                       &province);
  };

  GetGameSessionHooks().clearAINotificationLists = [] {
    // Dying agents are freed while their list entries and the record still exist.
    FreeDyingAgents();
    ClearAINotificationLists();
  };
}

// Mirrors RegisterNotificationHub, so an entry added there has to be taken out here too. The
// subscriber lists are left as they are.
void UnregisterNotificationHub() {
  UnitServices& units = UnitServicesForUpdate();
  units.notifyAgents = nullptr;
  units.notifyCreated = nullptr;
  units.notifyDeleted = nullptr;
  units.agentUnitDeleted = nullptr;
  units.findAgent = nullptr;
  CombatNotices& combats = CombatNoticesForUpdate();
  combats.combatResult = nullptr;
  combats.siegeBegun = nullptr;
  CountryNotices notices = GetCountryNotices();
  notices.tellAgents = nullptr;
  SetCountryNotices(notices);
  CountryServicesForUpdate().countryAnnexed = nullptr;
  ProvinceHooksForUpdate().provinceTaken = nullptr;
  GetGameSessionHooks().clearAINotificationLists = nullptr;
}
