// Shared set-up of the front-end tests: the desktop window test screen, run in a private
// copy of the data folder (its entries linked, so that settings and screenshots the tests
// write never meet another test process), with the settings, the version text, the network
// stand-in and a front-end manager; and a recording screen that stands in for screens.
#pragma once
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/game_settings.h"
#include "frontend/front_end_manager.h"
#include "frontend/front_end_screen.h"
#include "media/draw.h"
#include "net/session/network.h"
#include "net/session/session.h"
#include "platform/paths.h"
#include "platform/system_time.h"
#include "tests/widgets/window_test_support.h"
#include "world/session/game_mode.h"

namespace frontend_test {

using widgets_test::InputEvent;
using widgets_test::KeyEvent;
using widgets_test::TypedEvent;

// What the recording screens saw, by screen id.
struct ScreenLog {
  std::vector<int> made;
  std::vector<int> deleted;
  int eventsSeen = 0;  // past the input delay
};
inline ScreenLog& Log() {
  static ScreenLog log;
  return log;
}

// A screen that finishes forward on the key 'f' and back on 'b'.
class RecordingScreen : public CFrontEndScreen {
 public:
  RecordingScreen(int screenId, int nextId, std::string path = "scenarios\\test",
                  std::string name = {})
      : CFrontEndScreen(nullptr), id_(screenId), next_(nextId), path_(std::move(path)),
        name_(std::move(name)) {
    Log().made.push_back(id_);
  }
  ~RecordingScreen() override { Log().deleted.push_back(id_); }

  int HandleInput(CKVEvent* event) override {
    if (const int answer = CFrontEndScreen::HandleInput(event)) return answer;
    ++Log().eventsSeen;
    if (event->GetType() != _CKVEVT_KEYUP_) return 0;
    const int key = widget_input::EventKey(*event);
    if (key == 'f') return 1;
    if (key == 'b') {
      SetRunning(false);
      return 1;
    }
    return 3;
  }
  int ScreenId() const override { return id_; }
  int NextScreenId() const override { return next_; }
  std::string StartScenarioPath() const override { return path_; }
  std::string EnteredPlayerName() const override { return name_; }

 private:
  int id_;
  int next_;
  std::string path_;
  std::string name_;
};

class FrontEndTest : public widgets_test::DesktopWindowTest {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    old_ = fs::current_path();
    std::random_device seed;
    folder_ = fs::temp_directory_path() /
              ("vrek_frontend_" + std::to_string(seed()) + "_" + std::to_string(seed()));
    fs::create_directories(folder_);
    for (const fs::directory_entry& entry : fs::directory_iterator(old_)) {
      const std::string name = entry.path().filename().string();
      if (name == "config.kv" || name.rfind("ScreenSave", 0) == 0) continue;
      fs::create_symlink(entry.path(), folder_ / name);
    }
    fs::current_path(folder_);
    platform::ForgetPathCache();
    widgets_test::DesktopWindowTest::SetUp();
    BuildBlendTables();  // the lightening and darkening of the flares and shadows
    Log() = {};
    FormatVersionText();
    g_GameSettings = new CGameSettings;
    g_GameSettings->SetPlayerName("Sigrid");
    g_Network = new CNetwork(false);
    manager_ = std::make_unique<CFrontEndManager>();
  }

  void TearDown() override {
    manager_.reset();
    FreeFrontEndShadows();
    if (g_Network != nullptr) g_Network->DestroySession();
    delete g_Network;
    g_Network = nullptr;
    delete g_GameSettings;
    g_GameSettings = nullptr;
    platform::SetSystemTimeSource(nullptr);
    widgets_test::DesktopWindowTest::TearDown();
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(folder_);
    platform::ForgetPathCache();
  }

  CFrontEndManager& Manager() { return *manager_; }
  // A recording screen for the id.
  void Record(int showId, int screenId, int nextId, std::string path = "scenarios\\test",
              std::string name = {}) {
    Manager().SetScreenFactory(showId, [=](CFrontEndScreen*) {
      return std::make_unique<RecordingScreen>(screenId, nextId, path, name);
    });
  }
  int CurrentId() {
    return Manager().CurrentScreen() ? Manager().CurrentScreen()->ScreenId() : -100;
  }
  // Lets the input delay of a new screen pass.
  void PassDelay() {
    for (int i = 0; i < CFrontEndScreen::kInputDelay; ++i)
      Manager().HandleEvent(InputEvent(_CKVEVT_MOUSEMOVE_, 1, 1).get());
  }
  int Send(int key) { return Manager().HandleEvent(KeyEvent(key).get()); }
  std::vector<int> Stack() {
    std::vector<int> ids;
    for (int i = 0; i < Manager().StackDepth(); ++i) ids.push_back(Manager().StackEntry(i));
    return ids;
  }
  static bool Exists(const std::string& file) { return std::filesystem::exists(file); }

 private:
  std::filesystem::path old_;
  std::filesystem::path folder_;
  std::unique_ptr<CFrontEndManager> manager_;
};

}  // namespace frontend_test
