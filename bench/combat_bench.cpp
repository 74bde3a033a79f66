// One combat day on the host: 50 land battles of 10 armies a side, each phase's losses
// spread over the units and applied through their countries.
#include <benchmark/benchmark.h>

#include <memory>

#include "core/event.h"
#include "core/game_clock.h"
#include "core/list.h"
#include "core/object_id.h"
#include "core/receivers.h"
#include "core/scheduler.h"
#include "world/combat/combat.h"
#include "world/combat/combat_manager.h"
#include "world/country/country.h"
#include "world/units/land_unit.h"
#include "world/map/province.h"
#include "world/session/request_dispatcher.h"

namespace {

constexpr int kBattles = 50;
constexpr int kUnitsPerSide = 10;

// Enters the army in both its owner's unit list and the province's, and stores the province number
// as its location, so that all three agree before a battle starts. CreateProvinceRecords must have
// run first, because the province is used here directly.
CLandUnit* Army(CCountry* owner, int province) {
  auto* army = new CLandUnit(owner);
  army->AssignNewId();
  army->troops[0] = 200000.0f;
  army->troops[1] = 20000.0f;
  army->location = province;
  owner->units.Append(army);
  GetProvince(province)->AddUnit(army);
  return army;
}

void BM_CombatDay(benchmark::State& state) {
  CGameClock clock(15);
  // The global clock points at a local object during the run, so the earlier pointer is kept and
  // put back before that object goes out of scope.
  CGameClock* previousClock = g_GameClock;
  g_GameClock = &clock;
  clock.SetDate(CDate(0, 0, 1250));
  g_Scheduler.Clear();
  receivers::ResetHooks();
  receivers::Registered().isGameRunning = [] { return true; };
  InitObjectIndexes(g_NullId);
  CreateProvinceRecords();
  ClearCountryTable();
  ClearControlTypes();
  g_ControlTypes.fill(kControlRemotePlayer);
  CreateRequestDispatcher();
  auto manager = std::make_unique<CCombatManager>();
  CCountry* a = CreateCountry(1);
  CCountry* b = CreateCountry(2);
  a->SetWar(2);
  b->SetWar(1);
  for (int p = 1; p <= kBattles; ++p) {
    CProvince& province = *GetProvince(p);
    province.terrain = 0;
    province.SetOwnerQuiet(b);
    for (int i = 0; i < kUnitsPerSide; ++i) {
      Army(a, p);
      Army(b, p);
    }
    CCombatManager::CreateCombat(&province, kCombatTypeLand, NewObjectId(),
                                 province.units.First().Item(), nullptr);
  }
  // The battles are set up once, so each iteration moves the same 1,000 armies one day further and
  // finds what the days before left. The fixed count of 200 keeps the span of days equal between
  // runs; otherwise the average would depend on how many days were played.
  for (auto _ : state) {
    CDate date = clock.GetDate();
    date.AddDays(1);
    clock.SetDate(date);
    g_Scheduler.DispatchDue();
  }
  // Pending events go first, while the objects of this run still exist.
  g_Scheduler.Clear();
  for (int id = 0; id <= 142; ++id) {
    if (CProvince* province = GetProvince(id)) province->ClearGameObjects();
  }
  manager.reset();
  DestroyRequestDispatcher();
  delete g_CountryList;
  g_CountryList = nullptr;
  ClearCountryTable();
  ClearControlTypes();
  DestroyProvinceRecords();
  FreeObjectIndexes();
  receivers::ResetHooks();
  g_GameClock = previousClock;
}
BENCHMARK(BM_CombatDay)->Unit(benchmark::kMicrosecond)->Iterations(200);

}  // namespace
