// The military minister's base: queueing candidate plans by score, starting them up to the
// limit, the near-province bonus, the unit bid, offering units nearest first and the
// minister's wake-ups.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ai/ministers/military_minister.h"
#include "ai/plans/province_plan.h"
#include "core/event_payloads.h"
#include "tests/ai/ai_world.h"
#include "world/session/globals.h"

namespace {

using namespace ai_test;

// A province plan whose score for each province the test sets (0 where none is set).
class TestProvincePlan : public CAIProvincePlan {
 public:
  // Passing a null log makes the plan silent. Otherwise the log must outlive the plan, because the
  // destructor still writes to it.
  TestProvincePlan(CAIKing* king, int type, std::vector<std::string>* log, std::string name,
                   std::map<int, float> scores = {})
      : CAIProvincePlan(king), type_(type), log_(log), name_(std::move(name)),
        scores_(std::move(scores)) {}
  // The deletion note is how the tests see that the minister freed a plan it had dropped from its
  // queue.
  ~TestProvincePlan() override { Note("deleted"); }
  int GetPlanType() const override { return type_; }
  // The clone keeps the type, log and score table but adds an apostrophe to the name, so log lines
  // tell a prototype "p" from its replacements "p'" and "p''".
  CAIProvincePlan* Clone(CAIKing* forKing) override {
    return new TestProvincePlan(forKing, type_, log_, name_ + "'", scores_);
  }
  // The score is written after the base call so that the table value stands whatever the base
  // computed. The "target" line marks one scoring, which lets tests count how often and by which
  // clone a province was scored.
  void SetTarget(CProvince* province, CArea* area) override {
    CAIProvincePlan::SetTarget(province, area);
    Note("target " + std::to_string(province->Number()));
    const auto it = scores_.find(province->Number());
    score = it == scores_.end() ? 0.0f : it->second;
  }
  // Noted before the base runs, so the line comes ahead of any report to the minister that the
  // base cancel sets off.
  void Cancel() override {
    Note("cancel");
    CAIProvincePlan::Cancel();
  }
  // Refuses unless a test sets accepts, so that the minister goes on to its next plan and the log
  // shows the whole order of offers.
  bool OfferArmy(CUnit* /*army*/) override {
    Note("offer");
    return accepts;
  }
  void Note(const std::string& text) {
    if (log_) log_->push_back(name_ + ": " + text);
  }

  bool accepts = false;

 private:
  int type_;
  std::vector<std::string>* log_;
  std::string name_;
  std::map<int, float> scores_;
};

// A minister that records what the classes would do.
class TestMinister : public CAIMilitaryMinister {
 public:
  TestMinister(CCountry* owner, CAIKing* king, std::vector<std::string>* log)
      : CAIMilitaryMinister(owner, king), log_(log) {}
  float ThreatScore(CProvince* /*province*/) override { return threat; }
  // The comma operator records the call and then yields false, meaning nothing was planned. The
  // hooks below that return a bool do the same.
  bool PlanAttacks() override { return Note("plan attacks"), false; }
  bool TryAttack(CProvince* province) override {
    return Note("attack " + std::to_string(province->Number())), false;
  }
  bool PlanCampaigns() override { return Note("plan campaigns"), false; }
  bool TryCampaign(CProvince* /*province*/) override { return false; }
  void OnPeaceMade() override { Note("peace"); }
  void OnWarStarted() override { Note("war"); }
  void ChooseHome() override { Note("home"); }
  void OnPlanFinished(int type, CProvince* target) override {
    Note("finished " + std::to_string(type) + " " + std::to_string(target ? target->Number() : 0));
  }
  void OnPlanCancelled(int type, CProvince* target) override {
    Note("cancelled " + std::to_string(type) + " " +
         std::to_string(target ? target->Number() : 0));
  }
  void StartInArea(CArea* target) override { StartMinister(target); }
  // The base handles the wake-up first, so plans queued by the callback come after its own work. A
  // value of 0 is the queue wake-up, any other value the periodic one.
  void WakeUp(int value) override {
    CAIMilitaryMinister::WakeUp(value);
    if (onWakeUp) onWakeUp(value);
  }
  void Note(const std::string& text) {
    if (log_) log_->push_back(text);
  }

  float threat = 0.0f;
  std::function<void(int)> onWakeUp;

