// Shared set-up of the widget tests: a headless 565 screen with its back buffer, the
// start-up fonts, a game clock stepped by hand, a mouse the test moves, a sound object that
// records what is played, and input events built in place.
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
#include "core/game_clock.h"
#include "core/input.h"
#include "media/font.h"
#include "media/graphics.h"
#include "media/image.h"
#include "media/sound.h"
#include "platform/display.h"
#include "platform/timer.h"
#include "tests/support/recording_sound.h"
#include "tests/support/test_support.h"
#include "widgets/widget_input.h"

namespace widgets_test {

using testing_support::RecordingSound;

inline widget_input::MouseState& Mouse() {
  static widget_input::MouseState state;
  return state;
}

class WidgetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::ClearBoxes();
    platform::SetHeadlessScreenFormat(2048, platform::kGreenMask565);
    g_AppActive = 1;
    g_Graphics = CGraphics::CreateGraphicsSystem();
    ASSERT_TRUE(g_GraphicsReady);
    ASSERT_TRUE(CGraphics::SetVideoMode(800, 600, 16, false));
    ASSERT_NE(g_BackBuffer, nullptr);
    g_FontRegistry = new CFontRegistry;
    LoadStartupFonts();
    platform::PeriodicTimer::SetManualMode(true);
    g_GameClock = new CGameClock(15);
    ASSERT_TRUE(g_GameClock->StartTimer());
    sound_ = std::make_unique<RecordingSound>();
    g_Sound = sound_.get();
    Mouse() = {};
    widget_input::SetMouseSource([] { return Mouse(); });
  }

  void TearDown() override {
    widget_input::SetMouseSource(nullptr);
    g_Sound = nullptr;
    sound_.reset();
    g_GameClock->StopTimer();
    delete g_GameClock;
    g_GameClock = nullptr;
    platform::PeriodicTimer::SetManualMode(false);
    DestroyStartupFonts();
    delete g_FontRegistry;
    g_FontRegistry = nullptr;
    CGraphics::Shutdown();
    delete g_Graphics;
    g_Graphics = nullptr;
  }

  // Raw timer periods go by.
  static void Wait(int periods) { g_GameClock->Timer().StepManual(periods); }
  static int Now() { return g_GameClock->RawPeriods(); }
  static void MoveMouse(int x, int y) {
    Mouse().x = x;
    Mouse().y = y;
  }
  static void SetLeftButton(bool down) { Mouse().leftButtonDown = down; }
  std::vector<int>& Played() { return sound_->played; }

  static CFont* Font(const char* file = "gfx\\fonts\\garamond14.bmp") { return FindFont(file); }

 private:
  std::unique_ptr<RecordingSound> sound_;
};

// An input event (types 12 to 20) as the input layer makes it.
inline std::unique_ptr<CKVEvent_MOUSEMOVE> InputEvent(int type, int x = 0, int y = 0, int key = 0,
                                                      int parameter = 0) {
  auto event = std::make_unique<CKVEvent_MOUSEMOVE>(type, g_SystemId);
  event->Set(CKVEvent_MOUSEMOVE::kKey, key);
  event->Set(CKVEvent_MOUSEMOVE::kExtra, parameter);
  event->Set(CKVEvent_MOUSEMOVE::kX, x);
  event->Set(CKVEvent_MOUSEMOVE::kY, y);
  return event;
}

// A key event with a game key code, as a key-down posts it.
inline std::unique_ptr<CKVEvent_MOUSEMOVE> KeyEvent(int code) {
  return InputEvent(_CKVEVT_KEYUP_, 0, 0, code, 0x00470001);
}
// A typed character, as the input layer posts it from WM_CHAR.
inline std::unique_ptr<CKVEvent_MOUSEMOVE> TypedEvent(int code) {
  auto event = std::make_unique<CKVEvent_TypedKey>(_CKVEVT_KEYUP_, g_SystemId);
  event->Set(CKVEvent_MOUSEMOVE::kKey, code);
  event->Set(CKVEvent_MOUSEMOVE::kExtra, 1);
  return event;
}

inline std::unique_ptr<CKVEvent> TickLoop() {
  return std::make_unique<CKVEventPlain>(_CKVEVT_TIMER_TICK_LOOP_, g_SystemId);
}

inline std::unique_ptr<CKVEvent> TickAnimations(int periods = 1) {
  auto event = std::make_unique<CKVEvent_TICK_ANIMATIONS>(_CKVEVT_TICK_ANIMATIONS_, g_SystemId);
  event->Set(CKVEvent_TICK_ANIMATIONS::kPeriods, periods);
  return event;
}

// An 8-bit BMP of the data folder (removed with the object): pixel(x, y) gives the index,
// y from the top; the palette is a grey ramp.
class TestBitmap {
 public:
  template <class Pixel>
  TestBitmap(const std::string& name, int width, int height, Pixel pixel)
      : path_(UniqueName(name)) {
    const int rowBytes = (width + 3) / 4 * 4;
    std::vector<std::uint8_t> b(54 + 1024, 0);
    auto put32 = [&](std::size_t at, std::uint32_t v) {
      for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, static_cast<std::uint32_t>(54 + 1024 + rowBytes * height));
    put32(10, 54 + 1024);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(width));
    put32(22, static_cast<std::uint32_t>(height));
    b[26] = 1;
    b[28] = 8;
    put32(34, static_cast<std::uint32_t>(rowBytes * height));
    for (int i = 0; i < 256; ++i) {
      for (int c = 0; c < 3; ++c) b[54 + 4 * i + c] = static_cast<std::uint8_t>(i);
    }
    for (int r = height - 1; r >= 0; --r) {
      for (int x = 0; x < rowBytes; ++x) {
        b.push_back(x < width ? static_cast<std::uint8_t>(pixel(x, r)) : 0);
      }
    }
    std::FILE* f = std::fopen(path_.c_str(), "wb");
    if (f != nullptr) {
      std::fwrite(b.data(), 1, b.size(), f);
      std::fclose(f);
    }
  }
  ~TestBitmap() { std::remove(path_.c_str()); }
  TestBitmap(const TestBitmap&) = delete;
  TestBitmap& operator=(const TestBitmap&) = delete;
  TestBitmap(TestBitmap&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }
  const char* Path() const { return path_.c_str(); }

 private:
  // Tests run side by side in one folder: the name carries the test's own name.
  static std::string UniqueName(const std::string& name) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string unique = info != nullptr
                             ? std::string(info->test_suite_name()) + "_" + info->name() + "_"
                             : std::string();
    return unique + name;
  }

  std::string path_;
};

inline std::uint16_t Pixel(const CImageBase& image, int x, int y) {
  std::uint16_t v = 0;
  std::memcpy(&v, image.Row(y) + 2 * x, 2);
  return v;
}

}  // namespace widgets_test
