/*
 * Runs a selection box that is either closed (a bar and its button) or open (a larger background,
 * its button and a scroll list). One flag, closed_, decides the state, and SetPosition turns it
 * into a layout by parking the unused parts far off screen. Events go to the list first, then to
 * the two buttons, then to the open background; choosing an entry updates selected_ and closes the
 * box. Texts are upper-cased on the way in and again when compared.
 */
#include "widgets/dropdown.h"

#include <string>

#include "core/event.h"
#include "core/event_types.h"
#include "core/text_database.h"
#include "core/util.h"
#include "media/font.h"
#include "media/image.h"
#include "widgets/text_label.h"
#include "widgets/widget_input.h"

namespace {

constexpr const char* kFont = "gfx\\fonts\\garamond14.bmp";
// Offsets from the box's corner: a box at (100, 50) has its button at (232, 54) and its open list
// at (110, 83).
constexpr int kButtonDx = 132;
constexpr int kButtonDy = 4;
constexpr int kListDx = 10;
constexpr int kListDy = 33;
constexpr int kScrollbarShift = 12;

// Null turns into an empty string, so callers can pass their text on unchecked.
std::string FontUpper(const char* text) {
  std::string upper = text != nullptr ? text : "";
  for (char& c : upper) c = FontUpperChar(c);
  return upper;
}

}  // namespace

CDropdown::CDropdown()
    : entries_(std::make_unique<CScrollList>(kListWidth, kListHeight, 2)),
      font_(FindFont(kFont)),
      closedBackground_(std::make_unique<CPicture>("gfx\\interface\\frontend\\bg_dropdown_1.bmp")),
      openBackground_(std::make_unique<CPicture>("gfx\\interface\\frontend\\bg_dropdown_2.bmp")),
      closedButton_(
          std::make_unique<CImageButton>("gfx\\interface\\frontend\\btn_dropdown_1.bmp", 0, -1)),
      openButton_(
          std::make_unique<CImageButton>("gfx\\interface\\frontend\\btn_dropdown_2.bmp", 0, -1)) {
  entries_->itemOffset = -6;
  entries_->defaultColour = CGraphics::MakeColour(171, 155, 98);
  // Needs all five parts to exist already; with closed_ still true it sends the open parts off
  // screen.
  SetPosition(0, 0);
}

CDropdown::~CDropdown() = default;

void CDropdown::SetPosition(int x, int y) {
  x_ = x;
  y_ = y;
  const int hidden = kHiddenPosition;
  // HandleEvent offers events to the list and both buttons in either state, so their position is
  // what keeps the mouse from reaching a hidden part.
  if (closed_) {
    closedBackground_->SetPosition(x, y);
    closedButton_->SetPosition(x + kButtonDx, y + kButtonDy);
    openBackground_->SetPosition(hidden, hidden);
    openButton_->SetPosition(hidden, hidden);
    entries_->SetPosition(hidden, hidden);
  } else {
    closedBackground_->SetPosition(hidden, hidden);
    closedButton_->SetPosition(hidden, hidden);
    openBackground_->SetPosition(x, y);
    openButton_->SetPosition(x + kButtonDx, y + kButtonDy);
    entries_->SetPosition(x + kListDx, y + kListDy);
    entries_->MoveScrollbar(kScrollbarShift);
  }
}

void CDropdown::Open() {
  // The flag has to change before SetPosition, which reads it to pick the layout.
  closed_ = false;
  SetPosition(x_, y_);
}

void CDropdown::Close() {
  closed_ = true;
  SetPosition(x_, y_);
}

bool CDropdown::HasEntry(const char* upperText) const {
  const std::string wanted = FontUpper(upperText);
  for (Drawable* item : *entries_) {
    // Items that are not labels have no text to compare and are skipped.
    const auto* label = dynamic_cast<const CTextLabel*>(item);
    if (label != nullptr && FontUpper(label->ShownText()) == wanted) return true;
  }
  return false;
}

void CDropdown::AddTextEntry(const char* text) {
  const std::string upper = FontUpper(text);
  if (HasEntry(upper.c_str())) return;
  auto* label = new CTextLabel(entries_->font, upper.c_str(), kListWidth,
                               CGraphics::MakeColour(128, 128, 128), false);
  label->SetTarget(entries_->Target());
  entries_->Append(label);
}

