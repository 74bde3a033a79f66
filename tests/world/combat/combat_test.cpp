// Combats on a small world: real armies and fleets of two countries at war, fought on the
// host with the combat manager, phase by phase through the scheduler.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <memory>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "core/data_node.h"
#include "core/event.h"
#include "core/event_payloads.h"
#include "core/event_factory.h"
#include "core/event_types.h"
#include "core/net_event.h"
#include "core/game_clock.h"
#include "core/keywords.h"
#include "core/net_event.h"
#include "core/object_id.h"
#include "core/parse_context.h"
#include "core/receivers.h"
#include "core/scheduler.h"
#include "platform/random.h"
#include "tests/core/data_folder_fixture.h"
#include "tests/media/graphics_test_support.h"
#include "tests/world/country_test_support.h"
#include "world/combat/combat.h"
#include "world/combat/combat_manager.h"
#include "world/combat/combat_side.h"
#include "world/country/country.h"
#include "world/country/country_hooks.h"
#include "world/country/country_services.h"
#include "world/units/land_unit.h"
#include "world/units/naval_unit.h"
#include "world/map/province.h"
#include "world/map/province_hooks.h"
#include "world/country/relations.h"
#include "world/session/request_dispatcher.h"
#include "world/combat/siege_combat.h"
#include "world/country/tags.h"
#include "world/units/unit_server.h"
#include "world/units/unit_services.h"

namespace {

template <typename T>
std::vector<T> Items(const CList<T>& list) {
  std::vector<T> items;
  for (const T& item : list) items.push_back(item);
  return items;
}

// A country that applies unit losses and deletions itself (what the country's event
// operations do in the game).
class TestCountry : public CCountry {
 public:
  int OnUnitLosses(CKVEvent* event) override {
    if (CUnit* unit = FindUnit(ReadField(*event, CKVEvent_UNITLOSSES::kUnit))) {
      losses.push_back(ReadField(*event, F32Field{28}));
      unit->TakeLosses(losses.back());
    }
    return 3;
  }
  int OnUnitDelete(CKVEvent* event) override {
    if (CUnit* unit = FindUnit(ReadField(*event, CKVEvent_UNITMOVECANCEL::kUnit))) {
      ++deleted;
      unit->dead = 1;
      delete unit;
    }
    return 3;
  }
  int OnProvinceChangeControl(CKVEvent* event) override {
    ++controlChanges;
    lastProvince = ReadField(*event, CKVEvent_PROVCHANGECONTROL::kCountry);
    if (CProvince* province = GetProvince(lastProvince)) province->SetOwner(this);
    return 3;
  }
  int OnBattleWon(CKVEvent*) override { return ++won, 3; }
  int OnBattleLost(CKVEvent*) override { return ++lost, 3; }
  int OnSiegeWon(CKVEvent*) override { return ++siegesWon, 3; }
  int OnSiegeLost(CKVEvent*) override { return ++siegesLost, 3; }

  std::vector<float> losses;
  int deleted = 0, controlChanges = 0, lastProvince = 0;
  int won = 0, lost = 0, siegesWon = 0, siegesLost = 0;
};

CCountry* MakeTestCountry(int) { return new TestCountry; }

constexpr int kBattleProvince = 10;
constexpr int kRetreatProvince = 11;
constexpr int kSeaProvince = 120;

class CombatTest : public DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    country_test::CountryWorldTest::WritePictures();
    previousClock_ = g_GameClock;
    g_GameClock = &clock_;
    clock_.SetDate(CDate(0, 0, 1250));
    g_Scheduler.Clear();
    receivers::ResetHooks();
    receivers::Registered().isGameRunning = [] { return true; };
    RegisterKeywords();
    InitObjectIndexes(g_NullId);
    CreateProvinceRecords();
    ClearCountryTable();
    ClearControlTypes();
    g_ControlTypes.fill(kControlComputer);
    SetComputerPlayerFactory(&MakeTestCountry);
    g_PlayerCountry = nullptr;
    CreateRequestDispatcher();
    manager_ = std::make_unique<CCombatManager>();
    for (int id : {kBattleProvince, kRetreatProvince}) {
      CProvince& p = *GetProvince(id);
      p.terrain = 0;
      p.SetNeighbourCount(1, 1);
      p.SetNeighbourEntry(0, {id == kBattleProvince ? kRetreatProvince : kBattleProvince, 0, 0});
    }
    GetProvince(kSeaProvince)->terrain = 5;
    a_ = static_cast<TestCountry*>(CreateCountry(1));
    b_ = static_cast<TestCountry*>(CreateCountry(2));
    a_->SetWar(2);
    b_->SetWar(1);
    GetProvince(kBattleProvince)->SetOwnerQuiet(b_);
    GetProvince(kRetreatProvince)->SetOwnerQuiet(b_);
  }

  void TearDown() override {
    g_Scheduler.Clear();
    for (int id = 0; id <= 142; ++id) {
      if (CProvince* p = GetProvince(id)) p->ClearGameObjects();
    }
    manager_.reset();
    DestroyRequestDispatcher();
    delete g_CountryList;
    g_CountryList = nullptr;
    ClearCountryTable();
    ClearControlTypes();
    SetComputerPlayerFactory(nullptr);
    DestroyProvinceRecords();
    FreeObjectIndexes();
    SetProvinceHooks({});
    SetUnitServices({});
    SetCountryHooks({});
    receivers::ResetHooks();
    g_GameClock = previousClock_;
    DataFolderTest::TearDown();
  }



  // An army of spears (and swords) standing in the province.
  CLandUnit* Army(CCountry* owner, int province, float spears, float swords = 0.0f) {
    auto* army = new CLandUnit(owner);
    army->AssignNewId();
    army->troops[0] = spears;
    army->troops[1] = swords;
    army->location = province;
    owner->units.Append(army);
    GetProvince(province)->AddUnit(army);
    return army;
  }

  CNavalUnit* Fleet(CCountry* owner, int province, float ledungs) {
    auto* fleet = new CNavalUnit(owner);
    fleet->AssignNewId();
    fleet->ships[0] = ledungs;
    fleet->location = province;
    owner->units.Append(fleet);
    GetProvince(province)->AddUnit(fleet);
    return fleet;
  }

  Combat* OnlyCombat(int province) {
    const CList<Combat*>* list = GetProvince(province)->Combats();
    if (!list || list->Count() != 1) return nullptr;
    return list->First().Item();
  }

  // One game day: the date moves on and every due event runs.
  void Day() {
    CDate date = clock_.GetDate();
    date.AddDays(1);
    clock_.SetDate(date);
    g_Scheduler.DispatchDue();
  }
  void Month() {
    for (int i = 0; i < 30; ++i) Day();
  }

  CGameClock clock_{15};
  CGameClock* previousClock_ = nullptr;
  std::unique_ptr<CCombatManager> manager_;
  TestCountry* a_ = nullptr;
  TestCountry* b_ = nullptr;
};

// The factor of the formula: random x 0.01 x V x 0.2, each step a 32-bit float.
float Factor(int random, float v) {
  if (!(v > 0.0f)) return 0.0f;
  float f = static_cast<float>(random) * 0.01f;
  f = f * v;
  return f * 0.2f;
}

