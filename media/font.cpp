/*
 * Cuts 8-bit font strips into run-length glyphs and draws text from them onto 8- and 16-bit
 * images. Load fills a table indexed by character code, which drawing and measuring then consult.
 * The aligned draw calls go through DrawAligned, which sets the shadow flag and shifts x; DrawText
 * then interprets the inline codes and hands characters to DrawChar, which chooses a picture or
 * DrawGlyph. GetTextWidth and CountLines parse colour codes and escapes on their own, so a change
 * to those has to be made in all three places. The registry holds plain pointers, while the
 * start-up list owns its fonts.
 */
#include "media/font.h"

#include <climits>
#include <cstdio>

#include "core/error.h"
#include "media/bitmap.h"
#include "media/image.h"
#include "media/picture.h"
#include "platform/paths.h"

CFontRegistry* g_FontRegistry = nullptr;

namespace {

constexpr unsigned char kSectionSign = 0xA7;
constexpr int kCoinCode = 36;
constexpr const char* kCoinPicture = "gfx\\fonts\\additional\\coin.bmp";

struct StartupFont {
  const char* file;
  // Load divides the strip into cells by this height, so it has to match the artwork; otherwise
  // the cells cut across characters.
  int height;
  bool coin;
};
constexpr StartupFont kStartupFonts[] = {
    {"gfx\\fonts\\garamond14.bmp", 14, true},      {"gfx\\fonts\\garamond14bold.bmp", 14, true},
    {"gfx\\fonts\\garamond24bold.bmp", 24, false}, {"gfx\\fonts\\arial10.bmp", 10, false},
    {"gfx\\fonts\\garamond20bold.bmp", 20, true},  {"gfx\\fonts\\garamond18bold.bmp", 18, false},
    {"gfx\\fonts\\arial8.bmp", 8, false},
};
// Kept off the static destructors: the fonts' pictures use the image cache.
std::vector<std::unique_ptr<CFont>>& StartupFonts() {
  static auto* fonts = new std::vector<std::unique_ptr<CFont>>;
  return *fonts;
}

// 255 and 0 are transparent, and so is any other value whose low four bits are zero. Encode still
// counts a 0 pixel towards the width, so it can pad a glyph on the right.
int Shade(std::uint8_t pixel) { return pixel == 255 || pixel == 0 ? 0 : pixel & 15; }

bool IsBreak(unsigned char c) { return c == 10 || c == 13; }

// Reads the three characters of a colour code after p: the first digit is blue, the second
// green, the third red. False (nothing read) when the text ends within them.
bool ReadColourCode(const unsigned char*& p, std::uint16_t& colour) {
  // The tests run in order and stop at the first zero, so nothing beyond the terminator is read.
  if (p[0] == 0 || p[1] == 0 || p[2] == 0) return false;
  const int blue = p[0] - '0', green = p[1] - '0', red = p[2] - '0';
  // The digits 0 to 7 span 0 to 224: "070" gives a green of 224 with no red or blue.
  colour = CGraphics::MakeColour(red * 32, green * 32, blue * 32);
  p += 3;
  return true;
}

// Skips up to n characters, never past the terminator.
void SkipCharacters(const unsigned char*& p, int n) {
  for (int i = 0; i < n && *p != 0; ++i) ++p;
}

// A decimal number as "%d" reads it (white space, a sign, digits); false and nothing
// consumed without digits. Values beyond the int range saturate.
bool ReadNumber(const unsigned char*& p, int& value) {
  const unsigned char* q = p;
  while (*q == ' ' || (*q >= '\t' && *q <= '\r')) ++q;
  bool negative = false;
  if (*q == '+' || *q == '-') negative = *q++ == '-';
  if (*q < '0' || *q > '9') return false;
  long long v = 0;
  // Once v passes INT_MAX further digits are consumed but not added, so v cannot overflow and the
  // rest of a long number is not left behind as text.
  for (; *q >= '0' && *q <= '9'; ++q)
    if (v <= INT_MAX) v = v * 10 + (*q - '0');
  if (negative) v = -v;
  value = static_cast<int>(v > INT_MAX ? INT_MAX : (v < INT_MIN ? INT_MIN : v));
  p = q;
  return true;
}

}  // namespace

// Glyphs.

