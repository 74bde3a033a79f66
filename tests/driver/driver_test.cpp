#include <gtest/gtest.h>

#include <string>

#include "tests/driver/driver_scenario.h"
#include "tests/simulate/simulate.h"

namespace {

// The day hook sees every day once, then the end; two runs in one process agree.
TEST(Driver, DayHookAndRepeatedRunsInOneProcess) {
  std::string digests[2];
  for (std::string& digest : digests) {
    simulate::Options options = driver_test::QuietRun("scenarios\\nykoping", 3, 40);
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
