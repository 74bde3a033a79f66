// Selection and move orders of the human player on the generated scenario: a click on an
// army selects it, a drag of more than 16 pixels is a rectangle, a right click on a
// neighbouring province orders the army there and a far one is refused. The fixture part
// adds armies and fleets of its own on an own coast and its sea.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <set>
#include <vector>

#include "core/draw_list.h"
#include "core/event_payloads.h"
#include "core/game_clock.h"
#include "core/event_types.h"
#include "core/game_settings.h"
#include "core/scheduler.h"
#include "core/text_database.h"
#include "interface/map_view/view_state.h"
#include "interface/player/player_country.h"
#include "media/sound.h"
#include "tests/interface/interface_test_support.h"
#include "tests/interface/map_game.h"
#include "tests/support/recording_sound.h"
#include "tests/world/placed_units.h"
#include "world/map/path_arrow.h"
#include "world/map/province.h"
#include "world/session/save_services.h"
#include "widgets/desktop.h"
#include "widgets/message_box.h"
#include "world/units/land_unit.h"
#include "world/units/naval_unit.h"
#include "world/units/unit.h"

namespace {

using interface_test::InputEvent;

class SelectionTest : public interface_test::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    StartScreen();
    ASSERT_TRUE(g_TextDatabase.Load(0));
    g_GameSettings = new CGameSettings;
    g_Sound = &sound_;
    RegisterPlayerCountry();
    ASSERT_TRUE(game_.Start()) << game_.Failure();
    player_ = PlayerCountry();
    ASSERT_NE(player_, nullptr);
    army_ = interface_test::MapGame::FirstArmy(*player_);
    ASSERT_NE(army_, nullptr);
    const CMapPoint centre = army_->GetLocation()->GetCenter();
    SetViewCenter(centre.x, centre.y);
    ASSERT_TRUE(FindPointOn(army_));
  }
  void TearDown() override {
    game_.Stop();
    UnregisterPlayerCountry();
    g_Sound = nullptr;
    delete g_GameSettings;
    g_GameSettings = nullptr;
    ScreenTest::TearDown();
  }
  // A screen point on the unit's picture.
  bool FindPointOn(CUnit* unit) {
    const CPoint world = unit->sprite->GetPosition();
    const CPoint screen = WorldToScreen(world.x, world.y);
    for (int dy = -30; dy <= 30; ++dy) {
      for (int dx = -30; dx <= 30; ++dx) {
        if (unit->sprite->HitTest(screen.x + dx, screen.y + dy)) {
          onArmy_ = {screen.x + dx, screen.y + dy};
          return true;
        }
      }
    }
    return false;
  }
  int Click(int type, int x, int y) {
    PlaceMouse(x, y);
    return player_->HandleEvent(InputEvent(type, x, y).get());
  }
  // A point of the province on the screen.
  std::optional<CPoint> PointIn(int province) {
    for (int y = 40; y < 560; y += 4) {
      for (int x = 40; x < 600; x += 4) {
        const CPoint world = ScreenToWorld(x, y);
        if (ProvinceAt(world.x, world.y) == province && player_->HitTest(x, y) >= 5) {
          return CPoint{x, y};
        }
      }
    }
    return std::nullopt;
  }

  testing_support::RecordingSound sound_;
  interface_test::MapGame game_;
  CPlayerCountry* player_ = nullptr;
  CUnit* army_ = nullptr;
  CPoint onArmy_;
};

