/*
 * Turns the outlines, seeds and crossings of WorldData into a grid of cells with ground type,
 * province label, border, coast and shade, plus a layout for each province. BuildMap runs numbered
 * steps over flat arrays indexed by row times kGrid plus column, and each step relies on the ones
 * before: ground must be settled before labels grow, and labels before boxes, neighbours and
 * anchors are read from them. Randomness comes from Hash and ValueNoise, which depend on position
 * and fixed seeds, so equal input gives an equal map. Faults are gathered in Problems instead of
 * stopping at the first one.
 */
#include "content/world/map_builder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <deque>
#include <limits>
#include <map>

namespace worldgen {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Pixels per degree of latitude at a distance d (degrees) south of the top of the map.
double Scale(double d) {
  // The scale climbs linearly between the two limits, 175 + 53.75 * 4 = 390, so it has no jump.
  // Southward is the integral of this function; change the two together.
  if (d <= 5.6) return 175.0;
  if (d <= 9.6) return 175.0 + 53.75 * (d - 5.6);
  return 390.0;
}

// Pixels from the top of the map down to d, summed from Scale. The pieces meet: 175 * 5.6 = 980 at
// the first limit, and 980 + 700 + 430 = 2110 at the second. The factor 26.875 is half of the
// 53.75 slope.
double Southward(double d) {
  if (d <= 5.6) return 175.0 * d;
  if (d <= 9.6) {
    double t = d - 5.6;
    return 980.0 + 175.0 * t + 26.875 * t * t;
  }
  return 2110.0 + 390.0 * (d - 9.6);
}

// Mixes three numbers into 32 well-spread bits using unsigned wrap-around. It keeps no state, so
// the order of calls does not matter. Altering a constant reshapes the coasts, the noise and the
// province borders together.
std::uint32_t Hash(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  std::uint32_t h =
      a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^ (c + 0x165667B1u) * 0xC2B2AE3Du;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return h;
}

// A small generator for the roughening of the coasts.
class Rng {
 public:
  // A xorshift generator started at 0 would return 0 for ever, so that seed becomes 1.
  explicit Rng(std::uint32_t seed) : state_(seed ? seed : 1) {}
  double Uniform() {  // [-1, 1)
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return (state_ & 0xFFFFFF) / double(0x800000) - 1.0;
  }

