/*
 * Answers the UTC calendar time from the installed source when there is one, and otherwise from
 * the system clock split up by gmtime_r.
 */
#include "platform/system_time.h"

#include <chrono>
#include <ctime>

namespace platform {
namespace {
std::function<SystemTime()>& Source() {
  static std::function<SystemTime()> source;
  return source;
}
}  // namespace

SystemTime GetSystemTimeUtc() {
  if (Source()) return Source()();
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm tm{};
  gmtime_r(&seconds, &tm);
  SystemTime t;
  // tm_year counts from 1900 and tm_mon from 0: March 2024 arrives as 124 and 2.
  t.year = static_cast<std::uint16_t>(tm.tm_year + 1900);
  t.month = static_cast<std::uint16_t>(tm.tm_mon + 1);
  t.dayOfWeek = static_cast<std::uint16_t>(tm.tm_wday);
  t.day = static_cast<std::uint16_t>(tm.tm_mday);
  t.hour = static_cast<std::uint16_t>(tm.tm_hour);
  t.minute = static_cast<std::uint16_t>(tm.tm_min);
  t.second = static_cast<std::uint16_t>(tm.tm_sec);
  // Before 1970 the remainder is negative and would wrap in 16 unsigned bits.
  t.milliseconds = static_cast<std::uint16_t>(ms < 0 ? 0 : ms);
  return t;
}

void SetSystemTimeSource(std::function<SystemTime()> source) { Source() = std::move(source); }

}  // namespace platform
