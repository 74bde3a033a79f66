/*
 * Turns a message request into a window with up to three buttons and answers their clicks.
 * OpenMessageBox picks the class from the request's mode, sets the text and then calls that
 * class's SetButtons, which passes captions and slots to the shared MakeButtons. The text must
 * come first, because the buttons are placed by the size the window has after its layout. The
 * buttons rest in screen coordinates to catch events and take window coordinates only while they
 * are drawn into the image.
 */
#include "interface/messages/message_boxes.h"

#include "core/event.h"
#include "core/event_types.h"
#include "core/text_database.h"
#include "interface/map_view/view_state.h"
#include "interface/messages/message_types.h"
#include "media/font.h"
#include "media/graphics.h"
#include "media/image.h"
#include "widgets/text_button.h"
#include "widgets/widget_input.h"
#include "widgets/widget_services.h"
#include "world/map/map_tables.h"

namespace {

constexpr int kEnter = 13;
constexpr int kSpace = 32;
constexpr int kNoKey = -1;
constexpr int kBottomGap = 16;

// A null or empty caption gives no button, so the code below tests each of the three pointers
// before use.
std::unique_ptr<CTextButton> MakeButton(const char* caption, CSurface* image) {
  if (caption == nullptr || caption[0] == '\0') return nullptr;
  auto button = std::make_unique<CTextButton>(caption, FindFont(CMessageBoxWindow::kButtonFont), 0);
  button->SetTarget(image);
  return button;
}

void CentreMapOn(int province) {
  const CPoint centre = GetProvinceCenter(province);
  SetViewCenter(centre.x, centre.y);
  RequestMapRedraw();
}

}  // namespace

CMessageBoxWindow::CMessageBoxWindow(int owner, int type) : CTextWindow(owner), type_(type) {}

CMessageBoxWindow::~CMessageBoxWindow() = default;

void CMessageBoxWindow::MakeButtons(const char* caption1, Slot slot1, const char* caption2,
                                    Slot slot2, const char* historyCaption, Slot historySlot) {
  // The layout must run first: the buttons draw into the window's image and are placed by its
  // final size.
  Rebuild();
  button1_ = MakeButton(caption1, Image());
  button2_ = MakeButton(caption2, Image());
  history_ = MakeButton(historyCaption, Image());
  slots_ = {slot1, slot2, historySlot};
  SetShortcuts();
  // Placed in screen coordinates at once, so that the first events hit them.
  for (int i = 0; i < 3; ++i) {
    CTextButton* button = i == 0 ? button1_.get() : (i == 1 ? button2_.get() : history_.get());
    if (button == nullptr) continue;
    PlaceButton(button, slots_[static_cast<std::size_t>(i)]);
    button->SetPosition(button->X() + X(), button->Y() + Y());
  }
}

// Leaves the button in window coordinates; both callers then add the window's position. With a
// width of 400, kRight gives a centre of 400 * 3 / 4 = 300, so a button 60 wide starts at x 270.
void CMessageBoxWindow::PlaceButton(CTextButton* button, Slot slot) {
  const int centre = Width() * (slot + 1) / 4;
  button->SetPosition(centre - button->GetWidth() / 2, Height() - button->GetHeight() - kBottomGap);
}

// Runs again at every event, since the chat panel can open or close while the box is up.
void CMessageBoxWindow::SetShortcuts() {
  // In a network game with the chat line open the keys are the chat's.
  const bool chatting = widget_services::IsMultiplayer() && widget_services::ChatPanel() != nullptr;
  if (button1_) button1_->SetShortcut(chatting ? kNoKey : kEnter);
  if (button2_) button2_->SetShortcut(chatting ? kNoKey : kSpace);
  if (history_) history_->SetShortcut(kNoKey);
}

// Answers 1 for a completed click on button 1 and 3 for one on another button or for a right click
// inside. Other non-zero answers of a button are passed on unchanged, and what nothing here takes
// goes to the framed window.
int CMessageBoxWindow::HandleEvent(CKVEvent* event) {
  if (event == nullptr) return 0;
  SetShortcuts();
  if (button1_) {
    if (const int answer = button1_->HandleEvent(event)) return button1_->WasClicked() ? 1 : answer;
  }
  if (button2_) {
    if (const int answer = button2_->HandleEvent(event)) {
      if (!button2_->WasClicked()) return answer;
      if (gotoButton_) CentreMapOn(location_);
      return 3;
    }
  }
  if (history_) {
    // While the window it opened still exists, the button stays down and gets no events, so this
    // box cannot open a second one. The serial is looked up each time because that window can go
    // away without telling this box.
    if (opened_ != 0 && FindWindowBySerial(opened_) != nullptr) {
      history_->SetDown();
      history_->SetDisabled(true);
    } else {
      // The button is released before it sees the event, so this same event can already click it.
      history_->SetDisabled(false);
      history_->SetUp();
      opened_ = 0;
      if (const int answer = history_->HandleEvent(event)) {
        if (!history_->WasClicked()) return answer;
        const int country = historyOwnCountry_ ? Owner() : widget_services::PlayerCountryId();
        // The new window is recognised by a change of the last framed window. Without a change
        // opened_ stays 0, and the next event releases the button again.
        CFramedWindow* before = g_LastFramedWindow;
        PostGameMessage(kMessageHistory, country, historyText1_, historyText2_);
        if (g_LastFramedWindow != nullptr && g_LastFramedWindow != before &&
            g_LastFramedWindow != this)
          opened_ = g_LastFramedWindow->Serial();
        history_->SetDown();
        history_->SetDisabled(true);
        return 3;
      }
    }
  }
  if (event->GetType() == _CKVEVT_MOUSERBUP_) {
    const int ex = widget_input::EventX(*event);
    const int ey = widget_input::EventY(*event);
    if (ContainsPoint(ex, ey)) {
      // A type outside 0 to kMessageTypeCount - 1 opens no dialog, yet the click is still taken.
      if (type_ >= 0 && type_ < kMessageTypeCount) {
        if (auto open = MessageDisplaysForUpdate().openSetupDialog) open(type_, ex, ey);
      }
      return 3;
    }
  }
  return CFramedWindow::HandleEvent(event);
}

