// The whole set-up across two processes: this test runs the host's set-up screen, the
// child (setup_peer) the client's, each in a data folder of its own, on loopback.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "frontend/screens/host_setup.h"
#include "net/session/save_transfer.h"
#include "platform/process.h"
#include "tests/frontend/network_setup_test_support.h"
#include "tests/support/read_file.h"

namespace frontend_test {
namespace {

namespace fs = std::filesystem;

// What the child started with.
struct ChildStart {
  bool left = false;
  std::string path;
  int seed = 0;
  std::size_t size = 0;
  std::int32_t sum = 0;
  std::map<int, int> control;
};

ChildStart ReadChildStart(const fs::path& file) {
  ChildStart start;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string key;
    words >> key;
    if (key == "left") start.left = true;
    if (key == "path") std::getline(words >> std::ws, start.path);
    if (key == "seed") words >> start.seed;
    if (key == "size") words >> start.size;
    if (key == "sum") words >> start.sum;
    if (key == "control") {
      int id = 0, type = 0;
      words >> id >> type;
      start.control[id] = type;
    }
  }
  return start;
}

std::vector<std::uint8_t> Bytes(const fs::path& file) {
  return testing_support::ReadFileBytes(file);
}

class NetworkSetup : public NetworkSetupTest {
 protected:
  void SetUp() override {
    NetworkSetupTest::SetUp();
    // Two saved games this machine has and the child lacks.
    std::vector<std::uint8_t> bytes = Bytes("scenarios/test.kvg");
    bytes.push_back('\n');
    std::ofstream("scenarios/save games/shared.kvg", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.push_back('\n');
    std::ofstream("scenarios/save games/shared2.kvg", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    platform::ForgetPathCache();
    ASSERT_NO_FATAL_FAILURE(ShowHostScreen());
  }
  void TearDown() override {
    if (child_.IsRunning()) child_.Kill();
    NetworkSetupTest::TearDown();
  }
  CHostSetupScreen* Screen() { return dynamic_cast<CHostSetupScreen*>(Manager().CurrentScreen()); }
  void ChooseFile(const std::string& label) {
    COptionRow* row = RowLabelled(*Screen()->FileList(), label);
    ASSERT_NE(row, nullptr) << label;
    ClickRow(*row);
  }
  void StartChild() {
    out_ = fs::current_path() / "child.out";
    const fs::path data = fs::read_symlink("gfx").parent_path();
    ASSERT_TRUE(child_.Start(VREK_SETUP_PEER, {std::to_string(g_Session->Transport().Port()), out_.string()},
                             data.string()));
  }
  // Passes (with the pointer's motion) until the condition holds, at most 60 seconds: the
  // child starts up under the sanitizers.
  bool PumpLong(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < until) {
      Pump();
      if (Screen() != nullptr) Nudge();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
  int CountryOf(int record) { return g_Session->players[static_cast<std::size_t>(record)].country; }
  bool StartEnabled() { return Screen() != nullptr && !Screen()->GetButton(CHostSetupScreen::kStart)->IsDisabled(); }
  // START, the load order out, the child's report.
  ChildStart Start() {
    EXPECT_EQ(ClickButton(*Screen()->GetButton(CHostSetupScreen::kStart)), 3);
    EXPECT_EQ(Manager().CurrentScreen(), nullptr);
    int status = -1;
    for (int i = 0; i < 3000 && !child_.Wait(0, &status); ++i) {
      Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(status, 0);
    return ReadChildStart(out_);
  }

  platform::ChildProcess child_;
  fs::path out_;
};

TEST_F(NetworkSetup, TheClientFetchesTheHostsSavedGameAndBothStartAlike) {
  ChooseFile("shared");
  ClickShieldOf(*Screen()->Choice(), 0);
  StartChild();
  // The child fetches the file, matches it and asks for a country, which the host confirms.
  ASSERT_TRUE(PumpLong([&] { return g_Session->PlayerCount() == 2 && CountryOf(1) != -1 && StartEnabled(); }));
  const int hostCountry = CountryOf(0);
  const int childCountry = CountryOf(1);
  const ChildStart child = Start();
  ASSERT_FALSE(child.left);
  EXPECT_EQ(child.path, "scenarios\\save games\\shared");
  EXPECT_EQ(child.path, Manager().StartScenarioPath());
  EXPECT_EQ(child.seed, Manager().SharedSeed());
  const std::vector<std::uint8_t> bytes = Bytes("scenarios/save games/shared.kvg");
  EXPECT_EQ(child.size, bytes.size());
  EXPECT_EQ(child.sum, CSession::ByteSum(bytes, 0));
  // The control tables mirror each other.
  EXPECT_EQ(g_ControlTypes[static_cast<std::size_t>(hostCountry)], kControlLocalPlayer);
  EXPECT_EQ(g_ControlTypes[static_cast<std::size_t>(childCountry)], kControlRemotePlayer);
  EXPECT_EQ(child.control, (std::map<int, int>{{hostCountry, kControlRemotePlayer}, {childCountry, kControlLocalPlayer}}));
}

TEST_F(NetworkSetup, AFileSwitchedDuringTheTransferNeverStartsTheClientOnTheWrongFile) {
  ChooseFile("shared");
  ClickShieldOf(*Screen()->Choice(), 0);
  StartChild();
  ASSERT_TRUE(PumpLong([&] { return Screen()->Sender(1) != nullptr; }));
  ChooseFile("shared2");
  ClickShieldOf(*Screen()->Choice(), 0);
  // START as soon as it is enabled.
  ASSERT_TRUE(PumpLong([&] { return StartEnabled(); }));
  const ChildStart child = Start();
  if (child.left) return;  // it left rather than start from a file it lacks
  EXPECT_EQ(child.path, "scenarios\\save games\\shared2");
  const std::vector<std::uint8_t> bytes = Bytes("scenarios/save games/shared2.kvg");
  EXPECT_EQ(child.size, bytes.size());
  EXPECT_EQ(child.sum, CSession::ByteSum(bytes, 0));
}

}  // namespace
}  // namespace frontend_test
