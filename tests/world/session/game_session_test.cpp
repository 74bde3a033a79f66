// The game session: preparing a world from a file, the reasons a preparation fails, the
// teardown, pending saves and loads; the globaldata block and the game listener.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/data_node.h"
#include "core/draw_list.h"
#include "core/error.h"
#include "core/event.h"
#include "core/event_payloads.h"
#include "core/event_types.h"
#include "core/keywords.h"
#include "core/parse_context.h"
#include "core/receivers.h"
#include "core/scheduler.h"
#include "platform/random.h"
#include "tests/world/country_test_support.h"
#include "world/country/country_services.h"
#include "world/session/game_listener.h"
#include "world/session/game_mode.h"
#include "world/session/game_session.h"
#include "world/session/globals.h"
#include "world/session/save_game.h"
#include "world/session/save_services.h"
#include "world/session/scenario_info.h"
#include "world/country/tags.h"
#include "world/units/unit.h"
#include "world/units/unit_io.h"
#include "world/units/unit_server.h"
#include "world/units/unit_services.h"
#include "world/units/unit_sprite.h"

namespace {

// A scenario of two countries (BIR id 1 is the player's), dated 1300 to 1310.
std::string SmallScenario(const std::string& extra = "") {
  // Months are written by name and stored counting from 0, so march reads back as CDate(4, 2,
  // 1300). The extra text goes after the last country block, so a case can append a damaged or
  // unclosed statement and leave the valid part before it as it was.
  return "header = { tutorial = no startyear = 1300 endyear = 1310 BIR = { desc = \"D\" } }\n"
         "globaldata = { name = \"Small\" startdate = { year = 1300 month = march day = 4 }\n"
         "  enddate = { year = 1310 month = december day = 29 } }\n"
         "province = { id = 1 church = 2 }\n"
         "country = { tag = BIR treasury = 100.000000 ownedprovinces = { 1 } }\n"
         "country = { tag = HAA treasury = 50.000000 }\n" +
         extra;
}

// Runs the session against the real readers and the unit save code. Both the session and the
// country list live in globals, so the fixture hands them over in a fixed order: the session
// builds the world, deletes it again, and the base class must find a list when its own teardown
// runs.
class GameSessionTest : public country_test::CountryWorldTest {
 protected:
  // The current folder is noted before the base set-up, because the data files are later copied
  // from it to the same relative paths in the folder that is current by then. The order of the
  // reader calls matters too: the old table is saved, then emptied, and only then filled by the
  // register functions, whose entries an emptying afterwards would throw away.
  void SetUp() override {
    gameFolder_ = std::filesystem::current_path();
    CountryWorldTest::SetUp();
    SetCountryServices({});
    RegisterUnitHooks();
    RegisterKeywords();
    RegisterCountryTags();
    ResetSaveServices();
    previousReaders_ = GetTopLevelReaders();
    SetTopLevelReaders({});
    RegisterSaveGameReaders();
    RegisterUnitSaveIO();
    RegisterGameSession();
    SetGameSessionHooks({});
    ClearControlTypes();
    // Marks country id 1 as played on this machine. Without a local player a preparation fails, as
    // the "no player country" case further down shows.
    g_ControlTypes[1] = kControlLocalPlayer;
    g_GameRunning = 0;
    // The session makes its own country list, so the one left by the base set-up is dropped first.
    delete g_CountryList;
    g_CountryList = nullptr;
    namespace fs = std::filesystem;
    // A file that is absent is skipped and does not fail the set-up.
    for (const char* file : {"db/province.txt", "map/adjacent.tbl", "db/revolt.txt"}) {
      if (fs::exists(gameFolder_ / file)) {
        fs::create_directories(fs::path(file).parent_path());
        fs::copy_file(gameFolder_ / file, file);
      }
    }
  }
  // The session goes first, while the hooks and the services it was prepared with are still in
  // place. Only then are the hooks cleared and the saved reader table put back.
  void TearDown() override {
    delete g_GameSession;
    g_GameSession = nullptr;
    SetGameSessionHooks({});
    FreeScenarioInfo();
    ResetSaveServices();
    SetTopLevelReaders(previousReaders_);
    g_GameRunning = 0;
    // Deleting a session leaves the list null, so an empty one is made before the base teardown.
    if (!g_CountryList) g_CountryList = new COwningList;
    CountryWorldTest::TearDown();
  }

