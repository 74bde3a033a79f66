/*
 * Reads the header block of a scenario or saved game into a global record and writes it back from
 * the live game state. ReadScenarioHeader first replaces the record, so no field or nation of an
 * earlier header survives, then Read loops over the statements and hands each nation block to a
 * CSelectableNation of its own. Writing does not simply echo what was read: the victory condition,
 * settings, player names and id positions come from the running game. The record owns its nations
 * through the slot table, while nationOrder gives the order in which they are written, so the two
 * must change together.
 */
#include "world/session/scenario_info.h"

#include <vector>

#include "core/data_node.h"
#include "core/game_settings.h"
#include "core/keywords.h"
#include "core/object_id.h"
#include "core/parse_context.h"
#include "world/session/block_reading.h"
#include "world/session/save_services.h"

ScenarioInfo* g_ScenarioInfo = nullptr;
// Write saves this global as gametype, but Read puts the saved number only into the header's
// gametype field and leaves the global alone.
int g_VictoryCondition = 0;
int g_VictoryYear = 1792;
int g_VictoryPointTarget = 500;
int g_DeathmatchValue = 50;

namespace {

// Object-id series that a header records: kinds 4712 to 9422.
constexpr int kIdSeriesCount = 4711;

// A value of another kind leaves the field as it was and raises no error.
void TakeText(std::string& field, const CToken& value) {
  if (!value.Is(kTokenString)) return;
  field.assign(value.text);
  if (field.size() > CSelectableNation::kTextMax) field.resize(CSelectableNation::kTextMax);
}

// A value that is not a number is ignored, so setFow, for example, keeps its -1 for "not set".
void TakeInt(int& field, const CToken& value) {
  if (value.Is(kTokenNumber)) field = value.IntValue();
}

// A statement key that names a selectable nation: a tag of a country id of 1 or more.
int NationIdOfKey(const CToken& key) {
  // 0 stands for no nation: a key that is not a string gives it at once, and the header reader
  // rejects every id below 1.
  if (!key.Is(kTokenString)) return 0;
  return GetCountryIdByTag(key.text);
}

}  // namespace

// CSelectableNation

int CSelectableNation::Read(CParseContext& context) {
  for (;;) {
    if (context.ReadStatement() == 1) {
      const CToken& value = context.value;
      switch (context.key.kind) {
        case kKeywordDesc:
          TakeText(desc, value);
          break;
        case kKeywordPicture:
          TakeText(picture, value);
          break;
        case kKeywordScenariotactics:
          TakeText(scenariotactics, value);
          break;
        case kKeywordCountrytactics:
          TakeText(countrytactics, value);
          break;
        case kKeywordPlayername:
          TakeText(playername, value);
          break;
        case kKeywordCountrydifficulty:
          TakeInt(countrydifficulty, value);
          break;
        case kKeywordCountryeconomy:
          TakeInt(countryeconomy, value);
          break;
        case kKeywordCountrymilitary:
          TakeInt(countrymilitary, value);
          break;
        case kKeywordCountrydiplomacy:
          TakeInt(countrydiplomacy, value);
          break;
        default:
          // A value of the wrong kind is tolerated, but an unknown key ends the read at once.
          context.ReportError("Selectable Nation : Unexpected field");
          return -2;
      }
      // The cases above only look at the value; this passes over it so that the next read starts
      // at a key.
      if (SkipStatementValue(context) == -1) return -1;
      continue;
    }
    // 1 means that more statements may follow; any other result ends the block and goes to the
    // caller.
    if (int result = AfterStatements(context); result != 1) return result;
  }
}

CBlockNode* CSelectableNation::Write() const {
  auto* block = new CBlockNode();
  block->Add(new CPairNode(kKeywordDesc, new CStringNode(desc)));
  block->Add(new CPairNode(kKeywordPicture, new CStringNode(picture)));
  block->Add(new CPairNode(kKeywordScenariotactics, new CStringNode(scenariotactics)));
  block->Add(new CPairNode(kKeywordCountrytactics, new CStringNode(countrytactics)));
  const SaveGameServices& services = SaveServices();
  // The name is asked for afresh and the playername field that was read is not used. Without the
  // service, or with an empty answer, the statement is left out.
  std::string player =
      services.playerNameByCountry ? services.playerNameByCountry(GetCountryId()) : "";
  if (!player.empty()) {
    std::string text = GetCountryName(GetCountryId());
    text += " : ";
    text += player;
    block->Add(new CPairNode(kKeywordPlayername, new CStringNode(text)));
  }
  block->Add(new CPairNode(kKeywordCountrydifficulty, new CIntNode(countrydifficulty)));
  block->Add(new CPairNode(kKeywordCountryeconomy, new CIntNode(countryeconomy)));
  block->Add(new CPairNode(kKeywordCountrymilitary, new CIntNode(countrymilitary)));
  block->Add(new CPairNode(kKeywordCountrydiplomacy, new CIntNode(countrydiplomacy)));
  return block;
}

