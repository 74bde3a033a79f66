// Constructions: progress, hover text, expiry, the construction block.
#include "world/units/construction.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/data_node.h"
#include "core/event_payloads.h"
#include "core/event_types.h"
#include "core/keywords.h"
#include "core/parse_context.h"
#include "core/text_database.h"
#include "tests/world/unit_test_support.h"

namespace {

// Follows construction markers from creation to expiry: the percentage worked out on ticks, the
// hover text, the queued expiry event and the data block they are written to and read from. Tests
// move the clock by hand and then tick, ask for text or dispatch the scheduler, so nothing
// advances by itself. Dates are given as day, month, year with day and month counted from 0, and
// the expected values fit months of 30 days.
class ConstructionTest : public unit_test::UnitWorldTest {
 protected:
  void SetUp() override {
    UnitWorldTest::SetUp();
    RegisterKeywords();
    RegisterCountryTags();
    // A one-colour picture is enough, as no check here looks at its pixels.
    auto bar = graphics_test::BuildBmp(8, 40, 6, false, [](int, int) { return 7u; });
    WriteFile("gfx/interface/statusbar.bmp", std::string(bar.begin(), bar.end()));
  }
  void TearDown() override {
    g_TextDatabase.Load(0);  // the scratch folder's texts go with it
    UnitWorldTest::TearDown();
  }

