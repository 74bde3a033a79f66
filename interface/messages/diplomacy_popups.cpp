/*
 * Shows another country's offer as a strip or a window and passes the player's answer to the
 * owning CPlayerCountry as a request. The base constructor makes the pictures and buttons and
 * joins the owner's group; each derived constructor then calls BuildOffer, which fills the text
 * sections and ends in Rebuild. collapsed_ chooses the path afterwards: while it is set, DrawStrip
 * draws and HandleEvent watches for a click or the time limit; once Open clears it, Draw and the
 * two buttons take over. HandleEvent returns 1 as soon as it has called Accept or Decline.
 */
#include "interface/messages/diplomacy_popups.h"

#include "core/event.h"
#include "core/event_payloads.h"
#include "core/event_types.h"
#include "core/text_database.h"
#include "core/text_format.h"
#include "interface/messages/message_types.h"
#include "interface/player/player_country.h"
#include "media/graphics.h"
#include "media/image.h"
#include "media/palette.h"
#include "media/picture.h"
#include "media/sound.h"
#include "widgets/desktop.h"
#include "widgets/scroll_list.h"
#include "widgets/text_button.h"
#include "widgets/widget_input.h"
#include "world/country/country.h"
#include "world/country/tags.h"
#include "world/session/globals.h"

namespace {

constexpr const char* kReplyFooter = "POPRESP";
constexpr int kHeadingSection = 0;
constexpr int kNameSection = 1;
constexpr int kReplySection = 2;
constexpr int kOfferSection = 3;
constexpr int kFooterSection = 7;

bool CountryExists(int id) {
  // The range is tested before the table is read, so an id out of range never becomes an index.
  return id >= kFirstCountryId && id <= kLastPlayableCountryId && g_Countries[id] != nullptr;
}

}  // namespace

CDiploPopup::CDiploPopup(CPlayerCountry* owner, int otherCountry)
    : CTextWindow(otherCountry), owner_(owner), otherCountry_(otherCountry) {
  // A strip first: the window joins the layer only when it opens.
  if (g_Desktop != nullptr) g_Desktop->RemoveWindow(this);
  strip_ = std::make_unique<CPicture>(kStripFile);
  icon_ = std::make_unique<CPicture>(kIconFile);
  icon_->SetFrameCount(kIconFrames);
  // Coded only when the picture loaded and has no table yet; DrawStrip later looks for that table
  // to choose between blending and blinking.
  if (icon_->Image() != nullptr && icon_->Image()->RleTable() == nullptr) icon_->CompressRle();
  icon_->SetPalette(GetPalette(kIconPalette));
  // The position given here is provisional: PlaceButtons replaces it on each Rebuild.
  accept_ = std::make_unique<CTextButton>(GetText("INVACCEPT"), 0, -kAcceptX, 0, 0, nullptr);
  accept_->SetShortcut(kAcceptKey);
  decline_ = std::make_unique<CTextButton>(GetText("INVDECLINE"), 1, -kDeclineX, 0, 0, nullptr);
  decline_->SetShortcut(kDeclineKey);
  waitingDate_ = GetCurrentDate();
  // An offer made on 10 March starts to pulse once the date is past 10 May.
  waitingDate_.AddMonths(kWaitMonths);
  if (owner_ != nullptr) owner_->AddPopup(this);
}

CDiploPopup::~CDiploPopup() {
  // Uses the owner, so a non-null owner must outlive its pop-ups.
  if (owner_ != nullptr) owner_->RemovePopup(this);
}

bool CDiploPopup::IsValid() { return CountryExists(otherCountry_); }

std::string CDiploPopup::OtherName() const {
  return CountryExists(otherCountry_) ? g_Countries[otherCountry_]->GetName() : "";
}

void CDiploPopup::BuildOffer(int messageType, const char* replyKey, const char* offerKey, int stripFrame) {
  std::string reply = GetText(replyKey);
  // The form of address is replaced before the name goes in, so the country's name is never
  // searched for it.
  ReplaceMasterCall(reply);
  const std::string name = OtherName();
  Section(kReplySection)->AddText(FormatText(reply, {FormatArg::Str(name)}).c_str());
  // Must be set before Rebuild, which asks by this type whether the offer opens as a box.
  messageType_ = messageType;
  Section(kOfferSection)->AddText(GetText(offerKey));
  stripFrame_ = stripFrame;
  icon_->SetFrame(stripFrame);
  if (CountryExists(otherCountry_)) {
    Section(kHeadingSection)->AddText(GetText("POPDIPLO"));
    Section(kNameSection)->AddText(name.c_str());
  }
  Rebuild();
}

