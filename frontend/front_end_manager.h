// The front-end manager: shows the screens before and after a game and tells the rest of
// the program whether one is shown. Until the screens exist it stays active with no screen,
// so the main loop keeps running front-end frames over the desktop.
#pragma once
#include <string>

#include "core/element.h"

class CKVEvent;
class CFrontEndScreen;

class CFrontEndManager : public CElement {
 public:
  // Registers itself with the router and the widgets; inactive, no screen.
  CFrontEndManager();
  ~CFrontEndManager() override;
  CFrontEndManager(const CFrontEndManager&) = delete;
  CFrontEndManager& operator=(const CFrontEndManager&) = delete;

  // Makes the screen of the id current and sets the front-end-active flag (no screens are
  // made yet).
  void ShowScreen(int screenId);
  // Draws the current screen into the back buffer; nothing without one.
  int Draw(int parameter) override;
  // Events for the current screen; 0 without one.
  int HandleEvent(CKVEvent* event) override;

  bool IsActive() const { return active_ != 0; }
  CFrontEndScreen* CurrentScreen() const { return currentScreen_; }
  const std::string& StartScenarioPath() const { return startScenarioPath_; }
  int SharedSeed() const { return sharedSeed_; }

 private:
  unsigned char active_ = 0;
  CFrontEndScreen* currentScreen_ = nullptr;
  std::string startScenarioPath_;
  int sharedSeed_ = 0;
};

// Made at start-up, alive for the whole run.
extern CFrontEndManager* g_FrontEnd;

// IsFrontEndActive: the front end's screen-shown flag (false without a manager).
bool IsFrontEndActive();
