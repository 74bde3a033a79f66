// Saved games and scenario files: the writer's bytes, save-load-save round trips, the
// readers' rules and damaged files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/data_node.h"
#include "core/event.h"
#include "core/event_payloads.h"
#include "core/event_types.h"
#include "core/scheduler.h"
#include "core/file.h"
#include "core/keywords.h"
#include "core/object_id.h"
#include "core/parse_context.h"
#include "platform/paths.h"
#include "tests/support/read_file.h"
#include "tests/world/country_test_support.h"
#include "world/session/block_reading.h"
#include "world/country/country.h"
#include "world/country/ledger.h"
#include "world/session/object_id_list.h"
#include "world/map/province.h"
#include "world/country/relations.h"
#include "world/session/save_game.h"
#include "world/session/save_services.h"
#include "world/session/scenario_info.h"
#include "world/units/construction.h"

namespace {

using country_test::Items;

// Builds a world by hand, saves it, and reads files back into an emptied one. The globaldata block
// is reduced to a name that is written and then skipped, so these tests depend on the save code
// and not on the Globals class.
class SaveGameTest : public country_test::CountryWorldTest {
 protected:
  void SetUp() override {
    CountryWorldTest::SetUp();
    RegisterKeywords();
    RegisterCountryTags();
    ResetSaveServices();
    previousReaders_ = GetTopLevelReaders();
    TopLevelReaders readers;
    // Passes over the block, and turns a failure to find its end into -1, so a file cut inside
    // globaldata is still refused.
    readers.globaldata = [](CParseContext& context) { return SkipBlock(context) == 0 ? 0 : -1; };
    SetTopLevelReaders(readers);
    // Comes after the table is set, because setting it replaces all entries, those of the save
    // readers included.
    RegisterSaveGameReaders();
    SaveServices().writeGlobals = [] {
      auto* block = new CBlockNode();
      block->Add(new CPairNode(kKeywordName, new CStringNode("Test")));
      return static_cast<CDataNode*>(block);
    };
    ReplaceScenarioInfo();
    // Starts the id numbering from nothing, so the ids written to a header do not depend on
    // earlier tests.
    InitObjectIndexes(g_NullId);
    g_VictoryCondition = 0;
  }
  void TearDown() override {
    FreeScenarioInfo();
    ResetSaveServices();
    SetTopLevelReaders(previousReaders_);
    FreeObjectIndexes();
    CountryWorldTest::TearDown();
  }

  // Every country and province goes, as before a new game is read.
  void ClearWorld() {
    // The list is deleted and the table that finds countries by id is emptied as a separate step.
    // Without it a lookup could still give a deleted country.
    delete g_CountryList;
    g_CountryList = new COwningList;
    ClearCountryTable();
    DestroyProvinceRecords();
    CreateProvinceRecords();
    ReplaceScenarioInfo();
  }

  // A small world: two countries with provinces, relations, ledger and dates, and a header
  // with two nations.
  void BuildWorld() {
    ScenarioInfo& header = *g_ScenarioInfo;
    header.startyear = 1250;
    header.endyear = 1300;
    // Deliberately not in rising order: the round trip must give {12, 3} back, which a reader that
    // sorts by id would not.
    for (int id : {12, 3}) {
      auto* nation = new CSelectableNation();
      nation->SetId(CObjectId(kIdKindCountry, id));
      nation->desc = "desc " + std::to_string(id);
      nation->picture = "pic.bmp";
      nation->countrydifficulty = id;
      header.nations[id] = nation;
      header.nationOrder.push_back(id);
    }
    CCountry* a = Make(3);
    CCountry* b = Make(12);
    a->major = true;
    b->major = true;  // a selectable nation reads back as major
    // The two scores differ on purpose. The file holds them under the same key, the first setting
    // both and the second only the announced one, so equal values would hide a mistake in that
    // rule.
    a->vp = 12.5f;
    a->announcedVp = 10.0f;
    a->treasury = 250.25f;
    a->income = 14.0f;
    a->grain = 77;
    a->estates.SetNoble(3.5f);
    a->relations->Get(12)->SetValue(-50.0f);
    a->relations->Get(12)->war = true;
    a->ledger->incomeTotal[0] = 30.0f;
    a->basevp.values[2] = 4.0f;
    a->lastpeace = CDate(3, 4, 1251);
    a->lastWarDate = CDate(5, 6, 1252);
    a->diplomaticdates[12] = CDate(7, 8, 1253);
    a->wardates[12] = CDate(9, 10, 1254);
    Own(a, 5);
    Own(a, 7);
    Own(b, 20);
    CProvince* five = GetProvince(5);
    five->winter = true;
    five->SetBuildingLevel(kBuildingChurch, 2);
    five->SetBuildingLevel(kBuildingHarbour, 1);
    five->grainBase = 4;
    five->tradeBase = 3;
    five->taxBase = 6;
  }

