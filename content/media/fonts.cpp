// The bitmap font strips of gfx\fonts\ and the coin picture glyph, rendered at build time
// with FreeType from free fonts: EB Garamond (Debian package fonts-ebgaramond) for the serif
// faces and Liberation Sans (fonts-liberation) for the sans faces.
//
// Strip layout: an 8-bit image one cell wide with the 223 cells of the Windows-1252 codes
// 33 to 255 one below the other, each `height` rows. Index 255 is the background, 15 the
// ink, and every glyph ends in a column of index 0, so that its advance (1 + its last column
// that is not background) includes the spacing. The space is a sixth of the cell width, so
// the cell is made wide enough for a natural space.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>

#include "content/media/output.h"

namespace gen {
namespace {

using content::Rgb;

constexpr std::uint8_t kBackground = 255;
constexpr std::uint8_t kInk = 15;
constexpr std::uint8_t kSpacing = 0;
constexpr int kFirstCode = 33;
constexpr int kCellCount = 223;

struct FaceFile {
  const char* path;
  const char* package;
};

const std::vector<FaceFile>& Candidates(Face face) {
  static const std::vector<FaceFile> serif = {
      {"/usr/share/fonts/opentype/ebgaramond/EBGaramond12-Regular.otf", "fonts-ebgaramond"},
      {"/usr/share/fonts/truetype/ebgaramond/EBGaramond12-Regular.ttf", "fonts-ebgaramond"}};
  static const std::vector<FaceFile> serifBold = {
      {"/usr/share/fonts/opentype/ebgaramond/EBGaramond12-Bold.otf", "fonts-ebgaramond"},
      {"/usr/share/fonts/truetype/ebgaramond/EBGaramond12-Bold.ttf", "fonts-ebgaramond"}};
  static const std::vector<FaceFile> sans = {
      {"/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf", "fonts-liberation"},
      {"/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf", "fonts-liberation2"}};
  static const std::vector<FaceFile> sansBold = {
      {"/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf", "fonts-liberation"},
      {"/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf", "fonts-liberation2"}};
  switch (face) {
    case Face::kSerif:
      return serif;
    case Face::kSerifBold:
      return serifBold;
    case Face::kSans:
      return sans;
    case Face::kSansBold:
      return sansBold;
  }
  return sans;
}

// Windows-1252 to Unicode; 0 where the code page has no character.
std::uint32_t Cp1252ToUnicode(int code) {
  static const std::array<std::uint16_t, 32> k80 = {
      0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  if (code >= 0x80 && code < 0xA0) return k80[code - 0x80];
  return static_cast<std::uint32_t>(code);
}

class FreeType {
 public:
  FreeType() { ok_ = FT_Init_FreeType(&lib_) == 0; }
  ~FreeType() {
    if (ok_) FT_Done_FreeType(lib_);
  }
  FreeType(const FreeType&) = delete;
  FreeType& operator=(const FreeType&) = delete;
  bool Ok() const { return ok_; }
  FT_Library Lib() const { return lib_; }

 private:
  FT_Library lib_ = nullptr;
  bool ok_ = false;
};

FreeType& Library() {
  static FreeType ft;
  return ft;
}

class FaceHandle {
 public:
  FaceHandle(Output& out, Face face) {
    std::string path = FindFace(out, face);
    if (path.empty() || !Library().Ok()) return;
    if (FT_New_Face(Library().Lib(), path.c_str(), 0, &face_) != 0) {
      out.Fail("FreeType cannot open " + path);
      face_ = nullptr;
    }
  }
  ~FaceHandle() {
    if (face_) FT_Done_Face(face_);
  }
  FaceHandle(const FaceHandle&) = delete;
  FaceHandle& operator=(const FaceHandle&) = delete;
  FT_Face Get() const { return face_; }

 private:
  FT_Face face_ = nullptr;
};

// One glyph rendered in black and white: ink rows relative to the baseline.
struct MonoGlyph {
  int left = 0, top = 0, width = 0, rows = 0, advance = 0;
  std::vector<std::uint8_t> ink;  // width * rows, 1 = ink
};

// With embolden (in 26.6 pixels) the outline is widened before rendering: the bold strips
// take the characters that the bold face lacks from the regular face this way.
bool RenderMono(FT_Face face, std::uint32_t unicode, MonoGlyph* g, int embolden = 0) {
  *g = MonoGlyph{};
  if (unicode == 0) return false;
  FT_UInt index = FT_Get_Char_Index(face, unicode);
  if (index == 0) return false;
  if (FT_Load_Glyph(face, index, FT_LOAD_TARGET_MONO) != 0) return false;
  FT_GlyphSlot slot = face->glyph;
  if (embolden > 0 && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
    FT_Outline_EmboldenXY(&slot->outline, embolden, embolden / 3);
    slot->advance.x += embolden;
  }
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) return false;
  const FT_Bitmap& bm = slot->bitmap;
  g->left = slot->bitmap_left;
  g->top = slot->bitmap_top;
  g->width = static_cast<int>(bm.width);
  g->rows = static_cast<int>(bm.rows);
  g->advance = static_cast<int>((slot->advance.x + 32) >> 6);
  g->ink.assign(static_cast<std::size_t>(g->width) * g->rows, 0);
  for (int y = 0; y < g->rows; ++y) {
    const unsigned char* row = bm.buffer + y * bm.pitch;
    for (int x = 0; x < g->width; ++x) {
      bool on =
          bm.pixel_mode == FT_PIXEL_MODE_MONO ? (row[x >> 3] >> (7 - (x & 7))) & 1 : row[x] > 127;
      g->ink[y * g->width + x] = on ? 1 : 0;
    }
  }
  return true;
}

// The glyphs whose ascent and descent must fit the cell.
const char* kFitSet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789()";

struct StripDef {
  const char* file;
  int height;
  Face face;
  Face fallback;  // for the characters the face lacks
};

// Renders one strip; answers the image and, for the sheet, each code's width.
bool MakeStrip(Output& out, const StripDef& def, Image8* strip, std::array<int, 256>* widths,
               int* spaceWidth) {
  FaceHandle fh(out, def.face);
  FT_Face face = fh.Get();
  if (!face) return false;
  // The largest pixel size at which the fit set stands in the cell.
  int size = 0, ascent = 0;
  for (int px = def.height * 2; px >= 4; --px) {
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(px));
    int maxTop = 0, maxBottom = 0;
    for (const char* c = kFitSet; *c; ++c) {
      MonoGlyph g;
      if (!RenderMono(face, static_cast<unsigned char>(*c), &g)) continue;
      maxTop = std::max(maxTop, g.top);
      maxBottom = std::max(maxBottom, g.rows - g.top);
    }
    if (maxTop + maxBottom <= def.height) {
      size = px;
      ascent = maxTop + (def.height - maxTop - maxBottom + 1) / 2;
      break;
    }
  }
  if (size == 0) {
    out.Fail(std::string("no size of its face fits ") + def.file);
    return false;
  }
  FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size));
  FaceHandle fallbackHandle(out, def.fallback);
  FT_Face fallback = fallbackHandle.Get();
  if (fallback) FT_Set_Pixel_Sizes(fallback, 0, static_cast<FT_UInt>(size));
  int embolden = def.fallback != def.face ? std::max(32, size * 64 / 14) : 0;
  std::vector<MonoGlyph> glyphs(kCellCount);
  std::vector<bool> present(kCellCount, false);
  int maxWidth = 1;
  for (int i = 0; i < kCellCount; ++i) {
    int code = kFirstCode + i;
    std::uint32_t u = Cp1252ToUnicode(code == 0xAD ? '-' : code);  // soft hyphen shows as '-'
    // A glyph taller than the cell (accented capitals, deep descenders) is rendered smaller
    // until it fits, so that its accent stays.
    for (int px = size; px >= size * 3 / 5; --px) {
      FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(px));
      if (fallback) FT_Set_Pixel_Sizes(fallback, 0, static_cast<FT_UInt>(px));
      present[i] = RenderMono(face, u, &glyphs[i]) ||
                   (fallback && RenderMono(fallback, u, &glyphs[i], embolden));
      const MonoGlyph& g = glyphs[i];
      if (!present[i] || (g.top <= ascent && g.rows - g.top <= def.height - ascent)) break;
    }
    if (!present[i]) continue;
    const MonoGlyph& g = glyphs[i];
    int shift = std::max(0, -g.left);
    maxWidth = std::max({maxWidth, g.advance + shift, shift + g.left + g.width + 1});
  }
  FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size));
  MonoGlyph space;
  RenderMono(face, ' ', &space);
  int cell = std::max(maxWidth + 1, space.advance * 6);
  cell += cell % 2;
  *spaceWidth = cell / 6;

  *strip = Image8(cell, def.height * kCellCount, kBackground);
  widths->fill(0);
  for (int i = 0; i < kCellCount; ++i) {
    int top = i * def.height;
    int code = kFirstCode + i;
    if (!present[i]) {
      (*widths)[code] = 1;  // an all-background cell: width 1, nothing drawn
      continue;
    }
    const MonoGlyph& g = glyphs[i];
    int shift = std::max(0, -g.left);
    int x0 = shift + std::max(0, g.left);
    int inkRight = -1;
    for (int y = 0; y < g.rows; ++y) {
      int row = ascent - g.top + y;
      if (row < 0 || row >= def.height) continue;
      for (int x = 0; x < g.width; ++x) {
        if (!g.ink[y * g.width + x] || x0 + x >= cell) continue;
        strip->Set(x0 + x, top + row, kInk);
        inkRight = std::max(inkRight, x0 + x);
      }
    }
    int width = std::min(cell, std::max(g.advance + shift, inkRight + 2));
    width = std::max(width, 1);
    for (int row = 0; row < def.height; ++row) {
      if (strip->Get(width - 1, top + row) == kBackground)
        strip->Set(width - 1, top + row, kSpacing);
    }
    (*widths)[code] = width;
  }
  return true;
}

