// The scenario header: the years a scenario covers, the options a saved game was played
// with, its option file, the positions of the object-id series and the nations a player may
// choose.
#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "world/country/country.h"

class CBlockNode;
class CParseContext;

// A nation offered to the players: a country object with the texts and ratings shown when it
// is chosen. Its receiver id is (3, country id).
class CSelectableNation : public CCountry {
 public:
  // Texts are cut to this length.
  static constexpr std::size_t kTextMax = 65535;

  CSelectableNation() = default;

  // The content of the nation block after its "{": 0 after the closing "}", -2 after
  // "Selectable Nation : Unexpected field", -1 at the end of the file.
  int Read(CParseContext& context) override;
  // desc, picture, scenariotactics, countrytactics, playername (only when a player name is
  // known for the country), the four ratings.
  CBlockNode* Write() const;

  std::string desc;
  std::string scenariotactics;
  std::string countrytactics;
  std::string picture;
  std::string playername;
  int countrydifficulty = 0;
  int countryeconomy = 0;
  int countrymilitary = 0;
  int countrydiplomacy = 0;
};

class ScenarioInfo {
 public:
  ScenarioInfo() = default;
  // Frees the nations.
  virtual ~ScenarioInfo();
  ScenarioInfo(const ScenarioInfo&) = delete;
  ScenarioInfo& operator=(const ScenarioInfo&) = delete;

  // The header block of a saved game. sessionFileName is the path the game is saved to;
  // "<path>.cfg" becomes the option file name.
  virtual CBlockNode* Write(std::string_view sessionFileName);
  // The content of the header block after its "{": 0 after the closing "}", -2 on an
  // error, -1 at the end of the file.
  virtual int Read(CParseContext& context);
  // Deletes the nations of all slots and empties the nation order.
  void FreeNations();

  // The nation of a country id; null for none and for ids outside the table.
  CSelectableNation* Nation(int countryId) const;
  bool HasNation(int countryId) const { return Nation(countryId) != nullptr; }
  bool IsTutorial() const { return tutorial; }
  const std::string& OptionFileName() const { return optionFileName; }

  // Nation ids in the order their blocks were read.
  std::vector<int> nationOrder;
  std::array<CSelectableNation*, kCountrySlotCount> nations{};
  bool tutorial = false;
  int startyear = 0;
  int endyear = 0;
  bool saved = false;
  int optionmode = 0;
  // -1: not set.
  int setAiAggresive = -1;
  int setDifficulty = -1;
  int setGamespeed = -1;
  int setFow = -1;
  int gametype = -1;
  std::string optionFileName;
};

// The header of the current scenario; null when none was made.
extern ScenarioInfo* g_ScenarioInfo;
// The victory condition of the running game (0 standard, 1 supremacy, 2 deathmatch,
// 3 mission), set by the front end and written into saved games as `gametype`; the year of
// the standard condition, the victory points with which a country wins, and the number of
// the deathmatch condition.
extern int g_VictoryCondition;
extern int g_VictoryYear;
extern int g_VictoryPointTarget;
extern int g_DeathmatchValue;

// The option file of a saved game: its whole path with ".cfg" appended.
std::string OptionFileNameFor(std::string_view savePath);

// Frees the current header with its nations and makes a new one with the defaults.
ScenarioInfo* ReplaceScenarioInfo();
// Frees the current header with its nations (none afterwards).
void FreeScenarioInfo();
// The top-level reader of "header = {": replaces the current header and reads the block.
int ReadScenarioHeader(CParseContext& context);
