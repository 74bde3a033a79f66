// Helpers for the data-file tests: scratch files in the data folder, token dumps and
// deadlines for calls that must not hang.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "core/keywords.h"
#include "core/tokenizer.h"
#include "platform/paths.h"

namespace datafile_test {

// Windows-form path of a scratch file.
inline std::string ScratchPath(const std::string& name) {
  platform::MakeDataDir("datafile_scratch");
  return "datafile_scratch\\" + name;
}

inline std::string WriteScratch(const std::string& name, const std::string& content) {
  std::string path = ScratchPath(name);
  std::FILE* f = platform::OpenDataFile(path, "wb");
  EXPECT_NE(f, nullptr) << path;
  if (f) {
    std::fwrite(content.data(), 1, content.size(), f);
    std::fclose(f);
  }
  return path;
}

inline std::string ReadScratch(const std::string& path) {
  std::string content;
  if (std::FILE* f = platform::OpenDataFile(path, "rb")) {
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) content.append(buffer, n);
    std::fclose(f);
  }
  return content;
}

// "kind:text" for every token up to the end of the file, separated by "|".
inline std::string DumpTokens(CTokenizer& tokenizer) {
  std::string dump;
  while (tokenizer.Next() == 1) {
    if (!dump.empty()) dump += "|";
    dump += std::to_string(tokenizer.Current().kind) + ":" + tokenizer.Current().text;
  }
  return dump;
}

inline std::string DumpFile(const std::string& name, const std::string& content) {
  RegisterKeywords();
  CTokenizer tokenizer(WriteScratch(name, content), "r");
  return DumpTokens(tokenizer);
}

// Runs the call on its own thread; fails the test when it has not ended within the
// deadline (the stuck thread is left behind so the suite can go on).
inline bool FinishesWithin(std::function<void()> call,
                           std::chrono::seconds deadline = std::chrono::seconds(10)) {
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> finished = done->get_future();
  std::thread([call = std::move(call), done] {
    call();
    done->set_value();
  }).detach();
  if (finished.wait_for(deadline) == std::future_status::ready) return true;
  ADD_FAILURE() << "the call did not finish within " << deadline.count() << " s";
  return false;
}

}  // namespace datafile_test
