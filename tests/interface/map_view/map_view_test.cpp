// The map view: the view side of the map start-up and shutdown with the colour table, the
// reload key, the hooks it registers, the four passes, and frames of the generated
// scenario written as pictures for a person to look at.
#include <gtest/gtest.h>

#include <set>

#include "core/draw_list.h"
#include "core/event.h"
#include "core/receivers.h"
#include "interface/map_view/map_view.h"
#include "interface/map_view/map_view_hooks.h"
#include "interface/map_view/mini_map.h"
#include "interface/map_view/view_state.h"
#include "media/palette.h"
#include "media/sprite.h"
#include "tests/interface/interface_test_support.h"
#include "tests/interface/map_game.h"
#include "widgets/widget_services.h"
#include "world/map/province.h"
#include "world/map/province_hooks.h"
#include "world/session/game_session.h"
#include "world/session/save_services.h"
#include "world/units/unit_services.h"

namespace {

using interface_test::KeyEvent;
using interface_test::Pixel;

class MapViewTest : public interface_test::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    StartScreen();
  }
  void TearDown() override {
    DestroyMapView();
    ScreenTest::TearDown();
  }

  static void ExpectTableFromPalette() {
    ASSERT_NE(g_MapColourTable, nullptr);
    const std::uint32_t* colours = GetPalette("map_palette1.bmp")->Table(CPalette::kNormal);
    std::set<std::uint16_t> distinct;
    for (int j = 0; j < CMapColourTable::kRows; ++j) {
      for (int c = 0; c < CMapColourTable::kColumns; ++c) {
        ASSERT_EQ(g_MapColourTable->colours[j][c], colours[j] & 0xFFFF) << j << "," << c;
      }
      distinct.insert(g_MapColourTable->colours[j][0]);
    }
    // The generated palette has a ramp, not one colour.
    EXPECT_GT(distinct.size(), 8u);
  }
};

TEST_F(MapViewTest, StartUpMakesTheViewSideAndShutdownFreesIt) {
  CreateMapView();
  ASSERT_NE(g_MapView, nullptr);
  ASSERT_NE(g_MapViewSurface, nullptr);
  EXPECT_TRUE(InitMap());
  ASSERT_NE(g_MapSurface, nullptr);
  EXPECT_EQ(g_MapSurface->GetHotspot(), (CPoint{0, 0}));
  EXPECT_EQ(g_MapSurface->GetWidth(), 5632);
  EXPECT_EQ(g_MapSurface->GetPalette(), GetPalette("mappalette.bmp"));
  ASSERT_NE(g_MiniMap, nullptr);
  EXPECT_EQ(g_MapRedraw, 1);
  ExpectTableFromPalette();
  // The minimap sampled the province map: most of its pixels name a province.
  int named = 0;
  for (int y = 0; y < CMiniMap::kHeight; ++y) {
    for (int x = 0; x < CMiniMap::kWidth; ++x) named += g_MiniMap->ProvinceIdAt(x, y) != 0;
  }
  EXPECT_GT(named, CMiniMap::kWidth * CMiniMap::kHeight / 4);

  ShutdownMap();
  EXPECT_EQ(g_MiniMap, nullptr);
  EXPECT_EQ(g_MapViewSurface, nullptr);
  EXPECT_EQ(g_MapColourTable, nullptr);
  EXPECT_NE(g_MapSurface, nullptr);  // the map view's own, until it goes
  DestroyMapView();
  EXPECT_EQ(g_MapSurface, nullptr);
  EXPECT_EQ(g_MapView, nullptr);
}

TEST_F(MapViewTest, ReloadKeyBlackensTheStaticLayerAndRebuildsTheTable) {
  CreateMapView();
  InitMap();
  g_MapViewSurface->Fill(0xFFFF);
  g_MapColourTable->colours[5].fill(0x1234);
  g_MapColourTable->colours[63][25] = 0x4321;
  EXPECT_EQ(widget_services::MapViewInput(KeyEvent(CMapView::kReloadColoursKey).get()), 0);
  for (int y = 0; y < g_MapViewSurface->Height(); y += 7) {
    for (int x = 0; x < g_MapViewSurface->Width(); x += 5) {
      ASSERT_EQ(Pixel(*g_MapViewSurface, x, y), 0) << x << "," << y;
    }
  }
  ExpectTableFromPalette();
  // Other keys leave both alone.
  g_MapViewSurface->Fill(0xFFFF);
  g_MapView->OnKey(KeyEvent(81).get());
  EXPECT_EQ(Pixel(*g_MapViewSurface, 10, 10), 0xFFFF);
  ShutdownMap();
}

