// Game dates on a simplified calendar: 30-day months, 12-month years.
#pragma once
#include <compare>
#include <cstdint>

// Calendar constants: days per month, months per year, and the real month lengths,
// used only to show a day of month.
struct CalendarConstants {
  int daysPerMonth;
  int monthsPerYear;
  int realMonthLength[12];
};
inline constexpr CalendarConstants g_CalendarConstants = {
    30, 12, {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};

// A date (or a date-shaped duration): day 0..29, month 0..11 (0 is January), year.
class CDate {
 public:
  std::int8_t day = 0;
  std::int8_t month = 0;
  std::int16_t year = 0;

  constexpr CDate() = default;
  constexpr CDate(int day, int month, int year)
      : day(static_cast<std::int8_t>(day)),
        month(static_cast<std::int8_t>(month)),
        year(static_cast<std::int16_t>(year)) {}

  // The date of a day count: year = t / 360, month = (t mod 360) / 30, day = the rest,
  // truncating toward zero.
  static CDate FromDayCount(std::int64_t t);
  // (year x 12 + month) x 30 + day.
  constexpr std::int32_t DayCount() const { return (year * 12 + month) * 30 + day; }
  constexpr bool IsZero() const { return day == 0 && month == 0 && year == 0; }

  void Assign(const CDate& other) { *this = other; }
  // n may be negative.
  void AddDays(std::int64_t n);
  void AddMonths(std::int64_t n);
  // Adds a duration given as years, months and days.
  void Add(const CDate& duration);
  CDate Sum(const CDate& duration) const;
  // This date minus the other as a duration (all fields negative when other is later).
  CDate Difference(const CDate& other) const;

  constexpr bool IsAfter(const CDate& other) const;
  constexpr bool IsNotBefore(const CDate& other) const;

  // The day of month for display: day x (real length of the month) / 30.
  int CalendarDay() const;
  // (this - the running game's start date) in days, times the clock's ticks per day.
  int TicksUntil() const;

  // Year, then month, then day, each as a signed number.
  constexpr std::strong_ordering operator<=>(const CDate& other) const {
    if (auto c = year <=> other.year; c != 0) return c;
    if (auto c = month <=> other.month; c != 0) return c;
    return day <=> other.day;
  }
  constexpr bool operator==(const CDate& other) const = default;
};

constexpr bool CDate::IsAfter(const CDate& other) const { return *this > other; }
constexpr bool CDate::IsNotBefore(const CDate& other) const { return *this >= other; }

inline constexpr CDate g_ZeroDate{};
