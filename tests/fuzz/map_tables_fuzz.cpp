// libFuzzer target: arbitrary bytes as the bounding-box and adjacency tables, and path
// searches over them.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/world_readers_fuzz.h"
#include "world/session/world_start.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartFuzzProcess("map_tables");
  // The world as the program starts it; its tables are missing here and reported.
  StartWorld();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzz::RunMapTables(data, size);
}
