/*
 * Exercises CSprite from definition text to pixels. The fixture writes a small 8-bit image into a
 * test data folder and puts a 16-bit surface behind g_BackBuffer. Sprites then load that image by
 * name or through a parsed definition. Drawing goes to the back buffer for ordinary sprites and to
 * g_MapViewSurface for static ones, and single pixels are read back to show position, clipping and
 * transparency. The view rectangle, the zoom and both surfaces are globals, so a test sets them
 * before the sprite calls that depend on them.
 */
#include "media/sprite.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>

#include "core/keywords.h"
#include "core/parse_context.h"
#include "tests/media/draw_test_support.h"

namespace {

using draw_test::Bmp8;
using draw_test::Bytes;
using draw_test::MediaTest;
using draw_test::Pixel;
using draw_test::Target16;

class SpriteTest : public MediaTest {
 protected:
  void SetUp() override {
    MediaTest::SetUp();
    RegisterKeywords();
    // 128x24: column x holds index 10 + x / 32 (0 in the first column: transparent).
    Write("gfx\\map\\units\\bmp\\unit.bmp",
          Bmp8(128, 24, [](int x, int) { return x == 0 ? 0 : 10 + x / 32; }));
    // The 8x8 size matters: a sprite showing this image has its centred hotspot at (4, 4), which
    // tells it apart from one showing unit.bmp.
    Write("gfx\\dummy.bmp", Bmp8(8, 8, [](int, int) { return 2; }));
    backBuffer_ = Target16(800, 600, 0);
    g_BackBuffer = backBuffer_.get();
  }

  // Reads a definition from a file into the sprite.
  void ReadDefinition(CSprite& sprite, const std::string& text) {
    // The text goes through a real file because the parse context is opened by path. Read is
    // expected to return 0 for every text used here, including truncated ones and one without the
    // sprite keyword, so errors have to be looked for in the reported boxes.
    const std::string path = WriteText("gfx\\map\\units\\test.spr", text);
    CParseContext context(path, "r");
    EXPECT_EQ(sprite.Read(context), 0);
  }

