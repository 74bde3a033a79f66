#include "ai/ai_prefs.h"

#include "core/keywords.h"
#include "core/parse_context.h"
#include "core/tokenizer.h"
#include "world/country/country_services.h"
#include "world/map/map_tables.h"

namespace {

// The area list after "area =": names up to the closing brace; the end of the file ends it
// too. A single name without braces is a list of one.
void ReadAreaList(CParseContext& context, CList<int>& area) {
  area.RemoveAll();
  if (!context.value.Is(kTokenLeftCurly)) {
    area.Append(GetRegionByName(context.value.text));
    return;
  }
  CTokenizer* tokens = context.Tokenizer();
  while (tokens->Next() == 1) {
    const CToken& token = tokens->Current();
    if (token.Is(kTokenRightCurly)) return;
    area.Append(GetRegionByName(token.text));
  }
}

}  // namespace

int CAIPrefs::Read(CParseContext& context) {
  for (;;) {
    const int answer = context.ReadStatement();
    if (answer == 1) {
      switch (context.key.kind) {
        case kKeywordTradingpost: tradingpost = context.value.IntValue(); break;
        case kKeywordNeighbour: neighbour = context.value.IntValue(); break;
        case kKeywordEnemies: enemies = context.value.IntValue(); break;
        case kKeywordExpansion: expansion = context.value.IntValue(); break;
        case kKeywordTraders: traders = context.value.IntValue(); break;
        case kKeywordMonopoly: monopoly = context.value.IntValue(); break;
        case kKeywordWar: war = context.value.IntValue(); break;
        case kKeywordArea: ReadAreaList(context, area); break;
        default:
          context.ReportError("ai-prefs : Unexpected field");
          return -2;
      }
      continue;
    }
    if (context.Tokenizer()->Peek().Is(kTokenEndOfFile)) return 0;
    // A closing brace is no statement: the read ends there rather than meeting it again.
    if (answer == 0) return 0;
  }
}

void RegisterAIPreferences() {
  CountryServicesForUpdate().makePreferences = []() -> CNamedObject* { return new CAIPrefs; };
}
