/*
 * Lets the player choose for each listed message type whether it is left out, logged or shown in a
 * box. Open saves the current settings and builds the widgets; a page element ties Open and Close
 * to its own lifetime. Once the list has a new current entry, the next event marks it, sets
 * selectedType_ and brings the radio group into line. Radio and default changes go straight into
 * g_MessageTypes, so OK stores what is already there, while Cancel writes back the values saved by
 * Open.
 */
#include "interface/messages/message_settings_window.h"

#include <string>

#include "core/event.h"
#include "core/event_types.h"
#include "core/message_settings.h"
#include "core/text_database.h"
#include "interface/dialogs/dialog_hooks.h"
#include "interface/messages/message_log.h"
#include "interface/messages/message_setup.h"
#include "interface/messages/message_types.h"
#include "media/font.h"
#include "media/graphics.h"
#include "media/image.h"
#include "media/picture.h"
#include "widgets/radio_group.h"
#include "widgets/scroll_list.h"
#include "widgets/text_button.h"
#include "widgets/text_label.h"
#include "widgets/widget_input.h"

// Constructed at program start, so its constructor makes no widgets; they exist only between Open
// and Close.
CMessageSettingsWindow g_MessageSettingsWindow;

namespace {

constexpr const char* kFont = "gfx\\fonts\\garamond14.bmp";
constexpr const char* kBoldFont = "gfx\\fonts\\garamond14bold.bmp";
constexpr const char* kHeaderFont = "gfx\\fonts\\garamond24bold.bmp";
constexpr const char* kBackground = "gfx\\settings\\bg_settings_listbox.bmp";
constexpr const char* kRadioFile = "gfx\\settings\\btn_radio.bmp";
constexpr const char* kLogIcon = "gfx\\settings\\msg_setting_log.bmp";
constexpr const char* kBoxIcon = "gfx\\settings\\msg_setting_box.bmp";
constexpr int kEnter = 13;
constexpr int kEscape = 14;
constexpr int kDefaultKey = 100;  // 'd'
constexpr int kListSize = 254;
constexpr int kEntryWidth = 242;
constexpr int kHeadingWidth = 250;
// Offsets from the host's top, shared by the radio buttons in Open and their labels in Draw so
// that the two line up.
constexpr int kRadioRows[3] = {337, 354, 371};

// The rows of the list: a heading key, or a type (heading null).
struct Row {
  const char* heading;
  int type;
};

// Gives the order on screen, which is not numeric: types 0 to 40 each appear once, 5 + 25 + 11 =
// 41 rows under three headings. A type without a row here cannot be selected in the window.
std::vector<Row> LayoutTable() {
  std::vector<Row> rows;
  rows.push_back({"HEADER_MISSIONS_AND_MONARCHS", -1});
  for (int type : {0, 1, 2, 39, 40}) rows.push_back({nullptr, type});
  rows.push_back({"HEADER_DIPLOMATIC", -1});
  for (int type = 3; type <= 27; ++type) rows.push_back({nullptr, type});
  rows.push_back({"HEADER_BATTLES_AND_MILITARY", -1});
  for (int type = 28; type <= 38; ++type) rows.push_back({nullptr, type});
  return rows;
}

// There is no range check, so callers ask only about a marked or selected type, not about -1.
bool IsProposal(int type) { return g_MessageTypes[type].mode == kMessageModeProposal; }

int LineHeight(const CFont* font) { return font != nullptr ? font->GlyphHeight() : 14; }

// The page element the in-game options hold while the settings are shown.
class CMessageSettingsPage : public CElement {
 public:
  // All pages work on the one global window, so only one may live at a time: a second would reset
  // it, and the first to be destroyed would close it for both.
  explicit CMessageSettingsPage(const CPicture* host) : CElement("MessageSettings") {
    g_MessageSettingsWindow.Open(host);
  }
  ~CMessageSettingsPage() override { g_MessageSettingsWindow.Close(); }
  int HandleEvent(CKVEvent* event) override { return g_MessageSettingsWindow.HandleEvent(event); }
  int Draw(int parameter) override { return g_MessageSettingsWindow.Draw(parameter); }
};

}  // namespace

