// Content check of the generated pictures, palettes, fonts, sprite definitions and sounds,
// read with the game's own readers (CBitmap, CPalette, CFont, CSprite's definition reader,
// the unit sprite library, CDirectSound and its wave reader), for what the game relies on: sizes, frame counts,
// strip heights, palettes whose art windows show without see-through pixels, an open
// drop-down that covers its list, text-button skins as high as their fonts. The test runs in
// the generated data folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "core/file.h"
#include "core/keywords.h"
#include "core/parse_context.h"
#include "interface/map_view/drawn_unit_sprite.h"
#include "media/bitmap.h"
#include "media/font.h"
#include "media/graphics.h"
#include "media/image.h"
#include "media/palette.h"
#include "media/sound.h"
#include "media/sound_names.h"
#include "media/sprite.h"
#include "media/wave.h"
#include "platform/paths.h"
#include "tests/support/test_support.h"

namespace {

std::string FirstBox() {
  return testing_support::Boxes().empty() ? std::string() : testing_support::Boxes().front().text;
}

// The screen formats: 0 is 565, 1 is 555.
void SetFormat(int format) {
  g_PixelFormat = format;
  g_ColourKey = format == 1 ? 0x03E0 : 0x07E0;
}

// A picture as the bitmap reader gives it: 8-bit indices, or 16-bit pixels of the current
// screen format (24-bit files are converted).
struct Picture {
  std::unique_ptr<CBitmap> bitmap = std::make_unique<CBitmap>();
  int w = 0, h = 0, bits = 0;
  std::uint8_t At(int x, int y) const { return bitmap->Row(y)[x]; }
  std::uint16_t At16(int x, int y) const {
    return reinterpret_cast<const std::uint16_t*>(bitmap->Row(y))[x];
  }
};

std::string LoadPicture(const std::string& path, Picture* p) {
  if (!p->bitmap->Load(path.c_str())) return path + ": not read";
  p->w = p->bitmap->Width();
  p->h = p->bitmap->Height();
  p->bits = p->bitmap->BitsPerPixel();
  if (p->w <= 0 || p->h <= 0) return path + ": empty";
  return "";
}

// The entries other than the window key's own (15) that a window shows as the key, in the
// 565 or the 555 format: the background shows through them.
std::vector<int> WindowKeyCollisions(CPalette& palette) {
  std::set<int> found;
  for (int format : {0, 1}) {
    SetFormat(format);
    palette.BuildTables();
    const std::uint16_t key = CGraphics::MakeColour(35, 35, 35);
    for (int i = 0; i < 256; ++i) {
      if (i != 15 && static_cast<std::uint16_t>(palette.Table(CPalette::kNormal)[i]) == key)
        found.insert(i);
    }
  }
  SetFormat(0);
  palette.BuildTables();
  return {found.begin(), found.end()};
}

const std::vector<std::string>& Tags() {
  static const std::vector<std::string> tags = {
      "BIR", "HAA", "MEN", "VAL", "ERI", "STI", "VBO", "HAL", "DLA", "TIU", "FJA", "ATT", "VAS",
      "SOD", "NAR", "VAR", "DAL", "OGO", "VGO", "KAL", "FVN", "VRD", "OBO", "SAT", "FIN", "TAV",
      "NYL", "GOT", "HLL", "NTR", "JAM", "HAR", "STR", "BER", "OPL", "OSL", "VIK", "TUN", "SKI",
      "AGD", "STA", "SLE", "JYL", "FYN", "SJA", "SKA", "BLE", "SHA", "NHA", "EST", "OSE", "LUB",
      "DZG", "PRE", "LIV", "KUR", "ING", "KAR", "HST", "ROS", "MEC", "POM", "SAM", "NVG", "REB"};
  return tags;
}


class MediaContent : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::ClearBoxes();
    SetFormat(0);
  }
  void TearDown() override {
    SetFormat(0);
    EXPECT_TRUE(testing_support::Boxes().empty()) << FirstBox();
  }
};

// The names the game asks palettes by; the unit palettes by country.
std::vector<std::string> PaletteNames() {
  std::vector<std::string> names = {"ERI.bmp",
                                    "palette.act",
                                    "arrows.act",
                                    "statusbar.act",
                                    "blob.bmp",
                                    "cred_backgroundpic_palette.bmp",
                                    "flag palette.bmp",
                                    "tb.bmp",
                                    "dialogue.act",
                                    "topblob.act",
                                    "storm_strip_palette.bmp",
                                    "landscape_palette.bmp",
                                    "armypalette 3.bmp",
                                    "map_palette1.bmp",
                                    "dipstrip.bmp",
                                    "palette_medal.bmp"};
  // Unit palettes: fixed names for ids 1 to 6 (id 3 uses MER), then units_TAG for the rest.
  const char* fixed[6] = {"BIR.bmp", "HAA.bmp", "MER.bmp", "VAL.bmp", "ERI.bmp", "STI.bmp"};
  for (int id = 1; id <= 65; ++id)
    names.push_back(id <= 6 ? fixed[id - 1] : "units_" + Tags()[id - 1] + ".bmp");
  return names;
}

