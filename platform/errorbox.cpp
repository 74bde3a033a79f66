/*
 * Shows modal error boxes through SDL and prints the text to standard error when there is no
 * display or SDL cannot show the box. An installed recorder is asked first and replaces both.
 * DebugBreakIfAttached stands apart and raises a trap only under a tracer.
 */
#include "platform/errorbox.h"

#include <SDL.h>
#include <signal.h>

#include <cstdio>
#include <cstring>
#include <mutex>

namespace platform {
namespace {
std::mutex g_recorderMutex;
BoxRecorder g_recorder;

bool DisplayAvailable() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && std::strcmp(driver, "dummy") == 0) return false;
  // SDL names no driver until its video part is initialised, so the environment decides instead.
  if (!driver) {
    const char* hint = SDL_getenv("SDL_VIDEODRIVER");
    if (hint && std::strcmp(hint, "dummy") == 0) return false;
    if (!SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY")) return false;
  }
  return true;
}

bool Recorded(const std::string& caption, const std::string& text, BoxAnswer& answer) {
  std::lock_guard lock(g_recorderMutex);
  if (!g_recorder) return false;
  // The recorder runs with the mutex held, so it must not show a box or change the recorder
  // itself.
  answer = g_recorder(caption, text);
  return true;
}
}  // namespace

BoxAnswer ShowAbortRetryIgnore(const std::string& caption, const std::string& text) {
  BoxAnswer answer = BoxAnswer::Ignore;
  if (Recorded(caption, text, answer)) return answer;
  if (DisplayAvailable()) {
    const SDL_MessageBoxButtonData buttons[] = {
        {0, 0, "Abort"},
        {0, 1, "Retry"},
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 2, "Ignore"},
    };
    SDL_MessageBoxData data{};
    data.flags = SDL_MESSAGEBOX_ERROR;
    data.title = caption.c_str();
    data.message = text.c_str();
    data.numbuttons = 3;
    data.buttons = buttons;
    // SDL gives -1 when the box is closed without a button, which ends as Ignore below.
    int id = -1;
    if (SDL_ShowMessageBox(&data, &id) == 0) {
      if (id == 0) return BoxAnswer::Abort;
      if (id == 1) return BoxAnswer::Retry;
      return BoxAnswer::Ignore;
    }
  }
  std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
  return BoxAnswer::Ignore;
}

void ShowMessageBox(const std::string& caption, const std::string& text) {
  // Only a recorder fills this, and its answer is dropped.
  BoxAnswer answer;
  if (Recorded(caption, text, answer)) return;
  if (DisplayAvailable() &&
      SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption.c_str(), text.c_str(), nullptr) == 0)
    return;
  std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
}

void SetBoxRecorder(BoxRecorder recorder) {
  std::lock_guard lock(g_recorderMutex);
  g_recorder = std::move(recorder);
}

void ClearBoxRecorder() {
  std::lock_guard lock(g_recorderMutex);
  g_recorder = nullptr;
}

void DebugBreakIfAttached() {
  // Only break when a tracer is attached; otherwise SIGTRAP would end the program.
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return;
  char line[256];
  int tracer = 0;
  while (std::fgets(line, sizeof line, f)) {
    if (std::strncmp(line, "TracerPid:", 10) == 0) {
      // atoi skips the tab after the colon: "TracerPid:\t1234" gives 1234. The value is 0 without
      // a tracer, and stays 0 when the line is not found.
      tracer = std::atoi(line + 10);
      break;
    }
  }
  std::fclose(f);
  if (tracer != 0) ::raise(SIGTRAP);
}

}  // namespace platform
