// Bitmap fonts cut from font strips (8-bit BMP images with one glyph cell below the other),
// packed into 4-bit shade and run codes at load time, and drawn with inline codes: "\n"
// line breaks, "|<number>" absolute positions, "%ddd" and 0xA7 colour changes, and
// characters drawn as pictures (the coin on '$'). Fonts are found by strip file name.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/dictionary.h"
#include "media/graphics.h"
#include "media/rect.h"

class CBitmap;
class CImageBase;
class CPicture;

// One glyph: code bytes of a shade (low four bits, 0 transparent) and a run length minus
// one (high four bits), covering the glyph's pixels row by row over its width.
class CGlyph {
 public:
  // Codes the cell of the strip whose first row is `top`, `height` rows of the strip's
  // width. Its width is 1 + the last column holding a pixel other than 255 (1 and no codes
  // for a blank cell).
  void Encode(const CBitmap& strip, int top, int height);

  std::vector<std::uint8_t> codes;
  std::uint16_t codeCount = 0;
  std::uint16_t width = 0;
};

class CFont : public CGraphics {
 public:
  CFont();
  ~CFont() override;
  CFont(const CFont&) = delete;
  CFont& operator=(const CFont&) = delete;

  // Loads the strip and registers the font under the file name. Without a character list
  // the cells are the codes 33 to 255; with one, the list's characters in order. Only the
  // whole cells the strip holds are coded. False (with the error box) when the file cannot
  // be opened.
  bool Load(const char* fileName, int glyphHeight, const char* characters = nullptr);
  // The character is drawn as a private copy of the picture of the file.
  void SetPictureGlyph(const char* fileName, int code);

  // Draws the text at (x, y) into the target in the colour; glyphs whose cell does not lie
  // wholly in the clip rectangle are skipped (x still advances). Answers the final x.
  int DrawText(const char* text, int x, int y, const CRect& clip, CImageBase* target,
               std::uint16_t colour);
  // Left-aligned at x; the whole target is the clip rectangle when none is given.
  int Draw(const char* text, int x, int y, CImageBase* target, std::uint16_t colour,
           const CRect* clip = nullptr);
  int DrawShadow(const char* text, int x, int y, CImageBase* target, std::uint16_t colour,
                 const CRect* clip = nullptr);
  // At x - width / 2.
  int DrawCentred(const char* text, int x, int y, CImageBase* target, std::uint16_t colour,
                  const CRect* clip = nullptr);
  int DrawCentredShadow(const char* text, int x, int y, CImageBase* target, std::uint16_t colour,
                        const CRect* clip = nullptr);
  // At x - width.
  int DrawRight(const char* text, int x, int y, CImageBase* target, std::uint16_t colour,
                const CRect* clip = nullptr);
  int DrawRightShadow(const char* text, int x, int y, CImageBase* target, std::uint16_t colour,
                      const CRect* clip = nullptr);

  // One character as its glyph, never read as an inline code ('%' as a percent sign);
  // answers the next x.
  int DrawCharacter(unsigned char code, int x, int y, CImageBase* target, std::uint16_t colour);

  // The width of the text's characters, inline codes and line breaks counting nothing (the
  // widths of all lines are added together).
  int GetTextWidth(const char* text) const;
  // The number of lines the text takes when wrapped at word boundaries to the width; a last
  // line with no word on it is not counted.
  int CountLines(const char* text, int maxWidth) const;

  // The width of one character: its glyph's width, or the cell width for a code without a
  // glyph.
  int CharWidth(unsigned char code) const;
  int CellWidth() const { return cellWidth_; }
  int GlyphHeight() const { return glyphHeight_; }
  const std::string& Name() const { return name_; }
  // Null where the font has no glyph.
  const CGlyph* Glyph(int code) const { return glyphs_[code & 0xFF].get(); }
  const CPicture* PictureGlyph(int code) const { return pictureGlyphs_[code & 0xFF]; }
  bool Shadow() const { return shadow_; }
  void SetShadow(bool shadow) { shadow_ = shadow; }

 private:
  // Draws one character with a glyph (or picture); answers the next x.
  int DrawChar(unsigned char code, int x, int y, const CRect& clip, CImageBase& target,
               std::uint16_t colour);
  void DrawGlyph(const CGlyph& glyph, int x, int y, CImageBase& target, std::uint16_t colour) const;
  int DrawAligned(const char* text, int x, int y, CImageBase* target, std::uint16_t colour,
                  const CRect* clip, bool shadow, int align);

  int cellWidth_ = 0;
  std::array<std::unique_ptr<CGlyph>, 256> glyphs_;
  std::string name_;
  int glyphHeight_ = 0;
  std::array<CPicture*, 256> pictureGlyphs_{};
  bool shadow_ = false;
};

// Fonts by strip file name (case-insensitive); it does not own them.
class CFontRegistry : public CDictionary<CFont*> {};

// Made at start-up, deleted at shutdown; the fonts belong to whoever loaded them.
extern CFontRegistry* g_FontRegistry;

// The registered font of that strip, or null.
CFont* FindFont(const char* fileName);

// The seven fonts of start-up; they live until DestroyStartupFonts.
void LoadStartupFonts();
void DestroyStartupFonts();
