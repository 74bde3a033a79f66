// A game run without a screen or sound: prepared from a scenario with a seed, driven one
// day at a time as the clock and the frame would, with a digest line per game month and
// invariant checks every day.
#pragma once
#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "world/map/map_tables.h"

class CKVEvent;

namespace simulate {

struct Options {
  std::string data;      // the data folder; empty: the working directory
  std::string scenario;  // without ".kvg"
  std::uint32_t seed = 1;
  int days = 365;
  std::string save;  // saved when the run ends; empty: no save
  // With save: saves save_1.kvg, save_2.kvg ... every so many game years instead, and prints
  // "save save_N: <digest>" at each. 0: off.
  int saveEvery = 0;
  // With save: saves save_dN.kvg after day N of the run for each N listed, and prints
  // "save save_dN: <digest>" at each.
  std::vector<int> saveAt;
  bool quiet = false;
  // bin/simulate: the digest lines go to this file instead of the standard output.
  std::string digests;
  // Installs a box recorder that prints reports to stderr and answers Ignore; a test that
  // records reports itself turns this off.
  bool ownBoxRecorder = true;
  // Called with the day's number (0 first) before each day is stepped, and once more with
  // the day count after the last one, before the game is torn down. A test posts its
  // requests and checks the world here.
  std::function<void(int day)> onDay;
  // The log lines of the game are dropped (benchmarks).
  bool silentLog = false;
  // Every country is led by a computer player (no local player's country).
  bool allAi = false;
  // With allAi: a line of the computer players' figures after each game year.
  bool aiStats = false;

  // The headless network mode: --host PORT --players N hosts a session on PORT (0: any
  // free port, printed as "port N") and begins once N players, itself among them, are
  // there; --join HOST:PORT joins one. Each plays the country of --country TAG.
  int hostPort = -1;  // -1: not hosting
  int players = 1;
  std::string join;
  std::string country;
  std::string name;  // the player's name; empty: "Host" or "Client"
  // A network run ends by itself after so many seconds, whatever it waits for.
  int timeLimit = 120;
  // A network host spends at least so many milliseconds on each game day, passing messages
  // meanwhile, as a game speed would (0: as fast as it can). The clients then keep up, and
  // their orders reach the host near the day they are given.
  int dayMs = 0;
  // The host writes the port it took into this file; a client with --join HOST reads the
  // port from it (waiting for it within the time limit).
  std::string portFile;
  // Network runs, with save: the whole world saved as "<save>_dump.kvg" at the digest of
  // this date (YYYY-MM-DD), to diff the machines at the first month they differ.
  std::string dump;
  // Network runs, to find where two machines part: every event the router dispatches while
  // the game date lies in FROM..TO (YYYY-MM-DD:YYYY-MM-DD, both days included) is printed as
  // a "trace" line; with sections each digest line is followed by its sections (a hash per
  // country, per province and for the scripted events).
  std::string trace;
  bool sections = false;
  // Network runs: the local player's country plays this script, one order a line: "DAY
  // move [PROVINCE]", "DAY raise [PROVINCE [SPEAR SWORD HORSE KNIGHT CROSSBOW]]", "DAY build
  // [PROVINCE [BUILDING]]", "DAY war|peace|alliance|gift|insult TAG"; "-" or nothing lets the
  // driver choose; "#" begins a comment. Day 0 is the first day of the game.
  std::string orders;
  // Network test drivers: a client that kills itself (as SIGKILL) after applying so many of
  // the host's dates; 0: never.
  int killAt = 0;
  // Single-player runs print SharedDigest lines (to compare with a network run's).
  bool sharedDigest = false;
  // Test drivers: a client that leaves the session once its country is confirmed and its
  // table holds --players records (during the set-up), or the moment the host orders the
  // load.
  bool leaveInSetup = false;
  bool quitWhileLoading = false;
};

// The run is one machine of a network game.
inline bool IsNetworkRun(const Options& options) {
  return options.hostPort >= 0 || !options.join.empty();
}

// Exit codes.
inline constexpr int kOk = 0;
inline constexpr int kNotPrepared = 1;
inline constexpr int kInvariantBroken = 2;

// Parses the command line; false with a message on a bad option.
bool ParseOptions(int argc, char** argv, Options& options, std::string& error);

// The game of the options (data folder, scenario, seed, box recorder, log) prepared and
// started, stepped a day at a time by the caller, and torn down with the object. Run drives
// one with the digests and the checks; a benchmark drives one bare.
class Game {
 public:
  // With prepare clear the world is set up and the game waits for Prepare (network runs,
  // which learn the file, the seed and the players' countries first). beforeStart, when
  // given, is called once the file is read, before the start events are dispatched.
  explicit Game(const Options& options, bool prepare = true,
                const std::function<void()>& beforeStart = {});
  ~Game();
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  bool Prepared() const { return prepared_; }
  const std::string& Failure() const { return failure_; }
  // The game has ended (or never started).
  bool Ended() const;
  // One day as the clock and the frame make it. With dispatch, each due event is handed to it
  // to dispatch (a benchmark times them) and deleted afterwards.
  void StepDay(const std::function<void(CKVEvent& event)>& dispatch = {});
  // Prepares the game of the path (with ".kvg") with the seed; the control table is the
  // caller's. A network game keeps waiting for the start handshake. beforeStart as above.
  bool Prepare(const std::string& path, std::uint32_t seed, bool network,
               const std::function<void()>& beforeStart = {});

 private:
  bool prepared_ = false;
  bool worldStarted_ = false;
  bool ownBoxRecorder_ = true;
  bool silentLog_ = false;
  bool allAi_ = false;
  std::string failure_;
};

// A network host's day: the date is sent to every machine and handled here.
void StepNetworkDay();

// One run. Digest lines go to out (null: none).
int Run(const Options& options, std::FILE* out);
// One machine of a network run (tests/simulate/simulate_network.cpp). Besides the digests,
// out gets the set-up's record: "port N", "chat <line>", "table ...", "control ...",
// "start timer", "left", "host gone".
int RunNetwork(const Options& options, std::FILE* out);

// The digest line of the running game: the date, per country its treasury, victory points
// and province count, the provinces in a storm and the sum of the provinces' threat, and a
// hash of the state.
std::string Digest();
// The same, of what every machine of a network game holds alike: without the generator and
// the events still to come, which the host alone keeps.
std::string SharedDigest();
// The shared digest by section, to name the first that differs: "sections DATE", then per
// country " cN=HASH" (figures, flags, prices), " rN=HASH" (relations and dates toward the
// others) and " uN=HASH" (provinces and units), " pN=HASH" per province record and
// " e0=HASH" for the scripted events (the low 32 bits of each section's hash).
std::string SharedDigestSections();
// Empty when the invariants hold, else what broke.
std::string CheckInvariants();

// The winter flags of the map provinces (by id; 0 unused), from which a month's weather
// seeds.
using WinterFlags = std::array<bool, kMapFileRecords>;
WinterFlags RecordWinter();
// At the first day of a month: empty when the month reached every map province, else what
// did not. Each province has drawn the month's weather from the date and its winter flag
// before the day, and an owned land province that neighbours press on holds a threat.
std::string CheckMonthReachedProvinces(const WinterFlags& winterBefore);

}  // namespace simulate
