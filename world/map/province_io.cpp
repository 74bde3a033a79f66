// The province block of scenarios and saved games.
#include <algorithm>
#include <map>
#include <vector>

#include "core/data_node.h"
#include "core/keywords.h"
#include "core/parse_context.h"
#include "world/map/province.h"
#include "world/session/block_reading.h"
#include "world/session/date_block.h"
#include "world/session/save_game.h"
#include "world/session/save_services.h"
#include "world/units/unit.h"

namespace {

// A key's position here is its building kind, for the writer and both readers alike:
// kKeywordMarket stands at index 2, so its statements address kind 2. Moving an entry alone would
// send levels and dates to another building.
constexpr int kLevelKeys[kBuildingKindCount] = {kKeywordChurch,   kKeywordCastle, kKeywordMarket,
                                                kKeywordFarm,     kKeywordCity,   kKeywordBarrack,
                                                kKeywordFortress, kKeywordHarbour};

// Answers -1 for a key that is no building: ReadProvince then tries its switch,
// ReadImprovementDates fails the block.
int BuildingKindOfKey(int keywordId) {
  for (int k = 0; k < kBuildingKindCount; ++k) {
    if (kLevelKeys[k] == keywordId) return k;
  }
  return -1;
}

// Reports the error and passes over the rest of the block: -2, or -1 when the file ended.
int FailBlock(CParseContext& context, const char* message) {
  ReportLoadError(context, message);
  // If the failed statement opened a block of its own, that one is passed over first. Otherwise
  // its closing brace would be taken for the end of the outer block: after a bad "x = { 1 }" the
  // first skip ends at the inner brace, the second at the outer one.
  if (SkipStatementValue(context) == -1) return -1;
  return SkipBlock(context) == -1 ? -1 : -2;
}

// By province: the order of the units standing there, as saved. The units enter their
// provinces country by country when the countries are read, so the order is applied after.
std::map<int, std::vector<CObjectId>> g_SavedUnitOrder;

// The improvement dates: "church = { date }" for each kind that has one. 0 after "}", -1 at
// the end of the file, -2 after a reported error.
int ReadImprovementDates(CParseContext& context, CProvince& province) {
  for (;;) {
    const int result = context.ReadStatement();
    if (result == 1) {
      const int kind = BuildingKindOfKey(context.key.kind);
      if (kind < 0 || !context.value.Is(kTokenLeftCurly)) {
        return FailBlock(context, "Province : Unexpected field");
      }
      const int read = ReadDateBlock(context, province.improvements[kind].date);
      if (read != 0) return read;
      continue;
    }
    if (result == -2) return FailBlock(context, "Province : Unexpected field");
    if (const int end = AfterStatements(context); end != 1) return end;
  }
}

// Only yes writes the flag. A no leaves it as it stood, and any other value is reported without
// ending the block, since both cases in ReadProvince go on to the next statement.
void ReadFlag(CParseContext& context, bool& flag) {
  if (context.value.Is(kKeywordYes)) {
    flag = true;
  } else if (!context.value.Is(kKeywordNo)) {
    context.ReportError("Illegal Argument");
  }
}

}  // namespace

CBlockNode* WriteProvince(const CProvince& province) {
  auto* block = new CBlockNode();
  // ReadProvince has no case for this key and would fail the block on it, so the id must be taken
  // beforehand, when the province to fill is chosen.
  block->Add(new CPairNode(kKeywordId, new CIntNode(province.Number())));
  block->Add(new CPairNode(kKeywordWinter, new CBoolNode(province.winter)));
  block->Add(new CPairNode(kKeywordStorm, new CBoolNode(province.storm)));
  for (int k = 0; k < kBuildingKindCount; ++k) {
    block->Add(new CPairNode(kLevelKeys[k], new CIntNode(province.GetBuildingLevel(k))));
  }
  block->Add(new CPairNode(kKeywordGrain, new CIntNode(province.grainBase)));
  block->Add(new CPairNode(kKeywordTrade, new CIntNode(province.tradeBase)));
  block->Add(new CPairNode(kKeywordTax, new CIntNode(province.taxBase)));
  // Saved games: the improvement dates and the order of the units standing here.
  auto* dates = new CBlockNode();
  for (int k = 0; k < kBuildingKindCount; ++k) {
    // Unset dates are left out, so the reader finds no statement for those kinds and leaves their
    // dates alone.
    if (province.improvements[k].date.IsZero()) continue;
    dates->Add(new CPairNode(kLevelKeys[k], MakeDateNode(province.improvements[k].date)));
  }
  if (dates->ChildCount() > 0) {
    block->Add(new CPairNode(kKeywordDateupgraded, dates));
  } else {
    // The empty block has no parent to hold it; taking and dropping a reference lets its own
    // counting dispose of it.
    dates->AddRef();
    dates->Release();
  }
  if (!province.units.IsEmpty()) {
    auto* units = new CBlockNode();
    for (const CUnit* unit : province.units) {
      // Each unit becomes two plain numbers, in list order: ids (4, 17) and (4, 9) are written as
      // 4 17 4 9. ReadProvince relies on this pairing.
      units->Add(new CIntNode(unit->Id().type));
      units->Add(new CIntNode(unit->Id().number));
    }
    block->Add(new CPairNode(kKeywordUnits, units));
  }
  const SaveGameServices& services = SaveServices();
  if (services.writeConstruction) {
    for (CConstruction* construction : province.constructions) {
      if (CDataNode* node = services.writeConstruction(construction)) {
        block->Add(new CPairNode(kKeywordConstruction, node));
      }
    }
  }
  return block;
}