CMessageSettingsEntry::CMessageSettingsEntry(int type, CFont* font, int width, const CScrollList* list)
    : type_(type), font_(font), width_(width), list_(list) {
  const std::string key = std::string(g_MessageTypes[type].key) + "_SETUP";
  lines_ = WrapMessageText(GetText(key.c_str()), font, width);
}

CMessageSettingsEntry::~CMessageSettingsEntry() = default;

int CMessageSettingsEntry::GetHeight() const {
  return static_cast<int>(lines_.size()) * (LineHeight(font_) + 1);
}

bool CMessageSettingsEntry::HitTest(int px, int py) const {
  return px >= x_ && px <= x_ + width_ + 20 && py >= y_ && py <= y_ + GetHeight();
}

// Answers 0 even on a hit, so the click is not reported as taken. The window clears the mark once
// another entry becomes current.
int CMessageSettingsEntry::HandleEvent(CKVEvent* event) {
  if (event == nullptr || event->GetType() != _CKVEVT_MOUSELBUP_) return 0;
  if (HitTest(widget_input::EventX(*event), widget_input::EventY(*event))) marked = true;
  return 0;
}

int CMessageSettingsEntry::Draw(int) {
  if (font_ == nullptr || target_ == nullptr) return 0;
  const std::uint16_t colour = marked       ? MakeColour(255, 255, 255)
                               : IsSelected() ? MakeColour(255, 255, 220)
                                              : MakeColour(246, 237, 153);
  const CRect clip = list_ != nullptr ? list_->ClipRect() : CRect{0, 0, target_->Width(), target_->Height()};
  const int step = LineHeight(font_) + 1;
  // The font is given the clip and cuts text at the list's edge, but the icon is drawn whole or
  // not at all. With a clip from 60 to 314 and a line height of 14, an entry at y 300 still gets
  // its icon and one at 301 does not.
  if (icon != nullptr && y_ >= clip.top && y_ + LineHeight(font_) <= clip.bottom) {
    // One picture serves many entries, so target and position are set anew for each.
    icon->SetTarget(target_);
    icon->SetPosition(x_, y_ + 1);
    icon->Draw(0);
  }
  int y = y_;
  for (const std::string& line : lines_) {
    font_->Draw(line.c_str(), x_ + 20, y, target_, colour, &clip);
    y += step;
  }
  return 0;
}

CMessageSettingsWindow::CMessageSettingsWindow() : CElement("MessageSettingsWindow") {}

CMessageSettingsWindow::~CMessageSettingsWindow() = default;

