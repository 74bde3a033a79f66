// The diplomat, the relation agents and the declare-war plan: whom a computer country picks
// for a war from its wake-ups and from unit bids, what stops a proposal, the plan's one
// request, and the answers to alliance invitations.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "ai/ministers/diplomat.h"
#include "ai/plans/declare_war_plan.h"
#include "platform/random.h"
#include "tests/ai/ai_world.h"
#include "world/country/country_notices.h"
#include "world/country/country_requests.h"
#include "world/country/ledger.h"
#include "world/country/relations.h"

namespace {

using namespace ai_test;

struct WarRequest {
  int declaring;
  int target;
  bool operator==(const WarRequest&) const = default;
};

// Records the requests that reach the host's services.
class RequestRecorder : public CIdHolder {
 public:
  int HandleEvent(CKVEvent* event) override {
    ++requests;
    if (event->GetType() == _CKVEVT_REQ_SETUP_WAR_) {
      wars.push_back({ReadField(*event, kRequestFirstCountry), ReadField(*event, kRequestSecondCountry)});
    }
    return 0;
  }
  int requests = 0;
  std::vector<WarRequest> wars;
};

// The n-th draw from now of the game's generator (1 the next), without drawing.
int DrawAhead(int n) {
  platform::LcgRandom copy(platform::GameRandState());
  int value = 0;
  for (int i = 0; i < n; ++i) value = copy.Next();
  return value;
}

class AIDiplomatTest : public AIWorldTest {
 protected:
  void SetUp() override {
    AIWorldTest::SetUp();
    receivers::Registered().isGameRunning = [] { return true; };
    receivers::Registered().requestDispatcher = [this]() -> CIdHolder* { return &recorder_; };
  }
  void TearDown() override {
    SetNoWarFlag(false);
    AIWorldTest::TearDown();
  }

  // The country of the id led by a computer player, owning the provinces in this order.
  CCountry* Computer(int id, std::initializer_list<int> provinces) {
    for (int p : provinces) Disown(p);
    CCountry* country = id == 1 ? a_ : ReplaceCountry(id, kControlComputer);
    for (int p : provinces) GetProvince(p)->SetOwnerQuiet(country);
    if (id == 3) c_ = country;
    if (id == 4) d_ = country;
    return country;
  }
  static void Owns(CCountry* country, std::initializer_list<int> provinces) {
    for (int p : provinces) {
      Disown(p);
      GetProvince(p)->SetOwnerQuiet(country);
    }
  }
  static void UpdateStatistics() {
    for (CCountry* country : g_Countries) {
      if (country) country->UpdateNeighbourStatistics();
    }
  }

  // Starts the country's King; answers its diplomat.
  static CAIDiplomat* StartDiplomat(CCountry* country) {
    CAIKing* king = dynamic_cast<CAICountry*>(country)->GetKing();
    king->Start();
    for (CAIAgent* child : king->children) {
      if (auto* diplomat = dynamic_cast<CAIDiplomat*>(child)) return diplomat;
    }
    ADD_FAILURE() << "no diplomat";
    return nullptr;
  }

  // The war requests of one wake-up of the diplomat, the plans it leaves dealt with.
  std::vector<WarRequest> WakeUp(CAIDiplomat* diplomat) {
    recorder_.wars.clear();
    diplomat->WakeUp(0);
    g_Scheduler.DispatchDue();
    return recorder_.wars;
  }

