#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/receivers.h"
#include "core/scheduler.h"
#include "platform/paths.h"
#include "tests/driver/driver_scenario.h"
#include "tests/driver/war_scenario.h"
#include "tests/simulate/simulate.h"
#include "tests/support/test_support.h"
#include "world/combat/combat_side.h"
#include "world/combat/siege_combat.h"
#include "world/map/path_finder.h"
#include "world/units/unit.h"

namespace {

using driver_test::FindUnit;
using driver_test::OwnerOf;

constexpr int kBir = 1;
constexpr int kMen = 3;
constexpr int kVal = 4;
constexpr int kKar = 58;

// What the day hook saw of one combat.
struct CombatSeen {
  int province = 0;
  bool siege = false;
  bool naval = false;
  int firstDay = -1;
  int goneDay = -1;  // the first day it was no longer there
  std::set<int> attackers;
  std::set<int> defenders;
  int weakestAttack = 1 << 30;  // the smallest attacker strength seen
  int firstDefence = 0;         // the defenders' strength on the first day
};

// Watches every combat of the world once a day.
class CombatWatch {
 public:
  void Look(int day) {
    std::set<int> present;
    for (int p = 1; p < kProvinceRecordCount; ++p) {
      const CList<Combat*>* combats = g_Provinces[p].Combats();
      if (!combats) continue;
      for (Combat* combat : *combats) {
        const int id = combat->Id().number;
        present.insert(id);
        CombatSeen& seen = combats_[id];
        if (seen.firstDay < 0) {
          seen.province = p;
          seen.siege = combat->IsSiege();
          seen.naval = combat->type == kCombatTypeNaval;
          seen.firstDay = day;
          for (const CUnit* unit : *combat->GetDefenders()->GetUnits()) {
            seen.firstDefence += unit->GetStrength();
          }
        }
        int attack = 0;
        for (const CUnit* unit : *combat->GetAttackers()->GetUnits()) {
          seen.attackers.insert(unit->Id().number);
          attack += unit->GetStrength();
        }
        for (const CUnit* unit : *combat->GetDefenders()->GetUnits()) {
          seen.defenders.insert(unit->Id().number);
        }
        seen.weakestAttack = std::min(seen.weakestAttack, attack);
      }
    }
    for (auto& [id, seen] : combats_) {
      if (seen.goneDay < 0 && !present.count(id)) seen.goneDay = day;
    }
  }

  // The first combat of the kind in the province, or null.
  const CombatSeen* Find(int province, bool siege, bool naval = false) const {
    for (const auto& [id, seen] : combats_) {
      if (seen.province == province && seen.siege == siege && seen.naval == naval) return &seen;
    }
    return nullptr;
  }