 private:
  std::vector<std::string>* log_;
};

// Hears the unit bids.
class BidListener : public CAIAgent {
 public:
  BidListener(CCountry* owner, CAIKing* king) : CAIAgent(owner), king_(king) {}
  CAIKing* GetKing() override { return king_; }
  // Keeps the bids in the order they arrive, so a test can check both their number and their
  // contents.
  void OnUnitBid(CCountry* bidder, CCountry* owner, CProvince* province, float score) override {
    bids.push_back({bidder, owner, province, score});
  }
  struct Bid {
    CCountry* bidder;
    CCountry* owner;
    CProvince* province;
    float score;
  };
  std::vector<Bid> bids;

 private:
  CAIKing* king_;
};

// Builds a minister with a king and an id but does not start it. Tests that need it running call
// Start or StartInArea themselves, and some rely on it being idle.
class AIMinisterTest : public AIWorldTest {
 protected:
  void SetUp() override {
    AIWorldTest::SetUp();
    king_ = std::make_unique<RecordingKing>(a_);
    king_->AssignNewId();
    minister_ = std::make_unique<TestMinister>(a_, king_.get(), &log_);
    // Queued events name their receiver by id, so the minister needs one before it asks for a
    // wake-up.
    minister_->AssignNewId();
  }
  void TearDown() override {
    // The minister goes before the king it points to, and both go before the world they refer to.
    minister_.reset();
    king_.reset();
    AIWorldTest::TearDown();
  }

  // Target and score are set directly rather than through SetTarget, so no "target" line is logged
  // and the score table plays no part. The caller owns the plan until EnqueuePlan returns true or
  // a minister adopts it.
  TestProvincePlan* Plan(const std::string& name, float score, int target = kCapitalA,
                         int type = kPlanLandAttack) {
    auto* plan = new TestProvincePlan(king_.get(), type, &log_, name);
    plan->SetParent(minister_.get());
    plan->target = GetProvince(target);
    plan->score = score;
    return plan;
  }
  // A running child plan.
  TestProvincePlan* Running(const std::string& name, float score, int target = kCapitalA,
                            int type = kPlanLandAttack) {
    TestProvincePlan* plan = Plan(name, score, target, type);
    // Adopted before it starts, so that it already counts among the minister's children when it
    // runs.
    minister_->AdoptChild(plan);
    plan->Start();
    return plan;
  }
  bool Logged(const std::string& line) const {
    return std::find(log_.begin(), log_.end(), line) != log_.end();
  }

