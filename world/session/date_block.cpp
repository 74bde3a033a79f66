/*
 * Turns date blocks into CDate values and back. The file names the month by its word while CDate
 * counts it from 0, so both directions need the month keywords numbered in calendar order without
 * gaps. Fields are stored as they are read, so a block that fails later leaves the date partly
 * changed.
 */
#include "world/session/date_block.h"

#include <algorithm>
#include <cstdint>

#include "core/data_node.h"
#include "core/date.h"
#include "core/keywords.h"
#include "core/parse_context.h"
#include "world/session/block_reading.h"

int ReadDateBlock(CParseContext& context, CDate& date) {
  for (;;) {
    if (context.ReadStatement() == 1) {
      const CToken& value = context.value;
      switch (context.key.kind) {
        case kKeywordYear:
          if (value.Is(kTokenNumber)) {
            date.year = static_cast<std::int16_t>(static_cast<std::uint16_t>(value.IntValue()));
          }
          break;
        case kKeywordMonth:
          if (value.kind >= kKeywordJanuary && value.kind <= kKeywordDecember) {
            date.month = static_cast<std::int8_t>(value.kind - kKeywordJanuary);
          } else {
            context.ReportError("Unknown month");
          }
          break;
        case kKeywordDay:
          if (value.Is(kTokenNumber)) {
            date.day = static_cast<std::int8_t>(static_cast<std::uint8_t>(value.IntValue()));
          }
          // The limits apply after the narrowing to 8 bits: 31 becomes 29, while 200 has already
          // turned into -56 and becomes 0.
          if (date.day >= 30) date.day = 29;
          if (date.day < 0) date.day = 0;
          break;
        default:
          context.ReportError("Date : Unexpected field");
          return -2;
      }
      continue;
    }
    if (const int end = AfterStatements(context); end != 1) return end;
  }
}

CBlockNode* MakeDateNode(const CDate& date) {
  auto* block = new CBlockNode();
  block->Add(new CPairNode(kKeywordYear, new CIntNode(date.year)));
  // Keeps the keyword within the twelve months: 12 is written as December, -1 as January.
  int month = std::clamp<int>(date.month, 0, 11);
  block->Add(new CPairNode(kKeywordMonth, new CIdentifierNode(kKeywordJanuary + month)));
  block->Add(new CPairNode(kKeywordDay, new CIntNode(date.day)));
  return block;
}