void CDiploPopup::Rebuild() {
  // The reply line is set rather than added, so that every layout shows it once.
  ClearSection(kFooterSection);
  Section(kFooterSection)->AddText(GetText(kReplyFooter));
  CTextWindow::Rebuild();
  // Follows the base layout because the buttons are placed by the window's height and drawn into
  // its image.
  PlaceButtons();
  // Harmless on a repeated Rebuild, since Open does nothing once the window is open.
  if (IsProposalBoxed(messageType_)) Open();
}

void CDiploPopup::PlaceButtons() {
  for (CTextButton* button : {accept_.get(), decline_.get()}) {
    const int centre = button == accept_.get() ? kAcceptX : kDeclineX;
    // The constants are centres, not left edges: an accept button 80 wide starts at 254 - 40 =
    // 214. In a window 300 high, a button 20 high starts at 300 - 16 - 20 = 264.
    button->SetPosition(centre - button->GetWidth() / 2, Height() - kButtonBottomGap - button->GetHeight());
    button->SetTarget(Image());
  }
}

void CDiploPopup::Open() {
  if (!collapsed_) return;
  // Nothing here sets this back, so the window joins the layer at most once.
  collapsed_ = false;
  if (g_Desktop != nullptr) g_Desktop->AddWindow(this);
}

// A triangle wave. Bit 32 marks the falling half: pulse 10 gives 10, 32 gives 32, 50 gives 64 - 50
// = 14, and 64 starts again at 0.
int CDiploPopup::BlendLevel(int pulse) {
  if (pulse == 0) return 31;
  const int phase = pulse % 64;
  return (pulse & 32) != 0 ? 64 - phase : phase;
}

int CDiploPopup::HandleEvent(CKVEvent* event) {
  if (event == nullptr) return 0;
  if (!IsValid()) {
    Decline();
    return 1;
  }
  // The sound waits for the first event, so constructing the pop-up is silent, as is one whose
  // country is already gone.
  if (firstEvent_) {
    firstEvent_ = false;
    if (g_Sound != nullptr) g_Sound->PlayEffect(kArrivalSound);
  }
  const int type = event->GetType();
  if (collapsed_ && type == _CKVEVT_TICK_ANIMATIONS_ && GetCurrentDate().IsAfter(waitingDate_)) {
    // Counts animation periods, not ticks, and only while collapsed: opening the window stops the
    // time limit. The limit of 320 is five full swings of 64, and the offer is declined when the
    // count goes above it.
    pulse_ += ReadField(*event, CKVEvent_TICK_ANIMATIONS::kPeriods);
    if (pulse_ > kPulseLimit) {
      Decline();
      return 1;
    }
  }
  // Without a shield to show the offer cannot be told apart; it goes.
  if (SmallShield() == nullptr || SmallShield()->Image() == nullptr || SmallShield()->GetWidth() == 0) {
    Decline();
    return 1;
  }
  // Other events get (0, 0), so the tests below must check the event type before they use the
  // point.
  const bool mouse = widget_input::IsMouseEventType(type);
  const int mx = mouse ? widget_input::EventX(*event) : 0;
  const int my = mouse ? widget_input::EventY(*event) : 0;
  // A right click in the open window asks for the setup dialog of this message type; the event
  // counts as handled even when no dialog is registered.
  if (!collapsed_ && type == _CKVEVT_MOUSERBUP_ && ContainsPoint(mx, my)) {
    if (auto open = MessageDisplaysForUpdate().openSetupDialog) open(messageType_, mx, my);
    return 3;
  }
  if (collapsed_) {
    if (type == _CKVEVT_MOUSELBUP_ && HitStrip(mx, my)) {
      Open();
      return 3;
    }
    // A strip lets everything but a left click on itself pass on.
    return 0;
  }
  int answer = 0;
  for (CTextButton* button : {accept_.get(), decline_.get()}) {
    // Events come in screen coordinates, while Draw leaves the offset at (0, 0) for drawing into
    // the window's image, so it is set again for each event.
    button->SetOffset(x_, y_);
    const int buttonAnswer = button->HandleEvent(event);
    if (buttonAnswer != 0 && button->WasClicked()) {
      if (button == accept_.get()) {
        Accept();
      } else {
        Decline();
      }
      return 1;
    }
    // Both buttons see an event that clicks neither; the first non-zero answer is kept.
    if (answer == 0) answer = buttonAnswer;
  }
  if (answer != 0) return answer;
  return CFramedWindow::HandleEvent(event);
}

int CDiploPopup::Draw(int parameter) {
  if (!IsValid() || collapsed_) return 0;
  if (Image() != nullptr) {
    // The buttons are painted into the window's image before the base class draws the window.
    for (CTextButton* button : {accept_.get(), decline_.get()}) {
      button->SetOffset(0, 0);
      button->SetTarget(Image());
      button->SetClipRect(0, 0, Image()->Width(), Image()->Height());
      button->Draw(parameter);
    }
  }
  return CFramedWindow::Draw(parameter);
}

