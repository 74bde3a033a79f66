// The country's event operations and the host's diplomacy and economy services, through
// the requests a country builds and the request dispatcher, in a game without network.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/event.h"
#include "core/event_payloads.h"
#include "core/event_types.h"
#include "core/game_settings.h"
#include "core/receivers.h"
#include "core/scheduler.h"
#include "core/text_database.h"
#include "platform/random.h"
#include "tests/world/country_test_support.h"
#include "world/units/construction.h"
#include "world/country/country.h"
#include "world/country/country_notices.h"
#include "world/country/country_requests.h"
#include "world/country/diplomacy_server.h"
#include "world/country/economy_server.h"
#include "world/country/ledger.h"
#include "world/map/province.h"
#include "world/country/relations.h"
#include "world/session/request_dispatcher.h"

namespace {

using country_test::CountryWorldTest;

// One message the country code posted. The country argument of the hook is dropped, and texts
// holds two or five entries depending on which hook was called, so index 4 exists only for the
// five-text form.
struct Notice {
  int type;
  std::vector<std::string> texts;
};

// Plays the host: requests go through the real dispatcher to the real diplomacy and economy
// services, while the notice hooks are replaced by recorders. Diplomacy requests take effect
// before the Request call returns; boosts and improvements wait in the scheduler until Run.
class CountryEventsTest : public CountryWorldTest {
 protected:
  void SetUp() override {
    CountryWorldTest::SetUp();
    InitObjectIndexes(g_NullId);
    // The hooks below capture nothing, so they reach this test's messages_ through the static
    // pointer, which has to be set before a hook can fire.
    notices_ = &messages_;
    a_ = Make(1);
    b_ = Make(2);
    c_ = Make(3, kControlComputer);
    receivers::Registered().isGameRunning = [] { return true; };
    CreateRequestDispatcher();
    CreateDiplomacyServer();
    CreateEconomyServer();
    CountryNotices notices;
    notices.postGameMessage = [](int type, int, const std::string& a, const std::string& b) {
      notices_->push_back({type, {a, b}});
    };
    notices.postGameMessage5 = [](int type, int, const std::string& a, const std::string& b,
                                  const std::string& c, const std::string& d,
                                  const std::string& e) {
      notices_->push_back({type, {a, b, c, d, e}});
    };
    // Stands in for an actual revolt: a successful roll shows up as a higher count and nothing
    // else changes on the map.
    notices.rebelsOff = [] {
      ++revolts_;
      return true;
    };
    SetCountryNotices(notices);
    // The counter is static and outlives the fixture object, so a count from an earlier test would
    // otherwise leak into this one.
    revolts_ = 0;
  }
  // Undoes SetUp in reverse. The hooks go first, because they write through notices_, which is
  // null further down; the services go before the dispatcher they were created after.
  void TearDown() override {
    SetCountryNotices({});
    DestroyEconomyServer();
    DestroyDiplomacyServer();
    DestroyRequestDispatcher();
    notices_ = nullptr;
    CountryWorldTest::TearDown();
  }

  // The requests posted for the next dispatch.
  static void Run() { g_Scheduler.DispatchDue(); }

  // Relations are stored per direction: this reads the entry that `from` keeps about `to`, and the
  // opposite entry may hold another value.
  static float Value(CCountry* from, int to) { return from->relations->Get(to)->GetValue(); }

  // Gives the four estates the same rating, so their sum is 4 * r.
  static void SetRatings(CCountry* country, float r) {
    country->estates.SetPriest(r);
    country->estates.SetNoble(r);
    country->estates.SetBurger(r);
    country->estates.SetPeasant(r);
  }

  // Hands the month event straight to the country. The clock does not move and the scheduler does
  // not run, so other due events stay where they are.
  static void Month(CCountry* country) {
    CKVEvent_TIMER_MONTH month(_CKVEVT_TIMER_MONTH_, country->Id());
    country->HandleEvent(&month);
  }

  // The assertion directly after the request relies on the host answering at once. A failed ASSERT
  // here leaves this helper only, and the calling test goes on.
  void War(CCountry* x, CCountry* y) {
    x->RequestSetupWar(y->GetCountryId());
    ASSERT_TRUE(x->IsAtWarWithId(y->GetCountryId()));
  }

