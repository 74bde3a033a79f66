// A tiny capital-letter pixel font for the map preview.
#pragma once
#include <string_view>
#include <vector>

#include "content/common/image_io.h"

namespace worldgen {

// Width in pixels of a UTF-8 text drawn at `scale`.
int PixelTextWidth(std::string_view utf8, int scale);
// Draws the text with its top-left corner at (x, y) into an RGB image, in upper case,
// with a one-pixel outline around the strokes.
void DrawPixelText(std::vector<content::Rgb>* image, int width, int height, int x, int y,
                   std::string_view utf8, int scale, content::Rgb colour, content::Rgb outline);

}  // namespace worldgen
