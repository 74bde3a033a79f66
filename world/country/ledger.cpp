/*
 * Keeps income and expenses by category: a booking goes to the running month and to the total, and
 * CloseMonth moves the month's figures to last month. Read and Write carry the ledger through a
 * block of keys, with a number list for each table and a single number for each last-month sum.
 * The last-year tables are only loaded, summed and saved here.
 */
#include "world/country/ledger.h"

#include "core/data_node.h"
#include "core/error.h"
#include "core/keywords.h"
#include "core/parse_context.h"
#include "world/session/block_reading.h"

namespace {

// The values carry no names: position i is category i, so changing the category order would shift
// the figures of ledgers already written. Zeros are written too, which keeps the positions.
CBlockNode* TableNode(const float* values, int count) {
  auto* block = new CBlockNode();
  for (int i = 0; i < count; ++i) block->Add(new CFloatNode(values[i]));
  return block;
}

float Sum(const float* values, int count) {
  float sum = 0.0f;
  for (int i = 0; i < count; ++i) sum += values[i];
  return sum;
}

}  // namespace

// The category is an array index, so it is checked before either table is touched, and a refused
// amount changes nothing. Otherwise both move together: 5 booked on 20 this month and 100 in total
// gives 25 and 105.
bool Ledger::BookIncome(int category, float amount) {
  if (!IsIncomeCategory(category)) {
    LogLine("Ledger: income category %d out of range, %f not booked", category,
            static_cast<double>(amount));
    return false;
  }
  incomeThisMonth[category] += amount;
  incomeTotal[category] += amount;
  return true;
}

bool Ledger::BookExpense(int category, float amount) {
  if (!IsExpenseCategory(category)) {
    LogLine("Ledger: expense category %d out of range, %f not booked", category,
            static_cast<double>(amount));
    return false;
  }
  expenseThisMonth[category] += amount;
  expenseTotal[category] += amount;
  return true;
}

// Each value is copied before it is cleared, and the sums are rebuilt from the copies. A second
// call with nothing booked in between leaves last month at 0.
void Ledger::CloseMonth() {
  incomeLastMonthSum = 0.0f;
  expenseLastMonthSum = 0.0f;
  for (int c = 0; c < kExpenseCategoryCount; ++c) {
    expenseLastMonth[c] = expenseThisMonth[c];
    expenseLastMonthSum += expenseLastMonth[c];
    expenseThisMonth[c] = 0.0f;
  }
  for (int c = 0; c < kIncomeCategoryCount; ++c) {
    incomeLastMonth[c] = incomeThisMonth[c];
    incomeLastMonthSum += incomeLastMonth[c];
    incomeThisMonth[c] = 0.0f;
  }
}

// Answers 0 whatever the reading met, so the caller learns nothing from the result.
int Ledger::ReadTable(CParseContext& context, float* table, int count) {
  ReadNumberTable(context, table, count, "Too many values for ledger-table",
                  "ledger-table: Unexpected field");
  return 0;
}

// Answers 0 at the closing brace, -1 at the end of the file and -2 at an unknown key. A key that
// does not occur leaves the old values in place.
int Ledger::Read(CParseContext& context) {
  for (;;) {
    if (context.ReadStatement() == 1) {
      float* table = nullptr;
      int count = 0;
      float* sum = nullptr;
      switch (context.key.kind) {
        case kKeywordIncome:
          table = incomeTotal, count = kIncomeCategoryCount;
          break;
        case kKeywordExpense:
          table = expenseTotal, count = kExpenseCategoryCount;
          break;
        case kKeywordThismonthincome:
          table = incomeThisMonth, count = kIncomeCategoryCount;
          break;
        case kKeywordThismonthexpense:
          table = expenseThisMonth, count = kExpenseCategoryCount;
          break;
        case kKeywordLastyearincome:
          table = incomeLastYear, count = kIncomeCategoryCount;
          break;
        case kKeywordLastyearexpense:
          table = expenseLastYear, count = kExpenseCategoryCount;
          break;
        case kKeywordLastmonthincome:
          sum = &incomeLastMonthSum;
          break;
        case kKeywordLastmonthexpense:
          sum = &expenseLastMonthSum;
          break;
        default:
          context.ReportError("Ledger : Unexpected field");
          return -2;
      }
      // Each known key sets either table or sum, so sum is not null in the last branch. A table
      // without its opening brace is reported and reading goes on; a sum that is not a number is
      // passed over.
      if (table != nullptr) {
        if (context.value.Is(kTokenLeftCurly)) {
          ReadTable(context, table, count);
        } else {
          context.ReportError("ledger-table: Unexpected field");
        }
      } else if (context.value.Is(kTokenNumber)) {
        *sum = static_cast<float>(context.value.FloatValue());
      }
      continue;
    }
    CTokenizer& tokenizer = *context.Tokenizer();
    const CToken& next = tokenizer.Peek();
    if (next.Is(kTokenRightCurly)) {
      // Peek left the brace in place; it is taken here so that the enclosing reader goes on after
      // it.
      tokenizer.Next();
      // The last-year sums have no key of their own, so they are worked out from the tables.
      incomeLastYearSum = Sum(incomeLastYear, kIncomeCategoryCount);
      expenseLastYearSum = Sum(expenseLastYear, kExpenseCategoryCount);
      return 0;
    }
    if (next.Is(kTokenEndOfFile)) return -1;
  }
}

CBlockNode* Ledger::Write() const {
  auto* block = new CBlockNode();
  block->Add(new CPairNode(kKeywordIncome, TableNode(incomeTotal, kIncomeCategoryCount)));
  block->Add(new CPairNode(kKeywordExpense, TableNode(expenseTotal, kExpenseCategoryCount)));
  block->Add(
      new CPairNode(kKeywordThismonthincome, TableNode(incomeThisMonth, kIncomeCategoryCount)));
  block->Add(
      new CPairNode(kKeywordThismonthexpense, TableNode(expenseThisMonth, kExpenseCategoryCount)));
  block->Add(
      new CPairNode(kKeywordLastyearincome, TableNode(incomeLastYear, kIncomeCategoryCount)));
  block->Add(
      new CPairNode(kKeywordLastyearexpense, TableNode(expenseLastYear, kExpenseCategoryCount)));
  // For last month only the two sums are saved, not the values by category.
  block->Add(new CPairNode(kKeywordLastmonthincome, new CFloatNode(incomeLastMonthSum)));
  block->Add(new CPairNode(kKeywordLastmonthexpense, new CFloatNode(expenseLastMonthSum)));
  return block;
}