void CDiploPopup::DrawStrip() {
  // An early return leaves the cursor alone, so a pop-up that isn't drawn leaves no gap in the
  // column.
  if (!IsValid() || !collapsed_ || owner_ == nullptr) return;
  const int x = owner_->stripCursor.x;
  const int y = owner_->stripCursor.y;
  // The strip is drawn one step below the old cursor: from y 100 this one goes to 126 and the next
  // to 152.
  owner_->stripCursor.y += kStripStep;
  const int width = CGraphics::GetScreenWidth();
  const int height = CGraphics::GetScreenHeight();
  strip_->SetTarget(g_BackBuffer);
  strip_->SetClipRect(0, 0, width, height);
  strip_->SetPosition(x, y + kStripStep);
  strip_->Draw(0);
  // Kept for HitStrip, which tests clicks against the strip as last drawn.
  stripRect_ = {x, y + kStripStep, x + strip_->GetWidth(), y + kStripStep + strip_->GetHeight()};
  if (CPicture* shield = SmallShield()) {
    shield->SetTarget(g_BackBuffer);
    shield->SetClipRect(0, 0, width, height);
    // y is still the cursor before its step of 26, so 29 puts the shield 3 pixels below the
    // strip's top.
    shield->SetPosition(x + 8, y + 29);
    shield->Draw(0);
  }
  const bool coded = icon_->Image() != nullptr && icon_->Image()->RleTable() != nullptr;
  // An icon without a run-length table blinks instead of blending: it is hidden for pulses 8 to
  // 15, shown for 16 to 23, and so on.
  if (!coded && (pulse_ & 8) != 0) return;
  icon_->SetTarget(g_BackBuffer);
  icon_->SetClipRect(0, 0, width, height);
  icon_->SetPosition(x + 22, y + 29);
  icon_->SetFrame(stripFrame_);
  icon_->SetAlpha(BlendLevel(pulse_));
  icon_->Draw(0);
}

bool CDiploPopup::HitStrip(int x, int y) const {
  // The right and bottom edges are outside, so the empty rectangle before the first drawing is
  // never hit.
  return collapsed_ && x >= stripRect_.left && x < stripRect_.right && y >= stripRect_.top &&
         y < stripRect_.bottom;
}

// ---- the three offers ------------------------------------------------------------------

CAllianceInvitePopup::CAllianceInvitePopup(CPlayerCountry* owner, int otherCountry)
    : CDiploPopup(owner, otherCountry) {
  BuildOffer(kMessageType, "ANSWERINVITATION", "INVMIL", 0);
}

void CAllianceInvitePopup::Accept() {
  // Only sends the request; the pop-up itself is not closed here.
  if (owner_ != nullptr) owner_->RequestJoinAlliance(otherCountry_);
}

void CAllianceInvitePopup::Decline() {
  if (owner_ != nullptr) owner_->RequestDeclineAllianceOffer(otherCountry_);
}

std::string CAllianceInvitePopup::GetRolloverText() {
  return FormatText(GetText("INV_M_ROLL"), {FormatArg::Str(OtherName())});
}

CMarriageInvitePopup::CMarriageInvitePopup(CPlayerCountry* owner, int otherCountry)
    : CDiploPopup(owner, otherCountry) {
  // Marriage offers show icon frame 2; alliance and peace offers share frame 0.
  BuildOffer(kMessageType, "ANSWERDYN", "INVDYN", 2);
}

void CMarriageInvitePopup::Accept() {
  if (owner_ != nullptr) owner_->RequestAcceptMarriage(otherCountry_);
}

void CMarriageInvitePopup::Decline() {
  if (owner_ != nullptr) owner_->RequestRejectMarriage(otherCountry_);
}

std::string CMarriageInvitePopup::GetRolloverText() {
  return FormatText(GetText("INV_D_ROLL"), {FormatArg::Str(OtherName())});
}

CPeaceOfferPopup::CPeaceOfferPopup(CPlayerCountry* owner, int otherCountry)
    : CDiploPopup(owner, otherCountry) {
  BuildOffer(kMessageType, "ANSWERPEACE", "INVPEACE", 0);
}

void CPeaceOfferPopup::Accept() {
  if (owner_ != nullptr) owner_->RequestAcceptPeace(otherCountry_);
}

void CPeaceOfferPopup::Decline() {
  if (owner_ != nullptr) owner_->RequestDeclinePeace(otherCountry_);
}

std::string CPeaceOfferPopup::GetRolloverText() {
  // Gives no text at all for a country that is gone, where the other two offers format theirs with
  // an empty name.
  if (!IsValid()) return {};
  return FormatText(GetText("PEACE_ROLL"), {FormatArg::Str(OtherName())});
}