void CGlyph::Encode(const CBitmap& strip, int top, int height) {
  codes.clear();
  codeCount = 0;
  const int cellWidth = strip.Width();
  int last = -1;
  for (int row = 0; row < height; ++row) {
    const std::uint8_t* pixels = strip.Row(top + row);
    // Scans from the right and stops at the widest column found so far, as only columns beyond it
    // can widen the glyph.
    for (int x = cellWidth - 1; x > last; --x)
      if (pixels[x] != 255) {
        last = x;
        break;
      }
  }
  if (last < 0) {
    width = 1;
    return;
  }
  width = static_cast<std::uint16_t>(last + 1);
  // A shade of -1 matches no pixel, so the first pixel opens a run, and the flush before it writes
  // nothing because the length is 0.
  int runShade = -1, runLength = 0;
  const auto flush = [&] {
    if (runLength == 0) return;
    // Lengths 1 to 16 are stored as 0 to 15: five pixels of shade 3 become (4 << 4) | 3 = 67.
    codes.push_back(static_cast<std::uint8_t>(((runLength - 1) << 4) | runShade));
    ++codeCount;
    runLength = 0;
  };
  for (int row = 0; row < height; ++row) {
    const std::uint8_t* pixels = strip.Row(top + row);
    for (int x = 0; x < width; ++x) {
      const int shade = Shade(pixels[x]);
      // A run ends at 16 pixels because four bits hold no more; 20 equal pixels become runs of 16
      // and 4. The end of a row does not end a run, so the drawing code has to wrap at the same
      // width.
      if (shade != runShade || runLength == 16) {
        flush();
        runShade = shade;
      }
      ++runLength;
    }
  }
  flush();
}

// Fonts.

CFont::CFont() = default;

// The registry entry is cleared only while it still points to this font, so a later font loaded
// under the same file name keeps its place. The registry pointer has to be either valid or null at
// this time.
CFont::~CFont() {
  for (CPicture*& picture : pictureGlyphs_) {
    delete picture;
    picture = nullptr;
  }
  // A font deleted while its registry lives leaves no dangling entry behind.
  if (g_FontRegistry != nullptr && !name_.empty() && g_FontRegistry->Find(name_.c_str()) == this)
    g_FontRegistry->Insert(name_.c_str(), nullptr);
}

bool CFont::Load(const char* fileName, int glyphHeight, const char* characters) {
  if (fileName == nullptr) fileName = "";
  // Opened only to test that the file exists, so a failure leaves the font and the registry as
  // they were.
  std::FILE* probe = platform::OpenDataFile(fileName, "rb");
  if (probe == nullptr) {
    CriticalError("didnt find FONT : %s\n", fileName);
    return false;
  }
  std::fclose(probe);
  if (g_FontRegistry != nullptr) g_FontRegistry->Insert(fileName, this);
  name_ = fileName;
  glyphHeight_ = glyphHeight;

  CBitmap strip;
  strip.Load(fileName);
  cellWidth_ = strip.Width();
  // Drops the glyphs of an earlier load, including the records that carry picture widths, so
  // SetPictureGlyph has to come after Load.
  for (auto& glyph : glyphs_) glyph.reset();

  auto space = std::make_unique<CGlyph>();
  // The space has a width but no codes. A cell width of 24 makes it 4 pixels wide. A character
  // list that contains a space replaces it.
  space->width = static_cast<std::uint16_t>(cellWidth_ / 6);
  glyphs_[' '] = std::move(space);

  // Only an 8-bit strip has cells, and only whole cells count.
  const int cells = strip.BitsPerPixel() == 8 && strip.Pixels() != nullptr && glyphHeight > 0
                        ? strip.Height() / glyphHeight
                        : 0;
  const auto encodeCell = [&](int cell, unsigned char code) {
    auto glyph = std::make_unique<CGlyph>();
    glyph->Encode(strip, cell * glyphHeight, glyphHeight);
    glyphs_[code] = std::move(glyph);
  };
  if (characters != nullptr) {
    const auto* list = reinterpret_cast<const unsigned char*>(characters);
    // The position in the list is the cell number. A character listed twice keeps its last cell.
    for (int cell = 0; list[cell] != 0 && cell < cells; ++cell) encodeCell(cell, list[cell]);
  } else {
    // Cell 0 is code 33, so 'A' (65) comes from cell 32.
    for (int code = 33; code <= 255 && code - 33 < cells; ++code)
      encodeCell(code - 33, static_cast<unsigned char>(code));
  }
  return true;
}