TEST_F(MediaContent, EveryNamedPaletteLoadsAndWindowsShowItsColours) {
  for (const std::string& name : PaletteNames()) {
    CPalette palette;
    ASSERT_TRUE(palette.Load(name.c_str())) << name;
    // The first 64 entries of the map palette are the map view's shading table, never
    // drawn in a window; every other palette colours art that windows show.
    if (name == "map_palette1.bmp") continue;
    EXPECT_EQ(WindowKeyCollisions(palette), std::vector<int>{}) << name;
  }
  // The status bars: the colour search for (255, 192, 96) must find a real bar colour, and
  // the empty part (255) must differ from it.
  CPalette status;
  ASSERT_TRUE(status.Load("statusbar.act"));
  const int best = status.FindNearest(255, 192, 96);
  EXPECT_NE(best, 255);
  const std::uint8_t* c = status.Colour(best);
  const int d = (255 - c[0]) * (255 - c[0]) + (192 - c[1]) * (192 - c[1]) + (96 - c[2]) * (96 - c[2]);
  EXPECT_LT(d, 30 * 30);
}

// The check above catches the palettes of the first content set, in which a grey of the
// master ramp and a shade of the heraldic sable turned into the key.
TEST_F(MediaContent, TheKeyCheckFindsTheOldCollisions) {
  CPalette palette;
  ASSERT_TRUE(palette.Load("palette.act"));
  ASSERT_EQ(WindowKeyCollisions(palette), std::vector<int>{});
  palette.SetColour(3, 34, 34, 34);
  palette.SetColour(101, 33, 33, 39);
  palette.SetColour(102, 36, 36, 36);  // only in 555
  palette.SetColour(103, 31, 34, 34);  // outside the cell: red is below it
  palette.SetColour(15, 35, 35, 35);   // the key's own entry
  EXPECT_EQ(WindowKeyCollisions(palette), (std::vector<int>{3, 101, 102}));
}

// Every country's armies and fleets wear colours of their own: the two team ramps of its
// unit palette (indices 224 to 255) differ from every other country's.
TEST_F(MediaContent, NoTwoCountriesShareTheirTeamColours) {
  std::map<std::vector<int>, std::string> seen;
  const std::vector<std::string> names = PaletteNames();
  for (std::size_t i = names.size() - 65; i < names.size(); ++i) {
    CPalette palette;
    ASSERT_TRUE(palette.Load(names[i].c_str())) << names[i];
    std::vector<int> team;
    for (int index = 224; index < 256; ++index) {
      const std::uint8_t* c = palette.Colour(index);
      team.push_back(c[0] << 16 | c[1] << 8 | c[2]);
    }
    auto [it, fresh] = seen.emplace(team, names[i]);
    EXPECT_TRUE(fresh) << names[i] << " wears the colours of " << it->second;
  }
}

TEST_F(MediaContent, SplashPlaceholderAndCursors) {
  Picture town;
  ASSERT_EQ(LoadPicture("gfx\\town.bmp", &town), "");
  EXPECT_EQ(town.bits, 16);  // a 24-bit file, converted
  EXPECT_EQ(town.w, 800);
  EXPECT_EQ(town.h, 600);
  Picture dummy;
  EXPECT_EQ(LoadPicture("gfx\\dummy.bmp", &dummy), "");
  EXPECT_EQ(dummy.w % 2, 0);

  const char* cursors[] = {"attack_army", "attack_navy",   "click",         "enterport",
                           "illegal",     "load",          "move_army",     "move_navy",
                           "select",      "send_colonist", "send_merchant", "unload",
                           "small"};
  for (const char* c : cursors) {
    std::string path = std::string("gfx\\interface\\cursor_") + c + ".bmp";
    // Pure green is the transparent colour in both formats; the tip (drawn at the mouse
    // position) is opaque, and the same pixels are transparent in both formats.
    std::vector<int> keyCounts;
    for (int format : {0, 1}) {
      SetFormat(format);
      Picture cur;
      ASSERT_EQ(LoadPicture(path, &cur), "") << path;
      EXPECT_EQ(cur.bits, 16) << path;
      int key = 0;
      for (int y = 0; y < cur.h; ++y)
        for (int x = 0; x < cur.w; ++x) key += cur.At16(x, y) == g_ColourKey;
      EXPECT_GT(key, cur.w * cur.h / 3) << path;
      EXPECT_NE(cur.At16(0, 0), g_ColourKey) << path;
      keyCounts.push_back(key);
    }
    EXPECT_EQ(keyCounts[0], keyCounts[1]) << path;
  }
}

