/*
 * Keeps a button's up or down state and turns mouse, key and timer events into frames, callbacks
 * and two flags. A press flips the state, the release over the button reports the click, and a
 * timer tick lets a push button spring back. The click and repeat flags are cleared at the start
 * of each event, so an owner must read them straight after HandleEvent.
 */
#include "widgets/image_button.h"

#include <algorithm>

#include "core/event.h"
#include "core/event_types.h"
#include "widgets/widget_input.h"

CImageButton::CImageButton(const char* fileName, int id, std::int8_t shortcut)
    : CPicture(fileName) {
  Init(id, shortcut);
}

CImageButton::CImageButton(int width, int height, int bits) : CPicture(width, height, bits) {
  Init(0, 0);
}

CImageButton::CImageButton() : CPicture() { Init(0, 0); }

CImageButton::~CImageButton() = default;

void CImageButton::Init(int id, int shortcut) {
  id_ = id;
  shortcut_ = shortcut;
  Reset();
}

// The frame count is set before a frame is chosen. SetFrame is used directly because the
// constructors come through here, when a subclass's ShowPlain could not yet be reached. Id and
// shortcut are kept.
void CImageButton::Reset() {
  SetFrameCount(kFrameCount);
  disabled_ = false;
  state_ = 0;
  SetFrame(kPlainFrame);
  clicked_ = false;
  repeat_ = false;
  deadline_ = 0;
  step_ = kInitialStep;
  autoRelease_ = true;
}

void CImageButton::SetUp() {
  state_ = 0;
  SetFrame(kPlainFrame);
}

// With auto-release on, the next timer tick puts the button up again and calls OnReleased unless
// the left mouse button is held.
void CImageButton::SetDown() {
  state_ = 1;
  SetFrame(kDownFrame);
}

bool CImageButton::EventOnButton(const CKVEvent& event) {
  return HitTest(widget_input::EventX(event), widget_input::EventY(event));
}

int CImageButton::HandleEvent(CKVEvent* event) {
  clicked_ = false;
  repeat_ = false;
  if (event == nullptr) return 0;
  const int type = event->GetType();
  const bool isClick = type == _CKVEVT_MOUSELBUP_ || type == _CKVEVT_MOUSELBDOWN_ ||
                       type == _CKVEVT_MOUSELBDOUBLECLICK_;

  // Disabled or hidden (moved to a negative position): only clicks on it are swallowed.
  if (disabled_ || x_ < 0 || y_ < 0) {
    return isClick && EventOnButton(*event) ? 3 : 0;
  }

  switch (type) {
    case _CKVEVT_MOUSEMOVE_:
      if (IsUp() && EventOnButton(*event)) ShowOver();
      return 0;
    case _CKVEVT_MOUSELBDOWN_:
      if (!EventOnButton(*event)) return 0;
      widget_input::PlayClickSound();
      if (IsUp()) {
        state_ = 1;
        ShowDown();
        repeat_ = true;
        deadline_ = widget_input::RawPeriods() + kFirstRepeatDelay;
        step_ = kPressedStep;
      } else {
        state_ = 0;
        ShowPlain();
      }
      return 3;
    case _CKVEVT_MOUSELBUP_:
      if (!EventOnButton(*event)) return 0;
      // The press has already flipped the state, so up here means a toggle that was just switched
      // off, and down means one just switched on or a push button still held.
      if (IsUp()) {
        OnReleased();
      } else {
        OnPressed();
      }
      repeat_ = false;
      clicked_ = true;
      return 3;
    case _CKVEVT_MOUSELBDOUBLECLICK_:
      return EventOnButton(*event) ? 3 : 0;
    case _CKVEVT_KEYUP_:
      if (widget_input::EventKey(*event) != shortcut_) return 0;
      if (IsUp()) {
        state_ = 1;
        ShowDown();
        OnPressed();
        clicked_ = true;
        repeat_ = true;
      } else {
        state_ = 0;
        ShowPlain();
        OnReleased();
        clicked_ = true;
      }
      return 3;
    case _CKVEVT_TIMER_TICK_LOOP_:
      OnTimerTick();
      return 0;
    default:
      return 0;
  }
}

void CImageButton::OnTimerTick() {
  if (IsDown()) {
    if (autoRelease_ && !widget_input::IsLeftButtonDown()) {
      state_ = 0;
      ShowPlain();
      OnReleased();
    } else {
      const int now = widget_input::RawPeriods();
      // Pressed at period 100, the deadline is 108, so the first repeat comes at 109 if ticks
      // arrive every period. The next deadline is 113, and from then on the step stays at 2.
      if (now > deadline_) {
        repeat_ = true;
        deadline_ = now + step_;
        step_ = std::max(step_ - 2, kMinimumStep);
      }
    }
  }
  // Mouse moves only switch the over frame on; it is this check that takes it off once the pointer
  // has left.
  int mx = 0;
  int my = 0;
  widget_input::MousePosition(mx, my);
  if (HitTest(mx, my)) {
    if (IsUp()) ShowOver();
  } else if (IsUp()) {
    ShowPlain();
  } else {
    ShowDown();
  }
}
