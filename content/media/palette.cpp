/*
 * Builds 256-entry colour tables from sets of three anchor colours, and converts between table
 * indices and ramp, shade or tincture numbers. A ramp's 16 shades are interpolated from its
 * anchors and stored at the index that Shade, FlagShade or FlagExtra computes, so pictures and
 * tables agree as long as both go through these functions. The master, unit and flag builders
 * write the greys first, then the ramps, and last push colours out of the window key's cell,
 * because interpolated shades can land in it. WritePaletteFile stores a finished table.
 */
#include "content/media/palette.h"

#include <algorithm>
#include <cctype>

namespace gen {
namespace {

using content::Rgb;

// Three colours that fix a ramp: dark is shade 0, light is shade 15, and mid falls between shades
// 7 and 8.
struct Anchors {
  Rgb dark, mid, light;
};

Rgb Lerp(Rgb a, Rgb b, double t) {
  auto mix = [t](int x, int y) {
    // With t in 0..1 the sum is never negative, so adding 0.5 before the cut to int rounds to the
    // nearest value.
    return static_cast<std::uint8_t>(std::clamp(static_cast<int>(x + (y - x) * t + 0.5), 0, 255));
  };
  return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b)};
}

Rgb RampColour(const Anchors& a, int shade) {
  double t = shade / 15.0;
  // Shade 1 of skin: t is 1/15, so dark moves towards mid with weight 2/15 and (62, 34, 22)
  // becomes (80, 49, 33).
  return t < 0.5 ? Lerp(a.dark, a.mid, t * 2.0) : Lerp(a.mid, a.light, (t - 0.5) * 2.0);
}

// Ramps of the master layout, in the order of the Ramp enumeration.
constexpr std::array<Anchors, kRampCount> kMasterRamps = {{
    {{62, 34, 22}, {196, 146, 108}, {255, 226, 196}},  // skin
    {{34, 20, 10}, {122, 78, 42}, {218, 172, 112}},    // wood
    {{22, 27, 36}, {118, 128, 144}, {236, 242, 250}},  // steel
    {{58, 34, 0}, {204, 152, 30}, {255, 246, 164}},    // gold
    {{52, 0, 0}, {186, 26, 24}, {255, 162, 140}},      // red
    {{0, 10, 52}, {32, 72, 182}, {172, 202, 255}},     // blue
    {{0, 32, 6}, {32, 128, 42}, {172, 230, 152}},      // green
    {{40, 36, 32}, {140, 130, 116}, {236, 230, 214}},  // stone
    {{50, 16, 6}, {166, 70, 40}, {246, 172, 122}},     // roof
    {{24, 34, 10}, {96, 120, 46}, {202, 216, 132}},    // grass
    {{4, 20, 40}, {40, 100, 142}, {184, 222, 236}},    // water
    {{82, 0, 0}, {232, 112, 0}, {255, 252, 184}},      // fire
    {{30, 0, 36}, {120, 42, 140}, {222, 172, 236}},    // purple
    {{56, 42, 28}, {150, 120, 84}, {232, 212, 172}},   // team 1 (undyed wool)
    {{30, 32, 36}, {110, 112, 118}, {220, 222, 226}},  // team 2 (grey)
}};

// The row order must match the Tincture enumeration and kTinctureNames, because one number selects
// the colours, the name and the ramp of the flag layout.
constexpr std::array<Anchors, kTinctureCount> kTinctures = {{
    {{70, 44, 0}, {218, 166, 26}, {255, 246, 172}},     // or
    {{88, 94, 104}, {200, 204, 210}, {255, 255, 255}},  // argent
    {{60, 0, 0}, {192, 22, 26}, {255, 152, 132}},       // gules
    {{0, 14, 62}, {26, 76, 188}, {162, 200, 255}},      // azure
    {{0, 36, 10}, {22, 126, 52}, {162, 232, 162}},      // vert
    {{8, 8, 10}, {46, 46, 54}, {138, 138, 150}},        // sable
    {{36, 0, 46}, {126, 42, 142}, {226, 172, 236}},     // purpure
    {{70, 26, 0}, {216, 106, 16}, {255, 212, 142}},     // tenne
    {{20, 54, 90}, {96, 166, 222}, {216, 240, 255}},    // celeste
    {{46, 0, 20}, {140, 26, 76}, {236, 152, 190}},      // murrey
}};

