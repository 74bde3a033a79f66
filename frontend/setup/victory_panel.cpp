/*
 * Shows four victory conditions as radio rows, three of them with a box for a number, and turns
 * the player's input into an answer for the owner. The boxes and values belong to the owner: the
 * constructor fills the boxes, Init puts in the real numbers and year bounds, and HandleEvent
 * moves the focus and runs Validate, which writes the values. Init must come before the first
 * validation, as both year bounds start at 0 and would turn 1792 into 0. Values can change before
 * accept, so the outcome is read from accepted.
 */
#include "frontend/setup/victory_panel.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "core/text_database.h"
#include "frontend/front_end_screen.h"
#include "media/font.h"
#include "media/picture.h"
#include "widgets/edit_box.h"
#include "widgets/image_button.h"
#include "widgets/radio_group.h"
#include "widgets/scroll_list.h"
#include "world/session/scenario_info.h"

namespace {

constexpr const char* kBoldFont = "gfx\\fonts\\garamond14bold.bmp";
constexpr const char* kPlainFont = "gfx\\fonts\\garamond14.bmp";
constexpr const char* kBoxFont = "gfx\\fonts\\garamond18bold.bmp";
constexpr const char* kRadioFile = "gfx\\settings\\btn_radio.bmp";
constexpr const char* kFrameFile = "gfx\\interface\\frontend\\editbox.bmp";
constexpr const char* kButtonFile = "GFX\\interface\\frontend\\btn_frontend.bmp";
constexpr int kDescriptionWidth = 322;

struct ConditionRow {
  const char* label;
  const char* description;  // null: none
  int maxDigits;
  const char* initial;
  int boxY;
};
// The index is the condition's number and, for the first three, also that of its box and value.
// Mission has to stay last: the loops over boxes stop at 3 and would otherwise measure its null
// description.
constexpr ConditionRow kConditions[4] = {
    {"FEVIC_STANDARD", "FEVIC_STANDARD_DESC", 4, "1792", 157},
    {"FEVIC_SUPREMACY", "FEVIC_SUPREMACY_DESC", 3, "500", 197},
    {"FEVIC_DEATHMATCH", "FEVIC_DEATHMATCH_DESC", 3, "500", 237},
    {"FEVIC_MISSION", nullptr, 0, nullptr, 0},
};

// Rows stand at 161, 201, 241 and 281; the radio buttons sit 2 pixels higher and the boxes 4
// higher (157 for row 0).
int RowY(int row) { return 161 + 40 * row; }

}  // namespace

