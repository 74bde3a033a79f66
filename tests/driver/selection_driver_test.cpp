// A move order of the human player in a running game: BIR's army is selected and right-
// clicked onto a neighbouring province; the order goes out as the unit server's request,
// which plans the path at once, and the army marches there.
#include <gtest/gtest.h>

#include <optional>

#include "core/event_types.h"
#include "core/input.h"
#include "interface/map_view/view_state.h"
#include "interface/player/player_country.h"
#include "tests/driver/driver_scenario.h"
#include "tests/interface/interface_test_support.h"
#include "tests/simulate/simulate.h"
#include "world/map/map_tables.h"
#include "world/map/province.h"
#include "world/units/unit.h"

namespace {

constexpr int kBir = 1;

// A screen point that the province test finds in the province, with the view on it.
std::optional<CPoint> PointIn(CPlayerCountry& player, int province) {
  const CMapPoint centre = GetProvince(province)->GetCenter();
  SetViewCenter(centre.x, centre.y);
  for (int r = 0; r < 200; r += 2) {
    for (int dy = -r; dy <= r; dy += 2) {
      for (int dx = -r; dx <= r; dx += 2) {
        if (std::abs(dx) != r && std::abs(dy) != r) continue;
        const int x = 400 + dx, y = 300 + dy;
        if (player.HitTestProvince(x, y) >= 5 && player.HitProvince() == province) return CPoint{x, y};
      }
    }
  }
  return std::nullopt;
}

TEST(SelectionDriver, ARightClickMarchesTheArmyToTheNeighbour) {
  RegisterPlayerCountry();
  g_Input = new CInput;
  simulate::Options options = driver_test::QuietRun("scenarios\\nykoping", 1, 60);
  CUnit* army = nullptr;
  int target = 0;
  bool ordered = false;
  int arrivedOn = -1;
  options.onDay = [&](int day) {
    CPlayerCountry* player = PlayerCountry();
    ASSERT_NE(player, nullptr);
    ASSERT_EQ(player->GetCountryId(), kBir);
    if (day == 0) {
      for (CUnit* unit : player->units) {
        if (!unit->IsLandUnit() || !unit->GetLocation()) continue;
        const CProvince* home = unit->GetLocation();
        for (int slot = 0; slot < home->landNeighbourCount && !target; ++slot) {
          const int neighbour = home->NeighbourAt(slot);
          if (GetProvince(neighbour)->owner == player && unit->CanReachProvince(neighbour)) {
            army = unit;
            target = neighbour;
          }
        }
        if (army) break;
      }
      ASSERT_NE(army, nullptr);
      const std::optional<CPoint> at = PointIn(*player, target);
      ASSERT_TRUE(at.has_value());
      player->SelectUnit(army);
      g_Input->SetMousePosition(at->x, at->y);
      auto click = interface_test::InputEvent(_CKVEVT_MOUSERBUP_, at->x, at->y);
      EXPECT_EQ(player->IssueMoveOrder(click.get()), 3);
      // The request was handled at once: the unit server planned the path.
      EXPECT_EQ(army->GetDestination(), target);
      EXPECT_FALSE(army->path.IsEmpty());
      ordered = true;
      return;
    }
    if (ordered && arrivedOn < 0 && army->location == target) arrivedOn = day;
  };
  EXPECT_EQ(simulate::Run(options, nullptr), simulate::kOk);
  EXPECT_TRUE(ordered);
  EXPECT_GT(arrivedOn, 0);
  delete g_Input;
  g_Input = nullptr;
  UnregisterPlayerCountry();
}

}  // namespace
