#include "tests/support/test_support.h"

#include "platform/errorbox.h"

namespace testing_support {
namespace {
std::vector<RecordedBox>& Store() {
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

void InstallRecorder() {
  platform::SetBoxRecorder([](const std::string& caption, const std::string& text) {
    Store().push_back({caption, text});
    return platform::BoxAnswer::Ignore;
  });
}

}  // namespace testing_support
