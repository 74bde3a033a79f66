// The notification hub: one subscriber list per notification kind, through which the game
// world tells the computer players what happened. The world calls a broadcast with the kind
// and the hook to call; every subscriber of the kind hears it. Everything here acts only on
// the machine that decides the game.
#pragma once
#include <array>

#include "ai/agents/agent.h"
#include "core/list.h"

// Notification kinds and the hook each is broadcast with.
enum AINotice : int {
  kAIArmyArrived = 0,             // OnArmyArrived
  kAIFleetArrived = 1,            // OnFleetArrived
  kAIArmyStopped = 2,             // OnArmyStopped
  kAIFleetStopped = 3,            // OnFleetStopped
  kAIArmyCreated = 4,             // OnArmyCreated
  kAIFleetCreated = 5,            // OnFleetCreated
  kAIArmyDeleted = 6,             // OnArmyDeleted
  kAIFleetDeleted = 7,            // OnFleetDeleted
  kAIArmyRaisingCancelled = 8,    // OnArmyRaisingCancelled
  kAIFleetRaisingCancelled = 9,   // OnFleetRaisingCancelled
  kAIArmyCombatStarted = 10,      // OnArmyCombatStarted
  kAIFleetCombatStarted = 11,     // OnFleetCombatStarted
  kAIArmyCombatEnded = 12,        // OnArmyCombatEnded
  kAIFleetCombatEnded = 13,       // OnFleetCombatEnded
  kAICombatResult = 14,           // OnCombatResult
  kAIPeace = 18,                  // OnPeace
  kAIWarDeclared = 19,            // OnWarDeclared
  kAIUnitBid = 20,                // OnUnitBid
  kAIProvinceChangedHands = 22,   // OnProvinceChangedHands
  kAISiegeStarted = 25,           // OnSiegeStarted
};
inline constexpr int kAINoticeKinds = 34;

// A null entry is a blanked subscription; the next walk of its list unlinks it.
extern std::array<CList<CAIAgent*>, kAINoticeKinds> g_AINotificationLists;

// At the front or the end of the kind's list; no test for an entry already there.
void AddAISubscriber(int kind, CAIAgent* agent, bool atFront);
// Blanks the first entry of the kind's list that holds the agent.
void RemoveAISubscriber(int kind, CAIAgent* agent);
// Blanks every entry of every list that holds the agent (a deleted agent).
void BlankAISubscriptions(const CAIAgent* agent);
// Frees every node of every list (a game torn down).
void ClearAINotificationLists();
// Whether any list holds the agent (for the checks).
int CountAISubscriptions(const CAIAgent* agent);

using UnitHook = void (CAIEventReceiver::*)(CUnit*);

// Walks the kind's list, calling the function with each subscriber: the node after the
// current one is read after the call, so an agent appended during the walk is heard in it,
// one put at the front is not, and blanked entries are unlinked on the way. Nothing where
// this machine does not decide the game.
template <class Call>
void WalkAISubscribers(int kind, Call&& call);

// The unit's own agent first (when it has one), then every subscriber of the kind.
void BroadcastToAgents(int kind, UnitHook hook, CUnit* unit);
template <class A>
void BroadcastToAgents1(int kind, void (CAIEventReceiver::*hook)(A), A a) {
  WalkAISubscribers(kind, [&](CAIAgent* agent) { (agent->*hook)(a); });
}
template <class A, class B>
void BroadcastToAgents2(int kind, void (CAIEventReceiver::*hook)(A, B), A a, B b) {
  WalkAISubscribers(kind, [&](CAIAgent* agent) { (agent->*hook)(a, b); });
}
template <class A, class B, class C>
void BroadcastToAgents3(int kind, void (CAIEventReceiver::*hook)(A, B, C), A a, B b, C c) {
  WalkAISubscribers(kind, [&](CAIAgent* agent) { (agent->*hook)(a, b, c); });
}
template <class A, class B, class C, class D>
void BroadcastToAgents4(int kind, void (CAIEventReceiver::*hook)(A, B, C, D), A a, B b, C c, D d) {
  WalkAISubscribers(kind, [&](CAIAgent* agent) { (agent->*hook)(a, b, c, d); });
}

// The unit-lifecycle notices.
void NotifyAIArmyCreated(CUnit* army);
void NotifyAIFleetCreated(CUnit* fleet);
void NotifyAIArmyDeleted(CUnit* army);
void NotifyAIFleetDeleted(CUnit* fleet);
// Outcome 0 won, 1 lost, 2 undecided; first: the first country of its side.
void NotifyAICombatResult(int countryId, Combat* combat, int outcome, bool first);

// Puts the hub into the world's notice tables and the game session's teardown.
void RegisterNotificationHub();
// Takes those entries out again.
void UnregisterNotificationHub();

// Implementation of the walk.
bool AIDecidesHere();
template <class Call>
void WalkAISubscribers(int kind, Call&& call) {
  if (kind < 0 || kind >= kAINoticeKinds || !AIDecidesHere()) return;
  CList<CAIAgent*>& list = g_AINotificationLists[kind];
  CListWalk<CList<CAIAgent*>> walk(list);
  for (CListIterator<CAIAgent*> it = list.First(); it;) {
    CListNode<CAIAgent*>* node = it.Node();
    if (CAIAgent* agent = node->item) {
      call(agent);
      it.Next();
    } else {
      it.Next();
      list.RemoveNode(node);
    }
  }
}
