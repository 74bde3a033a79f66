// The path arrow: its ribbon's geometry, its growth and covered part, the shades, and the
// drawing into a back buffer of its own.
#include "world/map/path_arrow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "core/event.h"
#include "core/event_payloads.h"
#include "core/event_types.h"
#include "media/graphics.h"
#include "media/image.h"
#include "media/map_view_services.h"
#include "tests/world/unit_test_support.h"
#include "world/units/land_unit.h"

namespace {

// A horizontal route of the given waypoints (world pixels, y 300).
void AddRoute(CPathArrow& arrow, std::initializer_list<int> xs) {
  for (int x : xs) arrow.AddPoint(x, 300, true);
  arrow.BuildSegments();
}

TEST(PathArrowTest, OneWaypointHasNoPiecesTwoHaveSixteen) {
  CPathArrow arrow(nullptr);
  AddRoute(arrow, {100});
  EXPECT_EQ(arrow.TotalPieces(), 0);
  EXPECT_TRUE(arrow.Pieces().empty());
  arrow.AddPoint(300, 300, true);
  arrow.BuildSegments();
  EXPECT_EQ(arrow.TotalPieces(), 16);
  ASSERT_EQ(arrow.Pieces().size(), 16u);
  // Each piece starts where the one before it ended, 12 world pixels wide.
  for (std::size_t k = 1; k < arrow.Pieces().size(); ++k) {
    const PathSubSegment& before = arrow.Pieces()[k - 1];
    const PathSubSegment& piece = arrow.Pieces()[k];
    EXPECT_NEAR(piece.leftX, before.endX, 1) << k;
    EXPECT_NEAR(piece.leftY - piece.rightY, 12, 1) << k;
  }
  // The curve runs from t = 0.1 to 1.0375 of the leg.
  EXPECT_EQ(arrow.Pieces().front().endX, 100 + static_cast<int>(200 * 0.1f));
  EXPECT_EQ(arrow.Pieces().back().endX, 100 + static_cast<int>(200 * 1.0375f));
  arrow.Clear();
  EXPECT_TRUE(arrow.Pieces().empty());
  EXPECT_EQ(arrow.CoveredPieces(), 0);
}

TEST(PathArrowTest, GrowsFromOnePieceToTheTotal) {
  CPathArrow arrow(nullptr);
  AddRoute(arrow, {100, 300, 500});
  arrow.Show(true);
  EXPECT_EQ(arrow.DrawnPieces(), 1);
  CKVEvent_TICK_ANIMATIONS tick(_CKVEVT_TICK_ANIMATIONS_, g_SystemId);
  tick.Set(CKVEvent_TICK_ANIMATIONS::kPeriods, 1);
  for (int i = 0; i < arrow.TotalPieces() - 2; ++i) arrow.HandleEvent(&tick);
  EXPECT_EQ(arrow.DrawnPieces(), arrow.TotalPieces() - 1);
  arrow.HandleEvent(&tick);
  EXPECT_EQ(arrow.DrawnPieces(), arrow.TotalPieces());
  arrow.UpdateProgress(50);
  EXPECT_EQ(arrow.DrawnPieces(), arrow.TotalPieces());
  // An arrival: one leg less, the pieces built again.
  arrow.RemoveFirstPoint();
  EXPECT_EQ(arrow.DrawnPieces(), 16);
  EXPECT_EQ(arrow.Pieces().size(), 16u);
  EXPECT_EQ(arrow.Pieces().front().endX, 300 + 20);
  arrow.Hide();
}

TEST(PathArrowTest, ALegAcrossTheWorldsEdgeGoesTheShortWay) {
  CPathArrow arrow(nullptr);
  arrow.AddPoint(5600, 300, true);
  arrow.AddPoint(40, 300, true);
  arrow.BuildSegments();
  EXPECT_EQ(arrow.Points()[0].octant, 2);  // east
  EXPECT_FLOAT_EQ(arrow.Points()[1].tangentX, 72.0f);
  ASSERT_EQ(arrow.Pieces().size(), 16u);
  // 72 pixels east, past x 5632 (the conversion wraps it onto the screen).
  EXPECT_EQ(arrow.Pieces().back().endX, 5600 + static_cast<int>(72 * 1.0375f));
  for (std::size_t k = 1; k < 16; ++k) {
    EXPECT_GT(arrow.Pieces()[k].endX, arrow.Pieces()[k - 1].endX) << k;
  }
}

TEST(PathArrowTest, OctantsTurnAtTheEightBoundaries) {
  constexpr double pi = std::numbers::pi;
  // Just before and just after each boundary, y growing southward.
  const struct {
    double angle;
    int before, after;
  } boundaries[] = {{-7 * pi / 8, 6, 7}, {-5 * pi / 8, 7, 0}, {-3 * pi / 8, 0, 1},
                    {-pi / 8, 1, 2},     {pi / 8, 2, 3},      {3 * pi / 8, 3, 4},
                    {5 * pi / 8, 4, 5},  {7 * pi / 8, 5, 6}};
  for (const auto& b : boundaries) {
    PathPoint point;
    for (const auto& [delta, expected] : {std::pair{-0.01, b.before}, std::pair{0.01, b.after}}) {
      point.SetOctant(static_cast<float>(100 * std::cos(b.angle + delta)),
                      static_cast<float>(100 * std::sin(b.angle + delta)));
      EXPECT_EQ(point.octant, expected) << b.angle << " " << delta;
    }
  }
}

TEST(PathArrowTest, ShadesRunFromDarkToBrightestInBothFormats) {
  BuildPathShades(0);  // 5-6-5
  EXPECT_EQ(g_PathShadeRed[0], 0);
  EXPECT_EQ(g_PathShadeGreen[0], 0);
  EXPECT_EQ(g_PathShadeRed[128], 31 << 11);
  EXPECT_EQ(g_PathShadeGreen[128], 63 << 5);
  EXPECT_LT(g_PathShadeRed[255], g_PathShadeRed[128]);
  for (int i = 0; i < 256; ++i) {
    EXPECT_LE(g_PathShadeRed[static_cast<std::size_t>(i)], 31 << 11) << i;
    EXPECT_EQ(g_PathShadeRed[static_cast<std::size_t>(i)] & 0x07FF, 0) << i;
  }
  BuildPathShades(1);  // 5-5-5
  EXPECT_EQ(g_PathShadeRed[128], 31 << 10);
  EXPECT_EQ(g_PathShadeGreen[128], 31 << 5);
  EXPECT_EQ(g_PathShadeRed[64], static_cast<int>(31 * std::sin(std::numbers::pi / 4) + 0.5) << 10);
  BuildPathShades(0);
}

TEST(PathArrowTest, EqualWaypointsGiveFlatPiecesNotADivisionByZero) {
  CPathArrow arrow(nullptr);
  AddRoute(arrow, {200, 200, 200});
  ASSERT_EQ(arrow.Pieces().size(), 32u);
  for (const PathSubSegment& piece : arrow.Pieces()) {
    EXPECT_EQ(piece.leftX, 200);
    EXPECT_EQ(piece.rightX, 200);
    EXPECT_EQ(piece.leftY, 300);
  }
}

// With the units' world: an owner whose step dates give the covered part, and a back buffer
// of its own for the drawing.
class PathArrowDrawTest : public unit_test::UnitWorldTest {
 protected:
  void SetUp() override {
    UnitWorldTest::SetUp();
    savedBackBuffer_ = g_BackBuffer;
    savedFormat_ = g_PixelFormat;
    screen_ = std::make_unique<CSurface>(800, 600, 16, kStorageMemory);
    screen_->Fill(kBackground);
    g_BackBuffer = screen_.get();
    g_PixelFormat = 0;
    BuildPathShades(0);
  }
  void TearDown() override {
    g_BackBuffer = savedBackBuffer_;
    g_PixelFormat = savedFormat_;
    g_MapZoom = 0;
    UnitWorldTest::TearDown();
  }
  std::uint16_t Pixel(int x, int y) const {
    return reinterpret_cast<const std::uint16_t*>(screen_->Row(y))[x];
  }
  static bool IsGreen(std::uint16_t p) { return (p & 0xF800) == 0 && (p & 0x07E0) != 0; }
  static bool IsRed(std::uint16_t p) { return (p & 0xF800) != 0 && (p & 0x07E0) == 0; }

