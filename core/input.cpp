/*
 * Turns window messages and the polled cursor into input events for the scheduler.
 * HandleWindowMessage keeps the Shift, Ctrl and left button states up to date and posts keys,
 * clicks and wheel steps; PollMouse compares the cursor with its last place and uses the kept
 * button state to post motion and held events. Apart from Tab, which calls the console at once,
 * events are deferred, so their handlers do not run inside the window procedure.
 */
#include "core/input.h"

#include <algorithm>

#include "core/event_payloads.h"
#include "core/event_types.h"
#include "core/game_clock.h"
#include "core/scheduler.h"
#include "platform/window.h"

CInput* g_Input = nullptr;

namespace {

bool IsShiftKey(int vk) { return vk == VK_SHIFT || vk == VK_LSHIFT || vk == VK_RSHIFT; }
bool IsCtrlKey(int vk) { return vk == VK_CONTROL || vk == VK_LCONTROL || vk == VK_RCONTROL; }

constexpr int kWheelEvent = 12;

}  // namespace

int CInput::KeyCode(int vk) const {
  // F1 gives 255 and F10 246; with Shift they give 256 and 265.
  if (vk >= VK_F1 && vk < VK_F1 + 10) {
    const int n = vk - VK_F1 + 1;
    return shiftDown_ ? keycode::ShiftF(n) : keycode::F(n);
  }
  switch (vk) {
    case VK_UP:
      return keycode::kUp;
    case VK_DOWN:
      return keycode::kDown;
    case VK_LEFT:
      return keycode::kLeft;
    case VK_RIGHT:
      return keycode::kRight;
    case VK_DELETE:
      return keycode::kDelete;
    case VK_ESCAPE:
      return keycode::kEscape;
    case VK_HOME:
      return keycode::kHome;
    case VK_END:
      return keycode::kEnd;
    case VK_PAUSE:
      return keycode::kPause;
    case VK_PRIOR:
      return keycode::kPageUp;
    case VK_NEXT:
      return keycode::kPageDown;
    case VK_F1 + 10:
      return keycode::kF11;
    case VK_F12:
      return shiftDown_ ? keycode::kShiftF12 : keycode::kF12;
    default:
      return 0;
  }
}

void CInput::OnKeyDown(int vk, LPARAM lParam) {
  if (vk == VK_TAB) {
    // The event lives on the stack and is gone after the call, so the console's handler must not
    // keep the pointer.
    CKVEventPlain toggle(_CKVEVT_TOGGLE_CONSOLE_, g_SystemId);
    if (console_) console_(&toggle);
    return;
  }
  if (IsShiftKey(vk)) {
    shiftDown_ = true;
    return;
  }
  if (IsCtrlKey(vk)) {
    ctrlDown_ = true;
    return;
  }
  // Letters and digits have no code here; without Ctrl they arrive as WM_CHAR instead.
  if (const int code = KeyCode(vk)) {
    PostInput(_CKVEVT_KEYUP_, code, static_cast<std::int32_t>(lParam), 0, 0);
  }
}

void CInput::OnKeyUp(int vk, LPARAM) {
  if (IsShiftKey(vk)) shiftDown_ = false;
  if (IsCtrlKey(vk)) ctrlDown_ = false;
}

void CInput::PostKey(int code, LPARAM parameter) {
  // Pressing Ctrl sets ctrlDown_ first and then passes through here with its own key code, 17,
  // which would otherwise be posted as a key.
  if (code == VK_CONTROL) return;
  PostInput(_CKVEVT_KEYUP_, code, static_cast<std::int32_t>(parameter), 0, 0);
}

