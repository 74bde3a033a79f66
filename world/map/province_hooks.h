// What the province records need of the objects that stand or happen in them (units,
// combats, constructions), of the computer players and of the map view and interface.
// Each owner registers its operations; until then a missing operation does nothing and
// answers as if the object had nothing to say (strength 0, no combat made, no sprite...).
#pragma once
#include "core/date.h"
#include "core/object_id.h"

class CArea;
class CConstruction;
class CCountry;
class CKVEvent;
class CProvince;
class CUnit;
class Combat;

struct ProvinceHooks {
  // Units.
  CCountry* (*unitCountry)(const CUnit* unit) = nullptr;
  bool (*unitIsDead)(const CUnit* unit) = nullptr;
  bool (*unitIsRetreating)(const CUnit* unit) = nullptr;
  int (*unitStrength)(const CUnit* unit) = nullptr;
  // CUnitList::UpdateForeignFlags over the province's units, against its owner.
  void (*updateForeignFlags)(CProvince& province) = nullptr;
  // The unit list's animation step and its drawing of the stack (all four roles).
  void (*animateUnits)(CProvince& province, CKVEvent* event) = nullptr;
  void (*drawUnits)(CProvince& province, int parameter) = nullptr;

  // Combats. makeCombat builds the combat of a kind (1 land, 2 naval, 3..5 siege) for the
  // province with the id; the province owns it and gives it back to deleteCombat.
  Combat* (*makeCombat)(CProvince& province, int kind, const CObjectId& id) = nullptr;
  void (*setCombatStartDate)(Combat* combat, const CDate& date) = nullptr;
  CObjectId (*combatId)(const Combat* combat) = nullptr;
  void (*deleteCombat)(Combat* combat) = nullptr;
  // The siege's progress value and its own sprite.
  int (*siegeProgress)(const Combat* siege) = nullptr;
  void (*drawSiegeSprite)(Combat* siege, int x, int y, int parameter) = nullptr;
  void (*animateSiege)(Combat* siege, CKVEvent* event) = nullptr;
  // Every machine, when the province changes owner while besieged: the garrison follows
  // the new owner, and on the host the siege ends as a draw.
  void (*siegeOwnerChanged)(Combat* siege) = nullptr;
  // CCombatManager::CheckCountry: re-checks the country's combats and units.
  void (*checkCountryCombats)(CCountry* country) = nullptr;

  // Constructions; the province owns them and gives them back to deleteConstruction.
  CObjectId (*constructionId)(const CConstruction* construction) = nullptr;
  void (*deleteConstruction)(CConstruction* construction) = nullptr;
  // Tick loops and animation ticks.
  void (*constructionHandleEvent)(CConstruction* construction, CKVEvent* event) = nullptr;
  void (*drawConstructionMarks)(CConstruction* construction, int parameter) = nullptr;

  // Computer players (host side).
  int (*areaProvinceCount)(const CArea* area) = nullptr;
  // OnProvinceOwnerChanged: the area graph after an owner change.
  void (*ownerChanged)(CProvince& province, CCountry* newOwner, CCountry* oldOwner) = nullptr;
  // BroadcastToAgents2 with notice kind 22 (province taken: previous owner, province).
  void (*provinceTaken)(CCountry* oldOwner, CProvince& province) = nullptr;

  // Map view and interface.
  void (*refreshMinimap)() = nullptr;
  void (*requestMapRedraw)() = nullptr;
  // PostGameMessageAt (message type, country id, detail text, log text, value).
  void (*postGameMessageAt)(int type, int countryId, const char* detail, const char* log,
                            int value) = nullptr;
  // The mouse position on the screen; false when unknown.
  bool (*mousePosition)(int& x, int& y) = nullptr;
  // CDesktop::IsCoveredByWindow.
  bool (*isCoveredByWindow)(int x, int y) = nullptr;
  // The view side of the map start-up and shutdown: the map background picture, the
  // minimap and the map colour table.
  void (*initMapView)() = nullptr;
  void (*shutdownMapView)() = nullptr;
};

// Replaces the whole table; a default-constructed table restores the defaults.
void SetProvinceHooks(const ProvinceHooks& hooks);
const ProvinceHooks& GetProvinceHooks();
// For registering single operations.
ProvinceHooks& ProvinceHooksForUpdate();
