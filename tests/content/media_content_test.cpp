// Content check of the generated pictures, palettes, fonts, sprite definitions and sounds:
// every file loads by the rules of the game's readers (BMP headers and rows, palette files,
// font strip cells, sprite definition blocks, RIFF wave chunks), with the sizes, frame counts
// and strip heights the game relies on. The test runs in the generated data folder.
#include <iterator>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "media/sound_names.h"
#include "platform/paths.h"
#include "tests/support/test_support.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

bool ReadAll(const std::string& dataPath, Bytes* out) {
  out->clear();
  std::FILE* f = platform::OpenDataFile(dataPath, "rb");
  if (!f) return false;
  std::uint8_t buf[65536];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out->insert(out->end(), buf, buf + n);
  std::fclose(f);
  return true;
}

std::uint32_t U32(const Bytes& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) |
         (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
std::uint16_t U16(const Bytes& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

struct Rgb {
  int r, g, b;
};

// A BMP read the way the game's bitmap reader reads it: "BM", the 40-byte info header,
// compression 0, 8 or 24 bits; 24-bit pixels right after the 54 header bytes, other rows
// from the pixel offset; rows bottom-up, each (bytes x width + 3) rounded down to 4.
struct Bmp {
  int w = 0, h = 0, bits = 0;
  std::vector<Rgb> palette;         // 8-bit files: the file's colour table
  std::vector<std::uint8_t> index;  // 8-bit: top row first
  std::vector<Rgb> rgb;             // 24-bit: top row first
  std::uint8_t At(int x, int y) const { return index[y * w + x]; }
};

std::string LoadBmp(const std::string& path, Bmp* bmp) {
  Bytes b;
  if (!ReadAll(path, &b)) return path + ": missing";
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return path + ": not a BMP";
  if (U32(b, 14) < 40) return path + ": short info header";
  bmp->w = static_cast<int>(U32(b, 18));
  bmp->h = static_cast<int>(U32(b, 22));
  bmp->bits = U16(b, 28);
  if (U32(b, 30) != 0) return path + ": compressed";
  if (bmp->w <= 0 || bmp->h <= 0) return path + ": empty";
  std::size_t offset = U32(b, 10);
  if (bmp->bits == 24) {
    std::size_t row = (3 * bmp->w + 3) & ~3u;
    if (offset != 54) return path + ": 24-bit pixels must start at byte 54";
    if (b.size() < 54 + row * bmp->h) return path + ": short";
    bmp->rgb.resize(static_cast<std::size_t>(bmp->w) * bmp->h);
    for (int y = 0; y < bmp->h; ++y) {
      const std::uint8_t* p = &b[54 + (bmp->h - 1 - y) * row];
      for (int x = 0; x < bmp->w; ++x)
        bmp->rgb[y * bmp->w + x] = {p[3 * x + 2], p[3 * x + 1], p[3 * x]};
    }
    return "";
  }
  if (bmp->bits != 8) return path + ": " + std::to_string(bmp->bits) + " bits";
  std::size_t row = (bmp->w + 3) & ~3u;
  if (offset < 54 + 1024 || b.size() < offset + row * bmp->h) return path + ": short";
  for (int i = 0; i < 256; ++i)
    bmp->palette.push_back({b[54 + 4 * i + 2], b[54 + 4 * i + 1], b[54 + 4 * i]});
  bmp->index.resize(static_cast<std::size_t>(bmp->w) * bmp->h);
  for (int y = 0; y < bmp->h; ++y) {
    std::copy_n(&b[offset + (bmp->h - 1 - y) * row], bmp->w, &bmp->index[y * bmp->w]);
  }
  return "";
}

// A palette read as the palette loader reads it: ".act" 768 bytes of red, green, blue; ".bmp"
// the colour table after the file header and the info header.
std::string LoadPalette(const std::string& name, std::vector<Rgb>* colours) {
  std::string path = "gfx\\palette\\" + name;
  Bytes b;
  if (!ReadAll(path, &b)) return path + ": missing";
  colours->clear();
  std::string end = name.substr(name.size() - 4);
  if (end == ".act") {
    if (b.size() != 768) return path + ": " + std::to_string(b.size()) + " bytes";
    for (int i = 0; i < 256; ++i) colours->push_back({b[3 * i], b[3 * i + 1], b[3 * i + 2]});
    return "";
  }
  if (end != ".bmp") return path + ": not a palette ending";
  if (b.size() < 18 || b[0] != 'B' || b[1] != 'M') return path + ": not a BMP";
  std::size_t at = 14 + U32(b, 14);
  if (b.size() < at + 1024) return path + ": short colour table";
  for (int i = 0; i < 256; ++i)
    colours->push_back({b[at + 4 * i + 2], b[at + 4 * i + 1], b[at + 4 * i]});
  return "";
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
  void SetUp() override { testing_support::ClearBoxes(); }
  void TearDown() override { EXPECT_TRUE(testing_support::Boxes().empty()); }
};

TEST_F(MediaContent, EveryNamedPaletteLoads) {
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
  for (const std::string& name : names) {
    std::vector<Rgb> colours;
    EXPECT_EQ(LoadPalette(name, &colours), "") << name;
  }
  // The status bars: the colour search for (255, 192, 96) must find a real bar colour, and
  // the empty part (255) must differ from it.
  std::vector<Rgb> status;
  ASSERT_EQ(LoadPalette("statusbar.act", &status), "");
  int best = 1, bestDist = 1 << 30;
  for (int i = 1; i < 256; ++i) {
    int d = (255 - status[i].r) * (255 - status[i].r) + (192 - status[i].g) * (192 - status[i].g) +
            (96 - status[i].b) * (96 - status[i].b);
    if (d < bestDist) {
      bestDist = d;
      best = i;
    }
  }
  EXPECT_NE(best, 255);
  EXPECT_LT(bestDist, 30 * 30);
  // Two countries' unit palettes differ in their team colours.
  std::vector<Rgb> a, b;
  ASSERT_EQ(LoadPalette("BIR.bmp", &a), "");
  ASSERT_EQ(LoadPalette("HAA.bmp", &b), "");
  int differing = 0;
  for (int i = 0; i < 256; ++i)
    differing += a[i].r != b[i].r || a[i].g != b[i].g || a[i].b != b[i].b;
  EXPECT_GT(differing, 8);
}

TEST_F(MediaContent, SplashPlaceholderAndCursors) {
  Bmp town;
  ASSERT_EQ(LoadBmp("gfx\\town.bmp", &town), "");
  EXPECT_EQ(town.bits, 24);
  EXPECT_EQ(town.w, 800);
  EXPECT_EQ(town.h, 600);
  Bmp dummy;
  EXPECT_EQ(LoadBmp("gfx\\dummy.bmp", &dummy), "");
  EXPECT_EQ(dummy.w % 2, 0);

  const char* cursors[] = {"attack_army", "attack_navy",   "click",         "enterport",
                           "illegal",     "load",          "move_army",     "move_navy",
                           "select",      "send_colonist", "send_merchant", "unload",
                           "small"};
  for (const char* c : cursors) {
    std::string path = std::string("gfx\\interface\\cursor_") + c + ".bmp";
    Bmp cur;
    ASSERT_EQ(LoadBmp(path, &cur), "") << path;
    EXPECT_EQ(cur.bits, 24) << path;
    // Pure green is the transparent colour; the tip (drawn at the mouse position) is opaque,
    // and no other pixel turns into the key colour in the 16-bit screen format.
    int green = 0, nearKey = 0;
    for (const Rgb& p : cur.rgb) {
      bool key = p.r == 0 && p.g == 255 && p.b == 0;
      green += key;
      nearKey += !key && p.r < 8 && p.g >= 252 && p.b < 8;
    }
    EXPECT_GT(green, cur.w * cur.h / 3) << path;
    EXPECT_EQ(nearKey, 0) << path;
    const Rgb tip = cur.rgb[0];
    EXPECT_FALSE(tip.r == 0 && tip.g == 255 && tip.b == 0) << path;
  }
}

// The width of a font cell as the font loader computes it: 1 + the last column holding a
// pixel other than 255; and whether the cell draws anything (a pixel not 0 or 255 with a
// non-zero low nibble).
struct Cell {
  int width = 1;
  bool ink = false;
};

Cell ReadCell(const Bmp& strip, int top, int height) {
  Cell c;
  int last = -1;
  for (int y = top; y < top + height; ++y) {
    for (int x = 0; x < strip.w; ++x) {
      std::uint8_t v = strip.At(x, y);
      if (v != 255) last = std::max(last, x);
      if (v != 255 && v != 0 && (v & 15) != 0) c.ink = true;
    }
  }
  c.width = last < 0 ? 1 : last + 1;
  return c;
}

TEST_F(MediaContent, FontStripsHaveTheCellLayout) {
  const std::pair<const char*, int> fonts[] = {
      {"garamond14", 14},     {"garamond14bold", 14}, {"garamond24bold", 24}, {"arial10", 10},
      {"garamond20bold", 20}, {"garamond18bold", 18}, {"arial8", 8}};
  for (const auto& [name, height] : fonts) {
    std::string path = std::string("gfx\\fonts\\") + name + ".bmp";
    Bmp strip;
    ASSERT_EQ(LoadBmp(path, &strip), "") << path;
    EXPECT_EQ(strip.bits, 8);
    ASSERT_EQ(strip.h, 223 * height) << path;
    // The space is a sixth of the cell width: wide enough to part words.
    EXPECT_GE(strip.w / 6, height >= 14 ? 3 : 2) << path;
    for (int code = 33; code <= 255; ++code) {
      Cell c = ReadCell(strip, (code - 33) * height, height);
      bool letter =
          std::isalnum(code) != 0 ||
          std::string("!?.,;:()[]{}+-*/=%&#@$").find(static_cast<char>(code)) != std::string::npos;
      if (letter || (code >= 0xC0 && code != 0xD7 && code != 0xF7)) {
        EXPECT_TRUE(c.ink) << path << " code " << code;
        EXPECT_GT(c.width, 1) << path << " code " << code;
      }
      // The last column of every drawn glyph is spacing (nothing drawn there).
      if (c.ink) {
        for (int y = 0; y < height; ++y) {
          std::uint8_t v = strip.At(c.width - 1, (code - 33) * height + y);
          EXPECT_TRUE(v == 0 || v == 255) << path << " code " << code;
        }
      }
    }
    // Texts are laid out by glyph widths: 'W' is wider than 'i'.
    EXPECT_GT(ReadCell(strip, ('W' - 33) * height, height).width,
              ReadCell(strip, ('i' - 33) * height, height).width);
  }
  Bmp coin;
  ASSERT_EQ(LoadBmp("gfx\\fonts\\additional\\coin.bmp", &coin), "");
  EXPECT_EQ(coin.bits, 8);
  EXPECT_EQ(coin.w % 2, 0);
  EXPECT_LE(coin.h, 14);  // it stands in lines of the 14-pixel fonts
}

TEST_F(MediaContent, ShieldsExistForEveryTagAndDiffer) {
  std::vector<std::string> tags = Tags();
  tags.push_back("MIN");
  std::set<std::vector<std::uint8_t>> seen;
  for (const std::string& tag : tags) {
    Bmp map, btn;
    ASSERT_EQ(LoadBmp("gfx\\map\\shields\\shield_" + tag + ".bmp", &map), "") << tag;
    ASSERT_EQ(LoadBmp("gfx\\map\\shields\\btn\\shield_" + tag + ".bmp", &btn), "") << tag;
    EXPECT_EQ(map.bits, 8);
    EXPECT_EQ(btn.bits, 8);
    EXPECT_EQ(map.w % 4, 0) << tag;  // drawn at half size too
    EXPECT_EQ(btn.w % 4, 0) << tag;  // four button frames
    EXPECT_EQ((btn.w / 4) % 2, 0) << tag;
    EXPECT_NE(map.index[map.w / 2 + (map.h / 2) * map.w], 0) << tag;  // opaque in the middle
    EXPECT_TRUE(seen.insert(map.index).second) << tag << " looks like another country's shield";
  }
}

// ---------------------------------------------------------------------------------------
// Sprite definitions, read by the data-file grammar.

struct Token {
  enum Kind { kEquals, kOpen, kClose, kWord, kString, kEnd } kind;
  std::string text;
};

std::vector<Token> Tokenize(const std::string& s) {
  std::vector<Token> out;
  std::size_t i = 0;
  auto special = [](char c) { return std::string("=\"{}(),!#;").find(c) != std::string::npos; };
  while (i < s.size()) {
    char c = s[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (c == '!' || c == '#' || c == ';') {
      while (i < s.size() && s[i] != '\n') ++i;
    } else if (c == '"') {
      std::size_t end = s.find('"', i + 1);
      if (end == std::string::npos) end = s.size();
      out.push_back({Token::kString, s.substr(i + 1, end - i - 1)});
      i = end + 1;
    } else if (c == '=' || c == '{' || c == '}') {
      out.push_back({c == '='   ? Token::kEquals
                     : c == '{' ? Token::kOpen
                                : Token::kClose,
                     std::string(1, c)});
      ++i;
    } else if (special(c)) {
      ++i;
    } else {
      std::size_t start = i;
      while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i])) && !special(s[i])) ++i;
      out.push_back({Token::kWord, s.substr(start, i - start)});
    }
  }
  out.push_back({Token::kEnd, ""});
  return out;
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool IsNumber(const std::string& w) {
  return !w.empty() && std::all_of(w.begin(), w.end(), [](char c) {
    return std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-';
  });
}