// ScenarioInfo

ScenarioInfo::~ScenarioInfo() { FreeNations(); }

void ScenarioInfo::FreeNations() {
  // Clearing each slot along with the order makes a second call harmless, which matters because
  // FreeScenarioInfo calls this just before the destructor does.
  for (CSelectableNation*& nation : nations) {
    delete nation;
    nation = nullptr;
  }
  nationOrder.clear();
}

CSelectableNation* ScenarioInfo::Nation(int countryId) const {
  if (countryId < 0 || countryId >= kCountrySlotCount) return nullptr;
  return nations[countryId];
}

int ScenarioInfo::Read(CParseContext& context) {
  // These options may be absent from the block, so they go back to their defaults before the first
  // statement. The years, option file name and nations are not reset here; ReadScenarioHeader gets
  // those fresh by making a new record.
  tutorial = false;
  saved = false;
  gametype = -1;
  optionmode = 0;
  setAiAggresive = setDifficulty = setGamespeed = setFow = -1;

  for (;;) {
    if (context.ReadStatement() == 1) {
      const CToken& value = context.value;
      switch (context.key.kind) {
        case kKeywordTutorial:
          tutorial = value.Is(kKeywordYes);
          break;
        case kKeywordStartyear:
          TakeInt(startyear, value);
          break;
        case kKeywordEndyear:
          TakeInt(endyear, value);
          break;
        case kKeywordOptionfile:
        case kKeywordTutorialfile:
          if (value.Is(kTokenString)) optionFileName = value.text;
          break;
        case kKeywordGametype:
          TakeInt(gametype, value);
          break;
        case kKeywordSaved:
          // The presence of the statement is enough; its value is not looked at.
          saved = true;
          break;
        case kKeywordOptionmode:
          TakeInt(optionmode, value);
          break;
        case kKeywordSetAiAggresive:
          TakeInt(setAiAggresive, value);
          break;
        case kKeywordSetDifficulty:
          TakeInt(setDifficulty, value);
          break;
        case kKeywordSetGamespeed:
          TakeInt(setGamespeed, value);
          break;
        case kKeywordSetFow:
          TakeInt(setFow, value);
          break;
        case kKeywordId:
          if (value.Is(kTokenLeftCurly)) {
            CObjectId id;
            int result = id.Read(context);
            if (result == -1) return -1;
            if (result == -2) {
              context.ReportError("ScenarioInfo : Unexpected field");
              return -2;
            }
            // The series goes on from here: a number near the int limit would wrap.
            if (id.number < 0 || id.number > kMaxSavedObjectNumber) {
              context.ReportError("Object id out of range");
              return -2;
            }
            InitObjectIndexes(id);
            // The id reader has already consumed its block, so SkipStatementValue must not run as
            // well.
            continue;
          }
          break;
        default: {
          const int id = NationIdOfKey(context.key);
          if (id < 1 || !value.Is(kTokenLeftCurly)) {
            context.ReportError("ScenarioInfo : Unexpected field");
            return -2;
          }
          auto* nation = new CSelectableNation();
          nation->SetId(CObjectId(kIdKindCountry, id));
          int result = nation->Read(context);
          // A second block for the same nation replaces the first.
          if (nations[id] != nullptr) {
            delete nations[id];
            std::erase(nationOrder, id);
          }
          // The nation is stored before its result is checked, so the header owns and later frees
          // it even when its block failed. Because a replaced id was erased from the order first,
          // it appears once, at its latest place: blocks for 4, 7 and 4 leave 7, 4.
          nations[id] = nation;
          nationOrder.push_back(id);
          if (result != 0) return result;
          continue;
        }
      }
      if (SkipStatementValue(context) == -1) return -1;
      continue;
    }
    int result = AfterStatements(context);
    if (result == 0) {
      // A header without any id statement still needs a starting point for the series; indexes
      // that already exist are kept.
      if (!ObjectIndexesExist()) InitObjectIndexes(g_NextObjectId);
      return 0;
    }
    if (result == -1) return -1;
  }
}

