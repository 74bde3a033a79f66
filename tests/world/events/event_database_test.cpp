// The scripted-event database: reading db\event.txt and the name lists, scheduling the
// dated events, the random table and chain, and starting an event for its country.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/scheduler.h"
#include "platform/random.h"
#include "tests/world/event_test_support.h"
#include "world/country/country_hooks.h"

namespace {

using event_test::EventWorldTest;

// Tests load event text into the fixture's database, then either read the scheduler's queue or
// start an event and look at the treasury. Starts() turns the queued messages into values that
// compare with ==, and RandomEvents() writes as many random events as a test needs.
class EventDatabaseTest : public EventWorldTest {
 protected:
  // Compared field by field through the defaulted ==, so a whole vector of starts can be checked
  // in one EXPECT_EQ. A vector compares in order, so the caller must sort first when more than one
  // start is expected.
  struct Pending {
    int event;
    int country;
    CDate date;
    bool operator==(const Pending&) const = default;
  };
  // The starts waiting in the scheduler, in no particular order.
  static std::vector<Pending> Starts() {
    std::vector<Pending> starts;
    for (CKVEvent* event : Queued(_CKVEVT_EXECUTE_EVENT_)) {
      // Each start must be addressed to the game listener with its send flag off. These are EXPECT
      // checks because the ASSERT macros return without a value and cannot be used in a function
      // that returns a vector.
      EXPECT_EQ(event->GetReceiver(), g_GameListenerId);
      EXPECT_FALSE(event->SendFlag());
      starts.push_back({ReadField(*event, CKVEvent_EXECUTE_EVENT::kEvent).number,
                        ReadField(*event, CKVEvent_EXECUTE_EVENT::kCountry).number,
                        event->GetDate()});
    }
    return starts;
  }
  // Ids run from first to first + count - 1: RandomEvents(101, 3) gives 101, 102 and 103. The
  // single command is worth 1 silver, so an applied event shows as exactly +1 in the treasury.
  static std::string RandomEvents(int first, int count) {
    std::string text;
    for (int id = first; id < first + count; ++id) {
      text += "event = { id = " + std::to_string(id) +
              " random = yes action_a = { command = { type = silver value = 1 } } }\n";
    }
    return text;
  }
};

TEST_F(EventDatabaseTest, GeneratedEventFileLoadsWithoutReportAndUsesEveryCommand) {
  namespace fs = std::filesystem;
  const fs::path source = gameFolder_ / "db" / "event.txt";
  if (!fs::exists(source)) GTEST_SKIP() << "no generated data at " << gameFolder_;
  fs::create_directories("db");
  // copy_file throws when the target exists, so the test relies on a working folder that has no
  // db/event.txt yet.
  fs::copy_file(source, "db/event.txt");
  for (const char* names : {"db/svenskar.csv", "db/danskar.csv", "db/norskar.csv"}) {
    fs::copy_file(gameFolder_ / names, names);
  }
  database_->LoadNames();
  database_->LoadEvents();
  // The streamed text is evaluated only when the check fails, so Boxes()[0] is not touched while
  // the list is empty.
  EXPECT_TRUE(testing_support::Boxes().empty()) << testing_support::Boxes()[0].text;
  std::set<int> types;
  int randoms = 0;
  for (const CGameEvent* event : database_->Events()) {
    randoms += event->random ? 1 : 0;
    for (int action = 0; action < kEventActionCount; ++action) {
      for (const CEventCommand* command : event->Action(action)) types.insert(command->type);
    }
  }
  EXPECT_GT(database_->Events().Count(), 20);
  // The random table stops at kRandomTableSize entries, so this equality also requires that the
  // generated file has no more random events than that.
  EXPECT_EQ(database_->RandomCount(), randoms);
  // The set holds each type once, however many events use it. Its size reaches the type count only
  // when the file's actions between them use that many different types.
  EXPECT_EQ(types.size(), static_cast<std::size_t>(kEventCommandTypeCount));
  EXPECT_GT(database_->NameCount(1), 0u);
  EXPECT_GT(database_->NameCount(2), 0u);
  EXPECT_GT(database_->NameCount(3), 0u);
}

TEST_F(EventDatabaseTest, ReadingErrorsAreReportedOnceAndKeepWhatWasRead) {
  struct Case {
    const char* text;
    const char* report;
    int events;  // kept in the database
  };
  // The first case keeps one event because event 3 stands after the bad key. The others keep two:
  // the rejected event 1 and the event 3 that follows it.
  const Case cases[] = {
      // A top-level key other than event ends the loading.
      {"event = { id = 1 }\nprovince = { id = 2 }\nevent = { id = 3 }\n",
       "unknown data defined in event database", 1},
      // A rejected event is kept with what it had read; the loading goes on after it.
      {"event = { id = 1 colour = { 1 2 } style = 4 }\nevent = { id = 3 }\n",
       "unknown lhs in game-event", 2},
      {"event = { id = 1 action_a = { order = { type = silver } } }\nevent = { id = 3 }\n",
       "unknown lhs in command", 2},
      {"event = { id = 1 action_b = { command = { type = silver amount = 4 } } }\n"
       "event = { id = 3 }\n",
       "unknown lhs in command", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Each case needs an empty database, or the counts would add up over the cases. The global
    // pointer has to be moved along with database_, since the old object is gone.
    delete database_;
    database_ = new CEventDatabase(CEventDatabase::EmptyTag{});
    g_Globals.eventDatabase = database_;
    testing_support::ClearBoxes();
    Load(c.text);
    // ASSERT, because the lines below index the first box.
    ASSERT_EQ(testing_support::Boxes().size(), 1u);
    EXPECT_NE(testing_support::Boxes()[0].text.find(c.report), std::string::npos)
        << testing_support::Boxes()[0].text;
    EXPECT_NE(testing_support::Boxes()[0].text.find("Line = "), std::string::npos);
    EXPECT_EQ(database_->Events().Count(), c.events);
    EXPECT_NE(Event(1), nullptr);
  }
  // The rejected event kept its id; nothing after the bad key was read into it.
  EXPECT_EQ(Event(1)->Action(1).Count(), 1);
}

TEST_F(EventDatabaseTest, DatedEventsAreScheduledForTheirCountryOrEveryMajorCountry) {
  // Months count from 0, so 4 is May, and the June of the file is 5 in the expected dates.
  clock_.SetDate(CDate(10, 4, 1310));
  a_->major = true;
  CCountry* minor = Make(3);
  CCountry* major = Make(4);
  major->major = true;
  minor->major = false;
  Load(
      "event = { id = 1 date = { year = 1310 month = may day = 10 } }\n"  // today
      "event = { id = 2 date = { year = 1310 month = may day = 9 } }\n"   // yesterday
      "event = { id = 3 country = HAA date = { year = 1310 month = may day = 11 } }\n"
      "event = { id = 4 date = { year = 1312 month = june day = 1 } }\n"
      "event = { id = 5 random = yes date = { year = 1312 month = june day = 1 } }\n"
      "event = { id = 6 action_a = { command = { type = silver value = 5 } } }\n");
  EXPECT_TRUE(testing_support::Boxes().empty());
  // Dates are read as day 0..29: "day = 11" is the day after "day = 10".
  const CDate tomorrow(11, 4, 1310);
  const CDate later(1, 5, 1312);
  std::vector<Pending> starts = Starts();
  // The queue gives no order, so the starts are sorted by event, then country. The key works while
  // country numbers stay below 100: here it gives 302, 401 and 404.
  std::sort(starts.begin(), starts.end(), [](const Pending& x, const Pending& y) {
    return x.event * 100 + x.country < y.event * 100 + y.country;
  });
  // Events 1 and 2 are missing because a date of today or earlier is not scheduled. Event 4 names
  // no country and goes to the major ones, 1 and 4, but not to the minor 3. Event 5 has a date but
  // is random, so it lands in the random table instead, and event 6 has neither.
  const std::vector<Pending> expected = {
      {3, GetCountryIdByTag("HAA"), tomorrow}, {4, 1, later}, {4, 4, later}};
  EXPECT_EQ(starts, expected);
  EXPECT_EQ(database_->RandomCount(), 1);
  EXPECT_EQ(database_->RandomEntry(0), CObjectId(kIdKindScriptedEvent, 5));
}

TEST_F(EventDatabaseTest, DatedEventForThePlayerFiresOnItsDayAndAppliesTheFirstAction) {
  clock_.SetDate(CDate(10, 4, 1310));
  Load(
      "event = { id = 7 country = BIR date = { year = 1310 month = may day = 11 }\n"
      "  action_a = { command = { type = silver value = 25 } }\n"
      "  action_b = { command = { type = silver value = -99 } } }\n");
  // The treasury checks use a_, so the tag in the event text must stand for country 1.
  ASSERT_EQ(GetCountryIdByTag("BIR"), 1);
  const float before = a_->treasury;
  // A dispatch on the day before must leave the start waiting.
  g_Scheduler.DispatchDue();
  EXPECT_FLOAT_EQ(a_->treasury, before);
  clock_.SetDate(CDate(11, 4, 1310));
  g_Scheduler.DispatchDue();
  // Exactly +25 shows that action_a ran once and that action_b, worth -99, did not run.
  EXPECT_FLOAT_EQ(a_->treasury, before + 25.0f);
  EXPECT_EQ(Event(7)->GetCountryId(), 1);
  EXPECT_TRUE(Event(7)->shown);
  EXPECT_TRUE(Queued(_CKVEVT_EXECUTE_EVENT_).empty());
}

TEST_F(EventDatabaseTest, RandomChainSchedulesOneEventAheadAndGoesOnForComputerPlayers) {
  clock_.SetDate(CDate(0, 0, 1300));
  Load(RandomEvents(101, 3));
  // A fixed seed makes the 200 draws repeatable, which the exact checks of the smallest and
  // largest offset need.
  platform::GameSrand(11);
  std::set<int> offsets;
  for (int i = 0; i < 200; ++i) {
    // Without the clear, starts from earlier rounds would pile up and the count of one would fail.
    g_Scheduler.Clear();
    database_->ScheduleRandomEvent(2);
    const std::vector<Pending> starts = Starts();
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_GE(starts[0].event, 101);
    EXPECT_LE(starts[0].event, 103);
    EXPECT_EQ(starts[0].country, 2);
    const int offset = starts[0].date.DayCount() - CDate(0, 0, 1300).DayCount();
    EXPECT_EQ(offset % 5, 0);
    offsets.insert(offset);
  }
  // The set is ordered, so its ends are the smallest and largest delay. In steps of 5 days from 50
  // to 295 there are 50 possible delays, the last being 50 + 49 * 5.
  EXPECT_EQ(*offsets.begin(), 50);
  EXPECT_EQ(*offsets.rbegin(), 295);

  // A computer player's random event shows nothing and changes nothing, and the next one
  // is scheduled.
  g_Scheduler.Clear();
  g_ControlTypes[2] = kControlComputer;
  const float treasury = b_->treasury;
  Start(102, 2);
  EXPECT_FLOAT_EQ(b_->treasury, treasury);
  EXPECT_FALSE(Event(102)->shown);
  ASSERT_EQ(Starts().size(), 1u);
  EXPECT_EQ(Starts()[0].country, 2);

  // The local player's is applied, and the chain goes on too.
  g_Scheduler.Clear();
  const float own = a_->treasury;
  Start(103, 1);
  EXPECT_FLOAT_EQ(a_->treasury, own + 1.0f);
  ASSERT_EQ(Starts().size(), 1u);
  EXPECT_EQ(Starts()[0].country, 1);
}

TEST_F(EventDatabaseTest, OnlyTheFirst256RandomEventsCanBeDrawn) {
  Load(RandomEvents(1000, 300));
  EXPECT_EQ(database_->Events().Count(), 300);
  // All 300 events are kept in the list, but the table takes just ids 1000 to 1255. Entry 255 is
  // therefore 1255, entry 256 is null, and ids 1256 to 1299 can never be drawn.
  EXPECT_EQ(database_->RandomCount(), CEventDatabase::kRandomTableSize);
  EXPECT_EQ(database_->RandomEntry(255).number, 1255);
  EXPECT_TRUE(database_->RandomEntry(256).IsNull());
  for (int i = 0; i < 500; ++i) database_->ScheduleRandomEvent(1);
  for (const Pending& start : Starts()) EXPECT_LT(start.event, 1256);
}

TEST_F(EventDatabaseTest, NamesAreGivenOutOnceFromTheCountrysList) {
  // The last line has no line feed and is not read.
  WriteFile("db/svenskar.csv", "Knut\nMagnus\nBengt\nTorkel");
  WriteFile("db/danskar.csv", "Erik\n");
  WriteFile("db/norskar.csv", "Haakon\nOlav\n");
  database_->LoadNames();
  EXPECT_TRUE(testing_support::Boxes().empty());
  std::set<std::string> swedish;
  // Names come out in random order, so they are collected in a set. Three different names from
  // three calls show that a name leaves the list when given, and the next call finds it empty.
  for (int i = 0; i < 3; ++i) swedish.insert(database_->GetRandomName(1));
  EXPECT_EQ(swedish, (std::set<std::string>{"Knut", "Magnus", "Bengt"}));
  EXPECT_EQ(database_->GetRandomName(1), "");
  EXPECT_EQ(database_->GetRandomName(40), "");
  // Denmark and Scania share the Danish list; Norway has its own.
  EXPECT_EQ(database_->GetRandomName(6), "Erik");
  EXPECT_EQ(database_->GetRandomName(3), "");
  std::set<std::string> norwegian = {database_->GetRandomName(2), database_->GetRandomName(2)};
  EXPECT_EQ(norwegian, (std::set<std::string>{"Haakon", "Olav"}));
}

TEST_F(EventDatabaseTest, MissingFilesAreReportedAndLeaveTheDatabaseEmpty) {
  database_->LoadNames();
  database_->LoadEvents();
  // One report for each of the three name lists and one for the event file.
  EXPECT_EQ(testing_support::Boxes().size(), 4u);
  EXPECT_EQ(database_->Events().Count(), 0);
  EXPECT_EQ(database_->GetRandomName(1), "");
  // With an empty random table there is nothing to draw, and no start may be queued.
  database_->ScheduleRandomEvent(1);
  EXPECT_TRUE(Starts().empty());
}

TEST_F(EventDatabaseTest, StartsThatNameNoEventOrCountryOrOtherReceiversDoNothing) {
  Load("event = { id = 8 action_a = { command = { type = silver value = 5 } } }\n");
  const float treasury = a_->treasury;
  Start(9, 1);   // no such event
  Start(8, 30);  // no such country
  // Addressed elsewhere, or of another type: not a start.
  auto* elsewhere = Request(_CKVEVT_EXECUTE_EVENT_, g_TimerDateReceiverId, 8, 1, 0);
  // ExecuteEvent is called directly, past the scheduler, so the test still owns the request and
  // deletes it.
  EXPECT_EQ(database_->ExecuteEvent(elsewhere), 0);
  delete elsewhere;
  auto* other = Request(_CKVEVT_SET_EVENTSELECTION_, g_GameListenerId, 8, 1, 0);
  EXPECT_EQ(database_->ExecuteEvent(other), 0);
  delete other;
  EXPECT_FLOAT_EQ(a_->treasury, treasury);
  // The same event with a valid country pays its 5 silver, which proves that the earlier starts
  // failed on their addressing and not on the event itself.
  Start(8, 1);
  EXPECT_FLOAT_EQ(a_->treasury, treasury + 5.0f);
}

}  // namespace
