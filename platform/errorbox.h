// Modal boxes: the critical-error box and plain message boxes.
#pragma once
#include <functional>
#include <string>

namespace platform {

enum class BoxAnswer { Abort, Retry, Ignore, Ok };

// Abort / Retry / Ignore, Ignore the default. With no display the text goes to standard
// error and the answer is Ignore. An installed recorder takes the box instead.
BoxAnswer ShowAbortRetryIgnore(const std::string& caption, const std::string& text);
// A box with one OK button (an error icon).
void ShowMessageBox(const std::string& caption, const std::string& text);

// Tests install a recorder that sees every box (caption, text) and answers it.
using BoxRecorder = std::function<BoxAnswer(const std::string& caption, const std::string& text)>;
void SetBoxRecorder(BoxRecorder recorder);
void ClearBoxRecorder();

// Breaks into the debugger when one is attached (Retry).
void DebugBreakIfAttached();

}  // namespace platform
