// The notification hub: the tolerant walk, the unit's own agent first, the unit-lifecycle
// and combat notices, and the world's calls into it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/ai/ai_world.h"
#include "world/country/country_notices.h"

namespace {

using namespace ai_test;

// Agents built here write their hook calls into one shared log, so a test can check who was told,
// what and in which order. A test subscribes agents to notice kinds, clears the log of setup noise
// where needed, causes a notice through a world change or a direct call, and compares the log with
// exact strings. The subscriptions sit in the global g_AINotificationLists, which some tests also
// inspect directly.
class AIHubTest : public AIWorldTest {
 protected:
  // The returned pointer stays valid as more agents are made, because the vector owns each one
  // through a unique_ptr.
  RecordingAgent* Agent(const std::string& name) {
    agents_.push_back(std::make_unique<RecordingAgent>(a_, KingA(), &log_, name));
    agents_.back()->AssignNewId();
    agents_.back()->Start();
    return agents_.back().get();
  }
  // The agents go before the base teardown, since they were built with its country and King.
  void TearDown() override {
    agents_.clear();
    AIWorldTest::TearDown();
  }

  std::vector<std::string> log_;
  std::vector<std::unique_ptr<RecordingAgent>> agents_;
};

TEST_F(AIHubTest, WalkToleratesChangesMadeByTheHooks) {
  RecordingAgent* first = Agent("first");
  RecordingAgent* second = Agent("second");
  RecordingAgent* appended = Agent("appended");
  RecordingAgent* pushed = Agent("pushed");
  first->Subscribe(kAIProvinceChangedHands, false);
  second->Subscribe(kAIProvinceChangedHands, false);
  // The first unsubscribes the second: the second is not called, its node is unlinked in
  // the same walk.
  first->onProvince = [&] {
    second->Unsubscribe(kAIProvinceChangedHands);
    first->onProvince = nullptr;
  };
  CProvince* province = GetProvince(kWestB);
  province->SetOwner(a_);
  EXPECT_EQ(log_, std::vector<std::string>({"first: province 4"}));
  // A node that was merely blanked would still count, so 1 shows that only the first agent's node
  // is left.
  EXPECT_EQ(g_AINotificationLists[kAIProvinceChangedHands].Count(), 1);

  // One appended during the walk is heard in it; one put at the front is not.
  log_.clear();
  first->onProvince = [&] {
    appended->Subscribe(kAIProvinceChangedHands, false);
    pushed->Subscribe(kAIProvinceChangedHands, true);
    first->onProvince = nullptr;
  };
  province->SetOwner(b_);
  EXPECT_EQ(log_, std::vector<std::string>({"first: province 4", "appended: province 4"}));
  log_.clear();
  // The front entry was behind the walk's position when it was added, so it is first heard in this
  // next walk.
  province->SetOwner(a_);
  EXPECT_EQ(log_, std::vector<std::string>(
                      {"pushed: province 4", "first: province 4", "appended: province 4"}));
}

TEST_F(AIHubTest, DoubleSubscriptionHearsTwice) {
  RecordingAgent* agent = Agent("x");
  agent->Subscribe(kAIWarDeclared, false);
  agent->Subscribe(kAIWarDeclared, true);
  GetCountryNotices().tellAgents(kAIWarDeclared, 2, 1);
  EXPECT_EQ(log_, std::vector<std::string>({"x: war 2 1", "x: war 2 1"}));
  // One unsubscription blanks one entry.
  log_.clear();
  // The agent has one entry at the front and one at the end; the log cannot tell which of them
  // went.
  agent->Unsubscribe(kAIWarDeclared);
  GetCountryNotices().tellAgents(kAIWarDeclared, 2, 1);
  EXPECT_EQ(log_, std::vector<std::string>({"x: war 2 1"}));
}

TEST_F(AIHubTest, UnitNoticesReachTheOwnAgentFirst) {
  RecordingAgent* own = Agent("own");
  RecordingAgent* listener = Agent("listener");
  // The listener subscribes before the commanding agent, so list order alone would give listener,
  // own. The extra leading "own" can only come from the direct call.
  listener->Subscribe(kAIArmyArrived, false);
  own->Subscribe(kAIArmyArrived, false);
  CLandUnit* army = Army(a_, kCapitalA, {100});
  const std::string id = std::to_string(army->Id().number);
  log_.clear();
  army->SetAgent(own);
  receivers::Registered().isGameRunning = [] { return true; };
  army->EnterProvince(kMidA);
  receivers::Registered().isGameRunning = nullptr;
  // The commanding agent that also subscribed hears it twice.
  EXPECT_EQ(log_, std::vector<std::string>({"own: arrived " + id, "listener: arrived " + id,
                                            "own: arrived " + id}));
}

TEST_F(AIHubTest, CreatedAndDeletedArmies) {
  RecordingAgent* own = Agent("own");
  RecordingAgent* listener = Agent("listener");
  listener->Subscribe(kAIArmyCreated, false);
  CLandUnit* army = Army(a_, kCapitalA, {100});
  const std::string id = std::to_string(army->Id().number);
  army->SetAgent(own);
  log_.clear();
  // The commanding agent has no subscription here: it gets an offer, while the subscribed listener
  // gets the created notice.
  NotifyAIArmyCreated(army);
  EXPECT_EQ(log_, std::vector<std::string>({"own: offer " + id, "listener: created " + id}));

  log_.clear();
  NotifyAIArmyDeleted(army);
  EXPECT_EQ(army->agent, nullptr);
  EXPECT_EQ(log_, std::vector<std::string>({"own: lost " + id}));

  // Where this machine does not decide, nothing is offered or told.
  army->SetAgent(own);
  log_.clear();
  receivers::Registered().isServer = [] { return false; };
  NotifyAIArmyCreated(army);
  NotifyAIArmyDeleted(army);
  GetCountryNotices().tellAgents(kAIWarDeclared, 2, 1);
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(army->agent, own);
  receivers::Registered().isServer = [] { return true; };
  // The army must not keep a pointer to an agent that TearDown destroys.
  army->SetAgent(nullptr);
}

TEST_F(AIHubTest, ClearingEmptiesEveryList) {
  RecordingAgent* agent = Agent("x");
  // Even kinds subscribe at the front and odd kinds at the end, one entry per kind.
  for (int kind = 0; kind < kAINoticeKinds; ++kind) agent->Subscribe(kind, kind % 2 == 0);
  EXPECT_EQ(CountAISubscriptions(agent), kAINoticeKinds);
  ClearAINotificationLists();
  EXPECT_EQ(CountAISubscriptions(agent), 0);
  // A zero count for one agent could also hold with blanked nodes left behind, so each list itself
  // must be empty.
  for (const auto& list : g_AINotificationLists) EXPECT_TRUE(list.IsEmpty());
}

}  // namespace
