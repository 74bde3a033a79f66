// libFuzzer target: arbitrary bytes as a sprite definition.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/media_readers_fuzz.h"

// Sets up once what every run shares: the pixel format, default palette, keywords, and the picture
// and palette files a definition can name.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartFuzzProcess("sprite");
  fuzz::PrepareMediaGlobals();
  RegisterKeywords();
  fuzz::WriteSpriteFiles();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzz::RunSpriteDefinition(data, size);
}
