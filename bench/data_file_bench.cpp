// Reading speed of the curly-brace data-file language on a generated 2 MB saved game.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "core/keywords.h"
#include "core/list.h"
#include "core/parse_context.h"
#include "core/tokenizer.h"
#include "platform/paths.h"

namespace {

constexpr const char* kBenchFile = "datafile_bench.kvg";

// Provinces and countries with units, in the layout the save writer prints.
std::string MakeSaveText(std::size_t size) {
  std::string text = "# generated\n";
  int n = 0;
  while (text.size() < size) {
    ++n;
    text += "province  = { \n    id  = " + std::to_string(n % 139) +
            " \n    winter  = no \n    storm  = yes \n    church  = 2 \n    castle  = 1 \n"
            "    grain  = 14 \n    trade  = 7 \n    tax  = 9 \n    } \n\n";
    text +=
        "country  = { \n    tag  = SWE \n    major  = yes \n    vp  = 12.500000 \n"
        "    treasury  = 1034.250000 \n    ownedprovinces  = { 1 2 3 4 5 6 7 8 9 10 } \n"
        "    landunit  = { \n        id  = { type = 4712 id = " +
        std::to_string(n) +
        " } \n        name  = \"Army of the North; 1st\" \n        location  = 17 \n"
        "        date  = { year  = 1250 month  = march day  = 4 } \n"
        "        spear  = 1200.000000 \n        knight  = 40.000000 \n        } \n    } \n\n";
  }
  return text;
}

std::size_t PrepareFile() {
  static std::size_t size = [] {
    RegisterKeywords();
    std::string text = MakeSaveText(2 * 1024 * 1024);
    if (std::FILE* f = platform::OpenDataFile(kBenchFile, "wb")) {
      std::fwrite(text.data(), 1, text.size(), f);
      std::fclose(f);
    }
    return text.size();
  }();
  return size;
}

// Reads a block's statements the way the block readers do; int lists by key.
int ReadBlock(CParseContext& context, int& statements) {
  for (;;) {
    int result = context.ReadStatement();
    if (result == 1) {
      ++statements;
      if (context.value.kind != kTokenLeftCurly) continue;
      if (context.key.kind == kKeywordOwnedprovinces) {
        CList<int> list;
        if (context.ReadIntList(list) < 0) return -1;
      } else if (ReadBlock(context, statements) < 0) {
        return -1;
      }
      continue;
    }
    int next = context.Tokenizer()->Peek().kind;
    if (next == kTokenRightCurly) {
      context.Tokenizer()->Next();
      return 0;
    }
    if (next == kTokenEndOfFile) return -1;
  }
}

// The plain scan the tokenizer is measured against: the same file read whole into a buffer
// and its line breaks counted.
std::size_t CountLineBreaks(std::vector<char>& buffer) {
  std::size_t lines = 0;
  if (std::FILE* f = platform::OpenDataFile(kBenchFile, "rb")) {
    const std::size_t read = std::fread(buffer.data(), 1, buffer.size(), f);
    std::fclose(f);
    for (std::size_t i = 0; i < read; ++i) lines += buffer[i] == '\n' ? 1 : 0;
  }
  return lines;
}

// The counter ratio_to_byte_scan: tokenizing over the plain scan of the same bytes, both
// timed in every iteration (the scan outside the benchmark's own time).
void BM_TokenizeDataFile(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  std::size_t size = PrepareFile();
  std::vector<char> buffer(size + 1);
  double tokenizing = 0.0;
  double scanning = 0.0;
  for (auto _ : state) {
    Clock::time_point start = Clock::now();
    {
      CTokenizer tokenizer(kBenchFile, "r");
      int tokens = 0;
      while (tokenizer.Next() == 1) ++tokens;
      benchmark::DoNotOptimize(tokens);
    }
    tokenizing += std::chrono::duration<double>(Clock::now() - start).count();
    state.PauseTiming();
    start = Clock::now();
    benchmark::DoNotOptimize(CountLineBreaks(buffer));
    scanning += std::chrono::duration<double>(Clock::now() - start).count();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
  state.counters["ratio_to_byte_scan"] = scanning > 0.0 ? tokenizing / scanning : 0.0;
}
BENCHMARK(BM_TokenizeDataFile)->Unit(benchmark::kMillisecond)
    ->Repetitions(bench_support::kRepetitions);

void BM_ReadDataFileStatements(benchmark::State& state) {
  std::size_t size = PrepareFile();
  for (auto _ : state) {
    CParseContext context(kBenchFile, "r");
    int statements = 0;
    ReadBlock(context, statements);
    benchmark::DoNotOptimize(statements);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(BM_ReadDataFileStatements)->Unit(benchmark::kMillisecond);

}  // namespace
