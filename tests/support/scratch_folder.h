// A private working folder that becomes the data folder while it lives, named from a prefix
// and two random numbers so that test processes running side by side never share one; the
// old working folder comes back and the folder is removed afterwards.
#pragma once
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

#include "platform/paths.h"

namespace testing_support {

class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& prefix) {
    namespace fs = std::filesystem;
    old_ = fs::current_path();
    std::random_device seed;
    folder_ = fs::temp_directory_path() /
              (prefix + "_" + std::to_string(seed()) + "_" + std::to_string(seed()));
    fs::create_directories(folder_);
    fs::current_path(folder_);
    platform::ForgetPathCache();
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::current_path(old_, ignored);
    std::filesystem::remove_all(folder_, ignored);
    platform::ForgetPathCache();
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

 private:
  std::filesystem::path old_;
  std::filesystem::path folder_;
};

}  // namespace testing_support