void CFont::SetPictureGlyph(const char* fileName, int code) {
  // The mask maps a negative char to its byte value: -89 becomes 167.
  const int c = code & 0xFF;
  delete pictureGlyphs_[c];
  auto* picture = new CPicture(fileName);
  picture->MakeOwnCopy();
  pictureGlyphs_[c] = picture;
  // DrawText skips characters without a glyph record, so a picture needs one even where the strip
  // has no cell. Its width then serves both measuring and advancing.
  if (glyphs_[c] == nullptr) glyphs_[c] = std::make_unique<CGlyph>();
  glyphs_[c]->width = static_cast<std::uint16_t>(picture->GetWidth());
}

int CFont::CharWidth(unsigned char code) const {
  const CGlyph* glyph = glyphs_[code].get();
  return glyph != nullptr ? glyph->width : cellWidth_;
}

void CFont::DrawGlyph(const CGlyph& glyph, int x, int y, CImageBase& target,
                      std::uint16_t colour) const {
  const int width = glyph.width;
  if (width <= 0) return;
  const int tw = target.Width(), th = target.Height();
  const bool wide = target.BitsPerPixel() == 16;
  // The extra column and row leave room for the shadow and are required even when it is off. A
  // glyph 8 wide at x 92 on a 100-pixel target therefore takes the checked path below.
  if (wide && x >= 0 && y >= 0 && x + width + 1 <= tw && y + glyphHeight_ + 1 <= th) {
    // The cell and its shadow lie inside the target.
    const std::ptrdiff_t pitch = target.Pitch() / 2;
    auto* line = reinterpret_cast<std::uint16_t*>(target.Row(y)) + x;
    int column = 0;
    for (const std::uint8_t code : glyph.codes) {
      const int shade = code & 15;
      const int length = (code >> 4) + 1;
      if (shade == 0) {
        // A transparent run may cross several rows: with width 5, column 3 and length 9 the column
        // goes 12, 7, 2 and the line moves down twice.
        for (column += length; column >= width; column -= width) line += pitch;
        continue;
      }
      for (int i = 0; i < length; ++i) {
        line[column] = colour;
        // The shadow falls one pixel right and down, on a place reached later in the row order, so
        // a glyph pixel there overwrites it.
        if (shadow_) line[column + pitch + 1] = 0;
        if (++column == width) {
          column = 0;
          line += pitch;
        }
      }
    }
    return;
  }
  // Checks every pixel, so a glyph partly outside the target is cut at its edges. On an 8-bit
  // target the low byte of the colour is stored.
  const auto put = [&](int px, int py, std::uint16_t value) {
    if (px < 0 || py < 0 || px >= tw || py >= th) return;
    if (wide) {
      reinterpret_cast<std::uint16_t*>(target.Row(py))[px] = value;
    } else {
      target.Row(py)[px] = static_cast<std::uint8_t>(value & 0xFF);
    }
  };
  int column = 0, row = 0;
  for (const std::uint8_t code : glyph.codes) {
    const int shade = code & 15;
    const int length = (code >> 4) + 1;
    if (shade == 0) {
      column += length;
      row += column / width;
      column %= width;
      continue;
    }
    for (int i = 0; i < length; ++i) {
      put(x + column, y + row, colour);
      if (shadow_) put(x + column + 1, y + row + 1, 0);
      if (++column == width) {
        column = 0;
        ++row;
      }
    }
  }
}

int CFont::DrawChar(unsigned char code, int x, int y, const CRect& clip, CImageBase& target,
                    std::uint16_t colour) {
  const CGlyph* glyph = glyphs_[code].get();
  // Without a glyph nothing is drawn and x does not advance.
  if (glyph == nullptr) return x;
  // Pictures do not pass through the clip test, whereas glyphs are drawn only when their whole
  // cell fits. The target is set anew for each draw.
  if (CPicture* picture = pictureGlyphs_[code]) {
    picture->SetTarget(&target);
    picture->SetPosition(x, y);
    picture->Draw(0);
  } else if (x >= clip.left && x + glyph->width <= clip.right && y >= clip.top &&
             y + glyphHeight_ <= clip.bottom) {
    DrawGlyph(*glyph, x, y, target, colour);
  }
  return x + glyph->width;
}

