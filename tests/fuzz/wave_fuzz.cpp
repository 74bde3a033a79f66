// libFuzzer target: arbitrary bytes as a wave, in memory and as a sound effect file.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/media_readers_fuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartFuzzProcess("wave");
  fuzz::PrepareMediaGlobals();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzz::RunWave(data, size);
}