TEST_F(CombatTest, SeededBattleTakesTheFormulaLossesPhaseByPhase) {
  CLandUnit* attacker = Army(a_, kBattleProvince, 3000.0f, 100.0f);
  Army(b_, kBattleProvince, 2500.0f, 50.0f);
  platform::GameSrand(1234);
  CCombatManager::CheckUnit(attacker, kBattleProvince);
  Combat* combat = OnlyCombat(kBattleProvince);
  ASSERT_NE(combat, nullptr);
  EXPECT_EQ(combat->type, kCombatTypeLand);
  EXPECT_STREQ(combat->GetName(),
               ("Landcombat " + std::to_string(combat->Id().number) + " in Prov10").c_str());
  CCombatSide& att = *combat->GetAttackers();
  CCombatSide& def = *combat->GetDefenders();
  ASSERT_EQ(att.GetUnits()->Count(), 1);
  ASSERT_EQ(def.GetUnits()->Count(), 1);
  EXPECT_EQ(attacker->fieldCombat, combat);

  // The start draws the attackers' number first, then the defenders'.
  platform::GameSrand(1234);
  const int rA = platform::GameRand() % 20;
  const int rD = platform::GameRand() % 20;
  EXPECT_EQ(att.random, rA);
  EXPECT_EQ(def.random, rD);
  float fA = Factor(rA, def.GetDefenceSum());
  float fD = Factor(rD, att.GetAttackSum());
  EXPECT_EQ(att.factor, fA);
  EXPECT_EQ(def.factor, fD);

  for (int phase = 1; phase <= 7 && !combat->IsEnded(); ++phase) {
    // The fifth phase draws new numbers against the sums of that day; the factors of the
    // phases between stay, though the sums have dropped.
    const float attackSum = att.GetAttackSum();
    const float defenceSum = def.GetDefenceSum();
    a_->losses.clear();
    b_->losses.clear();
    Day();
    if (phase == 5) {
      fA = Factor(att.random, defenceSum);
      fD = Factor(def.random, attackSum);
    }
    EXPECT_EQ(combat->phase, phase % 5) << phase;
    EXPECT_EQ(att.factor, fA) << phase;
    EXPECT_EQ(def.factor, fD) << phase;
    ASSERT_EQ(a_->losses.size(), 1u) << phase;
    ASSERT_EQ(b_->losses.size(), 1u) << phase;
    EXPECT_NEAR(a_->losses[0], fA, fA * 1e-5f) << phase;
    EXPECT_NEAR(b_->losses[0], fD, fD * 1e-5f) << phase;
  }
  EXPECT_FALSE(combat->IsEnded());
}

TEST_F(CombatTest, LossesAreSplitByStrength) {
  CLandUnit* first = Army(a_, kBattleProvince, 30.0f);
  Army(a_, kBattleProvince, 10.0f);
  Army(b_, kBattleProvince, 500.0f);
  CCombatManager::CheckUnit(first, kBattleProvince);
  Combat* combat = OnlyCombat(kBattleProvince);
  ASSERT_NE(combat, nullptr);
  ASSERT_EQ(combat->GetAttackers()->GetUnits()->Count(), 2);
  a_->losses.clear();
  combat->PostResult(10.0f, true);
  ASSERT_EQ(a_->losses.size(), 2u);
  EXPECT_FLOAT_EQ(a_->losses[0], 7.5f);
  EXPECT_FLOAT_EQ(a_->losses[1], 2.5f);
}

TEST_F(CombatTest, DecisiveVictoryThresholds) {
  Combat* combat = GetProvince(kRetreatProvince)->CreateCombat(1, NewObjectId(), CDate());
  ASSERT_NE(combat, nullptr);
  struct Case {
    int wStart, wNow, lStart, lNow;
    bool decisive;
  };
  const Case cases[] = {
      {20000, 18000, 12000, 4000, true},
      {9999, 9999, 9999, 0, false},
      {20000, 15000, 12000, 4000, false},  // the winner lost more than half the loser's loss
      {20000, 20000, 12000, 4100, false},  // the loser lost less than two thirds
  };
  for (const Case& c : cases) {
    CLandUnit* w = Army(a_, kRetreatProvince, static_cast<float>(c.wNow));
    CLandUnit* l = Army(b_, kRetreatProvince, static_cast<float>(c.lNow));
    CLandCombatSide winner(true), loser(false);
    winner.combat = combat;
    loser.combat = combat;
    winner.units.Append(w);
    loser.units.Append(l);
    winner.totalStrength = c.wStart;
    loser.totalStrength = c.lStart;
    combat->CheckDecisiveVictory(&winner, &loser);
    EXPECT_EQ(combat->decisive, c.decisive) << c.wStart << " " << c.lNow;
  }
}

TEST_F(CombatTest, AWonBattleEndsTakesTheProvinceAndSendsResults) {
  CLandUnit* attacker = Army(a_, kBattleProvince, 5000.0f);
  CLandUnit* defender = Army(b_, kBattleProvince, 1.0f);
  CCombatManager::CheckUnit(attacker, kBattleProvince);
  Combat* combat = OnlyCombat(kBattleProvince);
  ASSERT_NE(combat, nullptr);
  const CObjectId id = combat->Id();
  // The defender is worn down; a small army dies in the first phase it takes losses.
  for (int day = 0; day < 40 && FindCombat(id); ++day) Day();
  EXPECT_EQ(FindCombat(id), nullptr);
  EXPECT_EQ(b_->deleted, 1);
  EXPECT_EQ(a_->won, 1);
  EXPECT_EQ(b_->lost, 1);
  EXPECT_EQ(a_->controlChanges, 1);
  EXPECT_EQ(a_->lastProvince, kBattleProvince);
  EXPECT_FALSE(attacker->IsInCombat());
  (void)defender;
}

// A join for a unit in another province, or one already in a battle, is dropped.
TEST_F(CombatTest, JoinsNeedTheProvinceAndNoOtherFightOfTheKind) {
  CLandUnit* attacker = Army(a_, kBattleProvince, 500.0f);
  Army(b_, kBattleProvince, 500.0f);
  CCombatManager::CheckUnit(attacker, kBattleProvince);
  g_Scheduler.DispatchDue();
  Combat* combat = OnlyCombat(kBattleProvince);
  ASSERT_NE(combat, nullptr);
  ASSERT_EQ(attacker->fieldCombat, combat);
  CLandUnit* elsewhere = Army(a_, kRetreatProvince, 300.0f);
  CLandUnit* fresh = Army(a_, kBattleProvince, 300.0f);
  struct Case {
    CUnit* unit;
    bool joins;
  } cases[] = {{elsewhere, false}, {attacker, false}, {fresh, true}};
  for (const Case& c : cases) {
    const int before = combat->attackers->GetUnits()->Count();
    combat->PostJoinAttacker(c.unit);
    g_Scheduler.DispatchDue();
    EXPECT_EQ(combat->attackers->GetUnits()->Count(), before + (c.joins ? 1 : 0));
    EXPECT_EQ(c.unit->fieldCombat == combat, c.unit != elsewhere);
  }
}

