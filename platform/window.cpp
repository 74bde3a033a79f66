/*
 * Turns SDL events and the mixer's end-of-music notices into Windows-style messages in one queue.
 * PeekMessagePending gathers all that is waiting, GetMessage takes the front message and
 * DispatchMessage hands it to the registered procedure. GetMessage itself waits on SDL events
 * only, so music notices enter the queue through PeekMessagePending. The key table changes when an
 * event is translated, not when its message is taken, so it can run ahead of the message being
 * handled. Queue and table have no lock, so their users must share one thread.
 */
#include "platform/window.h"

#include <array>
#include <cstring>
#include <deque>

#include "platform/audio.h"
#include "platform/timer.h"
#include "platform/window_internal.h"

namespace platform {
namespace {

WindowProc g_proc = nullptr;
SDL_Window* g_window = nullptr;
bool g_videoUp = false;
std::deque<Message> g_queue;
std::array<bool, 256> g_keyDown{};
// A left press within the double-click time and distance of the previous one.
std::uint32_t g_lastLeftDownMs = 0;
// Far outside the window, so a first press in the first 500 ms of the program cannot pass for a
// double click.
int g_lastLeftX = -1000, g_lastLeftY = -1000;
bool g_lastWasDouble = false;

constexpr std::uint32_t kDoubleClickMs = 500;
constexpr int kDoubleClickSlop = 4;

void Push(std::uint32_t message, WPARAM w, LPARAM l) {
  g_queue.push_back(Message{message, w, l, MonotonicMs()});
}

// Returns 0 for a key with no mapping. Letters and digits go by key code and so follow the
// keyboard layout: SDLK_c gives 'A' + 2. The keypad goes by scan code, so its digits stay
// VK_NUMPAD codes whatever NumLock says.
int VirtualKeyOf(SDL_Keycode k, SDL_Scancode sc) {
  if (k >= SDLK_a && k <= SDLK_z) return 'A' + (k - SDLK_a);
  if (k >= SDLK_0 && k <= SDLK_9) return '0' + (k - SDLK_0);
  if (k >= SDLK_F1 && k <= SDLK_F12) return VK_F1 + (k - SDLK_F1);
  switch (sc) {
    case SDL_SCANCODE_KP_0: return VK_NUMPAD0;
    case SDL_SCANCODE_KP_1: return VK_NUMPAD0 + 1;
    case SDL_SCANCODE_KP_2: return VK_NUMPAD0 + 2;
    case SDL_SCANCODE_KP_3: return VK_NUMPAD0 + 3;
    case SDL_SCANCODE_KP_4: return VK_NUMPAD0 + 4;
    case SDL_SCANCODE_KP_5: return VK_NUMPAD0 + 5;
    case SDL_SCANCODE_KP_6: return VK_NUMPAD0 + 6;
    case SDL_SCANCODE_KP_7: return VK_NUMPAD0 + 7;
    case SDL_SCANCODE_KP_8: return VK_NUMPAD0 + 8;
    case SDL_SCANCODE_KP_9: return VK_NUMPAD0 + 9;
    case SDL_SCANCODE_KP_PLUS: return VK_ADD;
    case SDL_SCANCODE_KP_MINUS: return VK_SUBTRACT;
    case SDL_SCANCODE_KP_MULTIPLY: return VK_MULTIPLY;
    case SDL_SCANCODE_KP_DIVIDE: return VK_DIVIDE;
    case SDL_SCANCODE_KP_PERIOD: return VK_DECIMAL;
    case SDL_SCANCODE_KP_ENTER: return VK_RETURN;
    default: break;
  }
  switch (k) {
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    case SDLK_RETURN: return VK_RETURN;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT: return VK_MENU;
    case SDLK_PAUSE: return VK_PAUSE;
    case SDLK_CAPSLOCK: return VK_CAPITAL;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_END: return VK_END;
    case SDLK_HOME: return VK_HOME;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_UP: return VK_UP;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_PRINTSCREEN: return VK_SNAPSHOT;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_NUMLOCKCLEAR: return VK_NUMLOCK;
    case SDLK_SCROLLLOCK: return VK_SCROLL;
    case SDLK_SEMICOLON: return VK_OEM_1;
    case SDLK_EQUALS:
    case SDLK_PLUS: return VK_OEM_PLUS;
    case SDLK_COMMA: return VK_OEM_COMMA;
    case SDLK_MINUS: return VK_OEM_MINUS;
    case SDLK_PERIOD: return VK_OEM_PERIOD;
    case SDLK_SLASH: return VK_OEM_2;
    case SDLK_BACKQUOTE: return VK_OEM_3;
    case SDLK_LEFTBRACKET: return VK_OEM_4;
    case SDLK_BACKSLASH: return VK_OEM_5;
    case SDLK_RIGHTBRACKET: return VK_OEM_6;
    case SDLK_QUOTE: return VK_OEM_7;
    default: return 0;
  }
}

// Tells apart keys that share a virtual key, such as the right Control from the left and the
// keypad Enter from the main one.
bool IsExtended(SDL_Scancode sc) {
  switch (sc) {
    case SDL_SCANCODE_RCTRL:
    case SDL_SCANCODE_RALT:
    case SDL_SCANCODE_INSERT:
    case SDL_SCANCODE_DELETE:
    case SDL_SCANCODE_HOME:
    case SDL_SCANCODE_END:
    case SDL_SCANCODE_PAGEUP:
    case SDL_SCANCODE_PAGEDOWN:
    case SDL_SCANCODE_LEFT:
    case SDL_SCANCODE_RIGHT:
    case SDL_SCANCODE_UP:
    case SDL_SCANCODE_DOWN:
    case SDL_SCANCODE_KP_ENTER:
    case SDL_SCANCODE_KP_DIVIDE: return true;
    default: return false;
  }
}

// Buttons come from SDL's current state, Shift and Control from the key table that Translate
// keeps.
WPARAM MouseKeyFlags() {
  WPARAM w = 0;
  std::uint32_t b = SDL_GetMouseState(nullptr, nullptr);
  if (b & SDL_BUTTON_LMASK) w |= MK_LBUTTON;
  if (b & SDL_BUTTON_RMASK) w |= MK_RBUTTON;
  if (b & SDL_BUTTON_MMASK) w |= MK_MBUTTON;
  if (g_keyDown[VK_SHIFT]) w |= MK_SHIFT;
  if (g_keyDown[VK_CONTROL]) w |= MK_CONTROL;
  return w;
}

void Translate(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT: Push(WM_CLOSE, 0, 0); break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: Push(WM_CLOSE, 0, 0); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: Push(WM_ACTIVATEAPP, 1, 0); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: Push(WM_ACTIVATEAPP, 0, 0); break;
        case SDL_WINDOWEVENT_MOVED: Push(WM_MOVING, 0, 0); break;
        default: break;
      }
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      int vk = VirtualKeyOf(e.key.keysym.sym, e.key.keysym.scancode);
      if (vk == 0) break;
      bool down = e.type == SDL_KEYDOWN;
      // The Alt key is tested by itself too, because its release can arrive with the modifier
      // already cleared.
      bool alt = (e.key.keysym.mod & KMOD_ALT) != 0 || vk == VK_MENU;
      // Repeat count 1 in the low word, SDL's scan code in bits 16 to 23. The A key, scan code 4,
      // gives 0x00040001 when pressed and 0xC0040001 when released.
      LPARAM l = 1 | (static_cast<LPARAM>(e.key.keysym.scancode & 0xFF) << 16);
      if (IsExtended(e.key.keysym.scancode)) l |= KF_EXTENDED_BIT;
      if (!down) l |= KF_REPEAT_BIT | KF_UP_BIT;
      else if (e.key.repeat) l |= KF_REPEAT_BIT;
      // The codes VirtualKeyOf returns end at 0xDE, within the table's 256 entries.
      g_keyDown[vk] = down;
      if (down) {
        Push(alt ? WM_SYSKEYDOWN : WM_KEYDOWN, static_cast<WPARAM>(vk), l);
        // SDL sends no text for these keys; the window sees their characters.
        if (vk == VK_RETURN || vk == VK_BACK || vk == VK_ESCAPE || vk == VK_TAB)
          Push(WM_CHAR, static_cast<WPARAM>(vk == VK_RETURN ? 13 : vk), l);
      } else {
        Push(alt ? WM_SYSKEYUP : WM_KEYUP, static_cast<WPARAM>(vk), l);
      }
      break;
    }
    case SDL_TEXTINPUT: {
      // The conversion writes at most one byte for each byte it reads, and SDL2's text field holds
      // 32, so the text fits.
      char out[64];
      Utf8ToCp1252(e.text.text, out, sizeof out);
      // One message for each character. The cast to unsigned char keeps 0xE9 as 233 instead of
      // extending its sign.
      for (const char* p = out; *p; ++p)
        Push(WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(*p)), 1);
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      LPARAM l = MakeLParam(e.button.x, e.button.y);
      WPARAM w = MouseKeyFlags();
      bool down = e.type == SDL_MOUSEBUTTONDOWN;
      if (e.button.button == SDL_BUTTON_LEFT) {
        if (down) {
          std::uint32_t now = MonotonicMs();
          // Presses at 1000 ms on (100,100) and 1400 ms on (103,98) make a double click; a third
          // at 1600 ms is single again because g_lastWasDouble is set. The unsigned subtraction
          // stays right when the millisecond counter wraps.
          bool dbl = !g_lastWasDouble && now - g_lastLeftDownMs <= kDoubleClickMs &&
                     std::abs(e.button.x - g_lastLeftX) <= kDoubleClickSlop &&
                     std::abs(e.button.y - g_lastLeftY) <= kDoubleClickSlop;
          g_lastWasDouble = dbl;
          g_lastLeftDownMs = now;
          g_lastLeftX = e.button.x;
          g_lastLeftY = e.button.y;
          // SDL's button state may already be ahead of this event, so the bit of the button
          // concerned is forced on here and off on release.
          Push(dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, w | MK_LBUTTON, l);
        } else {
          Push(WM_LBUTTONUP, w & ~WPARAM{MK_LBUTTON}, l);
        }
      } else if (e.button.button == SDL_BUTTON_RIGHT) {
        Push(down ? WM_RBUTTONDOWN : WM_RBUTTONUP, down ? (w | MK_RBUTTON) : (w & ~WPARAM{MK_RBUTTON}), l);
      }
      break;
    }
    case SDL_MOUSEWHEEL: {
      int steps = e.wheel.y;
      // With the direction flipped, SDL reports the opposite sign; negating it gives a handler one
      // convention.
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) steps = -steps;
      if (steps == 0) break;
      int x = 0, y = 0;
      // The x and y of a wheel event are scroll amounts, so the mouse position is asked for
      // separately.
      GetCursorPos(x, y);
      // Going through 16 unsigned bits keeps a negative distance inside its word: one step of -1
      // gives 0xFF88, not a value filling all the upper bits.
      WPARAM w = MouseKeyFlags() | (static_cast<WPARAM>(static_cast<std::uint16_t>(steps * WHEEL_DELTA)) << 16);
      Push(WM_MOUSEWHEEL, w, MakeLParam(x, y));
      break;
    }
    default: break;
  }
}