struct SpriteBlock {
  std::string bitmap, palette;
  int frames = 1, speed = 25, x = 0, y = 0;
  bool transparency = false;
};

// Reads "sprite = { key = value ... }" and answers an error text, empty when it is sound.
std::string ParseSprite(const std::string& text, SpriteBlock* s) {
  std::vector<Token> t = Tokenize(text);
  std::size_t p = 0;
  auto statement = [&](std::string* key, Token* value) -> std::string {
    if (t[p].kind != Token::kWord) return "a key expected, found '" + t[p].text + "'";
    *key = Lower(t[p++].text);
    if (t[p].kind != Token::kEquals) return "'=' expected after " + *key;
    ++p;
    if (t[p].kind == Token::kEnd) return "a value expected after " + *key;
    *value = t[p++];
    return "";
  };
  std::string key;
  Token value{Token::kEnd, ""};
  std::string err = statement(&key, &value);
  if (!err.empty()) return err;
  if (key != "sprite" || value.kind != Token::kOpen)
    return "the first statement must be sprite = {";
  while (t[p].kind != Token::kClose) {
    if (t[p].kind == Token::kEnd) return "the sprite block is not closed";
    err = statement(&key, &value);
    if (!err.empty()) return err;
    if (key == "bitmap" || key == "palette") {
      if (value.kind != Token::kString && value.kind != Token::kWord) return key + " needs a name";
      (key == "bitmap" ? s->bitmap : s->palette) = value.text;
    } else if (key == "frames" || key == "speed") {
      if (value.kind != Token::kWord || !IsNumber(value.text)) return key + " needs a number";
      (key == "frames" ? s->frames : s->speed) = std::stoi(value.text);
    } else if (key == "origin") {
      if (value.kind != Token::kOpen) return "origin needs a block";
      while (t[p].kind != Token::kClose) {
        err = statement(&key, &value);
        if (!err.empty()) return "origin: " + err;
        if ((key != "x" && key != "y") || !IsNumber(value.text))
          return "origin holds x and y numbers";
        (key == "x" ? s->x : s->y) = std::stoi(value.text);
      }
      ++p;
    } else if (key == "transparency" || key == "opacity") {
      s->transparency = true;
    } else if (key != "static") {
      return "unexpected key " + key;
    }
  }
  ++p;
  if (t[p].kind != Token::kEnd) return "text after the sprite block";
  return "";
}

