// The palette layouts of the generated art.
//
// Every 8-bit picture except the shields uses one layout, the master layout: index 0 is
// transparent, 1 shadow, 2..14 a grey ramp, 15 the window key grey (35, 35, 35), and from 16
// on fifteen ramps of 16 shades each, dark to light. The unit palettes differ from the master
// only in the two team ramps. The shields use the flag layout: the greys, then one ramp per
// heraldic tincture.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "content/common/image_io.h"

namespace gen {

using Palette = std::vector<content::Rgb>;  // always 256 entries

inline constexpr std::uint8_t kClear = 0;
inline constexpr std::uint8_t kShadow = 1;
inline constexpr std::uint8_t kWindowKey = 15;
inline constexpr int kShades = 16;
inline constexpr int kGreys = 13;

enum Ramp {
  kSkin,
  kWood,
  kSteel,
  kGold,
  kRed,
  kBlue,
  kGreen,
  kStone,
  kRoof,
  kGrass,
  kWater,
  kFire,
  kPurple,
  kTeam1,
  kTeam2,
  kRampCount
};

enum Tincture {
  kOr,
  kArgent,
  kGules,
  kAzure,
  kVert,
  kSable,
  kPurpure,
  kTenne,
  kCeleste,
  kMurrey,
  kTinctureCount
};

// Index of a shade (clamped to 0..15) of a ramp.
std::uint8_t Shade(int ramp, int shade);
// Index of a grey (clamped to 0..12, 0 darkest).
std::uint8_t Grey(int level);
// The ramp an index belongs to, -1 for the greys and the special entries.
int RampOf(std::uint8_t index);
int ShadeOf(std::uint8_t index);

// Index of a shade of a tincture in the flag layout.
std::uint8_t FlagShade(int tincture, int shade);
// The flag layout's natural ramps after the tinctures: steel, wood, skin, fire, water.
enum FlagExtraRamp { kFlagSteel, kFlagWood, kFlagSkin, kFlagFire, kFlagWater, kFlagExtraCount };
std::uint8_t FlagExtra(int extra, int shade);
int FlagTinctureOf(std::uint8_t index);

bool ParseTincture(const std::string& name, int* tincture);
const char* TinctureName(int tincture);
bool IsMetal(int tincture);

// Whether a colour turns into the window key (35, 35, 35) in the 565 or the 555 screen
// format: windows show the background through such pixels.
bool InWindowKeyCell(content::Rgb c);
// Moves every entry but the key's own out of the key's cell, keeping its hue. Every palette
// builder below ends with it.
void KeepOutOfWindowKeyCell(Palette& p);

Palette MasterPalette();
// The master layout with the team ramps in the two tinctures, the first one darker when
// asked.
Palette UnitPalette(int primary, int secondary, bool darker = false);
Palette FlagPalette();
// The master layout with the bar colours of the strength and progress bars: 254 the fill
// that the start-up colour search finds, 255 the empty part.
Palette StatusPalette();
// A greyscale palette for the font strips (ink black on white; only the indices matter).
Palette FontPalette();

// The middle colour of a tincture, for previews.
content::Rgb TinctureColour(int tincture);

// Writes a palette file: ".act" as 768 bytes of red, green, blue; ".bmp" as a 16x16 8-bit
// swatch image whose colour table is the palette.
bool WritePaletteFile(const std::string& path, const Palette& palette);

}  // namespace gen