CVictoryPanel::CVictoryPanel(EditBoxes& boxes, Values& values, CImageButton* accept,
                             CImageButton* cancel, bool standalone)
    : CElement("Drawable"), group_(std::make_unique<CRadioGroup>()), boxes_(boxes),
      values_(values), standalone_(standalone), bold_(FindFont(kBoldFont)),
      plain_(FindFont(kPlainFont)), accept_(accept), cancel_(cancel) {
  if (standalone_) {
    back_ = std::make_unique<CImageButton>(kButtonFile, 0, static_cast<std::int8_t>(-1));
    LabelFrontEndButton("FEBTN_BACK", *back_, bold_);
    back_->SetPosition(510 - back_->GetWidth() / 2, 305);
  } else {
    if (accept_ != nullptr) {
      accept_->SetPosition(374, 305);
      accept_->SetShortcut('a');
    }
    if (cancel_ != nullptr) {
      cancel_->SetPosition(520, 305);
      cancel_->SetShortcut(14);
    }
  }
  group_->SetPosition(0, 0);
  for (int i = 0; i < 4; ++i) {
    CRadioButton* button = group_->AddButton(kRadioFile, i);
    button->offsetX = 246;
    button->offsetY = 159 + 40 * i;
  }
  group_->Select(std::clamp(g_VictoryCondition, 0, 3));
  if (standalone_) group_->ShowOthersDisabled();
  for (int i = 0; i < 4; ++i) {
    auto list = std::make_unique<CScrollList>(kDescriptionWidth, 40, 0);
    list->SetPosition(378, RowY(i));
    list->font = plain_;
    if (kConditions[i].description != nullptr)
      list->AddTextColoured(GetText(kConditions[i].description), CGraphics::MakeColour(128, 128, 128));
    descriptions_[static_cast<std::size_t>(i)] = std::move(list);
  }
  CFont* boxFont = FindFont(kBoxFont);
  for (int i = 0; i < 3; ++i) {
    const ConditionRow& row = kConditions[i];
    int w = plain_ != nullptr ? plain_->GetTextWidth(GetText(row.description)) : 0;
    // The box follows its description, but no further right than the list's width allows: a text
    // 200 wide puts the box at 594, one 400 wide puts it at 716.
    w = std::min(w, kDescriptionWidth);
    auto box = std::make_unique<CEditBox>(394 + w, row.boxY, 64, row.maxDigits, boxFont, g_BackBuffer,
                                          row.initial);
    box->SetColourCode("%777");
    box->digitsOnly = true;
    box->focused = i == 0;
    auto frame = std::make_unique<CPicture>(kFrameFile);
    frame->SetFrameCount(2);
    frame->SetFrame(i == 0 ? 0 : 1);
    frame->SetPosition((i == 0 ? 388 : 386) + w, row.boxY - 2);
    // This deletes a box that an earlier panel left in the owner's array; the new one can outlive
    // this panel.
    boxes_[static_cast<std::size_t>(i)] = std::move(box);
    frames_[static_cast<std::size_t>(i)] = std::move(frame);
  }
}

CVictoryPanel::~CVictoryPanel() {
  // The buttons are the owner's and live on, so they are parked out of sight and lose their
  // shortcuts, or a key press could still trigger them. Both must still exist at this point.
  for (CImageButton* button : {accept_, cancel_}) {
    if (button == nullptr) continue;
    button->SetPosition(-1000, -1000);
    button->SetShortcut(-1);
  }
}

void CVictoryPanel::Init(int lowestYear, int highestYear, int year, int target, int deathmatch,
                         int condition) {
  lowestYear_ = lowestYear;
  highestYear_ = highestYear;
  const int numbers[3] = {year, target, deathmatch};
  for (int i = 0; i < 3; ++i) {
    if (CEditBox* box = boxes_[static_cast<std::size_t>(i)].get())
      box->SetText(std::to_string(numbers[i]).c_str());
  }
  condition = std::clamp(condition, 0, 3);
  group_->Select(condition);
  // Everything is enabled first, to lift a lock from an earlier Init before the scenario's own is
  // applied.
  group_->EnableAll();
  if (g_ScenarioInfo != nullptr && g_ScenarioInfo->optionmode != 0 && g_ScenarioInfo->gametype != -1)
    group_->ShowOthersDisabled();
  g_VictoryCondition = condition;
}

int CVictoryPanel::GetSelectedCondition() const { return group_->Selected(); }

int CVictoryPanel::ReadBox(int index) const {
  const CEditBox* box = boxes_[static_cast<std::size_t>(index)].get();
  if (box == nullptr) return 0;
  // Digits only, at most four: no overflow.
  return std::atoi(box->Text());
}

// Year and deathmatch are bounded and written back, so the box shows what was stored. With bounds
// 1792 and 1820, a typed 1792 becomes 1793, as the lower bound is excluded, and 1830 becomes 1820.
// An empty deathmatch box reads as 0 and becomes 10. The target is stored as typed.
void CVictoryPanel::Validate(int index) {
  int value = ReadBox(index);
  if (index == 0) {
    if (value <= lowestYear_) value = lowestYear_ + 1;
    else if (value > highestYear_) value = highestYear_;
  } else if (index == 2) {
    value = std::clamp(value, kLowestDeathmatch, kHighestDeathmatch);
  }
  values_[static_cast<std::size_t>(index)] = value;
  if (index != 1) {
    if (CEditBox* box = boxes_[static_cast<std::size_t>(index)].get())
      box->SetText(std::to_string(value).c_str());
  }
}

