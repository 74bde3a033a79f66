/*
 * Supplies the neutral behaviour of a list item, which draws nothing, measures 0 by 0 and leaves
 * events unhandled until a subclass overrides it, and two simple shapes: a one-line rule and a
 * scrollbar groove. Position, colour and target are plain state that has to be set before drawing,
 * because the drawing code reads them at that moment.
 */
#include "widgets/drawable.h"

#include <cstring>

#include "media/image.h"

Drawable::Drawable() : CNamedObject("Drawable"), target_(g_BackBuffer) {}

Drawable::~Drawable() = default;

int Drawable::HandleEvent(CKVEvent* /*event*/) { return 0; }

int Drawable::Draw(int /*parameter*/) { return 0; }

int Drawable::GetHeight() const { return 0; }

int Drawable::GetWidth() const { return 0; }

bool Drawable::HitTest(int px, int py) const {
  // At x 10 and width 5 the columns 11 to 14 hit; with the default size of 0 no point can.
  return x_ < px && px < x_ + GetWidth() && y_ < py && py < y_ + GetHeight();
}

void Drawable::SetPosition(int x, int y) {
  x_ = x;
  y_ = y;
}

int CInputHandler::HandleInput(CKVEvent* /*event*/) { return 0; }

CSeparatorLine::CSeparatorLine(int width, int height, std::uint16_t colour)
    : height_(height), width_(width) {
  colour_ = colour;
}

CSeparatorLine::~CSeparatorLine() = default;

int CSeparatorLine::Draw(int /*parameter*/) {
  if (target_ == nullptr) return 0;
  target_->SetPenColour(colour_);
  target_->DrawLine(x_, y_ + height_ / 2, x_ + width_, y_ + height_ / 2);
  return 0;
}

CScrollbarTrack::CScrollbarTrack(int style) {
  static constexpr int kDark[kColumns][3] = {
      {85, 76, 73}, {102, 93, 78}, {91, 83, 69}, {78, 72, 60}, {143, 129, 105}};
  static constexpr int kLight[kColumns][3] = {
      {49, 49, 49}, {255, 251, 247}, {107, 105, 107}, {41, 41, 41}, {0, 255, 0}};
  const int(*table)[3] = style == 3 ? kDark : kLight;
  for (int i = 0; i < kColumns; ++i) {
    colours[i] = CGraphics::MakeColour(table[i][0], table[i][1], table[i][2]);
  }
}

int CScrollbarTrack::ColumnCount() const {
  // Both sides pass through MakeColour, so the comparison holds for the packed 16-bit value; the
  // light table ends in (0, 255, 0) and gives 4.
  return colours[4] == CGraphics::MakeColour(0, 255, 0) ? 4 : 5;
}

void CScrollbarTrack::Paint(CSurface* target) const {
  // The rows are written as 16-bit pixels below, so any other depth is refused.
  if (target == nullptr || target->BitsPerPixel() != 16) return;
  std::uint8_t* pixels = target->Lock();
  if (pixels == nullptr) {
    target->Unlock();
    return;
  }
  const int columns = ColumnCount();
  for (int row = 0; row < height; ++row) {
    const int py = y + row;
    if (py < 0 || py >= target->Height()) continue;
    auto* line = reinterpret_cast<std::uint16_t*>(target->Row(py));
    for (int c = 0; c < columns; ++c) {
      const int px = x + c;
      if (px >= 0 && px < target->Width()) line[px] = colours[c];
    }
  }
  target->Unlock();
}
