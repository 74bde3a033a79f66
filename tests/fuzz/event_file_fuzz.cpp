// libFuzzer target: bytes as the scripted-event file and a name list, read by the event
// database of a game prepared from the generated scenario. The generated data folder comes
// from $VREK_FUZZ_DATA or the build's own.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "tests/fuzz/game_load_fuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartFuzzProcess("event_file");
  fuzz::CopyGameLoadFilesOrExit();
  if (!fuzz::PrepareEventWorld(fuzz::FuzzDataFolder())) {
    std::fprintf(stderr, "the generated scenario did not prepare\n");
    std::exit(1);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzz::RunEventFile(data, size);
}
