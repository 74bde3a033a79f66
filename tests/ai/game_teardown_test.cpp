// A whole game with computer players, torn down while agents are still dying.
#include <gtest/gtest.h>

#include <vector>

#include "ai/agents/agent.h"
#include "ai/agents/king.h"
#include "ai/agents/notification_hub.h"
#include "ai/ai_country.h"
#include "tests/simulate/simulate.h"
#include "world/country/country.h"
#include "world/country/country_services.h"
#include "world/map/province.h"
#include "world/units/unit.h"

namespace {

// An agent of a King's tree that watches a unit and controls a province.
class Watcher : public CAIAgent {
 public:
  explicit Watcher(CCountry* owner, CAIKing* king) : CAIAgent(owner), king_(king) {}
  CAIKing* GetKing() override { return king_; }

 private:
  CAIKing* king_;
};

TEST(AIAgentGameTest, TeardownWithAgentsStillDyingLeavesNothing) {
  RegisterComputerPlayers();
  simulate::Options options;
  options.scenario = "scenarios\\nykoping";
  options.days = 3;
  options.quiet = true;
  options.ownBoxRecorder = false;
  int kings = 0;
  int dying = 0;
  options.onDay = [&](int day) {
    for (CCountry* country : g_Countries) {
      auto* computer = dynamic_cast<CAICountry*>(country);
      if (!computer || !computer->GetKing()) continue;
      CAIKing* king = computer->GetKing();
      if (day == 0) {
        ++kings;
        EXPECT_TRUE(king->active);
      }
      // Two agents per King: one that lives on in the tree, one killed; on the last call
      // the KILLs are still queued when the game is torn down.
      auto* kept = new Watcher(computer, king);
      kept->SetParent(king);
      king->AdoptChild(kept);
      kept->Start();
      kept->Subscribe(kAIArmyArrived, false);
      auto* killed = new Watcher(computer, king);
      killed->SetParent(king);
      king->AdoptChild(killed);
      killed->Start();
      killed->Subscribe(kAIProvinceChangedHands, true);
      for (CUnit* unit : computer->units) {
        kept->BounceUnit(unit);
        unit->SetAgent(killed);
        break;
      }
      for (int province : computer->ownedprovinces) {
        GetProvince(province)->planningAgent = killed;
        break;
      }
      killed->Cancel();
      ++dying;
    }
  };
  EXPECT_EQ(simulate::Run(options, nullptr), simulate::kOk);
  EXPECT_GT(kings, 0);
  EXPECT_GT(dying, kings);
  EXPECT_EQ(LiveAgentCount(), 0u);
  EXPECT_TRUE(DyingAgents().empty());
  for (const auto& list : g_AINotificationLists) EXPECT_TRUE(list.IsEmpty());
  UnregisterComputerPlayers();
}

}  // namespace