  RequestRecorder recorder_;
  // The test plans' notes; a member, as the plans outlive the test body.
  std::vector<std::string> planLog_;
};

// Wake-ups

struct WakeUpCase {
  const char* what;
  int own;                   // the computer country's id
  bool major;                // its major flag
  std::vector<int> others;   // further countries made, each taking province 13 in turn
  int rivalProvinces;        // provinces of another major country (D, id 4): 2 or 3
  std::vector<int> targets;  // the war requests expected
};

void PrintTo(const WakeUpCase& c, std::ostream* out) { *out << c.what; }

class AIDiplomatWakeUpTest : public AIDiplomatTest, public ::testing::WithParamInterface<WakeUpCase> {};

TEST_P(AIDiplomatWakeUpTest, PicksTheTraditionalEnemyThenANeighbour) {
  const WakeUpCase& c = GetParam();
  // A owns 1 to 3 and borders B (4, 5); C owns 6, 7 and borders D (8, 9).
  CCountry* own = c.own == 1 ? a_ : Computer(c.own, {kStraitC, kInnerC});
  own->major = c.major;
  for (int id : c.others) Owns(Make(id), {kNoMansLand});
  // The rival: D, a major outside the table, with 8 and 9 and, for 3 provinces, 13.
  d_->major = true;
  Owns(d_, {kWestD, kEastD});
  if (c.rivalProvinces == 3) Owns(d_, {kNoMansLand});
  UpdateStatistics();
  CAIDiplomat* diplomat = StartDiplomat(own);
  ASSERT_NE(diplomat, nullptr);
  std::vector<WarRequest> expected;
  for (int target : c.targets) expected.push_back({c.own, target});
  // Nothing changes between the wake-ups (the requests are only recorded): the same answer.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(WakeUp(diplomat), expected) << i;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AIDiplomatWakeUpTest,
    ::testing::Values(WakeUpCase{"not major", 1, false, {}, 3, {}},
                      WakeUpCase{"the largest major", 1, true, {}, 2, {}},
                      WakeUpCase{"as large as another major: its neighbour", 1, true, {}, 3, {2}},
                      WakeUpCase{"a traditional enemy exists", 1, true, {11}, 3, {11}},
                      // 14 is left without provinces by 10: it exists all the same.
                      WakeUpCase{"the first of the row", 1, true, {10, 14}, 3, {10}},
                      WakeUpCase{"3 without 46 takes 43 without a border", 3, true, {43}, 2, {43}},
                      WakeUpCase{"3 with 46 and 43", 3, true, {43, 46}, 2, {46}},
                      WakeUpCase{"a neighbour larger than the country", 3, true, {}, 3, {}}),
    [](const ::testing::TestParamInfo<WakeUpCase>& info) { return "case" + std::to_string(info.index); });

TEST_F(AIDiplomatTest, AWakeUpReschedulesFirstAndSkipsACountryAtWarOnItsBorders) {
  a_->major = true;
  d_->major = true;
  Owns(d_, {kWestD, kEastD, kNoMansLand});
  UpdateStatistics();
  ASSERT_TRUE(a_->borders[2]);
  CAIDiplomat* diplomat = StartDiplomat(a_);
  // The delay of a major country: 5 + b mod 10 + 10 a, the draws a then b.
  auto nextTicks = [&] {
    std::vector<int> days;
    for (CKVEvent* tick : Queued(_CKVEVT_AI_TICK_)) {
      if (tick->GetReceiver() == diplomat->Id()) {
        days.push_back(tick->GetDate().DayCount() - clock_.GetDate().DayCount());
      }
    }
    return days;
  };
  g_Scheduler.Clear();
  const int a = DrawAhead(1) % 3;
  const int b = DrawAhead(2);
  // At war with B, its neighbour (the flag is recomputed by the wake-up): no proposal, but
  // a wake-up.
  SetWar(a_, b_);
  EXPECT_FALSE(a_->IsAtWarWithAnyone());
  EXPECT_TRUE(WakeUp(diplomat).empty());
  EXPECT_TRUE(a_->IsAtWarWithAnyone());
  EXPECT_EQ(nextTicks(), std::vector<int>{5 + b % 10 + 10 * a});
}

TEST_F(AIDiplomatTest, AWarAcrossTheSeaDoesNotKeepAGreatPowerFromWarAtHome) {
  // A (1 to 3) borders B (4, 5); C (6, 7) lies across the strait and borders nobody of A's.
  a_->major = true;
  d_->major = true;
  Owns(d_, {kWestD, kEastD, kNoMansLand});
  UpdateStatistics();
  ASSERT_FALSE(a_->borders[3]);
  CAIDiplomat* diplomat = StartDiplomat(a_);
  SetWar(a_, c_);
  EXPECT_EQ(WakeUp(diplomat), (std::vector<WarRequest>{{1, 2}}));
  EXPECT_TRUE(a_->IsAtWarWithAnyone());
  // A traditional enemy it is at war with already is passed over for the next of its row.
  Make(10);
  Make(11);
  UpdateStatistics();
  EXPECT_EQ(WakeUp(diplomat), (std::vector<WarRequest>{{1, 10}}));
  SetWar(a_, g_Countries[10]);
  ASSERT_FALSE(a_->borders[10]);
  EXPECT_EQ(WakeUp(diplomat), (std::vector<WarRequest>{{1, 11}}));
  // At war with the neighbour as well: nothing.
  SetWar(a_, b_);
  EXPECT_TRUE(WakeUp(diplomat).empty());
}

TEST_F(AIDiplomatTest, TheDelayRangesOfMajorAndOtherCountries) {
  for (const bool major : {true, false}) {
    a_->major = major;
    int low = 1000;
    int high = 0;
    for (unsigned seed = 1; seed <= 2000; ++seed) {
      platform::GameSrand(seed);
      CAIDiplomat diplomat(KingA());
      diplomat.AssignNewId();
      diplomat.Start();
      for (CKVEvent* tick : Queued(_CKVEVT_AI_TICK_)) {
        if (tick->GetReceiver() != diplomat.Id()) continue;
        const int days = tick->GetDate().DayCount() - clock_.GetDate().DayCount();
        low = std::min(low, days);
        high = std::max(high, days);
      }
      diplomat.Stop();
      g_Scheduler.Clear();
    }
    EXPECT_EQ(low, major ? 5 : 40) << major;
    EXPECT_EQ(high, major ? 34 : 139) << major;
  }
}

TEST_F(AIDiplomatTest, BorderCandidatesArePickedBySeed) {
  // D (8, 9) borders C (6, 7) and B (13); A, a major with five provinces, is larger.
  a_->major = true;
  Owns(a_, {kWestB, kStraitB});
  Owns(b_, {kNoMansLand});
  CCountry* d = Computer(4, {kWestD, kEastD});
  d->major = true;
  UpdateStatistics();
  ASSERT_TRUE(d->borders[2]);
  ASSERT_TRUE(d->borders[3]);
  CAIDiplomat* diplomat = StartDiplomat(d);
  std::vector<int> picked;
  for (unsigned seed = 1; seed <= 20; ++seed) {
    platform::GameSrand(seed);
    // Two draws for the next wake-up, then the pick among B and C.
    const int expected = DrawAhead(3) % 2 == 0 ? 2 : 3;
    const std::vector<WarRequest> wars = WakeUp(diplomat);
    ASSERT_EQ(wars.size(), 1u);
    EXPECT_EQ(wars[0].target, expected);
    picked.push_back(wars[0].target);
  }
  EXPECT_NE(std::count(picked.begin(), picked.end(), 2), 0);
  EXPECT_NE(std::count(picked.begin(), picked.end(), 3), 0);
  // C grown beyond D is no candidate any more.
  Owns(c_, {kCapitalA});
  UpdateStatistics();
  for (unsigned seed = 1; seed <= 5; ++seed) {
    platform::GameSrand(seed);
    EXPECT_EQ(WakeUp(diplomat), (std::vector<WarRequest>{{4, 2}}));
  }
}

TEST_F(AIDiplomatTest, WithoutNeighboursTheNearestCoastalCountry) {
  // D owns the east mass (6 to 9) and borders nobody; A (1 to 4) is as large and a major.
  a_->major = true;
  Owns(a_, {kWestB});
  CCountry* d = Computer(4, {kStraitC, kInnerC, kWestD, kEastD});
  d->major = true;
  auto coastal = [](int province, int sea) {
    GetProvince(province)->coast = true;
    GetProvince(province)->harbourValue = sea;
  };
  struct Case {
    const char* what;
    bool ownCoast;
    bool bCoast;
    bool bFar;
    int expected;  // 0: none
  };
  // D's first province, 6, lies at (1600, 1600); A's first, 1, at (1000, 1000) and B's only
  // one, 5, at (1200, 1600), or (3000, 3000) when far.
  const Case cases[] = {
      {"B nearer", true, true, false, 2},
      {"B not coastal", true, false, false, 1},
      {"B far", true, true, true, 1},
      {"the own country not coastal", false, true, false, 0},
  };
  Owns(b_, {kStraitB});
  Disown(kWestB);
  Owns(a_, {kWestB});
  const CBoundingBox near = GetProvince(kStraitB)->box;
  CAIDiplomat* diplomat = StartDiplomat(d);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int p = 1; p <= kNoMansLand; ++p) {
      GetProvince(p)->coast = false;
      GetProvince(p)->harbourValue = 0;
    }
    coastal(kCapitalA, kBalticNorth);
    if (c.ownCoast) coastal(kStraitC, kStrait);
    if (c.bCoast) coastal(kStraitB, kStrait);
    GetProvince(kStraitB)->box = c.bFar ? CBoundingBox{2950, 2950, 3050, 3050} : near;
    UpdateStatistics();
    bool anyBorder = false;
    for (bool border : d->borders) anyBorder = anyBorder || border;
    ASSERT_FALSE(anyBorder);
    std::vector<WarRequest> expected;
    if (c.expected) expected.push_back({4, c.expected});
    EXPECT_EQ(WakeUp(diplomat), expected);
  }
  GetProvince(kStraitB)->box = near;
}