  std::vector<std::string> log_;
  std::unique_ptr<RecordingKing> king_;
  std::unique_ptr<TestMinister> minister_;
};

TEST_F(AIMinisterTest, CandidatesScoringZeroOrMoreAreQueuedAndThePrototypeReplaced) {
  TestMinister& m = *minister_;
  // The two scores sit on either side of the limit: 0.0 for the capital must be accepted and -0.5
  // for province 2 refused.
  m.SetPrototype(CAIMilitaryMinister::kLandAttackSlot,
                 new TestProvincePlan(king_.get(), kPlanLandAttack, &log_, "p",
                                      {{kCapitalA, 0.0f}, {kMidA, -0.5f}}));
  CAIProvincePlan* first = m.prototypes[0];
  EXPECT_FALSE(m.TryPlan(0, GetProvince(kMidA)));
  EXPECT_EQ(m.prototypes[0], first) << "a refused candidate keeps the prototype";
  EXPECT_EQ(m.QueueLength(), 0);

  // On success the prototype itself moves into the queue and a clone takes over its slot. A
  // pointer kept to the old prototype therefore names the queued plan from here on.
  EXPECT_TRUE(m.TryPlan(0, GetProvince(kCapitalA)));
  ASSERT_EQ(m.QueueLength(), 1);
  EXPECT_EQ(m.QueueEntry(0), first);
  ASSERT_NE(m.prototypes[0], nullptr);
  EXPECT_NE(m.prototypes[0], first);
  EXPECT_EQ(m.prototypes[0]->GetParent(), &m);
  // The search covers plans that are only queued, not just running ones, which is what stops the
  // second try below.
  EXPECT_EQ(m.FindPlanFor(GetProvince(kCapitalA)), first);
  // A province that already has a plan is not scored again.
  log_.clear();
  EXPECT_FALSE(m.TryPlan(0, GetProvince(kCapitalA)));
  EXPECT_TRUE(log_.empty());
  EXPECT_TRUE(m.wakeUpPending);
  // The pending flag goes with a single queued tick event, however many plans are added before it
  // is delivered.
  EXPECT_EQ(Queued(_CKVEVT_AI_TICK_).size(), 1u);
}

// The queue holds ten entries. When it is full, a newcomer must beat the last entry's score to get
// in.
TEST_F(AIMinisterTest, TheQueueKeepsTenByScoreInArrivalOrder) {
  TestMinister& m = *minister_;
  std::vector<CAIPlan*> tens;
  for (int i = 0; i < 10; ++i) {
    tens.push_back(Plan("q" + std::to_string(i), 20.0f));
    ASSERT_TRUE(m.EnqueuePlan(tens.back()));
  }
  // With ten equal scores of 20, the queue order is simply the order of arrival.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(m.QueueEntry(i), tens[static_cast<std::size_t>(i)]);

  TestProvincePlan* equal = Plan("equal", 20.0f);
  // 20 does not beat the last entry's 20, so the plan is refused. A refused plan stays with the
  // caller, which is why it is deleted here.
  EXPECT_FALSE(m.EnqueuePlan(equal));
  EXPECT_EQ(m.QueueLength(), 10);
  delete equal;

  log_.clear();
  TestProvincePlan* better = Plan("better", 21.0f);
  // 21 ranks above every 20, so the plan enters at the head, the others move down one place and
  // q9, the last, is pushed out and deleted.
  EXPECT_TRUE(m.EnqueuePlan(better));
  EXPECT_EQ(m.QueueLength(), 10);
  EXPECT_EQ(m.QueueEntry(0), better);
  for (int i = 1; i < 10; ++i) EXPECT_EQ(m.QueueEntry(i), tens[static_cast<std::size_t>(i - 1)]);
  EXPECT_EQ(log_, std::vector<std::string>({"q9: deleted"}));
  // One queue wake-up for all of them.
  EXPECT_EQ(Queued(_CKVEVT_AI_TICK_).size(), 1u);
}

TEST_F(AIMinisterTest, EqualScoresQueueBehindEarlierOnesAndTheRootScoreCounts) {
  TestMinister& m = *minister_;
  TestProvincePlan* high = Plan("high", 25.0f);
  TestProvincePlan* low = Plan("low", 15.0f);
  TestProvincePlan* first = Plan("first", 20.0f);
  TestProvincePlan* second = Plan("second", 20.0f);
  // A plan under another plan ranks by its root plan's score.
  TestProvincePlan* root = Plan("root", 30.0f);
  TestProvincePlan* sub = Plan("sub", 1.0f);
  // Its own score of 1 would put sub last, but its root scores 30, so it ranks ahead of high with
  // 25.
  sub->SetParent(root);
  for (CAIPlan* plan : {static_cast<CAIPlan*>(high), static_cast<CAIPlan*>(low),
                        static_cast<CAIPlan*>(first), static_cast<CAIPlan*>(second),
                        static_cast<CAIPlan*>(sub)}) {
    ASSERT_TRUE(m.EnqueuePlan(plan));
  }
  const std::vector<CAIPlan*> expected = {sub, high, first, second, low};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(m.QueueEntry(static_cast<int>(i)), expected[i]) << i;
  }
  // The root is the test's own.
  m.StartQueuedPlans();
  // Freed only after the queue has been worked off, because a queued sub is ranked through its
  // parent.
  delete root;
}

