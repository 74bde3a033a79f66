#include "world/country/relations.h"

#include <gtest/gtest.h>

#include <bitset>
#include <string>

#include "core/country_tag_hook.h"
#include "media/palette.h"
#include "media/picture.h"
#include "media/sprite.h"
#include "tests/media/graphics_test_support.h"
#include "tests/world/world_test_support.h"
#include "world/country/country_hooks.h"
#include "world/country/diplomacy_icons.h"

namespace {

std::bitset<kCountrySlotCount> g_Existing;

// Any non-null pointer stands for an existing country; only existence is asked.
CCountry* ById(int id) {
  bool exists = id >= 0 && id < kCountrySlotCount && g_Existing.test(static_cast<std::size_t>(id));
  return exists ? reinterpret_cast<CCountry*>(0x2000 + id) : nullptr;
}

void RegisterExisting() {
  CountryHooks hooks;
  hooks.byId = ById;
  SetCountryHooks(hooks);
}

class RelationsTest : public WorldFileTest {
 protected:
  void SetUp() override {
    WorldFileTest::SetUp();
    RegisterCountryTags();
    g_Existing.reset();
    RegisterExisting();
  }
  void TearDown() override {
    SetCountryHooks(CountryHooks());
    SetCountryTagFunction(nullptr);
    WorldFileTest::TearDown();
  }

  // Reads "relation = { ... }" into a fresh relation.
  Relation ReadRelation(const std::string& text, int expected = 0) {
    Relation relation;
    auto context = OpenBlock(text);
    EXPECT_EQ(relation.Read(*context), expected) << text;
    return relation;
  }
};

// The text with every run of white space made one blank.
std::string Words(const std::string& text) {
  std::string words;
  for (char c : text) {
    bool blank = c == ' ' || c == '\n';
    if (blank && (words.empty() || words.back() == ' ')) continue;
    words += blank ? ' ' : c;
  }
  if (!words.empty() && words.back() == ' ') words.pop_back();
  return words;
}

// Stands in for the owning country; only its address is kept.
CCountry* const kOwner = reinterpret_cast<CCountry*>(0x1000);

}  // namespace

TEST_F(RelationsTest, ValueStaysWithinBounds) {
  Relation relation;
  EXPECT_EQ(relation.id, 0);
  EXPECT_EQ(relation.GetValue(), 0);
  relation.SetValue(-1000);
  EXPECT_EQ(relation.RawValue(), -200);
  relation.SetValue(250);
  EXPECT_EQ(relation.RawValue(), 200);
  relation.SetValue(-200);
  EXPECT_EQ(relation.RawValue(), -200);
  relation.SetValue(__builtin_nanf(""));
  EXPECT_EQ(relation.RawValue(), -200);
  relation.SetValue(12.5f);
  EXPECT_EQ(relation.GetValue(), 12.5f);

  // A value read beyond the bounds counts as the bound from its first use on.
  Relation read = ReadRelation("relation = { tag = BIR value = 500 }");
  EXPECT_EQ(read.RawValue(), 500);
  EXPECT_EQ(read.GetValue(), 200);
  read.SetValue(read.GetValue() - 10);
  EXPECT_EQ(read.RawValue(), 190);
  EXPECT_EQ(ReadRelation("relation = { tag = BIR value = -900 }").GetValue(), -200);

  relation.war = true;
  relation.Reset(7);
  EXPECT_EQ(relation.id, 7);
  EXPECT_EQ(relation.RawValue(), 0);
  EXPECT_TRUE(relation.war);  // reset keeps the flags
}