constexpr std::array<const char*, kTinctureCount> kTinctureNames = {
    "or", "argent", "gules", "azure", "vert", "sable", "purpure", "tenne", "celeste", "murrey"};

void PutGreys(Palette& p) {
  p[kClear] = {0, 0, 0};
  p[kShadow] = {0, 0, 0};
  for (int i = 0; i < kGreys; ++i) {
    // Multiplying before dividing keeps the steps even in whole numbers: 14, 34, 54 and so on,
    // reaching exactly 255 at the last level.
    int v = 14 + i * (255 - 14) / (kGreys - 1);
    p[2 + i] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v),
                static_cast<std::uint8_t>(v)};
  }
  p[kWindowKey] = {35, 35, 35};
}

}  // namespace

bool InWindowKeyCell(content::Rgb c) {
  // 565 keeps the top 5, 6 and 5 bits, 555 the top 5 of each: (35, 35, 35) stands for every
  // channel from 32 to 39 in 555, and 565's cell lies inside that.
  auto in = [](int v) { return v >= 32 && v <= 39; };
  // One channel outside the range is enough to escape: the darkest stone, (40, 36, 32), stays as
  // it is because of its red.
  return in(c.r) && in(c.g) && in(c.b);
}

void KeepOutOfWindowKeyCell(Palette& p) {
  for (int i = 0; i < static_cast<int>(p.size()); ++i) {
    if (i == kWindowKey || !InWindowKeyCell(p[i])) continue;
    // All channels move by the same amount, the least that takes one of them out of the
    // cell, so the colour keeps its hue: down to 31 or up to 40.
    const Rgb c = p[i];
    const int down = std::min({c.r, c.g, c.b}) - 31;
    const int up = 40 - std::max({c.r, c.g, c.b});
    // A tie goes down. Grey (34, 34, 34) needs 3 down or 6 up and becomes (31, 31, 31); sable's
    // shade 5, (33, 33, 39), needs 2 down or 1 up and becomes (34, 34, 40). The shift is at most
    // 8, so no channel can wrap.
    const int shift = down <= up ? -down : up;
    auto moved = [shift](int v) { return static_cast<std::uint8_t>(v + shift); };
    p[i] = {moved(c.r), moved(c.g), moved(c.b)};
  }
}

// The shade is clamped so that it cannot spill into the next ramp: shade 20 of gold gives 79,
// gold's lightest. The ramp is not clamped and must be 0..14, which fills 16..255 exactly.
std::uint8_t Shade(int ramp, int shade) {
  return static_cast<std::uint8_t>(16 + ramp * kShades + std::clamp(shade, 0, kShades - 1));
}

std::uint8_t Grey(int level) {
  return static_cast<std::uint8_t>(2 + std::clamp(level, 0, kGreys - 1));
}

int RampOf(std::uint8_t index) { return index < 16 ? -1 : (index - 16) / kShades; }
// Inverse of Shade for ramp entries. Greys are stretched from 13 levels to the 0..15 scale, so
// index 8 gives 7 and index 14 gives 15.
int ShadeOf(std::uint8_t index) {
  if (index < 2) return 0;
  if (index < 2 + kGreys) return (index - 2) * 15 / (kGreys - 1);
  // Just the window key's entry, 15, gets this far.
  if (index < 16) return 3;
  return (index - 16) % kShades;
}

std::uint8_t FlagShade(int tincture, int shade) {
  return static_cast<std::uint8_t>(16 + tincture * kShades + std::clamp(shade, 0, kShades - 1));
}

// The extra ramps start right after the ten tinctures, at index 176, and the fifth ends at 255.
std::uint8_t FlagExtra(int extra, int shade) {
  return static_cast<std::uint8_t>(16 + (kTinctureCount + extra) * kShades +
                                   std::clamp(shade, 0, kShades - 1));
}

// Returns -1 for the greys, the special entries and the extra ramps, so a caller can tell heraldic
// colours from natural ones.
int FlagTinctureOf(std::uint8_t index) {
  if (index < 16 || index >= 16 + kTinctureCount * kShades) return -1;
  return (index - 16) / kShades;
}

// The match is exact and case-sensitive; on failure *tincture keeps its old value.
bool ParseTincture(const std::string& name, int* tincture) {
  for (int t = 0; t < kTinctureCount; ++t) {
    if (name == kTinctureNames[t]) {
      *tincture = t;
      return true;
    }
  }
  return false;
}

