/*
 * Forwards calls to registered callbacks kept in a function-local static, built on first use, so
 * even code running during static initialisation can register.
 */
#include "interface/dialogs/dialog_hooks.h"

namespace dialog_hooks {

Hooks& Registered() {
  static Hooks hooks;
  return hooks;
}

bool OpenHintWindow() {
  if (!Registered().openHintWindow) return false;
  Registered().openHintWindow();
  return true;
}

std::unique_ptr<CElement> MakeMessageSettings(CPicture* background) {
  if (!Registered().makeMessageSettings) return nullptr;
  return Registered().makeMessageSettings(background);
}

}  // namespace dialog_hooks
