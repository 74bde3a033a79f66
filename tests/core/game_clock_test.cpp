/*
 * Drives the game clock by hand and checks the days, ticks and announcements that come out. The
 * fixture puts the periodic timer in manual mode, so a test adds periods, calls Step and then
 * takes the date events from g_Scheduler. Server, hold and pause states reach the clock through
 * hooks that read the fixture's flags. Two counters matter: raw periods advance regardless, game
 * ticks only while the clock counts and is not held. The last test uses the real timer thread
 * instead.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/draw_list.h"
#include "core/event_payloads.h"
#include "core/event_types.h"
#include "core/game_clock.h"
#include "core/game_settings.h"
#include "core/scheduler.h"
#include "event_test_support.h"
#include "platform/timer.h"
#include "tests/support/test_support.h"

namespace {

using event_test::Log;
using event_test::TestEvent;

class GameClock : public testing::Test {
 protected:
  void SetUp() override {
    receivers::ResetHooks();
    g_Scheduler.Clear();
    auto& hooks = receivers::Registered();
    hooks.isGameRunning = [this] { return running_; };
    hooks.isServer = [this] { return server_; };
    hooks.holdFlag = [this] { return hold_; };
    hooks.playerPaused = [this] { return paused_; };
    hooks.frontEndHandleEvent = [this](CKVEvent* e) {
      log_.Add("system", e);
      return 0;
    };
    g_GameSettings = new CGameSettings;
    // Manual mode comes before the start of the clock, so no timer thread adds periods behind a
    // test's back.
    platform::PeriodicTimer::SetManualMode(true);
    ASSERT_TRUE(StartGameClock(15));
    g_GameClock->ResetGameTicks();  // no stray tick from the start
  }
  void TearDown() override {
    StopGameClock();
    platform::PeriodicTimer::SetManualMode(false);
    delete g_GameSettings;
    g_GameSettings = nullptr;
    g_Scheduler.Clear();
    receivers::ResetHooks();
  }

  void SetSpeed(int speed) { g_GameSettings->record.gameSpeed = speed; }
  void Periods(int n) { g_GameClock->Timer().StepManual(n); }
  // Counting on, n counted periods, one step; answers the days posted (0 when none).
  int StepAfter(int periods) {
    Periods(periods);
    g_GameClock->Step();
    return TakeDatePost();
  }
  int TakeDatePost() {
    int days = 0;
    // A popped event belongs to the caller and is deleted here. Date events add their number of
    // days; others are dropped.
    while (CKVEvent* e = g_Scheduler.PopDue()) {
      if (e->GetType() == _CKVEVT_TIMER_DATE_) {
        EXPECT_EQ(e->GetReceiver(), g_TimerDateReceiverId);
        EXPECT_TRUE(e->SendFlag());
        EXPECT_TRUE(e->HandleLocallyFlag());
        days += ReadField(*e, CKVEvent_AI_TICK::kValue);
      }
      delete e;
    }
    return days;
  }
  // StartCounting refuses unless the game runs, hence the order. The extra Step and the emptied
  // queue let later counts begin at nothing.
  void Count() {
    running_ = true;
    g_GameClock->StartCounting();
    ASSERT_TRUE(g_GameClock->IsCounting());
    g_GameClock->Step();  // settle the ticks counted so far
    TakeDatePost();
  }

  bool running_ = false, server_ = true, hold_ = false, paused_ = false;
  Log log_;
};

TEST_F(GameClock, StartsWithTheZeroDateAndCountersAtOne) {
  ASSERT_TRUE(StartGameClock(15));  // a fresh clock
  EXPECT_TRUE(g_GameClock->HasTimer());
  EXPECT_EQ(g_GameClock->GetDate(), CDate());
  EXPECT_EQ(g_GameClock->RawPeriods(), 1);
  EXPECT_EQ(g_GameClock->GameTicks(), 1);
  EXPECT_EQ(g_GameClock->LastProcessed(), 1);
  EXPECT_EQ(g_GameClock->TicksPerDay(), 66);
  EXPECT_FALSE(g_GameClock->IsCounting());
}

TEST_F(GameClock, TicksPerDayBySpeed) {
  Count();
  const int table[8] = {512, 266, 133, 67, 34, 17, 11, 6};
  for (int speed = 0; speed < 8; ++speed) {
    SetSpeed(speed);
    // One period short of three days gives two, and the next period completes the third: at speed
    // 7 that is 17 periods, then 1. The fraction ends at zero, so the next speed starts without a
    // remainder.
    EXPECT_EQ(StepAfter(table[speed] * 3 - 1), 2) << speed;
    EXPECT_EQ(StepAfter(1), 1) << speed;  // the third day completes exactly
    EXPECT_EQ(g_GameClock->DayFraction(), 0.0) << speed;
    EXPECT_EQ(g_GameClock->TicksPerDay(), table[speed]);
  }
  SetSpeed(12);  // clamped to 7
  EXPECT_EQ(StepAfter(6), 1);
  SetSpeed(-3);  // clamped to 0
  EXPECT_EQ(StepAfter(511), 0);
  EXPECT_EQ(StepAfter(1), 1);
}

TEST_F(GameClock, FractionsCarryAcrossStepsAndSpeedChanges) {
  Count();
  SetSpeed(3);  // 67 per day
  EXPECT_EQ(StepAfter(134), 2);
  EXPECT_EQ(g_GameClock->DayFraction(), 0.0);
  // 100 periods are one day with 33 over; 34 more make the 67 of the second day.
  EXPECT_EQ(StepAfter(100), 1);
  EXPECT_EQ(StepAfter(34), 1);
  EXPECT_EQ(g_GameClock->DayFraction(), 0.0);

  // One period per step for a long run: no day is lost to rounding at any speed.
  for (int speed = 0; speed < 8; ++speed) {
    SetSpeed(speed);
    int days = 0;
    const int ticks = g_TicksPerDayBySpeed[speed] * 25;
    for (int i = 0; i < ticks; ++i) days += StepAfter(1);
    EXPECT_EQ(days, 25) << speed;
  }

  // The remainder is kept as a part of a day and not as periods: 256 of 512 and 3 of 6 are both
  // one half.
  SetSpeed(0);
  EXPECT_EQ(StepAfter(256), 0);  // half a day at speed 0 ...
  SetSpeed(7);
  EXPECT_EQ(StepAfter(3), 1);  // ... and half a day at speed 7
}

TEST_F(GameClock, AtMostTenDaysPerStep) {
  Count();
  SetSpeed(7);
  // 133 periods at 6 a day are 22 days and 1 period. The cap drops whole days but keeps the
  // remainder, so 5 more periods complete the next day.
  EXPECT_EQ(StepAfter(133), 10);  // 22 days counted, 12 dropped
  EXPECT_LT(g_GameClock->DayFraction(), 1.0);
  EXPECT_EQ(StepAfter(4), 0);  // a sixth of a day was left
  EXPECT_EQ(StepAfter(1), 1);
}

TEST_F(GameClock, DueEventHoldsTheDate) {
  receivers::Registered().startDate = [] { return CDate(3, 4, 1400); };
  Count();
  SetSpeed(7);
  g_GameClock->SetDate(CDate(3, 4, 1400));
  g_GameClock->Step();
  PostLocalEventAt(new TestEvent(500, g_NullId), CDate(3, 4, 1400));  // due today
  // Twelve periods would be two days at speed 7, but the event due today holds the date until it
  // is gone. The count of one is that event itself.
  Periods(12);
  g_GameClock->Step();
  EXPECT_EQ(g_Scheduler.Count(), 1u);
  EXPECT_EQ(g_Scheduler.TotalCount(), 1u);  // no date event posted
  g_Scheduler.Clear();
  EXPECT_EQ(StepAfter(0), 0);  // the held ticks are not added later
  EXPECT_EQ(StepAfter(6), 1);

  // An event later than today does not hold the date.
  PostLocalEventAt(new TestEvent(500, g_NullId), CDate(4, 4, 1400));
  Periods(6);
  g_GameClock->Step();
  EXPECT_EQ(g_Scheduler.TotalCount(), 2u);
}

// Raw periods advance with counting off, by ten here. Game ticks need counting on and no hold, so
// of the 18 periods after Count() just the 4 in the middle are added.
TEST_F(GameClock, NoTicksWhileHeldOrNotCounting) {
  const int raw = g_GameClock->RawPeriods();
  const int ticks = g_GameClock->GameTicks();
  EXPECT_EQ(ticks, 0);
  Periods(10);  // counting off
  EXPECT_EQ(g_GameClock->GameTicks(), ticks);
  EXPECT_EQ(g_GameClock->RawPeriods(), raw + 10);

  Count();
  g_GameClock->SetClockHold(true);  // the player's pause byte
  Periods(10);
  EXPECT_EQ(g_GameClock->GameTicks(), ticks);
  g_GameClock->SetClockHold(false);
  Periods(4);
  EXPECT_EQ(g_GameClock->GameTicks(), ticks + 4);
  g_GameClock->StopCounting();
  Periods(4);
  EXPECT_EQ(g_GameClock->GameTicks(), ticks + 4);
}

TEST_F(GameClock, StartCountingNeedsARunningUnheldUnpausedGame) {
  struct Case {
    bool running, hold, paused, counts;
  } cases[] = {{false, false, false, false},
               {true, true, false, false},
               {true, false, true, false},
               {true, false, false, true}};
  for (const auto& c : cases) {
    // Stopped first, because a case that must refuse would otherwise inherit the counting state of
    // the one before.
    g_GameClock->StopCounting();
    running_ = c.running;
    hold_ = c.hold;
    paused_ = c.paused;
    g_GameClock->StartCounting();
    EXPECT_EQ(g_GameClock->IsCounting(), c.counts);
  }
}

TEST_F(GameClock, ClientNeverPostsTheDate) {
  Count();
  server_ = false;
  SetSpeed(7);
  EXPECT_EQ(StepAfter(60), 0);
  EXPECT_TRUE(g_Scheduler.IsIdle());
}

TEST_F(GameClock, StepHandsTheElapsedPeriodsToTheAnimations) {
  struct Animated : CElement {
    int HandleEvent(CKVEvent* e) override {
      if (e->GetType() == _CKVEVT_TICK_ANIMATIONS_) {
        periods.push_back(ReadField(*e, CKVEvent_TICK_ANIMATIONS::kPeriods));
      }
      return 0;
    }
    std::vector<int> periods;
  } animated;
  g_DrawList = new CDrawList;
  g_DrawList->Add(&animated, 500, 0);
  // Counting was not started here, so the animations follow the raw periods and move even while
  // the date stands still. The middle step finds nothing elapsed, hence two entries for three
  // steps.
  Periods(4);
  g_GameClock->Step();
  g_GameClock->Step();  // nothing elapsed: no tick
  Periods(1);
  g_GameClock->Step();
  EXPECT_EQ(animated.periods, (std::vector<int>{4, 1}));
  EXPECT_EQ(g_GameClock->LastProcessed(), g_GameClock->RawPeriods());
  delete g_DrawList;
  g_DrawList = nullptr;
}

// The months here have 30 days, so day 25 plus 10 is day 5 of the next month. Type 21 is sent when
// the month changes, and 22 follows when the year changes too. Both carry the date after the
// advance, in the same field.
TEST_F(GameClock, AdvanceDaysAnnouncesMonthsAndYears) {
  g_GameClock->SetDate(CDate(25, 3, 1400));
  g_GameClock->AdvanceDays(10);
  EXPECT_EQ(g_GameClock->GetDate(), CDate(5, 4, 1400));
  EXPECT_EQ(log_.seen, (std::vector<std::string>{"system:21"}));

  log_.seen.clear();
  g_GameClock->SetDate(CDate(25, 11, 1400));
  std::vector<CDate> dates;
  receivers::Registered().frontEndHandleEvent = [&](CKVEvent* e) {
    log_.Add("system", e);
    dates.push_back(ReadField(*e, CKVEvent_TIMER_MONTH::kNewDate));
    return 0;
  };
  g_GameClock->AdvanceDays(10);
  EXPECT_EQ(log_.seen, (std::vector<std::string>{"system:21", "system:22"}));
  EXPECT_EQ(dates, (std::vector<CDate>{CDate(5, 0, 1401), CDate(5, 0, 1401)}));

  log_.seen.clear();
  g_GameClock->AdvanceDays(3);
  EXPECT_TRUE(log_.seen.empty());
}

TEST_F(GameClock, SetDateAndTeardown) {
  receivers::Registered().startDate = [] { return CDate(0, 0, 1400); };
  g_GameClock->SetDate(CDate(0, 1, 1400));
  EXPECT_EQ(g_GameClock->GetDate(), CDate(0, 1, 1400));
  // SetDate works out the game ticks from the distance to the start date, here one month of 30
  // days.
  EXPECT_EQ(g_GameClock->GameTicks(), 30 * g_GameClock->TicksPerDay());
  Count();
  g_GameClock->ResetGameTicks();
  EXPECT_FALSE(g_GameClock->IsCounting());
  EXPECT_EQ(g_GameClock->GameTicks(), 0);
}

TEST_F(GameClock, TeardownClearsTheDayFraction) {
  Count();
  SetSpeed(3);
  EXPECT_EQ(StepAfter(100), 1);  // and half a day left over
  EXPECT_GT(g_GameClock->DayFraction(), 0.0);
  g_GameClock->ResetGameTicks();
  // The next game starts at the beginning of its first day.
  EXPECT_EQ(g_GameClock->DayFraction(), 0.0);
  Count();
  // The leftover was 33 of 67 periods. Had it survived, 34 periods would complete a day; now the
  // full 67 are needed.
  EXPECT_EQ(StepAfter(66), 0);
  EXPECT_EQ(StepAfter(1), 1);
}

TEST_F(GameClock, StopWithoutATimerReportsIt) {
  testing_support::ClearBoxes();
  // With the timer already stopped, StopGameClock finds none and reports it in a box, but still
  // clears the global pointer.
  g_GameClock->StopTimer();
  StopGameClock();
  EXPECT_EQ(g_GameClock, nullptr);
  EXPECT_TRUE(testing_support::AnyBoxContains("Timer didn't shut down properly"));
  StopGameClock();  // no clock: nothing
  testing_support::ClearBoxes();
  ASSERT_TRUE(StartGameClock(15));
}

// The real timer thread: the counters move and stopping leaves no callback behind.
TEST(GameClockThread, CountsOnTheTimerThread) {
  platform::PeriodicTimer::SetManualMode(false);
  ASSERT_TRUE(StartGameClock(1));
  g_GameClock->SetClockHold(true);
  const int start = g_GameClock->RawPeriods();
  // Raw periods run on under the hold. The wait is limited to 2000 short sleeps, so a dead timer
  // fails the test instead of hanging it, and a slow machine still gets time.
  for (int i = 0; i < 2000 && g_GameClock->RawPeriods() < start + 5; ++i) platform::SleepMs(1);
  EXPECT_GE(g_GameClock->RawPeriods(), start + 5);
  g_GameClock->SetClockHold(false);
  g_GameClock->StopCounting();
  StopGameClock();
  EXPECT_EQ(g_GameClock, nullptr);
}

}  // namespace