  // The remaining-time text is pasted into a semicolon-separated row, so it must not contain a
  // semicolon itself.
  static void Texts(const std::string& remain) {
    WriteFile("config/text.csv", "CONSTRUCTIONIMPROVEMENT;Under way;x;x;\nCONSTRUCTIONREMAIN;" +
                                     remain + ";x;x;\nCONSTRUCTIONREMAIN2;, this month;x;x;\n");
    ASSERT_TRUE(g_TextDatabase.Load(0));
  }
  // Asks at the marker's own position so that the hit test succeeds. A null answer becomes a
  // visible word, since a std::string must not be built from null.
  static std::string Hover(CConstruction& construction) {
    const char* text = construction.GetText(construction.x, construction.y);
    return text ? text : "<none>";
  }
  // "key = node" printed as a data file; the node is released.
  static std::string Print(int keywordId, CDataNode* node) {
    auto* pair = new CPairNode(keywordId, node);
    // Holding a reference here lets the Release below free the pair together with its node.
    pair->AddRef();
    {
      // The inner scope ends the writer before the file is read back, so the text is complete on
      // disk.
      CParseContext writer("out.txt", "w");
      EXPECT_EQ(pair->Write(writer, 0), 0);
      EXPECT_EQ(writer.Close(), 0);
    }
    pair->Release();
    return ReadFile("out.txt");
  }
  // Hands the tick straight to the construction, bypassing the scheduler, so queued events stay
  // untouched.
  static void Tick(CConstruction& construction) {
    CKVEventPlain tick(_CKVEVT_TIMER_TICK_LOOP_, g_SystemId);
    construction.HandleEvent(&tick);
  }
};

TEST_F(ConstructionTest, PercentFillsFromStartToCompletion) {
  CDate due(0, 1, 1250);
  CConstruction* marker =
      CConstructionList::Add(2, 500, 400, kConstructionLayerImprovement, due, unit_test::kLandA, 1);
  ASSERT_NE(marker, nullptr);
  EXPECT_EQ(*GetProvince(unit_test::kLandA)->constructions.First(), marker);
  EXPECT_EQ(marker->sprite->Type(), kSpriteTypeHammer);
  EXPECT_EQ(marker->startDate, CDate(0, 0, 1250));
  // Before the first tick the percentage is -1, which differs from the 0 that the tick on the
  // starting day sets.
  EXPECT_EQ(marker->lastPercent, -1);
  Tick(*marker);
  EXPECT_EQ(marker->lastPercent, 0);
  // 15 of 30 days have passed, which makes 50 percent.
  clock_.SetDate(CDate(15, 0, 1250));
  Tick(*marker);
  EXPECT_EQ(marker->lastPercent, 50);
  // This is also the day on which the second construction below starts.
  clock_.SetDate(CDate(0, 3, 1250));
  // PercentAt does not cap its result: 90 days against a span of 30 give 300.
  EXPECT_EQ(marker->PercentAt(CDate(0, 3, 1250)), 300);

  // A construction due the day it starts is complete, not a division by zero.
  CConstruction same(8, 1, CDate(0, 3, 1250), unit_test::kLandA, 1);
  EXPECT_EQ(same.PercentAt(CDate(0, 3, 1250)), 100);
  Tick(same);
  EXPECT_EQ(same.lastPercent, 100);
}

TEST_F(ConstructionTest, HoverTextTellsTheRemainingMonths) {
  Texts(", %d months left");
  CConstruction* marker = CConstructionList::Add(8, 300, 300, kConstructionLayerUnits,
                                                 CDate(10, 3, 1250), unit_test::kLandA, 1);
  marker->bar.SetSolid(true);
  EXPECT_EQ(marker->GetText(5000, 5000), nullptr);
  // From the start of the year to day 10 of month 3 is 100 days, and only full months count, so 3.
  // With 20 days left the count is 0 and the second text takes over; on the day itself nothing is
  // appended.
  EXPECT_EQ(Hover(*marker), "Under way, 3 months left");
  clock_.SetDate(CDate(20, 2, 1250));
  EXPECT_EQ(Hover(*marker), "Under way, this month");
  clock_.SetDate(CDate(10, 3, 1250));
  EXPECT_EQ(Hover(*marker), "Under way");
  // The list version finds the marker under the point and answers with that marker's text.
  EXPECT_STREQ(CConstructionList::GetText(GetProvince(unit_test::kLandA)->constructions, marker->x,
                                          marker->y),
               "Under way");

  // The number goes into the text's one integer conversion; a text that asks for more
  // shows as it stands.
  Texts(" %% %03d left");
  clock_.SetDate(CDate(0, 0, 1250));
  // The width and zero padding of the conversion are kept, and the doubled percent sign prints as
  // one.
  EXPECT_EQ(Hover(*marker), "Under way % 003 left");
  Texts(" %s %n %% %03d (%d)");
  // With more than one conversion no formatting takes place at all, so even the doubled percent
  // sign stays doubled.
  EXPECT_EQ(Hover(*marker), "Under way %s %n %% %03d (%d)");
}

TEST_F(ConstructionTest, TrainingMarkerExpiresThroughItsProvince) {
  // The id is made beforehand and handed in, which lets the test find the marker by it later.
  const CObjectId id = NewObjectId();
  a_->AddTrainingMarker(kConstructionUnitInTraining, unit_test::kLandA, CDate(0, 2, 1250),
                        kConstructionLayerUnits, 10, 20, id);
  CConstruction* marker = FindConstruction(id);
  ASSERT_NE(marker, nullptr);
  EXPECT_EQ(marker->kind, kConstructionUnitInTraining);
  EXPECT_EQ(marker->countryId, 1);
  EXPECT_EQ(marker->sprite->GetPosition(), (CPoint{10, 20}));
  const auto expiries = Queued(_CKVEVT_EXPIRE_CONSTRUCTION_);
  ASSERT_EQ(expiries.size(), 1u);
  EXPECT_EQ(expiries[0]->GetDate(), CDate(0, 2, 1250));
  EXPECT_EQ(expiries[0]->GetReceiver(), CObjectId(kIdKindProvince, unit_test::kLandA));
  // The host's expiry reaches every machine.
  EXPECT_TRUE(expiries[0]->SendFlag());
  clock_.SetDate(CDate(0, 2, 1250));
  // The expiry goes to the province, which drops the marker from its own list; the id then finds
  // nothing.
  g_Scheduler.DispatchDue();
  EXPECT_EQ(FindConstruction(id), nullptr);
  EXPECT_TRUE(GetProvince(unit_test::kLandA)->constructions.IsEmpty());
}

TEST_F(ConstructionTest, BlockWritesAndReadsBack) {
  auto* marker = CConstructionList::Add(3, 120, 240, kConstructionLayerImprovement,
                                        CDate(5, 4, 1251), unit_test::kLandA, 2);
  marker->SetId(CObjectId(4713, 77));
  const std::string text = Print(kKeywordConstruction, marker->Write());
  EXPECT_EQ(text.find("construction"), 0u) << text;
  for (const char* key : {"id", "type", "province", "flags", "startdate", "enddate", "x", "y"}) {
    EXPECT_NE(text.find(key), std::string::npos) << key;
  }
  EXPECT_NE(text.find(GetCountryTag(2)), std::string::npos);

  // Removing the marker and clearing the scheduler leaves neither a second holder of the id nor
  // the expiry queued by Add, so the single event counted at the end can only come from Read.
  GetProvince(unit_test::kLandA)->RemoveConstruction(marker->Id());
  g_Scheduler.Clear();
  WriteFile("block.txt", text);
  CParseContext context("block.txt", "r");
  // ReadStatement has to take the opening key first; Read carries on from there.
  ASSERT_EQ(context.ReadStatement(), 1);
  CConstruction read;
  EXPECT_EQ(read.Read(context), 0);
  EXPECT_EQ(read.Id(), CObjectId(4713, 77));
  EXPECT_EQ(read.sprite->Type(), kSpriteTypeHammer);
  EXPECT_EQ(read.sprite->Animation(), kSpriteAnimExpand);
  EXPECT_EQ(read.provinceId, unit_test::kLandA);
  EXPECT_EQ(read.layerFlags, kConstructionLayerImprovement);
  // The marker was added with 3, but reading leaves the kind at 0 and restores the sprite's type
  // and animation instead.
  EXPECT_EQ(read.kind, 0);
  EXPECT_EQ(read.startDate, CDate(0, 0, 1250));
  EXPECT_EQ(read.completionDate, CDate(5, 4, 1251));
  EXPECT_EQ(read.sprite->GetPosition(), (CPoint{120, 240}));
  EXPECT_EQ(read.countryId, 2);
  const auto expiries = Queued(_CKVEVT_EXPIRE_CONSTRUCTION_);
  ASSERT_EQ(expiries.size(), 1u);
  EXPECT_EQ(ReadField(*expiries[0], CKVEvent_EXPIRE_CONSTRUCTION::kObject), CObjectId(4713, 77));
  EXPECT_EQ(expiries[0]->GetDate(), CDate(5, 4, 1251));
}

TEST_F(ConstructionTest, BadBlocksEndTheRead) {
  struct Case {
    std::string text;
    int answer;
    bool reported;
  };
  // An unknown field answers -2 and is reported in a box. Text that ends before its closing brace
  // answers -1 without a report, also inside a nested date. Missing fields are no error, so the
  // last case answers 0.
  const Case cases[] = {
      {"construction = { flags = 1 colour = 3 }", -2, true},
      {"construction = { flags = 1 x = 4", -1, false},
      {"construction = { enddate = { year = 1251", -1, false},
      {"construction = { flags = 2 }", 0, false},
  };
  for (const Case& c : cases) {
    // Without this the report from the first case would still be found in the later ones.
    testing_support::ClearBoxes();
    WriteFile("bad.txt", c.text);
    CParseContext context("bad.txt", "r");
    ASSERT_EQ(context.ReadStatement(), 1);
    CConstruction read;
    EXPECT_EQ(read.Read(context), c.answer) << c.text;
    EXPECT_EQ(testing_support::AnyBoxContains("construction: Unexpected field"), c.reported)
        << c.text;
  }
}

// Reading an end date queues the expiry at once, with whatever id the construction has by then. A
// block must therefore give the id before the end date if its expiry is to name the construction.
TEST_F(ConstructionTest, EnddateBeforeIdExpiresTheNullId) {
  WriteFile("early.txt",
            "construction = { enddate = { year = 1250 month = march day = 1 } id = { type = 4712 "
            "id = 5 } }");
  CParseContext context("early.txt", "r");
  ASSERT_EQ(context.ReadStatement(), 1);
  CConstruction read;
  EXPECT_EQ(read.Read(context), 0);
  const auto expiries = Queued(_CKVEVT_EXPIRE_CONSTRUCTION_);
  ASSERT_EQ(expiries.size(), 1u);
  EXPECT_EQ(ReadField(*expiries[0], CKVEvent_EXPIRE_CONSTRUCTION::kObject), g_NullId);
  // The block names no province, so the receiver carries number 0.
  EXPECT_EQ(expiries[0]->GetReceiver(), CObjectId(kIdKindProvince, 0));
}

}  // namespace
