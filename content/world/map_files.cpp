/*
 * Turns the finished raster and the world description into output files: binary tables, lightmaps,
 * pictures and the province text. Map colours take one path: GroundIndex picks a palette entry
 * from a cell's type, label and shade, and PixelIndex lays coast and border lines over it. The
 * background picture uses the result with lines, while the minimap and the preview use the bare
 * ground. The lightmaps skip the palette and encode province ids, border slots and light per tile.
 * The three public writers only read the raster, so it must be fully built first, but they can run
 * in any order. A failed write is noted in the problem list and the writers go on to their next
 * file.
 */
#include "content/world/map_files.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "content/common/image_io.h"
#include "content/world/lightmap_encoder.h"
#include "content/world/pixel_font.h"

namespace worldgen {
namespace {

using content::Rgb;

// Appends v as four bytes, lowest first, whatever the byte order of the host. The shifts work on
// the unsigned copy, so negative values come out in two's complement.
void Put32(std::vector<std::uint8_t>* out, std::int32_t v) {
  std::uint32_t u = static_cast<std::uint32_t>(v);
  for (int k = 0; k < 4; ++k) out->push_back(static_cast<std::uint8_t>((u >> (8 * k)) & 0xFF));
}

// Adds a message on failure as well as returning false, so callers only need to fold the result
// into their own flag.
bool Write(const std::string& path, const std::vector<std::uint8_t>& bytes, Problems* problems) {
  if (content::WriteFileBytes(path, bytes)) return true;
  problems->Add("cannot write " + path);
  return false;
}

bool WriteText(const std::string& path, const std::string& text, Problems* problems) {
  if (content::WriteFileText(path, text)) return true;
  problems->Add("cannot write " + path);
  return false;
}

// ---- palette of the map background -------------------------------------------------
// 0 and 1 are never used (transparent and shadow in 8-bit pictures).
constexpr int kSeaFirst = 2;  // 24 shades, deep to shallow
// The ramp takes entries 2 to 25 and the inks start right after it at 26, so a longer ramp would
// overwrite them.
constexpr int kSeaShades = 24;
constexpr int kCoastInk = 26;
constexpr int kBorderInk = 27;
constexpr int kSeaBorderInk = 28;
constexpr int kFrontierInk = 29;
// The six land ramps fill entries 32 to 223 and the lake ramp 224 to 255, which uses up the 256
// entries exactly. There is no room for another terrain without moving something.
constexpr int kTerrainFirst = 32;  // five land terrains and unclaimed land, 32 shades each
constexpr int kWildRamp = 5;
constexpr int kLakeFirst = 224;  // 32 shades

// Blends each channel linearly and rounds to the nearest value: t = 0 gives a and t = 1 gives b.
// Keep t within 0 to 1, because a result outside 0 to 255 would wrap in the cast to a byte.
Rgb Mix(Rgb a, Rgb b, double t) {
  auto m = [&](int x, int y) { return static_cast<std::uint8_t>(std::lround(x + (y - x) * t)); };
  return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b)};
}

