/*
 * Checks how a country's income and expense are booked, closed month by month, and written to and
 * read back from text, and does the same for the seven base victory point values. Bookings gather
 * in the tables for this month, and closing moves them to last month and leaves the totals grown.
 * The text tests print a block or open one by hand, read it into a fresh object, then ask for the
 * next token to see exactly where the reader stopped. Since most faults in the text leave the
 * answer at 0, the count and wording of the message boxes are checked as well.
 */
#include "world/country/ledger.h"

#include <gtest/gtest.h>

#include <string>

#include "core/game_settings.h"
#include "tests/world/world_test_support.h"
#include "world/country/victory_points.h"

namespace {

class LedgerTest : public WorldFileTest {};

float Sum(const float* values, int n) {
  float sum = 0;
  for (int i = 0; i < n; ++i) sum += values[i];
  return sum;
}

// Keeps a running sum of the points passed on to the owner, so a test can tell a change to the
// value table from a change to the account.
class Account : public IVictoryPointAccount {
 public:
  float AddVictoryPoints(float x) override { return vp += x; }
  float vp = 0;
};

}  // namespace

TEST_F(LedgerTest, MonthsCloseIntoLastMonthAndTotalsGrow) {
  Ledger ledger;
  // Month 1: tax 40, armies 12.
  ledger.BookIncome(Ledger::kIncomeMonthlyTax, 40);
  ledger.BookExpense(Ledger::kExpenseArmies, 12);
  ledger.CloseMonth();
  // The plain indexes pin each category to its slot: monthly tax 0, armies 2, and further on
  // fleets 3, gifts 6 and improvements 11. The saved tables are bare lists of numbers, so
  // renumbering a category would give old figures a new meaning.
  EXPECT_EQ(ledger.incomeLastMonth[0], 40);
  EXPECT_EQ(ledger.expenseLastMonth[2], 12);
  EXPECT_EQ(ledger.incomeThisMonth[0], 0);
  EXPECT_EQ(ledger.expenseThisMonth[2], 0);
  EXPECT_EQ(ledger.incomeTotal[0], 40);
  EXPECT_EQ(ledger.expenseTotal[2], 12);
  EXPECT_EQ(ledger.incomeLastMonthSum, 40);
  EXPECT_EQ(ledger.expenseLastMonthSum, 12);

  // Month 2: two taxes, a gift, a fleet and an improvement; the first month's figures go.
  ledger.BookIncome(Ledger::kIncomeMonthlyTax, 30);
  ledger.BookIncome(Ledger::kIncomeMonthlyTax, 5);
  ledger.BookIncome(Ledger::kIncomeGifts, 100);
  ledger.BookExpense(Ledger::kExpenseFleets, 25);
  ledger.BookExpense(Ledger::kExpenseImprovements, 8);
  EXPECT_EQ(ledger.incomeLastMonth[0], 40);  // not before the month closes
  ledger.CloseMonth();
  // Bookings in one category add up within the month, 30 + 5 = 35, and closing replaces last
  // month's 40 rather than adding to it. The total does add: 40 + 35 = 75.
  EXPECT_EQ(ledger.incomeLastMonth[0], 35);
  EXPECT_EQ(ledger.incomeLastMonth[6], 100);
  EXPECT_EQ(ledger.expenseLastMonth[2], 0);
  EXPECT_EQ(ledger.expenseLastMonth[3], 25);
  EXPECT_EQ(ledger.expenseLastMonth[11], 8);
  EXPECT_EQ(ledger.incomeLastMonthSum, 135);
  EXPECT_EQ(ledger.expenseLastMonthSum, 33);
  EXPECT_EQ(ledger.incomeTotal[0], 75);
  EXPECT_EQ(ledger.expenseTotal[2], 12);

  // Month 3 books nothing: last month becomes empty, the totals stay.
  ledger.CloseMonth();
  EXPECT_EQ(Sum(ledger.incomeLastMonth, Ledger::kIncomeCategoryCount), 0);
  EXPECT_EQ(Sum(ledger.expenseLastMonth, Ledger::kExpenseCategoryCount), 0);
  EXPECT_EQ(ledger.incomeLastMonthSum, 0);
  EXPECT_EQ(ledger.expenseLastMonthSum, 0);
  // Income over the three months is 75 of tax and 100 of gifts; expense is 12 + 25 + 8 = 45.
  EXPECT_EQ(Sum(ledger.incomeTotal, Ledger::kIncomeCategoryCount), 175);
  EXPECT_EQ(Sum(ledger.expenseTotal, Ledger::kExpenseCategoryCount), 45);
  // Last year is never touched by closing.
  EXPECT_EQ(ledger.incomeLastYearSum, 0);
}

