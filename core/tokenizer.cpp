#include "core/tokenizer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <system_error>

#include "core/error.h"
#include "core/keywords.h"
#include "platform/paths.h"

namespace {

constexpr std::size_t kReadBufferSize = 64 * 1024;

// Byte types for the scanner: 0 word character, 1 to 9 the special characters,
// kSpace white space, kLineFeed the line feed.
constexpr unsigned char kSpace = 16;
constexpr unsigned char kLineFeed = 17;

constexpr std::array<unsigned char, 256> MakeByteTypes() {
  std::array<unsigned char, 256> types{};
  types['='] = kTokenEquals;
  types['"'] = kTokenQuote;
  types['{'] = kTokenLeftCurly;
  types['}'] = kTokenRightCurly;
  types['('] = kTokenLeftParen;
  types[')'] = kTokenRightParen;
  types[','] = kTokenComma;
  types['!'] = kTokenComment;
  types['#'] = kTokenComment;
  types[';'] = kTokenComment;
  types['\t'] = kSpace;
  types['\v'] = kSpace;
  types['\f'] = kSpace;
  types['\r'] = kSpace;
  types[' '] = kSpace;
  types['\n'] = kLineFeed;
  return types;
}

constexpr std::array<unsigned char, 256> kByteTypes = MakeByteTypes();

bool IsDataSpace(unsigned char c) { return kByteTypes[c] >= kSpace; }

const char* SkipSpace(const char* p) {
  while (*p && IsDataSpace(static_cast<unsigned char>(*p))) ++p;
  return p;
}

}  // namespace

