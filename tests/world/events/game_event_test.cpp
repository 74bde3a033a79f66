// Scripted events: the command block, firing for the local player, the choice coming back,
// every command's effect, and the rules that keep machines alike (targets from the fire
// event's number, units and revolts decided on the host, a country annexed mid-action).
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/parse_context.h"
#include "core/scheduler.h"
#include "platform/random.h"
#include "tests/world/event_test_support.h"
#include "world/country/ledger.h"
#include "world/country/relations.h"

namespace {

using event_test::EventWorldTest;
using unit_test::kEnemyLand;
using unit_test::kHarbour;
using unit_test::kLandA;
using unit_test::kLandB;

class GameEventTest : public EventWorldTest {
 protected:
  // A single command read from its block text.
  static CEventCommand ReadCommand(const std::string& body) {
    WriteFile("command.txt", "command = { " + body + " }\n");
    CParseContext context("command.txt", "r");
    EXPECT_EQ(context.ReadStatement(), 1);
    CEventCommand command;
    EXPECT_EQ(command.Read(context), 0) << body;
    return command;
  }

  // Country A keeps only the harbour province, so the event's province is known.
  void OnlyHarbourForA() {
    Disown(kLandA);
    Disown(kLandB);
    GetProvince(kLandB)->SetOwnerQuiet(b_);
  }

