/*
 * Holds the scenario-wide record and owns the host-side services of a game. RegisterGlobalsIO ties
 * Read and Write to the data-file reader and the save writer, so a saved block comes back through
 * the same keywords. CreateEventDatabase has to follow CreateServices, which begins by freeing
 * every service, the event database included.
 */
#include "world/session/globals.h"

#include "world/units/army_service.h"
#include "world/session/block_reading.h"
#include "world/country/diplomacy_server.h"
#include "world/country/economy_server.h"
#include "world/events/event_database.h"

#include "core/data_node.h"
#include "core/error.h"
#include "core/game_clock.h"
#include "core/keywords.h"
#include "core/parse_context.h"
#include "core/receivers.h"
#include "core/tokenizer.h"
#include "platform/random.h"
#include "world/combat/combat_manager.h"
#include "world/session/date_block.h"
#include "world/session/save_game.h"
#include "world/session/save_services.h"
#include "world/session/scenario_info.h"
#include "world/units/unit_server.h"
#include "world/units/unit_sprite.h"

Globals g_Globals;

Globals::Globals() = default;
Globals::~Globals() = default;

// The service pointers are set to null without a delete, so the services of a running game must go
// through FreeServices first. Resetting the revolt records keeps values of an earlier call from
// surviving where the file sets none.
void Globals::Load() {
  if (!unitSprite) unitSprite = CreateUnitSprite();
  combatManager = nullptr;
  eventDatabase = nullptr;
  ReplaceScenarioInfo();
  for (CRevoltRecord& record : revoltRecords) record = CRevoltRecord();
  LoadRevoltRecords(CRevoltRecord::kFileName, revoltRecords);
}

void Globals::Free() {
  unitSprite.reset();
  FreeScenarioInfo();
}

CBlockNode* Globals::Write() const {
  auto* block = new CBlockNode();
  // The clock's date goes out as the start date, so a loaded game resumes on the day it was saved,
  // not on the day the scenario began.
  block->Add(new CPairNode(kKeywordStartdate, MakeDateNode(GetCurrentDate())));
  block->Add(new CPairNode(kKeywordEnddate, MakeDateNode(endDate)));
  block->Add(new CPairNode(kKeywordName, new CStringNode(name)));
  // The state is stored as a signed number with the same bits: 4294967295 is written as -1, and
  // the cast in Read turns it back.
  block->Add(new CPairNode(kKeywordRandomstate,
                           new CIntNode(static_cast<std::int32_t>(platform::GameRandState()))));
  return block;
}

int Globals::Read(CParseContext& context) {
  for (;;) {
    const int statement = context.ReadStatement();
    if (statement == -2) return -2;
    if (statement == 1) {
      switch (context.key.kind) {
        case kKeywordName:
          if (context.value.Is(kTokenString)) {
            name = context.value.text;
            if (name.size() > kNameMax) name.resize(kNameMax);
          }
          break;
        case kKeywordRandomstate:
          if (!context.value.Is(kTokenNumber)) {
            // A wrong value is counted as a load error but does not end the block; the count alone
            // makes ReadGameFile refuse the file.
            ReportLoadError(context, "Illegal Argument");
            break;
          }
          savedRandomState = static_cast<std::uint32_t>(context.value.IntValue());
          break;
        case kKeywordStartdate:
        case kKeywordEnddate: {
          if (!context.value.Is(kTokenLeftCurly)) {
            ReportLoadError(context, "No Left Curly");
            break;
          }
          const bool start = context.key.kind == kKeywordStartdate;
          const int result = ReadDateBlock(context, start ? startDate : endDate);
          if (result != 0) return result;
          // Setting the clock here lets whatever is built after the block see the file's date.
          if (start && g_GameClock) g_GameClock->SetDate(startDate);
          break;
        }
        default:
          context.ReportError("Globals : Unexpected field");
          return -2;
      }
      continue;
    }
    // An answer of 1 means the block goes on; 0 and -1 end it.
    if (const int end = AfterStatements(context); end != 1) return end;
  }
}

void Globals::CreateServices() {
  FreeServices();
  combatManager = new CCombatManager();
  unitServer = new UnitServer();
  CreateEconomyServer();
  // The event database reads its data files after the scenario (CreateEventDatabase).
  CreateDiplomacyServer();
  army_service::Register();
}

void Globals::CreateEventDatabase() {
  delete eventDatabase;
  // Cleared before the constructor runs, so that code reached from it finds null and not the
  // deleted database.
  eventDatabase = nullptr;
  eventDatabase = new CEventDatabase();
}

// Roughly the reverse of the order of creation. It also works with nothing created, as on the
// first CreateServices call.
void Globals::FreeServices() {
  army_service::Unregister();
  delete eventDatabase;
  eventDatabase = nullptr;
  DestroyDiplomacyServer();
  DestroyEconomyServer();
  delete unitServer;
  unitServer = nullptr;
  delete combatManager;
  combatManager = nullptr;
}

CDate GetStartDate() { return g_Globals.startDate; }
CDate GetEndDate() { return g_Globals.endDate; }
CDate GetCurrentDate() { return g_GameClock ? g_GameClock->GetDate() : CDate(); }
bool IsTutorial() { return g_ScenarioInfo && g_ScenarioInfo->IsTutorial(); }

void RegisterGlobalsIO() {
  // The table is copied, changed in one entry and set again, which keeps the readers others have
  // registered.
  TopLevelReaders readers = GetTopLevelReaders();
  readers.globaldata = [](CParseContext& context) {
    const int result = g_Globals.Read(context);
    // Read returns -1 without a report, so it is reported here; every failure then leaves as -2.
    if (result == -1) context.ReportError("Unexpected end of file");
    return result == 0 ? 0 : -2;
  };
  SetTopLevelReaders(readers);
  SaveServices().writeGlobals = []() -> CDataNode* { return g_Globals.Write(); };
  receivers::Registered().startDate = [] { return GetStartDate(); };
}