// Unit bids

TEST_F(AIDiplomatTest, UnitBidsProposeByRelationAndDrawEveryTime) {
  CAIDiplomat* diplomat = StartDiplomat(a_);
  struct Case {
    float relation;
    int chance;
  };
  for (const Case& c : {Case{-1.0f, 6}, Case{0.0f, 1}, Case{50.0f, 1}, Case{50.5f, 0}, Case{200.0f, 0}}) {
    SCOPED_TRACE(c.relation);
    a_->relations->Get(2)->SetValue(c.relation);
    platform::GameSrand(5);
    int proposals = 0;
    for (int i = 0; i < 400; ++i) {
      const int draw = DrawAhead(1);
      const std::uint32_t after = [] {
        platform::LcgRandom copy(platform::GameRandState());
        copy.Next();
        return copy.State();
      }();
      recorder_.wars.clear();
      diplomat->OnUnitBid(a_, b_, GetProvince(kMidA), 1.0f);
      g_Scheduler.DispatchDue();
      ASSERT_EQ(platform::GameRandState(), after) << "one draw a bid";
      const bool proposed = draw % 100 < c.chance;
      const std::vector<WarRequest> expected =
          proposed ? std::vector<WarRequest>{{1, 2}} : std::vector<WarRequest>{};
      EXPECT_EQ(recorder_.wars, expected);
      proposals += proposed;
    }
    if (c.chance == 0) {
      EXPECT_EQ(proposals, 0);
    } else {
      EXPECT_GT(proposals, 0);
    }
  }
  // Another country's bid is not ours: no draw.
  const std::uint32_t before = platform::GameRandState();
  diplomat->OnUnitBid(b_, c_, GetProvince(kMidA), 1.0f);
  EXPECT_EQ(platform::GameRandState(), before);
}

