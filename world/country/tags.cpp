#include "world/country/tags.h"

#include "core/country_tag_hook.h"
#include "core/string_map.h"
#include "core/text_database.h"

const std::array<CountryTagRecord, kCountrySlotCount> g_CountryTags = {{
    {"BIR", 1},  {"HAA", 2},  {"MEN", 3},  {"VAL", 4},  {"ERI", 5},  {"STI", 6},  {"VBO", 7},
    {"HAL", 8},  {"DLA", 9},  {"TIU", 10}, {"FJA", 11}, {"ATT", 12}, {"VAS", 13}, {"SOD", 14},
    {"NAR", 15}, {"VAR", 16}, {"DAL", 17}, {"OGO", 18}, {"VGO", 19}, {"KAL", 20}, {"FVN", 21},
    {"VRD", 22}, {"OBO", 23}, {"SAT", 24}, {"FIN", 25}, {"TAV", 26}, {"NYL", 27}, {"GOT", 28},
    {"HLL", 29}, {"NTR", 30}, {"JAM", 31}, {"HAR", 32}, {"STR", 33}, {"BER", 34}, {"OPL", 35},
    {"OSL", 36}, {"VIK", 37}, {"TUN", 38}, {"SKI", 39}, {"AGD", 40}, {"STA", 41}, {"SLE", 42},
    {"JYL", 43}, {"FYN", 44}, {"SJA", 45}, {"SKA", 46}, {"BLE", 47}, {"SHA", 48}, {"NHA", 49},
    {"EST", 50}, {"OSE", 51}, {"LUB", 52}, {"DZG", 53}, {"PRE", 54}, {"LIV", 55}, {"KUR", 56},
    {"ING", 57}, {"KAR", 58}, {"HST", 59}, {"ROS", 60}, {"MEC", 61}, {"POM", 62}, {"SAM", 63},
    {"NVG", 64}, {"REB", 65}, {"", 0},
}};

int GetCountryIdByTag(const char* tag) {
  if (tag == nullptr) return 0;
  for (const CountryTagRecord& record : g_CountryTags) {
    if (CompareNoCase(record.tag, tag) == 0) return record.id;
  }
  return 0;
}

const char* GetCountryTag(int countryId) {
  for (const CountryTagRecord& record : g_CountryTags) {
    if (record.id == countryId) return record.tag;
  }
  return kFallbackCountryTag;
}

const char* GetCountryName(int countryId) { return GetText(GetCountryTag(countryId)); }

void RegisterCountryTags() { SetCountryTagFunction(GetCountryTag); }
