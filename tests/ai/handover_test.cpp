// The agents' hand-over of units and provinces, sending an army, and the province scores.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/ai/ai_world.h"

namespace {

using namespace ai_test;

// An agent that commands armies and fleets and answers offers as told.
class Holder : public CAIAgent {
 public:
  Holder(CCountry* owner, CAIKing* king, std::vector<std::string>* log, std::string name)
      : CAIAgent(owner), king_(king), log_(log), name_(std::move(name)) {}
  CAIKing* GetKing() override { return king_; }
  CUnitList* GetArmies() override { return &armies; }
  CUnitList* GetFleets() override { return &fleets; }
  bool OfferArmy(CUnit* army) override {
    log_->push_back(name_ + ": offer " + std::to_string(army->Id().number));
    return accepts-- > 0;
  }
  void OnArmyLost(CUnit* army) override {
    log_->push_back(name_ + ": lost " + std::to_string(army->Id().number));
    armies.Remove(army);
  }
  bool ReleaseProvince(CProvince* province) override {
    log_->push_back(name_ + ": release " + std::to_string(province->Number()));
    return true;
  }
  void OnProvinceReceived(CProvince* province) override {
    log_->push_back(name_ + ": received " + std::to_string(province->Number()));
  }
  CUnitList armies;
  CUnitList fleets;
  int accepts = 0;

 private:
  CAIKing* king_;
  std::vector<std::string>* log_;
  std::string name_;
};

class AIHandOverTest : public AIWorldTest {
 protected:
  void SetUp() override {
    AIWorldTest::SetUp();
    first_ = Make("first");
    second_ = Make("second");
  }
  void TearDown() override {
    holders_.clear();
    AIWorldTest::TearDown();
  }
  Holder* Make(const std::string& name) {
    holders_.push_back(std::make_unique<Holder>(a_, KingA(), &log_, name));
    holders_.back()->AssignNewId();
    holders_.back()->Start();
    return holders_.back().get();
  }
  std::string N(const CUnit* unit) const { return std::to_string(unit->Id().number); }

