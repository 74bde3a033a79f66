// libFuzzer target: arbitrary bytes as what a name server answers the user-location lookup.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/uls_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::RunUlsResponse(data, size);
  return 0;
}
