// The reading (or writing) state of one curly-brace data file: the statement reader, the
// top-level reader with include, integer lists, the error report and the token writer.
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "core/list.h"
#include "core/tokenizer.h"

class CCountry;
class CParseContext;

// Readers of the top-level blocks, registered by the game world. Each is called after the
// statement "key = {" and reads the block's content; it answers 0 when the block was read
// and -2 on an error (the combat reader: 0 when a combat was made, -2 otherwise, and it is
// called whatever the value). A key whose reader is not registered is an illegal key.
struct TopLevelReaders {
  int (*country)(CParseContext& context) = nullptr;
  int (*province)(CParseContext& context) = nullptr;
  int (*globaldata)(CParseContext& context) = nullptr;
  int (*interfaceBlock)(CParseContext& context) = nullptr;
  // Replaces the current scenario header with a new one and reads it.
  int (*header)(CParseContext& context) = nullptr;
  int (*combat)(CParseContext& context) = nullptr;
  // A saved game's scripted-event schedule and event queue (blocks) and its end mark (a
  // plain value).
  int (*eventSchedule)(CParseContext& context) = nullptr;
  int (*eventQueue)(CParseContext& context) = nullptr;
  int (*endMark)(CParseContext& context) = nullptr;
};
void SetTopLevelReaders(const TopLevelReaders& readers);
const TopLevelReaders& GetTopLevelReaders();

// Nested includes deeper than this are refused.
inline constexpr int kMaxIncludeDepth = 16;

class CParseContext {
 public:
  // Opens the tokenizer on the data file in the C mode ("r" or "w").
  CParseContext(std::string_view path, const char* mode);
  // Writes into the text in memory (kept alive by the caller) until Close.
  explicit CParseContext(std::string& output);
  ~CParseContext();
  CParseContext(const CParseContext&) = delete;
  CParseContext& operator=(const CParseContext&) = delete;

  // Closes the file. 0, or -2 when the file was not open or written data could not be
  // stored. Afterwards reads see the end of the file and writes fail.
  int Close();
  // Writing: stores what was written on the disk (fsync). 0, or -2 on failure.
  int Sync() { return tokenizer_->Sync() ? 0 : -2; }
  CTokenizer* Tokenizer() { return tokenizer_.get(); }
  bool IsOpen() const { return tokenizer_->IsOpen(); }
  const std::string& Path() const { return tokenizer_->Path(); }

  // Reads one "key = value" statement into key, equals and value: 1 when read, 0 when the
  // next token is "}" (left unread), -1 at the end of the file, -2 when the second token is
  // not "=" (both tokens consumed). A value "{" leaves the block content unread. A number
  // too large for any field (beyond 32 bits, or beyond a float) is reported and read as 0.
  int ReadStatement();
  // One top-level statement: 0 when read, -1 at the end of the file, -2 on an error.
  int ReadTopLevelObject();
  // Reads top-level objects until the end of the file or the first error; answers 0.
  int ReadFile();
  // The same as ReadTopLevelObject.
  int ReadNextObject() { return ReadTopLevelObject(); }
  // Reads the content of an integer list after "key = {": numbers are appended, commas
  // dropped, any other token skipped. 0 after the closing "}", -1 at the end of the file.
  int ReadIntList(CList<int>& list);

  // Shows "ERROR : (message) 'key = value' Line = n file = path" through the error box.
  // Counted here and in every context that included this one.
  void ReportError(const char* message);
  int ErrorCount() const { return errorCount_; }

  // Writing. Each answers 0, or -2 when the file is not open or the write failed.
  // Prints the token's text, followed by one blank except for quotes, strings, line
  // breaks, indents and blanks.
  int WriteToken(const CToken& token);
  // Prints the text and one blank.
  int WriteText(std::string_view text);
  int WriteTokenTimes(const CToken& token, int n);

  CToken key;
  CToken equals;
  CToken value;
  // The country whose block is being read; cleared at every top-level statement.
  CCountry* currentCountry = nullptr;

 private:
  CParseContext(std::string_view path, const char* mode, const CParseContext* parent);
  int ReadInclude();

  std::unique_ptr<CTokenizer> tokenizer_;
  const CParseContext* parent_ = nullptr;
  int includeDepth_ = 0;
  mutable int errorCount_ = 0;
};
