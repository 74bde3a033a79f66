/*
 * Collects the boxes reported through the platform recorder in one process-wide list that tests
 * can query, and reads whole files. Recording starts once InstallRecorder has run; entries then
 * stay until ClearBoxes empties the list.
 */
#include "tests/support/test_support.h"

#include <fstream>
#include <iterator>

#include "platform/errorbox.h"
#include "tests/support/read_file.h"

namespace testing_support {
namespace {
std::vector<RecordedBox>& Store() {
  // Built on first use, so the order in which globals are initialised does not matter.
  static std::vector<RecordedBox> boxes;
  return boxes;
}
}  // namespace

const std::vector<RecordedBox>& Boxes() { return Store(); }
void ClearBoxes() { Store().clear(); }
bool AnyBoxContains(const std::string& fragment) {
  for (const auto& b : Store())
    if (b.text.find(fragment) != std::string::npos || b.caption.find(fragment) != std::string::npos)
      return true;
  return false;
}

std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // Each char is converted to uint8_t, so byte 0xFF becomes 255 even where char is signed.
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void InstallRecorder() {
  platform::SetBoxRecorder([](const std::string& caption, const std::string& text) {
    Store().push_back({caption, text});
    return platform::BoxAnswer::Ignore;
  });
}

}  // namespace testing_support