// Draws a text the way the game's font drawer does (ink pixels only), for the sheet.
void DrawWithStrip(ImageRgb& img, const Image8& strip, int height,
                   const std::array<int, 256>& widths, int space, int x, int y,
                   const std::string& text, Rgb colour) {
  for (unsigned char c : text) {
    if (c == ' ') {
      x += space;
      continue;
    }
    if (c < kFirstCode) continue;
    int top = (c - kFirstCode) * height;
    for (int row = 0; row < height; ++row) {
      for (int col = 0; col < widths[c]; ++col) {
        std::uint8_t v = strip.Get(col, top + row);
        if (v != kBackground && v != 0 && (v & 15) != 0) {
          img.Set(x + col + 1, y + row + 1, {0, 0, 0});
        }
      }
    }
    for (int row = 0; row < height; ++row) {
      for (int col = 0; col < widths[c]; ++col) {
        std::uint8_t v = strip.Get(col, top + row);
        if (v != kBackground && v != 0 && (v & 15) != 0) img.Set(x + col, y + row, colour);
      }
    }
    x += widths[c];
  }
}

void WriteCoin(Output& out) {
  // 14 x 14, drawn with the gold ramp of the master layout.
  Image8 coin(14, 14);
  FillEllipse(coin, 6.5, 7, 5.6, 5.6, kGold, [](double x, double y) {
    double u = (x - 6.5) / 5.6, v = (y - 7) / 5.6;
    return 9 + static_cast<int>(std::lround(-3.5 * (u * 0.6 + v * 0.8)));
  });
  FillEllipse(coin, 6.5, 7, 3.4, 3.4, kGold, [](double x, double y) {
    double u = (x - 6.5) / 3.4, v = (y - 7) / 3.4;
    return 7 + static_cast<int>(std::lround(3 * (u * 0.6 + v * 0.8)));
  });
  coin.Set(5, 5, Shade(kGold, 15));
  coin.Set(6, 5, Shade(kGold, 14));
  Outline(coin);
  out.Bmp8("gfx\\fonts\\additional\\coin.bmp", coin, MasterPalette());
  ImageRgb shown = ToRgb(coin, MasterPalette(), {40, 30, 20});
  ImageRgb big(shown.w * 4, shown.h * 4);
  PasteRgb(big, shown, 0, 0, 4);
  out.AddToSheet("Fonts (x2)", "coin.bmp (x4)", big);
}

}  // namespace

