/*
 * Reads 256 colours from a file, keeps them as bytes and derives three tables of screen-format
 * words, so that drawing looks a colour up instead of computing it. A palette asked for by name is
 * made once and then shared through the registry. The tables follow the colours only when
 * BuildTables runs: Load does that itself, but SetColour or a change of pixel format needs the
 * call afterwards.
 */
#include "media/palette.h"

#include <cstdio>
#include <cstring>

#include "core/error.h"
#include "core/file.h"
#include "media/graphics.h"

CPaletteRegistry g_PaletteRegistry;

namespace {

bool EndsWith(const std::string& text, const char* ending) {
  std::size_t n = std::strlen(ending);
  return text.size() >= n && text.compare(text.size() - n, n, ending) == 0;
}

std::uint32_t BothHalves(std::uint16_t c) { return (static_cast<std::uint32_t>(c) << 16) | c; }

}  // namespace

void CPalette::SetColour(int index, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  colours_[index & 0xFF] = {r, g, b, 0};
}

const std::uint32_t* CPalette::Table(int variant) const {
  switch (variant) {
    case kHalf:
      return half_.data();
    case kBright:
      return bright_.data();
    default:
      return normal_.data();
  }
}

void CPalette::BuildTables() {
  for (int i = 0; i < 256; ++i) {
    const int r = colours_[i][0], g = colours_[i][1], b = colours_[i][2];
    normal_[i] = BothHalves(CGraphics::MakeColour(r, g, b));
    half_[i] = BothHalves(CGraphics::MakeColour(r >> 1, g >> 1, b >> 1));
    // One and a half times, truncated; MakeColour caps at 255.
    bright_[i] = BothHalves(CGraphics::MakeColour(r * 3 / 2, g * 3 / 2, b * 3 / 2));
  }
}

int CPalette::FindNearest(int r, int g, int b) const {
  int best = 1;
  // Negative means no candidate yet, so entry 1 is taken first; the strict comparison then keeps
  // the lower index on a tie.
  long bestDistance = -1;
  for (int i = 1; i < 256; ++i) {
    const long dr = r - colours_[i][0], dg = g - colours_[i][1], db = b - colours_[i][2];
    const long d = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

int ReadBmpPalette(const char* path, std::uint8_t* buffer) {
  CFile file(path);
  if (file.Failed()) return 0;
  std::uint8_t header[18];
  if (file.Size() < static_cast<int>(sizeof header) || !file.Read(header, sizeof header)) return 0;
  if (header[0] != 'B' || header[1] != 'M') return 0;
  const std::uint32_t infoSize = header[14] | (header[15] << 8) | (header[16] << 16) |
                                 (static_cast<std::uint32_t>(header[17]) << 24);
  // Summed in 64 bits so a huge header size cannot wrap past the check below; a 40-byte header
  // puts the entries at byte 54 and needs a file of at least 1078 bytes.
  const std::int64_t start = 14 + static_cast<std::int64_t>(infoSize);
  if (start + 1024 > file.Size()) return 0;
  if (!file.SeekSet(static_cast<long>(start)) || !file.Read(buffer, 1024)) return 0;
  return 256;
}

bool CPalette::Load(const char* name) {
  const std::string fileName = name ? name : "";
  char path[600];
  std::snprintf(path, sizeof path, "gfx\\palette\\%s", fileName.c_str());
  bool loaded = false;
  colours_ = {};
  if (EndsWith(fileName, ".bmp")) {
    std::uint8_t entries[1024];
    if (ReadBmpPalette(path, entries) == 0) {
      CriticalError("Palette '%s' not found!", path);
    } else {
      // The file holds blue first, so bytes 4i+2, 4i+1 and 4i become red, green and blue.
      for (int i = 0; i < 256; ++i)
        colours_[i] = {entries[4 * i + 2], entries[4 * i + 1], entries[4 * i], entries[4 * i + 3]};
      loaded = true;
    }
  } else if (EndsWith(fileName, ".act")) {
    CFile file(path);
    std::uint8_t entries[768];
    // A longer file is accepted, and what follows the 768 bytes is ignored.
    if (!file.Failed() && file.Size() >= static_cast<int>(sizeof entries) &&
        file.Read(entries, sizeof entries)) {
      for (int i = 0; i < 256; ++i)
        colours_[i] = {entries[3 * i], entries[3 * i + 1], entries[3 * i + 2], 0};
      loaded = true;
    }
  } else {
    return false;
  }
  // Runs after a failed read too, so the tables match the blackened colours.
  BuildTables();
  return loaded;
}

CPalette* GetPalette(const char* name) {
  if (name == nullptr || name[0] == 0) {
    // An empty name cannot be a key: one unnamed palette (black) serves every such call.
    static CPalette* unnamed = new CPalette("");
    return unnamed;
  }
  if (CPalette* found = g_PaletteRegistry.Find(name)) return found;
  auto* palette = new CPalette(name);
  palette->Load(name);
  // Registered whether or not the load worked, so a bad file is tried once per name.
  g_PaletteRegistry.Insert(name, palette);
  return palette;
}

void RebuildAllPalettes() {
  g_PaletteRegistry.ForEach([](CPalette* palette) { palette->BuildTables(); });
}
