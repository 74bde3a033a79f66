// libFuzzer target: arbitrary bytes as config.kv and as a saved game's option file.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/core_readers_fuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartFuzzProcess("game_settings");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzz::RunGameSettings(data, size);
}
