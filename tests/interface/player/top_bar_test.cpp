// The top bar, the hover texts and their tooltip, the button commands and keys, and the
// combat strip, on the generated scenario with a desktop and the start-up fonts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/event.h"
#include "core/event_payloads.h"
#include "core/event_types.h"
#include "core/game_clock.h"
#include "core/input.h"
#include "core/receivers.h"
#include "core/scheduler.h"
#include "core/text_database.h"
#include "interface/dialogs/game_menu.h"
#include "interface/map_view/mini_map.h"
#include "interface/map_view/view_state.h"
#include "interface/messages/message_log.h"
#include "interface/player/combat_strip.h"
#include "interface/player/map_dots.h"
#include "interface/player/player_country.h"
#include "media/picture.h"
#include "platform/paths.h"
#include "tests/interface/desktop_game.h"
#include "tests/interface/interface_test_support.h"
#include "tests/interface/map_game.h"
#include "widgets/desktop.h"
#include "widgets/framed_window.h"
#include "widgets/image_button.h"
#include "widgets/widget_services.h"
#include "world/combat/combat.h"
#include "world/combat/combat_manager.h"
#include "world/map/province.h"
#include "world/session/game_mode.h"
#include "world/session/globals.h"
#include "world/session/game_session.h"
#include "world/units/land_unit.h"
#include "world/units/naval_unit.h"
#include "world/units/unit.h"