  // The answer is that of the writer: 0 for a written file, -2 when it could not be put in place.
  int Save(const std::string& path = "test.kvg") { return SaveGameToFile(Windows(path)); }
  // Takes its own copy of the path and changes it to the backslashes that game paths use.
  static std::string Windows(std::string path) {
    for (char& c : path)
      if (c == '/') c = '\\';
    return path;
  }
  // The world is emptied first, so what a test finds afterwards can only have come from the file.
  LoadResult Load(const std::string& path) {
    ClearWorld();
    return ReadGameFile(Windows(path));
  }

  static int BoxCount() { return static_cast<int>(testing_support::Boxes().size()); }
  static bool BoxSays(const std::string& text) { return testing_support::AnyBoxContains(text); }

  TopLevelReaders previousReaders_;
};

// Where two texts first differ, with a little of each, for failure messages.
std::string FirstDifference(const std::string& a, const std::string& b) {
  // Runs to the first unequal character or to the end of the shorter text, so a text that is the
  // beginning of the other differs at its own length. The output starts up to 40 characters
  // earlier: a difference at 100 shows both texts from 60 on, one at 10 shows them from the start.
  std::size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  if (at == a.size() && at == b.size()) return "equal";
  const std::size_t from = at > 40 ? at - 40 : 0;
  return "at " + std::to_string(at) + ": [" + a.substr(from, 100) + "] vs [" + b.substr(from, 100) +
         "]";
}

// Each argument is evaluated once and copied, so passing a call that reads a file is fine. The
// message shows only the place of the difference, where a plain comparison would print two whole
// saves.
#define EXPECT_SAME_TEXT(a, b)                                          \
  do {                                                                  \
    const std::string first_ = (a), second_ = (b);                      \
    EXPECT_TRUE(first_ == second_) << FirstDifference(first_, second_); \
  } while (0)

// Built from a path fixed when the tests are compiled, so it does not depend on the current
// folder.
std::string GoldenPath() {
  return (std::filesystem::path(VREK_WORLD_TEST_DATA) / "small_save.kvg").string();
}

std::string ReadAbsolute(const std::string& path) {
  return testing_support::ReadWholeFile(path);
}

// Pins the format itself: spacing, order of keys and number style. The round trip below would not
// notice a change made to the writer and the reader alike.
TEST_F(SaveGameTest, SmallWorldSavesToTheGoldenBytes) {
  BuildWorld();
  ASSERT_EQ(Save(), 0);
  const std::string golden = ReadAbsolute(GoldenPath());
  // Stops with the path in the message when the expected file is missing or empty.
  ASSERT_FALSE(golden.empty()) << GoldenPath();
  EXPECT_SAME_TEXT(ReadFile("test.kvg"), golden);
  EXPECT_TRUE(TemporaryFiles().empty());
  EXPECT_EQ(g_ScenarioInfo->OptionFileName(), "test.kvg.cfg");
  EXPECT_EQ(BoxCount(), 0);
}

TEST_F(SaveGameTest, SaveLoadSaveGivesTheSameBytes) {
  BuildWorld();
  ASSERT_EQ(Save(), 0);
  const std::string first = ReadFile("test.kvg");
  LoadResult result = Load("test.kvg");
  EXPECT_TRUE(result.ok) << (BoxCount() ? testing_support::Boxes()[0].text : "");
  EXPECT_EQ(BoxCount(), 0);

  CCountry* a = GetCountry(3);
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->major);
  EXPECT_TRUE(GetCountry(12)->major);
  EXPECT_FLOAT_EQ(a->vp, 12.5f);
  EXPECT_FLOAT_EQ(a->announcedVp, 10.0f);
  EXPECT_EQ(a->grain, 77);
  EXPECT_EQ(Items(a->ownedprovinces), (std::vector<int>{5, 7}));
  EXPECT_EQ(GetProvince(20)->GetOwner(), GetCountry(12));
  EXPECT_EQ(GetProvince(5)->GetBuildingLevel(kBuildingChurch), 2);
  EXPECT_TRUE(GetProvince(5)->winter);
  EXPECT_EQ(a->diplomaticdates[12], CDate(7, 8, 1253));
  EXPECT_EQ(g_ScenarioInfo->nationOrder, (std::vector<int>{12, 3}));
  EXPECT_TRUE(g_ScenarioInfo->saved);