int CFont::DrawText(const char* text, int x, int y, const CRect& clip, CImageBase* target,
                    std::uint16_t colour) {
  if (text == nullptr || target == nullptr || target->Pixels() == nullptr) return x;
  const int startX = x;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  while (*p != 0) {
    const unsigned char c = *p++;
    // Without a glyph record a character (even a code) is skipped.
    if (glyphs_[c] == nullptr) continue;
    switch (c) {
      // Reached only when these codes have a glyph record, which the default range of 33 to 255
      // does not give them.
      case 10:
      case 13:
        x = startX;
        y += glyphHeight_;
        // Any two break characters in a row count as one break, so the pair 13, 10 moves down a
        // single line.
        if (IsBreak(*p)) ++p;
        break;
      case ' ':
        x += glyphs_[' ']->width;
        break;
      case '\\': {
        const unsigned char next = *p;
        if (next == 0) return x;
        ++p;
        if (next == 'n') {
          x = startX;
          y += glyphHeight_;
        } else {
          // Escaped characters skip the switch, so a backslash before '%' draws a percent sign
          // instead of starting a colour code.
          x = DrawChar(next, x, y, clip, *target, colour);
        }
        break;
      }
      case '|': {
        int position;
        // The position is measured from the target's left edge, not from the start of the text:
        // "|120Name" draws Name at 120. Without a number only the bar is dropped.
        if (ReadNumber(p, position)) x = position;
        break;
      }
      case kSectionSign:
        if (*p == 'Y') {
          // The colour is a by-value parameter, so a change lasts to the end of this text, across
          // line breaks, and does not reach the caller.
          colour = MakeColour(246, 237, 153);
          ++p;
        } else if (*p == 'W') {
          colour = MakeColour(255, 255, 255);
          ++p;
        } else if (!ReadColourCode(p, colour)) {
          return x;
        }
        break;
      case '%':
        if (!ReadColourCode(p, colour)) return x;
        break;
      default:
        x = DrawChar(c, x, y, clip, *target, colour);
        break;
    }
  }
  return x;
}

int CFont::DrawCharacter(unsigned char code, int x, int y, CImageBase* target, std::uint16_t colour) {
  if (target == nullptr) return x;
  const CRect clip{0, 0, target->Width(), target->Height()};
  // Uses the shadow setting left by the last aligned draw or by SetShadow.
  return DrawChar(code, x, y, clip, *target, colour);
}

int CFont::GetTextWidth(const char* text) const {
  if (text == nullptr) return 0;
  int width = 0;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  while (*p != 0) {
    const unsigned char c = *p++;
    switch (c) {
      case 10:
      case 13:
        break;
      case '\\':
        if (*p == 0) return width;
        // An escaped character counts by its width, while an escaped n is a line break and adds
        // nothing.
        if (*p != 'n') width += CharWidth(*p);
        ++p;
        break;
      case kSectionSign:
        if (*p == 'Y' || *p == 'W') {
          ++p;
        } else {
          SkipCharacters(p, 3);
        }
        break;
      case '%':
        SkipCharacters(p, 3);
        break;
      default:
        width += CharWidth(c);
        break;
    }
  }
  return width;
}

