// What the in-game menu and its options page open of the interface's other windows: the
// hint window and the message settings page. Each is registered by its own window's code;
// until then the menu's button does nothing.
#pragma once
#include <functional>
#include <memory>

#include "core/element.h"

class CPicture;

namespace dialog_hooks {

struct Hooks {
  // Opens a hint window on the desktop.
  std::function<void()> openHintWindow;
  // The message settings page over the background; it answers 1 when it is closed.
  std::function<std::unique_ptr<CElement>(CPicture* background)> makeMessageSettings;
};

Hooks& Registered();

// Calls through the table; false or null when an entry is not set.
bool OpenHintWindow();
std::unique_ptr<CElement> MakeMessageSettings(CPicture* background);

}  // namespace dialog_hooks
