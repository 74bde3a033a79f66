// The computer-player country, its preferences and its King: the file reader, the answers
// to offers, the King's start, wake-ups, areas, wars and annexation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/ai_prefs.h"
#include "ai/ministers/builder.h"
#include "ai/ministers/ministers.h"
#include "ai/plans/build_plans.h"
#include "core/event_payloads.h"
#include "core/keywords.h"
#include "core/parse_context.h"
#include "platform/random.h"
#include "tests/ai/ai_world.h"
#include "tests/support/test_support.h"
#include "world/country/country_requests.h"
#include "world/country/country_services.h"

namespace {

using namespace ai_test;

// Preferences

class AIPrefsTest : public AIWorldTest {
 protected:
  void SetUp() override {
    AIWorldTest::SetUp();
    RegisterKeywords();
  }
  // Reads the text as a preferences file into the record; answers Read's answer.
  int ReadText(const std::string& text, CAIPrefs& prefs) {
    WriteFile("ai/test.ai", text);
    CParseContext context("ai\\test.ai", "r");
    return prefs.Read(context);
  }
  static std::vector<int> Areas(const CAIPrefs& prefs) { return country_test::Items(prefs.area); }
};

TEST_F(AIPrefsTest, ReadsTheFileFormat) {
  struct Case {
    const char* text;
    int answer;
    int war;
    int traders;
    std::vector<int> areas;
  };
  const Case cases[] = {
      {"", 0, 0, 0, {}},
      {"area = { sweden LAKE foo }", 0, 0, 0, {2, 9, 0}},
      {"area = { Norway } area = { Denmark Finland }", 0, 0, 0, {4, 1}},
      {"war = x3", 0, 0, 0, {}},
      {"war = 3 traders = 2", 0, 3, 2, {}},
      // An unknown key ends the read; what was read stays.
      {"war = 3 foo = 1 traders = 2", -2, 3, 0, {}},
      // The three that would hang: the end inside a list, a name without braces, a "}".
      {"war = 1 area = { Sweden", 0, 1, 0, {2}},
      {"area = Sweden war = 4", 0, 4, 0, {2}},
      {"war = 5 } traders = 6", 0, 5, 0, {}},
      // A statement without "=" is skipped.
      {"war 7 traders = 8", 0, 0, 8, {}},
  };
  for (const Case& c : cases) {
    testing_support::ClearBoxes();
    CAIPrefs prefs;
    EXPECT_EQ(ReadText(c.text, prefs), c.answer) << c.text;
    EXPECT_EQ(prefs.war, c.war) << c.text;
    EXPECT_EQ(prefs.traders, c.traders) << c.text;
    EXPECT_EQ(Areas(prefs), c.areas) << c.text;
    EXPECT_EQ(testing_support::AnyBoxContains("ai-prefs : Unexpected field"), c.answer == -2) << c.text;
  }
}

TEST_F(AIPrefsTest, EveryCountryGetsARecordAndAMissingFileIsReportedOnce) {
  WriteFile("ai/default.ai", "war = 2");
  CCountry* made = Make(6);
  auto* prefs = dynamic_cast<CAIPrefs*>(made->aiPreferences.get());
  ASSERT_NE(prefs, nullptr);
  EXPECT_EQ(prefs->war, 2);
  // A file that is missing: one report, the values kept.
  testing_support::ClearBoxes();
  made->aiPreferencesFile = "missing.ai";
  made->LoadAIPreferences();
  EXPECT_EQ(testing_support::Boxes().size(), 1u);
  EXPECT_TRUE(testing_support::AnyBoxContains("missing.ai"));
  EXPECT_EQ(prefs->war, 2);
}

// The country

using AICountryAnswersTest = AIWorldTest;

TEST_F(AICountryAnswersTest, TreasuryChangesMoveTheKingsMoney) {
  KingA()->active = true;
  a_->treasury = 500.0f;
  KingA()->AddMoney(500.0f);
  a_->AddToTreasury(0.0f, true);
  EXPECT_FLOAT_EQ(a_->treasury, 500.0f);
  EXPECT_FLOAT_EQ(KingA()->GetMoney(), 500.0f);
  a_->AddToTreasury(-300.0f, true);
  EXPECT_FLOAT_EQ(a_->treasury, 200.0f);
  EXPECT_FLOAT_EQ(KingA()->GetMoney(), 200.0f);
  KingA()->active = false;
}

// Records the requests that reach the host's services.
class ServiceRecorder : public CIdHolder {
 public:
  int HandleEvent(CKVEvent* event) override {
    types.push_back(event->GetType());
    return 0;
  }
  std::vector<int> types;
};

TEST_F(AICountryAnswersTest, OffersAreAnsweredByTheActiveKing) {
  ServiceRecorder recorder;
  receivers::Registered().isGameRunning = [] { return true; };
  receivers::Registered().requestDispatcher = [&]() -> CIdHolder* { return &recorder; };
  KingA()->Start();
  auto answers = [&](int type, int first, int second) {
    recorder.types.clear();
    CKVEvent_REQ_OFFER_PEACE offer(type, a_->Id());
    offer.Set(CKVEvent_REQ_OFFER_PEACE::kCountry, first);
    offer.Set(CKVEvent_REQ_OFFER_PEACE::kOtherCountry, second);
    a_->HandleEvent(&offer);
    return recorder.types;
  };
  // Peace offers name the receiver first; invitations and proposals the sender first.
  EXPECT_EQ(answers(_CKVEVT_EXEC_OFFER_PEACE_, 1, 2).size(), 1u);
  EXPECT_EQ(answers(_CKVEVT_EXEC_INVITE_ALLIANCE_, 2, 1).size(), 1u);
  // Ids outside 1 to 65 get no answer.
  EXPECT_TRUE(answers(_CKVEVT_EXEC_OFFER_PEACE_, 1, 0).empty());
  EXPECT_TRUE(answers(_CKVEVT_EXEC_OFFER_PEACE_, 1, 66).empty());

  // Marriage: accepted when the relation is above rand mod 100.
  struct Case {
    float relation;
    int acceptedOf1000;
  };
  for (const Case& c : {Case{0.0f, 0}, Case{40.0f, 400}}) {
    a_->relations->Get(2)->SetValue(c.relation);
    platform::GameSrand(77);
    int accepted = 0;
    for (int i = 0; i < 1000; ++i) {
      const int expected = platform::LcgRandom(platform::GameRandState()).Next() % 100;
      const std::vector<int> posted = answers(kEventMarriageProposal, 2, 1);
      ASSERT_EQ(posted.size(), 1u);
      const bool accept = c.relation > static_cast<float>(expected);
      EXPECT_EQ(posted[0] == kRequestAcceptMarriage, accept);
      accepted += accept ? 1 : 0;
    }
    if (c.acceptedOf1000 == 0) { EXPECT_EQ(accepted, 0); }
    if (c.acceptedOf1000 > 0) {
      EXPECT_GT(accepted, 340);
      EXPECT_LT(accepted, 460);
    }
  }
  // An inactive King answers nothing.
  KingA()->Stop();
  EXPECT_TRUE(answers(_CKVEVT_EXEC_OFFER_PEACE_, 1, 2).empty());
  receivers::Registered().requestDispatcher = nullptr;
}

// The King

class AIKingTest : public AIWorldTest {
 protected:
  static int CountOf(const CAIKing* king, const char* className) {
    int n = 0;
    for (const CAIAgent* child : king->children) n += std::string(child->GetClassName()) == className;
    return n;
  }
  static int WarGenerals(const CAIKing* king) {
    int n = 0;
    for (const CAIMilitaryMinister* general : king->Generals()) {
      const auto* g = dynamic_cast<const CAIGeneral*>(general);
      n += g && g->IsWarGeneral() ? 1 : 0;
    }
    return n;
  }
};

TEST_F(AIKingTest, StartMakesItsAgentsAndTakesItsUnits) {
  BuildAreas();
  CLandUnit* army = Army(a_, kMidA, {100});
  CNavalUnit* fleet = Fleet(a_, kBalticNorth, {3});
  a_->treasury = 250.0f;
  CAIKing* king = KingA();
  king->Start();
  EXPECT_TRUE(king->active);
  EXPECT_EQ(army->agent, king);
  EXPECT_EQ(fleet->agent, king);
  EXPECT_FLOAT_EQ(king->GetMoney(), 250.0f);
  EXPECT_EQ(GetProvince(kFortA)->planningAgent, king);
  EXPECT_EQ(king->GetProvinces()->Count(), 3);
  int diplomats = 0;
  for (const CAIAgent* child : king->children) diplomats += dynamic_cast<const CAIDiplomat*>(child) != nullptr;
  EXPECT_EQ(diplomats, 1);
  int builders = 0;
  for (CAIAgent* child : king->children) builders += dynamic_cast<CAIBuilder*>(child) ? 1 : 0;
  EXPECT_EQ(builders, 1);
  int relations = 0;
  for (int id = 1; id <= 65; ++id) relations += king->RelationAgent(id) ? 1 : 0;
  EXPECT_EQ(relations, 65);
  // One land area, bordering the Baltic and the Atlantic and the lake: one General, two
  // Admirals (the lake is no sea).
  EXPECT_EQ(king->Generals().Count(), 1);
  EXPECT_EQ(king->Admirals().Count(), 2);
  // The King's wake-up, the diplomat's, each minister's first periodic one, the builder's
  // first planning and the first of the General's defend plan.
  EXPECT_EQ(Queued(_CKVEVT_AI_TICK_).size(), 7u);
  EXPECT_EQ(CountAISubscriptions(king), 3);
  for (const CAIMilitaryMinister* minister : king->Generals()) {
    EXPECT_EQ(minister->planLimit, 4);
  }
}

TEST_F(AIKingTest, FirstWakeUpByMajorAndWar) {
  struct Case {
    bool major;
    bool war;
    int low, high;
  };
  for (const Case& c : {Case{false, false, 2, 6}, Case{true, false, 2, 3}, Case{false, true, 2, 2}}) {
    a_->major = c.major;
    if (c.war) SetWar(a_, b_);
    a_->relations->UpdateAtWarFlag();
    int low = 100;
    int high = 0;
    for (unsigned seed = 1; seed <= 60; ++seed) {
      ComputerA()->ReplaceKing(new CAIKing(a_));
      KingA()->AssignNewId();
      g_Scheduler.Clear();
      platform::GameSrand(seed);
      KingA()->Start();
      std::vector<CKVEvent*> ticks;
      for (CKVEvent* tick : Queued(_CKVEVT_AI_TICK_)) {
        if (tick->GetReceiver() == KingA()->Id()) ticks.push_back(tick);
      }
      ASSERT_EQ(ticks.size(), 1u);
      const int days = ticks[0]->GetDate().DayCount() - clock_.GetDate().DayCount();
      low = std::min(low, days);
      high = std::max(high, days);
    }
    EXPECT_EQ(low, c.low) << c.major << c.war;
    EXPECT_EQ(high, c.high) << c.major << c.war;
    if (c.war) {
      a_->relations->Get(2)->war = false;
      b_->relations->Get(1)->war = false;
      a_->relations->UpdateAtWarFlag();
    }
  }
  a_->major = false;
}

TEST_F(AIKingTest, ForceDemandsArmyRoomAndStrandedArmies) {
  CAIKing* king = KingA();
  king->Start();
  // 5 provinces, armies of cargo size 12 (1200 spearmen), no ships.
  for (int p : {kWestB, kStraitB}) GetProvince(p)->SetOwnerQuiet(a_);
  Army(a_, kCapitalA, {1200});
  const int cargo = CUnitList::SumCargoSize(a_->units);
  ASSERT_GT(cargo, 10);
  king->UpdateForceDemands();
  EXPECT_EQ(king->ArmyRoom(), 5 * 4 - cargo);
  EXPECT_EQ(king->FleetDemand(), cargo);
  Fleet(a_, kBalticNorth, {0, 3});  // capacity 15
  king->UpdateForceDemands();
  EXPECT_EQ(king->FleetDemand(), 0);
  // A wake-up makes one build-army plan.
  king->WakeUp(0);
  ASSERT_NE(king->BuildArmyPlan(), nullptr);
  EXPECT_EQ(king->BuildArmyPlan()->target, a_->GetCapitalProvince());
  CAIBuildArmyPlan* plan = king->BuildArmyPlan();
  king->WakeUp(0);
  EXPECT_EQ(king->BuildArmyPlan(), plan);

  // Two idle armies on foreign ground: one disbanded per wake-up.
  CLandUnit* first = Army(a_, kInnerC, {10});
  CLandUnit* second = Army(a_, kInnerC, {10});
  first->foreign = 1;
  second->foreign = 1;
  auto disbands = [] {
    std::vector<CObjectId> ids;
    g_Scheduler.ForEach([&](CKVEvent* e) {
      if (e->GetType() == _CKVEVT_REQUEST_DISBAND_UNIT_) ids.push_back(ReadField(*e, kRequestObject));
    });
    return ids;
  };
  g_Scheduler.Clear();
  king->WakeUp(0);
  EXPECT_EQ(disbands(), std::vector<CObjectId>({first->Id()}));
  first->foreign = 0;  // as the disband would leave it
  g_Scheduler.Clear();
  king->WakeUp(0);
  EXPECT_EQ(disbands(), std::vector<CObjectId>({second->Id()}));
}

TEST_F(AIKingTest, CoastSplitAndASecondAreaKeepTheAdmiral) {
  BuildAreas();
  CAIKing* king = KingA();
  king->Start();
  const CArea* baltic = GetProvince(kBalticNorth)->area;
  ASSERT_NE(king->FindAdmiral(baltic), nullptr);
  // A takes 5 (on the strait): a second area on the same sea.
  GetProvince(kStraitB)->SetOwner(a_);
  EXPECT_EQ(king->Generals().Count(), 2);
  // A loses 2: the area splits, 1 and 3 fall apart, each still on the Baltic.
  GetProvince(kMidA)->SetOwner(b_);
  EXPECT_EQ(CheckAreaGraph(), "");
  EXPECT_NE(king->FindAdmiral(baltic), nullptr);
  // Losing 5 leaves the others on the Baltic: the Admiral stays.
  GetProvince(kStraitB)->SetOwner(b_);
  EXPECT_NE(king->FindAdmiral(baltic), nullptr);
  g_Scheduler.DispatchDue();
}

TEST_F(AIKingTest, AWarMakesWarGenerals) {
  BuildAreas();
  CAIKing* king = KingA();
  king->Start();
  a_->coastShare = 0.5f;
  const int before = king->Generals().Count();
  // C's land (6, 7) touches the Baltic and none of A's areas.
  SetWar(a_, c_);
  GetCountryNotices().tellAgents(kAIWarDeclared, 3, 1);
  EXPECT_EQ(king->Generals().Count(), before + 1);
  EXPECT_EQ(WarGenerals(king), 1);
  // B's land borders A's: no war general for it.
  GetCountryNotices().tellAgents(kAIWarDeclared, 2, 1);
  EXPECT_EQ(WarGenerals(king), 1);
}

TEST_F(AIKingTest, AnnexationCancelsTheBeatenKingAndTheWinnerTakesItsArmies) {
  BuildAreas();
  // C becomes a computer player too; A annexes it.
  FreeAreas();
  for (int p : {kStraitC, kInnerC}) Disown(p);
  CCountry* c = ReplaceCountry(3, kControlComputer);
  c_ = c;
  for (int p : {kStraitC, kInnerC}) GetProvince(p)->SetOwnerQuiet(c);
  BuildAreas();
  auto* beaten = dynamic_cast<CAICountry*>(c);
  ASSERT_NE(beaten, nullptr);
  CLandUnit* army = Army(c, kInnerC, {100});
  KingA()->Start();
  beaten->GetKing()->Start();
  CAIKing* beatenKing = beaten->GetKing();
  EXPECT_EQ(army->agent, beatenKing);
  // Beaten: its King is cancelled before any province moves, so it answers none of them.
  a_->AnnexCountry(3);
  // The beaten country is gone; its King, let go before, dies by its own KILL.
  EXPECT_EQ(GetCountry(3), nullptr);
  c_ = nullptr;
  ASSERT_TRUE(IsLiveAgent(beatenKing));
  EXPECT_TRUE(beatenKing->IsCancelled());
  EXPECT_TRUE(beatenKing->IsDying());
  for (int p : {kStraitC, kInnerC}) EXPECT_EQ(GetProvince(p)->owner, a_);
  EXPECT_EQ(army->agent, KingA());
  EXPECT_TRUE(KingA()->GetArmies()->Contains(army));
  g_Scheduler.DispatchDue();
}

}  // namespace