// An index of -1 matches no box, so all three lose focus and show frame 1.
void CVictoryPanel::Activate(int index) {
  for (int i = 0; i < 3; ++i) {
    const bool active = i == index;
    if (CEditBox* box = boxes_[static_cast<std::size_t>(i)].get()) box->focused = active;
    frames_[static_cast<std::size_t>(i)]->SetFrame(active ? 0 : 1);
  }
}

int CVictoryPanel::HandleEvent(CKVEvent* event) {
  if (event == nullptr) return 0;
  if (standalone_) {
    if (back_->HandleEvent(event) != 0 && back_->IsDown()) {
      accepted = false;
      return 1;
    }
    // The boxes are not offered the event here and lose focus, which keeps the view read-only.
    Activate(-1);
    return 0;
  }
  // A non-zero answer from the group ends the call, so a new selection reaches the focus code
  // below with a later event.
  if (const int answer = group_->HandleEvent(event)) return answer;
  if (accept_ != nullptr && accept_->HandleEvent(event) != 0 && accept_->WasClicked()) {
    // Text in the focused box may not have been validated yet, so all three numbers are taken
    // again here; the target needs no bounds.
    values_[1] = ReadBox(1);
    Validate(0);
    Validate(2);
    accepted = true;
    return 1;
  }
  if (cancel_ != nullptr && cancel_->HandleEvent(event) != 0 && cancel_->WasClicked()) {
    accepted = false;
    return 1;
  }
  const int selected = GetSelectedCondition();
  if (selected >= 0 && selected < 3) {
    CEditBox* box = boxes_[static_cast<std::size_t>(selected)].get();
    if (box != nullptr && box->HandleEvent(event) != 0) {
      if (box->entered) {
        box->entered = false;
        Validate(selected);
      }
      return 3;
    }
    // The selection has moved to a row whose box lacks focus. The box being left may hold
    // unchecked digits, so the other two are validated.
    if (box != nullptr && !box->focused) {
      Activate(selected);
      for (int i = 0; i < 3; ++i)
        if (i != selected) Validate(i);
    }
  } else {
    Activate(-1);
    for (int i = 0; i < 3; ++i) Validate(i);
  }
  return 0;
}

int CVictoryPanel::Draw(int /*parameter*/) {
  if (standalone_) group_->ShowOthersDisabled();
  group_->Draw(0);
  const std::uint16_t white = CGraphics::MakeColour(255, 255, 255);
  const std::uint16_t grey = CGraphics::MakeColour(128, 128, 128);
  if (bold_ != nullptr && g_BackBuffer != nullptr) {
    bold_->DrawShadow(GetText("FEVIC_HEADER"), 262, 128, g_BackBuffer, white);
    for (int i = 0; i < 4; ++i) {
      const std::uint16_t colour = i == GetSelectedCondition() ? white : grey;
      bold_->DrawShadow(GetText(kConditions[i].label), 262, RowY(i), g_BackBuffer, colour);
      CScrollList& list = *descriptions_[static_cast<std::size_t>(i)];
      // Lines are recoloured at each draw, so a changed selection needs no other update.
      for (Drawable* line : list) line->SetColour(colour);
      list.Draw(0);
    }
  }
  if (standalone_) {
    back_->Draw(0);
  } else {
    if (accept_ != nullptr) accept_->Draw(0);
    if (cancel_ != nullptr) cancel_->Draw(0);
  }
  for (int i = 0; i < 3; ++i) {
    frames_[static_cast<std::size_t>(i)]->Draw(0);
    if (CEditBox* box = boxes_[static_cast<std::size_t>(i)].get()) box->Draw(0);
  }
  return 0;
}
