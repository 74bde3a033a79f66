// Start-up and shutdown of the program.
#include <cstdio>

#include "app/spine.h"
#include "ai/ai_country.h"
#include "core/draw_list.h"
#include "core/error.h"
#include "core/game_clock.h"
#include "core/game_settings.h"
#include "core/input.h"
#include "frontend/front_end_manager.h"
#include "interface/map_view/drawn_unit_sprite.h"
#include "interface/map_view/map_view_hooks.h"
#include "interface/messages/message_log.h"
#include "interface/messages/message_types.h"
#include "interface/player/console.h"
#include "interface/player/player_country.h"
#include "interface/dialogs/start_dialog.h"
#include "interface/windows/eliminated_window.h"
#include "interface/windows/event_choice_window.h"
#include "frontend/front_end_screen.h"
#include "frontend/screens/connection.h"
#include "net/session/network.h"
#include "widgets/desktop.h"
#include "widgets/timed_message.h"
#include "widgets/framed_window.h"
#include "widgets/loading_bar.h"
#include "widgets/text_button.h"
#include "widgets/window_spans.h"
#include "world/session/game_session.h"
#include "world/session/globals.h"
#include "world/session/game_mode.h"
#include "world/map/map_tables.h"
#include "world/map/path_arrow.h"
#include "world/session/world_start.h"
#include "core/text_database.h"
#include "media/cd_player.h"
#include "media/draw.h"
#include "media/font.h"
#include "media/graphics.h"
#include "media/image.h"
#include "media/palette.h"
#include "media/picture.h"
#include "media/progress_bar.h"
#include "media/sound.h"
#include "media/sound_table.h"
#include "core/message_pump.h"
#include "platform/errorbox.h"
#include "platform/process.h"
#include "platform/window.h"

// g_AppActive lives with the graphics system (media/graphics.h), which presents only while set.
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

// One step of the loading bar: its percent and the caption of the text key, shown at once.
void ShowLoadingStep(CLoadingBar& bar, int percent, const char* captionKey) {
  bar.percent = percent;
  bar.SetCaption(GetText(captionKey));
  bar.Draw(0);
}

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

bool StartProgram() {
  // 1. The intro movie.
  PlayIntroMovie();
  // 2. The version text.
  FormatVersionText();
  // 3. The "Netlog Mutex".
  // 4. The message record.
  g_Msg = platform::Message{};
  g_Running = true;
  // 5. The window.
  if (!CreateMainWindow()) return false;
  // 6. The window for the sound system.
  // 7. Graphics and the video mode.
  g_Graphics = CGraphics::CreateGraphicsSystem();
  if (!CGraphics::SetVideoMode(kScreenWidth, kScreenHeight, 16, g_Windowed != 0)) {
    CriticalError("Fatal error: Could not initialize Video!\n");
    Shutdown();
    return false;
  }
  // 8. Both pages black.
  for (int page = 0; page < 2; ++page) {
    g_BackBuffer->Fill(0);
    CGraphics::Present();
  }
  // 9. The splash.
  g_LoadingImage = new CSurface("gfx\\town.bmp", kStorageMemory, false);
  for (int page = 0; page < 2; ++page) {
    g_LoadingImage->BlitTo(0, 0, g_BackBuffer);
    CGraphics::Present();
  }
  // 10. The loading bar; the splash image is released.
  auto* loadingBar = new CLoadingBar;
  delete g_LoadingImage;
  g_LoadingImage = nullptr;
  // 11. Sound, then input.
  g_Sound = new CDirectSound();
  g_Input = new CInput();
  CInput::SetScreenAreaHook([] {
    return InputScreenArea{g_ScreenRect.left, g_ScreenRect.top,
                           g_BackBuffer ? g_BackBuffer->Width() : kScreenWidth,
                           g_BackBuffer ? g_BackBuffer->Height() : kScreenHeight};
  });
  // 12. Music mood and CD player.
  g_MusicMood = new CMusicMood();
  g_CdPlayer = new CCdPlayer();
  // 13. Settings from config.kv.
  g_GameSettings = new CGameSettings;
  g_GameSettings->Load();
  g_MusicOptionOn = [] { return !g_GameSettings || g_GameSettings->record.musicLevel != 0; };
  // 14. Terrain types, blend tables, data-file keywords.
  StartWorldReaders();
  BuildBlendTables();
  RegisterComputerPlayers();
  // 15. Text database, column 0.
  if (!g_TextDatabase.Load(0)) CriticalError("TextDB Error");
  // 16. Menu music.
  g_MusicMood->mood = 1;
  g_MusicMood->Update();
  // 17. Placeholder picture and font registry.
  g_PlaceholderPicture = new CPicture();
  g_FontRegistry = new CFontRegistry;
  // 18. The seven fonts.
  LoadStartupFonts();
  // 19. Game listener.
  StartWorldSession();
  // 20. Loading bar: INIT_SOUND.
  loadingBar->Prepare();
  ShowLoadingStep(*loadingBar, 20, "INIT_SOUND");
  // 21. The 101 sound effects.
  LoadSoundTable();
  // 22. Network facade and session provider; the TCP/IP screen's user-location lookup.
  g_Network = new CNetwork(false);
  CTcpIpScreen::RegisterUserLocationLookup();
  // 23. Loading bar: INIT_INTERFACE.
  ShowLoadingStep(*loadingBar, 44, "INIT_INTERFACE");
  // 24. Palettes, text-button skins, status colours, control types, window spans.
  GetPalette("arrows.act");
  g_StatusPalette = GetPalette("statusbar.act");
  GetPalette("blob.bmp");
  GetPalette("cred_backgroundpic_palette.bmp");
  LoadButtonSkins();
  InitStatusColors();
  AllocWindowSpans();
  // 25. Map view (and the path arrows' pictures, made for every game); the human player's
  // country.
  CreateMapView();
  GetGameSessionHooks().createPathArrowImage = &CreatePathArrowImage;
  GetGameSessionHooks().destroyPathArrowImage = &DestroyPathArrowImage;
  RegisterPlayerCountry();
  RegisterEventChoiceWindow();
  RegisterEliminatedWindow();
  RegisterMessages();
  RegisterConsole();
  // The console's "info" reads a computer player's King through the computer players.
  ConsoleKingReport() = KingReportLines;
  RegisterStartDialog();
  // 26. Window tiles.
  g_WindowTiles16 = new CWindowTiles;
  g_WindowTiles16->Load(16);
  g_WindowTiles8 = new CWindowTiles;
  g_WindowTiles8->Load(8);
  // 27. Draw list.
  g_DrawList = new CDrawList;
  // 28. Desktop.
  g_Desktop = new CDesktop;
  // 29. Cursor.
  CGraphics::SelectCursor(CGraphics::AddCursor("gfx\\interface\\cursor_select.bmp"));
  // 30. Timed-message list.
  CreateTimedMessageList();
  // 31. Game clock.
  if (!StartGameClock(15)) CriticalError("Fatal error: Could not initialize timer! ");
  // 32. Loading bar: INIT_GAMEMAP_SPRITES; the map.
  ShowLoadingStep(*loadingBar, 66, "INIT_GAMEMAP_SPRITES");
  if (!StartWorldMap()) CriticalError("Map init failed");
  // 33. Loading bar: INIT_GLOBALS; Globals.
  ShowLoadingStep(*loadingBar, 95, "INIT_GLOBALS");
  StartWorldGlobals();
  // 34. Front-end screen 0.
  if (g_FrontEnd == nullptr) g_FrontEnd = new CFrontEndManager;
  game::SetModeHooks({[] { return g_Network != nullptr && g_Network->IsMultiplayer(); },
                      [] { return IsFrontEndActive(); }});
  g_FrontEnd->ShowScreen(0);
  // 35. The loading bar goes.
  delete loadingBar;
  return true;
}

