#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "core/list.h"
#include "tests/driver/driver_scenario.h"
#include "tests/simulate/simulate.h"
#include "world/country/country_requests.h"
#include "world/units/land_unit.h"
#include "world/country/ledger.h"
#include "world/country/relations.h"

namespace {

using driver_test::FindUnit;

constexpr int kBir = 1;
constexpr int kMen = 3;
constexpr int kVal = 4;
constexpr int kVbo = 7;  // its levy in 14: 480 spears, 30 swords, 15 crossbows
constexpr int kLevy = 16;

using Troops = std::array<float, kTroopTypeCount>;

Troops TroopsOf(const CUnit& unit) {
  Troops troops{};
  const std::span<const float> counts = unit.Counts();
  for (int t = 0; t < kTroopTypeCount; ++t) troops[t] = counts[t];
  return troops;
}

std::vector<CUnit*> ArmiesIn(int countryId, int province) {
  std::vector<CUnit*> armies;
  for (CUnit* unit : g_Countries[countryId]->units) {
    if (unit->IsLandUnit() && unit->location == province) armies.push_back(unit);
  }
  return armies;
}

float RelationValue(int from, int to) {
  const Relation* entry = g_Countries[from]->relations->Get(to);
  return entry ? entry->GetValue() : 0.0f;
}

// Requests posted on chosen days of a running game are decided by the host and applied:
// a war declared in two steps, a refused and then an accepted peace, an alliance, a gift,
// a split and a merge; the months are booked meanwhile.
TEST(RequestsDriver, RequestsOnChosenDays) {
  simulate::Options options = driver_test::QuietRun("scenarios\\nykoping", 4, 100);

  float relationBeforeWar = 0.0f;
  float giftRelation = 0.0f;
  float giftTreasury = 0.0f;
  CObjectId made;  // the army the split makes
  Troops levy{};
  int month = -1;
  float treasury = 0.0f;
  int monthsBooked = 0;
  std::vector<std::string> steps;  // what was checked, in order
  options.onDay = [&](int day) {
    CCountry& bir = *g_Countries[kBir];
    CCountry& val = *g_Countries[kVal];
    CCountry& men = *g_Countries[kMen];
    CCountry& vbo = *g_Countries[kVbo];
    // Every closed month moved the treasury by the month's income and expense.
    if (GetCurrentDate().month != month) {
      if (month >= 0) {
        EXPECT_GT(bir.ledger->incomeLastMonth[Ledger::kIncomeMonthlyTax], 0.0f) << day;
        EXPECT_NEAR(bir.treasury - treasury,
                    bir.ledger->incomeLastMonthSum - bir.ledger->expenseLastMonthSum, 0.01f)
            << day;
        ++monthsBooked;
      }
      month = GetCurrentDate().month;
      treasury = bir.treasury;
    }
    switch (day) {
      case 10:
        ASSERT_FALSE(bir.IsAtWarWith(kVal));
        relationBeforeWar = RelationValue(kBir, kVal);
        bir.RequestSetupWar(kVal);
        break;
      case 11: {
        // Both sides are at war, a hundred worse, and BIR waits a month for its next step.
        EXPECT_TRUE(bir.IsAtWarWith(kVal));
        EXPECT_TRUE(val.IsAtWarWith(kBir));
        EXPECT_FLOAT_EQ(RelationValue(kBir, kVal), std::max(relationBeforeWar - 100.0f, -200.0f));
        CDate next = GetCurrentDate();
        next.AddDays(-1);
        next.AddMonths(1);
        EXPECT_EQ(bir.diplomaticdates[kVal].DayCount(), next.DayCount());
        steps.push_back("war");
        // Peace accepted when none was offered: dropped.
        bir.RequestAcceptPeace(kVal);
        break;
      }
      case 12:
        EXPECT_TRUE(bir.IsAtWarWith(kVal));
        EXPECT_TRUE(val.IsAtWarWith(kBir));
        val.RequestOfferPeace(kBir);
        break;
      case 13:
        EXPECT_TRUE(bir.IsAtWarWith(kVal));  // an offer alone ends nothing
        bir.RequestAcceptPeace(kVal);
        break;
      case 14:
        EXPECT_FALSE(bir.IsAtWarWith(kVal));
        EXPECT_FALSE(val.IsAtWarWith(kBir));
        EXPECT_FALSE(bir.IsAtWarWithAnyone());
        steps.push_back("peace");
        break;
      case 30:
        ASSERT_FALSE(bir.IsAlliedWith(kMen));
        bir.RequestInviteAlliance(kMen);
        EXPECT_FALSE(bir.IsAlliedWith(kMen));  // an invitation alone binds nobody
        break;
      case 31:
        men.RequestJoinAlliance(kBir);
        break;
      case 32:
        EXPECT_TRUE(bir.IsAlliedWith(kMen));
        EXPECT_TRUE(men.IsAlliedWith(kBir));
        steps.push_back("alliance");
        break;
      case 35:
        giftRelation = RelationValue(kBir, kMen);
        giftTreasury = bir.treasury;
        bir.RequestRelationChange(kRelationGift, kMen);
        break;
      case 36:
        // The gift is paid through the ledger; the month's close below accounts for it.
        EXPECT_FLOAT_EQ(bir.treasury, giftTreasury - kGiftSilver);
        EXPECT_FLOAT_EQ(bir.ledger->expenseThisMonth[Ledger::kExpenseGifts], kGiftSilver);
        EXPECT_FLOAT_EQ(men.ledger->incomeThisMonth[Ledger::kIncomeGifts], kGiftSilver);
        EXPECT_FLOAT_EQ(RelationValue(kBir, kMen), giftRelation + kGiftRelationChange);
        steps.push_back("gift");
        break;
      case 40: {
        CUnit* unit = FindUnit(kVbo, kLevy);
        ASSERT_NE(unit, nullptr);
        levy = TroopsOf(*unit);
        ASSERT_EQ(ArmiesIn(kVbo, unit->location).size(), 1u);
        vbo.RequestSplitArmy(unit->Id());
        // The request waits for the scheduler.
        EXPECT_EQ(ArmiesIn(kVbo, unit->location).size(), 1u);
        break;
      }
      case 41: {
        CUnit* unit = FindUnit(kVbo, kLevy);
        ASSERT_NE(unit, nullptr);
        const std::vector<CUnit*> armies = ArmiesIn(kVbo, unit->location);
        ASSERT_EQ(armies.size(), 2u);
        CUnit* other = armies[0] == unit ? armies[1] : armies[0];
        made = other->Id();
        // Half of each count, rounded down, went to the new army: 15 into 7 and 8.
        const Troops kept = TroopsOf(*unit);
        const Troops split = TroopsOf(*other);
        for (int t = 0; t < kTroopTypeCount; ++t) {
          EXPECT_EQ(split[t], std::floor(levy[t] / 2.0f)) << t;
          EXPECT_EQ(kept[t] + split[t], levy[t]) << t;
        }
        EXPECT_EQ(split[kTroopCrossbow], 7.0f);
        EXPECT_EQ(kept[kTroopCrossbow], 8.0f);
        steps.push_back("split");
        CList<CObjectId> ids;
        ids.Append(unit->Id());
        ids.Append(made);
        vbo.RequestMerge(ids);
        break;
      }
      case 42: {
        CUnit* unit = FindUnit(kVbo, kLevy);
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(ArmiesIn(kVbo, unit->location).size(), 1u);
        EXPECT_EQ(TroopsOf(*unit), levy);
        EXPECT_EQ(FindUnit(kVbo, made.number), nullptr);
        steps.push_back("merge");
        break;
      }
      default:
        break;
    }
  };
  ASSERT_EQ(simulate::Run(options, nullptr), simulate::kOk);
  EXPECT_EQ(steps,
            (std::vector<std::string>{"war", "peace", "alliance", "gift", "split", "merge"}));
  EXPECT_GE(monthsBooked, 3);
}

}  // namespace
