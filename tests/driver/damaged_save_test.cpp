// Damaged saved games through the game's own start path: the driver refuses them with a
// report (or runs the few that read as a whole game), and a running game given one as a
// pending load either goes on untouched or fails to the front end. The files stay as they
// were.
#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "core/scheduler.h"
#include "platform/paths.h"
#include "tests/driver/driver_scenario.h"
#include "tests/simulate/simulate.h"
#include "tests/support/read_file.h"
#include "tests/support/test_support.h"
#include "world/country/country.h"
#include "world/session/game_mode.h"
#include "world/session/game_session.h"
#include "world/units/unit.h"
#include "core/object_id.h"

namespace {

constexpr std::size_t kNone = std::string::npos;

std::string OnDisk(const std::string& name) { return platform::ResolveDataPath(name + ".kvg"); }

std::string ReadBytes(const std::string& name) {
  return testing_support::ReadWholeFile(OnDisk(name));
}

// Binary mode keeps the newlines as they are, which the later byte-for-byte comparisons rely on.
// The stream closes on return, so the file is complete before a game opens it.
void WriteBytes(const std::string& name, const std::string& bytes) {
  std::ofstream out(OnDisk(name), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Where the value of the first "key =" at or after from begins; kNone when there is none.
std::size_t ValueAt(const std::string& text, std::string_view key, std::size_t from) {
  // A hit counts only as a whole key: no word character before it, and nothing but spaces between
  // it and the equals sign. A longer word that merely contains the key is passed over and the
  // search goes on one character further.
  for (std::size_t at = text.find(key, from); at != kNone; at = text.find(key, at + 1)) {
    if (at > 0 && IsWordChar(text[at - 1])) continue;
    std::size_t p = at + key.size();
    while (p < text.size() && text[p] == ' ') ++p;
    if (p >= text.size() || text[p] != '=') continue;
    // For "tag  = MEN" the result is the index of the M. With nothing after the equals sign it is
    // the length of the text, not kNone.
    for (++p; p < text.size() && text[p] == ' ';) ++p;
    return p;
  }
  return kNone;
}

// The value token of the first "key =" after the anchor, replaced.
std::string SetValue(std::string text, std::string_view anchor, std::string_view key,
                     std::string_view value) {
  // The search for the key starts at the first character of the anchor, so a key inside the anchor
  // itself would match too. Nothing stops it at the end of the anchor's block: a key absent there
  // is found in a later one.
  const std::size_t from = text.find(anchor);
  const std::size_t at = from == kNone ? kNone : ValueAt(text, key, from);
  // A missing anchor or key fails the test but returns the text unchanged, so the rest of the
  // table can still be built.
  if (at == kNone) {
    ADD_FAILURE() << "the save has no " << key << " after " << anchor;
    return text;
  }
  // The token ends at the first whitespace. For a list only the opening brace is replaced, so the
  // value "{ 139" puts 139 in front of the ids already there.
  std::size_t end = at;
  while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))) ++end;
  text.replace(at, end - at, value);
  return text;
}

std::string InsertBefore(std::string text, std::string_view anchor, std::string_view insert) {
  const std::size_t at = text.find(anchor);
  if (at == kNone) {
    ADD_FAILURE() << "the save has no " << anchor;
    return text;
  }
  // Anchors that begin with a newline take the insertion before that newline, so the statement
  // after it still starts its own line.
  text.insert(at, insert);
  return text;
}

// The first occurrence of what, replaced.
std::string ReplaceFirst(std::string text, std::string_view what, std::string_view with) {
  const std::size_t at = text.find(what);
  if (at == kNone) {
    ADD_FAILURE() << "the file has no " << what;
    return text;
  }
  text.replace(at, what.size(), with);
  return text;
}

