/*
 * Runs real programs such as sh and sleep through the process functions and checks exit statuses,
 * time-outs, working folders and forced ends. A child is started, then waited for, killed or asked
 * to end; what became of it is read from its status or from files it wrote.
 */
#include <gtest/gtest.h>

#include "platform/process.h"

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

TEST(Process, RunsAndWaitsAndReportsMissingPrograms) {
  EXPECT_EQ(platform::RunProcessAndWait("true", {}), 0);
  EXPECT_EQ(platform::RunProcessAndWait("sh", {"-c", "exit 5"}), 5);
  // Arguments reach the program as they are, never through a shell.
  EXPECT_EQ(platform::RunProcessAndWait("test", {"a;b", "=", "a;b"}), 0);
  // A program that cannot be started gives -1, which no exit status (0 to 255) can be mistaken
  // for.
  EXPECT_EQ(platform::RunProcessAndWait("./no-such-player.exe", {"x"}), -1);
  EXPECT_FALSE(platform::ComputerName().empty());
}

TEST(Process, ChildStartsWaitsWithTimeOutAndIsKilled) {
  platform::ChildProcess quick;
  ASSERT_TRUE(quick.Start("sh", {"-c", "exit 3"}));
  int status = -1;
  EXPECT_TRUE(quick.Wait(10000, &status));
  EXPECT_EQ(status, 3);
  EXPECT_FALSE(quick.IsRunning());
  EXPECT_FALSE(quick.Wait(0));  // nothing left to wait for

  platform::ChildProcess slow;
  ASSERT_TRUE(slow.Start("sleep", {"30"}));
  EXPECT_FALSE(slow.Wait(50));  // the time-out ends the wait, the child runs on
  EXPECT_TRUE(slow.IsRunning());
  slow.Kill();
  EXPECT_FALSE(slow.IsRunning());

  platform::ChildProcess killed;
  ASSERT_TRUE(killed.Start("sleep", {"30"}));
  killed.Kill();
  // Kill leaves nothing to collect, so a later wait fails at once.
  EXPECT_FALSE(killed.Wait(0));

  platform::ChildProcess missing;
  EXPECT_FALSE(missing.Start("./no-such-player.exe", {}));
  EXPECT_FALSE(missing.IsRunning());
}

TEST(Process, ChildRunsInTheGivenFolder) {
  platform::ChildProcess child;
  ASSERT_TRUE(child.Start("sh", {"-c", "test \"$(pwd)\" = /"}, "/"));
  int status = -1;
  ASSERT_TRUE(child.Wait(10000, &status));
  EXPECT_EQ(status, 0);
  platform::ChildProcess nowhere;
  // Two outcomes are accepted for a missing folder: Start refuses, or the child starts and ends
  // with a failure status.
  if (nowhere.Start("true", {}, "/no/such/folder")) {
    ASSERT_TRUE(nowhere.Wait(10000, &status));
    EXPECT_NE(status, 0);
  }
}

// Terminate asks first (the child's own clean-up runs), and kills a child that will not end.
TEST(Process, TerminateAsksFirstAndKillsWhatStays) {
  namespace fs = std::filesystem;
  std::random_device seed;
  const fs::path folder = fs::temp_directory_path() / ("vrek_terminate_" + std::to_string(::getpid()) +
                                                       "_" + std::to_string(seed()));
  fs::create_directories(folder);
  const std::string mark = (folder / "cleaned").string();
  platform::ChildProcess polite;
  // The .up file is written after the trap is set, so once it exists a TERM is sure to meet the
  // handler. The short sleeps matter because a shell runs its trap between commands.
  ASSERT_TRUE(polite.Start("sh", {"-c", "trap 'echo > \"" + mark + "\"; exit 0' TERM; "
                                        "echo > \"" + mark + ".up\"; while :; do sleep 0.02; done"}));
  // Waits at most 500 times 10 ms, about five seconds.
  for (int i = 0; i < 500 && !fs::exists(mark + ".up"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  polite.Terminate(5000);
  EXPECT_FALSE(polite.IsRunning());
  EXPECT_TRUE(fs::exists(mark)) << "the child's TERM handler did not run";

  platform::ChildProcess stubborn;
  // An empty trap ignores TERM, so only the kill after the 200 ms of grace can end this child.
  ASSERT_TRUE(stubborn.Start("sh", {"-c", "trap '' TERM; while :; do sleep 0.02; done"}));
  const auto start = std::chrono::steady_clock::now();
  stubborn.Terminate(200);
  EXPECT_FALSE(stubborn.IsRunning());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}