// A glyph of the font, decoded from its shade and run codes: whether each pixel draws.
std::vector<std::vector<bool>> Decode(const CGlyph& glyph, int height) {
  std::vector<std::vector<bool>> rows(static_cast<std::size_t>(height),
                                      std::vector<bool>(glyph.width, false));
  int at = 0;
  for (std::uint8_t code : glyph.codes) {
    const int length = (code >> 4) + 1;
    for (int i = 0; i < length; ++i, ++at) {
      const int y = at / std::max<int>(glyph.width, 1), x = at % std::max<int>(glyph.width, 1);
      if (y < height) rows[y][x] = (code & 15) != 0;
    }
  }
  return rows;
}

bool Inked(const CGlyph& glyph) {
  return std::any_of(glyph.codes.begin(), glyph.codes.end(),
                     [](std::uint8_t c) { return (c & 15) != 0; });
}

const std::pair<const char*, int> kFonts[] = {
    {"garamond14", 14},     {"garamond14bold", 14}, {"garamond24bold", 24}, {"arial10", 10},
    {"garamond20bold", 20}, {"garamond18bold", 18}, {"arial8", 8}};

TEST_F(MediaContent, FontStripsHaveTheCellLayout) {
  CFontRegistry registry;
  g_FontRegistry = &registry;
  LoadStartupFonts();
  for (const auto& [name, height] : kFonts) {
    const std::string path = std::string("gfx\\fonts\\") + name + ".bmp";
    Picture strip;
    ASSERT_EQ(LoadPicture(path, &strip), "") << path;
    EXPECT_EQ(strip.bits, 8);
    EXPECT_EQ(strip.h, 223 * height) << path;
    CFont* font = FindFont(path.c_str());
    ASSERT_NE(font, nullptr) << path;
    EXPECT_EQ(font->GlyphHeight(), height) << path;
    // The space is a sixth of the cell width: wide enough to part words.
    EXPECT_GE(font->CharWidth(' '), height >= 14 ? 3 : 2) << path;
    for (int code = 33; code <= 255; ++code) {
      const CGlyph* glyph = font->Glyph(code);
      ASSERT_NE(glyph, nullptr) << path << " code " << code;
      const bool letter =
          std::isalnum(code) != 0 ||
          std::string("!?.,;:()[]{}+-*/=%&#@$").find(static_cast<char>(code)) != std::string::npos;
      if (letter || (code >= 0xC0 && code != 0xD7 && code != 0xF7)) {
        EXPECT_TRUE(Inked(*glyph)) << path << " code " << code;
        EXPECT_GT(glyph->width, 1) << path << " code " << code;
      }
      // The last column of every drawn glyph is spacing (nothing drawn there); the coin
      // stands in for the '$' of some fonts.
      if (Inked(*glyph) && font->PictureGlyph(code) == nullptr) {
        const auto rows = Decode(*glyph, height);
        for (int y = 0; y < height; ++y)
          EXPECT_FALSE(rows[y][glyph->width - 1]) << path << " code " << code;
      }
    }
    // Texts are laid out by glyph widths: 'W' is wider than 'i'.
    EXPECT_GT(font->CharWidth('W'), font->CharWidth('i')) << path;
  }
  Picture coin;
  ASSERT_EQ(LoadPicture("gfx\\fonts\\additional\\coin.bmp", &coin), "");
  EXPECT_EQ(coin.bits, 8);
  EXPECT_EQ(coin.w % 2, 0);
  EXPECT_LE(coin.h, 14);  // it stands in lines of the 14-pixel fonts
  DestroyStartupFonts();
  g_FontRegistry = nullptr;
}

// A text button takes the small skin for fonts under 15 rows and the large one otherwise,
// and centres its text in the skin's height: every font fits the skin it gets.
TEST_F(MediaContent, TextButtonSkinsHoldTheirFonts) {
  const char* states[] = {"plain", "over", "down", "dis"};
  std::map<std::string, int> heights;
  for (const char* skin : {"tb", "tbsmall"}) {
    int height = -1, cap = -1, centre = -1;
    for (const char* st : states) {
      for (const char* part : {"l", "c", "r"}) {
        const std::string path =
            std::string("gfx\\interface\\") + skin + "_" + st + "_" + part + ".bmp";
        Picture piece;
        ASSERT_EQ(LoadPicture(path, &piece), "") << path;
        EXPECT_EQ(piece.w % 2, 0) << path;
        if (height < 0) height = piece.h;
        EXPECT_EQ(piece.h, height) << path;
        int& w = std::string(part) == "c" ? centre : cap;
        if (w < 0) w = piece.w;
        EXPECT_EQ(piece.w, w) << path;
      }
    }
    heights[skin] = height;
  }
  for (const auto& [name, height] : kFonts) {
    const char* skin = height < 15 ? "tbsmall" : "tb";
    EXPECT_GE(heights[skin], height) << name << " on " << skin;
  }
}

