// Replays the seed corpora and the kept findings of the world's reader fuzz targets in a
// scratch data folder: every input must pass the readers' promises.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "core/parse_context.h"
#include "tests/fuzz/world_readers_fuzz.h"
#include "tests/support/test_support.h"

namespace {

struct CorpusCase {
  const char* folder;
  int (*entry)(const std::uint8_t*, std::size_t);
};
void PrintTo(const CorpusCase& c, std::ostream* out) { *out << c.folder; }

class WorldReaderFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = GetTopLevelReaders();
    fuzz::PrepareDataFileReaders();
    testing_support::ClearBoxes();
  }
  void TearDown() override {
    SetTopLevelReaders(saved_);
    FreeScenarioInfo();
    DestroyProvinceRecords();
  }

 private:
  TopLevelReaders saved_;
};

class WorldReaderCorpus : public WorldReaderFixture,
                          public ::testing::WithParamInterface<CorpusCase> {};

TEST_P(WorldReaderCorpus, EveryInputPasses) {
  const std::filesystem::path folder =
      std::filesystem::path(VREK_FUZZ_CORPUS_ROOT) / GetParam().folder;
  ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
  fuzz::ScratchFolder scratch("vrek_corpus");
  const int inputs = fuzz::ReplayCorpus(
      folder, [&](const std::uint8_t* data, std::size_t size) { GetParam().entry(data, size); });
  EXPECT_GE(inputs, 2);
}

INSTANTIATE_TEST_SUITE_P(Readers, WorldReaderCorpus,
                         ::testing::Values(CorpusCase{"data_file", fuzz::RunDataFile},
                                           CorpusCase{"lightmap", fuzz::RunLightmap},
                                           CorpusCase{"map_tables", fuzz::RunMapTables}),
                         [](const auto& info) { return std::string(info.param.folder); });

// A coordinate beyond the int range (read as the largest int) no longer overflows the
// building places worked out from the origin: they keep their offsets from it.
TEST_F(WorldReaderFixture, HugeOriginKeepsTheBuildingOffsets) {
  fuzz::ScratchFolder scratch("vrek_corpus");
  const std::string text = "province = { id = 5 origin = { x = 3999999999 y = -3999999999 } }\n";
  fuzz::RunDataFile(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  // RunDataFile makes the records afresh afterwards; read once more without that.
  fuzz::WriteDataFile("scenarios\\huge.eug", reinterpret_cast<const std::uint8_t*>(text.data()),
                      text.size());
  CParseContext context("scenarios\\huge.eug", "r");
  EXPECT_EQ(context.ReadFile(), 0);
  const CProvince* province = GetProvince(5);
  ASSERT_NE(province, nullptr);
  const CMapPoint town = province->anchors[kBuildingTown];
  const CMapPoint church = province->anchors[kBuildingChurch];
  EXPECT_GT(town.x, 0);
  EXPECT_LT(town.y, 0);
  EXPECT_EQ(church.x, town.x - 35);
  EXPECT_EQ(church.y, town.y - 74);
  EXPECT_EQ(province->plattaPosition.y, town.y + 70);
}

// A number beyond 32 bits or beyond a float fits no field: it is reported and read as 0.
TEST_F(WorldReaderFixture, NumbersTooLargeForAnyFieldAreReported) {
  fuzz::ScratchFolder scratch("vrek_corpus");
  const std::string text =
      "province = { id = 5 origin = { x = 99999999999 y = 7 } }\n"
      "province = { id = 6 origin = { x = " + std::string(41, '9') + ".5 y = 8 } }\n"
      "province = { id = 7 origin = { x = 4294967295 y = 9 } }\n";
  fuzz::WriteDataFile("scenarios\\huge.eug", reinterpret_cast<const std::uint8_t*>(text.data()),
                      text.size());
  CParseContext context("scenarios\\huge.eug", "r");
  EXPECT_EQ(context.ReadFile(), 0);
  EXPECT_EQ(context.ErrorCount(), 2);
  EXPECT_EQ(GetProvince(5)->anchors[kBuildingTown].x, GetProvince(6)->anchors[kBuildingTown].x);
  EXPECT_GT(GetProvince(7)->anchors[kBuildingTown].x, GetProvince(5)->anchors[kBuildingTown].x);
}

}  // namespace
