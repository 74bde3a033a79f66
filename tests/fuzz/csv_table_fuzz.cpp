// libFuzzer target: arbitrary bytes as a semicolon table.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/core_readers_fuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartFuzzProcess("csv_table");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzz::RunCsvTable(data, size);
}
