#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/event.h"
#include "core/event_payloads.h"
#include "core/event_types.h"
#include "tests/world/country_test_support.h"
#include "world/country/country.h"
#include "world/country/country_notices.h"
#include "world/map/map_tables.h"
#include "world/map/province.h"
#include "world/country/relations.h"

namespace {

using country_test::CountryWorldTest;
using country_test::StubUnit;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class TestComputerCountry : public CCountry {
 public:
  bool IsComputerPlayer() const override { return true; }
};

class AnnexationTest : public CountryWorldTest {
 protected:
  // Land provinces 1..6 in a row, each the land neighbour of the next; sea 10.
  void SetUp() override {
    CountryWorldTest::SetUp();
    for (int id = 1; id <= 6; ++id) {
      CProvince& p = *GetProvince(id);
      const bool first = id == 1;
      const bool last = id == 6;
      p.SetNeighbourCount((first || last) ? 1 : 2, (first || last) ? 1 : 2);
      int j = 0;
      if (!first) p.SetNeighbourEntry(j++, {id - 1, 0, 0});
      if (!last) p.SetNeighbourEntry(j++, {id + 1, 0, 0});
    }
    GetProvince(10)->terrain = kTerrainSea;
  }

  static std::vector<int> Owned(const CCountry* country) {
    return country_test::Items(country->ownedprovinces);
  }

  // Winner ids of the queued _CKVEVT_GAME_WINNER_ events to the system id.
  std::vector<int> Winners() {
    std::vector<int> ids;
    for (CKVEvent* event : Queued(_CKVEVT_GAME_WINNER_)) {
      EXPECT_EQ(event->GetReceiver(), g_SystemId);
      ids.push_back(ReadField(*event, CKVEvent_GAME_WINNER::kWinner));
    }
    return ids;
  }

