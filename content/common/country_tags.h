// The tag table of the game: the 64 countries by id 1 to 64, then "REB" and "MIN".
#pragma once
#include <string>
#include <vector>

namespace content {

const std::vector<std::string>& CountryTags();

}  // namespace content
