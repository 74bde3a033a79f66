/*
 * Date arithmetic flattens a date to a count of days in 360-day years, adds or subtracts in 64
 * bits, and splits the result again through FromDayCount. Every change therefore leaves day and
 * month back in range, and a negative count gives fields that are all zero or negative.
 * CalendarDay and TicksUntil only read the date.
 */
#include "core/date.h"

#include <limits>

#include "core/game_clock.h"
#include "core/receivers.h"

namespace {
constexpr std::int64_t kDaysPerYear = 360;
constexpr std::int64_t kDaysPerMonth = 30;
}  // namespace

CDate CDate::FromDayCount(std::int64_t t) {
  // C++ division truncates toward zero and the remainder takes the sign of t.
  const std::int64_t inYear = t % kDaysPerYear;
  // For t = -31 this gives day -1, month -1, year 0, which DayCount turns back into -31.
  return CDate(static_cast<int>(inYear % kDaysPerMonth), static_cast<int>(inYear / kDaysPerMonth),
               static_cast<int>(t / kDaysPerYear));
}

void CDate::AddDays(std::int64_t n) { *this = FromDayCount(std::int64_t{DayCount()} + n); }

void CDate::AddMonths(std::int64_t n) {
  *this = FromDayCount((std::int64_t{year} * 12 + month + n) * kDaysPerMonth + day);
}

void CDate::Add(const CDate& duration) {
  // Days are not carried here: day 20 plus 15 days makes 35, which FromDayCount turns into day 5
  // of the next month.
  const std::int64_t months =
      (std::int64_t{year} + duration.year) * 12 + month + std::int64_t{duration.month};
  *this = FromDayCount(months * kDaysPerMonth + day + duration.day);
}

CDate CDate::Sum(const CDate& duration) const {
  CDate result = *this;
  result.Add(duration);
  return result;
}

CDate CDate::Difference(const CDate& other) const {
  return FromDayCount(std::int64_t{DayCount()} - other.DayCount());
}

int CDate::CalendarDay() const {
  // A negative duration can hold a month below 0, which must not index the table; January's length
  // is used instead.
  const int m = month >= 0 && month < 12 ? month : 0;
  // Day 29 of February gives 29 * 28 / 30 = 27, so the result still counts from 0.
  return day * g_CalendarConstants.realMonthLength[m] / g_CalendarConstants.daysPerMonth;
}

int CDate::TicksUntil() const {
  if (!g_GameClock) return 0;
  const std::int64_t ticks = (std::int64_t{DayCount()} - receivers::GetStartDate().DayCount()) *
                             g_GameClock->TicksPerDay();
  // Clamped, because narrowing a far date could flip its sign.
  if (ticks > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (ticks < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(ticks);
}
