// The wall-clock time in UTC, broken into the eight 16-bit words of a calendar time.
// Tests put a fixed time in place of the clock.
#pragma once
#include <cstdint>
#include <functional>

namespace platform {

struct SystemTime {
  std::uint16_t year = 0;
  std::uint16_t month = 0;      // 1 to 12
  std::uint16_t dayOfWeek = 0;  // 0 Sunday to 6 Saturday
  std::uint16_t day = 0;        // 1 to 31
  std::uint16_t hour = 0;
  std::uint16_t minute = 0;
  std::uint16_t second = 0;
  std::uint16_t milliseconds = 0;
};

// The current time in UTC (or what the installed source answers).
SystemTime GetSystemTimeUtc();
// Replaces the clock; an empty function restores it.
void SetSystemTimeSource(std::function<SystemTime()> source);

}  // namespace platform