TEST_F(CombatTest, BothSidesBrokenIsADraw) {
  CLandUnit* attacker = Army(a_, kBattleProvince, 100.0f);
  Army(b_, kBattleProvince, 100.0f);
  CCombatManager::CheckUnit(attacker, kBattleProvince);
  Combat* combat = OnlyCombat(kBattleProvince);
  ASSERT_NE(combat, nullptr);
  combat->attackers->broken = true;
  combat->defenders->broken = true;
  const CObjectId id = combat->Id();
  combat->End();
  EXPECT_TRUE(combat->IsEnded());
  EXPECT_EQ(a_->won + a_->lost + b_->won + b_->lost, 0);
  EXPECT_EQ(a_->controlChanges, 0);
  combat->End();  // once only
  g_Scheduler.DispatchDue();
  EXPECT_EQ(FindCombat(id), nullptr);
}

TEST_F(CombatTest, RetreatWithAndWithoutADestination) {
  CLandUnit* attacker = Army(a_, kBattleProvince, 1000.0f);
  CLandUnit* defender = Army(b_, kBattleProvince, 1000.0f);
  CCombatManager::CheckUnit(attacker, kBattleProvince);
  Combat* combat = OnlyCombat(kBattleProvince);
  ASSERT_NE(combat, nullptr);
  std::vector<CObjectId> marches;
  SetRequestService(3, [&](CKVEvent* e, const RequestSender&) {
    if (e->GetType() == _CKVEVT_UNITMOVE_ADD_DEST_) {
      marches.push_back(ReadField(*e, CKVEvent_UNITMOVE_ADD_DEST::kUnit));
      EXPECT_EQ(ReadField(*e, CKVEvent_UNITMOVE_ADD_DEST::kTarget), kRetreatProvince);
    }
    return 3;
  });
  const float before = attacker->GetStrengthF();
  const float factor = combat->GetAttackers()->factor;
  combat->GetAttackers()->RequestRetreat(kRetreatProvince);
  ClearRequestService(3);
  // One more loss step, then the march; the combat ends with the defenders' win.
  EXPECT_NEAR(before - attacker->GetStrengthF(), factor, 0.05f);
  ASSERT_EQ(marches.size(), 1u);
  EXPECT_EQ(marches[0], attacker->Id());
  EXPECT_TRUE(combat->IsEnded());
  EXPECT_FALSE(attacker->IsInCombat());
  EXPECT_EQ(b_->won, 1);
  EXPECT_EQ(a_->lost, 1);

  // Without a province to go to the retreating army is destroyed.
  g_Scheduler.DispatchDue();
  CLandUnit* second = Army(a_, kBattleProvince, 1000.0f);
  CCombatManager::CheckUnit(second, kBattleProvince);
  Combat* next = OnlyCombat(kBattleProvince);
  ASSERT_NE(next, nullptr);
  const int deletedBefore = a_->deleted;
  GetProvince(kBattleProvince)->SetNeighbourCount(0, 0);
  next->GetAttackers()->RequestRetreat(kRetreatProvince);
  EXPECT_EQ(a_->deleted, deletedBefore + 1);
  EXPECT_TRUE(next->IsEnded());
  (void)defender;
}

// A retreat out to sea, where the army's own fleet lies, through the real unit server. With
// room aboard the army marches off retreating; when the fleet serves another commander the
// march cannot be planned: the retreat ends where the army stands, on every machine through
// the cancel that is sent, and the army fights the victors again.
TEST_F(CombatTest, ARetreatThatCannotMarchOffEndsWhereTheArmyStands) {
  struct Case {
    bool otherCommander;
    const char* what;
  } cases[] = {{false, "room aboard"}, {true, "the fleet serves another commander"}};
  CProvince& battle = *GetProvince(kBattleProvince);
  CProvince& sea = *GetProvince(kSeaProvince);
  battle.SetNeighbourCount(2, 1);
  battle.SetNeighbourEntry(0, {kRetreatProvince, 0, 0});
  battle.SetNeighbourEntry(1, {kSeaProvince, 0, 0});
  sea.SetNeighbourCount(1, 0);
  sea.SetNeighbourEntry(0, {kBattleProvince, 0, 0});
  sea.seaShore = true;
  receivers::Registered().isSessionOpen = [] { return true; };
  UnitServer server;
  int otherAgent = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CLandUnit* attacker = Army(a_, kBattleProvince, 1000.0f);
    CLandUnit* defender = Army(b_, kBattleProvince, 1000.0f);
    CNavalUnit* fleet = Fleet(a_, kSeaProvince, 100.0f);
    if (c.otherCommander) fleet->SetAgent(reinterpret_cast<CAIAgent*>(&otherAgent));
    ASSERT_EQ(attacker->ChooseRetreatProvince(), kSeaProvince);
    CCombatManager::CheckUnit(attacker, kBattleProvince);
    Combat* combat = OnlyCombat(kBattleProvince);
    ASSERT_NE(combat, nullptr);
    g_Scheduler.FlushOutgoing();

    combat->GetAttackers()->RequestRetreat(kSeaProvince);
    EXPECT_TRUE(combat->IsEnded());
    EXPECT_FALSE(attacker->IsInCombat());
    bool cancelSent = false;
    for (const CKVNetEvent* copy : g_Scheduler.Outgoing()) {
      cancelSent = cancelSent || (copy->GetType() == _CKVEVT_UNITMOVECANCEL_ &&
                                  copy->GetReceiver() == attacker->Id());
    }
    g_Scheduler.FlushOutgoing();
    if (!c.otherCommander) {
      EXPECT_EQ(attacker->path.Count(), 1);
      EXPECT_TRUE(attacker->retreat);
      EXPECT_FALSE(cancelSent);
    } else {
      EXPECT_TRUE(attacker->path.IsEmpty());
      EXPECT_FALSE(attacker->retreat);
      EXPECT_TRUE(cancelSent);
    }
    // The ended combat is deleted; an army still in the province takes on the victors.
    g_Scheduler.DispatchDue();
    g_Scheduler.FlushOutgoing();
    EXPECT_EQ(attacker->IsInCombat(), c.otherCommander);
    EXPECT_EQ(defender->IsInCombat(), c.otherCommander);

    server.ClearPendingMove(attacker);
    for (CProvince* p : {&battle, &sea}) p->ClearGameObjects();
    g_Scheduler.Clear();
  }
  receivers::Registered().isSessionOpen = nullptr;
}

TEST_F(CombatTest, SiegeOfAFortressFallsWithinFiveToTenMonthsPerLevel) {
  for (int level : {1, 2}) {
    SCOPED_TRACE(level);
    CProvince& p = *GetProvince(kBattleProvince);
    p.SetOwnerQuiet(b_);
    p.SetBuildingLevel(kBuildingFortress, level);
    CLandUnit* army = Army(a_, kBattleProvince, 1200.0f);
    CCombatManager::CheckUnit(army, kBattleProvince);
    Combat* combat = OnlyCombat(kBattleProvince);
    ASSERT_NE(combat, nullptr);
    Siegecombat* siege = combat->AsSiegecombat();
    ASSERT_NE(siege, nullptr);
    EXPECT_EQ(siege->type, kCombatTypeSiege);
    EXPECT_EQ(siege->fortressValue, 10 * level);
    CLandUnit* garrison = siege->GetFortressSide()->GetGarrison();
    ASSERT_NE(garrison, nullptr);
    EXPECT_FLOAT_EQ(garrison->troops[0], 100.0f * level);
    EXPECT_EQ(garrison->country, b_);
    const CObjectId id = siege->Id();
    const int before = a_->controlChanges;
    int months = 0;
    while (FindCombat(id) && months < 20) {
      Month();
      ++months;
    }
    EXPECT_EQ(FindCombat(id), nullptr);
    EXPECT_GE(months, 5 * level);
    EXPECT_LE(months, 10 * level + 1);
    EXPECT_EQ(a_->controlChanges, before + 1);
    EXPECT_GE(a_->siegesWon, 1);
    EXPECT_EQ(p.GetOwner(), a_);
    const std::vector<CUnit*> units = Items(p.units);
    p.ClearGameObjects();
    for (CUnit* unit : units) delete unit;
  }
}

