/*
 * Maps a message type's two flags, shown and box, to one of three radio choices and back, and runs
 * the dialog that edits them for one type. Clicks go straight into the live flags, so OK has
 * nothing left to write and only closes, while CANCEL copies back the values saved in the type's
 * table row on opening. Drawing composes the widgets into the window's own image; for that the
 * buttons move to image coordinates and afterwards back to screen coordinates, where events look
 * for them.
 */
#include "interface/messages/message_setup.h"

#include <algorithm>
#include <string>

#include "core/event.h"
#include "core/text_database.h"
#include "interface/messages/message_types.h"
#include "media/font.h"
#include "media/graphics.h"
#include "media/image.h"
#include "widgets/desktop.h"
#include "widgets/radio_group.h"
#include "widgets/scroll_list.h"
#include "widgets/text_button.h"

namespace {

constexpr const char* kRadioFile = "gfx\\settings\\btn_radio.bmp";
constexpr const char* kFont = "gfx\\fonts\\garamond14.bmp";
constexpr const char* kBoldFont = "gfx\\fonts\\garamond14bold.bmp";
constexpr int kEnter = 13;
constexpr int kEscape = 14;
// Centres, not left edges: PlaceButtons takes off half the button's width, so a button 80 wide on
// centre 66 starts at x 26.
constexpr int kButtonCentres[3] = {66, 140, 212};  // DEFAULT, CANCEL, OK
constexpr int kButtonTop = 110;

bool ValidType(int type) { return type >= 0 && type < kMessageTypeCount; }

}  // namespace

// The shown flag decides first: a hidden type gives 1 even while its box flag is set. A type
// number out of range gives 1 too.
int MessageRadioChoice(int type) {
  if (!ValidType(type)) return 1;
  const MessageTypeInfo& info = g_MessageTypes[type];
  if (info.shown() == 0) return 1;
  return info.box() == 1 ? 3 : 2;
}

void ApplyMessageRadioChoice(int type, int choice) {
  if (!ValidType(type)) return;
  const MessageTypeInfo& info = g_MessageTypes[type];
  switch (choice) {
    case 1:
      // The box flag keeps its value here; choices 2 and 3 write both flags, so a leftover box
      // flag cannot disturb them.
      info.shown() = 0;
      break;
    case 2:
      info.box() = 0;
      info.shown() = 1;
      break;
    case 3:
      info.box() = 1;
      info.shown() = 1;
      break;
    default:
      break;
  }
}

CMessageSetupDialog::CMessageSetupDialog(int type, CPoint point)
    : CFramedWindow(&point, kWidth, kHeight, 8), type_(ValidType(type) ? type : 0) {
  // The type is in range by now, a bad one having become 0. The flags are saved before the widgets
  // exist, since a click changes the live ones.
  MessageTypeInfo& info = g_MessageTypes[type_];
  info.savedShown = info.shown();
  info.savedBox = info.box();
  const bool proposal = info.mode == kMessageModeProposal;

  radio_ = std::make_unique<CRadioGroup>();
  radio_->SetSurface(Image());
  for (int id = 1; id <= 3; ++id) {
    if (id == 1 && proposal) continue;
    CRadioButton* button = radio_->AddButton(kRadioFile, id);
    button->offsetX = 16;
    // The row follows the id, not the count of buttons: 56, 73 and 90. A proposal, lacking id 1,
    // thus keeps the other two level with their labels.
    button->offsetY = 56 + (id - 1) * 17;
  }
  radio_->Select(MessageRadioChoice(type_));

  text_ = std::make_unique<CScrollList>(204, 56, 0);
  text_->centred = true;
  text_->font = FindFont(kFont);
  text_->SetSurface(Image());
  const std::string setup = GetText((std::string(info.key) + "_SETUP").c_str());
  text_->AddTextColoured(setup.c_str(), CGraphics::MakeColour(246, 237, 153));
  text_->SetPosition(38, text_->Count() <= 1 ? 34 : 27);

  CFont* font = FindFont(kFont);
  const char* defaultText = GetText("DEFAULT");
  const char* cancelText = GetText("CANCEL");
  // The three buttons share one width, the wider of the DEFAULT and CANCEL captions plus 32, or
  // just 32 without the font.
  const int width = std::max(font ? font->GetTextWidth(defaultText) : 0,
                             font ? font->GetTextWidth(cancelText) : 0) + 32;
  default_ = std::make_unique<CTextButton>(defaultText, font, width);
  cancel_ = std::make_unique<CTextButton>(cancelText, font, width);
  ok_ = std::make_unique<CTextButton>(GetText("OK"), font, width);
  ok_->SetShortcut(kEnter);
  cancel_->SetShortcut(kEscape);
  PlaceButtons(true);
  if (g_Desktop != nullptr) g_Desktop->AddWindow(this);
}