// All four places are taken by plans scoring 30, 25, 22 and 18. A head of 19 beats the weakest and
// takes its place, while an equal 18 does not.
TEST_F(AIMinisterTest, StartingReplacesTheWeakestRunningPlanOnlyForABetterHead) {
  struct Case {
    float head;
    bool started;
  };
  for (const Case& c : {Case{19.0f, true}, Case{18.0f, false}}) {
    SCOPED_TRACE(c.head);
    // Each case gets a new minister, so that children and queue entries of the first case cannot
    // affect the second.
    minister_ = std::make_unique<TestMinister>(a_, king_.get(), &log_);
    minister_->AssignNewId();
    TestMinister& m = *minister_;
    m.planLimit = 4;
    m.Start();
    Running("r30", 30.0f, kCapitalA);
    Running("r25", 25.0f, kMidA);
    Running("r22", 22.0f, kFortA);
    TestProvincePlan* weakest = Running("r18", 18.0f, kWestB, kPlanConquer);
    TestProvincePlan* head = Plan("head", c.head, kEastD);
    ASSERT_TRUE(m.EnqueuePlan(head));
    // This plan loses in both cases: 17 is below the new weakest of 19 after a swap and below 18
    // without one. It shows that whatever cannot be started is deleted and not kept for later.
    ASSERT_TRUE(m.EnqueuePlan(Plan("next", 17.0f, kInnerC)));
    log_.clear();
    m.StartQueuedPlans();
    EXPECT_EQ(m.QueueLength(), 0);
    // Asking for an entry past the end gives null.
    EXPECT_EQ(m.QueueEntry(0), nullptr);
    EXPECT_TRUE(Logged("next: deleted"));
    EXPECT_EQ(m.children.Contains(head), c.started);
    EXPECT_EQ(Logged("head: deleted"), !c.started);
    EXPECT_EQ(m.children.Contains(weakest), !c.started);
    EXPECT_EQ(Logged("r18: cancel"), c.started);
    // The report names the cancelled plan's type and target.
    EXPECT_EQ(Logged("cancelled 11 4"), c.started);
    // A start at the limit is an exchange, so the number of children stays at four either way.
    EXPECT_EQ(m.children.Count(), 4u);
    if (c.started) {
      EXPECT_TRUE(head->IsActive());
    }
    // Delivers what this case left in the scheduler before the next case replaces the minister.
    g_Scheduler.DispatchDue();
  }
}

