// Replays the seed corpora and the kept findings of the core's reader fuzz targets in a
// scratch data folder: every input must pass the readers' promises.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "tests/fuzz/core_readers_fuzz.h"
#include "tests/support/test_support.h"

namespace {

struct CorpusCase {
  const char* folder;
  int (*entry)(const std::uint8_t*, std::size_t);
};
void PrintTo(const CorpusCase& c, std::ostream* out) { *out << c.folder; }

class CoreReaderCorpus : public ::testing::TestWithParam<CorpusCase> {};

TEST_P(CoreReaderCorpus, EveryInputPasses) {
  const std::filesystem::path folder =
      std::filesystem::path(VREK_FUZZ_CORPUS_ROOT) / GetParam().folder;
  ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
  fuzz::ScratchFolder scratch("vrek_corpus");
  testing_support::ClearBoxes();
  const int inputs = fuzz::ReplayCorpus(
      folder, [&](const std::uint8_t* data, std::size_t size) { GetParam().entry(data, size); });
  EXPECT_GE(inputs, 2);
}

INSTANTIATE_TEST_SUITE_P(Readers, CoreReaderCorpus,
                         ::testing::Values(CorpusCase{"text_database", fuzz::RunTextDatabase},
                                           CorpusCase{"csv_table", fuzz::RunCsvTable},
                                           CorpusCase{"game_settings", fuzz::RunGameSettings}),
                         [](const auto& info) { return std::string(info.param.folder); });

}  // namespace