std::vector<Rgb> MapPalette() {
  std::vector<Rgb> p(256, Rgb{0, 0, 0});
  p[1] = {0, 0, 0};
  for (int i = 0; i < kSeaShades; ++i)
    p[kSeaFirst + i] = Mix({18, 38, 84}, {92, 152, 188}, i / 23.0);
  p[kCoastInk] = {46, 38, 30};
  p[kBorderInk] = {120, 58, 40};
  p[kSeaBorderInk] = {70, 112, 160};
  p[kFrontierInk] = {70, 66, 60};
  p[30] = {255, 255, 255};
  p[31] = {0, 0, 0};
  // The row number is the terrain number of a province, since GroundIndex uses it directly as the
  // ramp. The last row must stay at kWildRamp. Each row gives the dark, middle and light colour of
  // its ramp.
  const Rgb ramps[6][3] = {
      {{62, 84, 36}, {142, 168, 84}, {214, 214, 150}},   // plains
      {{24, 52, 28}, {70, 110, 58}, {140, 170, 104}},    // forest
      {{70, 70, 40}, {140, 132, 82}, {210, 196, 146}},   // hills
      {{70, 64, 60}, {150, 140, 126}, {248, 248, 244}},  // mountains
      {{44, 70, 58}, {100, 126, 96}, {160, 178, 136}},   // marsh
      {{84, 84, 76}, {140, 138, 126}, {192, 188, 174}},  // unclaimed land
  };
  for (int r = 0; r < 6; ++r)
    for (int i = 0; i < 32; ++i) {
      // The ramp bends at the middle colour: i = 15 gives t = 0.484, still 97% of the way from
      // dark to middle, and i = 16 gives t = 0.516, just past the middle towards light.
      double t = i / 31.0;
      p[kTerrainFirst + r * 32 + i] =
          t < 0.5 ? Mix(ramps[r][0], ramps[r][1], t * 2) : Mix(ramps[r][1], ramps[r][2], t * 2 - 1);
    }
  for (int i = 0; i < 32; ++i) p[kLakeFirst + i] = Mix({34, 74, 104}, {118, 176, 200}, i / 31.0);
  return p;
}