namespace {

using namespace ai_test;

// A plan that holds money.
class Purse : public CAIPlan {
 public:
  Purse(CAIKing* king, float setScore) : CAIPlan(king) { score = setScore; }
  int GetPlanType() const override { return kPlanConquer; }
  float GetMoney() const override { return money; }
  void AddMoney(float amount) override { money += amount; }
  float money = 0.0f;
};

using AIKingFiguresTest = AIWorldTest;

TEST_F(AIKingFiguresTest, TheConsoleFiguresOfAKing) {
  BuildAreas();
  a_->treasury = 100.0f;
  CAIKing* king = KingA();
  king->Start();
  Purse holder(king, 2.0f);
  holder.AssignNewId();
  king->GiveMoney(&holder, 30.0f);
  Purse asking(king, 3.0f);
  asking.AssignNewId();
  asking.Start();
  king->RequestMoney(&asking, 500.0f);
  ComputerPlayerFigures figures;
  ASSERT_TRUE(GetCountryServices().computerPlayerFigures(a_, figures));
  EXPECT_FLOAT_EQ(figures.money, 70.0f);
  EXPECT_EQ(figures.moneyHolders, 1);
  ASSERT_EQ(figures.firstHolders.size(), 1u);
  EXPECT_EQ(figures.firstHolders[0].className, "_CAI_PLAN_CONQUER_");
  EXPECT_FLOAT_EQ(figures.firstHolders[0].amount, 30.0f);
  EXPECT_EQ(figures.moneyRequests, 1);
  ASSERT_EQ(figures.openRequests.size(), 1u);
  EXPECT_FLOAT_EQ(figures.openRequests[0].score, 3.0f);
  EXPECT_FLOAT_EQ(figures.openRequests[0].amount, 500.0f);
  EXPECT_EQ(figures.generals, 1);
  EXPECT_FALSE(GetCountryServices().computerPlayerFigures(b_, figures));
  king->ReleasePlan(&holder);
  king->ReleasePlan(&asking);
}

}  // namespace
