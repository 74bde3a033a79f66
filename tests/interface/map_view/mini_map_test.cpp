// The minimap: placement and conversions, the colour mix in both pixel formats, clicks,
// the view outline and the terrain file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/event_types.h"
#include "interface/map_view/mini_map.h"
#include "interface/map_view/view_state.h"
#include "media/picture.h"
#include "tests/interface/interface_test_support.h"
#include "world/map/province.h"

namespace {

using interface_test::InputEvent;
using interface_test::Pixel;

// Each test runs twice, once per green mask, because the colour mix packs its result differently
// in the two 16-bit formats. The parameter goes to StartScreen, so the map under test is built for
// that format.
class MiniMapTest : public interface_test::ScreenTest,
                    public ::testing::WithParamInterface<std::uint16_t> {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    StartScreen(GetParam());
    CreateProvinceRecords();
    map_ = std::make_unique<CMiniMap>();
  }
  // Takes things down in the reverse of SetUp: the map goes first, while the province records and
  // the screen it was built over still exist.
  void TearDown() override {
    map_.reset();
    DestroyProvinceRecords();
    ScreenTest::TearDown();
  }
  // Any mask other than the 565 one counts as 555, which holds because the suite is instantiated
  // with just these two.
  bool Is565() const { return GetParam() == platform::kGreenMask565; }
  // Full red is five set bits at the top of the colour: 31 << 11 is 0xF800 in 565, and 31 << 10 is
  // 0x7C00 in 555.
  std::uint16_t Red() const { return Is565() ? 0xF800 : 0x7C00; }

  std::unique_ptr<CMiniMap> map_;
};

TEST_P(MiniMapTest, PlacementAndConversions) {
  // The generated button base is one bar row (36 pixels) high.
  ASSERT_EQ(map_->ButtonBaseHeight(), 36);
  EXPECT_EQ(map_->GetOrigin(), (CPoint{636, 396}));
  EXPECT_EQ(map_->WorldToMinimap(0, 0), (CPoint{636, 396}));
  // The last world pixel maps inside the image: 5631 * 152 / 5632 is 151.97, cut to 151.
  EXPECT_EQ(map_->WorldToMinimap(5631, 5631), (CPoint{636 + 151, 396 + 151}));
  EXPECT_EQ(map_->MinimapToWorld(636, 396), (CPoint{0, 0}));
  // Halfway across and a quarter down: 76 * 5632 / 152 = 2816 and 38 * 5632 / 152 = 1408.
  EXPECT_EQ(map_->MinimapToWorld(636 + 76, 396 + 38), (CPoint{2816, 1408}));
  EXPECT_TRUE(map_->Contains(636, 396));
  // The hit area includes its far edge, so it is 153 pixels wide and high although the image
  // measures 152.
  EXPECT_TRUE(map_->Contains(636 + 152, 396 + 152));
  EXPECT_FALSE(map_->Contains(635, 400));
  EXPECT_FALSE(map_->Contains(700, 396 + 153));
  EXPECT_NEAR(map_->xScale, 152.0f / 5632.0f, 1e-9);
  // Before an outline has been drawn, the saved left edge is -1.
  EXPECT_EQ(map_->SavedOutline()[0], -1);
}

TEST_P(MiniMapTest, ProvinceColourMixesWithTheTerrain) {
  // Pixel (20, 20) lies inside the frame; its terrain colour is (0, 0, 0) in the test's map.
  map_->ProvinceIdAt(20, 20) = 5;
  map_->ProvinceIdAt(21, 20) = 6;
  map_->ProvinceIdAt(22, 20) = 0;
  g_Provinces[5].colour = {255, 0, 0};
  g_Provinces[6].colour = {8, 200, 64};
  // Writes the three terrain bytes of one pixel in the order red, green, blue. Refresh must run
  // afterwards for the picture to show them.
  auto setTerrain = [&](int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    std::uint8_t* terrain = map_->Terrain(x, y);
    terrain[0] = r;
    terrain[1] = g;
    terrain[2] = b;
  };
  setTerrain(20, 20, 0, 0, 0);
  setTerrain(21, 20, 100, 51, 255);
  setTerrain(22, 20, 255, 255, 255);
  map_->Refresh();
  const CImageBase& image = *map_->Image()->Image();
  // 127, 0, 0.
  EXPECT_EQ(Pixel(image, 20, 20), Is565() ? (15 << 11) : (15 << 10));
  // (4 + 50, 100 + 26, 32 + 128) = (54, 126, 160).
  const std::uint16_t mixed = Is565() ? ((54 >> 3) << 11) | ((126 >> 2) << 5) | (160 >> 3)
                                      : ((54 >> 3) << 10) | ((126 >> 3) << 5) | (160 >> 3);
  // The province colour's half is rounded down and the terrain's half up: green is 200 / 2 = 100
  // plus 51 / 2 = 26. The sum 126 keeps six bits in 565 (31) but five in 555 (15), hence the two
  // expected values.
  EXPECT_EQ(Pixel(image, 21, 20), mixed);
  // Province 0's record is black: half the terrain, rounded up.
  const std::uint16_t half = Is565() ? ((128 >> 3) << 11) | ((128 >> 2) << 5) | (128 >> 3)
                                     : ((128 >> 3) << 10) | ((128 >> 3) << 5) | (128 >> 3);
  EXPECT_EQ(Pixel(image, 22, 20), half);
  // The frame is drawn over the edge only.
  EXPECT_NE(Pixel(image, 0, 0), Pixel(image, 22, 20));
}

