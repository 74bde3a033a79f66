// What the widgets read of the input state, the clock and the input events, in one place:
// the raw timer periods of the game clock, the current mouse position and left button, the
// fields of input events, and the interface click sound.
#pragma once

class CKVEvent;

namespace widget_input {

// Where the mouse state comes from: g_Input unless replaced (tests put their own).
struct MouseState {
  int x = -1;
  int y = -1;
  bool leftButtonDown = false;
};
using MouseSource = MouseState (*)();
// Null restores g_Input.
void SetMouseSource(MouseSource source);

// The game clock's raw timer-period count (15 ms each); 0 without a clock.
int RawPeriods();
// The current mouse position in back-buffer pixels; (-1, -1) without input.
void MousePosition(int& x, int& y);
bool IsLeftButtonDown();

// Fields of an input event (types 12 to 20); 0 for an event that does not carry them.
int EventX(const CKVEvent& event);
int EventY(const CKVEvent& event);
// The game key code of a key event.
int EventKey(const CKVEvent& event);
// The wheel steps of a wheel event (a key's lParam, a button's wParam).
int EventParameter(const CKVEvent& event);
// Whether a key event carries a typed character (not a key code): the input layer posts
// those as CKVEvent_TypedKey.
bool IsTypedCharacter(const CKVEvent& event);

// The mouse wheel (type 12).
inline constexpr int kMouseWheelEvent = 12;
// The mouse event types 13 to 19.
constexpr bool IsMouseEventType(int type) { return type >= 13 && type <= 19; }

// Sound index 0, the interface click.
void PlayClickSound();

}  // namespace widget_input