CBlockNode* ScenarioInfo::Write(std::string_view sessionFileName) {
  auto* block = new CBlockNode();
  block->Add(new CPairNode(kKeywordTutorial, new CBoolNode(tutorial)));
  block->Add(new CPairNode(kKeywordStartyear, new CIntNode(startyear)));
  block->Add(new CPairNode(kKeywordEndyear, new CIntNode(endyear)));
  block->Add(new CPairNode(kKeywordGametype, new CIntNode(g_VictoryCondition)));
  block->Add(new CPairNode(kKeywordSaved, new CBoolNode(true)));
  block->Add(new CPairNode(kKeywordOptionmode, new CIntNode(optionmode)));
  // Without game settings the defaults of the record type are written, so the four set statements
  // are present in every header.
  CGameSettingsRecord defaults;
  const CGameSettingsRecord& record = g_GameSettings ? g_GameSettings->record : defaults;
  block->Add(new CPairNode(kKeywordSetAiAggresive, new CIntNode(record.aiAggressiveness)));
  block->Add(new CPairNode(kKeywordSetDifficulty, new CIntNode(record.difficulty)));
  block->Add(new CPairNode(kKeywordSetGamespeed, new CIntNode(record.gameSpeed)));
  block->Add(new CPairNode(kKeywordSetFow, new CIntNode(record.fogOfWar)));
  // The new name is also kept in the record, so saving changes what OptionFileName answers from
  // then on.
  optionFileName = OptionFileNameFor(sessionFileName);
  block->Add(new CPairNode(kKeywordOptionfile, new CStringNode(optionFileName)));

  // Entry k belongs to kind kIdKindFirstSeries + k; the same offset is used for the local series
  // and when the ids are written below.
  std::vector<CObjectId> highest(kIdSeriesCount);
  FindHighestIdNumbers(highest.data(), kIdSeriesCount);
  // The local series stands at the last id it handed out, also when that object is gone or
  // not yet made (an id in a pending event): a loaded game hands out the ids that follow.
  const int local = g_NextObjectId.type - kIdKindFirstSeries;
  // If the highest living object has number 40 but 45 was handed out last, 45 is saved. The range
  // check comes first because it guards the index into the table.
  if (local >= 0 && local < kIdSeriesCount && g_NextObjectId.number > highest[local].number) {
    highest[local].number = g_NextObjectId.number;
  }
  for (int k = 0; k < kIdSeriesCount; ++k) {
    // A series with no number above 0 is left out, which keeps thousands of empty entries out of
    // the file.
    if (highest[k].number > 0) {
      CObjectId id(static_cast<std::uint16_t>(kIdKindFirstSeries + k), highest[k].number);
      block->Add(new CPairNode(kKeywordId, new CIdNode(id)));
    }
  }

  for (int id : nationOrder) {
    const CSelectableNation* nation = Nation(id);
    // A nation whose country does not exist in the current world is dropped from the save, though
    // it stays in the record.
    if (!nation || !GetCountry(id)) continue;
    block->Add(new CPairNode(new CIdNode(CObjectId(kIdKindCountry, id)), nation->Write()));
  }
  return block;
}

std::string OptionFileNameFor(std::string_view savePath) {
  std::string name(savePath);
  // The extension is added, not exchanged: "a.sav" gives "a.sav.cfg".
  name += ".cfg";
  return name;
}

ScenarioInfo* ReplaceScenarioInfo() {
  // The old header goes first, since the assignment below would otherwise lose the only global
  // pointer to it.
  FreeScenarioInfo();
  g_ScenarioInfo = new ScenarioInfo();
  return g_ScenarioInfo;
}

void FreeScenarioInfo() {
  // With no header there is nothing to free, so the first load can go through ReplaceScenarioInfo
  // like any later one.
  if (!g_ScenarioInfo) return;
  g_ScenarioInfo->FreeNations();
  delete g_ScenarioInfo;
  g_ScenarioInfo = nullptr;
}

// The new header stays in g_ScenarioInfo even when Read fails, holding whatever was read up to
// that point.
int ReadScenarioHeader(CParseContext& context) { return ReplaceScenarioInfo()->Read(context); }
