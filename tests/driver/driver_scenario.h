// Helpers of the driver tests: scenario files made at test time from the generated ones,
// and look-ups of units and combats by id.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "core/object_id.h"
#include "platform/paths.h"
#include "tests/simulate/simulate.h"
#include "world/combat/combat.h"
#include "world/country/country.h"
#include "world/session/globals.h"
#include "world/map/province.h"
#include "world/units/unit.h"

namespace driver_test {

// A run of the scenario without digest output that keeps the test's box recorder, so the
// test sees every report.
inline simulate::Options QuietRun(const std::string& scenario, std::uint32_t seed, int days) {
  simulate::Options options;
  options.scenario = scenario;
  options.seed = seed;
  options.days = days;
  options.quiet = true;
  options.ownBoxRecorder = false;
  return options;
}

// The whole text of a data file; empty when it cannot be read.
inline std::string ReadDataText(std::string_view path) {
  std::string text;
  std::FILE* file = platform::OpenDataFile(path, "rb");
  if (!file) return text;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
  std::fclose(file);
  return text;
}

inline bool WriteDataText(std::string_view path, const std::string& text) {
  std::FILE* file = platform::OpenDataFile(path, "wb");
  if (!file) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  return std::fclose(file) == 0 && written;
}

// Replaces the one occurrence of from; false, and nothing changed, when from does not occur
// exactly once.
inline bool ReplaceOnce(std::string& text, std::string_view from, std::string_view to) {
  const std::size_t at = text.find(from);
  if (at == std::string::npos || text.find(from, at + 1) != std::string::npos) return false;
  text.replace(at, from.size(), to);
  return true;
}

// The unit of a country with the object number, or null.
inline CUnit* FindUnit(int countryId, int number) {
  const CCountry* country = g_Countries[countryId];
  if (!country) return nullptr;
  for (CUnit* unit : country->units) {
    if (unit->Id().type >= kIdKindFirstSeries && unit->Id().number == number) return unit;
  }
  return nullptr;
}

// The first combat of the province for which the test answers true, or null.
template <typename Test>
Combat* FindCombatIn(int provinceId, Test test) {
  const CList<Combat*>* combats = g_Provinces ? g_Provinces[provinceId].Combats() : nullptr;
  if (!combats) return nullptr;
  for (Combat* combat : *combats) {
    if (test(*combat)) return combat;
  }
  return nullptr;
}

// The generated scenario with two wars: VAL against KAR on land, BIR against MEN at sea.
// VAL's host marches on KAR's fortress 81 where KAR's levy stands; a weak band stops in
// KAR's 82 (a fortress) and a stronger one marches through 82 on to 81. BIR's and MEN's
// fleets are sent to the sea 119.
inline std::string MakeWarScenario(std::string& error) {
  std::string text = ReadDataText("scenarios\\nykoping.kvg");
  if (text.empty()) {
    error = "no generated scenario";
    return {};
  }
  const struct {
    const char* from;
    const char* to;
  } edits[] = {
      // Room in the id series for the added armies.
      {"id = { type = 4712 id = 74 }", "id = { type = 4712 id = 200 }"},
      // VAL and KAR at war.
      {"    }\n    ownedprovinces = { 78 79 80 72 }",
       "        relation = { tag = KAR value = -150.000000 war = yes }\n"
       "    }\n    ownedprovinces = { 78 79 80 72 }"},
      {"    ownedprovinces = { 81 82 }",
       "    diplomacy = {\n        relation = { tag = VAL value = -150.000000 war = yes }\n"
       "    }\n    ownedprovinces = { 81 82 }"},
      // BIR and MEN at war.
      {"relation = { tag = MEN value = 90.000000 }",
       "relation = { tag = MEN value = -90.000000 war = yes }"},
      {"relation = { tag = BIR value = 90.000000 }",
       "relation = { tag = BIR value = -90.000000 war = yes }"},
      // KAR's fortresses: 81 lowered from 3 to 2, 82 raised from 0 to 1.
      {"id = 81 church = 1 castle = 5 market = 1 farm = 1 city = 2 barrack = 2 fortress = 3",
       "id = 81 church = 1 castle = 5 market = 1 farm = 1 city = 2 barrack = 2 fortress = 2"},
      {"id = 82 church = 1 castle = 1 market = 1 farm = 1 city = 1 barrack = 0 fortress = 0",
       "id = 82 church = 1 castle = 1 market = 1 farm = 1 city = 1 barrack = 0 fortress = 1"},
      // VAL's host marches on 81.
      {"        location = 79\n        development = no\n",
       "        location = 79\n        development = no\n        movetime = 2\n"
       "        movement = { 81 }\n"},
      // KAR's levy stronger, so that the battle lasts until the vanguard comes.
      {"        location = 81\n        development = no\n        spear = 420.000000",
       "        location = 81\n        development = no\n        spear = 1200.000000"},
      // Two more VAL armies in 78: a weak band for 82 and a vanguard through 82 to 81.
      {"    navalunit = {\n        id = { type = 4712 id = 10 }",
       "    landunit = {\n        id = { type = 4712 id = 190 }\n        name = \"Border Band\"\n"
       "        location = 78\n        development = no\n        movetime = 4\n"
       "        movement = { 82 }\n        spear = 30.000000\n    }\n"
       "    landunit = {\n        id = { type = 4712 id = 191 }\n        name = \"Vanguard\"\n"
       "        location = 78\n        development = no\n        movetime = 1\n"
       "        movement = { 82 81 }\n        spear = 300.000000\n        sword = 40.000000\n"
       "    }\n"
       "    navalunit = {\n        id = { type = 4712 id = 10 }"},
      // The fleets.
      {"        location = 114\n        development = no\n",
       "        location = 114\n        development = no\n        movetime = 2\n"
       "        movement = { 116 119 }\n"},
      {"        location = 123\n        development = no\n",
       "        location = 123\n        development = no\n        movetime = 3\n"
       "        movement = { 119 }\n"},
  };
  for (const auto& edit : edits) {
    if (!ReplaceOnce(text, edit.from, edit.to)) {
      error = std::string("the generated scenario has no single \"") + edit.from + "\"";
      return {};
    }
  }
  return text;
}

inline int OwnerOf(int provinceId) {
  const CCountry* owner = g_Provinces ? g_Provinces[provinceId].owner : nullptr;
  return owner ? owner->GetCountryId() : 0;
}

}  // namespace driver_test
