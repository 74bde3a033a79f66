// The in-game menu, its file dialog and its options page, on a headless screen.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "core/event.h"
#include "core/game_clock.h"
#include "core/game_settings.h"
#include "core/receivers.h"
#include "interface/dialogs/file_dialog.h"
#include "interface/dialogs/game_menu.h"
#include "interface/dialogs/game_options_window.h"
#include "interface/player/player_country.h"
#include "media/picture.h"
#include "platform/paths.h"
#include "tests/interface/desktop_screen.h"
#include "tests/interface/interface_test_support.h"
#include "tests/support/read_file.h"
#include "widgets/desktop.h"
#include "widgets/edit_box.h"
#include "widgets/message_box.h"
#include "widgets/option_row.h"
#include "widgets/question_box.h"
#include "widgets/radio_group.h"
#include "widgets/text_button.h"
#include "widgets/text_view.h"
#include "widgets/widget_input.h"
#include "widgets/widget_services.h"
#include "world/session/game_mode.h"
#include "world/session/scenario_info.h"

namespace {

using interface_test::InputEvent;

// The menu and its pages have no window frames.
class DialogTest : public interface_test::DesktopScreenTest {
 protected:
  DialogTest() : DesktopScreenTest(false) {}

  // The base SetUp builds the screen, desktop and mouse first. The clock and settings are made
  // here for each test, so a clock left counting or a changed record does not reach the next one.
  void SetUp() override {
    DesktopScreenTest::SetUp();
    // A failed ASSERT in the base SetUp returns only from that function, so the failure has to be
    // looked for here before more globals are built.
    if (HasFatalFailure()) return;
    g_GameClock = new CGameClock(15);
    g_GameSettings = new CGameSettings;
    // The resets come before isGameRunning is set, because a later reset would drop that answer
    // again.
    receivers::ResetHooks();
    widget_services::ResetHooks();
    receivers::Registered().isGameRunning = [] { return true; };
    testing_support::ClearBoxes();
  }
  void TearDown() override {
    // The menu goes while the desktop, the draw list and the clock still exist. The lines below
    // delete all three.
    CloseGameMenu();
    DesktopScreenTest::TearDown();
    delete g_GameClock;
    g_GameClock = nullptr;
    delete g_GameSettings;
    g_GameSettings = nullptr;
    // Cleared but not deleted: the tutorial test points this at a header on its own stack, which
    // is already gone when TearDown runs.
    g_ScenarioInfo = nullptr;
    game::SetModeHooks({});
    receivers::ResetHooks();
    widget_services::ResetHooks();
  }
  // A press and a release at the point, offered as the router offers them.
  static int ClickMenu(int x, int y) {
    // The widgets can ask for the mouse through the source as well as read it from the event, so
    // both have to name the same point.
    MoveMouse(x, y);
    receivers::ModalDialogHandleEvent(InputEvent(_CKVEVT_MOUSELBDOWN_, x, y).get());
    return receivers::ModalDialogHandleEvent(InputEvent(_CKVEVT_MOUSELBUP_, x, y).get());
  }
  // Sends the events straight to one widget, past the modal dialog hook, for pages that a test
  // holds without a menu. The point is in screen coordinates, and the answer is that of the
  // release.
  template <class T>
  static int Click(T& target, int x, int y) {
    MoveMouse(x, y);
    target.HandleEvent(InputEvent(_CKVEVT_MOUSELBDOWN_, x, y).get());
    return target.HandleEvent(InputEvent(_CKVEVT_MOUSELBUP_, x, y).get());
  }
  // A whole click goes first, so the line under the mouse is already selected when the double
  // click arrives.
  template <class T>
  static int DoubleClick(T& target, int x, int y) {
    Click(target, x, y);
    return target.HandleEvent(InputEvent(_CKVEVT_MOUSELBDOUBLECLICK_, x, y).get());
  }
  // Hides the base helper of the same name. No window position is added, because the X and Y of
  // these buttons are already screen coordinates. The click can delete the menu, so g_ModalDialog
  // must be read again afterwards.
  static void ClickButton(CImageButton& button) {
    ClickMenu(button.X() + button.GetWidth() / 2, button.Y() + button.GetHeight() / 2);
  }
  template <class T>
  static void Press(T& target, CImageButton& button) {
    Click(target, button.X() + button.GetWidth() / 2, button.Y() + button.GetHeight() / 2);
  }
  // The predicate is a plain function pointer, so a lambda passed here cannot capture anything.
  static int WindowsOf(bool (*is)(CElement*)) {
    int n = 0;
    for (CElement* window : g_Desktop->WindowLayer()) n += is(window) ? 1 : 0;
    return n;
  }
};

// ---------------------------------------------------------------------------------------

using GameMenuTest = DialogTest;

TEST_F(GameMenuTest, InATutorialSaveAndLoadCannotBePressed) {
  ScenarioInfo header;
  header.tutorial = true;
  g_ScenarioInfo = &header;
  OpenGameMenu();
  ASSERT_NE(g_ModalDialog, nullptr);
  // The assertion inside the loop guards the lines after it: if a press did close the menu, the
  // test stops instead of reading through a null pointer.
  for (int which : {CGameMenu::kSave, CGameMenu::kLoad}) {
    ClickButton(g_ModalDialog->ButtonAt(which));
    ASSERT_NE(g_ModalDialog, nullptr);
    EXPECT_EQ(g_ModalDialog->FileDialog(), nullptr);
    EXPECT_TRUE(g_ModalDialog->ButtonAt(which).IsDisabled());
    EXPECT_EQ(g_ModalDialog->ButtonAt(which).CurrentFrame(), CImageButton::kDisabledFrame);
  }
  // The other buttons still work: back closes the menu.
  ClickButton(g_ModalDialog->ButtonAt(CGameMenu::kBack));
  // Back takes the menu away within the click itself. A confirmed file dialog leaves it standing
  // as finished until one more event comes, as the load and save tests show.
  EXPECT_EQ(g_ModalDialog, nullptr);
}

TEST_F(GameMenuTest, LoadingANameThatDoesNotExistShowsNofileAndClosesWithoutLoading) {
  OpenGameMenu();
  ClickButton(g_ModalDialog->ButtonAt(CGameMenu::kLoad));
  ASSERT_NE(g_ModalDialog->FileDialog(), nullptr);
  EXPECT_TRUE(g_ModalDialog->LoadDialogOpen());
  EXPECT_EQ(g_ModalDialog->FileDialog()->Folder(), "scenarios\\save games");
  // No line of the list is selected, so OK takes the typed name. It must match no file in the save
  // folder.
  g_ModalDialog->FileDialog()->NameField().SetText("no such game here");
  ClickButton(g_ModalDialog->FileDialog()->OkButton());
  ASSERT_NE(g_ModalDialog, nullptr);
  // OK has two effects at once: the file dialog is gone and the menu is marked finished, while the
  // menu object itself still exists.
  EXPECT_TRUE(g_ModalDialog->Finished());
  EXPECT_EQ(g_ModalDialog->FileDialog(), nullptr);
  // The message box sits in the desktop's window layer and not in the menu, so it outlives the
  // menu. The desktop deletes it in TearDown.
  EXPECT_EQ(WindowsOf([](CElement* w) { return dynamic_cast<CMessageBox*>(w) != nullptr; }), 1);
  // The next event reports the menu done; the hook deletes it.
  EXPECT_EQ(receivers::ModalDialogHandleEvent(InputEvent(_CKVEVT_MOUSEMOVE_, 1, 1).get()), 1);
  EXPECT_EQ(g_ModalDialog, nullptr);
  EXPECT_FALSE(widget_services::ModalDialogOpen());
}

TEST_F(GameMenuTest, TheClockStopsOutsideANetworkGameOnly) {
  // The clock has to be counting beforehand, or neither the stop on opening nor the restart on
  // closing could be seen.
  g_GameClock->StartCounting();
  ASSERT_TRUE(g_GameClock->IsCounting());
  OpenGameMenu();
  EXPECT_FALSE(g_GameClock->IsCounting());
  ClickButton(g_ModalDialog->ButtonAt(CGameMenu::kBack));
  EXPECT_EQ(g_ModalDialog, nullptr);
  EXPECT_TRUE(g_GameClock->IsCounting());

  // The mode is set before the second menu is opened, so opening already finds a network game.
  // TearDown puts empty hooks back.
  game::ModeHooks network;
  network.isMultiplayer = [] { return true; };
  game::SetModeHooks(network);
  OpenGameMenu();
  EXPECT_TRUE(g_GameClock->IsCounting());
  ClickButton(g_ModalDialog->ButtonAt(CGameMenu::kBack));
  EXPECT_TRUE(g_GameClock->IsCounting());
}

TEST_F(GameMenuTest, CancellingEitherFileDialogReturnsToTheButtons) {
  OpenGameMenu();
  // Both dialogs are tried in the same menu, so the second pass also shows that a cancelled save
  // leaves the buttons working.
  for (int which : {CGameMenu::kSave, CGameMenu::kLoad}) {
    ClickButton(g_ModalDialog->ButtonAt(which));
    ASSERT_NE(g_ModalDialog->FileDialog(), nullptr);
    ClickButton(g_ModalDialog->FileDialog()->CancelButton());
    ASSERT_NE(g_ModalDialog, nullptr);
    EXPECT_EQ(g_ModalDialog->FileDialog(), nullptr);
    EXPECT_FALSE(g_ModalDialog->Finished());
    EXPECT_FALSE(g_ModalDialog->SaveDialogOpen() || g_ModalDialog->LoadDialogOpen());
  }
  // Options and its CANCEL also come back.
  ClickButton(g_ModalDialog->ButtonAt(CGameMenu::kOptions));
  ASSERT_NE(g_ModalDialog->OptionsWindow(), nullptr);
  ClickButton(g_ModalDialog->OptionsWindow()->CancelButton());
  EXPECT_EQ(g_ModalDialog->OptionsWindow(), nullptr);
  EXPECT_FALSE(g_ModalDialog->Finished());
}

TEST_F(GameMenuTest, QuitAsksTheQuestionOfTheSessionAndClosesTheMenu) {
  struct Case {
    bool open;
    bool server;
    const char* key;
  };
  // The first case is a server without an open session and still expects QUIT: the server answer
  // counts only once a session is open, where it chooses between QUITHOST and QUITCLIENT.
  for (const Case c : {Case{false, true, "QUIT"}, Case{true, true, "QUITHOST"},
                       Case{true, false, "QUITCLIENT"}}) {
    // The hooks stay registered after this pass of the loop ends, so they hold the case by value.
    receivers::Registered().isSessionOpen = [c] { return c.open; };
    receivers::Registered().isServer = [c] { return c.server; };
    OpenGameMenu();
    ClickButton(g_ModalDialog->ButtonAt(CGameMenu::kQuit));
    EXPECT_EQ(g_ModalDialog, nullptr) << c.key;
    CQuestionBox* box = nullptr;
    for (CElement* window : g_Desktop->WindowLayer())
      if (auto* q = dynamic_cast<CQuestionBox*>(window)) box = q;
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Key(), c.key);
    EXPECT_EQ(box->Value(), 0);
    // The desktop deletes what is left in its window layer, so the box must leave the layer before
    // it is deleted here. This also leaves the next pass with only its own box to find.
    g_Desktop->RemoveWindow(box);
    delete box;
  }
}