TEST_F(RelationsTest, IconAndIllustrationFiles) {
  struct Case {
    bool warDeclared, allianceOffer, alliance, war;
    const char* illustration;
    const char* icon;
  } cases[] = {
      {true, false, true, false, "ill_all_war", "small_all"},
      {true, true, false, true, "ill_pea_war", "small_war"},
      {true, false, false, false, "ill_pea_war", "small_pea"},
      {false, true, false, true, "ill_war_all", "small_war"},
      {false, true, true, false, "ill_pea_all", "small_all"},
      {false, false, true, true, "ill_all", "small_war"},
      {false, false, true, false, "ill_all", "small_all"},
      {false, false, false, true, "ill_war", "small_war"},
      {false, false, false, false, "ill_pea", "small_pea"},
  };
  for (const Case& c : cases) {
    Relation relation;
    relation.warDeclared = c.warDeclared;
    relation.allianceOffer = c.allianceOffer;
    relation.alliance = c.alliance;
    relation.war = c.war;
    EXPECT_EQ(relation.GetIllustrationFileName(),
              std::string("gfx\\interface\\diplomacy\\") + c.illustration + ".bmp");
    EXPECT_EQ(relation.GetIconFileName(),
              std::string("gfx\\interface\\diplomacy\\") + c.icon + ".bmp");
  }
}

TEST_F(RelationsTest, RelationBlockReading) {
  // The tag statement resets the value.
  Relation late = ReadRelation("relation = { value = 50 tag = HAA }");
  EXPECT_EQ(late.id, 2);
  EXPECT_EQ(late.tag, "HAA");
  EXPECT_EQ(late.RawValue(), 0);

  Relation flags = ReadRelation(
      "relation = { tag = \"reb\" value = -12.5 war = yes alliance = yes marriage = yes }");
  EXPECT_EQ(flags.id, 65);
  EXPECT_EQ(flags.RawValue(), -12.5f);
  EXPECT_TRUE(flags.war && flags.alliance && flags.marriage);

  // Values other than yes clear a flag, without a report; a value that is no number is
  // passed over.
  Relation cleared = ReadRelation(
      "relation = { war = yes war = 1 alliance = yes alliance = no marriage = yes "
      "marriage = \"yes\" tag = STI value = x }");
  EXPECT_FALSE(cleared.war || cleared.alliance || cleared.marriage);
  EXPECT_EQ(cleared.id, 6);
  EXPECT_EQ(cleared.RawValue(), 0);
  EXPECT_EQ(BoxCount(), 0);

  // An unknown tag, or a tag value that is no word, gives id 0.
  EXPECT_EQ(ReadRelation("relation = { tag = XYZ }").id, 0);
  Relation numeric = ReadRelation("relation = { tag = BIR tag = 12 }");
  EXPECT_EQ(numeric.tag, "BIR");
  EXPECT_EQ(numeric.id, 1);
  EXPECT_EQ(BoxCount(), 0);

  // Unknown keys are reported and reading goes on, a block value passed over whole.
  Relation odd = ReadRelation("relation = { colour = { 1 { 2 } } tag = VAL war = yes }");
  EXPECT_EQ(BoxCount(), 1);
  EXPECT_TRUE(BoxSays("(Relation : Unexpected field) 'colour = {'"));
  EXPECT_EQ(odd.id, 4);
  EXPECT_TRUE(odd.war);

  // The end of the file ends the block.
  EXPECT_EQ(ReadRelation("relation = { tag = VAL", -1).id, 4);
}

TEST_F(RelationsTest, AtWarFollowsExistingCountries) {
  CRelationTable table(kOwner);
  table.Init();
  for (int id = 0; id < kCountrySlotCount; ++id) {
    ASSERT_EQ(table.Get(id)->id, id);
    ASSERT_EQ(table.Get(id)->owner, kOwner);
  }
  EXPECT_EQ(table.Get(-1), nullptr);
  EXPECT_EQ(table.Get(66), nullptr);
  EXPECT_FALSE(table.IsAtWar(66));
  EXPECT_FALSE(table.HasMarriage(-5));

  table.Get(9)->war = true;
  table.Get(3)->marriage = true;
  EXPECT_TRUE(table.IsAtWar(9));
  EXPECT_TRUE(table.HasMarriage(3));
  // At war with a country that does not exist: not at war.
  table.UpdateAtWarFlag();
  EXPECT_FALSE(table.AtWar());
  g_Existing.set(9);
  EXPECT_EQ(table.HandleEvent(nullptr), 0);
  EXPECT_TRUE(table.AtWar());
  g_Existing.reset(9);
  table.HandleEvent(nullptr);
  EXPECT_FALSE(table.AtWar());
  // Without a registered country table no country exists.
  g_Existing.set(9);
  SetCountryHooks(CountryHooks());
  table.UpdateAtWarFlag();
  EXPECT_FALSE(table.AtWar());
}

