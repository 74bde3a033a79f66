/*
 * Checks the fixed tables and small rules about countries and units: tags to ids and back, tags as
 * the tokenizer and the writer see them, country names looked up by tag, the clamping and bands of
 * estate ratings, and toughness by unit type. Most tests walk a table of inputs with expected
 * results, with the edges of each range included. Tags and names rest on global state, the
 * registered tag function and the text database, which the tests that set it also reset.
 */
#include "world/country/tags.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/country_tag_hook.h"
#include "core/keywords.h"
#include "core/text_database.h"
#include "core/tokenizer.h"
#include "tests/world/world_test_support.h"
#include "world/country/estate_ratings.h"
#include "world/units/toughness.h"

TEST(CountryTags, TableBothWays) {
  // Every tag finds its id and back, in any case.
  std::set<std::string> seen;
  // The loop must stop before 66: from there on ids give MIN, which is not unique and has no id to
  // go back to.
  for (int id = 1; id <= kLastPlayableCountryId + 1; ++id) {
    std::string tag = GetCountryTag(id);
    ASSERT_EQ(tag.size(), 3u) << id;
    EXPECT_TRUE(seen.insert(tag).second) << tag;
    EXPECT_EQ(GetCountryIdByTag(tag.c_str()), id);
    std::string lower = tag;
    // Shifts each letter by the distance between the cases, which is right only for tags made of A
    // to Z.
    for (char& c : lower) c = static_cast<char>(c - 'A' + 'a');
    EXPECT_EQ(GetCountryIdByTag(lower.c_str()), id);
  }
  // Id 0 gives an empty tag, while ids outside the table on either side give MIN.
  struct {
    int id;
    const char* tag;
  } fixed[] = {{1, "BIR"},  {3, "MEN"},  {10, "TIU"}, {25, "FIN"}, {50, "EST"},
               {64, "NVG"}, {65, "REB"}, {0, ""},     {66, "MIN"}, {-1, "MIN"}};
  for (const auto& c : fixed) EXPECT_STREQ(GetCountryTag(c.id), c.tag) << c.id;

  EXPECT_EQ(GetCountryIdByTag("bir"), 1);
  EXPECT_EQ(GetCountryIdByTag("XYZ"), 0);
  // MIN is only a fallback on the way out, so it reads back as 0, the answer for no country.
  EXPECT_EQ(GetCountryIdByTag("MIN"), 0);
  EXPECT_EQ(GetCountryIdByTag("BIRK"), 0);
  EXPECT_EQ(GetCountryIdByTag("bIr"), 1);
  EXPECT_EQ(GetCountryIdByTag("BI"), 0);
  EXPECT_EQ(GetCountryIdByTag("BIR "), 0);
  EXPECT_EQ(GetCountryIdByTag("BIRKALANDS"), 0);
  // The byte C9 lies outside ASCII and is negative where char is signed, so the lookup has to cope
  // with such values.
  EXPECT_EQ(GetCountryIdByTag("B\xC9R"), 0);
  EXPECT_EQ(GetCountryIdByTag(""), 0);
  EXPECT_EQ(GetCountryIdByTag(nullptr), 0);
}

TEST(CountryTags, TagsReadAsPlainWords) {
  // Written country ids must read back as one word that is no keyword.
  RegisterKeywords();
  for (int id = 1; id <= kLastPlayableCountryId + 1; ++id) {
    EXPECT_EQ(CTokenizer::ClassifyWord(GetCountryTag(id)), kTokenString) << GetCountryTag(id);
  }
}

TEST(CountryTags, WriterPrintsRegisteredTags) {
  RegisterCountryTags();
  EXPECT_STREQ(CountryTagOf(2), "HAA");
  EXPECT_STREQ(CountryTagOf(65), "REB");
  // Unlike GetCountryTag, which gives an empty string for 0, the registered function gives MIN, so
  // the writer has a word to print.
  EXPECT_STREQ(CountryTagOf(0), "MIN");
  EXPECT_STREQ(CountryTagOf(70), "MIN");
  // The function is held globally and would otherwise stay set for later tests.
  SetCountryTagFunction(nullptr);
}

class CountryNameTest : public WorldFileTest {
 protected:
  // The text database is global, so its texts are dropped before the base fixture cleans up.
  void TearDown() override {
    g_TextDatabase.ClearAll();
    WorldFileTest::TearDown();
  }
};

