// The main loop.
#include "app/spine.h"
#include "core/message_pump.h"
#include "frontend/front_end_manager.h"
#include "core/text_database.h"
#include "media/font.h"
#include "media/graphics.h"
#include "media/image.h"
#include "net/session/network.h"
#include "platform/timer.h"
#include "platform/window.h"
#include "world/session/game_session.h"

namespace {

bool FrontEndActive() { return IsFrontEndActive(); }

// Builds the waiting screen and the game session before the first game frame.
void BeginGame() {
  // 1. The waiting image, drawn and presented twice.
  delete g_LoadingImage;
  g_LoadingImage = new CSurface("gfx\\town.bmp", kStorageMemory, false);
  for (int page = 0; page < 2; ++page) {
    if (g_BackBuffer) g_LoadingImage->BlitTo(0, 0, g_BackBuffer);
    CGraphics::Present();
  }
  // 2. Darkened from (100, 100) to (700, 500).
  g_LoadingImage->HalveBrightness(CRect{100, 100, 700, 500});
  // 3. WAITING_FOR_PLAYERS centred at (400, 300).
  if (CFont* font = FindFont("gfx\\fonts\\garamond24bold.bmp"))
    font->DrawCentredShadow(GetText("WAITING_FOR_PLAYERS"), 400, 300, g_LoadingImage, 0xFFFF);
  // 4. The game file name: start scenario path + ".kvg".
  // 5. A new game session from the file and the shared seed; its result cleared. A game that
  // could not be prepared does not run: back to the front end.
  std::string fileName = (g_FrontEnd ? g_FrontEnd->StartScenarioPath() : std::string()) + ".kvg";
  if (fileName.size() > 199) fileName.resize(199);
  delete g_GameSession;
  g_GameSession = new CGameSession(fileName, g_FrontEnd ? g_FrontEnd->SharedSeed() : 0);
  g_GameSession->result = 0;
  if (!g_GameSession->Prepared()) {
    delete g_GameSession;
    g_GameSession = nullptr;
    if (g_FrontEnd) g_FrontEnd->ShowScreen(0);
  }
}

}  // namespace

bool MainLoopPass(bool& gameFramesBegun) {
  if (!g_Running) return false;
  // 1. Drain the message queue.
  while (platform::PeekMessagePending()) {
    if (!platform::GetMessage(g_Msg)) {
      g_Running = false;
      g_QuitCode = static_cast<int>(g_Msg.wParam);
      continue;
    }
    platform::DispatchMessage(g_Msg);
  }
  RunPendingShutdown();
  // 2. Poll the network session.
  if (g_Network != nullptr) g_Network->Poll();
  // 3. Nothing more while inactive or quitting.
  if (g_AppActive == 0 || g_QuitRequested) {
    if (g_Running) platform::SleepMs(5);
    return g_Running;
  }
  if (FrontEndActive()) {
    // 4. The front end. A held loading image is let go so that the front end can draw.
    if (g_LoadingImage) {
      delete g_LoadingImage;
      g_LoadingImage = nullptr;
    }
    FrontEndFrame();
    gameFramesBegun = false;
  } else {
    // 5. A game is to run.
    if (!gameFramesBegun) BeginGame();
    GameFrame();
    gameFramesBegun = true;
  }
  return g_Running;
}
