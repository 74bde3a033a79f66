/*
 * Keeps one table of three-letter tags, built on first use and lent to callers by const reference.
 */
#include "content/common/country_tags.h"

namespace content {

const std::vector<std::string>& CountryTags() {
  // Position carries the id: id n stands at index n - 1, so BIR is 1 and NVG 64.
  static const std::vector<std::string> tags = {
      "BIR", "HAA", "MEN", "VAL", "ERI", "STI", "VBO", "HAL", "DLA", "TIU", "FJA",
      "ATT", "VAS", "SOD", "NAR", "VAR", "DAL", "OGO", "VGO", "KAL", "FVN", "VRD",
      "OBO", "SAT", "FIN", "TAV", "NYL", "GOT", "HLL", "NTR", "JAM", "HAR", "STR",
      "BER", "OPL", "OSL", "VIK", "TUN", "SKI", "AGD", "STA", "SLE", "JYL", "FYN",
      "SJA", "SKA", "BLE", "SHA", "NHA", "EST", "OSE", "LUB", "DZG", "PRE", "LIV",
      "KUR", "ING", "KAR", "HST", "ROS", "MEC", "POM", "SAM", "NVG", "REB", "MIN"};
  return tags;
}

}  // namespace content
