// The scenario start dialog on the generated scenario, opened by the game's preparation: the
// date stands until Enter or its button starts the clock, and a hint window follows only
// when hints are asked for at start. The hint window's steps forward and back, its wraps and
// the check box written into the settings record.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "core/event.h"
#include "core/event_types.h"
#include "core/game_clock.h"
#include "core/scheduler.h"
#include "core/text_database.h"
#include "interface/dialogs/dialog_hooks.h"
#include "interface/dialogs/hint_window.h"
#include "interface/dialogs/start_dialog.h"
#include "platform/paths.h"
#include "platform/timer.h"
#include "tests/interface/desktop_game.h"
#include "tests/support/scratch_folder.h"
#include "widgets/image_button.h"
#include "widgets/scroll_list.h"
#include "widgets/text_label.h"
#include "world/session/game_mode.h"
#include "world/session/game_session.h"
#include "world/session/globals.h"

namespace {

using interface_test::InputEvent;
using interface_test::KeyEvent;

std::string ListText(const CScrollList& list) {
  std::string text;
  for (Drawable* item : list) {
    if (auto* label = dynamic_cast<CTextLabel*>(item)) text += label->ShownText();
  }
  return text;
}

// The settings record is written when a hint window goes: the working folder becomes one of
// the test's own for that, so the shared data folder's config.kv stays as it is.
class OwnFolder : public testing_support::ScratchFolder {
 public:
  OwnFolder() : ScratchFolder("vrek_hints") {}
};

class StartDialog : public interface_test::DesktopGameTest {
 protected:
  void BeforeStart() override {
    UseManualClock();
    RegisterStartDialog();
  }
  void TearDown() override {
    UnregisterStartDialog();
    DesktopGameTest::TearDown();
  }
  static CStartDialog* OpenDialog() {
    for (CElement* window : g_Desktop->WindowLayer()) {
      if (auto* dialog = dynamic_cast<CStartDialog*>(window)) return dialog;
    }
    return nullptr;
  }
  static int HintWindows() {
    int count = 0;
    for (CElement* window : g_Desktop->WindowLayer()) count += dynamic_cast<CHintWindow*>(window) != nullptr;
    return count;
  }
  static void RunASecond() { RunPeriods(70); }
};

TEST_F(StartDialog, TheDateStandsUntilEnterStartsTheClock) {
  g_GameSettings->record.showHints = 0;
  CStartDialog* dialog = OpenDialog();
  ASSERT_NE(dialog, nullptr);
  // The preparation held the start; the test's game had let it go.
  g_GameSession->waitingForStart = true;
  EXPECT_EQ(dialog->Owner(), player_->GetCountryId());
  EXPECT_EQ(ListText(*dialog->Section(0)), GetText("START_NAME"));
  EXPECT_EQ(ListText(*dialog->Section(1)).substr(0, 20), std::string(GetText("START_TEXT")).substr(0, 20));
  EXPECT_EQ(dialog->Width(), CStartDialog::kWidth / 16 * 16);  // whole tiles
  ASSERT_NE(dialog->CloseButton(), nullptr);
  EXPECT_EQ(dialog->CloseButton()->Y() + dialog->CloseButton()->GetHeight(),
            dialog->Height() - CStartDialog::kButtonBottomGap);
  DrawFrame();
  EXPECT_TRUE(interface_test::WriteBackBuffer("start_dialog.bmp"));

  const CDate start = GetCurrentDate();
  for (int i = 0; i < 20; ++i) RunASecond();
  EXPECT_EQ(GetCurrentDate(), start);
  EXPECT_FALSE(g_GameClock->IsCounting());

  const int windows = g_Desktop->WindowLayer().Count();
  g_Desktop->DispatchInput(KeyEvent(CStartDialog::kCloseKey).get());
  EXPECT_EQ(g_Desktop->WindowLayer().Count(), windows - 1);
  EXPECT_EQ(OpenDialog(), nullptr);
  g_Scheduler.DispatchDue();
  EXPECT_FALSE(g_GameSession->waitingForStart);
  EXPECT_TRUE(g_GameClock->IsCounting());
  for (int i = 0; i < 20; ++i) RunASecond();
  EXPECT_TRUE(GetCurrentDate().IsAfter(start));
  // Hints were not asked for.
  EXPECT_EQ(HintWindows(), 0);
}

TEST_F(StartDialog, AClickOnTheButtonOpensTheHintsWhenAskedFor) {
  g_GameSettings->record.showHints = 1;
  g_GameSettings->record.hintPage = 1;
  CStartDialog* dialog = OpenDialog();
  ASSERT_NE(dialog, nullptr);
  ASSERT_NE(dialog->CloseButton(), nullptr);
  DrawFrame();
  const CTextButton& button = *dialog->CloseButton();
  const int x = dialog->X() + button.X() + button.GetWidth() / 2;
  const int y = dialog->Y() + button.Y() + button.GetHeight() / 2;
  MoveMouse(x, y);
  g_Desktop->DispatchInput(InputEvent(_CKVEVT_MOUSELBDOWN_, x, y).get());
  g_Desktop->DispatchInput(InputEvent(_CKVEVT_MOUSELBUP_, x, y).get());
  EXPECT_EQ(OpenDialog(), nullptr);
  EXPECT_EQ(HintWindows(), 1);
  OwnFolder folder;
  // The desktop goes with the fixture and takes the hint window with it.
  for (CElement* window : g_Desktop->WindowLayer()) {
    if (auto* hints = dynamic_cast<CHintWindow*>(window)) {
      EXPECT_EQ(hints->Shown(), 1);
      g_Desktop->RemoveWindow(hints);
      delete hints;
      break;
    }
  }
}

TEST_F(StartDialog, InANetworkGameTheButtonSendsThePlayersStart) {
  g_GameSettings->record.showHints = 0;
  game::ModeHooks mode;
  mode.isMultiplayer = [] { return true; };
  game::SetModeHooks(mode);
  receivers::Registered().localPlayerIndex = [] { return 3; };
  struct Role {
    bool host;
    bool sent;  // to every machine as well as here
  };
  for (const Role role : {Role{true, false}, Role{false, true}}) {
    receivers::Registered().isServer = [host = role.host] { return host; };
    auto* dialog = new CStartDialog(player_->GetCountryId());
    dialog->SetText();
    dialog->AddCloseButton();
    g_Scheduler.Clear();
    EXPECT_EQ(dialog->HandleEvent(KeyEvent(CStartDialog::kCloseKey).get()), 1);
    delete dialog;
    CKVEvent* start = g_Scheduler.PeekNext();
    ASSERT_NE(start, nullptr) << role.host;
    EXPECT_EQ(start->GetType(), _CKVEVT_PLAYER_START_);
    EXPECT_EQ(ReadField(*start, CKVEvent_BOOTUP_READY::kPlayer), 3);
    EXPECT_EQ(start->SendFlag(), role.sent) << role.host;
    EXPECT_TRUE(start->HandleLocallyFlag());
    g_Scheduler.Clear();
  }
  receivers::Registered().isServer = nullptr;
  receivers::Registered().localPlayerIndex = nullptr;
  game::SetModeHooks({});
}

using HintWindow = StartDialog;

TEST_F(HintWindow, NextAndPreviousStepAndWrap) {
  int highest = 0;
  for (int n = 1; n <= CHintWindow::kHighestHint; ++n) {
    if (CHintWindow::HintExists(n)) highest = n;
  }
  ASSERT_GE(highest, 3);
  EXPECT_FALSE(CHintWindow::HintExists(highest + 1));
  EXPECT_FALSE(CHintWindow::HintExists(0));

  g_GameSettings->record.hintPage = highest;
  auto* hints = new CHintWindow;
  EXPECT_EQ(hints->Shown(), highest);
  EXPECT_EQ(ListText(*hints->Text()), GetText(("HINT_" + std::to_string(highest)).c_str()));
  // After the last hint the first.
  hints->ShowNext();
  EXPECT_EQ(hints->Shown(), 1);
  EXPECT_EQ(ListText(*hints->Text()), GetText("HINT_1"));
  // Previous from the first wraps to the highest existing hint.
  hints->ShowPrevious();
  EXPECT_EQ(hints->Shown(), highest);
  hints->ShowPrevious();
  EXPECT_EQ(hints->Shown(), highest - 1);
  // Next right after previous shows the one after the shown hint, and back again.
  hints->ShowNext();
  EXPECT_EQ(hints->Shown(), highest);
  hints->ShowPrevious();
  EXPECT_EQ(hints->Shown(), highest - 1);
  hints->ShowNext();
  hints->ShowNext();
  EXPECT_EQ(hints->Shown(), 1);
  hints->ShowNext();
  EXPECT_EQ(hints->Shown(), 2);
  EXPECT_EQ(g_GameSettings->record.hintPage, 3);
  hints->SetPosition(250, 200);
  DrawFrame();
  EXPECT_TRUE(interface_test::WriteBackBuffer("hint_window.bmp"));
  OwnFolder folder;
  g_Desktop->RemoveWindow(hints);
  delete hints;
}

TEST_F(HintWindow, UntickingAndClosingWritesNoHintsAtStart) {
  g_GameSettings->record.showHints = 1;
  g_GameSettings->record.hintPage = 1;
  EXPECT_TRUE(dialog_hooks::OpenHintWindow());
  CHintWindow* hints = nullptr;
  for (CElement* window : g_Desktop->WindowLayer()) {
    if ((hints = dynamic_cast<CHintWindow*>(window))) break;
  }
  ASSERT_NE(hints, nullptr);
  EXPECT_TRUE(hints->CheckBox().IsDown());
  DrawFrame();
  // The buttons through the desktop, at their places on the screen.
  auto click = [&](const CImageButton& button) {
    hints->HandleEvent(InputEvent(_CKVEVT_MOUSEMOVE_, 0, 0).get());  // places them on the screen
    const int x = button.X() + button.GetWidth() / 2, y = button.Y() + button.GetHeight() / 2;
    MoveMouse(x, y);
    g_Desktop->DispatchInput(InputEvent(_CKVEVT_MOUSELBDOWN_, x, y).get());
    g_Desktop->DispatchInput(InputEvent(_CKVEVT_MOUSELBUP_, x, y).get());
  };
  click(hints->NextButton());
  EXPECT_EQ(hints->Shown(), 2);
  click(hints->PreviousButton());
  EXPECT_EQ(hints->Shown(), 1);
  click(hints->CheckBox());
  EXPECT_FALSE(hints->CheckBox().IsDown());
  OwnFolder folder;
  const int windows = g_Desktop->WindowLayer().Count();
  click(hints->CloseButton());
  EXPECT_EQ(g_Desktop->WindowLayer().Count(), windows - 1);
  EXPECT_EQ(g_GameSettings->record.showHints, 0);
  // Written: a new record read from the folder asks for no hints either.
  CGameSettings again;
  again.Load();
  EXPECT_EQ(again.record.showHints, 0);
  EXPECT_EQ(again.record.hintPage, g_GameSettings->record.hintPage);
}

}  // namespace