  // Saving the loaded world again shows that nothing the writer puts out is lost or altered by the
  // readers, including the fields not checked one by one above.
  ASSERT_EQ(Save(), 0);
  EXPECT_SAME_TEXT(ReadFile("test.kvg"), first);
}

TEST_F(SaveGameTest, MultiplayerSaveHasNoInterfaceAndGroupsReadBack) {
  BuildWorld();
  // A living object with id 9, so that this id can be resolved when the groups are read back.
  // Number 4000 has no object behind it.
  CIndexedObject unit(CObjectId(kIdKindFirstSeries, 9));
  // Static, so the hooks can use the groups without capturing them. They keep their contents
  // between runs for the same reason and are emptied first.
  static CObjectIdList groups[10];
  for (auto& group : groups) group.RemoveAll();
  groups[0].Append(CObjectId(kIdKindFirstSeries, 9));
  groups[9].Append(CObjectId(kIdKindFirstSeries, 9));
  groups[9].Append(CObjectId(kIdKindFirstSeries, 4000));
  SaveServices().unitGroup = [](int index) { return &groups[index]; };
  static int zoom = 1;
  SaveServices().getZoomLevel = [] { return zoom; };
  SaveServices().setZoomLevel = [](int level) { zoom = level; };
  ASSERT_EQ(Save(), 0);
  const std::string text = ReadFile("test.kvg");
  // Group keys are numbered like the keys of a keyboard: index 9, the tenth group, is written as
  // group0. Saving does not check the ids, so 4000 is still written here and is dropped only on
  // loading.
  EXPECT_NE(text.find("group0  = { id  = { type = 4712 id = 9 } id  = { type = 4712 id = 4000 } }"),
            std::string::npos);
  for (auto& group : groups) group.RemoveAll();
  // Set to another value than the saved one, so the 1 found after loading must come from the file.
  zoom = 0;
  ASSERT_TRUE(Load("test.kvg").ok);
  EXPECT_EQ(zoom, 1);
  EXPECT_EQ(groups[0].Count(), 1);
  EXPECT_EQ(groups[9].Count(), 1) << "an id without an object is dropped";

  // In a multiplayer save the interface block is left out, so loading finds no zoom level and
  // never calls the hook: the 0 set below stays.
  SaveServices().isMultiplayer = [] { return true; };
  ASSERT_EQ(Save(), 0);
  EXPECT_EQ(ReadFile("test.kvg").find("interface"), std::string::npos);
  zoom = 0;
  ASSERT_TRUE(Load("test.kvg").ok);
  EXPECT_EQ(zoom, 0) << "the view stays where it was";
}

// Takes the place of the rename that ends a save. It touches no file and reports failure, which
// leaves the finished temporary for the writer to remove.
bool FailingRename(std::string_view, std::string_view) { return false; }

// A construction's expiry is the host's to send: one saved local only (as older saves kept
// it) is restored with the send flag, the other queued events as they were saved.
TEST_F(SaveGameTest, AQueuedExpiryIsRestoredToBeSent) {
  BuildWorld();
  g_Scheduler.Clear();
  // Both events are posted as local, thus without the send flag. After loading only the expiry may
  // have it.
  PostLocalEventAt(MakeExpireConstructionEvent(5, CObjectId(kIdKindFirstSeries, 40), 5),
                   CDate(0, 3, 1250));
  PostLocalEventAt(new CKVEventPlain(_CKVEVT_GAME_END_, g_SystemId), CDate(0, 0, 1300));
  ASSERT_EQ(Save(), 0);
  g_Scheduler.Clear();
  LoadResult result = Load("test.kvg");
  ASSERT_TRUE(result.ok) << (BoxCount() ? testing_support::Boxes()[0].text : "");
  // Loading a file does not fill the scheduler yet; the saved events are queued by this separate
  // call.
  RestoreSavedEventQueue();
  std::vector<std::pair<int, bool>> restored;
  for (const CKVEvent* event : g_Scheduler.DatedInHeapOrder()) {
    restored.emplace_back(event->GetType(), event->SendFlag());
  }
  // The heap keeps its events in an order of its own, so the pairs are sorted by type before they
  // are compared.
  std::sort(restored.begin(), restored.end());
  EXPECT_EQ(restored, (std::vector<std::pair<int, bool>>{{_CKVEVT_GAME_END_, false},
                                                           {_CKVEVT_EXPIRE_CONSTRUCTION_, true}}));
  g_Scheduler.Clear();
}