void CMessageSettingsWindow::Open(const CPicture* host) {
  Close();
  const int screenW = g_BackBuffer ? g_BackBuffer->Width() : 800;
  const int screenH = g_BackBuffer ? g_BackBuffer->Height() : 600;
  if (host != nullptr) {
    host_ = {host->X(), host->Y(), host->X() + host->GetWidth(), host->Y() + host->GetHeight()};
  } else {
    host_ = {0, 0, screenW, screenH};
  }
  const int hx = host_.left;
  const int hy = host_.top;
  for (MessageTypeInfo& info : g_MessageTypes) {
    // Saved before the window can change anything, for Cancel to put back.
    info.savedBox = info.box();
    info.savedShown = info.shown();
  }
  logIcon_ = std::make_unique<CPicture>(kLogIcon);
  boxIcon_ = std::make_unique<CPicture>(kBoxIcon);
  background_ = std::make_unique<CPicture>(kBackground);
  background_->SetPosition(hx + 30, hy + 50);

  list_ = std::make_unique<CScrollList>(kListSize, kListSize, 1);
  list_->SetPosition(hx + 48, hy + 60);
  list_->MoveScrollbar(8);
  CFont* font = FindFont(kFont);
  CFont* bold = FindFont(kBoldFont);
  list_->font = font;
  for (const Row& row : LayoutTable()) {
    if (row.heading != nullptr) {
      auto* label = new CTextLabel(bold, GetText(row.heading), kHeadingWidth,
                                   CGraphics::MakeColour(255, 255, 255), false);
      label->SetTarget(list_->Target());
      list_->Append(label);
      continue;
    }
    // The entry keeps bare pointers to the list and to an icon, so both must outlive it.
    auto* entry = new CMessageSettingsEntry(row.type, font, kEntryWidth, list_.get());
    entry->SetTarget(list_->Target());
    const MessageTypeInfo& info = g_MessageTypes[row.type];
    // A shown value of 0 means no icon whatever the box value says; otherwise the box value picks
    // the picture.
    entry->icon = info.shown() == 0 ? nullptr : (info.box() == 0 ? logIcon_.get() : boxIcon_.get());
    list_->Append(entry);
  }

  radio_ = std::make_unique<CRadioGroup>();
  // The ids carry meaning: 1 is not displayed, 2 is the log and 3 the box, which FollowRadio and
  // the order of the labels in Draw rely on.
  for (int id = 1; id <= 3; ++id) {
    CRadioButton* button = radio_->AddButton(kRadioFile, id);
    button->offsetX = hx + 30;
    button->offsetY = hy + kRadioRows[id - 1];
    button->SetPosition(button->offsetX, button->offsetY);
  }

  const int hw = host_.Width();
  const int top = host_.bottom - 48;
  auto make = [&](const char* key, int quarter, int shortcut) {
    auto button = std::make_unique<CTextButton>(GetText(key), bold, 0);
    // Centred on a quarter of the host's width: in a host 400 wide, quarter 1 lies at 100, so a
    // button 60 wide starts 70 from the left edge.
    button->SetPosition(hx + hw * quarter / 4 - button->GetWidth() / 2, top);
    button->SetShortcut(shortcut);
    return button;
  };
  ok_ = make("OK", 1, kEnter);
  default_ = make("DEFAULT", 2, kDefaultKey);
  cancel_ = make("CANCEL", 3, kEscape);
  open_ = true;
  selectedType_ = -1;
  marked_ = nullptr;
}

// The marked entry lies in the list, so its pointer is cleared as the list goes, and the list goes
// before the icons its entries point to. Closing a closed window changes nothing, and the message
// settings are left as they stand.
void CMessageSettingsWindow::Close() {
  marked_ = nullptr;
  list_.reset();
  radio_.reset();
  ok_.reset();
  default_.reset();
  cancel_.reset();
  background_.reset();
  logIcon_.reset();
  boxIcon_.reset();
  open_ = false;
  selectedType_ = -1;
}

// Headings share the list, so the cast picks out the entries. Null when the window is closed or
// the type has no row.
CMessageSettingsEntry* CMessageSettingsWindow::EntryOf(int type) {
  if (!open_) return nullptr;
  for (Drawable* item : *list_) {
    auto* entry = dynamic_cast<CMessageSettingsEntry*>(item);
    if (entry != nullptr && entry->Type() == type) return entry;
  }
  return nullptr;
}

// Copies the radio choice to the marked entry's icon, then updates button 1. A proposal cannot be
// switched off, so that button is disabled for it; for other types it is shown down or plain
// again, since it may still look disabled from the type selected before.
void CMessageSettingsWindow::FollowRadio() {
  const int choice = radio_->Selected();
  if (marked_ != nullptr) {
    marked_->icon = choice == 3 ? boxIcon_.get() : (choice == 2 ? logIcon_.get() : nullptr);
  }
  const bool proposal = marked_ != nullptr && IsProposal(marked_->Type());
  for (CElement* element : radio_->Buttons()) {
    auto* button = static_cast<CRadioButton*>(element);
    if (button->Id() != 1) continue;
    button->SetDisabled(proposal);
    if (proposal) {
      button->ShowDisabled();
    } else if (button->IsDown()) {
      button->ShowDown();
    } else {
      button->ShowPlain();
    }
  }
}

// The radio group must be set first, because FollowRadio reads the choice back from it.
void CMessageSettingsWindow::ShowSelection(int type) {
  radio_->Select(MessageRadioChoice(type));
  FollowRadio();
}