TEST_F(AIDiplomatTest, ANonMajorProposesOnlyFromBids) {
  a_->major = false;
  d_->major = true;
  Owns(d_, {kWestD, kEastD, kNoMansLand});
  a_->relations->Get(2)->SetValue(-100.0f);
  UpdateStatistics();
  CAIDiplomat* diplomat = StartDiplomat(a_);
  for (int i = 0; i < 20; ++i) EXPECT_TRUE(WakeUp(diplomat).empty());
  int proposals = 0;
  for (int i = 0; i < 200; ++i) {
    recorder_.wars.clear();
    diplomat->OnUnitBid(a_, b_, GetProvince(kMidA), 1.0f);
    g_Scheduler.DispatchDue();
    proposals += static_cast<int>(recorder_.wars.size());
  }
  EXPECT_GT(proposals, 0);
}

TEST_F(AIDiplomatTest, ABidAboutTheOwnCountryEndsInACancelledPlan) {
  CAIDiplomat* diplomat = StartDiplomat(a_);
  a_->relations->Get(1)->SetValue(-100.0f);
  const std::size_t agents = LiveAgentCount();
  for (int i = 0; i < 200; ++i) {
    diplomat->OnUnitBid(a_, a_, GetProvince(kMidA), 1.0f);
    EXPECT_TRUE(diplomat->children.IsEmpty());
  }
  g_Scheduler.DispatchDue();
  EXPECT_TRUE(recorder_.wars.empty());
  EXPECT_EQ(LiveAgentCount(), agents);
}