TEST_F(CombatTest, AssaultWithdrawsTheMonthlyStep) {
  CProvince& p = *GetProvince(kBattleProvince);
  p.SetBuildingLevel(kBuildingFortress, 3);
  CLandUnit* army = Army(a_, kBattleProvince, 100.0f);
  CCombatManager::CheckUnit(army, kBattleProvince);
  Siegecombat* siege = OnlyCombat(kBattleProvince)->AsSiegecombat();
  ASSERT_NE(siege, nullptr);
  auto pendingPhases = [&] {
    std::vector<CDate> dates;
    g_Scheduler.ForEach([&](CKVEvent* e) {
      if (e->GetType() == _CKVEVT_COMBAT_PHASE_ && e->GetReceiver() == siege->Id()) {
        dates.push_back(e->GetDate());
      }
    });
    return dates;
  };
  ASSERT_EQ(pendingPhases().size(), 1u);
  siege->StartAssault();
  EXPECT_EQ(siege->type, kCombatTypeAssault);
  std::vector<CDate> dates = pendingPhases();
  ASSERT_EQ(dates.size(), 1u);
  CDate tomorrow = clock_.GetDate();
  tomorrow.AddDays(1);
  EXPECT_EQ(dates[0], tomorrow);
  siege->StartAssault();  // already in assault: nothing
  EXPECT_EQ(pendingPhases().size(), 1u);
  // The daily battle against the garrison.
  const float garrisonBefore = siege->GetFortressSide()->GetGarrison()->GetStrengthF();
  Day();
  Day();
  CLandUnit* garrison = siege->GetFortressSide()->GetGarrison();
  if (garrison && siege->defenders->factor > 0.0f) {
    EXPECT_LT(garrison->GetStrengthF(), garrisonBefore);
  }
}

TEST_F(CombatTest, EntryRulesOfTheManager) {
  CProvince& p = *GetProvince(kBattleProvince);
  // No fortress, no enemy: the province is taken.
  CLandUnit* army = Army(a_, kBattleProvince, 100.0f);
  CCombatManager::CheckUnit(army, kBattleProvince);
  g_Scheduler.DispatchDue();
  EXPECT_EQ(p.Combats(), nullptr);
  EXPECT_EQ(a_->controlChanges, 1);

  // A strong army marching past an enemy fortress goes on; a weak one lays siege.
  EXPECT_EQ(p.GetOwner(), a_);
  p.SetOwnerQuiet(b_);
  p.SetBuildingLevel(kBuildingFortress, 1);
  army->path.Append(kRetreatProvince);
  army->troops[0] = 60.0f;
  CCombatManager::CheckUnit(army, kBattleProvince);
  EXPECT_EQ(p.Combats(), nullptr);
  army->troops[0] = 40.0f;
  CCombatManager::CheckUnit(army, kBattleProvince);
  ASSERT_NE(p.siege, nullptr);
  EXPECT_EQ(army->heldCombat, p.siege);
  for (int id = 0; id < 1; ++id) p.ClearGameObjects();

  // At peace: the foreign flag keeps it from both.
  a_->EndWar(2);
  b_->EndWar(1);
  CLandUnit* other = Army(a_, kBattleProvince, 100.0f);
  other->foreign = 1;
  const int changes = a_->controlChanges;
  CCombatManager::CheckUnit(other, kBattleProvince);
  g_Scheduler.DispatchDue();
  EXPECT_EQ(p.Combats(), nullptr);
  EXPECT_EQ(a_->controlChanges, changes);
}

TEST_F(CombatTest, NoSiegeInAProvinceWithoutAnOwner) {
  CProvince& p = *GetProvince(kBattleProvince);
  p.owner = nullptr;
  p.SetBuildingLevel(kBuildingFortress, 2);
  EXPECT_EQ(p.CreateCombat(kCombatTypeSiege, NewObjectId(), CDate()), nullptr);
  EXPECT_EQ(p.Combats(), nullptr);
}

TEST_F(CombatTest, JoinPrefersTheOwnCountrysFightThenTheOlder) {
  CProvince& p = *GetProvince(kBattleProvince);
  auto* c = static_cast<TestCountry*>(CreateCountry(3));
  c->SetWar(2);
  b_->SetWar(3);
  // Two battles: A against B (older), C against B (newer).
  CLandUnit* a1 = Army(a_, kBattleProvince, 1000.0f);
  CLandUnit* b1 = Army(b_, kBattleProvince, 1000.0f);
  Combat* older = CCombatManager::CreateCombat(&p, 1, NewObjectId(), a1, b1);
  ASSERT_NE(older, nullptr);
  CLandUnit* c1 = Army(c, kBattleProvince, 1000.0f);
  CLandUnit* b2 = Army(b_, kBattleProvince, 1000.0f);
  // b2 joined the older battle when it was made? It was not there yet.
  Combat* newer = CCombatManager::CreateCombat(&p, 1, NewObjectId(), c1, b2);
  ASSERT_NE(newer, nullptr);
  ASSERT_EQ(p.Combats()->Count(), 2);
  // A fresh army of C joins the battle where C fights (the newer).
  CLandUnit* c2 = Army(c, kBattleProvince, 500.0f);
  EXPECT_EQ(CCombatManager::FindCombatToJoin(&p, c2), 1);
  EXPECT_EQ(c2->fieldCombat, newer);
  // A fresh army of a fourth country at war with B only joins the older.
  auto* d = static_cast<TestCountry*>(CreateCountry(4));
  d->SetWar(2);
  b_->SetWar(4);
  CLandUnit* d1 = Army(d, kBattleProvince, 500.0f);
  EXPECT_EQ(CCombatManager::FindCombatToJoin(&p, d1), 1);
  EXPECT_EQ(d1->fieldCombat, older);
}

TEST_F(CombatTest, NavalEngagementRules) {
  CNavalUnit* a = Fleet(a_, kSeaProvince, 10.0f);
  CNavalUnit* b = Fleet(b_, kSeaProvince, 10.0f);
  // Both stand still: always.
  EXPECT_TRUE(CCombatManager::CheckNavalEngagement(a, b));
  // A fleet of strength 0 meeting a moving enemy next to the enemy's coast never engages.
  CNavalUnit* empty = Fleet(a_, kSeaProvince, 0.0f);
  b->path.Append(kSeaProvince + 1);
  CProvince& sea = *GetProvince(kSeaProvince);
  sea.SetNeighbourCount(1, 0);
  sea.SetNeighbourEntry(0, {kRetreatProvince, 0, 0});
  for (int i = 0; i < 50; ++i) EXPECT_FALSE(CCombatManager::CheckNavalEngagement(empty, b));
  // Two standing fleets start a sea battle.
  b->path.RemoveAll();
  EXPECT_EQ(CCombatManager::StartCombat(&sea, a), kCombatTypeNaval);
  ASSERT_NE(sea.Combats(), nullptr);
  EXPECT_EQ(sea.Combats()->First().Item()->type, kCombatTypeNaval);
}