TEST_F(SelectionTest, AClickSelectsTheArmyAndADragOf17IsARectangle) {
  EXPECT_EQ(player_->HitTest(onArmy_.x, onArmy_.y), 1);
  Click(_CKVEVT_MOUSELBDOWN_, onArmy_.x, onArmy_.y);
  EXPECT_TRUE(player_->dragging);
  EXPECT_EQ(Click(_CKVEVT_MOUSELBUP_, onArmy_.x, onArmy_.y), 3);
  ASSERT_EQ(player_->Selection().Count(), 1);
  EXPECT_EQ(player_->Selection().kind, 0);
  EXPECT_FALSE(sound_.played.empty());

  // 16 pixels from the start: still a click, on empty ground the selection stays.
  Click(_CKVEVT_MOUSELBDOWN_, onArmy_.x, onArmy_.y);
  PlaceMouse(onArmy_.x + 8, onArmy_.y + 8);
  EXPECT_FALSE(player_->IsDragging());
  PlaceMouse(onArmy_.x + 9, onArmy_.y + 8);
  EXPECT_TRUE(player_->IsDragging());
  // A rectangle away from every unit empties the selection.
  player_->dragStart = {2, 2};
  player_->dragging = true;
  Click(_CKVEVT_MOUSELBUP_, 3, 20);
  EXPECT_TRUE(player_->Selection().IsEmpty());
  // A rectangle over the army selects it.
  Click(_CKVEVT_MOUSELBDOWN_, onArmy_.x - 20, onArmy_.y - 20);
  EXPECT_EQ(Click(_CKVEVT_MOUSELBUP_, onArmy_.x + 20, onArmy_.y + 20), 3);
  EXPECT_TRUE(player_->Selection().Contains(army_));
  EXPECT_FALSE(player_->dragging);
}

TEST_F(SelectionTest, ARightClickOnANeighbourOrdersTheArmyThere) {
  Click(_CKVEVT_MOUSELBDOWN_, onArmy_.x, onArmy_.y);
  Click(_CKVEVT_MOUSELBUP_, onArmy_.x, onArmy_.y);
  ASSERT_TRUE(player_->Selection().Contains(army_));
  const CProvince* home = army_->GetLocation();
  std::optional<CPoint> target;
  int neighbour = 0;
  for (int slot = 0; slot < home->landNeighbourCount && !target; ++slot) {
    neighbour = home->NeighbourAt(slot);
    if (army_->CanReachProvince(neighbour)) target = PointIn(neighbour);
  }
  ASSERT_TRUE(target.has_value());
  sound_.played.clear();
  EXPECT_EQ(Click(_CKVEVT_MOUSERBUP_, target->x, target->y), 3);
  EXPECT_FALSE(sound_.played.empty());
  EXPECT_NE(sound_.played.front(), 1);
  g_Scheduler.DispatchDue();
  EXPECT_EQ(army_->GetDestination(), neighbour);

  // A frame with the selection, its path and the order picture, for a person to look at.
  for (int id = 1; id <= 138; ++id) g_Provinces[id].visible = true;
  CKVEvent_TICK_ANIMATIONS tick(_CKVEVT_TICK_ANIMATIONS_, g_SystemId);
  tick.Set(CKVEvent_TICK_ANIMATIONS::kPeriods, 12);
  g_DrawList->DispatchEvent(&tick);
  g_BackBuffer->Fill(0);
  g_DrawList->DrawAll();
  EXPECT_TRUE(interface_test::WriteBackBuffer("map_view_selection.bmp"));
}