std::string FindFace(Output& out, Face face) {
  const auto& list = Candidates(face);
  for (const FaceFile& f : list) {
    if (std::ifstream(f.path).good()) return f.path;
  }
  out.Fail(std::string("font file ") + list.front().path +
           " is missing: install the Debian package " + list.front().package);
  return {};
}

bool DrawTextRgb(Output& out, ImageRgb& img, Face faceId, int pixelSize, double x, double baseline,
                 const std::string& text, Rgb colour, bool centred) {
  static FaceHandle* faces[4] = {nullptr, nullptr, nullptr, nullptr};
  int slot = static_cast<int>(faceId);
  if (!faces[slot]) faces[slot] = new FaceHandle(out, faceId);  // kept for the whole run
  FT_Face face = faces[slot]->Get();
  if (!face) return false;
  FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize));
  // Decode UTF-8.
  std::vector<std::uint32_t> codes;
  for (std::size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    std::uint32_t u = c;
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    if (extra) u = c & (0x3F >> extra);
    for (int k = 1; k <= extra && i + k < text.size(); ++k) u = (u << 6) | (text[i + k] & 0x3F);
    codes.push_back(u);
    i += 1 + extra;
  }
  auto pass = [&](bool draw, double start) {
    double pen = start;
    for (std::uint32_t u : codes) {
      if (FT_Load_Char(face, u, FT_LOAD_RENDER) != 0) continue;
      FT_GlyphSlot s = face->glyph;
      if (draw) {
        for (unsigned int row = 0; row < s->bitmap.rows; ++row) {
          for (unsigned int col = 0; col < s->bitmap.width; ++col) {
            unsigned char a = s->bitmap.buffer[row * s->bitmap.pitch + col];
            if (a == 0) continue;
            img.Blend(
                static_cast<int>(std::lround(pen)) + s->bitmap_left + static_cast<int>(col),
                static_cast<int>(std::lround(baseline)) - s->bitmap_top + static_cast<int>(row),
                colour, a / 255.0);
          }
        }
      }
      pen += s->advance.x / 64.0;
    }
    return pen - start;
  };
  double width = pass(false, x);
  pass(true, centred ? x - width / 2 : x);
  return true;
}

