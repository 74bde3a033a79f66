/*
 * Keeps one table of unit services for the whole program and connects units, constructions and
 * unit lists to the province and country hook tables. The registered lambdas capture nothing and
 * forward each call to the object or list they are handed, so provinces and countries can work
 * through their tables. EnsureUnitHooks decides whether the tables still need filling, and
 * RegisterUnitHooks fills both in one go.
 */
#include "world/units/unit_services.h"

#include "world/units/construction.h"
#include "world/country/country_services.h"
#include "world/units/land_unit.h"
#include "world/units/naval_unit.h"
#include "world/map/province.h"
#include "world/map/province_hooks.h"
#include "world/units/unit.h"
#include "world/units/unit_list.h"

namespace {

UnitServices g_UnitServices;

}  // namespace

// The table is copied as a whole, so operations registered singly through UnitServicesForUpdate
// are lost unless the new table carries them too.
void SetUnitServices(const UnitServices& services) { g_UnitServices = services; }
const UnitServices& GetUnitServices() { return g_UnitServices; }
UnitServices& UnitServicesForUpdate() { return g_UnitServices; }

void RegisterUnitHooks() {
  ProvinceHooks& province = ProvinceHooksForUpdate();
  province.unitCountry = [](const CUnit* unit) { return unit->country; };
  province.unitIsDead = [](const CUnit* unit) { return unit->dead != 0; };
  province.unitIsRetreating = [](const CUnit* unit) { return unit->retreat != 0; };
  province.unitStrength = [](const CUnit* unit) { return unit->GetStrength(); };
  province.updateForeignFlags = [](CProvince& record) {
    CUnitList::UpdateForeignFlags(record.units);
  };
  province.animateUnits = [](CProvince& record, CKVEvent* event) {
    CUnitList::Animate(record.units, event);
  };
  province.drawUnits = [](CProvince& record, int parameter) {
    CUnitList::DrawAllRoles(CUnitList::LocalPlayerFirst(record.units), false, parameter);
  };
  province.constructionId = [](const CConstruction* construction) { return construction->Id(); };
  province.deleteConstruction = [](CConstruction* construction) { delete construction; };
  province.constructionHandleEvent = [](CConstruction* construction, CKVEvent* event) {
    construction->HandleEvent(event);
  };
  province.drawConstructionMarks = [](CConstruction* construction, int parameter) {
    // One shared bit is enough: layerFlags 6 draws while g_MapLayers is 4, but not while it is 1.
    if (construction->layerFlags & g_MapLayers) construction->DrawMarks(parameter);
  };

  CountryServices& country = CountryServicesForUpdate();
  country.unitIsArmy = [](const CUnit* unit) { return unit->IsLandUnit(); };
  country.setUnitCountry = [](CUnit* unit, CCountry* owner) { unit->SetCountry(owner); };
  // Marking only sets the flag that the province's unitIsDead hook reads; the object lives on
  // until deleteUnit is called.
  country.setUnitDead = [](CUnit* unit) { unit->dead = 1; };
  country.deleteUnit = [](CUnit* unit) { delete unit; };
  country.updateStrengthBar = [](CUnit* unit) { unit->UpdateStrengthBar(); };
  country.unitHandleEvent = [](CUnit* unit, CKVEvent* event) { return unit->HandleEvent(event); };
  country.animateUnits = [](CList<CUnit*>& units, CKVEvent* event) {
    CUnitList::Animate(units, event);
  };
  country.sumArmyTroops = [](const CList<CUnit*>& units, int troops[5]) {
    CUnitList::SumTroops(units, troops);
  };
}

void EnsureUnitHooks() {
  // RegisterUnitHooks sets both of these, so each stands for its whole table. If either is empty,
  // both tables are filled again, which only assigns the same functions once more.
  if (GetProvinceHooks().unitIsDead && GetCountryServices().deleteUnit) return;
  RegisterUnitHooks();
}