  CCountry* a_ = nullptr;
  CCountry* b_ = nullptr;
  CCountry* c_ = nullptr;
  std::vector<Notice> messages_;
  // Null outside a running test; a hook called then would dereference it.
  static inline std::vector<Notice>* notices_ = nullptr;
  static inline int revolts_ = 0;
};

// The three cases fit the sum of the four ratings less 19: rating 5 gives 20 - 19 = 1, rating 10
// gives 40 - 19 = 21, and rating 0 gives -19.
TEST_F(CountryEventsTest, MonthAddsVictoryPointsByTheEstates) {
  struct Case {
    float rating;
    float change;
  } cases[] = {{5, 1}, {10, 21}, {0, -19}};
  for (const Case& c : cases) {
    SetRatings(a_, c.rating);
    a_->vp = 100;
    Month(a_);
    EXPECT_FLOAT_EQ(a_->vp, 100 + c.change) << c.rating;
  }
}

TEST_F(CountryEventsTest, RevoltRollFollowsTheSeedAndNeedsTwoProvinces) {
  SetRatings(a_, 0);  // four ratings below 1: a 4 % chance
  Own(a_, 1);
  // A seed whose first roll lies below 4, and one whose first roll does not.
  std::uint32_t hit = 0, miss = 0;
  // Seeds start at 1, so 0 can mean "not found yet". The search runs until both kinds have turned
  // up; a later seed of the kind already found simply replaces the earlier one.
  for (std::uint32_t seed = 1; seed < 10000 && (!hit || !miss); ++seed) {
    platform::GameSrand(seed);
    (platform::GameRand() % 100 < 4 ? hit : miss) = seed;
  }
  ASSERT_NE(hit, 0u);
  // The roll is predictable only if it is the first number drawn after seeding, so the generator
  // is seeded again directly before each month.
  platform::GameSrand(hit);
  Month(a_);
  EXPECT_EQ(revolts_, 0) << "one province never revolts";
  Own(a_, 2);
  platform::GameSrand(hit);
  Month(a_);
  EXPECT_EQ(revolts_, 1);
  // Two provinces are still owned here, so the unchanged count comes from the roll and not from
  // the province rule.
  platform::GameSrand(miss);
  Month(a_);
  EXPECT_EQ(revolts_, 1);
}

// The month's income is what the ledger booked for the month just closed; the yearly
// figure follows it from the first month on, and no booking falls between two months.
TEST_F(CountryEventsTest, MonthlyAndYearlyIncomeFollowTheLedger) {
  Own(a_, 5);
  Own(a_, 6);
  GetProvince(5)->taxBase = 4;
  GetProvince(6)->taxBase = 7;
  GetProvince(6)->tradeBase = 3;
  GetProvince(5)->buildingLevels[kBuildingTown] = 2;
  GetProvince(6)->buildingLevels[kBuildingTown] = 1;
  // Taken before the first month as the expected value. The assertion that it is above zero keeps
  // the later comparisons from passing on 0 == 0.
  const float tax = a_->GetTaxIncomeTotal();
  ASSERT_GT(tax, 0.0f);
  Month(a_);
  EXPECT_FLOAT_EQ(a_->lastMonthIncome, tax);
  // After a single month the yearly figure is that month times twelve, not the sum booked so far.
  EXPECT_FLOAT_EQ(a_->GetYearlyIncome(), 12.0f * tax);

  // Adds up what the country reports month by month, to be compared with the ledger's own totals
  // at the end.
  float months = a_->lastMonthIncome;
  for (int month = 2; month <= 13; ++month) {
    if (month == 13) {
      // The yearly timer uses the monthly event's class; the event type alone tells the handler
      // which one it is.
      CKVEvent_TIMER_MONTH year(_CKVEVT_TIMER_YEAR_, a_->Id());
      a_->HandleEvent(&year);  // the year's booking, after the twelfth month closed
      // Booked between two months, so it has to appear in the thirteenth month's income.
      a_->AddIncome(Ledger::kIncomeGifts, 5.0f);
    }
    Month(a_);
    months += a_->lastMonthIncome;
  }
  float total = 0.0f;
  for (float booked : a_->ledger->incomeTotal) total += booked;
  // Thirteen reported months equal the ledger's totals over its categories. A booking lost between
  // two months, or counted in two of them, would break this.
  EXPECT_FLOAT_EQ(months, total);
  // The thirteenth month holds its tax, the year's booking and the gift.
  const float yearly = a_->ledger->incomeLastMonth[Ledger::kIncomeYearly];
  EXPECT_GE(yearly, 2.0f * tax);
  // Splits the thirteenth month into its parts: the ordinary tax, the yearly booking and the gift
  // of 5.
  EXPECT_FLOAT_EQ(a_->lastMonthIncome, tax + yearly + 5.0f);
}

TEST_F(CountryEventsTest, EqualPointsShareARank) {
  // Rating 5 adds one point a month, so after one month for each country the points are 11, 11 and
  // 6 and the tie still stands.
  for (CCountry* c : {a_, b_, c_}) SetRatings(c, 5);
  a_->vp = 10;
  b_->vp = 10;
  c_->vp = 5;
  for (CCountry* c : {a_, b_, c_}) Month(c);
  EXPECT_EQ(a_->vpRank, 1);
  EXPECT_EQ(b_->vpRank, 1);
  // A shared rank uses up the places behind it: two countries at rank 1 put the next at 3, not 2.
  EXPECT_EQ(c_->vpRank, 3);
}

TEST_F(CountryEventsTest, WarIsDeclaredInTwoStepsAndDatesTheRequest) {
  War(a_, b_);
  EXPECT_TRUE(b_->IsAtWarWithId(1));
  // The flag marks the step between declaring and being at war, so it must be down again once the
  // war has begun.
  EXPECT_FALSE(a_->relations->Get(2)->warDeclared);
  EXPECT_FLOAT_EQ(Value(a_, 2), -100);
  EXPECT_FLOAT_EQ(Value(b_, 1), -100);
  CDate month = clock_.GetDate();
  month.AddMonths(1);
  // The granted request sets the requester's diplomatic date toward the target to one month from
  // today.
  EXPECT_EQ(a_->diplomaticdates[2], month);
  // A second declaration changes nothing.
  a_->RequestSetupWar(2);
  EXPECT_FLOAT_EQ(Value(a_, 2), -100);
  // War on an ally, on oneself or on nobody is refused.
  a_->relations->Get(3)->alliance = true;
  // Country 3 is the ally, and that alliance stands only in a_'s own entry, which is enough to
  // refuse the war. Country 1 is a_ itself, and no country was made for the other ids, so the
  // lookup has to cope with them too.
  for (int target : {1, 3, 0, 40, 99}) {
    a_->RequestSetupWar(target);
    EXPECT_FALSE(a_->IsAtWarWithId(target)) << target;
  }
}

TEST_F(CountryEventsTest, PeaceNeedsAPendingOfferAndEndsTheWarOnBothSides) {
  War(a_, b_);
  b_->RequestAcceptPeace(1);  // nothing was offered
  EXPECT_TRUE(a_->IsAtWarWithId(2));
  a_->RequestOfferPeace(2);
  // Offers are kept by direction, offering country first; the acceptance from country 2 then names
  // country 1 and finds this one.
  EXPECT_TRUE(g_DiplomacyServer->IsPeaceOffered(1, 2));
  b_->RequestAcceptPeace(1);
  EXPECT_FALSE(a_->IsAtWarWithId(2));
  EXPECT_FALSE(b_->IsAtWarWithId(1));
  EXPECT_FALSE(a_->IsAtWarWithAnyone());
  // The peace is dated on both sides with the current day.
  EXPECT_EQ(a_->wardates[2], clock_.GetDate());
  EXPECT_EQ(b_->wardates[1], clock_.GetDate());
  // Offers between countries at peace are dropped.
  a_->RequestOfferPeace(2);
  EXPECT_FALSE(g_DiplomacyServer->IsPeaceOffered(1, 2));
}

TEST_F(CountryEventsTest, AllianceNeedsAnInvitationAndLeavingCostsPoints) {
  b_->RequestJoinAlliance(1);  // not invited
  EXPECT_FALSE(a_->IsAlliedWith(2));
  a_->RequestInviteAlliance(2);
  // The invitation is stored in the invited country's entry about the inviter, which is where
  // joining looks for it and clears it.
  EXPECT_TRUE(b_->relations->Get(1)->allianceOffer);
  b_->RequestJoinAlliance(1);
  EXPECT_TRUE(a_->IsAlliedWith(2));
  EXPECT_TRUE(b_->IsAlliedWith(1));
  EXPECT_FALSE(b_->relations->Get(1)->allianceOffer);
  a_->RequestInviteAlliance(2);  // already allied
  EXPECT_FALSE(b_->relations->Get(1)->allianceOffer);
  b_->vp = 50;
  b_->RequestLeaveAlliance(1);
  EXPECT_FALSE(a_->IsAlliedWith(2));
  // Leaving costs the country that leaves 20 points, 50 to 30, while the relation falls to -50 in
  // both directions.
  EXPECT_FLOAT_EQ(b_->vp, 30);
  EXPECT_FLOAT_EQ(Value(a_, 2), -50);
  EXPECT_FLOAT_EQ(Value(b_, 1), -50);
  b_->RequestLeaveAlliance(1);  // no alliance left
  // Had the second request been granted, the points would be 10.
  EXPECT_FLOAT_EQ(b_->vp, 30);
}

TEST_F(CountryEventsTest, MarriageNeedsAProposalAndBreakingCostsPoints) {
  b_->RequestAcceptMarriage(1);
  EXPECT_FALSE(a_->HasMarriageWith(2));
  a_->RequestProposeMarriage(2);
  b_->RequestAcceptMarriage(1);
  EXPECT_TRUE(a_->HasMarriageWith(2));
  EXPECT_TRUE(b_->HasMarriageWith(1));
  // The wedding raises the relation from 0 to 20; breaking it later leaves the other side at -20.
  EXPECT_FLOAT_EQ(Value(a_, 2), 20);
  a_->RequestProposeMarriage(2);  // already married
  EXPECT_FALSE(g_DiplomacyServer->IsMarriageProposed(1, 2));
  a_->vp = 0;
  a_->RequestBreakMarriage(2);
  EXPECT_FALSE(b_->HasMarriageWith(1));
  EXPECT_FLOAT_EQ(Value(b_, 1), -20);
  // The penalty is 20 points and is not stopped at zero.
  EXPECT_FLOAT_EQ(a_->vp, -20);
}

TEST_F(CountryEventsTest, GiftsAndInsultsChangeRelationsMoneyAndPoints) {
  // The control type and the player pointer are set together, so that country 1 counts as the
  // local player and receives the message checked below.
  g_ControlTypes[1] = kControlLocalPlayer;
  g_PlayerCountry = a_;
  a_->treasury = 50;
  a_->RequestRelationChange(kRelationGift, 2);
  // A gift moves 10 silver from one treasury to the other, 50 to 40 and 0 to 10, and raises the
  // relation by 10 in both directions.
  EXPECT_FLOAT_EQ(a_->treasury, 40);
  EXPECT_FLOAT_EQ(b_->treasury, 10);
  EXPECT_FLOAT_EQ(Value(a_, 2), 10);
  EXPECT_FLOAT_EQ(Value(b_, 1), 10);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].type, kMessageRelationChange);
  EXPECT_EQ(messages_[0].texts[1], GetText("RELCH_A_GIFT"));
  EXPECT_EQ(messages_[0].texts[2], GetText("RELCH_INC_1"));
  EXPECT_EQ(messages_[0].texts[4], GetText("RELCH_R_3"));

  a_->vp = 10;
  a_->RequestRelationChange(kRelationInsult, 2);
  // An insult takes 20 off the relation, here from 10 to -10, and costs the local player 2 points.
  EXPECT_FLOAT_EQ(Value(b_, 1), -10);
  EXPECT_FLOAT_EQ(a_->vp, 8);
  EXPECT_EQ(messages_.back().texts[1], GetText("RELCH_A_INSULT"));
  EXPECT_EQ(messages_.back().texts[2], GetText("RELCH_DEC_2"));

  // A human player on another machine pays for the insult here too; a computer player not.
  b_->vp = 10;
  b_->RequestRelationChange(kRelationInsult, 3);
  EXPECT_FLOAT_EQ(b_->vp, 8);
  EXPECT_FLOAT_EQ(Value(c_, 2), -20);
  c_->vp = 10;
  c_->RequestRelationChange(kRelationInsult, 2);
  EXPECT_FLOAT_EQ(c_->vp, 10);
  // The insult also lowers the insulter's own entry: b_ brought it to -20 above, and c_'s own
  // insult takes it to -40.
  EXPECT_FLOAT_EQ(Value(c_, 2), -40);
}

