/*
 * Runs the front end as a small state machine in which one owned screen at a time receives the
 * draw calls and events. HandleEvent drives it: when a screen answers 1, its running flag decides
 * between forward and back, and the manager copies what it needs from the screen, deletes it and
 * calls ShowScreen for the next. ShowScreen and ShowScreenWith make screens through the factory
 * table and fall back to the main menu when an entry is empty. The constructor hands the manager
 * to the router and the widgets as callbacks, which the destructor takes back.
 */
#include "frontend/front_end_manager.h"

#include <exception>
#include <new>

#include "core/error.h"
#include "core/event.h"
#include "core/event_types.h"
#include "core/game_settings.h"
#include "core/receivers.h"
#include "core/text_database.h"
#include "frontend/front_end_screen.h"
#include "frontend/screens/client_setup.h"
#include "frontend/screens/connection.h"
#include "frontend/screens/credits.h"
#include "frontend/screens/end_screens.h"
#include "frontend/screens/host_setup.h"
#include "frontend/screens/lobby.h"
#include "frontend/screens/main_menu.h"
#include "frontend/screens/single_player.h"
#include "media/graphics.h"
#include "platform/system_time.h"
#include "widgets/message_box.h"
#include "widgets/widget_input.h"
#include "widgets/widget_services.h"

CFrontEndManager* g_FrontEnd = nullptr;

namespace {

void SaveSettings() {
  if (g_GameSettings != nullptr) g_GameSettings->Save();
}

}  // namespace

CFrontEndManager::CFrontEndManager() : CElement("Drawable") {
  // These callbacks hold this, so they must not outlive the manager; the destructor clears each of
  // them.
  receivers::Registered().frontEndHandleEvent = [this](CKVEvent* event) {
    return HandleEvent(event);
  };
  widget_services::Registered().frontEndActive = [this] { return IsActive(); };
  widget_services::Registered().showFrontEndScreen = [this](int id) { ShowScreen(id); };
  widget_services::Registered().setGameResult = [this](const std::string& text, int countryId, int kind) {
    SetShownGameResult(currentScreen_.get(), text, countryId, kind);
  };
  SetScreenFactory(kMainMenu, [](CFrontEndScreen*) { return std::make_unique<CMainMenuScreen>(); });
  SetScreenFactory(kSinglePlayer,
                   [](CFrontEndScreen*) { return std::make_unique<CSinglePlayerScreen>(); });
  SetScreenFactory(kConnection,
                   [](CFrontEndScreen*) { return std::make_unique<CConnectionScreen>(); });
  SetScreenFactory(kLanGame, [](CFrontEndScreen*) { return std::make_unique<CLanGameScreen>(); });
  SetScreenFactory(kTcpIp, [](CFrontEndScreen*) { return std::make_unique<CTcpIpScreen>(); });
  // The set-up screens take the parent only once they are whole, so that a construction
  // that fails leaves it to the manager.
  SetScreenFactory(kClientSetup, [](CFrontEndScreen* parent) {
    auto screen = std::make_unique<CClientSetupScreen>();
    screen->HoldParent(parent);
    return screen;
  });
  SetScreenFactory(kHostSetup, [](CFrontEndScreen* parent) {
    auto screen = std::make_unique<CHostSetupScreen>();
    screen->HoldParent(parent);
    return screen;
  });
  SetScreenFactory(kVictory, [](CFrontEndScreen*) { return std::make_unique<CVictoryScreen>(); });
  SetScreenFactory(kDefeat, [](CFrontEndScreen*) { return std::make_unique<CDefeatScreen>(); });
  SetScreenFactory(kCredits, [](CFrontEndScreen*) { return std::make_unique<CCreditsScreen>(); });
  SetScreenFactory(kLobby, [](CFrontEndScreen*) { return std::make_unique<CLobbyScreen>(); });
}

CFrontEndManager::~CFrontEndManager() {
  receivers::Registered().frontEndHandleEvent = nullptr;
  widget_services::Registered().frontEndActive = nullptr;
  widget_services::Registered().showFrontEndScreen = nullptr;
  widget_services::Registered().setGameResult = nullptr;
}