// A construction block in province 5 of the saved game, under the id and naming the province.
std::string Construction(int id, int province) {
  // The province argument fills only the field. Which province really holds the block depends on
  // where the caller inserts it, so the two can be made to disagree.
  return "    construction = { id = { type = 4712 id = " + std::to_string(id) +
         " } type = 1 province = " + std::to_string(province) +
         " flags = 16 startdate = { year = 1305 month = march day = 0 } "
         "enddate = { year = 1306 month = march day = 0 } x = 10 y = 10 tag = MEN }\n";
}

// What a damaged file does to the start path.
enum class Outcome {
  kRefusedBySyntax,  // the syntax pass finds it: a running game goes on untouched
  // The driver returns the same code for this and for a syntax refusal. Only a pending load tells
  // them apart, because here the running game is already lost.
  kRefused,          // read and refused: the game does not start
  kAccepted,         // reads as a whole game
};

// One case of a table: the whole text of the damaged file, not a patch to it, and what the start
// path must make of it.
struct Damage {
  std::string name;
  std::string text;
  Outcome outcome;
  std::string report;  // a fragment of the report; empty: none is looked for
};

// Each test plays its own good save first and derives every damaged text from it in memory. The
// texts are written one after another over the same copy, while the good save must stay as it was.
class DamagedSave : public ::testing::Test {
 protected:
  void SetUp() override {
    // The file names carry the name of the test, so tests run side by side do not write over each
    // other's saves.
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    base_ = "scenarios\\save games\\damaged_" + test;
    damaged_ = base_ + "_copy";
    simulate::Options options = Quiet("scenarios\\test", 75);
    options.save = base_;
    // A fatal failure here skips the test body, though TearDown still runs.
    ASSERT_EQ(simulate::Run(options, nullptr), simulate::kOk);
    original_ = ReadBytes(base_);
    // A nearly empty save would make the cuts and edits meaningless.
    ASSERT_GT(original_.size(), 1000u);
    // Boxes raised while the save was made must not count as reports about a damaged copy.
    testing_support::ClearBoxes();
  }
  void TearDown() override {
    // The pending load test installs a hook that refers to its local variables, so it must be gone
    // once the body has returned.
    SetGameSessionHooks({});
    for (const std::string& name : {base_, damaged_}) {
      // With an error code, removing a file that was never written does not throw.
      std::error_code error;
      std::filesystem::remove(OnDisk(name), error);
      std::filesystem::remove(OnDisk(name) + ".tmp", error);
    }
  }

  static simulate::Options Quiet(const std::string& scenario, int days) {
    // One fixed seed for all the runs, so they differ only in scenario and length.
    return driver_test::QuietRun(scenario, 4, days);
  }

  // The save cut at every 1/64th of its length (the first cut leaves an empty file).
  std::vector<Damage> Cuts() const {
    std::vector<Damage> cuts;
    // The last cut keeps 63/64, never the whole save: of 6400 bytes, cut 1 keeps 100 and cut 63
    // keeps 6300. An empty text has no broken syntax, which is why cut 0 is expected to get past
    // the syntax pass and be refused later.
    for (std::size_t k = 0; k < 64; ++k) {
      cuts.push_back({"cut at " + std::to_string(k) + "/64",
                      original_.substr(0, original_.size() * k / 64),
                      k == 0 ? Outcome::kRefused : Outcome::kRefusedBySyntax, ""});
    }
    return cuts;
  }

  // The save cut before each of its top-level statements (a key at the start of a line),
  // the end mark included: each reads as a shorter game but for its missing end mark.
  std::vector<Damage> BlockCuts() const {
    std::vector<Damage> cuts;
    // Starting at 1 keeps the look at the previous character in range. A statement at offset 0
    // gives no cut; that would be the empty file, which Cuts has already.
    for (std::size_t at = 1; at < original_.size(); ++at) {
      // Indented lines and lines that start with a closing brace are skipped, so a cut never falls
      // inside a block whose contents are indented.
      if (original_[at - 1] != '\n' || !std::isalpha(static_cast<unsigned char>(original_[at]))) {
        continue;
      }
      const std::string key = original_.substr(at, original_.find(' ', at) - at);
      cuts.push_back({"cut before " + key + " at " + std::to_string(at), original_.substr(0, at),
                      Outcome::kRefused, "The saved game is incomplete"});
    }
    return cuts;
  }

