// A running game whose pending load fails after the old game is gone: the program goes on
// at the front end, and the damaged file stays as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/spine.h"
#include "tests/frontend/front_end_test_support.h"
#include "tests/support/read_file.h"
#include "tests/support/test_support.h"
#include "world/country/country.h"
#include "world/session/game_session.h"
#include "world/session/scenario_info.h"
#include "world/session/world_start.h"

namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& path) {
  return testing_support::ReadWholeFile(path);
}

class FailedLoadTest : public frontend_test::FrontEndTest {
 protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    OwnScenariosFolder();
    StartWorldReaders();
    ASSERT_TRUE(StartWorld());
    worldStarted_ = true;
    g_FrontEnd = &Manager();
  }
  void TearDown() override {
    delete g_GameSession;
    g_GameSession = nullptr;
    g_FrontEnd = nullptr;
    if (worldStarted_) StopWorld();
    FreeScenarioInfo();
    ClearControlTypes();
    FrontEndTest::TearDown();
  }
  bool worldStarted_ = false;
};

TEST_F(FailedLoadTest, APendingLoadThatFailsGoesBackToTheFrontEnd) {
  ReplaceScenarioInfo();
  ClearControlTypes();
  // The first nation of the test scenario, played from the menu as the main loop starts it.
  {
    std::ifstream probe("scenarios/test.kvg");
    ASSERT_TRUE(probe.good());
  }
  const std::string scenario = ReadBytes("scenarios/test.kvg");
  g_GameSession = new CGameSession("scenarios\\test.kvg", 7);
  ASSERT_FALSE(g_ScenarioInfo->nationOrder.empty());
  const int country = g_ScenarioInfo->nationOrder[0];
  delete g_GameSession;
  g_ControlTypes[static_cast<std::size_t>(country)] = kControlLocalPlayer;
  g_GameSession = new CGameSession("scenarios\\test.kvg", 7);
  ASSERT_TRUE(g_GameSession->Prepared()) << g_GameSession->FailureReport();
  ASSERT_FALSE(Manager().IsActive());
  GameFrame();
  ASSERT_NE(g_GameSession, nullptr);

  // Sound as a text (so the syntax check lets it through), wrong as a game: a key no
  // province block knows.
  const std::string damaged = scenario + "\nprovince = { id = 5 nonsense = 1 }\n";
  const fs::path file = "scenarios/save games/damaged_load.kvg";
  std::ofstream(file, std::ios::binary) << damaged;
  testing_support::ClearBoxes();
  g_GameSession->SetFileName("scenarios\\save games\\damaged_load.kvg");
  g_GameSession->pendingLoad = true;
  GameFrame();

  EXPECT_EQ(g_GameSession, nullptr);
  EXPECT_EQ(g_GameRunning, 0);
  EXPECT_TRUE(Manager().IsActive());
  EXPECT_EQ(CurrentId(), 0);
  EXPECT_TRUE(testing_support::AnyBoxContains("Unexpected field")) << "refused without a report";
  EXPECT_EQ(ReadBytes(file), damaged);
  // The front end goes on.
  FrontEndFrame();
  FrontEndFrame();
  EXPECT_TRUE(Manager().IsActive());
}

}  // namespace