TEST_F(SaveGameTest, AFailedSaveLeavesTheOldFile) {
  WriteFile("old.kvg", "old bytes");
  // The fixed name of an older writer, blocked by a folder, and another writer's temporary:
  // neither is used, and neither is touched.
  std::filesystem::create_directories("old.kvg.tmp");
  // Asking for a name here and saving afterwards must give two different temporaries, even for the
  // same target file.
  const std::string other = platform::UniqueTemporaryName("old.kvg");
  WriteFile(other, "another writer");
  ASSERT_EQ(Save("old.kvg"), 0);
  EXPECT_NE(ReadFile("old.kvg").find("endofsave"), std::string::npos);
  EXPECT_EQ(ReadFile(other), "another writer");
  EXPECT_TRUE(std::filesystem::is_directory("old.kvg.tmp"));
  std::filesystem::remove(other);
  std::filesystem::remove("old.kvg.tmp");
  EXPECT_TRUE(TemporaryFiles().empty());
  // The rename fails: the old file stays, the temporary goes.
  WriteFile("old.kvg", "old bytes");
  // The function is global, so it is set back right after the one save it is meant for.
  SetReplaceRenameFunction(&FailingRename);
  EXPECT_EQ(Save("old.kvg"), -2);
  SetReplaceRenameFunction(nullptr);
  EXPECT_EQ(ReadFile("old.kvg"), "old bytes");
  EXPECT_TRUE(TemporaryFiles().empty());
  EXPECT_TRUE(BoxSays("Could not save the game"));
  // A folder that does not exist is not created: the save fails with the same answer as a failed
  // rename.
  EXPECT_EQ(Save("missing folder/x.kvg"), -2);
  EXPECT_FALSE(Exists("missing folder/x.kvg"));
}

// Header

TEST_F(SaveGameTest, HeaderDefaultsOptionFileAndNationOrder) {
  // The header leaves out most keys, so the checks below see the defaults. Naming a tutorial file
  // sets the option file name but does not make the game a tutorial. The nations keep the order of
  // the text, ATT (12) before MEN (3).
  WriteFile("h.kvg",
            "header = { startyear = 1250 endyear = 1300 tutorialfile = \"tut.cfg\" "
            "ATT = { desc = \"second\" countrymilitary = 4 } MEN = { desc = \"first\" } }");
  ASSERT_TRUE(Load("h.kvg").ok);
  const ScenarioInfo& header = *g_ScenarioInfo;
  EXPECT_EQ(header.gametype, -1);
  EXPECT_EQ(header.setFow, -1);
  EXPECT_EQ(header.setAiAggresive, -1);
  EXPECT_FALSE(header.saved);
  EXPECT_FALSE(header.IsTutorial());
  EXPECT_EQ(header.OptionFileName(), "tut.cfg");
  EXPECT_EQ(header.nationOrder, (std::vector<int>{12, 3}));
  EXPECT_EQ(header.Nation(12)->countrymilitary, 4);
  EXPECT_EQ(header.Nation(12)->Id(), CObjectId(kIdKindCountry, 12));
  EXPECT_EQ(header.Nation(3)->desc, "first");

  // Saved with only country 3 alive: nation 12 is left out; the game type is the game's.
  Make(3);
  g_VictoryCondition = 2;
  ASSERT_EQ(Save("auto.kvg"), 0);
  const std::string text = ReadFile("auto.kvg");
  EXPECT_NE(text.find("gametype  = 2"), std::string::npos);
  // The loaded name tut.cfg is replaced by one made from the new save's own name.
  EXPECT_NE(text.find("optionfile  = \"auto.kvg.cfg\""), std::string::npos);
  EXPECT_NE(text.find("MEN  = {"), std::string::npos);
  EXPECT_EQ(text.find("ATT  = {"), std::string::npos);
  EXPECT_EQ(OptionFileNameFor("scenarios\\save games\\autosave.kvg"),
            "scenarios\\save games\\autosave.kvg.cfg");
}

