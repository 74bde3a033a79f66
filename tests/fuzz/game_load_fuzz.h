// Entries of the fuzz targets over a whole game load: a saved game through the game
// session's own preparation and teardown, and db\event.txt with a name list through the
// event database of a prepared game. Both read the world's other data files (the province
// database, the adjacency table, the shields...) from the generated data folder: the fuzz
// targets take it from $VREK_FUZZ_DATA, else from the game folder of their own build (made
// by the content target); the replay tests from their working folder. The few files needed
// are copied into the scratch folder once, at the start.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>

#include "core/event.h"
#include "core/event_payloads.h"
#include "core/event_types.h"
#include "core/game_clock.h"
#include "core/keywords.h"
#include "core/parse_context.h"
#include "core/scheduler.h"
#include "tests/fuzz/fuzz_support.h"
#include "world/combat/combat.h"
#include "world/combat/combat_side.h"
#include "world/country/country.h"
#include "world/events/event_database.h"
#include "world/events/game_event.h"
#include "world/session/game_session.h"
#include "world/session/globals.h"
#include "world/map/province.h"
#include "world/session/save_game.h"
#include "world/session/scenario_info.h"
#include "world/country/tags.h"
#include "world/units/unit.h"
#include "world/units/unit_io.h"
#include "world/units/unit_services.h"
#include "world/session/world_start.h"

namespace fuzz {

// The generated files a game load opens besides the game file itself (paths on the disk,
// relative to the data folder; a folder is copied whole).
inline constexpr const char* kGameLoadFiles[] = {
    "db/province.txt",
    "db/revolt.txt",
    "db/svenskar.csv",
    "db/danskar.csv",
    "db/norskar.csv",
    "map/adjacent.tbl",
    "map/boundbox.tbl",
    "map/colorscales.csv",
    "map/idgrid.tbl",
    "map/lightmap1.tbl",
    "map/lightmap2.tbl",
    "map/terrain types.csv",
    "gfx/dummy.bmp",
    "gfx/interface/profsmall.bmp",
    "gfx/interface/statusbar.bmp",
    "gfx/interface/diplomacy/small_all.bmp",
    "gfx/interface/diplomacy/small_pea.bmp",
    "gfx/interface/diplomacy/small_war.bmp",
    "gfx/palette/flag palette.bmp",
    "gfx/map/shields",
};

// The generated data folder for a fuzz process.
inline std::filesystem::path FuzzDataFolder() {
  if (const char* named = std::getenv("VREK_FUZZ_DATA"); named && *named) return named;
#ifdef VREK_FUZZ_GAME_DIR
  return VREK_FUZZ_GAME_DIR;
#else
  return {};
#endif
}

// Copies the files a game load needs from the generated folder into the working folder;
// false when the folder lacks one.
inline bool CopyGameLoadFiles(const std::filesystem::path& from) {
  namespace fs = std::filesystem;
  for (const char* name : kGameLoadFiles) {
    const fs::path source = from / name;
    std::error_code error;
    if (!fs::exists(source, error)) return false;
    if (fs::path(name).has_parent_path()) fs::create_directories(fs::path(name).parent_path());
    fs::copy(source, name, fs::copy_options::recursive | fs::copy_options::overwrite_existing,
             error);
    if (error) return false;
  }
  platform::ForgetPathCache();
  return true;
}

// For a fuzz process: the files copied, or a message and exit.
inline void CopyGameLoadFilesOrExit() {
  const std::filesystem::path from = FuzzDataFolder();
  if (from.empty() || !CopyGameLoadFiles(from)) {
    std::fprintf(stderr,
                 "no generated data folder at '%s': build the content target or set "
                 "VREK_FUZZ_DATA to a generated game folder\n",
                 from.string().c_str());
    std::exit(1);
  }
}

// The world as the program starts it (terrain types, readers, the map with its forwarding,
// Globals) and a game clock.
inline void PrepareGameLoadWorld() {
  SetTopLevelReaders({});
  StartWorld();
  if (!g_GameClock) g_GameClock = new CGameClock(15);
}

// The world's part of the program's shutdown.
inline void FreeGameLoadWorld() { StopWorld(); }

// Every province's units stand there and belong to an existing country; the units of a
// province's combats stand in it and fight that combat.
inline void CheckLoadedWorld() {
  unsigned sum = 0;
  for (int i = 0; i < kProvinceRecordCount; ++i) {
    const CProvince& province = g_Provinces[i];
    for (const CUnit* unit : province.units) {
      Expect(unit->location == i);
      const int owner = unit->GetCountryId();
      Expect(owner >= 1 && owner < kCountrySlotCount && g_Countries[owner] == unit->country);
      sum += static_cast<unsigned>(owner);
    }
    if (const CList<Combat*>* combats = province.Combats()) {
      for (const Combat* combat : *combats) {
        for (const CCombatSide* side : {combat->GetAttackers(), combat->GetDefenders()}) {
          for (const CUnit* unit : *side->GetUnits()) {
            Expect(unit->location == i);
            Expect(unit->fieldCombat == combat || unit->heldCombat == combat);
            sum += static_cast<unsigned>(unit->Id().number);
          }
        }
      }
    }
  }
  g_readerSink = sum;
}

// The game days played after a load, so that the month's figures meet what was read.
inline constexpr int kPlayedDays = 40;

// One day as the clock and the frame make it.
inline void PlayOneDay() {
  auto* date = new CKVEvent_AI_TICK(_CKVEVT_TIMER_DATE_, g_TimerDateReceiverId);
  date->Set(CKVEvent_AI_TICK::kValue, 1);
  PostEvent(date);
  PostEvent(new CKVEventPlain(_CKVEVT_TIMER_TICK_LOOP_, g_SystemId));
  g_Scheduler.DispatchDue();
  g_Scheduler.FlushOutgoing();
}

// The bytes as a saved game: a game session prepared from them (country 1 the local
// player's), played for 40 days when it started, and deleted, which tears the world down
// for the next input.
inline int RunSavedGame(const std::uint8_t* data, std::size_t size) {
  WriteDataFile("scenarios\\fuzz.kvg", data, size);
  ClearControlTypes();
  g_ControlTypes[1] = kControlLocalPlayer;
  g_GameSession = new CGameSession("scenarios\\fuzz.kvg", 1);
  if (g_GameSession->Prepared()) {
    CheckLoadedWorld();
    g_GameSession->waitingForStart = false;
    g_Scheduler.DispatchDue();
    for (int day = 0; day < kPlayedDays && !g_GameSession->ended; ++day) PlayOneDay();
    CheckLoadedWorld();
  }
  delete g_GameSession;
  g_GameSession = nullptr;
  Expect(g_CountryList == nullptr && g_ScenarioInfo == nullptr);
  Expect(g_Scheduler.TotalCount() == 0);
  return 0;
}

// The game the event files are read into: the generated scenario, prepared once (its own
// event database stays as read from no event file).
inline bool PrepareEventWorld(const std::filesystem::path& from) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::create_directories("scenarios", error);
  fs::copy_file(from / "scenarios" / "nykoping.kvg", "scenarios/nykoping.kvg",
                fs::copy_options::overwrite_existing, error);
  if (error) return false;
  platform::ForgetPathCache();
  PrepareGameLoadWorld();
  ClearControlTypes();
  g_ControlTypes[1] = kControlLocalPlayer;
  delete g_GameSession;
  g_GameSession = new CGameSession("scenarios\\nykoping.kvg", 1);
  return g_GameSession->Prepared();
}

