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

inline int OwnerOf(int provinceId) {
  const CCountry* owner = g_Provinces ? g_Provinces[provinceId].owner : nullptr;
  return owner ? owner->GetCountryId() : 0;
}

}  // namespace driver_test
