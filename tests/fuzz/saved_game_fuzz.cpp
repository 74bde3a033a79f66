// libFuzzer target: arbitrary bytes as a saved game, prepared into a game session and torn
// down again. The generated data folder comes from $VREK_FUZZ_DATA or the build's own.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/game_load_fuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartFuzzProcess("saved_game");
  fuzz::CopyGameLoadFilesOrExit();
  fuzz::PrepareGameLoadWorld();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzz::RunSavedGame(data, size);
}