TEST_F(MediaContent, ShieldsExistForEveryTagAndDiffer) {
  std::vector<std::string> tags = Tags();
  tags.push_back("MIN");
  std::set<std::vector<std::uint8_t>> seen;
  for (const std::string& tag : tags) {
    Picture map, btn;
    ASSERT_EQ(LoadPicture("gfx\\map\\shields\\shield_" + tag + ".bmp", &map), "") << tag;
    ASSERT_EQ(LoadPicture("gfx\\map\\shields\\btn\\shield_" + tag + ".bmp", &btn), "") << tag;
    EXPECT_EQ(map.bits, 8);
    EXPECT_EQ(btn.bits, 8);
    EXPECT_EQ(map.w % 4, 0) << tag;  // drawn at half size too
    EXPECT_EQ(btn.w % 4, 0) << tag;  // four button frames
    EXPECT_EQ((btn.w / 4) % 2, 0) << tag;
    EXPECT_NE(map.At(map.w / 2, map.h / 2), 0) << tag;  // opaque in the middle
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < map.h; ++y)
      for (int x = 0; x < map.w; ++x) pixels.push_back(map.At(x, y));
    EXPECT_TRUE(seen.insert(pixels).second) << tag << " looks like another country's shield";
  }
}

// ---------------------------------------------------------------------------------------
// Sprite definitions, read into the unit sprite library.

// Every sprite file is a prototype of the unit sprite library, found under the attributes
// of its name; each reads as a sprite whose frames the map can draw.
TEST_F(MediaContent, SpriteDefinitionsLoadIntoTheLibraryAndCoverIt) {
  RegisterKeywords();
  const std::vector<std::string> files = platform::ListDataFiles("gfx\\map\\units", "*.spr");
  ASSERT_FALSE(files.empty());
  {
    CDrawnUnitSprite first;  // loads the library
    ASSERT_NE(g_UnitSpriteLibrary, nullptr);
    ASSERT_TRUE(testing_support::Boxes().empty()) << FirstBox();
    const CUnitSpriteLibrary& library = *g_UnitSpriteLibrary;
    EXPECT_EQ(library.Count(), static_cast<int>(files.size()));
    std::map<std::tuple<int, int, int, int, int>, std::string> keys;
    for (const std::string& file : files) {
      const UnitSpriteKey key = ParseUnitSpriteFileName(file);
      auto [it, fresh] = keys.emplace(
          std::make_tuple(key.type, key.culture, key.animation, key.direction, key.level), file);
      EXPECT_TRUE(fresh) << file << " has the attributes of " << it->second;
      const CDrawnUnitSprite* prototype = library.Find(key);
      ASSERT_NE(prototype, nullptr) << file;
      const CSprite& s = prototype->Sprite();
      const CCachedImage* image = s.Image();
      ASSERT_NE(image, nullptr) << file;
      ASSERT_GT(image->Width(), 0) << file;
      EXPECT_EQ(image->StorageMode(), kStorageMemory)
          << file << ": light and dark drawing needs run-length frames";
      EXPECT_EQ(image->BitsPerPixel(), 8) << file;
      EXPECT_EQ(image->Width() % s.FrameCount(), 0) << file;
      const int fw = s.FrameWidth();
      EXPECT_EQ(fw % 8, 0) << file << ": frames are drawn at up to a quarter size";
      const CPoint hot = s.GetHotspot();
      EXPECT_TRUE(hot.x >= 0 && hot.x < fw && hot.y >= 0 && hot.y < image->Height()) << file;
      EXPECT_GT(s.GetSpeed(), 0) << file;
      // Every frame shows something.
      for (int f = 0; f < s.FrameCount(); ++f) {
        int opaque = 0;
        for (int y = 0; y < image->Height(); ++y) {
          for (int x = f * fw; x < (f + 1) * fw; ++x) opaque += image->Row(y)[x] > 1;
        }
        EXPECT_GT(opaque, 0) << file << " frame " << f;
      }
    }
    // What the map asks the library for.
    auto need = [&](int type, int anim, int dir, int level) {
      EXPECT_NE(library.Find({type, 1, anim, dir, level}), nullptr)
          << "no sprite for type " << type << " animation " << anim << " direction " << dir
          << " level " << level;
    };
    for (int navy = 0; navy <= 1; ++navy) {
      for (int level = 1; level <= (navy ? 3 : 5); ++level) {
        need(navy, 1, 8, level);  // standing
        for (int dir = 0; dir < 8; ++dir) {
          need(navy, 2, dir, level);  // walking
          need(navy, 4, dir, level);  // fighting
        }
        for (int dir = 0; dir <= 8; ++dir) need(navy, navy ? 6 : 5, dir, level);  // vanishing
      }
    }
    for (int type = 2; type <= 9; ++type) {
      for (int level = 1; level <= 3; ++level) need(type, 7, 8, level);
    }
    need(10, 7, 1, 1);  // siege
    need(11, 7, 8, 1);  // new construction
    need(11, 3, 8, 1);  // construction read from a saved game
    need(12, 7, 8, 1);  // free plot
    for (int level = 1; level <= 3; ++level) {
      need(13, 7, 8, level);
      need(14, 7, 8, level);
    }
  }
  FreeUnitSpriteLibrary();
}

