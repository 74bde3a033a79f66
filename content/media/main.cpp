// gen_media <sources> <data folder>: writes the pictures, palettes, fonts and sounds of the
// default content set into the game's data folder.
#include <cstdio>

#include "content/media/output.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: gen_media <source folder> <data folder>\n");
    return 2;
  }
  gen::Output out(argv[2], argv[1]);
  std::vector<gen::Arms> arms;
  if (gen::LoadArms(out, &arms)) {
    gen::WritePalettes(out, arms);
    gen::WriteShields(out, arms);
    gen::WriteUnitSprites(out, arms);
    gen::WriteNationPictures(out, arms);
  }
  gen::WriteMapSprites(out);
  gen::WriteLandscape(out);
  gen::WriteInterface(out);
  gen::WriteSplash(out);
  gen::WriteFrontEnd(out);
  gen::WriteFonts(out);
  gen::WriteSounds(out);
  gen::WriteContactSheet(out);
  for (const std::string& e : out.Errors()) std::fprintf(stderr, "gen_media: %s\n", e.c_str());
  if (!out.Errors().empty()) return 1;
  std::printf("gen_media: %d files\n", out.FileCount());
  return 0;
}
