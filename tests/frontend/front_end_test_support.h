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
#include "widgets/image_button.h"
#include "widgets/option_row.h"
#include "world/country/country.h"
#include "world/session/game_mode.h"
#include "world/session/scenario_info.h"
#include "world/session/world_start.h"
#include "frontend/setup/country_choice.h"
#include "frontend/setup/file_list.h"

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
  // Replaces the linked scenarios folder by one of the test's own: the scenarios linked, an
  // empty "save games" folder, so that what a test writes there stays there.
  static void OwnScenariosFolder() {
    namespace fs = std::filesystem;
    const fs::path shared = fs::read_symlink("scenarios");
    fs::remove("scenarios");
    fs::create_directories("scenarios/save games");
    for (const fs::directory_entry& e : fs::directory_iterator(shared))
      if (e.is_regular_file()) fs::create_symlink(e.path(), fs::path("scenarios") / e.path().filename());
    platform::ForgetPathCache();
  }

 private:
  std::filesystem::path old_;
  std::filesystem::path folder_;
  std::unique_ptr<CFrontEndManager> manager_;
};

// The set-up screens' tests: a scenarios folder of the test's own (its scenarios linked, its
// saved games its own, so that what a test writes there stays there), the readers of the
// scenario headers, a fixed clock, and clicks on buttons, rows and shields.
class SetupScreenTest : public FrontEndTest {
 protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    OwnScenariosFolder();
    // The data-file keywords and the country tags, as start-up registers them.
    StartWorldReaders();
    platform::SetSystemTimeSource([] { return platform::SystemTime{2026, 12, 3, 30, 10, 20, 30, 400}; });
    g_ControlTypes.fill(kControlComputer);
  }
  void TearDown() override {
    FreeScenarioInfo();
    g_ControlTypes.fill(kControlComputer);
    FrontEndTest::TearDown();
  }
  int Click(int x, int y) {
    MoveMouse(x, y);
    Manager().HandleEvent(InputEvent(_CKVEVT_MOUSELBDOWN_, x, y).get());
    return Manager().HandleEvent(InputEvent(_CKVEVT_MOUSELBUP_, x, y).get());
  }
  int ClickButton(CImageButton& b) { return Click(b.X() + b.GetWidth() / 2, b.Y() + b.GetHeight() / 2); }
  // The row of a list by label, drawn once so that it has its place.
  static COptionRow* RowLabelled(CFileList& list, const std::string& label) {
    list.Draw(0);
    for (int i = 0; i < list.RowCount(); ++i)
      if (list.Row(i)->Label() == label) return list.Row(i);
    return nullptr;
  }
  int ClickRow(COptionRow& row) { return Click(row.X() + 2, row.Y() + row.GetHeight() / 2); }
  int ClickShieldOf(CCountryChoice& choice, int index) {
    CShieldButton* s = choice.Shield(index);
    return Click(s->X() + s->GetWidth() / 2, s->Y() + s->GetHeight() / 2);
  }
};

}  // namespace frontend_test
