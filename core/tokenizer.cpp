#include "core/tokenizer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <system_error>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/error.h"
#include "core/keyword_lookup.h"
#include "core/keywords.h"
#include "platform/paths.h"

namespace {

constexpr std::size_t kReadBufferSize = 64 * 1024;
// Words are copied in chunks of this size; the buffer holds one more past its end mark.
constexpr std::size_t kCopyChunk = CTokenizer::kCopyChunk;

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

// The kinds of the special characters that make a token of their own, 0 for every other
// byte.
constexpr std::array<unsigned char, 256> MakeSingleTokens() {
  std::array<unsigned char, 256> kinds{};
  for (int c = 0; c < 256; ++c) {
    const unsigned char type = kByteTypes[c];
    if (type >= 1 && type <= 8) kinds[c] = type;
  }
  kinds['"'] = 0;
  return kinds;
}

constexpr std::array<unsigned char, 256> kSingleTokens = MakeSingleTokens();

bool IsDataSpace(unsigned char c) { return IsSpaceType(kByteTypes[c]); }

// Set bits of a 64-bit mask.
constexpr int CountBits(std::uint64_t bits) {
  bits = bits - ((bits >> 1) & 0x5555555555555555ull);
  bits = (bits & 0x3333333333333333ull) + ((bits >> 2) & 0x3333333333333333ull);
  bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0Full;
  return static_cast<int>((bits * 0x0101010101010101ull) >> 56);
}

// The lowest n bits, n from 0 to 64.
constexpr std::uint64_t LowBits(std::size_t n) {
  return n >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
}

#if defined(__SSE2__)

__m128i LoadBlock(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
void StoreBlock(void* p, __m128i block) { _mm_storeu_si128(static_cast<__m128i*>(p), block); }
__m128i Splat(unsigned char c) { return _mm_set1_epi8(static_cast<char>(c)); }
std::uint64_t Bits(__m128i mask) {
  return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(mask)));
}

// Bytes c with low <= c <= low + span, as unsigned bytes.
__m128i InRange(__m128i block, unsigned char low, unsigned char span) {
  const __m128i offset = _mm_sub_epi8(block, Splat(low));
  return _mm_cmpeq_epi8(_mm_min_epu8(offset, Splat(span)), offset);
}

// The first n bytes (n < 16) of the block, zeros after them.
__m128i KeepFirst(__m128i block, std::size_t n) {
  const __m128i index = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  return _mm_and_si128(block, _mm_cmpgt_epi8(Splat(static_cast<unsigned char>(n)), index));
}

#endif

// Copies a word of up to kTokenTextMax bytes and its terminator into a token text; the
// bytes past the terminator up to the next multiple of 16 are overwritten. The source is
// read in whole blocks of 16 (the read buffer has room for one past its end mark).
void CopyWord(char* text, const unsigned char* from, std::size_t length) {
  static_assert((kTokenTextMax + 1) % 16 == 0 && kCopyChunk >= 16);
#if defined(__SSE2__)
  std::size_t i = 0;
  for (; i + 16 <= length; i += 16) StoreBlock(text + i, LoadBlock(from + i));
  // The last part with zeros after it, the terminator among them, in one store.
  StoreBlock(text + i, KeepFirst(LoadBlock(from + i), length - i));
#else
  std::memcpy(text, from, length);
  text[length] = '\0';
#endif
}

// A text of one character. Written in one store as wide as the chunk a copy of the token
// reads, so that the copy reads what the store wrote without waiting for it to land.
void StoreCharacter(char* text, unsigned char c) {
#if defined(__SSE2__)
  StoreBlock(text, _mm_cvtsi32_si128(c));
#else
  text[0] = static_cast<char>(c);
  text[1] = '\0';
#endif
}

}  // namespace

void CTokenizer::ScanWindow::Load(const unsigned char* p) {
#if defined(__SSE2__)
  space = feed = stop = notNumber = control = 0;
  for (int i = 0; i < 64; i += 16) {
    const __m128i block = LoadBlock(p + i);
    const __m128i blank = _mm_cmpeq_epi8(block, Splat(' '));
    const __m128i tabToReturn = InRange(block, '\t', '\r' - '\t');
    // Up to '#': white space, control bytes, "!", the quote and "#".
    const __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(block, Splat('#')), block);
    const __m128i paren = _mm_cmpeq_epi8(_mm_or_si128(block, Splat(1)), Splat(')'));
    // ";", "=", "{" and "}": the braces are the other two with bit 0x40 set.
    const __m128i folded = _mm_and_si128(block, Splat(0xBF));
    const __m128i others =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(folded, Splat(';')),
                                  _mm_cmpeq_epi8(folded, Splat('='))),
                     _mm_cmpeq_epi8(block, Splat(',')));
    // "-", "." and the digits; "/" lies between them.
    const __m128i number = _mm_andnot_si128(_mm_cmpeq_epi8(block, Splat('/')),
                                            InRange(block, '-', '9' - '-'));
    const std::uint64_t spaceBits = Bits(_mm_or_si128(blank, tabToReturn));
    space |= spaceBits << i;
    control |= (Bits(_mm_cmpeq_epi8(_mm_min_epu8(block, Splat(0x1F)), block)) & ~spaceBits)
               << i;
    feed |= Bits(_mm_cmpeq_epi8(block, Splat('\n'))) << i;
    stop |= Bits(_mm_or_si128(_mm_or_si128(low, paren), others)) << i;
    notNumber |= Bits(number) << i;
  }
  notNumber = ~notNumber;
