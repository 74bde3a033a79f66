/*
 * Keeps the pause state as a small state machine driven by HandleEvent: pause events change the
 * state, and while a player's pause runs the other events serve as polls of the timer. Without a
 * session a pause stops the clock at once. In a session it first runs a warning with the clock
 * still going, then stops it and either shows the plain text to the pausing player or starts a
 * second count with a notice window for the others. ShownText picks the text for both the element
 * and the notice.
 */
#include "interface/player/pause_element.h"

#include <algorithm>

#include "core/error.h"
#include "core/event.h"
#include "core/event_payloads.h"
#include "core/event_types.h"
#include "core/game_clock.h"
#include "core/receivers.h"
#include "core/text_database.h"
#include "core/text_format.h"
#include "interface/player/player_country.h"
#include "media/font.h"
#include "media/graphics.h"
#include "widgets/desktop.h"
#include "widgets/framed_window.h"
#include "widgets/timed_message.h"
#include "widgets/widget_services.h"
#include "world/session/globals.h"

namespace {

constexpr const char* kShortcutText = "Shortcut Pause/Break";

void StopClock() {
  if (g_GameClock) g_GameClock->StopCounting();
}

void StartClock() {
  if (g_GameClock) g_GameClock->StartCounting();
}

CRateLimitedLog& DropLog() {
  static CRateLimitedLog log;
  return log;
}

// The notice of another player's pause: the window the count-down stands on, drawn over the
// window layer's others; the element deletes it before it goes.
class CPauseNotice : public CFramedWindow {
 public:
  CPauseNotice(CPoint* at, const CPauseElement* element)
      : CFramedWindow(at, CPauseElement::kNoticeWidth, 0, 16), element_(element) {}
  int Draw(int parameter) override {
    // The frame is drawn first so that the text lands on top of it.
    const int answer = CFramedWindow::Draw(parameter);
    const std::string text = element_->ShownText();
    if (!text.empty() && g_BackBuffer)
      if (CFont* font = FindFont(CPauseElement::kFont))
        font->DrawCentredShadow(text.c_str(), CGraphics::GetScreenWidth() / 2, 40, g_BackBuffer, 0xFFFF);
    return answer;
  }

 private:
  const CPauseElement* element_;
};

}  // namespace

CPauseElement::CPauseElement(CPlayerCountry* owner) : owner_(owner) {}

CPauseElement::~CPauseElement() { CloseNotice(); }

// In a session the player count is capped at kMaxSlots, so with 20 players slot 15 passes and slot
// 16 does not.
bool CPauseElement::IsValidSlot(int slot) {
  const bool session = receivers::IsSessionOpen();
  if (slot == kBoxSlot) return !session;
  if (!session) return slot == receivers::LocalPlayerIndex();
  const int players = std::min(static_cast<int>(widget_services::Players().size()), kMaxSlots);
  return slot >= 0 && slot < players;
}

CFramedWindow* CPauseElement::Notice() const { return notice_ != 0 ? FindWindowBySerial(notice_) : nullptr; }

void CPauseElement::CloseNotice() {
  if (CFramedWindow* notice = Notice()) {
    // The window leaves the desktop before it is deleted, so the desktop keeps no pointer to a
    // dead window.
    if (g_Desktop) g_Desktop->RemoveWindow(notice);
    delete notice;
  }
  notice_ = 0;
}

void CPauseElement::SetButtonTexts(const char* upper) {
  if (!owner_) return;
  if (InterfaceButton* button = owner_->Buttons().GetButton(kPauseButton)) button->SetRolloverTexts(upper, kShortcutText);
}

int CPauseElement::HandleEvent(CKVEvent* event) {
  if (!event) return 0;
  const int type = event->GetType();
  const bool pauseEvent = type == _CKVEVT_PAUSE_ || type == _CKVEVT_UNPAUSE_ || type == _CKVEVT_PAUSEADD_;
  // The slot field is read only from pause events; other types do not carry this payload.
  const int slot = pauseEvent ? ReadField(*event, CKVEvent_PAUSE::kPlayer) : 0;
  if (pauseEvent && !IsValidSlot(slot)) {
    DropLog().Log(type, "pause: event %d for slot %d, not a player here; dropped", type, slot);
    return 3;
  }
  if (pauseEvent && slot == kBoxSlot) {
    // A message box holds the game apart from the player's pause.
    if (type == _CKVEVT_PAUSE_) {
      boxHold_ = true;
      StopClock();
    } else if (type == _CKVEVT_UNPAUSE_) {
      boxHold_ = false;
      StartClock();
    }
    return 3;
  }
  if (paused_) return HandleWhilePaused(type, slot);

  switch (type) {
    case _CKVEVT_PAUSEADD_:
      // pauseAvailable_ and the button describe this machine's player only, so another slot's
      // re-arm changes nothing.
      if (slot != receivers::LocalPlayerIndex()) return 0;
      pauseAvailable_ = true;
      if (owner_) owner_->Buttons().Enable(kPauseButton);
      SetButtonTexts("Pause Available");
      return 3;
    case _CKVEVT_PAUSE_:
      // The slot is remembered because only a second pause from the same slot may end this one.
      slot_ = slot;
      paused_ = true;
      if (receivers::IsSessionOpen()) {
        SetButtonTexts(GetText("NOPAUSE"));
        // The clock is not stopped here: it runs on through the warning until HandleWhilePaused
        // finds this timer expired.
        timer_ = std::make_unique<CTimedMessage>(kWarningSeconds, nullptr);
        mayRemove_ = false;
        timeoutPhase_ = true;
        CloseNotice();
      } else {
        text_ = GetText("PAUSE");
        timeoutPhase_ = false;
        // With no timer and no warning phase, neither timer branch of HandleWhilePaused runs and
        // ShownText falls through to text_.
        timer_.reset();
        StopClock();
      }
      return 3;
    case _CKVEVT_UNPAUSE_:
      return 3;
    default:
      return 0;
  }
}

