// Shared test helpers: every error or message box is recorded instead of shown.
#pragma once
#include <string>
#include <vector>

namespace testing_support {

struct RecordedBox {
  std::string caption;
  std::string text;
};

// Boxes shown since the last ClearBoxes (the recorder answers Ignore).
const std::vector<RecordedBox>& Boxes();
void ClearBoxes();
// True when any recorded box text contains the fragment.
bool AnyBoxContains(const std::string& fragment);

}  // namespace testing_support
