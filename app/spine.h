// The program's spine: start-up, the main loop, the two frame routines, the window
// procedure and shutdown. Process-wide state of the spine lives here.
#pragma once
#include <cstdint>

#include "platform/winapi.h"

class CSurface;

extern int g_AppActive;           // last WM_ACTIVATEAPP state; frames run only while set
extern bool g_QuitRequested;      // the window is being destroyed; no more frames
extern bool g_InFrame;            // guards GameFrame against re-entry
extern bool g_ShutdownDone;       // Shutdown has run
extern bool g_ShutdownRequested;  // destroy arrived inside a nested pump; run at the top level
extern int g_ShutdownRuns;        // how often Shutdown ran (always 0 or 1)
extern int g_LastPingTick;        // raw period count of the last PING
extern CSurface* g_LoadingImage;  // the splash, then the waiting screen; null otherwise

int WinMain(void* instance, void* previousInstance, const char* commandLine, int showFlag);
// Start-up up to the main menu; false when the window or the video mode could not be made.
bool StartProgram();
// After the main loop: shutdown (once) and the fonts; the quit code.
int FinishProgram();
int CreateMainWindow();
// One pass of the main loop; false once the loop has ended. The game-frames-begun mark
// is kept by the caller.
bool MainLoopPass(bool& gameFramesBegun);
void GameFrame();
void FrontEndFrame();
LRESULT WndProc(std::uint32_t message, WPARAM wParam, LPARAM lParam);
void Shutdown();
// Runs a Shutdown that was requested inside a nested pump, once no pump is under way.
void RunPendingShutdown();
