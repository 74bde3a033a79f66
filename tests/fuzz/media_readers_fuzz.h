// Entries of the fuzz targets over the media readers: BMP files, palettes, font strips,
// waves and sprite definitions. Each writes its input to the data file the reader opens in
// the working folder (a scratch folder) and uses what was read the way the game does. The
// pixel format and a default palette must be set up before (the tests' media fixture, or
// the fuzz target's start).
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/keywords.h"
#include "core/parse_context.h"
#include "media/bitmap.h"
#include "media/draw.h"
#include "media/font.h"
#include "media/graphics.h"
#include "media/image.h"
#include "media/map_view_services.h"
#include "media/palette.h"
#include "media/picture.h"
#include "media/sound.h"
#include "media/sprite.h"
#include "media/wave.h"
#include "tests/fuzz/fuzz_support.h"

namespace fuzz {

// For the fuzz targets: the 565 format and a default palette of distinct colours.
inline void PrepareMediaGlobals() {
  static CPalette palette;
  for (int i = 0; i < 256; ++i)
    palette.SetColour(i, static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                      static_cast<std::uint8_t>((i * 7) & 0xFF));
  g_PixelFormat = 0;
  g_ColourKey = 0x07E0;
  palette.BuildTables();
  g_DefaultPalette = &palette;
  BuildBlendTables();
}

// Every byte of the bitmap's rows is readable.
inline unsigned SumBitmap(const CBitmap& bitmap) {
  if (bitmap.Pixels() == nullptr) {
    Expect(bitmap.Width() == 0 || bitmap.Height() == 0 || bitmap.Pitch() == 0);
    return 0;
  }
  Expect(bitmap.Width() > 0 && bitmap.Height() > 0);
  Expect(bitmap.Width() <= CBitmap::kMaxSide && bitmap.Height() <= CBitmap::kMaxSide);
  Expect(bitmap.Pitch() >= bitmap.Width() * bitmap.BytesPerPixel());
  unsigned sum = 0;
  const int rowBytes = bitmap.Width() * bitmap.BytesPerPixel();
  for (int y = 0; y < bitmap.Height(); ++y) {
    const std::uint8_t* row = bitmap.Row(y);
    sum += row[0] + row[rowBytes - 1];
  }
  return sum;
}

// A BMP file as the image loader reads it.
inline int RunBitmap(const std::uint8_t* data, std::size_t size) {
  WriteDataFile("gfx\\fuzz.bmp", data, size);
  CBitmap bitmap;
  const bool loaded = bitmap.Load("gfx\\fuzz.bmp");
  if (!loaded) Expect(bitmap.Pixels() == nullptr);
  g_readerSink = SumBitmap(bitmap);
  return 0;
}

// The same bytes as an ".act" and as a ".bmp" palette.
inline int RunPalette(const std::uint8_t* data, std::size_t size) {
  WriteDataFile("gfx\\palette\\fuzz.act", data, size);
  WriteDataFile("gfx\\palette\\fuzz.bmp", data, size);
  CPalette palette;
  unsigned sum = palette.Load("fuzz.act") ? 1u : 0u;
  sum += palette.Load("fuzz.bmp") ? 2u : 0u;
  g_readerSink = sum;
  return 0;
}

// Byte 0: the glyph height (0 to 31) and whether a character list follows; with the list,
// bytes up to the first 0 are the list. The rest is the strip. A text of every code is
// then measured and drawn.
inline int RunFont(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const int height = data[0] & 31;
  std::size_t at = 1;
  std::string list;
  if (data[0] & 32) {
    while (at < size && data[at] != 0) list.push_back(static_cast<char>(data[at++]));
    if (at < size) ++at;
  }
  WriteDataFile("gfx\\fonts\\fuzz.bmp", data + at, size - at);
  CFont font;
  if (!font.Load("gfx\\fonts\\fuzz.bmp", height, (data[0] & 32) ? list.c_str() : nullptr)) return 0;
  char text[256];
  for (int i = 0; i < 255; ++i) text[i] = static_cast<char>(i + 1);
  text[255] = 0;
  CSurface target(64, 48, 16, kStorageMemory);
  unsigned sum = static_cast<unsigned>(font.GetTextWidth(text));
  sum += static_cast<unsigned>(font.CountLines(text, 40));
  sum += static_cast<unsigned>(font.Draw(text, -3, 2, &target, 0xFFFF));
  sum += static_cast<unsigned>(font.DrawCentredShadow(text, 30, 20, &target, 0x1234));
  g_readerSink = sum;
  return 0;
}

// A wave in memory, then as a sound effect file.
inline int RunWave(const std::uint8_t* data, std::size_t size) {
  WaveData wave;
  std::string error;
  if (ParseWave(data, size, wave, error)) {
    Expect(wave.samples >= data && wave.length <= size &&
           static_cast<std::size_t>(wave.samples - data) <= size - wave.length);
    unsigned sum = 0;
    for (std::size_t i = 0; i < wave.length; i += 61) sum += wave.samples[i];
    if (wave.length > 0) sum += wave.samples[wave.length - 1];
    g_readerSink = sum;
  } else {
    Expect(!error.empty());
  }
  WriteDataFile("sfx\\fuzz.wav", data, size);
  auto sound = std::make_unique<CDirectSound>();
  if (sound->Load(7, "sfx\\fuzz.wav", false)) {
    sound->Play(7, 0, 0, 0);
    sound->Release(7);
  }
  return 0;
}

// The files a sprite definition can name: "unit.bmp" of the sprite folder (8 bits, 64 x 16)
// and the palette "fuzz.act". The working folder is the data folder.
inline void WriteSpriteFiles() {
  const int width = 64, height = 16;
  std::vector<std::uint8_t> bmp(54 + 1024 + width * height, 0);
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bmp[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  bmp[0] = 'B';
  bmp[1] = 'M';
  put32(2, static_cast<std::uint32_t>(bmp.size()));
  put32(10, 54 + 1024);
  put32(14, 40);
  put32(18, width);
  put32(22, height);
  bmp[26] = 1;
  bmp[28] = 8;
  put32(34, width * height);
  for (int i = 0; i < 256; ++i) bmp[54 + 4 * i] = bmp[55 + 4 * i] = static_cast<std::uint8_t>(i);
  for (int i = 0; i < width * height; ++i)
    bmp[54 + 1024 + i] = static_cast<std::uint8_t>(i % 7 == 0 ? 0 : 10 + i % 50);
  WriteDataFile("gfx\\map\\units\\bmp\\unit.bmp", bmp.data(), bmp.size());
  std::vector<std::uint8_t> act(768);
  for (std::size_t i = 0; i < act.size(); ++i) act[i] = static_cast<std::uint8_t>(i * 5);
  WriteDataFile("gfx\\palette\\fuzz.act", act.data(), act.size());
}

// A sprite definition read, placed and drawn into a small back buffer. The keywords must
// be registered and WriteSpriteFiles called before.
inline int RunSpriteDefinition(const std::uint8_t* data, std::size_t size) {
  WriteDataFile("gfx\\fuzz.spr", data, size);
  CSurface* const savedBackBuffer = g_BackBuffer;
  auto backBuffer = std::make_unique<CSurface>(96, 64, 16, kStorageMemory);
  g_BackBuffer = backBuffer.get();
  unsigned sum = 0;
  {
    CSprite sprite;
    {
      CParseContext context("gfx\\fuzz.spr", "r");
      Expect(sprite.Read(context) == 0);
    }
    sprite.SetPosition(20, 10);
    sum += static_cast<unsigned>(sprite.Draw(0));
    sum += sprite.HitTest(22, 12) ? 1u : 0u;
    sum += sprite.Intersects(0, 0, 50, 50) ? 1u : 0u;
  }
  g_BackBuffer = savedBackBuffer;
  g_ImageCache.Clear();
  g_readerSink = sum;
  return 0;
}

}  // namespace fuzz