// Requests the host drops (or mends) before any machine hears of them. A granted request
// dates the requester's diplomatic date toward the other country; a dropped one does not.
TEST_F(CountryEventsTest, DiplomacyDropCases) {
  // The cases form one story in a fixed order: treasury, relations and wars carry over from case
  // to case. Moving or removing one changes the numbers later cases expect.
  g_ControlTypes[1] = kControlLocalPlayer;
  g_PlayerCountry = a_;
  CCountry* d = Make(4);
  // A default date means no request toward that country has been granted since the date was last
  // cleared.
  const auto dated = [](const CCountry* from, int to) { return from->diplomaticdates[to] != CDate(); };
  const auto count = [this](int type) {
    return std::count_if(messages_.begin(), messages_.end(),
                         [type](const Notice& n) { return n.type == type; });
  };
  // Builds the request by hand, past RequestRelationChange, so that it can carry an amount the
  // country itself would not send. The sender matches the named country; otherwise the request
  // would be dropped for that reason.
  const auto relationRequest = [](int from, int to, int kind, float silver) {
    CKVEvent_REQ_RELATION request(_CKVEVT_REQ_RELATION_, g_DiplomacyServerId);
    request.Set(CKVEvent_REQ_RELATION::kAmount, silver);
    request.Set(CKVEvent_REQ_RELATION::kKind, kind);
    request.Set(CKVEvent_REQ_RELATION::kCountry, from);
    request.Set(CKVEvent_REQ_RELATION::kOtherCountry, to);
    g_RequestDispatcher->HandleEvent(&request, RequestSender(from));
  };
  struct Case {
    const char* what;
    std::function<void()> request;
    std::function<void()> check;
  };
  const Case cases[] = {
      {"a gift of 1,000,000 silver gives 10",
       [&] {
         a_->treasury = 50;
         relationRequest(1, 2, kRelationGift, 1e6f);
       },
       [&] {
         // The host mends the amount instead of refusing: 50 - 10 = 40, whatever the request
         // claimed.
         EXPECT_FLOAT_EQ(a_->treasury, 40);
         EXPECT_FLOAT_EQ(b_->treasury, 10);
         EXPECT_FLOAT_EQ(Value(b_, 1), 10);
       }},
      {"an insult carries no silver",
       [&] { relationRequest(1, 2, kRelationInsult, 500.0f); },
       [&] {
         EXPECT_FLOAT_EQ(a_->treasury, 40);
         // 10 from the gift in the case before, less 20 for the insult.
         EXPECT_FLOAT_EQ(Value(b_, 1), -10);
       }},
      {"a gift from a treasury below 10",
       [&] {
         a_->treasury = 9;
         a_->RequestRelationChange(kRelationGift, 2);
       },
       [&] {
         EXPECT_FALSE(dated(a_, 2));
         EXPECT_FLOAT_EQ(a_->treasury, 9);
         EXPECT_FLOAT_EQ(Value(b_, 1), -10);
       }},
      {"breaking a marriage that does not exist",
       [&] {
         // Starts at zero so that a wrongly charged penalty would show at once.
         a_->vp = 0;
         a_->RequestBreakMarriage(2);
       },
       [&] {
         EXPECT_FALSE(dated(a_, 2));
         EXPECT_FLOAT_EQ(a_->vp, 0);
         EXPECT_FLOAT_EQ(Value(b_, 1), -10);
       }},
      {"rejecting a marriage nobody proposed", [&] { b_->RequestRejectMarriage(1); },
       [&] {
         EXPECT_FALSE(dated(b_, 1));
         EXPECT_EQ(count(kMessageMarriageRejected), 0);
       }},
      {"declining an alliance nobody offered", [&] { b_->RequestDeclineAllianceOffer(1); },
       [&] {
         EXPECT_FALSE(dated(b_, 1));
         EXPECT_EQ(count(kMessageAllianceRejected), 0);
       }},
      {"declining a peace nobody offered",
       [&] {
         // This war is needed so that the missing offer, not a missing war, is what gets the
         // answer dropped. It stays in force for the next two cases.
         War(a_, b_);
         a_->diplomaticdates[2] = CDate();
         b_->RequestDeclinePeace(1);
       },
       [&] { EXPECT_EQ(count(kMessagePeaceRejected), 0); }},
      {"war on a country already at war", [&] { a_->RequestSetupWar(2); },
       [&] {
         EXPECT_FALSE(dated(a_, 2));
         EXPECT_FALSE(a_->relations->Get(2)->warDeclared);
         // -10 from the earlier cases less 100 for the war just before; a second declaration
         // accepted here would lower it further.
         EXPECT_FLOAT_EQ(Value(a_, 2), -110);
       }},
      {"a peace offer of a war that ended",
       [&] {
         a_->RequestOfferPeace(2);
         ASSERT_TRUE(g_DiplomacyServer->IsPeaceOffered(1, 2));
         // Ends and restarts the war directly on both countries, without a request, so the host
         // has to notice by itself that the offer belongs to the old war.
         a_->EndWar(2);
         b_->EndWar(1);
         b_->SetWar(1);
         a_->SetWar(2);  // a new war: the old offer does not end it
         b_->RequestAcceptPeace(1);
       },
       [&] {
         EXPECT_FALSE(g_DiplomacyServer->IsPeaceOffered(1, 2));
         EXPECT_TRUE(a_->IsAtWarWithId(2));
       }},
      {"offers to an annexed country",
       [&] {
         d->RequestProposeMarriage(2);
         d->RequestInviteAlliance(2);
         ASSERT_TRUE(b_->relations->Get(4)->allianceOffer);
         // Set on both sides first, because a peace offer between countries at peace is dropped
         // and there would be nothing to clear up.
         d->SetWar(1);
         a_->SetWar(4);
         d->RequestOfferPeace(1);
         ASSERT_TRUE(g_DiplomacyServer->IsMarriageProposed(4, 2));
         ASSERT_TRUE(g_DiplomacyServer->IsPeaceOffered(4, 1));
         // The annexation deletes d, so the pointer must not be used afterwards; the checks name
         // country 4 by id, and this case has to stay last.
         c_->AnnexCountry(4);
       },
       [&] {
         EXPECT_FALSE(g_DiplomacyServer->IsMarriageProposed(4, 2));
         EXPECT_FALSE(g_DiplomacyServer->IsPeaceOffered(4, 1));
         EXPECT_FALSE(b_->relations->Get(4)->allianceOffer);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Only the dates of a_ and b_ and the messages start afresh for each case, so dated() and
    // count() see the current request alone.
    for (CCountry* country : {a_, b_}) country->diplomaticdates.fill(CDate());
    messages_.clear();
    c.request();
    c.check();
  }
}

TEST_F(CountryEventsTest, RequestsNamingOtherCountriesOrStrangersAreDropped) {
  // The invitation shares its payload class with the join request; the event type tells them
  // apart.
  CKVEvent_REQ_JOIN_ALLIANCE invite(_CKVEVT_REQ_INVITE_ALLIANCE_, g_DiplomacyServerId);
  invite.Set(kRequestFirstCountry, 1);
  invite.Set(kRequestSecondCountry, 2);
  // Sent by country 3 in the name of country 1.
  g_RequestDispatcher->HandleEvent(&invite, RequestSender(3));
  EXPECT_FALSE(b_->relations->Get(1)->allianceOffer);
  // The same event is accepted once the sender is the country it speaks for, so the sender was the
  // reason for the refusal.
  g_RequestDispatcher->HandleEvent(&invite, RequestSender(1));
  EXPECT_TRUE(b_->relations->Get(1)->allianceOffer);
  // A diplomatic answer naming a country that is not the receiver changes nothing.
  CKVEvent_REQ_JOIN_ALLIANCE forged(_CKVEVT_EXEC_JOIN_ALLIANCE_, b_->Id());
  forged.Set(kRequestFirstCountry, 3);
  forged.Set(kRequestSecondCountry, 1);
  b_->HandleEvent(&forged);
  EXPECT_FALSE(a_->IsAlliedWith(3));
  // Money events with a category outside the ledger.
  CKVEvent_GAINMONEY gain(_CKVEVT_GAINMONEY_, a_->Id());
  gain.Set(CKVEvent_GAINMONEY::kValue1, 99);
  gain.Set(CKVEvent_GAINMONEY::kValue2, 100);
  a_->HandleEvent(&gain);
  EXPECT_FLOAT_EQ(a_->treasury, 0);
  CKVEvent_SET_SEND_DATE date(_CKVEVT_SET_SEND_DATE_, a_->Id());
  date.Set(CKVEvent_SET_SEND_DATE::kValue, 1000);
  a_->HandleEvent(&date);  // no crash, nothing recorded
}

TEST_F(CountryEventsTest, BoostComesFromTheOwnerOnceAYear) {
  Own(a_, 5);
  SetRatings(a_, 0);
  // Built by hand because RequestBoostInvestment would send it in the owner's name, and here
  // country 2 has to be the sender.
  CKVEvent_REQ_BOOST_INVESTMENT boost(_CKVEVT_REQ_BOOST_INVESTMENT_, g_EconomyServerId);
  boost.Set(CKVEvent_REQ_BOOST_INVESTMENT::kInvestment, kBuildingTown);
  boost.Set(CKVEvent_REQ_BOOST_INVESTMENT::kFlag, static_cast<std::uint8_t>(1));
  boost.Set(CKVEvent_REQ_BOOST_INVESTMENT::kProvince, 5);
  g_RequestDispatcher->HandleEvent(&boost, RequestSender(2));  // not the owner
  EXPECT_FLOAT_EQ(a_->treasury, 0);
  a_->RequestBoostInvestment(5, kBuildingTown, true);
  Run();
  // The price is 10 silver, and an empty treasury does not prevent it: the balance goes below
  // zero.
  EXPECT_FLOAT_EQ(a_->treasury, -10);
  EXPECT_FLOAT_EQ(a_->estates.GetPriest(), 0);
  EXPECT_FLOAT_EQ(a_->estates.GetNoble(), 1);
  EXPECT_FLOAT_EQ(a_->estates.GetPeasant(), 1);
  a_->RequestBoostInvestment(5, kBuildingTown, true);  // not ready for a year
  Run();
  EXPECT_FLOAT_EQ(a_->treasury, -10);
  a_->RequestBoostInvestment(5, kBuildingCastle, false);
  Run();
  // With the flag false the boost pays 20, -10 to 10. The town's boost earlier in the year does
  // not hold this one back.
  EXPECT_FLOAT_EQ(a_->treasury, 10);
  a_->RequestBoostInvestment(7, kBuildingCastle, false);  // no owner
  Run();
  a_->RequestBoostInvestment(5, 12, false);  // no such building
  Run();
  EXPECT_FLOAT_EQ(a_->treasury, 10);
}

TEST_F(CountryEventsTest, ImprovementIsCheckedOnTheHostAndCancelledOnesDoNotComplete) {
  Own(a_, 5);
  a_->treasury = 100;
  GetProvince(5)->SetBuildingLevel(kBuildingFarm, 3);
  a_->RequestStartImprovement(5, kBuildingFarm);
  Run();
  a_->RequestStartImprovement(5, kBuildingFarm);  // a double click pays once
  Run();
  // The farm costs 20 at this level, 100 to 80; a second charge for the double click would leave
  // 60.
  EXPECT_FLOAT_EQ(a_->treasury, 80);
  // The work already under way in the province blocks other buildings too, though 80 silver is
  // left.
  EXPECT_EQ(a_->CheckBuildInProvince(5, kBuildingChurch), 17);
  auto finishes = Queued(_CKVEVT_FINISH_BUILD_IMPROVEMENT_);
  ASSERT_EQ(finishes.size(), 1u);
  // Not our province.
  b_->treasury = 100;
  b_->RequestStartImprovement(5, kBuildingFarm);
  Run();
  EXPECT_FLOAT_EQ(b_->treasury, 100);

  // The finish event uses the start request's payload class, so the construction's id is read
  // through that class's field.
  const CObjectId id = ReadField(*finishes[0], CKVEvent_REQ_START_BUILD_IMPROVEMENT::kConstruction);
  a_->RequestCancelConstruction(id);
  CKVEvent_KILL cancel(_CKVEVT_CANCEL_CONSTRUCTION_, a_->Id());
  cancel.Set(CKVEvent_KILL::kObject, id);
  a_->HandleEvent(&cancel);
  EXPECT_EQ(FindConstruction(id), nullptr);
  // The finish event stays in the queue but is addressed to nobody, so it completes nothing when
  // it falls due.
  EXPECT_EQ(finishes[0]->GetReceiver(), g_NullId);

  // The level stops at its cap.
  GetProvince(5)->SetBuildingLevel(kBuildingFarm, 10);
  EXPECT_EQ(a_->CheckBuildInProvince(5, kBuildingFarm), 19);
  CKVEvent_REQ_START_BUILD_IMPROVEMENT finish(_CKVEVT_FINISH_BUILD_IMPROVEMENT_, a_->Id());
  finish.Set(CKVEvent_REQ_START_BUILD_IMPROVEMENT::kProvince, 5);
  finish.Set(CKVEvent_REQ_START_BUILD_IMPROVEMENT::kBuilding, kBuildingFarm);
  // Even a finish event that does arrive must not lift the farm from 10 to 11.
  a_->HandleEvent(&finish);
  EXPECT_EQ(GetProvince(5)->GetBuildingLevel(kBuildingFarm), 10);
}

TEST_F(CountryEventsTest, CheckBuildInProvinceRules) {
  Own(a_, 5);
  a_->treasury = 100;
  CProvince* p = GetProvince(5);
  p->SetBuildingLevel(kBuildingFortress, 4);
  // A fortress at level 4 without a castle is refused with 12; raising the castle to 5 lifts the
  // refusal, and 0 means the building may start.
  EXPECT_EQ(a_->CheckBuildInProvince(5, kBuildingFortress), 12);
  p->SetBuildingLevel(kBuildingCastle, 5);
  EXPECT_EQ(a_->CheckBuildInProvince(5, kBuildingFortress), 0);
  p->SetBuildingLevel(kBuildingFortress, 10);
  EXPECT_EQ(a_->CheckBuildInProvince(5, kBuildingFortress), 19);
  a_->treasury = 5;
  EXPECT_EQ(a_->CheckBuildInProvince(5, kBuildingChurch), 18);
  // b_ has no silver either, yet the answer is 15 and not 18: ownership is tested before money. A
  // province id that does not exist gives the same answer.
  EXPECT_EQ(b_->CheckBuildInProvince(5, kBuildingChurch), 15);
  EXPECT_EQ(a_->CheckBuildInProvince(500, kBuildingChurch), 15);
}

TEST_F(CountryEventsTest, MergeRequestsNameTheFirstUnitAndGiftsCarrySilver) {
  // The service callback captures nothing and reaches the local vector through this static
  // pointer, which is reset once the service is cleared.
  static std::vector<std::pair<CObjectId, CObjectId>>* merges = nullptr;
  std::vector<std::pair<CObjectId, CObjectId>> seen;
  merges = &seen;
  SetRequestService(kServiceArmy, [](CKVEvent* event, const RequestSender&) {
    if (event->GetType() == _CKVEVT_REQUEST_MERGE_) {
      merges->push_back({ReadField(*event, CKVEvent_REQUEST_MERGE::kFirst),
                         ReadField(*event, CKVEvent_REQUEST_MERGE::kSecond)});
    }
    return 0;
  });
  const CObjectId u1(kIdKindFirstSeries, 11), u2(kIdKindFirstSeries, 12),
      u3(kIdKindFirstSeries, 13);
  CList<CObjectId> one;
  one.Append(u1);
  a_->RequestMerge(one);
  // A single unit has nothing to merge with, so no request is sent.
  EXPECT_TRUE(seen.empty());
  CList<CObjectId> three;
  for (const CObjectId& id : {u1, u2, u3}) three.Append(id);
  a_->RequestMerge(three);
  // n units give n - 1 requests, each pairing the first unit with one of the others.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], std::make_pair(u1, u2));
  EXPECT_EQ(seen[1], std::make_pair(u1, u3));
  ClearRequestService(kServiceArmy);
  merges = nullptr;

  static std::vector<float>* silver = nullptr;
  std::vector<float> amounts;
  silver = &amounts;
  // Makes room for the recording service. TearDown calls this function again, so it has to accept
  // a server that is already gone.
  DestroyDiplomacyServer();
  SetRequestService(kServiceDiplomacy, [](CKVEvent* event, const RequestSender&) {
    silver->push_back(ReadField(*event, CKVEvent_REQ_RELATION::kAmount));
    return 0;
  });
  a_->RequestRelationChange(kRelationGift, 2);
  a_->RequestRelationChange(kRelationInsult, 2);
  // The gift is sent although a_'s treasury is empty: judging whether it can be paid is left to
  // the host.
  EXPECT_EQ(amounts, (std::vector<float>{10.0f, 0.0f}));
  ClearRequestService(kServiceDiplomacy);
  silver = nullptr;
}

}  // namespace

namespace {

// Gives the capture-free fog hook a way to the test's local variable.
bool* g_fogOffSeen = nullptr;

TEST_F(CountryEventsTest, GameStartSetsTheFogSwitchForThePlayerAndLastMonthsIncome) {
  CGameSettings settings;
  CGameSettings* saved = g_GameSettings;
  g_GameSettings = &settings;
  bool fogOff = false;
  int calls = 0;
  static int* callCount = nullptr;
  callCount = &calls;
  g_fogOffSeen = &fogOff;
  // Starts from the fixture's hooks and adds one, so the recorders installed in SetUp keep
  // working.
  CountryNotices notices = GetCountryNotices();
  notices.setFogOff = [](bool off) {
    *g_fogOffSeen = off;
    ++*callCount;
  };
  SetCountryNotices(notices);
  Own(a_, 5);
  Own(a_, 6);
  GetProvince(5)->taxBase = 4;
  GetProvince(6)->taxBase = 7;
  GetProvince(5)->buildingLevels[kBuildingTown] = 2;
  g_PlayerCountry = a_;

  for (int fog : {0, 1}) {
    settings.record.fogOfWar = fog;
    CKVEventPlain started(_CKVEVT_GAME_STARTED_, a_->Id());
    a_->HandleEvent(&started);
    // The setting and the switch are opposites: fog 0 turns the switch on, fog 1 turns it off.
    EXPECT_EQ(fogOff, fog == 0);
  }
  EXPECT_EQ(calls, 2);
  EXPECT_GT(a_->GetTaxIncomeTotal(), 0.0f);
  // No month has closed yet, so the start itself fills last month's income from the current tax.
  EXPECT_FLOAT_EQ(a_->lastMonthIncome, a_->GetTaxIncomeTotal());

  // Another country's start leaves the switch alone.
  CKVEventPlain started(_CKVEVT_GAME_STARTED_, b_->Id());
  b_->HandleEvent(&started);
  EXPECT_EQ(calls, 2);
  g_PlayerCountry = nullptr;
  // The settings object is local to this test, so the global must stop pointing at it before it
  // goes out of scope.
  g_GameSettings = saved;
}

}  // namespace
