// The computer players' agents: every node of a computer player's tree (the King, its
// ministers and Generals, the diplomat, every plan) is a CAIAgent. An agent is a receiver
// of events with an object id of the local series; it wakes itself with dated events that
// never leave this machine, starts, stops, finishes, is cancelled and is killed, reports to
// its parent, and keeps watch over units. Agents exist only on the machine that decides the
// game and act on the world only through requests.
#pragma once
#include <cstddef>
#include <vector>

#include "core/list.h"
#include "core/object_id.h"
#include "world/units/unit_list.h"

class CAIAgent;
class CAICompositeAgent;
class CAIKing;
class CAIPlan;
class CCountry;
class CKVEvent;
class CPathFinder;
class CProvince;
class CUnit;
class Combat;

using CAgentList = CList<CAIAgent*>;
using CProvinceList = CList<CProvince*>;

// A random number of days, base + (rand mod spread), both ends shortened by a tenth per
// level of the computer players' aggressiveness setting and raised to at least 1. Draws
// from the game's generator.
int AIRandomDelay(int base, int spread);

// The event-receiving base: wake-ups and the 35 notification hooks (empty here).
class CAIEventReceiver : public CReceiverObject {
 public:
  CAIEventReceiver() = default;
  ~CAIEventReceiver() override = default;

  // _CKVEVT_AI_TICK_: WakeUp with the payload's value when active; answers 3 either way.
  // Anything else answers 0.
  int HandleEvent(CKVEvent* event) override;
  virtual bool IsActive() const { return true; }
  virtual void WakeUp(int /*value*/) {}

  // Notification hooks (the kinds in ai/agents/notification_hub.h).
  virtual void OnArmyArrived(CUnit* /*army*/) {}
  virtual void OnFleetArrived(CUnit* /*fleet*/) {}
  virtual void OnArmyStopped(CUnit* /*army*/) {}
  virtual void OnFleetStopped(CUnit* /*fleet*/) {}
  virtual void OnArmyCreated(CUnit* /*army*/) {}
  virtual void OnFleetCreated(CUnit* /*fleet*/) {}
  virtual void OnArmyDeleted(CUnit* /*army*/) {}
  virtual void OnFleetDeleted(CUnit* /*fleet*/) {}
  virtual void OnArmyRaisingCancelled(CUnit* /*army*/) {}
  virtual void OnFleetRaisingCancelled(CUnit* /*fleet*/) {}
  virtual void OnArmyCombatStarted(CUnit* /*army*/) {}
  virtual void OnFleetCombatStarted(CUnit* /*fleet*/) {}
  virtual void OnArmyCombatEnded(CUnit* /*army*/) {}
  virtual void OnFleetCombatEnded(CUnit* /*fleet*/) {}
  virtual void OnCombatResult(int /*countryId*/, Combat* /*combat*/, int /*outcome*/) {}
  // A military minister of the bidding country saw a unit of the owner country in one of
  // its areas, in the province, with the threat score.
  virtual void OnUnitBid(CCountry* /*bidder*/, CCountry* /*owner*/, CProvince* /*province*/,
                         float /*score*/) {}
  virtual void OnProvinceChangedHands(CCountry* /*oldOwner*/, CProvince* /*province*/) {}
  virtual void OnSiegeStarted(CProvince* /*province*/) {}
  virtual void OnPeace(CCountry* /*first*/, CCountry* /*second*/) {}
  virtual void OnWarDeclared(CCountry* /*declaring*/, CCountry* /*declaredUpon*/) {}
};

class CAIAgent : public CAIEventReceiver {
 public:
  explicit CAIAgent(CCountry* owner);
  // Deletes the children; clears every unit's agent and watcher entry, every province's
  // planning agent and every subscription that still names this agent.
  ~CAIAgent() override;

  // _CKVEVT_KILL_: deletes the receiver the payload names (answers 3); else the receiver
  // base.
  int HandleEvent(CKVEvent* event) override;
  bool IsActive() const override { return active; }

  // Lifecycle.
  virtual void SetParent(CAIAgent* newParent);
  // Clears active; cancels every active child and removes every inactive one.
  virtual void Stop();
  // Gives money back to an active King, offers it the agent's armies, fleets and provinces,
  // releases the held units and queues the agent's own _CKVEVT_KILL_. Runs once.
  virtual void Kill();
  virtual void Abandon() { Cancel(); }
  virtual void Start() { active = true; }
  virtual void Finish();
  virtual void Cancel();

