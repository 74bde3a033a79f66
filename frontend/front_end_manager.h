// The front-end manager: owns the one front-end screen shown at a time, makes screens by id,
// keeps the back stack of the ids that led to the current screen, and hands the main loop
// the scenario path and the shared seed of the next game. The main loop runs front-end
// frames while the front end is active.
#pragma once
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/element.h"

class CKVEvent;
class CFrontEndScreen;

class CFrontEndManager : public CElement {
 public:
  // Screen ids.
  static constexpr int kMainMenu = 0;
  static constexpr int kSinglePlayer = 1;
  static constexpr int kConnection = 2;
  static constexpr int kLanGame = 3;
  static constexpr int kTcpIp = 4;
  static constexpr int kClientSetup = 5;
  static constexpr int kHostSetup = 6;
  static constexpr int kVictory = 7;
  static constexpr int kDefeat = 8;
  static constexpr int kStartGame = 11;  // no screen: the game starts
  static constexpr int kCredits = 10;
  static constexpr int kLobby = 12;
  static constexpr int kScreenIdCount = 13;
  static constexpr int kStackSize = 10;
  static constexpr int kInitialSeed = 4711;
  // The game key of F4.
  static constexpr int kScreenshotKey = 252;

  // Makes the screen of an id; parent is the screen that hands over to it (the lobby, for
  // the set-up screens), null otherwise. Null or a throw: the screen could not be made. The
  // screen made owns the parent; a factory that fails leaves it alone (the manager deletes
  // it).
  using ScreenFactory = std::function<std::unique_ptr<CFrontEndScreen>(CFrontEndScreen* parent)>;

  // Registers itself with the router and the widgets and fills the table with the screens
  // that exist; inactive, no screen, seed 4711.
  CFrontEndManager();
  ~CFrontEndManager() override;
  CFrontEndManager(const CFrontEndManager&) = delete;
  CFrontEndManager& operator=(const CFrontEndManager&) = delete;

  // One entry of the table of screens (an empty function removes it).
  void SetScreenFactory(int screenId, ScreenFactory factory);
  // Whether the id names a screen (0 to 8, 10, 12).
  static bool IsScreenId(int screenId);

  // Makes the screen of the id current and sets the front end active. 0 empties the back
  // stack; 1 and 6 draw a new seed first. An id that names no screen changes nothing. A
  // screen not yet built gives the main menu. A lobby that cannot be made gives a message
  // box and the main menu.
  void ShowScreen(int screenId);
  // The client (5) or host (6) set-up screen handed over from the parent screen, which the
  // new screen then holds; other ids do nothing. When the set-up screen cannot be made the
  // parent is deleted all the same: at once, or, when it is the screen whose input is being
  // handled (the lobby hands over from its own HOST and JOIN), as soon as that returns; the
  // main menu is shown in its place.
  void ShowScreenWith(int screenId, CFrontEndScreen* parent);
  // Deletes the current screen (and what it holds), the front end inactive: the program's
  // shutdown, before the objects the screen may still use go.
  void CloseScreen();
  // Draws the current screen; 0.
  int Draw(int parameter) override;
  // 0 without a screen; F4 takes a screenshot (3); everything else goes to the screen, and
  // when it finished the manager goes forward, back or into the game (3).
  int HandleEvent(CKVEvent* event) override;

  bool IsActive() const { return active_ != 0; }
  CFrontEndScreen* CurrentScreen() const { return currentScreen_.get(); }
  const std::string& StartScenarioPath() const { return startScenarioPath_; }
  // The client set-up screen keeps the name of the file to fetch here until the transfer
  // starts (the transfer empties it).
  void SetStartScenarioPath(std::string path) { startScenarioPath_ = std::move(path); }
  int SharedSeed() const { return sharedSeed_; }
  // The client set-up screen writes the seed the host drew.
  void SetSharedSeed(int seed) { sharedSeed_ = seed; }
  int StackDepth() const { return stackDepth_; }
  int StackEntry(int index) const { return backStack_[static_cast<std::size_t>(index)]; }

  // The product of the eight 16-bit words of the UTC time, wrapping in 32 bits.
  static int SeedFromTime();

 private:
  // Deletes the current screen, the front end inactive first.
  void DropScreen();
  // Makes the screen through its factory; null when it failed.
  std::unique_ptr<CFrontEndScreen> MakeScreen(int screenId, CFrontEndScreen* parent);
  void MakeCurrent(std::unique_ptr<CFrontEndScreen> screen);
  void ShowMainMenuAfterFailure();
  // The parent of a hand-over that failed: deleted now, or kept until the screen's input
  // handling that is under way has returned.
  void DiscardParent(CFrontEndScreen* parent);

  std::unique_ptr<CFrontEndScreen> currentScreen_;
  unsigned char active_ = 0;
  std::array<int, kStackSize> backStack_{};
  int stackDepth_ = 0;
  std::string startScenarioPath_;
  int sharedSeed_ = kInitialSeed;
  std::array<ScreenFactory, kScreenIdCount> factories_{};
  // How deep the manager is in a screen's HandleInput, and the parents waiting for it to end.
  int inScreenInput_ = 0;
  std::vector<std::unique_ptr<CFrontEndScreen>> discardedParents_;
};

// Made at start-up, alive for the whole run.
extern CFrontEndManager* g_FrontEnd;

// IsFrontEndActive: the front end's screen-shown flag (false without a manager).
bool IsFrontEndActive();
