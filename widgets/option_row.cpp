/*
 * Rows of an options list: a label that opens when the left button is released on it, and a
 * variant with a group of radio buttons for its choices. The base row handles the hit test, the
 * open flag and the label's colour. The radio row passes events to its group only while open and
 * draws the current choice beside the label, with the full list below when open. A choice number
 * serves both as button id and as index into the text keys.
 */
#include "widgets/option_row.h"

#include "core/event.h"
#include "core/event_types.h"
#include "core/receivers.h"
#include "core/text_database.h"
#include "media/font.h"
#include "media/graphics.h"
#include "media/image.h"
#include "widgets/radio_group.h"
#include "widgets/widget_input.h"

// The shown label is cut from label_, so label_ must be declared before shownLabel_ in the class.
COptionRow::COptionRow(CFont* font, const char* label, const char* valueText, int value)
    : font_(font),
      value_(value),
      label_(label != nullptr ? label : ""),
      valueText_(valueText != nullptr ? valueText : ""),
      shownLabel_(CutLabel(font, label_.c_str())) {}

COptionRow::~COptionRow() = default;

// Characters are added while their summed width stays below the limit. With a limit of 100 and
// characters 30 wide, three fit (90) and the fourth (120) ends the label with dots, whose own
// width is not counted. A sum exactly at the limit cuts too.
std::string COptionRow::CutLabel(const CFont* font, const char* label, int width) {
  if (label == nullptr) return {};
  if (font == nullptr) return label;
  std::string shown;
  int sum = 0;
  for (const char* p = label; *p != '\0'; ++p) {
    // Without the cast, characters above 127 could become negative codes where char is signed.
    const auto code = static_cast<unsigned char>(*p);
    sum += font->CharWidth(code);
    if (sum >= width) return shown + "...";
    shown += *p;
  }
  return shown;
}

int COptionRow::GetHeight() const { return font_ != nullptr ? font_->GlyphHeight() : 0; }

int COptionRow::GetWidth() const {
  return font_ != nullptr ? font_->GetTextWidth(shownLabel_.c_str()) : 0;
}

bool COptionRow::HitTest(int px, int py) const {
  return x_ <= px && px <= x_ + GetWidth() + kHitMargin && y_ <= py && py <= y_ + GetHeight();
}

bool COptionRow::IsReleaseOnRow(const CKVEvent& event) const {
  return event.GetType() == _CKVEVT_MOUSELBUP_ &&
         HitTest(widget_input::EventX(event), widget_input::EventY(event));
}

int COptionRow::HandleEvent(CKVEvent* event) {
  // The row is only ever opened here, and the answer 0 leaves the event to others.
  if (event != nullptr && IsReleaseOnRow(*event)) open = true;
  return 0;
}

void COptionRow::DrawLabel() {
  if (font_ == nullptr || g_BackBuffer == nullptr) return;
  const std::uint16_t colour = open           ? CGraphics::MakeColour(255, 255, 255)
                               : IsSelected() ? CGraphics::MakeColour(255, 255, 220)
                                              : CGraphics::MakeColour(246, 237, 153);
  font_->DrawShadow(shownLabel_.c_str(), x_, y_, g_BackBuffer, colour);
}

int COptionRow::Draw(int /*parameter*/) {
  DrawLabel();
  return 0;
}

// ---------------------------------------------------------------------------------------

CRadioOptionRow::CRadioOptionRow(CFont* font, const char* label, int selected, int count,
                                 const char* const* textKeys, int value)
    : COptionRow(font, label, " ", value),
      group_(std::make_unique<CRadioGroup>()),
      count_(count > 0 ? count : 0),
      textKeys_(textKeys) {
  group_->SetPosition(0, 0);
  group_->SetSurface(g_BackBuffer);
  // Ids run from 0 in step with the text keys. The key array is kept by pointer, so it must
  // outlive the row and hold count entries.
  for (int i = 0; i < count_; ++i) {
    CRadioButton* button = group_->AddButton(kButtonFile, i);
    button->offsetX = kButtonsX;
    button->offsetY = kButtonsY + kButtonStep * i;
    button->SetSolid(true);
  }
  group_->Select(selected);
}

CRadioOptionRow::~CRadioOptionRow() = default;

int CRadioOptionRow::GetValue() const { return group_->Selected(); }

const char* CRadioOptionRow::ChoiceText(int choice) const {
  // The selection may come from a settings file: a choice without a key shows nothing.
  if (textKeys_ == nullptr || choice < 0 || choice >= count_ || textKeys_[choice] == nullptr)
    return nullptr;
  return GetText(textKeys_[choice]);
}

int CRadioOptionRow::HandleEvent(CKVEvent* event) {
  if (event == nullptr) return 0;
  // The release that opens the row goes on to the group in the same call.
  if (IsReleaseOnRow(*event)) open = true;
  if (!open) return 0;
  // Only the server may change an enabled row; for everyone else the buttons are locked on each
  // event before the group sees it.
  if (!receivers::IsServer() || !enabled) {
    for (CElement* element : group_->Buttons()) {
      auto* button = static_cast<CRadioButton*>(element);
      // SetUp comes first because it sets the plain frame, which would replace the disabled one.
      // Buttons without auto-release keep their state.
      if (button->AutoRelease()) button->SetUp();
      button->ShowDisabled();
      button->SetDisabled(true);
    }
  }
  return group_->HandleEvent(event);
}

int CRadioOptionRow::Draw(int parameter) {
  DrawLabel();
  CFont* choiceFont = FindFont(kChoiceFont);
  if (choiceFont == nullptr || g_BackBuffer == nullptr) return 0;
  if (const char* text = ChoiceText(GetValue())) {
    if (valueTextRight)
      choiceFont->DrawRightShadow(text, x_ + valueTextX, y_, g_BackBuffer, 0xFFFF);
    else
      choiceFont->DrawShadow(text, x_ + valueTextX, y_, g_BackBuffer, 0xFFFF);
  }
  // A closed row ends here with just its label and current choice.
  if (!open) return 0;
  group_->Draw(parameter);
  for (CElement* element : group_->Buttons()) {
    auto* button = static_cast<CRadioButton*>(element);
    const char* text = ChoiceText(button->Id());
    if (text == nullptr) continue;
    const CPoint at = button->GetPosition();
    const std::uint16_t colour =
        button->Id() == GetValue() ? 0xFFFF : CGraphics::MakeColour(128, 128, 128);
    choiceFont->DrawShadow(text, at.x + 22, at.y + 2, g_BackBuffer, colour);
  }
  return 0;
}
