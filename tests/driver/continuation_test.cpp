// A saved game holds the whole game: saved on a day of a run, loaded in a fresh bin/simulate
// process and played on, it prints the very digests of the run that was not interrupted,
// and saved again at once it is the same file byte for byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/paths.h"
#include "platform/process.h"
#include "tests/driver/driver_scenario.h"
#include "tests/driver/war_scenario.h"
#include "tests/support/read_file.h"

namespace {

constexpr int kSaveDays[] = {12, 30, 200};
constexpr int kPlayOnDays = 365;

std::string DiskBytes(const std::string& path) {
  return testing_support::ReadWholeFile(path);
}

std::string SaveOnDisk(const std::string& name) { return platform::ResolveDataPath(name + ".kvg"); }

// bin/simulate in the game folder; its digest lines go to the file.
int Simulate(std::vector<std::string> args, const std::string& digests) {
  args.push_back("--digests");
  args.push_back(digests);
  args.push_back("--quiet");
  return platform::RunProcessAndWait(VREK_SIMULATE_PATH, args);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

// The date of a digest line ("YYYY-MM-DD ...").
std::string DateOf(const std::string& line) { return line.substr(0, line.find(' ')); }

class Continuation : public ::testing::Test {
 protected:
  // The digest files go in a folder of this run's own, so that runs from other checkouts
  // on the same machine never share them.
  void SetUp() override {
    std::random_device seed;
    temp_ = std::filesystem::temp_directory_path() /
            ("vrek_continuation_" + std::to_string(::getpid()) + "_" + std::to_string(seed()) +
             "_" + std::to_string(seed()));
    std::filesystem::create_directories(temp_);
  }

  void TearDown() override {
    std::error_code error;
    for (const std::string& path : cleanup_) std::filesystem::remove(path, error);
    std::filesystem::remove_all(temp_, error);
  }

  std::string Temp(const std::string& name) { return (temp_ / name).string(); }

  // The scenario run whole, saving on kSaveDays; each save loaded in a fresh process (with
  // another seed, which a whole saved game does not use) and played on.
  void Check(const std::string& label, const std::string& scenario) {
    SCOPED_TRACE(label);
    const std::string base = "scenarios\\save games\\continuation_" + label;
    std::string days;
    for (int day : kSaveDays) {
      days += (days.empty() ? "" : ",") + std::to_string(day);
      cleanup_.push_back(SaveOnDisk(base + "_d" + std::to_string(day)));
    }
    const std::string wholeFile = Temp(label + "_whole.txt");
    ASSERT_EQ(
        Simulate({"--scenario", scenario, "--seed", "7", "--days",
                  std::to_string(kSaveDays[2] + kPlayOnDays), "--save", base, "--save-at", days},
                 wholeFile),
        0);
    std::map<std::string, std::string> whole;
    std::map<std::string, std::string> atSave;
    for (const std::string& line : Lines(DiskBytes(wholeFile))) {
      if (line.rfind("save ", 0) == 0) {
        const std::size_t colon = line.find(": ");
        atSave[line.substr(5, colon - 5)] = line.substr(colon + 2);
      } else if (!line.empty()) {
        whole[DateOf(line)] = line;
      }
    }
    ASSERT_EQ(atSave.size(), std::size(kSaveDays));

    for (int day : kSaveDays) {
      SCOPED_TRACE("saved on day " + std::to_string(day));
      const std::string name = base + "_d" + std::to_string(day);
      const std::string saved = DiskBytes(SaveOnDisk(name));
      ASSERT_GT(saved.size(), 1000u);

      // Loaded and saved again at once, under its own name (which its header holds): the
      // same bytes.
      ASSERT_EQ(Simulate({"--scenario", name, "--seed", "8", "--days", "0", "--save", name},
                         Temp(label + "_again.txt")),
                0);
      EXPECT_TRUE(DiskBytes(SaveOnDisk(name)) == saved) << "save -> load -> save changed the file";

      const std::string onFile = Temp(label + "_on.txt");
      ASSERT_EQ(Simulate({"--scenario", name, "--seed", "8", "--days", std::to_string(kPlayOnDays)},
                         onFile),
                0);
      const std::vector<std::string> on = Lines(DiskBytes(onFile));
      ASSERT_FALSE(on.empty());
      EXPECT_EQ(on.front(), atSave[name]) << "the loaded game is not the saved one";
      int compared = 0;
      for (const std::string& line : on) {
        const auto found = whole.find(DateOf(line));
        if (line.empty() || found == whole.end()) continue;
        ASSERT_EQ(line, found->second) << "the games part";
        ++compared;
      }
      EXPECT_GE(compared, 12);
    }
  }

  // Whether one of the saves holds a combat block with the text.
  bool SomeSaveHolds(const std::string& label, const std::string& text) {
    for (int day : kSaveDays) {
      const std::string name =
          "scenarios\\save games\\continuation_" + label + "_d" + std::to_string(day);
      if (DiskBytes(SaveOnDisk(name)).find(text) != std::string::npos) return true;
    }
    return false;
  }

  std::filesystem::path temp_;
  std::vector<std::string> cleanup_;
};

TEST_F(Continuation, GeneratedScenarioPlaysOnAfterEachSave) {
  Check("nykoping", "scenarios\\nykoping");
}

// Saved in the middle of field battles, a naval battle and a siege.
TEST_F(Continuation, WarPlaysOnAfterEachSave) {
  std::string error;
  const std::string text = driver_test::MakeWarScenario(error);
  ASSERT_FALSE(text.empty()) << error;
  // Written among the saved games, so that the scenario list the front-end tests read in
  // parallel stays as the content made it.
  const std::string scenario = "scenarios\\save games\\continuation_war";
  ASSERT_TRUE(driver_test::WriteDataText(scenario + ".kvg", text));
  cleanup_.push_back(SaveOnDisk(scenario));
  Check("war", scenario);
  EXPECT_TRUE(SomeSaveHolds("war", "type  = land")) << "no save in a field battle";
  EXPECT_TRUE(SomeSaveHolds("war", "fortress  = {")) << "no save in a siege";
}

}  // namespace