TEST_F(LedgerTest, CategoriesOutOfRangeBookNothing) {
  Ledger ledger;
  // 10 and 14 are the last valid indexes of the eleven income and fifteen expense categories, so
  // 11 and 15 below are the first to be refused.
  EXPECT_TRUE(ledger.BookIncome(10, 1));
  EXPECT_TRUE(ledger.BookExpense(14, 1));
  // The last entry is the smallest int, written as a subtraction because 2147483648 does not fit
  // in an int.
  for (int bad : {-1, 11, 1000, -2147483647 - 1}) {
    EXPECT_FALSE(ledger.BookIncome(bad, 5)) << bad;
  }
  for (int bad : {-1, 15, 1000}) EXPECT_FALSE(ledger.BookExpense(bad, 5)) << bad;
  ledger.CloseMonth();
  // Only the two valid bookings of 1 are counted. A refused booking of 5 shows in the return value
  // alone and raises no message box.
  EXPECT_EQ(ledger.incomeLastMonthSum, 1);
  EXPECT_EQ(ledger.expenseLastMonthSum, 1);
  EXPECT_EQ(BoxCount(), 0);
}

TEST_F(LedgerTest, BlockRoundTripsThroughTheValueTree) {
  Ledger ledger;
  // Each table gets its own formula, so swapped tables would show up. The fractions are halves and
  // quarters, which floats hold exactly, and the comparisons after the trip through text can
  // therefore be exact.
  for (int c = 0; c < Ledger::kIncomeCategoryCount; ++c) {
    ledger.incomeTotal[c] = 100.5f + c;
    ledger.incomeThisMonth[c] = 1.25f * c;
    ledger.incomeLastYear[c] = 2.0f * c;
  }
  for (int c = 0; c < Ledger::kExpenseCategoryCount; ++c) {
    ledger.expenseTotal[c] = -3.5f - c;
    ledger.expenseThisMonth[c] = 0.5f * c;
    ledger.expenseLastYear[c] = 3.0f * c;
  }
  ledger.incomeLastMonthSum = 77.75f;
  ledger.expenseLastMonthSum = 12.5f;
  // Last month's table is left out of the block, while its sum is stored as a field of its own.
  // That is why the sum 77.75 comes back although the table reads as zeros.
  ledger.incomeLastMonth[3] = 9;  // not stored

  std::string text = Print(kKeywordLedger, ledger.Write());
  Ledger read;
  auto context = OpenBlock(text + " after = 1");
  EXPECT_EQ(read.Read(*context), 0);
  EXPECT_EQ(NextToken(*context), "after");
  EXPECT_EQ(BoxCount(), 0) << text;
  for (int c = 0; c < Ledger::kIncomeCategoryCount; ++c) {
    EXPECT_EQ(read.incomeTotal[c], ledger.incomeTotal[c]) << c;
    EXPECT_EQ(read.incomeThisMonth[c], ledger.incomeThisMonth[c]) << c;
    EXPECT_EQ(read.incomeLastYear[c], ledger.incomeLastYear[c]) << c;
    EXPECT_EQ(read.incomeLastMonth[c], 0) << c;
  }
  for (int c = 0; c < Ledger::kExpenseCategoryCount; ++c) {
    EXPECT_EQ(read.expenseTotal[c], ledger.expenseTotal[c]) << c;
    EXPECT_EQ(read.expenseThisMonth[c], ledger.expenseThisMonth[c]) << c;
    EXPECT_EQ(read.expenseLastYear[c], ledger.expenseLastYear[c]) << c;
  }
  EXPECT_EQ(read.incomeLastMonthSum, 77.75f);
  EXPECT_EQ(read.expenseLastMonthSum, 12.5f);
  // Last year's sums follow the tables read.
  EXPECT_EQ(read.incomeLastYearSum, 110);
  EXPECT_EQ(read.expenseLastYearSum, 315);
}

