// The hand-written sources of the world generator (content/world/data), read into memory.
// Texts are kept in UTF-8 here; the writers turn them into Windows-1252.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "content/world/text_util.h"

namespace worldgen {

inline constexpr int kProvinceCount = 138;
inline constexpr int kCountryCount = 64;  // tagged countries; 65 are the rebels
inline constexpr int kRebelId = 65;

struct GeoPoint {
  double lon = 0;
  double lat = 0;
};

enum class ProvinceKind { kLand, kSea, kLake };

struct ProvinceDef {
  int id = 0;
  ProvinceKind kind = ProvinceKind::kLand;
  std::string name;
  std::string town;
  std::string region;  // as g_RegionNames spells it
  int regionIndex = 0;
  int terrain = 0;
  std::vector<GeoPoint> seeds;
  int tax = 0, grain = 0, trade = 0, size = 0;
  std::string flags;  // B bishop's see, C royal castle, H trading port
  std::string owner;  // tag, land provinces only

  bool IsLand() const { return kind == ProvinceKind::kLand; }
  bool HasFlag(char f) const { return flags.find(f) != std::string::npos; }
};

struct Outline {
  bool lake = false;
  std::string name;
  std::vector<GeoPoint> points;
};

struct Crossing {
  int a = 0;
  int b = 0;
};

struct CountryDef {
  std::string tag;
  std::string name;
};

struct UnitDef {
  bool fleet = false;
  std::string tag;
  int province = 0;
  std::string name;
  std::vector<int> counts;  // five troop or three ship counts
};

struct NationDef {
  std::string tag;
  int difficulty = 0, economy = 0, military = 0, diplomacy = 0;
};

struct DateDef {
  int year = 0;
  int month = 0;  // 0 to 11
  int day = 0;    // 0 to 29
  int Key() const { return (year * 12 + month) * 30 + day; }
};

struct RelationDef {
  std::string a, b;
  int value = 0;
};

struct ScenarioDef {
  std::string file;  // scenarios\<file>.kvg
  std::string name;
  DateDef start, end;
  std::string tactics;
  std::vector<NationDef> nations;
  std::map<int, std::string> owners;  // province id -> tag (overrides)
  std::map<std::string, int> treasury;
  std::vector<RelationDef> relations;
  std::vector<UnitDef> units;
};

struct TextDef {
  std::string key;
  std::string text;
};

struct WorldData {
  std::vector<ProvinceDef> provinces;  // index = id - 1
  std::vector<Outline> outlines;
  std::vector<Crossing> crossings;
  std::vector<CountryDef> countries;  // ids 1 to 65 in order, then MIN
  std::vector<TextDef> texts;
  std::vector<ScenarioDef> scenarios;
  std::string events;  // events.txt with the province names resolved
  std::string buttons;  // buttons.txt, the in-game bar's buttons
  std::string credits;  // credits.txt, the credits screen's text
  std::vector<std::string> namesSwedish, namesDanish, namesNorwegian;

  const ProvinceDef& Province(int id) const { return provinces[id - 1]; }
  int FindProvince(const std::string& name) const;  // 0 when none
  int CountryId(const std::string& tag) const;      // 1 to 65, 0 when none
};

// Region names by index, as the game's region table holds them.
extern const char* const kRegionNames[10];
int RegionIndex(const std::string& name);  // -1 when the name is not a region

bool LoadWorldData(const std::string& folder, WorldData* data, Problems* problems);

}  // namespace worldgen
