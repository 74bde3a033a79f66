// The game clock: a 15 ms timer counts raw periods and, while counting, game ticks; once
// per frame Step turns the counted ticks into whole days at the current game speed. Only
// the host hands out days, as _CKVEVT_TIMER_DATE_ events to every machine.
#pragma once
#include <atomic>
#include <cstdint>

#include "core/date.h"
#include "platform/timer.h"

class CKVEvent;

// Ticks per day by game speed 0 to 7.
inline constexpr int g_TicksPerDayBySpeed[8] = {512, 266, 133, 67, 34, 17, 11, 6};

class CGameClock {
 public:
  // At most this many days pass per step; the rest are dropped.
  static constexpr int kMaxDaysPerStep = 10;
  static constexpr int kInitialTicksPerDay = 66;

  explicit CGameClock(int periodMs);
  CGameClock(const CGameClock&) = delete;
  CGameClock& operator=(const CGameClock&) = delete;
  ~CGameClock();

  // Starts the timer and sets game ticks, raw periods and last processed to 1.
  bool StartTimer();
  // False when no timer was running. No callback runs once it returns.
  bool StopTimer();
  bool HasTimer() const { return timer_.IsRunning(); }
  // For tests in the timer's manual mode.
  platform::PeriodicTimer& Timer() { return timer_; }

  // Offered every system event while a game runs; answers 0.
  int HandleEvent(CKVEvent*) { return 0; }

  // Sets the counting flag when a game runs, the session does not hold the start and the
  // player's pause element reports no pause; otherwise leaves it as it is.
  void StartCounting();
  // Clears the counting flag: game ticks stop, raw periods go on.
  void StopCounting() { counting_.store(false); }
  bool IsCounting() const { return counting_.load(); }

  // The local player's pause byte, copied here so the timer thread reads only the clock.
  // The player's country sets it on the main thread and clears it before it goes away.
  void SetClockHold(bool hold) { hold_.store(hold); }
  bool ClockHold() const { return hold_.load(); }

  // Game ticks become the date's TicksUntil; the clock's date becomes the date.
  void SetDate(const CDate& date);
  const CDate& GetDate() const { return date_; }
  // Teardown: counting off, game ticks, last counted and the day fraction 0.
  void ResetGameTicks();

  // Once per frame: animation tick, and on the host the days that the counted ticks make.
  void Step();
  // Moves the date by n days and announces month and year changes.
  void AdvanceDays(int n);

  int RawPeriods() const { return rawPeriods_.load(); }
  int GameTicks() const { return gameTicks_.load(); }
  int TicksPerDay() const { return ticksPerDay_; }
  // The raw count at the previous step.
  int LastProcessed() const { return lastProcessed_; }
  int PeriodMs() const { return periodMs_; }
  // Days accumulated and not yet handed out, below 1 after each step.
  double DayFraction() const;

  // One timer period (the timer thread).
  void OnTimerPeriod();

 private:
  // The day fraction is kept exactly, in units of 1/kDayUnits day: every entry of the ticks
  // per day table divides it, so no speed loses time to rounding.
  static constexpr std::int64_t kDayUnits = 2559524352;  // lcm of the table

  std::atomic<int> rawPeriods_{0};
  std::atomic<int> gameTicks_{0};
  std::atomic<bool> counting_{false};
  std::atomic<bool> hold_{false};

  int periodMs_;
  int ticksPerDay_ = kInitialTicksPerDay;
  int lastCounted_ = 0;
  int lastProcessed_ = 0;
  std::int64_t dayUnits_ = 0;
  CDate date_;

  // Last, so it is stopped before the counters go.
  platform::PeriodicTimer timer_;
};

extern CGameClock* g_GameClock;

// The game's current date; the zero date while no clock exists.
inline CDate Today() { return g_GameClock ? g_GameClock->GetDate() : CDate{}; }

// Makes the clock (zero date) and starts its timer; false when the timer cannot run (the
// clock is made all the same).
bool StartGameClock(int periodMs);
// Stops the timer and deletes the clock.
void StopGameClock();
// The timer callback; the context is the clock.
void GameClockTimerProc(void* context);