// ---------------------------------------------------------------------------------------

TEST_F(MediaContent, InterfacePicturesHaveTheirFrames) {
  struct Pic {
    const char* path;
    int bits;    // 8 or 24
    int frames;  // the width must split into this many frames of even width
    int w, h;    // exact size when not 0
  };
  const Pic pics[] = {
      {"gfx\\interface\\statusbar.bmp", 8, 1, 0, 0},
      {"gfx\\interface\\status_horse.bmp", 24, 1, 18, 18},
      {"gfx\\interface\\status_bishop.bmp", 24, 1, 18, 18},
      {"gfx\\interface\\status_tower.bmp", 24, 1, 18, 18},
      {"gfx\\interface\\status_pawn.bmp", 24, 1, 18, 18},
      {"gfx\\interface\\status_glory.bmp", 24, 1, 18, 18},
      {"gfx\\interface\\status_food.bmp", 24, 1, 18, 18},
      {"gfx\\interface\\attitudes.bmp", 24, 5, 90, 18},
      {"gfx\\interface\\button area\\btn_bar_treasury.bmp", 24, 1, 18, 18},
      {"gfx\\interface\\combat\\combat_bar_left.bmp", 24, 1, 10, 90},
      {"gfx\\interface\\combat\\combat_bar_right.bmp", 24, 1, 10, 90},
      {"gfx\\interface\\combat\\combat_shield_bg.bmp", 24, 1, 48, 90},
      {"gfx\\interface\\combat\\combat_army1.bmp", 24, 1, 44, 90},
      {"gfx\\interface\\combat\\combat_army2.bmp", 24, 1, 44, 90},
      {"gfx\\interface\\combat\\combat_army3.bmp", 24, 1, 44, 90},
      {"gfx\\interface\\combat\\combat_army4.bmp", 24, 1, 44, 90},
      {"gfx\\interface\\combat\\combat_army5.bmp", 24, 1, 44, 90},
      {"gfx\\interface\\combat\\combat_navy1.bmp", 24, 1, 44, 90},
      {"gfx\\interface\\combat\\combat_navy2.bmp", 24, 1, 44, 90},
      {"gfx\\interface\\combat\\combat_navy3.bmp", 24, 1, 44, 90},
      {"gfx\\interface\\combat\\combat_siege.bmp", 24, 1, 44, 90},
      {"gfx\\interface\\combat\\combat_weight.bmp", 24, 1, 44, 90},
      {"gfx\\interface\\onoff.bmp", 8, 2, 0, 0},
      {"gfx\\interface\\profsmall.bmp", 8, 3, 0, 0},
      {"gfx\\map\\T-MAP_ARROWS.bmp", 8, 8, 0, 0},
      {"gfx\\map\\landscape\\storm_strip.bmp", 8, 8, 0, 0},
      {"gfx\\map\\landscape\\ice_strip.bmp", 8, 8, 0, 0},
      {"gfx\\interface\\diplomacy\\small_war.bmp", 8, 1, 0, 0},
      {"gfx\\interface\\diplomacy\\small_all.bmp", 8, 1, 0, 0},
      {"gfx\\interface\\diplomacy\\small_pea.bmp", 8, 1, 0, 0},
      {"gfx\\interface\\diplomacy\\ill_all_war.bmp", 24, 1, 0, 0},
      {"gfx\\interface\\diplomacy\\ill_pea_war.bmp", 24, 1, 0, 0},
      {"gfx\\interface\\diplomacy\\ill_war_all.bmp", 24, 1, 0, 0},
      {"gfx\\interface\\diplomacy\\ill_pea_all.bmp", 24, 1, 0, 0},
      {"gfx\\interface\\diplomacy\\ill_all.bmp", 24, 1, 0, 0},
      {"gfx\\interface\\diplomacy\\ill_war.bmp", 24, 1, 0, 0},
      {"gfx\\interface\\diplomacy\\ill_pea.bmp", 24, 1, 0, 0},
      {"gfx\\interface\\diplomacy\\wedding.bmp", 24, 1, 0, 0},
      {"gfx\\interface\\diplopup.bmp", 24, 1, 40, 26},
      {"gfx\\interface\\dipstrip.bmp", 8, 9, 0, 0},
      {"gfx\\interface\\btn_kryssruta_small.bmp", 8, 4, 64, 16},
      {"gfx\\interface\\infopics\\infopic_1.bmp", 24, 1, 0, 0},
      {"gfx\\interface\\infopics\\infopic1.bmp", 24, 1, 0, 0},
      {"gfx\\interface\\infopics\\infopic2.bmp", 24, 1, 0, 0},
      {"gfx\\interface\\infopics\\infopic3.bmp", 24, 1, 0, 0},
      {"gfx\\interface\\infopics\\infopic4.bmp", 24, 1, 0, 0},
      {"gfx\\interface\\infopics\\infopic5.bmp", 24, 1, 0, 0},
      {"gfx\\interface\\infopics\\infopic6.bmp", 24, 1, 0, 0},
      {"gfx\\loadingbar.bmp", 24, 1, 0, 0},
      {"gfx\\settings\\btn_radio.bmp", 8, 4, 0, 0},
      {"gfx\\settings\\bg_settings_listbox.bmp", 24, 1, 300, 276},
      {"gfx\\settings\\msg_setting_log.bmp", 24, 1, 16, 14},
      {"gfx\\settings\\msg_setting_box.bmp", 24, 1, 16, 14},
      {"gfx\\interface\\bgbox_event.bmp", 24, 1, 360, 320},
      {"gfx\\interface\\scroll_open.bmp", 24, 1, 360, 320},
      {"gfx\\interface\\btn_scroll.bmp", 24, 4, 0, 0},
      {"gfx\\interface\\btn_eventpage_right.bmp", 24, 4, 0, 0},
      {"gfx\\interface\\btn_eventpage_left.bmp", 24, 4, 0, 0},
      {"gfx\\interface\\box_pagenumber.bmp", 24, 1, 30, 20},
      {"gfx\\interface\\Message_Ena_Disa.bmp", 8, 4, 0, 0},
      {"gfx\\interface\\frontend\\bg_dropdown_1.bmp", 8, 1, 0, 0},
      {"gfx\\interface\\frontend\\bg_dropdown_2.bmp", 8, 1, 0, 0},
      {"gfx\\interface\\frontend\\btn_dropdown_1.bmp", 8, 4, 0, 0},
      {"gfx\\interface\\frontend\\btn_dropdown_2.bmp", 8, 4, 0, 0},
      {"GFX\\interface\\menu\\scrollbar_small_upp.bmp", 8, 4, 0, 0},
      {"GFX\\interface\\menu\\scrollbar_small_ner.bmp", 8, 4, 0, 0},
      {"GFX\\interface\\menu\\scrollbar_small_bar.bmp", 8, 4, 0, 0},
      {"GFX\\interface\\frontend\\scrollbar_top.bmp", 8, 4, 0, 0},
      {"GFX\\interface\\frontend\\scrollbar_bottom.bmp", 8, 4, 0, 0},
      {"GFX\\interface\\frontend\\scrollbar_bar.bmp", 8, 4, 0, 0},
      {"gfx\\interface\\eyr\\scrollbar_dark_pilupp.bmp", 8, 4, 0, 0},
      {"gfx\\interface\\eyr\\scrollbar_dark_pilner.bmp", 8, 4, 0, 0},
      {"gfx\\interface\\eyr\\scrollbar_dark_knapp.bmp", 8, 4, 0, 0},
      {"gfx\\interface\\menu\\scrollbar_top.bmp", 8, 4, 0, 0},
      {"gfx\\interface\\menu\\scrollbar_bottom.bmp", 8, 4, 0, 0},
      {"gfx\\interface\\menu\\scrollbar_bar.bmp", 8, 4, 0, 0},
      {"gfx\\map\\minimap_frame.bmp", 24, 1, 152, 152},
      {"gfx\\interface\\button area\\minimap_btn_base.bmp", 24, 1, 152, 36},
      {"gfx\\interface\\frontend\\bg_start.bmp", 24, 1, 800, 600},
      {"gfx\\interface\\frontend\\btn_frontend_big.bmp", 24, 4, 0, 0},
      {"gfx\\interface\\frontend\\btn_frontend.bmp", 24, 4, 0, 0},
      {"gfx\\settings\\setupscreen_bg.bmp", 24, 1, 330, 440},
      {"gfx\\interface\\btn_saveload.bmp", 24, 4, 0, 0},
      {"gfx\\interface\\frontend\\btn_frontend_shadow.bmp", 8, 1, 0, 0},
      {"gfx\\interface\\frontend\\btn_frontend_big_shadow.bmp", 8, 1, 0, 0},
      {"gfx\\interface\\frontend\\box_doublesize_shadow.bmp", 8, 1, 0, 0},
      {"gfx\\interface\\frontend\\box_triplesize_shadow.bmp", 8, 1, 0, 0},
      {"gfx\\interface\\frontend\\bg_frontend.bmp", 24, 1, 800, 600},
      {"gfx\\interface\\frontend\\box_options.bmp", 24, 1, 0, 0},
      {"gfx\\interface\\frontend\\bg_multiplayer.bmp", 24, 1, 384, 224},
      {"gfx\\interface\\frontend\\editbox.bmp", 24, 2, 0, 0},
      {"gfx\\interface\\frontend\\shield_flare.bmp", 8, 100, 0, 0},
      {"gfx\\interface\\frontend\\shield_shadow.bmp", 8, 1, 0, 0},
      {"gfx\\interface\\prickar.bmp", 8, 6, 0, 0},
      {"gfx\\interface\\infopics\\closeup_platta.bmp", 24, 1, 160, 96},
      {"gfx\\map\\shields\\shield_flarp_mon.bmp", 8, 1, 60, 60},
      {"gfx\\interface\\frontend\\bg_winner.bmp", 24, 1, 800, 600},
      {"gfx\\interface\\frontend\\bg_loser.bmp", 24, 1, 800, 600},
      {"gfx\\interface\\frontend\\credits\\bar.bmp", 24, 1, 800, 20},
      {"gfx\\interface\\frontend\\credits\\back.bmp", 24, 1, 800, 560},
  };
  std::vector<Pic> all(std::begin(pics), std::end(pics));
  // The province window's close-ups: each kind in its three level classes.
  std::vector<std::string> closeUps;
  for (const char* kind : {"church", "castle", "market", "farm", "city", "barracks", "fortress", "harbour"}) {
    for (int level = 1; level <= 3; ++level)
      closeUps.push_back(std::string("gfx\\interface\\infopics\\closeup_") + kind + "_L" + std::to_string(level) + ".bmp");
  }
  for (const std::string& path : closeUps) all.push_back({path.c_str(), 24, 1, 104, 128});
  for (const Pic& p : all) {
    Picture bmp;
    ASSERT_EQ(LoadPicture(p.path, &bmp), "") << p.path;
    EXPECT_EQ(bmp.bits, p.bits == 24 ? 16 : p.bits) << p.path;
    EXPECT_EQ(bmp.w % p.frames, 0) << p.path;
    EXPECT_EQ((bmp.w / p.frames) % 2, 0) << p.path;
    EXPECT_GE(bmp.h, 2) << p.path;  // a one-row 8-bit image draws nothing
    if (p.w) {
      EXPECT_EQ(bmp.w, p.w) << p.path;
    }
    if (p.h) {
      EXPECT_EQ(bmp.h, p.h) << p.path;
    }
  }
  // The bar: rows 2 to 4 from x = 2 to width - 3 hold the empty colour 255.
  Picture bar;
  ASSERT_EQ(LoadPicture("gfx\\interface\\statusbar.bmp", &bar), "");
  ASSERT_GE(bar.h, 5);
  for (int y = 2; y <= 4; ++y) {
    for (int x = 2; x <= bar.w - 3; ++x) EXPECT_EQ(bar.At(x, y), 255) << x << "," << y;
  }
  // The loading bar shows the gradient bar through its green window: (200, 528), 400 x 25,
  // with the picture at (160, 509).
  Picture plaque;
  ASSERT_EQ(LoadPicture("gfx\\loadingbar.bmp", &plaque), "");
  for (int y = 528 - 509; y < 528 - 509 + 25; ++y) {
    for (int x = 200 - 160; x < 200 - 160 + 400; x += 7)
      EXPECT_EQ(plaque.At16(x, y), g_ColourKey) << x << "," << y;
  }

  // Window tiles: nine of 16 and nine of 8 pixels.
  const char* tiles[] = {"b", "bl", "br", "c", "cl", "cr", "t", "tl", "tr"};
  for (const char* t : tiles) {
    for (int size : {16, 8}) {
      std::string path =
          std::string("gfx\\interface\\") + (size == 16 ? "win_" : "win8_") + t + ".bmp";
      Picture tile;
      ASSERT_EQ(LoadPicture(path, &tile), "") << path;
      EXPECT_EQ(tile.bits, 8);
      EXPECT_EQ(tile.w, size) << path;
      EXPECT_EQ(tile.h, size) << path;
    }
  }
}

