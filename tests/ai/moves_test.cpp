// The agents' move and merge requests: what goes to the unit server, and whole moves and
// merges through the real unit server and army service.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/event_payloads.h"
#include "core/net_event.h"
#include "tests/ai/ai_world.h"
#include "world/map/path_finder.h"
#include "world/session/request_dispatcher.h"
#include "world/units/army_service.h"
#include "world/units/unit_server.h"

namespace {

using namespace ai_test;

// An agent that commands armies and fleets.
class Commander : public CAIAgent {
 public:
  Commander(CCountry* owner, CAIKing* king) : CAIAgent(owner), king_(king) {}
  CAIKing* GetKing() override { return king_; }
  CUnitList* GetArmies() override { return &armies; }
  CUnitList* GetFleets() override { return &fleets; }
  void OnArmyLost(CUnit* army) override { armies.Remove(army); }
  void OnFleetLost(CUnit* fleet) override { fleets.Remove(fleet); }
  void OnArmyArrived(CUnit* army) override {
    if (onArrived) onArrived(army);
  }
  CUnitList armies;
  CUnitList fleets;
  std::function<void(CUnit*)> onArrived;

 private:
  CAIKing* king_;
};

// Records what reaches the host's services instead of serving it.
class Recorder : public CIdHolder {
 public:
  int HandleEvent(CKVEvent* event) override {
    if (event->GetType() == _CKVEVT_UNITMOVE_ADD_DEST_) {
      moves.push_back({ReadField(*event, CKVEvent_UNITMOVE_ADD_DEST::kTarget),
                       ReadField(*event, CKVEvent_UNITMOVE_ADD_DEST::kNewDestination),
                       event->SendFlag()});
    }
    return 0;
  }
  struct Move {
    int target;
    int flag;
    bool sent;
    bool operator==(const Move&) const = default;
  };
  std::vector<Move> moves;
};

class AIMovesTest : public AIWorldTest {
 protected:
  void SetUp() override {
    AIWorldTest::SetUp();
    savedTerrain_ = g_TerrainTypes;
    for (CTerrainType& t : g_TerrainTypes) t.factor = 1.0;
    receivers::Registered().isGameRunning = [] { return true; };
    // A network game, so that the requests sent to the host can be seen.
    receivers::Registered().isSessionOpen = [] { return true; };
    // A's land reaches on to 4 and 5 for the longer walks.
    for (int p : {kWestB, kStraitB}) GetProvince(p)->SetOwnerQuiet(a_);
    commander_ = std::make_unique<Commander>(a_, KingA());
    commander_->AssignNewId();
    commander_->Start();
  }
  void TearDown() override {
    commander_.reset();
    server_.reset();
    if (services_) {
      army_service::Unregister();
      DestroyRequestDispatcher();
    }
    g_TerrainTypes = savedTerrain_;
    g_Scheduler.FlushOutgoing();
    AIWorldTest::TearDown();
  }

  // The real unit server and army service.
  void RealServices() {
    CreateRequestDispatcher();
    server_ = std::make_unique<UnitServer>();
    army_service::Register();
    services_ = true;
  }
  // The unit server's requests go to the recorder; CancelMove still works directly.
  void RecordingServices() {
    server_ = std::make_unique<UnitServer>();
    receivers::Registered().requestDispatcher = [this]() -> CIdHolder* { return &recorder_; };
  }

  // The merge requests among the wire copies since the last call.
  static int TakeMergeRequests() {
    int n = 0;
    for (CKVNetEvent* copy : g_Scheduler.Outgoing()) n += copy->GetType() == _CKVEVT_REQUEST_MERGE_;
    g_Scheduler.FlushOutgoing();
    return n;
  }
  CLandUnit* OwnArmy(int province, float men) {
    CLandUnit* army = Army(a_, province, {men});
    army->SetAgent(commander_.get());
    commander_->armies.PushFront(army);
    return army;
  }

