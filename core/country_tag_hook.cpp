/*
 * Keeps one registered lookup from country ids to tags and answers "MIN" when it gives nothing
 * usable.
 */
#include "core/country_tag_hook.h"

namespace {

CountryTagFunction g_CountryTagFunction = nullptr;

}  // namespace

void SetCountryTagFunction(CountryTagFunction function) { g_CountryTagFunction = function; }

const char* CountryTagOf(int countryId) {
  const char* tag = g_CountryTagFunction ? g_CountryTagFunction(countryId) : nullptr;
  return tag && *tag ? tag : "MIN";
}