TEST_F(CombatTest, SurvivorsStartAgainAfterABattle) {
  CProvince& p = *GetProvince(kBattleProvince);
  CLandUnit* a1 = Army(a_, kBattleProvince, 1000.0f);
  CLandUnit* b1 = Army(b_, kBattleProvince, 1000.0f);
  Combat* first = CCombatManager::CreateCombat(&p, 1, NewObjectId(), a1, b1);
  ASSERT_NE(first, nullptr);
  const CObjectId firstId = first->Id();
  // A second enemy army stands idle beside the battle (it came in afterwards).
  CLandUnit* b2 = new CLandUnit(b_);
  b2->AssignNewId();
  b2->troops[0] = 800.0f;
  b2->location = kBattleProvince;
  b_->units.Append(b2);
  p.AddUnit(b2);
  // The first defender dies; the battle ends and the survivor takes on b2 at once.
  CCombatManager::RemoveUnitFromCombat(first, b1, false);
  EXPECT_TRUE(first->IsEnded());
  g_Scheduler.DispatchDue();
  Combat* next = OnlyCombat(kBattleProvince);
  ASSERT_NE(next, nullptr);
  EXPECT_NE(next->Id(), firstId);  // the first one is deleted: compare ids, not addresses
  EXPECT_EQ(FindCombat(firstId), nullptr);
  EXPECT_EQ(a1->fieldCombat, next);
  EXPECT_EQ(b2->fieldCombat, next);
}

TEST_F(CombatTest, CombatBlockRoundTrips) {
  CProvince& p = *GetProvince(kBattleProvince);
  p.SetBuildingLevel(kBuildingFortress, 2);
  CLandUnit* army = Army(a_, kBattleProvince, 300.0f);
  CCombatManager::CheckUnit(army, kBattleProvince);
  Siegecombat* siege = OnlyCombat(kBattleProvince)->AsSiegecombat();
  ASSERT_NE(siege, nullptr);
  siege->fortressValue = 13;
  siege->GetFortressSide()->GetGarrison()->troops[0] = 150.0f;
  const CObjectId id = siege->Id();
  CDataNode* node = WriteCombat(siege);
  ASSERT_NE(node, nullptr);
  {
    CParseContext out("combat.kvg", "w");
    ASSERT_TRUE(out.IsOpen());
    CPairNode pair(new CIdentifierNode("combat"), node);
    ASSERT_EQ(pair.Write(out, 0), 0);
    out.Close();
  }
  // Gone, then read back on a fresh province.
  p.ClearGameObjects();
  g_Scheduler.Clear();
  ASSERT_EQ(FindCombat(id), nullptr);
  p.AddUnit(army);
  CParseContext in("combat.kvg", "r");
  ASSERT_EQ(in.ReadStatement(), 1);
  EXPECT_STREQ(in.key.text, "combat");
  Combat* read = ReadCombat(in);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->Id(), id);
  Siegecombat* back = read->AsSiegecombat();
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->type, kCombatTypeSiege);
  EXPECT_EQ(back->fortressValue, 13);
  ASSERT_NE(back->GetFortressSide()->GetGarrison(), nullptr);
  EXPECT_FLOAT_EQ(back->GetFortressSide()->GetGarrison()->troops[0], 150.0f);
  EXPECT_EQ(army->heldCombat, read);
  EXPECT_EQ(back->startDate, CDate(0, 0, 1250));
}

// A garrison of fewer than no spears, from a file or from the host's event, has none.
TEST_F(CombatTest, NegativeGarrisonCountsAreNone) {
  CProvince& p = *GetProvince(kBattleProvince);
  p.SetBuildingLevel(kBuildingFortress, 1);
  CLandUnit* army = Army(a_, kBattleProvince, 300.0f);
  WriteFile("neg.kvg", "combat = { id = { type = 4712 id = 99 } type = siege province = 10 "
                       "date = { year = 1250 month = january day = 0 } attackers = { { type = "
                       "4712 id = " + std::to_string(army->Id().number) +
                       " } } fortress = { spear = -50 } value = 4 }");
  CParseContext in("neg.kvg", "r");
  ASSERT_EQ(in.ReadStatement(), 1);
  Combat* read = ReadCombat(in);
  ASSERT_NE(read, nullptr);
  ASSERT_NE(read->AsSiegecombat()->GetFortressSide()->GetGarrison(), nullptr);
  EXPECT_FLOAT_EQ(read->AsSiegecombat()->GetFortressSide()->GetGarrison()->troops[0], 0.0f);
  EXPECT_EQ(read->AsSiegecombat()->fortressValue, 4);

  // A client makes the garrison the host's event names.
  p.ClearGameObjects();
  g_Scheduler.Clear();
  receivers::Registered().isServer = [] { return false; };
  Combat* siege = p.CreateCombat(kCombatTypeSiege, NewObjectId(), CDate());
  ASSERT_NE(siege, nullptr);
  ASSERT_EQ(siege->AsSiegecombat()->GetFortressSide()->GetGarrison(), nullptr);
  auto* event = new CKVEvent_CREATE_FORTRESS_UNIT(_CKVEVT_CREATE_FORTRESS_UNIT_, siege->Id());
  event->Set(CKVEvent_CREATE_FORTRESS_UNIT::kCombat, siege->Id());
  event->Set(CKVEvent_CREATE_FORTRESS_UNIT::kFortress, NewObjectId());
  event->Set(CKVEvent_CREATE_FORTRESS_UNIT::kStrength, std::int32_t{-100});
  DispatchAndDeleteEvent(event);
  CLandUnit* garrison = siege->AsSiegecombat()->GetFortressSide()->GetGarrison();
  ASSERT_NE(garrison, nullptr);
  EXPECT_FLOAT_EQ(garrison->troops[0], 0.0f);
  receivers::Registered().isServer = nullptr;
}

TEST_F(CombatTest, ACombatBlockWithAnUnknownKeyYieldsNoCombat) {
  WriteFile("bad.kvg",
            "combat = { id = { type = 4712 id = 99 } type = land province = 10 "
            "colour = 3 }\n");
  CParseContext in("bad.kvg", "r");
  ASSERT_EQ(in.ReadStatement(), 1);
  EXPECT_EQ(ReadCombat(in), nullptr);
  EXPECT_EQ(GetProvince(kBattleProvince)->Combats(), nullptr);
}

