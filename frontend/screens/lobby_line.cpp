/*
 * Shows one selectable row of text and turns a mouse release on it into a selection. The
 * constructor cuts the name once, and drawing, width and hit test all work from that cut text.
 */
#include "frontend/screens/lobby_line.h"

#include "core/event.h"
#include "core/event_types.h"
#include "media/font.h"
#include "media/image.h"
#include "widgets/option_row.h"
#include "widgets/widget_input.h"

// Members initialise in declaration order, so name_ must stay declared before shownName_, which is
// cut from it.
CLobbyLine::CLobbyLine(CFont* font, const char* name, std::uint32_t gameId)
    : gameId_(gameId), font_(font), name_(name != nullptr ? name : ""),
      shownName_(COptionRow::CutLabel(font, name_.c_str(), kNameWidth)) {}

CLobbyLine::~CLobbyLine() = default;

int CLobbyLine::GetWidth() const {
  return font_ != nullptr ? font_->GetTextWidth(shownName_.c_str()) : 0;
}

int CLobbyLine::GetHeight() const { return font_ != nullptr ? font_->GlyphHeight() : 0; }

bool CLobbyLine::HitTest(int px, int py) const {
  // Both edges count: a name 100 pixels wide at x 10 is hit from 10 to 130.
  return px >= x_ && px <= x_ + GetWidth() + kHitMargin && py >= y_ && py <= y_ + GetHeight();
}

int CLobbyLine::HandleEvent(CKVEvent* event) {
  if (event == nullptr || event->GetType() != _CKVEVT_MOUSELBUP_) return 0;
  if (HitTest(widget_input::EventX(*event), widget_input::EventY(*event))) Select();
  return 0;
}

int CLobbyLine::Draw(int /*parameter*/) {
  CSurface* target = target_ != nullptr ? target_ : g_BackBuffer;
  if (target == nullptr || font_ == nullptr) return 0;
  if (selected_) target->Lighten(CRect{x_, y_, x_ + kLightWidth, y_ + font_->GlyphHeight()}, 20);
  font_->Draw(shownName_.c_str(), x_, y_, target, CGraphics::MakeColour(255, 255, 255));
  return 0;
}
