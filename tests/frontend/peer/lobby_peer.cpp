// The second player of the lobby screen's join test: a lobby screen of its own (the lobby's
// identities are one per process) logs into the channel "Norden" of the name server on
// 127.0.0.1:PORT as "Bjorn", waits for the game GAME, chooses it and joins it, and writes to
// OUT what it reached: "client-setup" with the address it joined, or "failed".
//
//   lobby_peer PORT GAME OUT
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "frontend/screens/client_setup.h"
#include "tests/frontend/lobby_test_support.h"

namespace {

std::string g_port;
std::string g_game;
std::string g_out;

class LobbyPeer : public frontend_test::LobbyScreenTest {};

TEST_F(LobbyPeer, Joins) {
  std::ofstream out(g_out + ".tmp");
  SetText("KB_NAME_SERVER_PORT", g_port);
  g_GameSettings->SetPlayerName("Bjorn");
  bool reached = false;
  if (Open() != nullptr && Enter("Norden") &&
      Until([&] { return HasText(Lobby()->GameList(), g_game); })) {
    ChooseGame(g_game);
    ClickButton(*Lobby()->ButtonAt(CLobbyScreen::kJoin));
    reached = dynamic_cast<CClientSetupScreen*>(Manager().CurrentScreen()) != nullptr;
  }
  if (reached) out << "client-setup " << g_GameSettings->record.hostAddress.data() << "\n";
  else out << "failed\n";
  out.close();
  std::rename((g_out + ".tmp").c_str(), g_out.c_str());
  EXPECT_TRUE(reached);
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (argc < 4) return 2;
  g_port = argv[1];
  g_game = argv[2];
  g_out = argv[3];
  return RUN_ALL_TESTS();
}
