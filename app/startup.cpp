// Start-up and shutdown of the program.
#include <cstdio>

#include "app/spine.h"
#include "core/error.h"
#include "core/game_settings.h"
#include "core/text_database.h"
#include "media/cd_player.h"
#include "media/sound.h"
#include "media/sound_table.h"
#include "core/message_pump.h"
#include "platform/errorbox.h"
#include "platform/process.h"
#include "platform/window.h"

int g_AppActive = 1;
bool g_QuitRequested = false;
bool g_InFrame = false;
bool g_ShutdownDone = false;
bool g_ShutdownRequested = false;
int g_ShutdownRuns = 0;
int g_LastPingTick = 0;
CSurface* g_LoadingImage = nullptr;

namespace {

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;
constexpr const char* kTitle = "Vrek Olme III";

void PlayIntroMovie() {
  // The outside movie player is not part of the game; without it start-up goes on at once.
  platform::RunProcessAndWait("./binkplay.exe",
                              {"avi\\korvaneintro.bik", "/U1", "/Z", "/F25", "/R", "/C", "/D8", "/B1"});
}

}  // namespace

int CreateMainWindow() {
  platform::SetWindowProc(&WndProc);
  if (!platform::CreateMainWindow(kTitle, kScreenWidth, kScreenHeight, true)) {
    platform::ShowMessageBox(kTitle, "Error Creating Window!");
    return 0;
  }
  platform::ShowMouseCursor(false);
  return 1;
}

int WinMain(void*, void*, const char*, int) {
  // 1. The intro movie.
  PlayIntroMovie();
  // 2. The version text.
  // 3. The "Netlog Mutex".
  // 4. The message record.
  g_Msg = platform::Message{};
  g_Running = true;
  // 5. The window.
  if (!CreateMainWindow()) return 0;
  // 6. The window for the sound system.
  // 7. Graphics and the video mode.
  // 8. Both pages black.
  // 9. The splash.
  // 10. The loading bar; the splash image is released.
  // 11. Sound, then input.
  g_Sound = new CDirectSound();
  // 12. Music mood and CD player.
  g_MusicMood = new CMusicMood();
  g_CdPlayer = new CCdPlayer();
  // 13. Settings from config.kv.
  g_GameSettings = new CGameSettings;
  g_GameSettings->Load();
  // 14. Terrain types, blend tables, data-file keywords.
  // 15. Text database, column 0.
  if (!g_TextDatabase.Load(0)) CriticalError("TextDB Error");
  // 16. Menu music.
  g_MusicMood->mood = 1;
  g_MusicMood->Update();
  // 17. Placeholder picture and font registry.
  // 18. The seven fonts.
  // 19. Game listener.
  // 20. Loading bar: INIT_SOUND.
  // 21. The 101 sound effects.
  LoadSoundTable();
  // 22. Network facade and session provider.
  // 23. Loading bar: INIT_INTERFACE.
  // 24. Palettes, text-button skins, status colours, control types, window spans.
  // 25. Map view.
  // 26. Window tiles.
  // 27. Draw list.
  // 28. Desktop.
  // 29. Cursor.
  // 30. Timed-message list.
  // 31. Game clock.
  // 32. Loading bar: INIT_GAMEMAP_SPRITES; the map.
  // 33. Loading bar: INIT_GLOBALS; Globals.
  // 34. Front-end screen 0.
  // 35. The loading bar goes; the main loop.
  bool gameFramesBegun = false;
  while (MainLoopPass(gameFramesBegun)) {
  }
  // Shutdown normally ran on destroy; make sure it runs once on any way out.
  Shutdown();
  std::fflush(nullptr);
  return g_QuitCode;
}

void RunPendingShutdown() {
  if (g_ShutdownRequested && !InNestedPump()) {
    g_ShutdownRequested = false;
    Shutdown();
  }
}

void Shutdown() {
  if (g_ShutdownDone) return;
  g_ShutdownDone = true;
  ++g_ShutdownRuns;
  // 1. Stop the game clock.
  // 2. Save the settings, delete them.
  if (g_GameSettings) {
    g_GameSettings->Save();
    delete g_GameSettings;
    g_GameSettings = nullptr;
  }
  // 3. Game session, CD player, music mood, timed messages, message log, text-button skins.
  delete g_CdPlayer;
  g_CdPlayer = nullptr;
  delete g_MusicMood;
  g_MusicMood = nullptr;
  // 4. Sound, console.
  delete g_Sound;
  g_Sound = nullptr;
  // 5. Map data and map view.
  // 6. Desktop, window tiles, front-end shadows, window spans.
  // 7. Draw list.
  // 8. Globals' contents.
  // 9. Graphics.
  // 10. Input.
  // 11. Session provider, network facade.
  // 12. Placeholder picture.
  // 13. Image cache.
  // 14. Font registry.
  // 15. Netlog mutex.
}