 private:
  std::map<int, CombatSeen> combats_;
};

// The war scenario written under a name of its own (the tests may run side by side),
// removed with what the test saved beside it.
struct WarScenario {
  // Each pair of texts is one more edit.
  explicit WarScenario(const std::string& suffix,
                       std::initializer_list<std::pair<const char*, const char*>> more = {})
      : name("scenarios\\save games\\war_test_" + suffix), saved(name + "_saved") {
    std::string error;
    std::string text = driver_test::MakeWarScenario(error);
    EXPECT_TRUE(error.empty()) << error;
    for (const auto& [from, to] : more) {
      if (!text.empty() && !driver_test::ReplaceOnce(text, from, to)) {
        ADD_FAILURE() << "no single \"" << from << "\"";
        text.clear();
      }
    }
    written = !text.empty() && driver_test::WriteDataText(name + ".kvg", text);
  }
  ~WarScenario() {
    platform::RemoveDataFile(name + ".kvg");
    platform::RemoveDataFile(saved + ".kvg");
  }
  std::string name;
  std::string saved;
  bool written = false;
};

// The armies and fleets of the file march and sail as the host scheduled them at load: a
// field battle, the sieges it leads to and a sea battle are fought and end.
TEST(WarDriver, BattlesAndSiegesOfALoadedWar) {
  WarScenario scenario("battles");
  ASSERT_TRUE(scenario.written);
  simulate::Options options = driver_test::QuietRun(scenario.name, 7, 640);
  CombatWatch watch;
  bool vanguardPassed = false;  // seen in 82 on its way, with no fight there
  bool invariantBites = false;
  struct Tally {
    float valVp = 0.0f;
    float karVp = 0.0f;
    int host = 0;   // VAL's host
    int levy = 0;   // KAR's levy, 0 when it is gone
    int ships = 0;  // both fleets
    int owner81 = 0;
  };
  const auto tally = [] {
    Tally t;
    t.valVp = g_Countries[kVal]->vp;
    t.karVp = g_Countries[kKar]->vp;
    if (const CUnit* host = FindUnit(kVal, 8)) t.host = host->GetStrength();
    if (const CUnit* levy = FindUnit(kKar, 67)) t.levy = levy->GetStrength();
    for (const CUnit* fleet : {FindUnit(kBir, 3), FindUnit(kMen, 7)}) {
      if (fleet) t.ships += fleet->GetStrength();
    }
    t.owner81 = OwnerOf(81);
    return t;
  };
  Tally before;
  Tally after;
  options.onDay = [&](int day) {
    if (day == options.days) after = tally();
    if (day == 0) {
      before = tally();
      // The war is read from both relation blocks.
      EXPECT_TRUE(g_Countries[kVal]->IsAtWarWith(kKar));
      EXPECT_TRUE(g_Countries[kKar]->IsAtWarWith(kVal));
      EXPECT_TRUE(g_Countries[kBir]->IsAtWarWith(kMen));
    }
    watch.Look(day);
    if (CUnit* vanguard = FindUnit(kVal, 191); vanguard && vanguard->location == 82 &&
                                               !vanguard->path.IsEmpty() &&
                                               !g_Provinces[82].Combats()) {
      vanguardPassed = true;
    }
    // The combat check of the driver notices a fighter out of its province.
    if (Combat* battle =
            driver_test::FindCombatIn(81, [](const Combat& c) { return !c.IsSiege(); });
        battle && !invariantBites) {
      CUnit* fighter = *battle->GetAttackers()->GetUnits()->First();
      fighter->location = 80;
      invariantBites = !simulate::CheckInvariants().empty();
      fighter->location = 81;
      EXPECT_EQ(simulate::CheckInvariants(), "");
    }
  };
  testing_support::ClearBoxes();
  ASSERT_EQ(simulate::Run(options, nullptr), simulate::kOk);
  EXPECT_TRUE(testing_support::Boxes().empty()) << testing_support::Boxes().front().text;
  EXPECT_TRUE(invariantBites);

  // VAL's host met KAR's levy in 81; the vanguard joined the fight its country fought.
  const CombatSeen* battle = watch.Find(81, false);
  ASSERT_NE(battle, nullptr);
  EXPECT_TRUE(battle->attackers.count(8));
  EXPECT_TRUE(battle->attackers.count(191));
  EXPECT_TRUE(battle->defenders.count(67));
  ASSERT_GE(battle->goneDay, 0);
  // The survivors laid siege to the fortress at once.
  const CombatSeen* siege = watch.Find(81, true);
  ASSERT_NE(siege, nullptr);
  EXPECT_EQ(siege->firstDay, battle->goneDay);
  EXPECT_TRUE(siege->attackers.count(8));
  EXPECT_EQ(siege->firstDefence, 200);  // the garrison of a level-2 fortress
  // With 1000 and more against it, a level-2 fortress falls after 10 to 20 monthly steps.
  ASSERT_GE(siege->goneDay, 0);
  EXPECT_GE(siege->weakestAttack, 1000);
  EXPECT_GE(siege->goneDay - siege->firstDay, 10 * 30);
  EXPECT_LE(siege->goneDay - siege->firstDay, 20 * 30);
  EXPECT_EQ(before.owner81, kKar);
  EXPECT_EQ(after.owner81, kVal);

  // The losses are booked: the levy is beaten, the host is thinner, VAL gained the points
  // of a won battle and a taken province that KAR did not.
  EXPECT_LT(after.levy, before.levy);
  EXPECT_LT(after.host, before.host);
  EXPECT_LT(after.ships, before.ships);
  EXPECT_GE((after.valVp - before.valVp) - (after.karVp - before.karVp), 50.0f);

  // The vanguard of strength 500 marched through the fortress 82; the weak band that
  // stopped there laid siege.
  EXPECT_TRUE(vanguardPassed);
  const CombatSeen* band = watch.Find(82, true);
  ASSERT_NE(band, nullptr);
  EXPECT_EQ(band->attackers, std::set<int>{190});
  EXPECT_EQ(band->firstDefence, 100);

  // The fleets fought in 119 and the battle ended.
  const CombatSeen* sea = watch.Find(119, false, true);
  ASSERT_NE(sea, nullptr);
  EXPECT_TRUE(sea->attackers.count(3) || sea->defenders.count(3));
  EXPECT_TRUE(sea->attackers.count(7) || sea->defenders.count(7));
  EXPECT_GE(sea->goneDay, 0);
}

// What a siege holds: its province, value, attackers and garrison strength.
struct SiegeState {
  int province = 0;
  int value = 0;
  std::set<int> attackers;
  int garrison = 0;
  bool operator==(const SiegeState&) const = default;
};

std::vector<SiegeState> Sieges() {
  std::vector<SiegeState> sieges;
  for (int p : {81, 82}) {
    Combat* combat = driver_test::FindCombatIn(p, [](const Combat& c) { return c.IsSiege(); });
    if (!combat) continue;
    SiegeState state;
    state.province = p;
    state.value = combat->AsSiegecombat()->GetFortressValue();
    for (const CUnit* unit : *combat->GetAttackers()->GetUnits()) {
      state.attackers.insert(unit->Id().number);
    }
    for (const CUnit* unit : *combat->GetDefenders()->GetUnits()) {
      state.garrison += unit->GetStrength();
    }
    sieges.push_back(state);
  }
  return sieges;
}

// A war saved in the middle of its sieges goes on from the saved game: the sieges come
// back with their value, attackers and garrison, and the fortress still falls.
TEST(WarDriver, SiegesGoOnAfterASavedGame) {
  WarScenario scenario("save");
  ASSERT_TRUE(scenario.written);
  const std::string saved = scenario.saved;
  simulate::Options options = driver_test::QuietRun(scenario.name, 5, 70);
  options.save = saved;
  std::vector<SiegeState> atSave;
  options.onDay = [&](int day) {
    if (day == options.days) atSave = Sieges();
  };
  ASSERT_EQ(simulate::Run(options, nullptr), simulate::kOk);
  ASSERT_EQ(atSave.size(), 2u);
  EXPECT_LT(atSave[0].value, 20);  // the fortress of 81 has been hit already

  options.scenario = saved;
  options.save.clear();
  options.days = 570;
  std::vector<SiegeState> atLoad;
  int owner81 = 0;
  options.onDay = [&](int day) {
    if (day == 0) atLoad = Sieges();
    if (day == options.days) owner81 = OwnerOf(81);
  };
  EXPECT_EQ(simulate::Run(options, nullptr), simulate::kOk);
  EXPECT_EQ(atLoad, atSave);
  EXPECT_EQ(owner81, kVal);
}

// A peace made by request in the middle of the sieges lifts them: the combats end, the
// armies stay where they stood, and the war at sea goes on.
TEST(WarDriver, PeaceLiftsTheSieges) {
  WarScenario scenario("peace");
  ASSERT_TRUE(scenario.written);
  simulate::Options options = driver_test::QuietRun(scenario.name, 3, 90);
  bool besieged = false;
  bool lifted = false;
  const auto anySiege = [] {
    for (int p : {81, 82}) {
      if (driver_test::FindCombatIn(p, [](const Combat&) { return true; })) return true;
    }
    return false;
  };
  options.onDay = [&](int day) {
    if (day == 60) {
      besieged = Sieges().size() == 2;
      g_Countries[kKar]->RequestOfferPeace(kVal);
      g_Countries[kVal]->RequestAcceptPeace(kKar);
      EXPECT_FALSE(g_Countries[kVal]->IsAtWarWith(kKar));
      EXPECT_FALSE(g_Countries[kKar]->IsAtWarWith(kVal));
    }
    if (day == 61) {
      lifted = !anySiege();
      for (int number : {8, 190, 191}) {
        const CUnit* army = FindUnit(kVal, number);
        ASSERT_NE(army, nullptr) << number;
        EXPECT_FALSE(army->IsInCombat()) << number;
      }
      EXPECT_EQ(OwnerOf(81), kKar);
      EXPECT_EQ(OwnerOf(82), kKar);
      EXPECT_TRUE(g_Countries[kBir]->IsAtWarWith(kMen));
    }
    if (day > 61) {
      EXPECT_FALSE(anySiege()) << day;
    }
  };
  testing_support::ClearBoxes();
  ASSERT_EQ(simulate::Run(options, nullptr), simulate::kOk);
  EXPECT_TRUE(testing_support::Boxes().empty());
  EXPECT_TRUE(besieged);
  EXPECT_TRUE(lifted);
}

// When both of its fortresses fall, KAR is gone, and none of its units remains anywhere
// (the driver checks every day); the war at sea, with an army aboard one of the fleets,
// is fought to its end meanwhile.
TEST(WarDriver, LosingTheLastProvinceEndsTheCountry) {
  WarScenario scenario(
      "annex",
      {{"movement = { 82 }\n        spear = 30.000000",
        "movement = { 82 }\n        spear = 1300.000000"},
       {"movement = { 116 119 }\n",
        "movement = { 116 119 }\n        landunit = {\n            id = { type = 4712 id = 192 }\n"
        "            name = \"Marines\"\n            location = 0\n            development = no\n"
        "            spear = 50.000000\n        }\n"}});
  ASSERT_TRUE(scenario.written);
  simulate::Options options = driver_test::QuietRun(scenario.name, 7, 640);
  bool aboard = false;
  bool karAtEnd = true;
  std::array<int, 2> owners{};
  options.onDay = [&](int day) {
    if (day == 0) aboard = FindUnit(kBir, 192) != nullptr;
    if (day == options.days) {
      karAtEnd = g_Countries[kKar] != nullptr;
      owners = {OwnerOf(81), OwnerOf(82)};
    }
  };
  testing_support::ClearBoxes();
  ASSERT_EQ(simulate::Run(options, nullptr), simulate::kOk);
  EXPECT_TRUE(testing_support::Boxes().empty());
  EXPECT_TRUE(aboard);
  EXPECT_FALSE(karAtEnd);
  EXPECT_EQ(owners, (std::array<int, 2>{kVal, kVal}));
}

// A move order for an army in a battle is a retreat of its side: KAR's levy leaves 81 for
// 82 with the retreat's losses, the battle ends, and VAL's host lays siege at once.
TEST(WarDriver, AnOrderOutOfBattleIsARetreat) {
  WarScenario scenario("retreat");
  ASSERT_TRUE(scenario.written);
  simulate::Options options = driver_test::QuietRun(scenario.name, 7, 20);
  const auto landBattle = [](const Combat& c) { return !c.IsSiege(); };
  bool ordered = false;
  int levyArrived = -1;
  options.onDay = [&](int day) {
    CUnit* levy = FindUnit(kKar, 67);
    ASSERT_NE(levy, nullptr) << day;
    if (day == 5) {
      ASSERT_NE(driver_test::FindCombatIn(81, landBattle), nullptr);
      ASSERT_TRUE(levy->IsInCombat());
      const int strength = levy->GetStrength();
      CUnitList levies;
      levies.Append(levy);
      CUnitList::RequestMoveTo(levies, 82, true);
      EXPECT_TRUE(levy->retreat);
      EXPECT_FALSE(levy->IsInCombat());
      EXPECT_EQ(levy->GetDestination(), 82);
      EXPECT_LT(levy->GetStrength(), strength);
      ordered = true;
    }
    if (day == 6) {
      EXPECT_EQ(driver_test::FindCombatIn(81, landBattle), nullptr);
      const Combat* siege =
          driver_test::FindCombatIn(81, [](const Combat& c) { return c.IsSiege(); });
      ASSERT_NE(siege, nullptr);
      EXPECT_TRUE(FindUnit(kVal, 8)->heldCombat == siege);
    }
    if (levyArrived < 0 && levy->location == 82) levyArrived = day;
  };
  ASSERT_EQ(simulate::Run(options, nullptr), simulate::kOk);
  EXPECT_TRUE(ordered);
  EXPECT_GT(levyArrived, 5);
}


// Ten years of the war: the armies march and fight, fleets sail, and the provinces hear
// every month (the driver checks the world every day and the month's weather and threat at
// each month's close); some months bring storms.
TEST(WarDriver, TenYearsOfWar) {
  WarScenario scenario("ten_years");
  ASSERT_TRUE(scenario.written);
  simulate::Options options = driver_test::QuietRun(scenario.name, 5, 3600);
  std::map<int, int> firstPlace;  // unit number: where it stood first
  std::set<int> moved;
  int fightingDays = 0;
  int stormyMonths = 0;
  int calmMonths = 0;
  int leastThreat = 1 << 30;
  int maxOutgoing = 0;
  options.onDay = [&](int day) {
    for (int id : {kBir, kMen, kVal, kKar}) {
      const CCountry* country = g_Countries[id];
      if (!country) continue;
      for (const CUnit* unit : country->units) {
        const auto [at, first] = firstPlace.emplace(unit->Id().number, unit->location);
        if (!first && at->second != unit->location) moved.insert(unit->Id().number);
      }
    }
    bool fighting = false;
    int storms = 0;
    int threat = 0;
    for (int p = kFirstMapProvince; p <= kLastMapProvince; ++p) {
      fighting = fighting || g_Provinces[p].HasCombat();
      storms += g_Provinces[p].storm ? 1 : 0;
      threat += g_Provinces[p].threat;
    }
    fightingDays += fighting ? 1 : 0;
    if (day > 0 && GetCurrentDate().day == 0) {
      ++(storms > 0 ? stormyMonths : calmMonths);
      leastThreat = std::min(leastThreat, threat);
    }
    if (day == 30) {
      // The checks bite: weather drawn from other winter flags, a threat lost, no forwarding.
      EXPECT_EQ(GetCurrentDate().day, 0);
      EXPECT_EQ(simulate::CheckMonthReachedProvinces(simulate::RecordWinter()), "");
      simulate::WinterFlags winter{};
      winter.fill(true);
      EXPECT_NE(simulate::CheckMonthReachedProvinces(winter), "");
      CProvince& fortress = g_Provinces[81];
      const int threat81 = fortress.threat;
      fortress.threat = 0;
      EXPECT_NE(simulate::CheckMonthReachedProvinces(simulate::RecordWinter()), "");
      fortress.threat = threat81;
      receivers::EventHook forwarding = receivers::Registered().mapViewHandleEvent;
      receivers::Registered().mapViewHandleEvent = nullptr;
      EXPECT_NE(simulate::CheckInvariants(), "");
      receivers::Registered().mapViewHandleEvent = forwarding;
      // A province in the list of a country that does not own it, or missing from its
      // owner's; a unit in two provinces.
      EXPECT_EQ(simulate::CheckInvariants(), "");
      CList<int>& valOwns = g_Countries[kVal]->ownedprovinces;
      CList<int>& karOwns = g_Countries[kKar]->ownedprovinces;
      valOwns.Append(81);
      EXPECT_NE(simulate::CheckInvariants(), "");
      valOwns.Remove(81);
      karOwns.Remove(81);
      EXPECT_NE(simulate::CheckInvariants(), "");
      karOwns.Append(81);
      CUnit* host = FindUnit(kVal, 8);
      ASSERT_NE(host, nullptr);
      g_Provinces[1].units.Append(host);
      EXPECT_NE(simulate::CheckInvariants(), "");
      g_Provinces[1].units.Remove(host);
      EXPECT_EQ(simulate::CheckInvariants(), "");
    }
    maxOutgoing = std::max(maxOutgoing, g_Scheduler.OutgoingCount());
  };
  testing_support::ClearBoxes();
  std::FILE* digests = std::tmpfile();
  ASSERT_NE(digests, nullptr);
  ASSERT_EQ(simulate::Run(options, digests), simulate::kOk);
  EXPECT_TRUE(testing_support::Boxes().empty());

  // VAL's three armies and both fleets moved; there was fighting for a good part of the run.
  for (int number : {8, 190, 191, 3, 7}) EXPECT_TRUE(moved.count(number)) << number;
  EXPECT_GE(fightingDays, 60);
  EXPECT_GT(stormyMonths, 0);
  EXPECT_GT(calmMonths, 0);
  EXPECT_GT(leastThreat, 0);
  // Nothing is kept for the wire without a session.
  EXPECT_EQ(maxOutgoing, 0);

  // A digest line a month, each with the storms and the threat.
  std::rewind(digests);
  int lines = 0;
  int withWeather = 0;
  char line[8192];
  while (std::fgets(line, sizeof line, digests)) {
    ++lines;
    int storms = -1;
    int threat = -1;
    const char* at = std::strstr(line, " storms=");
    if (at && std::sscanf(at, " storms=%d threat=%d", &storms, &threat) == 2 && threat > 0) {
      ++withWeather;
    }
  }
  std::fclose(digests);
  EXPECT_GE(lines, 120);
  EXPECT_EQ(withWeather, lines);
}

// A finder of a class of its own searches over the records with its virtual rules.
template <class Finder>
class OverTheRecords final : public Finder {};

// The armies' and fleets' finders search over the map's table; for every unit of the war, with
// enemies standing about and provinces changing hands, their routes to every province are
// those of the same rules over the records.
TEST(WarDriver, RoutesOverTheMapTableFollowTheRules) {
  WarScenario scenario("routes");
  ASSERT_TRUE(scenario.written);
  simulate::Options options = driver_test::QuietRun(scenario.name, 5, 540);
  int found = 0;
  int differ = 0;
  const auto compare = [&](CPathFinder& table, CPathFinder& records, CUnit* unit) {
    for (int goal = kFirstMapProvince; goal <= kLastMapProvince; ++goal) {
      const bool a = table.FindPath(unit, unit->location, goal);
      const bool b = records.FindPath(unit, unit->location, goal);
      found += a ? 1 : 0;
      std::vector<int> left;
      std::vector<int> right;
      for (const CProvince* p : table.Path()) left.push_back(p->Number());
      for (const CProvince* p : records.Path()) right.push_back(p->Number());
      if ((a != b || left != right) && ++differ <= 5) {
        ADD_FAILURE() << "unit " << unit->Id().number << " from " << unit->location << " to "
                      << goal;
      }
    }
  };
  options.onDay = [&](int day) {
    if (day % 60 != 20) return;
    for (int id : {kBir, kMen, kVal, kKar}) {
      const CCountry* country = g_Countries[id];
      if (!country) continue;
      for (CUnit* unit : country->units) {
        if (unit->location == 0) continue;
        if (unit->IsNavalUnit()) {
          CSeaPathFinder sea;
          OverTheRecords<CSeaPathFinder> seaRecords;
          CAIFleetPathFinder fleet;
          OverTheRecords<CAIFleetPathFinder> fleetRecords;
          compare(sea, seaRecords, unit);
          compare(fleet, fleetRecords, unit);
        } else {
          CLandPathFinder land;
          OverTheRecords<CLandPathFinder> landRecords;
          CAIArmyPathFinder army;
          OverTheRecords<CAIArmyPathFinder> armyRecords;
          compare(land, landRecords, unit);
          compare(army, armyRecords, unit);
        }
      }
    }
  };
  ASSERT_EQ(simulate::Run(options, nullptr), simulate::kOk);
  EXPECT_EQ(differ, 0);
  EXPECT_GT(found, 1000);
}

}  // namespace