TEST_F(GameMenuTest, AConfirmedSaveIsLeftToTheSessionWithTheDefaultName) {
  OpenGameMenu();
  ClickButton(g_ModalDialog->ButtonAt(CGameMenu::kSave));
  ASSERT_NE(g_ModalDialog->FileDialog(), nullptr);
  const std::string name = g_ModalDialog->FileDialog()->NameField().Text();
  EXPECT_EQ(name, CGameMenu::DefaultSaveName());
  // The clock from SetUp has not moved and its date lies in January. The month comes from the text
  // database, so the check follows the loaded language.
  const std::string month = GetText("JANUARY");
  EXPECT_NE(name.find("_" + month + "_"), std::string::npos) << name;
  // The path is the folder, a backslash and the name, without an extension.
  EXPECT_EQ(g_ModalDialog->FileDialog()->GetPath(), "scenarios\\save games\\" + name);
  ClickButton(g_ModalDialog->FileDialog()->OkButton());
  ASSERT_NE(g_ModalDialog, nullptr);
  EXPECT_TRUE(g_ModalDialog->Finished());
  EXPECT_EQ(receivers::ModalDialogHandleEvent(InputEvent(_CKVEVT_MOUSEMOVE_, 1, 1).get()), 1);
  EXPECT_EQ(g_ModalDialog, nullptr);
}

