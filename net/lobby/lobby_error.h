// The lobby library's one diagnostic output: a block of labelled lines on standard error.
// It never stops the program, opens no window and writes no file.
#pragma once

// Writes, in order: the C run time's text for errno ("Perror:        : ..."), the message,
// the function, the file, the line and the last error code (errno stands in for it), each
// on its own flushed line, then two empty lines. The labels are padded so the values line
// up. Safe from any thread without a lock; lines of two reports may interleave.
void ReportError(const char* message, const char* function, const char* file, int line);

// One line on standard error for a fault another machine caused, at most one a second (the
// others are counted and named with the next line).
void LobbyLog(const char* text);