int CMessageBoxWindow::Draw(int parameter) {
  // The buttons go into the image first, so the first frame shows them.
  for (int i = 0; i < 3; ++i) {
    CTextButton* button = i == 0 ? button1_.get() : (i == 1 ? button2_.get() : history_.get());
    if (button == nullptr || Image() == nullptr) continue;
    button->SetTarget(Image());
    button->SetClipRect(0, 0, Image()->Width(), Image()->Height());
    // Window coordinates for drawing into the image; adding the window's position afterwards also
    // lets the buttons follow a window that has moved.
    PlaceButton(button, slots_[static_cast<std::size_t>(i)]);
    button->Draw(parameter);
    button->SetPosition(button->X() + X(), button->Y() + Y());
  }
  return CFramedWindow::Draw(parameter);
}

void COneButtonMessage::SetButtons(const char* caption1) {
  // A slot passed with a null caption is a placeholder and places nothing.
  MakeButtons(caption1, kCentre, nullptr, kRight, nullptr, kLeft);
}

void CGotoMessage::SetButtons(const char* caption1, const char* caption2, int location) {
  location_ = location;
  gotoButton_ = true;
  MakeButtons(caption1, kLeft, caption2, kRight, nullptr, kCentre);
}

void CTwoButtonMessage::SetButtons(const char* caption1, const char* caption2) {
  MakeButtons(caption1, kLeft, caption2, kRight, nullptr, kCentre);
}

CEventGotoMessage::CEventGotoMessage(int owner, int type, std::string history1, std::string history2)
    : CMessageBoxWindow(owner, type) {
  historyText1_ = std::move(history1);
  historyText2_ = std::move(history2);
}

void CEventGotoMessage::SetButtons(const char* caption1, const char* gotoCaption, int location) {
  location_ = location;
  gotoButton_ = true;
  MakeButtons(caption1, kCentre, gotoCaption, kRight, GetText("HISTORY"), kLeft);
}

CEventHistoryMessage::CEventHistoryMessage(int owner, int type, std::string history1,
                                           std::string history2)
    : CMessageBoxWindow(owner, type) {
  historyText1_ = std::move(history1);
  historyText2_ = std::move(history2);
  historyOwnCountry_ = true;
}

void CEventHistoryMessage::SetButtons(const char* caption1, const char* caption2, int location) {
  location_ = location;
  // The second caption labels the history button. Button 2 is not made, so the location is only
  // kept for Location().
  MakeButtons(caption1, kRight, nullptr, kCentre, caption2, kLeft);
}

CMessageBoxWindow* OpenMessageBox(const MessageBoxRequest& request) {
  CMessageBoxWindow* box = nullptr;
  CEventGotoMessage* eventGoto = nullptr;
  CEventHistoryMessage* eventHistory = nullptr;
  switch (request.mode) {
    case kMessageModeOneButton:
      box = new COneButtonMessage(request.country, request.type);
      break;
    case kMessageModeLocation:
      box = new CGotoMessage(request.country, request.type);
      break;
    case kMessageModeTwoButton:
      box = new CTwoButtonMessage(request.country, request.type);
      break;
    case kMessageModeEvent:
      if (request.gotoBox) {
        // The texts are copied when the box opens, so its history button later posts these even if
        // others have been remembered since.
        box = eventGoto = new CEventGotoMessage(request.country, request.type,
                                                RememberedHistoryText(0), RememberedHistoryText(1));
      } else {
        box = eventHistory = new CEventHistoryMessage(
            request.country, request.type, RememberedHistoryText(0), RememberedHistoryText(1));
      }
      break;
    default:
      return nullptr;
  }
  box->SetMode(request.category.c_str());
  // Section 4 gets its font before the text is set and its capitals after, when there is text to
  // change.
  if (request.emphasiseSection4)
    box->SetSectionFont(4, FindFont(CMessageBoxWindow::kButtonFont), CGraphics::MakeColour(255, 255, 220));
  box->SetText(request.text.c_str());
  if (request.emphasiseSection4) box->UpperCaseSection(4);
  switch (request.mode) {
    case kMessageModeOneButton:
      static_cast<COneButtonMessage*>(box)->SetButtons(request.button1.c_str());
      break;
    case kMessageModeLocation:
      static_cast<CGotoMessage*>(box)->SetButtons(request.button1.c_str(), request.button2.c_str(),
                                                  request.value);
      break;
    case kMessageModeTwoButton:
      static_cast<CTwoButtonMessage*>(box)->SetButtons(request.button1.c_str(),
                                                       request.button2.c_str());
      break;
    default:
      // Only the event mode gets here, as unknown modes have already returned; exactly one of the
      // two pointers is set.
      if (eventGoto) eventGoto->SetButtons(request.button1.c_str(), "Goto", request.value);
      if (eventHistory)
        eventHistory->SetButtons(request.button1.c_str(), request.button2.c_str(), request.value);
      break;
  }
  return box;
}
