// Armies, fleets and constructions in saved games, and the round trip of the generated
// scenario.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/event.h"
#include "core/event_types.h"
#include "core/keywords.h"
#include "core/object_id.h"
#include "core/parse_context.h"
#include "core/scheduler.h"
#include "tests/world/country_test_support.h"
#include "world/session/block_reading.h"
#include "world/country/country.h"
#include "world/country/country_services.h"
#include "world/units/land_unit.h"
#include "world/units/naval_unit.h"
#include "world/map/province.h"
#include "world/session/save_game.h"
#include "world/session/save_services.h"
#include "world/session/scenario_info.h"
#include "world/units/unit_io.h"
#include "world/units/unit_list.h"
#include "world/units/unit_server.h"
#include "world/units/unit_services.h"

namespace {

// Writes units to saved games, reads them back into an emptied world and compares what arrives
// with what went in or with a file written by hand. SetUp installs the readers and services that
// loading needs and turns the provinces from 100 up into sea. Load clears the world first, so a
// unit found afterwards comes from the file. Pointers taken before a Load are dead after it, and
// the tests look units up again by id.
class UnitSaveTest : public country_test::CountryWorldTest {
 protected:
  void SetUp() override {
    // Read before the base SetUp, because the generated scenario is later copied from this folder
    // into the one the test then works in.
    gameFolder_ = std::filesystem::current_path();
    CountryWorldTest::SetUp();
    SetCountryServices({});
    RegisterUnitHooks();
    RegisterKeywords();
    RegisterCountryTags();
    ResetSaveServices();
    // The readers are global, so the former set is kept and put back in TearDown for the tests
    // that follow.
    previousReaders_ = GetTopLevelReaders();
    TopLevelReaders readers;
    // A globaldata block is read past without being used. Success of SkipBlock becomes 0, a
    // failure -1.
    readers.globaldata = [](CParseContext& context) { return SkipBlock(context) == 0 ? 0 : -1; };
    SetTopLevelReaders(readers);
    RegisterSaveGameReaders();
    RegisterUnitSaveIO();
    ReplaceScenarioInfo();
    InitObjectIndexes(g_NullId);
    MakeSeas();
  }
  void TearDown() override {
    // The countries go first, while the provinces and object indexes still exist. A new empty list
    // takes the old one's place at once, so the global pointer stays valid for the base class.
    delete g_CountryList;
    g_CountryList = new COwningList;
    FreeScenarioInfo();
    ResetSaveServices();
    SetTopLevelReaders(previousReaders_);
    g_Scheduler.Clear();
    FreeObjectIndexes();
    CountryWorldTest::TearDown();
  }
  void ClearWorld() {
    delete g_CountryList;
    g_CountryList = new COwningList;
    ClearCountryTable();
    g_Scheduler.Clear();
    DestroyProvinceRecords();
    CreateProvinceRecords();
    // Fresh province records have lost the sea terrain, and without it the fleets in a file would
    // be refused as illegally placed.
    MakeSeas();
    ReplaceScenarioInfo();
  }
  // Provinces 100 and up are sea, so that fleets have somewhere to stand.
  static void MakeSeas() {
    for (int id = kSeaFrom; id <= kLastMapProvince; ++id) GetProvince(id)->terrain = kTerrainSea;
  }
  static constexpr int kSeaFrom = 100;
  LoadResult Load(const std::string& path) {
    ClearWorld();
    return ReadGameFile(path);
  }

  // Enters the army in its country but not in the province's list: location is set by hand. The
  // fixed number is what the tests look for after loading.
  CLandUnit* Army(CCountry* country, int number, float spear, int location) {
    auto* army = new CLandUnit(country);
    army->SetId(CObjectId(kIdKindFirstSeries, number));
    army->troops[0] = spear;
    army->location = location;
    country->units.Append(army);
    return army;
  }

