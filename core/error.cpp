#include "core/error.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "platform/errorbox.h"

int CriticalError(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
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

void LogLine(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  std::fprintf(stderr, "%s\n", text);
}
