/*
 * Captures standard error around a call of ReportError and compares the text with the errno value
 * set just before it. One test checks the whole report and that errno survives the call; the other
 * checks the parts around a message that brings its own newline.
 */
#include "net/lobby/lobby_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

TEST(ReportError, WritesTheSixPartsThenTwoEmptyLinesAndReturns) {
  testing::internal::CaptureStderr();
  errno = ECONNREFUSED;
  ReportError("No host specified", "Unknown method", "Bsocket", 277);
  // Copied before GetCapturedStderr and the string building, which may change errno themselves.
  const int after = errno;
  const std::string out = testing::internal::GetCapturedStderr();
  const std::string expected = std::string("Perror:        : ") + std::strerror(ECONNREFUSED) +
                               "\n"
                               "ErrorMessage: No host specified\n"
                               "Function:     Unknown method\n"
                               "File:         Bsocket\n"
                               "Line:         277\n"
                               "GetLastError:        " +
                               std::to_string(ECONNREFUSED) +
                               "\n"
                               "\n"
                               "\n";
  EXPECT_EQ(out, expected);
  // The caller goes on with the error number it had.
  EXPECT_EQ(after, ECONNREFUSED);
}

TEST(ReportError, KeepsATrailingNewlineOfTheMessage) {
  testing::internal::CaptureStderr();
  // A known errno makes the last line of the report predictable.
  errno = 0;
  ReportError("Port not set to valid portnumber! (Port is zero)\n", "Unknown method", "Bsocket",
              272);
  const std::string out = testing::internal::GetCapturedStderr();
  // The message keeps its newline and the report adds its own, so an empty line stands before
  // "Function:".
  EXPECT_NE(out.find("ErrorMessage: Port not set to valid portnumber! (Port is zero)\n\n"
                     "Function:     Unknown method\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("GetLastError:        0\n\n\n"), std::string::npos) << out;
}

}  // namespace
