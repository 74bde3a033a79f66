// libFuzzer target: arbitrary bytes as a lightmap file of a small tile grid.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/world_readers_fuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartFuzzProcess("lightmap");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzz::RunLightmap(data, size);
}
