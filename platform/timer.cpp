/*
 * Builds on the steady clock, so setting the wall clock disturbs nothing here. Start launches a
 * thread that sleeps to each deadline and calls back until Stop flags and joins it. A manual timer
 * has no thread and is stepped by its caller.
 */
#include "platform/timer.h"

#include <chrono>

namespace platform {
namespace {
std::atomic<bool> g_manual{false};
const auto g_start = std::chrono::steady_clock::now();
}  // namespace

std::uint32_t MonotonicMs() {
  auto d = std::chrono::steady_clock::now() - g_start;
  return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
}

void SleepMs(unsigned ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void PeriodicTimer::SetManualMode(bool manual) { g_manual = manual; }
bool PeriodicTimer::ManualMode() { return g_manual; }

PeriodicTimer::~PeriodicTimer() { Stop(); }

bool PeriodicTimer::Start(unsigned periodMs, Callback callback, void* context) {
  if (running_ || !callback || periodMs == 0) return false;
  periodMs_ = periodMs;
  callback_ = callback;
  context_ = context;
  stop_ = false;
  manual_ = g_manual;
  running_ = true;
  // Run reads the fields set above without a lock, so they must be in place first.
  if (!manual_) {
    try {
      thread_ = std::thread(&PeriodicTimer::Run, this);
    } catch (...) {
      running_ = false;
      return false;
    }
  }
  return true;
}

bool PeriodicTimer::Stop() {
  if (!running_) return false;
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  running_ = false;
  return true;
}

void PeriodicTimer::StepManual(int periods) {
  if (!running_ || !manual_) return;
  for (int i = 0; i < periods; ++i) callback_(context_);
}

void PeriodicTimer::Run() {
  using clock = std::chrono::steady_clock;
  const auto period = std::chrono::milliseconds(periodMs_);
  auto deadline = clock::now() + period;
  while (!stop_) {
    std::this_thread::sleep_until(deadline);
    // Stop may have come during the sleep; without this check one more callback would run.
    if (stop_) break;
    callback_(context_);
    deadline += period;
    // After a long stall (suspend), catch up at most a second's worth, then resync.
    auto now = clock::now();
    // With a 15 ms period, a 300 ms stall is made up by about 20 calls in a row; a 3 s stall is
    // dropped.
    if (now - deadline > std::chrono::seconds(1)) deadline = now + period;
  }
}

}  // namespace platform
