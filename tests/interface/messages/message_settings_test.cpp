/*
 * Drives the message settings page with the mouse events a player would cause, then reads the
 * result in the radio group, the entries' icons, g_MessageTypeFlags and, after OK, the record in
 * g_GameSettings. A test first marks a type in the list; the radio buttons and DEFAULT act on the
 * marked type, so Mark comes before Radio or a click on DEFAULT. The page is one global window
 * that outlives each test, so the fixture opens it on a fresh host and closes it again. The flags
 * are global too and are put back by the base fixture.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/game_settings.h"
#include "interface/dialogs/dialog_hooks.h"
#include "interface/messages/message_settings_window.h"
#include "interface/messages/message_types.h"
#include "media/picture.h"
#include "tests/interface/interface_test_support.h"
#include "tests/interface/messages/message_screen.h"
#include "widgets/radio_group.h"
#include "widgets/scroll_list.h"
#include "widgets/text_button.h"

namespace {

using interface_test::InputEvent;

class MessageSettings : public interface_test::MessageScreenTest {
 protected:
  void SetUp() override {
    // The base saves the flags here, before the page gets a chance to change them.
    MessageScreenTest::SetUp();
    g_GameSettings = new CGameSettings;
    // The in-game menu's background as the page's host.
    host_ = std::make_unique<CPicture>("gfx\\settings\\setupscreen_bg.bmp");
    // The host gets its place before Open, since the page is laid out from it: the list is
    // expected at 235 + 48 = 283 and 80 + 60 = 140.
    host_->SetPosition(235, 80);
    window().Open(host_.get());
  }
  void TearDown() override {
    // The window was opened on a raw pointer to the host, so it closes before the picture is
    // freed. After the hook test it is closed already, and this call runs on a closed window.
    window().Close();
    host_.reset();
    delete g_GameSettings;
    g_GameSettings = nullptr;
    MessageScreenTest::TearDown();
  }
  static CMessageSettingsWindow& window() { return g_MessageSettingsWindow; }
  // A click, then the event on which the page takes the list's current entry.
  static int ClickAt(int x, int y) {
    window().HandleEvent(InputEvent(_CKVEVT_MOUSELBDOWN_, x, y).get());
    // The answer to the button-up counts as the click's answer; that of the move is dropped.
    const int answer = window().HandleEvent(InputEvent(_CKVEVT_MOUSELBUP_, x, y).get());
    window().HandleEvent(InputEvent(_CKVEVT_MOUSEMOVE_, x, y).get());
    return answer;
  }
  static int ClickButton(CImageButton& b) { return ClickAt(b.X() + b.GetWidth() / 2, b.Y() + b.GetHeight() / 2); }
  // Scrolls the type's entry into the list and clicks it; the page draws so that the
  // radio buttons stand at their places.
  static void Mark(int type) {
    // The function returns void because the ASSERT macros require it; a failure leaves Mark, but
    // the calling test runs on.
    CScrollList& list = window().List();
    list.ScrollToTop();
    CMessageSettingsEntry* entry = window().EntryOf(type);
    ASSERT_NE(entry, nullptr);
    // The list holds 44 rows, so 60 steps suffice if each moves at least one row, and the bound
    // ends the loop if the entry never fits wholly inside the list.
    for (int guard = 0; guard < 60; ++guard) {
      window().Draw(0);
      if (entry->Y() >= list.Y() && entry->Y() + entry->GetHeight() <= list.Y() + list.GetHeight()) break;
      list.ScrollDown();
    }
    ClickAt(entry->X() + 40, entry->Y() + 2);
    window().Draw(0);
    ASSERT_EQ(window().SelectedType(), type);
  }
  // Clicks the button with the id, 4 pixels inside its corner, and returns the page's answer, or
  // -1 if no button has the id. Id 1 means not shown, 2 a log line, 3 the box.
  static int Radio(int id) {
    for (CElement* e : window().Radio().Buttons()) {
      auto* b = static_cast<CRadioButton*>(e);
      if (b->Id() == id) return ClickAt(b->X() + 4, b->Y() + 4);
    }
    return -1;
  }
  static CRadioButton* RadioButton(int id) {
    for (CElement* e : window().Radio().Buttons()) {
      auto* b = static_cast<CRadioButton*>(e);
      if (b->Id() == id) return b;
    }
    return nullptr;
  }
  std::unique_ptr<CPicture> host_;
};

TEST_F(MessageSettings, TheListFollowsTheLayoutTable) {
  CScrollList& list = window().List();
  EXPECT_EQ(list.Count(), 44);
  EXPECT_EQ(list.X(), 235 + 48);
  EXPECT_EQ(list.Y(), 80 + 60);
  int order = 0;
  // A row that is no settings entry fails the cast and counts as -1.
  const int expected[] = {-1, 0, 1, 2, 39, 40, -1};
  for (Drawable* item : list) {
    if (order >= 7) break;
    auto* entry = dynamic_cast<CMessageSettingsEntry*>(item);
    EXPECT_EQ(entry ? entry->Type() : -1, expected[order]) << "row " << order + 1;
    ++order;
  }
  // The buttons at the host's quarters, 48 above its bottom.
  const int bottom = 80 + host_->GetHeight();
  CTextButton* buttons[3] = {&window().OkButton(), &window().DefaultButton(), &window().CancelButton()};
  for (int i = 0; i < 3; ++i) {
    // The three centres stand at 1/4, 2/4 and 3/4 of the host's width; the tolerance of 1 takes up
    // the integer halving.
    EXPECT_NEAR(buttons[i]->X() + buttons[i]->GetWidth() / 2, 235 + host_->GetWidth() * (i + 1) / 4, 1);
    EXPECT_EQ(buttons[i]->Y(), bottom - 48);
  }
  // Icons by the flags: none, log, box.
  g_MessageTypeFlags[3] = {1, 1, 1, 1};
  g_MessageTypeFlags[8] = {0, 1, 0, 1};
  g_MessageTypeFlags[18] = {0, 0, 0, 0};
  window().Open(host_.get());
  EXPECT_NE(window().EntryOf(3)->icon, nullptr);
  EXPECT_NE(window().EntryOf(8)->icon, nullptr);
  EXPECT_NE(window().EntryOf(3)->icon, window().EntryOf(8)->icon);
  EXPECT_EQ(window().EntryOf(18)->icon, nullptr);
}

TEST_F(MessageSettings, CancelRestoresEveryTypeOkStoresThem) {
  // Set before the page opens again, because CANCEL goes back to the flags as they stood at Open.
  g_MessageTypeFlags[3] = {1, 1, 1, 1};
  g_MessageTypeFlags[30] = {1, 1, 1, 1};
  g_MessageTypeFlags[39] = {1, 1, 1, 1};
  window().Open(host_.get());
  Mark(3);
  EXPECT_EQ(window().Radio().Selected(), 3);
  EXPECT_EQ(Radio(2), 3);
  EXPECT_EQ(g_MessageTypeFlags[3].box, 0);
  Mark(30);
  EXPECT_EQ(Radio(1), 3);
  EXPECT_EQ(g_MessageTypeFlags[30].shown, 0);
  EXPECT_EQ(window().EntryOf(30)->icon, nullptr);
  Mark(39);
  Radio(2);
  // OK and CANCEL answer 1, a radio button 3.
  EXPECT_EQ(ClickButton(window().CancelButton()), 1);
  for (int type : {3, 30, 39}) {
    EXPECT_EQ(g_MessageTypeFlags[type].shown, 1) << type;
    EXPECT_EQ(g_MessageTypeFlags[type].box, 1) << type;
  }

  // OK keeps the changes and writes them into the record.
  window().Open(host_.get());
  Mark(3);
  Radio(2);
  Mark(30);
  Radio(1);
  // A plain ground, then the host, then the page over it, make up the picture written to the file.
  g_BackBuffer->Fill(CGraphics::MakeColour(40, 60, 80));
  host_->Draw(0);
  window().Draw(0);
  ASSERT_TRUE(interface_test::WriteBackBuffer("message_settings.bmp"));
  EXPECT_EQ(ClickButton(window().OkButton()), 1);
  EXPECT_EQ(g_MessageTypeFlags[3].box, 0);
  EXPECT_EQ(g_MessageTypeFlags[30].shown, 0);
  const CGameSettingsRecord& record = g_GameSettings->record;
  EXPECT_EQ(record.messageBox[3], 0);
  EXPECT_EQ(record.messageShown[3], 1);
  EXPECT_EQ(record.messageShown[30], 0);
  // Type 39 was not edited in this round, so the record must hold the 1 that CANCEL brought back.
  EXPECT_EQ(record.messageShown[39], 1);
}

TEST_F(MessageSettings, DefaultNeedsAMarkedTypeAndGivesTheFactorySetting) {
  // Both types are moved off their factory setting first, so that DEFAULT has something to change.
  g_MessageTypeFlags[8].box = 1;
  g_MessageTypeFlags[0].shown = 0;
  const auto before = g_MessageTypeFlags;
  // Nothing is marked yet: DEFAULT changes nothing.
  ClickButton(window().DefaultButton());
  for (int type = 0; type < kMessageTypeCount; ++type) {
    EXPECT_EQ(g_MessageTypeFlags[type].box, before[type].box) << type;
    EXPECT_EQ(g_MessageTypeFlags[type].shown, before[type].shown) << type;
  }
  Mark(8);
  ClickButton(window().DefaultButton());
  EXPECT_EQ(g_MessageTypeFlags[8].box, 0);  // GIFTTOOTHER: the log
  EXPECT_EQ(g_MessageTypeFlags[8].shown, 1);
  EXPECT_EQ(window().Radio().Selected(), 2);
  Mark(0);
  ClickButton(window().DefaultButton());
  EXPECT_EQ(g_MessageTypeFlags[0].box, 1);  // RANEVENT: the box
  EXPECT_EQ(g_MessageTypeFlags[0].shown, 1);
  EXPECT_EQ(window().Radio().Selected(), 3);
}

TEST_F(MessageSettings, AProposalOffersTwoChoices) {
  Mark(4);
  ASSERT_NE(RadioButton(1), nullptr);
  EXPECT_TRUE(RadioButton(1)->IsDisabled());
  // A copy taken before the click, to show that a disabled radio button changes nothing.
  const auto flags = g_MessageTypeFlags[4];
  Radio(1);
  EXPECT_EQ(g_MessageTypeFlags[4].shown, flags.shown);
  Mark(5);
  EXPECT_FALSE(RadioButton(1)->IsDisabled());
}

// The in-game options reach the page through their hook; it closes with the page element.
TEST_F(MessageSettings, TheOptionsHookOpensAndClosesThePage) {
  // SetUp has opened the page; it is closed so that IsOpen below can only come from the hook.
  window().Close();
  RegisterMessageSettingsWindow();
  std::unique_ptr<CElement> page = dialog_hooks::MakeMessageSettings(host_.get());
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(window().IsOpen());
  page.reset();
  EXPECT_FALSE(window().IsOpen());
  UnregisterMessageSettingsWindow();
  EXPECT_EQ(dialog_hooks::MakeMessageSettings(host_.get()), nullptr);
}

}  // namespace
