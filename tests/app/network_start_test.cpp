// The whole program on two machines, each in its own copy of the data folder on loopback:
// this test hosts through the real host set-up screen, the child (start_peer) joins through
// the client's. After START both prepare the game and show the start dialog; the clocks
// start only once both dialogs are confirmed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "frontend/screens/host_setup.h"
#include "frontend/setup/country_choice.h"
#include "frontend/setup/file_list.h"
#include "net/session/network.h"
#include "net/session/session.h"
#include "platform/process.h"
#include "tests/app/program_run.h"
#include "widgets/option_row.h"
#include "world/session/game_session.h"
#include "world/session/globals.h"

namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class NetworkSetupGame : public ::testing::Test {
 protected:
  void SetUp() override {
    shared_ = fs::current_path();
    ASSERT_TRUE(run_.Start("Sigrid"));
    report_ = fs::current_path() / "child.out";
    go_ = fs::current_path() / "child.go";
  }
  void TearDown() override {
    if (child_.IsRunning()) child_.Kill();
    run_.Finish();
  }
  static CHostSetupScreen* HostScreen() { return dynamic_cast<CHostSetupScreen*>(app_test::ProgramRun::Screen()); }
  static int CountryOf(int record) { return g_Session->players[static_cast<std::size_t>(record)].country; }
  // The child has written the line.
  bool ChildSaid(const std::string& line) { return ReadText(report_).find(line + "\n") != std::string::npos; }

  app_test::ProgramRun run_;
  platform::ChildProcess child_;
  fs::path shared_;
  fs::path report_;
  fs::path go_;
};

TEST_F(NetworkSetupGame, BothClocksStartOnlyAfterBothStartDialogsAreConfirmed) {
  g_Session->hostPort = 0;
  ASSERT_TRUE(g_Network->InitConnection(CSession::kKindTcpIp, CSession::kModeInitialise, ""));
  ASSERT_TRUE(g_Network->HostSession("Sigrid"));
  g_Network->RefreshPlayers();
  g_FrontEnd->ShowScreen(6);
  ASSERT_TRUE(run_.RunUntil([] { return HostScreen() != nullptr; }, 5));
  // The screen's input delay passes with the pointer's motion.
  ASSERT_TRUE(run_.RunUntil([] { return HostScreen()->InputDelay() == 0; }, 10)) << HostScreen()->InputDelay();
  // The test scenario, which both machines hold, and the first shield for the host.
  CFileList& files = *HostScreen()->FileList();
  files.Draw(0);
  COptionRow* row = nullptr;
  for (int i = 0; i < files.RowCount(); ++i)
    if (files.Row(i)->Label() == "test") row = files.Row(i);
  ASSERT_NE(row, nullptr);
  run_.ClickAt(row->X() + 2, row->Y() + row->GetHeight() / 2);
  ASSERT_NE(HostScreen()->Choice(), nullptr);
  run_.ClickButton(*HostScreen()->Choice()->Shield(0));
  ASSERT_NE(CountryOf(0), -1);

  ASSERT_TRUE(child_.Start(VREK_START_PEER,
                           {std::to_string(g_Session->Transport().Port()), report_.string(), go_.string()},
                           shared_.string()));
  // The child joins, matches the file and asks for a country, which the host confirms.
  ASSERT_TRUE(run_.RunUntil(
      [] {
        return HostScreen() != nullptr && g_Session->PlayerCount() == 2 && CountryOf(1) != -1 &&
               !HostScreen()->GetButton(CHostSetupScreen::kStart)->IsDisabled();
      },
      60))
      << "players " << g_Session->PlayerCount() << ", countries " << CountryOf(0) << " " << CountryOf(1);
  run_.ClickButton(*HostScreen()->GetButton(CHostSetupScreen::kStart));

  // Both prepare the game and show the start dialog; no clock counts.
  ASSERT_TRUE(run_.RunUntil(
      [&] { return app_test::ProgramRun::StartDialog() != nullptr && ChildSaid("dialog"); }, 60))
      << ReadText(report_);
  EXPECT_FALSE(app_test::ProgramRun::ClockCounts());
  const CDate date = GetCurrentDate();

  // The host confirms its own: its clock still waits for the child's.
  run_.ConfirmStartDialog();
  ASSERT_EQ(app_test::ProgramRun::StartDialog(), nullptr);
  EXPECT_FALSE(run_.RunUntil([] { return app_test::ProgramRun::ClockCounts(); }, 2));
  EXPECT_EQ(GetCurrentDate(), date);

  // The child confirms: both clocks start.
  std::ofstream(go_) << "go\n";
  EXPECT_TRUE(run_.RunUntil([] { return app_test::ProgramRun::ClockCounts(); }, 30));
  ASSERT_TRUE(run_.RunUntil([&] { return ChildSaid("counting"); }, 30)) << ReadText(report_);
  int status = -1;
  for (int i = 0; i < 3000 && !child_.Wait(0, &status); ++i) run_.Pass();
  EXPECT_EQ(status, 0);
  const std::string report = ReadText(report_);
  EXPECT_EQ(report.find("early"), std::string::npos) << report;  // its clock waited for its own dialog
}

}  // namespace
