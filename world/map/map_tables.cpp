/*
 * Loads the map tables at start-up and afterwards answers which province lies under a world point.
 * InitMap creates the province records first, because the bounding box and adjacency loaders write
 * into them and return early without them. A damaged table is reported and sets g_FileErrorFlag,
 * but loading goes on with whatever part is usable. Lookups go through a cache of one decoded
 * tile, and loading or freeing the lightmaps marks it dirty so that the next lookup decodes again.
 * The terrain types are not part of InitMap and have their own loader.
 */
#include "world/map/map_tables.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/error.h"
#include "core/event.h"
#include "core/file.h"
#include "core/receivers.h"
#include "world/country/country_hooks.h"
#include "world/map/path_finder.h"
#include "world/map/province.h"
#include "world/map/province_hooks.h"

CMapBase::~CMapBase() = default;

std::array<CTerrainType, kTerrainTypeCount> g_TerrainTypes;

const char* const g_RegionNames[kRegionCount] = {"-",        "Finland", "Sweden",  "Norway",
                                                 "Denmark",  "hansan",  "livonia", "Baltic",
                                                 "Atlantic", "Lake"};

// No layer is on until this is set, so tiles decoded before then resolve without owner borders.
int g_MapLayers = 0;

CColorScales g_ColorScales;
CProvinceMap g_ProvinceMap;