// The open drop-down: its background at (x, y) holds the entry list (110 x 85 at (x + 10,
// y + 33), entries drawn 6 rows higher) and the list's arrows (style 2, standing right of
// the list moved 12 to the right, above and below it), since the drop-down closes as soon as
// the pointer leaves the background; its divider lies above the first entry.
TEST_F(MediaContent, TheOpenDropdownCoversItsList) {
  Picture open, up, down;
  ASSERT_EQ(LoadPicture("gfx\\interface\\frontend\\bg_dropdown_2.bmp", &open), "");
  ASSERT_EQ(LoadPicture("GFX\\interface\\frontend\\scrollbar_top.bmp", &up), "");
  ASSERT_EQ(LoadPicture("GFX\\interface\\frontend\\scrollbar_bottom.bmp", &down), "");
  const int upW = up.w / 4, downW = down.w / 4;
  const int scrollbarRight = 10 + 110 + upW + 12;
  const int listTop = 33, listBottom = 33 + 85;
  // Right and bottom edges of the list, the up arrow and the down arrow.
  EXPECT_GE(open.w, 10 + 110);
  EXPECT_GE(open.w, scrollbarRight);
  EXPECT_GE(scrollbarRight - upW, 0);
  EXPECT_GE(listTop - up.h, 0);
  EXPECT_GE(scrollbarRight - downW, 0);
  EXPECT_GT(open.h, listBottom + down.h) << "the down arrow reaches past the background";
  // No row from the first entry down is one stroke of a single colour across the list.
  for (int y = listTop - 6; y < std::min(open.h, listBottom); ++y) {
    bool same = true;
    for (int x = 10; x < 10 + 110; ++x) same = same && open.At(x, y) == open.At(10, y);
    EXPECT_FALSE(same) << "a line runs through the entries at row " << y;
  }
}

