/*
 * Pins down the order in which events leave a CEventHeap, then drives the global g_Scheduler
 * through posting, removing, deferring, sending and a frame budget. The heap tests keep ownership
 * of their events, since the heap only holds pointers. The scheduler tests hand queued events over
 * and mostly read the outcome from the receivers that handled them. An event with a zero date
 * waits in an immediate queue and a dated one until g_GameClock reaches its date, while deferred
 * input and outgoing copies have queues of their own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <vector>

#include "core/event_types.h"
#include "core/game_clock.h"
#include "core/net_event.h"
#include "core/scheduler.h"
#include "event_test_support.h"
#include "platform/timer.h"

namespace {

using event_test::Log;
using event_test::RecordingObject;
using event_test::TestEvent;

// The caller owns the result. The null receiver does no harm here because the heap tests never
// dispatch.
TestEvent* Dated(int tag, const CDate& date) {
  auto* e = new TestEvent(500, g_NullId, 24, tag);
  e->SetDate(date);
  return e;
}

// The cast is unchecked, so this may only be given events that were created as TestEvent.
int TagOf(CKVEvent* e) { return static_cast<TestEvent*>(e)->Tag(); }

// Equal stamps are not first in, first out. After A is popped, the last event, C, takes the root
// and does not sink below the equal B, which gives A, C, B. Code that needs posting order among
// equal dates can't get it from this heap.
TEST(CEventHeap, EqualStampsComeOutInSiftOrder) {
  CEventHeap heap;
  const CDate d(3, 2, 1400);
  std::vector<TestEvent*> events = {Dated('A', d), Dated('B', d), Dated('C', d)};
  for (auto* e : events) heap.Insert(e);
  std::string order;
  while (CKVEvent* e = heap.Pop()) order += static_cast<char>(TagOf(e));
  EXPECT_EQ(order, "ACB");
  for (auto* e : events) delete e;
}

TEST(CEventHeap, PoppingTheLastEventEmptiesTheHeap) {
  CEventHeap heap;
  TestEvent a(500, g_NullId), b(500, g_NullId);
  heap.Insert(&a);
  EXPECT_EQ(heap.Count(), 1u);
  EXPECT_EQ(heap.LevelSize(), 1u);
  EXPECT_EQ(heap.Pop(), &a);
  EXPECT_EQ(heap.Top(), nullptr);
  EXPECT_EQ(heap.Count(), 0u);
  EXPECT_EQ(heap.LevelSize(), 0u);
  // Popping an empty heap gives null, which is what ends the pop loops in the other heap tests.
  EXPECT_EQ(heap.Pop(), nullptr);
  heap.Insert(&b);
  EXPECT_EQ(heap.Top(), &b);
  EXPECT_EQ(heap.LevelSize(), 1u);
}

TEST(CEventHeap, SevenEventsInStampOrderAndLevelSizes) {
  CEventHeap heap;
  const int days[7] = {40, 5, 17, 5, 90, 1, 33};
  std::vector<TestEvent*> events;
  // Indexed by the number of events held: the largest power of two not above it, or 0 for an empty
  // heap. Three events give 2, and four to seven give 4.
  const std::uint32_t levels[8] = {0, 1, 2, 2, 4, 4, 4, 4};
  for (int i = 0; i < 7; ++i) {
    events.push_back(Dated(i, CDate::FromDayCount(days[i])));
    heap.Insert(events.back());
    EXPECT_EQ(heap.LevelSize(), levels[i + 1]);
  }
  std::vector<int> popped;
  while (CKVEvent* e = heap.Pop()) {
    popped.push_back(e->GetDate().DayCount());
    // Count() is already one lower here, so the level size must shrink along with the pops: from 4
    // to 2 when the count falls from 4 to 3.
    EXPECT_EQ(heap.LevelSize(), levels[heap.Count()]);
  }
  EXPECT_EQ(popped, (std::vector<int>{1, 5, 5, 17, 33, 40, 90}));
  for (auto* e : events) delete e;
}

// Against a model: popped stamps never decrease and form the inserted multiset, with
// pops interleaved with inserts.
TEST(CEventHeap, RandomStampsAgainstAModel) {
  std::mt19937 rng(12345);
  std::uniform_int_distribution<int> day(1, 400);
  CEventHeap heap;
  std::multiset<int> model;
  // Keeps each event alive past its pop, as the heap hands back pointers without deleting
  // anything.
  std::vector<std::unique_ptr<TestEvent>> owned;
  int lastPopped = 0;
  for (int round = 0; round < 6000; ++round) {
    // About two rounds in three insert, so the heap grows over the run. An empty heap forces an
    // insert, because the other branch uses the popped event without a null check.
    if (rng() % 3 != 0 || heap.IsEmpty()) {
      // New stamps lie 1 to 400 days after the last popped one. Without that offset a late insert
      // could rightly come out below lastPopped and break the check that pops never decrease.
      owned.emplace_back(Dated(round, CDate::FromDayCount(lastPopped + day(rng))));
      heap.Insert(owned.back().get());
      model.insert(owned.back()->GetDate().DayCount());
    } else {
      const int d = heap.Pop()->GetDate().DayCount();
      ASSERT_EQ(d, *model.begin());
      model.erase(model.begin());
      ASSERT_GE(d, lastPopped);
      lastPopped = d;
    }
    ASSERT_EQ(heap.Count(), model.size());
  }
  std::vector<int> rest;
  while (CKVEvent* e = heap.Pop()) rest.push_back(e->GetDate().DayCount());
  EXPECT_TRUE(std::is_sorted(rest.begin(), rest.end()));
  EXPECT_EQ(std::vector<int>(model.begin(), model.end()), rest);
}

TEST(CEventHeap, ForEachIsPreOrder) {
  CEventHeap heap;
  std::vector<TestEvent*> events;
  for (int i = 1; i <= 6; ++i) {
    // Stamps that rise with each insert never move up the tree, so event i stays in slot i and the
    // expected walk can be read off the tree below.
    events.push_back(Dated(i, CDate::FromDayCount(i)));
    heap.Insert(events.back());
  }
  // Tree: 1 (2 (4, 5), 3 (6)).
  std::vector<int> visited;
  heap.ForEach([&](CKVEvent* e) { visited.push_back(TagOf(e)); });
  EXPECT_EQ(visited, (std::vector<int>{1, 2, 4, 5, 3, 6}));
  // Clear drops the pointers only; the events are still deleted by the loop that follows.
  heap.Clear();
  EXPECT_TRUE(heap.IsEmpty());
  for (auto* e : events) delete e;
}

class Scheduler : public testing::Test {
 protected:
  // The scheduler is global and outlives each test, so leftovers are drained first. Clear keeps
  // deferred input, hence the separate DispatchDeferred. The receiver is created last, once the
  // object indexes and the clock exist. Today is 10 April 1400 in every test, as dates are given
  // day first.
  void SetUp() override {
    receivers::ResetHooks();
    g_Scheduler.Clear();
    g_Scheduler.DispatchDeferred();
    InitObjectIndexes(g_NullId);
    g_GameClock = new CGameClock(15);
    g_GameClock->SetDate(CDate(10, 4, 1400));
    target_ = std::make_unique<RecordingObject>(log_, "obj", CObjectId(4712, 77));
  }
  // The receiver goes first, so that draining the deferred input can't reach it any more. The
  // clock and the object indexes stay until the scheduler is empty.
  void TearDown() override {
    target_.reset();
    g_Scheduler.Clear();
    g_Scheduler.DispatchDeferred();
    delete g_GameClock;
    g_GameClock = nullptr;
    FreeObjectIndexes();
    receivers::ResetHooks();
  }
  // An event addressed to a recording object, so dispatches show in the log.
  TestEvent* To(int tag) { return new TestEvent(1000 + tag, target_->Id(), 24, tag); }

  Log log_;
  std::unique_ptr<RecordingObject> target_;
};

TEST_F(Scheduler, ZeroDateGoesToTheImmediateQueueAndRunsFirst) {
  auto* dueDated = To(1);
  dueDated->SetDate(CDate(9, 4, 1400));
  g_Scheduler.Schedule(dueDated, false);
  g_Scheduler.Schedule(To(2), false);  // zero date: immediate
  PostEvent(To(3));
  // Count() covers the dated events only, while TotalCount() adds the two immediate ones.
  EXPECT_EQ(g_Scheduler.Count(), 1u);
  EXPECT_EQ(g_Scheduler.TotalCount(), 3u);
  EXPECT_EQ(TagOf(g_Scheduler.PeekNext()), 2);
  g_Scheduler.DispatchDue();
  // The event dated 9 April is overdue and was scheduled first, yet both immediate events run
  // before it, in the order they were posted.
  EXPECT_EQ(log_.seen, (std::vector<std::string>{"obj:1002", "obj:1003", "obj:1001"}));
  EXPECT_TRUE(g_Scheduler.IsIdle());
}

TEST_F(Scheduler, DueWhenTheDateIsReached) {
  PostLocalEventAt(To(1), CDate(10, 4, 1400));  // today: due
  PostLocalEventAt(To(2), CDate(11, 4, 1400));  // tomorrow: not yet
  EXPECT_TRUE(g_Scheduler.DispatchOneDue());
  // The next event is dated tomorrow, so nothing is dispatched and it stays queued.
  EXPECT_FALSE(g_Scheduler.DispatchOneDue());
  EXPECT_EQ(g_Scheduler.Count(), 1u);
  g_GameClock->AdvanceDays(1);
  g_Scheduler.DispatchDue();
  EXPECT_EQ(log_.seen, (std::vector<std::string>{"obj:1001", "obj:1002"}));
}

TEST_F(Scheduler, EventsPostedByHandlersRunInTheSamePass) {
  struct Chain : CIndexedObject {
    using CIndexedObject::CIndexedObject;
    int HandleEvent(CKVEvent* e) override {
      ++runs;
      // Runs 1 to 4 each post one more event and run 5 posts none, so a single DispatchDue makes 5
      // runs.
      if (runs < 5) PostEvent(new TestEvent(e->GetType(), Id()));
      return 3;
    }
    int runs = 0;
  } chain(CObjectId(4712, 80));
  PostEvent(new TestEvent(7, chain.Id()));
  g_Scheduler.DispatchDue();
  EXPECT_EQ(chain.runs, 5);
}

TEST_F(Scheduler, RemoveMatchingReaddressesAndTheEventsAreDroppedWhenDue) {
  PostLocalEventAt(new TestEvent(30, target_->Id(), 24, 1), CDate(10, 4, 1400));
  PostLocalEventAt(new TestEvent(30, target_->Id(), 24, 2), CDate(12, 4, 1400));
  PostEvent(new TestEvent(30, target_->Id(), 24, 3));
  PostEvent(new TestEvent(31, target_->Id(), 24, 4));        // other type
  PostEvent(new TestEvent(30, CObjectId(4712, 78), 24, 5));  // other receiver
  // Tags 1 and 3 match, one dated and one immediate, so both queues are searched. The filter
  // spares tag 2.
  EXPECT_EQ(
      g_Scheduler.RemoveMatching(30, target_->Id(), [](CKVEvent* e) { return TagOf(e) != 2; }), 2);
  // A null filter accepts every event of that type and receiver. Tags 1 and 3 no longer count,
  // because their receiver was changed by the first call.
  EXPECT_EQ(g_Scheduler.RemoveMatching(30, target_->Id(), nullptr), 1);  // only tag 2 is left
  EXPECT_EQ(g_Scheduler.TotalCount(), 5u);                               // still queued
  g_GameClock->AdvanceDays(5);
  g_Scheduler.DispatchDue();
  // By 15 April all five are due, but only the event of type 31 still has the recording object as
  // its receiver.
  EXPECT_EQ(log_.seen, (std::vector<std::string>{"obj:31"}));
}

TEST_F(Scheduler, ClearKeepsDeferredInput) {
  // The counter is static and runs on across tests, so only the difference means anything.
  const int before = TestEvent::destroyed;
  PostEvent(To(1));
  PostLocalEventAt(To(2), CDate(1, 1, 1500));
  g_Scheduler.Defer(To(3));
  auto* copy = new CKVNetEvent;
  ASSERT_TRUE(copy->Pack(TestEvent(5, g_SystemId)));
  g_Scheduler.QueueOutgoing(copy);
  g_Scheduler.Clear();
  EXPECT_EQ(TestEvent::destroyed - before, 3);  // two events and the packed temporary
  EXPECT_TRUE(g_Scheduler.IsIdle());
  EXPECT_EQ(g_Scheduler.OutgoingCount(), 0);
  EXPECT_EQ(g_Scheduler.DeferredCount(), 1);
  g_Scheduler.DispatchDeferred();
  EXPECT_EQ(log_.seen, (std::vector<std::string>{"obj:1003"}));
}

TEST_F(Scheduler, InputDeferredDuringThePassWaitsForTheNext) {
  struct Deferrer : CIndexedObject {
    using CIndexedObject::CIndexedObject;
    int HandleEvent(CKVEvent* e) override {
      seen.push_back(e->GetType());
      // Types 1 and 2 defer 11 and 12, which are too high to defer anything further.
      if (e->GetType() < 3) g_Scheduler.Defer(new TestEvent(e->GetType() + 10, Id()));
      return 3;
    }
    std::vector<int> seen;
  } deferrer(CObjectId(4712, 81));
  g_Scheduler.Defer(new TestEvent(1, deferrer.Id()));
  g_Scheduler.Defer(new TestEvent(2, deferrer.Id()));  // its follow-up is deferred last
  g_Scheduler.DispatchDeferred();
  // The pass handles only what was waiting when it began, so a handler that keeps deferring can't
  // hold it up forever.
  EXPECT_EQ(deferrer.seen, (std::vector<int>{1, 2}));
  EXPECT_EQ(g_Scheduler.DeferredCount(), 2);
  g_Scheduler.DispatchDeferred();
  EXPECT_EQ(deferrer.seen, (std::vector<int>{1, 2, 11, 12}));
  EXPECT_EQ(g_Scheduler.DeferredCount(), 0);
}

TEST_F(Scheduler, FlushSendsStampedCopiesOnlyWhileASessionIsOpen) {
  std::vector<CDate> sent;
  bool open = false;
  receivers::Registered().isSessionOpen = [&] { return open; };
  receivers::Registered().sendEvent = [&](CKVNetEvent* copy) { sent.push_back(copy->GetDate()); };
  // With the send flag on and local handling off, Dispatch can only leave an outgoing copy. The
  // event itself stays with the caller, who deletes it.
  const auto dispatchForSending = [this](int number) {
    auto* e = To(number);
    e->SetSendFlag(true);
    e->SetHandleLocallyFlag(false);
    e->Dispatch();
    delete e;
  };

  dispatchForSending(1);  // no session: no copy
  EXPECT_EQ(g_Scheduler.OutgoingCount(), 0);
  open = true;
  dispatchForSending(1);
  EXPECT_EQ(g_Scheduler.OutgoingCount(), 1);
  open = false;
  g_Scheduler.FlushOutgoing();  // closed meanwhile: deleted unsent
  EXPECT_EQ(g_Scheduler.OutgoingCount(), 0);
  EXPECT_TRUE(sent.empty());

  open = true;
  SendEventNow(To(2));
  SendEventNow(To(3));
  g_GameClock->AdvanceDays(3);
  g_Scheduler.FlushOutgoing();
  // Both were queued on 10 April but carry the 13th: the date is stamped when the queue is
  // flushed, not when the event is sent.
  EXPECT_EQ(sent, (std::vector<CDate>{CDate(13, 4, 1400), CDate(13, 4, 1400)}));
  EXPECT_TRUE(log_.seen.empty());  // handle-locally was off
}

TEST_F(Scheduler, FrameBudgetStopsAfterThreePeriods) {
  // In manual mode time moves only through StepManual, so the number of events that fit the budget
  // is exact.
  platform::PeriodicTimer::SetManualMode(true);
  ASSERT_TRUE(g_GameClock->StartTimer());
  struct Slow : CIndexedObject {
    using CIndexedObject::CIndexedObject;
    int HandleEvent(CKVEvent*) override {
      ++runs;
      g_GameClock->Timer().StepManual(1);  // each event takes one timer period
      return 3;
    }
    int runs = 0;
  } slow(CObjectId(4712, 82));
  for (int i = 0; i < 10; ++i) PostEvent(new TestEvent(9, slow.Id()));
  // Each event uses one period, so the budget of 3 is spent after three events and seven of the
  // ten remain.
  EXPECT_EQ(DispatchDueWithinBudget(3), 3);
  EXPECT_EQ(slow.runs, 3);
  EXPECT_EQ(g_Scheduler.TotalCount(), 7u);

  // Nothing due: one call that finds nothing.
  g_Scheduler.Clear();
  EXPECT_EQ(DispatchDueWithinBudget(3), 0);
  // A budget already spent makes no call.
  PostEvent(new TestEvent(9, slow.Id()));
  EXPECT_EQ(DispatchDueWithinBudget(0), 0);
  EXPECT_EQ(slow.runs, 3);
  g_GameClock->StopTimer();
  // Manual mode is a static setting and would otherwise carry over into later tests.
  platform::PeriodicTimer::SetManualMode(false);
}

}  // namespace
