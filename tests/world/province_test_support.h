// A small world for the province tests: the 143 records, stub countries, units, combats and
// constructions reached through the province and country hooks, and a log of the calls
// that the provinces make into other subsystems.
#pragma once
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/game_clock.h"
#include "core/list.h"
#include "core/receivers.h"
#include "core/scheduler.h"
#include "tests/support/test_support.h"
#include "world/country/country_hooks.h"
#include "world/country/estate_ratings.h"
#include "world/map/province.h"
#include "world/map/province_hooks.h"
#include "world/country/relations.h"

namespace province_test {

// Stands in for the country, unit, combat and construction subsystems so that province code can
// run against them. Each stub is passed around as a pointer to the real type, and the hooks
// installed by the fixture cast it back to read its plain fields. Hooks that would act on other
// subsystems mostly append a line to one shared log, so a test can check both which calls were
// made and their order. The hooks capture nothing and find the running fixture through a static
// pointer, which is valid only between SetUp and TearDown.
struct StubCountry {
  explicit StubCountry(int id) : id(id) { relations.Init(); }
  int id;
  CList<int> owned;
  std::array<std::uint8_t, 3> colour{};
  CEstateRatings ratings{5.0f, 5.0f, 5.0f, 5.0f};
  CRelationTable relations;
  std::set<int> atWarWith;
  bool local = false;

  // The result is only a handle for the hooks. Calling a CCountry member on it would read a
  // StubCountry with the wrong layout.
  CCountry* AsCountry() { return reinterpret_cast<CCountry*>(this); }
  static StubCountry* Of(const CCountry* c) {
    return reinterpret_cast<StubCountry*>(const_cast<CCountry*>(c));
  }
  // Copies the ids in list order, so a test can compare them with a plain vector.
  std::vector<int> Owned() const {
    std::vector<int> ids;
    for (int id : owned) ids.push_back(id);
    return ids;
  }
};

// A unit whose country is left null is reported by the unitCountry hook as having none.
struct StubUnit {
  StubCountry* country = nullptr;
  int strength = 0;
  bool dead = false;
  bool retreating = false;
  CUnit* AsUnit() { return reinterpret_cast<CUnit*>(this); }
  static StubUnit* Of(const CUnit* u) { return reinterpret_cast<StubUnit*>(const_cast<CUnit*>(u)); }
};

// The makeCombat hook fills this by position, so the order of the fields matters.
struct StubCombat {
  int kind = 0;
  CObjectId id;
  CDate start;
  int province = 0;
  static StubCombat* Of(const Combat* c) {
    return reinterpret_cast<StubCombat*>(const_cast<Combat*>(c));
  }
};

// Must be allocated with new if a province may delete it, because the deleteConstruction hook
// frees it with delete.
struct StubConstruction {
  CObjectId id;
  int events = 0;
  CConstruction* AsConstruction() { return reinterpret_cast<CConstruction*>(this); }
  static StubConstruction* Of(const CConstruction* c) {
    return reinterpret_cast<StubConstruction*>(const_cast<CConstruction*>(c));
  }
};

class ProvinceWorldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before anything else because the hooks reach the log and the countries through it.
    current_ = this;
    testing_support::ClearBoxes();
    g_Scheduler.Clear();
    CreateProvinceRecords();

    CountryHooks countries;
    countries.id = [](const CCountry* c) { return StubCountry::Of(c)->id; };
    countries.byId = [](int id) -> CCountry* {
      StubCountry* c = current_->Country(id);
      return c ? c->AsCountry() : nullptr;
    };
    countries.ownedProvinces = [](CCountry* c) { return &StubCountry::Of(c)->owned; };
    countries.colour = [](const CCountry* c, std::uint8_t rgb[3]) {
      for (int k = 0; k < 3; ++k) rgb[k] = StubCountry::Of(c)->colour[k];
    };
    countries.ratings = [](const CCountry* c) -> const CEstateRatings* {
      return &StubCountry::Of(c)->ratings;
    };
    countries.relations = [](CCountry* c) { return &StubCountry::Of(c)->relations; };
    // War is read from the asking side alone: if only country 1 lists 2, then 1 is at war with 2
    // but 2 is not at war with 1. Tests that need a mutual war must fill both sets.
    countries.isAtWarWith = [](const CCountry* c, int other) {
      const StubCountry* s = StubCountry::Of(c);
      // Tested before the rebel rule, so that rebels are not at war with themselves.
      if (other == s->id) return false;
      if (other == kRebelCountryId || s->id == kRebelCountryId) return true;
      return s->atWarWith.count(other) > 0;
    };
    countries.isLocalPlayer = [](const CCountry* c) { return StubCountry::Of(c)->local; };
    // If several countries are marked local, the one with the lowest id is returned.
    countries.localPlayer = []() -> CCountry* {
      for (auto& c : current_->countries_)
        if (c && c->local) return c->AsCountry();
      return nullptr;
    };
    // Only logs the call; the owned lists of both countries stay as they were.
    countries.annexCountry = [](CCountry* winner, int beaten) {
      current_->Log("annex " + std::to_string(StubCountry::Of(winner)->id) + " takes " +
                    std::to_string(beaten));
    };
    SetCountryHooks(countries);

