/*
 * Runs small pieces of game text through the readers for revolt records, date blocks and
 * technology blocks, and checks a date-based waiting slot against a clock set by hand. Besides the
 * stored values, the reader tests look at the return code, the number of message boxes opened and,
 * in places, the token left next in the text. A return of 0 means the block was read to its
 * closing brace, and -1 means the text ended inside it. Boxes add up within a test, so the table
 * tests clear them before each case.
 */
#include "world/country/revolt_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/game_clock.h"
#include "tests/world/world_test_support.h"
#include "world/session/date_block.h"
#include "world/country/improvement_slot.h"
#include "world/country/technology.h"

namespace {

class RevoltRecordTest : public WorldFileTest {};

// Copies the list in its own order, so a comparison with a vector checks order as well as content.
std::vector<int> Items(CList<int>& list) {
  std::vector<int> items;
  list.ForEach([&](int& item) { items.push_back(item); });
  return items;
}

}  // namespace

TEST_F(RevoltRecordTest, RecordBlockReading) {
  CRevoltRecord record;
  auto context = OpenBlock(
      "BIR = {\n"
      "  date = { year = 1250 month = march day = 4 }\n"
      "  expirydate = { year = 1300 month = december day = 29 }\n"
      "  capital = 17\n"
      "  group = orthodox\n"
      "  minimum = { 1, 2 3 }\n"
      "  extra = { 40 }\n"
      "  minimum = { 9 }\n"
      "  unknown = 5\n"
      "  other = { a = { b = 1 } }\n"
      "}\n"
      "next = 1\n");
  EXPECT_EQ(record.Read(*context), 0);
  // The unknown number and the nested block under "other" must be skipped with their braces
  // balanced. If one brace were miscounted, the token here would not be "next".
  EXPECT_EQ(NextToken(*context), "next");
  EXPECT_EQ(BoxCount(), 0);
  // Months count from zero while days are kept as written, so march becomes 2 and december, below,
  // becomes 11.
  EXPECT_EQ(record.date, CDate(4, 2, 1250));
  EXPECT_EQ(record.expirydate, CDate(29, 11, 1300));
  EXPECT_EQ(record.capital, 17);
  EXPECT_EQ(record.group, CRevoltRecord::kGroupOrthodox);
  // A second "minimum" adds to the first instead of replacing it, and the comma in the first is
  // passed over, which gives 1, 2, 3 and then 9.
  EXPECT_EQ(Items(record.minimum), (std::vector<int>{1, 2, 3, 9}));
  EXPECT_EQ(Items(record.extra), (std::vector<int>{40}));
}

TEST_F(RevoltRecordTest, GroupWords) {
  // Case does not matter, but quotes do: the quoted latin is reported like an unknown word. A
  // reported word leaves the group at 0, the value the record starts with.
  struct {
    const char* word;
    int group;
    bool reported;
  } cases[] = {{"latin", 0, false},  {"orthodox", 1, false}, {"muslim", 2, false},
               {"EXOTIC", 3, false}, {"pagan", 0, true},     {"\"latin\"", 0, true},
               {"catholic", 0, true}};
  for (const auto& c : cases) {
    testing_support::ClearBoxes();
    CRevoltRecord record;
    auto context = OpenBlock(std::string("BIR = { group = ") + c.word + " capital = 3 }");
    EXPECT_EQ(record.Read(*context), 0);
    EXPECT_EQ(record.group, c.group) << c.word;
    EXPECT_EQ(BoxCount(), c.reported ? 1 : 0) << c.word;
    if (c.reported) {
      EXPECT_TRUE(BoxSays("(Illegal tech group)"));
    }
    // The capital comes after the group in the text, so this shows that a bad word does not stop
    // the rest of the block.
    EXPECT_EQ(record.capital, 3);
  }
  // A bad word leaves a group read before it.
  CRevoltRecord record;
  auto context = OpenBlock("BIR = { group = muslim group = none }", "again.txt");
  record.Read(*context);
  EXPECT_EQ(record.group, CRevoltRecord::kGroupMuslim);
}

TEST_F(RevoltRecordTest, RevoltFileSelectsRecordsByTag) {
  WriteFile("db/revolt.txt",
            "# revolt data\n"
            "BIR = { capital = 5 group = exotic }\n"
            "reb = { capital = 138 }\n"
            "XYZ = { capital = 99 }\n"
            "}\n"
            "HAA = 7\n"
            "country = { capital = 98 }\n"
            "NVG = { minimum = { 4 5 } capital = 64 }\n");
  RevoltRecords records;
  // Unknown tags, a stray closing brace and a tag without a block are all passed over without a
  // box or an error code.
  EXPECT_EQ(LoadRevoltRecords(CRevoltRecord::kFileName, records), 0);
  EXPECT_EQ(BoxCount(), 0);
  EXPECT_EQ(records[1].capital, 5);
  EXPECT_EQ(records[1].group, CRevoltRecord::kGroupExotic);
  EXPECT_EQ(records[65].capital, 138);
  EXPECT_EQ(records[64].capital, 64);
  EXPECT_EQ(Items(records[64].minimum), (std::vector<int>{4, 5}));
  // Id 2 is HAA, whose line holds a plain number instead of a block, so its record keeps its
  // defaults.
  for (int id : {0, 2, 3}) EXPECT_EQ(records[id].capital, 0) << id;

  // The end of the file inside a record ends the reading.
  WriteFile("db/short.txt", "BIR = { capital = 6 minimum = { 1 2");
  RevoltRecords cut;
  // What was read before the cut stays in the record, including the two items of the unfinished
  // list.
  EXPECT_EQ(LoadRevoltRecords("db\\short.txt", cut), -1);
  EXPECT_EQ(cut[1].capital, 6);
  EXPECT_EQ(Items(cut[1].minimum), (std::vector<int>{1, 2}));
}