  static std::vector<CUnit*> UnitsOf(CCountry* country) {
    std::vector<CUnit*> units;
    for (CUnit* unit : country->units) units.push_back(unit);
    return units;
  }
};

TEST_F(GameEventTest, CommandBlockReadsTypesAndTargets) {
  struct Case {
    const char* body;
    int type, value, which;
  };
  const Case cases[] = {
      {"type = changelevel which = fortress value = 2", kCommandChangeLevel, 2, 6},
      {"type = gold value = 40", kCommandSilver, 40, 0},   // no command keyword
      {"type = plunder value = 3", kCommandSilver, 3, 0},  // not a keyword at all
      {"type = relation which = HAA value = -30", kCommandRelation, -30, 2},
      {"type = trade which = 12 value = 1", kCommandTrade, 1, 12},
      {"type = revolt which = -1 value = 5", kCommandRevolt, 5, -1},
      {"type = tax which = marsh", kCommandTax, 0, 0},  // neither word nor tag
      {"type = loyalty which = peasant value = 1", kCommandLoyalty, 1, 3},
      {"type = ship which = kravell value = 1", kCommandShip, 1, 2},
      {"type = troop which = crossbow value = 9", kCommandTroop, 9, 4},
      {"type = changelevel which = harbour", kCommandChangeLevel, 0, 7},
      {"type = block which = 77 value = 30", kCommandBlock, 30, 77},
      {"type = diplomacy", kCommandDiplomacy, 0, 0},
      {"type = garrison which = barrack", kCommandGarrison, 0, 5},
  };
  for (const Case& c : cases) {
    const CEventCommand command = ReadCommand(c.body);
    EXPECT_EQ(command.type, c.type) << c.body;
    EXPECT_EQ(command.value, c.value) << c.body;
    EXPECT_EQ(command.which, c.which) << c.body;
  }
  EXPECT_TRUE(testing_support::Boxes().empty());
}

// One row per command type: the action is fired for the local player and chosen at once.
TEST_F(GameEventTest, EveryCommandTypeAppliesItsEffect) {
  OnlyHarbourForA();
  CProvince* harbour = GetProvince(kHarbour);
  // B keeps a province besides the one that revolts, so it is not annexed.
  struct Row {
    const char* command;
    std::function<void()> check;
  };
  const float treasury = a_->treasury;
  const float vp = a_->vp;
  const std::vector<Row> rows = {
      {"type = changelevel which = castle value = 2",
       [&] { EXPECT_EQ(harbour->GetBuildingLevel(kBuildingCastle), 2); }},
      {"type = silver value = 30",
       [&] {
         EXPECT_FLOAT_EQ(a_->treasury, treasury + 30.0f);
         EXPECT_FLOAT_EQ(a_->ledger->incomeThisMonth[Ledger::kIncomeGifts], 30.0f);
       }},
      {"type = honor value = 7", [&] { EXPECT_FLOAT_EQ(a_->vp, vp + 7.0f); }},
      {"type = loyalty which = priest value = 2",
       [&] { EXPECT_FLOAT_EQ(a_->estates.GetPriest(), 7.0f); }},
      {"type = relation which = HAA value = 25",
       [&] {
         EXPECT_FLOAT_EQ(a_->relations->Get(2)->GetValue(), 25.0f);
         EXPECT_FLOAT_EQ(b_->relations->Get(1)->GetValue(), 25.0f);
       }},
      {"type = diplomacy which = HAA value = 50",
       [&] { EXPECT_FLOAT_EQ(a_->relations->Get(2)->GetValue(), 25.0f); }},
      {"type = recruit which = knight value = 0", [&] { EXPECT_FALSE(a_->troopAllowed[3]); }},
      {"type = recruitpool which = horse value = 3",
       [&] { EXPECT_EQ(a_->troopGrainPriceBonus[2], 3); }},
      {"type = troopprice which = sword value = -2",
       [&] { EXPECT_EQ(a_->troopSilverPriceBonus[1], -2); }},
      {"type = troop which = crossbow value = 40",
       [&] {
         const std::vector<CUnit*> units = UnitsOf(a_);
         ASSERT_EQ(units.size(), 1u);
         EXPECT_EQ(units[0]->location, kHarbour);
         EXPECT_FLOAT_EQ(units[0]->Counts()[4], 40.0f);
       }},
      {"type = garrison which = 0 value = 100", [&] { EXPECT_EQ(UnitsOf(a_).size(), 1u); }},
      {"type = durability which = spear value = 1",
       [&] { EXPECT_EQ(a_->troopToughnessBonus[0], 1); }},
      {"type = build which = kravell value = 0", [&] { EXPECT_FALSE(a_->shipAllowed[2]); }},
      {"type = ship which = korr value = 2",
       [&] {
         const std::vector<CUnit*> units = UnitsOf(a_);
         ASSERT_EQ(units.size(), 2u);
         EXPECT_EQ(units[1]->location, unit_test::kSea);
         EXPECT_FLOAT_EQ(units[1]->Counts()[1], 2.0f);
       }},
      {"type = shipprice which = ledung value = -1", [&] { EXPECT_EQ(a_->shipPriceBonus[0], -1); }},
      {"type = trade which = 0 value = 2", [&] { EXPECT_EQ(harbour->tradeBase, 2); }},
      {"type = grain which = 3 value = 1",
       [&] { EXPECT_EQ(GetProvince(kEnemyLand)->grainBase, 1); }},
      {"type = tax which = 0 value = -1", [&] { EXPECT_EQ(harbour->taxBase, -1); }},
      {"type = trigger which = 99 value = 100",
       [&] { EXPECT_FLOAT_EQ(a_->treasury, treasury + 30.0f + 11.0f); }},
      {"type = revolt which = 3 value = 100",
       [&] { EXPECT_EQ(GetProvince(kEnemyLand)->owner, rebels_); }},
      {"type = block which = 0 value = 45",
       [&] {
         CDate until = clock_.GetDate();
         until.AddDays(45);
         EXPECT_EQ(database_->GetBlockDate(kHarbour), until);
       }},
  };
  std::string file = "event = { id = 99 action_a = { command = { type = silver value = 11 } } }\n";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    file += "event = { id = " + std::to_string(i + 1) + " action_a = { command = { " +
            rows[i].command + " } } action_b = { command = { type = silver value = -500 } } }\n";
  }
  Load(file);
  ASSERT_TRUE(testing_support::Boxes().empty()) << testing_support::Boxes()[0].text;
  ASSERT_EQ(static_cast<int>(rows.size()), kEventCommandTypeCount);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].command);
    Start(static_cast<int>(i + 1), 1);
    EXPECT_EQ(Event(static_cast<int>(i + 1))->GetProvinceId(), kHarbour);
    rows[i].check();
  }
}