// Ordered dither threshold of a pixel, 0..1.
float Bayer(int x, int y) {
  // The 16 thresholds run from 0.5/16 to 15.5/16 and repeat every four pixels both ways. The masks
  // rely on non-negative coordinates or two's complement, and the half step keeps the values clear
  // of 0 and 1.
  static const int m[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  return (m[y & 3][x & 3] + 0.5f) / 16.0f;
}

// The palette index of a cell's ground at one of its pixels (no lines).
int GroundIndex(const WorldData& data, const MapRaster& map, std::size_t c, int px, int py) {
  float s = map.shade[c];
  // Dithers between two neighbouring levels. With a shade of 10.25 the sum is 9.75 plus the
  // threshold, so 12 of the 16 pixels in a pattern reach level 10 and 4 stay at 9. The clamp keeps
  // the result inside the 32 shades, as an overshoot would land in the next terrain's ramp.
  int level = std::clamp(static_cast<int>(s + Bayer(px, py) - 0.5f), 0, 31);
  switch (map.type[c]) {
    case kCellLand: {
      int id = map.label[c];
      // Id 0 is land that belongs to no province, so it must not be looked up in the world data.
      int ramp = id ? data.Province(id).terrain : kWildRamp;
      return kTerrainFirst + ramp * 32 + level;
    }
    case kCellLake:
      return kLakeFirst + level;
    default:
      // The sea has only 24 shades for 32 levels: levels 0 to 8 share the deepest one, and level
      // 31 becomes 23, the shallowest.
      return kSeaFirst + std::clamp(level - 8, 0, kSeaShades - 1);
  }
}

// The line that a pixel belongs to, if any: between cells (cx, cy) and the next cell in
// the direction (dx, dy) the line is drawn on the pixel row or column next to it.
int LineIndex(const WorldData& data, const MapRaster& map, int cx, int cy, int nx, int ny, int px,
              int py) {
  // (nx, ny) is the neighbouring cell itself, not an offset. Beyond the edge of the grid there is
  // nothing to draw a line against, and -1 means no line throughout.
  if (nx < 0 || ny < 0 || nx >= kGrid || ny >= kGrid) return -1;
  std::size_t a = map.Index(cx, cy), b = map.Index(nx, ny);
  bool landA = map.type[a] == kCellLand, landB = map.type[b] == kCellLand;
  // Only the land cell gets the coast ink. When the current cell is water and the neighbour is
  // land, the line is left to the neighbour's own pixels, which PixelIndex handles.
  if (landA != landB) return landA ? kCoastInk : -1;
  int la = map.label[a], lb = map.label[b];
  if (la == lb) return -1;
  if (landA) {
    if (la == 0 || lb == 0) return kFrontierInk;
    return kBorderInk;
  }
  // Water without a province gets no border, and this test also keeps id 0 away from the lookups
  // below.
  if (la == 0 || lb == 0) return -1;
  bool seaA = data.Province(la).kind == ProvinceKind::kSea;
  bool seaB = data.Province(lb).kind == ProvinceKind::kSea;
  // Borders between two sea provinces are dashed: pixels whose x + y is 0 to 3 get ink, 4 to 7 do
  // not, and so on, which makes dashes four pixels long along a straight edge.
  if (seaA && seaB && (((px + py) >> 2) & 1) == 0) return kSeaBorderInk;
  return -1;
}

// Finds the final palette index of a world pixel, with lines taking precedence over the ground. A
// cell looks right and down for any kind of line, but left and up only for a coast, so a border
// between two provinces is drawn once and stays one pixel wide. Where two lines meet in a corner
// pixel, the one on the vertical edge wins, because the horizontal edge is only tried while line
// is still negative.
int PixelIndex(const WorldData& data, const MapRaster& map, int px, int py) {
  int cx = px / kCellSize, cy = py / kCellSize;
  int ox = px % kCellSize, oy = py % kCellSize;
  int line = -1;
  if (ox == kCellSize - 1) line = LineIndex(data, map, cx, cy, cx + 1, cy, px, py);
  if (line < 0 && ox == 0) {
    // The coast line lies on the land side of both edges.
    if (cx > 0 && map.type[map.Index(cx, cy)] == kCellLand &&
        map.type[map.Index(cx - 1, cy)] != kCellLand)
      line = kCoastInk;
  }
  if (line < 0 && oy == kCellSize - 1) line = LineIndex(data, map, cx, cy, cx, cy + 1, px, py);
  if (line < 0 && oy == 0) {
    if (cy > 0 && map.type[map.Index(cx, cy)] == kCellLand &&
        map.type[map.Index(cx, cy - 1)] != kCellLand)
      line = kCoastInk;
  }
  if (line >= 0) return line;
  return GroundIndex(data, map, map.Index(cx, cy), px, py);
}

// ---- lightmaps ---------------------------------------------------------------------

// Builds the palette and pixel entries of one tile. `cellAt` gives the cell of a tile
// pixel. False when the tile needs more than 60 plain entries or 256 in all.
template <typename CellAt>
bool BuildTile(const MapRaster& map, CellAt cellAt, std::vector<std::uint16_t>* palette,
               std::uint8_t* index, std::uint8_t* light) {
  // One key per pixel: the province id for plain ground, or 1000 + id * 16 + slot for a border
  // pixel. Labels are bytes, so an id can never reach 1000 and the two ranges stay apart.
  std::vector<int> keys(lightmap_encoder::kTilePixels);
  std::vector<int> plain, borders;
  // Returns the position of an id in the plain list, appending it on first sight, so entries are
  // numbered in the order in which the tile meets them.
  auto plainIndex = [&](int id) {
    auto it = std::find(plain.begin(), plain.end(), id);
    if (it != plain.end()) return static_cast<int>(it - plain.begin());
    plain.push_back(id);
    return static_cast<int>(plain.size()) - 1;
  };
  for (int i = 0; i < lightmap_encoder::kTilePixels; ++i) {
    std::size_t c = cellAt(i % lightmap_encoder::kTileSide, i / lightmap_encoder::kTileSide);
    int id = map.label[c];
    int key = id;
    int other = map.border[c];
    if (id != 0 && other != 0) {
      const auto& list = map.provinces[id].neighbours;
      // The slot is the neighbour's position in the province's list, the same order in which
      // adjacent.tbl stores it. Only the first 16 fit the key; a neighbour further down, or one
      // not in the list, leaves the pixel plain.
      for (std::size_t slot = 0; slot < list.size() && slot < 16; ++slot)
        if (list[slot].id == other) {
          // For example, province 12 with slot 3 gives 1000 + 192 + 3 = 1195, and later 195 / 16 =
          // 12 and 195 % 16 = 3 take it apart again.
          key = 1000 + id * 16 + static_cast<int>(slot);
          break;
        }
    }
    // Registers the province even if all its pixels here are border pixels. The border entries
    // refer to its plain entry, and the plain list must not grow once the limits have been checked
    // and the palette is being filled.
    plainIndex(id);
    if (key >= 1000 && std::find(borders.begin(), borders.end(), key) == borders.end())
      borders.push_back(key);
    keys[i] = key;
    // Doubling the shade keeps half steps: 15.7 becomes light 31. Shades up to 31 give at most 62,
    // inside the 0 to 63 range.
    light[i] = static_cast<std::uint8_t>(std::clamp(static_cast<int>(map.shade[c] * 2.0f), 0, 63));
  }
  // The total may not pass 256 because each pixel stores its entry in one byte. On failure the
  // caller's palette is left as it was, though light has already been overwritten.
  if (plain.size() > 60 || plain.size() + borders.size() > 256) return false;
  palette->clear();
  for (int id : plain) palette->push_back(static_cast<std::uint16_t>(id));
  for (int key : borders) {
    int id = (key - 1000) / 16, slot = (key - 1000) % 16;
    palette->push_back(lightmap_encoder::BorderWord(plainIndex(id), 15, slot));
  }
  // Second pass, now that the number of plain entries is final: border entries follow the plain
  // ones, so with 3 plain entries the second border gets entry 4.
  for (int i = 0; i < lightmap_encoder::kTilePixels; ++i) {
    int key = keys[i];
    int entry = key < 1000 ? plainIndex(key)
                           : static_cast<int>(plain.size()) +
                                 static_cast<int>(std::find(borders.begin(), borders.end(), key) -
                                                  borders.begin());
    index[i] = static_cast<std::uint8_t>(entry);
  }
  return true;
}

// Encodes the world tile by tile for one zoom level. The file is only written once each tile has
// been accepted; the first tile that fails ends the work with a message and no file.
bool WriteLightmap(const std::string& path, const MapRaster& map, int zoom, Problems* problems) {
  const int tiles = (kWorldSize >> zoom) / lightmap_encoder::kTileSide;
  lightmap_encoder::LevelWriter level(tiles, tiles);
  std::vector<std::uint16_t> palette;
  std::uint8_t index[lightmap_encoder::kTilePixels];
  std::uint8_t light[lightmap_encoder::kTilePixels];
  for (int r = 0; r < tiles; ++r)
    for (int c = 0; c < tiles; ++c) {
      auto cellAt = [&](int x, int y) {
        int mx = c * lightmap_encoder::kTileSide + x, my = r * lightmap_encoder::kTileSide + y;
        // A map pixel of level `zoom` covers (1 << zoom) world pixels.
        int wx = mx << zoom, wy = my << zoom;
        // At zoom 1 map pixels and cells match one to one: pixel 100 is world pixel 200, cell 100.
        // At zoom 0 each cell covers 2 x 2 map pixels, so pixels 200 and 201 both read cell 100.
        return map.Index(wx / kCellSize, wy / kCellSize);
      };
      if (!BuildTile(map, cellAt, &palette, index, light)) {
        problems->Add("lightmap tile " + std::to_string(r) + "," + std::to_string(c) +
                      " holds too many provinces");
        return false;
      }
      if (!level.SetTile(r, c, lightmap_encoder::EncodeTile(palette, index, light))) {
        problems->Add("lightmap data too large for 24-bit offsets");
        return false;
      }
    }
  return Write(path, level.FileBytes(), problems);
}

std::string Fixed(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

// The value to store for a wanted colour channel: the loader maps c to
// 0.9 c (0.00234375 c + 0.5), capped at 255.
double ColourScaleSource(double wanted) {
  // Solves a c * c + b c = wanted for its positive root, the inverse of the loader's formula. A
  // wanted 100 is stored as about 135.79. The largest storable value, 255, loads as about 251.9,
  // so brighter wishes are clamped to it.
  double a = 0.9 * 0.00234375, b = 0.45;
  double c = (-b + std::sqrt(b * b + 4 * a * wanted)) / (2 * a);
  return std::clamp(c, 0.0, 255.0);
}

// Converts hue in degrees, saturation and value (both 0 to 1) to RGB. The hue selects one of six
// 60 degree sectors, in which one channel is full, one lies between and one is empty; m then lifts
// all three so that the largest equals value. The hue must not be negative, since fmod keeps the
// sign and the sector would be wrong.
Rgb HueColour(double hue, double saturation, double value) {
  double h = std::fmod(hue, 360.0) / 60.0;
  double c = value * saturation;
  double x = c * (1 - std::fabs(std::fmod(h, 2.0) - 1));
  double r = 0, g = 0, b = 0;
  switch (static_cast<int>(h)) {
    case 0:
      r = c;
      g = x;
      break;
    case 1:
      r = x;
      g = c;
      break;
    case 2:
      g = c;
      b = x;
      break;
    case 3:
      g = x;
      b = c;
      break;
    case 4:
      r = x;
      b = c;
      break;
    default:
      r = c;
      b = x;
      break;
  }
  double m = value - c;
  auto to = [&](double v) { return static_cast<std::uint8_t>(std::lround((v + m) * 255)); };
  return {to(r), to(g), to(b)};
}

}  // namespace

// Writes the tables that are indexed by position, so record order and padding are part of each
// format. Every write is attempted even after an earlier one failed, and the result is true only
// if all succeeded.
bool WriteMapTables(const std::string& out, const MapRaster& map, Problems* problems) {
  bool ok = true;
  // map\boundbox.tbl: 143 records (ids 0 to 142); only 1 to 138 hold a box.
  std::vector<std::uint8_t> boxes;
  for (int id = 0; id <= 142; ++id) {
    if (id >= 1 && id <= kProvinceCount) {
      const ProvinceLayout& L = map.provinces[id];
      Put32(&boxes, L.left);
      Put32(&boxes, L.top);
      Put32(&boxes, L.right);
      Put32(&boxes, L.bottom);
    } else {
      // Ids without a province still take a full record of zeros, so that a record can be found by
      // its id alone.
      for (int k = 0; k < 4; ++k) Put32(&boxes, 0);
    }
  }
  ok &= Write(out + "/map/boundbox.tbl", boxes, problems);

  // map\adjacent.tbl: 140 start indices, then entries {id, kind, reserved}.
  std::vector<std::uint8_t> adj;
  std::vector<std::uint8_t> entries;
  int start = 0;
  Put32(&adj, 0);  // province 0 has no neighbours
  for (int id = 1; id <= kProvinceCount; ++id) {
    // Start indices count entries, not bytes. If province 1 has 5 neighbours and province 2 has 3,
    // the starts for ids 0 to 3 are 0, 0, 5, 8. The neighbours of an id run from its own start up
    // to the next one.
    Put32(&adj, start);
    for (const Neighbour& n : map.provinces[id].neighbours) {
      Put32(&entries, n.id);
      Put32(&entries, n.kind);
      Put32(&entries, 0);
      ++start;
    }
  }
  // The closing index gives the last province an end as well, so readers need no special case for
  // it.
  Put32(&adj, start);
  adj.insert(adj.end(), entries.begin(), entries.end());
  ok &= Write(out + "/map/adjacent.tbl", adj, problems);

  // map\idgrid.tbl: the province at the middle of each 64 x 64 block of the world (the
  // tiles of zoom level 1), 88 x 88 values, padded to 10240.
  std::vector<std::uint8_t> grid;
  for (int r = 0; r < 88; ++r)
    for (int c = 0; c < 88; ++c) Put32(&grid, map.LabelAt(c * 32 + 16, r * 32 + 16));
  while (grid.size() < 10240 * 4) Put32(&grid, 0);
  ok &= Write(out + "/map/idgrid.tbl", grid, problems);

  // The file numbers are one higher than the zoom level: lightmap1 is the full-size level 0,
  // lightmap2 the half-size level 1.
  ok &= WriteLightmap(out + "/map/lightmap1.tbl", map, 0, problems);
  ok &= WriteLightmap(out + "/map/lightmap2.tbl", map, 1, problems);

  // map\provinces.rle: the province raster of zoom level 1 (one value per 2 x 2 world
  // pixels), run-length coded, for tools and the content check: "VRPR", int32 width and
  // height, then per row runs of {u8 province, u16 length}.
  std::vector<std::uint8_t> rle = {'V', 'R', 'P', 'R'};
  Put32(&rle, kGrid);
  Put32(&rle, kGrid);
  for (int y = 0; y < kGrid; ++y) {
    int x = 0;
    while (x < kGrid) {
      // Runs never cross a row, so each row's lengths add up to the grid width. The length goes
      // out low byte first: 700 is stored as BC 02.
      int id = map.LabelAt(x, y), run = 1;
      while (x + run < kGrid && run < 65535 && map.LabelAt(x + run, y) == id) ++run;
      rle.push_back(static_cast<std::uint8_t>(id));
      rle.push_back(static_cast<std::uint8_t>(run & 0xFF));
      rle.push_back(static_cast<std::uint8_t>(run >> 8));
      x += run;
    }
  }
  ok &= Write(out + "/map/provinces.rle", rle, problems);

  // map\terrain types.csv: a header line, then index;name;movement factor.
  const char* const terrains[10][2] = {{"Plains", "1.0"},    {"Forest", "1.5"}, {"Hills", "1.5"},
                                       {"Mountains", "2.0"}, {"Marsh", "1.75"}, {"Sea", "1.0"},
                                       {"Shallows", "1.0"},  {"Ice", "2.0"},    {"Fjord", "1.25"},
                                       {"Lake", "1.0"}};
  std::string csv = "Index;Name;Movement\n";
  for (int i = 0; i < 10; ++i)
    csv += std::to_string(i) + ";" + terrains[i][0] + ";" + terrains[i][1] + "\n";
  ok &= WriteText(out + "/map/terrain types.csv", csv, problems);

  // map\colorscales.csv: 26 scales, each two lines that the reader skips and a line of
  // four colours (red;green;blue;light level), dark to light.
  std::string scales;
  for (int s = 0; s < 26; ++s) {
    scales += "Scale " + std::to_string(s) + ";;;;;;;;;;;;;;;\n";
    scales +=
        "Red;Green;Blue;Light;Red;Green;Blue;Light;Red;Green;Blue;Light;Red;Green;Blue;Light\n";
    for (int k = 0; k < 4; ++k) {
      // The four steps get brighter and paler: value rises from 0.25 to 1 while saturation falls
      // from 0.75 to 0.39. Their light levels are 0, 21, 42 and 63, spanning the range that
      // BuildTile clamps to. The darkest colour of scale 0 comes out as 64, 16, 16 before
      // ColourScaleSource is applied.
      double value = 0.25 + 0.25 * k;
      Rgb c = HueColour(s * 360.0 / 26.0, 0.75 - 0.12 * k, std::min(1.0, value));
      scales += Fixed(ColourScaleSource(c.r), 2) + ";" + Fixed(ColourScaleSource(c.g), 2) + ";" +
                Fixed(ColourScaleSource(c.b), 2) + ";" + std::to_string(k * 21) +
                (k == 3 ? "\n" : ";");
    }
  }
  ok &= WriteText(out + "/map/colorscales.csv", scales, problems);
  return ok;
}

// Draws the pictures from one shared palette. The two bitmaps store palette indices, while the
// minimap and the preview store real colours, because they average several ground pixels and a
// mean of indices would mean nothing.
bool WriteMapPictures(const std::string& out, const WorldData& data, const MapRaster& map,
                      Problems* problems) {
  bool ok = true;
  const std::vector<Rgb> palette = MapPalette();

  // map\mapsurface.bmp: the whole world as the map background.
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kWorldSize) * kWorldSize);
  for (int y = 0; y < kWorldSize; ++y)
    for (int x = 0; x < kWorldSize; ++x)
      pixels[static_cast<std::size_t>(y) * kWorldSize + x] =
          static_cast<std::uint8_t>(PixelIndex(data, map, x, y));
  if (!content::WriteBmp8(out + "/map/mapsurface.bmp", kWorldSize, kWorldSize, pixels, palette)) {
    problems->Add("cannot write map/mapsurface.bmp");
    ok = false;
  }
  // gfx\palette\mappalette.bmp: its palette, as a small picture of all 256 colours.
  std::vector<std::uint8_t> swatch(16 * 16);
  for (int i = 0; i < 256; ++i) swatch[i] = static_cast<std::uint8_t>(i);
  if (!content::WriteBmp8(out + "/gfx/palette/mappalette.bmp", 16, 16, swatch, palette)) {
    problems->Add("cannot write gfx/palette/mappalette.bmp");
    ok = false;
  }

  // gfx\map\minimap.raw: 152 x 152 terrain colours, the mean of the ground under each
  // minimap pixel (borders left out).
  const int mini = 152;
  std::vector<std::uint8_t> raw;
  raw.reserve(mini * mini * 3);
  for (int i = 0; i < mini; ++i)
    for (int j = 0; j < mini; ++j) {
      // Since 5632 / 152 is not whole, the blocks are 37 or 38 pixels wide. Computing both ends
      // from the same formula leaves no gap or overlap between neighbours. Steps of 4 give 10
      // samples each way, so n is 100 and never zero.
      int x0 = j * kWorldSize / mini, x1 = (j + 1) * kWorldSize / mini;
      int y0 = i * kWorldSize / mini, y1 = (i + 1) * kWorldSize / mini;
      long r = 0, g = 0, b = 0, n = 0;
      for (int y = y0; y < y1; y += 4)
        for (int x = x0; x < x1; x += 4) {
          std::size_t c = map.Index(x / kCellSize, y / kCellSize);
          Rgb col = palette[GroundIndex(data, map, c, x, y)];
          r += col.r;
          g += col.g;
          b += col.b;
          ++n;
        }
      raw.push_back(static_cast<std::uint8_t>(r / n));
      raw.push_back(static_cast<std::uint8_t>(g / n));
      raw.push_back(static_cast<std::uint8_t>(b / n));
    }
  ok &= Write(out + "/gfx/map/minimap.raw", raw, problems);

  // preview_map.png: a quarter-size view with province borders and names.
  const int scale = 4, pw = kWorldSize / scale;
  std::vector<Rgb> image(static_cast<std::size_t>(pw) * pw);
  for (int y = 0; y < pw; ++y)
    for (int x = 0; x < pw; ++x) {
      int r = 0, g = 0, b = 0;
      for (int k = 0; k < 4; ++k) {
        // Takes one sample from each of the four cells under a preview pixel, at offsets 0 and 2
        // both ways.
        int wx = x * scale + (k & 1) * 2, wy = y * scale + (k >> 1) * 2;
        Rgb col =
            palette[GroundIndex(data, map, map.Index(wx / kCellSize, wy / kCellSize), wx, wy)];
        r += col.r;
        g += col.g;
        b += col.b;
      }
      Rgb col{static_cast<std::uint8_t>(r / 4), static_cast<std::uint8_t>(g / 4),
              static_cast<std::uint8_t>(b / 4)};
      // Lines compare the upper left cell of this preview pixel with that of the next one to the
      // right and below, two cells away. The lower neighbour is handled last, so its line can
      // replace the one from the right.
      int cx = x * 2, cy = y * 2;
      int here = map.LabelAt(cx, cy);
      bool land = map.type[map.Index(cx, cy)] == kCellLand;
      for (int d = 0; d < 2; ++d) {
        int nx = cx + (d == 0 ? 2 : 0), ny = cy + (d == 1 ? 2 : 0);
        if (nx >= kGrid || ny >= kGrid) continue;
        bool nland = map.type[map.Index(nx, ny)] == kCellLand;
        int there = map.LabelAt(nx, ny);
        if (land != nland) {
          col = palette[kCoastInk];
        } else if (there != here && land) {
          col = {60, 20, 10};
        } else if (there != here && here != 0 && there != 0 && ((x + y) & 2)) {
          col = Mix(col, {220, 235, 255}, 0.5);
        }
      }
      image[static_cast<std::size_t>(y) * pw + x] = col;
    }
  // Labels come after the whole image is filled, otherwise later pixels would paint over them.
  for (const ProvinceDef& p : data.provinces) {
    const ProvinceLayout& L = map.provinces[p.id];
    int tx = L.origin.x / scale, ty = L.origin.y / scale;
    bool sea = !p.IsLand();
    // The town as a dot, the name under it.
    if (!sea)
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          if (tx + dx >= 0 && ty + dy >= 0 && tx + dx < pw && ty + dy < pw)
            image[static_cast<std::size_t>(ty + dy) * pw + tx + dx] = {20, 10, 10};
    int w = PixelTextWidth(p.name, 1);
    DrawPixelText(&image, pw, pw, tx - w / 2, ty + (sea ? -6 : 1), p.name, 1,
                  sea ? Rgb{214, 232, 255} : Rgb{255, 250, 232},
                  sea ? Rgb{20, 40, 80} : Rgb{40, 26, 16});
  }
  if (!content::WritePng(out + "/preview_map.png", pw, pw, image)) {
    problems->Add("cannot write preview_map.png");
    ok = false;
  }
  return ok;
}

