// The country's armies and fleets: raising, removal and the unit events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/draw_list.h"
#include "core/event_payloads.h"
#include "core/event_types.h"
#include "tests/world/unit_test_support.h"
#include "world/units/construction.h"
#include "world/units/unit_sprite.h"
#include "world/country/ledger.h"
#include "world/map/province_hooks.h"

namespace {

using unit_test::kHarbour;
using unit_test::kLandA;
using unit_test::kLandB;
using unit_test::kSea;

// Every event built by these helpers is addressed to country 1, whatever units it names. The
// country's own handler therefore has to decide whether a unit or a request is its business.
class CountryUnitsTest : public unit_test::UnitWorldTest {
 protected:
  void SetUp() override {
    UnitWorldTest::SetUp();
    // The silver and grain expected in the tests below are differences from these two figures, so
    // changing either means reworking those sums.
    a_->treasury = 1000.0f;
    a_->grain = 500;
  }
  // Builds the payload shared by the paid raising and the immediate creation; the type alone tells
  // them apart. The position in the troop list is the troop type. The event is allocated with new,
  // so it has to go to DispatchAndDeleteEvent, which frees it.
  static CKVEvent_CREATE_ARMY* ArmyEvent(int type, int province, CObjectId army,
                                         std::vector<int> troops, CObjectId marker) {
    auto* event = new CKVEvent_CREATE_ARMY(type, CObjectId(kIdKindCountry, 1));
    event->Set(CKVEvent_CREATE_ARMY::kProvince, province);
    event->Set(CKVEvent_CREATE_ARMY::kArmy, army);
    event->Set(CKVEvent_CREATE_ARMY::kMarker, marker);
    // Completion dates count from this day. Days and months start at zero and a month has 30 days,
    // so 120 days of training end at CDate(0, 4, 1250).
    event->Set(CKVEvent_CREATE_ARMY::kSentDate, CDate(0, 0, 1250));
    for (int i = 0; i < static_cast<int>(troops.size()); ++i) {
      event->Set(CKVEvent_CREATE_ARMY::kTroops, i, troops[i]);
    }
    return event;
  }
  // The units travel as ids, not as pointers, so the handler has to look both up before it can
  // move anything.
  static void Transfer(CUnit* from, CUnit* to, int type, int amount) {
    auto* event = new CKVEvent_REQUEST_TRANSFER_TROOPS(_CKVEVT_TRANSFER_TROOPS_,
                                                       CObjectId(kIdKindCountry, 1));
    event->Set(CKVEvent_REQUEST_TRANSFER_TROOPS::kFirst, from->Id());
    event->Set(CKVEvent_REQUEST_TRANSFER_TROOPS::kSecond, to->Id());
    event->Set(CKVEvent_REQUEST_TRANSFER_TROOPS::kTroopType, type);
    event->Set(CKVEvent_REQUEST_TRANSFER_TROOPS::kAmount, amount);
    DispatchAndDeleteEvent(event);
  }
  // Serves both the disband and the delete event, since the unit id is all that either of them is
  // given here.
  static void Disband(int type, const CUnit* unit) {
    auto* event = new CKVEvent_UNITMOVECANCEL(type, CObjectId(kIdKindCountry, 1));
    event->Set(CKVEvent_UNITMOVECANCEL::kUnit, unit->Id());
    DispatchAndDeleteEvent(event);
  }
};

TEST_F(CountryUnitsTest, TrainedArmyPaysAndWaitsForItsFinish) {
  // 200 spearmen and 50 swordsmen: silver 2 + 10, grain 20 + 4; swordsmen train 120 days.
  const CObjectId army = NewObjectId();
  const CObjectId marker = NewObjectId();
  DispatchAndDeleteEvent(ArmyEvent(_CKVEVT_BUILD_ARMY_, kLandA, army, {200, 50}, marker));
  CUnit* unit = FindUnit(army);
  ASSERT_NE(unit, nullptr);
  // Besides the 12 silver for the troops, the raising costs the unit base factor. It is asked for
  // here rather than written as a number. Grain has no such extra: 500 - 20 - 4 = 476.
  EXPECT_FLOAT_EQ(a_->treasury, 1000.0f - 12.0f - UnitBaseFactor());
  EXPECT_EQ(a_->grain, 476);
  // An army in training is findable by its id, but stands only in the training list. Neither the
  // country's units nor the province's may show it before the finish event has run.
  EXPECT_EQ(Ids(a_->unitsInTraining), std::vector<int>({army.number}));
  EXPECT_TRUE(a_->units.IsEmpty());
  EXPECT_TRUE(GetProvince(kLandA)->units.IsEmpty());
  EXPECT_EQ(unit->location, kLandA);
  EXPECT_EQ(unit->completionDate, CDate(0, 4, 1250));
  EXPECT_EQ(unit->newFlag, 1);

  CConstruction* mark = FindConstruction(marker);
  ASSERT_NE(mark, nullptr);
  EXPECT_EQ(mark->kind, kConstructionUnitInTraining);
  EXPECT_EQ(mark->layerFlags, kConstructionLayerUnits);
  EXPECT_EQ(mark->completionDate, CDate(0, 4, 1250));
  EXPECT_EQ(mark->sprite->GetPosition(), (CPoint{1000, 1000}));
  const auto finishes = Queued(_CKVEVT_UNIT_FINISH_);
  ASSERT_EQ(finishes.size(), 1u);
  EXPECT_EQ(finishes[0]->GetDate(), CDate(0, 4, 1250));
  EXPECT_TRUE(finishes[0]->SendFlag());

  // The clock has to reach the finish date before the scheduler is asked for due events. The
  // finish then moves the army out of training into both unit lists, clears its new flag and takes
  // the marker away.
  clock_.SetDate(CDate(0, 4, 1250));
  g_Scheduler.DispatchDue();
  EXPECT_EQ(Ids(a_->units), std::vector<int>({army.number}));
  EXPECT_TRUE(a_->unitsInTraining.IsEmpty());
  EXPECT_EQ(Ids(GetProvince(kLandA)->units), std::vector<int>({army.number}));
  EXPECT_EQ(unit->newFlag, 0);
  // The marker is looked up again by id because the pointer taken earlier must not be used once
  // the finish has removed the construction.
  EXPECT_EQ(FindConstruction(marker), nullptr);
}

// Two armies raised in one province on one day finish on one date; cancelling the marker
// of one withdraws that army alone, and the other finishes.
TEST_F(CountryUnitsTest, CancellingOneTrainingWithdrawsOnlyItsUnit) {
  const CObjectId first = NewObjectId();
  const CObjectId firstMarker = NewObjectId();
  const CObjectId second = NewObjectId();
  const CObjectId secondMarker = NewObjectId();
  DispatchAndDeleteEvent(ArmyEvent(_CKVEVT_BUILD_ARMY_, kLandA, first, {200}, firstMarker));
  DispatchAndDeleteEvent(ArmyEvent(_CKVEVT_BUILD_ARMY_, kLandA, second, {300}, secondMarker));
  // 200 and 300 spearmen take equally long, so the date cannot tell the two armies apart. The link
  // kept in trainingMarker can, and this equality is what gives the rest of the test its point.
  ASSERT_EQ(FindUnit(first)->completionDate, FindUnit(second)->completionDate);
  EXPECT_EQ(FindUnit(first)->trainingMarker, firstMarker);

  // This event lives on the stack and is handed straight to the country. DispatchAndDeleteEvent
  // would try to delete it.
  CKVEvent_KILL cancel(_CKVEVT_CANCEL_CONSTRUCTION_, a_->Id());
  // The event names the marker, not the army. The second army is the one cancelled because a
  // search by date or province could stop at the first and withdraw the wrong one.
  cancel.Set(CKVEvent_KILL::kObject, secondMarker);
  a_->HandleEvent(&cancel);
  EXPECT_EQ(Ids(a_->unitsInTraining), std::vector<int>({first.number}));
  EXPECT_EQ(FindConstruction(secondMarker), nullptr);
  ASSERT_NE(FindConstruction(firstMarker), nullptr);

  // Both armies shared this date, so running everything due also shows that nothing left over from
  // the cancelled training brings the second army back.
  clock_.SetDate(FindUnit(first)->completionDate);
  g_Scheduler.DispatchDue();
  EXPECT_EQ(Ids(a_->units), std::vector<int>({first.number}));
  EXPECT_TRUE(a_->unitsInTraining.IsEmpty());
  EXPECT_EQ(Ids(GetProvince(kLandA)->units), std::vector<int>({first.number}));
}

TEST_F(CountryUnitsTest, ArmyCreatedAtOnceCostsNothing) {
  const CObjectId army = NewObjectId();
  DispatchAndDeleteEvent(ArmyEvent(_CKVEVT_CREATE_ARMY_, kLandA, army, {200, 50}, NewObjectId()));
  EXPECT_FLOAT_EQ(a_->treasury, 1000.0f);
  EXPECT_EQ(a_->grain, 500);
  EXPECT_EQ(Ids(a_->units), std::vector<int>({army.number}));
  EXPECT_EQ(Ids(GetProvince(kLandA)->units), std::vector<int>({army.number}));
  // A marker id was passed in, yet creation at once uses no marker and queues no finish event. The
  // army's completion date is simply the day the event was sent.
  EXPECT_TRUE(GetProvince(kLandA)->constructions.IsEmpty());
  EXPECT_TRUE(Queued(_CKVEVT_UNIT_FINISH_).empty());
  EXPECT_EQ(FindUnit(army)->completionDate, CDate(0, 0, 1250));
}

TEST_F(CountryUnitsTest, RaiseEventsFromOutsideAreChecked) {
  const CObjectId taken = Army(a_, kLandA, {1})->Id();
  struct Case {
    int province;
    CObjectId army;
    std::vector<int> troops;
  };
  // Each case breaks one rule: province 0, province 139, a null army id, an id already in use, and
  // a negative count. In the last, the ten valid spearmen do not save the army; one bad entry
  // refuses the whole event.
  for (const Case& c :
       {Case{0, NewObjectId(), {10}}, Case{139, NewObjectId(), {10}}, Case{kLandA, g_NullId, {10}},
        Case{kLandA, taken, {10}}, Case{kLandA, NewObjectId(), {10, -5}}}) {
    DispatchAndDeleteEvent(
        ArmyEvent(_CKVEVT_BUILD_ARMY_, c.province, c.army, c.troops, NewObjectId()));
  }
  // The exact starting sum shows that a refused raising charges nothing, not even the base factor.
  // The one unit counted below is the army that already held the taken id.
  EXPECT_FLOAT_EQ(a_->treasury, 1000.0f);
  EXPECT_TRUE(a_->unitsInTraining.IsEmpty());
  EXPECT_EQ(a_->units.Count(), 1);
}

TEST_F(CountryUnitsTest, FleetRaisedInAHarbourLiesInItsSea) {
  const int ships[kShipTypeCount] = {10, 0, 0};
  CNavalUnit* fleet = a_->RaiseFleet(kHarbour, NewObjectId(), CDate(0, 0, 1250), ships, false,
                                     NewObjectId(), g_NullId);
  // The fleet's location is the sea beside the harbour, while its construction marker is filed
  // under the harbour province. Code looking for one from the other has to allow for the two
  // provinces differing.
  EXPECT_EQ(fleet->location, kSea);
  EXPECT_FLOAT_EQ(a_->treasury, 990.0f);
  EXPECT_EQ(a_->grain, 500);
  EXPECT_EQ(fleet->completionDate, CDate(0, 3, 1250));  // ledung at harbour level 0: 90 days
  const CConstruction* mark = *GetProvince(kHarbour)->constructions.First();
  EXPECT_EQ(mark->sprite->GetPosition(), (CPoint{1005, 1207}));
}

TEST_F(CountryUnitsTest, RemovingAFleetRemovesItsCargoFirst) {
  CDrawList list;
  g_DrawList = &list;
  std::vector<std::string> messages;
  // The hook's lambda has no captures, so it can reach the local message list only through a
  // static. The pointer is set in a separate statement because a static's initialiser runs just
  // once, while each run has a new list.
  static std::vector<std::string>* sink = nullptr;
  sink = &messages;
  ProvinceHooksForUpdate().postGameMessageAt = [](int type, int country, const char*,
                                                  const char* log, int value) {
    sink->push_back(std::to_string(type) + " " + std::to_string(country) + " " + log + " " +
                    std::to_string(value));
  };
  g_ControlTypes[1] = kControlLocalPlayer;
  GetProvince(kSea)->SetName("Baltic");

  CNavalUnit* fleet = Fleet(a_, kSea, {0, 4});
  CLandUnit* first = Army(a_, kLandA, {100});
  CLandUnit* second = Army(a_, kLandB, {50});
  fleet->LoadArmy(first);
  fleet->LoadArmy(second);
  // Strength is taken away after loading. RemoveUnit still leaves a picture and a message for each
  // of the three empty units, whereas a disband event for an empty army shows nothing.
  first->troops[0] = 0;
  second->troops[0] = 0;
  fleet->ships[kShipKorr] = 0;
  // Kept as a number because the scheduler run below deletes the fleet, after which its pointer
  // can no longer be asked for the id.
  const int fleetId = fleet->Id().number;
  TakeNotes();

  EXPECT_EQ(a_->RemoveUnit(fleet->Id()), 0);
  EXPECT_TRUE(a_->units.IsEmpty());
  EXPECT_TRUE(GetProvince(kSea)->units.IsEmpty());
  EXPECT_FALSE(fleet->HasCargo());
  // Removal only marks the units dead and takes them off the lists. The objects stay readable
  // until the queued kills run, so all checks through these pointers come before that.
  EXPECT_TRUE(fleet->dead && first->dead && second->dead);
  // The deletion notes name the fleet before its armies. The messages run the other way: the two
  // equal lines for the cargo come first, then the single one for the fleet.
  EXPECT_EQ(TakeNotes(),
            std::vector<std::string>({"deleted " + std::to_string(fleetId),
                                      "deleted " + std::to_string(first->Id().number),
                                      "deleted " + std::to_string(second->Id().number)}));
  // Three vanishing sprites and three messages at the fleet's sea.
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(messages,
            std::vector<std::string>({"37 1 Baltic 10", "37 1 Baltic 10", "38 1 Baltic 10"}));
  g_Scheduler.DispatchDue();  // the kills
  EXPECT_EQ(FindUnit(CObjectId(4712, fleetId)), nullptr);

  // The vanishing sprites end at the next animation tick.
  CKVEvent_TICK_ANIMATIONS tick(_CKVEVT_TICK_ANIMATIONS_, g_SystemId);
  list.DispatchEvent(&tick);
  EXPECT_TRUE(list.IsEmpty());
  // The draw list and the message vector are locals, so the global pointer and the hook must be
  // cleared before they go out of scope.
  g_DrawList = nullptr;
  ProvinceHooksForUpdate().postGameMessageAt = nullptr;
}

TEST_F(CountryUnitsTest, DisbandingWithoutStrengthIsQuiet) {
  CDrawList list;
  g_DrawList = &list;
  CLandUnit* empty = Army(a_, kLandA, {0});
  CLandUnit* full = Army(a_, kLandA, {10});
  Disband(_CKVEVT_DISBAND_UNIT_, empty);
  EXPECT_TRUE(empty->dead);
  EXPECT_TRUE(list.IsEmpty());
  Disband(_CKVEVT_DISBAND_UNIT_, full);
  EXPECT_EQ(list.Count(), 1);
  // A unit of another country is not this country's to remove.
  CLandUnit* foreign = Army(b_, kLandA, {10});
  // The event goes to country 1 but names a unit of the other country, which must stay alive and
  // in its province.
  Disband(_CKVEVT_UNITDELETE_, foreign);
  EXPECT_FALSE(foreign->dead);
  g_Scheduler.DispatchDue();
  EXPECT_EQ(Ids(GetProvince(kLandA)->units), std::vector<int>({foreign->Id().number}));
  // Plays the vanishing picture to its end before the local list goes away. The count of such
  // pictures is shared by the whole class, and the next test expects it to start at zero.
  CKVEvent_TICK_ANIMATIONS tick(_CKVEVT_TICK_ANIMATIONS_, g_SystemId);
  list.DispatchEvent(&tick);
  g_DrawList = nullptr;
}

// A vanishing picture is the draw list's until its animation has played; one still playing
// is deleted with the game, and one that has ended is not touched again.
TEST_F(CountryUnitsTest, VanishingPicturesStillPlayingAreDeletedOnRequest) {
  CLandUnit* first = Army(a_, kLandA, {10});
  CLandUnit* second = Army(a_, kLandB, {10});
  CLandUnit* third = Army(a_, kLandB, {10});
  // Without a draw list nothing is shown, and nothing is kept.
  a_->RemoveUnit(third->Id());
  EXPECT_EQ(CUnitSprite::VanishingCount(), 0);

  CDrawList list;
  g_DrawList = &list;
  a_->RemoveUnit(first->Id());
  EXPECT_EQ(CUnitSprite::VanishingCount(), 1);
  CKVEvent_TICK_ANIMATIONS tick(_CKVEVT_TICK_ANIMATIONS_, g_SystemId);
  list.DispatchEvent(&tick);
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_EQ(CUnitSprite::VanishingCount(), 0);

  // No tick follows this removal, so the picture is still playing when DeleteVanishing is called.
  // That call has to take it off the draw list as well as out of the count.
  a_->RemoveUnit(second->Id());
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(CUnitSprite::VanishingCount(), 1);
  CUnitSprite::DeleteVanishing();
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_EQ(CUnitSprite::VanishingCount(), 0);
  // The removed units themselves are still waiting for their kills, which run here while the draw
  // list is still set.
  g_Scheduler.DispatchDue();
  g_DrawList = nullptr;
}

TEST_F(CountryUnitsTest, TransfersMoveWholeMen) {
  CLandUnit* giver = Army(a_, kLandA, {10.5f, 4});
  CLandUnit* taker = Army(a_, kLandA, {0.2f});
  // Both sides end as whole men, rounded up: 10.5 - 5 = 5.5 becomes 6, and 0.2 + 5 = 5.2 becomes
  // 6. The two armies together thus go from 10.7 spearmen to 12.
  Transfer(giver, taker, kTroopSpear, 5);
  EXPECT_FLOAT_EQ(giver->troops[kTroopSpear], 6.0f);
  EXPECT_FLOAT_EQ(taker->troops[kTroopSpear], 6.0f);
  // Never more than the giver has; no negative amounts, other kinds or types off the table.
  Transfer(giver, taker, kTroopSword, 9);
  EXPECT_FLOAT_EQ(giver->troops[kTroopSword], 0.0f);
  EXPECT_FLOAT_EQ(taker->troops[kTroopSword], 4.0f);
  Transfer(giver, taker, kTroopSpear, -3);
  Transfer(giver, taker, 5, 1);
  CNavalUnit* fleet = Fleet(a_, kSea, {3});
  // Amount and troop type are valid here, so only the difference between an army and a fleet can
  // refuse the transfer.
  Transfer(giver, fleet, kTroopSpear, 1);
  EXPECT_FLOAT_EQ(giver->troops[kTroopSpear], 6.0f);
  EXPECT_FLOAT_EQ(taker->troops[kTroopSpear], 6.0f);
  EXPECT_FLOAT_EQ(fleet->ships[kShipLedung], 3.0f);
}

TEST_F(CountryUnitsTest, AllArmiesChangeFleets) {
  CNavalUnit* from = Fleet(a_, kSea, {5});
  CNavalUnit* to = Fleet(a_, kSea, {5});
  CLandUnit* first = Army(a_, kLandA, {10});
  CLandUnit* second = Army(a_, kLandA, {10});
  from->LoadArmy(first);
  from->LoadArmy(second);
  auto send = [](CUnit* x, CUnit* y) {
    auto* event = new CKVEvent_REQUEST_TRANSFER_TROOPS(_CKVEVT_TRANSFER_ALL_ARMIES_,
                                                       CObjectId(kIdKindCountry, 1));
    event->Set(CKVEvent_REQUEST_TRANSFER_TROOPS::kFirst, x->Id());
    event->Set(CKVEvent_REQUEST_TRANSFER_TROOPS::kSecond, y->Id());
    DispatchAndDeleteEvent(event);
  };
  send(from, from);  // to itself: nothing, and no endless loop
  EXPECT_EQ(from->cargo->Count(), 2);
  send(from, to);
  EXPECT_FALSE(from->HasCargo());
  // The armies arrive in the order in which they were loaded, and the carrier link of the first
  // has to follow the move along with the cargo lists.
  EXPECT_EQ(Ids(*to->cargo), std::vector<int>({first->Id().number, second->Id().number}));
  EXPECT_EQ(first->carrier, to);
}

TEST_F(CountryUnitsTest, RenameNamesTheObject) {
  CLandUnit* army = Army(a_, kLandA, {10});
  auto* event = new CKVEvent_RENAME_OBJECT(_CKVEVT_RENAME_OBJECT_, CObjectId(kIdKindCountry, 1));
  // The payload is filled by position: eight bytes for the object id from 20, then the 64-byte
  // name from 28. A change to the event's layout has to be repeated here.
  army->Id().WriteImage(event->Payload() + 20);
  // The whole field without a terminating zero.
  const std::string name(64, 'n');
  std::copy(name.begin(), name.end(), event->Payload() + 28);
  DispatchAndDeleteEvent(event);
  // With no zero inside the field, the handler has to stop at 64 characters by itself; reading on
  // to a terminator would run past the name.
  EXPECT_EQ(std::string(army->GetName()), name);
}

}  // namespace