void PumpSdl() {
  // Music that played to its end: the notice of the media control interface.
  int voice = 0;
  std::int64_t id = 0;
  while (AudioMixer::Instance().TakeEndNotice(voice, id)) Push(MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL, id);
  // Music notices are taken before this test, so they arrive even when no video was started.
  if (!g_videoUp) return;
  SDL_Event e;
  while (SDL_PollEvent(&e)) Translate(e);
}

}  // namespace

namespace detail {
SDL_Window* MainSdlWindow() { return g_window; }
bool EnsureSdlVideo() {
  if (g_videoUp) return true;
  // Lets SDL catch SIGINT and SIGTERM, which then arrive as SDL_QUIT and become WM_CLOSE. The hint
  // must be set before SDL starts.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return false;
  g_videoUp = true;
  return true;
}
}  // namespace detail

void SetWindowProc(WindowProc proc) { g_proc = proc; }

bool CreateMainWindow(const char* title, int width, int height, bool fullscreen) {
  if (!detail::EnsureSdlVideo()) return false;
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  std::uint32_t flags = SDL_WINDOW_SHOWN;
  // This kind of full screen keeps the desktop's display mode instead of switching to width x
  // height.
  if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  g_window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
  if (!g_window) return false;
  // SDL_TEXTINPUT, the source of WM_CHAR for ordinary typing, comes only while text input is on.
  SDL_StartTextInput();
  return true;
}

