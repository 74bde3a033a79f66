// A small world for the computer-player tests: two land masses joined across a Baltic
// strait, a lake, a fortified province, four countries with armies and fleets, the real
// units on the unit fixture, and the computer players registered. Agents left dying are
// freed and the notification lists emptied when a test ends.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "ai/agents/agent.h"
#include "ai/agents/king.h"
#include "ai/agents/notification_hub.h"
#include "ai/ai_country.h"
#include "ai/areas/area_graph.h"
#include "ai/plans/plan.h"
#include "core/event_types.h"
#include "tests/world/unit_test_support.h"
#include "world/combat/combat.h"
#include "world/country/country_notices.h"
#include "world/country/country_services.h"
#include "world/map/map_tables.h"
#include "world/map/province_hooks.h"
#include "world/session/game_session.h"

namespace ai_test {

// The fixture map (ids of provinces):
//   west mass:  1 (A, capital, harbour onto 21) - 2 (A) - 3 (A, fortress 6); 2 - 4 (B);
//               3 - 4; 4 - 5 (B)
//   east mass:  6 (C) - 7 (C) - 8 (D) - 9 (D); 6 - 8; 9 - 13 (no owner)
//   the strait: Baltic sea 20 touches 3, 5 and 6; Baltic sea 21 touches 1, 2 and 7;
//               20 - 21; Atlantic 22 touches 1 and 21
//   the lake:   23 (region 9) touches 2, 3 and 4
// Countries: A (1, computer), B (2), C (3), D (4).
inline constexpr int kCapitalA = 1;
inline constexpr int kMidA = 2;
inline constexpr int kFortA = 3;
inline constexpr int kWestB = 4;
inline constexpr int kStraitB = 5;
inline constexpr int kStraitC = 6;
inline constexpr int kInnerC = 7;
inline constexpr int kWestD = 8;
inline constexpr int kEastD = 9;
inline constexpr int kNoMansLand = 13;
inline constexpr int kStrait = 20;
inline constexpr int kBalticNorth = 21;
inline constexpr int kAtlantic = 22;
inline constexpr int kLake = 23;

inline constexpr int kRegionLakeIndex = 9;

class AIWorldTest : public unit_test::UnitWorldTest {
 protected:
  void SetUp() override {
    UnitWorldTest::SetUp();
    receivers::Registered().isServer = [] { return true; };
    for (int p : {1, 2, 3, 4, 10, 11, 12}) Disown(p);
    for (int p = 1; p <= 23; ++p) {
      GetProvince(p)->SetNeighbourCount(0, 0);
      // The unit fixture's seas (10 to 12) become plain unused land.
      GetProvince(p)->terrain = 0;
      GetProvince(p)->region = 0;
      GetProvince(p)->harbourValue = 0;
    }
    MakeAIMap();
    // Country A is the computer's; B, C and D stay plain. The preferences file is flat, as
    // the generated one.
    WriteFile("ai/default.ai", "");
    RegisterComputerPlayers();
    ReplaceCountry(1, kControlComputer);
    a_ = GetCountry(1);
    c_ = Make(3);
    d_ = Make(4);
    for (int p : {kCapitalA, kMidA, kFortA}) GetProvince(p)->SetOwnerQuiet(a_);
    for (int p : {kWestB, kStraitB}) GetProvince(p)->SetOwnerQuiet(b_);
    for (int p : {kStraitC, kInnerC}) GetProvince(p)->SetOwnerQuiet(c_);
    for (int p : {kWestD, kEastD}) GetProvince(p)->SetOwnerQuiet(d_);
  }

  void TearDown() override {
    g_Scheduler.DispatchDue();
    FreeAreas();
    FreeDyingAgents();
    ClearAINotificationLists();
    SetCountryNotices({});
    CombatNoticesForUpdate() = CombatNotices{};
    GetGameSessionHooks() = GameSessionHooks{};
    UnitWorldTest::TearDown();
    EXPECT_EQ(LiveAgentCount(), 0u) << "agents outlived the test";
  }

  // The country of the slot made again with the control type.
  CCountry* ReplaceCountry(int id, int controlType) {
    if (CCountry* old = GetCountry(id)) {
      if (!g_CountryList->RemoveAndDelete(old)) delete old;
    }
    return Make(id, controlType);
  }

