// Shared set-up of the interface tests: a headless screen in 565 or 555, the view state
// back at its start-up values, an input object whose mouse the test places, input events
// built in place, and the back buffer written out as a picture for a person to look at.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/event_payloads.h"
#include "core/event_types.h"
#include "core/input.h"
#include "core/keywords.h"
#include "core/object_id.h"
#include "interface/map_view/view_state.h"
#include "media/graphics.h"
#include "media/image.h"
#include "platform/display.h"
#include "platform/paths.h"
#include "tests/support/test_support.h"

namespace interface_test {

// The view state as the program starts with it, the map view's viewport, zoom 0.
inline void ResetViewState() {
  g_MapZoom = 0;
  g_ViewRect = {0, 0, 800, 608};
  g_ViewCenter = {0, 0};
  g_ViewOrigin = {2100, 2100};
  g_ScrollRequest = {0, 0};
  g_MapRedraw = 0;
  g_ScrollBounds = CScrollBounds{};
}

// An input event of the type at the point (a key event carries the key code).
inline std::unique_ptr<CKVEvent_MOUSEMOVE> InputEvent(int type, int x, int y, int key = 0) {
  auto event = std::make_unique<CKVEvent_MOUSEMOVE>(type, g_SystemId);
  event->Set(CKVEvent_MOUSEMOVE::kKey, key);
  event->Set(CKVEvent_MOUSEMOVE::kX, x);
  event->Set(CKVEvent_MOUSEMOVE::kY, y);
  return event;
}

inline std::unique_ptr<CKVEvent_MOUSEMOVE> KeyEvent(int key) {
  return InputEvent(_CKVEVT_KEYUP_, 0, 0, key);
}

inline std::uint16_t Pixel(const CImageBase& image, int x, int y) {
  std::uint16_t value;
  std::memcpy(&value, image.Row(y) + 2 * x, 2);
  return value;
}

inline void SetPixel(CImageBase& image, int x, int y, std::uint16_t value) {
  std::memcpy(image.Row(y) + 2 * x, &value, 2);
}

// Writes the back buffer as a 24-bit picture of the data folder; false when it cannot.
inline bool WriteBackBuffer(const std::string& name) {
  if (!g_BackBuffer) return false;
  const int w = g_BackBuffer->Width(), h = g_BackBuffer->Height();
  const int rowBytes = (w * 3 + 3) & ~3;
  std::vector<std::uint8_t> file(54 + static_cast<std::size_t>(rowBytes) * h, 0);
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  file[0] = 'B';
  file[1] = 'M';
  put32(2, static_cast<std::uint32_t>(file.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<std::uint32_t>(w));
  put32(22, static_cast<std::uint32_t>(h));
  file[26] = 1;
  file[28] = 24;
  const bool is565 = g_PixelFormat == 0;
  for (int y = 0; y < h; ++y) {
    std::uint8_t* out = file.data() + 54 + static_cast<std::size_t>(h - 1 - y) * rowBytes;
    for (int x = 0; x < w; ++x) {
      const std::uint16_t p = Pixel(*g_BackBuffer, x, y);
      const int r = is565 ? (p >> 11) << 3 : ((p >> 10) & 31) << 3;
      const int g = is565 ? ((p >> 5) & 63) << 2 : ((p >> 5) & 31) << 3;
      const int b = (p & 31) << 3;
      *out++ = static_cast<std::uint8_t>(b);
      *out++ = static_cast<std::uint8_t>(g);
      *out++ = static_cast<std::uint8_t>(r);
    }
  }
  std::FILE* out = platform::OpenDataFile(name, "wb");
  if (!out) return false;
  const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
  return std::fclose(out) == 0 && written;
}

// A headless screen of 800 by 600 in the pixel format, torn down again after the test.
class ScreenTest : public ::testing::Test {
 protected:
  void StartScreen(std::uint16_t greenMask = platform::kGreenMask565) {
    testing_support::ClearBoxes();
    platform::SetHeadlessScreenFormat(2048, greenMask);
    g_AppActive = 1;
    g_Graphics = CGraphics::CreateGraphicsSystem();
    ASSERT_TRUE(g_GraphicsReady);
    ASSERT_TRUE(CGraphics::SetVideoMode(800, 600, 16, false));
  }
  void SetUp() override {
    // The sprite definitions are data files of the keyword language.
    RegisterKeywords();
    ResetViewState();
    g_Input = new CInput;
  }
  void TearDown() override {
    delete g_Input;
    g_Input = nullptr;
    if (g_Graphics) {
      CGraphics::Shutdown();
      delete g_Graphics;
      g_Graphics = nullptr;
    }
    ResetViewState();
  }
  static void PlaceMouse(int x, int y) { g_Input->SetMousePosition(x, y); }
};

}  // namespace interface_test