void CFrontEndManager::SetScreenFactory(int screenId, ScreenFactory factory) {
  // Ids outside the table are ignored, since the id indexes the array directly.
  if (screenId < 0 || screenId >= kScreenIdCount) return;
  factories_[static_cast<std::size_t>(screenId)] = std::move(factory);
}

bool CFrontEndManager::IsScreenId(int screenId) {
  // Ids 9 and 11 lie inside the table but name no screen; 11 only tells HandleEvent to start the
  // game. ShowScreen relies on this check before it indexes factories_.
  return (screenId >= 0 && screenId <= 8) || screenId == kCredits || screenId == kLobby;
}

int CFrontEndManager::SeedFromTime() {
  const platform::SystemTime t = platform::GetSystemTimeUtc();
  // The product is unsigned so that overflow wraps by definition: year 2000 and month 6 give
  // 12000, and the other six words multiply into that. The cast at the end can make the seed
  // negative.
  std::uint32_t seed = 1;
  for (std::uint16_t word : {t.year, t.month, t.dayOfWeek, t.day, t.hour, t.minute, t.second,
                             t.milliseconds})
    seed *= word;
  return static_cast<int>(seed);
}

void CFrontEndManager::DropScreen() {
  // Cleared first, so IsActive already answers false while the screen's destructor runs.
  active_ = 0;
  currentScreen_.reset();
}

// The id must already be checked, as it indexes the table unchecked. Failures are logged and
// become null here, so callers test the pointer and still own the parent.
std::unique_ptr<CFrontEndScreen> CFrontEndManager::MakeScreen(int screenId, CFrontEndScreen* parent) {
  const ScreenFactory& factory = factories_[static_cast<std::size_t>(screenId)];
  try {
    return factory(parent);
  } catch (const std::bad_alloc&) {
    LogLine("Front end: no memory for screen %d", screenId);
    return nullptr;
  } catch (const std::exception& failure) {
    // A screen that cannot start (the lobby without a usable name-server port).
    LogLine("Front end: screen %d: %s", screenId, failure.what());
    return nullptr;
  }
}

void CFrontEndManager::CloseScreen() { DropScreen(); }

void CFrontEndManager::MakeCurrent(std::unique_ptr<CFrontEndScreen> screen) {
  currentScreen_ = std::move(screen);
  active_ = 1;
}

void CFrontEndManager::ShowMainMenuAfterFailure() {
  // The ids kept so far led to a screen that could not be shown, so the way back starts afresh at
  // the main menu.
  stackDepth_ = 0;
  currentScreen_.reset();
  if (factories_[kMainMenu]) MakeCurrent(MakeScreen(kMainMenu, nullptr));
  else active_ = 1;
}

void CFrontEndManager::ShowScreen(int screenId) {
  if (!IsScreenId(screenId)) return;
  // Drawn before the factory runs, so the new seed is in place while the screen is constructed.
  if (screenId == kSinglePlayer || screenId == kHostSetup) sharedSeed_ = SeedFromTime();
  if (!factories_[static_cast<std::size_t>(screenId)]) {
    LogLine("Front end: screen %d does not exist yet; the main menu instead", screenId);
    ShowMainMenuAfterFailure();
    return;
  }
  if (screenId == kMainMenu) stackDepth_ = 0;
  // The old screen goes before the new one is constructed, so the two never exist side by side.
  currentScreen_.reset();
  std::unique_ptr<CFrontEndScreen> screen = MakeScreen(screenId, nullptr);
  // MakeScreen has already logged the reason; for the lobby the player is told as well.
  if (screen == nullptr && screenId == kLobby) {
    new CMessageBox(GetText("KB_NAME"), GetText("KB_NO_NAME_SERVER"), CMessageBox::kErrorLifetime);
    ShowMainMenuAfterFailure();
    return;
  }
  MakeCurrent(std::move(screen));
}

void CFrontEndManager::DiscardParent(CFrontEndScreen* parent) {
  if (parent == nullptr) return;
  // The parent may be the screen whose HandleInput is still on the call stack, and deleting it
  // there would pull the object from under its own running method. HandleEvent empties the list
  // once that call has returned.
  if (inScreenInput_ > 0) discardedParents_.emplace_back(parent);
  else delete parent;
}

