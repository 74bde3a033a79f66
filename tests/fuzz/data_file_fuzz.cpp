// libFuzzer target: arbitrary bytes as a scenario or saved game, read by the top-level reader.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/world_readers_fuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartFuzzProcess("data_file");
  fuzz::PrepareDataFileReaders();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzz::RunDataFile(data, size);
}