// The route of a selected army three provinces long, halfway through its first step: green
// behind, red ahead, with its arrowheads; kept as path_arrows.bmp for a person to look at.
TEST_F(SelectionTest, ASelectedArmysRouteShowsGreenBehindAndRedAhead) {
  CreatePathArrowImage();
  player_->SelectUnit(army_);
  // A province three land steps away (breadth first through provinces the army can reach),
  // or two when there is none.
  const int home = army_->location;
  std::vector<int> distance(kProvinceRecordCount, -1);
  std::vector<int> queue{home};
  distance[static_cast<std::size_t>(home)] = 0;
  int target = 0;
  for (std::size_t at = 0; at < queue.size() && target == 0; ++at) {
    const CProvince* p = GetProvince(queue[at]);
    for (int slot = 0; slot < p->landNeighbourCount; ++slot) {
      const int next = p->NeighbourAt(slot);
      if (next <= 0 || next >= kProvinceRecordCount || distance[static_cast<std::size_t>(next)] >= 0)
        continue;
      if (!army_->CanReachProvince(next)) continue;
      distance[static_cast<std::size_t>(next)] = distance[static_cast<std::size_t>(queue[at])] + 1;
      queue.push_back(next);
      if (distance[static_cast<std::size_t>(next)] == 3) {
        target = next;
        break;
      }
    }
  }
  for (std::size_t at = queue.size(); target == 0 && at-- > 0;) {
    if (distance[static_cast<std::size_t>(queue[at])] == 2) target = queue[at];
  }
  ASSERT_NE(target, 0);
  player_->Selection().RequestMoveTo(target, true);
  g_Scheduler.DispatchDue();
  ASSERT_GE(army_->path.Count(), 2);
  CPathArrow& arrow = *army_->pathArrow;
  ASSERT_TRUE(arrow.IsShown());
  // Halfway between departure and arrival, grown whole.
  const CDate today = g_GameClock->GetDate();
  army_->departureDate = today;
  army_->departureDate.AddDays(-2);
  army_->arrivalDate = today;
  army_->arrivalDate.AddDays(2);
  CKVEvent_TICK_ANIMATIONS tick(_CKVEVT_TICK_ANIMATIONS_, g_SystemId);
  tick.Set(CKVEvent_TICK_ANIMATIONS::kPeriods, arrow.TotalPieces());
  arrow.HandleEvent(&tick);
  EXPECT_EQ(arrow.DrawnPieces(), arrow.TotalPieces());
  EXPECT_EQ(arrow.CoveredPieces(), 8);
  // The view on the end of the first leg, where green turns red.
  ASSERT_GE(arrow.PointCount(), 3);
  const PathPoint& from = arrow.Points()[0];
  const PathPoint& to = arrow.Points()[1];
  SetViewCenter((from.x + 3 * to.x) / 4, (from.y + 3 * to.y) / 4);
  for (int id = 1; id <= 138; ++id) g_Provinces[id].visible = true;
  g_BackBuffer->Fill(0);
  g_DrawList->DrawAll();
  // The bright half of each shade (indexes 64 to 192) in the frame.
  const std::set<std::uint16_t> greens(g_PathShadeGreen.begin() + 64, g_PathShadeGreen.begin() + 193);
  const std::set<std::uint16_t> reds(g_PathShadeRed.begin() + 64, g_PathShadeRed.begin() + 193);
  int green = 0;
  int red = 0;
  for (int y = 0; y < 600; ++y) {
    for (int x = 0; x < 800; ++x) {
      const std::uint16_t p = interface_test::Pixel(*g_BackBuffer, x, y);
      green += greens.count(p) != 0;
      red += reds.count(p) != 0;
    }
  }
  EXPECT_GT(green, 5);
  EXPECT_GT(red, green);
  EXPECT_TRUE(interface_test::WriteBackBuffer("path_arrows.bmp"));
  player_->Selection().HidePathsAndClear();
  DestroyPathArrowImage();
}

TEST_F(SelectionTest, AnUnreachableProvinceIsRefusedWithSoundOne) {
  Click(_CKVEVT_MOUSELBDOWN_, onArmy_.x, onArmy_.y);
  Click(_CKVEVT_MOUSELBUP_, onArmy_.x, onArmy_.y);
  ASSERT_TRUE(player_->Selection().Contains(army_));
  // A sea province is out of an army's reach.
  std::optional<CPoint> sea;
  for (int id = 1; id <= 138 && !sea; ++id) {
    if (!g_Provinces[id].IsLand() && !army_->CanReachProvince(id) && IsProvinceOnScreen(id)) {
      sea = PointIn(id);
    }
  }
  if (!sea) GTEST_SKIP() << "no sea on the screen";
  sound_.played.clear();
  const int before = army_->GetDestination();
  EXPECT_EQ(Click(_CKVEVT_MOUSERBUP_, sea->x, sea->y), 3);
  EXPECT_EQ(sound_.played, (std::vector<int>{1}));
  g_Scheduler.DispatchDue();
  EXPECT_EQ(army_->GetDestination(), before);
}

