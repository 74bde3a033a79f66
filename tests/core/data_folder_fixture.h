// A fresh, empty working folder for tests that read and write data files, so that test
// processes running side by side never share a file.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/paths.h"
#include "tests/support/read_file.h"
#include "tests/support/test_support.h"

class DataFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    old_ = fs::current_path();
    std::random_device seed;
    folder_ = fs::temp_directory_path() /
              ("vrek_files_" + std::to_string(seed()) + "_" + std::to_string(seed()));
    fs::create_directories(folder_);
    fs::current_path(folder_);
    platform::ForgetPathCache();
    testing_support::ClearBoxes();
  }
  void TearDown() override {
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(folder_);
    platform::ForgetPathCache();
  }

  // Writes the bytes to a file of the folder (a relative path with '/').
  static void WriteFile(const std::string& path, std::string_view bytes) {
    std::filesystem::path p(path);
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<long>(bytes.size()));
  }
  static std::string ReadFile(const std::string& path) {
    return testing_support::ReadWholeFile(path);
  }
  static bool Exists(const std::string& path) { return std::filesystem::exists(path); }
  // The temporary files ("*.tmp") anywhere in the folder.
  static std::vector<std::string> TemporaryFiles() {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator("."))
      if (entry.path().extension() == ".tmp") found.push_back(entry.path().string());
    return found;
  }

 private:
  std::filesystem::path old_;
  std::filesystem::path folder_;
};
