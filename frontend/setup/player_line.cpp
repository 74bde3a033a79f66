/*
 * Shows one session player as a selectable line. The name is read from the session once, on
 * construction, while the country is looked up by the player's index at each Draw, so a new choice
 * appears without rebuilding the line.
 */
#include "frontend/setup/player_line.h"

#include "core/event.h"
#include "core/event_types.h"
#include "core/text_database.h"
#include "core/util.h"
#include "media/font.h"
#include "media/image.h"
#include "net/session/session.h"
#include "widgets/option_row.h"
#include "widgets/widget_input.h"
#include "world/country/tags.h"

namespace {

// Gives an empty name when there is no session or no player at the index.
std::string RecordName(int index) {
  const SessionPlayer* player = g_Session ? g_Session->Player(index) : nullptr;
  return player ? player->name : std::string();
}

}  // namespace

// The cut name is made from name_, which must therefore stay declared before shownName_.
CPlayerLine::CPlayerLine(CFont* font, int playerIndex)
    : playerIndex_(playerIndex), font_(font), name_(RecordName(playerIndex)),
      shownName_(COptionRow::CutLabel(font, name_.c_str(), kNameWidth)) {}

CPlayerLine::~CPlayerLine() = default;

int CPlayerLine::GetWidth() const {
  return font_ != nullptr ? font_->GetTextWidth(shownName_.c_str()) : 0;
}

int CPlayerLine::GetHeight() const { return font_ != nullptr ? font_->GlyphHeight() : 0; }

int CPlayerLine::HandleEvent(CKVEvent* event) {
  if (event == nullptr || event->GetType() != _CKVEVT_MOUSELBUP_) return 0;
  const int px = widget_input::EventX(*event), py = widget_input::EventY(*event);
  // The edges count as hits. With x_ at 100 and a shown name 60 wide, x from 100 to 180 selects. A
  // release elsewhere does not deselect the line.
  if (px >= x_ && px <= x_ + GetWidth() + kHitMargin && py >= y_ && py <= y_ + GetHeight())
    Select();
  return 0;
}

int CPlayerLine::Draw(int /*parameter*/) {
  CSurface* target = target_ != nullptr ? target_ : g_BackBuffer;
  if (target == nullptr || font_ == nullptr) return 0;
  const int h = font_->GlyphHeight();
  if (selected_) target->Lighten(CRect{x_, y_, x_ + kNameWidth, y_ + h}, 20);
  font_->Draw(shownName_.c_str(), x_, y_, target, CGraphics::MakeColour(255, 255, 255));
  const SessionPlayer* player = g_Session ? g_Session->Player(playerIndex_) : nullptr;
  // A missing player is treated like one who has not chosen, and both show the "no selection"
  // text.
  const int country = player ? player->country : -1;
  if (country == -1) {
    font_->Draw(GetText("FESTR_NOSELECTION"), x_ + kNameWidth, y_, target,
                CGraphics::MakeColour(192, 64, 0));
  } else {
    char upper[256];
    ToFontUpper(GetCountryName(country), upper, sizeof upper);
    font_->Draw(upper, x_ + kNameWidth, y_, target, CGraphics::MakeColour(255, 255, 255));
  }
  return 0;
}
