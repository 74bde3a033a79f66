/*
 * Reads a data file one "key = value" statement at a time and writes tokens back through the same
 * tokenizer class. ReadFile repeats ReadTopLevelObject, which fills key, equals and value through
 * ReadStatement and passes the context to the reader registered for that key. An include runs the
 * same loop in a child context, whose errors also count in its parents. The readers have to be set
 * before reading starts, because a block key without one ends the file as illegal.
 */
#include "core/parse_context.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "core/error.h"
#include "core/keywords.h"
#include "platform/paths.h"

namespace {

// Shared by all contexts, included files too.
TopLevelReaders g_TopLevelReaders;

}  // namespace

void SetTopLevelReaders(const TopLevelReaders& readers) { g_TopLevelReaders = readers; }

const TopLevelReaders& GetTopLevelReaders() { return g_TopLevelReaders; }

CParseContext::CParseContext(std::string_view path, const char* mode)
    : CParseContext(path, mode, nullptr) {}

// The parent is held as a plain pointer and has to outlive the child; ReadInclude ensures this by
// keeping the child on its stack. A file opened directly has depth 0.
CParseContext::CParseContext(std::string_view path, const char* mode, const CParseContext* parent)
    : tokenizer_(std::make_unique<CTokenizer>(path, mode)),
      parent_(parent),
      includeDepth_(parent ? parent->includeDepth_ + 1 : 0) {}

CParseContext::CParseContext(std::string& output)
    : tokenizer_(std::make_unique<CTokenizer>(output)) {}

CParseContext::~CParseContext() = default;

int CParseContext::Close() { return tokenizer_->Close() ? 0 : -2; }

namespace {

// No field of a data file holds more than 32 bits or more than a float.
bool IsHugeNumber(const CToken& token) {
  if (!token.Is(kTokenNumber) && !token.Is(kTokenFloat)) return false;
  // Nine digits, points and dashes stay below both limits.
  if (token.Is(kTokenNumber) && std::char_traits<char>::length(token.text) <= 9) return false;
  const double magnitude = std::fabs(DataTextToDouble(token.text));
  const double limit = token.Is(kTokenNumber) ? 4294967295.0 : std::numeric_limits<float>::max();
  // Written as a negation so that a NaN counts as too large. 4294967295 passes and 4294967296 does
  // not; the sign plays no part.
  return !(magnitude <= limit);
}

}  // namespace

int CParseContext::ReadStatement() {
  CTokenizer& tokenizer = *tokenizer_;
  int peeked = tokenizer.Peek().kind;
  // The brace stays unread so that the reader of the enclosing block can take it as its own end.
  if (peeked == kTokenRightCurly) return 0;
  if (peeked == kTokenEndOfFile) return -1;
  tokenizer.Next();
  // Each token is copied before the next call to Next moves the tokenizer on.
  tokenizer.CopyCurrent(key);
  if (tokenizer.Next() == 0) return -1;
  if (tokenizer.Current().kind != kTokenEquals) return -2;
  tokenizer.CopyCurrent(equals);
  if (tokenizer.Next() == 0) return -1;
  tokenizer.CopyCurrent(value);
  // A short number cannot pass the limit, which spares the common case the conversion to double.
  if (value.Is(kTokenNumber) && tokenizer.CurrentLength() <= 9) return 1;
  if (IsHugeNumber(value)) {
    ReportError("Number out of range");
    // Replaced only after the report, which still shows the number as it stood in the file. The
    // kind is kept.
    value.Set(value.kind, "0");
  }
  return 1;
}

int CParseContext::ReadTopLevelObject() {
  currentCountry = nullptr;
  int result = ReadStatement();
  if (result == -1 || result == -2) return result;
  if (result == 0) {
    // A "}" without its block: taken and reported, and reading goes on.
    tokenizer_->Next();
    // The report prints key, equals and value, so the brace goes into key and the rest of the
    // previous statement is cleared.
    key = tokenizer_->Current();
    equals.Reset();
    value.Reset();
    ReportError("Unexpected right curly");
    return 0;
  }

  const TopLevelReaders& readers = g_TopLevelReaders;
  bool block = value.kind == kTokenLeftCurly;
  switch (key.kind) {
    case kKeywordCountry:
    case kKeywordProvince: {
      // The reader's result is dropped, so a failed country or province does not stop the file. A
      // value that is no block is passed over without a report.
      auto reader = key.kind == kKeywordCountry ? readers.country : readers.province;
      if (!reader) break;
      if (block) reader(*this);
      return 0;
    }
    case kKeywordGlobaldata:
    case kKeywordInterface:
    case kKeywordHeader: {
      auto reader = key.kind == kKeywordGlobaldata  ? readers.globaldata
                    : key.kind == kKeywordInterface ? readers.interfaceBlock
                                                    : readers.header;
      if (!reader) break;
      // The result goes back unchanged: -1 or -2 from the reader ends the loop over this file.
      if (block) return reader(*this);
      ReportError("No left curly");
      return 0;
    }
    case kKeywordCombat:
      if (!readers.combat) break;
      // Any answer but 0 becomes -2, so a reader's -1 is not taken for the end of the file.
      return readers.combat(*this) == 0 ? 0 : -2;
    case kKeywordEventschedule:
    case kKeywordEventqueue: {
      auto reader = key.kind == kKeywordEventschedule ? readers.eventSchedule : readers.eventQueue;
      if (!reader) break;
      // A missing brace ends the reading here, while for the globaldata, interface and header keys
      // it is reported and the file goes on.
      if (!block) {
        ReportError("No left curly");
        return -2;
      }
      return reader(*this) == 0 ? 0 : -2;
    }
    case kKeywordEndofsave:
      if (!readers.endMark) break;
      return readers.endMark(*this) == 0 ? 0 : -2;
    case kKeywordInclude:
      return ReadInclude();
    default:
      break;
  }
  ReportError("Illegal top level object");
  return -2;
}

