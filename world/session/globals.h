// The scenario-wide record of the running game: its name, start and end date, the host-side
// services, the scenario header and the revolt records.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/date.h"
#include "world/country/revolt_record.h"

class CBlockNode;
class CCombatManager;
class CEventDatabase;
class CParseContext;
class CUnitSprite;
class UnitServer;

class Globals {
 public:
  static constexpr std::size_t kNameMax = 1023;

  Globals();
  virtual ~Globals();
  Globals(const Globals&) = delete;
  Globals& operator=(const Globals&) = delete;

  // Start-up: the unit sprite, a default scenario header and the revolt records of
  // db\revolt.txt.
  virtual void Load();
  // Shutdown: the unit sprite library and the sprite, the scenario header.
  virtual void Free();
  // The globaldata block: startdate, enddate, name, and the game generator's state.
  virtual CBlockNode* Write() const;
  // The content of the globaldata block after its "{": 0 after the closing "}", -2 after an
  // unexpected field or a statement error, -1 at the end of the file.
  virtual int Read(CParseContext& context);
  virtual int NoOpEvent(int type) { return type * 0; }

  // The host-side services of a game, made in their order; deleted by FreeServices in the
  // teardown order.
  void CreateServices();
  void FreeServices();
  // Builds the scripted-event database of the game (once the file's countries exist and
  // the clock stands at the file's date); an earlier one is deleted.
  void CreateEventDatabase();

  std::unique_ptr<CUnitSprite> unitSprite;
  std::string name;
  CDate startDate;
  CDate endDate;
  // The game generator's state read from a saved game; applied once the game is prepared,
  // after everything that draws while a game is set up.
  std::optional<std::uint32_t> savedRandomState;
  // Services of the running game; null outside one. The economy server, the event database
  // and the diplomacy server join here when they exist.
  CCombatManager* combatManager = nullptr;
  UnitServer* unitServer = nullptr;
  CEventDatabase* eventDatabase = nullptr;
  RevoltRecords revoltRecords;
};

extern Globals g_Globals;

CDate GetStartDate();
CDate GetEndDate();
// The game clock's date; the zero date without a clock.
CDate GetCurrentDate();
// The scenario header's tutorial flag.
bool IsTutorial();

// Registers the globaldata reader and writer with the data-file language and the save
// writer, and the start date with the router.
void RegisterGlobalsIO();