TEST_F(MapViewTest, HooksReachTheViewAndGoWithIt) {
  CreateMapView();
  // The router's system events, the desktop's last input offer, the minimap's input.
  g_MapRedraw = 0;
  CKVEventPlain month(_CKVEVT_TIMER_MONTH_, g_SystemId);
  EXPECT_EQ(receivers::MapViewHandleEvent(&month), 0);
  EXPECT_EQ(g_MapRedraw, 1);
  widget_services::MapViewInput(KeyEvent(keycode::kRight).get());
  EXPECT_EQ(g_ScrollRequest.x, 10000);
  EXPECT_EQ(widget_services::MiniMapHandleEvent(KeyEvent(1).get()), 0);

  // The draw list's four passes, added and removed by the game session.
  CDrawList list;
  g_DrawList = &list;
  GetGameSessionHooks().addMapView();
  std::vector<std::pair<int, int>> entries;
  for (const CDrawListEntry& entry : list) {
    EXPECT_EQ(entry.object, g_MapView);
    entries.emplace_back(entry.priority, entry.parameter);
  }
  EXPECT_EQ(entries, (std::vector<std::pair<int, int>>{{100, 0}, {250, 2}, {500, 4}, {2150, 3}}));
  GetGameSessionHooks().removeMapView();
  EXPECT_TRUE(list.IsEmpty());
  g_DrawList = nullptr;

  // The saved game's view state.
  SaveServices().setViewCenter(2000, 1000);
  SaveServices().setZoomLevel(1);
  int x = 0, y = 0;
  SaveServices().getViewCenter(x, y);
  EXPECT_EQ((CPoint{x, y}), (CPoint{2000, 1000}));
  EXPECT_EQ(SaveServices().getZoomLevel(), 1);
  SaveServices().setMouse(12, 34);
  SaveServices().getMouse(x, y);
  EXPECT_EQ((CPoint{x, y}), (CPoint{12, 34}));

  // The sprites' conversion is the map view's.
  SetZoomLevel(0);
  SetViewCenter(3600, 1000);
  CPoint screen;
  EXPECT_FALSE(WorldToScreenChecked(200, 1100, screen));
  EXPECT_EQ(screen.x, -3000);

  // The province side.
  g_MapRedraw = 0;
  RequestMapRedraw();
  EXPECT_EQ(g_MapRedraw, 1);
  ASSERT_NE(GetProvinceHooks().mousePosition, nullptr);
  EXPECT_TRUE(GetProvinceHooks().mousePosition(x, y));
  EXPECT_FALSE(GetProvinceHooks().isCoveredByWindow(5, 5));  // no desktop
  EXPECT_NE(GetUnitServices().isProvinceOnScreen, nullptr);

  DestroyMapView();
  EXPECT_FALSE(static_cast<bool>(receivers::Registered().mapViewHandleEvent));
  EXPECT_FALSE(static_cast<bool>(widget_services::Registered().mapViewInput));
  EXPECT_FALSE(static_cast<bool>(GetGameSessionHooks().addMapView));
  EXPECT_EQ(GetProvinceHooks().initMapView, nullptr);
  EXPECT_FALSE(static_cast<bool>(SaveServices().getViewCenter));
  EXPECT_TRUE(WorldToScreenChecked(200, 100, screen));  // the default conversion again
}

// Counts the pixels of the rectangle that differ between two frames.
int Differences(const std::vector<std::uint16_t>& a, const std::vector<std::uint16_t>& b, int left,
                int top, int right, int bottom) {
  int n = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) n += a[y * 800 + x] != b[y * 800 + x];
  }
  return n;
}

std::vector<std::uint16_t> Frame() {
  std::vector<std::uint16_t> pixels(800 * 600);
  for (int y = 0; y < 600; ++y) {
    for (int x = 0; x < 800; ++x) pixels[y * 800 + x] = Pixel(*g_BackBuffer, x, y);
  }
  return pixels;
}

