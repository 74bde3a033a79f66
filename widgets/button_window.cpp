/*
 * Passes events to a group of buttons first and to the framed window afterwards, with virtual
 * hooks that derived windows override to react to a click, grey a button out or give it a rollover
 * text. The buttons' offset is shared state: event handling and rollover set it to the window's
 * position, drawing sets it to zero, so each path sets it anew before use.
 */
#include "widgets/button_window.h"

#include "media/image.h"
#include "media/picture.h"
#include "widgets/image_button.h"
#include "widgets/widget_services.h"

namespace {

// Only image buttons are ever added.
CImageButton* AsButton(CElement* element) { return static_cast<CImageButton*>(element); }

}  // namespace

CButtonWindow::CButtonWindow(bool registered, int owner)
    : CTextWindow(owner), registered_(registered) {
  if (registered_) widget_services::SetInfoWindow(this);
}

CButtonWindow::~CButtonWindow() {
  if (registered_) widget_services::ClearInfoWindow(this);
}

CImageButton* CButtonWindow::AddButton(CImageButton* button) {
  if (button != nullptr) buttons_.Add(button);
  return button;
}

int CButtonWindow::OnButton(int /*id*/) { return 0; }
bool CButtonWindow::IsButtonDisabled(int /*id*/) { return false; }
const char* CButtonWindow::GetButtonRollover(int /*id*/) { return nullptr; }

int CButtonWindow::HandleEvent(CKVEvent* event) {
  CListWalk<CList<CElement*>> walk(buttons_);
  for (auto it = buttons_.First(); it;) {
    // The iterator moves on before the button runs, so a handler may take its own node out of the
    // list.
    auto* node = it.Next();
    if (node->IsRemoved()) continue;
    CImageButton* button = AsButton(node->item);
    button->SetOffset(x_, y_);
    // The state is rebuilt on each event from IsButtonDisabled, so a button whose condition has
    // changed is enabled again here.
    button->SetDisabled(false);
    button->SetFrame(CImageButton::kPlainFrame);
    if (IsButtonDisabled(button->Id())) {
      if (button->AutoRelease()) button->SetUp();
      button->ShowDisabled();
      button->SetDisabled(true);
    }
    const int answer = button->HandleEvent(event);
    if (answer == 0) continue;
    // The hook's answer is final: even a 0 from OnButton returns here, and neither later buttons
    // nor the framed window see the click.
    if (button->WasClicked()) return OnButton(button->Id());
    return answer;
  }
  return CFramedWindow::HandleEvent(event);
}

int CButtonWindow::Draw(int parameter) {
  if (Image() != nullptr) {
    for (CElement* element : buttons_) {
      CImageButton* button = AsButton(element);
      button->SetOffset(0, 0);
      // The image is made anew by each layout.
      button->SetTarget(Image());
      button->SetClipRect(0, 0, Image()->Width(), Image()->Height());
    }
    buttons_.Draw(parameter);
  }
  return CFramedWindow::Draw(parameter);
}

const char* CButtonWindow::GetUpperRollover(const CPoint& point) {
  for (CElement* element : buttons_) {
    CImageButton* button = AsButton(element);
    button->SetOffset(x_, y_);
    if (button->HitTest(point.x, point.y)) return GetButtonRollover(button->Id());
  }
  return "";
}

int CButtonWindow::ButtonHeights() {
  int sum = 0;
  // Two buttons 30 and 40 high give 34 + 44 = 78, and GetFurtherHeight then answers 198.
  for (CElement* element : buttons_) sum += AsButton(element)->GetHeight() + 4;
  return sum;
}

int CButtonWindow::GetExtraHeight() { return ButtonHeights(); }
int CButtonWindow::GetFurtherHeight() { return ButtonHeights() + 120; }
