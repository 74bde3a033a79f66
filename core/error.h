// The critical-error box used by every subsystem, the log, and the rate-limited lines for
// what other machines send.
#pragma once
#include <cstdint>
#include <mutex>
#include <unordered_map>

// Formats the text into the box "Critical error!" with Abort, Retry and Ignore.
// Answers 1 after Ignore, 0 after Retry; Abort ends the process at once.
// While an ErrorSink::kLog scope lives on the calling thread, the text goes to the log
// instead and the answer is 1, as after Ignore.
int CriticalError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A line for the log (standard error), never a box: for faults caused by other machines.
void LogLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Where LogLine's lines go (without their line break); null, the default: standard error.
using LogLineSink = void (*)(const char* line);
void SetLogLineSink(LogLineSink sink);

// Where CriticalError reports: the box, for the player's own files and the program's own
// faults; the log, while a file that another machine sent is read (a peer never raises a
// box on this machine, and Abort can never end the game).
enum class ErrorSink { kBox, kLog };

// Sets the calling thread's sink while it lives; scopes nest.
class CErrorSinkScope {
 public:
  explicit CErrorSinkScope(ErrorSink sink);
  ~CErrorSinkScope();
  CErrorSinkScope(const CErrorSinkScope&) = delete;
  CErrorSinkScope& operator=(const CErrorSinkScope&) = delete;

 private:
  ErrorSink previous_;
};
ErrorSink CurrentErrorSink();

// Log lines for input that is dropped: at most `perSecond` lines a second for each kind (an
// event type, or a reason of its own), so a peer that floods us with bad messages cannot
// flood the log. Lines held back are counted and the count is told in the kind's next line.
// Thread-safe.
class CRateLimitedLog {
 public:
  using Clock = std::uint32_t (*)();  // milliseconds, wrapping

  explicit CRateLimitedLog(int perSecond = 1);

  // Logs the line unless the kind has had its lines for this second; true when it went out.
  bool Log(int kind, const char* format, ...) __attribute__((format(printf, 3, 4)));
  // Lines of the kind held back since its last line.
  int HeldBack(int kind) const;
  // Forgets every kind.
  void Reset();
  // For tests: the time source (null: the monotonic clock).
  void SetClock(Clock clock);

 private:
  struct Kind {
    std::uint32_t windowStartMs = 0;
    int linesInWindow = 0;
    int heldBack = 0;
  };

  int perSecond_;
  Clock clock_ = nullptr;
  mutable std::mutex mutex_;
  std::unordered_map<int, Kind> kinds_;
};