 private:
  std::uint32_t state_;
};

struct Pt {
  double x, y;
};

// Midpoint displacement: long edges get wide bays and capes, short ones little change.
void Roughen(Pt a, Pt b, Rng& rng, std::vector<Pt>* out, int depth) {
  double dx = b.x - a.x, dy = b.y - a.y;
  double len = std::sqrt(dx * dx + dy * dy);
  // Only the end point is stored, so the caller must have stored the first corner; otherwise the
  // outline loses it. The length test also keeps zero-length edges away from the divisions by len
  // below.
  if (len < 5.0 || depth > 14) {
    out->push_back(b);
    return;
  }
  // The midpoint moves at right angles to the edge by up to 21% of its length, capped at 36
  // pixels. An edge of 100 pixels shifts by at most 21; the cap takes over from about 171 pixels.
  double off = rng.Uniform() * std::min(0.21 * len, 36.0);
  Pt m{(a.x + b.x) / 2 - dy / len * off, (a.y + b.y) / 2 + dx / len * off};
  Roughen(a, m, rng, out, depth + 1);
  Roughen(m, b, rng, out, depth + 1);
}

// Fills one outline (even-odd) into `mask` (cell units), setting `value`.
void FillOutline(const std::vector<Pt>& poly, std::vector<std::uint8_t>* mask, std::uint8_t value,
                 bool onlyOverLand) {
  // For each row of cells, the x positions where the outline crosses the line through the cell
  // centres.
  std::vector<std::vector<float>> rows(kGrid);
  std::size_t n = poly.size();
  for (std::size_t i = 0; i < n; ++i) {
    Pt a{poly[i].x / kCellSize, poly[i].y / kCellSize};
    Pt b{poly[(i + 1) % n].x / kCellSize, poly[(i + 1) % n].y / kCellSize};
    if (a.y == b.y) continue;
    double y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
    // A row counts when its centre lies at or below the upper end of the edge and strictly above
    // the lower end. An edge from y 2.5 to 4.5 takes rows 2 and 3, and one going on from 4.5
    // starts at row 4, so a shared corner is not counted twice and the crossings stay paired.
    int r0 = std::max(0, static_cast<int>(std::ceil(y0 - 0.5)));
    int r1 = std::min(kGrid - 1, static_cast<int>(std::ceil(y1 - 0.5)) - 1);
    for (int r = r0; r <= r1; ++r) {
      double yc = r + 0.5;
      double t = (yc - a.y) / (b.y - a.y);
      rows[r].push_back(static_cast<float>(a.x + t * (b.x - a.x)));
    }
  }
  for (int r = 0; r < kGrid; ++r) {
    std::vector<float>& xs = rows[r];
    std::sort(xs.begin(), xs.end());
    // Cells between the first and second crossing are inside, those between the second and third
    // outside, and so on. Crossings at 1.2 and 4.7 fill columns 1 to 4, whose centres are 1.5 to
    // 4.5.
    for (std::size_t k = 0; k + 1 < xs.size(); k += 2) {
      int c0 = std::max(0, static_cast<int>(std::ceil(xs[k] - 0.5)));
      int c1 = std::min(kGrid - 1, static_cast<int>(std::ceil(xs[k + 1] - 0.5)) - 1);
      for (int c = c0; c <= c1; ++c) {
        std::uint8_t& cell = (*mask)[static_cast<std::size_t>(r) * kGrid + c];
        if (!onlyOverLand || cell == kCellLand) cell = value;
      }
    }
  }
}

const int kDx4[4] = {1, -1, 0, 0};
const int kDy4[4] = {0, 0, 1, -1};

// Connected pieces (4-neighbours) of cells for which `in` holds.
template <typename In>
std::vector<int> Components(const MapRaster& map, In in, std::vector<int>* sizes) {
  // Holds the piece number of each cell, or -1 where `in` fails; the number is also the position
  // in `sizes`. Cells are numbered when pushed, not when popped, so none enters the stack twice.
  // The explicit stack avoids deep recursion on pieces as large as a sea.
  std::vector<int> comp(static_cast<std::size_t>(kGrid) * kGrid, -1);
  std::vector<std::size_t> stack;
  sizes->clear();
  for (std::size_t start = 0; start < comp.size(); ++start) {
    if (comp[start] >= 0 || !in(start)) continue;
    int id = static_cast<int>(sizes->size());
    sizes->push_back(0);
    comp[start] = id;
    stack.push_back(start);
    while (!stack.empty()) {
      std::size_t c = stack.back();
      stack.pop_back();
      ++(*sizes)[id];
      int cx = static_cast<int>(c % kGrid), cy = static_cast<int>(c / kGrid);
      for (int d = 0; d < 4; ++d) {
        int nx = cx + kDx4[d], ny = cy + kDy4[d];
        if (nx < 0 || ny < 0 || nx >= kGrid || ny >= kGrid) continue;
        std::size_t ni = map.Index(nx, ny);
        if (comp[ni] < 0 && in(ni)) {
          comp[ni] = id;
          stack.push_back(ni);
        }
      }
    }
  }
  return comp;
}

// A starting cell, as a flat grid index, and the province id to spread from it. Ids must fit in 8
// bits, and 0 is reserved for unclaimed cells.
struct Seed {
  std::size_t cell;
  std::uint8_t label;
};

// Grows labels from the seeds over the cells for which `open` holds, by the cheapest
// path (Dial's buckets; step costs 10 straight, 14 diagonal, varied by noise so that
// borders wander). Cells beyond `maxCost` stay as they are.
template <typename Open>
void Grow(MapRaster* map, const std::vector<Seed>& seeds, Open open, std::uint32_t maxCost) {
  const std::size_t total = static_cast<std::size_t>(kGrid) * kGrid;
  std::vector<std::uint32_t> dist(total, std::numeric_limits<std::uint32_t>::max());
  // Noise varies a straight step from 6 to 15 and a diagonal one from 8 to 21. As no step reaches
  // 32, a ring of 32 buckets keeps different pending costs apart; as no step is 0, the bucket
  // being read does not grow. Raising the step costs needs a larger ring.
  std::array<std::vector<std::uint32_t>, 32> buckets;
  std::size_t pending = 0;
  for (const Seed& s : seeds) {
    // When two seeds share a cell, the first one keeps it.
    if (dist[s.cell] == 0) continue;
    dist[s.cell] = 0;
    map->label[s.cell] = s.label;
    buckets[0].push_back(static_cast<std::uint32_t>(s.cell));
    ++pending;
  }
  const int dx[8] = {1, -1, 0, 0, 1, 1, -1, -1};
  const int dy[8] = {0, 0, 1, -1, 1, -1, 1, -1};
  for (std::uint32_t cost = 0; pending > 0; ++cost) {
    std::vector<std::uint32_t>& bucket = buckets[cost & 31];
    for (std::size_t i = 0; i < bucket.size(); ++i) {
      std::uint32_t c = bucket[i];
      // A cell reached again at a lower cost leaves its older entry behind in a later bucket; this
      // test skips it. Such entries still count in `pending` until their bucket is cleared.
      if (dist[c] != cost) continue;
      int cx = static_cast<int>(c % kGrid), cy = static_cast<int>(c / kGrid);
      for (int d = 0; d < 8; ++d) {
        int nx = cx + dx[d], ny = cy + dy[d];
        if (nx < 0 || ny < 0 || nx >= kGrid || ny >= kGrid) continue;
        std::size_t ni = map->Index(nx, ny);
        if (!open(ni)) continue;
        // A diagonal step needs at least one open cell beside it, so labels cannot slip through
        // where two closed cells touch at their corners.
        if (d >= 4 && !open(map->Index(nx, cy)) && !open(map->Index(cx, ny))) continue;
        float f = 0.6f + 0.9f * ValueNoise(nx, ny, 23, 77);
        std::uint32_t w = static_cast<std::uint32_t>((d < 4 ? 10.0f : 14.0f) * f + 0.5f);
        std::uint32_t nc = cost + w;
        if (nc >= dist[ni] || nc > maxCost) continue;
        dist[ni] = nc;
        map->label[ni] = map->label[c];
        buckets[nc & 31].push_back(static_cast<std::uint32_t>(ni));
        ++pending;
      }
    }
    pending -= bucket.size();
    bucket.clear();
  }
}

bool InsideProvince(const MapRaster& map, int id, WorldPoint p) {
  if (p.x < 0 || p.y < 0 || p.x >= kWorldSize || p.y >= kWorldSize) return false;
  return map.ProvinceAtPixel(p.x, p.y) == id;
}

// The centre of the province cell nearest to a wanted point (searching outward ring by
// ring); the point itself when it lies inside.
WorldPoint NearestInside(const MapRaster& map, int id, WorldPoint want) {
  if (InsideProvince(map, id, want)) return want;
  int cx = std::clamp(want.x / kCellSize, 0, kGrid - 1);
  int cy = std::clamp(want.y / kCellSize, 0, kGrid - 1);
  // Rings are square, and the first ring with a hit wins; true distance decides only within that
  // ring. A corner of ring 5, about 7.1 cells away, is therefore taken before a cell straight out
  // on ring 6. Near the edge of the map the rings leave the grid, so LabelAt has to cope with such
  // coordinates.
  for (int r = 1; r < kGrid; ++r) {
    long best = -1;
    WorldPoint found{};
    for (int y = cy - r; y <= cy + r; ++y) {
      for (int x = cx - r; x <= cx + r; ++x) {
        if (std::abs(x - cx) != r && std::abs(y - cy) != r) continue;
        if (map.LabelAt(x, y) != id) continue;
        long d = static_cast<long>(x - cx) * (x - cx) + static_cast<long>(y - cy) * (y - cy);
        if (best < 0 || d < best) {
          best = d;
          found = {x * kCellSize + 1, y * kCellSize + 1};
        }
      }
    }
    if (best >= 0) return found;
  }
  // The province has no cell at all, so the wanted point goes back unchanged and may lie outside
  // it.
  return want;
}

const char* DirectionWord(int dx, int dy) {
  static const char* const kWords[8] = {"east", "northeast", "north", "northwest",
                                        "west", "southwest", "south", "southeast"};
  // World y grows southward, so dy is negated. Adding half a sector centres each word on its
  // direction: straight up gives (90 + 22.5) / 45 = 2.5, hence 2, north. Straight down gives -1.5,
  // floored to -2 and wrapped to 6, south.
  double a = std::atan2(-static_cast<double>(dy), static_cast<double>(dx));
  int sector = static_cast<int>(std::floor((a + kPi / 8) / (kPi / 4)));
  sector = ((sector % 8) + 8) % 8;
  return kWords[sector];
}

}  // namespace

