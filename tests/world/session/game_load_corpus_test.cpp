// Replays the seed corpora and the kept findings of the whole-load fuzz targets (saved
// games through a game session, event files through the event database of a prepared
// game) with the generated data files of the working folder: every input must pass the
// entries' promises.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/parse_context.h"
#include "tests/fuzz/game_load_fuzz.h"
#include "tests/world/country_test_support.h"
#include "world/country/country_services.h"
#include "world/session/game_mode.h"
#include "world/session/game_session.h"
#include "world/session/save_services.h"

namespace {

class GameLoadCorpus : public country_test::CountryWorldTest {
 protected:
  void SetUp() override {
    gameFolder_ = std::filesystem::current_path();
    CountryWorldTest::SetUp();
    if (!fuzz::CopyGameLoadFiles(gameFolder_)) {
      GTEST_SKIP() << "no generated data at " << gameFolder_;
    }
    SetCountryServices({});
    ResetSaveServices();
    SetGameSessionHooks({});
    previousReaders_ = GetTopLevelReaders();
    fuzz::PrepareGameLoadWorld();
    prepared_ = true;
  }
  void TearDown() override {
    if (prepared_) {
      fuzz::FreeEventWorld();
      fuzz::FreeGameLoadWorld();
      FreeScenarioInfo();
      ResetSaveServices();
      SetTopLevelReaders(previousReaders_);
      g_GameRunning = 0;
    }
    if (!g_CountryList) g_CountryList = new COwningList;
    CountryWorldTest::TearDown();
  }

  static int Replay(const char* folder, int (*entry)(const std::uint8_t*, std::size_t)) {
    const std::filesystem::path path = std::filesystem::path(VREK_FUZZ_CORPUS_ROOT) / folder;
    EXPECT_TRUE(std::filesystem::is_directory(path)) << path;
    return fuzz::ReplayCorpus(
        path, [&](const std::uint8_t* data, std::size_t size) { entry(data, size); });
  }

  std::filesystem::path gameFolder_;
  TopLevelReaders previousReaders_;
  bool prepared_ = false;
};

TEST_F(GameLoadCorpus, EverySavedGamePasses) {
  EXPECT_GE(Replay("saved_game", fuzz::RunSavedGame), 2);
}

TEST_F(GameLoadCorpus, EveryEventFilePasses) {
  ASSERT_TRUE(fuzz::PrepareEventWorld(gameFolder_));
  EXPECT_GE(Replay("event_file", fuzz::RunEventFile), 2);
}

// The cut-down save of the seed corpus is a whole game: it prepares, with its units, its
// construction and its combat.
TEST_F(GameLoadCorpus, SeedSaveLoadsAsAWholeGame) {
  namespace fs = std::filesystem;
  fs::create_directories("scenarios");
  fs::copy_file(fs::path(VREK_FUZZ_CORPUS_ROOT) / "saved_game" / "small_save.kvg",
                "scenarios/small.kvg");
  platform::ForgetPathCache();
  ClearControlTypes();
  g_ControlTypes[1] = kControlLocalPlayer;
  g_GameSession = new CGameSession("scenarios\\small.kvg", 1);
  ASSERT_TRUE(g_GameSession->Prepared()) << g_GameSession->FailureReport();
  ASSERT_NE(GetCountry(1), nullptr);
  EXPECT_FALSE(GetCountry(1)->units.IsEmpty());
  EXPECT_FALSE(GetProvince(1)->constructions.IsEmpty());
  ASSERT_NE(GetProvince(2)->Combats(), nullptr);
  EXPECT_EQ(GetProvince(2)->Combats()->Count(), 1);
  fuzz::FreeEventWorld();
}

// Whether the side lists the unit.
bool Lists(const CCombatSide* side, const CUnit* unit) {
  for (const CUnit* each : *side->GetUnits()) {
    if (each == unit) return true;
  }
  return false;
}

// Saved combats naming units that cannot join them (standing in another province, already
// fighting a combat of the kind, or defending a siege) leave those units out: every unit's
// combat lists it, and a combat with one side left empty ends.
TEST_F(GameLoadCorpus, CombatUnitsThatCannotJoinAreLeftOut) {
  struct Case {
    const char* file;
    int fightingUnits;  // units of province 2 in a combat once the game runs
  };
  const Case cases[] = {
      {"regress_combat_unit_elsewhere.kvg", 0},
      {"regress_unit_joins_two_field_combats.kvg", 2},
      {"regress_siege_names_defenders.kvg", 1},
  };
  namespace fs = std::filesystem;
  fs::create_directories("scenarios");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    fs::copy_file(fs::path(VREK_FUZZ_CORPUS_ROOT) / "saved_game" / c.file, "scenarios/c.kvg",
                  fs::copy_options::overwrite_existing);
    platform::ForgetPathCache();
    ClearControlTypes();
    g_ControlTypes[1] = kControlLocalPlayer;
    g_GameSession = new CGameSession("scenarios\\c.kvg", 1);
    ASSERT_TRUE(g_GameSession->Prepared()) << g_GameSession->FailureReport();
    g_Scheduler.DispatchDue();
    int fighting = 0;
    for (const CUnit* unit : GetProvince(2)->units) {
      for (const Combat* combat : {unit->fieldCombat, unit->heldCombat}) {
        if (!combat) continue;
        ++fighting;
        EXPECT_EQ(combat->GetProvince(), GetProvince(2));
        EXPECT_TRUE(Lists(combat->GetAttackers(), unit) || Lists(combat->GetDefenders(), unit));
      }
    }
    EXPECT_EQ(fighting, c.fightingUnits);
    if (const CList<Combat*>* combats = GetProvince(2)->Combats()) {
      for (const Combat* combat : *combats) {
        for (const CCombatSide* side : {combat->GetAttackers(), combat->GetDefenders()}) {
          for (const CUnit* unit : *side->GetUnits()) {
            EXPECT_TRUE(unit->fieldCombat == combat || unit->heldCombat == combat);
          }
        }
      }
    }
    EXPECT_TRUE(GetProvince(1)->Combats() == nullptr || GetProvince(1)->Combats()->IsEmpty());
    fuzz::FreeEventWorld();
  }
}

}  // namespace
