// The screen of the message displays' tests: the desktop screen of desktop_screen.h and the
// game clock; the message types' flags are restored after each test.
#pragma once
#include <gtest/gtest.h>

#include <array>

#include "core/event.h"
#include "core/event_types.h"
#include "core/game_clock.h"
#include "interface/messages/message_types.h"
#include "tests/interface/desktop_screen.h"
#include "tests/interface/interface_test_support.h"

namespace interface_test {

class MessageScreenTest : public DesktopScreenTest {
 protected:
  void SetUp() override {
    DesktopScreenTest::SetUp();
    if (HasFatalFailure()) return;
    ResetViewState();
    g_GameClock = new CGameClock(15);
    savedFlags_ = g_MessageTypeFlags;
  }
  void TearDown() override {
    g_MessageTypeFlags = savedFlags_;
    MessageDisplaysForUpdate() = {};
    delete g_GameClock;
    g_GameClock = nullptr;
    DesktopScreenTest::TearDown();
  }
  static MessageBoxRequest Request(int type, int value) {
    MessageBoxRequest r;
    r.type = type;
    r.mode = g_MessageTypes[type].mode;
    r.country = 1;
    r.category = g_MessageTypes[type].category;
    r.text = "A header;The first section of the message;The second";
    r.button1 = "Button one";
    r.button2 = "Button two";
    r.value = value;
    r.gotoBox = r.mode == 3 && value > 0;
    if (r.gotoBox) r.button2 = "Goto";
    return r;
  }
  static int Click(CElement* box, CImageButton* button) {
    const int x = button->X() + button->GetWidth() / 2, y = button->Y() + button->GetHeight() / 2;
    box->HandleEvent(InputEvent(_CKVEVT_MOUSELBDOWN_, x, y).get());
    return box->HandleEvent(InputEvent(_CKVEVT_MOUSELBUP_, x, y).get());
  }
  static int Windows() { return g_Desktop->WindowLayer().Count(); }
  // The close-all event offered until the layer is empty (each offer closes one window).
  static void CloseAllWindows() {
    auto event = InputEvent(_CKVEVT_CLOSEALLWINDOWS_, 0, 0);
    for (int guard = 0; Windows() > 0 && guard < 100; ++guard)
      g_Desktop->WindowLayer().HandleEvent(event.get());
  }
  std::array<MessageTypeFlags, kMessageTypeCount> savedFlags_{};
};

}  // namespace interface_test
