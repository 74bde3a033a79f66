// Keyboard and mouse input: window messages and the polled cursor become input events
// (CKVEvent_MOUSEMOVE, types 12 to 20) on the scheduler's deferred list, which the next
// frame dispatches to the desktop. Main thread only.
//
// Key events carry the game's key codes; typed characters arrive separately with their
// Windows-1252 codes, so the two ranges overlap (F10 gives 246, as does a typed 0xF6).
#pragma once
#include <cstdint>

#include "core/event_payloads.h"
#include "platform/winapi.h"

class CKVEvent;

// Game key codes of key events (type 20, _CKVEVT_KEYUP_, whatever the direction).
namespace keycode {
inline constexpr int kUp = 1;
inline constexpr int kDown = 2;
inline constexpr int kLeft = 3;
inline constexpr int kRight = 4;
inline constexpr int kDelete = 7;
inline constexpr int kEscape = 14;
inline constexpr int kHome = 16;
inline constexpr int kEnd = 17;
inline constexpr int kPause = 19;
inline constexpr int kPageUp = 260;
inline constexpr int kPageDown = 261;
// F1 .. F10: 256 - n; with Shift 255 + n.
constexpr int F(int n) { return 256 - n; }
constexpr int ShiftF(int n) { return 255 + n; }
inline constexpr int kF11 = 266;
inline constexpr int kF12 = 123;
inline constexpr int kShiftF12 = 267;
// Posted by the window procedure while Ctrl is held.
inline constexpr int kCtrlNumpadPlus = 43;
inline constexpr int kCtrlNumpadMinus = 45;
}  // namespace keycode

// A key event made from typed text (WM_CHAR): the payload of every key event; the class
// tells a typed character from a key code of the same value. The edit box inserts only these.
class CKVEvent_TypedKey : public CKVEvent_MOUSEMOVE {
 public:
  CKVEvent_TypedKey(int type, const CObjectId& receiver) : CKVEvent_MOUSEMOVE(type, receiver) {}
};

// The back buffer's place on the screen and its size, from the graphics system.
struct InputScreenArea {
  int left = 0;
  int top = 0;
  int width = 800;
  int height = 600;
};
using ScreenAreaHook = InputScreenArea (*)();
// The console's handler for _CKVEVT_TOGGLE_CONSOLE_ (Tab); null while there is no console.
using ConsoleEventHook = int (*)(CKVEvent* event);

class CInput {
 public:
  CInput() = default;
  CInput(const CInput&) = delete;
  CInput& operator=(const CInput&) = delete;
  virtual ~CInput() = default;

  // The key and mouse rows of the window procedure; false for any other message.
  bool HandleWindowMessage(std::uint32_t message, WPARAM wParam, LPARAM lParam);

  // Tab goes straight to the console; Shift and Ctrl set their states; the keys of the
  // code table post a key event; any other key does nothing.
  void OnKeyDown(int virtualKey, LPARAM lParam);
  // Shift and Ctrl clear their states.
  void OnKeyUp(int virtualKey, LPARAM lParam);
  // A key event with the code; code 17 (the Ctrl key's own virtual key) is not posted.
  void PostKey(int code, LPARAM parameter);
  // Once per frame: a motion event when the cursor moved, a held event while the left
  // button is down.
  void PollMouse();

  void GetMousePosition(int& x, int& y) const {
    x = mouseX_;
    y = mouseY_;
  }
  // Sets the kept position (a saved game's reader, tests); the next poll reads the cursor.
  void SetMousePosition(int x, int y) {
    mouseX_ = x;
    mouseY_ = y;
  }
  bool IsLeftButtonDown() const { return leftButtonDown_; }
  bool IsShiftDown() const { return shiftDown_; }
  bool IsCtrlDown() const { return ctrlDown_; }
  // The game clock's raw period count at the last posted motion.
  int LastMotionTick() const { return lastMotionTick_; }

  // Set by the graphics side (the app at start-up); (0, 0, 800, 600) while unset.
  static void SetScreenAreaHook(ScreenAreaHook hook) { screenArea_ = hook; }
  // Set by the console's owner while a console exists.
  static void SetConsoleHook(ConsoleEventHook hook) { console_ = hook; }

 private:
  // The game key code of a virtual key with the present Shift state; 0 for none.
  int KeyCode(int virtualKey) const;
  // An input event to the system id, deferred.
  void PostInput(int type, int code, std::int32_t parameter, int x, int y);
  // A typed character (WM_CHAR) as a key event of its own class.
  void PostTypedKey(int code, LPARAM parameter);
  static InputScreenArea ScreenArea();

  bool shiftDown_ = false;
  bool ctrlDown_ = false;
  bool leftButtonDown_ = false;
  int mouseX_ = 0;
  int mouseY_ = 0;
  int previousX_ = 0;
  int previousY_ = 0;
  int lastMotionTick_ = 0;

  static inline ScreenAreaHook screenArea_ = nullptr;
  static inline ConsoleEventHook console_ = nullptr;
};

extern CInput* g_Input;