  std::filesystem::path gameFolder_;
  TopLevelReaders previousReaders_;
};

TEST_F(UnitSaveTest, FleetWithArmiesAboardRoundTrips) {
  CCountry* a = Make(3);
  Own(a, 5);
  auto* fleet = new CNavalUnit(a);
  fleet->SetId(CObjectId(kIdKindFirstSeries, 1));
  fleet->ships[1] = 4.0f;
  fleet->location = 120;
  a->units.Append(fleet);
  GetProvince(120)->AddUnit(fleet);
  CLandUnit* first = Army(a, 2, 100.0f, 5);
  CLandUnit* second = Army(a, 3, 50.0f, 5);
  fleet->LoadArmy(first);
  fleet->LoadArmy(second);
  ASSERT_EQ(SaveGameToFile("u.kvg"), 0);
  const std::string text = ReadFile("u.kvg");
  // The armies appear only inside the fleet's block.
  std::vector<std::size_t> armies;
  // Collects each place where an army block starts. An army written once in the fleet and again in
  // the country would raise the count above two.
  for (std::size_t at = text.find("landunit"); at != std::string::npos;
       at = text.find("landunit", at + 1)) {
    armies.push_back(at);
  }
  ASSERT_EQ(armies.size(), 2u);
  EXPECT_GT(armies[0], text.find("navalunit"));
  ASSERT_TRUE(Load("u.kvg").ok);
  CCountry* loaded = GetCountry(3);
  ASSERT_NE(loaded, nullptr);
  CUnit* loadedFleet = FindUnit(CObjectId(kIdKindFirstSeries, 1));
  ASSERT_NE(loadedFleet, nullptr);
  ASSERT_NE(loadedFleet->AsNavalUnit(), nullptr);
  EXPECT_EQ(loadedFleet->AsNavalUnit()->cargo->Count(), 2);
  CUnit* army = FindUnit(CObjectId(kIdKindFirstSeries, 2));
  // Stops the test on a null result, since the checks after it go through the pointer.
  ASSERT_NE(army, nullptr);
  EXPECT_EQ(army->AsLandUnit()->carrier, loadedFleet);
  EXPECT_TRUE(army->IsInState(&CUnit::GenericUpdate));
  // The army stood in province 5 before it boarded and must not turn up there after loading.
  EXPECT_FALSE(GetProvince(5)->units.Contains(army));
  EXPECT_TRUE(GetProvince(120)->units.Contains(loadedFleet));
  ASSERT_EQ(SaveGameToFile("u.kvg"), 0);
  // A second save from the loaded world gives the same text, so nothing was lost, added or put in
  // another order on the way.
  EXPECT_TRUE(ReadFile("u.kvg") == text);
}

// Armies read inside a fleet's block are aboard that fleet, whatever location their own
// blocks name: carried by it, taking its ship space, and standing in no province.
TEST_F(UnitSaveTest, ArmiesReadInsideAFleetAreAboardIt) {
  // Army 22 names a land province and army 23 the fleet's own sea, while 24 stands outside the
  // fleet's block and serves as the contrast. Ten korr give room for 50, enough for both loads.
  WriteFile("f.kvg",
            "header = { id = { type = 4712 id = 30 } } country = { tag = MEN "
            "navalunit = { id = { type = 4712 id = 21 } location = 120 korr = 10 "
            "landunit = { id = { type = 4712 id = 22 } location = 5 spear = 1200 } "
            "landunit = { id = { type = 4712 id = 23 } location = 120 sword = 800 horse = 20 } } "
            "landunit = { id = { type = 4712 id = 24 } location = 5 spear = 7 } } ");
  ASSERT_TRUE(Load("f.kvg").ok);
  CUnit* fleetUnit = FindUnit(CObjectId(kIdKindFirstSeries, 21));
  CUnit* ashore = FindUnit(CObjectId(kIdKindFirstSeries, 24));
  ASSERT_NE(fleetUnit, nullptr);
  ASSERT_NE(ashore, nullptr);
  CNavalUnit* fleet = fleetUnit->AsNavalUnit();
  ASSERT_NE(fleet, nullptr);
  int load = 0;
  for (int number : {22, 23}) {
    SCOPED_TRACE(number);
    CUnit* unit = FindUnit(CObjectId(kIdKindFirstSeries, number));
    ASSERT_NE(unit, nullptr);
    CLandUnit* army = unit->AsLandUnit();
    ASSERT_NE(army, nullptr);
    EXPECT_EQ(army->carrier, fleet);
    // The location from the army's own block is dropped: 0 stands for no province.
    EXPECT_EQ(army->location, 0);
    EXPECT_TRUE(fleet->cargo->Contains(army));
    // Being aboard takes an army off the map but not out of its country's list.
    EXPECT_TRUE(GetCountry(3)->units.Contains(army));
    for (int province : {5, 120}) {
      EXPECT_FALSE(GetProvince(province)->units.Contains(army)) << province;
    }
    load += army->GetCargoSize();
  }
  // Guards the comparisons below, which would prove nothing if both armies needed no space.
  EXPECT_GT(load, 0);
  EXPECT_EQ(fleet->cargo->Count(), 2);
  EXPECT_EQ(fleet->GetCargoLoad(), load);
  EXPECT_EQ(fleet->GetFreeCapacity(), fleet->GetCapacity() - load);
  // The province's own stacks: the fleet at sea, the army ashore, nothing else.
  EXPECT_EQ(GetProvince(120)->units.Count(), 1);
  EXPECT_TRUE(GetProvince(120)->units.Contains(fleet));
  EXPECT_EQ(GetProvince(5)->units.Count(), 1);
  EXPECT_TRUE(GetProvince(5)->units.Contains(ashore));
  // One fleet and three armies, the two aboard counted once each.
  EXPECT_EQ(GetCountry(3)->units.Count(), 4);
}

TEST_F(UnitSaveTest, MovingUnitKeepsItsArrivalAndMoves) {
  CCountry* a = Make(3);
  CLandUnit* army = Army(a, 7, 10.0f, 5);
  army->path.Append(6);
  army->path.Append(8);
  army->arrivalDate = CDate(2, 0, 1250);  // today is day 0
  ASSERT_EQ(SaveGameToFile("m.kvg"), 0);
  const std::string text = ReadFile("m.kvg");
  // The file holds the days left and not the date: arrival on day 2 seen from day 0 gives 2.
  // Loading turns it back into the same date.
  EXPECT_NE(text.find("movetime  = 2"), std::string::npos);
  EXPECT_NE(text.find("movement  = { 6 8 }"), std::string::npos);
  ASSERT_TRUE(Load("m.kvg").ok);
  CUnit* loaded = FindUnit(CObjectId(kIdKindFirstSeries, 7));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->arrivalDate, CDate(2, 0, 1250));
  EXPECT_TRUE(loaded->IsInState(&CUnit::MoveUpdate)) << "a loaded moving unit moves";
  // Without a queued step the unit would have a path and an arrival date but would not move on, so
  // loading has to schedule it.
  ASSERT_NE(loaded->pendingStep, nullptr);
  EXPECT_EQ(loaded->pendingStep->GetType(), kMoveStepEventType);
}

