// Reading an id block of a data file.
#include "core/keywords.h"
#include "core/object_id.h"
#include "core/parse_context.h"

int CObjectId::Read(CParseContext& context) {
  for (;;) {
    if (context.ReadStatement() == 1) {
      if (context.key.Is(kKeywordType)) {
        // The cast keeps the low 16 bits: 70000 becomes 4464.
        type = static_cast<std::uint16_t>(context.value.IntValue());
      } else if (context.key.Is(kKeywordId)) {
        number = context.value.IntValue();
      } else {
        return -2;
      }
      continue;
    }
    // Results 0, -1 and -2 all come here, so the next token decides. After a malformed statement
    // the loop simply reads on.
    CTokenizer* tokenizer = context.Tokenizer();
    if (!tokenizer) return -1;
    const CToken& next = tokenizer->Peek();
    if (next.Is(kTokenRightCurly)) {
      tokenizer->Next();
      return 0;
    }
    if (next.Is(kTokenEndOfFile)) return -1;
  }
}
