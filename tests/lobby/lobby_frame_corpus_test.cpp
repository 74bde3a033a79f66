// Replays the lobby_frame fuzz target's seed corpus: every seed runs to its end without a
// fault, and the seeds hold both whole runs and runs that a malformed packet stops.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "tests/fuzz/lobby_frame_fuzz.h"

namespace {

TEST(LobbyLinkCorpus, EverySeedPasses) {
  const std::filesystem::path dir = VREK_LOBBY_FRAME_CORPUS;
  ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
  int seeds = 0;
  int stopped = 0;
  int frames = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    SCOPED_TRACE(entry.path().filename().string());
    const fuzz::LobbyFrameRun run = fuzz::RunLobbyFrame(bytes.data(), bytes.size());
    stopped += run.stopped ? 1 : 0;
    frames += run.frames;
    ++seeds;
  }
  EXPECT_GE(seeds, 19);
  EXPECT_GE(stopped, 5);
  EXPECT_GT(frames, 30);
  ClearHandlers();
}

}  // namespace
