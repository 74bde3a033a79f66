// The country tags that the data-file writer prints for country ids. The game world
// registers its tag lookup; until then every id answers "MIN".
#pragma once

using CountryTagFunction = const char* (*)(int countryId);

// Null restores the default.
void SetCountryTagFunction(CountryTagFunction function);
// The tag of a country id; "MIN" when the lookup answers none or an empty text, so that a
// written id always reads back as one word.
const char* CountryTagOf(int countryId);