TEST_F(SelectionTest, GroupsOnTheDigitKeys) {
  g_MapLayers = kDefaultMapLayers;
  Click(_CKVEVT_MOUSELBDOWN_, onArmy_.x, onArmy_.y);
  Click(_CKVEVT_MOUSELBUP_, onArmy_.x, onArmy_.y);
  ASSERT_TRUE(player_->Selection().Contains(army_));
  g_Input->OnKeyDown(VK_CONTROL, 0);
  EXPECT_EQ(player_->HandleEvent(interface_test::KeyEvent('3').get()), 3);
  g_Input->OnKeyUp(VK_CONTROL, 0);
  ASSERT_EQ(player_->Group(2).Count(), 1);
  EXPECT_EQ(*player_->Group(2).begin(), army_->Id());
  // The saved game reaches the same groups: index 2 is group 3.
  EXPECT_EQ(SaveServices().unitGroup(2), &player_->Group(2));
  EXPECT_EQ(SaveServices().unitGroup(10), nullptr);

  // '3' recalls it; '3' again centres the view on it.
  player_->Selection().HidePathsAndClear();
  SetViewCenter(400, 304);
  EXPECT_EQ(player_->HandleEvent(interface_test::KeyEvent('3').get()), 3);
  EXPECT_TRUE(player_->Selection().Contains(army_));
  EXPECT_EQ(player_->LastRecalledGroup(), 2);
  EXPECT_EQ(g_ViewCenter, (CPoint{400, 304}));
  player_->HandleEvent(interface_test::KeyEvent('3').get());
  const CPoint at = army_->sprite->GetPosition();
  const CPoint before = g_ViewCenter;
  SetViewCenter(at.x, at.y);
  EXPECT_EQ(before, g_ViewCenter);

  // Ctrl+5 with an empty selection empties group 5.
  player_->Group(4).Append(army_->Id());
  player_->Selection().HidePathsAndClear();
  g_Input->OnKeyDown(VK_CONTROL, 0);
  player_->HandleEvent(interface_test::KeyEvent('5').get());
  g_Input->OnKeyUp(VK_CONTROL, 0);
  EXPECT_TRUE(player_->Group(4).IsEmpty());
}

}  // namespace

namespace {

using interface_test::InputEvent;

// Draws one frame, so that the stacks place their bars and flags.
void DrawFrame() {
  g_BackBuffer->Fill(0);
  g_DrawList->DrawAll();
}

TEST_F(SelectionTest, TheCursorFollowsWhatLiesUnderTheMouse) {
  // Nothing selected: the select cursor, and the click cursor while the button is down.
  PlaceMouse(onArmy_.x, onArmy_.y);
  EXPECT_EQ(player_->UpdateCursor(), 8);
  const LPARAM at = static_cast<LPARAM>((onArmy_.y << 16) | onArmy_.x);
  g_Input->HandleWindowMessage(WM_LBUTTONDOWN, 0, at);
  EXPECT_EQ(player_->UpdateCursor(), 2);
  g_Input->HandleWindowMessage(WM_LBUTTONUP, 0, at);

  player_->SelectUnit(army_);
  // Over an own unit that is no fleet: select.
  EXPECT_EQ(player_->UpdateCursor(), 8);
  // Over a province the army can reach: move army, or attack when its owner is at war.
  const CProvince* home = army_->GetLocation();
  for (int slot = 0; slot < home->landNeighbourCount; ++slot) {
    const int neighbour = home->NeighbourAt(slot);
    if (!army_->CanReachProvince(neighbour)) continue;
    const std::optional<CPoint> at = PointIn(neighbour);
    if (!at) continue;
    PlaceMouse(at->x, at->y);
    const CCountry* owner = g_Provinces[neighbour].owner;
    const bool war = owner && owner != player_ && player_->IsAtWarWith(owner->GetCountryId());
    EXPECT_EQ(player_->UpdateCursor(), war ? 0 : 6) << neighbour;
  }
  // Over the sea, out of the army's reach: illegal.
  for (int id = 1; id <= 138; ++id) {
    if (g_Provinces[id].IsLand() || army_->CanReachProvince(id) || !IsProvinceOnScreen(id)) continue;
    if (const std::optional<CPoint> at = PointIn(id)) {
      PlaceMouse(at->x, at->y);
      EXPECT_EQ(player_->UpdateCursor(), 4) << id;
      break;
    }
  }
}

TEST_F(SelectionTest, TheStrengthBarOfASelectedUnitHitsIt) {
  player_->SelectUnit(army_);
  for (int id = 1; id <= 138; ++id) g_Provinces[id].visible = true;
  DrawFrame();
  ASSERT_NE(army_->strengthBar, nullptr);
  const CPoint world = army_->strengthBar->GetPosition();
  const CPoint screen = WorldToScreen(world.x, world.y);
  std::optional<CPoint> onBar;
  for (int dy = -8; dy <= 8 && !onBar; ++dy) {
    for (int dx = -24; dx <= 24 && !onBar; ++dx) {
      if (army_->strengthBar->HitTest(screen.x + dx, screen.y + dy)) onBar = CPoint{screen.x + dx, screen.y + dy};
    }
  }
  if (!onBar) GTEST_SKIP() << "the bar is not on the screen";
  EXPECT_EQ(player_->HitTest(onBar->x, onBar->y), 1);
  EXPECT_EQ(player_->HitObject(), army_);
}

TEST_F(SelectionTest, SplitAndMergeKeys) {
  player_->SelectUnit(army_);
  const CProvince* home = army_->GetLocation();
  auto armiesHere = [&] {
    int n = 0;
    for (CUnit* unit : player_->units) n += unit->IsLandUnit() && unit->GetLocation() == home ? 1 : 0;
    return n;
  };
  const int before = armiesHere();
  EXPECT_EQ(player_->HandleEvent(interface_test::KeyEvent('s').get()), 3);
  g_Scheduler.DispatchDue();
  if (armiesHere() != before + 1) GTEST_SKIP() << "the army cannot be split";
  // Both armies selected; 'm' merges them and keeps one selected.
  player_->Selection().HidePathsAndClear();
  for (CUnit* unit : player_->units) {
    if (unit->IsLandUnit() && unit->GetLocation() == home && !player_->Selection().Contains(unit)) {
      player_->SelectUnit(unit);
    }
  }
  ASSERT_GE(player_->Selection().Count(), 2);
  EXPECT_EQ(player_->HandleEvent(interface_test::KeyEvent('m').get()), 3);
  // On the host the merge is done at once: the army that took the others stays selected.
  ASSERT_EQ(player_->Selection().Count(), 1);
  EXPECT_TRUE(player_->Selection().Contains(army_));
  g_Scheduler.DispatchDue();
  EXPECT_EQ(armiesHere(), before);
  // The kept one is one that still exists.
  bool listed = false;
  for (CUnit* unit : player_->units) listed = listed || player_->Selection().Contains(unit);
  EXPECT_TRUE(listed);
  // 's' with nothing selected does nothing but is taken.
  player_->Selection().HidePathsAndClear();
  EXPECT_EQ(player_->HandleEvent(interface_test::KeyEvent('s').get()), 3);
}

}  // namespace