int CMessageSettingsWindow::HandleEvent(CKVEvent* event) {
  if (!open_ || event == nullptr) return 0;
  // The entry the list made current on an earlier event becomes the marked one.
  if (auto* current = dynamic_cast<CMessageSettingsEntry*>(list_->CurrentItem());
      current != nullptr && current != marked_) {
    if (marked_ != nullptr) marked_->marked = false;
    marked_ = current;
  }
  if (const int answer = default_->HandleEvent(event)) {
    // Resets the selected type alone; without a selection the click changes nothing.
    if (default_->WasClicked() && selectedType_ >= 0 && marked_ != nullptr) {
      MessageTypeInfo& info = g_MessageTypes[selectedType_];
      info.shown() = info.defaultShown();
      info.box() = info.defaultBox();
      ShowSelection(selectedType_);
    }
    return answer;
  }
  // The radio group is shown only for a selected type; until then it takes no clicks.
  if (marked_ != nullptr && selectedType_ >= 0 && radio_->HandleEvent(event) != 0) {
    FollowRadio();
    // Written at once, so the new choice holds while the window is still open and only Cancel
    // takes it back.
    ApplyMessageRadioChoice(selectedType_, radio_->Selected());
    return 3;
  }
  // The radio group is reloaded only when the type changes, not at every event.
  if (marked_ != nullptr && marked_->Type() != selectedType_) {
    selectedType_ = marked_->Type();
    ShowSelection(selectedType_);
  }
  if (const int answer = list_->HandleEvent(event)) return answer;
  if (const int answer = ok_->HandleEvent(event)) {
    if (!ok_->WasClicked()) return answer;
    if (selectedType_ >= 0) radio_->Select(MessageRadioChoice(selectedType_));
    StoreMessageSettings();
    return 1;
  }
  if (const int answer = cancel_->HandleEvent(event)) {
    if (!cancel_->WasClicked()) return answer;
    // Every type goes back to its value at opening, not just the selected one.
    for (MessageTypeInfo& info : g_MessageTypes) {
      info.shown() = info.savedShown;
      info.box() = info.savedBox;
    }
    return 1;
  }
  return 0;
}

int CMessageSettingsWindow::Draw(int parameter) {
  if (!open_) return 0;
  background_->Draw(parameter);
  list_->Draw(parameter);
  // Nothing is selected right after Open, so the header, the radio group and its labels wait for
  // the first choice.
  if (selectedType_ >= 0) {
    const std::uint16_t white = CGraphics::MakeColour(255, 255, 255);
    if (CFont* header = FindFont(kHeaderFont); header != nullptr && g_BackBuffer != nullptr) {
      header->DrawCentredShadow(GetText("MESSAGE_HEADER"), host_.left + host_.Width() / 2,
                                host_.top + 24, g_BackBuffer, white);
    }
    radio_->Draw(parameter);
    if (CFont* font = FindFont(kFont); font != nullptr && g_BackBuffer != nullptr) {
      // In the order of the radio ids 1 to 3; a proposal has a label of its own for the second
      // choice.
      const char* labels[3] = {"DO_NOT_DISPLAY",
                               IsProposal(selectedType_) ? "DISPLAY_TAB" : "DISPLAY_IN_LOG",
                               "DISPLAY_IN_BOX"};
      for (int i = 0; i < 3; ++i)
        font->DrawShadow(GetText(labels[i]), host_.left + 48, host_.top + kRadioRows[i], g_BackBuffer,
                         white);
    }
  }
  ok_->Draw(parameter);
  cancel_->Draw(parameter);
  default_->Draw(parameter);
  return 0;
}

void RegisterMessageSettingsWindow() {
  // The picture serves only to give Open the host's rectangle; the page keeps no pointer to it.
  dialog_hooks::Registered().makeMessageSettings = [](CPicture* background) -> std::unique_ptr<CElement> {
    return std::make_unique<CMessageSettingsPage>(background);
  };
}

void UnregisterMessageSettingsWindow() { dialog_hooks::Registered().makeMessageSettings = nullptr; }