TEST_F(GameMenuTest, TheMenuAndItsPagesAsAPersonSeesThem) {
  OpenGameMenu();
  // Each picture starts from a cleared buffer, or the page drawn before would show through where
  // the new one draws nothing.
  g_BackBuffer->Fill(0);
  g_DrawList->DrawAll();
  EXPECT_TRUE(interface_test::WriteBackBuffer("game_menu.bmp"));
  ClickButton(g_ModalDialog->ButtonAt(CGameMenu::kSave));
  g_BackBuffer->Fill(0);
  g_DrawList->DrawAll();
  EXPECT_TRUE(interface_test::WriteBackBuffer("save_dialog.bmp"));
  ClickButton(g_ModalDialog->FileDialog()->CancelButton());
  ClickButton(g_ModalDialog->ButtonAt(CGameMenu::kOptions));
  CRadioOptionRow* speed = g_ModalDialog->OptionsWindow()->Row(0);
  ASSERT_NE(speed, nullptr);
  g_DrawList->DrawAll();  // the list places its rows
  // A press 4 pixels inside the row's corner opens it, so the picture shows its choices. It goes
  // through the menu, which passes it on to the options page.
  ClickMenu(speed->X() + 4, speed->Y() + 4);
  g_BackBuffer->Fill(0);
  g_DrawList->DrawAll();
  EXPECT_TRUE(interface_test::WriteBackBuffer("game_options.bmp"));
}