namespace {

// A right click with armies selected on an own fleet at sea orders them aboard: to the
// fleet's sea province, when its fleets can carry them.
TEST_F(SelectionTest, ArmiesOrderedOntoAFleetGoToItsSeaProvince) {
  CUnit* fleet = nullptr;
  for (CUnit* unit : player_->units) {
    if (unit->IsNavalUnit() && unit->GetLocation() && !unit->GetLocation()->IsLand()) fleet = unit;
  }
  if (!fleet) GTEST_SKIP() << "the player has no fleet at sea";
  const CPoint world = fleet->sprite->GetPosition();
  SetViewCenter(world.x, world.y);
  for (int id = 1; id <= 138; ++id) g_Provinces[id].visible = true;
  g_BackBuffer->Fill(0);
  g_DrawList->DrawAll();
  const CPoint screen = WorldToScreen(world.x, world.y);
  std::optional<CPoint> onFleet;
  for (int dy = -30; dy <= 30 && !onFleet; ++dy) {
    for (int dx = -30; dx <= 30 && !onFleet; ++dx) {
      if (player_->HitTest(screen.x + dx, screen.y + dy) == 1 && player_->HitObject() &&
          player_->HitObject()->IsNavalUnit()) {
        onFleet = CPoint{screen.x + dx, screen.y + dy};
      }
    }
  }
  ASSERT_TRUE(onFleet.has_value());
  CUnit* hit = player_->HitObject();
  player_->SelectUnit(army_);
  const bool carries = CUnitList::CanFleetsCarry(hit->GetLocation()->units, player_->Selection());
  sound_.played.clear();
  EXPECT_EQ(Click(_CKVEVT_MOUSERBUP_, onFleet->x, onFleet->y), 3);
  // Boarding plays no acknowledgement and shows no order picture's sound.
  EXPECT_TRUE(sound_.played.empty());
  g_Scheduler.DispatchDue();
  if (carries && army_->CanReachProvince(hit->GetLocation()->Number())) {
    EXPECT_EQ(army_->GetDestination(), hit->GetLocation()->Number());
  }
  // The cursor over the fleet says whether it can take the selection.
  PlaceMouse(onFleet->x, onFleet->y);
  EXPECT_EQ(player_->UpdateCursor(), hit->AsNavalUnit()->CanCarry(player_->Selection()) ? 5 : 4);
}

}  // namespace

