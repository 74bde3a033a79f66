// The province's two drawing passes, with sprites that record what is done to them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/world/province_test_support.h"
#include "world/map/map_sprite.h"

namespace {

using province_test::ProvinceWorldTest;
using province_test::StubCountry;
using ::testing::ElementsAre;

// The shared log of both tests: the sprites and the drawing hooks append to it, so the order of
// its entries is the order of drawing. It is cleared before each new expectation, since a pass
// only adds to it.
std::vector<std::string> g_Drawn;

// The setters only store values and Draw writes out what is stored, so a log entry shows the state
// at the moment of drawing, not each change on the way. Animation and direction are dropped and
// can't be checked through the log.
class RecordingSprite : public IUnitSprite {
 public:
  void SetAll(int, int type, int, int, int level) override {
    type_ = type;
    level_ = level;
  }
  void SetType(int type) override { type_ = type; }
  void SetAnimation(int) override {}
  void SetDirection(int) override {}
  void SetLevel(int level) override { level_ = level; }
  void SetPosition(int x, int y) override {
    x_ = x;
    y_ = y;
  }
  // A 10 x 10 square from the position.
  bool HitTest(int x, int y) override { return x >= x_ && x < x_ + 10 && y >= y_ && y < y_ + 10; }
  void SetPaletteVariant(int variant) override { variant_ = variant; }
  // Type 3 at level 2, placed at 200,0 with variant 0, is logged as "3/2@200,0 v0".
  int Draw(int) override {
    g_Drawn.push_back(std::to_string(type_) + "/" + std::to_string(level_) + "@" +
                      std::to_string(x_) + "," + std::to_string(y_) + " v" +
                      std::to_string(variant_));
    return 0;
  }
  int HandleEvent(CKVEvent*) override { return 0; }

