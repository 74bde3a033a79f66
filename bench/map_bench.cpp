// The province lookup: the worst tile to decode, and the minimap's sampling of the whole map
// (every sample lands in another tile, so each one decodes).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "content/world/lightmap_encoder.h"
#include "platform/paths.h"
#include "world/map/map_tables.h"

namespace {

namespace enc = lightmap_encoder;

// Works in a scratch folder holding map\lightmap1.tbl and map\lightmap2.tbl, or in the
// current folder when that is a generated data folder.
class MapFolder {
 public:
  // The current folder is saved before anything changes it. If generated data is found there, the
  // constructor leaves the folder as it is and the destructor has nothing to undo. Otherwise the
  // path cache is dropped after the move, since relative names now mean other files.
  explicit MapFolder(bool preferGenerated) : old_(std::filesystem::current_path()) {
    if (preferGenerated && platform::DataFileExists("map\\lightmap1.tbl")) {
      generated_ = true;
      return;
    }
    folder_ = std::filesystem::temp_directory_path() / "vrek_map_bench";
    std::filesystem::create_directories(folder_ / "map");
    std::filesystem::current_path(folder_);
    platform::ForgetPathCache();
  }
  // Leaves the scratch folder before deleting it, since some systems refuse to remove a current
  // folder.
  ~MapFolder() {
    if (generated_) return;
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(folder_);
    platform::ForgetPathCache();
  }
  bool Generated() const { return generated_; }

  // Writes below the current folder, so it may be called only when Generated() is false; otherwise
  // it would overwrite the real map tables. The temporary stream closes at the end of the
  // statement, so the file is complete before a map loads it.
  static void Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(std::filesystem::path("map") / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
  }

 private:
  std::filesystem::path old_;
  std::filesystem::path folder_;
  bool generated_ = false;
};

// 1024 leaves of one byte each: no two neighbouring pixels share an entry.
std::vector<std::uint8_t> WorstTile(int shift) {
  std::vector<std::uint16_t> palette(256);
  // Ids stay within 1 to 138 and repeat after 138 entries. The shift makes the two tiles differ:
  // entry 0 is province 1 with shift 0 and province 2 with shift 1.
  for (int k = 0; k < 256; ++k) palette[k] = static_cast<std::uint16_t>(1 + (k + shift) % 138);
  std::vector<std::uint8_t> index(enc::kTilePixels), light(enc::kTilePixels);
  for (int i = 0; i < enc::kTilePixels; ++i) {
    // A step to the right adds 7 to the entry and a step down adds 225, modulo 256, so neighbours
    // in both directions differ.
    index[i] = static_cast<std::uint8_t>((i * 7 + i / 32) % 256);
    light[i] = static_cast<std::uint8_t>(i % 64);
  }
  return enc::EncodeTile(palette, index.data(), light.data());
}

// Provinces as a skewed grid of blocks with wavy borders, coded tile by tile.
int SyntheticProvince(int x, int y) {
  // Shifting x by bands of y, and y by bands of x, bends the borders. At (800, 0) wx is 800,
  // giving column 1 and province 2; at (800, 41) wx is 823, giving column 2 and province 3.
  const int wx = x + 23 * ((y / 41) % 7);
  const int wy = y + 19 * ((x / 37) % 9);
  return 1 + (wx / 401 + (wy / 347) * 14) % 138;
}

std::vector<std::uint8_t> SyntheticLevel(int zoom) {
  const int tiles = (kWorldSize >> zoom) / enc::kTileSide;
  enc::LevelWriter writer(tiles, tiles);
  std::vector<std::uint8_t> index(enc::kTilePixels), light(enc::kTilePixels, 32);
  for (int r = 0; r < tiles; ++r) {
    for (int c = 0; c < tiles; ++c) {
      std::vector<std::uint16_t> palette;
      for (int py = 0; py < enc::kTileSide; ++py) {
        for (int px = 0; px < enc::kTileSide; ++px) {
          // Tile pixels are scaled back to full-size map coordinates, so both levels show the same
          // provinces. With 32-pixel tiles at zoom 1, pixel 5 of column 3 samples x = 202.
          const int id = SyntheticProvince((c * enc::kTileSide + px) << zoom,
                                           (r * enc::kTileSide + py) << zoom);
          std::size_t entry = 0;
          while (entry < palette.size() && palette[entry] != id) ++entry;
          // The new id lands at the position the search stopped at, so entry is valid either way.
          // Entries are stored in one byte, which holds because a tile is small beside the blocks
          // and meets few provinces.
          if (entry == palette.size()) palette.push_back(static_cast<std::uint16_t>(id));
          index[py * enc::kTileSide + px] = static_cast<std::uint8_t>(entry);
        }
      }
      writer.SetTile(r, c, enc::EncodeTile(palette, index.data(), light.data()));
    }
  }
  return writer.FileBytes();
}

void BM_LookupTileWorstCase(benchmark::State& state) {
  MapFolder folder(false);
  for (int zoom = 0; zoom < 2; ++zoom) {
    const int tiles = (kWorldSize >> zoom) / enc::kTileSide;
    enc::LevelWriter writer(tiles, tiles);
    writer.SetTile(0, 0, WorstTile(0));
    writer.SetTile(0, 1, WorstTile(1));
    MapFolder::Write(zoom == 0 ? "lightmap1.tbl" : "lightmap2.tbl", writer.FileBytes());
  }
  // Declared after the folder, so the map is destroyed before the folder's files are removed.
  CProvinceMap map;
  map.LoadLightmaps();
  // Two worst tiles in turn, so every lookup decodes.
  int x = 5;
  for (auto _ : state) {
    benchmark::DoNotOptimize(map.LookupTile(x, 5, 0));
    // Switches x between 5 and 37, which lie in the first and second tile.
    x ^= 32;
  }
  state.SetItemsProcessed(state.iterations());
  // Shown so that it can be held against the iteration count: far fewer decodes would mean that
  // lookups were answered without the work being measured.
  state.counters["decodes"] = static_cast<double>(map.DecodeCount());
}
BENCHMARK(BM_LookupTileWorstCase);

void BM_MinimapSampling(benchmark::State& state) {
  const int zoom = static_cast<int>(state.range(0));
  MapFolder folder(true);
  if (!folder.Generated()) {
    MapFolder::Write("lightmap1.tbl", SyntheticLevel(0));
    MapFolder::Write("lightmap2.tbl", SyntheticLevel(1));
  }
  // The two maps differ in content, so their times should not be compared; the label tells which
  // was used.
  state.SetLabel(folder.Generated() ? "generated map" : "synthetic map");
  CProvinceMap map;
  map.LoadLightmaps();
  constexpr int kSide = 152;
  for (auto _ : state) {
    int sum = 0;
    for (int i = 0; i < kSide; ++i) {
      for (int j = 0; j < kSide; ++j) {
        // Multiplying before dividing spreads the samples over the full width, and the largest
        // index, 151, still falls inside the map. Coordinates are full-size at both zooms; only
        // the last argument changes.
        sum += map.LookupTile(j * kWorldSize / kSide, i * kWorldSize / kSide, zoom);
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_MinimapSampling)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
