/*
 * Pins down two core helpers: ToFontUpper, both copying into a sized buffer and rewriting a string
 * in place, and CopyBlock, which must write the bytes asked for and leave the next one alone.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/util.h"

TEST(ToFontUpper, UpperCasesForTheBitmapFonts) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"abc XYZ 1;", "ABC XYZ 1;"},
      {"\xE5\xE4\xF6", "\xC5\xC4\xD6"},  // å ä ö
      {"\x8A\x8C", "z|"},                // Š and Œ have their own glyph cells
      {"\xC5", "\xC5"},
      {"", ""},
  };
  for (const auto& c : cases) {
    char buf[32];
    ToFontUpper(c.in, buf, sizeof buf);
    EXPECT_STREQ(buf, c.out) << c.in;
    char inplace[32];
    std::strcpy(inplace, c.in);
    ToFontUpper(inplace);
    EXPECT_STREQ(inplace, c.out);
  }
}

TEST(ToFontUpper, CutsToTheDestination) {
  char buf[4] = {'x', 'x', 'x', 'x'};
  ToFontUpper("abcdef", buf, sizeof buf);
  EXPECT_STREQ(buf, "ABC");
  // A destination of one byte has room for the terminator alone.
  char one[1] = {'x'};
  ToFontUpper("abc", one, 1);
  EXPECT_EQ(one[0], 0);
}

TEST(CopyBlock, CopiesAlignedAndUnalignedBlocks) {
  // The largest offset and length, 3 + 36, put the guard byte at index 39, the last of dst.
  alignas(4) unsigned char src[37], dst[40];
  // The values run from 1 to 253 and skip 0xEE, so an uncopied byte shows.
  for (int i = 0; i < 37; ++i) src[i] = static_cast<unsigned char>(i * 7 + 1);
  for (int offset : {0, 1, 2, 3}) {
    for (std::size_t len : {0u, 1u, 3u, 4u, 5u, 36u}) {
      std::memset(dst, 0xEE, sizeof dst);
      CopyBlock(dst + offset, src, len);
      EXPECT_EQ(std::memcmp(dst + offset, src, len), 0);
      EXPECT_EQ(dst[offset + len], 0xEE) << "wrote past the end";
    }
  }
}