TEST_F(RevoltRecordTest, DateBlocks) {
  struct Case {
    const char* text;
    int answer;
    CDate date;
    const char* message;
  } cases[] = {
      {"date = { year = 1280 month = july day = 12 }", 0, CDate(12, 6, 1280), nullptr},
      {"date = { day = 35 }", 0, CDate(29, 0, 900), nullptr},
      {"date = { day = -4 }", 0, CDate(0, 0, 900), nullptr},
      {"date = { day = 261 }", 0, CDate(5, 0, 900), nullptr},  // taken modulo 256
      {"date = { day = 200 }", 0, CDate(0, 0, 900), nullptr},  // -56 in a byte
      {"date = { year = x day = y }", 0, CDate(0, 0, 900), nullptr},
      {"date = { month = smarch day = 3 }", 0, CDate(3, 0, 900), "(Unknown month)"},
      {"date = { hour = 3 day = 3 }", -2, CDate(0, 0, 900), "(Date : Unexpected field)"},
      {"date = { year = 1 ", -1, CDate(0, 0, 1), nullptr},
  };
  for (const Case& c : cases) {
    testing_support::ClearBoxes();
    // The odd year 900 shows which fields the text left alone.
    CDate date(0, 0, 900);
    auto context = OpenBlock(c.text);
    // Days are held to 0 through 29, so 35 gives 29 and -4 gives 0. An unexpected field stops the
    // reading at once with -2, which is why the "day = 3" after "hour" is not stored. In the cut
    // block, year 1 is already stored when -1 comes back.
    EXPECT_EQ(ReadDateBlock(*context, date), c.answer) << c.text;
    EXPECT_EQ(date, c.date) << c.text;
    EXPECT_EQ(BoxCount(), c.message ? 1 : 0) << c.text;
    if (c.message) {
      EXPECT_TRUE(BoxSays(c.message)) << c.text;
    }
  }

  // Written dates read back, every month by its word.
  for (int month = 0; month < 12; ++month) {
    // Day, month and year all change each round, up to day 22, month 11, year 1111, and the day
    // stays within the accepted range.
    CDate written(month * 2, month, 1100 + month);
    std::string text = Print(kKeywordDate, MakeDateNode(written));
    CDate read;
    auto context = OpenBlock(text);
    EXPECT_EQ(ReadDateBlock(*context, read), 0) << text;
    EXPECT_EQ(read, written) << text;
  }
  // The last table case expects no box, so a count above 0 here would come from the round trips.
  EXPECT_EQ(BoxCount(), 0);
}

TEST_F(RevoltRecordTest, TechnologyBlockIsPassedOverWhole) {
  CTechnology technology;
  EXPECT_EQ(technology.HandleEvent(nullptr), 0);
  auto context = OpenBlock(
      "technology = { land = 3 naval = { level = { 1 2 } value = 4 } \"}\" trade = { } }\n"
      "major = yes\n");
  // The quoted brace inside the block is a string and must not close it.
  EXPECT_EQ(technology.Read(*context), 0);
  EXPECT_EQ(NextToken(*context), "major");
  EXPECT_EQ(BoxCount(), 0);

  auto cut = OpenBlock("technology = { land = { 3 }", "cut.txt");
  // The only closing brace ends "land", so the outer block is still open when the text runs out.
  EXPECT_EQ(technology.Read(*cut), -1);

  // What it writes reads back.
  std::string text = Print(kKeywordTechnology, technology.Write());
  auto again = OpenBlock(text + "after", "again.txt");
  EXPECT_EQ(technology.Read(*again), 0);
  EXPECT_EQ(NextToken(*again), "after");
}

TEST_F(RevoltRecordTest, ImprovementSlotsWaitAYear) {
  CGameClock clock(15);
  // The global is pointed at a clock on this test's stack, so the old pointer has to be put back
  // before the test returns. The EXPECT checks in between do not leave the function on failure.
  CGameClock* saved = g_GameClock;
  g_GameClock = &clock;
  clock.SetDate(CDate(10, 4, 1250));

  CImprovementSlot slot;
  EXPECT_TRUE(slot.IsReady());  // the zero date
  slot.StartYear();
  EXPECT_EQ(slot.date, CDate(10, 4, 1251));
  EXPECT_FALSE(slot.IsReady());
  // One day short of the year is still too early; the slot is ready on the day itself.
  clock.SetDate(CDate(9, 4, 1251));
  EXPECT_FALSE(slot.IsReady());
  clock.SetDate(CDate(10, 4, 1251));
  EXPECT_TRUE(slot.IsReady());
  slot.StartYear();
  // Clearing ends the wait that the line above has just begun.
  slot.Clear();
  EXPECT_TRUE(slot.IsReady());

  g_GameClock = saved;
}
