#include "world/country/tags.h"

#include <cstddef>
#include <cstdint>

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

namespace {

constexpr std::size_t kPackedTagMax = 7;

// A tag of up to kPackedTagMax bytes with A to Z folded, its bytes and its length in one
// number; 0 for a longer tag.
std::uint64_t PackTag(const char* tag) {
  std::uint64_t packed = 0;
  std::size_t length = 0;
  for (; tag[length] != '\0'; ++length) {
    if (length == kPackedTagMax) return 0;
    unsigned char c = static_cast<unsigned char>(tag[length]);
    if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
    packed |= std::uint64_t{c} << (8 * length);
  }
  return packed | (std::uint64_t{length} << 56);
}

// The packed tags of the table in an open-addressed table, the first record of each tag
// only, so that the first record that matches answers as in a search in table order.
class PackedTagTable {
 public:
  PackedTagTable() {
    for (const CountryTagRecord& record : g_CountryTags) {
      const std::uint64_t key = PackTag(record.tag);
      if (key == 0) continue;
      std::size_t at = Slot(key);
      while (keys_[at] != 0 && keys_[at] != key) at = (at + 1) & kMask;
      if (keys_[at] == key) continue;
      keys_[at] = key;
      ids_[at] = record.id;
    }
  }

  int Find(std::uint64_t key) const {
    for (std::size_t at = Slot(key);; at = (at + 1) & kMask) {
      if (keys_[at] == key) return ids_[at];
      if (keys_[at] == 0) return 0;
    }
  }

 private:
  static constexpr std::size_t kSlots = 256;  // a power of two, well above the table's size
  static constexpr std::size_t kMask = kSlots - 1;
  static_assert(kSlots >= 2 * kCountrySlotCount);

  static std::size_t Slot(std::uint64_t key) {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 56) & kMask;
  }

  std::array<std::uint64_t, kSlots> keys_{};
  std::array<int, kSlots> ids_{};
};

}  // namespace

int GetCountryIdByTag(const char* tag) {
  if (tag == nullptr) return 0;
  // Saved games name a country in every relation.
  static const PackedTagTable packed;
  if (const std::uint64_t key = PackTag(tag); key != 0) return packed.Find(key);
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