namespace {

// A fixture on the generated map: an own coast with its sea, and units made there for
// the test, two armies on the land and a fleet at sea.
class SelectionFixtureTest : public SelectionTest {
 protected:
  // A desktop for the notices, made before the game as start-up makes it.
  void SetUp() override {
    g_Desktop = new CDesktop;
    SelectionTest::SetUp();
    if (HasFatalFailure()) return;
    // An own coast with a land neighbour: the player's, or else one given to the player.
    auto coastOf = [](int id) {
      const CProvince* land = GetProvince(id);
      if (!land || !land->IsLand() || !GetProvince(land->NeighbourAt(0))->IsLand()) return 0;
      for (int slot = 0; slot < land->NeighbourCount(); ++slot) {
        const CProvince* sea = GetProvince(land->NeighbourAt(slot));
        if (sea && !sea->IsLand()) return sea->Number();
      }
      return 0;
    };
    for (int id : player_->ownedprovinces) {
      if ((sea_ = coastOf(id)) != 0) {
        coast_ = id;
        break;
      }
    }
    for (int id = 1; id <= 138 && coast_ == 0; ++id) {
      if ((sea_ = coastOf(id)) != 0) coast_ = id;
    }
    ASSERT_NE(coast_, 0) << "the map has no coast";
    GetProvince(coast_)->SetOwnerQuiet(player_);
    GetProvince(GetProvince(coast_)->NeighbourAt(0))->SetOwnerQuiet(player_);
    ASSERT_NE(coast_, 0) << "the player has no coast";
    for (int id = 1; id <= 138; ++id) g_Provinces[id].visible = true;
    const CMapPoint centre = GetProvince(coast_)->GetCenter();
    SetViewCenter(centre.x, centre.y);
  }
  void TearDown() override {
    SelectionTest::TearDown();
    delete g_Desktop;
    g_Desktop = nullptr;
  }
  CLandUnit* Army(int province, float troops) { return unit_test::PlaceArmy(player_, province, {troops}); }
  CNavalUnit* Fleet(int province, std::initializer_list<float> ships) {
    return unit_test::PlaceFleet(player_, province, ships);
  }
  // The screen box around the units' pictures.
  CRect BoxAround(std::initializer_list<CUnit*> units) {
    CRect box{10000, 10000, -10000, -10000};
    for (CUnit* unit : units) {
      const CPoint world = unit->sprite->GetPosition();
      const CPoint at = WorldToScreen(world.x, world.y);
      box.left = std::min(box.left, at.x - 30);
      box.top = std::min(box.top, at.y - 30);
      box.right = std::max(box.right, at.x + 30);
      box.bottom = std::max(box.bottom, at.y + 30);
    }
    return box;
  }
  void Drag(const CRect& box) {
    Click(_CKVEVT_MOUSELBDOWN_, box.left, box.top);
    PlaceMouse(box.right, box.bottom);
    Click(_CKVEVT_MOUSELBUP_, box.right, box.bottom);
  }
  // A screen point where the hit test answers the code (and the unit, when given).
  std::optional<CPoint> PointWithCode(int code, const CUnit* unit, const CPoint& near) {
    for (int dy = -40; dy <= 40; ++dy) {
      for (int dx = -40; dx <= 40; ++dx) {
        if (player_->HitTest(near.x + dx, near.y + dy) == code && (!unit || player_->HitObject() == unit)) {
          return CPoint{near.x + dx, near.y + dy};
        }
      }
    }
    return std::nullopt;
  }
  CPoint ScreenOf(const CUnit* unit) {
    const CPoint world = unit->sprite->GetPosition();
    return WorldToScreen(world.x, world.y);
  }
  // A point of a neighbour of the province that the unit can reach, of the kind asked.
  std::optional<CPoint> ReachableNeighbour(CUnit* unit, int province, bool land, int* number = nullptr) {
    const CProvince* from = GetProvince(province);
    for (int slot = 0; slot < from->NeighbourCount(); ++slot) {
      const int n = from->NeighbourAt(slot);
      if (GetProvince(n)->IsLand() != land || !unit->CanReachProvince(n) || !IsProvinceOnScreen(n)) continue;
      if (std::optional<CPoint> at = PointIn(n)) {
        if (number) *number = n;
        return at;
      }
    }
    return std::nullopt;
  }
  int MessageBoxes() {
    int n = 0;
    for (CElement* window : g_Desktop->WindowLayer()) n += dynamic_cast<CMessageBox*>(window) ? 1 : 0;
    return n;
  }