// The attributes of a sprite file name, as the unit sprite library reads them.
std::vector<int> NameKey(const std::string& fileName) {
  std::string name = Lower(fileName);
  struct Attr {
    char letter;
    std::vector<std::string> words;
    int fallback;
  };
  const Attr attrs[4] = {{'t',
                          {"army", "navy", "church", "castle", "market", "farm", "city", "barrack",
                           "fortress", "harbour", "siege", "hammer", "platta", "smoke", "fire"},
                          15},
                         {'c', {"bir"}, 1},
                         {'a', {"normal", "stand", "walk", "expand", "fire", "death", "sink"}, 7},
                         {'d', {"n", "ne", "e", "se", "s", "sw", "w", "nw"}, 8}};
  std::vector<int> key;
  auto wordAfter = [&](char letter, std::string* word) {
    for (std::size_t i = 0; i + 1 < name.size(); ++i) {
      if (name[i] == letter && name[i + 1] == '-') {
        std::size_t end = name.find_first_of(". ", i + 2);
        *word = name.substr(i + 2, end == std::string::npos ? std::string::npos : end - i - 2);
        return true;
      }
    }
    return false;
  };
  for (const Attr& a : attrs) {
    std::string w;
    int v = a.fallback;
    if (wordAfter(a.letter, &w)) {
      auto it = std::find(a.words.begin(), a.words.end(), w);
      if (it != a.words.end()) v = static_cast<int>(it - a.words.begin());
    }
    key.push_back(v);
  }
  std::string level;
  key.push_back(wordAfter('l', &level) ? std::atoi(level.c_str()) : 1);
  return key;  // type, culture, animation, direction, level
}