// ---------------------------------------------------------------------------------------

class FileDialogTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    // The tree carries the name of the running test, for example fd_CancelFinishesUnconfirmed, so
    // two tests do not share one.
    root_ = std::string("fd_") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    namespace fs = std::filesystem;
    // A run that was cut short can leave its tree behind, and the exact lists expected below need
    // a fresh start.
    fs::remove_all(root_);
    // Each folder stands for one rule of the list: x.y has a dot in its name, .hidden and ro must
    // be left out, and sub holds a further folder to go into.
    for (const char* d : {"sub", "x.y", ".hidden", "ro", "sub/deeper"}) fs::create_directories(root_ + "/" + d);
    for (const char* f : {"a.b.kvg", "B.kvg", "c.txt", "sub/inner.kvg", "x.y/z.kvg"})
      std::ofstream(root_ + "/" + f) << "x";
    ::chmod((root_ + "/ro").c_str(), 0555);
    // Paths looked up before the tree existed may still be cached.
    platform::ForgetPathCache();
    background_ = std::make_unique<CPicture>(CGameMenu::kBackground);
    // This position is the origin of the points the tests click: LinePoint starts from the same
    // 235.
    background_->SetPosition(235, 80);
  }
  void TearDown() override {
    ::chmod((root_ + "/ro").c_str(), 0755);
    // With an error code remove_all does not throw, so the rest of the teardown still runs if the
    // removal fails.
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
    background_.reset();
    DialogTest::TearDown();
  }
  // The dialog gets a bare pointer to the picture, which the fixture owns. The dialog is a local
  // of the test, so it is gone before TearDown frees the picture. "typed" is what the name field
  // holds at first.
  std::unique_ptr<CFileDialog> Make(const std::string& folder) {
    return std::make_unique<CFileDialog>("Load Game", background_.get(), "typed", folder.c_str(),
                                         "kvg");
  }
  // The texts keep their leading codes, %070 on folders and %067 on saved games, so a comparison
  // checks the kind of entry as well as its name.
  static std::vector<std::string> Lines(const CFileDialog& dialog) {
    std::vector<std::string> out;
    for (int i = 0; i < dialog.List().LineCount(); ++i) out.push_back(dialog.List().LineAt(i).fullText);
    return out;
  }
  // A point on visible line i of the dialog's list.
  static std::pair<int, int> LinePoint(const CFileDialog& dialog, int i) {
    return {235 + 42 + 20, dialog.List().RowTop(i) + 4};
  }
  std::string root_;
  std::unique_ptr<CPicture> background_;
};

