#include <gtest/gtest.h>

#include <string>

#include "tests/simulate/simulate.h"

namespace {

// The day hook sees every day once, then the end; two runs in one process agree.
TEST(Driver, DayHookAndRepeatedRunsInOneProcess) {
  std::string digests[2];
  for (std::string& digest : digests) {
    simulate::Options options;
    options.scenario = "scenarios\\nykoping";
    options.seed = 3;
    options.days = 40;
    options.quiet = true;
    options.ownBoxRecorder = false;
    int calls = 0;
    int last = -1;
    options.onDay = [&](int day) {
      EXPECT_EQ(day, last + 1);
      last = day;
      ++calls;
      if (day == 40) digest = simulate::Digest();
    };
    EXPECT_EQ(simulate::Run(options, nullptr), simulate::kOk);
    EXPECT_EQ(calls, 41);
  }
  EXPECT_FALSE(digests[0].empty());
  EXPECT_EQ(digests[0], digests[1]);
}

}  // namespace