  static void MakeAIMap() {
    auto place = [](int id, int terrain, int region, int x, int y) {
      CProvince* p = GetProvince(id);
      p->terrain = terrain;
      p->region = region;
      p->box = {x - 50, y - 50, x + 50, y + 50};
      p->anchors[kAnchorBattle] = {x, y};
    };
    place(kCapitalA, 0, 1, 1000, 1000);
    place(kMidA, 1, 1, 1200, 1000);
    place(kFortA, 2, 1, 1200, 1200);
    place(kWestB, 0, 2, 1000, 1400);
    place(kStraitB, 3, 2, 1200, 1600);
    place(kStraitC, 0, 3, 1600, 1600);
    place(kInnerC, 1, 3, 1600, 1200);
    place(kWestD, 2, 4, 1800, 1500);
    place(kEastD, 0, 4, 2000, 1500);
    place(kNoMansLand, 1, 4, 2200, 1500);
    place(kStrait, kTerrainSea, kRegionBaltic, 1400, 1600);
    place(kBalticNorth, kTerrainSea, kRegionBaltic, 1400, 1000);
    place(kAtlantic, kTerrainSea, kRegionAtlantic, 800, 1000);
    place(kLake, kTerrainSea, kRegionLakeIndex, 1100, 1250);
    GetProvince(kFortA)->buildingLevels[kBuildingFortress] = 6;
    GetProvince(kCapitalA)->harbourValue = kBalticNorth;
    Link(kCapitalA, {kMidA, kBalticNorth, kAtlantic});
    Link(kMidA, {kCapitalA, kFortA, kWestB, kBalticNorth, kLake});
    Link(kFortA, {kMidA, kWestB, kStrait, kLake});
    Link(kWestB, {kMidA, kFortA, kStraitB, kLake});
    Link(kStraitB, {kWestB, kStrait});
    Link(kStraitC, {kInnerC, kWestD, kStrait});
    Link(kInnerC, {kStraitC, kWestD, kBalticNorth});
    Link(kWestD, {kStraitC, kInnerC, kEastD});
    Link(kEastD, {kWestD, kNoMansLand});
    Link(kNoMansLand, {kEastD});
    Link(kStrait, {kFortA, kStraitB, kStraitC, kBalticNorth});
    Link(kBalticNorth, {kCapitalA, kMidA, kInnerC, kStrait, kAtlantic});
    Link(kAtlantic, {kCapitalA, kBalticNorth});
    Link(kLake, {kMidA, kFortA, kWestB});
    // As on the generated map (no terrain 6): every entry counts as a leading one.
    for (int p = 1; p <= kLake; ++p) {
      GetProvince(p)->landNeighbourCount = GetProvince(p)->NeighbourCount();
    }
  }

  CAICountry* ComputerA() { return dynamic_cast<CAICountry*>(a_); }
  CAIKing* KingA() { return ComputerA()->GetKing(); }

  CCountry* c_ = nullptr;
  CCountry* d_ = nullptr;
};

// Test agents and plans: an agent of a country that records what it hears.
class RecordingAgent : public CAIAgent {
 public:
  RecordingAgent(CCountry* owner, CAIKing* king, std::vector<std::string>* log, std::string name)
      : CAIAgent(owner), king_(king), log_(log), name_(std::move(name)) {}

  CAIKing* GetKing() override { return king_; }
  void WakeUp(int value) override { Note("wake " + std::to_string(value)); }
  void OnChildCancelled(CAIAgent* child) override {
    Note("child cancelled, " + std::to_string(child->children.Count()) + " left");
    CAIAgent::OnChildCancelled(child);
  }
  void OnChildFinished(CAIAgent* child) override {
    Note("child finished");
    CAIAgent::OnChildFinished(child);
  }
  void Cancel() override {
    Note("cancel");
    CAIAgent::Cancel();
  }
  float GetMoney() const override { return money; }
  void OnArmyRaisingCancelled(CUnit* army) override {
    Note("raising cancelled " + std::to_string(army->Id().number));
  }
  void OnProvinceChangedHands(CCountry*, CProvince* province) override {
    Note("province " + std::to_string(province->Number()));
    if (onProvince) onProvince();
  }
  void OnWarDeclared(CCountry* a, CCountry* b) override {
    Note("war " + std::to_string(a ? a->GetCountryId() : 0) + " " +
         std::to_string(b ? b->GetCountryId() : 0));
  }
  void OnArmyArrived(CUnit* army) override { Note("arrived " + std::to_string(army->Id().number)); }
  void OnArmyCreated(CUnit* army) override { Note("created " + std::to_string(army->Id().number)); }
  bool OfferArmy(CUnit* army) override {
    Note("offer " + std::to_string(army->Id().number));
    return acceptArmies;
  }
  void OnArmyLost(CUnit* army) override { Note("lost " + std::to_string(army->Id().number)); }
  ~RecordingAgent() override { Note("deleted"); }

  void Note(const std::string& text) {
    if (log_) log_->push_back(name_ + ": " + text);
  }

  float money = 0.0f;
  bool acceptArmies = false;
  std::function<void()> onProvince;

 private:
  CAIKing* king_;
  std::vector<std::string>* log_;
  std::string name_;
};

// A King that records the money given back to it.
class RecordingKing : public CAIKing {
 public:
  using CAIKing::CAIKing;
  void AddMoney(float amount) override { refunds.push_back(amount); }
  void ReleasePlan(CAIPlan* plan) override { released.push_back(plan); }
  std::vector<float> refunds;
  std::vector<CAIPlan*> released;
};

// A plan of a set type.
class TestPlan : public CAIPlan {
 public:
  TestPlan(CAIKing* king, int type, std::vector<std::string>* log = nullptr, std::string name = {})
      : CAIPlan(king), type_(type), log_(log), name_(std::move(name)) {}
  int GetPlanType() const override { return type_; }
  float GetMoney() const override { return money; }
  void Cancel() override {
    if (log_) log_->push_back(name_ + ": cancel");
    CAIPlan::Cancel();
  }
  ~TestPlan() override {
    if (log_) log_->push_back(name_ + ": deleted");
  }
  float money = 0.0f;

 private:
  int type_;
  std::vector<std::string>* log_;
  std::string name_;
};

}  // namespace ai_test
