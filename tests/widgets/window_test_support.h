// Shared set-up of the window tests: the widget test screen plus both window tile sets,
// the span table, a fresh cascade and pause count, an empty scheduler and no services of
// the layers above.
#pragma once
#include <vector>

#include "core/draw_list.h"
#include "core/event.h"
#include "core/receivers.h"
#include "core/scheduler.h"
#include "core/text_database.h"
#include "tests/widgets/widgets_test_support.h"
#include "widgets/desktop.h"
#include "widgets/framed_window.h"
#include "widgets/text_button.h"
#include "widgets/widget_services.h"
#include "widgets/window_spans.h"

namespace widgets_test {

// Both window tile sets loaded, the span table made and the cascade fresh.
inline void LoadWindowParts() {
  g_WindowTiles16 = new CWindowTiles;
  g_WindowTiles16->Load(16);
  g_WindowTiles8 = new CWindowTiles;
  g_WindowTiles8->Load(8);
  AllocWindowSpans();
  ResetWindowSpans();
  g_WindowCascade = CWindowCascade{};
}
// The span table and the tile sets freed.
inline void FreeWindowParts() {
  FreeWindowSpans();
  delete g_WindowTiles16;
  g_WindowTiles16 = nullptr;
  delete g_WindowTiles8;
  g_WindowTiles8 = nullptr;
}

class WindowTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    LoadWindowParts();
    g_OpenMessageBoxes = 0;
    g_Scheduler.Clear();
    widget_services::ResetHooks();
    receivers::ResetHooks();
  }

  void TearDown() override {
    g_Scheduler.Clear();
    widget_services::ResetHooks();
    receivers::ResetHooks();
    FreeWindowParts();
    WidgetTest::TearDown();
  }

  // The types of the events waiting in the immediate queue, front to back.
  static std::vector<int> QueuedTypes() {
    std::vector<int> types;
    g_Scheduler.ForEach([&](CKVEvent* event) { types.push_back(event->GetType()); });
    return types;
  }

  static std::uint16_t Colour(int r, int g, int b) { return CGraphics::MakeColour(r, g, b); }
  static std::uint16_t Key() {
    return Colour(CFramedWindow::kKeyLevel, CFramedWindow::kKeyLevel, CFramedWindow::kKeyLevel);
  }
  // What a key pixel over the background colour becomes.
  static std::uint16_t Darkened(std::uint16_t background) {
    return static_cast<std::uint16_t>((background >> 2) & Colour(CFramedWindow::kMaskLevel,
                                                                 CFramedWindow::kMaskLevel,
                                                                 CFramedWindow::kMaskLevel));
  }
  static std::uint16_t Screen(int x, int y) { return Pixel(*g_BackBuffer, x, y); }
};

// A window test with the text database, the button skins, a draw list and the desktop.
class DesktopWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_TRUE(g_TextDatabase.Load(0));
    LoadButtonSkins();
    g_DrawList = new CDrawList;
    g_Desktop = new CDesktop;
  }
  void TearDown() override {
    delete g_Desktop;
    g_Desktop = nullptr;
    delete g_DrawList;
    g_DrawList = nullptr;
    FreeButtonSkins();
    WindowTest::TearDown();
  }
};

}  // namespace widgets_test
