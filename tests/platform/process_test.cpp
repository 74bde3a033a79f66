#include <gtest/gtest.h>

#include "platform/process.h"

TEST(Process, RunsAndWaitsAndReportsMissingPrograms) {
  EXPECT_EQ(platform::RunProcessAndWait("true", {}), 0);
  EXPECT_EQ(platform::RunProcessAndWait("sh", {"-c", "exit 5"}), 5);
  // Arguments reach the program as they are, never through a shell.
  EXPECT_EQ(platform::RunProcessAndWait("test", {"a;b", "=", "a;b"}), 0);
  EXPECT_EQ(platform::RunProcessAndWait("./no-such-player.exe", {"x"}), -1);
  EXPECT_FALSE(platform::ComputerName().empty());
}