TEST_F(CombatTest, CountryTakesAProvinceAndBooksTheResults) {
  g_ControlTypes[5] = kControlRemotePlayer;
  g_ControlTypes[6] = kControlRemotePlayer;
  CCountry* taker = CreateCountry(5);
  CCountry* loser = CreateCountry(6);
  taker->SetWar(6);
  loser->SetWar(5);
  CProvince& p = *GetProvince(kRetreatProvince);
  p.SetOwnerQuiet(loser);
  GetProvince(kBattleProvince)->SetOwnerQuiet(loser);
  const float takerVp = taker->vp;
  const float loserVp = loser->vp;
  auto* change =
      new CKVEvent_PROVCHANGECONTROL(_CKVEVT_PROVCHANGECONTROL_, CObjectId(kIdKindCountry, 5));
  change->Set(CKVEvent_PROVCHANGECONTROL::kCountry, std::int32_t{kRetreatProvince});
  DispatchAndDeleteEvent(change);
  EXPECT_EQ(p.GetOwner(), taker);
  EXPECT_FLOAT_EQ(taker->vp - takerVp, 50.0f);
  EXPECT_FLOAT_EQ(loser->vp - loserVp, -20.0f);

  const std::int32_t losers[] = {6};
  auto* won =
      new CKVEvent_PROVBATTLEWON(_CKVEVT_PROVBATTLEWON_, CObjectId(kIdKindCountry, 5), losers);
  won->Set(CKVEvent_PROVBATTLEWON::kProvince, std::int32_t{kBattleProvince});
  DispatchAndDeleteEvent(won);
  EXPECT_FLOAT_EQ(taker->vp - takerVp, 60.0f);
  auto* lost = new CKVEvent_PROVBATTLELOST(_CKVEVT_PROVBATTLELOST_, CObjectId(kIdKindCountry, 6));
  lost->Set(CKVEvent_PROVBATTLELOST::kProvince, std::int32_t{kBattleProvince});
  DispatchAndDeleteEvent(lost);
  EXPECT_FLOAT_EQ(loser->vp - loserVp, -25.0f);
  // A lost siege costs the fortress points of a province the loser still holds, and
  // nothing for one it no longer holds.
  GetProvince(kBattleProvince)->SetBuildingLevel(kBuildingFortress, 2);
  for (int province : {kBattleProvince, kRetreatProvince}) {
    auto* siegeLost =
        new CKVEvent_PROVBATTLELOST(_CKVEVT_PROVSIEGELOST_, CObjectId(kIdKindCountry, 6));
    siegeLost->Set(CKVEvent_PROVBATTLELOST::kProvince, std::int32_t{province});
    DispatchAndDeleteEvent(siegeLost);
  }
  EXPECT_FLOAT_EQ(loser->basevp.values[2], -3.0f);
  // A province id off the map changes nothing.
  auto* bad =
      new CKVEvent_PROVCHANGECONTROL(_CKVEVT_PROVCHANGECONTROL_, CObjectId(kIdKindCountry, 5));
  bad->Set(CKVEvent_PROVCHANGECONTROL::kCountry, std::int32_t{4000});
  DispatchAndDeleteEvent(bad);
  EXPECT_FLOAT_EQ(taker->vp - takerVp, 60.0f);
}

TEST_F(CombatTest, PeaceEndsTheCombatAsADraw) {
  CLandUnit* attacker = Army(a_, kBattleProvince, 1000.0f);
  CLandUnit* defender = Army(b_, kBattleProvince, 1000.0f);
  CCombatManager::CheckUnit(attacker, kBattleProvince);
  Combat* combat = OnlyCombat(kBattleProvince);
  ASSERT_NE(combat, nullptr);
  EXPECT_TRUE(combat->IsValid());
  const CObjectId id = combat->Id();
  a_->EndWar(2);
  b_->EndWar(1);
  EXPECT_FALSE(combat->IsValid());
  CCombatManager::CheckCountry(a_);
  EXPECT_TRUE(combat->IsEnded());
  EXPECT_EQ(a_->won + a_->lost + b_->won + b_->lost, 0);
  g_Scheduler.DispatchDue();
  EXPECT_EQ(FindCombat(id), nullptr);
  EXPECT_FALSE(attacker->IsInCombat());
  EXPECT_FALSE(defender->IsInCombat());
  EXPECT_EQ(GetProvince(kBattleProvince)->Combats(), nullptr);
}

TEST_F(CombatTest, AttritionToNothingTakesTheUnitOutThenDeletesIt) {
  CLandUnit* attacker = Army(a_, kBattleProvince, 1000.0f);
  CLandUnit* second = Army(a_, kBattleProvince, 1000.0f);
  Army(b_, kBattleProvince, 1000.0f);
  CCombatManager::CheckUnit(attacker, kBattleProvince);
  Combat* combat = OnlyCombat(kBattleProvince);
  ASSERT_NE(combat, nullptr);
  ASSERT_EQ(combat->GetAttackers()->GetUnits()->Count(), 2);
  CCombatManager::ApplyAttrition(second);  // strength left: untouched
  EXPECT_EQ(combat->GetAttackers()->GetUnits()->Count(), 2);
  second->troops[0] = 0.0f;
  CCombatManager::ApplyAttrition(second);
  EXPECT_EQ(a_->deleted, 1);
  EXPECT_EQ(combat->GetAttackers()->GetUnits()->Count(), 1);
  EXPECT_FALSE(combat->IsEnded());
}

// A revolt takes the besieged owner's last province: the siege ends as a draw, the owner is
// annexed and deleted, and the armies that come later meet the rebels' fortress, never the
// old owner's garrison.
TEST_F(CombatTest, ARevoltInABesiegedLastProvinceEndsTheSiege) {
  CCountry* rebels = CreateCountry(kRebelCountryId);
  GetProvince(kRetreatProvince)->SetOwnerQuiet(a_);
  CProvince& p = *GetProvince(kBattleProvince);
  p.SetBuildingLevel(kBuildingFortress, 1);
  CLandUnit* army = Army(a_, kBattleProvince, 500.0f);
  CCombatManager::CheckUnit(army, kBattleProvince);
  Combat* combat = OnlyCombat(kBattleProvince);
  ASSERT_NE(combat, nullptr);
  ASSERT_TRUE(combat->IsSiege());
  ASSERT_EQ(combat->AsSiegecombat()->GetFortressSide()->GetGarrison()->country, b_);
  const CObjectId siegeId = combat->Id();

  p.Revolt();
  EXPECT_EQ(p.GetOwner(), rebels);
  EXPECT_EQ(GetCountry(2), nullptr) << "the last province annexed its owner";
  EXPECT_TRUE(combat->IsEnded());
  EXPECT_EQ(combat->AsSiegecombat()->GetFortressSide()->GetGarrison(), nullptr);
  EXPECT_EQ(a_->siegesWon + a_->siegesLost + a_->controlChanges, 0) << "a draw";

  // The manager deletes the siege; the army stands on and lays siege to the rebels.
  g_Scheduler.DispatchDue();
  EXPECT_EQ(FindCombat(siegeId), nullptr);
  Combat* again = OnlyCombat(kBattleProvince);
  ASSERT_NE(again, nullptr);
  ASSERT_TRUE(again->IsSiege());
  EXPECT_EQ(again->AsSiegecombat()->GetFortressSide()->GetGarrison()->country, rebels);

  CLandUnit* later = Army(a_, kBattleProvince, 300.0f);
  CCombatManager::CheckUnit(later, kBattleProvince);
  EXPECT_EQ(later->heldCombat, again);
  Month();
  EXPECT_EQ(OnlyCombat(kBattleProvince), again) << "a fortress of level 1 holds a month";
  EXPECT_EQ(p.GetOwner(), rebels);
}

