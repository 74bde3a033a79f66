// libFuzzer target: arbitrary bytes as what a location server sends back to the user-location lookup.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/uls_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::RunUlsReply(data, size);
  return 0;
}
