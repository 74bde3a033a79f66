// Writes the driver tests' war scenario (the generated scenario with a field battle, a siege
// and a naval battle on their way) into the data folder of the working directory, for the
// scripted multi-process tests.
//
//   war_scenario "scenarios\save games\NAME.kvg"
#include <cstdio>
#include <string>

#include "tests/driver/war_scenario.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: war_scenario DATA_PATH\n");
    return 2;
  }
  std::string error;
  const std::string text = driver_test::MakeWarScenario(error);
  if (text.empty()) {
    std::fprintf(stderr, "war_scenario: %s\n", error.c_str());
    return 1;
  }
  if (!driver_test::WriteDataText(argv[1], text)) {
    std::fprintf(stderr, "war_scenario: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
