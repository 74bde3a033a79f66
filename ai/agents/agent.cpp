/*
 * Keeps the registry of existing agents and runs the lifecycle they share. Finish and Cancel stop
 * the agent's children and report to a live parent, whose default answer is RemoveChild and so
 * Kill. Kill hands the agent's resources back to an active King, then posts an event to the
 * agent's own id; handling that event deletes the agent. The destructor removes what still points
 * at it. Between Kill and deletion the agent still counts as live and also stands in the dying
 * list.
 */
#include "ai/agents/agent.h"

#include <algorithm>
#include <unordered_set>

#include "ai/agents/king.h"
#include "ai/agents/notification_hub.h"
#include "core/event.h"
#include "core/event_payloads.h"
#include "core/event_types.h"
#include "core/game_settings.h"
#include "platform/random.h"
#include "world/country/country.h"
#include "world/map/map_tables.h"
#include "world/map/province.h"
#include "world/session/globals.h"
#include "world/units/unit.h"

namespace {

// Lookups compare addresses only, so a pointer can be tested here without reading the agent behind
// it.
std::unordered_set<const CAIAgent*>& LiveAgents() {
  static std::unordered_set<const CAIAgent*> live;
  return live;
}

std::vector<CAIAgent*>& Dying() {
  static std::vector<CAIAgent*> dying;
  return dying;
}

// Every pointer the world keeps to the agent: the units' commanding agent and watcher
// lists (all countries' units, those in training too) and the provinces' planning agent.
// watchEntries: at least as many as the agent's entries in watcher lists; the lists are
// searched only until that many are out.
void ForgetAgentInWorld(const CAIAgent* agent, int watchEntries) {
  CAIAgent* const watcher = const_cast<CAIAgent*>(agent);
  for (CCountry* country : g_Countries) {
    if (!country) continue;
    for (CList<CUnit*>* list : {&country->units, &country->unitsInTraining}) {
      for (CUnit* unit : *list) {
        // BounceUnit adds one watcher entry per call, so a unit may list the agent several times.
        // With watchEntries at 3 and two entries on this unit, 1 is left to look for on later
        // units.
        if (unit->agent == agent) unit->agent = nullptr;
        while (watchEntries > 0 && unit->watchers.Remove(watcher)) --watchEntries;
      }
    }
  }
  if (g_Provinces) {
    for (int i = 0; i < kProvinceRecordCount; ++i) {
      if (g_Provinces[i].planningAgent == agent) g_Provinces[i].planningAgent = nullptr;
    }
  }
}

}  // namespace

bool IsLiveAgent(const CAIAgent* agent) { return agent && LiveAgents().contains(agent); }
std::size_t LiveAgentCount() { return LiveAgents().size(); }

std::vector<const CAIAgent*> LiveAgentsInOrder() {
  std::vector<const CAIAgent*> agents(LiveAgents().begin(), LiveAgents().end());
  std::sort(agents.begin(), agents.end(), [](const CAIAgent* a, const CAIAgent* b) {
    // The set has no stable order of its own; sorting by type, then number, makes the result
    // repeatable.
    return std::pair(a->Id().type, a->Id().number) < std::pair(b->Id().type, b->Id().number);
  });
  return agents;
}
const std::vector<CAIAgent*>& DyingAgents() { return Dying(); }

void FreeDyingAgents() {
  // The head is read afresh each time, because every destructor erases from this same vector and
  // would invalidate an iterator.
  std::vector<CAIAgent*>& dying = Dying();
  while (!dying.empty()) delete dying.front();  // the destructor leaves the list
}

// With base 10, spread 5 and aggressiveness 2, base drops by 20/10 to 8 and spread by 10/10 to 4,
// so the result is 8 to 11.
int AIRandomDelay(int base, int spread) {
  int a = g_GameSettings ? g_GameSettings->record.aiAggressiveness : CGameSettingsRecord{}.aiAggressiveness;
  a = std::clamp(a, 0, 4);
  base -= base * a / 10;
  spread -= spread * a / 10;
  base = std::max(base, 1);
  // A spread of at least 1 also keeps the modulo below from dividing by zero.
  spread = std::max(spread, 1);
  return base + platform::GameRand() % spread;
}

// The receiver base

int CAIEventReceiver::HandleEvent(CKVEvent* event) {
  if (!event || event->GetType() != _CKVEVT_AI_TICK_) return 0;
  if (IsActive()) WakeUp(ReadField(*event, CKVEvent_AI_TICK::kValue));
  return 3;
}

// The agent

CAIAgent::CAIAgent(CCountry* owner) : owner(owner) { LiveAgents().insert(this); }

void CAIAgent::DeleteChildren() {
  while (!children.IsEmpty()) {
    CAIAgent* child = children.First().Item();
    // The child leaves the list before it is deleted, so the list never names a deleted agent.
    children.RemoveNode(children.First());
    delete child;
  }
}

CAIAgent::~CAIAgent() {
  // The children first: each clears what names it.
  DeleteChildren();
  heldUnits.RemoveAll();
  ForgetAgentInWorld(this, watchEntries_);
  BlankAISubscriptions(this);
  std::vector<CAIAgent*>& dying = Dying();
  // An agent may be deleted without having been killed, as SendUnit does with a rejected
  // transport, so it need not be in this list.
  if (auto it = std::find(dying.begin(), dying.end(), this); it != dying.end()) dying.erase(it);
  LiveAgents().erase(this);
}

