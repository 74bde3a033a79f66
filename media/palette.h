// 256-colour palettes from gfx\palette (".act" or ".bmp"), shared by file name for the
// whole run, each with three 16-bit tables (normal, half, bright) in the screen's format.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "core/dictionary.h"

class CPalette {
 public:
  enum Variant { kNormal = 0, kHalf = 1, kBright = 2 };

  CPalette() = default;
  explicit CPalette(const char* name) : name_(name ? name : "") {}
  CPalette(const CPalette&) = delete;
  CPalette& operator=(const CPalette&) = delete;
  virtual ~CPalette() = default;

  // Loads "gfx\palette\<name>" by the name's ending (".bmp" or ".act", compared with case)
  // and builds the tables. False for any other ending and when the file could not be read
  // (the colours are then black).
  bool Load(const char* name);
  // Fills the three tables from the colours in the current pixel format.
  void BuildTables();
  // The index 1 to 255 of the colour nearest (r, g, b); the first of equals. Never 0.
  int FindNearest(int r, int g, int b) const;

  // Red, green, blue and reserved of an entry.
  const std::uint8_t* Colour(int index) const { return colours_[index & 0xFF].data(); }
  void SetColour(int index, std::uint8_t r, std::uint8_t g, std::uint8_t b);
  // The table of a palette variant (0 normal, 1 half, 2 bright; others normal): 256 words,
  // each holding its 16-bit colour in both halves.
  const std::uint32_t* Table(int variant) const;
  const std::string& Name() const { return name_; }

 private:
  std::array<std::array<std::uint8_t, 4>, 256> colours_{};
  std::array<std::uint32_t, 256> normal_{};
  std::array<std::uint32_t, 256> half_{};
  std::array<std::uint32_t, 256> bright_{};
  std::string name_;
};

// The palettes by file name (case-insensitive); they are deleted at program exit.
class CPaletteRegistry : public CDictionary<CPalette*> {
 public:
  ~CPaletteRegistry() override { ClearAll(); }
};
extern CPaletteRegistry g_PaletteRegistry;

// The registered palette of that name; on first use a new one is loaded and registered. It
// is returned also when loading failed.
CPalette* GetPalette(const char* name);
// Rebuilds the tables of every registered palette (after the pixel format changed).
void RebuildAllPalettes();
// Reads the 256 entries (blue, green, red, reserved) of a ".bmp" palette file into a
// 1024-byte buffer: 256, or 0 when the file cannot be opened or is not a BMP.
int ReadBmpPalette(const char* path, std::uint8_t* buffer);