  std::unique_ptr<Commander> commander_;
  std::unique_ptr<UnitServer> server_;
  Recorder recorder_;
  bool services_ = false;
  std::array<CTerrainType, kTerrainTypeCount> savedTerrain_;
};

TEST_F(AIMovesTest, PlanUnitPathRequests) {
  RecordingServices();
  CLandUnit* army = OwnArmy(kCapitalA, 100);
  CAIArmyPathFinder finder;
  // 1 - 2 - 4 - 5: three provinces, the last dropped.
  EXPECT_EQ(commander_->PlanUnitPath(army, kStraitB, finder, 1), CAIAgent::kOrdered);
  EXPECT_EQ(recorder_.moves, std::vector<Recorder::Move>({{kMidA, 1, false}, {kWestB, 0, false}}));
  recorder_.moves.clear();

  struct Case {
    const char* what;
    int destination;
    int drop;
    bool retreating;
    int answer;
  };
  const Case cases[] = {
      {"a path of one, dropped", kMidA, 1, false, CAIAgent::kNothingToOrder},
      {"already there", kCapitalA, 0, false, CAIAgent::kNothingToOrder},
      {"retreating", kMidA, 0, true, CAIAgent::kNotFree},
      {"no way over land", kNoMansLand, 0, false, CAIAgent::kNoPath},
  };
  for (const Case& c : cases) {
    if (c.retreating) army->SetRetreatFlag();
    EXPECT_EQ(commander_->PlanUnitPath(army, c.destination, finder, c.drop), c.answer) << c.what;
    EXPECT_TRUE(recorder_.moves.empty()) << c.what;
    army->ClearRetreatFlag();
  }

  // A moving unit whose path is all dropped is halted and keeps its agent.
  army->path.Append(kMidA);
  EXPECT_EQ(commander_->PlanUnitPath(army, kMidA, finder, 1), CAIAgent::kNothingToOrder);
  EXPECT_TRUE(army->path.IsEmpty());
  EXPECT_EQ(army->agent, commander_.get());
  EXPECT_TRUE(recorder_.moves.empty());
}

TEST_F(AIMovesTest, TakeAndMoveWalksAndMergesWithItsNeighbour) {
  RealServices();
  CLandUnit* walker = Army(a_, kCapitalA, {100});
  CLandUnit* beside = OwnArmy(kCapitalA, 50);
  // The neighbour already heads for 5.
  ASSERT_EQ(commander_->MoveUnit(beside, kStraitB, 0), CAIAgent::kOrdered);
  EXPECT_EQ(beside->GetDestination(), kStraitB);
  TakeMergeRequests();

  ASSERT_TRUE(commander_->TakeAndMoveArmy(walker, kStraitB, 0));
  EXPECT_EQ(walker->agent, commander_.get());
  EXPECT_EQ(walker->GetDestination(), kStraitB);
  // One merge request; the merged army is gone at once, its men with the walker.
  EXPECT_EQ(TakeMergeRequests(), 1);
  EXPECT_EQ(Ids(commander_->armies), std::vector<int>({walker->Id().number}));
  EXPECT_EQ(Ids(a_->units), std::vector<int>({walker->Id().number}));
  EXPECT_FLOAT_EQ(walker->troops[0], 150.0f);

  AdvanceDays(200);
  EXPECT_EQ(walker->location, kStraitB);
  EXPECT_TRUE(walker->path.IsEmpty());
  EXPECT_EQ(walker->agent, commander_.get());
}

TEST_F(AIMovesTest, HaltStopsAMovingArmyThatKeepsItsAgent) {
  RealServices();
  CLandUnit* army = OwnArmy(kCapitalA, 100);
  ASSERT_EQ(commander_->MoveUnit(army, kStraitB, 0), CAIAgent::kOrdered);
  ASSERT_FALSE(army->path.IsEmpty());
  commander_->HaltUnit(army);
  EXPECT_TRUE(army->path.IsEmpty());
  EXPECT_EQ(army->agent, commander_.get());
  AdvanceDays(60);
  EXPECT_EQ(army->location, kCapitalA);
}

TEST_F(AIMovesTest, MergeSkipsOtherDestinationsAndCombats) {
  RealServices();
  CLandUnit* kept = OwnArmy(kMidA, 100);
  CLandUnit* elsewhere = OwnArmy(kMidA, 40);
  CLandUnit* stranger = Army(a_, kMidA, {30});  // another agent's (none)
  ASSERT_EQ(commander_->MoveUnit(elsewhere, kStraitB, 0), CAIAgent::kOrdered);
  TakeMergeRequests();
  EXPECT_FALSE(commander_->MergeArmy(kept));
  EXPECT_EQ(TakeMergeRequests(), 0);
  EXPECT_EQ(a_->units.Count(), 3);
  EXPECT_EQ(stranger->agent, nullptr);

  // While a combat runs in the province nothing is asked.
  RegisterCombatHooks();
  commander_->HaltUnit(elsewhere);
  const CObjectId combat = NewObjectId();
  ASSERT_NE(GetProvince(kMidA)->CreateCombat(kCombatLand, combat, CDate(0, 0, 1250)), nullptr);
  EXPECT_FALSE(commander_->MergeArmy(kept));
  EXPECT_EQ(TakeMergeRequests(), 0);
  ASSERT_TRUE(GetProvince(kMidA)->RemoveCombat(combat));
  EXPECT_TRUE(commander_->MergeArmy(kept));
  EXPECT_EQ(TakeMergeRequests(), 1);
  EXPECT_EQ(a_->units.Count(), 2);
}

TEST_F(AIMovesTest, OrdersAndMergesFromInsideAnArrival) {
  RealServices();
  CLandUnit* walker = OwnArmy(kCapitalA, 100);
  OwnArmy(kMidA, 20);
  OwnArmy(kMidA, 30);
  // On reaching 2 the walker merges the two standing there (both deleted in mid-walk), then
  // is sent on to 3 from inside the notice.
  commander_->onArrived = [&](CUnit* army) {
    if (army != walker || army->location != kMidA) return;
    EXPECT_TRUE(commander_->MergeArmy(army));
    EXPECT_EQ(commander_->MoveUnit(army, kFortA, 0), CAIAgent::kOrdered);
  };
  ASSERT_EQ(commander_->MoveUnit(walker, kMidA, 0), CAIAgent::kOrdered);
  AdvanceDays(100);
  EXPECT_EQ(walker->location, kFortA);
  EXPECT_FLOAT_EQ(walker->troops[0], 150.0f);
  EXPECT_EQ(Ids(a_->units), std::vector<int>({walker->Id().number}));
  EXPECT_EQ(Ids(commander_->armies), std::vector<int>({walker->Id().number}));
}

}  // namespace
