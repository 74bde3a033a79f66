// The computer-player fixture world with the host's real services: the request dispatcher,
// the unit server, the army service and the combat manager, so that moves, merges, battles,
// sieges and captures happen as in a game. Days pass with AdvanceDays.
#pragma once
#include <array>
#include <functional>
#include <memory>

#include "core/receivers.h"
#include "tests/ai/ai_world.h"
#include "world/combat/combat_manager.h"
#include "world/map/province.h"
#include "world/session/request_dispatcher.h"
#include "world/units/army_service.h"
#include "world/units/unit_server.h"

namespace ai_test {

class AIRealWorldTest : public AIWorldTest {
 protected:
  void SetUp() override {
    AIWorldTest::SetUp();
    savedTerrain_ = g_TerrainTypes;
    for (CTerrainType& t : g_TerrainTypes) t.factor = 1.0;
    receivers::Registered().isGameRunning = [] { return true; };
    CreateRequestDispatcher();
    server_ = std::make_unique<UnitServer>();
    army_service::Register();
    combats_ = std::make_unique<CCombatManager>();
  }
  void TearDown() override {
    g_Scheduler.Clear();
    for (int id = 0; id < kProvinceRecordCount; ++id) {
      if (CProvince* p = GetProvince(id)) p->ClearGameObjects();
    }
    combats_.reset();
    SetUnitServerCombatHooks({});
    army_service::Unregister();
    server_.reset();
    DestroyRequestDispatcher();
    g_TerrainTypes = savedTerrain_;
    g_Scheduler.FlushOutgoing();
    AIWorldTest::TearDown();
  }

  // Days pass one by one, each with everything due on it; stops early (answering true) once
  // the test answers true.
  bool AdvanceDays(int days, const std::function<bool()>& until = {}) {
    for (int i = 0; i < days; ++i) {
      CDate date = clock_.GetDate();
      date.AddDays(1);
      clock_.SetDate(date);
      g_Scheduler.DispatchDue();
      g_Scheduler.FlushOutgoing();
      if (until && until()) return true;
    }
    return false;
  }

  std::unique_ptr<UnitServer> server_;
  std::unique_ptr<CCombatManager> combats_;
  std::array<CTerrainType, kTerrainTypeCount> savedTerrain_;
};

}  // namespace ai_test
