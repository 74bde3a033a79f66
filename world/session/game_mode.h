// Which role this machine plays in the running game, whether a game runs, and the version
// record that network sessions compare.
#pragma once
#include <functional>
#include <string>

// 1 from the end of a game's preparation to the start of its teardown.
extern int g_GameRunning;

struct VersionRecord {
  int major = 101;
  int minor = 0;
  std::string text;
};
extern VersionRecord g_VersionRecord;
inline constexpr const char* kVersionText = "VrekOlme3 v1.0";
// Fills the version text (start-up).
void FormatVersionText();

namespace game {

// What the layers above report; a missing entry answers false.
struct ModeHooks {
  // The network facade exists and its session has more than one player.
  std::function<bool()> isMultiplayer;
  // The front end's screen-shown flag.
  std::function<bool()> frontEndActive;
};
void SetModeHooks(const ModeHooks& hooks);

// No network session, a session that is not networked, or this machine hosts it.
bool IsServer();
bool IsMultiplayer();
// No front-end screen is shown and g_GameRunning is 1.
bool IsGameRunning();
bool IsFrontEndActive();

// Lets the router and the save writer reach the functions above.
void RegisterGameMode();

}  // namespace game