TEST_F(MapViewTest, FramesOfTheGeneratedScenario) {
  interface_test::MapGame game;
  ASSERT_TRUE(game.Start()) << game.Failure();
  ASSERT_GT(game.Player(), 0);
  ASSERT_NE(g_PlayerCountry, nullptr);
  ASSERT_FALSE(g_PlayerCountry->ownedprovinces.IsEmpty());
  const int home = *g_PlayerCountry->ownedprovinces.begin();
  g_MiniMap->Refresh();
  // Without the player's fog of war every province is shown, with the default layers.
  for (int id = 1; id <= 138; ++id) g_Provinces[id].visible = true;
  g_MapLayers = kDefaultMapLayers;

  for (int zoom : {0, 1}) {
    SetZoomLevel(zoom);
    const CPoint centre = GetProvinceCenter(home);
    SetViewCenter(centre.x, centre.y);
    ASSERT_TRUE(IsProvinceOnScreen(home));

    // The background alone, then every pass.
    g_BackBuffer->Fill(0);
    g_MapView->Draw(CMapView::kPassBackground);
    const std::vector<std::uint16_t> background = Frame();
    std::set<std::uint16_t> colours(background.begin(), background.end());
    EXPECT_GT(colours.size(), 20u) << zoom;
    EXPECT_EQ(std::count(background.begin(), background.end(), 0), 0) << zoom;

    g_BackBuffer->Fill(0);
    g_MapRedraw = 1;
    g_DrawList->DrawAll();
    EXPECT_EQ(g_MapRedraw, 0);
    const std::vector<std::uint16_t> frame = Frame();
    // The owners' shields stand on the map, the minimap at the bottom right.
    EXPECT_GT(Differences(background, frame, 0, 0, 636, 600), 200) << zoom;
    const CPoint mini = g_MiniMap->GetOrigin();
    EXPECT_GT(Differences(background, frame, mini.x, mini.y, 788, 584), 152 * 152 / 2) << zoom;
    const auto outline = g_MiniMap->SavedOutline();
    ASSERT_NE(outline[0], -1);
    EXPECT_EQ(Pixel(*g_BackBuffer, outline[0], outline[1]), CGraphics::MakeColour(255, 0, 0));
    EXPECT_EQ(outline[2] - outline[0], zoom == 0 ? 21 : 42);

    const std::string name = "map_view_zoom" + std::to_string(zoom) + ".bmp";
    EXPECT_TRUE(interface_test::WriteBackBuffer(name)) << name;
  }
  SetZoomLevel(0);
}

// The background keeps its converted pixels between frames: scrolled each way, zoomed and
// recoloured, every frame must equal the map picture drawn plainly, and a scroll converts
// only the ground it uncovers.
TEST_F(MapViewTest, TheBackgroundScrollsAsThePlainPictureDrawsIt) {
  CreateMapView();
  ASSERT_TRUE(InitMap());
  ASSERT_NE(g_MapSurface->ConvertedCopy(), nullptr);
  CSprite plain("map\\mapsurface.bmp");
  plain.SetPalette(GetPalette("mappalette.bmp"));
  plain.SetHotspot(0, 0);
  const std::int64_t screen = 800 * 600;
  int frames = 0;
  auto expectSameFrame = [&](const char* what) {
    g_BackBuffer->Fill(0x1234);
    g_MapView->Draw(CMapView::kPassBackground);
    const std::vector<std::uint16_t> kept = Frame();
    g_BackBuffer->Fill(0x1234);
    plain.SetPosition(0, 0);
    plain.Draw(0);
    ASSERT_EQ(kept, Frame()) << what << " at " << g_ViewOrigin.x << "," << g_ViewOrigin.y
                             << " zoom " << g_MapZoom;
    ++frames;
  };
  for (int zoom : {0, 1}) {
    SetZoomLevel(zoom);
    SetViewCenter(2800, 2800);
    expectSameFrame("centre");
    const std::int64_t before = g_MapSurface->ConvertedCopy()->ConvertedPixels();
    int step = 32 << zoom;
    for (int i = 1; i <= 30; ++i) {
      if (i % 10 == 0) step = -step;
      ScrollView(step, i % 3 == 0 ? -step / 2 : step);
      expectSameFrame("scroll");
    }
    // Thirty edge steps uncover far less than thirty screens.
    EXPECT_LT(g_MapSurface->ConvertedCopy()->ConvertedPixels() - before, 8 * screen) << zoom;
    // Into a corner of the scroll bounds, where the view is clamped.
    SetViewCenter(0, 0);
    expectSameFrame("top left");
    SetViewCenter(99999, 99999);
    expectSameFrame("bottom right");
  }
  ASSERT_TRUE(ZoomIn());
  expectSameFrame("zoomed in");
  ASSERT_TRUE(ZoomOut());
  expectSameFrame("zoomed out");
  // The map's palette recoloured in place.
  CPalette* palette = GetPalette("mappalette.bmp");
  const std::uint8_t* old = palette->Colour(5);
  const std::uint8_t r = old[0], g = old[1], b = old[2];
  palette->SetColour(5, 255, 0, 255);
  palette->BuildTables();
  expectSameFrame("recoloured");
  palette->SetColour(5, r, g, b);
  palette->BuildTables();
  expectSameFrame("colour back");
  SetZoomLevel(0);
  ShutdownMap();
}

}  // namespace
