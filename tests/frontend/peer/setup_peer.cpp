// The client machine of the two-process set-up test: the real client set-up screen in a
// data folder of its own joins the host on 127.0.0.1:PORT, asks for the first free country
// whenever it has none, and when the host starts writes to OUT what it starts with: the
// path, the seed, the control table and the size and byte sum of its copy of the file.
//
//   setup_peer PORT OUT
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "frontend/screens/client_setup.h"
#include "tests/frontend/network_setup_test_support.h"

namespace {

int g_port = 0;
std::string g_out;

class SetupPeer : public frontend_test::NetworkSetupTest {};

TEST_F(SetupPeer, Client) {
  ASSERT_GT(g_port, 0);
  g_GameSettings->SetPlayerName("Child");
  ASSERT_TRUE(g_Network->InitConnection(CSession::kKindTcpIp, CSession::kModeInitialise,
                                        ("127.0.0.1:" + std::to_string(g_port)).c_str()));
  ASSERT_TRUE(PumpUntil([] {
    g_Network->EnumSessions();
    return g_Network->GetSessionCount() > 0;
  }));
  ASSERT_EQ(g_Network->JoinSession("Child", 0), 0);
  Manager().ShowScreen(5);
  PassDelay();
  std::string path;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < until) {
    Pump();
    auto* screen = dynamic_cast<CClientSetupScreen*>(Manager().CurrentScreen());
    if (screen == nullptr) break;
    Nudge();
    path = screen->StartScenarioPath();
    CCountryChoice* choice = screen->Choice();
    const SessionPlayer* own = g_Session->OwnPlayer();
    // No country and nothing asked for: the first shield nobody holds.
    if (choice != nullptr && own != nullptr && own->country == -1 && choice->SelectedIndex() == -1) {
      for (int i = 0; i < choice->ShieldCount(); ++i) {
        if (choice->Shield(i)->IsDisabled()) continue;
        ClickShieldOf(*choice, i);
        break;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  std::ofstream out(g_out);
  if (Manager().CurrentScreen() != nullptr || !g_Session->IsOpen()) {
    out << "left\n";
    return;
  }
  std::string name = Manager().StartScenarioPath() + ".kvg";
  for (char& c : name)
    if (c == '\\') c = '/';
  std::ifstream copy(name, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(copy), {}};
  out << "path " << Manager().StartScenarioPath() << "\n";
  out << "seed " << Manager().SharedSeed() << "\n";
  out << "size " << bytes.size() << "\n";
  out << "sum " << CSession::ByteSum(bytes, 0) << "\n";
  for (int id = 1; id < kCountrySlotCount; ++id)
    if (g_ControlTypes[static_cast<std::size_t>(id)] != kControlComputer)
      out << "control " << id << " " << g_ControlTypes[static_cast<std::size_t>(id)] << "\n";
  g_Session->EndLoadHold();
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (argc < 3) return 2;
  g_port = std::atoi(argv[1]);
  g_out = argv[2];
  return RUN_ALL_TESTS();
}
