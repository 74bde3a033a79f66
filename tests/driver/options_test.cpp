/*
 * Runs simulate::ParseOptions over a table of command lines, with no simulation started, and
 * checks acceptance, the save interval of accepted lines and an error text for refused ones.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/simulate/simulate.h"

namespace {

// Periodic saves need a name to save under and a whole number of years.
TEST(DriverOptions, SaveEvery) {
  struct Case {
    std::vector<std::string> args;
    bool ok;
    // Compared only when ok is true; the 0 in refused rows is filler.
    int saveEvery;
  };
  const Case cases[] = {
      {{"--scenario", "s", "--save", "p", "--save-every", "5"}, true, 5},
      {{"--save-every", "5", "--save", "p", "--scenario", "s"}, true, 5},
      {{"--scenario", "s", "--save", "p"}, true, 0},
      {{"--scenario", "s", "--save-every", "5"}, false, 0},
      {{"--scenario", "s", "--save", "p", "--save-every", "0"}, false, 0},
      {{"--scenario", "s", "--save", "p", "--save-every", "x"}, false, 0},
      {{"--scenario", "s", "--save", "p", "--save-every"}, false, 0},
  };
  for (const Case& c : cases) {
    std::string line;
    std::vector<char*> argv{const_cast<char*>("simulate")};
    for (const std::string& arg : c.args) {
      // The pointers borrow from c.args, which outlives the parse.
      argv.push_back(const_cast<char*>(arg.c_str()));
      line += arg + " ";
    }
    SCOPED_TRACE(line);
    // Fresh for each row, so the third row's 0 cannot be confused with the second row's 5.
    simulate::Options options;
    std::string error;
    EXPECT_EQ(simulate::ParseOptions(static_cast<int>(argv.size()), argv.data(), options, error),
              c.ok)
        << error;
    if (c.ok) {
      EXPECT_EQ(options.saveEvery, c.saveEvery);
    } else {
      EXPECT_FALSE(error.empty());
    }
  }
}

}  // namespace