  static CKVEvent* Schedule(CKVPayloadEvent* event, int daysAhead) {
    CDate date = g_GameClock->GetDate();
    date.AddDays(daysAhead);
    PostLocalEventAt(event, date);
    return event;
  }
};

TEST_F(AnnexationTest, AMajorCountryIsTakenOverWhole) {
  CCountry* local = Make(3, kControlLocalPlayer);
  CCountry* winner = Make(1);
  CCountry* beaten = Make(2);
  CCountry* other = Make(4);
  beaten->major = true;
  other->major = true;
  Own(local, 6);
  Own(winner, 1);
  Own(beaten, 2);
  Own(beaten, 3);
  Own(other, 4);
  StubUnit* army = AddUnit(beaten, 1, true);
  StubUnit* fleet = AddUnit(beaten, 2, false);
  StubUnit* recruits = AddUnit(beaten, 3, true, true);
  StubUnit* own = AddUnit(winner, 4, true, true);
  winner->SetWar(2);
  beaten->SetWar(1);
  clock_.SetDate(CDate(5, 6, 1270));

  const CObjectId beatenId(kIdKindCountry, 2);
  CKVEvent* toBeaten =
      Schedule(new CKVPayloadEvent(EventClass::Plain, _CKVEVT_GAINMONEY_, beatenId), 3);
  auto* declaration = new CKVEvent_WE_DECLARE_WAR(_CKVEVT_WE_DECLARE_WAR_, winner->Id());
  declaration->Set(CKVEvent_WE_DECLARE_WAR::kCountry, 2);
  Schedule(declaration, 4);
  CKVEvent* toWinner =
      Schedule(new CKVPayloadEvent(EventClass::Plain, _CKVEVT_GAINMONEY_, winner->Id()), 5);
  auto* immediate = new CKVPayloadEvent(EventClass::Plain, _CKVEVT_LOSEMONEY_, beatenId);
  PostEvent(immediate);
  TakeLog();

  winner->AnnexCountry(2);

  EXPECT_EQ(g_Countries[2], nullptr);
  EXPECT_FALSE(g_CountryList->Contains(beaten)) << "deleted with its list entry";
  EXPECT_EQ(winner->vp, 500.0f);
  EXPECT_THAT(Owned(winner), ElementsAre(1, 2, 3));
  EXPECT_EQ(GetProvince(2)->GetOwner(), winner);
  EXPECT_EQ(GetProvince(3)->GetOwner(), winner);

  EXPECT_THAT(country_test::Items(winner->units), ElementsAre(army->AsUnit(), fleet->AsUnit()));
  EXPECT_THAT(country_test::Items(winner->unitsInTraining),
              ElementsAre(own->AsUnit(), recruits->AsUnit()));
  for (StubUnit* unit : {army, fleet, recruits, own}) EXPECT_EQ(unit->country, winner);
  EXPECT_EQ(own->strengthBarUpdates, 1);
  EXPECT_EQ(recruits->strengthBarUpdates, 1);
  EXPECT_THAT(TakeLog(), ElementsAre("eliminated window 2", "country u1 1", "country u2 1",
                                     "country u4 1", "country u3 1", "notice 18 2 1"));

  // Waiting events for and from the beaten country are dropped when due; others stay.
  EXPECT_TRUE(toBeaten->GetReceiver().IsNull());
  EXPECT_TRUE(declaration->GetReceiver().IsNull());
  EXPECT_TRUE(immediate->GetReceiver().IsNull());
  EXPECT_EQ(toWinner->GetReceiver(), winner->Id());

  EXPECT_FALSE(winner->IsAtWarWith(2));
  EXPECT_EQ(winner->wardates[2], CDate(5, 6, 1270));
  EXPECT_TRUE(winner->borders[4]) << "neighbour statistics recomputed";
  EXPECT_TRUE(Winners().empty()) << "another major country is left";

  // The last major country other than the player's: the player wins.
  winner->AnnexCountry(4);
  EXPECT_EQ(g_Countries[4], nullptr);
  EXPECT_EQ(winner->vp, 1000.0f);
  EXPECT_THAT(Winners(), ElementsAre(3));
}

// The beaten country's wars with third countries end with it, in both entries and on every
// machine; on the host each third country's agents hear of its peace as of any other, with
// its at-war flag as the peace leaves it. A country made later in the freed slot starts
// at peace and with no ties.
TEST_F(AnnexationTest, TheBeatenCountrysOtherWarsEndWithIt) {
  CountryNoticesForUpdate().tellAgents = [](int notice, int first, int second) {
    current_->Log("tell " + std::to_string(notice) + " " + std::to_string(first) + " " +
                  std::to_string(second) + (GetCountry(first)->IsAtWarWithAnyone() ? " at war" : ""));
  };
  for (bool host : {true, false}) {
    SCOPED_TRACE(host ? "host" : "client");
    receivers::Registered().isServer = [host] { return host; };
    CCountry* winner = Make(1);
    CCountry* beaten = Make(2);
    CCountry* third = Make(3);
    CCountry* neutral = Make(4);
    CCountry* fourth = Make(5);
    CCountry* lone = Make(6);
    Own(winner, 1);
    Own(beaten, 2);
    Own(third, 3);
    Own(neutral, 4);
    Own(fourth, 5);
    Own(lone, 6);
    // The winner, the third and the lone country fight the beaten one; the fourth fights the
    // third too.
    for (auto [a, b] : {std::pair{1, 2}, {3, 2}, {3, 5}, {6, 2}}) {
      GetCountry(a)->SetWar(b);
      GetCountry(b)->SetWar(a);
    }
    for (CCountry* c : {winner, beaten, third, neutral, fourth, lone}) c->relations->UpdateAtWarFlag();
    // The neutral country is allied and married to the beaten one, and likes it.
    Relation* tie = neutral->relations->Get(2);
    tie->alliance = tie->marriage = true;
    tie->SetValue(150.0f);
    Relation* back = beaten->relations->Get(4);
    back->alliance = back->marriage = true;
    ASSERT_TRUE(third->IsAtWarWithAnyone());
    clock_.SetDate(CDate(3, 4, 1280));
    TakeLog();

    winner->AnnexCountry(2);
    ASSERT_EQ(g_Countries[2], nullptr);
    EXPECT_FALSE(winner->IsAtWarWithId(2));
    EXPECT_FALSE(third->IsAtWarWithId(2));
    EXPECT_EQ(third->wardates[2], CDate(3, 4, 1280));
    EXPECT_EQ(neutral->wardates[2], CDate()) << "no war, no peace";
    EXPECT_TRUE(third->IsAtWarWith(5)) << "its other war goes on";
    EXPECT_TRUE(third->IsAtWarWithAnyone());
    EXPECT_FALSE(lone->IsAtWarWithAnyone());
    EXPECT_EQ(lone->wardates[2], CDate(3, 4, 1280));
    if (host) {
      EXPECT_THAT(TakeLog(),
                  ElementsAre("notice 18 2 1", "tell 18 3 2 at war", "tell 18 6 2"));
    } else {
      EXPECT_THAT(TakeLog(), IsEmpty());
    }
    CCountry* made = Make(2);
    EXPECT_FALSE(third->IsAtWarWith(2));
    EXPECT_FALSE(made->IsAtWarWith(3));
    EXPECT_FALSE(neutral->IsAlliedWith(2)) << "the alliance ended with the beaten country";
    EXPECT_FALSE(neutral->HasMarriageWith(2));
    EXPECT_EQ(neutral->relations->Get(2)->GetValue(), 0.0f);
    EXPECT_FALSE(made->IsAlliedWith(4));

    for (int id : {1, 2, 3, 4, 5, 6}) GetProvince(id)->owner = nullptr;
    for (int id : {1, 2, 3, 4, 5, 6}) {
      g_CountryList->Remove(g_Countries[id]);
      delete g_Countries[id];
      g_Countries[id] = nullptr;
    }
  }
  CountryNoticesForUpdate().tellAgents = nullptr;
}

TEST_F(AnnexationTest, LosingTheLastProvinceAnnexesOnceThroughTheProvince) {
  CCountry* winner = Make(1);
  CCountry* beaten = Make(2);
  beaten->major = true;
  Own(winner, 1);
  Own(beaten, 2);
  Own(beaten, 3);
  TakeLog();

  GetProvince(2)->SetOwner(winner);
  EXPECT_EQ(g_Countries[2], beaten);
  // The last province: the province makes the new owner annex; the owner changes inside
  // the annexation start no second one.
  GetProvince(3)->SetOwner(winner);
  EXPECT_EQ(g_Countries[2], nullptr);
  EXPECT_EQ(winner->vp, 500.0f);
  EXPECT_THAT(TakeLog(), ElementsAre("eliminated window 2", "notice 18 2 1"));
  EXPECT_THAT(Owned(winner), ElementsAre(1, 2, 3));
  EXPECT_THAT(Winners(), ElementsAre(0)) << "no major left; nobody plays locally";
}

TEST_F(AnnexationTest, ARevoltInTheLastProvinceLeavesNoDanglingOwner) {
  CCountry* rebels = Make(kRebelCountryId);
  CCountry* small = Make(2);
  CCountry* large = Make(3);
  Own(small, 2);
  Own(large, 4);
  Own(large, 5);
  ProvinceHooksForUpdate().checkCountryCombats = [](CCountry* c) {
    current_->Log("check combats " + std::to_string(c->GetCountryId()));
  };
  TakeLog();

  GetProvince(4)->Revolt();
  EXPECT_THAT(TakeLog(), ElementsAre("check combats 3"));
  GetProvince(2)->Revolt();
  EXPECT_EQ(g_Countries[2], nullptr);
  EXPECT_THAT(TakeLog(), ElementsAre("notice 18 2 65", "check combats 65"))
      << "the annexed owner is not checked; its annexer is";
  EXPECT_THAT(Owned(rebels), ElementsAre(4, 2));
}

TEST_F(AnnexationTest, WhatAnnexationLeavesAlone) {
  CCountry* winner = Make(1);
  CCountry* rebels = Make(kRebelCountryId);
  Own(rebels, 2);
  Own(winner, 1);

  winner->AnnexCountry(kRebelCountryId);
  EXPECT_EQ(g_Countries[kRebelCountryId], rebels);
  EXPECT_THAT(Owned(rebels), ElementsAre(2));

  // While another annexation runs nothing happens, not even the statistics.
  CCountry* beaten = Make(5);
  Own(beaten, 3);
  g_AnnexationGuard = true;
  winner->AnnexCountry(5);
  g_AnnexationGuard = false;
  EXPECT_EQ(g_Countries[5], beaten);
  EXPECT_FALSE(winner->borders[kRebelCountryId]);

  // A missing country: only the winner's statistics.
  winner->AnnexCountry(9);
  EXPECT_TRUE(winner->borders[kRebelCountryId]);
  winner->AnnexCountry(0);
  winner->AnnexCountry(-4);
  winner->AnnexCountry(1000);
  // Itself: refused.
  winner->AnnexCountry(1);
  EXPECT_EQ(g_Countries[1], winner);
  EXPECT_THAT(Owned(winner), ElementsAre(1));
  EXPECT_TRUE(Winners().empty());
  EXPECT_THAT(TakeLog(), IsEmpty());
}

TEST_F(AnnexationTest, TheBeatenPlayerStaysAndTheWinnerIsAnnounced) {
  CCountry* local = Make(3, kControlLocalPlayer);
  CCountry* winner = Make(1);
  local->major = true;
  Own(local, 2);
  winner->AnnexCountry(3);
  EXPECT_EQ(g_Countries[3], local);
  EXPECT_EQ(g_PlayerCountry, local);
  EXPECT_TRUE(local->beaten);
  EXPECT_TRUE(g_CountryList->Contains(local));
  EXPECT_TRUE(local->ownedprovinces.IsEmpty());
  EXPECT_THAT(Winners(), ElementsAre(1));
}

TEST_F(AnnexationTest, AComputerWinnerHandsTheArmiesToItsKingOnTheHostOnly) {
  SetComputerPlayerFactory([](int) -> CCountry* { return new TestComputerCountry; });
  CCountry* winner = Make(1, kControlComputer);
  ASSERT_TRUE(winner->IsComputerPlayer());
  CCountry* beaten = Make(2);
  Own(beaten, 2);
  AddUnit(beaten, 1, true);
  AddUnit(beaten, 2, false);
  AddUnit(beaten, 3, true, true);
  TakeLog();
  winner->AnnexCountry(2);
  EXPECT_THAT(TakeLog(), ElementsAre("country u1 1", "king 1 u1", "country u2 1", "king 1 u2",
                                     "country u3 1", "notice 18 2 1"));

  // A client tells no computer player.
  receivers::Registered().isServer = [] { return false; };
  CCountry* third = Make(4);
  winner->AnnexCountry(4);
  EXPECT_EQ(g_Countries[4], nullptr);
  (void)third;
  // The winner's units in training are its own again; nobody else hears of it.
  EXPECT_THAT(TakeLog(), ElementsAre("country u3 1"));
}

TEST_F(AnnexationTest, NeighbourStatistics) {
  // Province 2 of A borders 1 (B) and 3 (A); 4 of A borders 3 (A) and 5 (C); 6 is C's.
  // A second neighbour list entry of 4 beyond its land neighbours belongs to D.
  CCountry* a = Make(1);
  CCountry* b = Make(2);
  CCountry* c = Make(3);
  CCountry* d = Make(4);
  Own(b, 1);
  Own(a, 2);
  Own(a, 3);
  Own(a, 4);
  Own(c, 5);
  Own(c, 6);
  Own(d, 7);
  CProvince& p4 = *GetProvince(4);
  p4.SetNeighbourCount(3, 2);
  p4.SetNeighbourEntry(0, {3, 0, 0});
  p4.SetNeighbourEntry(1, {5, 0, 0});
  p4.SetNeighbourEntry(2, {7, 0, 0});
  // Coasts: 2 opens onto the Baltic, 3 onto a lake, 4 onto nothing.
  GetProvince(10)->region = kRegionBaltic;
  GetProvince(11)->region = 9;
  GetProvince(2)->coast = true;
  GetProvince(2)->harbourValue = 10;
  GetProvince(3)->coast = true;
  GetProvince(3)->harbourValue = 11;
  GetProvince(4)->coast = true;

  a->borders[20] = true;
  a->borderShare[20] = 3.0f;
  a->UpdateNeighbourStatistics();
  EXPECT_FLOAT_EQ(a->coastShare, 1.0f / 3.0f);
  EXPECT_TRUE(a->borders[2]);
  EXPECT_TRUE(a->borders[3]);
  EXPECT_FALSE(a->borders[4]);
  EXPECT_FALSE(a->borders[1]);
  EXPECT_FALSE(a->borders[20]);
  EXPECT_FLOAT_EQ(a->borderShare[2], 0.5f);
  EXPECT_FLOAT_EQ(a->borderShare[3], 0.5f);
  EXPECT_EQ(a->borderShare[20], 0.0f);

  // Without provinces everything is zero; one foreign neighbour gives a share of 1.
  CCountry* e = Make(5);
  e->UpdateNeighbourStatistics();
  EXPECT_EQ(e->coastShare, 0.0f);
  for (float share : e->borderShare) EXPECT_EQ(share, 0.0f);
  c->UpdateNeighbourStatistics();
  EXPECT_FLOAT_EQ(c->borderShare[1], 1.0f);
  EXPECT_FALSE(c->borders[3]);
}

}  // namespace
