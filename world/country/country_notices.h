// What the country's event operations tell the interface and the computer players: game
// messages, agent notices and the console switches. The interface and the computer
// players register these; until then nothing is shown or told.
#pragma once
#include <string>

class CCountry;
class CGameEvent;

// Game message types.
inline constexpr int kMessageDeclareWar = 3;
inline constexpr int kMessagePeaceAccepted = 5;
inline constexpr int kMessagePeaceRejected = 6;
inline constexpr int kMessageMarriageProposed = 9;
inline constexpr int kMessageMarriageAccepted = 10;
inline constexpr int kMessageMarriageRejected = 11;
inline constexpr int kMessageAllianceAccepted = 13;
inline constexpr int kMessageAllianceRejected = 14;
inline constexpr int kMessageRelationChange = 27;

// Agent notices of tellAgents.
inline constexpr int kAgentNoticePeace = 18;
inline constexpr int kAgentNoticeWarDeclared = 19;

struct CountryNotices {
  // PostGameMessage (type, country id, two texts).
  void (*postGameMessage)(int type, int countryId, const std::string& a,
                          const std::string& b) = nullptr;
  // PostGameMessage5 (type, country id, five texts).
  void (*postGameMessage5)(int type, int countryId, const std::string& a, const std::string& b,
                           const std::string& c, const std::string& d,
                           const std::string& e) = nullptr;
  // PostGameMessageAt (type, country id, two texts, a province).
  void (*postGameMessageAt)(int type, int countryId, const std::string& a, const std::string& b,
                            int value) = nullptr;
  // BroadcastToAgents2 (notice, first country, second country), host side.
  void (*tellAgents)(int notice, int first, int second) = nullptr;
  // The console's rebels-off switch.
  bool (*rebelsOff)() = nullptr;
  // The fog-off switch, set for the local player's country when a game starts.
  void (*setFogOff)(bool off) = nullptr;
  // The console's events-off switch: scripted events are not shown to the local player.
  bool (*eventsOff)() = nullptr;
  // Shows a fired scripted event to the local player (the event-choice window), which
  // answers with CGameEvent::PostChoice. Without it the first action is chosen at once.
  void (*showScriptedEvent)(CGameEvent* event) = nullptr;
  // ReplaceMasterCall: every "%t" of the text becomes the player's form of address.
  void (*replaceMasterCall)(std::string& text) = nullptr;
};

void SetCountryNotices(const CountryNotices& notices);

// The console's no-war switch: while it is on, the computer players declare no war. Off
// until the console turns it on.
bool NoWarFlag();
void SetNoWarFlag(bool on);
// For registering single operations.
CountryNotices& CountryNoticesForUpdate();
const CountryNotices& GetCountryNotices();
