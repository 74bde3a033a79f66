// libFuzzer target: arbitrary bytes as a BMP file.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/media_readers_fuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartFuzzProcess("bitmap");
  fuzz::PrepareMediaGlobals();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzz::RunBitmap(data, size);
}