namespace {

using interface_test::KeyEvent;

// Events that reach the router's network side.
std::vector<int> g_Sent;
// Slot number from the last pause event recorded; -99 until one arrives. SetUp empties g_Sent but
// leaves this alone, so its value counts only after g_Sent shows that an event came in.
int g_SentPlayer = -99;

// Common base of the hover, button and combat strip fixtures below. It adds an army of the player
// to the running desktop game and empties the list of recorded events before a test starts.
class TopBarTest : public interface_test::DesktopGameTest {
 protected:
  void SetUp() override {
    DesktopGameTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so without this check the
    // next line could use a player_ that was not set.
    if (HasFatalFailure()) return;
    army_ = interface_test::MapGame::FirstArmy(*player_);
    ASSERT_NE(army_, nullptr);
    g_Sent.clear();
  }
  // A screen point on the unit's picture, the view centred on it.
  CPoint PointOn(CUnit* unit) {
    // Centres the view on the unit's location first, since a unit away from the view has no screen
    // point to hit. The view stays moved after the call, and callers that draw a frame rely on
    // that.
    const CMapPoint centre = unit->GetLocation()->GetCenter();
    SetViewCenter(centre.x, centre.y);
    const CPoint world = unit->sprite->GetPosition();
    const CPoint screen = WorldToScreen(world.x, world.y);
    // Probes a square of 61 by 61 pixels around the sprite's position, row by row, and takes the
    // first hit. The position itself need not lie on the unit, or another unit may stand in front
    // there.
    for (int dy = -30; dy <= 30; ++dy) {
      for (int dx = -30; dx <= 30; ++dx) {
        // HitTest has to run before HitObject, which tells what that test found; the order of the
        // && keeps this. Answer 1 alone is not enough, as it could stand for a different unit.
        if (player_->HitTest(screen.x + dx, screen.y + dy) == 1 && player_->HitObject() == unit)
          return {screen.x + dx, screen.y + dy};
      }
    }
    // A fatal assertion cannot be used in a function that returns a value, so the failure is only
    // recorded and the caller goes on with (0, 0).
    ADD_FAILURE() << "no point on the unit";
    return {0, 0};
  }
  // Set in SetUp to an army that belongs to the game. The fixture does not delete it, and it must
  // not be used once the game has been stopped.
  CUnit* army_ = nullptr;
};

// The lower limit of a band belongs to the band: 1.9 is still very angry while 2.0 is angry, and
// 7.9 is happy while 8.0 is very happy.
TEST_F(TopBarTest, AttitudeTextsFollowTheRatingBands) {
  const struct {
    float attitude;
    const char* key;
  } cases[] = {{0.0f, "SMILEY_VERYANGRY"}, {1.9f, "SMILEY_VERYANGRY"}, {2.0f, "SMILEY_ANGRY"},
               {4.0f, "SMILEY_NORMAL"},    {7.9f, "SMILEY_HAPPY"},     {8.0f, "SMILEY_VERYHAPPY"},
               {10.0f, "SMILEY_VERYHAPPY"}};
  // Compares the characters and not the pointers; the attitude is printed on failure to show which
  // row of the table broke.
  for (const auto& c : cases) EXPECT_STREQ(CPlayerCountry::SetAttitudeText(c.attitude), c.key) << c.attitude;
}

// TopBarText gets screen points and answers with a text key, or null outside the regions. Points
// one pixel apart pin the edges: at x 400 row 26 still answers and row 27 does not, at x 37 row 5
// is the first.
TEST_F(TopBarTest, HoverRegionsOfTheBar) {
  // 7.9 and 8.0 lie on both sides of a band limit, so the same point must change its key with the
  // rating alone.
  player_->estates.SetNoble(7.9f);
  EXPECT_STREQ(player_->TopBarText(52, 20), "SMILEY_HAPPY");
  player_->estates.SetNoble(8.0f);
  EXPECT_STREQ(player_->TopBarText(52, 20), "SMILEY_VERYHAPPY");
  player_->estates.SetPeasant(1.0f);
  EXPECT_STREQ(player_->TopBarText(240, 10), "SMILEY_VERYANGRY");
  EXPECT_EQ(player_->TopBarText(400, 27), nullptr);
  EXPECT_STREQ(player_->TopBarText(400, 26), "BAR_TIME");
  EXPECT_STREQ(player_->TopBarText(37, 5), "BAR_KNIGHT");
  EXPECT_EQ(player_->TopBarText(37, 4), nullptr);
  EXPECT_EQ(player_->TopBarText(37, 28), nullptr);
  // Row 27 still answers here although it is already outside at x 400: the regions do not share
  // one lower edge.
  EXPECT_STREQ(player_->TopBarText(747, 27), "BAR_SILVER");
  EXPECT_EQ(player_->TopBarText(300, 10), nullptr);
  EXPECT_STREQ(player_->TopBarText(620, 10), "BAR_GRAIN");
  // The pause button stands at (760, 8) once the bar was drawn.
  DrawFrame();
  // Five pixels right of and six below the button's corner, so well inside it.
  EXPECT_STREQ(player_->TopBarText(765, 14), "BAR_PAUSE");

  // Through the hover update: the bar's frame covers the top of the screen.
  MoveMouse(52, 20);
  // The point has to belong to a window, or the update below would be tried on the map instead of
  // on the bar.
  ASSERT_TRUE(g_Desktop->IsCoveredByWindow(52, 20));
  player_->UpdateHoverTexts();
  // The noble rating is still the 8.0 set above. TopBarText gives the bare key, while the hover
  // text holds the text looked up for it.
  EXPECT_EQ(player_->UpperHoverText(), GetText("SMILEY_VERYHAPPY"));
  EXPECT_TRUE(player_->LowerHoverText().empty());
}

class HoverTextTest : public TopBarTest {};

TEST_F(HoverTextTest, AUnitGivesItsNameAndItsTroopLines) {
  auto* army = static_cast<CLandUnit*>(army_);
  // Clears the counts the scenario gave the army, so that just the two types set below can produce
  // lines.
  for (float& count : army->troops) count = 0.0f;
  army->troops[3] = 12.0f;  // knights
  army->troops[0] = 340.0f;  // spears
  const CPoint on = PointOn(army_);
  MoveMouse(on.x, on.y);
  player_->UpdateHoverTexts();
  EXPECT_EQ(player_->UpperHoverText(), army_->GetName());
  // Knights come before spears although their index is higher, so the lines do not follow the
  // array. Types with a count of 0 get no line, and the last line ends with a line break too.
  EXPECT_EQ(player_->LowerHoverText(),
            std::string("12 ") + GetText("TR_KNIGHTS") + "\n340 " + GetText("TR_SPEARS") + "\n");
}

TEST_F(HoverTextTest, ABuildingGivesItsTextWithTheProvinceAndTheLevel) {
  // Province ids run from 1 to 138. They are made visible so that the search does not depend on
  // what the player has discovered.
  for (int id = 1; id <= 138; ++id) g_Provinces[id].visible = true;
  const int layers = g_MapLayers;
  // With the unit layer off, a unit standing in front of a building cannot take the hit. The old
  // layers are kept because the setting is global.
  g_MapLayers &= ~kMapLayerUnits;
  // The first point over a building of level above 0 in an own province.
  auto check = [&](CProvince& province) {
    // Tries every second pixel of an area that keeps clear of the top bar and the screen's edges.
    // The mouse is moved along with each probe, because the hover update works from the mouse and
    // not from x and y.
    for (int y = 40; y < 500; y += 2) {
      for (int x = 40; x < 600; x += 2) {
        MoveMouse(x, y);
        if (player_->HitTest(x, y) != 5 || player_->HitProvince() != province.Number()) continue;
        for (int kind : {kBuildingHarbour, kBuildingBarrack, kBuildingFortress, kBuildingMarket,
                         kBuildingTown, kBuildingCastle, kBuildingFarm, kBuildingChurch}) {
          if (!province.IsMouseOverBuilding(kind)) continue;
          // Leaves the loop over the kinds, so the scan goes on with the next point; a building of
          // level 0 is not a case for this test.
          if (province.GetBuildingLevel(kind) <= 0) break;
          player_->UpdateHoverTexts();
          const std::string& text = player_->UpperHoverText();
          EXPECT_NE(text.find(province.GetName()), std::string::npos) << text;
          EXPECT_NE(text.find(std::to_string(province.GetBuildingLevel(kind))), std::string::npos) << text;
          // A percent sign left in the text would mean that a placeholder for the name or the
          // level was not filled in.
          EXPECT_EQ(text.find('%'), std::string::npos) << text;
          return true;
        }
      }
    }
    // No suitable building in this view; the loop below then tries the next province of the
    // player.
    return false;
  };
  bool found = false;
  for (int id = 1; id <= 138 && !found; ++id) {
    CProvince& province = g_Provinces[id];
    if (province.owner != player_) continue;
    const CMapPoint centre = province.GetCenter();
    SetViewCenter(centre.x, centre.y);
    DrawFrame();
    found = check(province);
  }
  // Put back before the final check, so the layers are restored whether a building was found or
  // not.
  g_MapLayers = layers;
  EXPECT_TRUE(found) << "no building of a level above 0 on the screen";
}

TEST_F(HoverTextTest, TheTooltipStaysInsideTheScreen) {
  // At (790, 590) it is moved left and up to end 8 pixels inside, its x even.
  TooltipBox box = CPlayerCountry::PlaceTooltip(790, 590, 100, -1, 20, false, 800, 600);
  // The box is larger than its text: a width of 100 gives 123 and a height of 20 gives 34.
  EXPECT_EQ(box.width, 123);
  EXPECT_EQ(box.height, 34);
  // The limit is 800 - 8 = 792. 792 - 123 = 669 is odd, so x goes down to 668 and the right edge
  // lands on 791; hence the check against 791 as well.
  EXPECT_LE(box.x + box.width, 792);
  EXPECT_GE(box.x + box.width, 791);
  EXPECT_EQ(box.x % 2, 0);
  // The height needs no even position, so the lower edge meets 600 - 8 = 592 exactly, with y at
  // 558.
  EXPECT_EQ(box.y + box.height, 592);
  // Near the top left it stands 56 pixels right and below the mouse.
  box = CPlayerCountry::PlaceTooltip(100, 100, 50, 300, 40, true, 800, 600);
  // 100 + 56 = 156 in both directions, with enough room that nothing has to be moved back.
  EXPECT_EQ(box.x, 156);
  EXPECT_EQ(box.y, 156);
  // The text width of 300 is cut to the maximum, whereas the height of 40 just grows to 50.
  EXPECT_EQ(box.width, CPlayerCountry::kTooltipMaxWidth);
  EXPECT_EQ(box.height, 50);
  // Never higher than 590.
  EXPECT_EQ(CPlayerCountry::PlaceTooltip(0, 0, 10, 10, 1000, true, 800, 600).height, 590);

  // Drawn over a unit: the frame ends inside the screen.
  const CPoint on = PointOn(army_);
  MoveMouse(on.x, on.y);
  player_->UpdateHoverTexts();
  DrawFrame();
  const TooltipBox& drawn = player_->LastTooltip();
  // Shows that a tooltip was drawn at all; an empty box would pass the two checks below.
  EXPECT_GT(drawn.width, 0);
  EXPECT_LE(drawn.x + drawn.width, 792);
  EXPECT_LE(drawn.y + drawn.height, 592);
}

TEST_F(HoverTextTest, TheLowerTextWaitsFor51PeriodsOfRest) {
  const CPoint on = PointOn(army_);
  MoveMouse(on.x, on.y);
  player_->UpdateHoverTexts();
  // Without a lower text the tooltip could not grow, and the comparison of heights at the end
  // would fail for the wrong reason.
  ASSERT_FALSE(player_->LowerHoverText().empty());
  // Periods already passed since the mouse last moved. The loop runs from there to 50, one short
  // of the limit, so the single period further down makes it 51.
  const int start = g_GameClock->RawPeriods() - g_Input->LastMotionTick();
  for (int i = start; i < 50; ++i) g_GameClock->OnTimerPeriod();
  EXPECT_FALSE(CPlayerCountry::LowerTextRested());
  DrawFrame();
  // Height with the upper text alone. It is read after a frame, as LastTooltip describes the box
  // drawn last.
  const int upperOnly = player_->LastTooltip().height;
  g_GameClock->OnTimerPeriod();
  EXPECT_TRUE(CPlayerCountry::LowerTextRested());
  DrawFrame();
  EXPECT_GT(player_->LastTooltip().height, upperOnly);
}

// Puts a receiver in the place of the modal dialog's to record pause events, and starts without a
// quick save file. What it changes outlives a test, so TearDown undoes it.
class ButtonCommandTest : public TopBarTest {
 protected:
  void SetUp() override {
    TopBarTest::SetUp();
    if (HasFatalFailure()) return;
    // Records in the globals of this file, since the lambda captures nothing. A pause event is
    // answered with 3, the value OnKey also gives for a used key; other events get 0 and leave no
    // record.
    receivers::Registered().modalDialogHandleEvent = [](CKVEvent* event) {
      if (event->GetType() != _CKVEVT_PAUSE_) return 0;
      g_Sent.push_back(event->SendFlag() ? 1 : 0);
      g_SentPlayer = ReadField(*event, CKVEvent_PAUSE::kPlayer);
      return 3;
    };
    // A quick save left behind by an earlier run would make the load button start a load where the
    // test expects a notice.
    platform::RemoveDataFile(CPlayerCountry::kQuickSaveFile);
  }
  void TearDown() override {
    // Cleared here and not at the end of the tests that set them, so that a test ended early by a
    // failed assertion leaves no hook behind for the next one.
    receivers::Registered().modalDialogHandleEvent = nullptr;
    receivers::Registered().localPlayerIndex = nullptr;
    game::SetModeHooks({});
    platform::RemoveDataFile(CPlayerCountry::kQuickSaveFile);
    TopBarTest::TearDown();
  }
};

// Button 3 takes the zoom from 0 to 1 and button 2 takes it back. The one just used is disabled at
// its end of the range and the other enabled.
TEST_F(ButtonCommandTest, ZoomButtonsFollowTheZoom) {
  ASSERT_EQ(g_MapZoom, 0);
  player_->OnButton(3);
  EXPECT_EQ(g_MapZoom, 1);
  EXPECT_TRUE(player_->Buttons().GetButton(3)->IsDisabled());
  EXPECT_FALSE(player_->Buttons().GetButton(2)->IsDisabled());
  player_->OnButton(2);
  EXPECT_EQ(g_MapZoom, 0);
  EXPECT_TRUE(player_->Buttons().GetButton(2)->IsDisabled());
  EXPECT_FALSE(player_->Buttons().GetButton(3)->IsDisabled());
}

TEST_F(ButtonCommandTest, PausePostsTheOwnSlotToAll) {
  receivers::Registered().localPlayerIndex = [] { return 2; };
  player_->OnButton(37);
  // The button only posts the event; it reaches the receiver when the scheduler dispatches.
  // Without this call g_Sent would still be empty.
  g_Scheduler.DispatchDue();
  ASSERT_EQ(g_Sent.size(), 1u);
  // 1 stands for a set send flag, as the receiver in SetUp records it.
  EXPECT_EQ(g_Sent[0], 1);
  EXPECT_EQ(g_SentPlayer, 2);
  // The Pause key does the same and is used.
  EXPECT_EQ(player_->OnKey(KeyEvent(keycode::kPause).get()), 3);
  g_Scheduler.DispatchDue();
  EXPECT_EQ(g_Sent.size(), 2u);
}

TEST_F(ButtonCommandTest, QuickSaveAndLoad) {
  g_GameSession->pendingSave = g_GameSession->pendingLoad = false;
  // Without a quick save the load shows its notice for one frame and loads nothing.
  player_->OnButton(31);
  EXPECT_FALSE(g_GameSession->pendingLoad);
  EXPECT_STREQ(player_->SaveNoticeKey(), "QUICKLOAD");
  DrawFrame();
  EXPECT_EQ(player_->SaveNoticeKey(), nullptr);

  player_->OnButton(30);
  EXPECT_TRUE(g_GameSession->pendingSave);
  EXPECT_EQ(g_GameSession->FileName(), CPlayerCountry::kQuickSaveFile);
  EXPECT_STREQ(player_->SaveNoticeKey(), "QUICKSAVE");
  DrawFrame();
  // The pending save itself still shows until it is carried out.
  EXPECT_STREQ(player_->SaveNoticeKey(), "NORMALSAVE");
  // Nothing in this test carries the save out, so the flag is cleared by hand; otherwise its
  // notice would show in the steps below.
  g_GameSession->pendingSave = false;

  // With the file there, the load is set going.
  std::FILE* file = platform::OpenDataFile(CPlayerCountry::kQuickSaveFile, "wb");
  // An empty file will do: the test looks at the pending flag and clears it before a load could
  // read the file.
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  player_->OnButton(31);
  EXPECT_TRUE(g_GameSession->pendingLoad);
  g_GameSession->pendingLoad = false;
  // Uses up the notice of the load just started, so that the null expected at the end speaks for
  // the two presses below.
  DrawFrame();

  // With other players both do nothing.
  game::SetModeHooks({[] { return true; }, nullptr});
  // The quick save file still exists, so it is the presence of other players and not a missing
  // file that stops the load.
  player_->OnButton(30);
  player_->OnButton(31);
  EXPECT_FALSE(g_GameSession->pendingSave);
  EXPECT_FALSE(g_GameSession->pendingLoad);
  EXPECT_EQ(player_->SaveNoticeKey(), nullptr);
}

TEST_F(ButtonCommandTest, TheOtherIdsShowTheNoticeAndKeysAnswer) {
  // Boxes are counted against the number already open, and none is closed in between: four ids,
  // four more boxes.
  const int before = g_OpenMessageBoxes;
  for (int id : {28, 34, 35, 36}) player_->OnButton(id);
  EXPECT_EQ(g_OpenMessageBoxes, before + 4);
  // Select all, reorganise, locate and the menu show nothing.
  for (int id : {0, 1, 25, 32, 33}) player_->OnButton(id);
  EXPECT_EQ(g_OpenMessageBoxes, before + 4);
  // Locate sets the dots; their reset is dated ten days on.
  ASSERT_NE(player_->GetMapDots(), nullptr);
  // The loop pressed 0 and then 1, so the fleets of the later press replaced the armies. Pressing
  // 0 again below brings the armies back.
  EXPECT_EQ(player_->GetMapDots()->GetMode(), CMapDots::kFleets);
  player_->OnButton(0);
  EXPECT_EQ(player_->GetMapDots()->GetMode(), CMapDots::kArmies);
  CDate day = GetCurrentDate();
  day.AddDays(10);
  // Moving the date does not run the reset by itself; the dispatch after it delivers what has
  // become due, and the dots go to battles.
  g_GameClock->SetDate(day);
  g_Scheduler.DispatchDue();
  EXPECT_EQ(player_->GetMapDots()->GetMode(), CMapDots::kBattles);
  // 3 means the key was used and 0 that it was left for others, as with 'x' below.
  EXPECT_EQ(player_->OnKey(KeyEvent(keycode::F(1)).get()), 3);
  EXPECT_EQ(player_->OnKey(KeyEvent(keycode::kShiftF12).get()), 3);
  EXPECT_EQ(player_->OnKey(KeyEvent('5').get()), 3);
  EXPECT_EQ(player_->OnKey(KeyEvent('x').get()), 0);
}

// The menu belongs to the game: a game torn down under it (a network game that ended, the
// program closing) takes it along, so the screens that follow get their input again.
TEST_F(ButtonCommandTest, AnOpenMenuGoesWithTheGame) {
  player_->OnButton(25);
  ASSERT_NE(g_ModalDialog, nullptr);
  EXPECT_TRUE(widget_services::ModalDialogOpen());
  game_.Stop();
  // The player's country went with the game, so the pointer is dropped before later code can
  // follow it.
  player_ = nullptr;
  EXPECT_EQ(g_ModalDialog, nullptr);
  EXPECT_FALSE(widget_services::ModalDialogOpen());
}

TEST_F(ButtonCommandTest, MinimapButtonsStandUnderTheMinimap) {
  // The player's country places them as it is made.
  ASSERT_NE(g_MiniMap, nullptr);
  // Positions are checked relative to the minimap's origin, so they hold wherever the minimap
  // stands. An x of 10000 puts button 30 far outside the screen.
  const CPoint origin = g_MiniMap->GetOrigin();
  EXPECT_EQ(player_->Buttons().GetButton(2)->GetPosition().x, origin.x + 6);
  EXPECT_EQ(player_->Buttons().GetButton(3)->GetPosition().x, origin.x + 42);
  EXPECT_EQ(player_->Buttons().GetButton(25)->GetPosition().y, origin.y + 153);
  EXPECT_EQ(player_->Buttons().GetButton(30)->GetPosition().x, 10000);
}

class CombatStripTest : public TopBarTest {};

TEST_F(CombatStripTest, EmptySidesDrawTheEndsAndTheShield) {
  CCombatStrip strip;
  // The pictures are loaded only for their widths, so the expected sums follow the artwork and not
  // fixed numbers.
  CPicture left("gfx\\interface\\combat\\combat_bar_left.bmp");
  CPicture shield("gfx\\interface\\combat\\combat_shield_bg.bmp");
  CPicture right("gfx\\interface\\combat\\combat_bar_right.bmp");
  CPicture figure("gfx\\interface\\combat\\combat_army1.bmp");
  const int ends = left.GetWidth() + shield.GetWidth() + right.GetWidth();
  // If the pictures failed to load with widths of 0, the sums below would prove nothing.
  ASSERT_GT(ends, 0);
  const int none[kTroopTypeCount] = {};
  int x = 0;
  // x is passed by reference and moved on by the width drawn, so starting from 0 it ends as the
  // total width of the strip.
  strip.DrawArmySide(x, 400, none, nullptr);
  EXPECT_EQ(x, ends);
  const int noShips[kShipTypeCount] = {};
  x = 0;
  strip.DrawFleetSide(x, 400, noShips, nullptr, 0);
  EXPECT_EQ(x, ends);
  // Two troop types and the weight.
  const int troops[kTroopTypeCount] = {100, 0, 0, 30, 0};
  x = 0;
  strip.DrawArmySide(x, 400, troops, nullptr);
  // The counts 100 and 30 give one figure each, whatever their size, and the weight takes a third;
  // the types at 0 take no room.
  EXPECT_EQ(x, ends + 3 * figure.GetWidth());
}

TEST_F(CombatStripTest, TheStripsStandAboveTheMessageLogWhileItShows) {
  // 510 is the place without a visible log. With one, a panel of height 100 would give 494 - 100 =
  // 394.
  EXPECT_EQ(player_->CombatStripTop(), 510);  // no log
  NewMessageLog();
  ASSERT_NE(g_MessageLog, nullptr);
  g_MessageLog->visible = true;
  EXPECT_EQ(player_->CombatStripTop(), 494 - g_MessageLog->PanelHeight());
  g_MessageLog->visible = false;
  EXPECT_EQ(player_->CombatStripTop(), 510);
  // The log is a global made by this test, so it is removed here and does not stay for the next
  // one.
  DestroyMessageLog();
}

TEST_F(CombatStripTest, AFleetShowsItsCapacityAndItsLoad) {
  const int ships[kShipTypeCount] = {2, 1, 0};
  const int capacity = GetShipCapacity(ships);
  ASSERT_GT(capacity, 0);
  // With no load the capacity stands alone, without a leading \"0/\"; a fleet without ships gives
  // an empty text.
  EXPECT_EQ(CCombatStrip::FleetFigure(ships, 0), std::to_string(capacity));
  EXPECT_EQ(CCombatStrip::FleetFigure(ships, 3), "3/" + std::to_string(capacity));
  const int none[kShipTypeCount] = {};
  EXPECT_EQ(CCombatStrip::FleetFigure(none, 0), "");
}

// A running game's frame for a person to look at: the bar, the minimap buttons, a tooltip
// over a unit and the strips of a selected army in battle.
TEST_F(CombatStripTest, ARunningGamesFrameIsKeptAsTopbarBmp) {
  for (int id = 1; id <= 138; ++id) g_Provinces[id].visible = true;
  CUnit* enemy = nullptr;
  for (CCountry* country : g_Countries) {
    if (!country || country == player_) continue;
    for (CUnit* unit : country->units) {
      // No break here, so the last suitable unit of a country is kept; the outer loop stops at the
      // first country that has one.
      if (unit->IsLandUnit() && unit->GetLocation()) enemy = unit;
    }
    if (enemy) break;
  }
  ASSERT_NE(enemy, nullptr);
  Combat* combat = CCombatManager::CreateCombat(army_->GetLocation(), kCombatTypeLand, NewObjectId(), army_, enemy);
  // Delivers what creating the combat posted, before the test looks at the army's fieldCombat.
  g_Scheduler.DispatchDue();
  ASSERT_NE(combat, nullptr);
  ASSERT_NE(army_->fieldCombat, nullptr);
  player_->SelectUnit(army_);
  player_->PlaceMinimapButtons();
  const CPoint on = PointOn(army_);
  MoveMouse(on.x, on.y);
  player_->UpdateHoverTexts();
  // 60 periods are more than the 51 of rest the lower text waits for, so the kept frame shows the
  // full tooltip.
  for (int i = 0; i < 60; ++i) g_GameClock->OnTimerPeriod();
  DrawFrame();
  EXPECT_GT(player_->LastTooltip().width, 0);
  EXPECT_TRUE(interface_test::WriteBackBuffer("topbar.bmp"));
}

}  // namespace
