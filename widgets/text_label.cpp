/*
 * Draws single lines of text, cut once at construction to the label's width and redrawn from that
 * stored copy. The entry variant takes its colour from its current state at draw time instead of
 * the stored label colour. Without a font or a target neither of them draws.
 */
#include "widgets/text_label.h"

#include "media/font.h"
#include "media/image.h"

// With width 100, dots 4 wide and letters 10 wide, the budget is 88 and nine letters are copied
// before the dots. A width of three dots or less gives just "...".
std::string CTextLabel::CutToWidth(const CFont* font, const char* text, int width) {
  if (text == nullptr) return {};
  // Without a font nothing can be measured, so the text stays whole.
  if (font == nullptr || font->GetTextWidth(text) <= width) return text;
  // Every byte counts, inline codes included; the character that uses the budget up is
  // still copied.
  int budget = width - 3 * font->CharWidth('.');
  std::string cut;
  for (const char* p = text; *p != '\0' && budget > 0; ++p) {
    cut.push_back(*p);
    budget -= font->CharWidth(static_cast<unsigned char>(*p));
  }
  cut += "...";
  return cut;
}

CTextLabel::CTextLabel(CFont* font, const char* text, int width, std::uint16_t colour, bool centred)
    : font_(font),
      shown_(CutToWidth(font, text, width)),
      full_(text != nullptr ? text : ""),
      width_(width),
      centred_(centred) {
  colour_ = colour;
}

CTextLabel::~CTextLabel() = default;

int CTextLabel::Draw(int /*parameter*/) {
  if (font_ == nullptr || target_ == nullptr) return 0;
  if (centred_) {
    font_->DrawCentredShadow(shown_.c_str(), x_ + width_ / 2, y_, target_, colour_);
  } else {
    font_->DrawShadow(shown_.c_str(), x_, y_, target_, colour_);
  }
  return 0;
}

int CTextLabel::GetHeight() const { return font_ != nullptr ? font_->GlyphHeight() : 0; }

CEntryLabel::CEntryLabel(CFont* font, const char* text, int width, int value, const CObjectId& id)
    : CTextLabel(font, text, width, 0, false), value_(value), id_(id) {}

CEntryLabel::~CEntryLabel() = default;

int CEntryLabel::Draw(int /*parameter*/) {
  if (font_ == nullptr || target_ == nullptr) return 0;
  std::uint16_t colour = CGraphics::MakeColour(255, 198, 0);
  // Tested before the mouse state, so grey wins.
  if (!enabled_) {
    colour = CGraphics::MakeColour(127, 127, 127);
  } else if (IsSelected()) {
    colour = CGraphics::MakeColour(255, 255, 255);
  }
  font_->DrawShadow(shown_.c_str(), x_, y_, target_, colour);
  return 0;
}