#else
  *this = ScanWindow();
  for (int i = 0; i < 64; ++i) {
    const unsigned char type = kByteTypes[p[i]];
    const std::uint64_t bit = std::uint64_t{1} << i;
    if (IsSpaceType(type)) space |= bit;
    if (type == kLineFeed) feed |= bit;
    if (!IsWordType(type) || p[i] < 0x20) stop |= bit;
    if (type != 0) notNumber |= bit;
    if (p[i] < 0x20 && !IsSpaceType(type)) control |= bit;
  }
#endif
}


namespace {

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
  {
    // A whole number of up to nine digits (most values of a saved game): its value is
    // exact in a double, as the general conversion below would find it.
    const char* digits = p + (*p == '-' ? 1 : 0);
    int value = 0;
    int n = 0;
    for (; n < 9 && digits[n] >= '0' && digits[n] <= '9'; ++n) {
      value = value * 10 + (digits[n] - '0');
    }
    if (n > 0 && digits[n] == '\0') {
      return digits == p ? static_cast<double>(value) : -static_cast<double>(value);
    }
  }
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
    // Room past the end mark for a whole scan window and a chunk.
    buffer_ = std::make_unique<unsigned char[]>(kReadBufferSize + kWindow + kCopyChunk);
    SetBufferEnd(0);
    StartWindow();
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
  if (buffer_) {
    linesBeforeWindow_ = LineNumber();
    bufferPos_ = 0;
    SetBufferEnd(0);
    StartWindow();
  }
  return ok;
}

void CTokenizer::SetBufferEnd(std::size_t end) {
  bufferEnd_ = end;
  buffer_[end] = kEndMark;
}

bool CTokenizer::Refill() {
  // Everything up to the end of the buffer has been read.
  bufferPos_ = bufferEnd_;
  linesBeforeWindow_ = LineNumber();
  bufferPos_ = 0;
  if (!file_ || writing_) {
    SetBufferEnd(0);
  } else {
    SetBufferEnd(std::fread(buffer_.get(), 1, kReadBufferSize, file_));
  }
  StartWindow();
  return bufferEnd_ > 0;
}

void CTokenizer::StartWindow() {
  windowStart_ = 0;
  window_.Load(buffer_.get());
}

void CTokenizer::MoveWindow(std::size_t to) {
  const unsigned char* data = buffer_.get();
  const std::size_t passed = to - windowStart_;
  linesBeforeWindow_ +=
      passed <= kWindow ? CountBits(window_.feed & LowBits(passed))
                        : static_cast<int>(std::count(data + windowStart_, data + to, '\n'));
  windowStart_ = to;
  window_.Load(data + to);
}

int CTokenizer::LineNumber() const {
  if (!buffer_ || bufferPos_ < windowStart_) return linesBeforeWindow_;
  const unsigned char* data = buffer_.get();
  return linesBeforeWindow_ +
         static_cast<int>(std::count(data + windowStart_, data + bufferPos_, '\n'));
}

