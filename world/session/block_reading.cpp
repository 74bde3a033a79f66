/*
 * Works on the context's tokenizer directly, for content whose opening brace is already taken.
 * Tokens that may belong to the next reader are peeked at first. That is why AfterStatements takes
 * a closing brace but leaves a following statement whole for ReadStatement.
 */
#include "world/session/block_reading.h"

#include "core/parse_context.h"
#include "core/tokenizer.h"

int ReadNumberTable(CParseContext& context, float* values, int count, const char* tooManyMessage,
                    const char* unexpectedMessage) {
  CTokenizer& tokenizer = *context.Tokenizer();
  int read = 0;
  for (;;) {
    const CToken& token = tokenizer.Peek();
    if (token.Is(kTokenRightCurly)) {
      tokenizer.Next();
      return read;
    }
    if (token.Is(kTokenNumber)) {
      tokenizer.Next();
      // The surplus number has already been taken when the error is reported.
      if (read >= count) {
        context.ReportError(tooManyMessage);
        return read;
      }
      values[read++] = static_cast<float>(tokenizer.Current().FloatValue());
      continue;
    }
    if (token.Is(kTokenComma)) {
      tokenizer.Next();
      continue;
    }
    context.ReportError(unexpectedMessage);
    return read;
  }
}

int SkipBlock(CParseContext& context) {
  CTokenizer& tokenizer = *context.Tokenizer();
  // Starts at 1 for the brace already taken: over "a { b } c }" the depth goes 2, 1, 0, and the
  // last brace ends the skip.
  int depth = 1;
  while (tokenizer.Next() == 1) {
    const CToken& token = tokenizer.Current();
    if (token.Is(kTokenLeftCurly)) {
      ++depth;
    } else if (token.Is(kTokenRightCurly) && --depth == 0) {
      return 0;
    }
  }
  return -1;
}

int AfterStatements(CParseContext& context) {
  CTokenizer& tokenizer = *context.Tokenizer();
  const CToken& next = tokenizer.Peek();
  if (next.Is(kTokenRightCurly)) {
    tokenizer.Next();
    return 0;
  }
  if (next.Is(kTokenEndOfFile)) return -1;
  return 1;
}

int SkipStatementValue(CParseContext& context) {
  return context.value.Is(kTokenLeftCurly) ? SkipBlock(context) : 0;
}