// The path arrow of a selected unit makes its own estimate; the real arrival is saved.
TEST_F(UnitSaveTest, SelectedMovingUnitSavesItsRealArrival) {
  CCountry* a = Make(3);
  CLandUnit* army = Army(a, 7, 10.0f, 5);
  army->path.Append(6);
  army->arrivalDate = CDate(2, 0, 1250);
  army->departureDate = CDate(0, 0, 1250);
  // Marks the path as shown, the condition under which the estimate is made.
  army->pathShown = 1;
  CProvinceIdList more;
  more.Append(8);
  army->ApplyMovePath(false, more);
  // Applying more path leaves the real dates alone. The estimate goes into two fields of its own,
  // and the saved movetime below still comes from arrivalDate.
  EXPECT_EQ(army->arrivalDate, CDate(2, 0, 1250));
  EXPECT_EQ(army->departureDate, CDate(0, 0, 1250));
  EXPECT_EQ(army->estimateDeparture, CDate(0, 0, 1250));
  EXPECT_GT(army->estimateArrival.DayCount(), army->estimateDeparture.DayCount());
  ASSERT_EQ(SaveGameToFile("s.kvg"), 0);
  EXPECT_NE(ReadFile("s.kvg").find("movetime  = 2"), std::string::npos);
}

TEST_F(UnitSaveTest, SavedIdsAreKeptUnlessTaken) {
  // Both armies claim id 9, which is also the highest id the header names. The first one read
  // keeps it and the second gets the next number, 10.
  WriteFile("i.kvg",
            "header = { id = { type = 4712 id = 9 } } "
            "country = { tag = MEN "
            "landunit = { id = { type = 4712 id = 9 } location = 5 spear = 3 } "
            "landunit = { id = { type = 4712 id = 9 } location = 5 spear = 4 } } ");
  ASSERT_TRUE(Load("i.kvg").ok);
  CUnit* first = FindUnit(CObjectId(kIdKindFirstSeries, 9));
  ASSERT_NE(first, nullptr);
  EXPECT_FLOAT_EQ(first->AsLandUnit()->troops[0], 3.0f) << "the highest id keeps its unit";
  // The clash costs no unit: both armies are in the country.
  EXPECT_EQ(GetCountry(3)->units.Count(), 2);
  CUnit* second = FindUnit(CObjectId(kIdKindFirstSeries, 10));
  ASSERT_NE(second, nullptr) << "the second holder of the id is renumbered";
  EXPECT_FLOAT_EQ(second->AsLandUnit()->troops[0], 4.0f);
}

