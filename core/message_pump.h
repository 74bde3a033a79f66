// The window message pump shared by the main loop and long loads.
#pragma once
#include "platform/window.h"

// The one message record of the main loop and PumpOneMessage.
extern platform::Message g_Msg;
// The main loop's running mark: cleared when the quit message is taken from the queue.
extern bool g_Running;
// The exit code carried by the quit message.
extern int g_QuitCode;

// Handles at most one pending window message. A quit message clears g_Running.
void PumpOneMessage();
// True while PumpOneMessage is dispatching (a nested pump inside a load).
bool InNestedPump();