int CParseContext::ReadInclude() {
  std::string path = value.text;
  // The first file has depth 0, so files at depths 1 to 16 are opened and an include inside the
  // one at depth 16 is refused. The answer 0 lets the including file read on.
  if (includeDepth_ >= kMaxIncludeDepth) {
    ReportError("Includes nested too deep");
    return 0;
  }
  // A path that leaves the data folder is refused by the resolver and fails to open below,
  // as a missing file does.
  if (!platform::IsRefusedDataPath(path)) {
    std::string resolved = platform::ResolveDataPath(path);
    // The whole chain is compared, not just this file, so A including B including A is caught as
    // well.
    for (const CParseContext* open = this; open; open = open->parent_) {
      if (platform::ResolveDataPath(open->Path()) == resolved) {
        ReportError("Recursive include");
        return 0;
      }
    }
  }
  CParseContext included(path, "r", this);
  if (!included.IsOpen()) {
    // The tokenizer has shown "Couldn't open file"; the file that names it counts the error.
    for (const CParseContext* context = this; context; context = context->parent_) {
      ++context->errorCount_;
    }
    return 0;
  }
  int result;
  do {
    // An error ends only the included file; its result is not passed on.
    result = included.ReadTopLevelObject();
  } while (result != -1 && result != -2);
  return 0;
}

int CParseContext::ReadFile() {
  int result;
  do {
    result = ReadTopLevelObject();
  } while (result != -1 && result != -2);
  return 0;
}

int CParseContext::ReadIntList(CList<int>& list) {
  CTokenizer& tokenizer = *tokenizer_;
  for (;;) {
    const CToken& token = tokenizer.Peek();
    switch (token.kind) {
      case kTokenEndOfFile:
        return -1;
      case kTokenRightCurly:
        tokenizer.Next();
        return 0;
      case kTokenNumber:
        if (IsHugeNumber(token)) {
          // Copied so that the report names this number; key and equals are still those of the
          // statement that opened the list. The number is left out, not entered as 0: "1
          // 5000000000 3" gives 1 and 3.
          value = token;
          ReportError("Number out of range");
        } else {
          list.Append(token.IntValue());
        }
        tokenizer.Next();
        break;
      default:
        // Commas, and anything else that has no place in a list.
        tokenizer.Next();
        break;
    }
  }
}

void CParseContext::ReportError(const char* message) {
  std::string path = Path();
  // The first call only measures and the second prints, so both need the same format and
  // arguments. A negative length leaves the text empty.
  int length = std::snprintf(nullptr, 0, "ERROR : (%s) '%s %s %s' Line = %d file = %s",
                             message ? message : "", key.text, equals.text, value.text,
                             tokenizer_->LineNumber() + 1, path.c_str());
  std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
  std::snprintf(text.data(), text.size() + 1, "ERROR : (%s) '%s %s %s' Line = %d file = %s",
                message ? message : "", key.text, equals.text, value.text,
                tokenizer_->LineNumber() + 1, path.c_str());
  for (const CParseContext* context = this; context; context = context->parent_) {
    ++context->errorCount_;
  }
  // Passed as an argument, not as the format, because text from the file may hold percent signs.
  CriticalError("%s", text.c_str());
}

int CParseContext::WriteToken(const CToken& token) {
  if (!tokenizer_->IsOpen()) return -2;
  const char* text = CTokenizer::TokenText(token.kind);
  // Kinds without a fixed text print the token's own; the none and end-of-file kinds print nothing
  // and count as success.
  if (!text) {
    if (token.kind == kTokenNone || token.kind == kTokenEndOfFile) return 0;
    text = token.text;
  }
  // A blank after an opening quote or a string would become part of the quoted text.
  bool bare = token.kind == kTokenQuote || token.kind == kTokenString ||
              token.kind == kTokenLineBreak || token.kind == kTokenIndent ||
              token.kind == kTokenBlank;
  if (!tokenizer_->Write(text)) return -2;
  if (!bare && !tokenizer_->Write(" ")) return -2;
  return 0;
}

int CParseContext::WriteText(std::string_view text) {
  if (!tokenizer_->Write(text) || !tokenizer_->Write(" ")) return -2;
  return 0;
}

int CParseContext::WriteTokenTimes(const CToken& token, int n) {
  for (int i = 0; i < n; ++i) {
    // Stops at the first failure, leaving the earlier copies written. With n of 0 or less nothing
    // is written and the answer is 0.
    if (int result = WriteToken(token); result != 0) return result;
  }
  return 0;
}