// Proposals and the plan

TEST_F(AIDiplomatTest, WhatStopsAProposal) {
  CAIDiplomat* diplomat = StartDiplomat(a_);
  CAIRelationAgent* towardsB = KingA()->RelationAgent(2);
  ASSERT_NE(towardsB, nullptr);
  EXPECT_EQ(towardsB->GetParent(), diplomat);
  auto propose = [&] {
    recorder_.wars.clear();
    towardsB->ProposeWar();
    g_Scheduler.DispatchDue();
    return recorder_.wars;
  };
  SetNoWarFlag(true);
  EXPECT_TRUE(propose().empty());
  SetNoWarFlag(false);
  SetWar(a_, b_);
  EXPECT_TRUE(propose().empty());
  a_->relations->Get(2)->war = false;
  b_->relations->Get(1)->war = false;
  // An ally: the plan is made and cancels.
  SetAlliance(a_, b_);
  EXPECT_TRUE(propose().empty());
  a_->relations->Get(2)->alliance = false;
  b_->relations->Get(1)->alliance = false;
  EXPECT_EQ(propose(), (std::vector<WarRequest>{{1, 2}}));
  // A country that does not exist.
  CAIRelationAgent* towards30 = KingA()->RelationAgent(30);
  recorder_.wars.clear();
  towards30->ProposeWar();
  g_Scheduler.DispatchDue();
  EXPECT_TRUE(recorder_.wars.empty());
}

TEST_F(AIDiplomatTest, AtMostThreePlansAndOnlyOnesThatCount) {
  CAIDiplomat* diplomat = StartDiplomat(a_);
  std::vector<std::string>& log = planLog_;
  auto plan = [&](const std::string& name, float score) {
    auto* made = new TestPlan(KingA(), kPlanDeclareWar, &log, name);
    made->SetParent(diplomat);
    made->score = score;
    return made;
  };
  // A root score of 0.001 is too little.
  diplomat->ProposeChild(plan("weak", 0.001f));
  EXPECT_EQ(log, std::vector<std::string>{"weak: deleted"});
  log.clear();
  for (const char* name : {"p1", "p2", "p3"}) diplomat->ProposeChild(plan(name, 10.0f));
  EXPECT_EQ(diplomat->children.Count(), 3);
  EXPECT_TRUE(log.empty());
  diplomat->ProposeChild(plan("p4", 10.0f));
  EXPECT_EQ(log, std::vector<std::string>{"p4: deleted"});
  // A proposal through a relation agent is deleted as well: no request.
  KingA()->RelationAgent(2)->ProposeWar();
  g_Scheduler.DispatchDue();
  EXPECT_TRUE(recorder_.wars.empty());
  EXPECT_EQ(diplomat->children.Count(), 3);
}