// Writes one text block per province, joining the described values (names, terrain, economy) with
// the derived layout (harbour and anchors). Names go through ToCp1252 first. The returned flag
// reflects only the writing of the file.
bool WriteProvinceDatabase(const std::string& out, const WorldData& data, const MapRaster& map,
                           Problems* problems) {
  std::string text =
      "# The provinces of the map: names, regions, terrain, harbours, economic bases and\n"
      "# the places of towns, buildings, shields and armies in world pixels.\n";
  auto point = [](const char* key, WorldPoint p) {
    return std::string("    ") + key + " = { x = " + std::to_string(p.x) +
           " y = " + std::to_string(p.y) + " }\n";
  };
  for (const ProvinceDef& p : data.provinces) {
    const ProvinceLayout& L = map.provinces[p.id];
    text += "\nprovince = {\n";
    text += "    id = " + std::to_string(p.id) + "\n";
    text += "    name = \"" + ToCp1252(p.name, "provinces.txt", problems) + "\"\n";
    if (p.IsLand()) text += "    town = \"" + ToCp1252(p.town, "provinces.txt", problems) + "\"\n";
    text += "    area = " + p.region + "\n";
    text += "    terrain = " + std::to_string(p.terrain) + "\n";
    text += "    sea = " + std::to_string(L.harbourSea) + "\n";
    // A province without a harbour has no port line, but its sea line is always there.
    if (!L.port.empty()) text += "    port = " + L.port + "\n";
    text += "    tax = " + std::to_string(p.tax) + "\n";
    text += "    grain = " + std::to_string(p.grain) + "\n";
    text += "    trade = " + std::to_string(p.trade) + "\n";
    text += point("origin", L.origin);
    text += point("church", L.church);
    text += point("castle", L.castle);
    text += point("market", L.market);
    text += point("farm", L.farm);
    text += point("barrack", L.barrack);
    text += point("fortress", L.fortress);
    text += point("battle", L.battle);
    text += point("platta", L.platta);
    text += point("harbour", L.harbour);
    text += point("shield", L.shield);
    // The fill key repeats, once per point, and is absent when the list is empty.
    for (const WorldPoint& f : L.fills) text += point("fill", f);
    text += "}\n";
  }
  return WriteText(out + "/db/province.txt", text, problems);
}

}  // namespace worldgen