  // The edits hit the first country, province or land unit of the save, as the anchors find the
  // first occurrence. The row that includes itself names the damaged copy, so these texts must be
  // written under that name to mean what they say.
  std::vector<Damage> Edits() const {
    const std::string& s = original_;
    // Forty digits are more than a 64-bit integer holds, and the 400 of the treasury row are
    // beyond the range of a double, about 1.8e308.
    const std::string nines(40, '9');
    return {
        {"stray closing brace in a country", InsertBefore(s, "treasury", "} "),
         Outcome::kRefusedBySyntax, "Illegal top level object"},
        {"stray opening brace in a country", InsertBefore(s, "treasury", "{ "),
         Outcome::kRefusedBySyntax, "Country : Unexpected field"},
        {"stray closing brace between blocks", InsertBefore(s, "\ncountry", "\n}"),
         Outcome::kRefusedBySyntax, "Unexpected right curly"},
        {"unknown tag", SetValue(s, "\ncountry", "tag", "QQQ"), Outcome::kRefused, "unknown tag"},
        {"province id out of range", SetValue(s, "\nprovince", "id", "500"), Outcome::kRefused,
         "illegal province id"},
        {"owned province out of range", SetValue(s, "\ncountry", "ownedprovinces", "{ 139"),
         Outcome::kRefused, "Illegal province ID  139"},
        {"unit location out of range", SetValue(s, "landunit", "location", "999"),
         Outcome::kRefused, "Illegal unit location"},
        {"huge unit location", SetValue(s, "landunit", "location", nines), Outcome::kRefused,
         "Illegal unit location"},
        {"huge treasury", SetValue(s, "\ncountry", "treasury", std::string(400, '9') + ".0"),
         Outcome::kRefused, "Number out of range"},
        {"queued event of no type",
         InsertBefore(s, "\n    event  = {", "\n    event = { 2 \"ffff\" }"), Outcome::kRefused,
         "Illegal queued event"},
        {"queued event of a type unknown",
         InsertBefore(s, "\n    event  = {",
                      "\n    event = { 2 \""
                      "ffff00000000000000000000000000000000000000\" }"),
         Outcome::kRefused, "Illegal queued event"},
        {"end mark not last", InsertBefore(s, "\neventqueue", "\nendofsave = yes\n"),
         Outcome::kRefused, "Data after the end of the saved game"},
        {"a nation without its country block", SetValue(s, "\ncountry", "tag", "ZZZZ"),
         Outcome::kRefused, "unknown tag"},
        {"include of itself",
         InsertBefore(s, "\nglobaldata", "\ninclude = \"" + damaged_ + ".kvg\""), Outcome::kRefused,
         "Recursive include"},
    };
  }

  // Both names go without the extension: OnDisk adds it for file access, and simulate::Run takes
  // them as they are.
  std::string base_;
  std::string damaged_;
  // The bytes of the good save, the source of the damaged texts and the measure of whether the
  // file on disk has changed.
  std::string original_;
};

