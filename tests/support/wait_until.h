// Waiting in tests for what another thread, process or socket brings: the condition is asked
// again every few milliseconds until it holds or the time is up.
#pragma once
#include <chrono>
#include <functional>
#include <thread>

namespace testing_support {

// True as soon as the condition holds; false when it still does not after `ms` milliseconds.
inline bool WaitUntil(const std::function<bool()>& done, int ms = 5000) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace testing_support
