// The host's unit server: step costs, move orders and their dated steps, boarding and
// landing, cancelling and re-routing, retreats, and the requests and steps it refuses.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/event_factory.h"
#include "core/event_payloads.h"
#include "core/event_types.h"
#include "core/keywords.h"
#include "core/net_event.h"
#include "tests/world/unit_test_support.h"
#include "world/map/map_tables.h"
#include "world/session/request_dispatcher.h"
#include "world/units/unit_server.h"

namespace {

using namespace unit_test;

struct Sent {
  int type;
  CObjectId receiver;
  bool operator==(const Sent&) const = default;
};

class UnitServerTest : public UnitWorldTest {
 protected:
  void SetUp() override {
    UnitWorldTest::SetUp();
    savedTerrain_ = g_TerrainTypes;
    for (CTerrainType& t : g_TerrainTypes) t.factor = 1.0;
    g_TerrainTypes[1].factor = 1.5;
    g_TerrainTypes[2].factor = 2.0;
    receivers::Registered().isGameRunning = [] { return true; };
    // A network game, so that what is sent to the other machines can be seen.
    receivers::Registered().isSessionOpen = [] { return true; };
    CreateRequestDispatcher();
    server_ = std::make_unique<UnitServer>();
    // Everything of the fixture map is A's unless a test says otherwise.
    GetProvince(kEnemyLand)->owner = a_;
    self = this;
    combatCalls.clear();
  }
  void TearDown() override {
    server_.reset();
    DestroyRequestDispatcher();
    SetUnitServerCombatHooks({});
    g_TerrainTypes = savedTerrain_;
    g_Scheduler.FlushOutgoing();
    UnitWorldTest::TearDown();
    self = nullptr;
  }

  // The order as the interface posts it: to the unit server, sent and handled at once.
  static void Order(CUnit* unit, int target, bool newDestination = true) {
    auto* order = new CKVEvent_UNITMOVE_ADD_DEST(_CKVEVT_UNITMOVE_ADD_DEST_, g_UnitServerId);
    order->Set(CKVEvent_UNITMOVE_ADD_DEST::kUnit, unit->Id());
    order->Set(CKVEvent_UNITMOVE_ADD_DEST::kTarget, target);
    order->Set(CKVEvent_UNITMOVE_ADD_DEST::kNewDestination,
               static_cast<std::uint8_t>(newDestination ? 1 : 0));
    DispatchEventNow(order);
  }

  // The events sent to the other machines since the last call, without the orders.
  static std::vector<Sent> TakeSent() {
    std::vector<Sent> sent;
    for (CKVNetEvent* copy : g_Scheduler.Outgoing()) {
      if (copy->GetType() != _CKVEVT_UNITMOVE_ADD_DEST_) {
        sent.push_back({copy->GetType(), copy->GetReceiver()});
      }
    }
    g_Scheduler.FlushOutgoing();
    return sent;
  }

  CDate InDays(int days) const {
    CDate date = clock_.GetDate();
    date.AddDays(days);
    return date;
  }

  static int PendingProvince(const CUnit* unit) {
    return unit->pendingStep ? ReadField(*unit->pendingStep, CKVEvent_Type56::kProvince) : 0;
  }

  std::unique_ptr<UnitServer> server_;
  std::array<CTerrainType, kTerrainTypeCount> savedTerrain_;

