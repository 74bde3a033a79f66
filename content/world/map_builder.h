// Builds the province raster of the world from the coarse description: projects the
// outlines and seed points onto the 5632 x 5632 world, fills land, sea and lakes, grows
// each province from its seeds over its own kind of ground, and derives what the map
// tables need (boxes, neighbours, harbours, anchors, shading).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "content/world/world_data.h"

namespace worldgen {

inline constexpr int kWorldSize = 5632;
// The raster is built in cells of 2 x 2 world pixels: zoom level 1 shows one cell per map
// pixel, zoom level 0 two by two.
inline constexpr int kCellSize = 2;
inline constexpr int kGrid = kWorldSize / kCellSize;
// The map view never shows x beyond 5281; cells from here on hold no province, so nothing
// meets across the east-west seam.
inline constexpr int kLastProvinceCellX = 2624;

enum CellType : std::uint8_t { kCellSea = 0, kCellLand = 1, kCellLake = 2 };

struct WorldPoint {
  int x = 0;
  int y = 0;
};

// The world position of a geographic point (a conic-like projection: the south is drawn
// larger than the far north, so that the crowded lands keep room).
void ProjectPoint(const GeoPoint& g, double* x, double* y);

struct Neighbour {
  int id = 0;
  int kind = 0;  // 1: a crossing over water
  int sharedEdges = 0;
};

struct ProvinceLayout {
  int cells = 0;
  int left = 0, top = 0, right = 0, bottom = 0;  // world pixels, inclusive
  std::vector<Neighbour> neighbours;             // land first, then sea, each by id
  int harbourSea = 0;
  std::string port;  // direction word of the harbour, empty without one
  // Anchors in world pixels.
  WorldPoint origin, church, castle, market, farm, barrack, fortress, battle, platta;
  WorldPoint harbour, shield;
  std::vector<WorldPoint> fills;
};

struct MapRaster {
  std::vector<std::uint8_t> type;    // CellType per cell, row by row
  std::vector<std::uint8_t> label;   // province id per cell, 0 for none
  std::vector<std::uint8_t> border;  // land province a border cell faces, 0 for none
  std::vector<float> shade;          // brightness 0..31 within the cell's colour ramp
  std::vector<std::uint8_t> coast;   // 1 for a cell next to the other kind of ground
  ProvinceLayout provinces[kProvinceCount + 1];

  std::size_t Index(int cx, int cy) const { return static_cast<std::size_t>(cy) * kGrid + cx; }
  int LabelAt(int cx, int cy) const {
    if (cx < 0 || cy < 0 || cx >= kGrid || cy >= kGrid) return 0;
    return label[Index(cx, cy)];
  }
  // Province id under a world pixel.
  int ProvinceAtPixel(int x, int y) const { return LabelAt(x / kCellSize, y / kCellSize); }
};

bool BuildMap(const WorldData& data, MapRaster* map, Problems* problems);

// Deterministic value noise in [0, 1) over a lattice of `period` cells.
float ValueNoise(int x, int y, int period, std::uint32_t seed);

}  // namespace worldgen
