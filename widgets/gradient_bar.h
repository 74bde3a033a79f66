// A horizontal bar whose filled part ramps from black at its left end to its colour at the
// right end, with an optional bevelled frame and a centred number.
#pragma once
#include <cstdint>

#include "core/element.h"

class CSurface;

class CGradientBar : public CElement {
 public:
  static constexpr const char* kNumberFont = "gfx\\fonts\\garamond14bold.bmp";

  // Drawing into g_BackBuffer at (0, 0), 15 high, with frame and number, fill and number 0.
  CGradientBar(int maximum, int width, int r, int g, int b);
  ~CGradientBar() override;

  // Answers 0.
  int HandleEvent(CKVEvent* event) override;
  // The frame, the fill (only while number and maximum are above 0 and fill is not 0) and
  // the number. Answers 0.
  int Draw(int parameter) override;

  // The columns filled for a fill percent and width: the ramp runs while step * c, in 16.16
  // fixed point, stays within the width.
  static int FilledColumns(int fill, int width);

  CSurface* target;
  int maximum;
  int width;
  int fill = 0;    // percent of the width, 0 to 100
  int number = 0;  // shown as text
  int r, g, b;
  int x = 0;
  int y = 0;
  int height = 15;
  bool frame = true;
  bool numberShown = true;
  std::uint16_t darkBevel;
  std::uint16_t lightBevel;

 private:
  void DrawFrame();
  void DrawFill();
};
