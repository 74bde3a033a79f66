// The drawn unit sprites and their library: the file-name attributes, the key hash, the
// library of the generated sprite files, prototype switching and drawing through both of
// the world's factories.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "interface/map_view/drawn_unit_sprite.h"
#include "interface/map_view/view_state.h"
#include "media/palette.h"
#include "media/picture.h"
#include "media/sprite.h"
#include "platform/paths.h"
#include "tests/interface/interface_test_support.h"
#include "world/map/map_sprite.h"
#include "world/units/unit_sprite.h"

namespace {

using interface_test::Pixel;

// An attribute that is absent or not recognised falls back to its default: type 15, culture 1,
// animation 7, direction 8, level 1. So "t-dragon a-fly d-up.spr" yields the same key as
// "plain.spr". Case does not matter, and a level may have two digits.
TEST(UnitSpriteNames, AttributesFromTheFileName) {
  struct Case {
    const char* name;
    UnitSpriteKey key;  // type, culture, animation, direction, level
  };
  const Case cases[] = {
      {"c-bir t-army a-walk d-ne l-3.spr", {0, 0, 2, 1, 3}},
      {"t-city.spr", {6, 1, 7, 8, 1}},
      {"T-NAVY A-SINK D-SW L-2.SPR", {1, 1, 6, 5, 2}},
      {"t-dragon a-fly d-up.spr", {15, 1, 7, 8, 1}},
      {"t-fire l-12.spr", {14, 1, 7, 8, 12}},
      {"plain.spr", {15, 1, 7, 8, 1}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseUnitSpriteFileName(c.name), c.key) << c.name;
  }
  // Pins the bucket of a default-constructed key, so a change to the hash or to the key's defaults
  // shows up here.
  EXPECT_EQ(UnitSpriteKey{}.Hash(CUnitSpriteLibrary::kBucketCount), 250u);
}

class UnitSpriteTest : public interface_test::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    StartScreen();
  }
  // The factories are global. Unregistering them here covers a test that a failed ASSERT ended
  // before its own clean-up.
  void TearDown() override {
    UnregisterUnitSpriteFactories();
    ScreenTest::TearDown();
  }
};

TEST_F(UnitSpriteTest, TheLibraryHoldsOnePrototypePerFile) {
  CDrawnUnitSprite first;  // loads the library when it is the first
  ASSERT_NE(g_UnitSpriteLibrary, nullptr);
  const std::vector<std::string> files = platform::ListDataFiles("gfx\\map\\units", "*.spr");
  ASSERT_FALSE(files.empty());
  // One prototype per file, so files whose names parse to the same key would still be counted
  // separately.
  EXPECT_EQ(g_UnitSpriteLibrary->Count(), static_cast<int>(files.size()));
  // The live count includes the prototypes themselves as well as the sprite made above, hence the
  // one extra.
  EXPECT_GE(g_UnitSpriteLiveCount, g_UnitSpriteLibrary->Count() + 1);
  // Every prototype is found under its own name's key and shows a picture of its own.
  std::set<std::string> images;
  for (const std::string& file : files) {
    // The lookup parses the name with the same function whose key the prototype must carry, so a
    // wrong default would not show here; the name test above covers that.
    const CDrawnUnitSprite* prototype = g_UnitSpriteLibrary->Find(ParseUnitSpriteFileName(file));
    ASSERT_NE(prototype, nullptr) << file;
    EXPECT_EQ(prototype->Key(), ParseUnitSpriteFileName(file));
    EXPECT_GT(prototype->Sprite().GetWidth(), 0) << file;
    images.insert(prototype->Sprite().GetImageName());
  }
  // Files may share a picture, but more than half must differ. A loader that gave one picture to
  // all of them would fail.
  EXPECT_GT(images.size(), files.size() / 2);
  // The text after << is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(testing_support::Boxes().empty()) << testing_support::Boxes().front().text;
}