// Smooth noise from 0 up to, but not including, 1. Hashed values sit on a lattice `period` cells
// apart and are blended in x, then in y. The cubic easing flattens the slope at lattice lines,
// which would otherwise show as creases. Different seeds give unrelated fields.
float ValueNoise(int x, int y, int period, std::uint32_t seed) {
  int gx = x / period, gy = y / period;
  float fx = static_cast<float>(x % period) / period;
  float fy = static_cast<float>(y % period) / period;
  fx = fx * fx * (3 - 2 * fx);
  fy = fy * fy * (3 - 2 * fy);
  auto v = [&](int a, int b) {
    return (Hash(static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b), seed) & 0xFFFF) /
           65536.0f;
  };
  float top = v(gx, gy) + (v(gx + 1, gy) - v(gx, gy)) * fx;
  float bottom = v(gx, gy + 1) + (v(gx + 1, gy + 1) - v(gx, gy + 1)) * fx;
  return top + (bottom - top) * fy;
}

// Latitude 71.6 lies at y 60 and longitude 17 at x 2400. The cosine draws meridians together
// towards the north, and Scale enlarges x along with y. Latitude 66 at longitude 17 gives d = 5.6,
// so about y = 60 + 980 = 1040.
void ProjectPoint(const GeoPoint& g, double* x, double* y) {
  double d = 71.6 - g.lat;
  *y = 60.0 + Southward(d);
  *x = 2400.0 + (g.lon - 17.0) * std::cos(g.lat * kPi / 180.0) * 0.9 * Scale(d);
}

