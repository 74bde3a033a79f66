/*
 * Stateless helpers that copy bytes, fold text to upper case, clamp numbers to int and compare
 * text ignoring case.
 */
#include "core/util.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>

void CopyBlock(void* destination, const void* source, std::size_t length) {
  auto* d = static_cast<unsigned char*>(destination);
  const auto* s = static_cast<const unsigned char*>(source);
  // With an aligned destination, 7 bytes go as 4 by memcpy and 3 by the loop below; otherwise the
  // loop copies all.
  if ((reinterpret_cast<std::uintptr_t>(d) & 3) == 0) {
    std::size_t words = length / 4;
    std::memcpy(d, s, words * 4);
    d += words * 4;
    s += words * 4;
    length -= words * 4;
  }
  while (length--) *d++ = *s++;
}

char FontUpperChar(char c) {
  int u = static_cast<unsigned char>(c);
  // The C locale's upper-casing folds only a to z.
  if (u >= 'a' && u <= 'z') u -= 32;
  if (u >= 224) u -= 32;
  // Set after the a to z fold, so it stays 'z'; a second pass would make it 'Z'.
  if (u == 0x8A) u = 'z';
  else if (u == 0x8C) u = '|';
  return static_cast<char>(u);
}

void ToFontUpper(const char* source, char* destination, std::size_t destinationSize) {
  if (destinationSize == 0) return;
  std::size_t i = 0;
  // Stops one short for the terminator: size 4 keeps at most three characters.
  for (; source[i] && i + 1 < destinationSize; ++i) destination[i] = FontUpperChar(source[i]);
  destination[i] = 0;
}

void ToFontUpper(char* text) {
  for (; *text; ++text) *text = FontUpperChar(*text);
}

int SaturatingInt(std::int64_t value) {
  if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (value < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

int SaturatingInt(double value) {
  // NaN fails both comparisons below and would reach the cast, which is undefined for it.
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<int>::max();
  if (value <= -2147483648.0) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  // Sizes first: std::equal reads as many characters of b as a has.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}