TEST_F(FileDialogTest, ListsFoldersThenSavedGamesUnderTheirWholeNames) {
  auto dialog = Make(root_);
  // No backslash after the first character: no parent entry. No dot-folder, no read-only
  // folder, no file of another extension.
  EXPECT_EQ(Lines(*dialog),
            (std::vector<std::string>{"%070[sub]", "%070[x.y]", "%067a.b", "%067B"}));
  EXPECT_EQ(dialog->List().LineAt(0).value, 0);
  EXPECT_EQ(dialog->List().LineAt(2).value, 0x10002);
  // The list is drawn by the dialog, not by the draw list.
  g_DrawList->RemoveAll(dialog.get());
  bool listed = false;
  for (auto& entry : *g_DrawList) listed |= entry.object == &dialog->List();
  EXPECT_FALSE(listed);
}

TEST_F(FileDialogTest, ParentAndFolderEntriesRefillTheList) {
  auto dialog = Make(root_);
  auto [x, y] = LinePoint(*dialog, 1);
  DoubleClick(*dialog, x, y);  // into "x.y", dots and all
  // The folder now contains a backslash, which is why the new list begins with a parent entry
  // while the root's list had none.
  EXPECT_EQ(dialog->Folder(), root_ + "\\x.y");
  EXPECT_EQ(Lines(*dialog), (std::vector<std::string>{"%070[ . . ]", "%067z"}));
  EXPECT_EQ(dialog->List().LineAt(0).value, CFileDialog::kParentEntry);
  std::tie(x, y) = LinePoint(*dialog, 0);
  DoubleClick(*dialog, x, y);  // back up
  EXPECT_EQ(dialog->Folder(), root_);
  EXPECT_FALSE(dialog->finished);
  // OK with a folder selected goes into it.
  std::tie(x, y) = LinePoint(*dialog, 0);
  Click(*dialog, x, y);
  Press(*dialog, dialog->OkButton());
  EXPECT_EQ(dialog->Folder(), root_ + "\\sub");
  EXPECT_EQ(Lines(*dialog), (std::vector<std::string>{"%070[ . . ]", "%070[deeper]", "%067inner"}));
  EXPECT_FALSE(dialog->finished);
  std::tie(x, y) = LinePoint(*dialog, 0);
  Click(*dialog, x, y);
  Press(*dialog, dialog->OkButton());
  EXPECT_EQ(dialog->Folder(), root_);
}

TEST_F(FileDialogTest, OkWithoutASelectionConfirmsTheTypedName) {
  auto dialog = Make(root_);
  Press(*dialog, dialog->OkButton());
  EXPECT_TRUE(dialog->finished);
  EXPECT_TRUE(dialog->confirmed);
  EXPECT_EQ(dialog->GetPath(), root_ + "\\typed");
}