namespace {

// The countries of the units on each side of the combat; true when one is on both.
bool OneCountryOnBothSides(Combat& combat) {
  std::set<int> attackers;
  for (const CUnit* unit : *combat.GetAttackers()->GetUnits()) {
    attackers.insert(unit->GetCountryId());
  }
  for (const CUnit* unit : *combat.GetDefenders()->GetUnits()) {
    if (attackers.count(unit->GetCountryId())) return true;
  }
  return false;
}

}  // namespace

// KAR holds only the fortress 82, besieged from the start and close to falling, while its
// levy fights VAL's host in VAL's 81. The fortress falls, KAR is annexed in the middle of the
// battle, and its levy, now VAL's, stops fighting VAL the same day.
TEST(WarDriver, AnArmyInBattleWhenItsLastFortressFalls) {
  WarScenario scenario(
      "last_fortress",
      {{"ownedprovinces = { 81 82 }", "ownedprovinces = { 82 }"},
       {"ownedprovinces = { 78 79 80 72 }", "ownedprovinces = { 78 79 80 72 81 }"},
       // The host reaches 81 a few days before the siege's monthly step.
       {"movetime = 2\n        movement = { 81 }", "movetime = 26\n        movement = { 81 }"},
       {"movement = { 82 81 }", "movement = { 82 }"},
       {"    navalunit = {\n        id = { type = 4712 id = 10 }",
        "    landunit = {\n        id = { type = 4712 id = 193 }\n        name = \"Siege Host\"\n"
        "        location = 82\n        development = no\n        spear = 1500.000000\n    }\n"
        "    navalunit = {\n        id = { type = 4712 id = 10 }"},
       {"country = {\n    tag = REB\n}",
        "country = {\n    tag = REB\n}\ncombat = {\n    id = { type = 4712 id = 194 }\n"
        "    type = siege\n    province = 82\n"
        "    date = { year = 1318 month = january day = 0 }\n"
        "    attackers = { { type = 4712 id = 193 } }\n    fortress = { spear = 100 }\n"
        "    value = 1\n}"}});
  ASSERT_TRUE(scenario.written);
  simulate::Options options = driver_test::QuietRun(scenario.name, 7, 60);
  int lastDayOfKar = -1;
  bool levyFightingThen = false;
  bool levyServesVal = false;
  int owner82 = 0;
  std::vector<std::string> shared;  // combats with one country on both sides at a day's end
  options.onDay = [&](int day) {
    if (day == options.days) owner82 = OwnerOf(82);
    for (int p = 1; p < kProvinceRecordCount; ++p) {
      const CList<Combat*>* combats = g_Provinces[p].Combats();
      if (!combats) continue;
      for (Combat* combat : *combats) {
        if (!combat->IsEnded() && OneCountryOnBothSides(*combat)) {
          shared.push_back(std::string(combat->GetName()) + " on day " + std::to_string(day));
        }
      }
    }
    if (g_Countries[kKar]) {
      lastDayOfKar = day;
      const CUnit* levy = FindUnit(kKar, 67);
      levyFightingThen = levy && levy->fieldCombat != nullptr;
    } else if (day == lastDayOfKar + 1) {
      levyServesVal = FindUnit(kVal, 67) != nullptr;
    }
  };
  testing_support::ClearBoxes();
  ASSERT_EQ(simulate::Run(options, nullptr), simulate::kOk);
  EXPECT_TRUE(testing_support::Boxes().empty());
  ASSERT_GT(lastDayOfKar, 0);
  EXPECT_LT(lastDayOfKar, options.days) << "the fortress fell";
  EXPECT_TRUE(levyFightingThen) << "the levy was in its battle the day before";
  EXPECT_TRUE(levyServesVal);
  EXPECT_EQ(owner82, kVal);
  EXPECT_TRUE(shared.empty()) << shared.front();
}
