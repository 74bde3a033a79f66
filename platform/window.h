// The one game window and its message queue, over SDL. Input arrives as Windows-style
// messages that the registered window procedure handles.
#pragma once
#include <cstdint>

#include "platform/winapi.h"

namespace platform {

struct Message {
  std::uint32_t message = WM_NULL;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  std::uint32_t time = 0;
};

using WindowProc = LRESULT (*)(std::uint32_t message, WPARAM wParam, LPARAM lParam);

// Registers the procedure that DispatchMessage hands messages to.
void SetWindowProc(WindowProc proc);

// Opens the window: full screen over the desktop with a logical size of width x height
// and nearest scaling; windowed when fullscreen is false. False when SDL cannot make it.
bool CreateMainWindow(const char* title, int width, int height, bool fullscreen);
bool HasMainWindow();
// Closes the window; the procedure sees WM_DESTROY at once.
void DestroyMainWindow();
void ShowMouseCursor(bool show);

// True when a message waits (SDL events are translated first).
bool PeekMessagePending();
// Takes the next message, waiting for one; false when it is WM_QUIT.
bool GetMessage(Message& msg);
void DispatchMessage(const Message& msg);
void PostMessage(std::uint32_t message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
// The procedure's default for messages it does not handle.
LRESULT DefWindowProc(std::uint32_t message, WPARAM wParam, LPARAM lParam);

// Key state as GetKeyState reports it: bit 15 set while the key is down.
std::int16_t GetKeyState(int virtualKey);
// The mouse in window (logical) coordinates.
void GetCursorPos(int& x, int& y);
void GetWindowRect(PlatformRect& rect);

// For tests: feed a raw message into the queue as if SDL had produced it.
void InjectMessage(const Message& msg);
// For tests: forget queued messages and key state.
void ResetMessageQueue();

// Text conversion used for typed characters: one UTF-8 text into Windows-1252 bytes;
// characters with no Windows-1252 form become '?'.
void Utf8ToCp1252(const char* utf8, char* out, int outSize);

}  // namespace platform
