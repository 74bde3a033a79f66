/*
 * Turns periods counted by a timer callback into animation ticks and game days. The callback only
 * bumps atomic counters; Step compares them with the values it saw last, dispatches an animation
 * event and, on the server, adds the new ticks to a day fraction and posts the whole days as one
 * event. AdvanceDays is what moves the date, so Step itself leaves it unchanged.
 */
#include "core/game_clock.h"

#include <algorithm>

#include "core/error.h"
#include "core/event.h"
#include "core/event_payloads.h"
#include "core/event_types.h"
#include "core/game_settings.h"
#include "core/receivers.h"
#include "core/scheduler.h"

CGameClock* g_GameClock = nullptr;

namespace {

CKVEvent* MakeTickAnimationsEvent(int periods) {
  auto* event = new CKVEvent_TICK_ANIMATIONS(_CKVEVT_TICK_ANIMATIONS_, g_SystemId);
  event->Set(CKVEvent_TICK_ANIMATIONS::kPeriods, periods);
  return event;
}

CKVEvent* MakeTimerDateEvent(int days) {
  auto* event = new CKVEvent_AI_TICK(_CKVEVT_TIMER_DATE_, g_TimerDateReceiverId);
  event->Set(CKVEvent_AI_TICK::kValue, days);
  return event;
}

CKVEvent* MakeTimerMonthEvent(int type, const CDate& date) {
  auto* event = new CKVEvent_TIMER_MONTH(type, g_SystemId);
  event->Set(CKVEvent_TIMER_MONTH::kNewDate, date);
  return event;
}

}  // namespace

CGameClock::CGameClock(int periodMs) : periodMs_(periodMs) {}

CGameClock::~CGameClock() { timer_.Stop(); }

bool CGameClock::StartTimer() {
  gameTicks_.store(1);
  rawPeriods_.store(1);
  lastProcessed_ = 1;
  if (periodMs_ <= 0) return false;
  return timer_.Start(static_cast<unsigned>(periodMs_), &GameClockTimerProc, this);
}

bool CGameClock::StopTimer() { return timer_.Stop(); }

void CGameClock::OnTimerPeriod() {
  rawPeriods_.fetch_add(1);
  if (counting_.load() && !hold_.load()) gameTicks_.fetch_add(1);
}

void GameClockTimerProc(void* context) { static_cast<CGameClock*>(context)->OnTimerPeriod(); }

void CGameClock::StartCounting() {
  if (receivers::IsGameRunning() && !receivers::HoldFlag() && !receivers::PlayerPaused()) {
    counting_.store(true);
  }
}

void CGameClock::SetDate(const CDate& date) {
  gameTicks_.store(date.TicksUntil());
  date_ = date;
}

void CGameClock::ResetGameTicks() {
  counting_.store(false);
  gameTicks_.store(0);
  lastCounted_ = 0;
  // A new game starts at the beginning of its first day.
  dayUnits_ = 0;
}

double CGameClock::DayFraction() const {
  return static_cast<double>(dayUnits_) / static_cast<double>(kDayUnits);
}

void CGameClock::Step() {
  const int counted = gameTicks_.load();
  // The clamp keeps the index inside the eight-entry table; without settings, speed 1 gives 266
  // ticks per day.
  const int speed = g_GameSettings ? std::clamp(g_GameSettings->record.gameSpeed, 0, 7) : 1;
  ticksPerDay_ = g_TicksPerDayBySpeed[speed];

  const int raw = rawPeriods_.load();
  const int elapsed = raw - lastProcessed_;
  lastProcessed_ = raw;
  // Leaves before lastCounted_ is updated, so ticks counted meanwhile are picked up by the next
  // step.
  if (elapsed <= 0) return;

  DispatchAndDeleteEvent(MakeTickAnimationsEvent(elapsed));

  if (!receivers::IsServer()) return;

  // While a due dated event waits undispatched the date holds, and the ticks are lost.
  const CKVEvent* top = g_Scheduler.Top();
  if (!top || top->GetDate().IsAfter(date_)) {
    // The division is exact. At speed 7, 20 ticks of 6 per day add 3 days and a third; the third
    // stays in dayUnits_ for later steps.
    dayUnits_ += std::int64_t{counted - lastCounted_} * (kDayUnits / ticksPerDay_);
  }
  lastCounted_ = counted;

  const std::int64_t days = dayUnits_ / kDayUnits;
  if (days <= 0) return;
  // Takes off the full number of days before the cap applies: 12 days due are posted as 10 and the
  // other 2 do not return.
  dayUnits_ -= days * kDayUnits;
  PostNetworkEvent(
      MakeTimerDateEvent(static_cast<int>(std::min<std::int64_t>(days, kMaxDaysPerStep))));
}

void CGameClock::AdvanceDays(int n) {
  const int month = date_.month;
  const int year = date_.year;
  date_.AddDays(n);
  // Compared with the month saved before the move, so a jump over several months sends one event.
  // At a new year the month event goes out before the year event.
  if (date_.month != month)
    DispatchAndDeleteEvent(MakeTimerMonthEvent(_CKVEVT_TIMER_MONTH_, date_));
  if (date_.year != year) DispatchAndDeleteEvent(MakeTimerMonthEvent(_CKVEVT_TIMER_YEAR_, date_));
}

bool StartGameClock(int periodMs) {
  delete g_GameClock;
  g_GameClock = new CGameClock(periodMs);
  return g_GameClock->StartTimer();
}

void StopGameClock() {
  if (!g_GameClock) return;
  if (!g_GameClock->StopTimer()) CriticalError("%s", "Timer didn't shut down properly\r\n");
  delete g_GameClock;
  g_GameClock = nullptr;
}