// Leaves the window layer.
CMessageSetupDialog::~CMessageSetupDialog() {
  if (g_Desktop != nullptr) g_Desktop->RemoveWindow(this);
}

// Draw passes false to paint into the image and must pass true afterwards, or clicks would be
// tested near the screen's corner instead of over the window.
void CMessageSetupDialog::PlaceButtons(bool onScreen) {
  CTextButton* buttons[3] = {default_.get(), cancel_.get(), ok_.get()};
  for (int i = 0; i < 3; ++i) {
    const int x = kButtonCentres[i] - buttons[i]->GetWidth() / 2;
    buttons[i]->SetPosition(onScreen ? X() + x : x, onScreen ? Y() + kButtonTop : kButtonTop);
  }
  radio_->SetPosition(X(), Y());
}

int CMessageSetupDialog::HandleEvent(CKVEvent* event) {
  if (event == nullptr) return 0;
  MessageTypeInfo& info = g_MessageTypes[type_];
  if (radio_->HandleEvent(event) != 0) {
    ApplyMessageRadioChoice(type_, radio_->Selected());
    return 3;
  }
  if (const int answer = default_->HandleEvent(event)) {
    if (default_->WasClicked()) {
      // The saved flags stay untouched, so CANCEL after DEFAULT still returns to the state at
      // opening.
      info.shown() = info.defaultShown();
      info.box() = info.defaultBox();
      radio_->Select(MessageRadioChoice(type_));
    }
    return 3;
  }
  if (const int answer = ok_->HandleEvent(event)) return ok_->WasClicked() ? 1 : answer;
  if (cancel_->HandleEvent(event) != 0) {
    // Already the press restores the flags and closes the dialog.
    if (cancel_->IsDown() || cancel_->WasClicked()) {
      info.shown() = info.savedShown;
      info.box() = info.savedBox;
    }
    return 1;
  }
  return CFramedWindow::HandleEvent(event);
}

int CMessageSetupDialog::Draw(int parameter) {
  CSurface* image = Image();
  if (image != nullptr) {
    // The frame is painted first because the widgets and labels go on top of it in the same image.
    RenderFrame();
    const std::uint16_t colour = CGraphics::MakeColour(246, 237, 153);
    PlaceButtons(false);
    for (CTextButton* button : {default_.get(), cancel_.get(), ok_.get()}) {
      button->SetTarget(image);
      button->SetClipRect(0, 0, image->Width(), image->Height());
      button->Draw(parameter);
    }
    if (CFont* bold = FindFont(kBoldFont))
      bold->DrawCentred(GetText("MESSAGE_HEADER_PROPERTIES"), 140, 12, image, colour);
    if (CFont* font = FindFont(kFont)) {
      const bool proposal = g_MessageTypes[type_].mode == kMessageModeProposal;
      if (!proposal) font->Draw(GetText("DO_NOT_DISPLAY"), 38, 59, image, colour);
      font->Draw(GetText(proposal ? "DISPLAY_TAB" : "DISPLAY_IN_LOG"), 38, 76, image, colour);
      font->Draw(GetText("DISPLAY_IN_BOX"), 38, 93, image, colour);
    }
    text_->Draw(parameter);
    radio_->SetPosition(X(), Y());
    radio_->Draw(parameter);
    PlaceButtons(true);
  }
  return CFramedWindow::Draw(parameter);
}