  static inline UnitServerTest* self = nullptr;
  static inline std::vector<std::string> combatCalls;
};

// Step costs

TEST_F(UnitServerTest, StepCostByTerrainAndSpeed) {
  auto army = [&](std::initializer_list<float> troops, CCountry* country) {
    auto* unit = Loose(new CLandUnit(country));
    int i = 0;
    for (float n : troops) unit->troops[i++] = n;
    return unit;
  };
  CLandUnit* spear = army({100}, a_);
  CLandUnit* horse = army({0, 0, 100}, a_);
  CLandUnit* knights = army({0, 0, 0, 10}, a_);
  CLandUnit* mixed = army({100, 0, 100, 0, 1}, a_);  // a crossbowman slows all
  CLandUnit* ally = army({100}, b_);
  CNavalUnit* fleet = Loose(new CNavalUnit(a_));
  fleet->ships[0] = 3;
  ASSERT_EQ(spear->GetSpeed(), 10);
  ASSERT_EQ(horse->GetSpeed(), 30);
  ASSERT_EQ(knights->GetSpeed(), 20);
  ASSERT_EQ(mixed->GetSpeed(), 5);

  struct Case {
    const CUnit* unit;
    int from;
    int to;
    int days;
    const char* what;
  } cases[] = {
      {spear, kLandB, kLandA, 3, "plains, speed 10"},
      {horse, kLandB, kLandA, 1, "plains, speed 30"},
      {mixed, kLandB, kLandA, 6, "plains, speed 5"},
      {knights, kLandB, kLandA, 1, "plains, speed 20: 1.5 truncated"},
      {spear, kLandA, kLandB, 4, "forest 1.5: 4.5 truncated"},
      {mixed, kLandB, kEnemyLand, 12, "hills 2.0, speed 5"},
      {spear, kLandA, kEnemyLand, 30, "no neighbours"},
      {fleet, kSea, kFarSea, 1, "fleet at sea"},
      {fleet, kSea, kHarbour, 0, "fleet into a harbour: 15 / 30"},
      {fleet, kHarbour, kSea, 0, "fleet out of a harbour"},
      {spear, kLandA, kSea, 3, "army onto the sea, no harbour"},
      {spear, kHarbour, kSea, 3, "own harbour: the country is not its own ally"},
      {ally, kHarbour, kSea, 3, "harbour of a country not allied"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StepCost(c.unit, GetProvince(c.from), GetProvince(c.to)), c.days) << c.what;
  }

  SetAlliance(a_, b_);
  EXPECT_EQ(StepCost(ally, GetProvince(kHarbour), GetProvince(kSea)), 1) << "allied harbour";
  EXPECT_EQ(StepCost(ally, GetProvince(kSea), GetProvince(kHarbour)), 1) << "landing too";
  GetProvince(kHarbour)->owner = nullptr;
  EXPECT_EQ(StepCost(ally, GetProvince(kHarbour), GetProvince(kSea)), 3) << "no owner";

  // A marked crossing: 1.5 x 30 / 10 = 4.5, truncated.
  GetProvince(kLandB)->neighbours[0].kind = 1;
  ASSERT_EQ(GetProvince(kLandB)->neighbours[0].province, kLandA);
  EXPECT_EQ(StepCost(spear, GetProvince(kLandB), GetProvince(kLandA)), 4);
}

// Orders and steps

TEST_F(UnitServerTest, ArmyMovesStepByStepOnItsDates) {
  CLandUnit* army = Army(a_, kLandA, {100});
  Order(army, kEnemyLand);
  EXPECT_EQ(Path(*army), (std::vector<int>{kLandB, kEnemyLand}));
  EXPECT_EQ(TakeSent(), (std::vector<Sent>{{_CKVEVT_UNITMOVEPATH_, army->Id()}}));
  ASSERT_NE(army->pendingStep, nullptr);
  EXPECT_EQ(PendingProvince(army), kLandB);
  EXPECT_EQ(army->departureDate, clock_.GetDate());
  EXPECT_EQ(army->arrivalDate, InDays(4));
  EXPECT_EQ(army->pendingStep->GetDate(), InDays(4));
  EXPECT_FALSE(army->pendingStep->SendFlag()) << "steps stay on the host";

  AdvanceDays(3);
  EXPECT_EQ(army->location, kLandA);
  AdvanceDays(1);
  EXPECT_EQ(army->location, kLandB);
  EXPECT_EQ(TakeSent(), (std::vector<Sent>{{_CKVEVT_UNITMOVE_, army->Id()}}));
  EXPECT_EQ(PendingProvince(army), kEnemyLand);
  EXPECT_EQ(army->arrivalDate, InDays(6));  // hills

  AdvanceDays(6);
  EXPECT_EQ(army->location, kEnemyLand);
  EXPECT_TRUE(army->path.IsEmpty());
  EXPECT_EQ(army->pendingStep, nullptr);
  EXPECT_TRUE(g_Scheduler.IsIdle());
  EXPECT_EQ(TakeSent(), (std::vector<Sent>{{_CKVEVT_UNITMOVE_, army->Id()}}));
}

// A marching army its country removes takes no more steps: the pending one is dropped when
// due (it was found to name a unit that no longer exists, a log line each time).
TEST_F(UnitServerTest, ARemovedArmyTakesNoMoreSteps) {
  CLandUnit* army = Army(a_, kLandA, {100});
  Order(army, kEnemyLand);
  CKVEvent* step = army->pendingStep;
  ASSERT_NE(step, nullptr);
  TakeSent();

  a_->RemoveUnit(army->Id());
  EXPECT_EQ(army->pendingStep, nullptr);
  EXPECT_TRUE(step->GetReceiver().IsNull());
}

TEST_F(UnitServerTest, FleetStepOfNoDaysTakesOne) {
  CNavalUnit* fleet = Fleet(a_, kFarSea, {2});
  Order(fleet, kSea);
  EXPECT_EQ(fleet->arrivalDate, InDays(1));
  AdvanceDays(1);
  EXPECT_EQ(fleet->location, kSea);
  // From the sea into a harbour costs 0 days: the step still waits a day.
  server_->ScheduleMoveStep(fleet, kSea, kHarbour);
  EXPECT_EQ(fleet->arrivalDate, InDays(1));
  fleet->ClearPendingStep();
}

TEST_F(UnitServerTest, OrdersThatCannotBeMetAnswerNothing) {
  CLandUnit* army = Army(a_, kLandA, {100});
  CLandUnit* big = Army(a_, kLandA, {1000});  // cargo 10
  Fleet(a_, kSea, {2});                       // room for 2
  struct Case {
    CUnit* unit;
    int target;
    const char* what;
  } cases[] = {
      {army, kLandA, "an idle unit to its own province"}, {big, kSea, "too little room aboard"},
      {army, kFarSea, "open sea is no army's goal"},      {army, 0, "no province"},
      {army, kLastMapProvince + 1, "beyond the map"},     {army, -3, "negative"},
  };
  for (const Case& c : cases) {
    Order(c.unit, c.target);
    EXPECT_TRUE(TakeSent().empty()) << c.what;
    EXPECT_TRUE(c.unit->path.IsEmpty()) << c.what;
    EXPECT_EQ(c.unit->pendingStep, nullptr) << c.what;
  }
  EXPECT_EQ(server_->AddDestination(nullptr, kLandB, true), 0);
  EXPECT_TRUE(TakeSent().empty());
  EXPECT_TRUE(g_Scheduler.IsIdle());
}

TEST_F(UnitServerTest, ReRouting) {
  CLandUnit* army = Army(a_, kLandA, {100});

  // A new destination whose first step is the step under way keeps that step and its date.
  Order(army, kEnemyLand);
  AdvanceDays(2);
  CKVEvent* step = army->pendingStep;
  const CDate arrival = army->arrivalDate;
  Order(army, kLandB);
  EXPECT_EQ(Path(*army), std::vector<int>{kLandB});
  EXPECT_EQ(army->pendingStep, step);
  EXPECT_EQ(army->arrivalDate, arrival);
  EXPECT_EQ(step->GetReceiver(), g_UnitServerId);

  // A waypoint goes after the end and never changes the step under way.
  Order(army, kEnemyLand, false);
  EXPECT_EQ(Path(*army), (std::vector<int>{kLandB, kEnemyLand}));
  EXPECT_EQ(army->pendingStep, step);
  TakeSent();

  // Back home: the first step changes; the old step stays queued but addressed to nobody.
  AdvanceDays(2);
  EXPECT_EQ(army->location, kLandB);
  step = army->pendingStep;
  Order(army, kLandA);
  EXPECT_EQ(Path(*army), std::vector<int>{kLandA});
  EXPECT_EQ(step->GetReceiver(), g_NullId);
  ASSERT_NE(army->pendingStep, step);
  EXPECT_EQ(PendingProvince(army), kLandA);
  EXPECT_EQ(army->arrivalDate, InDays(3));
  AdvanceDays(6);
  EXPECT_EQ(army->location, kLandA);
  EXPECT_TRUE(army->path.IsEmpty());

  // An order to the province where a moving unit stands stops it.
  Order(army, kLandB);
  TakeSent();
  step = army->pendingStep;
  Order(army, kLandA);
  EXPECT_EQ(TakeSent(), (std::vector<Sent>{{_CKVEVT_UNITMOVECANCEL_, army->Id()}}));
  EXPECT_TRUE(army->path.IsEmpty());
  EXPECT_EQ(army->pendingStep, nullptr);
  EXPECT_EQ(step->GetReceiver(), g_NullId);
  AdvanceDays(5);
  EXPECT_EQ(army->location, kLandA);
}

TEST_F(UnitServerTest, StepRefusedAfterRelationsChangeCancels) {
  GetProvince(kEnemyLand)->owner = b_;
  SetWar(a_, b_);
  CLandUnit* army = Army(a_, kLandA, {100});
  Order(army, kEnemyLand);
  ASSERT_EQ(Path(*army), (std::vector<int>{kLandB, kEnemyLand}));
  AdvanceDays(4);
  ASSERT_EQ(army->location, kLandB);
  TakeSent();
  // Peace before the army reaches the border: it may no longer go in.
  a_->relations->Get(2)->war = false;
  b_->relations->Get(1)->war = false;
  AdvanceDays(6);
  EXPECT_EQ(army->location, kLandB);
  EXPECT_TRUE(army->path.IsEmpty());
  EXPECT_EQ(TakeSent(), (std::vector<Sent>{{_CKVEVT_UNITMOVECANCEL_, army->Id()}}));
}

// Boarding and landing

TEST_F(UnitServerTest, ArmyBoardsTheRoomiestFleetAndLands) {
  CLandUnit* army = Army(a_, kLandA, {150});  // cargo 1
  CNavalUnit* small = Fleet(a_, kSea, {1});
  CNavalUnit* large = Fleet(a_, kSea, {0, 1});
  Fleet(b_, kSea, {0, 0, 5});  // not the army's country
  Order(army, kSea);
  AdvanceDays(3);
  EXPECT_EQ(army->location, 0);
  EXPECT_EQ(army->carrier, large);
  EXPECT_EQ(Ids(*large->cargo), std::vector<int>{army->Id().number});
  EXPECT_TRUE(small->cargo->IsEmpty());
  EXPECT_EQ(TakeSent(), (std::vector<Sent>{{_CKVEVT_UNITMOVEPATH_, army->Id()},
                                           {_CKVEVT_UNITMOVE_, army->Id()}}));

  // Aboard, the army may go only where its fleet can put it ashore.
  Order(army, kEnemyLand);
  EXPECT_TRUE(TakeSent().empty());
  Order(army, kHarbour);
  EXPECT_EQ(Path(*army), std::vector<int>{kHarbour});
  EXPECT_EQ(army->arrivalDate, InDays(3));
  AdvanceDays(3);
  EXPECT_EQ(army->location, kHarbour);
  EXPECT_EQ(army->carrier, nullptr);
  EXPECT_TRUE(large->cargo->IsEmpty());
}

TEST_F(UnitServerTest, NoSingleFleetWithRoomCancelsTheMove) {
  // Two fleets hold 2 together, one each; the army needs 2.
  CLandUnit* army = Army(a_, kLandA, {201});
  ASSERT_EQ(army->GetCargoSize(), 2);
  Fleet(a_, kSea, {1});
  Fleet(a_, kSea, {1});
  Order(army, kSea);
  ASSERT_EQ(Path(*army), std::vector<int>{kSea});
  TakeSent();
  AdvanceDays(3);
  EXPECT_EQ(army->location, kLandA);
  EXPECT_TRUE(army->path.IsEmpty());
  EXPECT_EQ(army->pendingStep, nullptr);
  EXPECT_EQ(TakeSent(), (std::vector<Sent>{{_CKVEVT_UNITMOVECANCEL_, army->Id()}}));
}

TEST_F(UnitServerTest, FleetOrderStopsTheArmiesAboard) {
  CLandUnit* army = Army(a_, kLandA, {100});
  CNavalUnit* fleet = Fleet(a_, kSea, {0, 1});
  Order(army, kSea);
  AdvanceDays(3);
  ASSERT_EQ(army->carrier, fleet);
  Order(army, kHarbour);
  ASSERT_FALSE(army->path.IsEmpty());
  TakeSent();
  Order(fleet, kFarSea);
  EXPECT_TRUE(army->path.IsEmpty());
  EXPECT_EQ(army->pendingStep, nullptr);
  EXPECT_EQ(TakeSent(), (std::vector<Sent>{{_CKVEVT_UNITMOVECANCEL_, army->Id()},
                                           {_CKVEVT_UNITMOVEPATH_, fleet->Id()}}));
  AdvanceDays(3);
  EXPECT_EQ(fleet->location, kFarSea);
  EXPECT_EQ(army->carrier, fleet);
}

// Retreats and combats

TEST_F(UnitServerTest, RetreatGoesOnOrTheUnitIsDestroyed) {
  // A retreat province exists: the unit is sent there (it needs ship space, so the empty
  // sea is no retreat for it).
  CLandUnit* runner = Army(a_, kLandB, {150});
  runner->SetRetreatFlag();
  server_->CancelMove(runner);
  EXPECT_EQ(TakeSent(), (std::vector<Sent>{{_CKVEVT_UNITMOVEPATH_, runner->Id()}}));
  EXPECT_EQ(runner->path.Count(), 1);
  EXPECT_NE(runner->pendingStep, nullptr);

  // No province to retreat to: the country is told to destroy the unit.
  CLandUnit* trapped = Army(b_, kEnemyLand, {100});
  GetProvince(kEnemyLand)->owner = b_;
  trapped->SetRetreatFlag();
  ASSERT_EQ(trapped->ChooseRetreatProvince(), 0);
  server_->CancelMove(trapped);
  EXPECT_EQ(TakeSent(), (std::vector<Sent>{{_CKVEVT_UNITDELETE_, CObjectId(kIdKindCountry, 2)}}));
}

TEST_F(UnitServerTest, RetreatThatCannotBePlannedDestroysTheUnit) {
  // The only way out is the sea, where a fleet of another commander lies: the retreat
  // chooses it, but no order can be planned there.
  for (int p : {kLandA, kEnemyLand}) GetProvince(p)->owner = b_;
  CLandUnit* army = Army(a_, kLandB, {100});
  CNavalUnit* fleet = Fleet(a_, kSea, {0, 1});
  int otherAgent = 0;
  fleet->SetAgent(reinterpret_cast<CAIAgent*>(&otherAgent));
  army->SetRetreatFlag();
  ASSERT_EQ(army->ChooseRetreatProvince(), kSea);
  server_->CancelMove(army);
  EXPECT_EQ(TakeSent(), (std::vector<Sent>{{_CKVEVT_UNITDELETE_, CObjectId(kIdKindCountry, 1)}}));
}

TEST_F(UnitServerTest, OrdersInCombat) {
  UnitServerCombatHooks hooks;
  hooks.requestRetreat = [](Combat*, bool attackers, int target) {
    combatCalls.push_back("retreat " + std::to_string(attackers) + " " + std::to_string(target));
  };
  hooks.removeUnitFromCombat = [](Combat*, CUnit* unit, bool attacker) {
    combatCalls.push_back("remove " + std::to_string(unit->Id().number) + " " +
                          std::to_string(attacker));
  };
  SetUnitServerCombatHooks(hooks);
  int fakeCombat = 0;
  Combat* combat = reinterpret_cast<Combat*>(&fakeCombat);

  // In a field battle the order becomes the side's retreat and nothing else.
  CLandUnit* fighter = Army(a_, kLandA, {100});
  fighter->fieldCombat = combat;
  fighter->fieldSide = 1;
  Order(fighter, kLandB);
  EXPECT_EQ(combatCalls, std::vector<std::string>{"retreat 1 2"});
  EXPECT_TRUE(TakeSent().empty());
  EXPECT_TRUE(fighter->path.IsEmpty());
  fighter->fieldCombat = nullptr;

  // From a cover the unit moves and leaves the combat.
  combatCalls.clear();
  UnitServicesForUpdate().combatKind = [](const Combat*) { return 3; };
  CLandUnit* guard = Army(a_, kLandA, {100});
  guard->heldCombat = combat;
  ASSERT_TRUE(guard->IsInCover());
  Order(guard, kLandB);
  EXPECT_EQ(Path(*guard), std::vector<int>{kLandB});
  EXPECT_EQ(combatCalls,
            std::vector<std::string>{"remove " + std::to_string(guard->Id().number) + " 0"});
  guard->heldCombat = nullptr;
}

TEST_F(UnitServerTest, LossesThenAttrition) {
  UnitServerCombatHooks hooks;
  hooks.applyAttrition = [](CUnit* unit) {
    combatCalls.push_back("attrition " + std::to_string(unit->Id().number));
  };
  SetUnitServerCombatHooks(hooks);
  CLandUnit* army = Army(a_, kLandA, {100});
  EXPECT_EQ(server_->ApplyLosses(army, 40.0f), 0);
  EXPECT_EQ(TakeSent(), (std::vector<Sent>{{_CKVEVT_UNITLOSSES_, CObjectId(kIdKindCountry, 1)}}));
  EXPECT_EQ(combatCalls,
            std::vector<std::string>{"attrition " + std::to_string(army->Id().number)});
}

// What the host refuses

TEST_F(UnitServerTest, StepFromOutsideIsRefused) {
  CLandUnit* army = Army(a_, kLandA, {100});
  Order(army, kLandB);
  CKVEvent* own = army->pendingStep;
  ASSERT_NE(own, nullptr);
  TakeSent();

  // The same bytes as the host's own step, received from the network, are not even rebuilt.
  CKVNetEvent copy;
  ASSERT_TRUE(copy.Pack(*own));
  EXPECT_EQ(CreateReceivedEvent(copy), nullptr);
  EXPECT_EQ(army->location, kLandA);
  EXPECT_EQ(army->pendingStep, own);

  // A step named as coming from another machine, even the host's own event.
  EXPECT_EQ(g_RequestDispatcher->HandleEvent(own, 1), 0);
  EXPECT_EQ(army->location, kLandA);
  EXPECT_EQ(army->pendingStep, own);
  EXPECT_TRUE(TakeSent().empty());

  // The host's own step on its date moves the army.
  AdvanceDays(4);
  EXPECT_EQ(army->location, kLandB);
}

TEST_F(UnitServerTest, RequestsFromAnotherMachineNameTheSendersUnits) {
  CLandUnit* army = Army(a_, kLandA, {100});
  auto request = [&](int target, const RequestSender& sender) {
    CKVEvent_UNITMOVE_ADD_DEST order(_CKVEVT_UNITMOVE_ADD_DEST_, g_UnitServerId);
    order.Set(CKVEvent_UNITMOVE_ADD_DEST::kUnit, army->Id());
    order.Set(CKVEvent_UNITMOVE_ADD_DEST::kTarget, target);
    order.Set(CKVEvent_UNITMOVE_ADD_DEST::kNewDestination, std::uint8_t{1});
    return g_RequestDispatcher->HandleEvent(&order, sender);
  };
  EXPECT_EQ(request(kLandB, 2), 0);  // B's player ordering A's army
  EXPECT_TRUE(army->path.IsEmpty());
  EXPECT_TRUE(TakeSent().empty());
  EXPECT_EQ(request(kLandB, 1), 0);
  EXPECT_EQ(Path(*army), std::vector<int>{kLandB});
  EXPECT_EQ(request(kLandA, std::nullopt), 0);  // this machine's own request stops it
  EXPECT_TRUE(army->path.IsEmpty());

  // On a client nothing is decided.
  receivers::Registered().isServer = [] { return false; };
  Order(army, kLandB);
  EXPECT_TRUE(army->path.IsEmpty());
}

// The generated map: an army crosses two provinces, boards a fleet and lands.

class GeneratedMapMoveTest : public UnitServerTest {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    const fs::path game = fs::current_path();
    const char* files[] = {"map/adjacent.tbl", "map/boundbox.tbl", "map/terrain types.csv",
                           "db/province.txt"};
    UnitServerTest::SetUp();
    for (const char* file : files) {
      if (!fs::exists(game / file)) GTEST_SKIP() << "the generated data folder is not here";
    }
    for (const char* file : files) {
      fs::create_directories(fs::path(file).parent_path());
      fs::copy_file(game / file, file, fs::copy_options::overwrite_existing);
    }
    platform::ForgetPathCache();
    RegisterKeywords();
    LoadTerrainTypes();
    LoadBoundingBoxes("map\\boundbox.tbl");
    InitProvinces();
    for (int id = kFirstMapProvince; id <= kLastMapProvince; ++id) {
      if (GetProvince(id)->IsLand()) GetProvince(id)->owner = a_;
    }
  }
};

