// A country's book of income and expense by category: the running month, the last closed
// month, last year (read from data files only) and the totals since the game began.
#pragma once

class CBlockNode;
class CParseContext;

class Ledger {
 public:
  static constexpr int kIncomeCategoryCount = 11;
  static constexpr int kExpenseCategoryCount = 15;

  // Categories in use.
  static constexpr int kIncomeMonthlyTax = 0;
  static constexpr int kIncomeGifts = 6;  // also levies, scripted events, the console
  static constexpr int kIncomeYearly = 8;
  static constexpr int kExpenseArmies = 2;
  static constexpr int kExpenseFleets = 3;
  static constexpr int kExpenseImprovements = 11;
  static constexpr int kExpenseGifts = 14;  // also estate boosts, the console

  static constexpr bool IsIncomeCategory(int c) { return c >= 0 && c < kIncomeCategoryCount; }
  static constexpr bool IsExpenseCategory(int c) { return c >= 0 && c < kExpenseCategoryCount; }

  Ledger() = default;
  virtual ~Ledger() = default;

  // Books into the running month and the total. A category out of range books nothing,
  // logs a line and answers false (categories arrive in events from other machines).
  bool BookIncome(int category, float amount);
  bool BookExpense(int category, float amount);

  // The running month becomes the last month (with its sums) and starts again at 0.
  void CloseMonth();

  // Reads the content of the ledger block after its "{". 0 after its "}", -2 after
  // "Ledger : Unexpected field" (the rest of the block is the caller's), -1 at the end of
  // the file.
  int Read(CParseContext& context);
  // Reads the content of a table after its "{" into table[0..count-1], like the basevp
  // block, with the reports "Too many values for ledger-table" and
  // "ledger-table: Unexpected field". Answers 0.
  static int ReadTable(CParseContext& context, float* table, int count);
  // A block that Read takes back: the totals, the running month, last year and the two
  // sums of the last month.
  CBlockNode* Write() const;

  float incomeLastMonth[kIncomeCategoryCount] = {};
  float expenseLastMonth[kExpenseCategoryCount] = {};
  float incomeThisMonth[kIncomeCategoryCount] = {};
  float expenseThisMonth[kExpenseCategoryCount] = {};
  float incomeLastYear[kIncomeCategoryCount] = {};
  float expenseLastYear[kExpenseCategoryCount] = {};
  float incomeTotal[kIncomeCategoryCount] = {};
  float expenseTotal[kExpenseCategoryCount] = {};
  float incomeLastYearSum = 0.0f;
  float expenseLastYearSum = 0.0f;
  float incomeLastMonthSum = 0.0f;
  float expenseLastMonthSum = 0.0f;
};