int ReadProvince(CProvince& province, CParseContext& context) {
  for (;;) {
    int result = context.ReadStatement();
    if (result == 1) {
      const CToken& value = context.value;
      const int key = context.key.kind;
      if (int kind = BuildingKindOfKey(key); kind >= 0) {
        if (value.Is(kTokenNumber)) {
          const int level = value.IntValue();
          if (level < 0 || level > kMaxBuildingLevel) {
            return FailBlock(context, "Province : building level out of range");
          }
          province.SetBuildingLevel(kind, level);
        }
        continue;
      }
      switch (key) {
        case kKeywordWinter:
          ReadFlag(context, province.winter);
          continue;
        case kKeywordStorm:
          ReadFlag(context, province.storm);
          continue;
        // Three keys share one range test, both ends allowed; the conditional expression after it
        // yields the field itself, so the assignment lands in the base that matches the key.
        case kKeywordGrain:
        case kKeywordTrade:
        case kKeywordTax:
          if (value.Is(kTokenNumber)) {
            const int base = value.IntValue();
            if (base < -kMaxProvinceBase || base > kMaxProvinceBase) {
              return FailBlock(context, "Province : base out of range");
            }
            (key == kKeywordGrain  ? province.grainBase
             : key == kKeywordTrade ? province.tradeBase
                                    : province.taxBase) = base;
          }
          continue;
        case kKeywordDateupgraded: {
          // This break leaves the switch, not the loop, and so ends at the "Unexpected field"
          // failure after it.
          if (!value.Is(kTokenLeftCurly)) break;
          const int read = ReadImprovementDates(context, province);
          if (read == -1) return -1;
          if (read != 0) {
            NoteLoadError();
            return SkipBlock(context) == -1 ? -1 : -2;
          }
          continue;
        }
        case kKeywordUnits: {
          if (!value.Is(kTokenLeftCurly)) break;
          CList<int> numbers;
          if (context.ReadIntList(numbers) != 0) return -1;
          if (numbers.Count() % 2 != 0) return FailBlock(context, "Province : Unexpected field");
          std::vector<CObjectId>& order = g_SavedUnitOrder[province.Number()];
          // A second units statement for the same province replaces the first.
          order.clear();
          bool type = true;
          for (int number : numbers) {
            if (type) {
              // The first number of a pair opens an id with number 0 and the next one fills it in:
              // 4 17 4 9 gives (4, 17) and (4, 9). The even count checked above means that no id
              // is left half filled.
              order.emplace_back(static_cast<std::uint16_t>(number), 0);
            } else {
              order.back().number = number;
            }
            type = !type;
          }
          continue;
        }
        case kKeywordConstruction: {
          const SaveGameServices& services = SaveServices();
          if (!value.Is(kTokenLeftCurly) || !services.readConstruction) break;
          int read = services.readConstruction(context, province);
          if (read == -1) return -1;
          if (read != 0) {
            // The construction's reader has reported; the rest of the province goes.
            NoteLoadError();
            return SkipBlock(context) == -1 ? -1 : -2;
          }
          continue;
        }
        default:
          break;
      }
      return FailBlock(context, "Province : Unexpected field");
    }
    if (result == -2) return FailBlock(context, "Province : Unexpected field");
    if (const int end = AfterStatements(context); end != 1) return end;
  }
}

// Orders stay until this or ApplySavedUnitOrder empties the map. Left over, they would still be
// applied to provinces for which the next file names no units.
void ClearSavedUnitOrder() { g_SavedUnitOrder.clear(); }

// Must run once the units stand in their provinces, since ids are matched against the province's
// current list. With 9, 17, 30 saved and 17, 5, 9 present, the result is 9, 17, 5: the absent 30
// is skipped and 5 follows.
void ApplySavedUnitOrder() {
  for (const auto& [number, order] : g_SavedUnitOrder) {
    CProvince* province = GetProvince(number);
    if (!province) continue;
    // The units named first, in the saved order; any other keeps its place after them.
    std::vector<CUnit*> sorted;
    for (const CObjectId& id : order) {
      for (CUnit* unit : province->units) {
        if (unit->Id() == id) {
          sorted.push_back(unit);
          break;
        }
      }
    }
    std::vector<CUnit*> rest;
    for (CUnit* unit : province->units) {
      if (std::find(sorted.begin(), sorted.end(), unit) == sorted.end()) rest.push_back(unit);
    }
    // Both vectors must be complete before this, as the list is their only source.
    province->units.RemoveAll();
    for (CUnit* unit : sorted) province->units.Append(unit);
    for (CUnit* unit : rest) province->units.Append(unit);
  }
  g_SavedUnitOrder.clear();
}
