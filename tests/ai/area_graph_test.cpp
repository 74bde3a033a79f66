// The area graph: building and freeing it, the owner changes that join, merge, split and
// empty areas, the sea-link notices, and a long random run on the generated map.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/ai/ai_world.h"
#include "tests/simulate/simulate.h"

namespace {

using namespace ai_test;

// A King that records the area graph's notices.
class GraphKing : public CAIKing {
 public:
  GraphKing(CCountry* owner, std::vector<std::string>* log) : CAIKing(owner), log_(log) {}
  void OnSeaLinkGained(CArea* sea) override { log_->push_back("gained " + Name(sea)); }
  void OnSeaLinkLost(CArea* sea, CArea* land) override {
    log_->push_back("lost " + Name(sea) + " from " + Name(land));
  }
  void OnAreaRemoved(CArea* land) override { log_->push_back("gone " + Name(land)); }

  // Areas are named by their first province.
  static std::string Name(const CArea* area) {
    return area && !area->provinces.IsEmpty()
               ? std::to_string(area->provinces.First().Item()->Number())
               : std::string("empty");
  }

 private:
  std::vector<std::string>* log_;
};

// The province's owner changes, as a conquest, a revolt or a province left empty would
// change it, and the graph follows.
void ChangeOwner(CProvince* p, CCountry* to) {
  CCountry* from = p->owner;
  if (from) from->ownedprovinces.Remove(p->Number());
  p->owner = to;
  if (to && !to->ownedprovinces.Contains(p->Number())) to->ownedprovinces.Append(p->Number());
  OnProvinceOwnerChanged(p, to, from);
}

class AIAreaGraphTest : public AIWorldTest {
 protected:
  void SetUp() override {
    AIWorldTest::SetUp();
    ComputerA()->ReplaceKing(king_ = new GraphKing(a_, &log_));
    king_->AssignNewId();
  }

  // A chain of land provinces, each linked to the next; the first and last may get more.
  static void Chain(std::initializer_list<int> provinces) {
    std::vector<int> ids(provinces);
    for (std::size_t i = 0; i < ids.size(); ++i) {
      std::vector<int> around;
      if (i > 0) around.push_back(ids[i - 1]);
      if (i + 1 < ids.size()) around.push_back(ids[i + 1]);
      LinkTo(ids[i], around);
    }
  }
  static void LinkTo(int province, const std::vector<int>& neighbours) {
    CProvince* p = GetProvince(province);
    p->SetNeighbourCount(static_cast<int>(neighbours.size()), static_cast<int>(neighbours.size()));
    for (std::size_t j = 0; j < neighbours.size(); ++j) {
      p->SetNeighbourEntry(static_cast<int>(j), {neighbours[j], 0, 0});
    }
  }
  static void Own(CCountry* country, std::initializer_list<int> provinces) {
    for (int p : provinces) GetProvince(p)->SetOwnerQuiet(country);
  }
  static const CArea* AreaOf(int province) { return GetProvince(province)->area; }
  static int CountIn(const CCountry* country) { return country->areas.Count(); }