  int coast_ = 0;
  int sea_ = 0;
};

TEST_F(SelectionFixtureTest, ARectangleTakesTheArmiesAndAShiftRectangleAddsNoFleet) {
  CLandUnit* first = Army(coast_, 1000);
  CLandUnit* second = Army(coast_, 2000);
  CNavalUnit* fleet = Fleet(sea_, {2, 0, 0});
  DrawFrame();
  Drag(BoxAround({first, second, fleet}));
  EXPECT_TRUE(player_->Selection().Contains(first));
  EXPECT_TRUE(player_->Selection().Contains(second));
  EXPECT_FALSE(player_->Selection().Contains(fleet));
  EXPECT_EQ(player_->Selection().kind, 0);
  for (CUnit* unit : player_->Selection()) EXPECT_TRUE(unit->IsLandUnit());
  const int before = player_->Selection().Count();

  g_Input->OnKeyDown(VK_SHIFT, 0);
  Drag(BoxAround({fleet}));
  g_Input->OnKeyUp(VK_SHIFT, 0);
  EXPECT_EQ(player_->Selection().Count(), before);
  EXPECT_FALSE(player_->Selection().Contains(fleet));

  // A Shift click on a selected army takes it out.
  DrawFrame();
  const std::optional<CPoint> on = PointWithCode(1, nullptr, ScreenOf(second));
  ASSERT_TRUE(on.has_value());
  CUnit* hit = player_->HitObject();
  ASSERT_TRUE(player_->Selection().Contains(hit));
  g_Input->OnKeyDown(VK_SHIFT, 0);
  Click(_CKVEVT_MOUSELBDOWN_, on->x, on->y);
  Click(_CKVEVT_MOUSELBUP_, on->x, on->y);
  g_Input->OnKeyUp(VK_SHIFT, 0);
  EXPECT_FALSE(player_->Selection().Contains(hit));
  EXPECT_EQ(player_->Selection().Count(), before - 1);
}

TEST_F(SelectionFixtureTest, ThreeFleetsGiveThreeSoundsAndThreeArmiesOne) {
  std::vector<CUnit*> fleets = {Fleet(sea_, {2, 0, 0}), Fleet(sea_, {1, 1, 0}), Fleet(sea_, {3, 0, 0})};
  std::vector<CUnit*> armies = {Army(coast_, 1000), Army(coast_, 1500), Army(coast_, 500)};
  DrawFrame();
  struct Case {
    const std::vector<CUnit*>* units;
    int province;
    bool land;
    std::size_t sounds;
  };
  for (const Case& c : {Case{&fleets, sea_, false, 3}, Case{&armies, coast_, true, 1}}) {
    player_->Selection().HidePathsAndClear();
    for (CUnit* unit : *c.units) player_->SelectUnit(unit);
    int target = 0;
    const std::optional<CPoint> at = ReachableNeighbour(c.units->front(), c.province, c.land, &target);
    if (!at) {
      ADD_FAILURE() << "no reachable neighbour of " << c.province << " on the screen";
      continue;
    }
    sound_.played.clear();
    EXPECT_EQ(Click(_CKVEVT_MOUSERBUP_, at->x, at->y), 3);
    EXPECT_EQ(sound_.played.size(), c.sounds) << c.province;
    if (c.land && !sound_.played.empty()) {
      EXPECT_GE(sound_.played.front(), 31);
      EXPECT_LE(sound_.played.front(), 33);
    }
    g_Scheduler.DispatchDue();
    for (CUnit* unit : *c.units) EXPECT_EQ(unit->GetDestination(), target) << unit->Id().number;
  }
}

TEST_F(SelectionFixtureTest, AShiftRightClickAddsAWaypointWithoutASound) {
  CLandUnit* army = Army(coast_, 1000);
  DrawFrame();
  player_->SelectUnit(army);
  int target = 0;
  const std::optional<CPoint> at = ReachableNeighbour(army, coast_, true, &target);
  ASSERT_TRUE(at.has_value());
  sound_.played.clear();
  g_Input->OnKeyDown(VK_SHIFT, 0);
  EXPECT_EQ(Click(_CKVEVT_MOUSERBUP_, at->x, at->y), 3);
  g_Input->OnKeyUp(VK_SHIFT, 0);
  EXPECT_TRUE(sound_.played.empty());
  g_Scheduler.DispatchDue();
  EXPECT_EQ(army->GetDestination(), target);
}

TEST_F(SelectionFixtureTest, ArmiesTooManyForTheFleetsShowNoLoad) {
  CNavalUnit* fleet = Fleet(sea_, {1, 0, 0});
  CLandUnit* army = Army(coast_, 100000);
  DrawFrame();
  player_->SelectUnit(army);
  ASSERT_FALSE(CUnitList::CanFleetsCarry(GetProvince(sea_)->units, player_->Selection()));
  const std::optional<CPoint> on = PointWithCode(1, nullptr, ScreenOf(fleet));
  ASSERT_TRUE(on.has_value());
  ASSERT_TRUE(player_->HitObject()->IsNavalUnit());
  const int boxes = MessageBoxes();
  sound_.played.clear();
  EXPECT_EQ(Click(_CKVEVT_MOUSERBUP_, on->x, on->y), 3);
  EXPECT_EQ(MessageBoxes(), boxes + 1);
  EXPECT_TRUE(sound_.played.empty());
  g_Scheduler.DispatchDue();
  EXPECT_NE(army->GetDestination(), sea_);

  // A small army fits: it is ordered to the fleet's sea, and no notice comes.
  player_->Selection().HidePathsAndClear();
  CLandUnit* small = Army(coast_, 1);
  player_->SelectUnit(small);
  ASSERT_TRUE(CUnitList::CanFleetsCarry(GetProvince(sea_)->units, player_->Selection()));
  DrawFrame();
  const std::optional<CPoint> again = PointWithCode(1, nullptr, ScreenOf(fleet));
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(Click(_CKVEVT_MOUSERBUP_, again->x, again->y), 3);
  EXPECT_EQ(MessageBoxes(), boxes + 1);
  g_Scheduler.DispatchDue();
  if (small->CanReachProvince(sea_)) { EXPECT_EQ(small->GetDestination(), sea_); }
}

TEST_F(SelectionFixtureTest, ACarriedArmysMarkerSelectsItsFleet) {
  CNavalUnit* fleet = Fleet(sea_, {4, 0, 0});
  CLandUnit* army = Army(coast_, 1);
  army->BoardOrLand(sea_, fleet);
  ASSERT_EQ(army->carrier, fleet);
  player_->SelectUnit(fleet);
  DrawFrame();
  ASSERT_NE(fleet->strengthBar, nullptr);
  const CPoint world = fleet->strengthBar->GetPosition();
  const std::optional<CPoint> marker = PointWithCode(11, army, WorldToScreen(world.x, world.y));
  ASSERT_TRUE(marker.has_value());
  // With a second fleet selected as well, the click leaves the carrier alone selected.
  CNavalUnit* other = Fleet(sea_, {1, 0, 0});
  player_->SelectUnit(other);
  ASSERT_EQ(player_->HitTest(marker->x, marker->y), 11);
  Click(_CKVEVT_MOUSELBDOWN_, marker->x, marker->y);
  EXPECT_EQ(Click(_CKVEVT_MOUSELBUP_, marker->x, marker->y), 3);
  if (player_->Buttons().GetButton(17) == nullptr) {
    // Without the unload button the fleet stays selected alone.
    EXPECT_EQ(player_->Selection().Count(), 1);
    EXPECT_TRUE(player_->Selection().Contains(fleet));
    EXPECT_FALSE(player_->Selection().Contains(other));
  } else {
    // The unload button gives the fleet's place in the selection to its armies.
    EXPECT_TRUE(player_->Selection().Contains(fleet) || player_->Selection().Contains(army));
  }
}

}  // namespace