TEST_F(FileDialogTest, AFileIsPickedByItsWholeName) {
  auto dialog = Make(root_);
  auto [x, y] = LinePoint(*dialog, 2);
  Click(*dialog, x, y);
  EXPECT_STREQ(dialog->NameField().Text(), "a.b");
  EXPECT_FALSE(dialog->finished);
  DoubleClick(*dialog, x, y);
  EXPECT_TRUE(dialog->finished);
  EXPECT_TRUE(dialog->confirmed);
  // Only the last extension is cut from the listed name. Cutting at the first dot would give
  // a.kvg, a file that is not there.
  EXPECT_EQ(dialog->GetPath() + ".kvg", root_ + "\\a.b.kvg");
  EXPECT_TRUE(platform::DataFileExists(dialog->GetPath() + ".kvg"));
}

TEST_F(FileDialogTest, CancelFinishesUnconfirmed) {
  auto dialog = Make(root_);
  Press(*dialog, dialog->CancelButton());
  // finished says that the dialog is over and confirmed says how, so a caller has to look at both.
  EXPECT_TRUE(dialog->finished);
  EXPECT_FALSE(dialog->confirmed);
}

// ---------------------------------------------------------------------------------------

class GameOptionsTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    background_ = std::make_unique<CPicture>(CGameMenu::kBackground);
    background_->SetPosition(235, 80);
  }
  void TearDown() override {
    // The window was given a pointer to the background, so it goes first.
    window_.reset();
    background_.reset();
    // old_ is set only by MakeInOwnFolder. A test that made its window directly never left the
    // working folder and has nothing to restore.
    if (!old_.empty()) {
      std::filesystem::current_path(old_);
      std::error_code ignored;
      std::filesystem::remove_all(folder_, ignored);
      // Cached paths may still point into the folder just removed.
      platform::ForgetPathCache();
    }
    // The fog switch is a global that the OK test turns on, and it would carry over into later
    // tests.
    g_FogOff = false;
    DialogTest::TearDown();
  }
  // The window is made with the data folder's pictures; then the working folder becomes an
  // empty one of the test's own, holding only the config.kv the test writes.
  void MakeInOwnFolder() {
    window_ = std::make_unique<CGameOptionsWindow>(background_.get());
    namespace fs = std::filesystem;
    old_ = fs::current_path();
    std::random_device seed;
    folder_ = fs::temp_directory_path() / ("vrek_options_" + std::to_string(seed()));
    fs::create_directories(folder_);
    fs::current_path(folder_);
    // Names such as config.kv must now be looked up in the new folder, not taken from earlier
    // answers.
    platform::ForgetPathCache();
  }
  void OpenRow(int i) {
    window_->Draw(0);  // the list places its rows
    CRadioOptionRow* row = window_->Row(i);
    Click(*window_, row->X() + 4, row->Y() + 4);
    row->Draw(0);  // places the choice buttons
  }
  void Choose(int row, int choice) {
    OpenRow(row);
    CRadioButton* button = nullptr;
    // The search only proves that the row offers this choice. The click below goes to a computed
    // point, not to the button found.
    for (CElement* e : window_->Row(row)->Group().Buttons())
      if (static_cast<CRadioButton*>(e)->Id() == choice) button = static_cast<CRadioButton*>(e);
    ASSERT_NE(button, nullptr);
    // The choices stand 17 pixels apart, measured from the background's corner at (235, 80).
    // Choice 0 is clicked at (367, 326) and choice 6 at (367, 428).
    Click(*window_, 235 + 128 + 4, 80 + 242 + 17 * choice + 4);
  }
  static std::string Read(const char* path) {
    return testing_support::ReadWholeFile(path);
  }
  std::unique_ptr<CPicture> background_;
  std::unique_ptr<CGameOptionsWindow> window_;
  std::filesystem::path old_;
  std::filesystem::path folder_;
};