namespace {

// Assembles the value from its lowest byte up, so neither the alignment of p nor the machine's
// byte order matters.
std::uint32_t ReadU32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::int32_t ReadI32(const std::uint8_t* p) { return static_cast<std::int32_t>(ReadU32(p)); }

// The whole file, or nothing when it does not open (the file layer reports that).
bool ReadWholeFile(std::string_view path, std::vector<std::uint8_t>* bytes) {
  CFile file(path);
  bytes->clear();
  // An empty file that opened counts as read, with no bytes. Callers then treat it as a short
  // table and report it, while a file that did not open gets no second report.
  if (file.Failed() || file.Size() <= 0) return !file.Failed();
  bytes->resize(static_cast<std::size_t>(file.Size()));
  if (!file.Read(bytes->data(), bytes->size())) {
    bytes->clear();
    return false;
  }
  return true;
}

void ReportDamagedTable(std::string_view path, const char* what) {
  // The view need not end in a zero byte, which %s requires, hence the copy.
  const std::string name(path);
  CriticalError(" Damaged map table %s: %s \r\n", name.c_str(), what);
  g_FileErrorFlag = true;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Folds only A to Z, so the comparison does not depend on the locale.
    auto lower = [](char c) {
      return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The province records as the lightmap palettes see them.
class ProvinceRecordsView : public LightmapProvinces {
 public:
  int Neighbour(int id, int slot) const override {
    const CProvince* p = GetProvince(id);
    return p ? p->NeighbourAt(slot) : 0;
  }
  int OwnerKey(int id) const override {
    const CProvince* p = GetProvince(id);
    // Provinces without an owner share the key -1, so no owner border appears between two of them.
    return p && p->owner ? CountryIdOf(p->owner) : -1;
  }
  bool IsVisible(int id) const override {
    const CProvince* p = GetProvince(id);
    return p && p->visible;
  }
};

using EventHandlerFunction = int (*)(CKVEvent*);

// True only while the registered handler is exactly the forwarding function set by InitMap. The
// target is null when nothing or another kind of callable is registered.
bool ForwardingIsOurs() {
  auto* target = receivers::Registered().mapViewHandleEvent.target<EventHandlerFunction>();
  return target && *target == &ForwardEventToProvinces;
}

}  // namespace

void RequestMapRedraw() {
  if (auto redraw = GetProvinceHooks().requestMapRedraw) redraw();
}

// Terrain types and regions

void LoadTerrainTypes() {
  CCsvFile csv("map\\terrain types.csv");
  csv.SkipLines(1);
  for (CTerrainType& type : g_TerrainTypes) {
    // The index cell is not read: the order of the rows alone decides which type a row describes.
    csv.SkipCells(1);
    std::string name;
    csv.ReadCell(name, kTerrainNameMax);
    double factor = 0.0;
    csv.ReadDouble(factor);
    type.name = std::move(name);
    type.factor = factor;
  }
}

int GetRegionByName(std::string_view name) {
  for (int i = 0; i < kRegionCount; ++i) {
    if (EqualsIgnoringCase(name, g_RegionNames[i])) return i;
  }
  // This is also the index of the name "-", so callers cannot tell an unknown name from that one.
  return 0;
}

void ResetProvinceDisplayStates() {
  RequestMapRedraw();
  g_MapLayers = kDefaultMapLayers;
}

// Colour scales

void CColorScales::Load(std::string_view) {
  CCsvFile csv("map\\colorscales.csv");
  // Darkens the middle of the range more than its top: 128 becomes 128 * 0.8 * 0.9 = 92.16, while
  // 255 becomes about 251.9.
  auto transform = [](double c) {
    c = c * (c * 0.00234375 + 0.5);
    c = c * 0.9;
    return c > 255.0 ? 255.0 : c;
  };
  for (auto& scale : scales_) {
    csv.SkipLines(2);
    for (CScaleColour& colour : scale) {
      double red = 0.0, green = 0.0, blue = 0.0;
      int value = 0;
      csv.ReadDouble(red);
      csv.ReadDouble(green);
      csv.ReadDouble(blue);
      csv.ReadInt(value);
      colour = {transform(red), transform(green), transform(blue), value};
    }
  }
}

const CScaleColour* CColorScales::Colour(int scale, int k) const {
  if (scale < 0 || scale >= kScaleCount || k < 0 || k >= kColoursPerScale) return nullptr;
  return &scales_[scale][k];
}

// The province lookup

void CProvinceMap::LoadIdGrid() {
  std::vector<std::uint8_t> bytes;
  if (!ReadWholeFile("map\\idgrid.tbl", &bytes)) return;
  // Zeros first, so the values missing from a short file read as 0.
  idGrid_.assign(kIdGridValues, 0);
  const std::size_t whole = std::min<std::size_t>(bytes.size() / 4, kIdGridValues);
  for (std::size_t i = 0; i < whole; ++i) idGrid_[i] = ReadI32(&bytes[i * 4]);
  if (whole < static_cast<std::size_t>(kIdGridValues)) {
    ReportDamagedTable("map\\idgrid.tbl", "the file is short");
  }
}

void CProvinceMap::LoadLightmaps() {
  for (int z = 0; z < 2; ++z) {
    char path[32];
    std::snprintf(path, sizeof path, "map\\lightmap%d.tbl", z + 1);
    // Cleared before reading, so a file that fails to open leaves an empty level instead of the
    // earlier one. Clearing the flag lets a newly loaded file report its own damage.
    levels_[z] = LightmapLevel{};
    damageReported_[z] = false;
    std::vector<std::uint8_t> bytes;
    if (!ReadWholeFile(path, &bytes)) continue;
    if (!ParseLightmapFile(bytes.data(), bytes.size(), kTilesPerRow[z], kTilesPerRow[z],
                           &levels_[z])) {
      levels_[z] = LightmapLevel{};
      ReportDamagedTable(path, "the tile index or the tile data is short");
    }
  }
  dirty_ = true;
}

void CProvinceMap::FreeLightmaps() {
  for (LightmapLevel& level : levels_) level = LightmapLevel{};
  idGrid_.clear();
  idGrid_.shrink_to_fit();
  // Masked coordinates are multiples of 32, so -1 can never match one.
  cachedX_ = cachedY_ = cachedZoom_ = -1;
  dirty_ = true;
}

// Needs the point's tile to be in the cache already. At zoom 1 a tile spans 64 world pixels, two
// per tile pixel: x = 100 gives 100 & 63 = 36, then column 18.
int CProvinceMap::CachedId(int x, int y, int zoom) const {
  const int within = (32 << zoom) - 1;
  const int col = (x & within) >> zoom;
  const int row = (y & within) >> zoom;
  return ids_[tile_.pixels[row * kLightmapTileSide + col]];
}

int CProvinceMap::LookupTile(int x, int y, int zoom) {
  zoom = zoom > 0 ? 1 : 0;
  // Clears the position within the tile: multiples of 32 at zoom 0, of 64 at zoom 1.
  const int mask = -32 << zoom;
  // The cached corner is stored after wrapping, so an x outside the world does not match here and
  // goes on to be wrapped.
  if (!dirty_ && (x & mask) == cachedX_ && (y & mask) == cachedY_ && zoom == cachedZoom_) {
    return CachedId(x, y, zoom);
  }
  if (x < 0) {
    x += kWorldSize;
  } else if (x >= kWorldSize) {
    x -= kWorldSize;
  }
  // One wrap turns x = -5 into 5627, but an x further out is still outside and gives 0. Returning
  // before the cache fields are set keeps the cached tile usable.
  if (y < 1 || y > kWorldSize - 1 || x < 0 || x >= kWorldSize) return 0;
  // The key is stored even if decoding then fails, so a damaged tile is cached as no province and
  // not decoded again for each of its pixels.
  cachedX_ = x & mask;
  cachedY_ = y & mask;
  cachedZoom_ = zoom;
  dirty_ = false;
  DecodeTile(x, y, zoom);
  return CachedId(x, y, zoom);
}

void CProvinceMap::DecodeTile(int x, int y, int zoom) {
  ++decodeCount_;
  const LightmapLevel& level = levels_[zoom];
  // Tiles are numbered row by row. At zoom 1 the point (100, 70) halves to (50, 35), which is tile
  // column 1 of row 1, entry 88 + 1 = 89.
  const std::size_t entry =
      static_cast<std::size_t>(((y >> zoom) >> 5) * kTilesPerRow[zoom] + ((x >> zoom) >> 5));
  const bool decoded =
      entry < level.offsets.size() &&
      DecodeLightmapTile(level.data.data(), level.data.size(), level.offsets[entry], &tile_);
  if (!decoded) {
    // A failed decode may leave the tile half written, so pixels and ids are both cleared and
    // every lookup in it gives 0.
    tile_.paletteSize = 0;
    tile_.pixels.fill(0);
    ids_.fill(0);
    // An empty index means the file was missing or already reported at loading. Otherwise the
    // damage is reported once per level, not for each bad tile.
    if (!level.offsets.empty() && !damageReported_[zoom]) {
      damageReported_[zoom] = true;
      char path[32];
      std::snprintf(path, sizeof path, "map\\lightmap%d.tbl", zoom + 1);
      ReportDamagedTable(path, "a tile record cannot be decoded");
    }
    return;
  }
  const ProvinceRecordsView provinces;
  // Ids are resolved here and not at each lookup, so they reflect the owners, visibility and
  // layers at the time of decoding.
  ResolveLightmapPalette(tile_, (g_MapLayers & kMapLayerOwnerBorders) != 0, &provinces, &ids_);
}

// Bounding boxes and adjacency

void LoadBoundingBoxes(std::string_view path) {
  std::vector<std::uint8_t> bytes;
  if (!ReadWholeFile(path, &bytes) || !g_Provinces) return;
  // Records past the last province record are ignored, and records the file lacks keep their
  // present boxes.
  const std::size_t records = std::min<std::size_t>(bytes.size() / 16, kProvinceRecordCount);
  for (std::size_t i = 0; i < records; ++i) {
    const std::uint8_t* r = &bytes[i * 16];
    g_Provinces[i].box = {ReadI32(r), ReadI32(r + 4), ReadI32(r + 8), ReadI32(r + 12)};
  }
  if (records < static_cast<std::size_t>(kMapFileRecords)) {
    ReportDamagedTable(path, "fewer than 139 records");
  }
}

void LoadAdjacency(std::string_view path) {
  if (!g_Provinces) return;
  // Whichever way the reading ends, the path search's table describes the lists and the
  // terrains as they stand then (a table that cannot be read keeps the lists of before).
  struct RefreshPathMap {
    ~RefreshPathMap() { UpdatePathMap(); }
  } refresh;
  std::vector<std::uint8_t> bytes;
  if (!ReadWholeFile(path, &bytes)) return;
  // One start more than there are records, because a list ends where the next begins: province 138
  // ends at start[139], which is also the total.
  constexpr std::size_t kIndexCount = kMapFileRecords + 1;
  constexpr std::size_t kIndexBytes = kIndexCount * 4;
  constexpr std::size_t kEntryBytes = 12;
  if (bytes.size() < kIndexBytes) {
    ReportDamagedTable(path, "the start index is short");
    return;
  }
  std::int32_t start[kIndexCount];
  for (std::size_t i = 0; i < kIndexCount; ++i) start[i] = ReadI32(&bytes[i * 4]);
  // Only the entries that the file holds are read.
  const std::int64_t present =
      static_cast<std::int64_t>((bytes.size() - kIndexBytes) / kEntryBytes);
  std::int64_t total = start[kMapFileRecords];
  // Keeps the first fault found, so a damaged file gives one report after everything usable has
  // been taken over.
  const char* damage = nullptr;
  if (total < 0 || total > present) {
    damage = "the entry count does not match the file";
    total = std::clamp<std::int64_t>(total, 0, present);
  }

  g_Provinces[0].SetNeighbourCount(0, 0);
  for (int i = kFirstMapProvince; i <= kLastMapProvince; ++i) {
    CProvince& province = g_Provinces[i];
    const std::int64_t first = start[i];
    const std::int64_t end = start[i + 1];
    // Each list is checked by itself, so a bad range empties only that province. Equal start and
    // end is a valid empty list.
    if (first < 0 || end < first || end > total) {
      if (!damage) damage = "a neighbour list lies outside the entries";
      province.SetNeighbourCount(0, 0);
      continue;
    }
    std::vector<CNeighbourEntry> entries;
    entries.reserve(static_cast<std::size_t>(end - first));
    for (std::int64_t e = first; e < end; ++e) {
      const std::uint8_t* p = &bytes[kIndexBytes + static_cast<std::size_t>(e) * kEntryBytes];
      const CNeighbourEntry entry{ReadI32(p), ReadI32(p + 4), ReadI32(p + 8)};
      if (!IsMapProvinceId(entry.province)) {
        if (!damage) damage = "a neighbour names no province";
        // Only this entry is dropped; the ones after it move up one place.
        continue;
      }
      entries.push_back(entry);
    }
    // Counts the entries before the first neighbour with the mark terrain, or all of them when
    // there is none. Terrains 1, 3, 6, 5 give 2. The split uses the terrains held by the records
    // at the time of the call.
    int land = static_cast<int>(entries.size());
    for (std::size_t j = 0; j < entries.size(); ++j) {
      if (g_Provinces[entries[j].province].terrain == kTerrainNonLandMark) {
        land = static_cast<int>(j);
        break;
      }
    }
    province.SetNeighbourCount(static_cast<int>(entries.size()), land);
    for (std::size_t j = 0; j < entries.size(); ++j) {
      province.SetNeighbourEntry(static_cast<int>(j), entries[j]);
    }
  }
  if (damage) ReportDamagedTable(path, damage);
}

// Start-up and shutdown

bool InitMap() {
  // Cleared first so that afterwards the flag speaks only of this start-up. The result is true
  // even when it is set.
  g_FileErrorFlag = false;
  CreateProvinceRecords();
  LoadBoundingBoxes("map\\boundbox.tbl");
  LoadAdjacency("map\\adjacent.tbl");
  g_ProvinceMap.LoadIdGrid();
  g_ProvinceMap.LoadLightmaps();
  g_ColorScales.Load("palette.act");
  if (auto initView = GetProvinceHooks().initMapView) initView();
  RequestMapRedraw();
  // Until the map view registers its own handler (which forwards to the provinces as well),
  // a game without a screen still hands the system events to the provinces.
  if (!receivers::Registered().mapViewHandleEvent) {
    receivers::Registered().mapViewHandleEvent = &ForwardEventToProvinces;
  }
  return true;
}

void ShutdownMap() {
  g_ProvinceMap.FreeLightmaps();
  DestroyProvinceRecords();
  if (auto shutdownView = GetProvinceHooks().shutdownMapView) shutdownView();
  // Only the fallback handler is removed; a handler registered by someone else stays in place.
  if (ForwardingIsOurs()) receivers::Registered().mapViewHandleEvent = nullptr;
}