// If the parent is the current screen, currentScreen_ gives it up without deleting it; otherwise
// MakeCurrent would destroy the parent that the new screen now holds.
void CFrontEndManager::ShowScreenWith(int screenId, CFrontEndScreen* parent) {
  if (screenId != kClientSetup && screenId != kHostSetup) return;
  if (screenId == kHostSetup) sharedSeed_ = SeedFromTime();
  // The parent is handed over whatever comes of it: the new screen holds it, or it goes.
  if (parent != nullptr && currentScreen_.get() == parent) (void)currentScreen_.release();
  if (!factories_[static_cast<std::size_t>(screenId)]) {
    LogLine("Front end: screen %d does not exist yet; the main menu instead", screenId);
    DiscardParent(parent);
    ShowMainMenuAfterFailure();
    return;
  }
  std::unique_ptr<CFrontEndScreen> screen = MakeScreen(screenId, parent);
  if (screen == nullptr) {
    // Nothing to show: the main menu stands in, as for a screen that does not exist.
    DiscardParent(parent);
    ShowMainMenuAfterFailure();
    return;
  }
  MakeCurrent(std::move(screen));
}

int CFrontEndManager::Draw(int parameter) {
  if (currentScreen_ != nullptr) currentScreen_->Draw(parameter);
  return 0;
}

int CFrontEndManager::HandleEvent(CKVEvent* event) {
  if (currentScreen_ == nullptr || event == nullptr) return 0;
  // Tested before the screen sees the event, so the key works on every screen and during its input
  // delay. Acting on the release gives one picture per key press.
  if (event->GetType() == _CKVEVT_KEYUP_ && widget_input::EventKey(*event) == kScreenshotKey) {
    CGraphics::SaveScreenshot();
    return 3;
  }
  // A count rather than a flag, so that with nested calls the discarded parents go only when the
  // outermost one returns.
  ++inScreenInput_;
  const int answer = currentScreen_->HandleInput(event);
  if (--inScreenInput_ == 0) discardedParents_.clear();
  // The pointer is tested again because the screen's input handling can itself have changed the
  // current screen.
  if (answer != 1 || currentScreen_ == nullptr) return answer;

  CFrontEndScreen& screen = *currentScreen_;
  const int id = screen.ScreenId();
  // The name is kept whether the player goes forward or back from this screen.
  if (id == kConnection && g_GameSettings != nullptr) {
    g_GameSettings->SetPlayerName(screen.EnteredPlayerName());
    SaveSettings();
  }
  if (id == kVictory) {
    // With the stack empty, going back from the credits ends at the main menu.
    stackDepth_ = 0;
    DropScreen();
    ShowScreen(kCredits);
    return 3;
  }
  if (screen.IsRunning()) {
    // Read before DropScreen, after which the reference screen points at a deleted object.
    const int next = screen.NextScreenId();
    if (next != kStartGame) {
      // Going from the main menu (0) through the connection screen (2) to the LAN screen (3)
      // leaves 0, 2 on the stack, and back from there pops 2. With ten ids kept, a further one is
      // only logged, so going back later skips that screen.
      if (stackDepth_ < kStackSize) backStack_[static_cast<std::size_t>(stackDepth_++)] = id;
      else LogLine("Front end: back stack full; screen %d not kept", id);
      DropScreen();
      ShowScreen(next);
      return 3;
    }
    // The path is copied out before the screen is deleted. No screen follows, so the front end
    // stays inactive and the main loop can start the game.
    startScenarioPath_ = screen.StartScenarioPath();
    stackDepth_ = 0;
    DropScreen();
    SaveSettings();
    return 3;
  }
  DropScreen();
  // Popped without pushing the screen just left, so going back repeatedly walks up to the main
  // menu, which also stands in for an empty stack.
  const int back = stackDepth_ > 0 ? backStack_[static_cast<std::size_t>(--stackDepth_)] : kMainMenu;
  ShowScreen(back);
  SaveSettings();
  return 3;
}

bool IsFrontEndActive() { return g_FrontEnd != nullptr && g_FrontEnd->IsActive(); }
