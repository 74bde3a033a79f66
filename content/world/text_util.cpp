/*
 * Reads source files, cuts them into lines and fields, converts UTF-8 to Windows-1252 and parses
 * numbers. The readers and parsers signal failure by returning false, while ToCp1252 carries on
 * with '?' and leaves a note in Problems. Split, IsBlankOrComment and the number parsers share
 * Trim, so blanks around a field do not matter to them.
 */
#include "content/world/text_util.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace worldgen {

bool ReadWholeFile(const std::string& path, std::string* text) {
  // Binary mode delivers the bytes unchanged on every platform, so a CR before a line feed is
  // still there for ReadLines to remove.
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  text->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

bool ReadLines(const std::string& path, std::vector<std::string>* lines) {
  std::string text;
  if (!ReadWholeFile(path, &text)) return false;
  // Cleared only once the file has been read, so a failed call leaves the caller's lines as they
  // were.
  lines->clear();
  std::size_t start = 0;
  // A line feed at the very end opens no further line: "a\nb\n" gives two lines and an empty file
  // gives none. Empty lines in between are kept, so an index still matches its line in the file.
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines->push_back(std::move(line));
    start = end + 1;
  }
  return true;
}

// Strips spaces and tabs only; a CR or line feed at either end stays.
std::string Trim(std::string_view text) {
  std::size_t a = 0, b = text.size();
  while (a < b && (text[a] == ' ' || text[a] == '\t')) ++a;
  while (b > a && (text[b - 1] == ' ' || text[b - 1] == '\t')) --b;
  return std::string(text.substr(a, b - a));
}

// There is one more part than there are separators: "a;;b" split at ';' gives "a", "" and "b", and
// an empty text gives one empty part.
std::vector<std::string> Split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = text.find(separator, start);
    if (end == std::string_view::npos) {
      parts.push_back(Trim(text.substr(start)));
      return parts;
    }
    parts.push_back(Trim(text.substr(start, end - start)));
    start = end + 1;
  }
}

bool IsBlankOrComment(std::string_view line) {
  std::string t = Trim(line);
  return t.empty() || t[0] == '#';
}

namespace {

// Windows-1252 bytes 0x80 to 0x9F and their code points (0 where the byte is unused).
constexpr char32_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Gives -1 for a character the code page lacks. 0x152 stands at index 12 of the table and becomes
// byte 0x8C. Code points 0x80 to 0x9F have no byte of their own, since those bytes carry the
// characters of the table.
int Cp1252Byte(char32_t c) {
  if (c < 0x80) return static_cast<int>(c);
  if (c >= 0xA0 && c <= 0xFF) return static_cast<int>(c);
  for (int i = 0; i < 32; ++i)
    if (kHighControls[i] != 0 && kHighControls[i] == c) return 0x80 + i;
  return -1;
}

}  // namespace

std::string ToCp1252(std::string_view utf8, std::string_view where, Problems* problems) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t i = 0;
  const std::size_t n = utf8.size();
  while (i < n) {
    unsigned char b = static_cast<unsigned char>(utf8[i]);
    char32_t c = 0;
    std::size_t len = 0;
    if (b < 0x80) {
      c = b;
      len = 1;
    } else if ((b & 0xE0) == 0xC0) {
      c = b & 0x1F;
      len = 2;
    } else if ((b & 0xF0) == 0xE0) {
      c = b & 0x0F;
      len = 3;
    } else if ((b & 0xF8) == 0xF0) {
      c = b & 0x07;
      len = 4;
    }
    // len is still 0 when the first byte cannot start a sequence, and a sequence running past the
    // end fails here before its bytes are read.
    bool ok = len > 0 && i + len <= n;
    for (std::size_t k = 1; ok && k < len; ++k) {
      unsigned char x = static_cast<unsigned char>(utf8[i + k]);
      if ((x & 0xC0) != 0x80)
        ok = false;
      else
        c = (c << 6) | (x & 0x3F);
    }
    int byte = ok ? Cp1252Byte(c) : -1;
    // A whole character that the code page lacks is skipped in full and leaves one '?'. A broken
    // sequence is left by one byte only, so it can yield several. With a null problems the
    // replacement happens silently.
    if (byte < 0) {
      if (problems) problems->Add(std::string(where) + ": a character that Windows-1252 lacks");
      out.push_back('?');
      i += ok ? len : 1;
      continue;
    }
    out.push_back(static_cast<char>(byte));
    i += len;
  }
  return out;
}

namespace {

// The whole trimmed text read as a number.
template <class Number>
bool ParseNumber(std::string_view text, Number* value) {
  std::string t = Trim(text);
  if (t.empty()) return false;
  const char* b = t.data();
  const char* e = b + t.size();
  // The test for p == e rejects trailing text such as "12x", and std::from_chars takes no leading
  // '+'. By then *value may already hold the 12, so it counts only when the answer is true.
  auto [p, ec] = std::from_chars(b, e, *value);
  return ec == std::errc() && p == e;
}

}  // namespace

bool ParseInt(std::string_view text, int* value) { return ParseNumber(text, value); }

bool ParseDouble(std::string_view text, double* value) { return ParseNumber(text, value); }

}  // namespace worldgen
