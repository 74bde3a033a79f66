// The computer players' diplomats in a whole game: with every country led by a computer
// player, a great power is at war within the first weeks, whatever the seed.
#include <gtest/gtest.h>

#include <string>

#include "tests/driver/driver_scenario.h"
#include "tests/simulate/simulate.h"
#include "world/country/country.h"
#include "world/country/relations.h"

namespace {

// The first war of a great power (ids 1 to 6) with an existing country, as "a-b"; empty
// while there is none.
std::string FirstGreatPowerWar() {
  for (int id = 1; id <= 6; ++id) {
    const CCountry* power = GetCountry(id);
    if (!power || !power->major || !power->relations) continue;
    for (int other = 1; other < kCountrySlotCount; ++other) {
      if (GetCountry(other) && power->relations->IsAtWar(other)) {
        return std::to_string(id) + "-" + std::to_string(other);
      }
    }
  }
  return {};
}

TEST(AIDiplomatDriver, AGreatPowerIsAtWarByDay35) {
  for (const unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    simulate::Options options = driver_test::QuietRun("scenarios\\nykoping", seed, 35);
    options.allAi = true;
    int firstDay = -1;
    std::string war;
    options.onDay = [&](int day) {
      if (firstDay >= 0) return;
      war = FirstGreatPowerWar();
      if (!war.empty()) firstDay = day;
    };
    ASSERT_EQ(simulate::Run(options, nullptr), simulate::kOk);
    EXPECT_GE(firstDay, 0) << "no great power at war after 35 days";
    if (firstDay >= 0) RecordProperty("war_seed" + std::to_string(seed), war + " on day " + std::to_string(firstDay));
  }
}

}  // namespace