  static constexpr std::uint16_t kBackground = 0x001F;  // blue
  std::unique_ptr<CSurface> screen_;
  CSurface* savedBackBuffer_ = nullptr;
  int savedFormat_ = 0;
};

TEST_F(PathArrowDrawTest, AUnitHalfwayHasCoveredHalfItsLeg) {
  CLandUnit* army = Army(a_, unit_test::kLandA, {100});
  CPathArrow arrow(army);
  AddRoute(arrow, {100, 420, 740});
  const CDate today = g_GameClock->GetDate();
  army->departureDate = today;
  army->departureDate.AddDays(-1);
  army->arrivalDate = today;
  army->arrivalDate.AddDays(1);
  arrow.Show(false);
  arrow.UpdateProgress(0);
  EXPECT_EQ(arrow.CoveredPieces(), 8);
  arrow.Draw(0);
  // Piece 3 (x 152 to 172) is green, piece 12 (x 332 to 352) red; the ribbon is 12 pixels
  // wide around y 300, and nothing is drawn far from it.
  EXPECT_TRUE(IsGreen(Pixel(162, 300))) << std::hex << Pixel(162, 300);
  EXPECT_TRUE(IsRed(Pixel(342, 300))) << std::hex << Pixel(342, 300);
  EXPECT_TRUE(IsRed(Pixel(600, 300))) << std::hex << Pixel(600, 300);
  EXPECT_EQ(Pixel(342, 280), kBackground);
  EXPECT_EQ(Pixel(50, 300), kBackground);
  arrow.Hide();
}

TEST_F(PathArrowDrawTest, NoStepUnderWayCoversNothing) {
  CLandUnit* army = Army(a_, unit_test::kLandA, {100});
  const CDate today = g_GameClock->GetDate();
  struct Case {
    const char* what;
    CDate departure, arrival;
    int points;
  } cases[] = {
      {"unset dates", CDate(), CDate(), 3},
      {"a step of no duration", today, today, 3},
      {"an arrival before the departure", today, CDate(0, 0, 1200), 3},
      {"a single waypoint", CDate(0, 0, 1249), today, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CPathArrow arrow(army);
    for (int i = 0; i < c.points; ++i) arrow.AddPoint(100 + 200 * i, 300, true);
    arrow.BuildSegments();
    army->departureDate = c.departure;
    army->arrivalDate = c.arrival;
    arrow.Show(false);
    arrow.UpdateProgress(1);
    EXPECT_EQ(arrow.CoveredPieces(), 0);
    arrow.Draw(0);
    arrow.Hide();
  }
  // Departed at the zero date, due next week: long ago in ticks, but bounded.
  CPathArrow arrow(army);
  AddRoute(arrow, {100, 300});
  army->departureDate = CDate();
  army->arrivalDate = today;
  army->arrivalDate.AddDays(7);
  arrow.UpdateProgress(0);
  EXPECT_GE(arrow.CoveredPieces(), 0);
  EXPECT_LE(arrow.CoveredPieces(), 16);
}

TEST_F(PathArrowDrawTest, TheShadowLiesTwoRightAndThreeDownAtZoomOne) {
  CPathArrow arrow(nullptr);
  AddRoute(arrow, {100, 740});
  arrow.Show(false);
  g_MapZoom = 1;
  arrow.Draw(0);
  // At zoom 1 the ribbon (world y 294 to 306) covers screen rows 147 to 153; the shadow
  // below it reaches 3 rows further, and no more.
  // The shadow halves the background (a darker blue); the body is red, green or black.
  int lowest = -1;
  int body = -1;
  for (int y = 140; y < 170; ++y) {
    const std::uint16_t p = Pixel(200, y);
    if (p == kBackground) continue;
    lowest = y;
    if ((p & 0xFFE0) != 0 || p == 0) body = y;
  }
  ASSERT_GE(body, 0);
  EXPECT_EQ(lowest - body, 3);
  arrow.Hide();
}

}  // namespace