// The top left pixel stands for world (0, 0), but the view cannot be centred there. The centre is
// clamped to half of the 800 by 608 view, which gives (400, 304).
TEST_P(MiniMapTest, ClickOnTheTopLeftPixelCentresOnTheWorldCorner) {
  SetViewCenter(3000, 3000);
  g_MapRedraw = 0;
  auto down = InputEvent(_CKVEVT_MOUSELBDOWN_, 636, 396);
  PlaceMouse(636, 396);
  EXPECT_EQ(map_->HandleEvent(down.get()), 3);
  EXPECT_EQ(g_MapRedraw, 1);
  EXPECT_EQ(g_ViewCenter, (CPoint{400, 304}));
  // A double click does the same, in the middle.
  auto twice = InputEvent(_CKVEVT_MOUSELBDOUBLECLICK_, 636 + 76, 396 + 76);
  // The pointer is not placed again for this event. The point (76, 76) in the image gives 2816 on
  // both axes, far enough from the borders to need no clamping.
  EXPECT_EQ(map_->HandleEvent(twice.get()), 3);
  EXPECT_EQ(g_ViewCenter, (CPoint{2816, 2816}));
  // Hidden, it takes nothing.
  map_->visible = false;
  EXPECT_EQ(map_->HandleEvent(down.get()), 0);
  EXPECT_EQ(g_ViewCenter, (CPoint{2816, 2816}));
}

// At rx = 152 the point passes the inclusive hit test but lies one column past the image. Releases
// and held buttons there are still consumed (3), while a press returns 0, and none of them moves
// the centre.
TEST_P(MiniMapTest, TheRightEdgeConsumesReleasesButDoesNotMove) {
  SetViewCenter(3000, 3000);
  const CPoint centre = g_ViewCenter;
  const int edge = 636 + 152;  // rx = w
  PlaceMouse(edge, 450);
  EXPECT_EQ(map_->HandleEvent(InputEvent(_CKVEVT_MOUSELBUP_, edge, 450).get()), 3);
  EXPECT_EQ(map_->HandleEvent(InputEvent(_CKVEVT_MOUSELBHELD_, edge, 450).get()), 3);
  EXPECT_EQ(map_->HandleEvent(InputEvent(_CKVEVT_MOUSELBDOWN_, edge, 450).get()), 0);
  EXPECT_EQ(g_ViewCenter, centre);
  // Off the image: nothing.
  PlaceMouse(edge + 1, 450);
  EXPECT_EQ(map_->HandleEvent(InputEvent(_CKVEVT_MOUSELBUP_, edge + 1, 450).get()), 0);
  EXPECT_EQ(map_->HandleEvent(InputEvent(_CKVEVT_MOUSELBHELD_, edge + 1, 450).get()), 0);
  EXPECT_EQ(map_->HandleEvent(InputEvent(_CKVEVT_MOUSEMOVE_, 700, 450).get()), 0);
}

