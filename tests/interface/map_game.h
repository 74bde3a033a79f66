// A game on the generated scenario with the map view, for the screenshot test and the
// benchmarks: the map view made and registered as start-up makes it, the map tables read,
// the first selectable nation given to the local player, the game prepared and started.
// The screen (graphics system and back buffer) is the caller's.
#pragma once
#include <string>

#include "core/draw_list.h"
#include "core/game_clock.h"
#include "core/keywords.h"
#include "core/parse_context.h"
#include "core/scheduler.h"
#include "interface/map_view/map_view.h"
#include "interface/map_view/map_view_hooks.h"
#include "world/country/country.h"
#include "world/map/map_tables.h"
#include "world/session/game_session.h"
#include "world/session/scenario_info.h"
#include "world/session/world_start.h"
#include "world/units/unit.h"

namespace interface_test {

class MapGame {
 public:
  static constexpr const char* kScenario = "scenarios\\nykoping.kvg";

  MapGame() = default;
  MapGame(const MapGame&) = delete;
  MapGame& operator=(const MapGame&) = delete;
  ~MapGame() { Stop(); }

  // False, with the reason in Failure(), when the game could not be prepared.
  bool Start(const std::string& scenario = kScenario, int seed = 1) {
    if (!g_GameClock) {
      g_GameClock = new CGameClock(15);
      ownClock_ = true;
    }
    if (!g_DrawList) {
      g_DrawList = new CDrawList;
      ownDrawList_ = true;
    }
    // The map view first, so that the map start-up finds its event handler.
    CreateMapView();
    StartWorld();
    started_ = true;

    player_ = FirstNation(scenario);
    ClearControlTypes();
    if (player_ > 0) g_ControlTypes[player_] = kControlLocalPlayer;
    g_GameSession = new CGameSession(scenario, seed);
    if (!g_GameSession->Prepared()) {
      failure_ = g_GameSession->FailureReport();
      return false;
    }
    g_GameSession->waitingForStart = false;
    g_Scheduler.DispatchDue();
    return g_GameSession->started;
  }

  void Stop() {
    if (!started_) return;
    started_ = false;
    delete g_GameSession;
    g_GameSession = nullptr;
    ClearControlTypes();
    StopWorld();
    DestroyMapView();
    if (ownDrawList_) {
      delete g_DrawList;
      g_DrawList = nullptr;
    }
    if (ownClock_) {
      delete g_GameClock;
      g_GameClock = nullptr;
    }
    ownClock_ = ownDrawList_ = false;
  }

  int Player() const { return player_; }
  const std::string& Failure() const { return failure_; }

  // The first selectable nation of the file's header; 0 when there is none.
  static int FirstNation(const std::string& path) {
    ReplaceScenarioInfo();
    CParseContext context(path, "r");
    if (!context.IsOpen()) return 0;
    if (context.ReadStatement() == 1 && context.key.kind == kKeywordHeader &&
        context.value.Is(kTokenLeftCurly) && g_ScenarioInfo->Read(context) == 0 &&
        !g_ScenarioInfo->nationOrder.empty()) {
      return g_ScenarioInfo->nationOrder.front();
    }
    return 0;
  }

  // The first of the country's armies that stands in a province; null when there is none.
  static CUnit* FirstArmy(const CCountry& country) {
    for (CUnit* unit : country.units) {
      if (unit->IsLandUnit() && unit->GetLocation()) return unit;
    }
    return nullptr;
  }

 private:
  bool started_ = false;
  bool ownClock_ = false;
  bool ownDrawList_ = false;
  int player_ = 0;
  std::string failure_;
};

}  // namespace interface_test