TEST_F(RelationsTest, DiplomacyBlockRoundTripsWithItsFlags) {
  for (int id : {1, 2, 5}) g_Existing.set(static_cast<std::size_t>(id));
  CRelationTable table(kOwner);
  table.Init();
  table.Get(1)->SetValue(150);
  table.Get(2)->SetValue(-42.25f);
  table.Get(2)->war = true;
  table.Get(5)->alliance = true;
  table.Get(5)->marriage = true;
  table.Get(5)->SetValue(7);
  table.Get(2)->warDeclared = true;    // not written
  table.Get(5)->allianceOffer = true;  // not written
  table.Get(7)->SetValue(99);          // no such country: not written

  std::string text = Print(kKeywordDiplomacy, table.Write());
  // One relation block per existing country, in id order.
  EXPECT_EQ(Words(text),
            "diplomacy = { "
            "relation = { tag = BIR value = 150 war = no alliance = no marriage = no } "
            "relation = { tag = HAA value = -42.25 war = yes alliance = no marriage = no } "
            "relation = { tag = ERI value = 7 war = no alliance = yes marriage = yes } "
            "}");

  CRelationTable read(kOwner);
  read.Init();
  read.Get(9)->war = true;  // entries the block does not name keep what they had
  auto context = OpenBlock(text + "after = 1");
  EXPECT_EQ(read.Read(*context), 0);
  EXPECT_EQ(NextToken(*context), "after");
  EXPECT_EQ(BoxCount(), 0);
  EXPECT_EQ(read.Get(1)->GetValue(), 150);
  EXPECT_EQ(read.Get(1)->tag, "BIR");
  EXPECT_EQ(read.Get(2)->GetValue(), -42.25f);
  EXPECT_TRUE(read.Get(2)->war);
  EXPECT_FALSE(read.Get(2)->alliance);
  EXPECT_FALSE(read.Get(2)->warDeclared);
  EXPECT_TRUE(read.Get(5)->alliance);
  EXPECT_TRUE(read.Get(5)->marriage);
  EXPECT_FALSE(read.Get(5)->war);
  EXPECT_FALSE(read.Get(5)->allianceOffer);
  EXPECT_EQ(read.Get(7)->GetValue(), 0);
  EXPECT_TRUE(read.Get(9)->war);
  for (int id = 0; id < kCountrySlotCount; ++id) {
    EXPECT_EQ(read.Get(id)->id, id);
    EXPECT_EQ(read.Get(id)->owner, kOwner);
  }
  // The wars read count once the event or call refreshes the flag.
  read.UpdateAtWarFlag();
  EXPECT_TRUE(read.AtWar());
}

TEST_F(RelationsTest, DiplomacyBlockErrors) {
  CRelationTable table(kOwner);
  table.Init();
  auto context = OpenBlock(
      "diplomacy = {\n"
      "  relation = 5\n"
      "  colour = { relation = { tag = BIR war = yes } }\n"
      "  relation = { tag = XYZ value = 33 }\n"
      "  relation = { tag = NVG value = 12 alliance = yes }\n"
      "}\n"
      "after = 1\n");
  EXPECT_EQ(table.Read(*context), 0);
  EXPECT_EQ(NextToken(*context), "after");
  ASSERT_EQ(BoxCount(), 1);
  EXPECT_TRUE(BoxSays("(No left curly) 'relation = 5'"));
  // The passed-over block named BIR; nothing of it reached the table.
  EXPECT_FALSE(table.Get(1)->war);
  // A tag not in the table fills entry 0.
  EXPECT_EQ(table.Get(0)->GetValue(), 33);
  EXPECT_EQ(table.Get(0)->tag, "XYZ");
  EXPECT_EQ(table.Get(64)->GetValue(), 12);
  EXPECT_TRUE(table.Get(64)->alliance);

  // The end of the file inside a relation ends the table too.
  CRelationTable cut(kOwner);
  cut.Init();
  auto short_context = OpenBlock("diplomacy = { relation = { tag = BIR value = 4", "cut.txt");
  EXPECT_EQ(cut.Read(*short_context), -1);
  EXPECT_EQ(cut.Get(1)->GetValue(), 4);
}