TEST_F(MediaContent, SpriteDefinitionsParseAndCoverTheLibrary) {
  std::vector<std::string> files = platform::ListDataFiles("gfx\\map\\units", "*.spr");
  ASSERT_FALSE(files.empty());
  std::map<std::vector<int>, std::string> keys;
  std::map<std::string, bool> paletteOk;
  for (const std::string& file : files) {
    Bytes b;
    ASSERT_TRUE(ReadAll("gfx\\map\\units\\" + file, &b)) << file;
    SpriteBlock s;
    ASSERT_EQ(ParseSprite(std::string(b.begin(), b.end()), &s), "") << file;
    EXPECT_FALSE(s.transparency) << file << ": light and dark drawing needs run-length frames";
    ASSERT_GE(s.frames, 1) << file;
    Bmp strip;
    ASSERT_EQ(LoadBmp("gfx\\map\\units\\bmp\\" + s.bitmap, &strip), "") << file;
    EXPECT_EQ(strip.bits, 8) << file;
    EXPECT_EQ(strip.w % s.frames, 0) << file;
    int fw = strip.w / s.frames;
    EXPECT_EQ(fw % 8, 0) << file << ": frames are drawn at up to a quarter size";
    EXPECT_TRUE(s.x >= 0 && s.x < fw && s.y >= 0 && s.y < strip.h) << file;
    EXPECT_GT(s.speed, 0) << file;
    if (!s.palette.empty()) {
      if (!paletteOk.count(s.palette)) {
        std::vector<Rgb> c;
        paletteOk[s.palette] = LoadPalette(s.palette, &c).empty();
      }
      EXPECT_TRUE(paletteOk[s.palette]) << file;
    }
    // Every frame shows something.
    for (int f = 0; f < s.frames; ++f) {
      int opaque = 0;
      for (int y = 0; y < strip.h; ++y) {
        for (int x = f * fw; x < (f + 1) * fw; ++x) opaque += strip.At(x, y) > 1;
      }
      EXPECT_GT(opaque, 0) << file << " frame " << f;
    }
    auto [it, fresh] = keys.emplace(NameKey(file), file);
    EXPECT_TRUE(fresh) << file << " has the attributes of " << it->second;
  }
  auto need = [&](int type, int anim, int dir, int level) {
    EXPECT_TRUE(keys.count({type, 1, anim, dir, level}))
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
  // The examples of the library's name rules.
  EXPECT_EQ(NameKey("c-bir t-army a-walk d-ne l-3.spr"), (std::vector<int>{0, 0, 2, 1, 3}));
  EXPECT_EQ(NameKey("t-city.spr"), (std::vector<int>{6, 1, 7, 8, 1}));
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
      {"gfx\\interface\\infopics\\infopic_1.bmp", 24, 1, 0, 0},
      {"gfx\\loadingbar.bmp", 24, 1, 0, 0},
      {"gfx\\settings\\btn_radio.bmp", 8, 4, 0, 0},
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
  };
  for (const Pic& p : pics) {
    Bmp bmp;
    ASSERT_EQ(LoadBmp(p.path, &bmp), "") << p.path;
    EXPECT_EQ(bmp.bits, p.bits) << p.path;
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
  Bmp bar;
  ASSERT_EQ(LoadBmp("gfx\\interface\\statusbar.bmp", &bar), "");
  ASSERT_GE(bar.h, 5);
  for (int y = 2; y <= 4; ++y) {
    for (int x = 2; x <= bar.w - 3; ++x) EXPECT_EQ(bar.At(x, y), 255) << x << "," << y;
  }
  // The loading bar shows the gradient bar through its green window: (200, 528), 400 x 25,
  // with the picture at (160, 509).
  Bmp plaque;
  ASSERT_EQ(LoadBmp("gfx\\loadingbar.bmp", &plaque), "");
  for (int y = 528 - 509; y < 528 - 509 + 25; ++y) {
    for (int x = 200 - 160; x < 200 - 160 + 400; x += 7) {
      const Rgb& c = plaque.rgb[y * plaque.w + x];
      EXPECT_TRUE(c.r == 0 && c.g == 255 && c.b == 0) << x << "," << y;
    }
  }

  // Window tiles: nine of 16 and nine of 8 pixels.
  const char* tiles[] = {"b", "bl", "br", "c", "cl", "cr", "t", "tl", "tr"};
  for (const char* t : tiles) {
    for (int size : {16, 8}) {
      std::string path =
          std::string("gfx\\interface\\") + (size == 16 ? "win_" : "win8_") + t + ".bmp";
      Bmp tile;
      ASSERT_EQ(LoadBmp(path, &tile), "") << path;
      EXPECT_EQ(tile.bits, 8);
      EXPECT_EQ(tile.w, size) << path;
      EXPECT_EQ(tile.h, size) << path;
    }
  }
  // Text-button skins: per skin one height, caps of one width, centres of one width.
  const char* states[] = {"plain", "over", "down", "dis"};
  for (const char* skin : {"tb", "tbsmall"}) {
    int height = -1, cap = -1, centre = -1;
    for (const char* st : states) {
      for (const char* part : {"l", "c", "r"}) {
        std::string path = std::string("gfx\\interface\\") + skin + "_" + st + "_" + part + ".bmp";
        Bmp piece;
        ASSERT_EQ(LoadBmp(path, &piece), "") << path;
        EXPECT_EQ(piece.w % 2, 0) << path;
        if (height < 0) height = piece.h;
        EXPECT_EQ(piece.h, height) << path;
        int& w = std::string(part) == "c" ? centre : cap;
        if (w < 0) w = piece.w;
        EXPECT_EQ(piece.w, w) << path;
      }
    }
  }
}

// ---------------------------------------------------------------------------------------

const std::vector<std::string>& SoundNames() {
  static const std::vector<std::string> names(std::begin(kSoundNames), std::end(kSoundNames));
  return names;
}

// A wave file walked the way the sound loader walks it: "RIFF", "WAVE", chunks from byte 12
// while they start before the RIFF end, the first "fmt " (at least 14 bytes) and the first
// "data" chunk.
struct Wave {
  int format = 0, channels = 0, rate = 0, bits = 0;
  std::vector<std::int16_t> samples;
};

std::string LoadWave(const std::string& path, Wave* w) {
  Bytes b;
  if (!ReadAll(path, &b)) return path + ": missing";
  if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
      std::string(b.begin() + 8, b.begin() + 12) != "WAVE")
    return path + ": not RIFF WAVE";
  std::size_t end = std::min<std::size_t>(b.size(), 8 + static_cast<std::size_t>(U32(b, 4)));
  bool fmt = false, data = false;
  for (std::size_t at = 12; at + 8 <= end;) {
    std::string id(b.begin() + at, b.begin() + at + 4);
    std::size_t size = U32(b, at + 4);
    if (at + 8 + size > b.size()) return path + ": chunk " + id + " runs past the end";
    if (id == "fmt " && !fmt) {
      if (size < 14) return path + ": short fmt chunk";
      fmt = true;
      w->format = U16(b, at + 8);
      w->channels = U16(b, at + 10);
      w->rate = static_cast<int>(U32(b, at + 12));
      w->bits = size >= 16 ? U16(b, at + 22) : 0;
    } else if (id == "data" && !data) {
      data = true;
      for (std::size_t i = 0; i + 1 < size; i += 2)
        w->samples.push_back(static_cast<std::int16_t>(U16(b, at + 8 + i)));
    }
    at += 8 + size + (size & 1);
  }
  if (!fmt || !data) return path + ": fmt or data chunk missing";
  return "";
}