TEST_P(MiniMapTest, OutlineSizesAndWhatItCovered) {
  const std::uint16_t ground = CGraphics::MakeColour(40, 80, 120);
  g_BackBuffer->Fill(ground);
  struct Case {
    int zoom;
    CPoint origin;
    int width, height;
  };
  // At zoom 0 the view is 800 by 608: 800 * 152 / 5632 = 21.6 gives 21, and 608 gives 16.4, so 16.
  // Zoom 1 doubles those cut values. Scaling 1600 directly would give 43, not 42.
  const Case cases[] = {{0, {0, 0}, 21, 16}, {1, {0, 0}, 42, 32}, {0, {2816, 1408}, 21, 16}};
  for (const Case& c : cases) {
    map_->DrawViewFrame(c.origin, c.zoom);
    const auto [left, top, right, bottom] = map_->SavedOutline();
    // Repeats the float arithmetic and the cut to int, so that rounding cannot make the expected
    // edge differ by a pixel.
    EXPECT_EQ(left, 636 + static_cast<int>(static_cast<float>(c.origin.x) * map_->xScale));
    EXPECT_EQ(top, 396 + static_cast<int>(static_cast<float>(c.origin.y) * map_->yScale));
    EXPECT_EQ(right - left, c.width);
    EXPECT_EQ(bottom - top, c.height);
    EXPECT_EQ(Pixel(*g_BackBuffer, left, top), Red());
    // The right and bottom edges are part of the outline, so a width of 21 covers 22 columns and
    // the first untouched one is right + 1.
    EXPECT_EQ(Pixel(*g_BackBuffer, right, bottom), Red());
    EXPECT_EQ(Pixel(*g_BackBuffer, left, bottom - 1), Red());
    EXPECT_EQ(Pixel(*g_BackBuffer, left + 1, top + 1), ground);
    EXPECT_EQ(Pixel(*g_BackBuffer, right + 1, top), ground);
  }
  // The next outline puts back what the last one covered.
  const auto last = map_->SavedOutline();
  // This outline starts at x 743 and the last one ended at 733. They do not overlap, so ground at
  // the old corners can only come from the restored pixels.
  map_->DrawViewFrame({4000, 4000}, 0);
  EXPECT_EQ(Pixel(*g_BackBuffer, last[0], last[1]), ground);
  EXPECT_EQ(Pixel(*g_BackBuffer, last[2], last[3]), ground);
  // Clipped to the image at the bottom right.
  const auto clipped = map_->SavedOutline();
  // The left edge is 636 + 151 = 787, already the last column, so the 42 pixels of width are cut
  // to nothing. The same happens downwards at 547.
  map_->DrawViewFrame({5600, 5600}, 1);
  EXPECT_EQ(map_->SavedOutline()[2], 787);
  EXPECT_EQ(map_->SavedOutline()[3], 583 - 36);
  EXPECT_EQ(Pixel(*g_BackBuffer, clipped[0], clipped[1]), ground);
}

TEST_P(MiniMapTest, DrawShowsImageBaseAndOutline) {
  g_BackBuffer->Fill(0);
  // This centre puts the view origin at (0, 0), so the outline starts at the minimap's own corner.
  SetViewCenter(400, 304);
  map_->Refresh();
  EXPECT_EQ(map_->Draw(0), 0);
  // The image's frame, the button base under it and the red outline at the world's corner.
  EXPECT_NE(Pixel(*g_BackBuffer, 700, 396 + 152 + 10), 0);
  // The outline is 21 pixels wide here, so a point 10 pixels along lies on its top edge, drawn
  // over the image.
  EXPECT_EQ(Pixel(*g_BackBuffer, 636 + 10, 396), Red());
  EXPECT_EQ(map_->SavedOutline()[0], 636);
  map_->visible = false;
  g_BackBuffer->Fill(0);
  map_->Draw(0);
  EXPECT_EQ(Pixel(*g_BackBuffer, 700, 450), 0);
}

INSTANTIATE_TEST_SUITE_P(PixelFormats, MiniMapTest,
                         ::testing::Values(platform::kGreenMask565, platform::kGreenMask555),
                         [](const auto& info) {
                           return info.param == platform::kGreenMask565 ? "565" : "555";
                         });

class MiniMapTerrainTest : public interface_test::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    StartScreen();
    // The folder is named after the running test, so two tests of this suite never share files.
    folder_ = std::string("test_minimap_") +
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    std::error_code ignored;
    // The overload with an error code does not throw when the folder cannot be removed.
    std::filesystem::remove_all(folder_, ignored);
    ScreenTest::TearDown();
  }
  std::string folder_;
};

// The file's 300 bytes fill exactly 100 pixels of three bytes. Byte 299 is the last component of
// pixel (99, 0), and pixel (100, 0) is the first one left at zero.
TEST_F(MiniMapTerrainTest, AShortFileIsReportedAndLeavesZeros) {
  {
    std::ofstream out(folder_ + "/short.raw", std::ios::binary);
    const std::string bytes(300, '\x7f');
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  testing_support::ClearBoxes();
  CMiniMap map((folder_ + "\\short.raw").c_str());
  EXPECT_TRUE(testing_support::AnyBoxContains("minimap"));
  EXPECT_EQ(map.Terrain(0, 0)[0], 0x7f);
  EXPECT_EQ(map.Terrain(99, 0)[2], 0x7f);
  EXPECT_EQ(map.Terrain(100, 0)[0], 0);
  EXPECT_EQ(map.Terrain(151, 151)[2], 0);

  // A missing file: the file layer reports it and every colour is black.
  testing_support::ClearBoxes();
  CMiniMap missing((folder_ + "\\none.raw").c_str());
  EXPECT_FALSE(testing_support::Boxes().empty());
  EXPECT_EQ(missing.Terrain(0, 0)[0], 0);

  // The generated file is whole.
  testing_support::ClearBoxes();
  // The default constructor loads the generated terrain file. No message box means it was found
  // and had its full length.
  CMiniMap generated;
  EXPECT_TRUE(testing_support::Boxes().empty());
}

}  // namespace
