// The view state: clamping, origins, zoom steps, the four conversions, the province look-ups
// and the edge scroll.
#include <gtest/gtest.h>

#include "core/input.h"
#include "interface/map_view/map_view.h"
#include "interface/map_view/view_state.h"
#include "tests/interface/interface_test_support.h"
#include "world/map/province.h"

namespace {

using interface_test::KeyEvent;

// Adds nothing to the base; it names the suite and serves as the base of the province tests below.
class ViewStateTest : public interface_test::ScreenTest {};

// The starting centre and origin do not belong together. A scroll by nothing is enough to clamp
// the centre to (400, 304), half of the 800 by 608 view, and to derive the origin from it.
TEST_F(ViewStateTest, FirstScrollClampsTheStartCentreAndOrigin) {
  EXPECT_EQ(g_ViewCenter, (CPoint{0, 0}));
  EXPECT_EQ(GetViewOrigin(), (CPoint{2100, 2100}));
  ScrollView(0, 0);
  EXPECT_EQ(g_ViewCenter, (CPoint{400, 304}));
  EXPECT_EQ(GetViewOrigin(), (CPoint{0, 0}));
}

// The origin is the clamped centre minus half the view, rounded down to a multiple of 32 at zoom 0
// and 64 at zoom 1. For centre 1000 at zoom 0, 1000 - 400 = 600 gives 576. At zoom 1, 1000 - 800 =
// 200 gives 192.
TEST_F(ViewStateTest, CentresAndOriginsAtBothZooms) {
  struct Case {
    int zoom, x, y;
    CPoint centre, origin;
  };
  const Case cases[] = {
      {0, 1000, 1000, {1000, 1000}, {576, 672}},
      {0, 99999, 99999, {4881, 5327}, {4480, 4992}},
      {0, -500, 10, {400, 304}, {0, 0}},
      {1, 1000, 1000, {1000, 1000}, {192, 384}},
      {1, 0, 0, {800, 608}, {0, 0}},
      {1, 99999, 99999, {4481, 5023}, {3648, 4352}},
      {1, 2345, 3333, {2345, 3333}, {1536, 2688}},
  };
  for (const Case& c : cases) {
    // The zoom has to be set first, because both the clamping bounds and the rounding depend on
    // it.
    SetZoomLevel(c.zoom);
    // A centre that had to be clamped still counts as set, so the answer is true for the far-off
    // points as well.
    EXPECT_TRUE(SetViewCenter(c.x, c.y));
    EXPECT_EQ(g_ViewCenter, c.centre) << c.zoom << " " << c.x << "," << c.y;
    EXPECT_EQ(g_ViewOrigin, c.origin) << c.zoom << " " << c.x << "," << c.y;
    EXPECT_EQ(g_ViewOrigin.x % (32 << c.zoom), 0);
    EXPECT_EQ(g_ViewOrigin.y % (32 << c.zoom), 0);
  }
}

// Only zooms 0 and 1 exist. A refused step returns false and must leave the zoom, centre, origin
// and redraw flag untouched.
TEST_F(ViewStateTest, ZoomStepsAndRefusedZooms) {
  SetViewCenter(400, 304);
  EXPECT_FALSE(ZoomIn());
  EXPECT_EQ(g_MapZoom, 0);
  EXPECT_EQ(g_MapRedraw, 0);

  EXPECT_TRUE(ZoomOut());
  EXPECT_EQ(g_MapZoom, 1);
  EXPECT_EQ(g_MapRedraw, 1);
  // The centre is re-applied at the new zoom.
  EXPECT_EQ(g_ViewCenter, (CPoint{800, 608}));

  g_MapRedraw = 0;
  // Both values are copied before the refused step, so any recalculation in it would show.
  const CPoint centre = g_ViewCenter, origin = g_ViewOrigin;
  EXPECT_FALSE(ZoomOut());
  EXPECT_EQ(g_MapZoom, 1);
  EXPECT_EQ(g_ViewCenter, centre);
  EXPECT_EQ(g_ViewOrigin, origin);
  EXPECT_EQ(g_MapRedraw, 0);

  EXPECT_TRUE(ZoomIn());
  EXPECT_EQ(g_MapZoom, 0);
  EXPECT_EQ(g_MapRedraw, 1);
}

TEST_F(ViewStateTest, ViewRectIsRoundedToSixteen) {
  // Each edge is rounded down to a multiple of 16: 7 becomes 0, 17 becomes 16, 799 becomes 784 and
  // 609 becomes 608.
  SetViewRect(7, 17, 799, 609);
  EXPECT_EQ(g_ViewRect, (CRect{0, 16, 784, 608}));
  CMapView view;  // the map view's own viewport
  EXPECT_EQ(g_ViewRect, (CRect{0, 0, 800, 608}));
  ASSERT_NE(g_MapViewSurface, nullptr);
  EXPECT_EQ(g_MapViewSurface->Width(), 800);
  EXPECT_EQ(g_MapViewSurface->Height(), 608);
}

// World coordinates run from 0 to 5631 on both axes, so -1 and 5632 are the first values outside.
// Province 0 is the answer for nowhere.
TEST_F(ViewStateTest, PointsOffTheWorldFindNoProvince) {
  EXPECT_EQ(ProvinceAt(-1, 100), 0);
  EXPECT_EQ(ProvinceAt(100, 5632), 0);
  EXPECT_EQ(ProvinceAt(5632, 100), 0);
  EXPECT_EQ(ProvinceAt(100, -1), 0);
}

// WorldToScreen treats the world as a ring: 200 - 3200 = -3000, plus 5632 gives 2632. The checked
// conversion leaves the point west of the screen and returns false, so a caller can skip it.
TEST_F(ViewStateTest, FarWesternPointWrapsOnlyInTheUncheckedConversion) {
  SetViewCenter(3600, 1000);
  ASSERT_EQ(g_ViewOrigin.x, 3200);
  // 3000 pixels west of the origin lies 2632 pixels east of it, one world on.
  const CPoint screen = WorldToScreen(200, 1100);
  EXPECT_EQ(screen.x, 2632);
  EXPECT_EQ(screen.y, 1100 - g_ViewOrigin.y);
  CPoint checked;
  EXPECT_FALSE(MapViewWorldToScreenChecked(200, 1100, checked));
  EXPECT_LT(checked.x, 0);

  // A negative world x counts one world east in both.
  EXPECT_EQ(WorldToScreen(-2032, 1100).x, 5632 - 2032 - 3200);
  EXPECT_TRUE(MapViewWorldToScreenChecked(-2032, 1100, checked));
  EXPECT_EQ(checked.x, 400);
}

// One screen pixel covers 1 << zoom world pixels, so (100, 50) lies (200, 100) from the origin at
// zoom 1. The round trip is exact because the offset is a multiple of that step.
TEST_F(ViewStateTest, ConversionsBothWaysAtBothZooms) {
  for (int zoom : {0, 1}) {
    SetZoomLevel(zoom);
    SetViewCenter(2000, 2000);
    const CPoint origin = g_ViewOrigin;
    const CPoint world = ScreenToWorld(100, 50);
    EXPECT_EQ(world, (CPoint{origin.x + (100 << zoom), origin.y + (50 << zoom)}));
    EXPECT_EQ(WorldToScreen(world.x, world.y), (CPoint{100, 50}));
    CPoint checkedWorld, checkedScreen;
    EXPECT_TRUE(ScreenToWorldChecked(100, 50, checkedWorld));
    EXPECT_EQ(checkedWorld, world);
    EXPECT_TRUE(MapViewWorldToScreenChecked(world.x, world.y, checkedScreen));
    EXPECT_EQ(checkedScreen, (CPoint{100, 50}));
    // The bottom of the screen lies outside the checked conversion's screen.
    EXPECT_FALSE(MapViewWorldToScreenChecked(origin.x, origin.y + (600 << zoom), checkedScreen));
  }
}

// With the view at the bottom, screen row 700 falls below the world: 4992 + 700 = 5692 at zoom 0
// and 4352 + 1400 = 5752 at zoom 1. Both are held at 5632, one past the last row, where ProvinceAt
// finds nothing.
TEST_F(ViewStateTest, PointsBelowTheMapAnswerY5632) {
  for (int zoom : {0, 1}) {
    SetZoomLevel(zoom);
    SetViewCenter(2000, 99999);
    EXPECT_EQ(ScreenToWorld(10, 700).y, 5632) << zoom;
    EXPECT_EQ(ProvinceAt(ScreenToWorld(10, 700).x, ScreenToWorld(10, 700).y), 0);
    CPoint world;
    EXPECT_FALSE(ScreenToWorldChecked(10, 700, world)) << zoom;
    // Above the top nothing is negative.
    SetViewCenter(2000, 0);
    // The origin's y is 0 here, so row -20 would come out negative without the lower bound.
    EXPECT_EQ(ScreenToWorld(10, -20).y, 0);
  }
}

TEST_F(ViewStateTest, EdgeScrollStepsUpToTheBound) {
  for (int zoom : {0, 1}) {
    SetZoomLevel(zoom);
    SetViewCenter(2000, 2000);
    const int step = 32 << zoom;
    const int bound = 400 << zoom;
    PlaceMouse(0, 300);
    int frames = 0;
    // The limit of 1000 frames ends the loop if the view stops moving before it reaches the bound.
    while (g_ViewCenter.x > bound && frames < 1000) {
      const int before = g_ViewCenter.x;
      CMapView::EdgeScrollStep();
      // The last step may be shorter than the others. At zoom 1 the centre goes from 848 to 800,
      // not to 784.
      EXPECT_EQ(g_ViewCenter.x, std::max(before - step, bound));
      EXPECT_EQ(g_ViewCenter.y, 2000);
      ++frames;
    }
    // The frame count is the distance over the step, rounded up: 1600 / 32 = 50 at zoom 0, and
    // 1200 / 64 = 18.75, so 19, at zoom 1.
    EXPECT_EQ(frames, (2000 - bound + step - 1) / step) << zoom;
    CMapView::EdgeScrollStep();
    EXPECT_EQ(g_ViewCenter.x, bound);

    // The right and bottom edges (the pointer stops at 799 and 599).
    SetViewCenter(2000, 2000);
    PlaceMouse(799, 599);
    CMapView::EdgeScrollStep();
    EXPECT_EQ(g_ViewCenter, (CPoint{2000 + step, 2000 + step}));
    // Anywhere inside: no scroll.
    PlaceMouse(1, 598);
    // The point (1, 598) is one pixel inside the left and bottom edges, so only the outermost row
    // and column scroll.
    CMapView::EdgeScrollStep();
    EXPECT_EQ(g_ViewCenter, (CPoint{2000 + step, 2000 + step}));
  }
}

// OnKey only stores a request in g_ScrollRequest; the next EdgeScrollStep carries it out and
// resets it to zero. The pointer rests mid-screen so that edge scrolling adds nothing to the
// movement.
TEST_F(ViewStateTest, ArrowKeysScrollOneStepWhateverTheMouse) {
  CMapView view;
  SetViewCenter(2000, 2000);
  PlaceMouse(400, 300);
  // Keys 1 to 4 are up, down, left and right, each moving the centre by the 32 pixels of a zoom 0
  // step.
  const struct {
    int key, dx, dy;
  } keys[] = {{1, 0, -32}, {2, 0, 32}, {3, -32, 0}, {4, 32, 0}};
  for (const auto& k : keys) {
    const CPoint before = g_ViewCenter;
    EXPECT_EQ(view.OnKey(KeyEvent(k.key).get()), 0);
    CMapView::EdgeScrollStep();
    EXPECT_EQ(g_ViewCenter, (CPoint{before.x + k.dx, before.y + k.dy})) << k.key;
    EXPECT_EQ(g_ScrollRequest, (CPoint{0, 0}));
    // The request was used once.
    CMapView::EdgeScrollStep();
    EXPECT_EQ(g_ViewCenter, (CPoint{before.x + k.dx, before.y + k.dy}));
  }
  // The loop tick addressed to the map view does the same.
  view.OnKey(KeyEvent(4).get());
  const CPoint before = g_ViewCenter;
  CKVEventPlain tick(_CKVEVT_TIMER_TICK_LOOP_, g_SystemId);
  EXPECT_EQ(view.HandleEvent(&tick), 0);
  EXPECT_EQ(g_ViewCenter.x, before.x + 32);
}

// Adds the province records, which are made after the screen and destroyed before it.
class ProvinceViewTest : public ViewStateTest {
 protected:
  void SetUp() override {
    ViewStateTest::SetUp();
    CreateProvinceRecords();
  }
  void TearDown() override {
    DestroyProvinceRecords();
    ViewStateTest::TearDown();
  }
};

TEST_F(ProvinceViewTest, ProvinceCentresFromTheBoundingBox) {
  // The centre is the mean of opposite edges, cut to an integer: (10 + 31) / 2 = 20 and (20 + 41)
  // / 2 = 30.
  g_Provinces[7].box = {10, 20, 31, 41};
  EXPECT_EQ(GetProvinceCenter(7), (CPoint{20, 30}));
  g_Provinces[1].box = {100, 200, 301, 403};
  EXPECT_EQ(GetProvinceCenter(-1), GetProvinceCenter(1));
  EXPECT_EQ(GetProvinceCenter(1), (CPoint{200, 301}));
  EXPECT_EQ(GetProvinceCenter(143), (CPoint{0, 0}));
}

TEST_F(ProvinceViewTest, ProvincesOnScreen) {
  SetViewCenter(2000, 2000);
  const CPoint o = g_ViewOrigin;
  struct Case {
    CBoundingBox box;
    bool onScreen;
  };
  // The box is compared with the view origin edge by edge. One pixel of overlap at the top left is
  // enough, and the far limits are inclusive: 800 counts as on screen, while 801 across and 601
  // down do not.
  const Case cases[] = {
      {{o.x + 10, o.y + 10, o.x + 50, o.y + 50}, true},
      {{o.x - 100, o.y - 100, o.x + 1, o.y + 1}, true},   // reaches in from the top left
      {{o.x - 100, o.y - 100, o.x - 1, o.y + 50}, false},  // wholly left
      {{o.x + 10, o.y - 100, o.x + 50, o.y - 1}, false},   // wholly above
      {{o.x + 800, o.y + 10, o.x + 900, o.y + 50}, true},  // the constant limit is 800
      {{o.x + 801, o.y + 10, o.x + 900, o.y + 50}, false},
      {{o.x + 10, o.y + 601, o.x + 50, o.y + 700}, false},
  };
  for (const Case& c : cases) {
    g_Provinces[5].box = c.box;
    EXPECT_EQ(IsProvinceOnScreen(5), c.onScreen) << c.box.left - o.x << "," << c.box.top - o.y;
  }
  // Ids out of range are simply not on screen. Here -1 is refused, whereas GetProvinceCenter
  // answers it as it does 1.
  EXPECT_FALSE(IsProvinceOnScreen(-1));
  EXPECT_FALSE(IsProvinceOnScreen(143));
}

TEST_F(ProvinceViewTest, InvalidateMarksRecordsAndTheMap) {
  InvalidateAllProvinces();
  EXPECT_EQ(g_MapRedraw, 1);
  for (int id = 0; id < kProvinceRecordCount; ++id) {
    // Only records 0 to 138 are marked; the ones after them keep their flag at 0.
    EXPECT_EQ(g_Provinces[id].redraw, id <= 138 ? 1 : 0) << id;
  }
  g_Provinces[9].redraw = 0;
  g_MapRedraw = 0;
  // Marking a single province also asks for the map to be redrawn.
  InvalidateProvince(9);
  EXPECT_EQ(g_Provinces[9].redraw, 1);
  EXPECT_EQ(g_MapRedraw, 1);
  // Without a human player's country nothing is the player's.
  g_Provinces[9].redraw = 0;
  InvalidateProvinceIfPlayer(1, 9);
  EXPECT_EQ(g_Provinces[9].redraw, 0);
}

}  // namespace