// The beaten country's armies fight for the winner after an annexation: a battle that
// would have the winner on both sides ends at once without points, and the survivors take
// on the enemies left in the province.
TEST_F(CombatTest, ABattleOfAnAnnexedCountryEndsWithoutPoints) {
  TestCountry* c = static_cast<TestCountry*>(CreateCountry(3));
  c->SetWar(1);
  a_->SetWar(3);
  CLandUnit* attacker = Army(a_, kRetreatProvince, 1000.0f);
  CLandUnit* beaten = Army(b_, kRetreatProvince, 1000.0f);
  CLandUnit* ally = Army(c, kRetreatProvince, 1000.0f);
  CCombatManager::CheckUnit(attacker, kRetreatProvince);
  Combat* combat = OnlyCombat(kRetreatProvince);
  ASSERT_NE(combat, nullptr);
  ASSERT_EQ(combat->GetDefenders()->GetUnits()->Count(), 2);
  const CObjectId id = combat->Id();

  a_->AnnexCountry(2);
  EXPECT_EQ(beaten->country, a_);
  EXPECT_TRUE(combat->IsEnded()) << "the winner on both sides";
  EXPECT_EQ(a_->won + a_->lost + c->won + c->lost + a_->controlChanges, 0);

  g_Scheduler.DispatchDue();
  EXPECT_EQ(FindCombat(id), nullptr);
  Combat* next = OnlyCombat(kRetreatProvince);
  ASSERT_NE(next, nullptr);
  for (CCombatSide* side : {next->GetAttackers(), next->GetDefenders()}) {
    const CCombatSide* other = side->GetOpposingSide();
    for (const CUnit* unit : *side->GetUnits()) {
      for (const CUnit* enemy : *other->GetUnits()) {
        EXPECT_NE(unit->country, enemy->country);
      }
    }
  }
  EXPECT_EQ(ally->fieldCombat, next);
}

// A side whose leading country is annexed fights on under the next country of the side by
// id, which takes the province when the side wins.
TEST_F(CombatTest, ASideWhoseLeaderVanishedFightsOnUnderTheNextCountryById) {
  std::vector<TestCountry*> side;
  for (int id : {3, 5, 4, 6}) {
    side.push_back(static_cast<TestCountry*>(CreateCountry(id)));
    side.back()->SetWar(2);
    b_->SetWar(id);
  }
  CLandUnit* leader = Army(side[0], kRetreatProvince, 2000.0f);
  Army(side[1], kRetreatProvince, 2000.0f);
  Army(side[2], kRetreatProvince, 2000.0f);
  Army(b_, kRetreatProvince, 20.0f);
  CCombatManager::CheckUnit(leader, kRetreatProvince);
  Combat* combat = OnlyCombat(kRetreatProvince);
  ASSERT_NE(combat, nullptr);
  ASSERT_EQ(combat->GetAttackers()->GetLeadingCountry(), side[0]);

  side[3]->AnnexCountry(3);  // 6 takes 3 over, and with it the leading army
  ASSERT_EQ(GetCountry(3), nullptr);
  EXPECT_FALSE(combat->IsEnded());
  EXPECT_EQ(combat->GetAttackers()->GetLeadingCountry(), side[2]) << "4 follows 3";
  const CObjectId id = combat->Id();
  for (int day = 0; day < 60 && FindCombat(id); ++day) Day();
  EXPECT_EQ(FindCombat(id), nullptr);
  EXPECT_EQ(GetProvince(kRetreatProvince)->GetOwner(), side[2]);
  EXPECT_EQ(side[2]->controlChanges, 1);
}

}  // namespace

namespace {

struct SideRules {
  int random;
  float factor;
  int totalStrength;
};

SideRules RulesOf(const CCombatSide& side) {
  return {side.random, side.factor, side.totalStrength};
}

void ExpectRules(const CCombatSide& side, const SideRules& rules, const char* what) {
  EXPECT_EQ(side.random, rules.random) << what;
  EXPECT_EQ(side.factor, rules.factor) << what;
  EXPECT_EQ(side.totalStrength, rules.totalStrength) << what;
}

}  // namespace

// On a client the host's loss steps of a battle and of a siege draw nothing from the game
// generator and leave the fight (phase, numbers, factors) as the host set it.
TEST_F(CombatTest, AClientsLossStepsLeaveTheGameGeneratorAndTheFight) {
  CLandUnit* attacker = Army(a_, kBattleProvince, 3000.0f);
  Army(b_, kBattleProvince, 2500.0f);
  CCombatManager::CheckUnit(attacker, kBattleProvince);
  GetProvince(kRetreatProvince)->SetBuildingLevel(kBuildingFortress, 1);
  CLandUnit* besieger = Army(a_, kRetreatProvince, 800.0f);
  CCombatManager::CheckUnit(besieger, kRetreatProvince);
  Combat* battle = OnlyCombat(kBattleProvince);
  Combat* siege = OnlyCombat(kRetreatProvince);
  ASSERT_NE(battle, nullptr);
  ASSERT_NE(siege, nullptr);
  ASSERT_EQ(battle->type, kCombatTypeLand);
  ASSERT_TRUE(siege->IsSiege());

  receivers::Registered().isServer = [] { return false; };
  for (Combat* combat : {battle, siege}) {
    combat->phase = 3;
    combat->GetAttackers()->random = 17;
    combat->GetAttackers()->factor = 2.5f;
    const SideRules att = RulesOf(*combat->GetAttackers());
    const SideRules def = RulesOf(*combat->GetDefenders());
    const float before = combat->GetAttackers()->GetUnits()->First().Item()->GetStrengthF();
    platform::GameSrand(4321);
    const std::uint32_t state = platform::GameRandState();
    combat->ApplyLosses(0, 40.0f, true);
    EXPECT_EQ(platform::GameRandState(), state) << combat->GetTypeName();
    EXPECT_EQ(combat->phase, 3) << combat->GetTypeName();
    ExpectRules(*combat->GetAttackers(), att, combat->GetTypeName());
    ExpectRules(*combat->GetDefenders(), def, combat->GetTypeName());
    EXPECT_LT(combat->GetAttackers()->GetUnits()->First().Item()->GetStrengthF(), before)
        << combat->GetTypeName();
  }
  receivers::Registered().isServer = nullptr;
}

