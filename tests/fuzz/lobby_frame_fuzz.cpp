// libFuzzer target: arbitrary bytes as what a lobby peer sends down the message link.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/lobby_frame_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::RunLobbyFrame(data, size);
  return 0;
}
