// The base of every front-end screen: its background picture, the running flag through
// which it asks for "forward" (set) or "back" (clear), a short input delay that swallows the
// first events after a screen change, and the shadow pictures and button labels that every
// screen shares.
#pragma once
#include <array>
#include <memory>
#include <string>

#include "core/element.h"
#include "widgets/button_label.h"

class CFont;
class CKVEvent;
class CPicture;
class CSurface;

class CFrontEndScreen : public CElement {
 public:
  static constexpr int kInputDelay = 5;

  // Loads the shared shadows on the first construction of any screen, and the background
  // when a file is given (kept in memory).
  explicit CFrontEndScreen(const char* backgroundFile);
  ~CFrontEndScreen() override;
  CFrontEndScreen(const CFrontEndScreen&) = delete;
  CFrontEndScreen& operator=(const CFrontEndScreen&) = delete;

  // 3 (swallowed) while the input delay lasts, else 0; an event received from another
  // machine passes and leaves the delay as it is. Screens call it first and return
  // its answer when it is not 0. Their own answers: 0 not handled, 1 finished (the manager
  // then goes forward or back by the running flag), 3 consumed.
  virtual int HandleInput(CKVEvent* event);
  // The background over the whole back buffer.
  int Draw(int parameter) override;

  virtual int ScreenId() const { return -1; }
  // Read only after the screen finished with its running flag set.
  virtual int NextScreenId() const { return -1; }
  // The scenario or saved game to start, without extension.
  virtual std::string StartScenarioPath() const { return "scenarios\\test"; }
  // The player name the screen holds (the connection screen's name box).
  virtual std::string EnteredPlayerName() const { return {}; }

  bool IsRunning() const { return running_ != 0; }
  void SetRunning(bool running) { running_ = running ? 1 : 0; }
  int InputDelay() const { return inputDelay_; }
  CSurface* Background() const { return background_.get(); }

 protected:
  std::unique_ptr<CSurface> background_;
  unsigned char running_ = 1;
  int inputDelay_ = kInputDelay;
};

// The shadows of the normal button, the big button, the double-size box and the triple-size
// box, drawn dark, 8 pixels left of what they belong to. Null until a screen is made.
enum FrontEndShadow : int {
  kShadowButton = 0,
  kShadowBigButton = 1,
  kShadowDoubleBox = 2,
  kShadowTripleBox = 3,
};
extern std::array<CPicture*, 4> g_FrontEndShadows;

// Deletes the four shadows (shutdown).
void FreeFrontEndShadows();
// Deletes each shadow and loads it again (after the credits).
void ReloadFrontEndShadows();
// Draws the shadow 8 pixels left of (x, y).
void DrawFrontEndShadow(int which, int x, int y);
// Posts a mouse move to where the pointer stands, so that the buttons under it show their
// hover look at once (a new screen calls it when made).
void PostPointerPosition();