  // The constructor does the whole preparation, so callers can ask Prepared() at once. The earlier
  // session is deleted before the next is built, since both would work on the same global world.
  // The global keeps ownership of the result: a test that deletes the session itself must also
  // null g_GameSession, or the next Start or TearDown would delete it a second time.
  CGameSession* Start(const std::string& path, int seed = 7) {
    delete g_GameSession;
    g_GameSession = new CGameSession(path, seed);
    return g_GameSession;
  }

  // How many queued events are of the type.
  static int Queued(int type, CDate* date = nullptr) {
    // The return inside the lambda only passes over one event; the walk goes on. With several
    // matches the date is that of the last one visited, so it is only meaningful when the count is
    // 1.
    int count = 0;
    g_Scheduler.ForEach([&](CKVEvent* event) {
      if (event->GetType() != type) return;
      ++count;
      if (date) *date = event->GetDate();
    });
    return count;
  }

  // The folder the test program was started in, where the game's data and scenarios are looked
  // for.
  std::filesystem::path gameFolder_;
  // The reader table found at set-up, put back at teardown so that other suites see it unchanged.
  TopLevelReaders previousReaders_;
};

TEST_F(GameSessionTest, PreparesWorldAndTearsItDown) {
  WriteFile("small.kvg", SmallScenario());
  platform::GameSrand(7);
  const int expected = platform::GameRand();
  platform::GameSrand(99);
  CGameSession* session = Start("small.kvg");
  ASSERT_TRUE(session->Prepared())
      << (testing_support::Boxes().empty() ? "" : testing_support::Boxes()[0].text);
  // Seeded first, before anything drew from the generator.
  platform::GameSrand(7);
  EXPECT_EQ(platform::GameRand(), expected);
  EXPECT_EQ(g_GameRunning, 1);
  EXPECT_TRUE(session->waitingForStart);
  EXPECT_TRUE(receivers::HoldFlag());
  ASSERT_NE(GetCountry(1), nullptr);
  EXPECT_EQ(g_PlayerCountry, GetCountry(1));
  EXPECT_NE(GetCountry(kCountrySlotCount - 1), nullptr);  // the rebels
  EXPECT_EQ(g_Globals.name, "Small");
  EXPECT_EQ(g_GameClock->GetDate(), CDate(4, 2, 1300));
  CDate end;
  // The end date of the file becomes an event in the queue: december is month 11, so it is due on
  // CDate(29, 11, 1310).
  EXPECT_EQ(Queued(_CKVEVT_GAME_END_, &end), 1);
  EXPECT_EQ(end, CDate(29, 11, 1310));
  EXPECT_EQ(Queued(_CKVEVT_GAME_STARTED_), 1);
  EXPECT_NE(g_GameListener, nullptr);
  EXPECT_EQ(receivers::GameListener(), g_GameListener);
  // Preparing only queues the start event. The started flags change when the scheduler delivers
  // it, which is why they are checked after this call.
  g_Scheduler.DispatchDue();
  EXPECT_TRUE(session->started);
  EXPECT_TRUE(receivers::GameStarted());

  delete session;
  g_GameSession = nullptr;
  EXPECT_EQ(g_GameRunning, 0);
  EXPECT_EQ(g_CountryList, nullptr);
  EXPECT_EQ(GetCountry(1), nullptr);
  EXPECT_EQ(g_GameListener, nullptr);
  EXPECT_EQ(g_ScenarioInfo, nullptr);
  // The end event was dated ten years ahead and would otherwise outlive its game, so the teardown
  // has to take it out of the queue.
  EXPECT_EQ(Queued(_CKVEVT_GAME_END_), 0);
}

// The pictures of units vanishing when the game goes are the game's: the teardown takes
// them out of the draw list and deletes them.
TEST_F(GameSessionTest, TheTeardownDeletesTheVanishingPicturesStillPlaying) {
  WriteFile("small.kvg", SmallScenario());
  ASSERT_TRUE(Start("small.kvg")->Prepared());
  CDrawList list;
  // The list is a local, so the global may point to it only inside this test. It has to stay in
  // place until the session is deleted, because the teardown looks for the pictures there, and the
  // previous list is put back before the local one goes out of scope.
  CDrawList* previous = std::exchange(g_DrawList, &list);
  CUnitSprite::ShowVanishing(CreateUnitSprite(), 401);
  CUnitSprite::ShowVanishing(CreateUnitSprite(), 401);
  ASSERT_EQ(list.Count(), 2);
  delete g_GameSession;
  g_GameSession = nullptr;
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_EQ(CUnitSprite::VanishingCount(), 0);
  g_DrawList = previous;
}

TEST_F(GameSessionTest, OnClientSchedulesNoGameEnd) {
  // The same scenario queues one end event on a host, as the first test shows. Only this hook
  // differs, so the zero comes from the role and not from the file.
  receivers::Registered().isServer = [] { return false; };
  WriteFile("small.kvg", SmallScenario());
  ASSERT_TRUE(Start("small.kvg")->Prepared());
  EXPECT_EQ(Queued(_CKVEVT_GAME_END_), 0);
}

// On a client the game file is the host's: what is wrong in it is logged and refuses the
// game, and no box opens on this machine. The player's own file shows the box.
TEST_F(GameSessionTest, TheHostsFileIsReadWithoutABox) {
  // Two separate faults are appended: a number beyond 32 bits and an include that cannot be
  // opened. Both have to show up in the log, so the first must not end the reading.
  WriteFile("hosts.kvg", SmallScenario("province = { id = 2 church = 99999999999 }\n"
                                       "include = \"..\\..\\etc\\hostname\"\n"));
  receivers::Registered().isServer = [] { return false; };
  testing::internal::CaptureStderr();
  EXPECT_FALSE(Start("hosts.kvg")->Prepared());
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(testing_support::AnyBoxContains("Number out of range"));
  EXPECT_FALSE(testing_support::AnyBoxContains("hostname"));
  EXPECT_NE(log.find("(Number out of range) 'church = 99999999999'"), std::string::npos) << log;
  EXPECT_NE(log.find("Couldn't open file:..\\..\\etc\\hostname"), std::string::npos) << log;
  EXPECT_NE(log.find("Game not started: Could not read hosts.kvg"), std::string::npos) << log;
  // The errors are sent to the log only while the host's file is read. Afterwards the sink is the
  // box again, or later errors on this machine would go unseen.
  EXPECT_EQ(CurrentErrorSink(), ErrorSink::kBox);

  // With no isServer hook the machine counts as the host, so the same file is now the player's own
  // and its errors open boxes.
  receivers::Registered().isServer = nullptr;
  EXPECT_FALSE(Start("hosts.kvg")->Prepared());
  EXPECT_TRUE(testing_support::AnyBoxContains("(Number out of range)"));
  EXPECT_TRUE(testing_support::AnyBoxContains("Couldn't open file:..\\..\\etc\\hostname"));
  testing_support::ClearBoxes();
}

TEST_F(GameSessionTest, FailedPreparationDoesNotRun) {
  struct Case {
    const char* name;
    std::string text;  // empty: no file
    bool playerCountry;
  };
  // The first four cases fail on the file, each at another stage: opening, the end of the text, a
  // top-level key, a key inside a known block. In the last the file is valid, and the failure
  // comes from no country being controlled by a local player.
  const Case cases[] = {
      {"missing file", "", true},
      {"cut inside a block", SmallScenario("country = { tag = NOR treasury = 5"), true},
      {"illegal top-level key", SmallScenario("weather = { rain = yes }\n"), true},
      {"error inside globaldata", SmallScenario("globaldata = { colour = 3 }\n"), true},
      {"no player country", SmallScenario(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The file of the case before is removed, so that an empty text really means a missing file.
    std::filesystem::remove("s.kvg");
    if (!c.text.empty()) WriteFile("s.kvg", c.text);
    ClearControlTypes();
    if (c.playerCountry) g_ControlTypes[1] = kControlLocalPlayer;
    std::string reported;
    int pendingCleared = 0;  // a network client ends its load hold there
    GameSessionHooks hooks;
    // The hooks write to locals of this loop pass. The session is therefore deleted before the
    // pass ends, and the next pass sets new hooks before it starts another session.
    hooks.preparationFailed = [&](const std::string& text) { reported = text; };
    hooks.clearStartPending = [&] { ++pendingCleared; };
    SetGameSessionHooks(hooks);
    CGameSession* session = Start("s.kvg");
    EXPECT_FALSE(session->Prepared());
    // Exactly once for a failure, whichever stage it came from.
    EXPECT_EQ(pendingCleared, 1);
    EXPECT_FALSE(reported.empty());
    EXPECT_EQ(reported, session->FailureReport());
    EXPECT_EQ(g_GameRunning, 0);
    EXPECT_EQ(Queued(_CKVEVT_GAME_STARTED_), 0);
    delete session;
    g_GameSession = nullptr;
    // A failed preparation may have built part of a world by then. The teardown must leave the
    // list null in that case as well.
    EXPECT_EQ(g_CountryList, nullptr);
  }
}

// Both requests name a file that does not exist yet, so the load can only succeed if the save is
// carried out first. The date and the treasury are changed beforehand to values the scenario does
// not have (1302 against 1300, 321 against 100), which shows that the world was read from the
// save.
TEST_F(GameSessionTest, SaveThenLoadInOneFrameResumesAtSavedDay) {
  WriteFile("small.kvg", SmallScenario());
  CGameSession* session = Start("small.kvg");
  ASSERT_TRUE(session->Prepared());
  g_Scheduler.DispatchDue();
  g_GameClock->SetDate(CDate(12, 5, 1302));
  GetCountry(1)->treasury = 321.0f;
  session->SetFileName("saved.kvg");
  session->pendingSave = true;
  session->pendingLoad = true;
  session->ProcessPendingSaveLoad();
  EXPECT_FALSE(session->pendingSave);
  EXPECT_FALSE(session->pendingLoad);
  ASSERT_TRUE(Exists("saved.kvg"));
  ASSERT_TRUE(session->Prepared()) << session->FailureReport();
  EXPECT_EQ(g_GameClock->GetDate(), CDate(12, 5, 1302));
  // A save records the current day as its start date, so the loaded game begins where the old one
  // stopped. The end date is still that of the scenario.
  EXPECT_EQ(GetStartDate(), CDate(12, 5, 1302));
  EXPECT_EQ(GetEndDate(), CDate(29, 11, 1310));
  // Looked up again, since the load replaces the countries and a pointer taken earlier would
  // belong to the old world.
  ASSERT_NE(GetCountry(1), nullptr);
  EXPECT_FLOAT_EQ(GetCountry(1)->treasury, 321.0f);
  EXPECT_EQ(g_GameRunning, 1);
}

TEST_F(GameSessionTest, PendingLoadOfBadFileKeepsGameRunning) {
  WriteFile("small.kvg", SmallScenario());
  CGameSession* session = Start("small.kvg");
  ASSERT_TRUE(session->Prepared());
  // Kept for its address: the same pointer after a failed load means that the running world was
  // neither torn down nor rebuilt from the file.
  CCountry* before = GetCountry(1);
  // In turn: no file at all, a block never closed, one closing brace too many, and a word where an
  // equals sign belongs. Each must be found before the running game is given up.
  for (const char* text : {"", "country = { tag = NOR", "a = { } }", "a b"}) {
    SCOPED_TRACE(text);
    std::filesystem::remove("bad.kvg");
    if (*text) WriteFile("bad.kvg", text);
    session->SetFileName("bad.kvg");
    session->pendingLoad = true;
    session->ProcessPendingSaveLoad();
    EXPECT_FALSE(session->pendingLoad);
    EXPECT_EQ(GetCountry(1), before);
    EXPECT_EQ(g_GameRunning, 1);
  }
}

TEST_F(GameSessionTest, GeneratedScenarioPrepares) {
  const std::filesystem::path source = gameFolder_ / "scenarios" / "nykoping.kvg";
  if (!std::filesystem::exists(source)) GTEST_SKIP() << "no generated scenario";
  std::filesystem::create_directories("scenarios");
  std::filesystem::copy_file(source, "scenarios/nykoping.kvg");
  // The file is read into a fresh scenario header, and the control slots are set again so that
  // country 1 has its player.
  ReplaceScenarioInfo();
  ClearControlTypes();
  g_ControlTypes[1] = kControlLocalPlayer;
  // Game paths use backslashes, while the copy above was made with a forward slash. Opening it
  // therefore relies on the path being translated.
  CGameSession* session = Start("scenarios\\nykoping.kvg");
  EXPECT_TRUE(session->Prepared()) << session->FailureReport();
  std::string reason;
  EXPECT_TRUE(CheckGameFileSyntax("scenarios\\nykoping.kvg", &reason)) << reason;
}

// Adds a march to a unit in the scenario text, lets the game load it and compares the days of
// arrival with the dates worked out from the saved move time and the step costs.
TEST_F(GameSessionTest, LoadedMovementArrivesOnStepCostDates) {
  const std::filesystem::path source = gameFolder_ / "scenarios" / "nykoping.kvg";
  if (!std::filesystem::exists(source)) GTEST_SKIP() << "no generated scenario";
  std::string text = ReadFile(source.string());
  // Must match the file's text exactly, line breaks and indentation included, because the new
  // lines are inserted right behind it, inside the unit's block.
  const std::string host = "name = \"The King's Host\"\n        location = 2\n";
  const std::size_t at = text.find(host);
  if (at == std::string::npos) GTEST_SKIP() << "the scenario has no King's Host in 2";
  WriteFile("plain.kvg", text);
  // The unchanged scenario is loaded first only to have the provinces in memory: the path is
  // chosen by asking them for their neighbours.
  ASSERT_TRUE(Start("plain.kvg")->Prepared());
  // Two steps through the country's own provinces.
  std::vector<int> path;
  for (int first : {1, 3}) {
    // Gives the other one of the pair: 3 when the first is 1, and 1 when it is 3. The second step
    // is left out when the two do not border each other, so the path has one or two provinces.
    const int second = 4 - first;
    if (!GetProvince(2)->IsNeighbour(first)) continue;
    path = {first};
    if (GetProvince(first)->IsNeighbour(second)) path.push_back(second);
    break;
  }
  if (path.empty()) GTEST_SKIP() << "province 2 borders neither 1 nor 3";
  std::string movement = "        movetime = 5\n        movement = {";
  for (int id : path) movement += " " + std::to_string(id);
  text.insert(at + host.size(), movement + " }\n");
  WriteFile("moving.kvg", text);
  CGameSession* session = Start("moving.kvg");
  ASSERT_TRUE(session->Prepared()) << session->FailureReport();
  session->waitingForStart = false;
  g_Scheduler.DispatchDue();
  CUnit* army = nullptr;
  for (CUnit* unit : GetCountry(1)->units) {
    if (std::string(unit->GetName()) == "The King's Host") army = unit;
  }
  ASSERT_NE(army, nullptr);
  const std::int64_t start = g_GameClock->GetDate().DayCount();
  // The saved movetime of 5 is what remains of the first step, so the first arrival is on day
  // start + 5. The second adds the cost of its own step: with a cost of 8 it would fall on start +
  // 13.
  std::vector<std::int64_t> expected{start + 5};
  if (path.size() == 2) {
    expected.push_back(expected[0] + StepCost(army, GetProvince(path[0]), GetProvince(path[1])));
  }
  std::vector<std::int64_t> arrivals;
  int location = army->location;
  // The limit of 120 days ends the loop when the army never arrives; the comparison after it then
  // fails on the missing dates.
  for (int day = 0; day < 120 && arrivals.size() < path.size(); ++day) {
    auto* date = new CKVEvent_AI_TICK(_CKVEVT_TIMER_DATE_, g_TimerDateReceiverId);
    date->Set(CKVEvent_AI_TICK::kValue, 1);
    PostEvent(date);
    g_Scheduler.DispatchDue();
    // An arrival is noticed by the change of location. The number of arrivals so far is the index
    // of the province that should have been reached now, so it is checked before the new date is
    // added.
    if (army->location != location) {
      location = army->location;
      EXPECT_EQ(location, path[arrivals.size()]);
      arrivals.push_back(g_GameClock->GetDate().DayCount());
    }
  }
  EXPECT_EQ(arrivals, expected);
}

// Adds nothing to the fixture; it only gives these tests a suite name of their own.
class GlobalsTest : public GameSessionTest {};

TEST_F(GlobalsTest, ReadsAndWritesGlobaldata) {
  Globals globals;
  // ReadStatement takes the key and the opening brace, and Read then goes on inside the block. All
  // calls fill the same object, so a field that a text leaves out or gets wrong keeps its earlier
  // value.
  auto read = [&](const std::string& text) {
    WriteFile("g.txt", "globaldata = {" + text);
    CParseContext context("g.txt", "r");
    EXPECT_EQ(context.ReadStatement(), 1);
    return globals.Read(context);
  };
  // The statement after the closing brace is not part of the block: Read has to stop at the brace
  // and answer 0.
  EXPECT_EQ(read(" name = \"Nord\" startdate = { year = 1400 month = may day = 3 }"
                 " enddate = { year = 1450 } } x = 1"),
            0);
  EXPECT_EQ(globals.name, "Nord");
  EXPECT_EQ(globals.startDate, CDate(3, 4, 1400));
  // Reading a start date also sets the game clock, not just the field.
  EXPECT_EQ(g_GameClock->GetDate(), CDate(3, 4, 1400));
  EXPECT_EQ(globals.endDate.year, 1450);
  // A name that is a number is ignored; a date without a block is reported, reading goes on.
  EXPECT_EQ(read(" name = 5 enddate = 7 }"), 0);
  EXPECT_EQ(globals.name, "Nord");
  EXPECT_TRUE(testing_support::AnyBoxContains("No Left Curly"));
  // The two failures have different answers: -2 for a key the block does not know, -1 when the
  // text ends before the closing brace.
  EXPECT_EQ(read(" colour = 3 }"), -2);
  EXPECT_TRUE(testing_support::AnyBoxContains("Globals : Unexpected field"));
  EXPECT_EQ(read(" name = \"Cut\""), -1);

  // Written with today as the start date.
  g_GameClock->SetDate(CDate(12, 1, 1410));
  // Set again because the cut text above had a name of its own.
  globals.name = "Nord";
  CBlockNode* block = globals.Write();
  WriteFile("out.txt", "");
  {
    auto* pair = new CPairNode(kKeywordGlobaldata, block);
    // The pair is counted by references: one is taken for the time of the writing and given back
    // after it, so nothing is deleted by hand.
    pair->AddRef();
    CParseContext writer("out.txt", "w");
    EXPECT_EQ(pair->Write(writer, 0), 0);
    // Closed before the file is opened again for reading, so that the whole text is on the disk by
    // then.
    EXPECT_EQ(writer.Close(), 0);
    pair->Release();
  }
  Globals back;
  CParseContext context("out.txt", "r");
  ASSERT_EQ(context.ReadStatement(), 1);
  EXPECT_EQ(back.Read(context), 0);
  EXPECT_EQ(back.startDate, CDate(12, 1, 1410));
  EXPECT_EQ(back.endDate, globals.endDate);
  EXPECT_EQ(back.name, "Nord");
}

TEST_F(GlobalsTest, ListenerAndModes) {
  CGameListener* listener = CreateGameListener();
  EXPECT_EQ(listener->Id(), g_TimerDateReceiverId);
  // A month has 30 days, counted from 0 to 29. Day 28 of month 0 plus 3 days is 31, which is day 1
  // of month 1.
  g_GameClock->SetDate(CDate(28, 0, 1300));
  CKVEvent_AI_TICK days(_CKVEVT_TIMER_DATE_, g_TimerDateReceiverId);
  days.Set(CKVEvent_AI_TICK::kValue, 3);
  EXPECT_EQ(listener->HandleEvent(&days), 0);
  EXPECT_EQ(g_GameClock->GetDate(), CDate(1, 1, 1300));
  // An advance outside 1..10 days is bounded; on the host one from another machine is dropped.
  struct Advance {
    int days;
    std::uint32_t player;  // the sending machine, 0 for this one
    int expected;          // days the date moves
  } advances[] = {{100000, 0, 10}, {-5, 0, 1}, {0, 0, 1}, {10, 0, 10}, {4, 9, 0}};
  // Each case starts from the date the one before left, so the difference in days is measured and
  // not a fixed date.
  for (const Advance& a : advances) {
    SCOPED_TRACE(a.days);
    const CDate before = g_GameClock->GetDate();
    CKVEvent_AI_TICK advance(_CKVEVT_TIMER_DATE_, g_TimerDateReceiverId);
    advance.Set(CKVEvent_AI_TICK::kValue, a.days);
    advance.SetOrigin({a.player, -1});
    listener->HandleEvent(&advance);
    EXPECT_EQ(g_GameClock->GetDate().DayCount() - before.DayCount(), a.expected);
  }
  // Starts at a value that is no player index, so a hook that was never called is noticed.
  int cleared = -1;
  GameListenerHooks hooks;
  hooks.clearPlayerReady = [&](int index) { cleared = index; };
  SetGameListenerHooks(hooks);
  CKVEvent_AI_TICK ready(kEventPlayerNotReady, g_TimerDateReceiverId);
  ready.Set(CKVEvent_AI_TICK::kValue, 2);
  EXPECT_EQ(listener->HandleEvent(&ready), 3);
  EXPECT_EQ(cleared, 2);
  // The hook refers to a local variable, so it is taken away before the test ends.
  SetGameListenerHooks({});
  DestroyGameListener();
  EXPECT_EQ(g_GameListener, nullptr);

  FormatVersionText();
  EXPECT_EQ(g_VersionRecord.text, "VrekOlme3 v1.0");
  EXPECT_EQ(g_VersionRecord.major, 101);
  // A facade without a networked session: still the host, not multiplayer.
  receivers::Registered().isServer = [] { return true; };
  EXPECT_TRUE(game::IsServer());
  EXPECT_FALSE(game::IsMultiplayer());
  // The running flag alone is not enough: with the flag still at 1, an active front end makes
  // IsGameRunning answer false.
  g_GameRunning = 1;
  EXPECT_TRUE(game::IsGameRunning());
  game::SetModeHooks({.isMultiplayer = {}, .frontEndActive = [] { return true; }});
  EXPECT_FALSE(game::IsGameRunning());
  EXPECT_TRUE(game::IsFrontEndActive());
  // The mode hooks and the flag are global, so both are put back for the tests that follow.
  game::SetModeHooks({});
  g_GameRunning = 0;
}

}  // namespace