inline void FreeEventWorld() {
  delete g_GameSession;
  g_GameSession = nullptr;
}

// Byte 0 picks the name list (low two bits: Swedish, Danish, Norwegian, none) that the
// bytes after the first NUL become; the others are empty. The bytes up to it are
// db\event.txt. Read into an empty database that stands for the game's, then deleted with
// the starts it scheduled. Needs the world of PrepareEventWorld.
inline int RunEventFile(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const int list = data[0] & 3;
  const std::uint8_t* events = data + 1;
  std::size_t eventSize = 0;
  while (eventSize < size - 1 && events[eventSize] != 0) ++eventSize;
  const std::uint8_t* names = events + eventSize + (eventSize < size - 1 ? 1 : 0);
  const std::size_t nameSize = static_cast<std::size_t>(data + size - names);
  constexpr const char* kNameFiles[] = {CEventDatabase::kSwedishNames, CEventDatabase::kDanishNames,
                                        CEventDatabase::kNorwegianNames};
  constexpr int kListCountry[] = {1, 3, 2};
  for (int i = 0; i < 3; ++i) WriteDataFile(kNameFiles[i], names, i == list ? nameSize : 0);
  WriteDataFile(CEventDatabase::kEventFile, events, eventSize);
  CEventDatabase* const saved = g_Globals.eventDatabase;
  auto* database = new CEventDatabase(CEventDatabase::EmptyTag{});
  g_Globals.eventDatabase = database;
  database->LoadNames();
  database->LoadEvents();
  unsigned sum = 0;
  // An id names one of the events read, or none (taken twice, or never given).
  std::set<const CGameEvent*> read;
  for (const CGameEvent* event : database->Events()) read.insert(event);
  for (const CGameEvent* event : database->Events()) {
    if (const CGameEvent* found = database->FindEvent(event->EventId())) {
      Expect(read.count(found) == 1);
    }
    for (int action = 0; action < kEventActionCount; ++action) {
      for (const CEventCommand* command : event->Action(action)) {
        Expect(command->type >= 0 && command->type < kEventCommandTypeCount);
        sum += static_cast<unsigned>(command->value);
      }
    }
  }
  Expect(database->RandomCount() >= 0 &&
         database->RandomCount() <= CEventDatabase::kRandomTableSize);
  if (list < 3) {
    const std::size_t count = database->NameCount(kListCountry[list]);
    for (std::size_t i = 0; i < count && i < 4; ++i) {
      sum += static_cast<unsigned>(database->GetRandomName(kListCountry[list], 7).size());
    }
  }
  g_readerSink = sum;
  g_Globals.eventDatabase = saved;
  delete database;
  // The starts of the dated events it scheduled.
  g_Scheduler.Clear();
  return 0;
}

}  // namespace fuzz