TEST_F(UnitSpriteTest, AttributesSwitchThePrototype) {
  CDrawnUnitSprite sprite;
  // SetAll takes the culture first and then the type, while the key starts with the type: these
  // arguments give {0, 1, 1, 8, 1}.
  sprite.SetAll(1, kSpriteTypeArmy, kSpriteAnimStand, kDirectionStanding, 1);
  const CDrawnUnitSprite* standing = sprite.Prototype();
  ASSERT_NE(standing, nullptr);
  EXPECT_EQ(standing->Key(), (UnitSpriteKey{0, 1, 1, 8, 1}));
  EXPECT_STREQ(sprite.Sprite().GetImageName(), standing->Sprite().GetImageName());
  EXPECT_EQ(sprite.Sprite().FrameCount(), standing->Sprite().FrameCount());
  EXPECT_EQ(sprite.Sprite().GetHotspot(), standing->Sprite().GetHotspot());
  EXPECT_EQ(sprite.Sprite().GetSpeed(), standing->Sprite().GetSpeed());

  // The attributes are changed one at a time, and each setter looks for a prototype again. Only
  // the result after both is checked: animation 2, direction 1.
  sprite.SetAnimation(kSpriteAnimWalk);
  sprite.SetDirection(kDirectionNE);
  ASSERT_NE(sprite.Prototype(), standing);
  EXPECT_EQ(sprite.Prototype()->Key(), (UnitSpriteKey{0, 1, 2, 1, 1}));

  // A level no file has leaves the picture as it was.
  const CDrawnUnitSprite* walking = sprite.Prototype();
  // Copied into a string, so the comparison below is with the name as it was before SetLevel.
  const std::string image = sprite.Sprite().GetImageName();
  sprite.SetLevel(9);
  EXPECT_EQ(sprite.Level(), 9);
  EXPECT_EQ(sprite.Prototype(), walking);
  EXPECT_EQ(sprite.Sprite().GetImageName(), image);
}

// Adding a second prototype under a used key hides the first from Find but does not remove it.
// Count stays at three for two distinct keys, and Clear frees the hidden one too.
TEST_F(UnitSpriteTest, ALaterPrototypeOfTheSameKeyWins) {
  CDrawnUnitSprite anchor;  // the global library exists and stays as it is
  CUnitSpriteLibrary library;
  auto* earlier = new CDrawnUnitSprite;
  auto* later = new CDrawnUnitSprite;
  auto* other = new CDrawnUnitSprite;
  earlier->SetAll(1, 3, 7, 8, 2);
  later->SetAll(1, 3, 7, 8, 2);
  other->SetAll(1, 4, 7, 8, 2);
  // The library takes ownership of what it is given; Clear deletes the three sprites, so the test
  // does not.
  library.Add(earlier);
  // An entry with another key goes in between, so the later one has to win without directly
  // following the earlier one.
  library.Add(other);
  library.Add(later);
  EXPECT_EQ(library.Count(), 3);
  EXPECT_EQ(library.Find(UnitSpriteKey{3, 1, 7, 8, 2}), later);
  EXPECT_EQ(library.Find(UnitSpriteKey{4, 1, 7, 8, 2}), other);
  EXPECT_EQ(library.Find(UnitSpriteKey{5, 1, 7, 8, 2}), nullptr);
  const int live = g_UnitSpriteLiveCount;
  library.Clear();
  EXPECT_EQ(g_UnitSpriteLiveCount, live - 3);
  EXPECT_EQ(library.Count(), 0);
}

