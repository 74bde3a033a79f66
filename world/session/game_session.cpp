#include "world/session/game_session.h"

#include <chrono>

#include "core/data_node.h"
#include "core/error.h"
#include "core/event.h"
#include "core/event_payloads.h"
#include "core/event_types.h"
#include "core/game_clock.h"
#include "core/game_settings.h"
#include "core/list.h"
#include "core/object_id.h"
#include "core/parse_context.h"
#include "core/receivers.h"
#include "core/scheduler.h"
#include "core/tokenizer.h"
#include "platform/random.h"
#include "world/country/country.h"
#include "world/session/game_listener.h"
#include "world/session/game_mode.h"
#include "world/session/globals.h"
#include "world/map/map_tables.h"
#include "world/map/province.h"
#include "world/session/request_dispatcher.h"
#include "world/session/save_game.h"
#include "world/session/scenario_info.h"
#include "world/units/unit_sprite.h"

CGameSession* g_GameSession = nullptr;

namespace {
GameSessionHooks g_SessionHooks;

// Province records that belong to the game (the map's records and the sea zones).
constexpr int kGameProvinceRecords = 139;

template <class F, class... A>
void Call(const F& hook, A&&... args) {
  if (hook) hook(std::forward<A>(args)...);
}

bool LocalPlayerHasCountry() {
  for (int id = 0; id < kCountrySlotCount; ++id) {
    if (g_Countries[id] && g_ControlTypes[id] == kControlLocalPlayer) return true;
  }
  return false;
}
}  // namespace

void SetGameSessionHooks(const GameSessionHooks& hooks) { g_SessionHooks = hooks; }
GameSessionHooks& GetGameSessionHooks() { return g_SessionHooks; }

CGameSession::CGameSession(std::string_view fileName, int seedValue) : seed(seedValue) {
  SetFileName(fileName);
  PrepareGame();
}

CGameSession::~CGameSession() {
  TeardownGame();
  if (g_GameSession == this) g_GameSession = nullptr;
}

CBlockNode* CGameSession::Write() const { return new CBlockNode(); }

int CGameSession::HandleEvent(CKVEvent* event) {
  if (!event) return 0;
  if (event->GetType() == _CKVEVT_GAME_END_) ended = true;
  if (event->GetType() == _CKVEVT_GAME_STARTED_) started = true;
  return 0;
}

void CGameSession::SetFileName(std::string_view path) {
  fileName_ = std::string(path.substr(0, kFileNameMax));
}

void CGameSession::Fail(const std::string& report) {
  prepared_ = false;
  failureReport_ = report;
  LogLine("Game not started: %s", report.c_str());
  // No start handshake for a game that is not there; a network client takes what it held
  // back while it loaded.
  Call(g_SessionHooks.clearStartPending);
  Call(g_SessionHooks.preparationFailed, report);
}

bool CGameSession::PrepareGame() {
  prepared_ = false;
  failureReport_.clear();
  tornDown_ = false;
  platform::GameSrand(static_cast<std::uint32_t>(seed));
  // 1..4.
  waitingForStart = true;
  InitObjectIndexes(g_NullId);
  Call(g_SessionHooks.loadingStep, 22, "Förbereder provinser...");
  ended = false;
  started = false;
  // 5..7.
  Call(g_SessionHooks.setDefaultPalette, "palette.act");
  ClearCountryTable();
  CreateRequestDispatcher();
  CreateGameListener();
  // 8. The host-side services, then the console.
  g_Globals.CreateServices();
  Call(g_SessionHooks.newConsole);
  // 9..10.
  InitProvinces();
  Call(g_SessionHooks.loadingStep, 44, "Förbereder scenario/länder...");
  // 11. The scenario or saved game.
  Call(g_SessionHooks.newMessageLog);
  delete g_CountryList;
  g_CountryList = new COwningList;
  const auto begin = std::chrono::steady_clock::now();
  g_Globals.savedRandomState.reset();
  LoadResult load;
  {
    // A client plays from the host's file: what is wrong in it is logged, never a box.
    const CErrorSinkScope sink(game::IsServer() ? ErrorSink::kBox : ErrorSink::kLog);
    load = ReadGameFile(fileName_);
  }
  Call(g_SessionHooks.refreshMinimap);
  LogLine("Read %s in %lld ms", fileName_.c_str(),
          static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now() - begin)
                                     .count()));
  // 12. The rebels.
  if (!g_Countries[kCountrySlotCount - 1]) CreateCountry(kCountrySlotCount - 1);
  // The scripted-event database, once the file's countries exist and the clock stands at the
  // file's date.
  g_Globals.CreateEventDatabase();

  if (!load.opened) {
    Fail("Could not open " + fileName_);
    return false;
  }
  if (!load.ok) {
    Fail("Could not read " + fileName_ + " (" + std::to_string(load.errors) + " errors)");
    return false;
  }
  if (!LocalPlayerHasCountry() && !(g_SessionHooks.allowNoLocalPlayer && g_SessionHooks.allowNoLocalPlayer())) {
    Fail("No country for the player in " + fileName_);
    return false;
  }
  // 13. The end of the game, on the host.
  if (game::IsServer()) {
    PostLocalEventAt(new CKVEventPlain(_CKVEVT_GAME_END_, g_SystemId), GetEndDate());
  }
  // 14..16.
  Call(g_SessionHooks.addMapView);
  Call(g_SessionHooks.createPathArrowImage);
  Call(g_SessionHooks.buildAreas);
  Call(g_SessionHooks.invalidateAllProvinces);
  // 17. Start of play.
  if (g_SessionHooks.setStartPending && g_SessionHooks.setStartPending()) {
    // _CKVEVT_GAME_STARTED_ comes from the handshake.
  } else {
    PostEvent(new CKVEventPlain(_CKVEVT_GAME_STARTED_, g_SystemId));
    Call(g_SessionHooks.clearStartPending);
  }
  // 18..20.
  Call(g_SessionHooks.loadingStep, 88, "Förbereder script...");
  Call(g_SessionHooks.closeLoadingBar);
  Call(g_SessionHooks.openStartDialog);
  // A whole saved game goes on with the events still to come and the generator where they
  // stood when it was saved.
  if (game::IsServer()) RestoreSavedEventQueue();
  if (LoadedWholeSave() && g_Globals.savedRandomState) {
    platform::GameSrand(*g_Globals.savedRandomState);
  }
  prepared_ = true;
  g_GameRunning = 1;
  return true;
}

