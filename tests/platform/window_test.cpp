/*
 * Feeds made-up SDL events to the window layer and checks the Windows-style messages that come
 * out, then tests text conversion and the periodic timer. The window tests share one window,
 * created once for the suite, so a test that destroys it must create it again. Events are pushed
 * first, and Drain then collects the resulting messages in order.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "platform/timer.h"
#include "platform/window.h"

namespace {

// Asks for a pending message before fetching one, so it returns when the queue is empty instead of
// blocking in GetMessage.
std::vector<platform::Message> Drain() {
  std::vector<platform::Message> out;
  platform::Message m;
  while (platform::PeekMessagePending()) {
    platform::GetMessage(m);
    out.push_back(m);
  }
  return out;
}

class WindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Set before the window is created, since SDL picks its video driver when video starts; the
    // dummy driver needs no display.
    SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_TRUE(platform::CreateMainWindow("test", 800, 600, false));
  }
  void SetUp() override {
    // Clears what an earlier test left behind, so the message counts below cover only the test's
    // own events.
    Drain();
    platform::ResetMessageQueue();
  }
  static void PushKey(SDL_Keycode key, SDL_Scancode sc, bool down, Uint16 mod = 0) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = sc;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
  }
  static void PushClick(int x, int y, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
  }
};

TEST_F(WindowTest, KeysBecomeVirtualKeyMessagesAndControlKeysGetChars) {
  PushKey(SDLK_F3, SDL_SCANCODE_F3, true);
  PushKey(SDLK_RETURN, SDL_SCANCODE_RETURN, true);
  PushKey(SDLK_a, SDL_SCANCODE_A, true);
  PushKey(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, true);
  auto msgs = Drain();
  // Four presses give five messages: Return yields a key message and a character 13. The letter
  // yields only its key code here, as its character comes with SDL's separate text event.
  ASSERT_EQ(msgs.size(), 5u);
  EXPECT_EQ(msgs[0].message, WM_KEYDOWN);
  EXPECT_EQ(msgs[0].wParam, WPARAM(VK_F1 + 2));
  EXPECT_EQ(msgs[1].message, WM_KEYDOWN);
  EXPECT_EQ(msgs[1].wParam, WPARAM(VK_RETURN));
  EXPECT_EQ(msgs[2].message, WM_CHAR);
  EXPECT_EQ(msgs[2].wParam, WPARAM(13));
  EXPECT_EQ(msgs[3].wParam, WPARAM('A'));
  EXPECT_EQ(msgs[4].wParam, WPARAM(VK_SHIFT));
  // The high bit means the key is down. It is set once the press has been drained and clear after
  // the release.
  EXPECT_NE(platform::GetKeyState(VK_SHIFT) & 0x8000, 0);
  PushKey(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, false);
  msgs = Drain();
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0].message, WM_KEYUP);
  EXPECT_EQ(platform::GetKeyState(VK_SHIFT) & 0x8000, 0);
}

TEST_F(WindowTest, AltKeysAreSystemKeys) {
  PushKey(SDLK_F4, SDL_SCANCODE_F4, true, KMOD_LALT);
  auto msgs = Drain();
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0].message, WM_SYSKEYDOWN);
}

TEST_F(WindowTest, TypedTextArrivesAsWindows1252Chars) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  // The euro sign is U+20AC, which is 0x80 in Windows-1252, while å keeps its value 0xE5. The
  // literal is split before b because a hex escape would otherwise swallow that letter.
  SDL_strlcpy(e.text.text, "\xC3\xA5\xE2\x82\xAC" "b", sizeof e.text.text);  // å € b
  SDL_PushEvent(&e);
  auto msgs = Drain();
  ASSERT_EQ(msgs.size(), 3u);
  EXPECT_EQ(msgs[0].wParam, WPARAM(0xE5));
  EXPECT_EQ(msgs[1].wParam, WPARAM(0x80));
  EXPECT_EQ(msgs[2].wParam, WPARAM('b'));
}

TEST_F(WindowTest, SecondPressOfDoubleClickIsADoubleClickMessage) {
  PushClick(10, 20, true);
  PushClick(10, 20, false);
  // One pixel away from the first press, so a double click must tolerate a small movement.
  PushClick(11, 20, true);
  PushClick(11, 20, false);
  PushClick(11, 20, true);  // a third press starts over
  auto msgs = Drain();
  ASSERT_EQ(msgs.size(), 5u);
  EXPECT_EQ(msgs[0].message, WM_LBUTTONDOWN);
  EXPECT_EQ(msgs[0].lParam, MakeLParam(10, 20));
  EXPECT_EQ(msgs[1].message, WM_LBUTTONUP);
  EXPECT_EQ(msgs[2].message, WM_LBUTTONDBLCLK);
  EXPECT_EQ(msgs[4].message, WM_LBUTTONDOWN);
}

TEST_F(WindowTest, WheelCarriesStepsInTheHighWord) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = 1;
  SDL_PushEvent(&e);
  auto msgs = Drain();
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0].message, WM_MOUSEWHEEL);
  // One wheel step is 120. The cast to a signed 16-bit value matters for the opposite direction,
  // which is negative.
  EXPECT_EQ(static_cast<std::int16_t>(msgs[0].wParam >> 16), 120);
}

TEST_F(WindowTest, QuitBecomesCloseAndDefaultCloseDestroys) {
  // Static, so that the lambda can count without capturing anything.
  static int destroys = 0;
  platform::SetWindowProc([](std::uint32_t msg, WPARAM w, LPARAM l) -> LRESULT {
    if (msg == WM_DESTROY) ++destroys;
    return platform::DefWindowProc(msg, w, l);
  });
  SDL_Event e{};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
  auto msgs = Drain();
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0].message, WM_CLOSE);
  platform::DispatchMessage(msgs[0]);
  platform::DispatchMessage(msgs[0]);  // a second close finds no window
  EXPECT_EQ(destroys, 1);
  EXPECT_FALSE(platform::HasMainWindow());
  platform::PostQuitMessage(3);
  platform::Message m;
  ASSERT_TRUE(platform::PeekMessagePending());
  // The quit message makes GetMessage answer false, yet the message is still filled in and carries
  // the exit code.
  EXPECT_FALSE(platform::GetMessage(m));
  EXPECT_EQ(m.wParam, WPARAM(3));
  // Takes the counting procedure away and restores the suite's window for tests that run later.
  platform::SetWindowProc(nullptr);
  ASSERT_TRUE(platform::CreateMainWindow("test", 800, 600, false));
}

TEST(Utf8ToCp1252, ConvertsAndReplaces) {
  char out[16];
  platform::Utf8ToCp1252("\xC5\xA0\xE4\xB8\xAD\xC3", out, sizeof out);  // Š, a CJK char, a cut sequence
  // Š becomes 0x8A; the character with no Windows-1252 form and the cut sequence each become one
  // question mark.
  EXPECT_STREQ(out, "\x8A??");
  // A size of 4 leaves room for three characters and the terminator.
  platform::Utf8ToCp1252("abcdef", out, 4);
  EXPECT_STREQ(out, "abc");
}

TEST(PeriodicTimer, ManualModeStepsWithoutAThread) {
  platform::PeriodicTimer::SetManualMode(true);
  platform::PeriodicTimer t;
  static int calls = 0;
  ASSERT_TRUE(t.Start(15, [](void*) { ++calls; }, nullptr));
  // Manual mode runs the callback seven times in this call, so the count is exact without any
  // waiting.
  t.StepManual(7);
  EXPECT_EQ(calls, 7);
  EXPECT_TRUE(t.Stop());
  EXPECT_FALSE(t.Stop());
  // The mode is shared by all timers, and the next test needs a real thread.
  platform::PeriodicTimer::SetManualMode(false);
}

TEST(PeriodicTimer, ThreadCallsBackUntilStopped) {
  platform::PeriodicTimer t;
  static std::atomic<int> calls{0};
  ASSERT_TRUE(t.Start(1, [](void*) { ++calls; }, nullptr));
  while (calls.load() < 5) platform::SleepMs(1);
  t.Stop();
  // Read after Stop: with a period of 1 ms, a timer still running would raise the count during the
  // 5 ms sleep.
  int after = calls.load();
  platform::SleepMs(5);
  EXPECT_EQ(calls.load(), after);
}

}  // namespace