TEST_F(GeneratedMapMoveTest, MarchBoardSailAndLand) {
  constexpr int kNarke = 9, kFjadrundaland = 5, kAlandsHav = 109, kTiundaland = 4;
  ASSERT_EQ(GetProvince(kAlandsHav)->terrain, kTerrainSea);
  CLandUnit* army = Army(a_, kNarke, {150});  // spearmen: speed 10, cargo 1
  CNavalUnit* fleet = Fleet(a_, kAlandsHav, {0, 1});

  Order(army, kAlandsHav);
  // The cheapest way: over the plains of Tiundaland (3.0) rather than through Attundaland
  // and the forests of Roslagen (4.5).
  ASSERT_EQ(Path(*army), (std::vector<int>{kFjadrundaland, kTiundaland, kAlandsHav}));
  // Plains 3 days, plains 3, onto the sea 3.
  const struct {
    int days;
    int province;
  } marches[] = {{3, kFjadrundaland}, {3, kTiundaland}, {3, 0}};
  for (const auto& march : marches) {
    AdvanceDays(march.days - 1);
    EXPECT_NE(army->location, march.province) << "a day early";
    AdvanceDays(1);
    EXPECT_EQ(army->location, march.province);
  }
  EXPECT_EQ(army->carrier, fleet);
  EXPECT_TRUE(army->path.IsEmpty());

  Order(army, kTiundaland);
  EXPECT_EQ(Path(*army), std::vector<int>{kTiundaland});
  AdvanceDays(3);
  EXPECT_EQ(army->location, kTiundaland);
  EXPECT_EQ(army->carrier, nullptr);
  EXPECT_TRUE(fleet->cargo->IsEmpty());
  EXPECT_TRUE(g_Scheduler.IsIdle());
  for (int id = 0; id < kProvinceRecordCount; ++id) {
    EXPECT_EQ(GetProvince(id)->pathEstimate, 0.0f) << id;
  }
}

}  // namespace
