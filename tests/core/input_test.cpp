/*
 * Sends window messages straight into CInput and checks the events that come out. Input events are
 * deferred in g_Scheduler and reach g_seen through the desktop hook once Deferred() dispatches
 * them. The Tab key goes another way, directly to the console hook. Shift, Ctrl and left-button
 * states stay in the CInput under test and change what later messages or polls post. There is no
 * window, so the tests steer the cursor position through the screen area hook.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "core/event_payloads.h"
#include "core/event_types.h"
#include "core/game_clock.h"
#include "core/input.h"
#include "core/receivers.h"
#include "core/scheduler.h"
#include "platform/winapi.h"

namespace {

struct Seen {
  int type, code, parameter, x, y;
  bool operator==(const Seen&) const = default;
};

// Lets a failed comparison print the numbers of an event in readable form.
std::ostream& operator<<(std::ostream& out, const Seen& s) {
  return out << "{" << s.type << ", " << s.code << ", " << s.parameter << ", " << s.x << ", " << s.y
             << "}";
}

std::vector<Seen> g_seen;
std::vector<int> g_console;
InputScreenArea g_area;

class Input : public testing::Test {
 protected:
  void SetUp() override {
    receivers::ResetHooks();
    // Runs after the hooks are reset and before g_seen is emptied, so leftovers cannot appear
    // among this test's events.
    g_Scheduler.DispatchDeferred();  // whatever an earlier test left
    g_seen.clear();
    g_console.clear();
    g_area = InputScreenArea{};
    receivers::Registered().desktopDispatchInput = [](CKVEvent* event) {
      EXPECT_EQ(event->GetReceiver(), g_SystemId);
      EXPECT_FALSE(event->SendFlag());
      EXPECT_TRUE(event->HandleLocallyFlag());
      // Key and mouse events are read through the same field layout, so one record type serves for
      // both.
      g_seen.push_back({event->GetType(), ReadField(*event, CKVEvent_MOUSEMOVE::kKey),
                        ReadField(*event, CKVEvent_MOUSEMOVE::kExtra),
                        ReadField(*event, CKVEvent_MOUSEMOVE::kX),
                        ReadField(*event, CKVEvent_MOUSEMOVE::kY)});
      return 3;
    };
    CInput::SetScreenAreaHook([] { return g_area; });
    CInput::SetConsoleHook([](CKVEvent* event) {
      g_console.push_back(event->GetType());
      return 3;
    });
  }
  void TearDown() override {
    g_Scheduler.DispatchDeferred();
    CInput::SetScreenAreaHook(nullptr);
    CInput::SetConsoleHook(nullptr);
    receivers::ResetHooks();
  }

  // The input events deferred so far, dispatched.
  std::vector<Seen> Deferred() {
    g_Scheduler.DispatchDeferred();
    std::vector<Seen> seen;
    // The swap empties g_seen, so the next call answers just what came since.
    seen.swap(g_seen);
    return seen;
  }

  void KeyDown(int vk, LPARAM lParam = 0) { input_.HandleWindowMessage(WM_KEYDOWN, vk, lParam); }
  void KeyUp(int vk) { input_.HandleWindowMessage(WM_KEYUP, vk, 0); }
  void Char(int c) { input_.HandleWindowMessage(WM_CHAR, c, 1); }

  CInput input_;
};

// Key presses and typed characters both arrive with the key-up event type, while releasing a key
// posts nothing.
constexpr int kKey = _CKVEVT_KEYUP_;
constexpr int VK_F(int n) { return VK_F1 + n - 1; }

TEST_F(Input, KeyCodeTable) {
  struct Case {
    int vk;
    int plain;
    int shifted;
  };
  // In these rows plain F1 to F10 count down from 255 and shifted ones up from 256, so F3 is 253
  // or 258. Codes overlap: shifted F5 and F6 share 260 and 261 with Page Up and Page Down. F11 and
  // F12 do not follow the pattern.
  const Case cases[] = {
      {VK_UP, 1, 1},        {VK_DOWN, 2, 2},      {VK_LEFT, 3, 3},     {VK_RIGHT, 4, 4},
      {VK_DELETE, 7, 7},    {VK_ESCAPE, 14, 14},  {VK_HOME, 16, 16},   {VK_END, 17, 17},
      {VK_PAUSE, 19, 19},   {VK_PRIOR, 260, 260}, {VK_NEXT, 261, 261}, {VK_F(1), 255, 256},
      {VK_F(3), 253, 258},  {VK_F(5), 251, 260},  {VK_F(6), 250, 261}, {VK_F(10), 246, 265},
      {VK_F(11), 266, 266}, {VK_F12, 123, 267},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vk);
    KeyDown(c.vk, 0x00470001);
    KeyDown(VK_SHIFT);
    KeyDown(c.vk, 0x00470002);
    KeyUp(VK_SHIFT);
    EXPECT_EQ(Deferred(), (std::vector<Seen>{{kKey, c.plain, 0x00470001, 0, 0},
                                             {kKey, c.shifted, 0x00470002, 0, 0}}));
  }
  // Keys without a code post nothing; their characters come as WM_CHAR.
  for (int vk : {int{'A'}, int{'1'}, VK_INSERT, VK_SPACE, VK_RETURN, VK_BACK, VK_ADD}) {
    KeyDown(vk);
  }
  EXPECT_TRUE(Deferred().empty());
}

TEST_F(Input, ShiftAndCtrlStatesPostNothing) {
  KeyDown(VK_SHIFT);
  EXPECT_TRUE(input_.IsShiftDown());
  KeyDown(VK_CONTROL);
  EXPECT_TRUE(input_.IsCtrlDown());
  EXPECT_TRUE(Deferred().empty());  // Ctrl's own code 17 is not posted
  KeyUp(VK_SHIFT);
  KeyUp(VK_CONTROL);
  EXPECT_FALSE(input_.IsShiftDown());
  EXPECT_FALSE(input_.IsCtrlDown());
  KeyUp(VK_F(3));  // other key-ups change nothing
  EXPECT_TRUE(Deferred().empty());
}

TEST_F(Input, CtrlPostsVirtualKeysInsteadOfCharacters) {
  KeyDown(VK_CONTROL);
  KeyDown(VK_ADD, 5);
  KeyDown(VK_SUBTRACT, 6);
  KeyDown('S', 7);
  Char('s');  // no character while Ctrl is held
  KeyDown(VK_F(3), 8);
  // With Ctrl held, keys that are otherwise silent post a code: plus is 43, minus is 45, S is 83.
  // F3 posts twice, first its table code 253, then its virtual key.
  EXPECT_EQ(Deferred(), (std::vector<Seen>{{kKey, 43, 5, 0, 0},
                                           {kKey, 45, 6, 0, 0},
                                           {kKey, 83, 7, 0, 0},
                                           {kKey, 253, 8, 0, 0},
                                           {kKey, VK_F(3), 8, 0, 0}}));
  KeyUp(VK_CONTROL);
  KeyDown('S', 9);
  Char('s');
  EXPECT_EQ(Deferred(), (std::vector<Seen>{{kKey, 's', 1, 0, 0}}));
}

TEST_F(Input, TypedCharactersAndTheConsoleKey) {
  KeyDown(VK_TAB);
  // Checked before Deferred() runs, because the console hook is called at once and not through the
  // queue.
  EXPECT_EQ(g_console, std::vector<int>{_CKVEVT_TOGGLE_CONSOLE_});
  EXPECT_TRUE(Deferred().empty());
  Char(9);
  KeyDown(VK_ESCAPE, 3);
  Char(27);
  Char(13);
  Char(0xF6);  // a typed character shares its code with F10
  // Escape gives two events, 14 from the key and 27 from its character, so a handler can see both.
  EXPECT_EQ(Deferred(), (std::vector<Seen>{{kKey, 9, 1, 0, 0},
                                           {kKey, 14, 3, 0, 0},
                                           {kKey, 27, 1, 0, 0},
                                           {kKey, 13, 1, 0, 0},
                                           {kKey, 246, 1, 0, 0}}));
  // Without a console Tab does nothing at all.
  CInput::SetConsoleHook(nullptr);
  KeyDown(VK_TAB);
  EXPECT_EQ(g_console.size(), 1u);
  EXPECT_TRUE(Deferred().empty());
}

TEST_F(Input, MouseButtons) {
  const WPARAM buttons = MK_LBUTTON | MK_SHIFT;
  EXPECT_TRUE(input_.HandleWindowMessage(WM_LBUTTONDOWN, buttons, MakeLParam(10, 20)));
  EXPECT_TRUE(input_.IsLeftButtonDown());
  input_.HandleWindowMessage(WM_LBUTTONDBLCLK, buttons, MakeLParam(11, 21));
  input_.HandleWindowMessage(WM_LBUTTONUP, MK_SHIFT, MakeLParam(-3, 599));
  EXPECT_FALSE(input_.IsLeftButtonDown());
  input_.HandleWindowMessage(WM_RBUTTONUP, 0, MakeLParam(799, 0));
  // The parameter is the flag word of the message: left button 1 plus Shift 4 is 5, and 4 remains
  // after the release. Positions are signed, so -3 survives.
  EXPECT_EQ(Deferred(), (std::vector<Seen>{{_CKVEVT_MOUSELBDOWN_, 0, 5, 10, 20},
                                           {_CKVEVT_MOUSELBDOUBLECLICK_, 0, 5, 11, 21},
                                           {_CKVEVT_MOUSELBUP_, 0, 4, -3, 599},
                                           {_CKVEVT_MOUSERBUP_, 0, 0, 799, 0}}));
  // A right press and messages outside input are not ours.
  EXPECT_FALSE(input_.HandleWindowMessage(WM_RBUTTONDOWN, 0, 0));
  EXPECT_FALSE(input_.HandleWindowMessage(WM_MOVING, 0, 0));
  EXPECT_TRUE(Deferred().empty());
}

TEST_F(Input, WheelSteps) {
  auto wheel = [](int delta) {
    // The turn sits above the low 16 bits. Narrowing it first keeps the sign bits of a negative
    // turn from spreading into higher bits.
    return static_cast<WPARAM>(static_cast<std::uint16_t>(delta)) << 16 | MK_CONTROL;
  };
  g_area = InputScreenArea{100, 50, 800, 600};
  const std::pair<int, int> cases[] = {{120, -1}, {-120, 1}, {360, -3}, {-240, 2}, {60, 0}};
  for (auto [delta, steps] : cases) {
    input_.HandleWindowMessage(WM_MOUSEWHEEL, wheel(delta), MakeLParam(400, 300));
    // A turn of 120 is one step with the sign reversed; 60 gives 0 steps but is still posted. The
    // corner of the screen area is subtracted from the position: 400 - 100 and 300 - 50.
    EXPECT_EQ(Deferred(), (std::vector<Seen>{{12, 0, steps, 300, 250}})) << delta;
  }
}

TEST_F(Input, PollMousePostsMotionOnlyWhenTheCursorMoves) {
  // Without a window the cursor stays at (0, 0); the screen area moves it instead.
  input_.PollMouse();
  EXPECT_TRUE(Deferred().empty());

  CGameClock clock(15);
  for (int i = 0; i < 3; ++i) clock.OnTimerPeriod();
  g_GameClock = &clock;
  g_area = InputScreenArea{-900, -700, 800, 600};
  // The position is the cursor minus the corner of the area: 0 + 900 and 0 + 700. The posted event
  // keeps these numbers, while GetMousePosition answers the clamped ones.
  input_.PollMouse();
  int x = 0, y = 0;
  input_.GetMousePosition(x, y);
  EXPECT_EQ(x, 799);  // clamped to the back buffer
  EXPECT_EQ(y, 599);
  EXPECT_EQ(input_.LastMotionTick(), 3);
  // The unclamped position is what the next poll compares with.
  input_.PollMouse();
  EXPECT_EQ(Deferred(), (std::vector<Seen>{{_CKVEVT_MOUSEMOVE_, 0, 0, 900, 700}}));
  // The clock is a local object, so the global pointer must not outlive it.
  g_GameClock = nullptr;

  // A cursor left of or above the back buffer counts as 0.
  g_area = InputScreenArea{30, 40, 800, 600};
  input_.PollMouse();
  input_.GetMousePosition(x, y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(Deferred(), (std::vector<Seen>{{_CKVEVT_MOUSEMOVE_, 0, 0, 0, 0}}));

  // Holding the left button posts a held event every frame, also without motion.
  g_area = InputScreenArea{-5, -6, 800, 600};
  input_.HandleWindowMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(5, 6));
  input_.PollMouse();
  input_.PollMouse();
  // The first poll finds motion and posts a move and a held event; the second posts just the held
  // one.
  EXPECT_EQ(Deferred(), (std::vector<Seen>{{_CKVEVT_MOUSELBDOWN_, 0, 1, 5, 6},
                                           {_CKVEVT_MOUSEMOVE_, 0, 0, 5, 6},
                                           {_CKVEVT_MOUSELBHELD_, 0, 0, 5, 6},
                                           {_CKVEVT_MOUSELBHELD_, 0, 0, 5, 6}}));
  input_.HandleWindowMessage(WM_LBUTTONUP, 0, MakeLParam(5, 6));
  input_.PollMouse();
  EXPECT_EQ(Deferred(), (std::vector<Seen>{{_CKVEVT_MOUSELBUP_, 0, 0, 5, 6}}));
}

}  // namespace