TEST_F(AIMinisterTest, ADefendPlanCountsButIsNeverWeakestNorFound) {
  TestMinister& m = *minister_;
  m.planLimit = 4;
  m.Start();
  // At 1.0 this is the lowest score of all, so it would be cancelled first if defend plans could
  // be chosen as the weakest. It still fills one of the four places.
  TestProvincePlan* defend = Running("defend", 1.0f, kCapitalA, kPlanDefend);
  Running("r30", 30.0f, kMidA);
  TestProvincePlan* r25 = Running("r25", 25.0f, kFortA);
  TestProvincePlan* r22 = Running("r22", 22.0f, kWestB);
  // The defend plan targets the capital, yet the search by province passes over it. FindDefendPlan
  // is the way to reach it.
  EXPECT_EQ(m.FindPlanFor(GetProvince(kCapitalA)), nullptr);
  EXPECT_EQ(m.FindPlanFor(GetProvince(kFortA)), r25);
  EXPECT_EQ(m.FindDefendPlan(), defend);

  // 23 beats r22, the weakest plan that may be replaced, so r22 has to go and the defend plan
  // stays.
  TestProvincePlan* head = Plan("head", 23.0f, kEastD);
  ASSERT_TRUE(m.EnqueuePlan(head));
  m.StartQueuedPlans();
  EXPECT_TRUE(m.children.Contains(head));
  EXPECT_TRUE(m.children.Contains(defend));
  EXPECT_FALSE(m.children.Contains(r22));
  EXPECT_EQ(m.children.Count(), 4u);

  // With room, the queue is started from its head without cancelling anything.
  TestMinister room(a_, king_.get(), &log_);
  room.AssignNewId();
  room.planLimit = 4;
  std::vector<CAIPlan*> queued;
  for (int i = 0; i < 5; ++i) {
    // The scores run 10, 9, 8, 7, 6. The first four fill the limit of four and w4 is left over.
    queued.push_back(Plan("w" + std::to_string(i), 10.0f - static_cast<float>(i), kMidA));
    ASSERT_TRUE(room.EnqueuePlan(queued.back()));
  }
  log_.clear();
  room.StartQueuedPlans();
  EXPECT_EQ(room.children.Count(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(room.children.Contains(queued[static_cast<std::size_t>(i)]));
  // The log holds one deletion and no "cancel" line, so no running plan was given up.
  EXPECT_EQ(log_, std::vector<std::string>({"w4: deleted"}));
}

TEST_F(AIMinisterTest, ConsiderTargetsSkipsTheNearProvinceAndFavoursItsNeighbours) {
  TestMinister& m = *minister_;
  m.SetPrototype(CAIMilitaryMinister::kLandAttackSlot,
                 new TestProvincePlan(king_.get(), kPlanLandAttack, &log_, "p",
                                      {{kCapitalA, 10.0f}, {kEastD, 12.0f}, {kMidA, 50.0f},
                                       {kInnerC, -1.0f}}));
  CProvinceList list;
  // Province 2 is the near province and kEastD is listed twice, to cover the skip and the
  // duplicate in one pass.
  for (int p : {kEastD, kMidA, kCapitalA, kInnerC, kEastD}) list.Append(GetProvince(p));
  EXPECT_TRUE(m.ConsiderTargets(0, list, GetProvince(kMidA)));
  EXPECT_FALSE(Logged("p: target 2")) << "the near province is never scored";
  ASSERT_EQ(m.QueueLength(), 2);
  // The capital borders the near province: 10 + 5 ranks above 12.
  EXPECT_EQ(m.QueueEntry(0)->GetTargetProvince(), GetProvince(kCapitalA));
  // The bonus shows in the root score. Without it the capital's 10 would rank below the 12 of
  // kEastD.
  EXPECT_FLOAT_EQ(m.QueueEntry(0)->RootScore(), 15.0f);
  EXPECT_EQ(m.QueueEntry(1)->GetTargetProvince(), GetProvince(kEastD));
  EXPECT_FLOAT_EQ(m.QueueEntry(1)->RootScore(), 12.0f);
  // Each province once, the refused one included.
  const auto scored = std::count_if(log_.begin(), log_.end(),
                                    [](const std::string& l) { return l.find(": target") != std::string::npos; });
  // The three are kEastD, the capital and kInnerC. The second kEastD already has a plan and
  // province 2 is skipped.
  EXPECT_EQ(scored, 3);
  // Nothing new the second time: both have their plans, the rest score below 0.
  EXPECT_FALSE(m.ConsiderTargets(0, list, GetProvince(kMidA)));

  // The invasion slot skips nothing for the near province but stops once the fourth entry
  // is taken.
  m.SetPrototype(CAIMilitaryMinister::kInvasionSlot,
                 new TestProvincePlan(king_.get(), kPlanInvasion, &log_, "i",
                                      {{kMidA, 40.0f}, {kWestB, 30.0f}, {kStraitC, 20.0f}}));
  CProvinceList coast;
  for (int p : {kMidA, kWestB, kStraitC}) coast.Append(GetProvince(p));
  // Two entries are already queued. Province 2, scored by "i", and kWestB, scored by "i'", bring
  // the queue to four, so "i''" never gets to score province 6.
  EXPECT_TRUE(m.ConsiderTargets(CAIMilitaryMinister::kInvasionSlot, coast, GetProvince(kMidA)));
  EXPECT_EQ(m.QueueLength(), 4);
  EXPECT_TRUE(Logged("i: target 2"));
  EXPECT_FALSE(Logged("i'': target 6")) << "the fourth entry is taken";
}

TEST_F(AIMinisterTest, UnitLocationsAreConsideredOnceEachInsideTheArea) {
  BuildAreas();
  TestMinister& m = *minister_;
  m.area = GetProvince(kCapitalA)->area;
  ASSERT_NE(m.area, nullptr);
  ASSERT_NE(GetProvince(kWestB)->area, m.area);
  m.SetPrototype(CAIMilitaryMinister::kLandAttackSlot,
                 new TestProvincePlan(king_.get(), kPlanLandAttack, &log_, "p",
                                      {{kMidA, 5.0f}, {kFortA, -1.0f}, {kWestB, 9.0f}}));
  Running("capital", 1.0f, kCapitalA);
  CList<CUnit*> units;
  // One unit for each outcome: province 2 is accepted, kWestB lies outside the area, the capital
  // already has a running plan, kFortA scores below 0, and the last unit repeats province 2.
  for (int p : {kMidA, kWestB, kCapitalA, kFortA, kMidA}) units.Append(Army(b_, p, {100}));
  log_.clear();
  EXPECT_TRUE(m.ConsiderUnitLocations(CAIMilitaryMinister::kLandAttackSlot, units));
  // After "p" is queued for province 2 its clone "p'" scores province 3. Those two lines are the
  // complete log, so the other units caused no scoring.
  EXPECT_EQ(log_, std::vector<std::string>({"p: target 2", "p': target 3"}));
  ASSERT_EQ(m.QueueLength(), 1);
  EXPECT_EQ(m.QueueEntry(0)->GetTargetProvince(), GetProvince(kMidA));
  // There is no near province in this call, so the score stays at the plain 5 without a bonus.
  EXPECT_FLOAT_EQ(m.QueueEntry(0)->RootScore(), 5.0f);
}

TEST_F(AIMinisterTest, AUnitSeenIsBidForAndAttackedOnlyAtWar) {
  TestMinister& m = *minister_;
  BidListener listener(b_, king_.get());
  listener.AssignNewId();
  listener.Subscribe(kAIUnitBid, false);
  CLandUnit* stranger = Army(b_, kMidA, {100});

  // An inactive minister bids for nothing.
  m.threat = 1.0f;
  m.OnUnitSeen(stranger);
  EXPECT_TRUE(listener.bids.empty());

  // Raising the plan limit is enough to make the minister bid. It is not started here.
  m.planLimit = 4;
  // A threat of 0.05 is too small for a bid, while 0.5 below is enough and is passed on unchanged
  // as the bid's score.
  m.threat = 0.05f;
  m.OnUnitSeen(stranger);
  EXPECT_TRUE(listener.bids.empty());

  m.threat = 0.5f;
  m.OnUnitSeen(stranger);
  ASSERT_EQ(listener.bids.size(), 1u);
  EXPECT_EQ(listener.bids[0].bidder, a_);
  EXPECT_EQ(listener.bids[0].owner, b_);
  EXPECT_EQ(listener.bids[0].province, GetProvince(kMidA));
  EXPECT_FLOAT_EQ(listener.bids[0].score, 0.5f);
  // At peace the sighting leads to a bid but not to an attack.
  EXPECT_FALSE(Logged("attack 2"));

  SetWar(a_, b_);
  // The at-war flag is refreshed by hand after the war is set up, so that the minister sees its
  // country at war.
  a_->relations->UpdateAtWarFlag();
  m.OnUnitSeen(stranger);
  // Seeing the same unit again gives another bid, and now that the countries are at war its
  // province is tried for an attack as well.
  EXPECT_EQ(listener.bids.size(), 2u);
  EXPECT_TRUE(Logged("attack 2"));
  // The listener is a local object, so it leaves the bid list before it goes out of scope.
  listener.Unsubscribe(kAIUnitBid);
}

TEST_F(AIMinisterTest, UnitsAreOfferedToTheNearestPlanFirst) {
  TestMinister& m = *minister_;
  CLandUnit* army = Army(a_, kCapitalA, {100});
  Running("far", 1.0f, kEastD);
  TestProvincePlan* fort = Running("fort", 1.0f, kFortA);
  Running("mid", 1.0f, kMidA);
  Running("mid2", 1.0f, kMidA);
  Running("defend", 1.0f, kCapitalA, kPlanDefend);
  TestProvincePlan* holder = Running("holder", 1.0f, kCapitalA);
  // The holder targets the army's own province and would come first by distance. It is left out
  // because it already has the unit, and the defend plan there is not asked either.
  holder->HoldUnit(army);
  log_.clear();
  EXPECT_FALSE(m.OfferToNearestPlan(army));
  // The two plans for province 2 are equally far away and keep the order in which they were
  // adopted.
  EXPECT_EQ(log_, std::vector<std::string>(
                      {"mid: offer", "mid2: offer", "fort: offer", "far: offer"}));
  log_.clear();
  fort->accepts = true;
  EXPECT_TRUE(m.OfferToNearestPlan(army));
  // The offers stop at the first plan that accepts, so the far plan is never asked.
  EXPECT_EQ(log_, std::vector<std::string>({"mid: offer", "mid2: offer", "fort: offer"}));
  holder->DropUnit(army);
}

TEST_F(AIMinisterTest, HooksReachTheClassOnlyForItsCountryWhileStarted) {
  TestMinister& m = *minister_;
  m.OnWarDeclared(a_, b_);
  m.OnPeace(b_, a_);
  EXPECT_TRUE(log_.empty()) << "an unstarted minister ignores wars and peace";
  // Starting chooses a home once, sets the plan limit to four and makes the minister active. A
  // null area is accepted.
  m.StartInArea(nullptr);
  EXPECT_EQ(log_, std::vector<std::string>({"home"}));
  EXPECT_EQ(m.planLimit, 4);
  EXPECT_TRUE(m.IsActive());
  log_.clear();
  // The minister's country is the second one named here, which counts as much as being the first.
  // The war between b_ and c_ in the next broadcast leaves no trace in the log.
  BroadcastToAgents2(kAIWarDeclared, &CAIEventReceiver::OnWarDeclared, b_, a_);
  BroadcastToAgents2(kAIWarDeclared, &CAIEventReceiver::OnWarDeclared, b_, c_);
  BroadcastToAgents2(kAIPeace, &CAIEventReceiver::OnPeace, a_, b_);
  // The order matters: the class hears of the war before attacks are planned, and attacks are
  // planned before campaigns.
  EXPECT_EQ(log_, std::vector<std::string>({"war", "plan attacks", "plan campaigns", "peace"}));
  log_.clear();
  GetProvince(kWestB)->SetOwnerQuiet(a_);
  m.OnProvinceChangedHands(b_, GetProvince(kWestB));
  m.OnProvinceChangedHands(a_, GetProvince(kStraitC));
  EXPECT_EQ(log_, std::vector<std::string>({"home"}));

  // A finished plan is reported with its type and target; after Stop nothing is.
  log_.clear();
  TestProvincePlan* done = Running("done", 5.0f, kFortA, kPlanConquer);
  done->Finish();
  EXPECT_TRUE(Logged("finished 11 3"));
  Running("left", 5.0f, kMidA);
  m.Stop();
  EXPECT_TRUE(m.children.IsEmpty());
  // Stop removes the running plan without reporting it as cancelled, so the class gets no chance
  // to react while it is shutting down.
  EXPECT_FALSE(Logged("cancelled 2 2"));
  log_.clear();
  BroadcastToAgents2(kAIPeace, &CAIEventReceiver::OnPeace, a_, b_);
  EXPECT_TRUE(log_.empty()) << "Stop ends the subscriptions";
}

// Guards against wake-ups that queue further copies of themselves: over 3650 days there must be
// one periodic tick waiting and at most one for the queue.
TEST_F(AIMinisterTest, WakeUpsNeverPileUpOverTenYears) {
  TestMinister& m = *minister_;
  int made = 0;
  m.onWakeUp = [&](int value) {
    // Adding plans on queue wake-ups too would make each one ask for the next, so only the
    // periodic ones add work.
    if (value == 0) return;
    // Each period queues two plans; the queue wake-up starts them.
    for (int i = 0; i < 2; ++i) {
      // The scores cycle through 0 to 6, so newcomers sometimes beat a running plan and sometimes
      // do not. They can all share one province because EnqueuePlan, unlike TryPlan, does not look
      // for an existing plan.
      m.EnqueuePlan(Plan("w" + std::to_string(made), static_cast<float>(made % 7), kMidA));
      ++made;
    }
  };
  m.StartInArea(nullptr);
  const CObjectId id = m.Id();
  CDate date = GetCurrentDate();
  int queueWakeUps = 0;
  for (int day = 0; day < 3650; ++day) {
    date.AddDays(1);
    // The clock moves first, since the scheduler delivers only what is due by the current date.
    clock_.SetDate(date);
    g_Scheduler.DispatchDue();
    int periodic = 0;
    int queue = 0;
    g_Scheduler.ForEach([&](CKVEvent* event) {
      // Ticks for other receivers are left out, so the counts belong to this minister alone.
      if (event->GetType() != _CKVEVT_AI_TICK_ || event->GetReceiver() != id) return;
      (ReadField(*event, CKVEvent_AI_TICK::kValue) == 0 ? queue : periodic)++;
    });
    ASSERT_EQ(periodic, 1) << "day " << day;
    ASSERT_LE(queue, 1) << "day " << day;
    queueWakeUps += queue;
  }
  // The lower bounds on plans and queue wake-ups show that the minister really kept working, since
  // an idle one would also pass most of the limits.
  EXPECT_GT(made, 100);
  EXPECT_GT(queueWakeUps, 50);
  EXPECT_LE(m.children.Count(), 4u);
  m.Stop();
}

}  // namespace