TEST_F(MediaContent, SoundsAreShortPcmWaves) {
  ASSERT_EQ(SoundNames().size(), 101u);
  std::set<std::string> files(SoundNames().begin(), SoundNames().end());
  EXPECT_EQ(files.size(), 98u);
  std::size_t total = 0;
  for (const std::string& name : files) {
    std::string path = "sfx\\wave\\" + name + ".wav";
    Wave w;
    ASSERT_EQ(LoadWave(path, &w), "") << path;
    EXPECT_EQ(w.format, 1) << path;
    EXPECT_EQ(w.channels, 1) << path;
    EXPECT_EQ(w.bits, 16) << path;
    EXPECT_EQ(w.rate, 22050) << path;
    ASSERT_GT(w.samples.size(), 200u) << path;
    EXPECT_LT(w.samples.size(), 22050u * 4) << path;
    total += w.samples.size() * 2;
    int peak = 0, maxStep = 0;
    for (std::size_t i = 0; i < w.samples.size(); ++i) {
      peak = std::max(peak, std::abs(static_cast<int>(w.samples[i])));
      if (i) maxStep = std::max(maxStep, std::abs(w.samples[i] - w.samples[i - 1]));
    }
    EXPECT_GT(peak, 8000) << path << " is nearly silent";
    bool looped = name.find("loop") != std::string::npos || name.rfind("strid_mix", 0) == 0 ||
                  name.rfind("march", 0) == 0 || name == "belagring" || name == "trummor" ||
                  name.rfind("hav_strid", 0) == 0;
    int wrap = std::abs(w.samples.back() - w.samples.front());
    if (looped) {
      // The end runs into the start: the step across the seam is an ordinary one.
      EXPECT_LE(wrap, maxStep) << path;
    } else {
      EXPECT_LT(std::abs(static_cast<int>(w.samples.back())), 700) << path << " ends with a click";
    }
  }
  EXPECT_LT(total, 12u * 1024 * 1024);
}

}  // namespace
