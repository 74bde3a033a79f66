/*
 * Paints a bar whose colour climbs from black to full strength across the filled columns, whatever
 * the fill percent. Draw lays down the frame, then the fill, then the number, each over the one
 * before. The percent becomes a fixed-point step that FilledColumns uses to count columns and
 * DrawFill uses to shade them, so both must cap the fill at 100 alike.
 */
#include "widgets/gradient_bar.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "media/font.h"
#include "media/graphics.h"
#include "media/image.h"
#include "media/rect.h"

namespace {

// The ramp's step per column in 16.16 fixed point; 0 when nothing is filled.
std::uint64_t RampStep(int fill) {
  if (fill <= 0) return 0;
  return static_cast<std::uint64_t>(100.0 / fill * 65536.0);
}

}  // namespace

// The target is whatever g_BackBuffer holds at this moment; a bar made while that is null draws
// nothing until its target is set. The surface is borrowed, not owned.
CGradientBar::CGradientBar(int maximum, int width, int r, int g, int b)
    : CElement("GradientBar"),
      target(g_BackBuffer),
      maximum(maximum),
      width(width),
      r(r),
      g(g),
      b(b),
      darkBevel(CGraphics::MakeColour(65, 48, 23)),
      lightBevel(CGraphics::MakeColour(172, 132, 69)) {}

CGradientBar::~CGradientBar() = default;

int CGradientBar::HandleEvent(CKVEvent* /*event*/) { return 0; }

// Fill 50 of width 400: the step is 131072, ((400 << 16) | 0xFFFF) / 131072 gives 200, and one
// more for column 0 makes 201. The low 0xFFFF admits products whose whole part still equals the
// width.
int CGradientBar::FilledColumns(int fill, int width) {
  const std::uint64_t step = RampStep(std::min(fill, 100));
  if (step == 0 || width <= 0) return 0;
  // Columns c = 0, 1, ... while (c * step) >> 16 <= width.
  return static_cast<int>(((static_cast<std::uint64_t>(width) << 16) | 0xFFFF) / step) + 1;
}

void CGradientBar::DrawFrame() {
  target->HalveBrightness(CRect{x, y, x + width, y + height});
  auto line = [&](std::uint16_t pen, int x0, int y0, int x1, int y1) {
    target->SetPenColour(pen);
    target->DrawLine(x0, y0, x1, y1);
  };
  const int right = x + width;
  const int bottom = y + height;
  line(lightBevel, x - 2, y - 2, right + 1, y - 2);
  line(darkBevel, x - 1, y - 1, right, y - 1);
  line(lightBevel, right + 1, y - 2, right + 1, bottom + 1);
  line(darkBevel, right + 2, y - 2, right + 2, bottom + 2);
  line(lightBevel, right + 1, bottom + 1, x, bottom + 1);
  line(darkBevel, right + 2, bottom + 2, x - 1, bottom + 2);
  line(lightBevel, x - 2, bottom + 2, x - 2, y - 2);
  line(darkBevel, x - 1, bottom + 2, x - 1, y - 1);
}

void CGradientBar::DrawFill() {
  if (target->BitsPerPixel() != 16 || target->Pixels() == nullptr || width <= 0) return;
  const int columns = FilledColumns(fill, width);
  const std::uint64_t step = RampStep(std::min(fill, 100));
  // The colour sums run in 64 bits: r * e reaches 255 * width * 65536.
  const auto w = static_cast<std::uint64_t>(width);
  const int top = std::max(y, 0);
  const int last = std::min(y + height, target->Height() - 1);
  std::uint64_t e = 0;
  for (int c = 0; c < columns; ++c, e += step) {
    const int column = x + c;
    // Skipped columns still advance e, so a bar partly off the left edge keeps its colours in
    // place.
    if (column < 0 || column >= target->Width()) continue;
    // At fill 50 and width 400, column 100 has e = 200 << 16, so a red of 26 becomes 26 * 200 /
    // 400 = 13; column 200 reaches the full 26.
    const std::uint16_t colour = CGraphics::MakeColour(
        static_cast<int>(((static_cast<std::uint64_t>(std::max(r, 0)) * e) >> 16) / w),
        static_cast<int>(((static_cast<std::uint64_t>(std::max(g, 0)) * e) >> 16) / w),
        static_cast<int>(((static_cast<std::uint64_t>(std::max(b, 0)) * e) >> 16) / w));
    for (int row = top; row <= last; ++row) {
      std::memcpy(target->Row(row) + 2 * column, &colour, 2);
    }
  }
}

int CGradientBar::Draw(int /*parameter*/) {
  if (target == nullptr) return 0;
  if (frame) DrawFrame();
  if (number > 0 && maximum > 0 && fill != 0) DrawFill();
  if (numberShown && g_BackBuffer != nullptr) {
    if (CFont* font = FindFont(kNumberFont)) {
      char text[16];
      std::snprintf(text, sizeof text, "%d", number);
      font->DrawCentredShadow(text, x + width / 2, y + 1, g_BackBuffer, 0xFFFF);
    }
  }
  return 0;
}