  virtual CUnit* PrepareArmy(CUnit* army) { return army; }
  virtual CUnit* PrepareFleet(CUnit* fleet) { return fleet; }
  virtual CUnit* PrepareUnit(CUnit* unit) { return unit; }

  // Class queries.
  virtual CAIKing* GetKing() = 0;
  virtual bool IsKing() const { return false; }
  virtual bool IsPlan() const { return false; }
  virtual CAIPlan* AsPlan() { return nullptr; }
  virtual const char* GetClassName() const { return "Agent"; }
  virtual CAICompositeAgent* AsCompositeAgent() { return nullptr; }
  virtual bool IsCompositeAgent() const { return false; }

  // Children.
  virtual void AdoptChild(CAIAgent* child) { children.Append(child); }
  virtual void UnlinkChild(CAIAgent* child) { children.Remove(child); }
  virtual void ProposeChild(CAIAgent* /*child*/) {}
  // Unlinks the child, and kills it when this agent is its parent.
  virtual void RemoveChild(CAIAgent* child);
  virtual void OnChildFinished(CAIAgent* child) { RemoveChild(child); }
  virtual void OnChildCancelled(CAIAgent* child) { RemoveChild(child); }
  virtual void NoteCountry(int /*countryId*/) {}

  // The money resource.
  virtual float GetMoney() const { return 0.0f; }
  virtual void AddMoney(float /*amount*/) {}
  virtual void SubtractMoney(float /*amount*/) {}

  // Units held in watch.
  // A free unit is held and watched; any other is rejected.
  virtual void BounceUnit(CUnit* unit);
  // Leaves every held unit's watcher list and empties the held list.
  virtual void ReleaseAllUnits();
  virtual bool HoldsUnit(CUnit* unit) const { return heldUnits.Contains(unit); }
  virtual void DropUnit(CUnit* unit) { heldUnits.Remove(unit); }
  virtual void HoldUnit(CUnit* unit) { heldUnits.PushFront(unit); }

  // Armies, fleets and provinces the agent commands.
  virtual bool AcceptsArmies() const { return false; }
  virtual CUnitList* GetArmies() { return nullptr; }
  virtual bool OfferArmy(CUnit* /*army*/) { return false; }
  virtual void OnArmyLost(CUnit* /*army*/) {}
  virtual bool AcceptsFleets() const { return false; }
  virtual CUnitList* GetFleets() { return nullptr; }
  virtual bool OfferFleet(CUnit* /*fleet*/) { return false; }
  virtual void OnFleetLost(CUnit* /*fleet*/) {}
  virtual CProvinceList* GetProvinces() { return nullptr; }
  virtual void OnProvinceReceived(CProvince* /*province*/) {}
  virtual bool ReleaseProvince(CProvince* /*province*/) { return false; }
  virtual CProvinceList* GetCoastalProvinces() { return nullptr; }
  virtual void OnCoastalProvinceReceived(CProvince* /*province*/) {}
  virtual bool ReleaseCoastalProvince(CProvince* /*province*/) { return false; }

  // A wake-up with the value in the given number of days: a dated event to this agent,
  // handled on this machine only.
  void ScheduleWakeUp(int days, int value);

  // Notification lists (ai/agents/notification_hub.h). Subscribing twice gives two calls.
  void Subscribe(int kind, bool atFront);
  void Unsubscribe(int kind);

  // Unit hand-over.
  // A dead unit is refused; an army goes to OfferArmy, a fleet to OfferFleet.
  static bool OfferUnit(CAIAgent* receiver, CUnit* unit);
  // The free test: not retreating, and in no combat or only a cover or siege.
  static bool IsUnitFree(const CUnit* unit);
  // Offers the list's units in order (dead ones skipped) until one is refused; true when
  // none was.
  static bool OfferUnits(CAIAgent* receiver, const CList<CUnit*>& units);
  // The unit comes under this agent: its former agent is told, the unit is put at the front
  // of this agent's armies or fleets. A cancelled or finished agent takes nothing.
  void TakeUnit(CUnit* unit);
  // Money and provinces to another agent; a plan that receives them enters the King's
  // holder list of the resource.
  void GiveMoney(CAIAgent* receiver, float amount);
  void GiveProvince(CAIAgent* receiver, CProvince* province);
  void GiveCoastalProvince(CAIAgent* receiver, CProvince* province);

