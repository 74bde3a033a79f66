/*
 * Pumps single window messages and tracks how deeply their dispatch is nested.
 */
#include "core/message_pump.h"

platform::Message g_Msg;
bool g_Running = true;
int g_QuitCode = 0;

namespace {
int g_pumpDepth = 0;
}

bool InNestedPump() { return g_pumpDepth > 0; }

void PumpOneMessage() {
  if (!platform::PeekMessagePending()) return;
  if (!platform::GetMessage(g_Msg)) {
    g_Running = false;
    g_QuitCode = static_cast<int>(g_Msg.wParam);
    return;
  }
  // A counter, so an inner pump's return leaves the outer one marked.
  ++g_pumpDepth;
  platform::DispatchMessage(g_Msg);
  --g_pumpDepth;
}