bool HasMainWindow() { return g_window != nullptr; }

void DestroyMainWindow() {
  // SDL can send both a window close and SDL_QUIT for one click, so two WM_CLOSE may be queued;
  // the second ends here.
  if (!g_window) return;
  SDL_DestroyWindow(g_window);
  // Cleared before the procedure runs, so during WM_DESTROY HasMainWindow is already false and a
  // nested call does nothing.
  g_window = nullptr;
  if (g_proc) g_proc(WM_DESTROY, 0, 0);
}

void ShowMouseCursor(bool show) {
  if (g_videoUp) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

bool PeekMessagePending() {
  PumpSdl();
  return !g_queue.empty();
}

bool GetMessage(Message& msg) {
  while (g_queue.empty()) {
    if (!g_videoUp) {
      // Without video no event could ever end the wait, so the caller gets an empty message and
      // its loop goes on.
      msg = Message{};
      return true;
    }
    SDL_Event e;
    // An event that Translate ignores leaves the queue empty, and the loop waits again.
    if (SDL_WaitEventTimeout(&e, 50)) Translate(e);
  }
  msg = g_queue.front();
  g_queue.pop_front();
  // WM_QUIT is still copied to msg, so the caller can read the exit code from wParam.
  return msg.message != WM_QUIT;
}

void DispatchMessage(const Message& msg) {
  if (msg.message == WM_QUIT) return;
  // A registered procedure gets every message but WM_QUIT and must call DefWindowProc itself for
  // the default close.
  if (g_proc) g_proc(msg.message, msg.wParam, msg.lParam);
  else DefWindowProc(msg.message, msg.wParam, msg.lParam);
}

void PostMessage(std::uint32_t message, WPARAM wParam, LPARAM lParam) { Push(message, wParam, lParam); }

// Queued behind the messages already waiting, which are therefore handled first.
void PostQuitMessage(int exitCode) { Push(WM_QUIT, static_cast<WPARAM>(exitCode), 0); }

LRESULT DefWindowProc(std::uint32_t message, WPARAM, LPARAM) {
  // Closing only destroys the window; the message loop ends when something calls PostQuitMessage.
  if (message == WM_CLOSE) DestroyMainWindow();
  return 0;
}

std::int16_t GetKeyState(int virtualKey) {
  if (virtualKey < 0 || virtualKey > 255) return 0;
  // As a signed 16-bit value this is -32768, so a test for a negative result works too. The low
  // toggle bit is not reported.
  return g_keyDown[virtualKey] ? static_cast<std::int16_t>(0x8000) : 0;
}

void GetCursorPos(int& x, int& y) {
  x = y = 0;
  if (!g_window) return;
  int wx = 0, wy = 0;
  SDL_GetMouseState(&wx, &wy);
  x = wx;
  y = wy;
  // Undoes the renderer's scaling and borders: with a logical 800 x 600 in a 1600 x 1200 window,
  // (400,300) becomes (200,150).
  if (SDL_Renderer* r = SDL_GetRenderer(g_window)) {
    float lx = 0, ly = 0;
    SDL_RenderWindowToLogical(r, wx, wy, &lx, &ly);
    x = static_cast<int>(lx);
    y = static_cast<int>(ly);
  }
}

void GetWindowRect(PlatformRect& rect) {
  rect = PlatformRect{0, 0, 800, 600};
  if (!g_window) return;
  if (SDL_Renderer* r = SDL_GetRenderer(g_window)) {
    int w = 0, h = 0;
    SDL_RenderGetLogicalSize(r, &w, &h);
    // A renderer without a logical size reports 0 x 0, and the 800 x 600 set above stays.
    if (w > 0 && h > 0) rect = PlatformRect{0, 0, w, h};
    return;
  }
  int w = 0, h = 0;
  SDL_GetWindowSize(g_window, &w, &h);
  rect = PlatformRect{0, 0, w, h};
}

// Keeps the time given in msg and leaves the key table alone, so an injected WM_KEYDOWN does not
// change GetKeyState.
void InjectMessage(const Message& msg) { g_queue.push_back(msg); }

void ResetMessageQueue() {
  g_queue.clear();
  g_keyDown.fill(false);
}

// Writes one byte for each character and cuts the text at outSize - 1 bytes. outSize must be at
// least 1, since the closing zero is always written. The euro sign E2 82 AC builds up as 0x2,
// 0x82, 0x20AC, is found at kHigh[0] and comes out as 0x80.
void Utf8ToCp1252(const char* utf8, char* out, int outSize) {
  // Code points 0x80..0x9F of Windows-1252 that are not Latin-1.
  static const std::uint16_t kHigh[32] = {0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                          0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
                                          0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                          0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};
  int n = 0;
  const auto* p = reinterpret_cast<const unsigned char*>(utf8);
  while (*p && n < outSize - 1) {
    std::uint32_t cp;
    int len;
    if (*p < 0x80) { cp = *p; len = 1; }
    else if ((*p & 0xE0) == 0xC0) { cp = *p & 0x1F; len = 2; }
    else if ((*p & 0xF0) == 0xE0) { cp = *p & 0x0F; len = 3; }
    else if ((*p & 0xF8) == 0xF0) { cp = *p & 0x07; len = 4; }
    else { ++p; out[n++] = '?'; continue; }
    bool bad = false;
    for (int i = 1; i < len; ++i) {
      // Also stops at the closing zero, so a sequence cut short is not read past its end.
      // Shortening len resumes at the odd byte: C3 41 gives '?' and then 'A'.
      if ((p[i] & 0xC0) != 0x80) { bad = true; len = i; break; }
      cp = (cp << 6) | (p[i] & 0x3F);
    }
    p += len;
    char c = '?';
    if (!bad) {
      // These ranges have the same numbers in both sets, so U+00E9 is simply 0xE9; the rest is
      // looked up in kHigh or stays '?'.
      if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) c = static_cast<char>(cp);
      else
        for (int i = 0; i < 32; ++i)
          if (kHigh[i] == cp && cp != 0) c = static_cast<char>(0x80 + i);
    }
    out[n++] = c;
  }
  out[n] = 0;
}

}  // namespace platform
