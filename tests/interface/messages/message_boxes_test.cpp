#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/draw_list.h"
#include "core/event.h"
#include "core/event_types.h"
#include "core/game_clock.h"
#include "core/text_database.h"
#include "interface/map_view/view_state.h"
#include "interface/messages/message_boxes.h"
#include "interface/messages/message_setup.h"
#include "widgets/radio_group.h"
#include "interface/messages/message_types.h"
#include "media/font.h"
#include "media/graphics.h"
#include "tests/interface/interface_test_support.h"
#include "tests/interface/messages/message_screen.h"
#include "widgets/desktop.h"
#include "widgets/framed_window.h"
#include "widgets/text_button.h"
#include "widgets/widget_input.h"
#include "widgets/window_spans.h"

namespace {

using interface_test::InputEvent;
using interface_test::KeyEvent;

class MessageBoxes : public interface_test::MessageScreenTest {};

// Each class's buttons at its quarters, their bottoms 16 above the window's.
TEST_F(MessageBoxes, ButtonsLieInTheirQuarters) {
  struct Case {
    int type, value;
    int button1, button2, history;  // quarter of the centre (1 to 3), 0 none
  } cases[] = {
      {5, -1, 2, 0, 0},  // COneButtonMessage
      {3, 12, 1, 3, 0},  // CGotoMessage
      {0, 12, 2, 3, 1},  // CEventGotoMessage
      {0, 0, 3, 0, 1},   // CEventHistoryMessage
  };
  for (const Case& c : cases) {
    CMessageBoxWindow* box = OpenMessageBox(Request(c.type, c.value));
    ASSERT_NE(box, nullptr);
    auto check = [&](CTextButton* button, int quarter, const char* what) {
      if (quarter == 0) {
        EXPECT_EQ(button, nullptr) << what << " of type " << c.type;
        return;
      }
      ASSERT_NE(button, nullptr) << what << " of type " << c.type;
      const int centre = button->X() - box->X() + button->GetWidth() / 2;
      EXPECT_NEAR(centre, box->Width() * quarter / 4, 1) << what << " of type " << c.type;
      EXPECT_EQ(button->Y() - box->Y() + button->GetHeight(), box->Height() - 16) << what;
    };
    check(box->Button1(), c.button1, "button 1");
    check(box->Button2(), c.button2, "button 2");
    check(box->HistoryButton(), c.history, "history");
    delete box;
  }
  // Mode 2 (no row has it): button 1 left, button 2 right.
  MessageBoxRequest two = Request(5, -1);
  two.mode = 2;
  CMessageBoxWindow* box = OpenMessageBox(two);
  ASSERT_NE(box->Button2(), nullptr);
  EXPECT_LT(box->Button1()->X(), box->Button2()->X());
  EXPECT_EQ(Click(box, box->Button2()), 3);  // nothing else happens
  delete box;
}

TEST_F(MessageBoxes, GotoStaysOpenButtonOneCloses) {
  std::vector<int> setups;
  MessageDisplaysForUpdate().openSetupDialog = [&](int type, int, int) { setups.push_back(type); };
  SetViewCenter(2500, 2500);
  const CPoint before = g_ViewCenter;
  CMessageBoxWindow* box = OpenMessageBox(Request(3, 12));
  EXPECT_EQ(Click(box, box->Button2()), 3);
  const CPoint after = g_ViewCenter;
  SetViewCenter(before.x, before.y);
  const CPoint target = GetProvinceCenter(12);
  SetViewCenter(target.x, target.y);
  EXPECT_EQ(after.x, g_ViewCenter.x);
  EXPECT_EQ(after.y, g_ViewCenter.y);
  // A right click over the box opens its setup dialog at the point.
  EXPECT_EQ(box->HandleEvent(InputEvent(_CKVEVT_MOUSERBUP_, box->X() + 40, box->Y() + 40).get()), 3);
  EXPECT_EQ(setups, std::vector<int>{3});
  g_BackBuffer->Fill(CGraphics::MakeColour(40, 90, 140));
  ResetWindowSpans();
  box->Draw(0);
  ASSERT_TRUE(interface_test::WriteBackBuffer("message_box.bmp"));
  EXPECT_EQ(Click(box, box->Button1()), 1);
  delete box;
  // Enter closes too; the space bar is Goto.
  box = OpenMessageBox(Request(3, 12));
  EXPECT_EQ(box->HandleEvent(KeyEvent(32).get()), 3);
  EXPECT_EQ(box->HandleEvent(KeyEvent(13).get()), 1);
  delete box;
}

TEST_F(MessageBoxes, TheHistoryButtonOpensOneBoxAtATime) {
  g_MessageTypeFlags[1].shown = 1;
  g_MessageTypeFlags[1].box = 1;
  g_MessageTypeFlags[27].shown = 1;
  g_MessageTypeFlags[27].box = 1;
  MessageDisplaysForUpdate().showBox = [](const MessageBoxRequest&) {};  // the texts only
  PostGameMessage5(27, 1, "d", "first text", "b", "c", "fourth text");
  MessageDisplaysForUpdate() = {};
  CMessageBoxWindow* box = OpenMessageBox(Request(0, 0));
  const int start = Windows();
  EXPECT_EQ(Click(box, box->HistoryButton()), 3);
  ASSERT_EQ(Windows(), start + 1);
  EXPECT_NE(box->OpenedWindow(), 0u);
  // Again while it is open: nothing.
  Click(box, box->HistoryButton());
  EXPECT_EQ(Windows(), start + 1);
  EXPECT_TRUE(box->HistoryButton()->IsDisabled());
  // The history box closes; the button works again.
  CFramedWindow* history = FindWindowBySerial(box->OpenedWindow());
  ASSERT_NE(history, nullptr);
  delete history;
  EXPECT_EQ(Windows(), start);
  EXPECT_EQ(Click(box, box->HistoryButton()), 3);
  EXPECT_EQ(Windows(), start + 1);
  delete box;
  // The window layer closes every window, the history box and the box with it; a freed
  // window is never looked at, and a new box's history button works.
  box = OpenMessageBox(Request(0, 0));
  Click(box, box->HistoryButton());
  const std::uint64_t opened = box->OpenedWindow();
  CloseAllWindows();
  EXPECT_EQ(Windows(), 0);
  EXPECT_EQ(FindWindowBySerial(opened), nullptr);
  box = OpenMessageBox(Request(0, 0));
  EXPECT_EQ(Click(box, box->HistoryButton()), 3);
  EXPECT_EQ(Windows(), 2);
  CloseAllWindows();
}

// The setup dialog of one type: the radio mapping, CANCEL restoring, DEFAULT, OK, and two
// choices for a proposal.
TEST_F(MessageBoxes, TheSetupDialogSetsOneType) {
  auto clickAt = [](CMessageSetupDialog* d, int x, int y) {
    d->HandleEvent(InputEvent(_CKVEVT_MOUSELBDOWN_, x, y).get());
    return d->HandleEvent(InputEvent(_CKVEVT_MOUSELBUP_, x, y).get());
  };
  auto radio = [&](CMessageSetupDialog* d, int id) {
    for (CElement* e : d->Radio().Buttons()) {
      auto* b = static_cast<CRadioButton*>(e);
      if (b->Id() == id) return clickAt(d, b->X() + 4, b->Y() + 4);
    }
    return -1;
  };
  auto centre = [&](CMessageSetupDialog* d, CTextButton& b) {
    return clickAt(d, b.X() + b.GetWidth() / 2, b.Y() + b.GetHeight() / 2);
  };
  g_MessageTypeFlags[3].shown = 1;
  g_MessageTypeFlags[3].box = 1;
  g_MessageTypeFlags[8].shown = 1;
  g_MessageTypeFlags[8].box = 1;
  auto* dialog = new CMessageSetupDialog(3, CPoint{100, 100});
  EXPECT_EQ(dialog->Radio().Selected(), 3);
  EXPECT_EQ(dialog->Radio().Buttons().Count(), 3);
  g_BackBuffer->Fill(CGraphics::MakeColour(40, 90, 140));
  ResetWindowSpans();
  dialog->Draw(0);
  ASSERT_TRUE(interface_test::WriteBackBuffer("setup_dialog.bmp"));
  EXPECT_EQ(radio(dialog, 2), 3);
  EXPECT_EQ(g_MessageTypeFlags[3].box, 0);
  EXPECT_EQ(g_MessageTypeFlags[3].shown, 1);
  EXPECT_EQ(radio(dialog, 1), 3);
  EXPECT_EQ(g_MessageTypeFlags[3].shown, 0);
  // CANCEL restores what the type had when the dialog opened, already on the press.
  CTextButton& cancel = dialog->CancelButton();
  EXPECT_EQ(dialog->HandleEvent(InputEvent(_CKVEVT_MOUSELBDOWN_, cancel.X() + 4, cancel.Y() + 4).get()), 1);
  EXPECT_EQ(g_MessageTypeFlags[3].shown, 1);
  EXPECT_EQ(g_MessageTypeFlags[3].box, 1);
  delete dialog;
  // DEFAULT: the log for GIFTTOOTHER; OK keeps it.
  dialog = new CMessageSetupDialog(8, CPoint{100, 100});
  EXPECT_EQ(centre(dialog, dialog->DefaultButton()), 3);
  EXPECT_EQ(g_MessageTypeFlags[8].box, 0);
  EXPECT_EQ(dialog->Radio().Selected(), 2);
  EXPECT_EQ(centre(dialog, dialog->OkButton()), 1);
  EXPECT_EQ(g_MessageTypeFlags[8].box, 0);
  delete dialog;
  // A proposal offers the tab and the box only.
  dialog = new CMessageSetupDialog(4, CPoint{100, 100});
  EXPECT_EQ(dialog->Radio().Buttons().Count(), 2);
  delete dialog;
  // A right click on a box opens the dialog of its type through the registered hook.
  RegisterMessages();
  CMessageBoxWindow* box = OpenMessageBox(Request(3, 12));
  const int before = Windows();
  box->HandleEvent(InputEvent(_CKVEVT_MOUSERBUP_, box->X() + 40, box->Y() + 40).get());
  EXPECT_EQ(Windows(), before + 1);
  UnregisterMessages();
  CloseAllWindows();
}

}  // namespace
