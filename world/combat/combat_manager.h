// The host's combat service: where combats begin when units enter or stand in provinces,
// re-checks after relation and owner changes, the deletion of ended combats and of units
// worn down by attrition. It keeps no state: combats live in the provinces' lists. Every
// operation does nothing on a client.
#pragma once
#include "core/named_object.h"
#include "core/object_id.h"

class CCountry;
class CKVEvent;
class CProvince;
class CUnit;
class Combat;

class CCombatManager : public CNamedObject, public CIdHolder {
 public:
  // Takes the id (2, 2), becomes the combat service of the request dispatcher and
  // registers the combat hooks.
  CCombatManager();
  ~CCombatManager() override;
  CCombatManager(const CCombatManager&) = delete;
  CCombatManager& operator=(const CCombatManager&) = delete;

  // 3 for the manager's events, 0 for any other.
  int HandleEvent(CKVEvent* event) override;

  static void CheckUnit(CUnit* unit, int provinceId);
  static int FindCombatToJoin(CProvince* province, CUnit* unit);
  static int StartCombat(CProvince* province, CUnit* unit);
  static bool CheckNavalEngagement(CUnit* fleet, CUnit* other);
  static Combat* CreateCombat(CProvince* province, int type, const CObjectId& id, CUnit* attacker,
                              CUnit* defender);
  static void DeleteCombat(Combat* combat);
  static void RemoveUnitFromCombat(Combat* combat, CUnit* unit, bool attacker);
  static void CheckCountry(CCountry* country);
  static void ApplyAttrition(CUnit* unit);
};

// The manager of the running game; null outside one.
extern CCombatManager* g_CombatManager;