int CTokenizer::Read() {
  // Not open for reading: nothing to read.
  if (!buffer_) return 0;
  // The common tokens: a special character or a plain word after white space, both inside
  // the window. Everything else is read by ReadToken, from the same point; this path only
  // hands over to it, so that it keeps to few registers.
  std::size_t offset = bufferPos_ - windowStart_;
  if (offset >= kWindow) return MoveWindowAndRead();
  const std::uint64_t text = ~window_.space >> offset;
  if (text == 0) return ReadToken();
  offset += static_cast<std::size_t>(std::countr_zero(text));
  const std::uint64_t stops = window_.stop >> offset;
  const unsigned char* data = buffer_.get();
  const std::size_t pos = windowStart_ + offset;
  // A word starts at a byte that ends none: no special character, no control byte and not
  // the end mark.
  if ((stops & 1) == 0) {
    if (stops == 0) {
      // The word goes on past the window: the window moves to its start. One that fills a
      // whole window is left to ReadToken.
      if (offset == 0) return ReadToken();
      bufferPos_ = pos;
      return MoveWindowAndRead();
    }
    const std::size_t length = static_cast<std::size_t>(std::countr_zero(stops));
    const std::size_t endOffset = offset + length;
    // The end of the buffer, or a zero or other control byte (a word character), is left
    // to ReadToken.
    if (windowStart_ + endOffset == bufferEnd_ || (window_.control >> endOffset & 1) != 0) {
      return ReadToken();
    }
    CopyWord(token_.text, data + pos, length);
    // One blank or line feed after the word is taken with it.
    bufferPos_ = windowStart_ + endOffset + (window_.space >> endOffset & 1);
    tokenLength_ = length;
    if ((window_.notNumber >> offset & LowBits(length)) == 0) {
      token_.kind = kTokenNumber;
    } else {
      const int id = g_KeywordLookup.Find(token_.text, length);
      token_.kind = id >= 0 ? id : kTokenString;
    }
    return 1;
  }
  // A special character of a token of its own; the end mark, comments and quotes are left
  // to ReadToken.
  const unsigned char kind = kSingleTokens[data[pos]];
  if (kind == 0 || pos == bufferEnd_) return ReadToken();
  bufferPos_ = pos + 1;
  StoreCharacter(token_.text, data[pos]);
  tokenLength_ = 1;
  token_.kind = kind;
  return 1;
}

int CTokenizer::MoveWindowAndRead() {
  MoveWindow(bufferPos_);
  return Read();
}

int CTokenizer::ReadToken() {
  const unsigned char* data = buffer_.get();
  std::size_t pos = bufferPos_;
  unsigned char type;
  // White space and comments. The line feeds are counted as the window moves on.
  for (;;) {
    for (;;) {
      if (pos - windowStart_ >= kWindow) MoveWindow(pos);
      const std::size_t offset = pos - windowStart_;
      const std::uint64_t text = ~window_.space >> offset;
      if (text != 0) {
        pos += static_cast<std::size_t>(std::countr_zero(text));
        break;
      }
      pos = windowStart_ + kWindow;
    }
    type = kByteTypes[data[pos]];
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
    StoreCharacter(text, data[pos]);
    tokenLength_ = 1;
    token_.kind = type;
    return 1;
  }
  // The common word: no zero or other control byte in it, ended inside the buffer, no
  // longer than the longest token text. Its end is the first stop after its first byte.
  if (type != kZeroByte) {
    std::size_t offset = pos - windowStart_;
    std::uint64_t stops = window_.stop >> offset & ~std::uint64_t{1};
    std::uint64_t notNumber = window_.notNumber >> offset;
    std::size_t end;
    if (stops != 0) {
      end = pos + static_cast<std::size_t>(std::countr_zero(stops));
      notNumber &= LowBits(end - pos);
    } else {
      // On into the following windows; the end mark stops the word at the latest.
      for (;;) {
        MoveWindow(windowStart_ + kWindow);
        if (window_.stop != 0) break;
        notNumber |= window_.notNumber;
      }
      const std::size_t run = static_cast<std::size_t>(std::countr_zero(window_.stop));
      end = windowStart_ + run;
      notNumber |= window_.notNumber & LowBits(run);
    }
    const std::size_t endOffset = end - windowStart_;
    length = end - pos;
    if (end != bufferEnd_ && kByteTypes[data[end]] != kZeroByte &&
        !IsWordType(kByteTypes[data[end]]) && length <= kTokenTextMax) {
      CopyWord(text, data + pos, length);
      // One blank or line feed after the word is taken with it.
      bufferPos_ = end + (window_.space >> endOffset & 1);
      tokenLength_ = length;
      if (notNumber == 0) {
        token_.kind = kTokenNumber;
      } else {
        const int id = g_KeywordLookup.Find(text, length);
        token_.kind = id >= 0 ? id : kTokenString;
      }
      return 1;
    }
    length = 0;
  }
  // Any other word, in runs straight from the buffer, one copy a run; bytes past the
  // longest token text are read and dropped. The types of its bytes are gathered on the
  // way: none but digits, points and dashes makes a number.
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
  if (!atEnd && IsSpaceType(type)) ++pos;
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
    const int id = g_KeywordLookup.Find(text, length);
    token_.kind = id >= 0 ? id : kTokenString;
  }
  return 1;
}

void CTokenizer::PeekAhead() {
  lastResult_ = Read();
  if (lastResult_ == 0) {
    token_.kind = kTokenEndOfFile;
    token_.text[0] = '\0';
    tokenLength_ = 0;
  }
  lookAhead_ = true;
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
