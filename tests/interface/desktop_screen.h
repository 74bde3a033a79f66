// A headless screen with a desktop as start-up makes it: the text database, the start-up
// fonts, the button skins, both window tiles and the window spans (a test of windows without
// frames can go without them), the draw list, the desktop, and a mouse the test places.
#pragma once
#include <gtest/gtest.h>

#include "core/draw_list.h"
#include "core/event_types.h"
#include "core/text_database.h"
#include "media/font.h"
#include "media/graphics.h"
#include "tests/interface/interface_test_support.h"
#include "widgets/desktop.h"
#include "widgets/framed_window.h"
#include "widgets/image_button.h"
#include "widgets/text_button.h"
#include "widgets/widget_input.h"
#include "widgets/window_spans.h"

namespace interface_test {

class DesktopScreenTest : public ScreenTest {
 protected:
  explicit DesktopScreenTest(bool windowFrames = true) : windowFrames_(windowFrames) {}

  void SetUp() override {
    ScreenTest::SetUp();
    StartScreen();
    ASSERT_TRUE(g_TextDatabase.Load(0));
    g_FontRegistry = new CFontRegistry;
    LoadStartupFonts();
    LoadButtonSkins();
    if (windowFrames_) {
      AllocWindowSpans();
      for (CWindowTiles** tiles : {&g_WindowTiles16, &g_WindowTiles8}) {
        *tiles = new CWindowTiles;
        (*tiles)->Load(tiles == &g_WindowTiles16 ? 16 : 8);
      }
    }
    g_DrawList = new CDrawList;
    g_Desktop = new CDesktop;
    mouse_ = {};
    widget_input::SetMouseSource([] { return mouse_; });
  }
  void TearDown() override {
    // The desktop deletes what is left in its window layer.
    delete g_Desktop;
    g_Desktop = nullptr;
    delete g_DrawList;
    g_DrawList = nullptr;
    for (CWindowTiles** tiles : {&g_WindowTiles16, &g_WindowTiles8}) {
      delete *tiles;
      *tiles = nullptr;
    }
    FreeWindowSpans();
    FreeButtonSkins();
    DestroyStartupFonts();
    delete g_FontRegistry;
    g_FontRegistry = nullptr;
    widget_input::SetMouseSource(nullptr);
    ScreenTest::TearDown();
  }

  // The mouse at the point, for the desktop and the hover texts.
  static void MoveMouse(int x, int y) {
    mouse_.x = x;
    mouse_.y = y;
    PlaceMouse(x, y);
  }
  // A click of the left button on a button of a window at (wx, wy).
  template <typename Window>
  static int ClickButton(Window& window, const CImageButton& button) {
    const int x = window.X() + button.X() + button.GetWidth() / 2;
    const int y = window.Y() + button.Y() + button.GetHeight() / 2;
    MoveMouse(x, y);
    window.HandleEvent(InputEvent(_CKVEVT_MOUSELBDOWN_, x, y).get());
    return window.HandleEvent(InputEvent(_CKVEVT_MOUSELBUP_, x, y).get());
  }
  // One frame drawn as the game draws it.
  static void DrawFrame() {
    g_BackBuffer->Fill(0);
    g_DrawList->DrawAll();
  }

  static inline widget_input::MouseState mouse_;

 private:
  bool windowFrames_;
};

}  // namespace interface_test
