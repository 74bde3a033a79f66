#include <gtest/gtest.h>

#include "app/spine.h"
#include "core/message_pump.h"
#include "platform/window.h"

namespace {

// Each test starts from a program that has not shut down.
void FreshSpine() {
  platform::ResetMessageQueue();
  g_ShutdownDone = false;
  g_ShutdownRequested = false;
  g_ShutdownRuns = 0;
  g_QuitRequested = false;
  g_Running = true;
}

void DrainQueue() {
  platform::Message m;
  while (platform::PeekMessagePending()) platform::GetMessage(m);
}

TEST(Spine, ShutdownRunsOnceWhenDestroyArrivesTwice) {
  FreshSpine();
  EXPECT_EQ(WndProc(WM_DESTROY, 0, 0), 0);
  EXPECT_EQ(WndProc(WM_DESTROY, 0, 0), 0);
  EXPECT_EQ(WndProc(WM_QUIT, 0, 0), 0);
  EXPECT_EQ(g_ShutdownRuns, 1);
  EXPECT_TRUE(g_QuitRequested);
  // Each destroy still posts a quit message.
  int quits = 0;
  platform::Message m;
  while (platform::PeekMessagePending())
    if (!platform::GetMessage(m)) ++quits;
  EXPECT_EQ(quits, 3);
}

// A load that pumps messages: destroy arrives inside the nested pump.
LRESULT LoadingProc(std::uint32_t message, WPARAM w, LPARAM l) {
  if (message == WM_USER) {
    PumpOneMessage();
    // Shutdown must not have freed what the load is using.
    EXPECT_EQ(g_ShutdownRuns, 0);
    return 0;
  }
  return WndProc(message, w, l);
}

TEST(Spine, DestroyDuringANestedPumpShutsDownAtTheTopLevel) {
  FreshSpine();
  platform::SetWindowProc(&LoadingProc);
  platform::InjectMessage({WM_USER, 0, 0, 0});
  platform::InjectMessage({WM_DESTROY, 0, 0, 0});
  PumpOneMessage();  // the load's own pump takes WM_USER, whose handler pumps WM_DESTROY
  EXPECT_EQ(g_ShutdownRuns, 0);
  EXPECT_TRUE(g_QuitRequested);
  bool begun = false;
  // The next main-loop pass runs it, once, and then takes the quit message.
  EXPECT_FALSE(MainLoopPass(begun));
  EXPECT_EQ(g_ShutdownRuns, 1);
  EXPECT_FALSE(g_Running);
  EXPECT_EQ(g_QuitCode, 0);
  platform::SetWindowProc(nullptr);
  DrainQueue();
}

TEST(Spine, PumpOneMessageSeesTheQuitMessage) {
  FreshSpine();
  platform::PostQuitMessage(7);
  PumpOneMessage();
  EXPECT_FALSE(g_Running);
  EXPECT_EQ(g_QuitCode, 7);
}

TEST(Spine, GameFrameDoesNotReenter) {
  g_InFrame = true;
  GameFrame();  // returns at once and leaves the guard as it was
  EXPECT_TRUE(g_InFrame);
  g_InFrame = false;
  GameFrame();
  EXPECT_FALSE(g_InFrame);
}

}  // namespace