  std::vector<std::string> log_;
  std::vector<std::unique_ptr<Holder>> holders_;
  Holder* first_ = nullptr;
  Holder* second_ = nullptr;
};

TEST_F(AIHandOverTest, TakingAUnitTellsItsFormerAgent) {
  CLandUnit* army = Army(a_, kCapitalA, {100});
  first_->TakeUnit(army);
  EXPECT_EQ(army->agent, first_);
  second_->TakeUnit(army);
  EXPECT_EQ(log_, std::vector<std::string>({"first: lost " + N(army)}));
  EXPECT_EQ(army->agent, second_);
  EXPECT_TRUE(first_->armies.IsEmpty());
  // Taking it again keeps one entry.
  second_->TakeUnit(army);
  EXPECT_EQ(second_->armies.Count(), 1);

  // A cancelled agent takes nothing and the former agent is not told.
  log_.clear();
  first_->cancelled = true;
  first_->TakeUnit(army);
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(army->agent, second_);
  EXPECT_EQ(Ids(second_->armies), std::vector<int>({army->Id().number}));
  EXPECT_TRUE(first_->armies.IsEmpty());
}

TEST_F(AIHandOverTest, OffersStopAtTheFirstRefusal) {
  CLandUnit* a = Army(a_, kCapitalA, {100});
  CLandUnit* dead = Army(a_, kCapitalA, {100});
  CLandUnit* b = Army(a_, kCapitalA, {100});
  CLandUnit* c = Army(a_, kCapitalA, {100});
  dead->dead = 1;
  CUnitList list;
  for (CUnit* unit : {static_cast<CUnit*>(a), static_cast<CUnit*>(dead), static_cast<CUnit*>(b),
                      static_cast<CUnit*>(c)}) {
    list.Append(unit);
  }
  first_->accepts = 1;
  EXPECT_FALSE(CAIAgent::OfferUnits(first_, list));
  EXPECT_EQ(log_, std::vector<std::string>({"first: offer " + N(a), "first: offer " + N(b)}));
  EXPECT_FALSE(CAIAgent::OfferUnit(first_, dead));
  dead->dead = 0;
}

TEST_F(AIHandOverTest, GivingAProvinceMovesItsControl) {
  CProvince* province = GetProvince(kMidA);
  province->planningAgent = first_;
  first_->GiveProvince(second_, province);
  EXPECT_EQ(province->planningAgent, second_);
  EXPECT_EQ(log_, std::vector<std::string>({"first: release 2", "second: received 2"}));
}

TEST_F(AIHandOverTest, SendUnitNeedsAFreeArmyAndATransport) {
  CLandUnit* army = Army(a_, kCapitalA, {100});
  army->SetAgent(second_);
  // In open battle: refused, no plan made.
  army->fieldCombat = reinterpret_cast<Combat*>(army);  // only its presence is read
  EXPECT_FALSE(first_->SendUnit(army, kStraitC));
  army->fieldCombat = nullptr;
  EXPECT_TRUE(first_->children.IsEmpty());
  // No transport can be planned yet: refused, the plan is dropped.
  EXPECT_FALSE(first_->SendUnit(army, kStraitC));
  EXPECT_TRUE(first_->children.IsEmpty());
  EXPECT_EQ(army->agent, second_);
  // Standing in the destination it is simply taken.
  EXPECT_TRUE(first_->SendUnit(army, kCapitalA));
  EXPECT_EQ(army->agent, first_);
  EXPECT_EQ(Ids(first_->armies), std::vector<int>({army->Id().number}));
}

TEST_F(AIHandOverTest, ProvinceRatings) {
  struct Case {
    const char* what;
    int province;
    int fortress;
    int threat;
    float defence;
    float attack;
  };
  // 3 is A's and borders A; 13 has no owner and borders D only; 8 is D's, bordering C.
  const Case cases[] = {
      {"own, fortress 6, exposure 3", kFortA, 6, 3, 30.0f, 0.0f},
      {"own, no fortress", kFortA, 0, 0, 60.0f, 12.0f},
      {"neutral, fortress 2, bordering A", kWestB, 2, 0, 40.0f, 10.0f},
      {"foreign, far away", kNoMansLand, 2, 1, 30.0f, 4.0f},
  };
  for (const Case& c : cases) {
    CProvince* province = GetProvince(c.province);
    const int fortress = province->GetFortressLevel();
    const int threat = province->threat;
    province->buildingLevels[kBuildingFortress] = c.fortress;
    province->threat = c.threat;
    EXPECT_FLOAT_EQ(first_->RateProvinceForDefence(province), c.defence) << c.what;
    EXPECT_FLOAT_EQ(first_->RateProvinceForAttack(province), c.attack) << c.what;
    province->buildingLevels[kBuildingFortress] = fortress;
    province->threat = threat;
  }
}

TEST_F(AIHandOverTest, EnemyStrengthAroundCountsNeighboursOfTheSameClass) {
  SetWar(a_, c_);
  CLandUnit* enemyArmy = Army(c_, kWestB, {100});
  Army(c_, kInnerC, {100});
  CNavalUnit* inStrait = Fleet(c_, kStrait, {10});
  CNavalUnit* inAtlantic = Fleet(c_, kAtlantic, {0, 4});
  Fleet(c_, kBalticNorth, {20});  // in the target itself
  Fleet(b_, kStrait, {50});        // not at war
  float attack = 0.0f;
  float defence = 0.0f;

  // A sea target counts the fleets of its two neighbouring seas, not the army on its coast.
  first_->SumEnemyStrengthAround(GetProvince(kBalticNorth), attack, defence);
  EXPECT_FLOAT_EQ(attack, inStrait->GetAttackValue() + inAtlantic->GetAttackValue());
  EXPECT_FLOAT_EQ(defence, inStrait->GetDefenceValue() + inAtlantic->GetDefenceValue());
  EXPECT_GT(attack, 0.0f);

  // A land target counts the army next door, not the fleet off its coast.
  first_->SumEnemyStrengthAround(GetProvince(kMidA), attack, defence);
  EXPECT_FLOAT_EQ(attack, enemyArmy->GetAttackValue());
  EXPECT_FLOAT_EQ(defence, enemyArmy->GetDefenceValue());

  first_->SumEnemyStrength(GetProvince(kBalticNorth), attack, defence);
  EXPECT_GT(attack, 0.0f);
  first_->SumEnemyStrength(GetProvince(kCapitalA), attack, defence);
  EXPECT_EQ(attack, 0.0f);
  EXPECT_EQ(defence, 0.0f);
}

}  // namespace