  // Owns the surface behind g_BackBuffer, which is only a raw pointer to it, so it has to outlive
  // every draw of a test.
  std::unique_ptr<CSurface> backBuffer_;
};

// One definition text with the state expected after reading it. A field the text leaves out still
// has an expected value here, which pins the default: hotspot (0, 0), one frame, speed 25, not
// static.
struct DefinitionCase {
  const char* name;
  std::string text;
  CPoint hotspot;
  int frames;
  int speed;
  bool isStatic;
  int storageMode;
  const char* box;  // the error reported, or null for none
};

class SpriteDefinitionTest : public SpriteTest,
                             public ::testing::WithParamInterface<DefinitionCase> {};

TEST_P(SpriteDefinitionTest, ReadsTheBlock) {
  const DefinitionCase& c = GetParam();
  CSurface mapView(256, 256, 16, kStorageMemory);
  g_MapViewSurface = &mapView;
  CSprite sprite;
  // Boxes are collected globally, so older ones are removed first; otherwise the check for an
  // empty list could fail on another test's error.
  testing_support::ClearBoxes();
  ReadDefinition(sprite, c.text);
  // The definitions name only unit.bmp; the folder in front of it is added by the sprite.
  EXPECT_EQ(std::string(sprite.GetImageName()), "gfx\\map\\units\\bmp\\unit.bmp");
  EXPECT_EQ(sprite.GetHotspot(), c.hotspot);
  EXPECT_EQ(sprite.FrameCount(), c.frames);
  // The frames lie side by side and share the 128 columns: 4 frames are 32 wide each, 2 are 64,
  // and a single one takes the whole width.
  EXPECT_EQ(sprite.FrameWidth(), 128 / c.frames);
  // The start frame is random, so only its range can be checked.
  EXPECT_GE(sprite.CurrentFrame(), 0);
  EXPECT_LT(sprite.CurrentFrame(), c.frames);
  EXPECT_EQ(sprite.GetSpeed(), c.speed);
  EXPECT_EQ(sprite.IsStatic(), c.isStatic);
  EXPECT_EQ(sprite.GetTarget(), c.isStatic ? static_cast<CImageBase*>(&mapView) : g_BackBuffer);
  EXPECT_EQ(sprite.Image()->StorageMode(), c.storageMode);
  if (c.box != nullptr) {
    EXPECT_TRUE(testing_support::AnyBoxContains(c.box)) << c.box;
  } else {
    EXPECT_TRUE(testing_support::Boxes().empty());
  }
}

// The names become test name suffixes and must be unique. The cut-off texts show that values read
// before the end are kept: with "x = 3" as the last input the hotspot is (3, 0). An unknown block
// is skipped whole, so the "frames = 9" inside "extra" does not replace the outer 2. An origin
// without a block is reported, yet the speed after it is still read. Transparency 1 and 2 select
// the light and dark encodings, while 3 leaves the image in memory storage.
INSTANTIATE_TEST_SUITE_P(
    Definitions, SpriteDefinitionTest,
    ::testing::Values(
        DefinitionCase{"Full",
                       "sprite = {\n bitmap = \"unit.bmp\"\n origin = { x = 16 y = 20 }\n"
                       " frames = 4\n speed = 7\n transparency = 1\n}\n",
                       {16, 20},
                       4,
                       7,
                       false,
                       kStorageRleLight,
                       nullptr},
        DefinitionCase{"NoOriginFramesOrSpeed",
                       "sprite = { bitmap = unit.bmp }",
                       {0, 0},
                       1,
                       25,
                       false,
                       kStorageMemory,
                       nullptr},
        DefinitionCase{"ZeroFramesCountAsOne",
                       "sprite = { bitmap = unit.bmp frames = 0 }",
                       {0, 0},
                       1,
                       25,
                       false,
                       kStorageMemory,
                       nullptr},
        DefinitionCase{"Static",
                       "sprite = { bitmap = unit.bmp static = yes frames = 2 }",
                       {0, 0},
                       2,
                       25,
                       true,
                       kStorageMemory,
                       nullptr},
        DefinitionCase{"StaticNo",
                       "sprite = { bitmap = unit.bmp static = no }",
                       {0, 0},
                       1,
                       25,
                       false,
                       kStorageMemory,
                       nullptr},
        DefinitionCase{"Dark",
                       "sprite = { bitmap = unit.bmp transparency = 2 }",
                       {0, 0},
                       1,
                       25,
                       false,
                       kStorageRleDark,
                       nullptr},
        DefinitionCase{"OpacityOnUncodedImage",
                       "sprite = { bitmap = unit.bmp transparency = 1 opacity = 10 }",
                       {0, 0},
                       1,
                       25,
                       false,
                       kStorageMemory,
                       nullptr},
        DefinitionCase{"OtherTransparency",
                       "sprite = { bitmap = unit.bmp transparency = 3 }",
                       {0, 0},
                       1,
                       25,
                       false,
                       kStorageMemory,
                       nullptr},
        DefinitionCase{"CutOffBeforeTheBrace",
                       "sprite = { bitmap = unit.bmp frames = 2",
                       {0, 0},
                       2,
                       25,
                       false,
                       kStorageMemory,
                       nullptr},
        DefinitionCase{"CutOffInsideTheOrigin",
                       "sprite = { bitmap = unit.bmp frames = 2 origin = { x = 3",
                       {3, 0},
                       2,
                       25,
                       false,
                       kStorageMemory,
                       nullptr},
        DefinitionCase{"UnknownFieldsAreSkipped",
                       "sprite = { colour = 5 extra = { frames = 9 } bitmap = unit.bmp "
                       "frames = 2 }",
                       {0, 0},
                       2,
                       25,
                       false,
                       kStorageMemory,
                       "SpriteWorld : Unexpected field"},
        DefinitionCase{"OriginWithoutBlock",
                       "sprite = { bitmap = unit.bmp origin = 5 speed = 3 }",
                       {0, 0},
                       1,
                       3,
                       false,
                       kStorageMemory,
                       "No left curly"}),
    [](const ::testing::TestParamInfo<DefinitionCase>& info) { return info.param.name; });

// The keyword has to come first. Without it the bitmap line is not used, and the sprite ends up
// with the dummy image and that image's centre as its hotspot.
TEST_F(SpriteTest, ADefinitionNotStartingWithSpriteLoadsNothing) {
  CSprite sprite;
  testing_support::ClearBoxes();
  ReadDefinition(sprite, "bitmap = unit.bmp\n");
  EXPECT_TRUE(testing_support::AnyBoxContains("Sprite keyword not found.."));
  EXPECT_EQ(std::string(sprite.GetImageName()), "gfx\\dummy.bmp");
  EXPECT_EQ(sprite.GetHotspot(), (CPoint{4, 4}));
}

TEST_F(SpriteTest, PaletteAndCodedOpacityGoToTheSharedImage) {
  Bytes act(768, 0);
  // A palette file holds 256 colours of three bytes, 768 in all, so index 10 starts at byte 30,
  // and that byte is its red part.
  act[3 * 10] = 200;  // index 10 red
  Write("gfx\\palette\\sprite_test.act", act);
  CSprite coder("gfx\\map\\units\\bmp\\unit.bmp");
  // The image must be coded before the definition is read: with an uncoded image the same
  // transparency and opacity fields leave it in memory storage, as the OpacityOnUncodedImage case
  // shows.
  ASSERT_TRUE(coder.CompressRle());
  CSprite sprite;
  ReadDefinition(sprite,
                 "sprite = { bitmap = unit.bmp palette = sprite_test.act transparency = 1 "
                 "opacity = 12 }");
  // Both sprites name the same file and hold one image, so what the definition sets on it is
  // visible through the other sprite.
  EXPECT_EQ(sprite.Image(), coder.Image());
  EXPECT_EQ(coder.Image()->StorageMode(), kStorageRleBlended);
  EXPECT_EQ(coder.Image()->AlphaLevel(), 12);
  ASSERT_NE(coder.GetPalette(), nullptr);
  EXPECT_EQ(coder.GetPalette()->Colour(10)[0], 200);
  // Opacity 12 was taken as the alpha level, but 40 is not: the shared image goes back to memory
  // storage with level 0.
  ReadDefinition(sprite, "sprite = { bitmap = unit.bmp transparency = 1 opacity = 40 }");
  EXPECT_EQ(coder.Image()->StorageMode(), kStorageMemory);
  EXPECT_EQ(coder.Image()->AlphaLevel(), 0);
}

TEST_F(SpriteTest, FrameCountGivesARandomStartFrameAndACentredHotspot) {
  CSprite sprite("gfx\\map\\units\\bmp\\unit.bmp");
  EXPECT_EQ(sprite.GetHotspot(), (CPoint{64, 12}));
  std::set<int> starts;
  // Each call picks a new start frame. With four equally likely frames, the chance that 64 calls
  // miss one of them is about 4 * 0.75^64, or 4 in 100 million, so the set can be compared
  // exactly.
  for (int i = 0; i < 64; ++i) {
    sprite.SetFrameCount(4);
    starts.insert(sprite.CurrentFrame());
  }
  EXPECT_EQ(sprite.FrameWidth(), 32);
  EXPECT_EQ(sprite.GetHotspot(), (CPoint{16, 12}));
  EXPECT_EQ(starts, (std::set<int>{0, 1, 2, 3}));
}

TEST_F(SpriteTest, DrawAndHitTestFollowTheMapZoom) {
  g_ViewRect = {40, 20, 600, 500};
  CSprite sprite("gfx\\map\\units\\bmp\\unit.bmp");
  // A sprite made from an image has a centred hotspot; zero puts the frame's top left corner
  // exactly on the position.
  sprite.SetHotspot(0, 0);
  sprite.SetPosition(200, 100);
  EXPECT_EQ(sprite.GetPosition(), (CPoint{200, 100}));
  for (int zoom : {0, 1}) {
    g_MapZoom = zoom;
    backBuffer_->Fill(0);
    sprite.Draw(0);
    // The default conversion: (x >> zoom) + view left, view top + (y >> zoom).
    const int sx = (200 >> zoom) + 40, sy = 20 + (100 >> zoom);
    // At zoom 0 the frame covers 128x24 pixels from (240, 120); at zoom 1 it covers 64x12 from
    // (140, 70). Hit tests exclude the right and bottom edges, so sx + w is already outside,
    // whereas Intersects counts a shared edge as an overlap.
    const int w = 128 >> zoom, h = 24 >> zoom;
    EXPECT_EQ(Pixel(*backBuffer_, sx + 2, sy), Colour(10)) << zoom;
    EXPECT_EQ(Pixel(*backBuffer_, sx + w - 1, sy + h - 1), Colour(13)) << zoom;
    EXPECT_EQ(Pixel(*backBuffer_, sx + w, sy), 0) << zoom;
    EXPECT_EQ(Pixel(*backBuffer_, sx + 2, sy + h), 0) << zoom;
    EXPECT_FALSE(sprite.HitTest(sx, sy)) << zoom;  // column 0 is transparent
    EXPECT_TRUE(sprite.HitTest(sx + 1, sy)) << zoom;
    EXPECT_TRUE(sprite.HitTest(sx + w - 1, sy + h - 1)) << zoom;
    EXPECT_FALSE(sprite.HitTest(sx + w, sy)) << zoom;
    EXPECT_FALSE(sprite.HitTest(sx + 1, sy + h)) << zoom;
    // Touching counts.
    EXPECT_TRUE(sprite.Intersects(sx + w, sy + h, sx + w + 5, sy + h + 5)) << zoom;
    EXPECT_FALSE(sprite.Intersects(sx + w + 1, sy, sx + w + 5, sy + 5)) << zoom;
    EXPECT_TRUE(sprite.Intersects(0, 0, sx, sy)) << zoom;
    EXPECT_FALSE(sprite.Intersects(0, 0, sx - 1, sy)) << zoom;
  }
  // Left, top and right come from the view rectangle, but the bottom is 600, the height of the
  // back buffer, and not the view's 500.
  EXPECT_EQ(sprite.GetClipRect(), (CRect{40, 20, 600, 600}));
}

TEST_F(SpriteTest, DrawIsClippedToTheViewport) {
  g_ViewRect = {100, 0, 700, 600};
  CSprite sprite("gfx\\map\\units\\bmp\\unit.bmp");
  sprite.SetHotspot(0, 0);
  sprite.SetPosition(-40, 10);
  // The map view's conversion puts the frame's corner at screen x 60.
  SetWorldToScreenFunction([](int x, int y, CPoint& screen) {
    screen = {x + 100, y};
    return true;
  });
  sprite.Draw(0);
  EXPECT_EQ(Pixel(*backBuffer_, 99, 10), 0);
  // The view begins at x 100, 40 columns into the frame, so the first visible column has index 10
  // + 40 / 32 = 11. The last one lands at 60 + 127 = 187, and the last row at 10 + 23 = 33.
  EXPECT_EQ(Pixel(*backBuffer_, 100, 10), Colour(11));
  EXPECT_EQ(Pixel(*backBuffer_, 187, 33), Colour(13));
}

TEST_F(SpriteTest, StaticSpritesDrawAtTheirWorldPositionIntoTheMapImage) {
  CSurface mapView(300, 200, 16, kStorageMemory);
  mapView.Fill(0);
  // The map image has to be in place before MakeStatic, since the sprite then takes its whole area
  // as the clip rectangle.
  g_MapViewSurface = &mapView;
  CSprite sprite("gfx\\map\\units\\bmp\\unit.bmp");
  sprite.MakeStatic();
  EXPECT_EQ(sprite.GetClipRect(), (CRect{0, 0, 300, 200}));
  sprite.SetHotspot(4, 2);
  sprite.SetPosition(50, 30);
  // The world position is used without conversion: (50, 30) less the hotspot (4, 2) puts the
  // corner at (46, 28). Column 0 is transparent, so the first drawn pixel is at x 47.
  sprite.Draw(CSprite::kDrawAtWorldPosition);
  EXPECT_EQ(Pixel(mapView, 46, 28), 0);  // column 0
  EXPECT_EQ(Pixel(mapView, 47, 28), Colour(10));
  EXPECT_EQ(Pixel(*backBuffer_, 47, 28), 0);
  sprite.MakeDynamic();
  EXPECT_EQ(sprite.GetTarget(), g_BackBuffer);
  EXPECT_EQ(sprite.GetClipRect(), g_ViewRect);
  EXPECT_FALSE(sprite.IsStatic());
}

}  // namespace
