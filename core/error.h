// The critical-error box used by every subsystem.
#pragma once

// Formats the text into the box "Critical error!" with Abort, Retry and Ignore.
// Answers 1 after Ignore, 0 after Retry; Abort ends the process at once.
int CriticalError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A line for the log (standard error), never a box: for faults caused by other machines.
void LogLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