TEST_F(GameEventTest, CommandsOutsideTheirRangeOrWithoutAPlaceDoNothing) {
  // A owns no province: the event has no province for buildings and new units.
  Disown(kLandA);
  Disown(kLandB);
  Disown(kHarbour);
  Load(
      "event = { id = 1 action_a = {\n"
      "  command = { type = loyalty which = 4 value = 3 }\n"
      "  command = { type = recruit which = 5 value = 0 }\n"
      "  command = { type = build which = 3 value = 0 }\n"
      "  command = { type = relation which = 40 value = 10 }\n"
      "  command = { type = relation which = BIR value = 10 }\n"
      "  command = { type = trade which = 139 value = 5 }\n"
      "  command = { type = troop which = spear value = 50 }\n"
      "  command = { type = ship which = ledung value = 5 }\n"
      "  command = { type = changelevel which = church value = 1 } } }\n"
      // A province without a harbour gets no fleet; a level never drops below 0.
      "event = { id = 2 action_a = {\n"
      "  command = { type = ship which = ledung value = 5 }\n"
      "  command = { type = changelevel which = city value = -3 }\n"
      "  command = { type = troop which = spear value = 0 } } }\n");
  const float treasury = a_->treasury;
  Start(1, 1);
  EXPECT_EQ(Event(1)->GetProvinceId(), 0);
  EXPECT_TRUE(UnitsOf(a_).empty());
  EXPECT_TRUE(a_->troopAllowed[4]);
  EXPECT_TRUE(a_->shipAllowed[2]);
  EXPECT_FLOAT_EQ(a_->estates.GetNoble(), 5.0f);
  EXPECT_FLOAT_EQ(a_->treasury, treasury);

  GetProvince(kLandA)->SetOwnerQuiet(a_);
  Start(2, 1);
  EXPECT_EQ(Event(2)->GetProvinceId(), kLandA);
  EXPECT_TRUE(UnitsOf(a_).empty());
  EXPECT_TRUE(a_->unitsInTraining.IsEmpty());
  EXPECT_EQ(GetProvince(kLandA)->GetBuildingLevel(kBuildingTown), 0);
}

TEST_F(GameEventTest, ChoiceComesBackThroughTheSelectionEvent) {
  HoldShownEvents();
  Load(
      "event = { id = 5 action_a = { command = { type = silver value = 1 } }\n"
      "  action_c = { }\n"
      "  action_d = { command = { type = honor value = 4 } } }\n");
  EXPECT_EQ(Fire(5, 1, 1234), 3);
  ASSERT_EQ(shownEvent_, Event(5));
  const float treasury = a_->treasury;
  const float vp = a_->vp;
  // An empty action and a choice outside A..D change nothing.
  EXPECT_EQ(Choose(5, 1, 2), 3);
  EXPECT_EQ(Choose(5, 1, 7), 3);
  EXPECT_EQ(Choose(5, 1, -1), 3);
  EXPECT_FLOAT_EQ(a_->treasury, treasury);
  EXPECT_FLOAT_EQ(a_->vp, vp);
  // The window's call: sent to every machine and applied here at once.
  shownEvent_->PostChoice(3);
  EXPECT_FLOAT_EQ(a_->vp, vp + 4.0f);
  EXPECT_FLOAT_EQ(a_->treasury, treasury);
  // A choice for a country that does not exist does nothing.
  EXPECT_EQ(Choose(5, 30, 3), 3);
  EXPECT_FLOAT_EQ(a_->vp, vp + 4.0f);
}

TEST_F(GameEventTest, EventForAnotherCountryIsNotShownAndChangesNothing) {
  HoldShownEvents();
  Load("event = { id = 5 action_a = { command = { type = silver value = 1 } } }\n");
  const float treasury = b_->treasury;
  EXPECT_EQ(Fire(5, 2, 77), 3);
  EXPECT_EQ(shownEvent_, nullptr);
  EXPECT_FALSE(Event(5)->shown);
  EXPECT_FLOAT_EQ(b_->treasury, treasury);
  // The console's switch keeps the player's own events hidden too.
  CountryNotices notices = GetCountryNotices();
  notices.eventsOff = [] { return true; };
  SetCountryNotices(notices);
  EXPECT_EQ(Fire(5, 1, 77), 3);
  EXPECT_EQ(shownEvent_, nullptr);
}

