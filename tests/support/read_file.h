// Reading a whole file in the tests.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

// The whole file, as text or as bytes; empty when it does not open.
std::string ReadWholeFile(const std::filesystem::path& path);
std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& path);

}  // namespace testing_support