TEST_F(UnitSaveTest, NegativeCountsAreReadAsNone) {
  // A negative count becomes zero while the other counts of the same unit are kept, and the load
  // still succeeds.
  WriteFile("n.kvg",
            "header = { id = { type = 4712 id = 20 } } "
            "country = { tag = MEN "
            "landunit = { id = { type = 4712 id = 11 } location = 5 spear = -300 sword = 7 } "
            "navalunit = { id = { type = 4712 id = 12 } location = 120 ledung = -2 korr = 1 } } ");
  ASSERT_TRUE(Load("n.kvg").ok);
  CUnit* army = FindUnit(CObjectId(kIdKindFirstSeries, 11));
  CUnit* fleet = FindUnit(CObjectId(kIdKindFirstSeries, 12));
  ASSERT_NE(army, nullptr);
  ASSERT_NE(fleet, nullptr);
  EXPECT_FLOAT_EQ(army->AsLandUnit()->troops[0], 0.0f);
  EXPECT_FLOAT_EQ(army->AsLandUnit()->troops[1], 7.0f);
  EXPECT_FLOAT_EQ(fleet->AsNavalUnit()->ships[0], 0.0f);
  EXPECT_FLOAT_EQ(fleet->AsNavalUnit()->ships[1], 1.0f);
}

TEST_F(UnitSaveTest, UnitUnderDevelopmentStaysOffTheMapAndFinishesOnTime) {
  WriteFile("d.kvg",
            "header = { } country = { tag = MEN landunit = { id = { type = 4712 id = 4 } "
            "location = 5 date = { year = 1250 month = march day = 3 } development = yes "
            "spear = 10 } } ");
  ASSERT_TRUE(Load("d.kvg").ok);
  CCountry* country = GetCountry(3);
  ASSERT_NE(country, nullptr);
  EXPECT_EQ(country->units.Count(), 0);
  // The unit is held in the training list, apart from the units on the map, and province 5 stays
  // empty although the file names it.
  ASSERT_EQ(country->unitsInTraining.Count(), 1);
  EXPECT_FALSE(GetProvince(5)->HasUnits());
  std::vector<CKVEvent*> finish = Queued(_CKVEVT_UNIT_FINISH_);
  ASSERT_EQ(finish.size(), 1u);
  // The event is addressed by id, so the unit must have received its saved id before the event is
  // queued.
  EXPECT_EQ(finish[0]->GetReceiver(), CObjectId(kIdKindFirstSeries, 4));
  // Months count from 0 here, so march is 2, while the day is taken as written.
  EXPECT_EQ(finish[0]->GetDate(), CDate(3, 2, 1250));
  ASSERT_EQ(SaveGameToFile("d2.kvg"), 0);
  EXPECT_NE(ReadFile("d2.kvg").find("development  = yes"), std::string::npos);
}

