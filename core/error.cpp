/*
 * Formats error and log text into fixed buffers and routes it to a message box, a log sink or
 * standard error. CriticalError looks at the calling thread's sink setting, which CErrorSinkScope
 * changes and restores, and either asks the player or passes the text to a shared rate limiter.
 * The limiter counts lines per kind in one-second windows and hands those it lets through to
 * LogLine.
 */
#include "core/error.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "platform/errorbox.h"
#include "platform/timer.h"

namespace {

// Per thread, so a scope on one thread leaves the boxes of the others alone.
thread_local ErrorSink t_errorSink = ErrorSink::kBox;

// Reports of a file that another machine sent: a damaged file gives one report per fault,
// so these are held to a few lines a second as well.
CRateLimitedLog g_sinkLog(20);
// All redirected reports share this one kind, and so one allowance of 20 lines a second.
constexpr int kSinkLogKind = 0;

}  // namespace

int CriticalError(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (t_errorSink == ErrorSink::kLog) {
    // The finished text goes in as an argument, so a percent sign in it is not read as a format.
    g_sinkLog.Log(kSinkLogKind, "%s", text);
    return 1;
  }
  char box[1024];
  // Texts longer than the box buffer are cut to fit.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-truncation"
#endif
  std::snprintf(box, sizeof box, "\n---  %s  ---\nDo you still want to continue?", text);
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
  switch (platform::ShowAbortRetryIgnore("Critical error!", box)) {
    case platform::BoxAnswer::Abort: std::abort();
    case platform::BoxAnswer::Retry: platform::DebugBreakIfAttached(); return 0;
    default: return 1;
  }
}

namespace {
LogLineSink g_LogLineSink = nullptr;
}  // namespace

void SetLogLineSink(LogLineSink sink) { g_LogLineSink = sink; }

void LogLine(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (g_LogLineSink) {
    g_LogLineSink(text);
  } else {
    std::fprintf(stderr, "%s\n", text);
  }
}

// The old sink is saved before it is overwritten, so an inner scope gives back the outer scope's
// choice.
CErrorSinkScope::CErrorSinkScope(ErrorSink sink) : previous_(t_errorSink) { t_errorSink = sink; }

CErrorSinkScope::~CErrorSinkScope() { t_errorSink = previous_; }

ErrorSink CurrentErrorSink() { return t_errorSink; }

// A limit below 1 would hold back every line for good, so it is raised to 1.
CRateLimitedLog::CRateLimitedLog(int perSecond) : perSecond_(perSecond > 0 ? perSecond : 1) {}

bool CRateLimitedLog::Log(int kind, const char* format, ...) {
  int heldBack = 0;
  {
    // The lock covers only the counting; formatting and output come after it is released, so a
    // slow sink does not block other threads.
    std::lock_guard lock(mutex_);
    const std::uint32_t now = clock_ ? clock_() : platform::MonotonicMs();
    Kind& entry = kinds_[kind];
    // Unsigned subtraction survives the clock's wrap: from 0xFFFFFF00 to 0x00000100 is 512 ms. A
    // count of 0 marks a kind seen for the first time, whose start time means nothing yet.
    if (entry.linesInWindow == 0 || now - entry.windowStartMs >= 1000) {
      entry.windowStartMs = now;
      entry.linesInWindow = 0;
    }
    if (entry.linesInWindow >= perSecond_) {
      ++entry.heldBack;
      return false;
    }
    ++entry.linesInWindow;
    // At one line a second, three calls in a window print one line and count two; the first line
    // of a later window reports those 2 and restarts the count.
    heldBack = entry.heldBack;
    entry.heldBack = 0;
  }
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (heldBack > 0) {
    LogLine("%s (%d more like it held back)", text, heldBack);
  } else {
    LogLine("%s", text);
  }
  return true;
}

int CRateLimitedLog::HeldBack(int kind) const {
  std::lock_guard lock(mutex_);
  auto it = kinds_.find(kind);
  // Uses find, because operator[] would create an entry for an unknown kind.
  return it == kinds_.end() ? 0 : it->second.heldBack;
}

void CRateLimitedLog::Reset() {
  std::lock_guard lock(mutex_);
  kinds_.clear();
}

void CRateLimitedLog::SetClock(Clock clock) {
  std::lock_guard lock(mutex_);
  clock_ = clock;
}
