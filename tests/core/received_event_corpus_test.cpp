// Replays the fuzz target's seed corpus: every seed must pass the factory's promises.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "core/event_factory.h"
#include "tests/fuzz/received_event_fuzz.h"
#include "tests/support/test_support.h"

namespace {

TEST(ReceivedEventCorpus, EverySeedPasses) {
  const std::filesystem::path dir = VREK_FUZZ_CORPUS_DIR;
  ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
  testing_support::ClearBoxes();
  ResetReceivedEventCounts();
  int seeds = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    SCOPED_TRACE(entry.path().filename().string());
    fuzz::RunReceivedMessage(bytes.data(), bytes.size());
    ++seeds;
  }
  EXPECT_GT(seeds, 100);
  // The seeds hold every supported type and a share of broken messages.
  const ReceivedEventCounts counts = GetReceivedEventCounts();
  EXPECT_GT(counts.rebuilt, 150);
  EXPECT_GT(counts.refused, 0);
  EXPECT_GT(counts.malformed, 0);
  EXPECT_TRUE(testing_support::Boxes().empty());
}

}  // namespace
