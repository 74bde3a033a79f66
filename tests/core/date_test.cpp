/*
 * Checks CDate arithmetic on a calendar of twelve 30-day months, in which day and month count from
 * zero. The same type doubles as a duration, so sums and differences come back as dates whose
 * parts may be small or negative. The last test works through two globals, the game clock and the
 * start-date hook, and puts both back for whatever runs next.
 */
#include <gtest/gtest.h>

#include "core/date.h"
#include "core/game_clock.h"
#include "core/receivers.h"

namespace {

std::int32_t Days(const CDate& d) { return d.DayCount(); }

TEST(CDate, AddDaysCrossesMonthsAndYears) {
  struct Case {
    CDate from;
    int days;
    CDate to;
  } cases[] = {
      {{29, 11, 1400}, 1, {0, 0, 1401}},   {{0, 0, 1401}, -1, {29, 11, 1400}},
      {{25, 3, 1400}, 10, {5, 4, 1400}},   {{25, 11, 1400}, 10, {5, 0, 1401}},
      {{10, 6, 1400}, 0, {10, 6, 1400}},   {{0, 0, 1400}, 360 * 3 + 45, {15, 1, 1403}},
      {{5, 5, 1400}, -400, {25, 3, 1399}},
  };
  for (const auto& c : cases) {
    CDate d = c.from;
    // A year is 360 days, so -400 from {5, 5, 1400} takes off one year and 40 days: day 155 of the
    // year becomes 115, which is {25, 3}.
    d.AddDays(c.days);
    EXPECT_EQ(d, c.to) << Days(c.from) << " + " << c.days;
  }
}

TEST(CDate, AddMonthsAddAndSum) {
  CDate d(5, 5, 1400);  // day 5 of June
  d.AddMonths(13);
  EXPECT_EQ(d, CDate(5, 6, 1401));
  // Month 6 of 1401 less 19 is month 16799 counted from year 0, or 1399 * 12 + 11.
  d.AddMonths(-19);
  EXPECT_EQ(d, CDate(5, 11, 1399));

  CDate a(20, 10, 1400);
  const CDate sum = a.Sum(CDate(15, 2, 1));  // 1 year, 2 months, 15 days
  EXPECT_EQ(sum, CDate(5, 1, 1402));
  EXPECT_EQ(a, CDate(20, 10, 1400));  // Sum leaves the date alone
  a.Add(CDate(15, 2, 1));
  EXPECT_EQ(a, sum);
}

TEST(CDate, DifferenceIsADateShapedDuration) {
  EXPECT_EQ(CDate(2, 2, 1401).Difference(CDate(0, 0, 1401)), CDate(2, 2, 0));
  EXPECT_EQ(CDate(0, 0, 1401).Difference(CDate(2, 2, 1401)), CDate(-2, -2, 0));
  // 361 days apart: one 360-day year and one day.
  EXPECT_EQ(CDate(0, 0, 1402).Difference(CDate(29, 11, 1400)), CDate(1, 0, 1));
}

TEST(CDate, OrderComparesYearMonthDay) {
  const CDate d(3, 4, 1400);
  EXPECT_FALSE(d.IsAfter(d));
  EXPECT_TRUE(d.IsNotBefore(d));
  EXPECT_TRUE(CDate(0, 5, 1400).IsAfter(CDate(29, 4, 1400)));
  EXPECT_TRUE(CDate(0, 0, 1401).IsAfter(CDate(29, 11, 1400)));
  EXPECT_FALSE(CDate(29, 11, 1400).IsNotBefore(CDate(0, 0, 1401)));
  EXPECT_LT(CDate(1, 0, 0), CDate(2, 0, 0));
}

TEST(CDate, CalendarDayUsesTheRealMonthLength) {
  // 29 * 28 / 30 is 27.07, cut down to 27.
  EXPECT_EQ(CDate(29, 1, 1400).CalendarDay(), 27);  // February
  EXPECT_EQ(CDate(29, 0, 1400).CalendarDay(), 29);  // 29 * 31 / 30
  EXPECT_EQ(CDate(15, 3, 1400).CalendarDay(), 15);
  EXPECT_EQ(CDate(0, 6, 1400).CalendarDay(), 0);
}

TEST(CDate, ZeroDateAndDayCount) {
  EXPECT_TRUE(CDate().IsZero());
  EXPECT_EQ(CDate(1, 0, 0).DayCount(), 1);
  EXPECT_EQ(CDate(0, 1, 1).DayCount(), 390);
  EXPECT_EQ(CDate::FromDayCount(390), CDate(0, 1, 1));
}

TEST(CDate, TicksUntilCountsFromTheStartDate) {
  receivers::ResetHooks();
  receivers::Registered().startDate = [] { return CDate(0, 0, 1400); };
  ASSERT_EQ(g_GameClock, nullptr);
  EXPECT_EQ(CDate(2, 0, 1400).TicksUntil(), 0);  // no clock
  g_GameClock = new CGameClock(15);
  EXPECT_EQ(CDate(2, 0, 1400).TicksUntil(), 2 * CGameClock::kInitialTicksPerDay);
  EXPECT_EQ(CDate(0, 0, 1400).TicksUntil(), 0);
  delete g_GameClock;
  g_GameClock = nullptr;
  receivers::ResetHooks();
}

}  // namespace
