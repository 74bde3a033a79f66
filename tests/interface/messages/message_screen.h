// The screen of the message displays' tests: the start-up fonts, the button skins, both
// window tiles, the window spans, the draw list, a desktop, a mouse the test places and the
// game clock; the message types' flags are restored after each test.
#pragma once
#include <gtest/gtest.h>

#include <array>

#include "core/draw_list.h"
#include "core/event.h"
#include "core/event_types.h"
#include "core/game_clock.h"
#include "core/text_database.h"
#include "interface/messages/message_types.h"
#include "media/font.h"
#include "media/graphics.h"
#include "tests/interface/interface_test_support.h"
#include "widgets/desktop.h"
#include "widgets/framed_window.h"
#include "widgets/text_button.h"
#include "widgets/widget_input.h"
#include "widgets/window_spans.h"

namespace interface_test {

inline widget_input::MouseState g_MessageMouse;

class MessageScreenTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    StartScreen();
    ASSERT_TRUE(g_TextDatabase.Load(0));
    g_FontRegistry = new CFontRegistry;
    LoadStartupFonts();
    LoadButtonSkins();
    g_WindowTiles16 = new CWindowTiles;
    g_WindowTiles16->Load(16);
    g_WindowTiles8 = new CWindowTiles;
    g_WindowTiles8->Load(8);
    AllocWindowSpans();
    g_DrawList = new CDrawList;
    g_Desktop = new CDesktop;
    ResetViewState();
    g_MessageMouse = {};
    widget_input::SetMouseSource([] { return g_MessageMouse; });
    g_GameClock = new CGameClock(15);
    savedFlags_ = g_MessageTypeFlags;
  }
  void TearDown() override {
    g_MessageTypeFlags = savedFlags_;
    MessageDisplaysForUpdate() = {};
    delete g_GameClock;
    g_GameClock = nullptr;
    delete g_Desktop;
    g_Desktop = nullptr;
    delete g_DrawList;
    g_DrawList = nullptr;
    FreeWindowSpans();
    for (CWindowTiles** tiles : {&g_WindowTiles16, &g_WindowTiles8}) {
      (*tiles)->Free();
      delete *tiles;
      *tiles = nullptr;
    }
    FreeButtonSkins();
    DestroyStartupFonts();
    delete g_FontRegistry;
    g_FontRegistry = nullptr;
    widget_input::SetMouseSource(nullptr);
    ScreenTest::TearDown();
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