bool CInput::HandleWindowMessage(std::uint32_t message, WPARAM wParam, LPARAM lParam) {
  const auto parameter = static_cast<std::int32_t>(wParam);
  switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      const int vk = static_cast<int>(wParam & 0xFF);
      OnKeyDown(vk, lParam);
      if (ctrlDown_) {
        const int code = vk == VK_ADD        ? keycode::kCtrlNumpadPlus
                         : vk == VK_SUBTRACT ? keycode::kCtrlNumpadMinus
                                             : vk;
        PostKey(code, lParam);
      }
      return true;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP:
      OnKeyUp(static_cast<int>(wParam & 0xFF), lParam);
      return true;
    case WM_CHAR:
      // With Ctrl held, the key-down case has already posted the key. Windows would also send a
      // control character, such as 1 for Ctrl+A, which equals keycode::kUp.
      if (!ctrlDown_) PostTypedKey(static_cast<int>(wParam & 0xFF), lParam);
      return true;
    case WM_LBUTTONDOWN:
      leftButtonDown_ = true;
      PostInput(_CKVEVT_MOUSELBDOWN_, 0, parameter, LoWordSigned(lParam), HiWordSigned(lParam));
      return true;
    case WM_LBUTTONUP:
      leftButtonDown_ = false;
      PostInput(_CKVEVT_MOUSELBUP_, 0, parameter, LoWordSigned(lParam), HiWordSigned(lParam));
      return true;
    case WM_LBUTTONDBLCLK:
      PostInput(_CKVEVT_MOUSELBDOUBLECLICK_, 0, parameter, LoWordSigned(lParam),
                HiWordSigned(lParam));
      return true;
    case WM_RBUTTONUP:
      PostInput(_CKVEVT_MOUSERBUP_, 0, parameter, LoWordSigned(lParam), HiWordSigned(lParam));
      return true;
    case WM_MOUSEWHEEL: {
      // Rolling forward gives negative steps.
      const int steps = HiWordSigned(static_cast<LPARAM>(wParam)) / -WHEEL_DELTA;
      // Wheel messages carry screen coordinates, unlike the button messages, so the area's origin
      // is taken off.
      const InputScreenArea area = ScreenArea();
      PostInput(kWheelEvent, 0, steps, LoWordSigned(lParam) - area.left,
                HiWordSigned(lParam) - area.top);
      return true;
    }
    default:
      return false;
  }
}

void CInput::PollMouse() {
  const InputScreenArea area = ScreenArea();
  int x = 0;
  int y = 0;
  platform::GetCursorPos(x, y);
  // Only the left and top are limited before the comparison: in an 800-wide area at the screen's
  // left edge, a cursor at 900 posts motion with x 900, while the kept mouseX_ becomes 799.
  x = std::max(x - area.left, 0);
  y = std::max(y - area.top, 0);
  if (x != previousX_ || y != previousY_) {
    PostInput(_CKVEVT_MOUSEMOVE_, 0, 0, x, y);
    lastMotionTick_ = g_GameClock ? g_GameClock->RawPeriods() : 0;
  }
  previousX_ = x;
  previousY_ = y;
  // The inner max keeps a zero-sized area from giving -1.
  mouseX_ = std::min(x, std::max(area.width - 1, 0));
  mouseY_ = std::min(y, std::max(area.height - 1, 0));
  // Posted on each poll while the button is down, even when the cursor rests.
  if (leftButtonDown_) PostInput(_CKVEVT_MOUSELBHELD_, 0, 0, mouseX_, mouseY_);
}

void CInput::PostInput(int type, int code, std::int32_t parameter, int x, int y) {
  auto* event = new CKVEvent_MOUSEMOVE(type, g_SystemId);
  event->Set(CKVEvent_MOUSEMOVE::kKey, code);
  event->Set(CKVEvent_MOUSEMOVE::kExtra, parameter);
  event->Set(CKVEvent_MOUSEMOVE::kX, x);
  event->Set(CKVEvent_MOUSEMOVE::kY, y);
  g_Scheduler.Defer(event);
}

void CInput::PostTypedKey(int code, LPARAM parameter) {
  if (code == VK_CONTROL) return;
  auto* event = new CKVEvent_TypedKey(_CKVEVT_KEYUP_, g_SystemId);
  event->Set(CKVEvent_MOUSEMOVE::kKey, code);
  event->Set(CKVEvent_MOUSEMOVE::kExtra, static_cast<std::int32_t>(parameter));
  g_Scheduler.Defer(event);
}

InputScreenArea CInput::ScreenArea() { return screenArea_ ? screenArea_() : InputScreenArea{}; }
