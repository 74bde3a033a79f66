/*
 * Checks what the network facade and the hooks behind it answer when no peer is connected. The
 * fixture builds new settings and a new facade for each test; the tests then write the global
 * session's flags and player table by hand and read the results back through the receivers, the
 * widget services and the save services. The control types and the session are shared globals, so
 * set-up and tear-down both put the control types back to computer.
 */
#include "net/session/network.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/data_node.h"
#include "core/game_settings.h"
#include "core/parse_context.h"
#include "core/receivers.h"
#include "net/session/session.h"
#include "widgets/widget_services.h"
#include "world/country/country.h"
#include "world/session/save_services.h"
#include "world/session/scenario_info.h"

namespace {

class NetworkStandInTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The hooks are reset before the facade is made, because the tests read its answers through
    // them.
    receivers::ResetHooks();
    widget_services::ResetHooks();
    ResetSaveServices();
    g_GameSettings = new CGameSettings;
    g_GameSettings->SetPlayerName("Sigrid");
    g_ControlTypes.fill(kControlComputer);
    g_Network = new CNetwork(false);
  }
  void TearDown() override {
    g_Network->DestroySession();
    delete g_Network;
    g_Network = nullptr;
    delete g_GameSettings;
    g_GameSettings = nullptr;
    g_ControlTypes.fill(kControlComputer);
    // This has to stand before the reset below, which could hide a hook the facade left behind.
    EXPECT_FALSE(SaveServices().playerNameByCountry);  // cleared by the facade
    ResetSaveServices();
  }
  // A std::string can't be built from a null pointer, so a missing name becomes a text the tests
  // can compare.
  static std::string Name(int country) {
    const char* name = g_Network->GetPlayerNameByCountry(country);
    return name ? name : "(null)";
  }
};

TEST_F(NetworkStandInTest, WithoutASessionItAnswersSinglePlayer) {
  ASSERT_NE(g_Session, nullptr);
  EXPECT_TRUE(receivers::IsServer());
  EXPECT_FALSE(receivers::IsSessionOpen());
  EXPECT_EQ(receivers::LocalPlayerIndex(), 0);
  EXPECT_FALSE(widget_services::NetworkGame());
  EXPECT_EQ(widget_services::OwnPlayerId(), 0);
  EXPECT_FALSE(g_Network->IsMultiplayer());
  // One record: the settings' name and, once chosen, the country.
  g_Network->ResetPlayers();
  EXPECT_EQ(g_Session->PlayerCount(), 1);
  EXPECT_EQ(g_Session->players[0].name, "Sigrid");
  EXPECT_EQ(g_Session->players[0].country, -1);
  // Written through the own record and read back through the widgets' list: both show the same
  // player.
  g_Session->OwnPlayer()->country = 12;
  ASSERT_EQ(widget_services::Players().size(), 1u);
  EXPECT_EQ(widget_services::Players()[0].countryId, 12);
  // Sending does nothing.
  g_Network->SendPlayerInfo();
  EXPECT_EQ(g_Session->playerInfoSent, 0);
  // Names: the settings' for the local player's country, none for the others.
  g_ControlTypes[12] = kControlLocalPlayer;
  EXPECT_EQ(Name(12), "Sigrid");
  EXPECT_EQ(Name(3), "(null)");
  // Numbers outside the country range give no name either.
  EXPECT_EQ(Name(-1), "(null)");
  EXPECT_EQ(Name(100000), "(null)");
  // The save services use the same lookup but turn a missing name into an empty text.
  EXPECT_EQ(SaveServices().playerNameByCountry(12), "Sigrid");
  EXPECT_EQ(SaveServices().playerNameByCountry(3), "");
}

TEST_F(NetworkStandInTest, TestsCanPlayASessionThroughTheFlagsAndTable) {
  g_Session->open = true;
  g_Session->networked = true;
  g_Session->host = false;
  // With a networked session the reset leaves no record, not even the own one, so the table is
  // filled after it.
  g_Network->ResetPlayers();
  EXPECT_EQ(g_Session->PlayerCount(), 0);
  g_Session->playerCount = 2;
  g_Session->players[0] = {501, 0, "Host", 0, 3, true, false, true, 0};
  g_Session->players[1] = {502, 0, "Guest", 0, 12, true, false, true, 0};
  // The own index picks the second record, hence own id 502 below.
  g_Session->ownIndex = 1;
  EXPECT_FALSE(receivers::IsServer());
  EXPECT_TRUE(receivers::IsSessionOpen());
  EXPECT_EQ(receivers::LocalPlayerIndex(), 1);
  EXPECT_TRUE(widget_services::NetworkGame());
  EXPECT_EQ(widget_services::OwnPlayerId(), 502);
  EXPECT_TRUE(g_Network->IsMultiplayer());
  EXPECT_EQ(widget_services::Players().size(), 2u);
  // All control types are still computer here, so these names come from the table's countries.
  EXPECT_EQ(Name(3), "Host");
  EXPECT_EQ(Name(12), "Guest");
  EXPECT_EQ(Name(5), "(null)");
  g_Network->SendPlayerInfo();
  EXPECT_EQ(g_Session->playerInfoSent, 1);
  g_Session->host = true;
  EXPECT_TRUE(receivers::IsServer());
}

// A saved game's nation block names its player.
TEST_F(NetworkStandInTest, ASavedNationNamesTheLocalPlayer) {
  namespace fs = std::filesystem;
  // A data path: the writer's files stay inside the data folder (the working folder).
  const fs::path file = "vrek_net_" + std::to_string(::getpid()) + ".txt";
  g_ControlTypes[12] = kControlLocalPlayer;
  // Country 12 is the local player's and must be named; 3 is a computer's and must not be.
  for (int country : {12, 3}) {
    CSelectableNation nation;
    nation.SetId(CObjectId(kIdKindCountry, country));
    std::unique_ptr<CBlockNode> block(nation.Write());
    {
      CParseContext writer(file.string(), "w");
      ASSERT_TRUE(writer.IsOpen());
      block->Write(writer, 0);
      writer.Close();
    }
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    // Comparing with country == 12 checks both directions: found for 12, absent for 3.
    EXPECT_EQ(text.find(" : Sigrid\"") != std::string::npos, country == 12) << text;
    EXPECT_EQ(text.find("playername") != std::string::npos, country == 12) << text;
  }
  fs::remove(file);
}

}  // namespace