TEST_F(SaveGameTest, HeaderIdSeriesContinues) {
  {
    // Lives only until the file is written. The header must carry the last number used, because no
    // object with id 57 exists any more when the file is loaded.
    CIndexedObject object(CObjectId(kIdKindFirstSeries, 57));
    ASSERT_EQ(Save(), 0);
  }
  EXPECT_NE(ReadFile("test.kvg").find("id  = { type = 4712 id = 57 }"), std::string::npos);
  FreeObjectIndexes();
  InitObjectIndexes(g_NullId);
  ASSERT_TRUE(Load("test.kvg").ok);
  // The saved number was 57, so the next one is 58. Starting over could give a new object an id
  // that the saved game already used.
  EXPECT_EQ(NewObjectId(), CObjectId(kIdKindFirstSeries, 58));
}

// An unknown tag such as XYZ is treated like any other unknown key. The last case has a valid
// block but no header before it, and that alone refuses the file.
TEST_F(SaveGameTest, HeaderErrorsStopTheFile) {
  struct Case {
    const char* text;
    const char* report;
  } cases[] = {
      {"header = { bogus = 1 } ", "ScenarioInfo : Unexpected field"},
      {"header = { XYZ = { } } ", "ScenarioInfo : Unexpected field"},
      {"header = { MEN = { colour = 3 } } ", "Selectable Nation : Unexpected field"},
      {"header = { startyear = 1250 ", "Unexpected end of file"},
      {"province = { id = 1 } ", "No header in file"},
  };
  for (const Case& c : cases) {
    testing_support::ClearBoxes();
    WriteFile("bad.kvg", c.text);
    LoadResult result = Load("bad.kvg");
    EXPECT_FALSE(result.ok) << c.text;
    EXPECT_TRUE(BoxSays(c.report)) << c.text;
  }
}

// Country and province readers

TEST_F(SaveGameTest, CountryReaderRules) {
  // The second MEN block adds to the country the first one made and does not create another, which
  // is why the list ends with two countries.
  WriteFile("c.kvg",
            "header = { } "
            "country = { tag = MEN vp = 3.5 vp = 7 technology = { a = { b = 1 } } "
            "treasury = 40 lastpeace = { year = 1260 month = march day = 35 } major = maybe } "
            "country = { tag = ATT ownedprovinces = { 4 9 139 11 } treasury = 5 } "
            "country = { tag = QQQ treasury = 9 } "
            "country = { tag = MEN income = 3 } ");
  LoadResult result = Load("c.kvg");
  EXPECT_FALSE(result.ok);
  // The three are the value maybe for major, province 139 and the tag QQQ. Day 35 is not among
  // them: it is lowered to 29, the last day of a month, without a report.
  EXPECT_EQ(result.errors, 3) << "every report counts";
  CCountry* a = GetCountry(3);
  ASSERT_NE(a, nullptr);
  EXPECT_FLOAT_EQ(a->vp, 3.5f) << "the first vp sets both";
  EXPECT_FLOAT_EQ(a->announcedVp, 7.0f) << "the second only the announced";
  EXPECT_FLOAT_EQ(a->treasury, 40.0f) << "keys after the technology block are read";
  EXPECT_FLOAT_EQ(a->income, 3.0f) << "reading goes on after a bad block";
  EXPECT_EQ(a->lastpeace, CDate(29, 2, 1260));
  EXPECT_TRUE(BoxSays("Illegal Argument"));
  CCountry* b = GetCountry(12);
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(BoxSays("Illegal province ID  139"));
  // The provinces before the illegal id stay with the country. Province 11 comes after it and is
  // never reached.
  EXPECT_EQ(Items(b->ownedprovinces), (std::vector<int>{4, 9}));
  EXPECT_EQ(GetProvince(9)->GetOwner(), b);
  EXPECT_EQ(GetProvince(11)->GetOwner(), nullptr);
  EXPECT_FLOAT_EQ(b->treasury, 0.0f) << "the rest of that country block is passed over";
  EXPECT_TRUE(BoxSays("unknown tag"));
  EXPECT_EQ(GetCountry(0), nullptr);
  EXPECT_EQ(g_CountryList->Count(), 2);
}

