// A small world for the unit tests: two countries on a fixture map of a few land and sea
// provinces, the object index, and the unit services logging what the units tell the
// combats, the host's services and the computer players.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "core/event.h"
#include "core/object_id.h"
#include "core/receivers.h"
#include "core/scheduler.h"
#include "tests/world/country_test_support.h"
#include "tests/world/placed_units.h"
#include "world/country/country.h"
#include "world/units/land_unit.h"
#include "world/units/naval_unit.h"
#include "world/map/province.h"
#include "world/country/relations.h"
#include "world/units/unit.h"
#include "world/units/unit_list.h"
#include "world/units/unit_services.h"

namespace unit_test {

// The fixture map:
//   1 land (terrain 0), 2 land (terrain 1), 3 land (terrain 2): a row 1 - 2 - 3;
//   4 land with a harbour onto sea 10; 1, 2 and 4 border sea 10;
//   10 sea (region 7), 11 sea (region 7) beyond it, 12 sea (region 8) near the harbour.
// Country A (id 1) owns 1, 2 and 4; country B (id 2) owns 3.
inline constexpr int kLandA = 1;
inline constexpr int kLandB = 2;
inline constexpr int kEnemyLand = 3;
inline constexpr int kHarbour = 4;
inline constexpr int kSea = 10;
inline constexpr int kFarSea = 11;
inline constexpr int kNearSea = 12;

class UnitWorldTest : public country_test::CountryWorldTest {
 protected:
  void SetUp() override {
    CountryWorldTest::SetUp();
    InitObjectIndexes(g_NullId);
    RegisterUnitHooks();
    self_ = this;
    UnitServices services;
    services.checkUnit = [](CUnit* unit, int province) {
      self_->Note("check " + std::to_string(unit->Id().number) + " " + std::to_string(province));
    };
    services.notifyAgents = [](int kind, CUnit* unit) {
      self_->Note("notice " + std::to_string(kind) + " " + std::to_string(unit->Id().number));
    };
    services.notifyCreated = [](CUnit* unit) {
      self_->Note("created " + std::to_string(unit->Id().number));
    };
    services.notifyDeleted = [](CUnit* unit) {
      self_->Note("deleted " + std::to_string(unit->Id().number));
    };
    SetUnitServices(services);

    MakeMap();
    a_ = Make(1);
    b_ = Make(2);
    for (int p : {kLandA, kLandB, kHarbour}) GetProvince(p)->SetOwnerQuiet(a_);
    GetProvince(kEnemyLand)->SetOwnerQuiet(b_);
  }

  void TearDown() override {
    for (CUnit* unit : loose_) delete unit;
    loose_.clear();
    // Kills still queued.
    g_Scheduler.DispatchDue();
    CountryWorldTest::TearDown();
    SetUnitServices({});
    FreeObjectIndexes();
    self_ = nullptr;
  }

  static void Link(int province, std::initializer_list<int> neighbours) {
    CProvince* record = GetProvince(province);
    int land = 0;
    for (int n : neighbours) land += GetProvince(n)->IsLand() ? 1 : 0;
    record->SetNeighbourCount(static_cast<int>(neighbours.size()), land);
    int j = 0;
    // Land neighbours first.
    for (bool wantLand : {true, false}) {
      for (int n : neighbours) {
        if (GetProvince(n)->IsLand() == wantLand) record->SetNeighbourEntry(j++, {n, 0, 0});
      }
    }
  }

  static void MakeMap() {
    auto place = [](int id, int terrain, int region, int x, int y) {
      CProvince* p = GetProvince(id);
      p->terrain = terrain;
      p->region = region;
      p->box = {x - 50, y - 50, x + 50, y + 50};
      p->anchors[kAnchorBattle] = {x, y};
      p->anchors[kBuildingHarbour] = {x + 5, y + 7};
    };
    place(kLandA, 0, 1, 1000, 1000);
    place(kLandB, 1, 1, 1200, 1000);
    place(kEnemyLand, 2, 1, 1400, 1000);
    place(kHarbour, 0, 1, 1000, 1200);
    place(kSea, kTerrainSea, kRegionBaltic, 1100, 1300);
    place(kFarSea, kTerrainSea, kRegionBaltic, 1100, 1500);
    place(kNearSea, kTerrainSea, kRegionAtlantic, 1100, 1100);
    GetProvince(kHarbour)->harbourValue = kSea;
    Link(kLandA, {kLandB, kSea});
    Link(kLandB, {kLandA, kEnemyLand, kSea});
    Link(kEnemyLand, {kLandB});
    Link(kHarbour, {kSea});
    Link(kSea, {kLandA, kLandB, kHarbour, kFarSea, kNearSea});
    Link(kFarSea, {kSea});
    Link(kNearSea, {kSea});
  }

  // An active army of the country standing in the province.
  CLandUnit* Army(CCountry* country, int province, std::initializer_list<float> troops) {
    return PlaceArmy(country, province, troops);
  }
  CNavalUnit* Fleet(CCountry* country, int province, std::initializer_list<float> ships) {
    return PlaceFleet(country, province, ships);
  }
  // A unit that no country holds; deleted by the fixture.
  template <class T>
  T* Loose(T* unit) {
    loose_.push_back(unit);
    return unit;
  }

  // The province has no owner any more.
  static void Disown(int province) {
    CProvince* record = GetProvince(province);
    if (record->owner) record->owner->ownedprovinces.Remove(province);
    record->owner = nullptr;
  }
  static void SetWar(CCountry* x, CCountry* y) {
    x->relations->Get(y->GetCountryId())->war = true;
    y->relations->Get(x->GetCountryId())->war = true;
  }
  static void SetAlliance(CCountry* x, CCountry* y) {
    x->relations->Get(y->GetCountryId())->alliance = true;
    y->relations->Get(x->GetCountryId())->alliance = true;
  }

  static std::vector<int> Ids(const CList<CUnit*>& list) {
    std::vector<int> ids;
    for (const CUnit* unit : list) ids.push_back(unit->Id().number);
    return ids;
  }
  static std::vector<int> Path(const CUnit& unit) {
    std::vector<int> ids;
    for (int p : unit.path) ids.push_back(p);
    return ids;
  }

  void Note(const std::string& line) { notes_.push_back(line); }
  std::vector<std::string> TakeNotes() { return std::exchange(notes_, {}); }

  CCountry* a_ = nullptr;
  CCountry* b_ = nullptr;
  std::vector<CUnit*> loose_;
  std::vector<std::string> notes_;

  static inline UnitWorldTest* self_ = nullptr;
};

}  // namespace unit_test
