// The error box's two sinks, and the rate-limited log lines for dropped input.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/error.h"
#include "tests/support/test_support.h"

namespace {

int Lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

TEST(ErrorSink, ALogScopeSendsTheBoxToTheLogAndNests) {
  testing_support::ClearBoxes();
  EXPECT_EQ(CurrentErrorSink(), ErrorSink::kBox);
  testing::internal::CaptureStderr();
  {
    const CErrorSinkScope outer(ErrorSink::kLog);
    // Answered as Ignore, so the caller reads on.
    EXPECT_EQ(CriticalError("Number out of range %d", 7), 1);
    {
      const CErrorSinkScope inner(ErrorSink::kBox);
      CriticalError("own file");
    }
    EXPECT_EQ(CurrentErrorSink(), ErrorSink::kLog);
    CriticalError("again");
  }
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(CurrentErrorSink(), ErrorSink::kBox);
  EXPECT_NE(log.find("Number out of range 7"), std::string::npos) << log;
  EXPECT_NE(log.find("again"), std::string::npos) << log;
  ASSERT_EQ(testing_support::Boxes().size(), 1u);
  EXPECT_NE(testing_support::Boxes()[0].text.find("own file"), std::string::npos);
  testing_support::ClearBoxes();
}

std::uint32_t g_now = 0;
std::uint32_t Now() { return g_now; }

TEST(RateLimitedLog, HoldsLinesBackPerKindAndTellsTheCount) {
  CRateLimitedLog log(2);
  log.SetClock(&Now);
  g_now = 4'294'966'000u;  // the clock wraps inside this test
  testing::internal::CaptureStderr();
  int sent = 0;
  for (int i = 0; i < 10; ++i) sent += log.Log(5, "five %d", i) ? 1 : 0;
  sent += log.Log(6, "six") ? 1 : 0;
  EXPECT_EQ(sent, 3);  // two of kind 5, one of kind 6
  EXPECT_EQ(log.HeldBack(5), 8);
  EXPECT_EQ(log.HeldBack(6), 0);
  g_now += 999;
  EXPECT_FALSE(log.Log(5, "still held"));
  g_now += 1;  // a second after the window began
  EXPECT_TRUE(log.Log(5, "five later"));
  EXPECT_EQ(log.HeldBack(5), 0);
  const std::string text = testing::internal::GetCapturedStderr();
  EXPECT_EQ(Lines(text), 4) << text;
  EXPECT_NE(text.find("five later (9 more like it held back)"), std::string::npos) << text;
  EXPECT_EQ(text.find("five 2"), std::string::npos) << text;
}

}  // namespace
