/*
 * Checks what a province record computes and how it changes during play: income, owner, combats,
 * units, threat, neighbours, monthly weather and the reset between games. The tests work on the
 * shared records through P(id), with stub countries, units, combats and constructions around them,
 * and hooks turn side effects into text lines. TakeLog returns those lines and empties the log, so
 * each call covers only the steps since the last one. Events reach a province in two ways:
 * DispatchAndDeleteEvent routes by receiver id and frees the event, while after
 * ForwardEventToProvinces or a direct HandleEvent the test must delete it itself. Tests that
 * depend on today's date put a ClockAt in place first.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/event.h"
#include "core/event_payloads.h"
#include "core/event_types.h"
#include "core/game_clock.h"
#include "platform/random.h"
#include "tests/world/province_test_support.h"
#include "world/map/map_tables.h"
#include "world/map/province.h"

namespace {

using province_test::ProvinceWorldTest;
using province_test::StubConstruction;
using province_test::StubCountry;
using province_test::StubUnit;

using ::testing::ElementsAre;

// The game clock at a date, for the parts that read today.
class ClockAt {
 public:
  // The old pointer is saved before the body replaces it, so the destructor can put back whatever
  // clock was there.
  explicit ClockAt(const CDate& date) : previous_(g_GameClock) {
    g_GameClock = &clock_;
    clock_.SetDate(date);
  }
  // The body of a destructor runs before the members are destroyed, so the global pointer has left
  // clock_ by the time clock_ goes away.
  ~ClockAt() { g_GameClock = previous_; }
  void Set(const CDate& date) { clock_.SetDate(date); }

 private:
  CGameClock clock_{15};
  CGameClock* previous_;
};

// The bands start at 1, 5 and 10, and each edge is tested from both sides. Zero and negative
// levels give class 0, yet their sprite level is still 1, so a sprite level alone does not tell
// whether anything is built.
TEST(BuildingClass, LevelBands) {
  const struct {
    int level, buildingClass, spriteLevel;
  } cases[] = {{-3, 0, 1}, {0, 0, 1}, {1, 1, 1},  {4, 1, 1},
               {5, 2, 2},  {9, 2, 2}, {10, 3, 3}, {15, 3, 3}};
  for (const auto& c : cases) {
    EXPECT_EQ(BuildingClass(c.level), c.buildingClass) << c.level;
    EXPECT_EQ(BuildingSpriteLevel(c.level), c.spriteLevel) << c.level;
  }
}

// Tax, trade and grain by the owner's estate ratings and the buildings.
TEST_F(ProvinceWorldTest, EconomicFiguresFollowRatingsAndBuildings) {
  StubCountry* owner = AddCountry(1);
  CProvince& p = P(10);
  // The quiet form gives an owner without logging anything or changing the colour.
  p.SetOwnerQuiet(owner->AsCountry());
  p.taxBase = 10;
  p.tradeBase = 7;
  p.grainBase = 10;

  struct Case {
    float noble, priest, burger, peasant;
    int town, market, farm;
    double tax;
    float trade;
    int grain;
  };
  // With all ratings at 5 the building class simply multiplies the base: a town at level 4 is
  // class 1 and yields 10, at level 5 class 2 and 20, at level 10 class 3 and 30. Ratings then
  // scale the result: in the fifth row a market at level 5 doubles 7 to 14 and the ratings take it
  // down to 0.9 of that.
  const Case cases[] = {
      {5, 5, 5, 5, 1, 1, 1, 10, 7.0f, 10},
      {1, 5, 5, 5, 1, 1, 1, 9, 7.0f, 10},
      {8, 8, 8, 8, 1, 1, 1, 13, 1.05f * 7.0f, 10},  // single-precision 0.05 tips ceil
      {9.5f, 10, 8, 9, 1, 1, 1, 13, 1.05f * 7.0f, 10},
      {5, 5, 1, 3, 1, 5, 1, 9, 0.9f * 14.0f, 9},
      {5, 5, 5, 5, 4, 4, 4, 10, 7.0f, 10},
      {5, 5, 5, 5, 5, 9, 5, 20, 14.0f, 20},
      {5, 5, 5, 5, 10, 10, 10, 30, 21.0f, 30},
      {5, 5, 5, 5, 0, 0, 0, 0, 0.0f, 1},  // an owned province always yields grain
      {7, 7, 7, 7, 10, 0, 10, 33, 0.0f, 30},
  };
  for (const Case& c : cases) {
    owner->ratings = CEstateRatings(c.noble, c.priest, c.burger, c.peasant);
    p.SetBuildingLevel(kBuildingTown, c.town);
    p.SetBuildingLevel(kBuildingMarket, c.market);
    p.SetBuildingLevel(kBuildingFarm, c.farm);
    SCOPED_TRACE(::testing::Message() << c.noble << " " << c.priest << " " << c.burger << " "
                                      << c.peasant << " town " << c.town);
    // Tax comes out as a whole number and is compared exactly; trade keeps its fraction and needs
    // the float comparison.
    EXPECT_EQ(p.GetTaxIncome(), c.tax);
    EXPECT_FLOAT_EQ(p.GetTradeIncome(), c.trade);
    EXPECT_EQ(p.GetGrainProduction(), c.grain);
  }

  // Bases far beyond any a file may give: the figures saturate, they never wrap.
  owner->ratings = CEstateRatings(5, 5, 5, 5);
  // Level 10 is class 3, so three times the largest int would overflow a 32-bit product. Grain has
  // to stop at that largest int and whole tax at a thousandth of it.
  for (int kind : {kBuildingTown, kBuildingMarket, kBuildingFarm}) p.SetBuildingLevel(kind, 10);
  p.grainBase = p.taxBase = p.tradeBase = std::numeric_limits<int>::max();
  EXPECT_EQ(p.GetGrainProduction(), std::numeric_limits<int>::max());
  EXPECT_EQ(p.GetTaxIncomeInt(), std::numeric_limits<int>::max() / 1000);
  EXPECT_GT(p.GetTaxWeight(), 0);
  EXPECT_GT(p.GetTradeIncome(), 1e9f);
  // Ordinary bases and standing buildings are put back, so the zeros below can come only from the
  // missing owner.
  p.taxBase = 10;
  p.tradeBase = 7;
  p.grainBase = 10;

  // Without an owner nothing is yielded.
  p.SetBuildingLevel(kBuildingTown, 3);
  // Cleared through the field, because SetOwner ignores a null country.
  p.owner = nullptr;
  EXPECT_EQ(p.GetTaxIncome(), 0.0);
  EXPECT_EQ(p.GetTradeIncome(), 0.0f);
  EXPECT_EQ(p.GetGrainProduction(), 0);
  EXPECT_EQ(p.GetTaxIncomeInt(), 0);
}

TEST_F(ProvinceWorldTest, TaxWeightAndWholeTax) {
  StubCountry* owner = AddCountry(2);
  CProvince& p = P(20);
  p.owner = owner->AsCountry();
  p.SetBuildingLevel(kBuildingTown, 1);
  // The expected weights are a fifth of the tax, rounded down but at least 1: 12 gives 2, while 4
  // and 0 both give 1. A province without tax therefore still has some weight.
  const struct {
    int taxBase, weight;
  } cases[] = {{4, 1}, {5, 1}, {9, 1}, {10, 2}, {12, 2}, {15, 3}, {0, 1}};
  for (const auto& c : cases) {
    p.taxBase = c.taxBase;
    EXPECT_EQ(p.GetTaxIncomeInt(), c.taxBase) << c.taxBase;
    EXPECT_EQ(p.GetTaxWeight(), c.weight) << c.taxBase;
  }
}

// The steps of an owner change, and the lists and colours they leave.
TEST_F(ProvinceWorldTest, SetOwnerMovesTheProvinceBetweenLists) {
  StubCountry* a = AddCountry(3, {1, 2, 3});
  StubCountry* b = AddCountry(4, {200, 100, 50});
  P(5).SetOwner(a->AsCountry());
  P(6).SetOwner(a->AsCountry());
  // A first owner gets the province in its list as well.
  EXPECT_THAT(a->Owned(), ElementsAre(5, 6));
  EXPECT_EQ(P(5).colour, (std::array<std::uint8_t, 3>{1, 2, 3}));
  // The order of the steps is part of the check. The area graph line names the province, the new
  // owner and the old one; the notice names the old owner first and then the province, with "none"
  // for a first owner.
  EXPECT_THAT(TakeLog(),
              ElementsAre("minimap", "area graph 5 3 none", "foreign flags 5", "notice 22 none 5",
                          "minimap", "area graph 6 3 none", "foreign flags 6", "notice 22 none 6"));

  P(5).SetOwner(b->AsCountry());
  EXPECT_EQ(P(5).GetOwner(), b->AsCountry());
  EXPECT_THAT(a->Owned(), ElementsAre(6));
  EXPECT_THAT(b->Owned(), ElementsAre(5));
  EXPECT_EQ(P(5).colour, (std::array<std::uint8_t, 3>{200, 100, 50}));
  // Province 5 goes from country 3 to country 4, so the old owner, 3, now stands where "none"
  // stood.
  EXPECT_THAT(TakeLog(),
              ElementsAre("minimap", "area graph 5 4 3", "foreign flags 5", "notice 22 3 5"));

  // A province already listed is not listed twice.
  b->owned.Append(7);
  P(7).owner = nullptr;
  P(7).SetOwner(b->AsCountry());
  EXPECT_THAT(b->Owned(), ElementsAre(5, 7));

  // Clients do not tell the computer players.
  receivers::Registered().isServer = [] { return false; };
  P(6).SetOwner(b->AsCountry());
  receivers::ResetHooks();
  EXPECT_THAT(TakeLog(), ::testing::Not(::testing::Contains("notice 22 3 6")));
}

TEST_F(ProvinceWorldTest, LosingTheLastProvinceMakesTheNewOwnerAnnex) {
  StubCountry* loser = AddCountry(7);
  StubCountry* winner = AddCountry(8);
  // The winner is at war with a third country, but its flag was never updated.
  AddCountry(9);
  // Only the relation entry says war; the summary that AtWar reads is still false. After the
  // annexation it must be true, so the owner change has to bring it up to date.
  winner->relations.Get(9)->war = true;
  EXPECT_FALSE(winner->relations.AtWar());

  // Two provinces are given quietly, which leaves the log empty and makes only the second loss the
  // last one.
  P(30).SetOwnerQuiet(loser->AsCountry());
  P(31).SetOwnerQuiet(loser->AsCountry());
  P(30).SetOwner(winner->AsCountry());
  EXPECT_THAT(TakeLog(), ::testing::Not(::testing::Contains("annex 8 takes 7")));
  P(31).SetOwner(winner->AsCountry());
  const std::vector<std::string> log = TakeLog();
  ASSERT_FALSE(log.empty());
  // Annexing comes after all the ordinary steps of the owner change, when the loser's list is
  // already empty.
  EXPECT_EQ(log.back(), "annex 8 takes 7");
  EXPECT_TRUE(winner->relations.AtWar());
  EXPECT_THAT(winner->Owned(), ElementsAre(30, 31));

  // An owner change without a country changes nothing.
  P(31).SetOwner(nullptr);
  EXPECT_EQ(P(31).GetOwner(), winner->AsCountry());
}

TEST_F(ProvinceWorldTest, SetOwnerQuietOnlyKeepsTheLists) {
  StubCountry* a = AddCountry(10, {9, 9, 9});
  StubCountry* b = AddCountry(11);
  P(40).SetOwnerQuiet(a->AsCountry());
  P(40).SetOwnerQuiet(b->AsCountry());
  EXPECT_TRUE(a->Owned().empty());
  EXPECT_THAT(b->Owned(), ElementsAre(40));
  // Country 10 has the colour 9, 9, 9, but the quiet change leaves the province's colour at zero.
  EXPECT_EQ(P(40).colour, (std::array<std::uint8_t, 3>{0, 0, 0}));
  EXPECT_TRUE(TakeLog().empty());
}

TEST_F(ProvinceWorldTest, RevoltInTheLastProvinceLetsTheRebelsAnnex) {
  StubCountry* owner = AddCountry(12);
  StubCountry* rebels = AddCountry(kRebelCountryId);
  CProvince& p = P(50);
  p.SetName("Uppland");
  p.SetOwnerQuiet(owner->AsCountry());

  // The receiver id sends the event to province 50, which then runs its own revolt.
  auto* event = new CKVEventPlain(_CKVEVT_REVOLT_, CObjectId(kIdKindProvince, 50));
  EXPECT_EQ(DispatchAndDeleteEvent(event), 0);

  EXPECT_EQ(p.GetOwner(), rebels->AsCountry());
  const std::vector<std::string> log = TakeLog();
  ASSERT_GE(log.size(), 3u);
  // The message comes first and names country 12, so it has to be built before the owner changes.
  // Only the first line and the last two are fixed; the usual owner-change lines lie between them.
  EXPECT_EQ(log.front(), "message 28 12 '' 'Uppland' 50");
  EXPECT_EQ(log[log.size() - 2], "annex 65 takes 12");
  EXPECT_EQ(log.back(), "check combats 12");
  EXPECT_THAT(rebels->Owned(), ElementsAre(50));

  // An ownerless province rises as well; nobody is annexed and no combats are checked.
  P(51).SetName("Gotland");
  // Called directly this time; without an owner the message carries 0 in place of the country
  // number.
  P(51).Revolt();
  EXPECT_EQ(P(51).GetOwner(), rebels->AsCountry());
  EXPECT_THAT(TakeLog(), ::testing::Contains("message 28 0 '' 'Gotland' 51"));
}

TEST_F(ProvinceWorldTest, CombatListLifecycle) {
  CProvince& p = P(60);
  const CDate today(3, 4, 1300);
  // Creates and deletes share one payload: kind, combat id and date. The dispatcher frees the
  // event, so it must not be touched after the call.
  auto send = [&](int type, int kind, int number) {
    auto* event = new CKVEvent_COMBAT_CREATE(type, CObjectId(kIdKindProvince, 60));
    event->Set(CKVEvent_COMBAT_CREATE::kKind, kind);
    event->Set(CKVEvent_COMBAT_CREATE::kCombat, CObjectId(4712, number));
    event->Set(CKVEvent_COMBAT_CREATE::kSentDate, today);
    return DispatchAndDeleteEvent(event);
  };
  auto ids = [&] {
    std::vector<int> numbers;
    // A province without combats has no list at all, so the pointer is checked before the loop.
    if (p.Combats())
      for (Combat* c : *p.Combats()) numbers.push_back(province_test::StubCombat::Of(c)->id.number);
    return numbers;
  };

  EXPECT_FALSE(p.HasCombat());
  send(_CKVEVT_COMBAT_CREATE_, 1, 100);
  send(_CKVEVT_COMBAT_CREATE_, 4, 101);
  send(_CKVEVT_COMBAT_CREATE_, 2, 102);
  send(_CKVEVT_COMBAT_CREATE_, 0, 103);  // no such kind
  send(_CKVEVT_COMBAT_CREATE_, 6, 104);
  EXPECT_TRUE(p.HasCombat());
  // Land and naval combats go first, sieges last.
  EXPECT_THAT(ids(), ElementsAre(102, 100, 101));
  ASSERT_NE(p.siege, nullptr);
  EXPECT_EQ(province_test::StubCombat::Of(p.siege)->id.number, 101);
  EXPECT_EQ(province_test::StubCombat::Of(p.siege)->start, today);
  // The refused kinds must not have created a combat object either.
  EXPECT_EQ(liveCombats_, 3);

  send(_CKVEVT_COMBAT_DELETE_, 4, 101);
  // The siege pointer has to be cleared along with the combat it points to, or it would be left
  // dangling.
  EXPECT_EQ(p.siege, nullptr);
  send(_CKVEVT_COMBAT_DELETE_, 1, 999);  // not found: nothing changes
  EXPECT_THAT(ids(), ElementsAre(102, 100));
  send(_CKVEVT_COMBAT_DELETE_, 1, 100);
  send(_CKVEVT_COMBAT_DELETE_, 2, 102);
  // Removing the last combat drops the list itself, so callers see null and not an empty list.
  EXPECT_EQ(p.Combats(), nullptr);
  EXPECT_FALSE(p.HasCombat());
  EXPECT_EQ(liveCombats_, 0);

  send(_CKVEVT_COMBAT_CREATE_, 3, 105);
  ASSERT_NE(p.Combats(), nullptr);
  EXPECT_THAT(ids(), ElementsAre(105));
  // Clears the province without any delete event: the list, the siege pointer and the combat
  // objects all go.
  p.ClearGameObjects();
  EXPECT_EQ(p.Combats(), nullptr);
  EXPECT_EQ(p.siege, nullptr);
  EXPECT_EQ(liveCombats_, 0);
}

TEST_F(ProvinceWorldTest, EventsForOneProvinceActOnlyWhereTheyAreAddressed) {
  // The rebel country exists, so a revolt that got through would show as an owner on some
  // province.
  AddCountry(kRebelCountryId);
  // A revolt offered to every province as a system event changes nothing.
  auto* revolt = new CKVEventPlain(_CKVEVT_REVOLT_, g_SystemId);
  EXPECT_EQ(ForwardEventToProvinces(revolt), 0);
  delete revolt;
  for (int id = 0; id <= kLastMapProvince; ++id) ASSERT_EQ(P(id).GetOwner(), nullptr) << id;

  // Record 0 is no province to fight in or to rise.
  auto* create = new CKVEvent_COMBAT_CREATE(_CKVEVT_COMBAT_CREATE_, CObjectId(kIdKindProvince, 0));
  create->Set(CKVEvent_COMBAT_CREATE::kKind, 1);
  DispatchAndDeleteEvent(create);
  EXPECT_FALSE(P(0).HasCombat());
}

TEST_F(ProvinceWorldTest, ExpiredConstructionIsRemovedAndForwardingStopsAtTheFirstThree) {
  // Both constructions carry the same id, 77, so only the early stop keeps the second one alive.
  // Province 5 is asked first, answers 3, and province 6 is never offered the event. The province
  // deletes the first object, so only second may be read afterwards.
  auto* first = new StubConstruction{CObjectId(4712, 77)};
  auto* second = new StubConstruction{CObjectId(4712, 77)};
  P(5).constructions.PushFront(first->AsConstruction());
  P(6).constructions.PushFront(second->AsConstruction());

  auto* expire =
      new CKVEvent_EXPIRE_CONSTRUCTION(_CKVEVT_EXPIRE_CONSTRUCTION_, CObjectId(kIdKindProvince, 5));
  expire->Set(CKVEvent_EXPIRE_CONSTRUCTION::kObject, CObjectId(4712, 77));
  EXPECT_EQ(ForwardEventToProvinces(expire), 3);
  delete expire;
  EXPECT_TRUE(P(5).constructions.IsEmpty());
  EXPECT_EQ(P(6).constructions.Count(), 1);  // never reached
  EXPECT_THAT(TakeLog(), ElementsAre("construction deleted 77"));

  // Tick loops reach every construction.
  auto* tick = new CKVEventPlain(_CKVEVT_TIMER_TICK_LOOP_, g_SystemId);
  EXPECT_EQ(ForwardEventToProvinces(tick), 0);
  delete tick;
  EXPECT_EQ(second->events, 1);
}

// Every machine reseeds the game generator from the date each month, so two worlds at the
// same date draw the same numbers whatever they drew before.
TEST_F(ProvinceWorldTest, MonthlyReseedMakesWorldsDrawAlike) {
  // The seed in before and the 17 thrown-away numbers leave the generator in a different state on
  // each run. The eight numbers drawn at the end compare the generator itself, not only the
  // weather fields of one province.
  auto monthThenDraw = [](const CDate& date, std::uint32_t before) {
    ClockAt clock(date);
    platform::GameSrand(before);
    for (int i = 0; i < 17; ++i) platform::GameRand();
    auto* month = new CKVEvent_TIMER_MONTH(_CKVEVT_TIMER_MONTH_, g_SystemId);
    ForwardEventToProvinces(month);
    delete month;
    std::vector<int> drawn;
    drawn.push_back(P(1).storm);
    drawn.push_back(P(1).stormFrame);
    drawn.push_back(P(1).iceFrame);
    for (int i = 0; i < 8; ++i) drawn.push_back(platform::GameRand());
    return drawn;
  };
  const CDate date(0, 5, 1290);
  const std::vector<int> first = monthThenDraw(date, 1);
  // New records, so that no field set in the first run can make the second one match.
  DestroyProvinceRecords();
  CreateProvinceRecords();
  const std::vector<int> second = monthThenDraw(date, 4242);
  EXPECT_EQ(first, second);
  EXPECT_NE(monthThenDraw(CDate(0, 6, 1290), 1), first);

  // The seed: (year * 12 + month) * 30 + month + day + storm seed + winter; the storm-prone
  // switch takes one number (below 30 of 100: a storm), then the two strip frames.
  ClockAt clock(CDate(7, 2, 1300));
  CProvince& p = P(9);
  // Winter adds 1 to the seed, and the same handler then clears it for month 2, so the seed has to
  // be taken before winter is worked out again.
  p.winter = true;
  auto* month = new CKVEvent_TIMER_MONTH(_CKVEVT_TIMER_MONTH_, g_SystemId);
  p.HandleEvent(month);
  delete month;
  // For day 7 of month 2 in 1300 this is 15602 * 30 + 2 + 7 + 0 + 1 = 468070.
  platform::LcgRandom expected((1300 * 12 + 2) * 30 + 2 + 7 + 0 + 1);
  // The Next calls must stay in this order, storm, storm frame, ice frame, because each takes the
  // following number of one sequence.
  EXPECT_EQ(p.storm, expected.Next() % 100 < 30);
  EXPECT_EQ(p.stormFrame, expected.Next() % 8);
  EXPECT_EQ(p.iceFrame, expected.Next() % 8);
  EXPECT_FALSE(p.winter);
  // Equal next numbers prove that the handler drew exactly three; one draw more or less would
  // shift every later number of the game.
  EXPECT_EQ(platform::GameRand(), expected.Next());
}

// A game without a screen: the router hands the month to the provinces through the map
// start-up's forwarding.
TEST_F(ProvinceWorldTest, HeadlessGameReseedsThroughTheRouter) {
  // Drops the fixture's hooks, so the map view handler found below is the one InitMap registered.
  receivers::ResetHooks();
  EXPECT_TRUE(InitMap());  // no map files here: each is reported and skipped
  testing_support::ClearBoxes();
  ASSERT_TRUE(static_cast<bool>(receivers::Registered().mapViewHandleEvent));
  receivers::Registered().isGameRunning = [] { return true; };
  receivers::Registered().gameStarted = [] { return true; };

  ClockAt clock(CDate(0, 0, 1250));
  platform::GameSrand(99);
  DispatchAndDeleteEvent(new CKVEvent_TIMER_MONTH(_CKVEVT_TIMER_MONTH_, g_SystemId));
  // Day, month, storm seed and winter are all 0 here, which leaves 15000 * 30 = 450000. However
  // many provinces take the month, the generator ends three numbers past a seed, because each
  // province reseeds before it draws.
  platform::LcgRandom expected((1250 * 12) * 30);
  for (int i = 0; i < 3; ++i) expected.Next();  // storm, storm strip, ice strip
  EXPECT_EQ(platform::GameRand(), expected.Next());

  ShutdownMap();
  // Shutdown must take the handler away again, or the router would go on calling into a map that
  // is gone.
  EXPECT_FALSE(static_cast<bool>(receivers::Registered().mapViewHandleEvent));
  receivers::ResetHooks();
  CreateProvinceRecords();  // for the fixture's teardown
}

TEST_F(ProvinceWorldTest, ControlChangeIsAskedOnlyForForeignLandProvinces) {
  StubCountry* owner = AddCountry(20);
  StubCountry* taker = AddCountry(21);
  ClockAt clock(CDate(1, 1, 1280));
  P(70).terrain = 2;
  P(70).RequestControlChange(taker->AsCountry());  // no owner: nothing
  P(70).owner = owner->AsCountry();
  P(70).RequestControlChange(owner->AsCountry());  // its own: nothing
  P(71).terrain = 5;
  P(71).owner = owner->AsCountry();
  P(71).RequestControlChange(taker->AsCountry());  // sea: nothing
  // One check covers the three refusals above: no owner, the owner itself, and a sea province.
  EXPECT_TRUE(g_Scheduler.IsIdle());

  P(70).RequestControlChange(taker->AsCountry());  // owner not at war with it: nothing
  EXPECT_TRUE(g_Scheduler.IsIdle());

  // War is entered on the owner's side only, which is the side the request looks at.
  owner->atWarWith.insert(21);
  P(70).RequestControlChange(taker->AsCountry());
  std::vector<CKVEvent*> queued;
  // The event is only looked at where it waits in the queue; the test neither removes nor deletes
  // it.
  g_Scheduler.ForEach([&](CKVEvent* e) { queued.push_back(e); });
  ASSERT_EQ(queued.size(), 1u);
  CKVEvent* e = queued[0];
  EXPECT_EQ(e->GetType(), _CKVEVT_PROVCHANGECONTROL_);
  EXPECT_EQ(e->GetReceiver(), CObjectId(kIdKindCountry, 21));
  // The event is addressed to the taking country, and despite its name this field carries the
  // number of the province.
  EXPECT_EQ(ReadField(*e, CKVEvent_PROVCHANGECONTROL::kCountry), 70);
  EXPECT_EQ(e->GetDate(), CDate(1, 1, 1280));
  EXPECT_TRUE(e->SendFlag());
  EXPECT_TRUE(e->HandleLocallyFlag());
}

TEST_F(ProvinceWorldTest, UnitsBySideAndOrder) {
  StubCountry* me = AddCountry(30);
  StubCountry* enemy = AddCountry(31);
  StubCountry* ally = AddCountry(32);
  StubCountry* other = AddCountry(33);
  me->atWarWith.insert(31);
  enemy->atWarWith.insert(30);
  ally->relations.Get(30)->alliance = true;
  me->local = true;

  // The strength doubles as the name of a unit in the checks below. The third value marks a dead
  // unit and the fourth a retreating one.
  StubUnit mine{me, 5}, foe{enemy, 7}, friendly{ally, 11}, stranger{other, 13},
      fleeing{enemy, 17, false, true}, dead{enemy, 19, true};
  CProvince& p = P(80);
  p.AddUnit(foe.AsUnit());
  p.AddUnit(mine.AsUnit());  // in arrival order, whoever plays locally
  p.AddUnit(friendly.AsUnit());
  p.AddUnit(stranger.AsUnit());
  p.AddUnit(fleeing.AsUnit());
  p.AddUnit(dead.AsUnit());  // dead units are not added
  std::vector<int> order;
  for (CUnit* u : p.units) order.push_back(StubUnit::Of(u)->strength);
  EXPECT_THAT(order, ElementsAre(7, 5, 11, 13, 17));

  // Starting at -1 shows that the three sums are set by the call and not added to what was there.
  int hostile = -1, neutral = -1, allied = -1;
  p.CountUnitsBySide(me->AsCountry(), hostile, neutral, allied);
  // A retreating enemy still counts as hostile strength, although the war check below passes over
  // it.
  EXPECT_EQ(hostile, 7 + 17);
  EXPECT_EQ(allied, 11);
  // The country's own units (5) fall under neutral together with the stranger's 13; a caller that
  // wants its own strength must count it separately.
  EXPECT_EQ(neutral, 5 + 13);

  EXPECT_TRUE(p.HasUnitsAtWarWith(30));
  p.RemoveUnit(foe.AsUnit());
  EXPECT_FALSE(p.HasUnitsAtWarWith(30));  // only a retreating enemy is left
  // The rebels need no war entry: units of any country here count as being at war with them,
  // though nobody's war set names them.
  EXPECT_TRUE(p.HasUnitsAtWarWith(kRebelCountryId));

  // Record 0 is not a place on the map and takes no units.
  P(0).AddUnit(mine.AsUnit());
  EXPECT_FALSE(P(0).HasUnits());
  // The units live on the stack, so the province has to let go of them before the test returns.
  p.ClearGameObjects();
  EXPECT_FALSE(p.HasUnits());
}

TEST_F(ProvinceWorldTest, ThreatCountsNeighboursAndForeignFortresses) {
  StubCountry* a = AddCountry(40);
  StubCountry* b = AddCountry(41);
  CProvince& p = P(90);
  p.owner = a->AsCountry();
  // Five entries, of which the first four are land neighbours; this alone keeps 95 out, whatever
  // its terrain.
  p.SetNeighbourCount(5, 4);
  const int neighbours[5] = {91, 92, 93, 94, 95};
  for (int j = 0; j < 5; ++j) p.SetNeighbourEntry(j, {neighbours[j], 0, 0});
  P(91).owner = b->AsCountry();
  P(91).SetBuildingLevel(kBuildingFortress, 3);
  P(92).owner = a->AsCountry();  // own fortress: no threat
  P(92).SetBuildingLevel(kBuildingFortress, 9);
  P(93).SetBuildingLevel(kBuildingFortress, 4);  // ownerless
  P(95).owner = b->AsCountry();                  // not a land neighbour
  P(95).SetBuildingLevel(kBuildingFortress, 8);

  // The threat is worked out when the game starts; later changes to fortresses or owners need
  // another ComputeThreat, as below.
  auto* started = new CKVEventPlain(_CKVEVT_GAME_STARTED_, g_SystemId);
  p.HandleEvent(started);
  delete started;
  // The sum is 8, of which 6 is twice the level 3 fortress of province 91. Levels 9 and 8 of
  // provinces 92 and 95 would show at once if they were counted.
  EXPECT_EQ(p.threat, 4 / 2 + 2 * 3);

  // Fortresses far beyond any a file may give: the threat saturates, it never wraps.
  P(91).SetBuildingLevel(kBuildingFortress, 1500000000);
  p.ComputeThreat();
  EXPECT_EQ(p.threat, std::numeric_limits<int>::max());
  P(91).SetBuildingLevel(kBuildingFortress, 3);

  // Sea and a missing owner are tried one at a time, each with fortresses next door that would
  // otherwise give a threat.
  p.terrain = 5;
  p.ComputeThreat();
  EXPECT_EQ(p.threat, 0);
  p.terrain = 0;
  p.owner = nullptr;
  p.ComputeThreat();
  EXPECT_EQ(p.threat, 0);
}

TEST_F(ProvinceWorldTest, NeighbourQueriesAndCoastFlags) {
  StubCountry* a = AddCountry(42);
  StubCountry* b = AddCountry(43);
  // Terrains and the region are set before the neighbour entries, because the coast flags are
  // worked out as an entry is stored.
  P(100).terrain = 1;
  P(101).terrain = 5;
  P(101).region = kRegionBaltic;
  P(102).terrain = 2;
  CProvince& p = P(100);
  p.owner = a->AsCountry();
  p.SetNeighbourCount(2, 2);
  p.SetNeighbourEntry(0, {102, 0, 0});
  EXPECT_FALSE(p.coast);
  p.SetNeighbourEntry(1, {101, 1, 0});
  // The land neighbour 102 left the flag clear; the sea province 101 sets it.
  EXPECT_TRUE(p.coast);
  p.SetNeighbourEntry(2, {103, 0, 0});  // past the array: ignored
  // A position past the end reads as 0, the number of the record that is no province.
  EXPECT_EQ(p.NeighbourAt(2), 0);
  EXPECT_TRUE(p.IsNeighbour(101));
  EXPECT_FALSE(p.IsNeighbour(103));

  P(101).SetNeighbourCount(1, 1);
  P(101).SetNeighbourEntry(0, {100, 0, 0});
  // The same border seen from the sea sets the other flag: coast belongs to land provinces and
  // seaShore to waters.
  EXPECT_TRUE(P(101).seaShore);
  EXPECT_FALSE(P(101).coast);

  EXPECT_TRUE(p.HasForeignLandNeighbour());  // 102 has no owner
  P(102).owner = a->AsCountry();
  EXPECT_FALSE(p.HasForeignLandNeighbour());  // 101 is sea
  EXPECT_FALSE(p.BordersCountry(b->AsCountry()));
  P(101).owner = b->AsCountry();
  // Province 101 is sea, yet its owner counts here, while HasForeignLandNeighbour above passes
  // over it.
  EXPECT_TRUE(p.BordersCountry(b->AsCountry()));
}

// Between games nothing of the previous game stays in a record.
TEST_F(ProvinceWorldTest, ResetClearsTheRecordForANewGame) {
  CProvince& p = P(110);
  // Each kind gets a level above 0, so a level that Reset forgot can't pass for a cleared one.
  for (int k = 0; k < kBuildingKindCount; ++k) p.SetBuildingLevel(k, k + 1);
  p.improvements[kBuildingMarket].date = CDate(0, 0, 1400);
  p.owner = AddCountry(44)->AsCountry();
  p.threat = 9;
  p.harbourValue = 3;
  p.fighting[12] = 1;
  p.coast = p.seaShore = p.storm = p.winter = true;
  // Any address that is not null will do: Reset has only to clear the pointer.
  p.planningAgent = reinterpret_cast<CAIAgent*>(&p);
  p.CreateCombat(4, CObjectId(4712, 5), CDate());
  p.Reset();
  for (int k = 0; k < kBuildingKindCount; ++k) EXPECT_EQ(p.GetBuildingLevel(k), 0) << k;
  EXPECT_TRUE(p.improvements[kBuildingMarket].date.IsZero());
  EXPECT_EQ(p.owner, nullptr);
  EXPECT_EQ(p.threat, 0);
  EXPECT_EQ(p.harbourValue, 0);
  EXPECT_EQ(p.fighting[12], 0);
  EXPECT_FALSE(p.coast || p.seaShore || p.storm || p.winter);
  EXPECT_EQ(p.planningAgent, nullptr);
  EXPECT_FALSE(p.HasCombat());
  EXPECT_EQ(p.siege, nullptr);
  // Not everything goes back to zero: a fresh record is prone to storms, with a storm seed of 0.
  EXPECT_EQ(p.stormProne, 1);
  EXPECT_EQ(p.stormSeed, 0);
}

TEST_F(ProvinceWorldTest, FreePlotCountsTheHarbourOnlyWithAHarbourValue) {
  CProvince& p = P(120);
  // All kinds before the harbour are built and the harbour stays at 0, so the harbour value alone
  // decides whether a plot is left.
  for (int k = 0; k < kBuildingHarbour; ++k) p.SetBuildingLevel(k, 1);
  EXPECT_FALSE(p.HasFreePlot());
  p.harbourValue = 121;
  EXPECT_TRUE(p.HasFreePlot());
  p.SetBuildingLevel(kBuildingHarbour, 2);
  EXPECT_FALSE(p.HasFreePlot());
}

TEST_F(ProvinceWorldTest, RecordsAndTheirReceiverIds) {
  // Valid numbers run from 0 to 142; outside them the lookup gives null, which a caller has to
  // check.
  EXPECT_EQ(GetProvince(-1), nullptr);
  EXPECT_EQ(GetProvince(143), nullptr);
  ASSERT_NE(GetProvince(142), nullptr);
  EXPECT_EQ(GetProvince(142)->Number(), 142);
  // Events addressed to a province id reach the very record that GetProvince returns, not a copy.
  EXPECT_EQ(FindReceiver(CObjectId(kIdKindProvince, 17)), GetProvince(17));
  P(3).box = {10, 20, 31, 41};
  // The middle is rounded down: (10 + 31) / 2 is 20.5 and gives 20, and (20 + 41) / 2 gives 30.
  EXPECT_EQ(P(3).GetCenter(), (CMapPoint{20, 30}));
  EXPECT_EQ(P(3).ZeroValue(), 0.0f);
}

}  // namespace