TEST_F(UnitSaveTest, UnitErrorsSkipTheUnit) {
  // Each unit has one fault: an unknown field, a province off the map, an army at sea, a fleet on
  // land, or a path leading off the map. In the last row the fault lies in the army aboard, and
  // the fleet around it is skipped as well.
  struct Case {
    const char* unit;
    const char* report;
  } cases[] = {
      {"landunit = { location = 5 colour = 3 spear = 4 }", "landunit : Unexpected field"},
      {"landunit = { location = 500 spear = 4 }", "Illegal unit location"},
      {"landunit = { location = 120 development = yes spear = 4 }", "Illegal unit location"},
      {"navalunit = { location = 5 development = yes korr = 4 }", "Illegal unit location"},
      {"navalunit = { location = 5 movement = { 6 9000 } }", "Illegal unit movement"},
      {"navalunit = { location = 5 landunit = { location = 0 bad = 1 } }",
       "landunit : Unexpected field"},
  };
  for (const Case& c : cases) {
    // Empties the reports of the case before, so the text found below belongs to this one.
    testing_support::ClearBoxes();
    // A field and a second country follow the faulty unit, to show where reading picks up again.
    WriteFile("e.kvg", std::string("header = { } country = { tag = MEN ") + c.unit +
                           " treasury = 9 } country = { tag = ATT treasury = 4 } ");
    LoadResult result = Load("e.kvg");
    // The load reports failure although it went on to the end of the file.
    EXPECT_FALSE(result.ok) << c.unit;
    EXPECT_TRUE(testing_support::AnyBoxContains(c.report)) << c.unit;
    ASSERT_NE(GetCountry(3), nullptr);
    EXPECT_EQ(GetCountry(3)->units.Count(), 0) << c.unit;
    ASSERT_NE(GetCountry(12), nullptr) << "reading goes on after the country";
    EXPECT_FLOAT_EQ(GetCountry(12)->treasury, 4.0f);
  }
}

TEST_F(UnitSaveTest, GeneratedScenarioRoundTrips) {
  const std::filesystem::path source = gameFolder_ / "scenarios" / "nykoping.kvg";
  // The scenario is generated apart from the tests, so its absence skips this test instead of
  // failing it.
  if (!std::filesystem::exists(source)) GTEST_SKIP() << "no generated scenario";
  std::filesystem::create_directories("scenarios");
  std::filesystem::copy_file(source, "scenarios/nykoping.kvg");
  LoadResult result = Load("scenarios\\nykoping.kvg");
  EXPECT_TRUE(result.ok) << (testing_support::Boxes().empty() ? ""
                                                              : testing_support::Boxes()[0].text);
  // The first save is the yardstick, not the scenario itself, whose layout may differ from what
  // the writer produces. Two saves with a load between them must agree.
  ASSERT_EQ(SaveGameToFile("first.kvg"), 0);
  const std::string first = ReadFile("first.kvg");
  ASSERT_TRUE(Load("first.kvg").ok);
  // Overwrites the same file, which is possible because its former text is already held in first.
  ASSERT_EQ(SaveGameToFile("first.kvg"), 0);
  EXPECT_TRUE(ReadFile("first.kvg") == first);
}

}  // namespace