void CDropdown::AddEntry(const char* text, int value) {
  const std::string upper = FontUpper(text);
  // The check covers grey text entries too, so a value whose text is already shown as a grey entry
  // is not added.
  if (HasEntry(upper.c_str())) return;
  CScrollList::Node* node = entries_->AddEntry(upper.c_str(), value, true, g_NullId);
  auto* entry = static_cast<CEntryLabel*>(node->item);
  entry->SetColour(CGraphics::MakeColour(171, 155, 98));
  // After adding A and then B the selection is still A, while the list's current item is B.
  if (selected_ == nullptr) selected_ = entry;
  entries_->SetCurrentItem(entry);
}

// Grey entries fail the cast and are passed over. The list's own current item stays as it was;
// only selected_ moves.
bool CDropdown::SelectEntry(const char* text) {
  const std::string wanted = FontUpper(text);
  for (Drawable* item : *entries_) {
    auto* entry = dynamic_cast<CEntryLabel*>(item);
    if (entry != nullptr && FontUpper(entry->ShownText()) == wanted) {
      selected_ = entry;
      return true;
    }
  }
  return false;
}

std::string CDropdown::ShownForm(const char* text) { return FontUpper(text); }

int CDropdown::GetSelectedValue() const {
  const auto* entry = dynamic_cast<const CEntryLabel*>(selected_);
  // An entry added with the value -1 cannot be told from no selection here.
  return entry != nullptr ? entry->Value() : -1;
}

const char* CDropdown::GetSelectedText() const {
  return selected_ != nullptr ? selected_->ShownText() : nullptr;
}

int CDropdown::HandleEvent(CKVEvent* event) {
  if (event == nullptr) return 0;
  int answer = entries_->HandleEvent(event);
  if (answer != 0) {
    // Only a release on an entry chooses it (the list clears its current item at every
    // release and sets it again on the entry hit): a click that hits none (the list's
    // arrows, its track) and any other event (a press, the wheel) keep the selection. A grey
    // text entry carries no value and is never chosen.
    auto* current = dynamic_cast<CEntryLabel*>(entries_->CurrentItem());
    // A release on the entry that is already selected changes nothing and leaves the box open.
    if (event->GetType() == _CKVEVT_MOUSELBUP_ && current != nullptr && current != selected_) {
      selected_ = current;
      Close();
    }
    return answer;
  }
  answer = closedButton_->HandleEvent(event);
  if (answer != 0) {
    if (closedButton_->WasClicked()) Open();
    return answer;
  }
  answer = openButton_->HandleEvent(event);
  if (answer != 0) {
    if (openButton_->WasClicked()) Close();
    return answer;
  }
  if (closed_) return 0;
  // Reached only while open and when no part took the event. Answer 3 consumes it even inside the
  // background, so nothing behind the box reacts.
  if (widget_input::IsMouseEventType(event->GetType())) {
    if (!openBackground_->HitTest(widget_input::EventX(*event), widget_input::EventY(*event))) {
      Close();
    }
    return 3;
  }
  return 0;
}

int CDropdown::Draw(int parameter) {
  // Placing the parts again on each draw undoes any move made through the accessors that hand out
  // the list, the background and the buttons.
  SetPosition(x_, y_);
  if (closed_) {
    closedBackground_->Draw(parameter);
    closedButton_->Draw(parameter);
  } else {
    openBackground_->Draw(parameter);
    openButton_->Draw(parameter);
    entries_->Draw(parameter);
  }
  if (font_ == nullptr) return 0;
  // The text is drawn after the backgrounds, which would otherwise cover it, and in both states.
  if (selected_ != nullptr) {
    font_->Draw(selected_->ShownText(), x_ + 10, y_ + 7, g_BackBuffer, 0xFFFF);
  } else {
    font_->Draw(GetText("DROPDOWN_NO_SELECTION"), x_ + 10, y_ + 6, g_BackBuffer,
                CGraphics::MakeColour(255, 0, 0));
  }
  return 0;
}
