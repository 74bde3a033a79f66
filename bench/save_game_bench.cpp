// Saving and loading the generated scenario: milliseconds per full save, reading as a ratio
// to tokenizing the same bytes, writing as a ratio to printing its prebuilt value tree.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "core/data_node.h"
#include "core/error.h"
#include "core/event.h"
#include "core/keywords.h"
#include "core/list.h"
#include "core/object_id.h"
#include "core/parse_context.h"
#include "core/tokenizer.h"
#include "media/picture.h"
#include "platform/paths.h"
#include "world/session/block_reading.h"
#include "world/country/country.h"
#include "world/map/province.h"
#include "world/session/save_game.h"
#include "world/session/scenario_info.h"
#include "world/country/tags.h"
#include "world/units/unit_io.h"

namespace {

constexpr const char* kScenario = "scenarios\\nykoping.kvg";
constexpr const char* kSaveFile = "save_bench.kvg";
constexpr const char* kTreeFile = "save_bench_tree.kvg";

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) {
  return std::chrono::duration<double>(Clock::now() - from).count();
}

// The world as the host and the headless driver read it: no country is the local player's,
// whose in-game interface (a hundred pictures and the button bar) is made with its
// country. An earlier benchmark's game leaves a local player registered; without this the
// figures would depend on the order in which the benchmarks run.
void ClearWorld() {
  ClearControlTypes();
  delete g_CountryList;
  g_CountryList = new COwningList;
  ClearCountryTable();
  DestroyProvinceRecords();
  FreeObjectIndexes();
  CreateProvinceRecords();
  InitObjectIndexes(g_NullId);
}

// The generated scenario read once into the world; false when it is not in the data folder.
bool PrepareWorld() {
  static bool ready = [] {
    if (!platform::DataFileExists(kScenario)) return false;
    // The program holds the placeholder picture from start-up to shutdown, so that the
    // pictures made with the world take its image from the cache.
    if (!g_PlaceholderPicture) g_PlaceholderPicture = new CPicture();
    // The readers' notices (65 countries without a computer player each load) stay out of
    // the timing.
    SetLogLineSink([](const char*) {});
    RegisterKeywords();
    RegisterCountryTags();
    RegisterSaveGameReaders();
    RegisterUnitSaveIO();
    // Without the game session the global data block is passed over.
    if (!GetTopLevelReaders().globaldata) {
      TopLevelReaders readers = GetTopLevelReaders();
      readers.globaldata = [](CParseContext& context) { return SkipBlock(context) == 0 ? 0 : -1; };
      SetTopLevelReaders(readers);
    }
    ClearWorld();
    return ReadGameFile(kScenario).opened;
  }();
  return ready;
}

// The whole saved game as value trees, one per top-level statement.
std::vector<CDataNode*> BuildTrees() {
  std::vector<CDataNode*> trees;
  auto add = [&](int key, CDataNode* node) {
    auto* pair = new CPairNode(key, node);
    pair->AddRef();
    trees.push_back(pair);
  };
  if (g_ScenarioInfo) add(kKeywordHeader, g_ScenarioInfo->Write(kSaveFile));
  for (int id = 0; id <= 138; ++id) {
    if (const CProvince* province = GetProvince(id))
      add(kKeywordProvince, WriteProvince(*province));
  }
  for (int id = 0; id < kCountrySlotCount; ++id) {
    if (const CCountry* country = GetCountry(id)) add(kKeywordCountry, WriteCountry(*country));
  }
  add(kKeywordInterface, WriteInterface());
  return trees;
}

void BM_SaveGeneratedScenario(benchmark::State& state) {
  if (!PrepareWorld()) {
    state.SkipWithError("the generated scenario is not in the data folder");
    return;
  }
  std::vector<CDataNode*> trees = BuildTrees();
  const CToken lineBreak = CToken::FromKind(kTokenLineBreak);
  double saving = 0.0;
  double printing = 0.0;
  for (auto _ : state) {
    Clock::time_point start = Clock::now();
    SaveGameToFile(kSaveFile);
    const double once = Seconds(start);
    saving += once;
    state.SetIterationTime(once);
    start = Clock::now();
    {
      CParseContext writer(kTreeFile, "w");
      for (CDataNode* tree : trees) {
        tree->Write(writer, 0);
        writer.WriteTokenTimes(lineBreak, 2);
      }
      writer.Close();
    }
    printing += Seconds(start);
  }
  for (CDataNode* tree : trees) tree->Release();
  const double n = static_cast<double>(state.iterations());
  state.counters["save_ms"] = saving * 1000.0 / n;
  state.counters["write_ratio_to_print"] = printing > 0.0 ? saving / printing : 0.0;
}
BENCHMARK(BM_SaveGeneratedScenario)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_LoadGeneratedSave(benchmark::State& state) {
  if (!PrepareWorld()) {
    state.SkipWithError("the generated scenario is not in the data folder");
    return;
  }
  SaveGameToFile(kSaveFile);
  double reading = 0.0;
  double tokenizing = 0.0;
  for (auto _ : state) {
    ClearWorld();
    Clock::time_point start = Clock::now();
    benchmark::DoNotOptimize(ReadGameFile(kSaveFile).errors);
    reading += Seconds(start);
    start = Clock::now();
    {
      CTokenizer tokenizer(kSaveFile, "r");
      int tokens = 0;
      while (tokenizer.Next() == 1) ++tokens;
      benchmark::DoNotOptimize(tokens);
    }
    tokenizing += Seconds(start);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["load_ms"] = reading * 1000.0 / n;
  state.counters["read_ratio_to_tokenize"] = tokenizing > 0.0 ? reading / tokenizing : 0.0;
}
BENCHMARK(BM_LoadGeneratedSave)->Unit(benchmark::kMillisecond);

}  // namespace
