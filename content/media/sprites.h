// Sprite definition files of gfx\map\units\ and their image strips in gfx\map\units\bmp\.
#pragma once
#include <string>

#include "content/media/output.h"

namespace gen {

struct SpriteDef {
  std::string name;    // the definition file's name, which carries its attributes
  std::string bitmap;  // the strip's file name in gfx\map\units\bmp\ (no blanks)
  int frames = 1;
  int speed = 25;
  int originX = 0, originY = 0;
};

// Writes the strip and its definition block (palette "palette.act"; units take their
// country's unit palette in the game).
void WriteSprite(Output& out, const SpriteDef& def, const Image8& strip);

// Names of the attribute values as the unit sprite library reads them from file names.
extern const char* const kDirectionNames[8];

}  // namespace gen
