// The program with a hand on its window: once the window system is up and start-up has had
// time to finish, a helper thread asks the window to close, as its close button does. For
// the boot test, which cannot reach a window of the dummy video driver from outside.
#include <SDL.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "app/spine.h"

int main() {
  std::atomic<bool> ended{false};
  std::thread closer([&ended] {
    using Clock = std::chrono::steady_clock;
    const auto giveUp = Clock::now() + std::chrono::seconds(120);
    auto wait = [&](std::chrono::milliseconds step) {
      std::this_thread::sleep_for(step);
      return !ended.load() && Clock::now() < giveUp;
    };
    while (SDL_WasInit(SDL_INIT_EVENTS) == 0) {
      if (!wait(std::chrono::milliseconds(20))) return;
    }
    // Start-up goes on behind the window for a while; the close is meant for the main menu.
    for (int i = 0; i < 40; ++i) {
      if (!wait(std::chrono::milliseconds(50))) return;
    }
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    while (SDL_PushEvent(&close) != 1) {
      if (!wait(std::chrono::milliseconds(50))) return;
    }
  });
  const int code = WinMain(nullptr, nullptr, "", 1);
  ended.store(true);
  closer.join();
  return code;
}
