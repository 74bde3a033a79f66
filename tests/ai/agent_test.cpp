// The agent framework: delays, wake-ups, the lifecycle of agents and their children, and
// what a deleted agent leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/event_payloads.h"
#include "core/game_settings.h"
#include "platform/random.h"
#include "tests/ai/ai_world.h"
#include "world/units/construction.h"

namespace {

using namespace ai_test;

using AIAgentTest = AIWorldTest;

// Base and spread each lose a tenth per level of aggressiveness, and the highest delay is low +
// spread - 1. For 20 and 10 at level 1 that is 18 and 9, so 18 to 26. A base of 1 stays 1 even at
// level 4.
TEST(AIAgentDelayTest, RandomDelayShrinksWithAggressiveness) {
  CGameSettings settings;
  CGameSettings* previous = g_GameSettings;
  // The level is read through this global pointer, so the test lends its own settings and puts the
  // old ones back at the end.
  g_GameSettings = &settings;
  struct Case {
    int base, spread, aggressiveness, low, high;
  };
  const Case cases[] = {
      {20, 10, 0, 20, 29}, {20, 10, 1, 18, 26}, {20, 10, 2, 16, 23}, {20, 10, 3, 14, 20},
      {20, 10, 4, 12, 17}, {1, 0, 0, 1, 1},     {1, 0, 4, 1, 1},     {120, 120, 0, 120, 239},
      {120, 120, 1, 108, 215}, {120, 120, 2, 96, 191}, {120, 120, 3, 84, 167},
      {120, 120, 4, 72, 143},
  };
  for (const Case& c : cases) {
    settings.record.aiAggressiveness = c.aggressiveness;
    // A fixed seed for each level makes every run draw the same numbers.
    platform::GameSrand(1234u + static_cast<unsigned>(c.aggressiveness));
    int lowest = 1 << 30;
    int highest = -1;
    for (int i = 0; i < 4000; ++i) {
      // Each delay is one draw of the game's generator.
      platform::LcgRandom shadow(platform::GameRandState());
      // The shadow starts from the generator's state before the call, so it foretells the draw
      // that AIRandomDelay is about to make.
      const int expected = shadow.Next();
      const int delay = AIRandomDelay(c.base, c.spread);
      const int spread = std::max(c.high - c.low + 1, 1);
      ASSERT_EQ(delay, c.low + expected % spread);
      lowest = std::min(lowest, delay);
      highest = std::max(highest, delay);
    }
    // The widest range has 120 values, so 4000 draws are expected to touch both ends; this catches
    // a range that is too narrow as well as one too wide.
    EXPECT_EQ(lowest, c.low) << c.base << " " << c.spread << " at " << c.aggressiveness;
    EXPECT_EQ(highest, c.high) << c.base << " " << c.spread << " at " << c.aggressiveness;
  }
  g_GameSettings = previous;
}

// A wake-up is an event in the scheduler's queue, so the test moves the clock and dispatches by
// hand.
TEST_F(AIAgentTest, WakeUpsReachActiveAgentsOnTheirDateOnly) {
  std::vector<std::string> log;
  auto* agent = new RecordingAgent(a_, KingA(), &log, "x");
  agent->AssignNewId();
  agent->Start();
  // Due in 5 days, carrying the number 7 that the log shows again.
  agent->ScheduleWakeUp(5, 7);
  // A local dated event: never sent.
  auto ticks = Queued(_CKVEVT_AI_TICK_);
  ASSERT_EQ(ticks.size(), 1u);
  EXPECT_FALSE(ticks[0]->SendFlag());
  EXPECT_EQ(ticks[0]->GetReceiver(), agent->Id());

  // One day early: dispatching must leave the wake-up in the queue.
  clock_.SetDate(CDate(4, 0, 1250));
  g_Scheduler.DispatchDue();
  EXPECT_TRUE(log.empty());
  clock_.SetDate(CDate(5, 0, 1250));
  g_Scheduler.DispatchDue();
  EXPECT_EQ(log, std::vector<std::string>({"x: wake 7"}));

  // A stopped agent swallows its wake-up.
  log.clear();
  // Scheduled on day 5 for one day later. Stop comes after it, so the event is still dispatched on
  // day 6 and the agent has to ignore it.
  agent->ScheduleWakeUp(1, 8);
  agent->Stop();
  clock_.SetDate(CDate(6, 0, 1250));
  g_Scheduler.DispatchDue();
  EXPECT_TRUE(log.empty());
  CKVEvent_AI_TICK tick(_CKVEVT_AI_TICK_, agent->Id());
  // Even when stopped the agent answers a tick with 3, while a kind it does not handle gets 0;
  // neither is logged.
  EXPECT_EQ(agent->HandleEvent(&tick), 3);
  CKVEventPlain other(_CKVEVT_TICK_RESOURCE_, agent->Id());
  EXPECT_EQ(agent->HandleEvent(&other), 0);
  EXPECT_TRUE(log.empty());
  delete agent;
}

// Three levels: top holds middle, and middle holds c1, c2, c3 and idle. Cancelling the middle must
// take down everything below it and leave the top alive.
TEST_F(AIAgentTest, CancelCascadeEndsEveryChildBeforeTheParentHears) {
  std::vector<std::string> log;
  auto* top = new RecordingAgent(a_, KingA(), &log, "top");
  top->AssignNewId();
  top->Start();
  auto* middle = new RecordingAgent(a_, KingA(), &log, "middle");
  // The link is made in both directions: the child knows its parent, and the parent lists the
  // child.
  middle->SetParent(top);
  top->AdoptChild(middle);
  middle->Start();
  std::vector<RecordingAgent*> kids;
  for (const char* name : {"c1", "c2", "c3", "idle"}) {
    auto* kid = new RecordingAgent(a_, KingA(), &log, name);
    kid->SetParent(middle);
    middle->AdoptChild(kid);
    // The idle child is never started. It logs no cancel below, yet it is killed and deleted with
    // the others.
    if (std::string(name) != "idle") kid->Start();
    kids.push_back(kid);
  }
  log.clear();
  middle->Cancel();
  // The top hears of the middle's cancel only when the middle has no child left.
  EXPECT_EQ(log, std::vector<std::string>({"middle: cancel", "c1: cancel",
                                           "middle: child cancelled, 0 left", "c2: cancel",
                                           "middle: child cancelled, 0 left", "c3: cancel",
                                           "middle: child cancelled, 0 left",
                                           "top: child cancelled, 0 left"}));
  EXPECT_TRUE(top->children.IsEmpty());
  // Nothing is deleted before the KILLs are dispatched; then all five go.
  EXPECT_EQ(Queued(_CKVEVT_KILL_).size(), 5u);
  // Five are the middle and its four children; the top is not among them.
  EXPECT_EQ(DyingAgents().size(), 5u);
  log.clear();
  g_Scheduler.DispatchDue();
  // The order of deletion is not part of what is tested, so the log is sorted first.
  std::sort(log.begin(), log.end());
  EXPECT_EQ(log, std::vector<std::string>({"c1: deleted", "c2: deleted", "c3: deleted",
                                           "idle: deleted", "middle: deleted"}));
  EXPECT_TRUE(DyingAgents().empty());
  delete top;
}

// A cancelled agent with no parent has nobody to clean up after it and queues its own KILL. A
// finished one only becomes inactive and stays until its owner deletes it.
TEST_F(AIAgentTest, CancelWithoutParentKillsItselfFinishDoesNot) {
  auto* cancelled = new RecordingAgent(a_, KingA(), nullptr, "a");
  cancelled->AssignNewId();
  cancelled->Start();
  auto* finished = new RecordingAgent(a_, KingA(), nullptr, "b");
  finished->AssignNewId();
  finished->Start();
  cancelled->Cancel();
  finished->Finish();
  auto kills = Queued(_CKVEVT_KILL_);
  ASSERT_EQ(kills.size(), 1u);
  EXPECT_EQ(kills[0]->GetReceiver(), cancelled->Id());
  // The event names the agent both as receiver and as the object to kill.
  EXPECT_EQ(ReadField(*kills[0], CKVEvent_KILL::kObject), cancelled->Id());
  EXPECT_FALSE(kills[0]->SendFlag());
  EXPECT_TRUE(finished->IsFinished());
  EXPECT_FALSE(finished->active);
  g_Scheduler.DispatchDue();
  EXPECT_FALSE(IsLiveAgent(cancelled));
  EXPECT_TRUE(IsLiveAgent(finished));
  delete finished;
}

// A killed plan gives its money back to its king. The second Kill must not pay again, release
// again or queue another event.
TEST_F(AIAgentTest, KillRefundsOnceAndOnlyToAnActiveKing) {
  RecordingKing king(a_);
  king.AssignNewId();
  king.active = true;
  auto* plan = new TestPlan(&king, kPlanConquer);
  plan->AssignNewId();
  plan->money = 250.0f;
  plan->Kill();
  plan->Kill();
  // Checked before the dispatch, while the plan still exists and its pointer can be compared.
  EXPECT_EQ(king.refunds, std::vector<float>({250.0f}));
  EXPECT_EQ(king.released, std::vector<CAIPlan*>({plan}));
  EXPECT_EQ(Queued(_CKVEVT_KILL_).size(), 1u);
  g_Scheduler.DispatchDue();

  // With the king stopped, the next plan's 250 is not refunded, and the count stays at the one
  // earlier refund.
  king.Stop();
  auto* other = new TestPlan(&king, kPlanConquer);
  other->AssignNewId();
  other->money = 250.0f;
  other->Kill();
  EXPECT_EQ(king.refunds.size(), 1u);
  g_Scheduler.DispatchDue();
}

// Units, provinces and notification lists hold plain pointers to an agent, so its deletion has to
// blank each of them. The test sets up one of every kind and looks at them afterwards.
TEST_F(AIAgentTest, DeletedAgentLeavesNoPointerBehind) {
  CLandUnit* army = Army(a_, kCapitalA, {100});
  CLandUnit* training = Army(a_, kMidA, {50});
  // Moves the unit to the training list, so deletion must search that list as well as the active
  // units.
  a_->units.Remove(training);
  a_->unitsInTraining.Append(training);
  auto* agent = new RecordingAgent(a_, KingA(), nullptr, "x");
  agent->AssignNewId();
  army->SetAgent(agent);
  training->SetAgent(agent);
  agent->Start();
  agent->BounceUnit(army);
  agent->Subscribe(kAIArmyArrived, false);
  agent->Subscribe(kAIProvinceChangedHands, true);
  GetProvince(kMidA)->planningAgent = agent;
  // Makes sure the watcher was really there; otherwise the empty list after the deletion would
  // prove nothing.
  ASSERT_TRUE(army->watchers.Contains(agent));
  delete agent;
  EXPECT_EQ(army->agent, nullptr);
  EXPECT_EQ(training->agent, nullptr);
  EXPECT_TRUE(army->watchers.IsEmpty());
  EXPECT_EQ(GetProvince(kMidA)->planningAgent, nullptr);
  EXPECT_EQ(CountAISubscriptions(agent), 0);
  // The blanked entries are passed over (and unlinked) by the next walk.
  army->Notify(kAIArmyArrived);
  EXPECT_TRUE(g_AINotificationLists[kAIArmyArrived].IsEmpty());
}

// Mixes the agent's entries with another agent's, so that removing too much shows up as well as
// removing too little.
TEST_F(AIAgentTest, DeletedAgentTakesOutEveryEntryItHasLeft) {
  CLandUnit* first = Army(a_, kCapitalA, {100});
  CLandUnit* second = Army(a_, kMidA, {100});
  CLandUnit* gone = Army(a_, kMidA, {100});
  auto* other = new RecordingAgent(a_, KingA(), nullptr, "other");
  other->AssignNewId();
  auto* agent = new RecordingAgent(a_, KingA(), nullptr, "x");
  agent->AssignNewId();
  agent->BounceUnit(first);
  other->BounceUnit(second);
  // Both agents now watch this unit, and only the other one may remain.
  agent->BounceUnit(second);
  agent->BounceUnit(gone);
  // Taken out of the country's list before the deletion, so the country keeps no pointer to it.
  // The agent's later deletion must cope with a watched unit that no longer exists.
  a_->units.Remove(gone);
  delete gone;  // its watcher list goes with it
  // Subscribed twice to one kind, once taken out again, once left; the other agent's
  // entries stay where they are.
  agent->Subscribe(kAIWarDeclared, false);
  other->Subscribe(kAIWarDeclared, false);
  agent->Subscribe(kAIWarDeclared, false);
  agent->Unsubscribe(kAIWarDeclared);
  agent->Subscribe(kAIPeace, true);
  // Two for war less the one taken out, plus one for peace.
  EXPECT_EQ(CountAISubscriptions(agent), 2);
  delete agent;
  EXPECT_EQ(CountAISubscriptions(agent), 0);
  EXPECT_EQ(CountAISubscriptions(other), 1);
  EXPECT_TRUE(first->watchers.IsEmpty());
  // Asserted first, because First() below needs an entry to look at.
  ASSERT_EQ(second->watchers.Count(), 1);
  EXPECT_EQ(second->watchers.First().Item(), other);
  // Lists cleared under a live agent: its deletion later finds nothing to blank.
  auto* late = new RecordingAgent(a_, KingA(), nullptr, "late");
  late->AssignNewId();
  late->Subscribe(kAIPeace, false);
  ClearAINotificationLists();
  delete late;
  // The other agent's war entry went with the clearing too, so every list is empty although that
  // agent still lives.
  for (const auto& list : g_AINotificationLists) EXPECT_TRUE(list.IsEmpty());
  delete other;
}

// Holding a unit also puts the agent on the unit's watcher list, so letting go has to undo both
// sides.
TEST_F(AIAgentTest, ReleasingUnitsLeavesTheirWatcherLists) {
  CLandUnit* army = Army(a_, kCapitalA, {100});
  CLandUnit* retreating = Army(a_, kCapitalA, {100});
  // Must be set before BounceUnit, which refuses the unit because of it.
  retreating->SetRetreatFlag();
  auto* agent = new RecordingAgent(a_, KingA(), nullptr, "x");
  agent->AssignNewId();
  agent->BounceUnit(army);
  agent->BounceUnit(retreating);  // not free: rejected
  EXPECT_TRUE(agent->HoldsUnit(army));
  EXPECT_FALSE(agent->HoldsUnit(retreating));
  EXPECT_TRUE(retreating->watchers.IsEmpty());
  agent->ReleaseAllUnits();
  EXPECT_FALSE(agent->HoldsUnit(army));
  EXPECT_TRUE(army->watchers.IsEmpty());
  // A watched unit that is deleted is dropped from the held list.
  agent->BounceUnit(army);
  a_->units.Remove(army);
  delete army;
  // The unit's deletion told its watcher, so the agent does not keep a dangling pointer.
  EXPECT_TRUE(agent->heldUnits.IsEmpty());
  delete agent;
}

// Orders an army on behalf of an agent, cancels it during training and checks that the agent is
// told.
TEST_F(AIAgentTest, CancelledArmyInTrainingReachesItsAgent) {
  std::vector<std::string> log;
  auto* agent = new RecordingAgent(a_, KingA(), &log, "x");
  agent->AssignNewId();
  agent->Start();
  // Enough money and grain that the order is not refused for want of them.
  a_->treasury = 1000.0f;
  a_->grain = 500;
  // The ids are made here and passed in the event, so the test can find the army and its
  // construction marker afterwards.
  const CObjectId armyId = NewObjectId();
  const CObjectId marker = NewObjectId();
  auto* build = new CKVEvent_CREATE_ARMY(_CKVEVT_BUILD_ARMY_, a_->Id());
  build->Set(CKVEvent_CREATE_ARMY::kProvince, kCapitalA);
  build->Set(CKVEvent_CREATE_ARMY::kArmy, armyId);
  build->Set(CKVEvent_CREATE_ARMY::kMarker, marker);
  build->Set(CKVEvent_CREATE_ARMY::kSentDate, CDate(0, 0, 1250));
  // The agent goes in by id, and the new army comes out pointing to the agent itself.
  build->Set(CKVEvent_CREATE_ARMY::kAgent, agent->Id());
  build->Set(CKVEvent_CREATE_ARMY::kTroops, 0, 200);
  DispatchAndDeleteEvent(build);
  CUnit* army = FindUnit(armyId);
  ASSERT_NE(army, nullptr);
  EXPECT_EQ(army->agent, agent);
  ASSERT_NE(FindConstruction(marker), nullptr);
  log.clear();

  CKVEvent_KILL cancel(_CKVEVT_CANCEL_CONSTRUCTION_, a_->Id());
  // The cancel names the construction marker, not the army; the army is found through it and
  // removed.
  cancel.Set(CKVEvent_KILL::kObject, marker);
  a_->HandleEvent(&cancel);
  // The agent hears the number of the army that was lost, as the army itself is gone by the next
  // check.
  EXPECT_EQ(log, std::vector<std::string>({"x: raising cancelled " + std::to_string(armyId.number)}));
  EXPECT_EQ(FindUnit(armyId), nullptr);
  delete agent;
}

// Kill only queues the deletion. If the game ends before the dispatch, the teardown has to free
// the agent instead.
TEST_F(AIAgentTest, TeardownFreesAgentsStillDying) {
  auto* agent = new RecordingAgent(a_, KingA(), nullptr, "x");
  agent->AssignNewId();
  agent->Kill();
  ASSERT_EQ(DyingAgents().size(), 1u);
  // The game's teardown: the computer players are dropped, the queued KILLs never run.
  for (CCountry* country : g_Countries) {
    // Country slots can be empty.
    if (country) country->ReleaseComputerPlayer();
  }
  GetGameSessionHooks().clearAINotificationLists();
  g_Scheduler.Clear();
  EXPECT_TRUE(DyingAgents().empty());
  EXPECT_FALSE(ComputerA()->HasKing());
  // Counts every agent, the computer player's own included. The test deletes nothing itself, so
  // zero shows that the teardown freed them all.
  EXPECT_EQ(LiveAgentCount(), 0u);
}

}  // namespace
