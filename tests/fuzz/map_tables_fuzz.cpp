// libFuzzer target: arbitrary bytes as the bounding-box and adjacency tables.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/world_readers_fuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartFuzzProcess("map_tables");
  CreateProvinceRecords();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzz::RunMapTables(data, size);
}
