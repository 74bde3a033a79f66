// Units made for a test: a new army or fleet with an id, the troops or ships given in type
// order, its state reset, held by the country and standing in the province.
#pragma once
#include <initializer_list>

#include "world/country/country.h"
#include "world/units/land_unit.h"
#include "world/units/naval_unit.h"
#include "world/units/unit_list.h"

namespace unit_test {

template <class Army = CLandUnit>
Army* PlaceArmy(CCountry* country, int province, std::initializer_list<float> troops) {
  auto* army = new Army(country);
  army->AssignNewId();
  int i = 0;
  for (float n : troops) army->troops[i++] = n;
  army->ResetState();
  country->units.Append(army);
  army->SetLocation(province);
  army->EnterProvince(province);
  return army;
}

template <class Fleet = CNavalUnit>
Fleet* PlaceFleet(CCountry* country, int province, std::initializer_list<float> ships) {
  auto* fleet = new Fleet(country);
  fleet->AssignNewId();
  int i = 0;
  for (float n : ships) fleet->ships[i++] = n;
  fleet->ResetState();
  country->units.Append(fleet);
  fleet->SetLocation(province);
  fleet->EnterProvince(province);
  return fleet;
}

}  // namespace unit_test