// Returns true when `problems` is empty at the end, so entries made before the call also count as
// failure. The cell arrays are reset here, but cell counts, neighbours and fill points are added
// to what the layouts already hold: pass a fresh MapRaster for each build.
bool BuildMap(const WorldData& data, MapRaster* map, Problems* problems) {
  const std::size_t total = static_cast<std::size_t>(kGrid) * kGrid;
  map->type.assign(total, kCellSea);
  map->label.assign(total, 0);
  map->border.assign(total, 0);

  // 1. Land and lakes from the outlines.
  for (int pass = 0; pass < 2; ++pass) {
    // Land goes first and lakes second, whatever their order in the data, because a lake is
    // painted only onto cells that are already land.
    for (std::size_t o = 0; o < data.outlines.size(); ++o) {
      const Outline& outline = data.outlines[o];
      if (outline.lake != (pass == 1)) continue;
      std::vector<Pt> poly;
      const std::size_t n = outline.points.size();
      for (std::size_t i = 0; i < n; ++i) {
        Pt a, b;
        ProjectPoint(outline.points[i], &a.x, &a.y);
        ProjectPoint(outline.points[(i + 1) % n], &b.x, &b.y);
        // Seeding by outline and edge number keeps the other edges unchanged when one corner
        // moves. Inserting an outline or a corner renumbers those after it and so reshapes their
        // coasts.
        Rng rng(Hash(static_cast<std::uint32_t>(o), static_cast<std::uint32_t>(i), 991));
        if (poly.empty()) poly.push_back(a);
        Roughen(a, b, rng, &poly, 0);
      }
      poly.pop_back();  // the last corner repeats the first
      FillOutline(poly, &map->type, pass == 0 ? kCellLand : kCellLake, pass == 1);
    }
  }

  // Ragged shores: near the coast, land and sea trade cells by a noise field, which
  // gives skerries, small bays and inlets. Lakes keep their shores.
  {
    // Steps from the sea shore, counted separately on each side of it; 255 means not reached. Lake
    // cells count as dry, so lake shores start no counting.
    std::vector<std::uint8_t> near(total, 255);
    std::deque<std::size_t> queue;
    auto wet = [&](std::size_t c) { return map->type[c] == kCellSea; };
    for (int cy = 0; cy < kGrid; ++cy)
      for (int cx = 0; cx < kGrid; ++cx) {
        std::size_t c = map->Index(cx, cy);
        for (int d = 0; d < 4; ++d) {
          int nx = cx + kDx4[d], ny = cy + kDy4[d];
          if (nx < 0 || ny < 0 || nx >= kGrid || ny >= kGrid) continue;
          if (wet(map->Index(nx, ny)) != wet(c)) {
            near[c] = 0;
            queue.push_back(c);
            break;
          }
        }
      }
    while (!queue.empty()) {
      std::size_t c = queue.front();
      queue.pop_front();
      if (near[c] >= 9) continue;
      int cx = static_cast<int>(c % kGrid), cy = static_cast<int>(c / kGrid);
      for (int d = 0; d < 4; ++d) {
        int nx = cx + kDx4[d], ny = cy + kDy4[d];
        if (nx < 0 || ny < 0 || nx >= kGrid || ny >= kGrid) continue;
        std::size_t ni = map->Index(nx, ny);
        if (near[ni] != 255 || wet(ni) != wet(c)) continue;
        near[ni] = static_cast<std::uint8_t>(near[c] + 1);
        queue.push_back(ni);
      }
    }
    // Results go into a copy, so the tests below see the ground as it was and the scanning order
    // has no effect.
    std::vector<std::uint8_t> type = map->type;
    for (int cy = 0; cy < kGrid; ++cy)
      for (int cx = 0; cx < kGrid; ++cx) {
        std::size_t c = map->Index(cx, cy);
        if (near[c] > 9 || map->type[c] == kCellLake) continue;
        // The signed distance to the shore is positive on land. The noise added to it stays within
        // 6.5 either way, so a cell seven steps away, at 7.5, keeps its side, while a land cell at
        // the shore, at 0.5, sinks once the noise is -0.5 or lower.
        float side = wet(c) ? -(near[c] + 0.5f) : near[c] + 0.5f;
        float n =
            (ValueNoise(cx, cy, 11, 21) - 0.5f) * 9.0f + (ValueNoise(cx, cy, 4, 22) - 0.5f) * 4.0f;
        bool land = side + n > 0;
        bool lakeNear = false;
        for (int d = 0; d < 4 && !lakeNear; ++d) {
          int nx = cx + kDx4[d], ny = cy + kDy4[d];
          lakeNear = nx >= 0 && ny >= 0 && nx < kGrid && ny < kGrid &&
                     map->type[map->Index(nx, ny)] == kCellLake;
        }
        // Cells touching a lake keep their type, so the sea cannot eat through to its water.
        if (!lakeNear) type[c] = land ? kCellLand : kCellSea;
      }
    map->type.swap(type);
  }

  // 2. Seed cells, moved a little when roughening put them on the wrong ground.
  std::vector<Seed> landSeeds, seaSeeds, lakeSeeds;
  std::vector<std::uint8_t> isSeed(total, 0);
  for (const ProvinceDef& p : data.provinces) {
    std::uint8_t want = p.kind == ProvinceKind::kLand  ? kCellLand
                        : p.kind == ProvinceKind::kSea ? kCellSea
                                                       : kCellLake;
    for (const GeoPoint& g : p.seeds) {
      double x, y;
      ProjectPoint(g, &x, &y);
      int cx = static_cast<int>(x) / kCellSize, cy = static_cast<int>(y) / kCellSize;
      bool placed = false;
      // The search square widens until a cell of the wanted ground turns up, at most 12 cells away
      // in x or y. Inner cells are looked at again, but they have already failed.
      for (int r = 0; r <= 12 && !placed; ++r) {
        for (int yy = cy - r; yy <= cy + r && !placed; ++yy)
          for (int xx = cx - r; xx <= cx + r && !placed; ++xx) {
            if (xx < 0 || yy < 0 || xx >= kLastProvinceCellX || yy >= kGrid) continue;
            if (map->type[map->Index(xx, yy)] != want) continue;
            std::size_t cell = map->Index(xx, yy);
            Seed s{cell, static_cast<std::uint8_t>(p.id)};
            (want == kCellLand ? landSeeds : want == kCellSea ? seaSeeds : lakeSeeds).push_back(s);
            isSeed[cell] = 1;
            placed = true;
          }
      }
      if (!placed) {
        char buf[160];
        std::snprintf(buf, sizeof buf, "the seed of %s (%.2f, %.2f) is not on its kind of ground",
                      p.name.c_str(), g.lon, g.lat);
        problems->Add(buf);
      }
    }
  }
  // Misplaced seeds are all listed before the build stops, so one run shows the full set.
  if (!problems->Empty()) return false;

  // 3. Small specks: islets without a seed sink, small enclosed waters fill up.
  std::vector<int> sizes;
  std::vector<int> comp = Components(
      *map, [&](std::size_t c) { return map->type[c] == kCellLand; }, &sizes);
  std::vector<std::uint8_t> seeded(sizes.size(), 0);
  for (std::size_t c = 0; c < total; ++c)
    if (comp[c] >= 0 && isSeed[c]) seeded[comp[c]] = 1;
  for (std::size_t c = 0; c < total; ++c)
    if (comp[c] >= 0 && sizes[comp[c]] < 12 && !seeded[comp[c]]) map->type[c] = kCellSea;
  // The pieces are counted afresh because sunken islets now belong to the water around them. Here,
  // lakes and sea count together as water.
  comp = Components(
      *map, [&](std::size_t c) { return map->type[c] != kCellLand; }, &sizes);
  {
    std::vector<std::uint8_t> keep(sizes.size(), 0);
    for (std::size_t c = 0; c < total; ++c)
      if (comp[c] >= 0 && isSeed[c]) keep[comp[c]] = 1;
    // Water touching the edge of the grid is kept however small, since it may go on beyond the
    // map.
    for (int i = 0; i < kGrid; ++i) {
      for (std::size_t c :
           {map->Index(i, 0), map->Index(i, kGrid - 1), map->Index(0, i), map->Index(kGrid - 1, i)})
        if (comp[c] >= 0) keep[comp[c]] = 1;
    }
    for (std::size_t c = 0; c < total; ++c)
      if (comp[c] >= 0 && !keep[comp[c]] && sizes[comp[c]] < 400) map->type[c] = kCellLand;
  }

  // 4. Provinces grow from their seeds over their own kind of ground.
  // The eastern frontier of the provinces wanders a little instead of running straight.
  std::vector<int> frontier(kGrid);
  // The limit lies 24 to 93 cells west of kLastProvinceCellX, depending on the row.
  for (int cy = 0; cy < kGrid; ++cy)
    frontier[cy] = kLastProvinceCellX - 24 - static_cast<int>(ValueNoise(0, cy, 60, 31) * 70.0f);
  auto visible = [&](std::size_t c) { return static_cast<int>(c % kGrid) < frontier[c / kGrid]; };
  // A cost of 2300 reaches between 153 and 383 straight steps, depending on the noise. Land
  // farther off is left for step 6.
  Grow(
      map, landSeeds, [&](std::size_t c) { return map->type[c] == kCellLand && visible(c); }, 2300);
  // Stopping 64 short of the largest value lets a cost plus one step, at most 21, be formed
  // without wrapping to a small number.
  Grow(
      map, seaSeeds, [&](std::size_t c) { return map->type[c] == kCellSea && visible(c); },
      std::numeric_limits<std::uint32_t>::max() - 64);
  Grow(
      map, lakeSeeds, [&](std::size_t c) { return map->type[c] == kCellLake && visible(c); },
      std::numeric_limits<std::uint32_t>::max() - 64);

  // 5. Water that no sea or lake reached: large pieces are a fault of the description.
  comp = Components(
      *map,
      [&](std::size_t c) { return map->type[c] != kCellLand && map->label[c] == 0 && visible(c); },
      &sizes);
  // A large piece is reported once, at its first cell in row order.
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    if (sizes[i] >= 400) {
      for (std::size_t c = 0; c < total; ++c)
        if (comp[c] == static_cast<int>(i)) {
          char buf[120];
          std::snprintf(buf, sizeof buf, "water of %d cells at world (%d, %d) has no province",
                        sizes[i], static_cast<int>(c % kGrid) * 2, static_cast<int>(c / kGrid) * 2);
          problems->Add(buf);
          break;
        }
    }
  }
  // Small leftovers turn into unlabelled land, which step 6 can then give to a province; this must
  // happen before that step.
  for (std::size_t c = 0; c < total; ++c)
    if (comp[c] >= 0 && sizes[comp[c]] < 400) map->type[c] = kCellLand;

  // 6. Land that no seed reached over land (islands, pockets) joins the nearest land
  // province within 60 cells, across water if need be; the rest stays unclaimed.
  {
    std::vector<std::uint16_t> steps(total, 0xFFFF);
    std::deque<std::size_t> queue;
    for (std::size_t c = 0; c < total; ++c)
      if (map->type[c] == kCellLand && map->label[c] != 0) {
        steps[c] = 0;
        queue.push_back(c);
      }
    // The label travelling with the search. Water cells pass it on without being labelled
    // themselves, so an island across a strait joins a province while the strait stays sea. As the
    // search starts from all claimed land at once, the first label to arrive comes from the fewest
    // steps away.
    std::vector<std::uint8_t> carry(map->label);
    while (!queue.empty()) {
      std::size_t c = queue.front();
      queue.pop_front();
      if (steps[c] >= 60) continue;
      int cx = static_cast<int>(c % kGrid), cy = static_cast<int>(c / kGrid);
      for (int d = 0; d < 4; ++d) {
        int nx = cx + kDx4[d], ny = cy + kDy4[d];
        if (nx < 0 || ny < 0 || nx >= kGrid || ny >= kGrid) continue;
        std::size_t ni = map->Index(nx, ny);
        if (steps[ni] != 0xFFFF || !visible(ni)) continue;
        bool landFree = map->type[ni] == kCellLand && map->label[ni] == 0;
        if (!landFree && map->type[ni] == kCellLand) continue;
        steps[ni] = static_cast<std::uint16_t>(steps[c] + 1);
        carry[ni] = carry[c];
        if (landFree) map->label[ni] = carry[c];
        queue.push_back(ni);
      }
    }
  }
  // Grow labels seed cells without asking `open`, so a seed beyond the frontier would otherwise
  // leave a stray cell.
  for (std::size_t c = 0; c < total; ++c)
    if (!visible(c)) map->label[c] = 0;

  // 7. Boxes, sizes and neighbours.
  for (int id = 1; id <= kProvinceCount; ++id) {
    // The box starts inside out, so the first cell sets all four sides. Right and bottom are the
    // last pixels inside it, not one past them.
    ProvinceLayout& L = map->provinces[id];
    L.left = L.top = kWorldSize;
    L.right = L.bottom = -1;
  }
  std::map<std::pair<int, int>, int> shared;
  for (int cy = 0; cy < kGrid; ++cy) {
    for (int cx = 0; cx < kGrid; ++cx) {
      int id = map->label[map->Index(cx, cy)];
      if (id == 0) continue;
      ProvinceLayout& L = map->provinces[id];
      ++L.cells;
      L.left = std::min(L.left, cx * kCellSize);
      L.top = std::min(L.top, cy * kCellSize);
      L.right = std::max(L.right, cx * kCellSize + kCellSize - 1);
      L.bottom = std::max(L.bottom, cy * kCellSize + kCellSize - 1);
      // Looking only right and down counts each cell edge once. Ten edges between provinces 7 and
      // 3 end up as 10 under the key {3, 7}.
      for (int d = 0; d < 2; ++d) {
        int other = map->LabelAt(cx + (d == 0), cy + (d == 1));
        if (other == 0 || other == id) continue;
        if (data.Province(id).kind == ProvinceKind::kLake ||
            data.Province(other).kind == ProvinceKind::kLake)
          continue;
        ++shared[{std::min(id, other), std::max(id, other)}];
      }
    }
  }
  for (int id = 1; id <= kProvinceCount; ++id) {
    if (map->provinces[id].cells < 200) {
      problems->Add("province " + data.Province(id).name + " got only " +
                    std::to_string(map->provinces[id].cells) + " cells");
    }
  }
  for (const auto& [pair, n] : shared) {
    map->provinces[pair.first].neighbours.push_back({pair.second, 0, n});
    map->provinces[pair.second].neighbours.push_back({pair.first, 0, n});
  }
  // Searching one list is enough, since neighbours are entered on both sides. A crossing between
  // provinces that already touch is dropped, as is a repeated one. The middle value is 1 for a
  // crossing and 0 for a shared edge.
  for (const Crossing& c : data.crossings) {
    auto& na = map->provinces[c.a].neighbours;
    bool known = std::any_of(na.begin(), na.end(), [&](const Neighbour& n) { return n.id == c.b; });
    if (known) continue;
    map->provinces[c.a].neighbours.push_back({c.b, 1, 0});
    map->provinces[c.b].neighbours.push_back({c.a, 1, 0});
  }
  for (int id = 1; id <= kProvinceCount; ++id) {
    auto& list = map->provinces[id].neighbours;
    // Land comes before water, then lower ids first. No id occurs twice in a list, so the order is
    // fully determined.
    std::sort(list.begin(), list.end(), [&](const Neighbour& a, const Neighbour& b) {
      bool la = data.Province(a.id).IsLand(), lb = data.Province(b.id).IsLand();
      if (la != lb) return la;
      return a.id < b.id;
    });
    if (list.empty() && data.Province(id).kind != ProvinceKind::kLake)
      problems->Add("province " + data.Province(id).name + " has no neighbours");
  }

  // 8. Border cells: a land cell whose right or lower neighbour is another land province.
  for (int cy = 0; cy < kGrid; ++cy) {
    for (int cx = 0; cx < kLastProvinceCellX; ++cx) {
      int id = map->label[map->Index(cx, cy)];
      if (id == 0 || !data.Province(id).IsLand()) continue;
      // The mark sits on the left or upper cell of a pair and holds the other province's id. If
      // both directions qualify, the right-hand one wins.
      for (int d = 0; d < 2; ++d) {
        int other = map->LabelAt(cx + (d == 0), cy + (d == 1));
        if (other != 0 && other != id && data.Province(other).IsLand()) {
          map->border[map->Index(cx, cy)] = static_cast<std::uint8_t>(other);
          break;
        }
      }
    }
  }

  // 9. Coast cells and shading.
  map->coast.assign(total, 0);
  // Both sides of a shore are marked, the land cell and the water cell. Lake shores count too.
  for (int cy = 0; cy < kGrid; ++cy)
    for (int cx = 0; cx < kGrid; ++cx) {
      bool land = map->type[map->Index(cx, cy)] == kCellLand;
      for (int d = 0; d < 4; ++d) {
        int nx = cx + kDx4[d], ny = cy + kDy4[d];
        if (nx < 0 || ny < 0 || nx >= kGrid || ny >= kGrid) continue;
        if ((map->type[map->Index(nx, ny)] == kCellLand) != land)
          map->coast[map->Index(cx, cy)] = 1;
      }
    }
  std::vector<std::uint8_t> depth(total, 255);
  {
    std::deque<std::size_t> queue;
    for (std::size_t c = 0; c < total; ++c)
      if (map->coast[c]) {
        depth[c] = 0;
        queue.push_back(c);
      }
    // Alternating four and eight neighbours per step gives octagonal rather than diamond
    // shaped depth lines.
    const int dx8[8] = {1, -1, 0, 0, 1, 1, -1, -1};
    const int dy8[8] = {0, 0, 1, -1, 1, -1, 1, -1};
    while (!queue.empty()) {
      std::size_t c = queue.front();
      queue.pop_front();
      if (depth[c] >= 254) continue;
      int cx = static_cast<int>(c % kGrid), cy = static_cast<int>(c / kGrid);
      // Even depths spread to the 4 straight neighbours and odd ones to all 8.
      int ways = (depth[c] & 1) ? 8 : 4;
      for (int d = 0; d < ways; ++d) {
        int nx = cx + dx8[d], ny = cy + dy8[d];
        if (nx < 0 || ny < 0 || nx >= kGrid || ny >= kGrid) continue;
        std::size_t ni = map->Index(nx, ny);
        if (depth[ni] != 255) continue;
        depth[ni] = static_cast<std::uint8_t>(depth[c] + 1);
        queue.push_back(ni);
      }
    }
  }
  map->shade.assign(total, 0);
  auto elevation = [](int x, int y) {
    return 0.6f * ValueNoise(x, y, 48, 5) + 0.3f * ValueNoise(x, y, 14, 6) +
           0.1f * ValueNoise(x, y, 5, 7);
  };
  // Both tables are indexed by terrain, which must be 0 to 4. Unclaimed land borrows the relief of
  // terrain 1 but has its own base of 13.
  const float kRelief[5] = {0.5f, 0.9f, 1.7f, 3.0f, 0.3f};
  const float kBase[5] = {17.0f, 14.0f, 15.0f, 14.0f, 15.0f};
  for (int cy = 0; cy < kGrid; ++cy) {
    for (int cx = 0; cx < kGrid; ++cx) {
      std::size_t c = map->Index(cx, cy);
      float s;
      if (map->type[c] == kCellLand) {
        int id = map->label[c];
        int terrain = id ? data.Province(id).terrain : 1;
        // The value is positive where the ground falls from the upper left to the lower right, and
        // it raises the shade there.
        float slope = elevation(cx - 1, cy - 1) - elevation(cx + 1, cy + 1);
        s = (id ? kBase[terrain] : 13.0f) + slope * kRelief[terrain] * 70.0f;
        if (terrain == 3) s += (elevation(cx, cy) - 0.45f) * 22.0f;
        // The rim of the land gains 3, 2 and 1 at depths 0, 1 and 2.
        if (depth[c] < 3) s += 3.0f - depth[c];
      } else {
        float n = ValueNoise(cx, cy, 40, 9) * 1.5f;
        // The shade of water fades with distance from the shore: sea starts near 30 and is near 18
        // after 22 cells, before up to 1.5 of noise is added. Lakes fade faster, from 24 towards
        // 12.
        float fall = std::exp(-depth[c] / (map->type[c] == kCellLake ? 6.0f : 22.0f));
        s = map->type[c] == kCellLake ? 12.0f + 12.0f * fall + n : 11.0f + 19.0f * fall + n;
      }
      map->shade[c] = std::clamp(s, 0.0f, 31.0f);
    }
  }

  // 10. Harbours, anchors and fill points.
  for (const ProvinceDef& p : data.provinces) {
    ProvinceLayout& L = map->provinces[p.id];
    double sx, sy;
    ProjectPoint(p.seeds[0], &sx, &sy);
    // The first seed stands for the town, so each province needs at least one. It is pulled inside
    // if the coast moved or another province took the spot.
    L.origin = NearestInside(*map, p.id, {static_cast<int>(sx), static_cast<int>(sy)});
    // Offsets are in world pixels from the town, negative ones going left and up. In a narrow
    // province, pulling the points back inside can put two anchors in the same cell.
    auto place = [&](int dx, int dy) {
      return NearestInside(*map, p.id, {L.origin.x + dx, L.origin.y + dy});
    };
    L.church = place(-35, -74);
    L.castle = place(-96, -42);
    L.market = place(92, -26);
    L.farm = place(41, -61);
    L.barrack = place(57, 33);
    L.fortress = place(-36, 46);
    L.battle = place(-90, 110);
    L.platta = place(32, 70);
    L.shield = place(-10, -130);
    L.harbour = L.origin;
    if (p.IsLand()) {
      // The sea with the longest shared shore wins, and on a tie the lower id, as the list is
      // sorted. Starting at -1 lets a sea known only from a crossing, with 0 shared edges, be
      // chosen too.
      int best = 0, bestShared = -1;
      for (const Neighbour& n : L.neighbours)
        if (data.Province(n.id).kind == ProvinceKind::kSea && n.sharedEdges > bestShared) {
          best = n.id;
          bestShared = n.sharedEdges;
        }
      L.harbourSea = best;
      if (best != 0) {
        // The shore cell of this province nearest the town that faces the harbour sea.
        long bestDist = -1;
        for (int cy = L.top / kCellSize; cy <= L.bottom / kCellSize; ++cy)
          for (int cx = L.left / kCellSize; cx <= L.right / kCellSize; ++cx) {
            if (map->LabelAt(cx, cy) != p.id) continue;
            bool faces = false;
            for (int d = 0; d < 4; ++d) faces |= map->LabelAt(cx + kDx4[d], cy + kDy4[d]) == best;
            if (!faces) continue;
            long dx = cx * kCellSize + 1 - L.origin.x, dy = cy * kCellSize + 1 - L.origin.y;
            long dd = dx * dx + dy * dy;
            if (bestDist < 0 || dd < bestDist) {
              bestDist = dd;
              L.harbour = {cx * kCellSize + 1, cy * kCellSize + 1};
            }
          }
        L.port = DirectionWord(L.harbour.x - L.origin.x, L.harbour.y - L.origin.y);
      }
    }
  }
  for (const ProvinceDef& p : data.provinces) {
    ProvinceLayout& L = map->provinces[p.id];
    if (L.cells == 0) continue;
    std::vector<int> pieceSizes;
    int x0 = L.left / kCellSize, y0 = L.top / kCellSize;
    int w = L.right / kCellSize - x0 + 1, h = L.bottom / kCellSize - y0 + 1;
    // Piece numbers for the cells of the box alone, so x and y here are relative to its corner.
    std::vector<int> piece(static_cast<std::size_t>(w) * h, -1);
    std::vector<std::size_t> stack;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        std::size_t i = static_cast<std::size_t>(y) * w + x;
        if (piece[i] >= 0 || map->LabelAt(x0 + x, y0 + y) != p.id) continue;
        int k = static_cast<int>(pieceSizes.size());
        pieceSizes.push_back(0);
        long sx = 0, sy = 0;
        std::vector<std::size_t> members;
        piece[i] = k;
        stack.push_back(i);
        while (!stack.empty()) {
          std::size_t c = stack.back();
          stack.pop_back();
          members.push_back(c);
          int px = static_cast<int>(c % w), py = static_cast<int>(c / w);
          sx += px;
          sy += py;
          for (int d = 0; d < 4; ++d) {
            int nx = px + kDx4[d], ny = py + kDy4[d];
            if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
            std::size_t ni = static_cast<std::size_t>(ny) * w + nx;
            if (piece[ni] < 0 && map->LabelAt(x0 + nx, y0 + ny) == p.id) {
              piece[ni] = k;
              stack.push_back(ni);
            }
          }
        }
        // Pieces below 20 cells get no fill point.
        if (members.size() < 20) continue;
        long mx = sx / static_cast<long>(members.size()),
             my = sy / static_cast<long>(members.size());
        std::size_t best = members[0];
        long bestD = -1;
        // The mean of a curved piece can fall outside it, so the member nearest the mean is used.
        // Equal distances go to the smaller index, which keeps the choice independent of the order
        // in which the stack visited the cells.
        for (std::size_t c : members) {
          long dx = static_cast<long>(c % w) - mx, dy = static_cast<long>(c / w) - my;
          long d = dx * dx + dy * dy;
          if (bestD < 0 || d < bestD || (d == bestD && c < best)) {
            bestD = d;
            best = c;
          }
        }
        L.fills.push_back({(x0 + static_cast<int>(best % w)) * kCellSize + 1,
                           (y0 + static_cast<int>(best / w)) * kCellSize + 1});
      }
  }

  // 11. Box centres must differ.
  std::map<std::pair<int, int>, int> centres;
  for (int id = 1; id <= kProvinceCount; ++id) {
    const ProvinceLayout& L = map->provinces[id];
    std::pair<int, int> c{L.left + (L.right - L.left) / 2, L.top + (L.bottom - L.top) / 2};
    // The first province with a given centre stays in the map, so a third one sharing it is
    // reported against the first.
    auto [it, fresh] = centres.emplace(c, id);
    if (!fresh)
      problems->Add("provinces " + data.Province(it->second).name + " and " +
                    data.Province(id).name + " have the same box centre");
  }
  return problems->Empty();
}

}  // namespace worldgen
