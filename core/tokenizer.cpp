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
// Words are copied in chunks of this size; the buffer holds one more past its end mark.
constexpr std::size_t kCopyChunk = 16;

// Byte types for the scanner: 0 and kLetter word characters (0 the digits, "." and "-", of
// which numbers are made), 1 to 9 the special characters, kSpace white space, kLineFeed
// the line feed. The zero byte is a word character too, but has a type of its own: the
// word loops stop at it, so that a word's text ends where a reader of its text sees it end.
constexpr unsigned char kZeroByte = 15;
constexpr unsigned char kSpace = 16;
constexpr unsigned char kLineFeed = 17;
constexpr unsigned char kLetter = 0x40;
// The bits that tell the other types apart from word characters.
constexpr unsigned char kNotWord = 0x3F;

constexpr bool IsWordType(unsigned char type) { return (type & kNotWord) == 0; }
// kSpace and kLineFeed, which differ in the lowest bit only.
constexpr bool IsSpaceType(unsigned char type) { return (type | 1) == kLineFeed; }

// Stored after the last byte read into the buffer, so that the scanning loops need no
// bounds test: it ends a run of white space or of word characters. A loop that stops there
// checks whether it stopped at the end of the buffer.
constexpr unsigned char kEndMark = '{';

constexpr std::array<unsigned char, 256> MakeByteTypes() {
  std::array<unsigned char, 256> types{};
  for (int c = 1; c < 256; ++c) {
    const bool number = (c >= '0' && c <= '9') || c == '.' || c == '-';
    types[c] = number ? 0 : kLetter;
  }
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
  types[0] = kZeroByte;
  return types;
}

constexpr std::array<unsigned char, 256> kByteTypes = MakeByteTypes();

bool IsDataSpace(unsigned char c) { return IsSpaceType(kByteTypes[c]); }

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
  // Keyword lookups and token copies read the text in whole chunks, past its terminator.
  std::memset(token_.text, 0, sizeof token_.text);
  file_ = platform::OpenDataFile(path, mode);
  if (!file_) {
    CriticalError("Couldn't open file:%s\n", path_.c_str());
    return;
  }
  std::string_view m(mode ? mode : "");
  writing_ = m.find_first_of("wa+") != std::string_view::npos;
  if (!writing_) {
    buffer_ = std::make_unique<unsigned char[]>(kReadBufferSize + 1 + kCopyChunk);
    SetBufferEnd(0);
  }
}

CTokenizer::CTokenizer(std::string& output) : output_(&output), writing_(true) {
  std::memset(token_.text, 0, sizeof token_.text);
}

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
  bufferPos_ = 0;
  if (buffer_) SetBufferEnd(0);
  return ok;
}

void CTokenizer::SetBufferEnd(std::size_t end) {
  bufferEnd_ = end;
  buffer_[end] = kEndMark;
}

bool CTokenizer::Refill() {
  bufferPos_ = 0;
  if (!file_ || writing_) {
    SetBufferEnd(0);
    return false;
  }
  SetBufferEnd(std::fread(buffer_.get(), 1, kReadBufferSize, file_));
  return bufferEnd_ > 0;
}

