// libFuzzer target: arbitrary bytes as a message received from another machine.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/received_event_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzz::RunReceivedMessage(data, size);
}