TEST_F(GameOptionsTest, CancelLeavesTheRecordAndConfigUntouched) {
  g_GameSettings->record.gameSpeed = 3;
  MakeInOwnFolder();
  // Saved after the folder was changed, so the file lands in the test's own folder and there is
  // something to compare with after the cancel.
  ASSERT_TRUE(g_GameSettings->Save());
  const std::string before = Read("config.kv");
  Choose(0, 6);
  // The row already shows 6 while the record keeps 3: a choice stays in its row until OK.
  EXPECT_EQ(window_->Row(0)->GetValue(), 6);
  Choose(1, 0);
  Press(*window_, window_->CancelButton());
  EXPECT_TRUE(window_->done);
  EXPECT_EQ(g_GameSettings->record.gameSpeed, 3);
  EXPECT_EQ(Read("config.kv"), before);
  EXPECT_FALSE(g_FogOff);
}

TEST_F(GameOptionsTest, OkWritesTheFourFieldsAndAppliesTheFog) {
  // Each starting value differs from the choice made for it below, so a field that was not written
  // would show. aiAggressiveness has no choice made for it and must keep its 2.
  g_GameSettings->record.gameSpeed = 3;
  g_GameSettings->record.fogOfWar = 1;
  g_GameSettings->record.autoSave = 0;
  g_GameSettings->record.musicLevel = 1;
  g_GameSettings->record.aiAggressiveness = 2;
  MakeInOwnFolder();
  Choose(0, 7);
  Choose(1, 0);
  Choose(2, 4);
  Choose(3, 0);
  Press(*window_, window_->OkButton());
  EXPECT_TRUE(window_->done);
  const CGameSettingsRecord& r = g_GameSettings->record;
  EXPECT_EQ(r.gameSpeed, 7);
  EXPECT_EQ(r.fogOfWar, 0);
  EXPECT_EQ(r.autoSave, 4);
  EXPECT_EQ(r.musicLevel, 0);
  EXPECT_EQ(r.aiAggressiveness, 2);
  // The switch is the inverse of the field: fogOfWar 0 turns g_FogOff on.
  EXPECT_TRUE(g_FogOff);
  // A second settings object reads the file back, which shows that OK wrote to disk and not only
  // to the global record.
  CGameSettings stored;
  stored.Load();
  EXPECT_EQ(stored.record.gameSpeed, 7);
  EXPECT_EQ(stored.record.fogOfWar, 0);
  EXPECT_EQ(stored.record.autoSave, 4);
  EXPECT_EQ(stored.record.musicLevel, 0);
}

TEST_F(GameOptionsTest, RowsOpenOneAtATimeAndTheSpeedRowOffersEightSpeeds) {
  window_ = std::make_unique<CGameOptionsWindow>(background_.get());
  EXPECT_EQ(window_->Row(0)->Count(), 8);
  EXPECT_EQ(window_->Row(1)->Count(), 2);
  EXPECT_EQ(window_->Row(2)->Count(), 5);
  EXPECT_EQ(window_->Row(3)->Count(), 2);
  OpenRow(0);
  EXPECT_TRUE(window_->Row(0)->open);
  // OpenRow draws the window first, so row 2 is clicked where it stands now that row 0 is open.
  OpenRow(2);
  EXPECT_FALSE(window_->Row(0)->open);
  EXPECT_TRUE(window_->Row(2)->open);
  EXPECT_EQ(window_->OpenRow(), window_->Row(2));
}

TEST_F(GameOptionsTest, InANetworkGameTheRowsOpenButCannotChange) {
  // The rows are locked for a network game with the front end not active, so both answers are
  // given before the window is made.
  game::ModeHooks network;
  network.isMultiplayer = [] { return true; };
  network.frontEndActive = [] { return false; };
  game::SetModeHooks(network);
  g_GameSettings->record.gameSpeed = 2;
  window_ = std::make_unique<CGameOptionsWindow>(background_.get());
  // The choice button exists and is clicked, yet the row keeps the 2 from the record.
  Choose(0, 5);
  EXPECT_TRUE(window_->Row(0)->open);
  EXPECT_EQ(window_->Row(0)->GetValue(), 2);
}

}  // namespace