int DataTextToInt(const char* text) {
  if (!text) return 0;
  const char* p = SkipSpace(text);
  bool negative = false;
  if (*p == '-' || *p == '+') negative = *p++ == '-';
  std::int64_t value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + (*p - '0');
    if (value > std::int64_t{INT_MAX} + 1) value = std::int64_t{INT_MAX} + 1;
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

double DataTextToDouble(const char* text) {
  if (!text) return 0.0;
  const char* p = SkipSpace(text);
  if (*p == '+' && p[1] != '-' && p[1] != '+') ++p;
  double value = 0.0;
  auto [end, error] = std::from_chars(p, p + std::strlen(p), value);
  if (error == std::errc::result_out_of_range) {
    // Beyond the double range: a negative exponent underflows to zero, else it overflows.
    const char* e = p;
    while (e < end && *e != 'e' && *e != 'E') ++e;
    bool tiny = e + 1 < end && e[1] == '-';
    double magnitude = tiny ? 0.0 : HUGE_VAL;
    return *p == '-' ? -magnitude : magnitude;
  }
  if (error != std::errc()) return 0.0;
  return value;
}

CToken& CToken::operator=(const CToken& other) {
  if (this != &other) {
    kind = other.kind;
    std::memcpy(text, other.text, std::strlen(other.text) + 1);
  }
  return *this;
}

void CToken::Reset() {
  kind = kTokenNone;
  text[0] = '\0';
}

void CToken::Set(int newKind, std::string_view newText) {
  kind = newKind;
  std::size_t n = newText.size() < kTokenTextMax ? newText.size() : kTokenTextMax;
  std::memmove(text, newText.data(), n);
  text[n] = '\0';
}

CToken CToken::FromInt(int value) {
  CToken token;
  auto result = std::to_chars(token.text, token.text + kTokenTextMax, value);
  *result.ptr = '\0';
  token.kind = kTokenNumber;
  return token;
}

CToken CToken::FromFloat(float value) {
  CToken token;
  // The shortest fixed text that reads back as this float. The readers go through a
  // double, so where that path would round the other way the double's own shortest text
  // is written instead.
  auto result =
      std::to_chars(token.text, token.text + kTokenTextMax, value, std::chars_format::fixed);
  *result.ptr = '\0';
  if (static_cast<float>(DataTextToDouble(token.text)) != value && value == value) {
    result = std::to_chars(token.text, token.text + kTokenTextMax, static_cast<double>(value),
                           std::chars_format::fixed);
    *result.ptr = '\0';
  }
  token.kind = kTokenFloat;
  return token;
}

CToken CToken::FromYesNo(bool value) {
  CToken token;
  token.Set(kTokenYesNo, value ? "yes" : "no");
  return token;
}

CToken CToken::FromString(std::string_view value) {
  CToken token;
  token.Set(kTokenString, value);
  return token;
}

CToken CToken::FromKind(int kind) {
  CToken token;
  token.kind = kind;
  return token;
}

CTokenizer::CTokenizer(std::string_view path, const char* mode) : path_(path) {
  file_ = platform::OpenDataFile(path, mode);
  if (!file_) {
    CriticalError("Couldn't open file:%s\n", path_.c_str());
    return;
  }
  std::string_view m(mode ? mode : "");
  writing_ = m.find_first_of("wa+") != std::string_view::npos;
  if (!writing_) buffer_ = std::make_unique<unsigned char[]>(kReadBufferSize);
}

CTokenizer::CTokenizer(std::string& output) : output_(&output), writing_(true) {}

CTokenizer::~CTokenizer() { Close(); }

bool CTokenizer::Sync() {
  if (!file_ || !writing_ || writeFailed_) return false;
  return platform::SyncDataStream(file_);
}

bool CTokenizer::Close() {
  if (output_) {
    output_ = nullptr;
    return true;
  }
  if (!file_) return false;
  bool ok = !writeFailed_;
  if (writing_ && std::ferror(file_)) ok = false;
  if (std::fclose(file_) != 0) ok = false;
  file_ = nullptr;
  bufferPos_ = bufferEnd_ = 0;
  return ok;
}

bool CTokenizer::Refill() {
  if (!file_ || writing_) return false;
  bufferEnd_ = std::fread(buffer_.get(), 1, kReadBufferSize, file_);
  bufferPos_ = 0;
  return bufferEnd_ > 0;
}

inline int CTokenizer::GetChar() {
  if (bufferPos_ == bufferEnd_ && !Refill()) return -1;
  return buffer_[bufferPos_++];
}

// Only right after a GetChar that answered a byte, which is still in the buffer.
inline void CTokenizer::UngetChar() { --bufferPos_; }

int CTokenizer::Next() {
  if (lookAhead_) {
    lookAhead_ = false;
    return lastResult_;
  }
  int c;
  unsigned char type = 0;
  for (;;) {
    // White space in runs straight from the buffer.
    for (;;) {
      const unsigned char* data = buffer_.get();
      std::size_t pos = bufferPos_;
      while (pos < bufferEnd_ && (type = kByteTypes[data[pos]]) >= kSpace) {
        if (type == kLineFeed) ++lineNumber_;
        ++pos;
      }
      bufferPos_ = pos;
      if (pos < bufferEnd_ || !Refill()) break;
    }
    c = GetChar();
    if (c < 0) return 0;
    type = kByteTypes[c];
    if (type != kTokenComment) break;
    do {
      c = GetChar();
    } while (c >= 0 && c != '\n');
    if (c < 0) return 0;
    ++lineNumber_;
  }

  char* text = token_.text;
  std::size_t length = 0;
  if (type == kTokenQuote) {
    while ((c = GetChar()) >= 0 && c != '"') {
      if (c == '\n') ++lineNumber_;
      if (length < kTokenTextMax) text[length++] = static_cast<char>(c);
    }
    text[length] = '\0';
    token_.kind = kTokenString;
    return 1;
  }
  text[length++] = static_cast<char>(c);
  if (type != 0) {
    text[length] = '\0';
    token_.kind = type;
    return 1;
  }
  // The rest of the word in runs straight from the buffer, one copy a run; bytes past the
  // longest token text are read and dropped.
  for (;;) {
    const unsigned char* data = buffer_.get();
    const std::size_t from = bufferPos_;
    std::size_t pos = from;
    while (pos < bufferEnd_ && kByteTypes[data[pos]] == 0) ++pos;
    const std::size_t take = std::min(pos - from, kTokenTextMax - std::min(length, kTokenTextMax));
    std::memcpy(text + length, data + from, take);
    length += take;
    bufferPos_ = pos;
    if (pos < bufferEnd_ || !Refill()) break;
  }
  if ((c = GetChar()) >= 0) {
    type = kByteTypes[c];
    if (type == kLineFeed) {
      ++lineNumber_;
    } else if (type != kSpace) {
      UngetChar();
    }
  }
  text[length] = '\0';
  // A word that the end of the file ends still counts as read.
  token_.kind = ClassifyWord(text);
  return 1;
}

const CToken& CTokenizer::Peek() {
  if (!lookAhead_) {
    lastResult_ = Next();
    if (lastResult_ == 0) {
      token_.kind = kTokenEndOfFile;
      token_.text[0] = '\0';
    }
    lookAhead_ = true;
  }
  return token_;
}

bool CTokenizer::Write(std::string_view text) {
  if (output_) {
    output_->append(text);
    return true;
  }
  if (!file_ || !writing_ || writeFailed_) return false;
  if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) writeFailed_ = true;
  return !writeFailed_;
}

const char* CTokenizer::TokenText(int kind) {
  switch (kind) {
    case kTokenEquals:
      return "=";
    case kTokenQuote:
      return "\"";
    case kTokenLeftCurly:
      return "{";
    case kTokenRightCurly:
      return "}";
    case kTokenLeftParen:
      return "(";
    case kTokenRightParen:
      return ")";
    case kTokenComma:
      return ",";
    case kTokenComment:
      return "#";
    case kTokenLineBreak:
      return "\n";
    case kTokenIndent:
      return "    ";
    case kTokenBlank:
      return " ";
    default:
      return KeywordText(kind);
  }
}

int CTokenizer::ClassifyChar(unsigned char c) {
  unsigned char type = kByteTypes[c];
  return type >= kSpace ? 0 : type;
}

int CTokenizer::ClassifyWord(const char* word) {
  bool number = *word != '\0';
  for (const char* p = word; *p; ++p) {
    if (!((*p >= '0' && *p <= '9') || *p == '.' || *p == '-')) {
      number = false;
      break;
    }
  }
  // No keyword is made of digits, points and dashes only.
  if (number) return kTokenNumber;
  int id = FindKeyword(word);
  return id >= 0 ? id : kTokenString;
}
