/*
 * Runs the linked GoogleTest cases with the box recorder already installed.
 */
#include <gtest/gtest.h>

namespace testing_support {
void InstallRecorder();
}

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  testing_support::InstallRecorder();
  return RUN_ALL_TESTS();
}