// Only the host draws a running battle's numbers. After the start it sends them with the
// phase, and each result it sends carries them again, its amount the suffering side's
// factor: a client that takes the host's messages holds the host's fight after the start
// and after every re-roll (so both save the same battle). A message whose fight state is
// out of range changes no number, and a result still brings its losses.
TEST_F(CombatTest, AClientTakesTheHostsFightFromItsMessages) {
  CLandUnit* attacker = Army(a_, kBattleProvince, 30000.0f);
  Army(b_, kBattleProvince, 25000.0f);
  receivers::Registered().isSessionOpen = [] { return true; };
  g_Scheduler.FlushOutgoing();
  CCombatManager::CheckUnit(attacker, kBattleProvince);
  Combat* combat = OnlyCombat(kBattleProvince);
  ASSERT_NE(combat, nullptr);
  CCombatSide& att = *combat->GetAttackers();
  CCombatSide& def = *combat->GetDefenders();
  // The host's messages of the step, replayed on the client over another fight.
  const auto replayOnClient = [&](const char* step, std::size_t expected) {
    std::vector<std::unique_ptr<CKVPayloadEvent>> messages;
    for (CKVNetEvent* copy : g_Scheduler.Outgoing()) {
      if (copy->GetType() == _CKVEVT_COMBAT_RESULT_) messages.emplace_back(CreateReceivedEvent(*copy));
    }
    g_Scheduler.FlushOutgoing();
    ASSERT_EQ(messages.size(), expected) << step;
    const int phase = combat->phase;
    const SideRules hostAtt = RulesOf(att);
    const SideRules hostDef = RulesOf(def);
    receivers::Registered().isServer = [] { return false; };
    combat->phase = (phase + 4) % 5;
    att.random = (att.random + 1) % 20;
    def.random = (def.random + 7) % 20;
    att.factor = def.factor = -1.0f;
    for (auto& message : messages) {
      ASSERT_NE(message, nullptr) << step;
      DispatchAndDeleteEvent(message.release());
    }
    EXPECT_EQ(combat->phase, phase) << step;
    ExpectRules(att, hostAtt, step);
    ExpectRules(def, hostDef, step);
    receivers::Registered().isServer = nullptr;
  };
  replayOnClient("the start", 1);
  int rerolls = 0;
  for (int day = 1; day <= 11; ++day) {
    Day();
    ASSERT_FALSE(combat->IsEnded()) << day;
    if (combat->phase == 0) ++rerolls;
    replayOnClient(("day " + std::to_string(day)).c_str(), 2);
  }
  EXPECT_EQ(rerolls, 2);

  receivers::Registered().isServer = [] { return false; };
  const SideRules keptAtt = RulesOf(att);
  const SideRules keptDef = RulesOf(def);
  const int keptPhase = combat->phase;
  const float before = att.GetUnits()->First().Item()->GetStrengthF();
  for (int state : {-1, 20, 20 << 8, 5 << 16, 1 << 24}) {
    for (std::uint8_t flag : {std::uint8_t{1}, std::uint8_t{2}}) {
      auto* result = new CKVEvent_COMBAT_RESULT(_CKVEVT_COMBAT_RESULT_, combat->Id());
      result->Set(CKVEvent_COMBAT_RESULT::kCombat, combat->Id());
      result->Set(CKVEvent_COMBAT_RESULT::kKind, std::int32_t{state});
      result->Set(CKVEvent_COMBAT_RESULT::kResult, std::bit_cast<std::int32_t>(4.0f));
      result->Set(CKVEvent_COMBAT_RESULT::kFlag, flag);
      DispatchAndDeleteEvent(result);
      EXPECT_EQ(combat->phase, keptPhase) << state;
      ExpectRules(att, keptAtt, "a bad fight state");
      ExpectRules(def, keptDef, "a bad fight state");
    }
  }
  EXPECT_LT(att.GetUnits()->First().Item()->GetStrengthF(), before);
  receivers::Registered().isServer = nullptr;
}

// A client reads a running battle from the saved game; the host's joins of its units and
// its start of the loaded combat then arrive. The saved fight stands on the client as on
// the host: the totals counted once, the phase and the numbers as saved, and the start
// draws from the game generator as the host's did.
TEST_F(CombatTest, AClientsLoadedBattleKeepsTheSavedFightWhenTheHostsJoinsArrive) {
  CLandUnit* attacker = Army(a_, kBattleProvince, 3000.0f);
  CLandUnit* defender = Army(b_, kBattleProvince, 2500.0f);
  CCombatManager::CheckUnit(attacker, kBattleProvince);
  Combat* combat = OnlyCombat(kBattleProvince);
  ASSERT_NE(combat, nullptr);
  Day();
  Day();
  ASSERT_FALSE(combat->IsEnded());
  ASSERT_EQ(combat->phase, 2);
  const SideRules att = RulesOf(*combat->GetAttackers());
  const SideRules def = RulesOf(*combat->GetDefenders());
  ASSERT_GT(att.totalStrength, 0);
  ASSERT_GT(def.totalStrength, 0);
  const int largest = combat->largestUnitStrength;
  const CObjectId id = combat->Id();
  {
    CParseContext out("battle.kvg", "w");
    ASSERT_TRUE(out.IsOpen());
    CPairNode pair(new CIdentifierNode("combat"), WriteCombat(combat));
    ASSERT_EQ(pair.Write(out, 0), 0);
    out.Close();
  }
  CProvince& p = *GetProvince(kBattleProvince);
  p.ClearGameObjects();
  g_Scheduler.Clear();
  ASSERT_EQ(FindCombat(id), nullptr);
  ASSERT_EQ(attacker->fieldCombat, nullptr);
  p.AddUnit(attacker);
  p.AddUnit(defender);

  receivers::Registered().isServer = [] { return false; };
  platform::GameSrand(77);
  CParseContext in("battle.kvg", "r");
  ASSERT_EQ(in.ReadStatement(), 1);
  Combat* read = ReadCombat(in);
  ASSERT_NE(read, nullptr);
  ExpectRules(*read->GetAttackers(), att, "read");
  ExpectRules(*read->GetDefenders(), def, "read");
  const std::pair<CLandUnit*, bool> joins[] = {{attacker, true}, {defender, false}};
  for (const auto& [unit, asAttacker] : joins) {
    auto* join = new CKVEvent_COMBAT_REMOVE_UNIT(_CKVEVT_COMBAT_REMOVE_UNIT_, id);
    join->Set(CKVEvent_COMBAT_REMOVE_UNIT::kCombat, id);
    join->Set(CKVEvent_COMBAT_REMOVE_UNIT::kUnit, unit->Id());
    join->Set(CKVEvent_COMBAT_REMOVE_UNIT::kSide,
              std::uint8_t{asAttacker ? std::uint8_t{1} : std::uint8_t{0}});
    DispatchAndDeleteEvent(join);
  }
  ASSERT_EQ(attacker->fieldCombat, read);
  ASSERT_EQ(defender->fieldCombat, read);
  ExpectRules(*read->GetAttackers(), att, "joined");
  ExpectRules(*read->GetDefenders(), def, "joined");
  auto* started = new CKVEvent_COMBAT_CREATE(_CKVEVT_COMBAT_STARTED_, id);
  started->Set(CKVEvent_COMBAT_CREATE::kKind, std::int32_t{kCombatTypeLand});
  started->Set(CKVEvent_COMBAT_CREATE::kCombat, id);
  DispatchAndDeleteEvent(started);
  EXPECT_EQ(read->phase, 2);
  EXPECT_EQ(read->largestUnitStrength, largest);
  ExpectRules(*read->GetAttackers(), att, "started");
  ExpectRules(*read->GetDefenders(), def, "started");
  EXPECT_EQ(read->GetAttackers()->GetUnits()->Count(), 1);
  // The start's two draws, as on the host; nothing else of the client's load drew.
  const std::uint32_t clientState = platform::GameRandState();
  platform::GameSrand(77);
  platform::GameRand();
  platform::GameRand();
  EXPECT_EQ(clientState, platform::GameRandState());
  receivers::Registered().isServer = nullptr;
}
