// The timed-message list on the clock's manual timer: expired items go at the next event,
// manual items only once done, the seconds left, and the list in the draw list.
#include <gtest/gtest.h>

#include "core/draw_list.h"
#include "core/game_clock.h"
#include "platform/timer.h"
#include "widgets/timed_message.h"

namespace {

// Counts its drawings and its deletion.
class CountingItem : public CTimedMessage {
 public:
  CountingItem(int lifetime, int* draws, int* deleted) : CTimedMessage(lifetime, nullptr), draws_(draws), deleted_(deleted) {}
  ~CountingItem() override { ++*deleted_; }
  int Draw(int) override {
    ++*draws_;
    return 0;
  }

 private:
  int* draws_;
  int* deleted_;
};

class TimedMessageList : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::PeriodicTimer::SetManualMode(true);
    g_GameClock = new CGameClock(15);
    ASSERT_TRUE(g_GameClock->StartTimer());
    g_DrawList = new CDrawList;
    CreateTimedMessageList();
  }
  void TearDown() override {
    DestroyTimedMessageList();
    delete g_DrawList;
    g_DrawList = nullptr;
    g_GameClock->StopTimer();
    delete g_GameClock;
    g_GameClock = nullptr;
    platform::PeriodicTimer::SetManualMode(false);
  }
  static void Step(int periods) { g_GameClock->Timer().StepManual(periods); }
};

TEST_F(TimedMessageList, ExpiredItemsGoAtTheNextEventManualOnesWhenDone) {
  int draws = 0, deleted = 0;
  auto* now = new CountingItem(0, &draws, &deleted);
  auto* later = new CountingItem(2, &draws, &deleted);
  auto* manual = new CountingItem(0, &draws, &deleted);
  manual->manual = true;
  g_TimedMessages->Append(now);
  g_TimedMessages->Append(later);
  g_TimedMessages->Append(manual);
  // Drawn from the draw list, in list order.
  g_DrawList->DrawAll();
  EXPECT_EQ(draws, 3);
  // A 0-second item goes at the next event; a manual one never by time.
  EXPECT_EQ(g_TimedMessages->HandleEvent(nullptr), 0);
  EXPECT_EQ(g_TimedMessages->Count(), 2);
  EXPECT_EQ(deleted, 1);
  Step(139);
  g_TimedMessages->HandleEvent(nullptr);
  EXPECT_EQ(g_TimedMessages->Count(), 2);
  Step(1);
  g_TimedMessages->HandleEvent(nullptr);
  EXPECT_EQ(g_TimedMessages->Count(), 1);
  Step(100000);
  g_TimedMessages->HandleEvent(nullptr);
  EXPECT_EQ(g_TimedMessages->Count(), 1);
  manual->done = true;
  g_TimedMessages->HandleEvent(nullptr);
  EXPECT_EQ(g_TimedMessages->Count(), 0);
  EXPECT_EQ(deleted, 3);
  // What is left at the end goes with the list.
  g_TimedMessages->Append(new CountingItem(5, &draws, &deleted));
  DestroyTimedMessageList();
  EXPECT_EQ(deleted, 4);
  g_DrawList->DrawAll();
}

TEST_F(TimedMessageList, SecondsLeftCountDown) {
  CTimedMessage timer(5, nullptr);
  EXPECT_EQ(timer.SecondsLeft(), 5);
  Step(1);
  EXPECT_EQ(timer.SecondsLeft(), 4);
  Step(69);
  EXPECT_EQ(timer.SecondsLeft(), 4);
  Step(1);
  EXPECT_EQ(timer.SecondsLeft(), 3);
  Step(3 * 70);
  EXPECT_EQ(timer.SecondsLeft(), 0);
  EXPECT_FALSE(timer.IsExpired());
  Step(69);
  EXPECT_TRUE(timer.IsExpired());
  // A plain countdown never expires by itself.
  CCountdown countdown;
  EXPECT_FALSE(countdown.IsExpired());
}

}  // namespace