TEST_F(UnitSpriteTest, AFolderWithoutSpritesIsReported) {
  const std::string folder = "test_unit_sprites_empty";
  std::filesystem::create_directories(folder);
  // Made before the boxes are cleared, so a message from loading the global library cannot be
  // taken for one about the empty folder.
  CDrawnUnitSprite anchor;
  testing_support::ClearBoxes();
  CUnitSpriteLibrary library;
  library.Load(folder);
  EXPECT_TRUE(testing_support::AnyBoxContains("No sprites found!"));
  EXPECT_EQ(library.Count(), 0);
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

// The world makes sprites through two functions, CreateUnitSprite and MakeUnitSprite. Once the
// factories are registered, both must hand out the drawn kind.
TEST_F(UnitSpriteTest, SpritesOfBothFactoriesDraw) {
  RegisterUnitSpriteFactories();
  std::unique_ptr<CUnitSprite> army = CreateUnitSprite();
  std::unique_ptr<IUnitSprite> church = MakeUnitSprite();
  ASSERT_NE(dynamic_cast<CDrawnUnitSprite*>(army.get()), nullptr);
  ASSERT_NE(dynamic_cast<CDrawnUnitSprite*>(church.get()), nullptr);
  army->SetAll(1, kSpriteTypeArmy, kSpriteAnimStand, kDirectionStanding, 3);
  church->SetAll(1, kSpriteTypeFirstBuilding, 7, kDirectionStanding, 2);

  // Sprites hold world positions and need this function to find their place on the screen. With
  // the view origin added, the offsets (200, 200) and (500, 300) become the screen points checked
  // below.
  SetWorldToScreenFunction(&MapViewWorldToScreenChecked);
  SetViewCenter(1000, 1000);
  const CPoint origin = g_ViewOrigin;
  army->SetPosition(origin.x + 200, origin.y + 200);
  church->SetPosition(origin.x + 500, origin.y + 300);
  EXPECT_EQ(army->GetPosition(), (CPoint{origin.x + 200, origin.y + 200}));
  EXPECT_GT(army->PictureHeight(), 0);

  // Counts the pixels that are not black in an 80 by 80 square around a point. It relies on the
  // back buffer having been filled with 0 before the sprites are drawn.
  auto inkAround = [](int cx, int cy) {
    int ink = 0;
    for (int y = cy - 40; y < cy + 40; ++y)
      for (int x = cx - 40; x < cx + 40; ++x) ink += Pixel(*g_BackBuffer, x, y) != 0;
    return ink;
  };
  g_BackBuffer->Fill(0);
  army->Draw(4);
  church->Draw(2);
  EXPECT_GT(inkAround(200, 200), 20);
  EXPECT_GT(inkAround(500, 300), 20);
  // The conversion function is global and would otherwise stay set for the tests that follow.
  SetWorldToScreenFunction(nullptr);
  UnregisterUnitSpriteFactories();
  // Without the factories the world's own sprites draw nothing.
  EXPECT_EQ(MakeUnitSprite(), nullptr);
  EXPECT_EQ(dynamic_cast<CDrawnUnitSprite*>(CreateUnitSprite().get()), nullptr);
}

// The override belongs to the sprite, not to its prototype or picture. It is set before the first
// SetAll and must survive each switch of prototype as well as another sprite's drawing.
TEST_F(UnitSpriteTest, ThePaletteOverrideStaysAcrossPrototypes) {
  CDrawnUnitSprite army;
  army.SetPalette("armypalette 3.bmp");
  army.SetAll(1, kSpriteTypeArmy, kSpriteAnimStand, kDirectionStanding, 1);
  CPalette* own = ::GetPalette("armypalette 3.bmp");
  EXPECT_EQ(army.Sprite().GetPalette(), own);
  army.SetAnimation(kSpriteAnimWalk);
  EXPECT_EQ(army.Sprite().GetPalette(), own);
  // Another sprite of the same picture draws with the prototype's palette, not this one's.
  CDrawnUnitSprite plain;
  plain.SetAll(1, kSpriteTypeArmy, kSpriteAnimWalk, kDirectionStanding, 1);
  plain.SetAll(1, kSpriteTypeArmy, kSpriteAnimWalk, kDirectionN, 1);
  // Brings both sprites to the same walking picture. Drawing the plain one first and the army
  // second shows that neither palette reaches the other sprite.
  army.SetDirection(kDirectionN);
  g_BackBuffer->Fill(0);
  plain.Draw(4);
  EXPECT_NE(plain.Sprite().GetPalette(), own);
  army.Draw(4);
  EXPECT_EQ(army.Sprite().GetPalette(), own);
}

}  // namespace
