// The map view on the generated scenario: one frame of its four passes at each zoom, the
// scroll of one edge step per frame, and the minimap's refresh, each as a multiple of one
// plain copy of the back buffer measured in the same run.
#include "bench/bench_support.h"
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "interface/map_view/drawn_unit_sprite.h"
#include "interface/map_view/map_view.h"
#include "interface/map_view/mini_map.h"
#include "interface/map_view/view_state.h"
#include "interface/player/player_country.h"
#include "core/scheduler.h"
#include "world/map/province.h"
#include "world/units/unit.h"
#include "world/units/land_unit.h"
#include "world/session/globals.h"
#include <vector>
#include "media/graphics.h"
#include "media/image.h"
#include "platform/display.h"
#include "tests/interface/map_game.h"
#include "world/country/country.h"

namespace {

using bench_support::RunAgainstCopy;

// The screen and the game, made once for the whole run.
interface_test::MapGame* Game() {
  static interface_test::MapGame* game = nullptr;
  if (game) return game;
  game = [] {
    platform::SetHeadlessScreenFormat(2048, platform::kGreenMask565);
    if (!g_Graphics) {
      g_Graphics = CGraphics::CreateGraphicsSystem();
      CGraphics::SetVideoMode(800, 600, 16, false);
    }
    // The human player's country, whose hit test the selection benchmark times.
    RegisterPlayerCountry();
    auto* made = new interface_test::MapGame;
    made->Start();
    if (g_MiniMap) g_MiniMap->Refresh();
    // Torn down as the program's shutdown does, before the image cache and the world's
    // globals are destroyed at exit.
    std::atexit([] {
      delete game;
      game = nullptr;
      FreeUnitSpriteLibrary();
    });
    return made;
  }();
  return game;
}

void CentreOnPlayer(int zoom) {
  SetZoomLevel(zoom);
  int home = 1;
  if (g_PlayerCountry && !g_PlayerCountry->ownedprovinces.IsEmpty()) {
    home = *g_PlayerCountry->ownedprovinces.begin();
  }
  const CPoint centre = GetProvinceCenter(home);
  SetViewCenter(centre.x, centre.y);
}

void DrawPasses() {
  g_MapView->Draw(CMapView::kPassBackground);
  g_MapView->Draw(CMapView::kPassBuildings);
  g_MapView->Draw(CMapView::kPassProvinces);
  g_MapView->Draw(CMapView::kPassMinimap);
  benchmark::DoNotOptimize(g_BackBuffer->Pixels());
  benchmark::ClobberMemory();
}

void BM_MapViewFrame(benchmark::State& state) {
  if (!Game() || !g_MapView) {
    state.SkipWithError("no game");
    return;
  }
  CentreOnPlayer(static_cast<int>(state.range(0)));
  RunAgainstCopy(state, DrawPasses);
  SetZoomLevel(0);
}
BENCHMARK(BM_MapViewFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)
    ->Repetitions(bench_support::kRepetitions);

// Scrolling one edge step each frame, back and forth, so that each frame shows new ground.
// The frames differ in cost with the ground they show, so one iteration is the whole cycle of
// 20 frames out and 20 back, and the figures are per frame.
void BM_MapViewScrollingFrame(benchmark::State& state) {
  if (!Game() || !g_MapView) {
    state.SkipWithError("no game");
    return;
  }
  constexpr int kFramesEachWay = 20;
  const int zoom = static_cast<int>(state.range(0));
  CentreOnPlayer(zoom);
  const int step = 32 << zoom;
  RunAgainstCopy(
      state,
      [&] {
        for (int direction : {1, -1}) {
          for (int frame = 0; frame < kFramesEachWay; ++frame) {
            ScrollView(direction * step, direction * step / 2);
            DrawPasses();
          }
        }
      },
      2 * kFramesEachWay);
  SetZoomLevel(0);
}
BENCHMARK(BM_MapViewScrollingFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)
    ->Repetitions(bench_support::kRepetitions);

void BM_MiniMapRefresh(benchmark::State& state) {
  if (!Game() || !g_MiniMap) {
    state.SkipWithError("no game");
    return;
  }
  RunAgainstCopy(state, [] {
    g_MiniMap->Refresh();
    benchmark::ClobberMemory();
  });
}
BENCHMARK(BM_MiniMapRefresh)->Unit(benchmark::kMicrosecond)
    ->Repetitions(bench_support::kRepetitions);

// The player's hit test at one point on the map that no unit covers, so that every unit is
// asked: over the scenario's units (0) and with armies added until 500 units stand on the
// map (1); the added armies are removed again afterwards.
void BM_HitTest(benchmark::State& state) {
  CPlayerCountry* player = Game() ? PlayerCountry() : nullptr;
  if (!player) {
    state.SkipWithError("no player country");
    return;
  }
  CentreOnPlayer(0);
  for (int id = 1; id <= 138; ++id) g_Provinces[id].visible = true;
  DrawPasses();
  std::vector<CObjectId> added;
  if (state.range(0) == 1) {
    int count = 0;
    for (CCountry* country : g_Countries) count += country ? static_cast<int>(country->units.Count()) : 0;
    const int troops[kTroopTypeCount] = {100, 0, 0, 0, 0};
    for (int id = 1; count < 500; id = id % 138 + 1) {
      CProvince& province = g_Provinces[id];
      if (!province.IsLand() || !province.owner) continue;
      const CObjectId unitId = NewObjectId();
      if (province.owner->RaiseArmy(id, unitId, GetCurrentDate(), troops, true, CObjectId{}, CObjectId{})) {
        added.push_back(unitId);
        ++count;
      }
    }
    DrawPasses();
  }
  // A point of land or sea that no unit answers.
  int px = 400, py = 300;
  for (int y = 40; y < 560; y += 8) {
    for (int x = 40; x < 760; x += 8) {
      if (player->HitTest(x, y) >= 5) {
        px = x;
        py = y;
        y = 560;
        break;
      }
    }
  }
  RunAgainstCopy(state, [&] { benchmark::DoNotOptimize(player->HitTest(px, py)); });
  for (const CObjectId& id : added) {
    if (CUnit* unit = dynamic_cast<CUnit*>(FindObjectById(id)); unit && unit->country) {
      unit->quietRemoval = 1;
      unit->country->RemoveUnit(id);
    }
  }
  g_Scheduler.DispatchDue();
}
BENCHMARK(BM_HitTest)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)
    ->Repetitions(bench_support::kRepetitions);

}  // namespace
