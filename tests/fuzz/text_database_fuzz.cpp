// libFuzzer target: arbitrary bytes as config\text.csv.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/core_readers_fuzz.h"

// libFuzzer calls this once before the first input, so every later RunTextDatabase call shares
// this one process setup.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartFuzzProcess("text_database");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzz::RunTextDatabase(data, size);
}