// Numbers out of range, each in a copy of the save (or of the scenario): refused with its
// report, or read (bounded where the reader bounds it) and then played 40 days with the
// invariants holding and no sanitizer report.
TEST_F(DamagedSave, NumbersOutOfRangeAreRefusedOrBounded) {
  const std::string& s = original_;
  const std::string host = "name  = \"The King's Host\"";
  // The spacing must match what the save writer puts out, trailing space included. If that format
  // changes, the helpers report the missing anchor instead of testing an undamaged file.
  const std::string province5 = "    id  = 5 \n";
  const std::string scenario = driver_test::ReadDataText("scenarios\\test.kvg");
  ASSERT_FALSE(scenario.empty());
  // Nested SetValue calls change several fields of one block, since the anchor survives each edit.
  // The pairs mark the limits from both sides: a grain base of 1000 is read and 1000000000
  // refused, a tax base of -2 read and -1001 refused. A construction is placed right after the id
  // line of province 5, so naming province 6 contradicts its place.
  const std::vector<Damage> rows = {
      {"header id at the int limit", ReplaceFirst(s, "id = 78 }", "id = 2147483647 }"),
       Outcome::kRefused, "Object id out of range"},
      {"negative header id", ReplaceFirst(s, "id = 78 }", "id = -3 }"), Outcome::kRefused,
       "Object id out of range"},
      {"unit id at the int limit",
       ReplaceFirst(s, "{ type = 4712 id = 1 }", "{ type = 4712 id = 2147483647 }"),
       Outcome::kRefused, "Object id out of range"},
      {"a scenario without a header id", ReplaceFirst(scenario, "id = { type = 4712 id = 78 }", ""),
       Outcome::kAccepted, ""},
      {"huge grain base", SetValue(SetValue(s, province5, "farm", "10"), province5, "grain",
                                   "1000000000"),
       Outcome::kRefused, "Province : base out of range"},
      {"tax base far below 0", SetValue(s, province5, "tax", "-1001"), Outcome::kRefused,
       "Province : base out of range"},
      {"tax base an event lowered below 0", SetValue(s, province5, "tax", "-2"),
       Outcome::kAccepted, ""},
      {"highest bases and levels", SetValue(SetValue(SetValue(s, province5, "farm", "10"), province5,
                                                     "grain", "1000"),
                                            province5, "city", "10"),
       Outcome::kAccepted, ""},
      {"huge fortress", SetValue(s, province5, "fortress", "1500000000"), Outcome::kRefused,
       "Province : building level out of range"},
      {"negative church", SetValue(s, province5, "church", "-1"), Outcome::kRefused,
       "Province : building level out of range"},
      {"army in training off the map",
       SetValue(SetValue(s, host, "development", "yes"), host, "location", "999"),
       Outcome::kRefused, "Illegal unit location"},
      {"army in training at sea",
       SetValue(SetValue(s, host, "development", "yes"), host, "location", "109"),
       Outcome::kRefused, "Illegal unit location"},
      {"army in training nowhere",
       SetValue(SetValue(s, host, "development", "yes"), host, "location", "0"),
       Outcome::kRefused, "Illegal unit location"},
      {"army in training at home", SetValue(s, host, "development", "yes"), Outcome::kAccepted, ""},
      {"a construction of its own province", ReplaceFirst(s, province5, province5 + Construction(900, 5)),
       Outcome::kAccepted, ""},
      {"a construction naming another province",
       ReplaceFirst(s, province5, province5 + Construction(900, 6)), Outcome::kRefused,
       "construction: not in its province"},
      {"two constructions under one id",
       ReplaceFirst(s, province5, province5 + Construction(900, 5) + Construction(900, 5)),
       Outcome::kRefused, "construction: id in use"},
      {"include of a missing file",
       InsertBefore(s, "\nglobaldata", "\ninclude = \"scenarios\\\\no such file.kvg\"\n"),
       Outcome::kRefused, "Couldn't open file"},
      {"huge troop counts", SetValue(s, host, "spear", "2000000000"), Outcome::kAccepted, ""},
  };
  for (const Damage& row : rows) {
    SCOPED_TRACE(row.name);
    WriteBytes(damaged_, row.text);
    // Otherwise the report of an earlier row could satisfy the check of this one.
    testing_support::ClearBoxes();
    simulate::Options options = Quiet(damaged_, 40);
    // The id series stands above every id the file holds.
    options.onDay = [](int) {
      for (const CCountry* country : g_Countries) {
        if (!country) continue;
        for (const CUnit* unit : country->units) {
          // Numbers are compared only within the type that the series is handing out.
          if (unit->Id().type == g_NextObjectId.type) {
            EXPECT_LE(unit->Id().number, g_NextObjectId.number);
          }
        }
      }
    };
    const int code = simulate::Run(options, nullptr);
    if (row.outcome == Outcome::kAccepted) {
      EXPECT_EQ(code, simulate::kOk)
          << (testing_support::Boxes().empty() ? "" : testing_support::Boxes()[0].text);
    } else {
      // The exact report matters here: a row refused for some other reason would not have tested
      // its own number.
      EXPECT_EQ(code, simulate::kNotPrepared);
      EXPECT_TRUE(testing_support::AnyBoxContains(row.report))
          << (testing_support::Boxes().empty() ? "no report" : testing_support::Boxes()[0].text);
    }
    // The comparison stands inside EXPECT_TRUE so that a failure does not print two whole saves.
    EXPECT_TRUE(ReadBytes(damaged_) == row.text) << "the damaged file changed";
  }
}

