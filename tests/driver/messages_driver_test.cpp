#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text_database.h"
#include "interface/messages/message_types.h"
#include "tests/driver/driver_scenario.h"
#include "tests/simulate/simulate.h"
#include "world/session/game_session.h"
#include "world/units/unit_list.h"

namespace {

constexpr int kBir = 1;
constexpr int kKingsHostProvince = 2;  // BIR's host of 2230 men

struct Line {
  int type;
  std::string text;
  int value;
};

// A neighbour declares war on BIR, the local player, and marches its army into BIR's host:
// the log gets the dated war line and, after the battle, the victory line.
TEST(MessagesDriver, WarAndBattleReachTheLog) {
  ASSERT_TRUE(g_TextDatabase.Load(0));
  RegisterMessages();
  GetGameSessionHooks().newMessageLog = nullptr;  // no screen: the lines are recorded
  std::vector<Line> lines;
  std::vector<MessageBoxRequest> boxes;
  MessageDisplaysForUpdate().logLine = [&](int type, const std::string& text, int value) {
    lines.push_back({type, text, value});
  };
  MessageDisplaysForUpdate().showBox = [&](const MessageBoxRequest& r) { boxes.push_back(r); };

  simulate::Options options = driver_test::QuietRun("scenarios\\nykoping", 4, 120);
  int enemy = 0;
  int enemyArmyProvince = 0;
  std::string name;
  options.onDay = [&](int day) {
    if (day == 1) {
      // The owner of a land neighbour of the host's province that has an army.
      const CProvince* home = GetMapProvince(kKingsHostProvince);
      ASSERT_NE(home, nullptr);
      for (const CNeighbourEntry& n : home->neighbours) {
        const CProvince* next = GetMapProvince(n.province);
        if (!next || !next->GetOwner() || next->GetOwner()->GetCountryId() == kBir) continue;
        for (CUnit* unit : next->GetOwner()->units) {
          if (unit->IsLandUnit()) {
            enemy = next->GetOwner()->GetCountryId();
            enemyArmyProvince = unit->location;
            break;
          }
        }
        if (enemy) break;
      }
      ASSERT_NE(enemy, 0) << "no neighbour with an army";
      name = g_Countries[enemy]->GetName();
      g_Countries[enemy]->RequestSetupWar(kBir);
    }
    if (day == 3) {
      ASSERT_TRUE(g_Countries[kBir]->IsAtWarWith(enemy));
      CUnitList armies;
      for (CUnit* unit : g_Countries[enemy]->units) {
        if (unit->IsLandUnit()) armies.Append(unit);
      }
      CUnitList::RequestMoveTo(armies, kKingsHostProvince, true);
    }
  };
  ASSERT_EQ(simulate::Run(options, nullptr), simulate::kOk);

  auto find = [&](int type) -> const Line* {
    for (const Line& l : lines)
      if (l.type == type) return &l;
    return nullptr;
  };
  const Line* war = find(3);
  ASSERT_NE(war, nullptr);
  EXPECT_NE(war->text.find(" : " + name + " has declared war on us"), std::string::npos)
      << war->text;
  EXPECT_NE(war->text.find(", 1"), std::string::npos) << war->text;  // dated
  EXPECT_GT(war->value, 0);
  // The war declaration is boxed by default: its log line came first, then the box.
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.front().type, 3);
  const Line* won = find(31);
  ASSERT_NE(won, nullptr) << "no land battle won; army from " << enemyArmyProvince;
  EXPECT_NE(won->text.find(" : Our army beats "), std::string::npos) << won->text;
  EXPECT_EQ(won->value, kKingsHostProvince);

  MessageDisplaysForUpdate() = {};
  UnregisterMessages();
}

}  // namespace