const char* TinctureName(int tincture) { return kTinctureNames[tincture]; }
bool IsMetal(int tincture) { return tincture == kOr || tincture == kArgent; }

Palette MasterPalette() {
  Palette p(256);
  PutGreys(p);
  for (int r = 0; r < kRampCount; ++r) {
    for (int s = 0; s < kShades; ++s) p[Shade(r, s)] = RampColour(kMasterRamps[r], s);
  }
  // This has to come after both the greys and the ramps, since either can hold a colour in the
  // cell.
  KeepOutOfWindowKeyCell(p);
  return p;
}

// Both tinctures index kTinctures directly, so they must be 0..9.
Palette UnitPalette(int primary, int secondary, bool darker) {
  Palette p = MasterPalette();
  Anchors first = kTinctures[primary];
  if (darker) {
    // The same tincture a third darker: the mark of a second country of the same pair.
    first = {Lerp(first.dark, {0, 0, 0}, 0.35), Lerp(first.mid, {0, 0, 0}, 0.35),
             Lerp(first.light, {0, 0, 0}, 0.35)};
  }
  // Overwrites the two team ramps and leaves the rest of the master layout alone, so one picture
  // can be recoloured by swapping palettes.
  for (int s = 0; s < kShades; ++s) {
    p[Shade(kTeam1, s)] = RampColour(first, s);
    p[Shade(kTeam2, s)] = RampColour(kTinctures[secondary], s);
  }
  // The master palette was already cleared, but the new team ramps were not: sable's shade 5 would
  // otherwise sit in the cell.
  KeepOutOfWindowKeyCell(p);
  return p;
}

Palette FlagPalette() {
  Palette p(256);
  PutGreys(p);
  for (int t = 0; t < kTinctureCount; ++t) {
    for (int s = 0; s < kShades; ++s) p[FlagShade(t, s)] = RampColour(kTinctures[t], s);
  }
  // The rest: natural colours for the charges that need them.
  constexpr std::array<int, kFlagExtraCount> kExtra = {kSteel, kWood, kSkin, kFire, kWater};
  for (int e = 0; e < kFlagExtraCount; ++e) {
    for (int s = 0; s < kShades; ++s) p[FlagExtra(e, s)] = RampColour(kMasterRamps[kExtra[e]], s);
  }
  KeepOutOfWindowKeyCell(p);
  return p;
}

Palette StatusPalette() {
  Palette p = MasterPalette();
  // These two entries replace the lightest shades, 14 and 15, of the second team ramp. Both
  // colours lie outside the window key's cell.
  p[254] = {255, 192, 96};
  p[255] = {44, 26, 16};
  return p;
}

Palette FontPalette() {
  Palette p(256);
  for (int i = 0; i < 256; ++i) p[i] = {255, 255, 255};
  // Entries 1 to 15 darken from 150 to 10; the rest stay white.
  for (int i = 1; i < 16; ++i) {
    auto v = static_cast<std::uint8_t>(160 - i * 10);
    p[i] = {v, v, v};
  }
  p[0] = {255, 200, 200};  // spacing columns show faintly in viewers
  return p;
}

// Shade 9 lies a fifth of the way from mid to light, so gules gives (205, 48, 47).
content::Rgb TinctureColour(int tincture) { return RampColour(kTinctures[tincture], 9); }

bool WritePaletteFile(const std::string& path, const Palette& palette) {
  std::string lower = path;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The length is tested first because size() - 4 would wrap round for a shorter path. The
  // lower-case copy serves this comparison alone; the file is written under the path as given.
  if (lower.size() >= 4 && lower.compare(lower.size() - 4, 4, ".act") == 0) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(768);
    for (int i = 0; i < 256; ++i) {
      bytes.push_back(palette[i].r);
      bytes.push_back(palette[i].g);
      bytes.push_back(palette[i].b);
    }
    return content::WriteFileBytes(path, bytes);
  }
  std::vector<std::uint8_t> swatch(256);
  // Pixel i holds index i, so the swatch shows the table's entries in order, 16 to a row. Any
  // extension other than ".act" ends up here.
  for (int i = 0; i < 256; ++i) swatch[i] = static_cast<std::uint8_t>(i);
  return content::WriteBmp8(path, 16, 16, swatch, palette);
}

}  // namespace gen
