/*
 * Keeps one button of a set down and remembers its id as the selection. Each event first changes
 * the buttons themselves, then the group compares their states with the stored id and corrects
 * them. Drawing uses places inside the target, and the buttons are moved to screen places
 * afterwards for the next event.
 */
#include "widgets/radio_group.h"

#include "media/image.h"

CRadioGroup::CRadioGroup() : target_(g_BackBuffer) {}

CRadioGroup::~CRadioGroup() = default;

template <class F>
void CRadioGroup::ForEachButton(F&& f) {
  for (CElement* element : buttons_) {
    if (auto* button = dynamic_cast<CRadioButton*>(element)) f(*button);
  }
}

CRadioButton* CRadioGroup::AddButton(const char* fileName, int id) {
  auto* button = new CRadioButton(fileName, id);
  button->SetTarget(target_);
  buttons_.Add(button);
  return button;
}

int CRadioGroup::HandleEvent(CKVEvent* event) {
  const int answer = buttons_.HandleEvent(event);
  ForEachButton([&](CRadioButton& button) {
    // With 0 selected and button 2 just put down, the selection becomes 2 and the others go up.
    // Buttons met later in the walk are compared with the new selection.
    if (button.IsDown() && button.Id() != selected_) {
      selected_ = button.Id();
      ForEachButton([&](CRadioButton& other) {
        if (&other != &button) other.SetUp();
      });
    } else if (button.IsUp() && button.Id() == selected_) {
      // A click on the selected button has put it up; putting it down again keeps the group from
      // ending with no choice.
      button.SetDown();
    }
  });
  return answer;
}

int CRadioGroup::Draw(int parameter) {
  ForEachButton([](CRadioButton& button) { button.SetPosition(button.offsetX, button.offsetY); });
  buttons_.Draw(parameter);
  ForEachButton(
      [&](CRadioButton& button) { button.SetPosition(x_ + button.offsetX, y_ + button.offsetY); });
  return 0;
}

void CRadioGroup::Select(int id) {
  selected_ = id;
  ForEachButton([&](CRadioButton& button) {
    if (button.Id() == id) {
      button.SetDown();
    } else {
      button.SetUp();
    }
  });
}

void CRadioGroup::ReleaseOthers() {
  ForEachButton([&](CRadioButton& button) {
    if (button.Id() != selected_) button.SetUp();
  });
}

void CRadioGroup::ShowOthersDisabled() {
  ForEachButton([&](CRadioButton& button) {
    if (button.Id() == selected_) return;
    if (button.AutoRelease()) button.SetUp();
    button.ShowDisabled();
    button.SetDisabled(true);
  });
}

void CRadioGroup::EnableAll() {
  ForEachButton([](CRadioButton& button) {
    // Skipping enabled buttons leaves their frame alone, so a selected button that was not
    // disabled keeps its down frame.
    if (!button.IsDisabled()) return;
    button.ShowPlain();
    button.SetDisabled(false);
  });
}

void CRadioGroup::SetSurface(CSurface* image) {
  target_ = image;
  ForEachButton([&](CRadioButton& button) { button.SetTarget(image); });
}