// Answers 3 to pause and unpause events and 0 to the rest, so ticks that move the timers on still
// reach the owner's other handling.
int CPauseElement::HandleWhilePaused(int type, int slot) {
  if (type == _CKVEVT_UNPAUSE_) {
    timeoutPhase_ = true;
    paused_ = false;
    mayRemove_ = false;
    StartClock();
    CloseNotice();
    timer_.reset();
    return 3;
  }
  if (type == _CKVEVT_PAUSE_) {
    // Another player's pause while this one runs is not taken; the same player ends it.
    if (slot != slot_) return 3;
    // Nothing changes here yet; the state is cleared when the posted unpause is handled above.
    auto* unpause = new CKVEvent_PAUSE(_CKVEVT_UNPAUSE_, g_SystemId);
    unpause->Set(CKVEvent_PAUSE::kPlayer, slot_);
    PostNetworkEvent(unpause);
    return 3;
  }
  if (timeoutPhase_ && timer_ && timer_->IsExpired()) {
    timer_.reset();
    timeoutPhase_ = false;
    StopClock();
    bool ours = false;
    const auto players = widget_services::Players();
    // A slot beyond the player list counts as another player's pause, since ours stays false.
    if (slot_ >= 0 && slot_ < static_cast<int>(players.size()) && owner_)
      ours = players[static_cast<std::size_t>(slot_)].countryId == owner_->GetCountryId();
    if (ours) {
      mayRemove_ = true;
      pauseAvailable_ = false;
      // The next pause comes five years of game time on.
      CDate when = GetCurrentDate();
      // 12 * 5 gives 60 months of game time, so the wait does not pass while the clock stands.
      when.AddMonths(12 * kRearmYears);
      auto* rearm = new CKVEvent_PAUSE(_CKVEVT_PAUSEADD_, g_SystemId);
      rearm->Set(CKVEvent_PAUSE::kPlayer, receivers::LocalPlayerIndex());
      PostLocalEventAt(rearm, when);
      text_ = GetText("PAUSE");
    } else {
      timer_ = std::make_unique<CTimedMessage>(kRemovalSeconds, nullptr);
      CloseNotice();
      if (g_Desktop) {
        // Half the notice width is taken from the middle of the screen: at 1024 pixels the left
        // edge is 512 - 150 = 362.
        CPoint at{CGraphics::GetScreenWidth() / 2 - kNoticeWidth / 2, CFramedWindow::kTopLimit};
        auto* notice = new CPauseNotice(&at, this);
        notice_ = notice->Serial();
        g_Desktop->AddWindow(notice);
      }
    }
    return 0;
  }
  // Only another player's pause has a timer after the warning. Each event rewrites the seconds
  // left; on expiry the notice goes and Draw shows the plain text itself.
  if (!timeoutPhase_ && timer_) {
    if (timer_->IsExpired()) {
      text_ = GetText("PAUSE");
      timer_.reset();
      CloseNotice();
      mayRemove_ = true;
    } else {
      text_ = FormatText(GetText("PAUSEREMOVAL"), {FormatArg::Int(timer_->SecondsLeft())});
    }
  }
  return 0;
}

std::string CPauseElement::ShownText() const {
  if (!paused_) return {};
  if (timeoutPhase_ && timer_) return FormatText(GetText("PAUSETIMEOUT"), {FormatArg::Int(timer_->SecondsLeft())});
  return text_;
}

int CPauseElement::Draw(int /*parameter*/) {
  // Over another player's pause the notice window shows the text.
  if (Notice() != nullptr) return 0;
  const std::string text = ShownText();
  if (text.empty() || !g_BackBuffer) return 0;
  if (CFont* font = FindFont(kFont))
    font->DrawCentredShadow(text.c_str(), CGraphics::GetScreenWidth() / 2, 40, g_BackBuffer, 0xFFFF);
  return 0;
}
