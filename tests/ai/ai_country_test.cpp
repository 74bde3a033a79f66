/*
 * Checks that a country made with the computer control type becomes a CAICountry with its own King
 * only where isServer answers true, and that such a country's treasury follows income, expenses
 * and direct additions.
 */
#include "ai/ai_country.h"

#include "ai/agents/king.h"

#include <gtest/gtest.h>

#include "tests/world/country_test_support.h"
#include "world/country/country.h"
#include "world/country/ledger.h"

namespace {

using AICountryTest = country_test::CountryWorldTest;

TEST_F(AICountryTest, ComputerPlayersExistOnlyOnTheHost) {
  RegisterComputerPlayers();
  CCountry* onHost = Make(1, kControlComputer);
  auto* computer = dynamic_cast<CAICountry*>(onHost);
  // Fatal on null, because the checks below dereference the pointer.
  ASSERT_NE(computer, nullptr);
  EXPECT_TRUE(computer->IsComputerPlayer());
  // Its King is made with it, inactive until the game starts.
  ASSERT_TRUE(computer->HasKing());
  EXPECT_FALSE(computer->GetKing()->active);
  EXPECT_EQ(computer->GetKing()->owner, computer);
  EXPECT_FALSE(computer->GetKing()->Id().IsNull());
  // The number given to Make is both the slot in g_Countries and the number in the country's id.
  EXPECT_EQ(g_Countries[1], computer);
  EXPECT_EQ(computer->Id(), CObjectId(kIdKindCountry, 1));

  // Swapped between two Make calls with the same control type, so only the host answer can account
  // for the different class.
  receivers::Registered().isServer = [] { return false; };
  CCountry* onClient = Make(2, kControlComputer);
  EXPECT_EQ(dynamic_cast<CAICountry*>(onClient), nullptr);
  EXPECT_FALSE(onClient->IsComputerPlayer());
  // Other control types are never computer players, also on the host.
  receivers::Registered().isServer = [] { return true; };
  EXPECT_FALSE(Make(3, kControlRemotePlayer)->IsComputerPlayer());
  EXPECT_FALSE(Make(4, kControlLocalPlayer)->IsComputerPlayer());
}

TEST_F(AICountryTest, TreasuryChanges) {
  RegisterComputerPlayers();
  CCountry* computer = Make(5, kControlComputer);
  computer->AddIncome(Ledger::kIncomeGifts, 0.0f);
  EXPECT_EQ(computer->treasury, 0.0f);
  // The expense is passed as a positive amount and may take the treasury below zero: 0 - 300 =
  // -300, then +50 gives -250. Whole numbers this small are exact in a float, so EXPECT_EQ is
  // enough.
  computer->AddExpense(Ledger::kExpenseGifts, 300.0f);
  EXPECT_EQ(computer->treasury, -300.0f);
  computer->AddToTreasury(50.0f, true);
  EXPECT_EQ(computer->treasury, -250.0f);
}

}  // namespace
