/*
 * Runs the lobby's mutex, counting semaphore, thread wrapper and lists with real threads and
 * checks what each reports. A test that needs a blocked or finished thread first polls a visible
 * state such as Waiting() or ExitCode(), and only then takes the next step. The short fixed sleeps
 * back up checks that something has not happened yet. Refusals and misuse are observed through
 * stderr, which is captured before the call and compared literally, down to the File and Line
 * text.
 */
#include "net/lobby/lobby_sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/wait_until.h"

namespace {

using namespace std::chrono_literals;

using testing_support::WaitUntil;

TEST(LobbySync, MutexIsRecursiveAndRefusesAnUnlockByAnotherThread) {
  Mutex mutex("test");
  mutex.Lock();
  mutex.Lock();
  mutex.Unlock();

  // Still held once: another thread's unlock is refused and reported, its lock waits.
  testing::internal::CaptureStderr();
  std::atomic<bool> locked{false};
  std::thread other([&] {
    mutex.Unlock();
    mutex.Lock();
    locked = true;
    mutex.Unlock();
  });
  // Gives the other thread time to reach its Lock(). If it starts late, the check below still
  // holds, so a slow machine cannot make the test fail here.
  std::this_thread::sleep_for(30ms);
  EXPECT_FALSE(locked);
  mutex.Unlock();
  other.join();
  EXPECT_TRUE(locked);
  // Read only after the join, so the refusal written by the other thread is already in the
  // captured text.
  const std::string out = testing::internal::GetCapturedStderr();
  EXPECT_NE(out.find("ErrorMessage: Releasemutex(_mutex) failed. \n"), std::string::npos) << out;
  EXPECT_NE(out.find("File:         Mutex\nLine:         149\n"), std::string::npos) << out;
}

TEST(LobbySync, ThreePostsLetThreeWaitsPassAndHoldTheFourth) {
  PSemaphore semaphore;
  EXPECT_EQ(semaphore.Name(), "Noname semaphore");
  for (int i = 0; i < 3; ++i) semaphore.Post();
  EXPECT_EQ(semaphore.Count(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(semaphore.Wait());
  EXPECT_EQ(semaphore.Count(), 0);

  std::atomic<bool> passed{false};
  std::thread fourth([&] {
    EXPECT_TRUE(semaphore.Wait());
    passed = true;
  });
  // Proves the thread is inside Wait(). Without this, passed could be false merely because the
  // thread had not started.
  ASSERT_TRUE(WaitUntil([&] { return semaphore.Waiting() == 1; }));
  std::this_thread::sleep_for(30ms);
  EXPECT_FALSE(passed);
  std::thread poster([&] { semaphore.Post(); });
  poster.join();
  fourth.join();
  EXPECT_TRUE(passed);
  // The fourth post was used up by the blocked waiter: 3 posts less 3 waits, plus 1 less 1, leaves
  // 0.
  EXPECT_EQ(semaphore.Count(), 0);
}

TEST(LobbySync, TimedWaitEndsAtItsLimitWithTheCountUnchanged) {
  PSemaphore semaphore("timed", 0);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(semaphore.WaitFor(60ms));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 60ms);
  EXPECT_EQ(semaphore.Count(), 0);
  EXPECT_EQ(semaphore.Waiting(), 0);

  semaphore.Post();
  // A limit of zero still takes a count that is already there, so this succeeds at once and brings
  // the count from 1 back to 0.
  EXPECT_TRUE(semaphore.WaitFor(0ms));
  EXPECT_EQ(semaphore.Count(), 0);
}

TEST(LobbySync, DestroyingASemaphoreReleasesItsWaiters) {
  // Held by pointer so that the test can destroy it at a chosen moment, while both threads are
  // still inside their waits.
  auto semaphore = std::make_unique<PSemaphore>();
  std::atomic<int> released{0};
  std::vector<std::thread> waiters;
  waiters.emplace_back([&] {
    if (!semaphore->Wait()) ++released;
  });
  waiters.emplace_back([&] {
    // The limit is far longer than the test should take, so a false result comes from the
    // destruction and not from the time running out.
    if (!semaphore->WaitFor(60s)) ++released;
  });
  // Both threads must have entered their calls before the reset, because a later one would go
  // through an empty pointer.
  ASSERT_TRUE(WaitUntil([&] { return semaphore->Waiting() == 2; }));
  semaphore.reset();
  for (auto& t : waiters) t.join();
  EXPECT_EQ(released, 2);
}

TEST(LobbySync, PostsBeyondTheMaximumAreRefused) {
  // Starts at the maximum, so a single post is already one too many. It must be reported and must
  // leave the count as it was.
  PSemaphore semaphore("full", PSemaphore::kMaximumCount);
  testing::internal::CaptureStderr();
  semaphore.Post();
  const std::string out = testing::internal::GetCapturedStderr();
  EXPECT_NE(out.find("ErrorMessage: ReleaseSemaphore\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Line:         187\n"), std::string::npos) << out;
  EXPECT_EQ(semaphore.Count(), PSemaphore::kMaximumCount);
}

struct Counter {
  std::atomic<int> runs{0};
  void Run() { ++runs; }
};

TEST(LobbySync, ThreadStatesAndJoiningAFinishedThread) {
  Counter counter;
  PThread thread(&counter, &Counter::Run);
  EXPECT_EQ(thread.Name(), "Noname Thread");
  EXPECT_EQ(thread.Priority(), 0);
  EXPECT_EQ(thread.State(), PThread::kCreated);
  EXPECT_FALSE(thread.Join());  // never started

  ASSERT_TRUE(thread.Start());
  EXPECT_EQ(thread.State(), PThread::kStarted);
  EXPECT_FALSE(thread.Start());  // once only
  // The thread ends by itself and stays started until joined.
  ASSERT_TRUE(WaitUntil([&] { return thread.ExitCode() == 1; }));
  EXPECT_EQ(thread.State(), PThread::kStarted);
  EXPECT_TRUE(thread.Join());
  EXPECT_EQ(thread.State(), PThread::kJoined);
  // Joining again still succeeds and leaves the body's run count at 1.
  EXPECT_TRUE(thread.Join());
  EXPECT_EQ(counter.runs, 1);
}

TEST(LobbySync, ThreadIdIsInPlaceBeforeTheBodyRuns) {
  std::thread::id seen;
  PThread* self = nullptr;
  PThread thread([&] { seen = self->Id(); });
  // The body reads self on the new thread, so it has to be set before Start(). The join then
  // orders the write to seen before the comparison.
  self = &thread;
  ASSERT_TRUE(thread.Start());
  ASSERT_TRUE(thread.Join());
  EXPECT_EQ(seen, thread.Id());
  EXPECT_NE(seen, std::thread::id());
}

TEST(LobbySync, TheBaseRunReportsAndEndsWithExitCodeOne) {
  testing::internal::CaptureStderr();
  // No body is given, so starting it runs the base version, which only reports.
  PThread thread;
  ASSERT_TRUE(thread.Start());
  ASSERT_TRUE(thread.Join());
  const std::string out = testing::internal::GetCapturedStderr();
  EXPECT_EQ(thread.ExitCode(), 1);
  EXPECT_NE(out.find("ErrorMessage: void* PThread::run() was called. Should not happen!\n"
                     "Function:     Unknown method\n"
                     "File:         PThread\n"
                     "Line:         407\n"),
            std::string::npos)
      << out;
}

TEST(LobbySync, AThreadLetGoByItsDestructorRunsOn) {
  // Both flags live outside the inner block because the running thread outlives its PThread
  // object. The final wait also keeps them alive until the thread has made its last use of them.
  std::atomic<bool> go{false};
  std::atomic<bool> done{false};
  {
    PThread thread([&] {
      while (!go) std::this_thread::sleep_for(1ms);
      done = true;
    });
    ASSERT_TRUE(thread.Start());
  }
  go = true;
  EXPECT_TRUE(WaitUntil([&] { return done.load(); }));
}

TEST(LobbySync, ListsKeepOrderAndTheBlockingListWaitsForAnElement) {
  ThreadSafeList<int> list;
  EXPECT_FALSE(list.TryPop().has_value());
  list.Push(1);
  list.Push(2);
  {
    // The lock may be held over a longer step, with the list's own calls inside.
    MutexLock hold(list.GetMutex());
    EXPECT_EQ(list.Size(), 2u);
    EXPECT_EQ(list.TryPop(), 1);
  }
  EXPECT_EQ(list.TryPop(), 2);

  // The element type can only be moved, so this also shows that Push and Pop work without copying.
  BlockingThreadSafeList<std::unique_ptr<int>> queue;
  EXPECT_FALSE(queue.PopFor(10ms).has_value());
  std::thread producer([&] {
    std::this_thread::sleep_for(20ms);
    queue.Push(std::make_unique<int>(7));
  });
  auto got = queue.Pop();
  producer.join();
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(**got, 7);
  EXPECT_EQ(queue.GetSemaphore().Count(), 0);
  // Elements left at destruction are freed with the list.
  queue.Push(std::make_unique<int>(8));
}

TEST(LobbySync, ProducersAndAConsumerAgreeOnEveryElement) {
  constexpr int kProducers = 4;
  constexpr int kEach = 500;
  BlockingThreadSafeList<int> queue;
  std::vector<std::thread> producers;
  for (int p = 0; p < kProducers; ++p) {
    producers.emplace_back([&, p] {
      for (int i = 0; i < kEach; ++i) queue.Push(p * kEach + i);
    });
  }
  // The last value seen from each producer. Starting at -1 lets producer 0's first value, 0, count
  // as increasing.
  std::vector<int> last(kProducers, -1);
  int taken = 0;
  bool ordered = true;
  while (taken < kProducers * kEach) {
    auto value = queue.PopFor(5s);
    ASSERT_TRUE(value.has_value());
    // Values encode their producer: 1203 / 500 gives producer 2, whose element was number 203.
    // Order is checked per producer only, since the four may interleave freely.
    const int p = *value / kEach;
    ordered = ordered && *value > last[p];
    last[p] = *value;
    ++taken;
  }
  for (auto& t : producers) t.join();
  EXPECT_TRUE(ordered);
  EXPECT_EQ(queue.Size(), 0u);
  EXPECT_EQ(queue.GetSemaphore().Count(), 0);
}

}  // namespace
