// Replays the seed corpora and the kept findings of the media reader fuzz targets in the
// media fixture's data folder: every input must pass the readers' promises.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "core/keywords.h"
#include "tests/fuzz/media_readers_fuzz.h"
#include "tests/media/draw_test_support.h"

namespace {

struct CorpusCase {
  const char* folder;
  int (*entry)(const std::uint8_t*, std::size_t);
};
// GoogleTest finds this by argument lookup and prints the folder name for a failing parameter
// instead of the raw bytes of the struct.
void PrintTo(const CorpusCase& c, std::ostream* out) { *out << c.folder; }

class MediaReaderCorpus : public draw_test::MediaTest,
                          public ::testing::WithParamInterface<CorpusCase> {};

TEST_P(MediaReaderCorpus, EveryInputPasses) {
  const std::filesystem::path folder =
      std::filesystem::path(VREK_FUZZ_CORPUS_ROOT) / GetParam().folder;
  // A missing folder ends the test here, before any sprite file is written or any input is
  // replayed.
  ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
  RegisterKeywords();
  fuzz::WriteSpriteFiles();
  // The entry's int result is dropped, so an input can fail only through what the entry itself
  // checks while it runs.
  const int inputs = fuzz::ReplayCorpus(
      folder, [&](const std::uint8_t* data, std::size_t size) { GetParam().entry(data, size); });
  // Without a minimum count, an empty folder would pass with nothing replayed.
  EXPECT_GE(inputs, 2);
}

// The folder name doubles as the test name suffix, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Readers, MediaReaderCorpus,
                         ::testing::Values(CorpusCase{"bitmap", fuzz::RunBitmap},
                                           CorpusCase{"palette", fuzz::RunPalette},
                                           CorpusCase{"font", fuzz::RunFont},
                                           CorpusCase{"wave", fuzz::RunWave},
                                           CorpusCase{"sprite", fuzz::RunSpriteDefinition}),
                         [](const auto& info) { return std::string(info.param.folder); });

}  // namespace
