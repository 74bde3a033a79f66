// Ten years of the generated scenario with its scripted events: the player is shown dated
// and random events, and the first action of each is applied.
#include <gtest/gtest.h>

#include <string>

#include "tests/simulate/simulate.h"
#include "world/country/country.h"
#include "world/country/country_notices.h"
#include "world/events/game_event.h"

namespace {

struct Seen {
  int dated = 0;
  int random = 0;
  int checked = 0;  // events whose effect on silver and points was compared
  int mismatches = 0;
  std::string firstMismatch;
};
Seen g_Seen;

// The window stand-in: counts the event, picks its first action and compares the change of
// the treasury and the victory points with the action's silver and honour commands.
void ShowAndChooseFirst(CGameEvent* event) {
  (event->random ? g_Seen.random : g_Seen.dated) += 1;
  CCountry* country = event->GetCountry();
  ASSERT_NE(country, nullptr);
  const int choice = event->FirstAction();
  float silver = 0.0f;
  float honor = 0.0f;
  bool plain = true;  // nothing else that moves the treasury or the points
  for (const CEventCommand* command : event->Action(choice)) {
    if (command->type == kCommandSilver) silver += static_cast<float>(command->value);
    if (command->type == kCommandHonor) honor += static_cast<float>(command->value);
    if (command->type == kCommandTrigger || command->type == kCommandRevolt) plain = false;
  }
  const float treasury = country->treasury;
  const float vp = country->vp;
  event->PostChoice(choice);
  if (!plain) return;
  ++g_Seen.checked;
  if (country->treasury != treasury + silver || country->vp != vp + honor) {
    if (g_Seen.mismatches++ == 0) {
      g_Seen.firstMismatch = "event " + std::to_string(event->EventId());
    }
  }
}

TEST(EventsDriver, TenYearsFireDatedAndRandomEventsAndApplyTheirFirstActions) {
  g_Seen = {};
  CountryNotices notices = GetCountryNotices();
  notices.showScriptedEvent = &ShowAndChooseFirst;
  SetCountryNotices(notices);
  simulate::Options options;
  options.scenario = "scenarios\\nykoping";
  options.seed = 21;
  options.days = 3600;
  options.quiet = true;
  EXPECT_EQ(simulate::Run(options, nullptr), simulate::kOk);
  notices.showScriptedEvent = nullptr;
  SetCountryNotices(notices);
  EXPECT_GE(g_Seen.dated, 2);
  EXPECT_GE(g_Seen.random, 5);
  EXPECT_GT(g_Seen.checked, 0);
  EXPECT_EQ(g_Seen.mismatches, 0) << g_Seen.firstMismatch;
}

// Without a window the first action is chosen at once; two runs with one seed agree.
TEST(EventsDriver, RunsWithoutAWindowAreRepeatable) {
  std::string digests[2];
  for (std::string& digest : digests) {
    simulate::Options options;
    options.scenario = "scenarios\\nykoping";
    options.seed = 8;
    options.days = 900;
    options.quiet = true;
    options.onDay = [&](int day) {
      if (day == 900) digest = simulate::Digest();
    };
    EXPECT_EQ(simulate::Run(options, nullptr), simulate::kOk);
  }
  EXPECT_FALSE(digests[0].empty());
  EXPECT_EQ(digests[0], digests[1]);
}

}  // namespace