void CGameSession::TeardownGame() {
  if (tornDown_) return;
  tornDown_ = true;
  // 1..2.
  if (g_GameClock) {
    g_GameClock->StopCounting();
    g_GameClock->ResetGameTicks();
  }
  g_GameRunning = 0;
  Call(g_SessionHooks.destroyPathArrowImage);
  // 3..5.
  for (CCountry* country : g_Countries) {
    if (country) country->ReleaseComputerPlayer();
  }
  Call(g_SessionHooks.clearAINotificationLists);
  Call(g_SessionHooks.freeAreas);
  if (g_Provinces) {
    for (int i = 0; i < kGameProvinceRecords && i < kProvinceRecordCount; ++i) {
      g_Provinces[i].ClearGameObjects();
    }
  }
  // 6..8. The event database and the diplomacy server go first once they exist.
  g_Scheduler.Clear();
  g_Globals.FreeServices();
  // 9..11.
  FreeScenarioInfo();
  DestroyRequestDispatcher();
  DestroyGameListener();
  Call(g_SessionHooks.removeMapView);
  // The pictures of units vanishing belong to this game: those still playing go with it.
  CUnitSprite::DeleteVanishing();
  // 12..13.
  delete g_CountryList;
  g_CountryList = nullptr;
  ClearCountryTable();
  FreeObjectIndexes();
  prepared_ = false;
}

void CGameSession::ProcessPendingSaveLoad() {
  if (!pendingSave && !pendingLoad) return;
  g_Scheduler.DispatchDue();
  if (pendingSave) {
    if (g_GameClock) g_GameClock->StopCounting();
    if (SaveGameToFile(fileName_) == 0 && g_GameSettings && g_ScenarioInfo) {
      g_GameSettings->SaveAs(g_ScenarioInfo->OptionFileName());
    }
    if (g_GameClock) g_GameClock->StartCounting();
  }
  if (pendingLoad) {
    std::string reason;
    if (!CheckGameFileSyntax(fileName_, &reason)) {
      // The running game goes on.
      LogLine("Load refused: %s", reason.c_str());
      Call(g_SessionHooks.preparationFailed, reason);
    } else {
      Call(g_SessionHooks.showLoadPicture);
      TeardownGame();
      PrepareGame();
      Call(g_SessionHooks.hideLoadPicture);
    }
  }
  pendingSave = false;
  pendingLoad = false;
}

bool CheckGameFileSyntax(std::string_view path, std::string* reason) {
  auto fail = [&](const std::string& text) {
    if (reason) *reason = text + ": " + std::string(path);
    return false;
  };
  CParseContext context(path, "r");
  if (!context.IsOpen()) return fail("Could not open");
  CTokenizer& tokenizer = *context.Tokenizer();
  for (;;) {
    // Top level: "key = value", a block value passed over with its nested blocks.
    const int statement = context.ReadStatement();
    if (statement == -1) return true;
    if (statement == -2) return fail("Statement without '='");
    if (statement == 0) return fail("Unexpected right curly");
    if (!context.value.Is(kTokenLeftCurly)) continue;
    for (int depth = 1; depth > 0;) {
      if (tokenizer.Next() == 0) return fail("Unexpected end of file");
      const CToken& token = tokenizer.Current();
      if (token.Is(kTokenLeftCurly)) ++depth;
      if (token.Is(kTokenRightCurly)) --depth;
    }
  }
}

void RegisterGameSession() {
  game::RegisterGameMode();
  RegisterGlobalsIO();
  receivers::Hooks& hooks = receivers::Registered();
  hooks.gameSessionHandleEvent = [](CKVEvent* event) {
    return g_GameSession ? g_GameSession->HandleEvent(event) : 0;
  };
  hooks.gameStarted = [] { return g_GameSession && g_GameSession->started; };
  hooks.holdFlag = [] { return g_GameSession && g_GameSession->waitingForStart; };
  hooks.clearHoldFlag = [] {
    if (g_GameSession) g_GameSession->waitingForStart = false;
  };
  receivers::Registered().gameListener = []() -> CReceiverObject* { return g_GameListener; };
}
