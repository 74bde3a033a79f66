// Progress bars (a sprite of the bar image filled to a percentage in a palette colour: the
// strength bars of units and the progress of constructions), the status colours of the
// countries, and lamp rows (N lamps spread over a width, the first K lit).
#pragma once
#include <array>
#include <memory>

#include "media/sprite.h"

class CImageBase;
class CPalette;

// The palette of the bars ("statusbar.act"), set at start-up before InitStatusColors.
extern CPalette* g_StatusPalette;
// The nearest index of g_StatusPalette to each country's colour, by country id 0 to 65.
inline constexpr int kStatusColourCount = 66;
extern std::array<int, kStatusColourCount> g_StatusColours;

// A country's colour. Until the countries register their own, every country answers
// (255, 192, 96).
struct CCountryColour {
  int r = 0, g = 0, b = 0;
};
using CountryColourFunction = CCountryColour (*)(int countryId);
// Null restores the default.
void SetCountryColourFunction(CountryColourFunction function);

// Fills g_StatusColours (nothing without g_StatusPalette).
void InitStatusColors();

class CProgressBar : public CSprite {
 public:
  // The sprite of "gfx\interface\statusbar.bmp" with a private image in g_StatusPalette.
  CProgressBar();
  ~CProgressBar() override = default;

  virtual bool IsDataRow() const { return false; }

  // Fills rows 2 to 4 of the bar from x = 2 to the percent (limited to 0-100; at least 2
  // pixels) with the palette index and the rest up to x = width - 3 with 255.
  void SetPercent(int percent, int index);
  // SetPercent with the status colour of the country; nothing for an id outside 0-65.
  void SetPercentColour(int percent, int countryId);
};

class COnOffRow {
 public:
  // N lamps of "gfx\interface\onoff.bmp" (frame 0 off, frame 1 on) over the width.
  COnOffRow(int width, int lamps);
  virtual ~COnOffRow();
  COnOffRow(const COnOffRow&) = delete;
  COnOffRow& operator=(const COnOffRow&) = delete;

  // The first K lamps lit; the first starts at x and the last ends at x + width.
  void Draw(CImageBase* target);

  int lit = 0;
  int x = 0;
  int y = 0;

  int Width() const { return width_; }
  int Lamps() const { return lamps_; }
  CPicture* Picture() const { return picture_.get(); }

 private:
  int width_;
  int lamps_;
  std::unique_ptr<CPicture> picture_;
};