// ---------------------------------------------------------------------------------------

const std::vector<std::string>& SoundNames() {
  static const std::vector<std::string> names(std::begin(kSoundNames), std::end(kSoundNames));
  return names;
}

TEST_F(MediaContent, SoundsAreShortPcmWaves) {
  ASSERT_EQ(SoundNames().size(), 101u);
  std::set<std::string> files(SoundNames().begin(), SoundNames().end());
  EXPECT_EQ(files.size(), 98u);
  // Every index loads into the sound object, as start-up loads them.
  {
    CDirectSound sound;
    for (std::size_t i = 0; i < SoundNames().size(); ++i) {
      const std::string path = "sfx\\wave\\" + SoundNames()[i] + ".wav";
      EXPECT_TRUE(sound.Load(static_cast<int>(i), path.c_str(), false)) << path;
    }
  }
  std::size_t total = 0;
  for (const std::string& name : files) {
    const std::string path = "sfx\\wave\\" + name + ".wav";
    std::vector<std::uint8_t> bytes;
    {
      CFile f(path.c_str());
      ASSERT_FALSE(f.Failed()) << path;
      bytes.resize(static_cast<std::size_t>(f.Size()));
      ASSERT_TRUE(f.Read(bytes.data(), bytes.size())) << path;
    }
    WaveData wave;
    std::string error;
    ASSERT_TRUE(ParseWave(bytes.data(), bytes.size(), wave, error)) << path << ": " << error;
    EXPECT_EQ(wave.format.channels, 1) << path;
    EXPECT_EQ(wave.format.bitsPerSample, 16) << path;
    EXPECT_EQ(wave.format.sampleRate, 22050) << path;
    std::vector<std::int16_t> samples(wave.length / 2);
    for (std::size_t i = 0; i < samples.size(); ++i)
      samples[i] = static_cast<std::int16_t>(wave.samples[2 * i] | wave.samples[2 * i + 1] << 8);
    ASSERT_GT(samples.size(), 200u) << path;
    EXPECT_LT(samples.size(), 22050u * 4) << path;
    total += samples.size() * 2;
    int peak = 0, maxStep = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
      peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
      if (i) maxStep = std::max(maxStep, std::abs(samples[i] - samples[i - 1]));
    }
    EXPECT_GT(peak, 8000) << path << " is nearly silent";
    bool looped = name.find("loop") != std::string::npos || name.rfind("strid_mix", 0) == 0 ||
                  name.rfind("march", 0) == 0 || name == "belagring" || name == "trummor" ||
                  name.rfind("hav_strid", 0) == 0;
    int wrap = std::abs(samples.back() - samples.front());
    if (looped) {
      // The end runs into the start: the step across the seam is an ordinary one.
      EXPECT_LE(wrap, maxStep) << path;
    } else {
      EXPECT_LT(std::abs(static_cast<int>(samples.back())), 700) << path << " ends with a click";
    }
  }
  EXPECT_LT(total, 12u * 1024 * 1024);
}

}  // namespace