TEST_F(GameEventTest, TargetsComeFromTheFireEventsNumberAndStayPerCountry) {
  // Three provinces for A, one for B (a remote human player, whose events are resolved on
  // this machine too); firing draws nothing from the game generator.
  HoldShownEvents();
  Load(
      "event = { id = 5 action_a = { command = { type = revolt which = 0 value = 0 }\n"
      "  command = { type = tax which = -1 value = 0 }\n"
      "  command = { type = silver value = 0 } } }\n");
  const std::uint32_t state = platform::GameRandState();
  // Two machines see the same fire event: the same targets.
  auto targets = [&] {
    EXPECT_EQ(Fire(5, 1, 4321), 3);
    const CGameEvent* event = Event(5);
    return std::vector<int>{event->GetProvinceId(), event->ResolvedTarget(0, 0),
                            event->ResolvedTarget(0, 1)};
  };
  const std::vector<int> first = targets();
  delete database_;
  database_ = new CEventDatabase(CEventDatabase::EmptyTag{});
  g_Globals.eventDatabase = database_;
  Load(
      "event = { id = 5 action_a = { command = { type = revolt which = 0 value = 0 }\n"
      "  command = { type = tax which = -1 value = 0 }\n"
      "  command = { type = silver value = 0 } } }\n");
  EXPECT_EQ(targets(), first);
  EXPECT_EQ(platform::GameRandState(), state);
  CGameEvent* event = Event(5);
  const int province = event->ResolvedTarget(0, 0);
  EXPECT_TRUE(province == kLandA || province == kLandB || province == kHarbour) << province;
  EXPECT_TRUE(GetProvince(event->ResolvedTarget(0, 1))->IsLand());

  // Later firings for A keep A's targets; B gets its own.
  for (int number : {1, 2, 3, 999, 32767}) {
    EXPECT_EQ(Fire(5, 1, number), 3);
    EXPECT_EQ(event->ResolvedTarget(0, 0), province);
  }
  EXPECT_EQ(Fire(5, 2, 4321), 3);
  EXPECT_EQ(event->ResolvedTarget(0, 0), kEnemyLand);
  event->SetCountry(1);
  EXPECT_EQ(event->ResolvedTarget(0, 0), province);
}

TEST_F(GameEventTest, RandomLandProvinceIsFoundWithBoundedDraws) {
  HoldShownEvents();
  for (int id = 1; id <= 138; ++id) GetProvince(id)->terrain = kTerrainSea;
  Load("event = { id = 5 action_a = { command = { type = grain which = -1 value = 1 } } }\n");
  // No land at all: the command has no target and the firing still ends.
  EXPECT_EQ(Fire(5, 1, 1), 3);
  EXPECT_EQ(Event(5)->ResolvedTarget(0, 0), 0);
  shownEvent_->PostChoice(0);
  EXPECT_EQ(GetProvince(0)->grainBase, 0);
  // One land province far from province 1: found by the draws.
  GetProvince(77)->terrain = 0;
  Load("event = { id = 6 action_a = { command = { type = grain which = -1 value = 1 } } }\n");
  EXPECT_EQ(Fire(6, 1, 1), 3);
  EXPECT_EQ(Event(6)->ResolvedTarget(0, 0), 77);
  shownEvent_->PostChoice(0);
  EXPECT_EQ(GetProvince(77)->grainBase, 1);
  // With province 1 land too, the draws pick either, not always the first.
  GetProvince(1)->terrain = 0;
  std::string events;
  for (int id = 10; id < 30; ++id) {
    events += "event = { id = " + std::to_string(id) +
              " action_a = { command = { type = grain which = -1 value = 1 } } }\n";
  }
  Load(events);
  std::set<int> targets;
  for (int id = 10; id < 30; ++id) {
    EXPECT_EQ(Fire(id, 1, 1), 3);
    targets.insert(Event(id)->ResolvedTarget(0, 0));
  }
  EXPECT_EQ(targets, (std::set<int>{1, 77}));
}

TEST_F(GameEventTest, UnitsAndRevoltsAreDecidedOnTheHostAlone) {
  OnlyHarbourForA();
  Load(
      "event = { id = 5 action_a = { command = { type = troop which = spear value = 30 }\n"
      "  command = { type = ship which = ledung value = 3 }\n"
      "  command = { type = revolt which = 3 value = 100 }\n"
      "  command = { type = trigger which = 6 value = 100 } } }\n"
      "event = { id = 6 action_a = { command = { type = silver value = 9 } } }\n");
  // A client applies the choice: it draws for the revolt and the trigger as every machine
  // does, but creates nothing, starts no revolt and starts no event.
  SetClient();
  HoldShownEvents();
  EXPECT_EQ(Fire(5, 1, 50), 3);
  const std::uint32_t before = platform::GameRandState();
  const float treasury = a_->treasury;
  EXPECT_EQ(Choose(5, 1, 0), 3);
  const std::uint32_t after = platform::GameRandState();
  platform::GameSrand(before);
  platform::GameRand();
  platform::GameRand();
  EXPECT_EQ(after, platform::GameRandState());
  EXPECT_TRUE(UnitsOf(a_).empty());
  EXPECT_TRUE(a_->unitsInTraining.IsEmpty());
  EXPECT_EQ(GetProvince(kEnemyLand)->owner, b_);
  EXPECT_FLOAT_EQ(a_->treasury, treasury);
  EXPECT_EQ(shownEvent_, Event(5));

  // The host: one army, one fleet, the revolt and the triggered event.
  receivers::Registered().isServer = [] { return true; };
  EXPECT_EQ(Choose(5, 1, 0), 3);
  EXPECT_EQ(UnitsOf(a_).size(), 2u);
  EXPECT_EQ(GetProvince(kEnemyLand)->owner, rebels_);
  EXPECT_EQ(shownEvent_, Event(6));
}