int CTokenizer::Next() {
  if (lookAhead_) {
    lookAhead_ = false;
    return lastResult_;
  }
  // Not open for reading: nothing to read.
  if (!buffer_) return 0;
  const unsigned char* data = buffer_.get();
  std::size_t pos = bufferPos_;
  unsigned char type;
  // White space and comments.
  for (;;) {
    int lines = 0;
    while (IsSpaceType(type = kByteTypes[data[pos]])) {
      lines += type & 1;
      ++pos;
    }
    lineNumber_ += lines;
    if (pos == bufferEnd_) {
      if (!Refill()) return 0;
      pos = 0;
      continue;
    }
    if (type != kTokenComment) break;
    // To the end of the line, the line feed included.
    ++pos;
    for (;;) {
      const void* feed = std::memchr(data + pos, '\n', bufferEnd_ - pos);
      if (feed) {
        pos = static_cast<std::size_t>(static_cast<const unsigned char*>(feed) - data) + 1;
        ++lineNumber_;
        break;
      }
      if (!Refill()) return 0;
      pos = 0;
    }
  }

  char* text = token_.text;
  std::size_t length = 0;
  if (type == kTokenQuote) {
    // Up to the closing quote or the end of the file, in runs; bytes past the longest
    // token text are read and dropped.
    ++pos;
    for (;;) {
      const void* quote = std::memchr(data + pos, '"', bufferEnd_ - pos);
      const std::size_t stop =
          quote ? static_cast<std::size_t>(static_cast<const unsigned char*>(quote) - data)
                : bufferEnd_;
      lineNumber_ += static_cast<int>(std::count(data + pos, data + stop, '\n'));
      const std::size_t take = std::min(stop - pos, kTokenTextMax - length);
      std::memcpy(text + length, data + pos, take);
      length += take;
      pos = stop;
      if (quote) {
        ++pos;
        break;
      }
      pos = 0;
      if (!Refill()) break;
    }
    bufferPos_ = pos;
    text[length] = '\0';
    tokenLength_ = length;
    token_.kind = kTokenString;
    return 1;
  }
  if (!IsWordType(type) && type != kZeroByte) {
    bufferPos_ = pos + 1;
    text[0] = static_cast<char>(data[pos]);
    text[1] = '\0';
    tokenLength_ = 1;
    token_.kind = type;
    return 1;
  }
  // A word, in runs straight from the buffer, one copy a run; bytes past the longest
  // token text are read and dropped. The types of its bytes are gathered on the way: none
  // but digits, points and dashes makes a number.
  bool zeroByte = type == kZeroByte;
  bool cut = false;
  bool atEnd = false;
  unsigned char types = type;
  std::size_t from = pos++;
  for (;;) {
    while (IsWordType(type = kByteTypes[data[pos]])) {
      types |= type;
      ++pos;
    }
    if (type == kZeroByte) {
      zeroByte = true;
      ++pos;
      continue;
    }
    const std::size_t take = std::min(pos - from, kTokenTextMax - length);
    cut = cut || take < pos - from;
    if (length + take + kCopyChunk <= sizeof token_.text) {
      // Short words in whole chunks: the buffer has room for a chunk past its end, and
      // the bytes past the word are overwritten by the terminator or left undefined.
      for (std::size_t i = 0; i < take; i += kCopyChunk) {
        std::memcpy(text + length + i, data + from + i, kCopyChunk);
      }
    } else {
      std::memcpy(text + length, data + from, take);
    }
    length += take;
    if (pos < bufferEnd_) break;
    pos = from = 0;
    if (!Refill()) {
      atEnd = true;
      break;
    }
  }
  // One blank or line feed after the word is taken with it.
  if (!atEnd && IsSpaceType(type)) {
    lineNumber_ += type & 1;
    ++pos;
  }
  bufferPos_ = pos;
  text[length] = '\0';
  tokenLength_ = zeroByte ? std::strlen(text) : length;
  // A word that the end of the file ends still counts as read. The kind is that of the
  // text kept: up to a zero byte, and no further than the longest token text.
  if (zeroByte || cut) {
    token_.kind = ClassifyWord(text);
  } else if (types == 0) {
    token_.kind = kTokenNumber;
  } else {
    const int id = FindKeywordInTokenText(text, length);
    token_.kind = id >= 0 ? id : kTokenString;
  }
  return 1;
}

void CTokenizer::CopyCurrent(CToken& target) const {
  target.kind = token_.kind;
  if (tokenLength_ < kCopyChunk) {
    // Both texts hold more than a chunk.
    std::memcpy(target.text, token_.text, kCopyChunk);
  } else {
    std::memcpy(target.text, token_.text, tokenLength_ + 1);
  }
}

const CToken& CTokenizer::Peek() {
  if (!lookAhead_) {
    lastResult_ = Next();
    if (lastResult_ == 0) {
      token_.kind = kTokenEndOfFile;
      token_.text[0] = '\0';
      tokenLength_ = 0;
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
  return IsWordType(type) || type >= kZeroByte ? 0 : type;
}

int CTokenizer::ClassifyWord(const char* word) {
  // No keyword is made of digits, points and dashes only.
  const char* p = word;
  while (*p != '\0' && kByteTypes[static_cast<unsigned char>(*p)] == 0) ++p;
  if (p != word && *p == '\0') return kTokenNumber;
  int id = FindKeyword(word);
  return id >= 0 ? id : kTokenString;
}
