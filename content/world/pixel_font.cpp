/*
 * Draws short UTF-8 captions into an RGB image from a table of 5 by 7 bitmaps. Text passes through
 * NextCode, which yields code points, then Resolve, which folds case and splits accented letters
 * into a base glyph and a mark, and Find, which looks the glyph up. DrawPixelText collects the
 * result in a one-byte-per-cell mask and paints that at the wanted scale, outline first and
 * strokes second. PixelTextWidth counts characters with the same decoder, so measured and drawn
 * widths agree.
 */
#include "content/world/pixel_font.h"

#include <cstdint>

namespace worldgen {
namespace {

// Each character advances by kGlyphWidth + 1 columns, the extra one being the gap to its
// neighbour.
constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;
constexpr int kMarkRows = 2;  // room above the capitals for rings and dots

// In a row '#' is a stroke and any other character is empty. Every row must hold kGlyphWidth
// characters, since the drawing loop indexes that many without looking for the end of the string.
struct Glyph {
  char32_t code;
  const char* rows[kGlyphHeight];
};

const Glyph kGlyphs[] = {
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'I', {"###..", ".#...", ".#...", ".#...", ".#...", ".#...", "###.."}},
    {'J', {"..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'N', {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"}},
    {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
    {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
    {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
    {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'3', {"####.", "....#", "....#", ".###.", "....#", "....#", "####."}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
    {'6', {".###.", "#....", "#....", "####.", "#...#", "#...#", ".###."}},
    {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
    {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
    {'9', {".###.", "#...#", "#...#", ".####", "....#", "....#", ".###."}},
    {'-', {".....", ".....", ".....", ".###.", ".....", ".....", "....."}},
    {'.', {".....", ".....", ".....", ".....", ".....", ".##..", ".##.."}},
    {'\'', {"..#..", "..#..", ".....", ".....", ".....", ".....", "....."}},
    {0xC6, {".####", "#.#..", "#.#..", "#####", "#.#..", "#.#..", "#.###"}},  // Æ
    {0xD8, {".###.", "#..##", "#.#.#", "#.#.#", "#.#.#", "##..#", ".###."}},  // Ø
};

// A character outside the table gives null. The drawing code then leaves a blank cell, which is
// also how a space and the '?' of a broken sequence come out.
const Glyph* Find(char32_t c) {
  for (const Glyph& g : kGlyphs)
    if (g.code == c) return &g;
  return nullptr;
}

// Next code point of a UTF-8 text (a broken sequence gives '?').
char32_t NextCode(std::string_view s, std::size_t* i) {
  // The caller must keep *i below s.size(). The index moves on by at least one byte on each path,
  // so loops over a text come to an end.
  unsigned char b = static_cast<unsigned char>(s[*i]);
  if (b < 0x80) {
    ++*i;
    return b;
  }
  // The top bits of the first byte give the length; 1 here stands for a byte that cannot start a
  // sequence. For example C3 85 has length 2 and gives (0x03 << 6) | 0x05 = 0xC5.
  int len = (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 1;
  char32_t c = len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
  // A stray byte or a sequence cut off by the end of the text uses up one byte only, so decoding
  // resumes at the very next one.
  if (len == 1 || *i + len > s.size()) {
    ++*i;
    return '?';
  }
  for (int k = 1; k < len; ++k) c = (c << 6) | (static_cast<unsigned char>(s[*i + k]) & 0x3F);
  *i += len;
  return c;
}

// The glyph of a character and the mark above it: 0 none, 1 ring, 2 two dots.
const Glyph* Resolve(char32_t c, int* mark) {
  *mark = 0;
  // Only ASCII letters are folded by this subtraction; the accented ones need the cases below.
  if (c >= 'a' && c <= 'z') c -= 32;
  switch (c) {
    case 0xE5:
    case 0xC5:
      *mark = 1;
      c = 'A';
      break;  // å Å
    case 0xE4:
    case 0xC4:
      *mark = 2;
      c = 'A';
      break;  // ä Ä
    case 0xF6:
    case 0xD6:
      *mark = 2;
      c = 'O';
      break;  // ö Ö
    case 0xFC:
    case 0xDC:
      *mark = 2;
      c = 'U';
      break;  // ü Ü
    case 0xE6:
      c = 0xC6;
      break;  // æ
    case 0xF8:
      c = 0xD8;
      break;  // ø
    case 0xE9:
    case 0xC9:
      c = 'E';
      break;  // é
    default:
      break;
  }
  return Find(c);
}

// Clips at the image edges, so a caption may lie partly or wholly outside the picture.
void Put(std::vector<content::Rgb>* image, int width, int height, int x, int y, content::Rgb c) {
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  (*image)[static_cast<std::size_t>(y) * width + x] = c;
}

}  // namespace

int PixelTextWidth(std::string_view utf8, int scale) {
  int n = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    NextCode(utf8, &i);
    ++n;
  }
  // The gap after the last character is not counted: three characters at scale 2 take (3 * 6 - 1)
  // * 2 = 34 pixels. The outline lies outside this width.
  return n == 0 ? 0 : (n * (kGlyphWidth + 1) - 1) * scale;
}

void DrawPixelText(std::vector<content::Rgb>* image, int width, int height, int x, int y,
                   std::string_view utf8, int scale, content::Rgb colour, content::Rgb outline) {
  // Strokes as a small mask first, so that the outline never covers a stroke.
  int chars = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    NextCode(utf8, &i);
    ++chars;
  }
  // The extra column and the two extra rows leave room for the outline; on the right the gap after
  // the last glyph serves. Three characters need a mask of 19 by 11 cells. An empty text gives one
  // empty column and draws nothing.
  int mw = chars * (kGlyphWidth + 1) + 1, mh = kGlyphHeight + kMarkRows + 2;
  std::vector<std::uint8_t> mask(static_cast<std::size_t>(mw) * mh, 0);
  int cx = 1;
  for (std::size_t i = 0; i < utf8.size();) {
    int mark;
    const Glyph* g = Resolve(NextCode(utf8, &i), &mark);
    // A missing glyph sets no cells, but cx still advances below, so the characters after it keep
    // the places that PixelTextWidth assumes.
    if (g) {
      for (int r = 0; r < kGlyphHeight; ++r)
        for (int c = 0; c < kGlyphWidth; ++c)
          if (g->rows[r][c] == '#') mask[(r + 1 + kMarkRows) * mw + cx + c] = 1;
      // Marks use mask rows 0 and 1. Row 2 stays empty and the capital starts at row 3, which
      // keeps the mark apart from the letter.
      if (mark == 1) {
        mask[1 * mw + cx + 2] = 1;
        mask[0 * mw + cx + 2] = 1;
      } else if (mark == 2) {
        mask[1 * mw + cx + 1] = 1;
        mask[1 * mw + cx + 3] = 1;
      }
    }
    cx += kGlyphWidth + 1;
  }
  for (int my = 0; my < mh; ++my)
    for (int mx = 0; mx < mw; ++mx) {
      if (mask[my * mw + mx]) continue;
      // An empty cell belongs to the outline when one of its eight neighbours is a stroke. Both
      // loops test !near, so the search stops at the first hit and a later miss cannot overwrite
      // it.
      bool near = false;
      for (int dy = -1; dy <= 1 && !near; ++dy)
        for (int dx = -1; dx <= 1 && !near; ++dx) {
          int nx = mx + dx, ny = my + dy;
          near = nx >= 0 && ny >= 0 && nx < mw && ny < mh && mask[ny * mw + nx];
        }
      if (!near) continue;
      // Each mask cell becomes a square of scale by scale pixels, so the outline grows with the
      // scale. The shift by one puts mask cell (1, 1) at (x, y); row 0 and column 0 therefore land
      // above and to the left of that point.
      for (int sy = 0; sy < scale; ++sy)
        for (int sx = 0; sx < scale; ++sx)
          Put(image, width, height, x + (mx - 1) * scale + sx, y + (my - 1) * scale + sy, outline);
    }
  for (int my = 0; my < mh; ++my)
    for (int mx = 0; mx < mw; ++mx) {
      if (!mask[my * mw + mx]) continue;
      for (int sy = 0; sy < scale; ++sy)
        for (int sx = 0; sx < scale; ++sx)
          Put(image, width, height, x + (mx - 1) * scale + sx, y + (my - 1) * scale + sy, colour);
    }
}

}  // namespace worldgen