int CFont::CountLines(const char* text, int maxWidth) const {
  if (text == nullptr) return 0;
  int lines = 0;
  int lineWidth = 0;
  int spaces = 0;
  int wordWidth = 0;
  bool wordEmpty = true;
  // On overflow the line is counted and the current word moves to the next one. With every
  // character 10 wide and a maximum of 50, "abc def" overflows at e: one line is counted and "de"
  // starts the next with a width of 20.
  const auto addChar = [&](unsigned char c) {
    const int w = CharWidth(c);
    lineWidth += w;
    wordWidth += w;
    wordEmpty = false;
    if (lineWidth <= maxWidth) return;
    ++lines;
    if (spaces == 0) {
      // A word as wide as a line is broken before this character.
      lineWidth = w;
      wordWidth = w;
    } else {
      lineWidth = wordWidth;
    }
    spaces = 0;
  };
  const auto lineBreak = [&] {
    ++lines;
    lineWidth = 0;
    spaces = 0;
    wordWidth = 0;
    wordEmpty = true;
  };
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  while (*p != 0) {
    const unsigned char c = *p++;
    switch (c) {
      case ' ':
        // A space widens the line but never wraps it; the next character makes that test.
        lineWidth += CharWidth(' ');
        ++spaces;
        wordWidth = 0;
        wordEmpty = true;
        break;
      case 10:
      case 13:
        lineBreak();
        break;
      case '\\':
        // p stays on the terminator, so the loop ends.
        if (*p == 0) break;
        if (*p == 'n') {
          lineBreak();
        } else {
          addChar(*p);
        }
        ++p;
        break;
      case kSectionSign:
        if (*p == 'Y' || *p == 'W') {
          SkipCharacters(p, 1);
        } else {
          SkipCharacters(p, 3);
        }
        break;
      case '%':
        SkipCharacters(p, 3);
        break;
      default:
        addChar(c);
        break;
    }
  }
  // Counts the line still open. Text that ends in a break counted its last line there.
  if (!wordEmpty) ++lines;
  return lines;
}

int CFont::DrawAligned(const char* text, int x, int y, CImageBase* target, std::uint16_t colour,
                       const CRect* clip, bool shadow, int align) {
  if (target == nullptr) return x;
  const CRect area = clip != nullptr ? *clip : CRect{0, 0, target->Width(), target->Height()};
  // The flag is a member that DrawGlyph reads, so it has to be set before drawing, and it stays
  // set after the call.
  shadow_ = shadow;
  if (align == 1) {
    // The shift is computed once for the whole text, and DrawText returns to this x after each
    // break. A width of 25 at x 100 starts at 88.
    x -= GetTextWidth(text) / 2;
  } else if (align == 2) {
    x -= GetTextWidth(text);
  }
  return DrawText(text, x, y, area, target, colour);
}

// This and the five variants after it differ only in the shadow flag and the alignment: 0 left, 1
// centred, 2 right.
int CFont::Draw(const char* text, int x, int y, CImageBase* target, std::uint16_t colour,
                const CRect* clip) {
  return DrawAligned(text, x, y, target, colour, clip, false, 0);
}
int CFont::DrawShadow(const char* text, int x, int y, CImageBase* target, std::uint16_t colour,
                      const CRect* clip) {
  return DrawAligned(text, x, y, target, colour, clip, true, 0);
}
int CFont::DrawCentred(const char* text, int x, int y, CImageBase* target, std::uint16_t colour,
                       const CRect* clip) {
  return DrawAligned(text, x, y, target, colour, clip, false, 1);
}
int CFont::DrawCentredShadow(const char* text, int x, int y, CImageBase* target,
                             std::uint16_t colour, const CRect* clip) {
  return DrawAligned(text, x, y, target, colour, clip, true, 1);
}
int CFont::DrawRight(const char* text, int x, int y, CImageBase* target, std::uint16_t colour,
                     const CRect* clip) {
  return DrawAligned(text, x, y, target, colour, clip, false, 2);
}
int CFont::DrawRightShadow(const char* text, int x, int y, CImageBase* target, std::uint16_t colour,
                           const CRect* clip) {
  return DrawAligned(text, x, y, target, colour, clip, true, 2);
}

CFont* FindFont(const char* fileName) {
  return g_FontRegistry != nullptr && fileName != nullptr ? g_FontRegistry->Find(fileName)
                                                          : nullptr;
}

// The registry has to exist by now, because Load registers a font only when there is one and
// FindFont would not see the others. Another call adds a second set to the list.
void LoadStartupFonts() {
  for (const StartupFont& entry : kStartupFonts) {
    auto font = std::make_unique<CFont>();
    font->Load(entry.file, entry.height);
    if (entry.coin) font->SetPictureGlyph(kCoinPicture, kCoinCode);
    StartupFonts().push_back(std::move(font));
  }
}

// Clearing the list runs the font destructors, which use g_FontRegistry and delete the pictures,
// so the registry and the image cache have to outlive this call, unless the registry pointer is
// already null.
void DestroyStartupFonts() { StartupFonts().clear(); }
