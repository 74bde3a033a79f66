// The host's unit server: it takes move orders, plans the path, tells every machine the
// new path, and moves the unit one province at a time with dated steps that it posts to
// itself. Boarding, landing, cancelling and the retreat of a unit that cannot go on are
// decided here too. Only the host runs it; clients see only the events it sends.
#pragma once
#include "core/object_id.h"
#include "world/session/request_dispatcher.h"

class CKVEvent;
class CLandUnit;
class CProvince;
class CUnit;
class Combat;
template <typename T>
class CList;

// The move step: the unit's id at +20, the province to enter at +28.
inline constexpr int kMoveStepEventType = 56;

// What the unit server needs of the combat manager, which registers it.
struct UnitServerCombatHooks {
  // CCombatSide::RequestRetreat (target) on the attackers or the defenders of the combat.
  void (*requestRetreat)(Combat* combat, bool attackers, int target) = nullptr;
  // CCombatManager::RemoveUnitFromCombat (combat, unit, attacker).
  void (*removeUnitFromCombat)(Combat* combat, CUnit* unit, bool attacker) = nullptr;
  // CCombatManager::ApplyAttrition (unit): deletes a unit left without strength.
  void (*applyAttrition)(CUnit* unit) = nullptr;
};
void SetUnitServerCombatHooks(const UnitServerCombatHooks& hooks);
const UnitServerCombatHooks& GetUnitServerCombatHooks();

class UnitServer : public CIdHolder {
 public:
  // Takes the id (2, 3), becomes g_UnitServer and service 3 of the request dispatcher.
  UnitServer();
  ~UnitServer() override;
  UnitServer(const UnitServer&) = delete;
  UnitServer& operator=(const UnitServer&) = delete;

  // A request made on this machine.
  int HandleEvent(CKVEvent* event) override;
  // _CKVEVT_UNITMOVE_ADD_DEST_ and the move step; everything else answers 0. A request from
  // another machine must name a unit of the sender's country, and a move step is served
  // only when it is the one this machine posted for the unit.
  int HandleEvent(CKVEvent* event, const RequestSender& sender);

  // A move order: a new destination (the path is replaced) or a waypoint after the present
  // end of the path. Answers 0.
  int AddDestination(CUnit* unit, int target, bool newDestination);
  // Posts the dated step from one province to the next (from 0: the carrier's province).
  void ScheduleMoveStep(CUnit* unit, int from, int to);
  // The step's arrival date has come. Answers 0.
  int MoveStep(CKVEvent* event);
  // Stops the unit's move; a retreating unit is sent on, or destroyed when it cannot go.
  void CancelMove(CUnit* unit);
  // The unit's pending step is cancelled and forgotten.
  void ClearPendingMove(CUnit* unit);
  // The army boards the fleet of its country and agent in the list with the most room;
  // when no single fleet has room, its move is cancelled.
  void EmbarkArmy(const CList<CUnit*>& list, CLandUnit* army);
  // _CKVEVT_UNITLOSSES_ for the unit, then the attrition check. Answers 0.
  int ApplyLosses(CUnit* unit, float amount);

 private:
  // AddDestination; false when the order could not be planned.
  bool PlanMove(CUnit* unit, int target, bool newDestination);
  // A dropped order for a retreating unit that stands outside any combat without a path (a
  // retreat's march-off that could not be planned): _CKVEVT_UNITMOVECANCEL_ to every
  // machine, which clears the unit's retreat flag.
  void EndStrandedRetreat(CUnit* unit);
  // _CKVEVT_UNITMOVE_ to every machine: the unit enters the province (by the fleet).
  static void SendMove(CUnit* unit, int province, const CObjectId& fleet);
};

// The unit server of the running game; null outside one.
extern UnitServer* g_UnitServer;

// The days the unit needs to go from one province to the other: 30 when they are no
// neighbours; the terrain's factor (plus 0.5 over a marked crossing, halved by an allied
// harbour where an army goes between land and sea) x 30 / speed, truncated; a fleet between
// sea and land 15 / speed.
int StepCost(const CUnit* unit, const CProvince* from, const CProvince* to);

// Lets the units reach StepCost and the path search (every machine estimates arrival dates
// and tests reachability). The unit server does it when it is made.
void RegisterMovementServices();