  // Merges into the unit every other unit of this agent standing with it that heads for the
  // same destination: each leaves the list and one merge request goes to the host's
  // services. False when nothing was asked (no list, no location, a combat there, the unit
  // retreating, nobody to merge).
  bool MergeUnitsAt(CUnit* unit, CList<CUnit*>* list);
  bool MergeUnit(CUnit* unit);
  bool MergeArmy(CUnit* army) { return MergeUnitsAt(army, GetArmies()); }
  bool MergeFleet(CUnit* fleet) { return MergeUnitsAt(fleet, GetFleets()); }

  // Move orders. PlanUnitPath answers these.
  enum PathAnswer : int { kOrdered = 0, kNothingToOrder = 1, kNoPath = 2, kNotFree = 3 };
  // One move request per province to the unit server, handled here at once: the first a
  // new destination, the others waypoints.
  static void RequestMoves(const CObjectId& unit, const std::vector<int>& provinces);
  // Finds the path with the finder, leaves out its last `drop` provinces and asks the unit
  // server for each of the rest (the first a new destination, the others waypoints).
  int PlanUnitPath(CUnit* unit, int destination, CPathFinder& finder, int drop);
  int MoveUnit(CUnit* unit, int destination, int drop);
  int MoveFleet(CUnit* unit, int destination, int drop);
  void MoveUnitsOfList(const CList<CUnit*>& units, int destination, int drop);
  // A free unit on its way stops; it keeps its agent.
  void HaltUnit(CUnit* unit);
  // Takes the unit and sends it on (or stops it when it already stands there), then merges
  // it with this agent's units beside it. False when the unit is not free, has no path or
  // this agent is cancelled or finished.
  bool TakeAndMove(CUnit* unit, int destination, CPathFinder& finder, int drop);
  bool TakeAndMoveUnit(CUnit* unit, int destination, int drop);
  bool TakeAndMoveArmy(CUnit* unit, int destination, int drop);
  bool TakeAndMoveFleet(CUnit* unit, int destination, int drop);
  // Sends the army to the destination with a transport plan; false when it is not free or
  // no transport can be planned.
  bool SendUnit(CUnit* army, int destination);

  // Province scores.
  float RateProvinceForDefence(const CProvince* province) const;
  float RateProvinceForAttack(const CProvince* province) const;
  // The attack and defence of the units there at war with this agent's country.
  void SumEnemyStrength(const CProvince* province, float& attack, float& defence) const;
  // The same summed over the leading neighbour entries of the province's own class.
  void SumEnemyStrengthAround(const CProvince* province, float& attack, float& defence) const;

  bool IsCancelled() const { return cancelled; }
  bool IsFinished() const { return finished; }
  bool IsDying() const { return dying_; }
  CAIAgent* GetParent() const { return parent; }
  CCountry* GetOwner() const { return owner; }

  CCountry* const owner;
  bool active = false;
  bool cancelled = false;
  bool finished = false;
  CAIAgent* parent = nullptr;
  CAgentList children;
  CUnitList heldUnits;

 protected:
  // Deletes every child (a derived destructor calls it while its own state still exists).
  void DeleteChildren();

 private:
  bool dying_ = false;
  // The entries this agent put into units' watcher lists and has not taken out itself; the
  // world empties those lists too, so there may be fewer, never more.
  int watchEntries_ = 0;
};

// A copy of a list's items, for walks whose callees change the list.
template <class T>
std::vector<T> Snapshot(const CList<T>& list) {
  std::vector<T> items;
  for (const T& item : list) items.push_back(item);
  return items;
}

// Every agent that exists, and those whose KILL is queued.
bool IsLiveAgent(const CAIAgent* agent);
std::size_t LiveAgentCount();
// Every live agent, in the order of their ids (for the checks and the figures).
std::vector<const CAIAgent*> LiveAgentsInOrder();
// The agents whose KILL is still queued, oldest first.
const std::vector<CAIAgent*>& DyingAgents();
// Deletes the agents whose KILL is still queued (a game being torn down).
void FreeDyingAgents();
