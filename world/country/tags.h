// The country tags: the only way between three-letter tags, country ids and display names.
#pragma once
#include <array>

// Country ids: 1 to 64 the playable countries, 65 the rebels; 0 is never a country.
inline constexpr int kCountrySlotCount = 66;
inline constexpr int kFirstCountryId = 1;
inline constexpr int kLastPlayableCountryId = 64;

// The tag that stands for an id without a tag in lookups of tag and name.
inline constexpr const char* kFallbackCountryTag = "MIN";

struct CountryTagRecord {
  const char* tag;
  int id;
};

// The 65 tags with ids 1 to 65, then one empty record (empty tag, id 0).
extern const std::array<CountryTagRecord, kCountrySlotCount> g_CountryTags;

// The id of the tag (any case); 0 when the tag is not in the table, also for "" and null.
int GetCountryIdByTag(const char* tag);
// The tag of the id; "MIN" for an id without a tag; "" for id 0. Never null.
const char* GetCountryTag(int countryId);
// The display name: the text stored under the id's tag (under "MIN" for an id without one).
const char* GetCountryName(int countryId);

// Lets the data-file writer print country ids as these tags. Called once at start-up.
void RegisterCountryTags();
