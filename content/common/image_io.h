// Writers for the generators: BMP (8-bit with palette, 24-bit) and PNG previews.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace content {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
};

// 8-bit image: width*height palette indices, top row first; palette of up to 256 colours.
bool WriteBmp8(const std::string& path, int width, int height, const std::vector<std::uint8_t>& pixels,
               const std::vector<Rgb>& palette);
// 24-bit image: width*height colours, top row first. Pixels start at byte 54.
bool WriteBmp24(const std::string& path, int width, int height, const std::vector<Rgb>& pixels);
// RGB PNG (stored deflate blocks), top row first.
bool WritePng(const std::string& path, int width, int height, const std::vector<Rgb>& pixels);
// RGB PNG compressed with deflate (fixed codes, LZ77 matches): much smaller than WritePng
// for large previews with flat areas.
bool WritePngCompressed(const std::string& path, int width, int height,
                        const std::vector<Rgb>& pixels);
// Raw bytes.
bool WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
bool WriteFileText(const std::string& path, const std::string& text);
// Creates a folder and its parents.
bool MakeDirs(const std::string& path);

}  // namespace content
