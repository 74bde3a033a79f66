// A small world for the country tests: the province records in a scratch data folder, an
// empty country table, a game clock at a set date, and stub armies and fleets reached
// through the country services, with a log of what the countries asked of them.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/event.h"
#include "core/game_clock.h"
#include "core/list.h"
#include "core/receivers.h"
#include "core/scheduler.h"
#include "tests/core/data_folder_fixture.h"
#include "tests/media/graphics_test_support.h"
#include "world/country/country.h"
#include "world/country/country_hooks.h"
#include "world/country/country_services.h"
#include "world/map/province.h"
#include "world/map/province_hooks.h"

namespace country_test {

template <typename T>
std::vector<T> Items(const CList<T>& list) {
  std::vector<T> items;
  for (const T& item : list) items.push_back(item);
  return items;
}

struct StubUnit {
  int number = 0;
  bool army = true;
  CCountry* country = nullptr;
  bool dead = false;
  int strengthBarUpdates = 0;
  // Answer to events offered by the country.
  int answer = 0;

  CUnit* AsUnit() { return reinterpret_cast<CUnit*>(this); }
  static StubUnit* Of(const CUnit* unit) {
    return reinterpret_cast<StubUnit*>(const_cast<CUnit*>(unit));
  }
};

class CountryWorldTest : public DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    WritePictures();
    current_ = this;
    previousClock_ = g_GameClock;
    g_GameClock = &clock_;
    clock_.SetDate(CDate(0, 0, 1250));
    g_Scheduler.Clear();
    receivers::ResetHooks();
    CreateProvinceRecords();
    ClearCountryTable();
    ClearControlTypes();
    g_ControlTypes.fill(kControlRemotePlayer);
    g_PlayerCountry = nullptr;
    g_AnnexationGuard = false;
    g_CountryList = new COwningList;

    CountryServices services;
    services.unitIsArmy = [](const CUnit* u) { return StubUnit::Of(u)->army; };
    services.setUnitCountry = [](CUnit* u, CCountry* c) {
      StubUnit::Of(u)->country = c;
      current_->Log("country " + Name(u) + " " + std::to_string(c->GetCountryId()));
    };
    services.setUnitDead = [](CUnit* u) {
      StubUnit::Of(u)->dead = true;
      current_->Log("dead " + Name(u));
    };
    services.deleteUnit = [](CUnit* u) {
      EXPECT_TRUE(StubUnit::Of(u)->dead) << Name(u);
      current_->Log("delete " + Name(u));
      current_->Forget(StubUnit::Of(u));
    };
    services.updateStrengthBar = [](CUnit* u) { ++StubUnit::Of(u)->strengthBarUpdates; };
    services.unitHandleEvent = [](CUnit* u, CKVEvent* e) {
      current_->Log("offer " + Name(u) + " " + std::to_string(e->GetType()));
      return StubUnit::Of(u)->answer;
    };
    services.animateUnits = [](CList<CUnit*>& list, CKVEvent* e) {
      current_->Log("animate " + std::to_string(list.Count()) + " " + std::to_string(e->GetType()));
    };
    services.openEliminatedWindow = [](int id) {
      current_->Log("eliminated window " + std::to_string(id));
    };
    services.countryAnnexed = [](CCountry* beaten, CCountry* winner) {
      current_->Log("notice 18 " + std::to_string(beaten->GetCountryId()) + " " +
                    std::to_string(winner->GetCountryId()));
    };
    services.handUnitToKing = [](CCountry* winner, CUnit* u) {
      current_->Log("king " + std::to_string(winner->GetCountryId()) + " " + Name(u));
    };
    SetCountryServices(services);
  }

  void TearDown() override {
    delete g_CountryList;
    g_CountryList = nullptr;
    ClearCountryTable();
    ClearControlTypes();
    g_PlayerCountry = nullptr;
    DestroyProvinceRecords();
    SetCountryHooks({});
    SetCountryServices({});
    SetProvinceHooks({});
    receivers::ResetHooks();
    g_Scheduler.Clear();
    g_GameClock = previousClock_;
    EXPECT_FALSE(g_AnnexationGuard);
    current_ = nullptr;
    DataFolderTest::TearDown();
  }

 public:
  // The pictures a country loads, as small strips (other world fixtures use it too).
  static void WritePictures() {
    auto strip = graphics_test::BuildBmp(8, 8, 4, false, [](int x, int) { return x + 2u; });
    const std::string bytes(strip.begin(), strip.end());
    for (const char* file :
         {"gfx/dummy.bmp", "gfx/palette/flag palette.bmp", "gfx/interface/diplomacy/small_all.bmp",
          "gfx/interface/diplomacy/small_pea.bmp", "gfx/interface/diplomacy/small_war.bmp",
          "gfx/map/shields/shield_MIN.bmp"}) {
      WriteFile(file, bytes);
    }
    for (const CountryTagRecord& record : g_CountryTags) {
      if (record.id != 0)
        WriteFile(std::string("gfx/map/shields/shield_") + record.tag + ".bmp", bytes);
    }
  }

 protected:
  // A country of the id with the control type.
  CCountry* Make(int id, int controlType = kControlRemotePlayer) {
    g_ControlTypes[id] = controlType;
    return CreateCountry(id);
  }

  // A stub unit in the country's active list (or its training list).
  StubUnit* AddUnit(CCountry* country, int number, bool army, bool training = false) {
    units_.push_back(std::make_unique<StubUnit>());
    StubUnit* unit = units_.back().get();
    unit->number = number;
    unit->army = army;
    unit->country = country;
    (training ? country->unitsInTraining : country->units).Append(unit->AsUnit());
    return unit;
  }

  // Gives the province to the country without the owner-change side effects.
  static void Own(CCountry* country, int province) {
    GetProvince(province)->SetOwnerQuiet(country);
  }

  static std::string Name(const CUnit* u) { return "u" + std::to_string(StubUnit::Of(u)->number); }

 public:
  void Log(const std::string& line) { log_.push_back(line); }

 protected:
  std::vector<std::string> TakeLog() { return std::exchange(log_, {}); }
  void Forget(StubUnit* unit) {
    for (auto& owned : units_) {
      if (owned.get() == unit) owned.reset();
    }
  }

  // One game day: the date moves on and everything due on it runs.
  void NextDay() {
    CDate date = clock_.GetDate();
    date.AddDays(1);
    clock_.SetDate(date);
    g_Scheduler.DispatchDue();
  }
  void AdvanceDays(int days) {
    for (int i = 0; i < days; ++i) NextDay();
  }

  // The events of a type waiting in the scheduler.
  static std::vector<CKVEvent*> Queued(int type) {
    std::vector<CKVEvent*> found;
    g_Scheduler.ForEach([&](CKVEvent* event) {
      if (event->GetType() == type) found.push_back(event);
    });
    return found;
  }

  CGameClock clock_{15};
  std::vector<std::unique_ptr<StubUnit>> units_;
  std::vector<std::string> log_;

  static inline CountryWorldTest* current_ = nullptr;

 private:
  CGameClock* previousClock_ = nullptr;
};

}  // namespace country_test