 private:
  int type_ = 15, level_ = 1, x_ = 0, y_ = 0, variant_ = 0;
};

// At -100,-100 the mouse lies outside the square of every sprite these tests place, so nothing is
// brightened until a test moves it.
int g_MouseX = -100, g_MouseY = -100;
int g_SiegeProgress = 0;

class ProvinceDrawTest : public ProvinceWorldTest {
 protected:
  void SetUp() override {
    SetUnitSpriteFactory([]() -> IUnitSprite* { return new RecordingSprite; });
    ProvinceWorldTest::SetUp();  // the records are made with sprites
    g_Drawn.clear();
    g_MouseX = g_MouseY = -100;
    ProvinceHooks& hooks = ProvinceHooksForUpdate();
    hooks.mousePosition = [](int& x, int& y) {
      x = g_MouseX;
      y = g_MouseY;
      return true;
    };
    hooks.siegeProgress = [](const Combat*) { return g_SiegeProgress; };
    hooks.drawSiegeSprite = [](Combat*, int x, int y, int) {
      g_Drawn.push_back("siege@" + std::to_string(x) + "," + std::to_string(y));
    };
    hooks.drawUnits = [](CProvince& p, int) {
      g_Drawn.push_back("units " + std::to_string(p.Number()));
    };
    CountryHooks& countries = CountryHooksForUpdate();
    countries.drawShield = [](const CCountry* c, int x, int y) {
      g_Drawn.push_back("shield " + std::to_string(StubCountry::Of(c)->id) + "@" +
                        std::to_string(x) + "," + std::to_string(y));
      return 20;
    };
    countries.drawRelationIcon = [](int icon, int x, int y) {
      g_Drawn.push_back("icon " + std::to_string(icon) + "@" + std::to_string(x) + "," +
                        std::to_string(y));
    };

    me_ = AddCountry(1);
    me_->local = true;
    CProvince& p = P(10);
    // The field is written directly, so none of the list, colour and notice steps of SetOwner run.
    p.owner = me_->AsCountry();
    p.visible = true;
    p.redraw = 1;
    // The anchors lie 100 pixels apart and the squares are 10 wide, so one mouse position hits one
    // building at most, and the x in a log entry tells the kind: kind 3 is at 400.
    for (int k = 0; k < kBuildingKindCount; ++k) p.anchors[k] = {100 * (k + 1), 0};
    p.plattaPosition = {5000, 5000};
  }
  // The reverse of SetUp: the base fixture is taken down while the sprite factory is still in
  // place.
  void TearDown() override {
    ProvinceWorldTest::TearDown();
    SetUnitSpriteFactory(nullptr);
  }
  StubCountry* me_ = nullptr;
};

TEST_F(ProvinceDrawTest, BuiltBuildingsAreDrawnInTheirOrder) {
  CProvince& p = P(10);
  // Kind k is drawn as type k + 2, and its level is reduced to a sprite level of 1 to 3. Kind 3 at
  // level 10 gives "5/3", kind 1 at level 5 gives "3/2", and kind 2 at level 0 is left out. The
  // drawing order is 0, 3, 1, 4, 6, 5, 7, then the marker.
  const int levels[kBuildingKindCount] = {1, 5, 0, 10, 2, 1, 7, 3};
  for (int k = 0; k < kBuildingKindCount; ++k) p.SetBuildingLevel(k, levels[k]);
  p.harbourValue = 0;  // the market is the free plot
  p.DrawBuildings(2);
  EXPECT_THAT(g_Drawn,
              ElementsAre("2/1@100,0 v0", "5/3@400,0 v0", "3/2@200,0 v0", "6/1@500,0 v0",
                          "8/2@700,0 v0", "7/1@600,0 v0", "9/1@800,0 v0", "12/1@5000,5000 v0"));

  // The mouse over a building of the own province brightens it; over the free-plot marker
  // only the marker is bright.
  g_Drawn.clear();
  // Inside the castle's square, which runs from 200 to 209 and 0 to 9; the castle is the third
  // entry drawn.
  g_MouseX = 203;
  g_MouseY = 4;
  p.DrawBuildings(2);
  EXPECT_EQ(g_Drawn[2], "3/2@200,0 v2");
  g_Drawn.clear();
  g_MouseX = 5001;
  g_MouseY = 5001;
  p.anchors[kBuildingCastle] = {5000, 5000};  // under the marker as well
  p.DrawBuildings(2);
  EXPECT_EQ(g_Drawn[2], "3/2@5000,5000 v0");
  EXPECT_EQ(g_Drawn.back(), "12/1@5000,5000 v2");

  // A foreign province shows no marker and no brightened building.
  g_Drawn.clear();
  p.owner = AddCountry(2)->AsCountry();
  g_MouseX = 203;
  p.anchors[kBuildingCastle] = {200, 0};
  p.DrawBuildings(2);
  // Seven kinds have a level above 0; the eighth entry, the marker, is gone.
  EXPECT_EQ(g_Drawn.size(), 7u);
  EXPECT_EQ(g_Drawn[2], "3/2@200,0 v0");

  // Nothing while the redraw byte is clear, nor for a fogged province.
  g_Drawn.clear();
  p.redraw = 0;
  p.DrawBuildings(2);
  // Set back to 1 so that in the second call the fog alone must stop the drawing.
  p.redraw = 1;
  p.visible = false;
  p.DrawBuildings(2);
  EXPECT_TRUE(g_Drawn.empty());
}

TEST_F(ProvinceDrawTest, SiegeFiresUnitsAndTheOwnersShield) {
  CProvince& p = P(10);
  p.anchors[kBuildingFortress] = {1000, 2000};
  p.anchors[kAnchorShield] = {50, 60};
  g_MapLayers = kMapLayerUnits;
  // Kind 4 is a siege, which the fires and the siege sprite need.
  p.CreateCombat(4, CObjectId(4712, 1), CDate());
  // The fires stand at fixed offsets from the fortress anchor at 1000,2000: 968,1985 is 32 left
  // and 15 up. As progress grows they shrink and then vanish: the last one goes from level 3 to 2
  // to 1, and at 15 none is left.
  const struct {
    int progress;
    std::vector<std::string> fires;
  } bands[] = {
      {0, {"14/2@997,2002 v0", "13/2@968,1985 v0", "13/2@1049,2005 v0", "13/3@997,2000 v0"}},
      {7, {"14/2@997,2002 v0", "13/1@968,1985 v0", "13/1@1049,2005 v0", "13/2@997,2000 v0"}},
      {14, {"13/1@968,1985 v0", "13/1@1049,2005 v0", "13/1@997,2000 v0"}},
      {15, {}},
  };
  for (const auto& band : bands) {
    g_SiegeProgress = band.progress;
    g_Drawn.clear();
    p.Draw(4);
    std::vector<std::string> expected = band.fires;
    expected.push_back("siege@958,2036");
    expected.push_back("units 10");
    expected.push_back("shield 1@50,60");  // the local player's own: no relation icon
    EXPECT_EQ(g_Drawn, expected) << band.progress;
  }
  // The siege still exists, but without the units layer its fires, its sprite and the units are
  // all left out; the shield is drawn regardless.
  g_MapLayers = 0;

  // Another owner's shield carries the local player's relation icon toward it.
  StubCountry* other = AddCountry(3);
  p.owner = other->AsCountry();
  const struct {
    bool war, alliance;
    int icon;
  } relations[] = {{false, false, kRelationIconPeace},
                   {false, true, kRelationIconAlliance},
                   {true, true, kRelationIconWar}};
  // With both war and alliance set, the war icon wins. The war set is emptied each round so that
  // no case inherits the one before.
  for (const auto& r : relations) {
    me_->atWarWith.clear();
    if (r.war) me_->atWarWith.insert(3);
    me_->relations.Get(3)->alliance = r.alliance;
    g_Drawn.clear();
    p.Draw(4);
    EXPECT_THAT(g_Drawn,
                ElementsAre("shield 3@50,60", "icon " + std::to_string(r.icon) + "@50,74"));
  }
  // Removes the siege made above, so that it does not outlive the test.
  p.ClearGameObjects();
}

}  // namespace