int CAIAgent::HandleEvent(CKVEvent* event) {
  if (event && event->GetType() == _CKVEVT_KILL_) {
    if (CReceiverObject* target = FindReceiver(ReadField(*event, CKVEvent_KILL::kObject))) {
      // The target can be this very agent, since Kill names its own id. Nothing after the delete
      // may touch a member.
      delete target;
    }
    return 3;
  }
  return CAIEventReceiver::HandleEvent(event);
}

void CAIAgent::SetParent(CAIAgent* newParent) {
  parent = newParent;
  // The id changes here, so set the parent before scheduling wake-ups or posting events, which
  // carry the id of that moment.
  SetId(NewObjectId());
}

void CAIAgent::Stop() {
  // Cleared before the children are cancelled: Kill returns resources only to an active King, so a
  // King that is stopping gets nothing back from its children.
  active = false;
  while (!children.IsEmpty()) {
    CAIAgent* child = children.First().Item();
    if (child && child->active) {
      child->Cancel();
    } else if (child) {
      RemoveChild(child);
    }
    // A child whose report did not reach this agent (another parent, or none) is unlinked
    // here, so the loop always ends.
    if (!children.IsEmpty() && children.First().Item() == child) children.RemoveNode(children.First());
  }
}

void CAIAgent::Kill() {
  if (dying_) return;
  dying_ = true;
  CAIKing* king = GetKing();
  if (king && IsLiveAgent(king) && king->active && king != this) {
    if (const float money = GetMoney(); money != 0.0f) king->AddMoney(money);
    for (CUnitList* units : {GetArmies(), GetFleets()}) {
      if (!units) continue;
      // Accepting a unit changes the list being offered, hence the copy.
      std::vector<CUnit*> offered = Snapshot(*units);
      for (CUnit* unit : offered) {
        if (!unit || unit->dead) continue;
        if (!OfferUnit(king, unit)) break;
      }
    }
    if (CProvinceList* provinces = GetProvinces()) {
      std::vector<CProvince*> handed = Snapshot(*provinces);
      for (CProvince* province : handed) GiveProvince(king, province);
    }
    if (CProvinceList* provinces = GetCoastalProvinces()) {
      std::vector<CProvince*> handed = Snapshot(*provinces);
      for (CProvince* province : handed) GiveCoastalProvince(king, province);
    }
  }
  ReleaseAllUnits();
  // A parent (or the King) that still lists the agent lets go of it now: the KILL deletes it.
  if (parent && IsLiveAgent(parent)) parent->children.Remove(this);
  if (king && king != this && IsLiveAgent(king)) king->children.Remove(this);
  // Deletion is left to an event because Kill is reached from the agent's own Finish and Cancel,
  // which are still running.
  auto* kill = new CKVEvent_KILL(_CKVEVT_KILL_, Id());
  WriteField(*kill, CKVEvent_KILL::kObject, Id());
  kill->SetSendFlag(false);
  kill->SetHandleLocallyFlag(true);
  PostEvent(kill);
  Dying().push_back(this);
}

void CAIAgent::Finish() {
  finished = true;
  Stop();
  // Without a live parent a finished agent just stays stopped, while Cancel kills it in that case.
  if (parent && IsLiveAgent(parent)) parent->OnChildFinished(this);
}

void CAIAgent::Cancel() {
  cancelled = true;
  Stop();
  if (parent && IsLiveAgent(parent)) {
    parent->OnChildCancelled(this);
  } else {
    Kill();
  }
}

void CAIAgent::RemoveChild(CAIAgent* child) {
  UnlinkChild(child);
  // The King also lists relation agents whose parent is the diplomat; such a child is unlinked but
  // not killed.
  if (child && child->parent == this) child->Kill();
}

void CAIAgent::BounceUnit(CUnit* unit) {
  if (!unit || !IsUnitFree(unit)) return;
  HoldUnit(unit);
  unit->watchers.PushFront(this);
  ++watchEntries_;
}

void CAIAgent::ReleaseAllUnits() {
  std::vector<CUnit*> held = Snapshot<CUnit*>(heldUnits);
  for (CUnit* unit : held) {
    if (unit && unit->watchers.Remove(this) && watchEntries_ > 0) --watchEntries_;
  }
  heldUnits.RemoveAll();
}

// Each call adds one more event and replaces none, so two calls give two wake-ups.
void CAIAgent::ScheduleWakeUp(int days, int value) {
  auto* tick = new CKVEvent_AI_TICK(_CKVEVT_AI_TICK_, Id());
  WriteField(*tick, CKVEvent_AI_TICK::kValue, value);
  tick->SetSendFlag(false);
  tick->SetHandleLocallyFlag(true);
  CDate when = GetCurrentDate();
  when.AddDays(days);
  PostLocalEventAt(tick, when);
}

void CAIAgent::Subscribe(int kind, bool atFront) { AddAISubscriber(kind, this, atFront); }
void CAIAgent::Unsubscribe(int kind) { RemoveAISubscriber(kind, this); }

bool CAIAgent::OfferUnit(CAIAgent* receiver, CUnit* unit) {
  if (!receiver || !unit || unit->dead) return false;
  return unit->IsLandUnit() ? receiver->OfferArmy(unit) : receiver->OfferFleet(unit);
}

bool CAIAgent::IsUnitFree(const CUnit* unit) {
  if (!unit || unit->retreat) return false;
  return !unit->IsInCombat() || unit->IsInCover() || unit->IsInSiege();
}