void WriteFonts(Output& out) {
  const StripDef strips[] = {
      {"gfx\\fonts\\garamond14.bmp", 14, Face::kSerif, Face::kSerif},
      {"gfx\\fonts\\garamond14bold.bmp", 14, Face::kSerifBold, Face::kSerif},
      {"gfx\\fonts\\garamond18bold.bmp", 18, Face::kSerifBold, Face::kSerif},
      {"gfx\\fonts\\garamond20bold.bmp", 20, Face::kSerifBold, Face::kSerif},
      {"gfx\\fonts\\garamond24bold.bmp", 24, Face::kSerifBold, Face::kSerif},
      {"gfx\\fonts\\arial10.bmp", 10, Face::kSans, Face::kSans},
      {"gfx\\fonts\\arial8.bmp", 8, Face::kSans, Face::kSans},
  };
  const Palette pal = FontPalette();
  for (const StripDef& def : strips) {
    Image8 strip;
    std::array<int, 256> widths{};
    int space = 0;
    if (!MakeStrip(out, def, &strip, &widths, &space)) continue;
    out.Bmp8(def.file, strip, pal);
    const std::string samples[] = {
        "Vrek Olme III - The quick brown fox jumps over the lazy dog.",
        "\xC5\xC4\xD6 \xE5\xE4\xF6 \xC6\xD8 \xE6\xF8 \xC9\xE9 0123456789 "
        "!?\"'()[]{}<>+-*/=%&#@$ \x80 \xA3 \xA7"};
    int lines = 2;
    ImageRgb sample(520, def.height * lines + 8, {52, 40, 28});
    for (int l = 0; l < lines; ++l) {
      DrawWithStrip(sample, strip, def.height, widths, space, 4, 4 + l * def.height, samples[l],
                    {246, 237, 153});
    }
    ImageRgb big(sample.w * 2, sample.h * 2);
    PasteRgb(big, sample, 0, 0, 2);
    std::string name = def.file;
    out.AddToSheet("Fonts (x2)",
                   name.substr(name.rfind('\\') + 1) + ", cell " + std::to_string(strip.w) + " x " +
                       std::to_string(def.height),
                   big);
  }
  WriteCoin(out);
}

}  // namespace gen
