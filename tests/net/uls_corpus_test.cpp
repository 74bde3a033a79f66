// Replays the seed corpora of the user-location fuzz targets: every seed runs to its end
// without a fault.
#include <gtest/gtest.h>

#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/uls_fuzz.h"

namespace {

TEST(UserLocationCorpus, EverySeedRunsClean) {
  EXPECT_GE(fuzz::ReplayCorpus(VREK_ULS_CORPUS "/uls_response", fuzz::RunUlsResponse), 10);
  EXPECT_GE(fuzz::ReplayCorpus(VREK_ULS_CORPUS "/uls_reply", fuzz::RunUlsReply), 10);
}

}  // namespace
