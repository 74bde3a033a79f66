// The computer players' Generals in a whole game: with every country led by a computer
// player and one great power at war with a neighbour from the first day, the Generals run
// land attacks and conquests, provinces are captured (one by siege at least) and conquests
// that have their province finish.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "ai/agents/agent.h"
#include "ai/plans/land_plans.h"
#include "core/event.h"
#include "core/event_types.h"
#include "tests/driver/driver_scenario.h"
#include "tests/simulate/simulate.h"
#include "world/country/country.h"
#include "world/country/relations.h"
#include "world/map/province.h"

namespace {

int g_captures = 0;
int g_sieges = 0;

void CountCaptures(const CKVEvent& event) {
  if (event.GetType() == _CKVEVT_PROVCHANGECONTROL_) ++g_captures;
  if (event.GetType() == _CKVEVT_PROVSIEGEWON_) ++g_sieges;
}

// The first great power (ids 1 to 6) and a country that owns land beside it; false when the
// scenario has none.
bool PickWar(int& power, int& neighbour) {
  for (int id = 1; id <= 6; ++id) {
    const CCountry* major = GetCountry(id);
    if (!major || !major->major) continue;
    for (int other = 1; other < kCountrySlotCount; ++other) {
      if (other != id && GetCountry(other) && major->borders[other] && !major->IsAtWarWith(other)) {
        power = id;
        neighbour = other;
        return true;
      }
    }
  }
  return false;
}

struct SeedFigures {
  int attacks = 0;
  int conquests = 0;
  int captures = 0;
  int sieges = 0;
  // The longest a running conquest kept a province its country already held, in days.
  int longestHeld = 0;
};

TEST(AIWarDriver, GeneralsAttackConquerAndFinishTheirConquests) {
  int siegesInAll = 0;
  for (const unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    simulate::Options options = driver_test::QuietRun("scenarios\\nykoping", seed, 720);
    options.allAi = true;
    SeedFigures figures;
    std::map<const CAIPlan*, int> heldSince;
    std::map<const CAIPlan*, bool> seen;
    bool declared = false;
    g_captures = 0;
    g_sieges = 0;
    options.onDay = [&](int day) {
      if (day == 0) {
        int power = 0;
        int neighbour = 0;
        ASSERT_TRUE(PickWar(power, neighbour));
        GetCountry(power)->RequestSetupWar(neighbour);
        declared = GetCountry(power)->IsAtWarWith(neighbour);
        SetDispatchObserver(&CountCaptures);
      }
      std::map<const CAIPlan*, int> still;
      for (const CAIAgent* agent : LiveAgentsInOrder()) {
        auto* plan = const_cast<CAIAgent*>(agent)->AsPlan();
        if (!plan || !plan->active) continue;
        const int type = plan->GetPlanType();
        if (type != kPlanLandAttack && type != kPlanConquer) continue;
        if (!seen[plan]) {
          seen[plan] = true;
          ++(type == kPlanLandAttack ? figures.attacks : figures.conquests);
        }
        const CProvince* target = plan->GetTargetProvince();
        if (type == kPlanConquer && target && target->owner == plan->owner) {
          const auto it = heldSince.find(plan);
          still[plan] = it == heldSince.end() ? day : it->second;
          figures.longestHeld = std::max(figures.longestHeld, day - still[plan]);
        }
      }
      heldSince = std::move(still);
    };
    ASSERT_EQ(simulate::Run(options, nullptr), simulate::kOk);
    SetDispatchObserver(nullptr);
    figures.captures = g_captures;
    figures.sieges = g_sieges;
    siegesInAll += g_sieges;
    EXPECT_TRUE(declared);
    EXPECT_GT(figures.attacks, 0);
    EXPECT_GT(figures.conquests, 0);
    EXPECT_GT(figures.captures, 0);
    // A conquest wakes every 5 to 25 days: one that has its province finishes by then.
    EXPECT_LE(figures.longestHeld, 30);
    RecordProperty("seed" + std::to_string(seed),
                   std::to_string(figures.attacks) + " attacks, " + std::to_string(figures.conquests) +
                       " conquests, " + std::to_string(figures.captures) + " captures, " +
                       std::to_string(figures.sieges) + " sieges");
  }
  EXPECT_GT(siegesInAll, 0);
}

}  // namespace
