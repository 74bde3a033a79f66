// The unit's state machine, paths, arrival, boarding and landing, cancelling and sprite
// placement.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/draw_list.h"
#include "core/event_payloads.h"
#include "core/event_types.h"
#include "tests/world/unit_test_support.h"

namespace {

using unit_test::kEnemyLand;
using unit_test::kFarSea;
using unit_test::kHarbour;
using unit_test::kLandA;
using unit_test::kLandB;
using unit_test::kSea;

// Hands events straight to a unit, with no scheduler or dispatcher between, and reads the result
// from the unit, its sprite and arrow, and the unit lists of provinces and fleets. The static
// helpers build an event on the heap and Send passes it to the unit and frees it, so an event
// serves for one call. Many cases depend on order: an arrival uses up the path set before it, and
// whether steps remain decides between moving on and stopping. The fixture's world is shared
// through globals such as the provinces, registered receivers and draw list. The last two tests
// need no world and check the sprite's direction and the arrow alone.
class UnitStateTest : public unit_test::UnitWorldTest {
 protected:
  // Takes ownership of the event: it is freed when the call returns, so a caller must neither keep
  // the pointer nor send it twice.
  static int Send(CUnit* unit, CKVPayloadEvent* event) {
    std::unique_ptr<CKVPayloadEvent> owned(event);
    return unit->HandleEvent(owned.get());
  }
  // An arrival. The province and fleet travel in the add-destination payload class, under the move
  // type. The null fleet id means that no carrier is named.
  static CKVPayloadEvent* Move(const CUnit* unit, int province, CObjectId fleet = g_NullId) {
    auto* event = new CKVEvent_UNIT_ADD_DESTINATION(_CKVEVT_UNITMOVE_, unit->Id());
    event->Set(CKVEvent_UNIT_ADD_DESTINATION::kProvince, province);
    event->Set(CKVEvent_UNIT_ADD_DESTINATION::kFleet, fleet);
    return event;
  }
  // With replace false the provinces go after the path the unit already has; with true they take
  // its place.
  static CKVPayloadEvent* PathEvent(const CUnit* unit, std::vector<int> provinces,
                                    bool replace = true) {
    return new CKVEvent_UNITMOVEPATH(unit->Id(), replace, provinces);
  }
  // The unit is named twice, as the receiver and in the payload.
  static CKVPayloadEvent* Cancel(const CUnit* unit) {
    auto* event = new CKVEvent_UNITMOVECANCEL(_CKVEVT_UNITMOVECANCEL_, unit->Id());
    event->Set(CKVEvent_UNITMOVECANCEL::kUnit, unit->Id());
    return event;
  }
  static CKVPayloadEvent* Losses(const CUnit* unit, float amount) {
    auto* event = new CKVEvent_UNITLOSSES(_CKVEVT_UNITLOSSES_, unit->Id());
    event->Set(CKVEvent_UNITLOSSES::kUnit, unit->Id());
    event->Set(kUnitLossesAmount, amount);
    return event;
  }
  static CKVPayloadEvent* Place(const CUnit* unit, int province) {
    auto* event = new CKVEvent_SET_IN_PROVINCE(_CKVEVT_SET_IN_PROVINCE_, unit->Id());
    event->Set(CKVEvent_SET_IN_PROVINCE::kValue, province);
    return event;
  }
};

// Crosses three states with five events. Two pairs are dropped: losses while moving and a cancel
// while in combat.
TEST_F(UnitStateTest, EachStateTakesItsEventsAndDropsTheOthers) {
  enum State { kGeneric, kMove, kCombat };
  struct Case {
    State state;
    int type;
    bool taken;
  };
  const Case cases[] = {
      {kGeneric, _CKVEVT_UNITMOVE_, true},        {kGeneric, _CKVEVT_UNITMOVECANCEL_, true},
      {kGeneric, _CKVEVT_UNITMOVEPATH_, true},    {kGeneric, _CKVEVT_UNITLOSSES_, true},
      {kGeneric, _CKVEVT_SET_IN_PROVINCE_, true}, {kMove, _CKVEVT_UNITMOVE_, true},
      {kMove, _CKVEVT_UNITMOVECANCEL_, true},     {kMove, _CKVEVT_UNITMOVEPATH_, true},
      {kMove, _CKVEVT_UNITLOSSES_, false},        {kMove, _CKVEVT_SET_IN_PROVINCE_, true},
      {kCombat, _CKVEVT_UNITMOVE_, true},         {kCombat, _CKVEVT_UNITMOVECANCEL_, false},
      {kCombat, _CKVEVT_UNITMOVEPATH_, true},     {kCombat, _CKVEVT_UNITLOSSES_, true},
      {kCombat, _CKVEVT_SET_IN_PROVINCE_, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "state " << c.state << " event " << c.type);
    CLandUnit* army = Army(a_, kLandA, {100});
    // Without a step here the path would be empty from the start, and a dropped cancel would look
    // like one that was taken. One step also differs from the two-step path sent below.
    army->path.Append(kLandB);
    // The state is set directly, so the combat state can be tested without a combat.
    army->state = c.state == kGeneric ? &CUnit::GenericUpdate
                  : c.state == kMove  ? &CUnit::MoveUpdate
                                      : &CUnit::CombatUpdate;
    bool taken = false;
    switch (c.type) {
      case _CKVEVT_UNITMOVE_:
        // The return value is 0 for taken and dropped events alike, so what counts as taken is
        // read from the event's effect on the army.
        EXPECT_EQ(Send(army, Move(army, kLandB)), 0);
        taken = army->location == kLandB;
        break;
      case _CKVEVT_UNITMOVECANCEL_:
        EXPECT_EQ(Send(army, Cancel(army)), 0);
        taken = army->path.IsEmpty();
        break;
      case _CKVEVT_UNITMOVEPATH_:
        EXPECT_EQ(Send(army, PathEvent(army, {kLandB, kEnemyLand})), 0);
        taken = Path(*army) == std::vector<int>({kLandB, kEnemyLand});
        break;
      case _CKVEVT_UNITLOSSES_:
        EXPECT_EQ(Send(army, Losses(army, 10.0f)), 0);
        taken = army->troops[0] < 100.0f;
        break;
      case _CKVEVT_SET_IN_PROVINCE_:
        EXPECT_EQ(Send(army, Place(army, kLandB)), 0);
        taken = army->location == kLandB;
        break;
    }
    EXPECT_EQ(taken, c.taken);
    // The country's list lets go of the army before it is deleted, so no dead pointer stays there
    // for the next case.
    a_->units.Remove(army);
    delete army;
  }
}

TEST_F(UnitStateTest, UnitEventsActOnlyOnTheirOwnLivingReceiver) {
  CLandUnit* army = Army(a_, kLandA, {100});
  CLandUnit* other = Army(a_, kLandA, {100});
  // Addressed to the other unit but offered to this one.
  EXPECT_EQ(Send(army, Move(other, kLandB)), 0);
  EXPECT_EQ(army->location, kLandA);
  // A province off the map, a path with a step off the map, and an empty path change
  // nothing.
  Send(army, Move(army, 139));
  // The first step is valid, yet the path must stay empty afterwards: a path is taken whole or not
  // at all.
  Send(army, PathEvent(army, {kLandB, 500}));
  Send(army, PathEvent(army, {}));
  EXPECT_EQ(army->location, kLandA);
  EXPECT_TRUE(army->path.IsEmpty());
  EXPECT_TRUE(army->IsInState(&CUnit::GenericUpdate));
  // The same arrival would move a living army, so the flag alone makes the difference here.
  army->dead = 1;
  Send(army, Move(army, kLandB));
  EXPECT_EQ(army->location, kLandA);
}

TEST_F(UnitStateTest, PathMovesTheUnitThroughItsStatesToItsDestination) {
  CLandUnit* army = Army(a_, kLandA, {100});
  // Asked for before there is a path. The wish is remembered, and the arrow appears once the path
  // event arrives.
  army->ShowPath();
  Send(army, PathEvent(army, {kLandB, kEnemyLand}));
  EXPECT_TRUE(army->IsInState(&CUnit::MoveUpdate));
  EXPECT_EQ(army->stackRole, kStackMoving);
  EXPECT_EQ(army->GetDestination(), kEnemyLand);
  EXPECT_EQ(army->GetNextProvince(), kLandB);
  // The arrow starts at the sprite and has a point per province of the path.
  EXPECT_EQ(army->pathArrow->PointCount(), 3);
  EXPECT_TRUE(army->pathArrow->IsShown());
  // Two legs are laid out, but the arrow starts with one piece drawn instead of appearing in full.
  EXPECT_EQ(army->pathArrow->DrawnPieces(), 1);
  EXPECT_EQ(army->sprite->Animation(), kSpriteAnimWalk);
  EXPECT_EQ(army->sprite->Direction(), kDirectionE);

  // A waypoint extends the running move.
  Send(army, PathEvent(army, {kLandB}, false));
  EXPECT_EQ(Path(*army), std::vector<int>({kLandB, kEnemyLand, kLandB}));
  EXPECT_EQ(army->pathArrow->PointCount(), 4);

  // Arriving at the next step takes it off the path and its point off the arrow: 4 points become
  // 3. Two steps remain, so the army stays in its moving state.
  Send(army, Move(army, kLandB));
  EXPECT_EQ(army->location, kLandB);
  EXPECT_EQ(army->previousProvince, kLandA);
  EXPECT_EQ(Ids(GetProvince(kLandB)->units), std::vector<int>({army->Id().number}));
  EXPECT_TRUE(GetProvince(kLandA)->units.IsEmpty());
  EXPECT_EQ(army->pathArrow->PointCount(), 3);
  EXPECT_EQ(army->pathArrow->FirstPoint()->reached, 1);
  EXPECT_TRUE(army->IsInState(&CUnit::MoveUpdate));

  // An arrival that is not the next step still moves the unit.
  Send(army, Move(army, kLandA));
  EXPECT_EQ(army->location, kLandA);
  EXPECT_EQ(Path(*army), std::vector<int>({kEnemyLand, kLandB}));

  // Cancelling has to undo all that the path event set up: the state, stack role, arrow, animation
  // and facing.
  Send(army, Cancel(army));
  EXPECT_TRUE(army->path.IsEmpty());
  EXPECT_TRUE(army->IsInState(&CUnit::GenericUpdate));
  EXPECT_EQ(army->stackRole, kStackNeutral);
  EXPECT_FALSE(army->pathArrow->IsShown());
  EXPECT_EQ(army->pathArrow->PointCount(), 0);
  EXPECT_EQ(army->sprite->Animation(), kSpriteAnimStand);
  EXPECT_EQ(army->sprite->Direction(), kDirectionStanding);
}

TEST_F(UnitStateTest, ShownArrowEntersTheDrawList) {
  CDrawList list;
  // The global points at a local list, so it must be cleared again before this test returns.
  g_DrawList = &list;
  CLandUnit* army = Army(a_, kLandA, {100});
  Send(army, PathEvent(army, {kLandB}));
  EXPECT_TRUE(list.IsEmpty());  // not selected
  army->ShowPath();
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ((*list.First()).object, army->pathArrow.get());
  EXPECT_EQ((*list.First()).priority, CPathArrow::kDrawPriority);
  army->HidePath();
  EXPECT_TRUE(list.IsEmpty());
  // Shown again so that the army is deleted while its arrow is in the list. The list must then be
  // empty, or it would go on to draw a freed object.
  army->ShowPath();
  a_->units.Remove(army);
  delete army;
  EXPECT_TRUE(list.IsEmpty());
  g_DrawList = nullptr;
}

// Aboard, an army has location 0 and stands in no province's list. Its place on the map is that of
// its carrier, and its sprite is parked off the map at (-100, -100).
TEST_F(UnitStateTest, ArmyArrivingAtSeaBoardsTheNamedFleetOnly) {
  CNavalUnit* fleet = Fleet(a_, kSea, {0, 2});
  CLandUnit* army = Army(a_, kLandA, {100});
  CLandUnit* otherArmy = Army(a_, kLandB, {100});
  army->path.Append(kSea);
  Send(army, Move(army, kSea, fleet->Id()));
  EXPECT_EQ(army->location, 0);
  EXPECT_EQ(army->carrier, fleet);
  EXPECT_EQ(army->previousProvince, 0);
  EXPECT_EQ(Ids(*fleet->cargo), std::vector<int>({army->Id().number}));
  EXPECT_TRUE(GetProvince(kLandA)->units.IsEmpty());
  EXPECT_EQ(Ids(GetProvince(kSea)->units), std::vector<int>({fleet->Id().number}));
  EXPECT_EQ(army->sprite->GetPosition(), (CPoint{-100, -100}));
  EXPECT_EQ(army->GetMapLocation(), kSea);
  EXPECT_EQ(army->GetContainingList(), fleet->cargo.get());

  // An id that names no fleet: the army enters the sea like any province.
  otherArmy->path.Append(kSea);
  // The id belongs to a real unit, but an army. A fleet lies in the same sea, yet the arrival does
  // not pick a carrier by itself.
  Send(otherArmy, Move(otherArmy, kSea, army->Id()));
  EXPECT_EQ(otherArmy->location, kSea);
  EXPECT_EQ(otherArmy->carrier, nullptr);
  EXPECT_EQ(Ids(GetProvince(kSea)->units),
            std::vector<int>({fleet->Id().number, otherArmy->Id().number}));
}

TEST_F(UnitStateTest, FleetLandsItsArmiesInTheHarbourWhereItStops) {
  CNavalUnit* fleet = Fleet(a_, kFarSea, {0, 2});
  CLandUnit* army = Army(a_, kLandA, {100});
  // The fleet is still in the far sea. Boarding goes by the fleet that is passed in, not by where
  // it lies.
  army->BoardOrLand(kSea, fleet);
  ASSERT_EQ(army->carrier, fleet);

  // Passing through the harbour keeps the cargo.
  Send(fleet, PathEvent(fleet, {kSea, kHarbour, kSea}));
  Send(fleet, Move(fleet, kSea));
  // One step is still left after the harbour, so this is a passage and the cargo stays aboard.
  Send(fleet, Move(fleet, kHarbour));
  EXPECT_EQ(fleet->location, kHarbour);
  EXPECT_EQ(fleet->flagSprite->GetZoomShift(), 1);
  EXPECT_EQ(fleet->sprite->GetPosition(), (CPoint{1005, 1207}));
  EXPECT_TRUE(fleet->HasCargo());
  // The path is now used up, but at sea. Landing takes both an empty path and a harbour.
  Send(fleet, Move(fleet, kSea));
  EXPECT_EQ(fleet->flagSprite->GetZoomShift(), 0);
  EXPECT_TRUE(fleet->HasCargo());

  // Stopping in the harbour lands them.
  Send(fleet, PathEvent(fleet, {kHarbour}));
  Send(fleet, Move(fleet, kHarbour));
  EXPECT_FALSE(fleet->HasCargo());
  EXPECT_EQ(army->carrier, nullptr);
  EXPECT_EQ(army->location, kHarbour);
  // The army comes before the fleet, although it was created later: the cargo is ashore before the
  // fleet joins the province's list.
  EXPECT_EQ(Ids(GetProvince(kHarbour)->units),
            std::vector<int>({army->Id().number, fleet->Id().number}));

  // A fleet told to stop in a harbour lands what it carries.
  CLandUnit* second = Army(a_, kLandA, {50});
  fleet->LoadArmy(second);
  // Gives the cancel a move to stop while the fleet is still in the harbour.
  fleet->path.Append(kSea);
  Send(fleet, Cancel(fleet));
  EXPECT_EQ(second->location, kHarbour);
  EXPECT_FALSE(fleet->HasCargo());
}

TEST_F(UnitStateTest, ArmyAboardLandsWhenItArrivesOnLand) {
  CNavalUnit* fleet = Fleet(a_, kSea, {0, 2});
  CLandUnit* army = Army(a_, kLandA, {100});
  fleet->LoadArmy(army);
  army->path.Append(kLandB);
  // The named fleet is the one the army is on. Since the province is land, the army goes ashore
  // instead of boarding again.
  Send(army, Move(army, kLandB, fleet->Id()));
  EXPECT_EQ(army->carrier, nullptr);
  EXPECT_FALSE(fleet->HasCargo());
  EXPECT_EQ(army->location, kLandB);
  EXPECT_EQ(Ids(GetProvince(kLandB)->units), std::vector<int>({army->Id().number}));
  EXPECT_TRUE(army->IsInState(&CUnit::GenericUpdate));
}

TEST_F(UnitStateTest, FleetDoesNotEnterLandWithoutHarbour) {
  CNavalUnit* fleet = Fleet(a_, kSea, {1});
  Send(fleet, Move(fleet, kLandA));
  EXPECT_EQ(fleet->location, kSea);
  // The fleet is still listed once, so the refusal comes before it is taken out of its old
  // province.
  EXPECT_EQ(Ids(GetProvince(kSea)->units), std::vector<int>({fleet->Id().number}));
}

// The army has already moved once, so the test can tell that neither its first nor its second
// province keeps it in its list.
TEST_F(UnitStateTest, PlacingInAProvinceTakesTheUnitOutOfWhereItStands) {
  CLandUnit* army = Army(a_, kLandA, {100});
  army->path.Append(kLandB);
  Send(army, Move(army, kLandB));
  Send(army, Place(army, kEnemyLand));
  EXPECT_EQ(army->location, kEnemyLand);
  EXPECT_TRUE(GetProvince(kLandA)->units.IsEmpty());
  EXPECT_TRUE(GetProvince(kLandB)->units.IsEmpty());
  EXPECT_EQ(Ids(GetProvince(kEnemyLand)->units), std::vector<int>({army->Id().number}));
}

TEST_F(UnitStateTest, EnteringAndStoppingTellTheHostsServices) {
  receivers::Registered().isGameRunning = [] { return true; };
  CLandUnit* army = Army(a_, kLandA, {100});
  const std::string id = std::to_string(army->Id().number);
  // The notes come from creating the army, since the game already counts as running. A check gives
  // the unit and its province; a notice gives a kind, 0 on entering and 2 on stopping, and the
  // unit.
  EXPECT_EQ(TakeNotes(), std::vector<std::string>({"check " + id + " 1", "notice 0 " + id}));
  Send(army, PathEvent(army, {kLandB, kEnemyLand}));
  Send(army, Move(army, kLandB));
  // Taking the notes empties them, and setting the path added none, so these two come from the
  // arrival alone.
  EXPECT_EQ(TakeNotes(), std::vector<std::string>({"check " + id + " 2", "notice 0 " + id}));
  Send(army, Cancel(army));
  EXPECT_EQ(TakeNotes(), std::vector<std::string>({"check " + id + " 2", "notice 2 " + id}));
  // Cancelling without a path says nothing.
  Send(army, Cancel(army));
  EXPECT_TRUE(TakeNotes().empty());

  // A client leaves it to the host.
  receivers::Registered().isServer = [] { return false; };
  Send(army, PathEvent(army, {kLandA}));
  Send(army, Move(army, kLandA));
  EXPECT_TRUE(TakeNotes().empty());
}

TEST_F(UnitStateTest, StackRolePlacesTheSprite) {
  CLandUnit* army = Army(a_, kLandA, {100});
  struct Case {
    int role;
    CPoint at;
  };
  // The roles are set one after another on the same army, and each place is measured from the
  // neutral point (1000, 1000). If offsets added up, the defender after the attacker would stand
  // at 970 + 30 = 1000 instead of 1030.
  for (const Case& c : {Case{kStackAttacker, {970, 1016}}, Case{kStackDefender, {1030, 984}},
                        Case{kStackNeutral, {1000, 1000}}, Case{kStackMoving, {988, 1012}}}) {
    army->SetStackRole(c.role);
    EXPECT_EQ(army->sprite->GetPosition(), c.at) << c.role;
    EXPECT_EQ(army->stackRole, c.role);
  }
  // A fleet in a harbour stands at the harbour anchor.
  CNavalUnit* fleet = Fleet(a_, kHarbour, {1});
  EXPECT_EQ(fleet->sprite->GetPosition(), (CPoint{1005, 1207}));
  // The moving role shifts an army by (-12, 12), but a fleet in harbour stays on its anchor.
  fleet->SetStackRole(kStackMoving);
  EXPECT_EQ(fleet->sprite->GetPosition(), (CPoint{1005, 1207}));

  // Without strength a fighting unit keeps its place.
  army->SetStackRole(kStackDefender);
  army->troops[0] = 0.0f;
  army->SetStackRole(kStackNeutral);
  EXPECT_EQ(army->stackRole, kStackDefender);
  EXPECT_EQ(army->sprite->GetPosition(), (CPoint{1030, 984}));
}

// From x 40 to x 5600 the plain difference is 5560 to the east. Going west over the map's edge is
// shorter, so the army must face west.
TEST_F(UnitStateTest, FacingTakesTheShortWayAcrossTheWrap) {
  CProvince* west = GetProvince(kLandA);
  CProvince* east = GetProvince(kLandB);
  west->anchors[kAnchorBattle] = {40, 1000};
  east->anchors[kAnchorBattle] = {5600, 1000};
  CLandUnit* army = Army(a_, kLandA, {100});
  army->path.Append(kLandB);
  army->UpdateSpriteDirection();
  EXPECT_EQ(army->sprite->Direction(), kDirectionW);
  army->path.RemoveAll();
  army->UpdateSpriteDirection();
  EXPECT_EQ(army->sprite->Direction(), kDirectionStanding);
}

// The y axis points down, so a negative y is north. The last case, (10, -1), shows that a slight
// slope still counts as plain east.
TEST(UnitSpriteTest, DirectionFromVector) {
  struct Case {
    int x1, y1, direction;
  };
  for (const Case& c :
       {Case{10, 0, kDirectionE}, Case{0, -10, kDirectionN}, Case{10, -10, kDirectionNE},
        Case{-10, -10, kDirectionNW}, Case{-10, 0, kDirectionW}, Case{-10, 10, kDirectionSW},
        Case{0, 10, kDirectionS}, Case{10, 10, kDirectionSE}, Case{10, -1, kDirectionE}}) {
    EXPECT_EQ(CUnitSprite::DirectionFromVector(0, 0, c.x1, c.y1), c.direction)
        << c.x1 << "," << c.y1;
  }
}

TEST(PathArrowTest, PiecesFollowTheWaypoints) {
  CPathArrow arrow(nullptr);
  arrow.AddPoint(0, 0, true);
  arrow.BuildSegments();
  // Pieces belong to the legs between points, so a single point has none.
  EXPECT_EQ(arrow.TotalPieces(), 0);
  arrow.AddPoint(10, 0, true);
  arrow.AddPoint(20, 0, true);
  arrow.BuildSegments();
  // Three points make two legs of 16 pieces each.
  EXPECT_EQ(arrow.TotalPieces(), 32);
  // Shown this way, the arrow is complete at once, with all 32 pieces.
  arrow.Show(false);
  EXPECT_EQ(arrow.DrawnPieces(), 32);
  // Dropping the first point removes the leg that started there: 32 - 16 = 16 pieces, without
  // building the segments again.
  arrow.RemoveFirstPoint();
  EXPECT_EQ(arrow.DrawnPieces(), 16);
  EXPECT_EQ(arrow.TotalPieces(), 16);
  EXPECT_EQ(arrow.ConsumedLegs(), 1);
  // Two points are left but three are removed, so the last call meets an empty arrow and must do
  // nothing. The drawn count then stands at 1, not 0.
  arrow.RemoveFirstPoint();
  arrow.RemoveFirstPoint();
  arrow.RemoveFirstPoint();
  EXPECT_EQ(arrow.PointCount(), 0);
  EXPECT_EQ(arrow.DrawnPieces(), 1);
  arrow.Hide();
}

}  // namespace
