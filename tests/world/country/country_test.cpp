/*
 * Exercises a country from creation to deletion, along with the rules it answers for in between:
 * prices, building times, raising checks, event routing, war flags, colours and distances. The
 * fixture's Make creates a country under an id, which enters it in g_Countries and g_CountryList
 * and, for the local player, in g_PlayerCountry; the creation and deletion tests check that these
 * globals stay in step. Stub units write what happens to them into a log, and TakeLog turns the
 * order of calls into something a test can compare. Factories, services and the clock date have to
 * be set before Make, because creation reads them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "core/event.h"
#include "core/event_payloads.h"
#include "core/event_types.h"
#include "core/object_id.h"
#include "core/parse_context.h"
#include "core/text_database.h"
#include "media/sprite.h"
#include "tests/world/country_test_support.h"
#include "world/country/country.h"
#include "world/country/diplomacy_icons.h"
#include "world/country/ledger.h"
#include "world/map/province.h"
#include "world/country/relations.h"
#include "world/country/technology.h"

namespace {

using country_test::CountryWorldTest;
using country_test::StubUnit;
using ::testing::ElementsAre;

// Gives the computer factory a type of its own, so dynamic_cast can show which factory made a
// country.
class TestComputerCountry : public CCountry {
 public:
  bool IsComputerPlayer() const override { return true; }
};

// Adds no behaviour; the distinct type is what the creation test looks for.
class TestPlayerCountry : public CCountry {};

using CountryTest = CountryWorldTest;

// The computer factory is used only where the host flag is set; elsewhere a computer country is a
// plain CCountry. The local player gets the player factory, and remote or unknown control types
// stay plain.
TEST_F(CountryTest, CreationFollowsTheControlTypeAndTheRole) {
  SetComputerPlayerFactory([](int) -> CCountry* { return new TestComputerCountry; });
  SetPlayerCountryFactory([](int) -> CCountry* { return new TestPlayerCountry; });
  bool host = true;
  // The lambda below captures nothing, so it reaches the local flag through a static pointer.
  // Changing host in the loop then changes what isServer answers.
  static bool* hostFlag = &host;
  receivers::Registered().isServer = [] { return *hostFlag; };

  struct Case {
    int controlType;
    bool host;
    const char* kind;
  } cases[] = {
      {kControlComputer, true, "computer"},
      {kControlComputer, false, "plain"},
      {kControlLocalPlayer, true, "player"},
      {kControlRemotePlayer, true, "plain"},
      {4, true, "plain"},
      {-1, false, "plain"},
  };
  // The six cases take ids 10 to 15, one new slot each, which is why the list count below is 6.
  int id = 10;
  for (const Case& c : cases) {
    // Set before Make, since the role is asked while the country is being created.
    host = c.host;
    CCountry* country = Make(id, c.controlType);
    ASSERT_NE(country, nullptr);
    const char* kind = dynamic_cast<TestComputerCountry*>(country) ? "computer"
                       : dynamic_cast<TestPlayerCountry*>(country) ? "player"
                                                                   : "plain";
    EXPECT_STREQ(kind, c.kind) << "control type " << c.controlType << " host " << c.host;
    EXPECT_EQ(country->IsLocalPlayer(), c.controlType == kControlLocalPlayer);
    EXPECT_EQ(g_Countries[id], country);
    EXPECT_EQ(g_CountryList->First().Item(), country) << "new countries go to the head";
    EXPECT_EQ(country->Id(), CObjectId(kIdKindCountry, id));
    EXPECT_EQ(country->tag, GetCountryTag(id));
    EXPECT_STREQ(country->GetName(), GetCountryName(id));
    EXPECT_STREQ(country->diplomacyIcons->Shield()->GetImageName(), GetShieldFileName(id));
    EXPECT_EQ(country->relations->Get(33)->id, 33);
    EXPECT_EQ(country->relations->Get(33)->owner, country);
    // The router reaches the country by its id.
    EXPECT_EQ(FindGameObjectOrCountry(CObjectId(kIdKindCountry, id)), country);
    ++id;
  }
  // The player's country came from the third case. The plain countries made after it did not take
  // its place.
  EXPECT_NE(dynamic_cast<TestPlayerCountry*>(g_PlayerCountry), nullptr);
  EXPECT_EQ(g_CountryList->Count(), 6);
  // The message is evaluated only when the check fails, so Boxes()[0] is read only if there is a
  // box.
  EXPECT_TRUE(testing_support::Boxes().empty()) << testing_support::Boxes()[0].text;
  // Id 0 and the slot count itself lie just outside the valid ids. Both give null and leave the
  // list as it was.
  EXPECT_EQ(CreateCountry(0), nullptr);
  EXPECT_EQ(CreateCountry(kCountrySlotCount), nullptr);
  EXPECT_EQ(g_CountryList->Count(), 6);
}

// With no factory registered even a computer-controlled country is a plain CCountry, and so
// answers false to IsComputerPlayer. The player pointer depends on the control type, not on the
// factory.
TEST_F(CountryTest, WithoutFactoriesEveryCountryIsPlainAndTheLocalOneIsThePlayers) {
  CCountry* computer = Make(1, kControlComputer);
  CCountry* local = Make(2, kControlLocalPlayer);
  EXPECT_FALSE(computer->IsComputerPlayer());
  EXPECT_EQ(g_PlayerCountry, local);
  EXPECT_EQ(LocalPlayerCountry(), local);
  EXPECT_TRUE(CountryIsLocalPlayer(local));
  EXPECT_FALSE(CountryIsLocalPlayer(computer));
  // The player's country is gone with its deletion.
  g_CountryList->RemoveAndDelete(local);
  EXPECT_EQ(g_PlayerCountry, nullptr);
  EXPECT_EQ(g_Countries[2], nullptr);
}

TEST_F(CountryTest, ANewCountryStartsFromTheDefaults) {
  // Set before Make because lastpeace takes the current date at creation, while the war and
  // diplomacy dates start at zero.
  clock_.SetDate(CDate(4, 3, 1260));
  CCountry* c = Make(5);
  EXPECT_EQ(c->estates.GetNoble(), 5.0f);
  EXPECT_EQ(c->estates.GetPriest(), 5.0f);
  EXPECT_EQ(c->estates.GetBurger(), 5.0f);
  EXPECT_EQ(c->estates.GetPeasant(), 5.0f);
  EXPECT_EQ(c->colour, (std::array<std::uint8_t, 3>{0, 0, 0}));
  EXPECT_FALSE(c->major);
  EXPECT_EQ(c->aiPreferencesFile, "default.ai");
  EXPECT_EQ(c->lastpeace, CDate(4, 3, 1260));
  EXPECT_TRUE(c->lastWarDate.IsZero());
  EXPECT_TRUE(c->wardates[7].IsZero());
  EXPECT_TRUE(c->diplomaticdates[7].IsZero());
  for (bool allowed : c->troopAllowed) EXPECT_TRUE(allowed);
  for (bool allowed : c->shipAllowed) EXPECT_TRUE(allowed);
  EXPECT_EQ(c->treasury, 0.0f);
  EXPECT_EQ(c->grain, 0);
  EXPECT_EQ(c->vp, 0.0f);
  EXPECT_FALSE(c->godMode);
  EXPECT_FALSE(c->beaten);
  EXPECT_TRUE(c->units.IsEmpty());
  EXPECT_TRUE(c->ownedprovinces.IsEmpty());
  EXPECT_EQ(c->technology->GetOwner(), c);
  EXPECT_EQ(c->basevp.GetOwner(), c);
  EXPECT_EQ(c->aiPreferences, nullptr) << "no computer players registered a preferences object";
}

// Making id 7 twice moves the slot to the newer country but keeps both in the list. Deletion must
// therefore compare the slot with the dying object; clearing by id alone would drop the living
// one.
TEST_F(CountryTest, ASlotIsClearedOnlyByTheCountryItHolds) {
  CCountry* first = Make(7);
  CCountry* second = Make(7);
  EXPECT_EQ(g_Countries[7], second);
  EXPECT_EQ(g_CountryList->Count(), 2) << "the earlier country stays in the list";
  g_CountryList->RemoveAndDelete(first);
  EXPECT_EQ(g_Countries[7], second);

  // A country object that never entered the table (a selectable nation of the scenario
  // header) leaves the real country's slot alone.
  {
    CCountry nation;
    // The nation has the same id as the real country but was never put in the slot. Its destructor
    // runs at the end of this block.
    nation.SetId(CObjectId(kIdKindCountry, 7));
  }
  EXPECT_EQ(g_Countries[7], second);
  g_CountryList->RemoveAndDelete(second);
  EXPECT_EQ(g_Countries[7], nullptr);
}

// Units 2 and 4 are armies, 1 and 3 fleets, and 3 and 4 are still in training. All four are
// reported dead before the first is deleted, and within each kind the active unit comes before the
// trainee.
TEST_F(CountryTest, DeletingACountryKillsItsArmiesBeforeItsFleets) {
  CCountry* c = Make(8);
  AddUnit(c, 1, false);
  AddUnit(c, 2, true);
  AddUnit(c, 3, false, true);
  AddUnit(c, 4, true, true);
  g_CountryList->RemoveAndDelete(c);
  EXPECT_THAT(TakeLog(), ElementsAre("dead u2", "dead u4", "dead u1", "dead u3", "delete u2",
                                     "delete u4", "delete u1", "delete u3"));
}

TEST_F(CountryTest, TreasuryLedgerAndVictoryPoints) {
  CCountry* c = Make(9);
  // 10 in and 4 out leave 6. The unknown category then takes 10 more, so the treasury may fall
  // below zero.
  c->AddIncome(Ledger::kIncomeGifts, 10.0f);
  c->AddExpense(Ledger::kExpenseGifts, 4.0f);
  EXPECT_EQ(c->treasury, 6.0f);
  EXPECT_EQ(c->ledger->incomeThisMonth[Ledger::kIncomeGifts], 10.0f);
  EXPECT_EQ(c->ledger->expenseThisMonth[Ledger::kExpenseGifts], 4.0f);
  // A category from outside is not booked; the silver still moves.
  c->AddExpense(99, 10.0f);
  EXPECT_EQ(c->treasury, -4.0f);
  EXPECT_EQ(c->AddVictoryPoints(7.5f), 7.5f);
  EXPECT_EQ(c->SubtractVictoryPoints(2.5f), 5.0f);
  // The base victory points write through to the owner's total: 7.5 - 2.5 = 5, and the -3 added
  // here brings vp to 2.
  c->basevp.Add(CBaseVictoryPoints::kSiegeLosses, -3.0f);
  EXPECT_EQ(c->vp, 2.0f);
}

// Each type costs count x unit price / divisor in whole numbers, cut off before the sum. The last
// row gives 1 + 5 + 3 + 5 + 5 = 19 silver and 10 + 2 + 5 + 10 + 2 = 29 grain.
TEST_F(CountryTest, PricesByTheTableAndTheBonuses) {
  CCountry* c = Make(11);
  struct Case {
    int troops[5];
    int silver;
    int grain;
  } cases[] = {
      {{150, 0, 0, 0, 0}, 1, 15},  // 150 x 1 / 100 and 150 x 10 / 100
      {{99, 0, 0, 0, 0}, 0, 9},    // each term truncates
      {{0, 25, 0, 0, 0}, 5, 2},   {{0, 0, 10, 0, 0}, 3, 5},        {{0, 0, 0, 10, 0}, 5, 10},
      {{0, 0, 0, 0, 50}, 10, 4},  {{100, 25, 10, 10, 25}, 19, 29},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(c->GetTroopSilverPrice(k.troops), k.silver) << k.troops[0] << " " << k.troops[1];
    EXPECT_EQ(c->GetTroopGrainPrice(k.troops), k.grain) << k.troops[0] << " " << k.troops[1];
  }
  // Ships follow the same rule: three of the second type cost 3 x 15 / 2 = 22.5, cut to 22, and
  // the mixed fleet costs 5 + 15 + 25 = 45.
  const int ships[][3] = {{5, 0, 0}, {3, 0, 0}, {0, 2, 0}, {0, 3, 0}, {0, 0, 1}, {5, 2, 1}};
  const int shipPrices[] = {5, 3, 15, 22, 25, 45};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(c->GetShipPrice(ships[i]), shipPrices[i]) << i;

  // A bonus moves the unit price, never below 1.
  const int knights[5] = {0, 0, 0, 10, 0};
  const int spears[5] = {200, 0, 0, 0, 0};
  // Knights go from 5 to 7, so ten cost 10 x 7 / 10 = 7. Spears would fall to -9 but are held at
  // 1, so 200 cost 200 x 1 / 100 = 2.
  c->troopSilverPriceBonus[kTroopKnight] = 2;
  c->troopSilverPriceBonus[kTroopSpear] = -10;
  c->troopGrainPriceBonus[kTroopSpear] = -9;
  EXPECT_EQ(c->GetTroopSilverPrice(knights), 7);
  EXPECT_EQ(c->GetTroopSilverPrice(spears), 2);
  EXPECT_EQ(c->GetTroopGrainPrice(spears), 2);
  c->shipPriceBonus[kShipKravell] = 5;
  EXPECT_EQ(c->GetShipPrice(ships[4]), 30);

  // Counts from another machine cannot overflow the sum.
  const int huge[5] = {0, 0, 0, INT_MAX, INT_MAX};
  // The knights alone come to INT_MAX x 10 / 10, so the product passes the int range on the way
  // and the crossbows push the sum beyond it. The result is held at INT_MAX instead of wrapping to
  // a negative price.
  EXPECT_EQ(c->GetTroopGrainPrice(huge), INT_MAX);

  // The last two entries are for unknown types, 5 and -1 (the loop's 6). They give 1, never 0,
  // because the value is used to divide.
  const int divisors[] = {100, 25, 10, 10, 25, 1, 1};
  for (int type = 0; type < 7; ++type) {
    EXPECT_EQ(CCountry::GetTroopCostDivisor(type == 6 ? -1 : type), divisors[type]) << type;
  }
  EXPECT_EQ(CCountry::GetShipCostDivisor(0), 5);
  EXPECT_EQ(CCountry::GetShipCostDivisor(1), 2);
  EXPECT_EQ(CCountry::GetShipCostDivisor(2), 1);
  EXPECT_EQ(CCountry::GetShipCostDivisor(3), 1);
}

// One type sets the time for the whole army, however many others march with it. In the first row
// ten knights at castle 5 mean 120 days, although the hundred spears alone would need far fewer.
TEST_F(CountryTest, TrainingDaysFollowTheFirstTypePresent) {
  CCountry* c = Make(12);
  // The country does not own this province. Only its building levels matter for the number of
  // days.
  CProvince& p = *GetProvince(20);
  struct Case {
    int troops[5];
    int castle;
    int barrack;
    int days;
  } armies[] = {
      {{100, 0, 0, 10, 0}, 5, 0, 120},  // knights and spears: the knight rule, by the castle
      {{100, 0, 0, 10, 0}, 4, 10, 180}, {{0, 0, 0, 10, 0}, 10, 0, 90},
      {{100, 25, 0, 0, 0}, 0, 9, 80},  // swords by the barrack
      {{0, 0, 10, 0, 25}, 10, 0, 60},  // horse before crossbow, by the castle
      {{0, 0, 0, 0, 25}, 10, 4, 120},   {{100, 0, 0, 0, 0}, 0, 10, 30},
      {{100, 0, 0, 0, 0}, 0, 5, 40},    {{0, 0, 0, 0, 0}, 10, 10, 30},  // no men
  };
  for (const auto& k : armies) {
    // Both levels are written for every row, so nothing carries over from the row before.
    p.SetBuildingLevel(kBuildingCastle, k.castle);
    p.SetBuildingLevel(kBuildingBarrack, k.barrack);
    EXPECT_EQ(c->GetArmyBuildDays(k.troops, 20), k.days) << k.castle << " " << k.barrack;
  }
  // The last ship type present decides, tested from the end of the array: {5, 2, 1} takes 270 days
  // like a single ship of the third type, even at harbour 10. Without it, {5, 2, 0} takes the
  // second type's 180 days at harbour 9.
  struct FleetCase {
    int ships[3];
    int harbour;
    int days;
  } fleets[] = {
      {{0, 0, 1}, 0, 270}, {{5, 2, 1}, 10, 270}, {{5, 2, 0}, 9, 180}, {{0, 2, 0}, 10, 120},
      {{5, 0, 0}, 4, 90},  {{5, 0, 0}, 5, 60},   {{5, 0, 0}, 10, 45}, {{0, 0, 0}, 10, 30},
  };
  for (const auto& k : fleets) {
    p.SetBuildingLevel(kBuildingHarbour, k.harbour);
    EXPECT_EQ(c->GetFleetBuildDays(k.ships, 20), k.days) << k.harbour;
  }
}

// The checks return a reason number, with 0 for allowed. They look at date, permission and
// buildings but not at the owner: the country does not own province 30.
TEST_F(CountryTest, TroopAndShipChecks) {
  CCountry* c = Make(13);
  CProvince& p = *GetProvince(30);
  auto levels = [&](int farm, int market, int castle) {
    p.SetBuildingLevel(kBuildingFarm, farm);
    p.SetBuildingLevel(kBuildingMarket, market);
    p.SetBuildingLevel(kBuildingCastle, castle);
  };
  // Days and months count from zero, so this date and the next one used lie on either side of the
  // turn of the year. All buildings stand at 10, which leaves the date as the reason why knights
  // are refused.
  clock_.SetDate(CDate(29, 11, 1277));
  levels(10, 10, 10);
  EXPECT_EQ(c->CheckTroopType(kTroopKnight, 30), kRaiseKnightsTooEarly);
  EXPECT_EQ(c->CheckTroopType(kTroopSpear, 30), kRaiseAllowed);
  clock_.SetDate(CDate(0, 0, 1278));
  EXPECT_EQ(c->CheckTroopType(kTroopKnight, 30), kRaiseAllowed);

  struct Case {
    // Rows come in pairs: the needed building just too low with the others at 10 or so, then just
    // high enough with the rest at zero. Spears need farm 1, swords market 1, horse castle 1,
    // knights castle 5 and crossbows market 5. Types 5 and -1 do not exist and have a reason of
    // their own.
    int type, farm, market, castle, reason;
  } troops[] = {
      {kTroopSpear, 0, 10, 10, 9},   {kTroopSpear, 1, 0, 0, 0},    {kTroopSword, 10, 0, 10, 9},
      {kTroopSword, 0, 1, 0, 0},     {kTroopHorse, 10, 10, 0, 11}, {kTroopHorse, 0, 0, 1, 0},
      {kTroopKnight, 10, 10, 4, 12}, {kTroopKnight, 0, 0, 5, 0},   {kTroopCrossbow, 0, 4, 0, 10},
      {kTroopCrossbow, 0, 5, 0, 0},  {5, 10, 10, 10, 1},           {-1, 10, 10, 10, 1},
  };
  for (const Case& k : troops) {
    levels(k.farm, k.market, k.castle);
    EXPECT_EQ(c->CheckTroopType(k.type, 30), k.reason)
        << k.type << " " << k.farm << k.market << k.castle;
  }
  levels(10, 10, 10);
  // The levels are at 10 again, so the missing permission is the one thing that can refuse the
  // type.
  c->troopAllowed[kTroopHorse] = false;
  EXPECT_EQ(c->CheckTroopType(kTroopHorse, 30), kRaiseTroopForbidden);

  struct ShipCase {
    // The harbour is judged before the church, with a separate reason for each. The second type
    // fails at harbour 4 with reason 5, at harbour 5 and church 4 with reason 7, and passes at 5
    // and 5.
    int type, harbour, church, reason;
  } ships[] = {
      {kShipLedung, 0, 10, 4},  {kShipLedung, 1, 0, 0},    {kShipKorr, 4, 10, 5},
      {kShipKorr, 5, 4, 7},     {kShipKorr, 5, 5, 0},      {kShipKravell, 9, 10, 6},
      {kShipKravell, 10, 9, 8}, {kShipKravell, 10, 10, 0}, {3, 10, 10, 2},
  };
  for (const ShipCase& k : ships) {
    p.SetBuildingLevel(kBuildingHarbour, k.harbour);
    p.SetBuildingLevel(kBuildingChurch, k.church);
    EXPECT_EQ(c->CheckShipType(k.type, 30), k.reason)
        << k.type << " " << k.harbour << " " << k.church;
  }
  c->shipAllowed[kShipKravell] = false;
  EXPECT_EQ(c->CheckShipType(kShipKravell, 30), kRaiseShipForbidden);
  // A province without a record has no buildings.
  EXPECT_EQ(c->CheckTroopType(kTroopSpear, 500), kRaiseNeedsFarmOrMarket);
}

// Records which operation each event type reached.
class RecordingCountry : public CCountry {
 public:
  // Operation names in the order they were called, so back() is the one the latest event reached.
  std::vector<std::string> calls;

// Replaces an operation with one that only notes its name, so the events in the test need no real
// payload and change nothing. The 7 differs from the usual 0 and shows that HandleEvent hands back
// the operation's own answer. With override, a renamed or changed operation stops the build
// instead of silently escaping the test.
#define RECORD(op)             \
  int op(CKVEvent*) override { \
    calls.push_back(#op);      \
    return 7;                  \
  }
  RECORD(OnExecuteEvent)
  RECORD(OnGameStarted)
  RECORD(OnGainMoney)
  RECORD(OnLoseMoney)
  RECORD(OnExecOfferPeace)
  RECORD(OnExecAcceptPeace)
  RECORD(OnExecDeclinePeace)
  RECORD(OnExecJoinAlliance)
  RECORD(OnExecLeaveAlliance)
  RECORD(OnExecInviteAlliance)
  RECORD(OnExecDeclineAllianceOffer)
  RECORD(OnExecSetupWar)
  RECORD(OnWeDeclareWar)
  RECORD(OnTheyDeclareWar)
  RECORD(OnProvinceChangeControl)
  RECORD(OnBattleWon)
  RECORD(OnSiegeWon)
  RECORD(OnBattleLost)
  RECORD(OnSiegeLost)
  RECORD(OnUnitLosses)
  RECORD(OnUnitSizeLosses)
  RECORD(OnUnitDelete)
  RECORD(OnDisbandUnit)
  RECORD(OnExecBoostInvestment)
  RECORD(OnRenameObject)
  RECORD(OnMarriageProposal)
  RECORD(OnMarriageAccepted)
  RECORD(OnMarriageRejected)
  RECORD(OnMarriageBroken)
  RECORD(OnTransferAllArmies)
  RECORD(OnTickLoop)
  RECORD(OnTimerYear)
  RECORD(OnTimerMonth)
  RECORD(OnCreateArmy)
  RECORD(OnBuildArmy)
  RECORD(OnCreateArmyOnFleet)
  RECORD(OnCreateFleet)
  RECORD(OnBuildFleet)
  RECORD(OnTransferTroops)
  RECORD(OnCreateCountry)
  RECORD(OnSetSendDate)
  RECORD(OnSendGift)
  RECORD(OnCancelConstruction)
  RECORD(OnExecStartImprovement)
  RECORD(OnFinishImprovement)
  RECORD(OnExecRelation)
#undef RECORD
};

// A new event type with an operation of its own needs both a RECORD line and a row in this table.
// The god mode events are tested apart because they set a flag directly and answer 0.
TEST_F(CountryTest, EachEventTypeReachesItsOperation) {
  const std::vector<std::pair<int, const char*>> table = {
      {_CKVEVT_EXECUTE_EVENT_, "OnExecuteEvent"},
      {_CKVEVT_GAME_STARTED_, "OnGameStarted"},
      {_CKVEVT_GAINMONEY_, "OnGainMoney"},
      {_CKVEVT_LOSEMONEY_, "OnLoseMoney"},
      {_CKVEVT_EXEC_OFFER_PEACE_, "OnExecOfferPeace"},
      {_CKVEVT_EXEC_ACCEPT_PEACE_, "OnExecAcceptPeace"},
      {_CKVEVT_EXEC_DECLINE_PEACE_, "OnExecDeclinePeace"},
      {_CKVEVT_EXEC_JOIN_ALLIANCE_, "OnExecJoinAlliance"},
      {_CKVEVT_EXEC_LEAVE_ALLIANCE_, "OnExecLeaveAlliance"},
      {_CKVEVT_EXEC_INVITE_ALLIANCE_, "OnExecInviteAlliance"},
      {_CKVEVT_EXEC_DECLINE_ALLIANCE_OFFER_, "OnExecDeclineAllianceOffer"},
      {_CKVEVT_EXEC_SETUP_WAR_, "OnExecSetupWar"},
      {_CKVEVT_WE_DECLARE_WAR_, "OnWeDeclareWar"},
      {_CKVEVT_THEY_DECLARE_WAR_, "OnTheyDeclareWar"},
      {_CKVEVT_PROVCHANGECONTROL_, "OnProvinceChangeControl"},
      {_CKVEVT_PROVBATTLEWON_, "OnBattleWon"},
      {_CKVEVT_PROVSIEGEWON_, "OnSiegeWon"},
      {_CKVEVT_PROVBATTLELOST_, "OnBattleLost"},
      {_CKVEVT_PROVSIEGELOST_, "OnSiegeLost"},
      {_CKVEVT_UNITLOSSES_, "OnUnitLosses"},
      {_CKVEVT_UNITSIZELOSSES_, "OnUnitSizeLosses"},
      {_CKVEVT_UNITDELETE_, "OnUnitDelete"},
      {_CKVEVT_DISBAND_UNIT_, "OnDisbandUnit"},
      {_CKVEVT_EXEC_BOOST_INVESTMENT_, "OnExecBoostInvestment"},
      {_CKVEVT_RENAME_OBJECT_, "OnRenameObject"},
      {173, "OnMarriageProposal"},
      {174, "OnMarriageAccepted"},
      {175, "OnMarriageRejected"},
      {176, "OnMarriageBroken"},
      {_CKVEVT_TRANSFER_ALL_ARMIES_, "OnTransferAllArmies"},
      {_CKVEVT_TIMER_TICK_LOOP_, "OnTickLoop"},
      {_CKVEVT_TIMER_YEAR_, "OnTimerYear"},
      {_CKVEVT_TIMER_MONTH_, "OnTimerMonth"},
      {_CKVEVT_CREATE_ARMY_, "OnCreateArmy"},
      {_CKVEVT_BUILD_ARMY_, "OnBuildArmy"},
      {_CKVEVT_CREATE_ARMY_ON_FLEET_, "OnCreateArmyOnFleet"},
      {_CKVEVT_CREATE_FLEET_, "OnCreateFleet"},
      {_CKVEVT_BUILD_FLEET_, "OnBuildFleet"},
      {_CKVEVT_TRANSFER_TROOPS_, "OnTransferTroops"},
      {_CKVEVT_CREATE_COUNTRY_, "OnCreateCountry"},
      {_CKVEVT_SET_SEND_DATE_, "OnSetSendDate"},
      {_CKVEVT_SENDGIFT_, "OnSendGift"},
      {_CKVEVT_CANCEL_CONSTRUCTION_, "OnCancelConstruction"},
      {_CKVEVT_EXEC_START_BUILD_IMPROVEMENT_, "OnExecStartImprovement"},
      {_CKVEVT_FINISH_BUILD_IMPROVEMENT_, "OnFinishImprovement"},
      {_CKVEVT_EXEC_RELATION_, "OnExecRelation"},
  };
  RecordingCountry country;
  country.SetId(CObjectId(kIdKindCountry, 14));
  // The unit is there to catch mistakes: an event that was passed on as well as handled would
  // leave a line in its log.
  AddUnit(&country, 1, true);
  for (const auto& [type, op] : table) {
    CKVPayloadEvent event(EventClass::Plain, type, country.Id());
    EXPECT_EQ(country.HandleEvent(&event), 7) << type;
    ASSERT_FALSE(country.calls.empty()) << type;
    EXPECT_EQ(country.calls.back(), op) << type;
  }
  // Equal sizes mean that each event reached exactly one operation; back() alone would miss an
  // extra call made before it.
  EXPECT_EQ(country.calls.size(), table.size());
  EXPECT_TRUE(TakeLog().empty()) << "no table event reaches the units";

  CKVPayloadEvent on(EventClass::Plain, _CKVEVT_ENABLE_GODMODE_, country.Id());
  CKVPayloadEvent off(EventClass::Plain, _CKVEVT_DISABLE_GODMODE_, country.Id());
  EXPECT_EQ(country.HandleEvent(&on), 0);
  EXPECT_TRUE(country.godMode);
  EXPECT_EQ(country.HandleEvent(&off), 0);
  EXPECT_FALSE(country.godMode);
  // Takes the unit out before the local country is destroyed, since a dying country kills and
  // deletes the units in its lists.
  country.units.RemoveAll();
}

// An event without an operation is offered to the active units in order until one answers
// something other than zero, then goes on to the units in training and last to the relation table.
TEST_F(CountryTest, OtherEventsGoToTheUnitsThenTheTrainingAndTheRelations) {
  CCountry* c = Make(15);
  CCountry* enemy = Make(16);
  AddUnit(c, 1, true);
  StubUnit* second = AddUnit(c, 2, false);
  AddUnit(c, 3, true);
  AddUnit(c, 4, true, true);
  // A non-zero answer ends the round, which is why unit 3 never appears in the log below.
  second->answer = 3;
  c->SetWar(16);

  // A refresh is dropped at once: neither the units nor the relation table get to see it.
  CKVPayloadEvent refresh(EventClass::Plain, _CKVEVT_REFRESHWINDOWS_, c->Id());
  EXPECT_EQ(c->HandleEvent(&refresh), 0);
  EXPECT_TRUE(TakeLog().empty());
  // The war flag is already set, yet the answer is still false. It is a stored result that the
  // relation table brings up to date when an event reaches it, which lets the test see whether one
  // did.
  EXPECT_FALSE(c->IsAtWarWithAnyone());

  const int ticks = _CKVEVT_TICK_ANIMATIONS_;
  CKVPayloadEvent tick(EventClass::Plain, ticks, g_SystemId);
  EXPECT_EQ(c->HandleEvent(&tick), 0);
  const std::string t = std::to_string(ticks);
  EXPECT_THAT(TakeLog(), ElementsAre("offer u1 " + t, "offer u2 " + t, "animate 1 " + t));
  EXPECT_TRUE(c->IsAtWarWithAnyone()) << "the relation table saw the event";

  // The monthly operation ends with the shorter way: the relation table alone.
  c->relations->Get(16)->war = false;
  // The stored answer is still true from the tick. It turns false below only because the month
  // event reaches the relation table, while the empty log shows that the units were passed over.
  CKVPayloadEvent month(EventClass::Plain, _CKVEVT_TIMER_MONTH_, g_SystemId);
  EXPECT_EQ(c->HandleEvent(&month), 0);
  EXPECT_TRUE(TakeLog().empty());
  EXPECT_FALSE(c->IsAtWarWithAnyone());
  // Called directly, PassEventOn makes the full round again, with the same three log lines as the
  // tick had through HandleEvent.
  EXPECT_EQ(c->PassEventOn(&tick), 0);
  EXPECT_EQ(TakeLog().size(), 3u);
  (void)enemy;

  // Addressed by id, through the router.
  auto* god = new CKVPayloadEvent(EventClass::Plain, _CKVEVT_ENABLE_GODMODE_, c->Id());
  // This call deletes the event, so it has to come from new. HandleEvent leaves the event to its
  // caller, which is why the earlier ones can live on the stack.
  DispatchAndDeleteEvent(god);
  EXPECT_TRUE(c->godMode);
}

// Rebels are at war with every other country asked here without any flag being set, but no country
// is at war with itself, the rebels included.
TEST_F(CountryTest, WarQueriesAndTheRebels) {
  CCountry* a = Make(17);
  CCountry* b = Make(18);
  CCountry* rebels = Make(kRebelCountryId);
  EXPECT_FALSE(a->IsAtWarWith(17));
  EXPECT_FALSE(a->IsAtWarWith(18));
  EXPECT_TRUE(a->IsAtWarWith(kRebelCountryId));
  EXPECT_TRUE(rebels->IsAtWarWith(18));
  EXPECT_FALSE(rebels->IsAtWarWith(kRebelCountryId));
  a->SetWar(18);
  EXPECT_TRUE(a->IsAtWarWith(18));
  EXPECT_FALSE(b->IsAtWarWith(17)) << "war flags are kept per side";
  // EndWar stamps the day the war ended into wardates, so the clock is set first to give a date
  // that can be recognised.
  clock_.SetDate(CDate(3, 2, 1255));
  a->EndWar(18);
  EXPECT_FALSE(a->IsAtWarWith(18));
  EXPECT_EQ(a->wardates[18], CDate(3, 2, 1255));
  a->EndWar(500);  // outside the table: nothing

  // Owned land of another country counts only during a war, so province 40 is refused here and
  // accepted once the war flag is set below. Land without an owner passes at any time.
  Own(b, 40);
  EXPECT_TRUE(a->IsOwnOrEnemyProvince(GetProvince(41))) << "no owner";
  EXPECT_FALSE(a->IsOwnOrEnemyProvince(GetProvince(40)));
  EXPECT_TRUE(b->IsOwnOrEnemyProvince(GetProvince(40)));
  a->SetWar(18);
  EXPECT_TRUE(a->IsOwnOrEnemyProvince(GetProvince(40)));
}

TEST_F(CountryTest, PictureFileNamesAndColours) {
  EXPECT_STREQ(Make(3)->GetUnitPaletteFileName(), "MER.bmp");
  EXPECT_STREQ(Make(1)->GetUnitPaletteFileName(), "BIR.bmp");
  EXPECT_STREQ(Make(6)->GetUnitPaletteFileName(), "STI.bmp");
  EXPECT_STREQ(Make(7)->GetUnitPaletteFileName(), "units_VBO.bmp");
  EXPECT_STREQ(GetShieldFileName(3), "gfx\\map\\shields\\shield_MEN.bmp");
  EXPECT_STREQ(GetShieldFileName(90), "gfx\\map\\shields\\shield_MIN.bmp");
  EXPECT_STREQ(GetShieldButtonFileName(65), "gfx\\map\\shields\\btn\\shield_REB.bmp");
  // One buffer for the three.
  const char* first = GetShieldFileName(1);
  GetShieldButtonFileName(2);
  // The earlier pointer now shows the later name, because both calls wrote to the same buffer. A
  // caller that needs a name beyond the next call has to copy it.
  EXPECT_STREQ(first, "gfx\\map\\shields\\btn\\shield_HAA.bmp");
  EXPECT_EQ(ShieldFileNameOf(4), "gfx\\map\\shields\\shield_VAL.bmp");
  EXPECT_EQ(GetCountryColor(12), (std::array<std::uint8_t, 3>{255, 192, 96}));
}

// A country has the colour 0, 0, 0 until FinishReading sets it and passes it on to the provinces
// it owns. Ownership must be in place before that call, or a province misses the colour.
TEST_F(CountryTest, FinishingACountryBlockColoursItsProvinces) {
  CCountry* c = Make(2);
  CCountry* d = Make(9);
  Own(c, 50);
  Own(c, 51);
  Own(d, 52);
  c->FinishReading();
  d->FinishReading();
  EXPECT_EQ(c->colour, (std::array<std::uint8_t, 3>{140, 0, 255}));
  EXPECT_EQ(GetProvince(50)->colour, c->colour);
  EXPECT_EQ(GetProvince(51)->colour, c->colour);
  EXPECT_EQ(d->colour, (std::array<std::uint8_t, 3>{0, 0, 0}));
  EXPECT_EQ(GetProvince(52)->colour, d->colour);
}

// A preferences object that keeps the first statement of its file.
class TestPreferences : public CNamedObject {
 public:
  // Reads a single statement per call, and keeps it only if the context reports that it got one.
  int Read(CParseContext& context) override {
    ++reads;
    if (context.ReadStatement() == 1)
      first = context.key.text + std::string("=") + context.value.text;
    return 0;
  }
  int reads = 0;
  std::string first;
};

TEST_F(CountryTest, PreferencesAreReadFromTheAiFolder) {
  // The name matches the default aiPreferencesFile of a new country, looked up in the ai folder.
  // File and factory must both exist before Make, which already reads the preferences once.
  WriteFile("ai/default.ai", "war = 3\n");
  CountryServicesForUpdate().makePreferences = []() -> CNamedObject* {
    return new TestPreferences;
  };
  CCountry* c = Make(4);
  auto* prefs = dynamic_cast<TestPreferences*>(c->aiPreferences.get());
  ASSERT_NE(prefs, nullptr);
  EXPECT_EQ(prefs->reads, 1);
  EXPECT_EQ(prefs->first, "war=3");
  c->FinishReading();
  // FinishReading reads the file a second time into the same object, so the pointer taken above is
  // still good.
  EXPECT_EQ(prefs->reads, 2);
}

TEST_F(CountryTest, ForceRatings) {
  CCountry* c = Make(19);
  // Powers of ten give each type its own digit in the sum. The total of 35351 reads, from the
  // right, as weights 1, 5, 3, 5 and 3 for troop types 0 to 4; the ships give 355 in the same way.
  const int troops[5] = {1, 10, 100, 1000, 10000};
  const int ships[3] = {1, 10, 100};
  EXPECT_FLOAT_EQ(c->RateArmy(troops), 5000 + 50 + 300 + 30000 + 1);
  EXPECT_FLOAT_EQ(c->RateFleet(ships), 5 + 50 + 300);
  // The nobles scale both ratings. The starting value of 5 leaves them unchanged, 9 gives a factor
  // of 1.05 and 0 gives 0.9.
  c->estates.SetNoble(9.0f);
  EXPECT_FLOAT_EQ(c->RateFleet(ships), 1.05f * 355);
  c->estates.SetNoble(0.0f);
  EXPECT_FLOAT_EQ(c->RateArmy(troops), 0.9f * 35351);
}

TEST_F(CountryTest, DistanceAcrossTheWrap) {
  // Puts a box of 20 by 20 around the point, so that its centre, from which distances are
  // measured, is exactly x, y.
  auto place = [](int id, int x, int y) {
    GetProvince(id)->box = {x - 10, y - 10, x + 10, y + 10};
  };
  place(1, 100, 500);
  place(2, 3100, 500);
  place(3, 400, 900);
  place(4, 5600, 500);
  // The map is 5632 wide and joins at its sides, so the shorter way counts: 5632 - 3000 = 2632,
  // divided by 100. Provinces 1 and 4 are 5500 apart and thus 132 across the wrap, or 1.32.
  EXPECT_FLOAT_EQ(GetProvinceDistance(1, 2), 26.32f);  // 3000 apart: 2632 across the wrap
  EXPECT_FLOAT_EQ(GetProvinceDistance(2, 1), 26.32f);
  // No wrap here: 300 across and 400 down make a straight line of 500, or 5.0.
  EXPECT_FLOAT_EQ(GetProvinceDistance(1, 3), 5.0f);
  EXPECT_FLOAT_EQ(GetProvinceDistance(1, 4), 1.32f);
  EXPECT_EQ(GetProvinceDistance(2, 2), 0.0f);
  // A province that does not exist gives 0, the same as the distance to itself, so 0 alone does
  // not prove that both ids are valid.
  EXPECT_EQ(GetProvinceDistance(1, 900), 0.0f);
}

}  // namespace