TEST_F(LedgerTest, TablesTakeUpToTheirCountWithCommas) {
  Ledger read;
  auto context = OpenBlock(
      "ledger = { expense = { 1, 2 3,4 5 6 7 8 9 10 11 12 13 14 15 } income = { 7 8, } "
      "lastmonthincome = 4.5 lastmonthexpense = \"x\" } next");
  EXPECT_EQ(read.Read(*context), 0);
  EXPECT_EQ(BoxCount(), 0);
  // Commas and blanks separate values equally well, even mixed or trailing. A short table, like
  // the income here, fills the first slots and leaves the rest at zero.
  for (int c = 0; c < 15; ++c) EXPECT_EQ(read.expenseTotal[c], c + 1.0f);
  EXPECT_EQ(read.incomeTotal[0], 7);
  EXPECT_EQ(read.incomeTotal[1], 8);
  EXPECT_EQ(read.incomeTotal[2], 0);
  EXPECT_EQ(read.incomeLastMonthSum, 4.5f);
  EXPECT_EQ(read.expenseLastMonthSum, 0);  // a value that is no number is passed over
  EXPECT_EQ(NextToken(*context), "next");
}

// Among these cases only the unknown key answers -2 and only the text that breaks off answers -1;
// the other reported faults still answer 0. Values read before a fault are kept, which income0
// checks.
TEST_F(LedgerTest, ErrorsOnBadBlocks) {
  struct Case {
    const char* text;
    int answer;
    const char* message;  // null: no report
    const char* next;     // the token the reader stops before
    float income0;
  } cases[] = {
      // A twelfth income value: reported, the first eleven kept; the table's "}" then ends
      // the ledger and the rest is the caller's.
      {"ledger = { income = { 1 2 3 4 5 6 7 8 9 10 11 12 } expense = { 1 } } after", 0,
       "Too many values for ledger-table", "expense", 1},
      // The reader stops before "x"; "x 3" is then a statement without "=", and the
      // table's "}" ends the ledger.
      {"ledger = { income = { 1 x 3 } } after", 0, "ledger-table: Unexpected field", "}", 1},
      {"ledger = { income = 5 } after", 0, "ledger-table: Unexpected field", "after", 0},
      {"ledger = { income = { 2 } vp = 3 lastmonthincome = 1 } after", -2,
       "Ledger : Unexpected field", "lastmonthincome", 2},
      {"ledger = { income = { 2 3", -1, "ledger-table: Unexpected field", "<eof>", 2},
      {"ledger = { lastmonthincome 4 income = { 6 } } after", 0, nullptr, "after", 6},
  };
  for (const Case& c : cases) {
    // Clearing for every case makes the count of one mean this case's report and not an earlier
    // one's.
    testing_support::ClearBoxes();
    Ledger read;
    auto context = OpenBlock(c.text);
    EXPECT_EQ(read.Read(*context), c.answer) << c.text;
    if (c.message) {
      EXPECT_EQ(BoxCount(), 1) << c.text;
      EXPECT_TRUE(BoxSays(std::string("(") + c.message + ")")) << c.text;
      EXPECT_TRUE(BoxSays("Line = 1 file = block.txt")) << c.text;
    } else {
      EXPECT_EQ(BoxCount(), 0) << c.text;
    }
    // Has to come after Read, since it takes the next token from the same context and so shows
    // what the reader left for its caller.
    EXPECT_EQ(NextToken(*context), c.next) << c.text;
    EXPECT_EQ(read.incomeTotal[0], c.income0) << c.text;
  }
  // Eleven values exactly are no error.
  testing_support::ClearBoxes();
  // A full table must look for its closing brace before complaining about too many values.
  Ledger read;
  auto context = OpenBlock("ledger = { income = { 1 2 3 4 5 6 7 8 9 10 11 } }");
  EXPECT_EQ(read.Read(*context), 0);
  EXPECT_EQ(read.incomeTotal[10], 11);
  EXPECT_EQ(BoxCount(), 0);
}