int FinishProgram() {
  // Shutdown normally ran on destroy; make sure it runs once on any way out.
  Shutdown();
  // The seven fonts live until the loop has ended.
  DestroyStartupFonts();
  std::fflush(nullptr);
  return g_QuitCode;
}

int WinMain(void*, void*, const char*, int) {
  if (!StartProgram()) return 0;
  bool gameFramesBegun = false;
  while (MainLoopPass(gameFramesBegun)) {
  }
  return FinishProgram();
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
  // 0. The front end's screen goes first: the lobby's threads end with it, while everything
  // they use still exists.
  if (g_FrontEnd != nullptr) g_FrontEnd->CloseScreen();
  // 1. Stop the game clock.
  StopGameClock();
  // 2. Save the settings, delete them.
  if (g_GameSettings) {
    g_GameSettings->Save();
    delete g_GameSettings;
    g_GameSettings = nullptr;
  }
  // 3. Game session, CD player, music mood, timed messages, message log, text-button skins.
  delete g_GameSession;
  g_GameSession = nullptr;
  delete g_CdPlayer;
  g_CdPlayer = nullptr;
  delete g_MusicMood;
  g_MusicMood = nullptr;
  DestroyTimedMessageList();
  DestroyMessageLog();
  FreeButtonSkins();
  // 4. Sound, console.
  delete g_Sound;
  g_Sound = nullptr;
  DestroyConsole();
  // 5. Map data and map view.
  StopWorldMap();
  DestroyMapView();
  UnregisterPlayerCountry();
  UnregisterEliminatedWindow();
  UnregisterStartDialog();
  UnregisterMessages();
  UnregisterConsole();
  ConsoleKingReport() = nullptr;
  // 6. Desktop, window tiles, front-end shadows, window spans.
  delete g_Desktop;
  g_Desktop = nullptr;
  for (CWindowTiles** tiles : {&g_WindowTiles16, &g_WindowTiles8}) {
    if (*tiles != nullptr) (*tiles)->Free();
    delete *tiles;
    *tiles = nullptr;
  }
  FreeFrontEndShadows();
  FreeWindowSpans();
  // 7. Draw list.
  delete g_DrawList;
  g_DrawList = nullptr;
  // 8. Globals' contents.
  StopWorldGlobals();
  FreeUnitSpriteLibrary();
  // 9. Graphics.
  CGraphics::Shutdown();
  delete g_Graphics;
  g_Graphics = nullptr;
  // 10. Input.
  delete g_Input;
  g_Input = nullptr;
  CInput::SetScreenAreaHook(nullptr);
  // 11. Session provider, network facade.
  if (g_Network != nullptr) {
    g_Network->DestroySession();
    delete g_Network;
    g_Network = nullptr;
  }
  // 12. Placeholder picture.
  delete g_PlaceholderPicture;
  g_PlaceholderPicture = nullptr;
  // 13. Image cache.
  g_ImageCache.Clear();
  // 14. Font registry.
  delete g_FontRegistry;
  g_FontRegistry = nullptr;
  // 15. Netlog mutex.
}