// The driver: every damaged copy gives a report and exit 1, or runs as a whole game with
// the invariants holding.
TEST_F(DamagedSave, DriverRefusesDamagedCopies) {
  std::vector<Damage> damages = Cuts();
  // The loop keeps the returned vector alive, so the texts, each about the size of a save, can be
  // moved out instead of copied. With the 64 cuts the 14 edits make 78 cases.
  for (Damage& edit : Edits()) damages.push_back(std::move(edit));
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.name);
    WriteBytes(damaged_, damage.text);
    testing_support::ClearBoxes();
    const int code = simulate::Run(Quiet(damaged_, 40), nullptr);
    if (damage.outcome == Outcome::kAccepted) {
      EXPECT_EQ(code, simulate::kOk);
    } else {
      EXPECT_EQ(code, simulate::kNotPrepared);
      EXPECT_FALSE(testing_support::Boxes().empty()) << "refused without a report";
    }
    // The cuts carry no report text, as what the reader meets first depends on where the cut
    // falls. For them any box will do.
    if (!damage.report.empty()) {
      EXPECT_TRUE(testing_support::AnyBoxContains(damage.report))
          << (testing_support::Boxes().empty() ? "no report" : testing_support::Boxes()[0].text);
    }
    EXPECT_TRUE(ReadBytes(damaged_) == damage.text) << "the damaged file changed";
  }
  EXPECT_TRUE(ReadBytes(base_) == original_) << "the save changed";
  // The undamaged save still starts.
  EXPECT_EQ(simulate::Run(Quiet(base_, 1), nullptr), simulate::kOk);
}

// A whole save cut at a block boundary is refused, never started as a smaller game.
TEST_F(DamagedSave, CutsAtBlockBoundariesAreRefused) {
  const std::vector<Damage> cuts = BlockCuts();
  // Without a floor, a change in the layout of the save could leave few cuts or none, and the loop
  // would pass without testing anything.
  ASSERT_GT(cuts.size(), 140u);
  for (const Damage& damage : cuts) {
    SCOPED_TRACE(damage.name);
    WriteBytes(damaged_, damage.text);
    testing_support::ClearBoxes();
    // One day is enough, since the refusal has to come before play begins.
    EXPECT_EQ(simulate::Run(Quiet(damaged_, 1), nullptr), simulate::kNotPrepared);
    EXPECT_TRUE(testing_support::AnyBoxContains(damage.report))
        << (testing_support::Boxes().empty() ? "no report" : testing_support::Boxes()[0].text);
    EXPECT_TRUE(ReadBytes(damaged_) == damage.text) << "the damaged file changed";
  }
  EXPECT_TRUE(ReadBytes(base_) == original_) << "the save changed";
}

