// The transport plan: an army carried across the strait of the fixture world by the real
// unit server (walking to the coast, boarding, sailing, landing and walking on), its score,
// the boarding at the coast, a way without sea, and the ways it is cancelled.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ai/agents/needs.h"
#include "ai/plans/transport.h"
#include "tests/ai/ai_real_world.h"

namespace {

using namespace ai_test;

bool IsLandProvince(int id) { return GetProvince(id)->IsLand(); }

// The plan that asks for the transport: it keeps the armies it is given.
class AskingPlan : public CAIPlan {
 public:
  AskingPlan(CAIKing* king, std::vector<std::string>* log) : CAIPlan(king), log_(log) {}
  int GetPlanType() const override { return kPlanGarrison; }
  CUnitList* GetArmies() override { return &armies; }
  bool OfferArmy(CUnit* army) override {
    TakeUnit(army);
    return true;
  }
  void OnArmyLost(CUnit* army) override { armies.Remove(army); }
  // A plan that lives on when its transport is cancelled.
  void OnChildCancelled(CAIAgent* child) override {
    log_->push_back("transport cancelled");
    RemoveChild(child);
  }
  void OnChildFinished(CAIAgent* child) override {
    log_->push_back("transport finished");
    RemoveChild(child);
  }
  CUnitList armies;

 private:
  std::vector<std::string>* log_;
};

class AITransportTest : public AIRealWorldTest {
 protected:
  void SetUp() override {
    AIRealWorldTest::SetUp();
    // A holds the whole east mass too, and B's 4, inland, where the army starts.
    for (int p : {kWestB, kStraitC, kInnerC, kWestD}) GetProvince(p)->SetOwnerQuiet(a_);
    KingA()->active = true;
    asking_ = std::make_unique<AskingPlan>(KingA(), &log_);
    asking_->SetParent(KingA());
    asking_->Start();
  }
  void TearDown() override {
    asking_.reset();
    AIRealWorldTest::TearDown();
  }

  // An army of horsemen: 10 men take one place aboard.
  CLandUnit* Horse(int province, float men) {
    CLandUnit* army = Army(a_, province, {0, 0, men});
    KingA()->OfferArmy(army);
    return army;
  }
  CNavalUnit* KingsFleet(int province, std::initializer_list<float> ships) {
    CNavalUnit* fleet = Fleet(a_, province, ships);
    KingA()->OfferFleet(fleet);
    return fleet;
  }
  CAITransport* Transport() {
    for (CAIAgent* child : asking_->children) {
      if (child->IsPlan() && child->AsPlan()->GetPlanType() == kPlanTransport) {
        return static_cast<CAITransport*>(child);
      }
    }
    return nullptr;
  }
  bool Logged(const std::string& line) const {
    return std::count(log_.begin(), log_.end(), line) > 0;
  }