TEST_F(SaveGameTest, ProvinceReaderRules) {
  WriteFile("p.kvg",
            "header = { } "
            "province = { id = 139 church = 3 } "
            "province = { id = 4 castle = 2 colour = { 1 2 } market = 5 } "
            "province = { market = 1 } "
            "province = { id = 6 storm = perhaps winter = yes farm = 3 } ");
  LoadResult result = Load("p.kvg");
  EXPECT_FALSE(result.ok);
  // One for each block: the id 139, the key colour, the missing id, and the value perhaps for
  // storm.
  EXPECT_EQ(result.errors, 4) << "every report counts";
  EXPECT_TRUE(BoxSays("illegal province id"));
  EXPECT_TRUE(BoxSays("Province : Unexpected field"));
  EXPECT_TRUE(BoxSays("id HAS to be first in province"));
  EXPECT_TRUE(BoxSays("Illegal Argument"));
  EXPECT_EQ(GetProvince(4)->GetBuildingLevel(kBuildingCastle), 2);
  // An unknown key ends its block, so the castle before it counts and the market after it does
  // not. A bad yes or no value is milder: in province 6 only storm is lost, and winter and farm
  // are still read.
  EXPECT_EQ(GetProvince(4)->GetBuildingLevel(kBuildingMarket), 0);
  EXPECT_TRUE(GetProvince(6)->winter);
  EXPECT_FALSE(GetProvince(6)->storm);
  EXPECT_EQ(GetProvince(6)->GetBuildingLevel(kBuildingFarm), 3);
}

// Damaged files

// The cut text ends between two top-level statements.
bool EndsAtTopLevel(const std::string& text) {
  // Braces must balance and the last visible character must close a block. For "a = { } b" the
  // depth is 0 but the text ends in b, so the answer is false; an empty or blank text also gives
  // false.
  int depth = 0;
  for (char c : text) {
    if (c == '{') ++depth;
    if (c == '}') --depth;
  }
  std::size_t last = text.find_last_not_of(" \n\r\t");
  return depth == 0 && last != std::string::npos && text[last] == '}';
}

TEST_F(SaveGameTest, CutFilesAreRefused) {
  BuildWorld();
  ASSERT_EQ(Save(), 0);
  const std::string whole = ReadFile("test.kvg");
  // Province 138 is the last one written, so a text cut before it lacks provinces even if the cut
  // falls neatly between two blocks.
  const std::size_t lastProvince = whole.find("id  = 138");
  ASSERT_NE(lastProvince, std::string::npos);
  // Steps of 61 characters try many places in the file without loading it once for each character.
  for (std::size_t cut = 0; cut < whole.size(); cut += 61) {
    const std::string part = whole.substr(0, cut);
    WriteFile("cut.kvg", part);
    LoadResult result = Load("cut.kvg");
    // Nothing is demanded of a cut between two statements after the last province, where the text
    // may still be a readable file.
    if (!EndsAtTopLevel(part) || cut < lastProvince) {
      EXPECT_FALSE(result.ok) << "cut at " << cut;
    }
  }
}

TEST_F(SaveGameTest, StrayBracesAndUnknownTagsAreRefused) {
  BuildWorld();
  ASSERT_EQ(Save(), 0);
  const std::string whole = ReadFile("test.kvg");
  // The first treasury key lies inside a country block, so the characters inserted there break the
  // nesting or the order of words in the middle of a block.
  const std::size_t country = whole.find("treasury");
  ASSERT_NE(country, std::string::npos);
  std::vector<std::string> damaged = {
      whole.substr(0, country) + "} " + whole.substr(country),
      whole.substr(0, country) + "{ " + whole.substr(country),
      whole.substr(0, country) + "= " + whole.substr(country),
      whole + " } ",
  };
  std::string unknown = whole;
  // The replaced text is exactly 15 characters long, line break and four spaces included, so only
  // the tag changes and the file is otherwise well formed.
  unknown.replace(unknown.find("\n    tag  = ATT"), 15, "\n    tag  = XYZ");
  damaged.push_back(unknown);
  for (std::size_t k = 0; k < damaged.size(); ++k) {
    WriteFile("bad.kvg", damaged[k]);
    testing_support::ClearBoxes();
    EXPECT_FALSE(Load("bad.kvg").ok) << "case " << k;
    // A refusal must also be reported, so that the player is told why the game does not load.
    EXPECT_GT(BoxCount(), 0) << "case " << k;
    EXPECT_EQ(GetCountry(0), nullptr);
  }
}

}  // namespace
