// The map tables: the province lookup from the lightmaps, the bounding boxes and the
// adjacency of the provinces, the terrain types, the colour scales and the regions, and
// the map start-up that loads them.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "world/map/lightmap_codec.h"

// The world is kWorldSize pixels square and wraps east-west.
inline constexpr int kWorldSize = 5632;
// Province records: 0 none, 1..138 the map's provinces, 139..142 drawing-only records.
inline constexpr int kProvinceRecordCount = 143;
inline constexpr int kFirstMapProvince = 1;
inline constexpr int kLastMapProvince = 138;
// The per-province files cover ids 0..138.
inline constexpr int kMapFileRecords = 139;

constexpr bool IsMapProvinceId(int id) { return id >= kFirstMapProvince && id <= kLastMapProvince; }

// A base with only a virtual destructor.
class CMapBase {
 public:
  virtual ~CMapBase();
};

// Terrain types 0..9: below 5 land, 5 sea; a neighbour of terrain 6 starts the non-land
// part of a neighbour list.
inline constexpr int kTerrainTypeCount = 10;
inline constexpr int kTerrainSea = 5;
inline constexpr int kTerrainNonLandMark = 6;
inline constexpr std::size_t kTerrainNameMax = 31;

struct CTerrainType {
  std::string name;
  double factor = 0.0;
};
extern std::array<CTerrainType, kTerrainTypeCount> g_TerrainTypes;

// Reads map\terrain types.csv: a header line, then per type index;name;factor.
void LoadTerrainTypes();

// Regions: 1..6 land, 7 and 8 seas, 9 lakes.
inline constexpr int kRegionCount = 10;
inline constexpr int kRegionBaltic = 7;
inline constexpr int kRegionAtlantic = 8;
extern const char* const g_RegionNames[kRegionCount];
// The index of the region whose name equals the name without regard to case; 0 when none.
int GetRegionByName(std::string_view name);

// Map layer bits, set by the in-game interface.
inline constexpr int kMapLayerUnits = 0x1;
inline constexpr int kMapLayerOwnerBorders = 0x4000;
inline constexpr int kMapLayerConstructionMarks = 0x20000;
inline constexpr int kDefaultMapLayers = 0x243FF;
extern int g_MapLayers;

// Requests a map redraw and sets g_MapLayers to the default layers.
void ResetProvinceDisplayStates();
// Marks the map for redrawing (the map view registers how).
void RequestMapRedraw();

// 26 colour scales of 4 colours.
struct CScaleColour {
  double red = 0.0;
  double green = 0.0;
  double blue = 0.0;
  int value = 0;
};

class CColorScales : public CMapBase {
 public:
  static constexpr int kScaleCount = 26;
  static constexpr int kColoursPerScale = 4;

  // Reads map\colorscales.csv: per scale two lines skipped, then four colours of
  // red;green;blue;int. Each channel c becomes c * (c * 0.00234375 + 0.5) * 0.9, at most
  // 255. The palette name of the callers does not choose the file.
  void Load(std::string_view paletteName = {});

  // Null outside the table.
  const CScaleColour* Colour(int scale, int k) const;

 private:
  std::array<std::array<CScaleColour, kColoursPerScale>, kScaleCount> scales_{};
};
extern CColorScales g_ColorScales;

// The province under a world point, from the quadtree-coded lightmaps of the two zoom
// levels. One decoded tile is cached for both levels.
class CProvinceMap : public CMapBase {
 public:
  static constexpr int kIdGridValues = 10240;

  // Reads map\idgrid.tbl whole (the lookup does not consult it).
  void LoadIdGrid();
  // Reads map\lightmap1.tbl (zoom 0) and map\lightmap2.tbl (zoom 1); the next lookup
  // decodes afresh. A damaged file is reported and its level answers 0.
  void LoadLightmaps();
  void FreeLightmaps();

  // The province id (0..142) at the world point on the level (0 full, 1 half resolution).
  // x wraps once into 0..5631; rows outside 1..5631 answer 0 and leave the cache alone.
  int LookupTile(int x, int y, int zoom);

  // Tile decodes so far (each miss of the cache decodes one tile).
  int DecodeCount() const { return decodeCount_; }
  bool IsDirty() const { return dirty_; }
  const std::vector<std::int32_t>& IdGrid() const { return idGrid_; }
  bool HasLevel(int zoom) const { return zoom >= 0 && zoom < 2 && !levels_[zoom].data.empty(); }

 private:
  static constexpr int kTilesPerRow[2] = {176, 88};

  // Decodes the tile of the (wrapped) point into the cache; a tile that cannot be decoded
  // reads as no province.
  void DecodeTile(int x, int y, int zoom);
  int CachedId(int x, int y, int zoom) const;

  std::vector<std::int32_t> idGrid_;
  std::array<LightmapLevel, 2> levels_;
  std::array<bool, 2> damageReported_{};

  bool dirty_ = false;
  int cachedX_ = -1;
  int cachedY_ = -1;
  int cachedZoom_ = -1;
  LightmapTile tile_;
  std::array<int, kLightmapMaxPalette> ids_{};
  int decodeCount_ = 0;
};
extern CProvinceMap g_ProvinceMap;

// Reads the bounding boxes of records 0..142 (16 bytes each: left, top, right, bottom);
// a file of the 139 records 0..138 is complete as well.
void LoadBoundingBoxes(std::string_view path);
// Reads the neighbour lists of provinces 1..138, replacing the earlier ones; province 0
// gets none. A damaged index or an entry naming no province is reported and left out.
void LoadAdjacency(std::string_view path);

// Start-up: the province records and every map table, then the view side of the map.
// Always true.
bool InitMap();
// Frees the lightmaps, the province records and the view side of the map.
void ShutdownMap();
