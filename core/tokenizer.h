// The curly-brace data-file language: tokens and the tokenizer that splits a file into them.
// The tokenizer also holds the output file of the writers.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

// Token kinds. 10 to 500 and 510 to 519 are keywords, the kind being the keyword id.
inline constexpr int kTokenNone = 0;
inline constexpr int kTokenEquals = 1;
inline constexpr int kTokenQuote = 2;
inline constexpr int kTokenLeftCurly = 3;
inline constexpr int kTokenRightCurly = 4;
inline constexpr int kTokenLeftParen = 5;
inline constexpr int kTokenRightParen = 6;
inline constexpr int kTokenComma = 8;
inline constexpr int kTokenComment = 9;
inline constexpr int kTokenNumber = 501;
inline constexpr int kTokenFloat = 502;   // made by the writers only
inline constexpr int kTokenYesNo = 503;   // made by the writers only ("yes" reads as keyword 70)
inline constexpr int kTokenString = 504;  // a quoted string, or a word that is no keyword or number
inline constexpr int kTokenLineBreak = 505;  // writer only
inline constexpr int kTokenIndent = 506;     // writer only
inline constexpr int kTokenBlank = 507;      // writer only
inline constexpr int kTokenEndOfFile = 508;  // set by CTokenizer::Peek

// Longest token text; longer words and strings are cut to this (and consumed whole).
inline constexpr std::size_t kTokenTextMax = 1023;

// Decimal conversions of data texts, the same in every locale. Leading white space and one
// sign are accepted; conversion stops at the first other character; 0 when there is none.
// Integers beyond the int range saturate.
int DataTextToInt(const char* text);
double DataTextToDouble(const char* text);

struct CToken {
  int kind = kTokenNone;
  // Always terminated; bytes after the terminator are undefined.
  char text[kTokenTextMax + 1];

  CToken() { text[0] = '\0'; }
  CToken(const CToken& other) { *this = other; }
  // Copies the kind and the text up to its terminator.
  CToken& operator=(const CToken& other);

  void Reset();
  // Copies the text, cut to kTokenTextMax characters.
  void Set(int newKind, std::string_view newText);

  static CToken FromInt(int value);                  // kind 501, "%d"
  static CToken FromFloat(float value);              // kind 502, "%f" (six decimals)
  static CToken FromYesNo(bool value);               // kind 503, "yes" or "no"
  static CToken FromString(std::string_view value);  // kind 504
  // A keyword or single-character token, printed with its fixed text.
  static CToken FromKind(int kind);

  int IntValue() const { return DataTextToInt(text); }
  double FloatValue() const { return DataTextToDouble(text); }
  bool Is(int k) const { return kind == k; }
};

class CTokenizer {
 public:
  // Opens the data file (Windows-form path) in the C mode: "r" for reading, "w" for writing.
  // A file that does not open is reported ("Couldn't open file:...") and reads as empty.
  CTokenizer(std::string_view path, const char* mode);
  // Writing into memory: every write appends to the text, which the caller keeps alive;
  // open until Close. The path is empty.
  explicit CTokenizer(std::string& output);
  ~CTokenizer();
  CTokenizer(const CTokenizer&) = delete;
  CTokenizer& operator=(const CTokenizer&) = delete;

  // Reads the next token into the current token: 1 when one was read, 0 at the end of the
  // file (the current token is then left as it was).
  int Next() {
    if (lookAhead_) {
      lookAhead_ = false;
      return lastResult_;
    }
    return Read();
  }
  // Reads the next token once and holds it, so that the following Next delivers it again;
  // at the end of the file the kind becomes kTokenEndOfFile.
  const CToken& Peek() {
    if (!lookAhead_) PeekAhead();
    return token_;
  }
  const CToken& Current() const { return token_; }
  // The length of the current token's text.
  std::size_t CurrentLength() const { return tokenLength_; }
  // Copies the current token, as CToken's assignment does.
  void CopyCurrent(CToken& target) const {
    target.kind = token_.kind;
    if (tokenLength_ < kCopyChunk) {
      // Both texts hold more than a chunk.
      std::memcpy(target.text, token_.text, kCopyChunk);
    } else {
      std::memcpy(target.text, token_.text, tokenLength_ + 1);
    }
  }

  // Token texts are copied in chunks of this size; the read buffer holds one more past
  // its end mark.
  static constexpr std::size_t kCopyChunk = 16;

  bool IsOpen() const { return file_ != nullptr || output_ != nullptr; }
  // Line feeds read so far (reports show this plus 1).
  int LineNumber() const;
  const std::string& Path() const { return path_; }

  // Writing: appends the bytes; false when the file is not open or the write failed.
  bool Write(std::string_view text);
  // Writing: asks the disk to store what was written so far; false when the file is not
  // open for writing or the data could not be stored.
  bool Sync();
  // Closes the file. False when it was not open or written data could not be stored.
  bool Close();

  // The fixed text of a kind: single characters, keywords, line break, indent and blank;
  // none (null) for kinds whose text is the token's own (501 to 504) and for unknown kinds.
  static const char* TokenText(int kind);
  // 1 to 9 for the special characters ("!", "#", ";" are 9), 0 for word characters
  // (bytes 128 to 255 included).
  static int ClassifyChar(unsigned char c);
  // A keyword's id, else 501 for a word of only digits, "." and "-", else 504.
  static int ClassifyWord(const char* word);

 private:
  // The scanner's view of the 64 bytes from a point of the read buffer, one bit a byte:
  // runs of white space and words are found in these masks, not byte by byte.
  struct ScanWindow {
    std::uint64_t space = 0;  // white space
    std::uint64_t feed = 0;   // line feeds
    // The bytes that may end a word: white space, the special characters and the control
    // bytes, of which the zero byte and the other control bytes are word characters.
    std::uint64_t stop = 0;
    std::uint64_t notNumber = 0;  // neither a digit, "." nor "-"
    // The control bytes other than white space, the zero byte among them: word
    // characters that the common word may not hold.
    std::uint64_t control = 0;

    void Load(const unsigned char* bytes);
  };
  static constexpr std::size_t kWindow = 64;

  // Next without its look-ahead.
  int Read();
  // Read, and the token held.
  void PeekAhead();
  // Read without its most common tokens: any token.
  int ReadToken();
  // The window moved to the read position, then Read. Out of line, so that Read reaches
  // it and ReadToken by a jump and keeps its registers few.
  [[gnu::noinline]] int MoveWindowAndRead();
  // Reads the next part of the file into the buffer from its start; false at the end.
  bool Refill();
  void SetBufferEnd(std::size_t end);
  // The window at the start of the buffer, and at a later point of it.
  void StartWindow();
  void MoveWindow(std::size_t to);

  int lastResult_ = 0;
  std::FILE* file_ = nullptr;
  std::string* output_ = nullptr;
  bool writing_ = false;
  bool writeFailed_ = false;
  CToken token_;
  std::size_t tokenLength_ = 0;
  bool lookAhead_ = false;
  std::string path_;
  std::unique_ptr<unsigned char[]> buffer_;
  std::size_t bufferPos_ = 0;
  std::size_t bufferEnd_ = 0;
  // Line feeds before the window (in this buffer and the ones before it).
  int linesBeforeWindow_ = 0;
  std::size_t windowStart_ = 0;
  ScanWindow window_;
};
