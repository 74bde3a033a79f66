// What the armies and fleets need of the combats, the host's movement and army services,
// the computer players and the in-game interface. Each owner registers its operations;
// until then a missing operation does nothing and answers as if there were nothing to say
// (no combat found, no path, no agent, nothing on screen).
#pragma once
#include "core/object_id.h"

class CAIAgent;
class CNavalUnit;
class CProvince;
class CUnit;
class Combat;

// Notices to the computer players (BroadcastToAgents kinds).
enum UnitNotice : int {
  kNoticeArmyEntered = 0,
  kNoticeFleetEntered = 1,
  kNoticeArmyStopped = 2,
  kNoticeFleetStopped = 3,
  kNoticeArmyTrainingWithdrawn = 8,
  kNoticeFleetTrainingWithdrawn = 9,
  kNoticeArmyJoinedCombat = 10,
  kNoticeFleetJoinedCombat = 11,
  kNoticeArmyLeftCombat = 12,
  kNoticeFleetLeftCombat = 13,
};

struct UnitServices {
  // Combats: the combat of an id (null when none), its kind (1 land, 2 naval, 3 cover,
  // 4 siege, 5 assault) and its id.
  Combat* (*findCombat)(const CObjectId& id) = nullptr;
  int (*combatKind)(const Combat* combat) = nullptr;
  CObjectId (*combatId)(const Combat* combat) = nullptr;
  // CCombatManager::CheckUnit (host).
  void (*checkUnit)(CUnit* unit, int province) = nullptr;

  // Movement. StepCost: the days of the step from one province to the other.
  int (*stepCost)(CUnit* unit, CProvince* from, CProvince* to) = nullptr;
  // CPathFinder::FindPath with the land finder for an army, the sea finder for a fleet:
  // whether the goal can be reached from the start.
  bool (*findPath)(CUnit* unit, int start, int goal) = nullptr;
  // CRequestDispatcher::TransferTroops (host): moves the cargo that the fleet can no
  // longer carry (into the target fleet, or lost when there is none).
  void (*transferTroops)(CNavalUnit* fleet, CNavalUnit* target) = nullptr;

  // Computer players; called on the host only.
  // BroadcastToAgents (kind, the kind's notification, unit).
  void (*notifyAgents)(int kind, CUnit* unit) = nullptr;
  // NotifyAIArmyCreated / NotifyAIFleetCreated.
  void (*notifyCreated)(CUnit* unit) = nullptr;
  // NotifyAIArmyDeleted / NotifyAIFleetDeleted.
  void (*notifyDeleted)(CUnit* unit) = nullptr;
  // A watcher's unit-deleted notification.
  void (*agentUnitDeleted)(CAIAgent* agent, CUnit* unit) = nullptr;
  // The agent of an id in the receiver index, null when none.
  CAIAgent* (*findAgent)(const CObjectId& id) = nullptr;

  // In-game interface.
  // CConsole::Print with a finished text.
  void (*consolePrint)(const char* text) = nullptr;
  bool (*isProvinceOnScreen)(int province) = nullptr;
  // Moves the local player's selection marker to the point and draws it.
  void (*drawSelectionMarker)(int x, int y, int parameter) = nullptr;
};

// Replaces the whole table; a default-constructed table restores the defaults.
void SetUnitServices(const UnitServices& services);
const UnitServices& GetUnitServices();
// For registering single operations.
UnitServices& UnitServicesForUpdate();

// Registers the units, constructions and unit lists in the province and country hook
// tables (start-up calls it).
void RegisterUnitHooks();
// RegisterUnitHooks when the tables have no units registered yet; every unit and
// construction made calls it, so that a country and its provinces always reach them.
void EnsureUnitHooks();