TEST_F(AIDiplomatTest, TheDeclareWarPlanSendsOneRequestAndGoes) {
  CAIDiplomat* diplomat = StartDiplomat(a_);
  const std::size_t agents = LiveAgentCount();
  auto* plan = new CAIDeclareWarPlan(KingA());
  plan->InitDeclaration(diplomat, 3);
  EXPECT_EQ(plan->GetParent(), diplomat);
  EXPECT_EQ(plan->rootPlan, plan);
  EXPECT_FALSE(plan->Id().IsNull());
  EXPECT_FALSE(diplomat->children.Contains(plan)) << "not adopted by the initialisation";
  EXPECT_EQ(plan->GetPlanType(), 24);
  EXPECT_STREQ(plan->GetClassName(), "_CAI_PLAN_DECLARE_WAR_");
  plan->SetPriority(-5.0f);
  EXPECT_FLOAT_EQ(plan->score, 10.0f);
  EXPECT_TRUE(plan->CanDeclare());
  const int before = recorder_.requests;
  diplomat->ProposeChild(plan);
  EXPECT_EQ(recorder_.requests, before + 1);
  EXPECT_EQ(recorder_.wars, (std::vector<WarRequest>{{1, 3}}));
  EXPECT_TRUE(diplomat->children.IsEmpty());
  EXPECT_TRUE(plan->IsFinished());
  g_Scheduler.DispatchDue();
  EXPECT_EQ(LiveAgentCount(), agents) << "the plan is gone";
  // On itself: cancelled, no request.
  auto* self = new CAIDeclareWarPlan(KingA());
  self->InitDeclaration(diplomat, 1);
  self->SetPriority(0.0f);
  EXPECT_FALSE(self->CanDeclare());
  diplomat->ProposeChild(self);
  EXPECT_TRUE(self->IsCancelled());
  EXPECT_EQ(recorder_.wars.size(), 1u);
  g_Scheduler.DispatchDue();
  EXPECT_EQ(LiveAgentCount(), agents);
}

TEST_F(AIDiplomatTest, TheStandingAgentsAndTheirSubscription) {
  CAIDiplomat* diplomat = StartDiplomat(a_);
  EXPECT_STREQ(diplomat->GetClassName(), "Agent");
  EXPECT_STREQ(KingA()->RelationAgent(5)->GetClassName(), "Agent");
  EXPECT_EQ(CountAISubscriptions(diplomat), 1);
  int bids = 0;
  for (CAIAgent* agent : g_AINotificationLists[kAIUnitBid]) bids += agent == diplomat;
  EXPECT_EQ(bids, 1);
  KingA()->Stop();
  EXPECT_EQ(CountAISubscriptions(diplomat), 0);
}

// Alliance answers

TEST_F(AIDiplomatTest, AllianceAnswers) {
  KingA()->Start();
  CAIRelationAgent* towardsB = KingA()->RelationAgent(2);
  b_->ledger->incomeLastYearSum = 0.0f;
  a_->treasury = 100.0f;
  // An own relation below -150 refuses without a draw; at exactly -150 the draw is made.
  a_->relations->Get(2)->SetValue(-151.0f);
  std::uint32_t state = platform::GameRandState();
  EXPECT_FALSE(towardsB->AcceptsAlliance());
  EXPECT_EQ(platform::GameRandState(), state);
  a_->relations->Get(2)->SetValue(-150.0f);
  towardsB->AcceptsAlliance();
  EXPECT_NE(platform::GameRandState(), state);
  // Both relations 0, a treasury of 100 and an inviter without income: 25 in 100.
  a_->relations->Get(2)->SetValue(0.0f);
  b_->relations->Get(1)->SetValue(0.0f);
  platform::GameSrand(11);
  int accepted = 0;
  for (int i = 0; i < 1000; ++i) {
    const bool expected = DrawAhead(1) % 100 < 25;
    const bool answer = towardsB->AcceptsAlliance();
    EXPECT_EQ(answer, expected);
    accepted += answer;
  }
  EXPECT_GT(accepted, 200);
  EXPECT_LT(accepted, 300);
  // No such country: refused.
  EXPECT_FALSE(KingA()->RelationAgent(30)->AcceptsAlliance());
}

}  // namespace
