// Small utilities used across the program.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

// Copies a byte block: whole 32-bit words first when the destination is word aligned.
void CopyBlock(void* destination, const void* source, std::size_t length);

// Copies a text upper-cased for the bitmap fonts into a buffer of the given size, cutting
// to fit; always terminated when size > 0.
void ToFontUpper(const char* source, char* destination, std::size_t destinationSize);
// In place.
void ToFontUpper(char* text);
// The upper-casing of one character for the bitmap fonts.
char FontUpperChar(char c);

// The int nearest a wider figure: values beyond the int range become its limits; a double
// is truncated toward zero first, and NaN becomes 0.
int SaturatingInt(std::int64_t value);
int SaturatingInt(double value);

// Whether two texts are the same but for the letter case of ASCII letters.
bool EqualIgnoringCase(std::string_view a, std::string_view b);