  GraphKing* king_ = nullptr;
  std::vector<std::string> log_;
};

TEST_F(AIAreaGraphTest, BuildsAreasOfOneOwnerOneSeaAndTheLake) {
  BuildAreas();
  EXPECT_EQ(CheckAreaGraph(), "");
  // A's three provinces touch: one area. The Baltic (20, 21) is one sea area, the Atlantic
  // another; the lake has its own.
  EXPECT_EQ(CountIn(a_), 1);
  EXPECT_EQ(AreaOf(kCapitalA), AreaOf(kFortA));
  EXPECT_EQ(AreaOf(kCapitalA)->ProvinceCount(), 3);
  EXPECT_EQ(AreaOf(kStrait), AreaOf(kBalticNorth));
  EXPECT_NE(AreaOf(kAtlantic), AreaOf(kBalticNorth));
  EXPECT_EQ(g_SeaAreas.Count(), 2);
  EXPECT_EQ(g_LakeAreas.Count(), 1);
  EXPECT_EQ(AreaOf(kNoMansLand), nullptr);
  // A's area borders the Baltic through 1 - 21, 2 - 21 and 3 - 20.
  CArea* land = GetProvince(kCapitalA)->area;
  CListIterator<CAreaLink*> baltic = FindLink(land->links, AreaOf(kBalticNorth));
  ASSERT_TRUE(baltic);
  EXPECT_EQ(baltic.Item()->count, 3);
  EXPECT_TRUE(land->IsOwnersCapitalArea());
  EXPECT_EQ(GetAreaOwner(land), a_);
  EXPECT_EQ(GetAreaOwner(AreaOf(kStrait)), nullptr);
  // Marks clear along the links.
  land->mark = true;
  GetProvince(kStrait)->area->mark = true;
  ClearMarks(land);
  EXPECT_FALSE(AreaOf(kStrait)->mark);
  EXPECT_TRUE(log_.empty());

  // Freed and built again: nothing is left over.
  FreeAreas();
  EXPECT_EQ(AreaCount(), 0);
  for (int p = kFirstMapProvince; p <= kLastMapProvince; ++p) EXPECT_EQ(AreaOf(p), nullptr);
  EXPECT_TRUE(a_->areas.IsEmpty());
  EXPECT_TRUE(g_SeaAreas.IsEmpty());
  BuildAreas();
  EXPECT_EQ(CheckAreaGraph(), "");
}

TEST_F(AIAreaGraphTest, OneProvinceCountryLosesItsArea) {
  // E holds 40 alone, beside A's 41.
  CCountry* e = Make(5);
  LinkTo(40, {41});
  LinkTo(41, {40});
  Own(e, {40});
  Own(a_, {41});
  BuildAreas();
  const CArea* lone = AreaOf(40);
  ASSERT_NE(lone, nullptr);
  EXPECT_EQ(lone->ProvinceCount(), 1);
  EXPECT_EQ(CountIn(e), 1);
  ChangeOwner(GetProvince(40), a_);
  EXPECT_EQ(CheckAreaGraph(), "");
  EXPECT_TRUE(e->areas.IsEmpty());
  // Every computer King hears that the area is gone (it still names its province then).
  EXPECT_EQ(log_, std::vector<std::string>({"gone empty"}));
  EXPECT_EQ(AreaOf(40), AreaOf(41));
}

TEST_F(AIAreaGraphTest, JoiningMergesIntoTheLargestAreaFirstFound) {
  // Three separate areas of A of sizes 4, 2 and 4 around 60 (in that entry order).
  Chain({50, 51, 52, 53});
  Chain({54, 55});
  Chain({56, 57, 58, 59});
  LinkTo(60, {50, 54, 56});
  LinkTo(50, {51, 60});
  LinkTo(54, {55, 60});
  LinkTo(56, {57, 60});
  Own(a_, {50, 51, 52, 53, 54, 55, 56, 57, 58, 59});
  Own(b_, {60});
  BuildAreas();
  const CArea* first = AreaOf(50);
  const int before = CountIn(a_);
  ChangeOwner(GetProvince(60), a_);
  EXPECT_EQ(CheckAreaGraph(), "");
  EXPECT_EQ(AreaOf(60), first);
  EXPECT_EQ(first->ProvinceCount(), 11);
  for (int p : {54, 55, 56, 59}) EXPECT_EQ(AreaOf(p), first) << p;
  EXPECT_EQ(CountIn(a_), before - 2);
  // The two merged areas are gone (and 60's, which left B's area of 60 alone).
  EXPECT_EQ(log_, std::vector<std::string>({"gone empty", "gone empty", "gone empty"}));
}

TEST_F(AIAreaGraphTest, SplittingALine) {
  // a, m, b, c: taking m gives a a new area; b and c stay.
  Chain({61, 62, 63, 64});
  // A line of three: taking the middle leaves both ends in the old area.
  Chain({65, 66, 67});
  Own(c_, {61, 62, 63, 64, 65, 66, 67});
  BuildAreas();
  const CArea* line = AreaOf(63);
  const CArea* three = AreaOf(65);
  const int areas = CountIn(c_);
  ChangeOwner(GetProvince(62), b_);
  EXPECT_EQ(CheckAreaGraph(), "");
  EXPECT_EQ(AreaOf(63), line);
  EXPECT_EQ(AreaOf(64), line);
  EXPECT_NE(AreaOf(61), line);
  EXPECT_EQ(AreaOf(61)->ProvinceCount(), 1);
  EXPECT_EQ(CountIn(c_), areas + 1);
  EXPECT_TRUE(c_->areas.Contains(GetProvince(61)->area));

  ChangeOwner(GetProvince(66), b_);
  EXPECT_EQ(CheckAreaGraph(), "");
  EXPECT_EQ(AreaOf(65), three);
  EXPECT_EQ(AreaOf(67), three);
  EXPECT_EQ(three->ProvinceCount(), 2);
  EXPECT_EQ(CountIn(c_), areas + 1);

  // An owner change to the same owner leaves the graph as it was.
  ChangeOwner(GetProvince(63), c_);
  EXPECT_EQ(CheckAreaGraph(), "");
  EXPECT_EQ(AreaOf(63), line);
  EXPECT_EQ(line->ProvinceCount(), 2);
}

TEST_F(AIAreaGraphTest, SeaLinkNotices) {
  // 72 (coast of sea 75) - 71 - 70 - 73; A starts with 70 only.
  Chain({72, 71, 70, 73});
  LinkTo(72, {71, 75});
  CProvince* sea = GetProvince(75);
  sea->terrain = kTerrainSea;
  sea->region = kRegionBaltic;
  LinkTo(75, {72});
  Own(a_, {70});
  BuildAreas();
  const std::string s = "75";
  ChangeOwner(GetProvince(71), a_);
  EXPECT_TRUE(log_.empty());
  ChangeOwner(GetProvince(72), a_);
  EXPECT_EQ(log_, std::vector<std::string>({"gained " + s}));
  log_.clear();
  ChangeOwner(GetProvince(72), c_);
  EXPECT_EQ(log_, std::vector<std::string>({"lost 75 from 70"}));
  EXPECT_EQ(CheckAreaGraph(), "");

  // A split that moves the coast into a new area: the new area gains the link first, then
  // the old one loses it.
  ChangeOwner(GetProvince(72), a_);
  ChangeOwner(GetProvince(73), a_);
  log_.clear();
  ChangeOwner(GetProvince(71), c_);
  EXPECT_EQ(CheckAreaGraph(), "");
  EXPECT_EQ(log_, std::vector<std::string>({"gained 75", "lost 75 from 70"}));
  EXPECT_NE(AreaOf(72), AreaOf(70));
  // Where this machine does not decide, nobody is told.
  log_.clear();
  receivers::Registered().isServer = [] { return false; };
  ChangeOwner(GetProvince(72), c_);
  receivers::Registered().isServer = [] { return true; };
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(CheckAreaGraph(), "");
}

// Ten thousand owner changes on the generated map, the graph checked after each.
TEST(AIAreaGraphMapTest, RandomOwnerChangesKeepTheGraphExact) {
  simulate::Options options;
  options.scenario = "scenarios\\nykoping";
  options.days = 0;
  options.quiet = true;
  options.ownBoxRecorder = false;
  std::string broken;
  int changes = 0;
  int areasAtStart = 0;
  options.onDay = [&](int) {
    ASSERT_EQ(CheckAreaGraph(), "");
    areasAtStart = AreaCount();
    std::vector<CProvince*> land;
    std::vector<CCountry*> countries;
    for (int i = kFirstMapProvince; i <= kLastMapProvince; ++i) {
      if (GetProvince(i)->IsLand() && GetProvince(i)->NeighbourCount() > 0) {
        land.push_back(GetProvince(i));
      }
    }
    for (CCountry* country : g_Countries) {
      if (country) countries.push_back(country);
    }
    ASSERT_FALSE(land.empty());
    ASSERT_GT(countries.size(), 2u);
    std::mt19937 random(20260);
    for (; changes < 10000 && broken.empty(); ++changes) {
      CProvince* p = land[random() % land.size()];
      CCountry* to = nullptr;
      const unsigned pick = random() % 20;
      if (pick < 2) {
        to = nullptr;  // no owner
      } else if (pick < 12) {
        // A neighbour's owner: joins and merges.
        const int n = p->NeighbourCount();
        to = GetProvince(p->NeighbourAt(static_cast<int>(random() % n)))->owner;
      } else if (pick < 13) {
        to = p->owner;
      } else {
        to = countries[random() % countries.size()];
      }
      ChangeOwner(p, to);
      broken = CheckAreaGraph();
    }
  };
  EXPECT_EQ(simulate::Run(options, nullptr), simulate::kOk);
  EXPECT_EQ(broken, "") << "after change " << changes;
  EXPECT_EQ(changes, 10000);
  EXPECT_GT(areasAtStart, 0);
  EXPECT_EQ(AreaCount(), 0);
  // A second game builds and frees its own graph.
  options.onDay = [&](int) { EXPECT_EQ(CheckAreaGraph(), ""); };
  EXPECT_EQ(simulate::Run(options, nullptr), simulate::kOk);
  EXPECT_EQ(AreaCount(), 0);
}

}  // namespace
