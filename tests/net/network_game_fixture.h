// The base of the tests that play a prepared game over a real session: the headless
// driver's game of the Nykoping scenario (quiet) and the network facade; at the end the facade's session
// destroyed and the save services reset.
#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "net/session/network.h"
#include "tests/simulate/simulate.h"
#include "world/session/save_services.h"

namespace net_test {

class NetworkGameTest : public ::testing::Test {
 protected:
  static constexpr const char* kScenario = "scenarios\\nykoping";

  // The driver's game, and the facade; wrap in ASSERT_NO_FATAL_FAILURE.
  void StartGame() {
    simulate::Options options;
    options.scenario = kScenario;
    options.quiet = true;
    game_ = std::make_unique<simulate::Game>(options, false);
    ASSERT_TRUE(game_->Failure().empty()) << game_->Failure();
    g_Network = new CNetwork(false);
  }
  // The game prepared once the session's players have their countries.
  void PrepareGame() {
    ASSERT_TRUE(game_->Prepare("scenarios\\nykoping.kvg", 3, true)) << game_->Failure();
  }
  // After the peers left.
  void EndGame() {
    game_.reset();
    if (g_Network) {
      g_Network->DestroySession();
      delete g_Network;
      g_Network = nullptr;
    }
    ResetSaveServices();
  }

  std::unique_ptr<simulate::Game> game_;
};

}  // namespace net_test
