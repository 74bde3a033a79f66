// The message displays in a running game on the generated scenario: a declaration of war on
// the player opens its Goto box, and the setup dialog of a log entry decides how the next
// declarations come.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "core/event.h"
#include "core/event_types.h"
#include "core/message_settings.h"
#include "core/scheduler.h"
#include "interface/messages/message_boxes.h"
#include "interface/messages/message_log.h"
#include "interface/messages/message_setup.h"
#include "interface/messages/message_types.h"
#include "tests/interface/desktop_game.h"
#include "widgets/radio_group.h"
#include "widgets/scroll_list.h"
#include "world/country/country.h"
#include "world/country/country_notices.h"
#include "world/country/tags.h"

namespace {

using interface_test::InputEvent;

class MessageGame : public interface_test::DesktopGameTest {
 protected:
  void BeforeStart() override {
    savedFlags_ = g_MessageTypeFlags;
    RegisterMessages();
  }
  void SetUp() override {
    DesktopGameTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(g_MessageLog, nullptr);
    self_ = player_->GetCountryId();
    for (int id = kFirstCountryId; id <= kLastPlayableCountryId; ++id) {
      if (id != self_ && g_Countries[id] && g_Countries[id]->CanDeclareWar(self_) &&
          !g_Countries[id]->IsAtWarWithId(self_))
        declarers_.push_back(id);
    }
    ASSERT_GE(declarers_.size(), 4u);
  }
  void TearDown() override {
    game_.Stop();
    DestroyMessageLog();
    UnregisterMessages();
    g_MessageTypeFlags = savedFlags_;
    DesktopGameTest::TearDown();
  }
  // The next country declares war on the player through the host's diplomacy service.
  void DeclareWar() {
    const int declarer = declarers_[next_++];
    ASSERT_EQ(g_Countries[declarer]->RequestSetupWar(self_), 0);
    g_Scheduler.DispatchDue();
    ASSERT_TRUE(player_->IsAtWarWithId(declarer));
  }
  static std::vector<CMessageBoxWindow*> Boxes() {
    std::vector<CMessageBoxWindow*> boxes;
    for (CElement* element : g_Desktop->WindowLayer())
      if (auto* box = dynamic_cast<CMessageBoxWindow*>(element)) boxes.push_back(box);
    return boxes;
  }
  static CMessageSetupDialog* SetupDialog() {
    for (CElement* element : g_Desktop->WindowLayer())
      if (auto* dialog = dynamic_cast<CMessageSetupDialog*>(element)) return dialog;
    return nullptr;
  }
  // A left click through the desktop's routing (a window that answers 1 is closed).
  static void Click(int x, int y) {
    MoveMouse(x, y);
    g_Desktop->DispatchInput(InputEvent(_CKVEVT_MOUSELBDOWN_, x, y).get());
    g_Desktop->DispatchInput(InputEvent(_CKVEVT_MOUSELBUP_, x, y).get());
  }
  // The buttons of these windows are placed in screen coordinates.
  static void ClickButton(const CTextButton& button) {
    Click(button.X() + button.GetWidth() / 2, button.Y() + button.GetHeight() / 2);
  }
  // The newest war line of the log, right-clicked: its setup dialog.
  static CMessageSetupDialog* OpenSetupFromTheLog() {
    g_MessageLog->Draw(0);  // places the entries
    CMessageLogEntry* war = nullptr;
    for (Drawable* item : g_MessageLog->List()) {
      auto* entry = static_cast<CMessageLogEntry*>(item);
      if (entry->type == kMessageDeclareWar) war = entry;
    }
    if (war == nullptr) return nullptr;
    war->HandleEvent(InputEvent(_CKVEVT_MOUSERBUP_, war->X() + 30, war->Y() + 2).get());
    return SetupDialog();
  }
  // Marks the radio choice (1 nothing, 2 the log, 3 a box) and presses OK, on the dialog
  // itself; the window layer lets go of it as it does of a window that answers 1.
  static void Choose(CMessageSetupDialog& dialog, int id) {
    auto clickAt = [&](int x, int y) {
      MoveMouse(x, y);
      dialog.HandleEvent(InputEvent(_CKVEVT_MOUSELBDOWN_, x, y).get());
      return dialog.HandleEvent(InputEvent(_CKVEVT_MOUSELBUP_, x, y).get());
    };
    DrawFrame();  // the frame places the dialog's parts on the screen
    for (CElement* e : dialog.Radio().Buttons()) {
      auto* b = static_cast<CRadioButton*>(e);
      if (b->Id() == id) clickAt(b->X() + 4, b->Y() + 4);
    }
    EXPECT_EQ(dialog.Radio().Selected(), id);
    CTextButton& ok = dialog.OkButton();
    EXPECT_EQ(clickAt(ok.X() + ok.GetWidth() / 2, ok.Y() + ok.GetHeight() / 2), 1);
    g_Desktop->WindowLayer().Remove(&dialog);
    delete &dialog;
  }
  static int WarLines() {
    int lines = 0;
    for (int i = 0; i < g_MessageLog->EntryCount(); ++i)
      if (g_MessageLog->Record(i).text.find("declared war") != std::string::npos) ++lines;
    return lines;
  }

  std::array<MessageTypeFlags, kMessageTypeCount> savedFlags_{};
  int self_ = 0;
  std::vector<int> declarers_;
  std::size_t next_ = 0;
};

TEST_F(MessageGame, AWarOnThePlayerOpensItsGotoBoxAndTheLogsSetupDecidesTheNext) {
  g_MessageTypeFlags[kMessageDeclareWar].shown = 1;
  g_MessageTypeFlags[kMessageDeclareWar].box = 1;
  DeclareWar();
  std::vector<CMessageBoxWindow*> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  auto* box = dynamic_cast<CGotoMessage*>(boxes[0]);
  ASSERT_NE(box, nullptr);
  ASSERT_NE(box->Button2(), nullptr);
  EXPECT_STRNE(box->Button2()->Text(), "");
  EXPECT_EQ(WarLines(), 1);
  DrawFrame();
  ASSERT_TRUE(interface_test::WriteBackBuffer("message_box_war.bmp"));
  // Goto keeps the box; button 1 closes it.
  ClickButton(*box->Button2());
  ASSERT_EQ(Boxes().size(), 1u);
  ClickButton(*box->Button1());
  ASSERT_TRUE(Boxes().empty());

  // The log only.
  CMessageSetupDialog* dialog = OpenSetupFromTheLog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->Type(), kMessageDeclareWar);
  EXPECT_EQ(dialog->Radio().Selected(), 3);
  Choose(*dialog, 2);
  DeclareWar();
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(WarLines(), 2);

  // Nothing at all.
  dialog = OpenSetupFromTheLog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->Radio().Selected(), 2);
  Choose(*dialog, 1);
  DeclareWar();
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(WarLines(), 2);

  // Boxes again.
  dialog = OpenSetupFromTheLog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->Radio().Selected(), 1);
  Choose(*dialog, 3);
  DeclareWar();
  EXPECT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(WarLines(), 3);
}

}  // namespace