    ProvinceHooks hooks;
    hooks.unitCountry = [](const CUnit* u) -> CCountry* {
      StubCountry* c = StubUnit::Of(u)->country;
      return c ? c->AsCountry() : nullptr;
    };
    hooks.unitIsDead = [](const CUnit* u) { return StubUnit::Of(u)->dead; };
    hooks.unitIsRetreating = [](const CUnit* u) { return StubUnit::Of(u)->retreating; };
    hooks.unitStrength = [](const CUnit* u) { return StubUnit::Of(u)->strength; };
    hooks.updateForeignFlags = [](CProvince& p) {
      current_->Log("foreign flags " + std::to_string(p.Number()));
    };
    hooks.makeCombat = [](CProvince& p, int kind, const CObjectId& id) -> Combat* {
      // The start date stays at its default until setCombatStartDate is called.
      auto* combat = new StubCombat{kind, id, {}, p.Number()};
      ++current_->liveCombats_;
      return reinterpret_cast<Combat*>(combat);
    };
    hooks.setCombatStartDate = [](Combat* c, const CDate& d) { StubCombat::Of(c)->start = d; };
    hooks.combatId = [](const Combat* c) { return StubCombat::Of(c)->id; };
    hooks.deleteCombat = [](Combat* c) {
      --current_->liveCombats_;
      delete StubCombat::Of(c);
    };
    hooks.siegeProgress = [](const Combat*) { return 0; };
    hooks.checkCountryCombats = [](CCountry* c) {
      current_->Log("check combats " + std::to_string(StubCountry::Of(c)->id));
    };
    hooks.constructionId = [](const CConstruction* c) { return StubConstruction::Of(c)->id; };
    hooks.deleteConstruction = [](CConstruction* c) {
      // The id has to be read before the delete on the next line.
      current_->Log("construction deleted " + std::to_string(StubConstruction::Of(c)->id.number));
      delete StubConstruction::Of(c);
    };
    hooks.constructionHandleEvent = [](CConstruction* c, CKVEvent*) {
      ++StubConstruction::Of(c)->events;
    };
    hooks.ownerChanged = [](CProvince& p, CCountry* now, CCountry* before) {
      current_->Log("area graph " + std::to_string(p.Number()) + " " + Name(now) + " " +
                    Name(before));
    };
    hooks.provinceTaken = [](CCountry* before, CProvince& p) {
      current_->Log("notice 22 " + Name(before) + " " + std::to_string(p.Number()));
    };
    hooks.refreshMinimap = [] { current_->Log("minimap"); };
    // Type 4 for country 7 with detail "a", log "b" and value 2 is logged as "message 4 7 'a' 'b'
    // 2". Neither text may be null, since both are appended to a string.
    hooks.postGameMessageAt = [](int type, int country, const char* detail, const char* log,
                                 int value) {
      current_->Log("message " + std::to_string(type) + " " + std::to_string(country) + " '" +
                    detail + "' '" + log + "' " + std::to_string(value));
    };
    SetProvinceHooks(hooks);
  }

  void TearDown() override {
    // Runs while the hooks are still installed, so that combats and constructions released with
    // the records go through the stub deleters.
    DestroyProvinceRecords();
    SetCountryHooks({});
    SetProvinceHooks({});
    g_Scheduler.Clear();
    // Checked after the records are gone: a count above zero means a combat was leaked, and one
    // below zero that a combat was deleted twice.
    EXPECT_EQ(liveCombats_, 0);
    current_ = nullptr;
  }

  StubCountry* AddCountry(int id, std::array<std::uint8_t, 3> colour = {10, 20, 30}) {
    countries_[id] = std::make_unique<StubCountry>(id);
    countries_[id]->colour = colour;
    return countries_[id].get();
  }
  StubCountry* Country(int id) {
    // Ids outside the slots, such as -1, give null just as an empty slot does, and the byId hook
    // passes that on.
    return id >= 0 && id < kCountrySlotCount ? countries_[id].get() : nullptr;
  }
  static std::string Name(CCountry* c) {
    return c ? std::to_string(StubCountry::Of(c)->id) : "none";
  }
  void Log(const std::string& line) { log_.push_back(line); }
  // Empties the log as it returns it, so the next call yields only the lines added since.
  std::vector<std::string> TakeLog() { return std::exchange(log_, {}); }

  // Dereferences without a check, so the id must belong to an existing record.
  static CProvince& P(int id) { return *GetProvince(id); }

  // Indexed by country id. The fixture owns the stubs, and they outlive TearDown, so the records
  // are destroyed while their countries still exist.
  std::array<std::unique_ptr<StubCountry>, kCountrySlotCount> countries_;
  std::vector<std::string> log_;
  int liveCombats_ = 0;

  static inline ProvinceWorldTest* current_ = nullptr;
};

}  // namespace province_test