  std::vector<std::string> log_;
  std::unique_ptr<AskingPlan> asking_;
};

TEST_F(AITransportTest, AnArmyCrossesTheStraitInTwoFleetsMergedIntoOne) {
  // From 4, inland, with C's hosts in 2 and 6 (at war with A): the way walks to the strait,
  // boards, sails north and lands in 7, then walks on to 8.
  GetProvince(kStraitC)->SetOwnerQuiet(c_);
  SetWar(a_, c_);
  Army(c_, kMidA, {1000});
  Army(c_, kStraitC, {1000});
  CLandUnit* army = Horse(kWestB, 300);
  ASSERT_EQ(army->GetCargoSize(), 30);
  // Neither fleet alone has room: 20 and 15 places.
  CNavalUnit* big = KingsFleet(kStrait, {0, 0, 1});
  CNavalUnit* small = KingsFleet(kBalticNorth, {0, 3});
  const CObjectId bigId = big->Id();
  const CObjectId smallId = small->Id();
  ASSERT_TRUE(asking_->SendUnit(army, kWestD));
  CAITransport* transport = Transport();
  ASSERT_NE(transport, nullptr);
  EXPECT_EQ(army->agent, transport);
  ASSERT_NE(transport->legPoint, nullptr);
  EXPECT_FALSE(transport->legPoint->IsLand());
  EXPECT_EQ(transport->legPoint->Number(), kStrait);
  EXPECT_TRUE(transport->seaLegPending);
  const std::vector<int>& route = transport->GetRoute();
  ASSERT_EQ(route.size(), 5u);
  EXPECT_TRUE(GetProvince(route[0])->IsLand());
  EXPECT_EQ(std::vector<int>(route.begin() + 1, route.end()),
            std::vector<int>({kStrait, kBalticNorth, kInnerC, kWestD}));
  EXPECT_EQ(army->GetDestination(), route[0]) << "it walks to the coast";
  // The fleet request is open.
  ASSERT_NE(transport->needs[kResourceFleet], nullptr);

  bool walked = false;
  bool boarded = false;
  bool sailed = false;
  bool landed = false;
  const bool done = AdvanceDays(200, [&] {
    if (!log_.empty()) return true;
    walked = walked || army->location == route[0];
    boarded = boarded || army->location == 0;
    sailed = sailed || (army->location == 0 && army->GetMapLocation() == kBalticNorth);
    if (boarded && army->location != 0) landed = landed || army->location == kInnerC;
    return false;
  });
  ASSERT_TRUE(done) << "the transport never ended";
  ASSERT_EQ(log_, std::vector<std::string>({"transport finished"}));
  EXPECT_TRUE(walked);
  EXPECT_TRUE(boarded);
  EXPECT_TRUE(sailed);
  EXPECT_TRUE(landed);
  EXPECT_EQ(army->location, kWestD);
  EXPECT_TRUE(Logged("transport finished"));
  EXPECT_EQ(army->agent, asking_.get());
  EXPECT_EQ(Ids(asking_->armies), std::vector<int>({army->Id().number}));
  // The fleets were merged into one, which is the King's again.
  const int fleetsLeft = (FindUnit(bigId) ? 1 : 0) + (FindUnit(smallId) ? 1 : 0);
  EXPECT_EQ(fleetsLeft, 1);
  for (const CObjectId& id : {bigId, smallId}) {
    if (CUnit* fleet = FindUnit(id)) { EXPECT_EQ(fleet->agent, KingA()); }
  }
  AdvanceDays(1);
  EXPECT_TRUE(asking_->children.IsEmpty());
}

TEST_F(AITransportTest, TheScore) {
  CLandUnit* army = Horse(kWestB, 210);
  ASSERT_EQ(army->GetCargoSize(), 21);
  CNavalUnit* kravell = Fleet(a_, kStrait, {0, 0, 1});
  CAITransport probe(KingA());
  probe.AssignNewId();
  probe.SetTarget(army, kWestD);
  EXPECT_FLOAT_EQ(probe.score, -1.0f) << "20 places for 21";
  Fleet(a_, kBalticNorth, {1});
  probe.SetTarget(army, kWestD);
  EXPECT_FLOAT_EQ(probe.score, 1.0f) << "21 places for 21";
  EXPECT_EQ(probe.target, GetProvince(kWestD));
  ASSERT_FALSE(probe.GetRoute().empty());
  EXPECT_NE(probe.GetRoute().front(), kWestB) << "the army's own province is not on the way";

  // Aboard a fleet of another agent: refused; aboard its own agent's: the way starts at sea.
  CLandUnit* rider = Army(a_, kStraitB, {0, 0, 10});
  rider->SetAgent(KingA());
  kravell->SetAgent(asking_.get());
  kravell->AsNavalUnit()->LoadArmy(rider);
  ASSERT_EQ(rider->location, 0);
  probe.SetTarget(rider, kWestD);
  EXPECT_FLOAT_EQ(probe.score, -1.0f);
  kravell->SetAgent(KingA());
  probe.SetTarget(rider, kWestD);
  EXPECT_FLOAT_EQ(probe.score, 1.0f);
}

TEST_F(AITransportTest, AnArmyOnTheCoastIsHaltedAndWaitsForTheFleets) {
  // In 3, on the strait, on its way to 2.
  CLandUnit* army = Horse(kFortA, 100);
  // Ships enough in the country, but on the lake: no fleet comes.
  Fleet(a_, kLake, {0, 0, 1});
  ASSERT_EQ(KingA()->MoveUnit(army, kMidA, 0), CAIAgent::kOrdered);
  ASSERT_FALSE(army->path.IsEmpty());
  ASSERT_TRUE(asking_->SendUnit(army, kStraitC));
  CAITransport* transport = Transport();
  ASSERT_NE(transport, nullptr);
  ASSERT_FALSE(transport->GetRoute().empty());
  ASSERT_FALSE(IsLandProvince(transport->GetRoute().front()));
  EXPECT_TRUE(army->path.IsEmpty()) << "halted";
  EXPECT_EQ(army->agent, transport) << "the halt is not heard as a stop";
  EXPECT_TRUE(transport->IsActive());
  EXPECT_NE(transport->needs[kResourceFleet], nullptr);
  AdvanceDays(10);
  EXPECT_EQ(army->location, kFortA);
  EXPECT_TRUE(transport->IsActive());
}

// The only fleet is busy in another plan, which the King may not take it from: the army,
// ready at the coast, waits a while and then goes back to the King rather than for ever.
// A fleet set free within the wait still carries it.
TEST_F(AITransportTest, AnArmyWaitsForBusyFleetsOnlyAWhile) {
  std::vector<std::string> busyLog;
  AskingPlan busy(KingA(), &busyLog);
  busy.SetParent(KingA());
  busy.Start();
  CNavalUnit* fleet = Fleet(a_, kStrait, {0, 0, 1});
  busy.TakeUnit(fleet);
  ASSERT_EQ(fleet->agent, &busy);
  CLandUnit* army = Horse(kWestB, 100);
  const CDate start = clock_.GetDate();
  ASSERT_TRUE(asking_->SendUnit(army, kWestD));
  CAITransport* transport = Transport();
  ASSERT_NE(transport, nullptr);
  ASSERT_NE(transport->needs[kResourceFleet], nullptr);
  // Well within the bound it waits at the coast.
  ASSERT_FALSE(AdvanceDays(50, [&] { return !log_.empty(); }));
  EXPECT_TRUE(transport->IsActive());
  EXPECT_EQ(army->agent, transport);
  EXPECT_TRUE(army->path.IsEmpty()) << "at the coast";
  EXPECT_NE(army->location, kWestB);
  EXPECT_EQ(fleet->agent, &busy);
  ASSERT_TRUE(AdvanceDays(200, [&] { return !log_.empty(); })) << "it waited for ever";
  EXPECT_EQ(log_, std::vector<std::string>({"transport cancelled"}));
  const int waited = static_cast<int>(clock_.GetDate().DayCount() - start.DayCount());
  EXPECT_GE(waited, CAITransport::kFleetWaitDays);
  EXPECT_LE(waited, CAITransport::kFleetWaitDays + 3 * 36);
  EXPECT_EQ(army->agent, KingA()) << "the army is free for other plans";
  EXPECT_EQ(fleet->agent, &busy);
  AdvanceDays(1);
  EXPECT_TRUE(asking_->children.IsEmpty());

  // Again, and the busy plan lets its fleet go after a month: it comes and carries the army.
  log_.clear();
  ASSERT_TRUE(asking_->SendUnit(army, kWestD));
  transport = Transport();
  ASSERT_NE(transport, nullptr);
  AdvanceDays(30);
  ASSERT_TRUE(log_.empty());
  busy.OfferUnit(KingA(), fleet);
  ASSERT_TRUE(AdvanceDays(200, [&] { return !log_.empty(); }));
  EXPECT_EQ(log_, std::vector<std::string>({"transport finished"}));
  EXPECT_EQ(army->location, kWestD);
}

TEST_F(AITransportTest, AWayOverLandIsWalkedAndFinishesOnArrival) {
  CLandUnit* army = Horse(kCapitalA, 100);
  // Even a way over land needs ships enough in the country.
  ASSERT_FALSE(asking_->SendUnit(army, kWestB));
  Fleet(a_, kAtlantic, {0, 0, 1});
  ASSERT_TRUE(asking_->SendUnit(army, kWestB));
  CAITransport* transport = Transport();
  ASSERT_NE(transport, nullptr);
  EXPECT_EQ(transport->legPoint, nullptr);
  EXPECT_FALSE(transport->seaLegPending);
  EXPECT_EQ(transport->needs[kResourceFleet], nullptr);
  for (int p : transport->GetRoute()) EXPECT_TRUE(IsLandProvince(p)) << p;
  ASSERT_TRUE(AdvanceDays(60, [&] { return !log_.empty(); }));
  EXPECT_EQ(log_, std::vector<std::string>({"transport finished"}));
  EXPECT_EQ(army->location, kWestB);
  EXPECT_EQ(army->agent, asking_.get());
}

TEST_F(AITransportTest, CancelPaths) {
  // A fleet lost before the army boards: cancelled, the army goes back to the King.
  {
    CLandUnit* army = Horse(kWestB, 100);
    CNavalUnit* fleet = KingsFleet(kAtlantic, {0, 0, 1});
    ASSERT_TRUE(asking_->SendUnit(army, kWestD));
    CAITransport* transport = Transport();
    ASSERT_NE(transport, nullptr);
    AdvanceDays(1);
    ASSERT_EQ(fleet->agent, transport);
    KingA()->TakeUnit(fleet);
    EXPECT_TRUE(transport->IsCancelled());
    EXPECT_TRUE(Logged("transport cancelled"));
    EXPECT_EQ(army->agent, KingA());
    AdvanceDays(1);
    EXPECT_TRUE(asking_->children.IsEmpty());
  }
  // A fleet that cannot reach the boarding point is held and refused; the request stays.
  {
    log_.clear();
    CLandUnit* army = Horse(kWestB, 100);
    CNavalUnit* lake = Fleet(a_, kLake, {0, 0, 1});
    lake->SetAgent(KingA());
    ASSERT_TRUE(asking_->SendUnit(army, kWestD));
    CAITransport* transport = Transport();
    ASSERT_NE(transport, nullptr);
    EXPECT_FALSE(transport->OfferFleet(lake));
    EXPECT_TRUE(transport->HoldsUnit(lake));
    EXPECT_EQ(lake->agent, KingA());
    ASSERT_NE(transport->needs[kResourceFleet], nullptr);
    EXPECT_GT(static_cast<CAIFleetNeed*>(transport->needs[kResourceFleet])->capacity, 0);
    EXPECT_TRUE(transport->IsActive());

    // The country loses its ships: the next wake-up cancels.
    for (CUnit* unit : Snapshot(a_->units)) {
      if (!unit->IsLandUnit()) {
        unit->dead = 1;
        delete unit;
      }
    }
    ASSERT_TRUE(AdvanceDays(60, [&] { return !log_.empty(); }));
    EXPECT_TRUE(Logged("transport cancelled"));
    EXPECT_EQ(army->agent, KingA());
  }
}

}  // namespace