TEST_F(CountryNameTest, NamesComeFromTheTextUnderTheTag) {
  WriteFile("config/text.csv",
            "BIR;Birka;Birka2;Birka3;\n"
            "REB;Rebels;Rebeller;Kapinalliset;\n"
            "MIN;Minor;Mindre;Pieni;\n");
  // The argument picks the text column counted from zero after the key, so 1 gives Birka2 and not
  // Birka.
  ASSERT_TRUE(g_TextDatabase.Load(1));
  EXPECT_STREQ(GetCountryName(1), "Birka2");
  EXPECT_STREQ(GetCountryName(65), "Rebeller");
  EXPECT_STREQ(GetCountryName(66), "Mindre");
  // HAA has no line in the file, so the name falls back to the unknown text.
  EXPECT_STREQ(GetCountryName(2), CTextDatabase::kUnknownText);
}

TEST(EstateRatings, SettersClampToTheRange) {
  CEstateRatings ratings(5.0f, 5.0f, 5.0f, 5.0f);
  EXPECT_EQ(ratings.GetNoble(), 5.0f);
  // The NaN case matters because comparisons with NaN are false, so a plain clamp could let it
  // through; it must be stored as 0.
  struct {
    float in, stored;
  } cases[] = {{-3.0f, 0.0f},
               {12.0f, 10.0f},
               {7.5f, 7.5f},
               {0.0f, 0.0f},
               {10.0f, 10.0f},
               {-0.0001f, 0.0f},
               {__builtin_nanf(""), 0.0f}};
  for (const auto& c : cases) {
    ratings.SetNoble(c.in);
    ratings.SetPriest(c.in);
    ratings.SetBurger(c.in);
    ratings.SetPeasant(c.in);
    EXPECT_EQ(ratings.GetNoble(), c.stored) << c.in;
    EXPECT_EQ(ratings.GetPriest(), c.stored) << c.in;
    EXPECT_EQ(ratings.GetBurger(), c.stored) << c.in;
    EXPECT_EQ(ratings.GetPeasant(), c.stored) << c.in;
  }
  // The constructor clamps as the setters do.
  CEstateRatings made(-1.0f, 11.0f, 3.0f, 4.0f);
  EXPECT_EQ(made.GetNoble(), 0.0f);
  EXPECT_EQ(made.GetPriest(), 10.0f);
  EXPECT_EQ(made.GetBurger(), 3.0f);
}

TEST(EstateRatings, BandsAndModifiers) {
  // Each bound belongs to the upper band.
  struct {
    float rating;
    float modifier;
    int ratingClass;
  } cases[] = {
      {0.0f, -0.1f, 4},  {1.999f, -0.1f, 4}, {2.0f, -0.05f, 3}, {3.9f, -0.05f, 3},
      {4.0f, 0.0f, 2},   {5.0f, 0.0f, 2},    {5.99f, 0.0f, 2},  {6.0f, 0.02f, 1},
      {7.99f, 0.02f, 1}, {8.0f, 0.05f, 0},   {10.0f, 0.05f, 0},
  };
  // Classes run opposite to ratings: 1.999 gives -0.1 and class 4, 2.0 gives -0.05 and class 3,
  // and from 8.0 up the class is 0.
  for (const auto& c : cases) {
    EXPECT_EQ(GetRatingModifier(c.rating), c.modifier) << c.rating;
    EXPECT_EQ(GetRatingClass(c.rating), c.ratingClass) << c.rating;
  }
}

TEST(Toughness, ByTypeWithBonus) {
  const int none[kTroopTypeCount] = {0, 0, 0, 0, 0};
  const int bonus[kTroopTypeCount] = {1, 2, 0, 3, -1};
  const int base[kTroopTypeCount] = {1, 5, 2, 20, 1};
  for (int type = 0; type < kTroopTypeCount; ++type) {
    EXPECT_EQ(GetTroopToughness(type, none), base[type]);
    // The bonus is added without a lower limit, so the last type comes to 1 - 1 = 0.
    EXPECT_EQ(GetTroopToughness(type, bonus), base[type] + bonus[type]);
  }
  EXPECT_EQ(GetTroopToughness(3, bonus), 23);
  // A type outside the table gives 1 with no bonus added; the bonus array has no entry for it.
  EXPECT_EQ(GetTroopToughness(5, bonus), 1);
  EXPECT_EQ(GetTroopToughness(-1, bonus), 1);
  EXPECT_EQ(GetShipToughness(0), 5);
  EXPECT_EQ(GetShipToughness(1), 25);
  EXPECT_EQ(GetShipToughness(2), 50);
  EXPECT_EQ(GetShipToughness(3), 1);
  EXPECT_EQ(GetShipToughness(-1), 1);
}