TEST_F(LedgerTest, BaseVictoryPointsReadAndWrite) {
  CBaseVictoryPoints vp;
  for (int i = 0; i < CBaseVictoryPoints::kValueCount; ++i) vp.values[i] = i * 1.5f - 2;
  std::string text = Print(kKeywordBasevp, vp.Write());
  // The seven values are a bare list in index order, so position alone gives each its meaning. The
  // trailing blank lets the next word be appended directly below.
  EXPECT_EQ(text, "basevp  = { -2 -0.5 1 2.5 4 5.5 7 } ");
  CBaseVictoryPoints read;
  auto context = OpenBlock(text + "after");
  EXPECT_EQ(read.Read(*context), 0);
  for (int i = 0; i < CBaseVictoryPoints::kValueCount; ++i) EXPECT_EQ(read.values[i], vp.values[i]);
  EXPECT_EQ(NextToken(*context), "after");
  EXPECT_EQ(BoxCount(), 0);
}

// Read answers 0 even when the text breaks off, unlike the ledger, so only the message box tells
// of a fault. Fewer than seven values are no fault at all.
TEST_F(LedgerTest, BaseVictoryPointsErrors) {
  struct Case {
    const char* text;
    const char* message;
    const char* next;
    int valuesRead;
  } cases[] = {
      {"basevp = { 1 2 3 4 5 6 7 8 } after", "Too many values for basevp", "}", 7},
      {"basevp = { 1, 2, yes 4 } after", "basevp: Unexpected field", "yes", 2},
      {"basevp = { 1 2 3 } after", nullptr, "after", 3},
      {"basevp = { 1 2", "basevp: Unexpected field", "<eof>", 2},
  };
  for (const Case& c : cases) {
    testing_support::ClearBoxes();
    CBaseVictoryPoints read;
    // Filling with -1 shows which slots the reader left alone: after "1 2 3" the first three hold
    // 1, 2 and 3 and the other four still hold -1.
    for (float& v : read.values) v = -1;
    auto context = OpenBlock(c.text);
    EXPECT_EQ(read.Read(*context), 0) << c.text;
    EXPECT_EQ(BoxCount(), c.message ? 1 : 0) << c.text;
    if (c.message) {
      EXPECT_TRUE(BoxSays(std::string("(") + c.message + ")")) << c.text;
    }
    EXPECT_EQ(NextToken(*context), c.next) << c.text;
    for (int i = 0; i < CBaseVictoryPoints::kValueCount; ++i) {
      EXPECT_EQ(read.values[i], i < c.valuesRead ? i + 1.0f : -1.0f) << c.text << " " << i;
    }
  }
}

TEST_F(LedgerTest, BaseVictoryPointsFollowTheOption) {
  CGameSettings settings;
  // The global is pointed at a local record, so the old pointer is kept and put back at the end.
  CGameSettings* saved = g_GameSettings;
  g_GameSettings = &settings;
  Account account;
  CBaseVictoryPoints vp;
  vp.SetOwner(&account);

  // With the option on, Add changes both the slot and the owner's account by -3. With it off, the
  // later -4 reaches neither.
  settings.record.baseVpOption = 1;
  vp.Add(CBaseVictoryPoints::kSiegeLosses, -3);
  EXPECT_EQ(vp.values[2], -3);
  EXPECT_EQ(account.vp, -3);

  settings.record.baseVpOption = 0;
  vp.Add(CBaseVictoryPoints::kSiegeLosses, -4);
  EXPECT_EQ(vp.values[2], -3);
  EXPECT_EQ(account.vp, -3);

  // Without a settings record the option is on; bad indexes change nothing.
  g_GameSettings = nullptr;
  vp.Add(0, 2);
  vp.Add(7, 100);
  vp.Add(-1, 100);
  // Only the first of the three calls counts, bringing the account from -3 to -1. Index 7 is one
  // past the last slot, and a stray 100 would show in the account.
  EXPECT_EQ(vp.values[0], 2);
  EXPECT_EQ(account.vp, -1);
  g_GameSettings = saved;
}
