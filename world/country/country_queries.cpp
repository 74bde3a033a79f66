// The country's questions about raising, affording and combining units.

#include "world/country/country.h"
#include "world/units/land_unit.h"
#include "world/map/map_tables.h"
#include "world/map/province.h"
#include "world/units/unit.h"

namespace {

bool IsAboard(const CUnit& unit) {
  const CLandUnit* army = unit.AsLandUnit();
  return army && army->carrier != nullptr;
}

}  // namespace

// Looks only at units still in training, not at those already raised. The result is not a sum: the
// last match in the list wins, so with two units training in one province only the later entry's
// weighted size comes back.
int CCountry::GetTrainingStrengthIn(int province) const {
  if (!IsMapProvinceId(province)) return 0;
  const CUnit* last = nullptr;
  for (const CUnit* unit : unitsInTraining) {
    if (unit && unit->location == province) last = unit;
  }
  return last ? last->GetWeightedSize() : 0;
}

bool CCountry::CanRaiseUnitsIn(int province) const {
  if (!IsMapProvinceId(province)) return false;
  const CProvince* record = GetProvince(province);
  return record && record->GetOwner() == this && GetTrainingStrengthIn(province) < 1;
}

// Silver and grain must both suffice, and an exact match passes: a treasury of 200 pays for troops
// priced at 200.
bool CCountry::CanAffordTroops(const int troops[kTroopTypeCount]) const {
  return treasury >= static_cast<float>(GetTroopSilverPrice(troops)) &&
         grain >= GetTroopGrainPrice(troops);
}

bool CCountry::CanAffordShips(const int ships[kShipTypeCount]) const {
  return treasury >= static_cast<float>(GetShipPrice(ships));
}

bool CCountry::CanRaiseArmyIn(int province, const int troops[kTroopTypeCount]) const {
  if (!IsMapProvinceId(province) || !CanAffordTroops(troops)) return false;
  for (int type = 0; type < kTroopTypeCount; ++type) {
    // A result of 0 from the type check means the type may be raised here. Types with a count of
    // zero are skipped, so a barred type does not block an order that contains none of it.
    if (troops[type] != 0 && CheckTroopType(type, province) != 0) return false;
  }
  return CanRaiseUnitsIn(province);
}

bool CCountry::CanRaiseFleetIn(int province, const int ships[kShipTypeCount]) const {
  if (!IsMapProvinceId(province) || !CanAffordShips(ships)) return false;
  for (int type = 0; type < kShipTypeCount; ++type) {
    if (ships[type] != 0 && CheckShipType(type, province) != 0) return false;
  }
  return CanRaiseUnitsIn(province);
}

bool CCountry::IsUnitAvailable(const CUnit* unit) {
  return unit && !unit->IsInCombat() && !IsAboard(*unit);
}

bool CCountry::CanMergeUnits(const CList<CUnit*>& units) {
  if (units.Count() < 2) return false;
  const CUnit* first = *units.First();
  if (!first) return false;
  for (const CUnit* unit : units) {
    // The loop tests the first unit again, so its own combat and carrier state count as well.
    if (!IsUnitAvailable(unit) || unit->location != first->location) return false;
  }
  return true;
}