// A running game given each damaged file as a pending load.
TEST_F(DamagedSave, PendingLoadKeepsGameOrFailsToFrontEnd) {
  std::vector<std::string> reports;
  GameSessionHooks hooks;
  // The hook stands in for the front end and collects what it would be told.
  hooks.preparationFailed = [&](const std::string& text) { reports.push_back(text); };
  SetGameSessionHooks(hooks);
  std::vector<Damage> damages = Cuts();
  for (Damage& edit : Edits()) damages.push_back(std::move(edit));
  // A failed ASSERT inside the callback returns only from the callback. This count shows at the
  // end whether each case was reached.
  int checked = 0;

  simulate::Options options = Quiet(base_, 3);
  options.onDay = [&](int day) {
    // The damage is done on the last day alone, day 3, when the game has already been running.
    if (day != options.days) return;
    for (const Damage& damage : damages) {
      SCOPED_TRACE(damage.name);
      ASSERT_NE(g_GameSession, nullptr);
      // Holds for each case because the previous one either left its game untouched or was
      // followed by a new session.
      ASSERT_TRUE(g_GameSession->Prepared());
      g_GameSession->waitingForStart = false;
      // Events already due are delivered before the digest is taken, so a later difference comes
      // from the load and not from them.
      g_Scheduler.DispatchDue();
      const std::string before = simulate::Digest();
      // Kept only to compare the pointer; after a load that went further the country may no longer
      // exist.
      const CCountry* player = g_PlayerCountry;
      WriteBytes(damaged_, damage.text);
      reports.clear();
      testing_support::ClearBoxes();
      // Unlike the names given to simulate::Run, the session's file name includes the extension.
      // Name and flag must both be set before the pending load is processed.
      g_GameSession->SetFileName(damaged_ + ".kvg");
      g_GameSession->pendingLoad = true;
      g_GameSession->ProcessPendingSaveLoad();
      // The request is used up whatever came of it.
      EXPECT_FALSE(g_GameSession->pendingLoad);
      switch (damage.outcome) {
        // The same player pointer and the same digest show that the old game is still there, not
        // one rebuilt from a file. The player is still told, once.
        case Outcome::kRefusedBySyntax:
          EXPECT_TRUE(g_GameSession->Prepared());
          EXPECT_EQ(g_GameRunning, 1);
          EXPECT_EQ(g_PlayerCountry, player);
          EXPECT_EQ(simulate::Digest(), before);
          EXPECT_EQ(reports.size(), 1u);
          break;
        case Outcome::kRefused:
          EXPECT_FALSE(g_GameSession->Prepared());
          EXPECT_EQ(g_GameRunning, 0);
          // Fatal, because the next line reads the first report.
          ASSERT_EQ(reports.size(), 1u);
          EXPECT_EQ(reports[0], g_GameSession->FailureReport());
          EXPECT_FALSE(testing_support::Boxes().empty());
          break;
        case Outcome::kAccepted:
          EXPECT_TRUE(g_GameSession->Prepared()) << g_GameSession->FailureReport();
          EXPECT_EQ(g_GameRunning, 1);
          EXPECT_TRUE(reports.empty());
          break;
      }
      EXPECT_TRUE(ReadBytes(damaged_) == damage.text) << "the damaged file changed";
      EXPECT_TRUE(ReadBytes(base_) == original_) << "the save changed";
      ++checked;
      // After a syntax refusal the same session serves the next case. A refused load leaves no
      // playable game and an accepted one a different game, so both are replaced.
      if (!g_GameSession->Prepared() || damage.outcome == Outcome::kAccepted) {
        // A new game from the good save, as the front end starts one.
        delete g_GameSession;
        g_GameSession = new CGameSession(base_ + ".kvg", options.seed);
      }
    }
  };
  // The last edit is a refused one, so the run ends on a session made anew from the good save and
  // must still finish normally.
  EXPECT_EQ(simulate::Run(options, nullptr), simulate::kOk);
  // Fails if the callback never came to day 3 or stopped partway through the cases.
  EXPECT_EQ(checked, static_cast<int>(damages.size()));
}

}  // namespace
