// The province block of scenarios and saved games.
#include "core/data_node.h"
#include "core/keywords.h"
#include "core/parse_context.h"
#include "world/session/block_reading.h"
#include "world/map/province.h"
#include "world/session/save_game.h"
#include "world/session/save_services.h"

namespace {

constexpr int kLevelKeys[kBuildingKindCount] = {kKeywordChurch,   kKeywordCastle, kKeywordMarket,
                                                kKeywordFarm,     kKeywordCity,   kKeywordBarrack,
                                                kKeywordFortress, kKeywordHarbour};

int BuildingKindOfKey(int keywordId) {
  for (int k = 0; k < kBuildingKindCount; ++k) {
    if (kLevelKeys[k] == keywordId) return k;
  }
  return -1;
}

// Reports the error and passes over the rest of the block: -2, or -1 when the file ended.
int FailBlock(CParseContext& context, const char* message) {
  ReportLoadError(context, message);
  if (SkipStatementValue(context) == -1) return -1;
  return SkipBlock(context) == -1 ? -1 : -2;
}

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
  block->Add(new CPairNode(kKeywordId, new CIntNode(province.Number())));
  block->Add(new CPairNode(kKeywordWinter, new CBoolNode(province.winter)));
  block->Add(new CPairNode(kKeywordStorm, new CBoolNode(province.storm)));
  for (int k = 0; k < kBuildingKindCount; ++k) {
    block->Add(new CPairNode(kLevelKeys[k], new CIntNode(province.GetBuildingLevel(k))));
  }
  block->Add(new CPairNode(kKeywordGrain, new CIntNode(province.grainBase)));
  block->Add(new CPairNode(kKeywordTrade, new CIntNode(province.tradeBase)));
  block->Add(new CPairNode(kKeywordTax, new CIntNode(province.taxBase)));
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
        if (value.Is(kTokenNumber)) province.SetBuildingLevel(kind, value.IntValue());
        continue;
      }
      switch (key) {
        case kKeywordWinter:
          ReadFlag(context, province.winter);
          continue;
        case kKeywordStorm:
          ReadFlag(context, province.storm);
          continue;
        case kKeywordGrain:
          if (value.Is(kTokenNumber)) province.grainBase = value.IntValue();
          continue;
        case kKeywordTrade:
          if (value.Is(kTokenNumber)) province.tradeBase = value.IntValue();
          continue;
        case kKeywordTax:
          if (value.Is(kTokenNumber)) province.taxBase = value.IntValue();
          continue;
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
