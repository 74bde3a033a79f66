/*
 * Prints diagnostics to standard error in two forms: a labelled block built around errno for each
 * reported failure, and a single line held to a steady rate. The rate limit rests on two atomics
 * shared by all callers, so neither form takes a lock.
 */
#include "net/lobby/lobby_error.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

void PutLine(const char* label, const char* value) {
  std::fprintf(stderr, "%s%s\n", label, value);
  std::fflush(stderr);
}

}  // namespace

void ReportError(const char* message, const char* function, const char* file, int line) {
  // Saved before any output because the stdio calls below may change errno, and put back at the
  // end for the caller.
  const int lastError = errno;
  // What perror with the prefix "Perror:        " writes, through the thread-safe form.
  char text[256] = {};
  const char* reason = strerror_r(lastError, text, sizeof text);
  std::fprintf(stderr, "Perror:        : %s\n", reason);
  std::fflush(stderr);
  PutLine("ErrorMessage: ", message ? message : "");
  PutLine("Function:     ", function ? function : "");
  PutLine("File:         ", file ? file : "");
  std::fprintf(stderr, "Line:         %d\n", line);
  std::fflush(stderr);
  std::fprintf(stderr, "GetLastError:        %d\n", lastError);
  std::fprintf(stderr, "\n\n");
  std::fflush(stderr);
  errno = lastError;
}

#include <atomic>
#include <chrono>

void LobbyLog(const char* text) {
  static std::atomic<long long> last{-1000};
  static std::atomic<int> dropped{0};
  const long long now = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count();
  long long previous = last.load();
  // After a line at 5000 ms, a call at 5999 is counted and one at 6000 may print. When two threads
  // get here together, the exchange lets one through and the other is counted.
  if (now - previous < 1000 || !last.compare_exchange_strong(previous, now)) {
    ++dropped;
    return;
  }
  const int skipped = dropped.exchange(0);
  if (skipped > 0) {
    std::fprintf(stderr, "%s (and %d more)\n", text, skipped);
  } else {
    std::fprintf(stderr, "%s\n", text);
  }
  std::fflush(stderr);
}
