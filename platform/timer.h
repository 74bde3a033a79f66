// Monotonic time and the periodic timer thread that drives the game clock.
#pragma once
#include <atomic>
#include <cstdint>
#include <thread>

namespace platform {

// Milliseconds since an arbitrary start, wrapping like a 32-bit counter.
std::uint32_t MonotonicMs();
void SleepMs(unsigned ms);

// Calls a callback every period on its own thread, on absolute deadlines so that
// periods do not drift. The callback must only touch atomics.
// In manual mode (for tests) no thread runs: StepManual calls the callback directly.
class PeriodicTimer {
 public:
  using Callback = void (*)(void* context);

  PeriodicTimer() = default;
  PeriodicTimer(const PeriodicTimer&) = delete;
  PeriodicTimer& operator=(const PeriodicTimer&) = delete;
  ~PeriodicTimer();

  bool Start(unsigned periodMs, Callback callback, void* context);
  // False when the timer was not running.
  bool Stop();
  bool IsRunning() const { return running_.load(); }
  // Manual mode: call the callback n times now. Only while started in manual mode.
  void StepManual(int periods);

  // Timers started while manual mode is on run no thread.
  static void SetManualMode(bool manual);
  static bool ManualMode();

 private:
  void Run();

  std::atomic<bool> running_{false};
  std::atomic<bool> stop_{false};
  bool manual_ = false;
  unsigned periodMs_ = 15;
  Callback callback_ = nullptr;
  void* context_ = nullptr;
  std::thread thread_;
};

}  // namespace platform