TEST_F(GameEventTest, ActionStopsWhenAnEarlierCommandAnnexedTheCountry) {
  // B, a remote human player, holds one province; its revolt annexes B and deletes it.
  Load(
      "event = { id = 5 action_a = { command = { type = revolt which = 3 value = 100 }\n"
      "  command = { type = silver value = 10 }\n"
      "  command = { type = honor value = 5 } } }\n");
  EXPECT_EQ(Fire(5, 2, 3), 3);
  EXPECT_EQ(Choose(5, 2, 0), 3);
  EXPECT_EQ(GetProvince(kEnemyLand)->owner, rebels_);
  EXPECT_EQ(GetCountry(2), nullptr);
  b_ = nullptr;
  // The local player's country stays when beaten, but the rest of its action is dropped.
  Disown(kLandA);
  Disown(kLandB);
  Load(
      "event = { id = 6 action_a = { command = { type = revolt which = 0 value = 100 }\n"
      "  command = { type = silver value = 10 } } }\n");
  const float treasury = a_->treasury;
  Start(6, 1);
  EXPECT_EQ(GetProvince(kHarbour)->owner, rebels_);
  EXPECT_EQ(GetCountry(1), a_);
  EXPECT_FLOAT_EQ(a_->treasury, treasury);
}

TEST_F(GameEventTest, SelfTriggeringEventEnds) {
  Load(
      "event = { id = 5 action_a = { command = { type = silver value = 1 }\n"
      "  command = { type = trigger which = 5 value = 100 } } }\n");
  const float treasury = a_->treasury;
  Start(5, 1);
  EXPECT_GT(a_->treasury, treasury + 1.0f);
  EXPECT_LT(a_->treasury, treasury + 100.0f);
}

TEST_F(GameEventTest, TextsReplacePlaceholdersLiterallyAndBounded) {
  OnlyHarbourForA();
  GetProvince(kHarbour)->SetName("Kalmar");
  const std::string longText(3000, 'w');
  Texts(
      "EVENTNAME5;Storm over %s %d%n\n"
      "EVENTDESC5;At %s the sea rose, %t.\n"
      "EVENTNAME115;The death of %s\n"
      "EVENTDESC115;" +
      longText + " %s\n");
  WriteFile("db/svenskar.csv", "Folke\n");
  database_->LoadNames();
  CountryNotices notices = GetCountryNotices();
  notices.replaceMasterCall = [](std::string& text) {
    for (std::size_t at; (at = text.find("%t")) != std::string::npos;) text.replace(at, 2, "Sire");
  };
  SetCountryNotices(notices);
  HoldShownEvents();
  Load(
      "event = { id = 5 action_a = { command = { type = silver value = 1 } } }\n"
      "event = { id = 115 action_a = { command = { type = silver value = 1 } } }\n");
  EXPECT_EQ(Fire(5, 1, 8), 3);
  CGameEvent* event = Event(5);
  EXPECT_TRUE(event->shown);
  // A text asking for more than the province shows as it stands.
  EXPECT_EQ(event->Title(), "Storm over %s %d%n");
  EXPECT_STREQ(event->GetName(), "Storm over %s %d%n");
  EXPECT_EQ(event->Description(), "At Kalmar the sea rose, Sire.");

  EXPECT_EQ(Fire(115, 1, 8), 3);
  EXPECT_EQ(Event(115)->Title(), "The death of Folke");
  EXPECT_EQ(Event(115)->Description().size(), kEventTextMax);
  EXPECT_EQ(database_->NameCount(1), 0u);
  EXPECT_EQ(Fire(115, 1, 9), 3);
  EXPECT_EQ(Event(115)->Title(), "The death of ");
}

}  // namespace
