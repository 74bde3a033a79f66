// The whole program run by a test, without a window of its own to click: started in a
// private copy of the data folder (its entries linked, the saved games and the settings its
// own), on the manual timer, active; passes of the main loop with the pointer's and keys'
// window messages injected as the window would send them.
#pragma once
#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>

#include "app/spine.h"
#include "core/game_clock.h"
#include "core/game_settings.h"
#include "frontend/front_end_manager.h"
#include "frontend/front_end_screen.h"
#include "interface/dialogs/start_dialog.h"
#include "platform/paths.h"
#include "platform/timer.h"
#include "platform/window.h"
#include "widgets/desktop.h"
#include "widgets/image_button.h"
#include "widgets/text_button.h"

namespace app_test {

class ProgramRun {
 public:
  // In a copy of the working folder; false when the program did not start.
  bool Start(const std::string& playerName) {
    namespace fs = std::filesystem;
    old_ = fs::current_path();
    std::random_device seed;
    folder_ = fs::temp_directory_path() /
              ("vrek_program_" + std::to_string(seed()) + "_" + std::to_string(seed()));
    fs::create_directories(folder_ / "scenarios" / "save games");
    for (const fs::directory_entry& entry : fs::directory_iterator(old_)) {
      const std::string name = entry.path().filename().string();
      if (name == "config.kv" || name == "scenarios" || name.rfind("ScreenSave", 0) == 0) continue;
      fs::create_symlink(entry.path(), folder_ / name);
    }
    for (const fs::directory_entry& e : fs::directory_iterator(old_ / "scenarios"))
      if (e.is_regular_file()) fs::create_symlink(e.path(), folder_ / "scenarios" / e.path().filename());
    fs::current_path(folder_);
    platform::ForgetPathCache();
    platform::PeriodicTimer::SetManualMode(true);
    platform::ResetMessageQueue();
    g_ShutdownDone = false;
    g_ShutdownRequested = false;
    g_QuitRequested = false;
    started_ = StartProgram();
    if (!started_) return false;
    g_AppActive = 1;
    if (g_GameSettings != nullptr) g_GameSettings->SetPlayerName(playerName.c_str());
    return true;
  }
  void Finish() {
    if (started_) {
      // The settings stay as they were.
      delete g_GameSettings;
      g_GameSettings = nullptr;
      FinishProgram();
      started_ = false;
    }
    platform::PeriodicTimer::SetManualMode(false);
    if (!folder_.empty()) {
      std::error_code ignored;
      std::filesystem::current_path(old_, ignored);
      std::filesystem::remove_all(folder_, ignored);
      platform::ForgetPathCache();
      folder_.clear();
    }
  }

  // One pass of the main loop after a timer period, the pointer moved a pixel (a screen
  // counts its input delay in events).
  bool Pass() {
    if (g_GameClock) g_GameClock->Timer().StepManual(1);
    platform::InjectMessage({WM_MOUSEMOVE, 0, At(nudge_ ^= 1, 1), 0});
    return MainLoopPass(begun_);
  }
  // Passes, 2 ms apart, until the condition holds, within the seconds.
  bool RunUntil(const std::function<bool()>& done, int seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
      if (done()) return true;
      if (!Pass()) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
  }
  void ClickAt(int x, int y) {
    for (std::uint32_t message : {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP}) {
      platform::InjectMessage({message, 0, At(x, y), 0});
      MainLoopPass(begun_);
      MainLoopPass(begun_);
    }
  }
  void ClickButton(const CImageButton& b) { ClickAt(b.X() + b.GetWidth() / 2, b.Y() + b.GetHeight() / 2); }

  static CFrontEndScreen* Screen() {
    return g_FrontEnd != nullptr && g_FrontEnd->IsActive() ? g_FrontEnd->CurrentScreen() : nullptr;
  }
  static CStartDialog* StartDialog() {
    if (g_Desktop == nullptr) return nullptr;
    for (CElement* window : g_Desktop->WindowLayer())
      if (auto* dialog = dynamic_cast<CStartDialog*>(window)) return dialog;
    return nullptr;
  }
  // The start dialog's button, clicked where it is shown.
  void ConfirmStartDialog() {
    CStartDialog* dialog = StartDialog();
    if (dialog == nullptr || dialog->CloseButton() == nullptr) return;
    const CTextButton& b = *dialog->CloseButton();
    ClickAt(dialog->X() + b.X() + b.GetWidth() / 2, dialog->Y() + b.Y() + b.GetHeight() / 2);
  }
  static bool ClockCounts() { return g_GameClock != nullptr && g_GameClock->IsCounting(); }

 private:
  static LPARAM At(int x, int y) { return static_cast<LPARAM>((y << 16) | (x & 0xFFFF)); }

  std::filesystem::path old_;
  std::filesystem::path folder_;
  bool started_ = false;
  bool begun_ = false;
  int nudge_ = 0;
};

}  // namespace app_test
