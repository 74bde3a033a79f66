// libFuzzer target: a glyph height, a character list and a font strip.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/media_readers_fuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartFuzzProcess("font");
  fuzz::PrepareMediaGlobals();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzz::RunFont(data, size);
}