TEST_F(RelationsTest, DiplomacyIconPictures) {
  // An 8-bit strip of two frames for every picture, and the flag palette.
  auto strip = graphics_test::BuildBmp(8, 8, 4, false, [](int x, int) { return x + 2u; });
  std::string bytes(strip.begin(), strip.end());
  for (const char* file :
       {"gfx/map/shields/shield_MEN.bmp", "gfx/map/shields/shield_MIN.bmp",
        "gfx/interface/diplomacy/small_all.bmp", "gfx/interface/diplomacy/small_pea.bmp",
        "gfx/interface/diplomacy/small_war.bmp", "gfx/palette/flag palette.bmp", "gfx/dummy.bmp"}) {
    WriteFile(file, bytes);
  }

  CDiplomacyIcons icons;
  ASSERT_NE(icons.Shield(), nullptr);  // placeholders at first
  ASSERT_NE(icons.ShieldPicture(), nullptr);
  icons.Load(3);
  // Files are read when a picture is first asked for, not when the world is read.
  EXPECT_EQ(g_ImageCache.Find("gfx\\map\\shields\\shield_MEN.bmp"), nullptr);
  EXPECT_EQ(g_ImageCache.Find(kWarIconFile), nullptr);
  EXPECT_STREQ(icons.Shield()->GetImageName(), "gfx\\map\\shields\\shield_MEN.bmp");
  EXPECT_NE(g_ImageCache.Find(kWarIconFile), nullptr);
  EXPECT_EQ(icons.Shield()->FrameCount(), 1);
  EXPECT_EQ(icons.Shield()->CurrentFrame(), 0);
  EXPECT_EQ(icons.Shield()->FrameWidth(), 8);
  EXPECT_TRUE(icons.Shield()->IsStatic());
  EXPECT_EQ(icons.Shield()->GetPalette(), GetPalette("flag palette.bmp"));
  EXPECT_STREQ(icons.ShieldPicture()->GetImageName(), icons.Shield()->GetImageName());
  EXPECT_EQ(icons.ShieldPicture()->FrameCount(), 1);
  EXPECT_STREQ(icons.AllianceIcon()->GetImageName(), "gfx\\interface\\diplomacy\\small_all.bmp");
  EXPECT_STREQ(icons.PeaceIcon()->GetImageName(), "gfx\\interface\\diplomacy\\small_pea.bmp");
  EXPECT_STREQ(icons.WarIcon()->GetImageName(), "gfx\\interface\\diplomacy\\small_war.bmp");
  EXPECT_FALSE(icons.WarIcon()->IsStatic());
  EXPECT_EQ(BoxCount(), 0) << (BoxCount() ? testing_support::Boxes()[0].text : "");

  icons.Free();
  EXPECT_EQ(icons.Shield(), nullptr);
  EXPECT_EQ(icons.ShieldPicture(), nullptr);
  EXPECT_EQ(icons.AllianceIcon(), nullptr);
  EXPECT_EQ(icons.PeaceIcon(), nullptr);
  EXPECT_EQ(icons.WarIcon(), nullptr);
  // An id without a tag takes the shield named with MIN; freed pictures are made again.
  icons.Load(90);
  ASSERT_NE(icons.Shield(), nullptr);
  EXPECT_STREQ(icons.Shield()->GetImageName(), "gfx\\map\\shields\\shield_MIN.bmp");
  ASSERT_NE(icons.WarIcon(), nullptr);
  EXPECT_EQ(ShieldFileNameOf(1), "gfx\\map\\shields\\shield_BIR.bmp");
}
