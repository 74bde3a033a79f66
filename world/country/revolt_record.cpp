/*
 * Fills an array of revolt records, indexed by country id, from a text file. LoadRevoltRecords
 * opens the file, ReadRevoltFile finds the country blocks, and CRevoltRecord::Read takes over
 * inside each one until its closing brace. An end of file inside a block travels back up as -1,
 * while an end between statements is the normal finish.
 */
#include "world/country/revolt_record.h"

#include "core/keywords.h"
#include "core/parse_context.h"
#include "world/session/block_reading.h"
#include "world/session/date_block.h"

int CRevoltRecord::Read(CParseContext& context) {
  for (;;) {
    if (context.ReadStatement() == 1) {
      const CToken& value = context.value;
      // Dates and the two lists are read only from a block; given as plain values they are ignored
      // and the fields keep what they had.
      bool block = value.Is(kTokenLeftCurly);
      int result = 0;
      switch (context.key.kind) {
        case kKeywordDate:
        case kKeywordExpirydate:
          if (block) {
            CDate& target = context.key.Is(kKeywordDate) ? date : expirydate;
            result = ReadDateBlock(context, target);
          }
          break;
        case kKeywordCapital:
          capital = value.IntValue();
          break;
        case kKeywordGroup:
          switch (value.kind) {
            case kKeywordLatin:
              group = kGroupLatin;
              break;
            case kKeywordOrthodox:
              group = kGroupOrthodox;
              break;
            case kKeywordMuslim:
              group = kGroupMuslim;
              break;
            case kKeywordExotic:
              group = kGroupExotic;
              break;
            default:
              context.ReportError("Illegal tech group");
              // The group stays as it was, and a block standing in place of the word is skipped so
              // that reading resumes after it.
              result = SkipStatementValue(context);
              break;
          }
          break;
        case kKeywordMinimum:
        case kKeywordExtra:
          if (block) {
            result = context.ReadIntList(context.key.Is(kKeywordMinimum) ? minimum : extra);
          }
          break;
        default:
          result = SkipStatementValue(context);
          break;
      }
      if (result == -1) return -1;
      continue;
    }
    if (const int end = AfterStatements(context); end != 1) return end;
  }
}

int ReadRevoltFile(CParseContext& context, RevoltRecords& records) {
  CTokenizer& tokenizer = *context.Tokenizer();
  for (;;) {
    int result = context.ReadStatement();
    if (result == -1) return 0;
    if (result == 0) {
      // A "}" without its block.
      tokenizer.Next();
      continue;
    }
    if (result != 1) continue;
    int id = GetCountryIdByTag(context.key.text);
    // Id 0 marks an unknown tag, so it never selects a record. A block under REB, for example, is
    // read into records[65].
    bool isTag = id != 0 && context.key.Is(kTokenString);
    if (isTag && context.value.Is(kTokenLeftCurly)) {
      // A repeated tag reads into the same record again, on top of its earlier content.
      if (records[id].Read(context) == -1) return -1;
    } else if (SkipStatementValue(context) == -1) {
      return -1;
    }
  }
}

int LoadRevoltRecords(std::string_view path, RevoltRecords& records) {
  CParseContext context(path, "r");
  return ReadRevoltFile(context, records);
}
