#include "world/map/path_finder.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <typeinfo>
#include <vector>

#include "core/error.h"
#include "world/country/country.h"
#include "world/units/unit.h"

namespace {

constexpr float kTouched = 0.0001f;
// The standard estimate per world pixel from a land and from a sea province.
constexpr float kLandDistanceFactor = 0.012f;
constexpr float kSeaDistanceFactor = 0.002f;
// A derived factor is taken a hair lower, so that the rounding of the single-precision
// estimate never lifts it over a step's cost.
constexpr double kFactorMargin = 1.0 - 1e-5;
constexpr float kCrossingCost = 0.5f;
constexpr float kEnemyUnitsCost = 3.0f;
constexpr float kOpenSeaCost = 1.0f;
constexpr float kTransportSeaFactor = 0.6666667f;
constexpr float kTransportEnemyFactor = 3.0f;
constexpr float kTransportEnemyEstimate = 5.0f;
constexpr float kTransportFriendlyEstimate = 0.1f;
constexpr int kRegionLake = 9;
constexpr std::int16_t kNoProvince = -1;

bool g_Searching = false;
PathEstimateFactors g_EstimateFactors{kLandDistanceFactor, kSeaDistanceFactor};

// The search fields of every record by id. A province's fields belong to the running search
// only while its stamp is the search's own; any other stamp reads as g and f 0 and no
// predecessor, so nothing needs clearing between searches.
struct SearchNode {
  // The stamp in the upper 32 bits, the bits of g in the lower: for a g of 0 or more that is
  // no NaN the bits order as the numbers do, so that one unsigned comparison tells whether
  // the province has this search's stamp and a g at most a given one.
  std::uint64_t stampedCost = 0;
  float f = 0.0f;
  std::int16_t predecessor = kNoProvince;

  std::uint32_t Stamp() const { return static_cast<std::uint32_t>(stampedCost >> 32); }
  float G() const { return std::bit_cast<float>(static_cast<std::uint32_t>(stampedCost)); }
};
struct SearchFields {
  std::array<SearchNode, kProvinceRecordCount> nodes{};
  // The stamp of the running search (0 is no search's), and that stamp in the upper bits.
  std::uint32_t stamp = 0;
  std::uint64_t stampBase = 0;
  // With rules that read the records' fields: the ids whose records carry a search's fields,
  // in the order they were first touched.
  std::array<std::int16_t, kProvinceRecordCount> touchedIds{};
  int touchedCount = 0;

  // The fields of the province; they are this search's only when its stamp is.
  SearchNode& Node(int id) { return nodes[static_cast<std::size_t>(id)]; }
  bool Stamped(const SearchNode& node) const { return node.Stamp() == stamp; }
  // Stamps the province's fields with this search's and sets g.
  void SetCost(SearchNode& node, float g) const {
    node.stampedCost = stampBase | std::bit_cast<std::uint32_t>(g);
  }
  // The province has this search's stamp and a g at most the given one (0 or more, no NaN).
  bool ReachedAtMost(const SearchNode& node, float g) const {
    return node.stampedCost - stampBase <= std::bit_cast<std::uint32_t>(g);
  }
};
SearchFields g_Fields;

// What the search reads of the map, gathered when the neighbour lists load: the provinces'
// centres, estimate factors and kinds, and every neighbour entry with its terrain cost.
// Each province's entries are kept three times: all of them, those into land and those into
// the sea, each in the order of the neighbour list; a finder walks the one that holds every
// step its rules may allow.
enum StepList { kAllSteps, kLandSteps, kSeaSteps, kStepListCount };
struct MapProvince {
  CMapPoint centre;
  float factor = 0.0f;  // the estimate's factor of the province's kind
  std::array<std::uint16_t, kStepListCount> firstStep{};
  std::array<std::uint16_t, kStepListCount> stepCount{};
  bool land = false;      // terrain below 5
  bool sea = false;       // terrain 5
  bool harbour = false;   // a harbour value
  bool seaShore = false;
};
struct MapStep {
  std::int16_t to = 0;
  float cost = 0.0f;  // PathTerrainCost of the entry
};
struct PathMap {
  bool valid = false;
  std::array<MapProvince, kProvinceRecordCount> provinces{};
  std::vector<MapStep> steps;
  // The estimate between every two provinces, by goal: row g holds the estimate from every
  // province to g, as PathDistanceEstimate works it out.
  std::vector<std::array<float, kProvinceRecordCount>> estimates;
};
PathMap g_PathMap;

int IdOf(const CProvince* province) { return province ? province->Number() : 0; }

// The record of a neighbour entry; null outside the records.
CProvince* Record(int id) {
  return g_Provinces && id >= 0 && id < kProvinceRecordCount ? &g_Provinces[id] : nullptr;
}

// CProvince::GetCenter, here where the search can inline it.
CMapPoint Centre(const CProvince* province) {
  const CBoundingBox& b = province->box;
  const auto middle = [](std::int64_t low, std::int64_t high) {
    return static_cast<int>(low + (high - low) / 2);
  };
  return {middle(b.left, b.right), middle(b.top, b.bottom)};
}

// The distance between two centres, the horizontal difference taken across the map's wrap.
double CentreDistance(const CMapPoint& from, const CMapPoint& to) {
  // In 64 bits, for the centres of a damaged table.
  std::int64_t x = from.x;
  const int half = kWorldSize / 2;
  if (to.x - x > half) {
    x += kWorldSize;
  } else if (to.x - x < -half) {
    x -= kWorldSize;
  }
  const double dx = static_cast<double>(to.x - x);
  const double dy = static_cast<double>(std::int64_t{to.y} - from.y);
  return std::sqrt(dx * dx + dy * dy);
}

double CentreDistance(const CProvince* province, const CProvince* goal) {
  return CentreDistance(Centre(province), Centre(goal));
}

float EstimateFactor(int terrain) {
  return terrain < kTerrainSea ? g_EstimateFactors.land : g_EstimateFactors.sea;
}

bool IsSeaRegion(const CProvince* province) {
  return province->region == kRegionBaltic || province->region == kRegionAtlantic;
}

CCountry* CountryOf(const CUnit* unit) { return unit ? unit->country : nullptr; }

// The passage rule of the unit; a search without a unit passes everywhere.
bool MayPass(CUnit* unit, const CProvince* province) {
  return !unit || unit->MayPassThrough(province);
}

// Units of a country at war with the unit's country stand in the province.
bool EnemyUnitsIn(const CUnit* unit, const CProvince* province) {
  const CCountry* country = CountryOf(unit);
  return country && province->HasUnitsAtWarWith(country->Id().number);
}

// The province's owner is at war with the unit's country.
bool OwnerAtWar(const CUnit* unit, const CProvince* province) {
  const CCountry* country = CountryOf(unit);
  return country && province->owner && country->IsAtWarWith(province->owner->Id().number);
}

// The rules every finder starts CanPass and CanEnter with.
bool DifferentMapProvinces(const CProvince* start, const CProvince* goal) {
  return start && goal && start != goal && IdOf(start) != 0 && IdOf(goal) != 0;
}

bool BackOrNowhere(const CProvince* current, const CProvince* neighbour) {
  return neighbour == current->pathPredecessor || IdOf(neighbour) == 0;
}

// Ends the search: the heap is emptied and, where the records carried the search fields,
// every record the search touched gets its fields and transport mark back to zero, whichever
// way the search returns. The fields of the table are left as they are: the next search
// takes a stamp of its own.
class SearchScope {
 public:
  explicit SearchScope(bool records) : records_(records) {
    SearchFields& s = g_Fields;
    if (++s.stamp == 0) {
      // Every stamp has been used: no province keeps one of an earlier search.
      for (SearchNode& node : s.nodes) node.stampedCost = 0;
      s.stamp = 1;
    }
    s.stampBase = std::uint64_t{s.stamp} << 32;
    g_Searching = true;
  }
  ~SearchScope() {
    SearchFields& s = g_Fields;
    if (records_) {
      for (int i = 0; i < s.touchedCount; ++i) {
        CProvince& province = g_Provinces[s.touchedIds[static_cast<std::size_t>(i)]];
        province.pathPredecessor = nullptr;
        province.pathCost = 0.0f;
        province.pathEstimate = 0.0f;
        province.inOpen = 0;
        province.transportMark = 0;
      }
      s.touchedCount = 0;
    }
    g_PathHeap.Clear();
    g_Searching = false;
  }
  SearchScope(const SearchScope&) = delete;
  SearchScope& operator=(const SearchScope&) = delete;

  // The province gets this search's fields from now on, g first.
  template <bool kRecords>
  static SearchNode& Touch(int id, float g) {
    SearchFields& s = g_Fields;
    SearchNode& node = s.Node(id);
    if constexpr (kRecords) {
      if (!s.Stamped(node)) {
        s.touchedIds[static_cast<std::size_t>(s.touchedCount++)] = static_cast<std::int16_t>(id);
      }
    }
    s.SetCost(node, g);
    return node;
  }

 private:
  bool records_;
};

}  // namespace

CPathHeap g_PathHeap;

bool CPath::ItemsEqual(CProvince* const& a, CProvince* const& b) const {
  return IdOf(a) == IdOf(b);
}

// The search

bool IsPathSearchRunning() { return g_Searching; }

bool CPathFinder::IsGoal(CUnit*, const CProvince* goal, const CProvince* province) {
  return IdOf(province) == IdOf(goal);
}

void CPathFinder::OnParentSet(CProvince*) {}

bool CPathFinder::FindPath(CUnit* unit, int start, int goal) {
  return FindPath(unit, GetProvince(start), GetProvince(goal));
}

namespace {

// The rules of any finder, through its virtual functions, over the neighbour lists of the
// records. They may read the search fields of the records, so the records carry them.
struct VirtualRules {
  static constexpr bool kRecordFields = true;
  static constexpr bool kPureSteps = false;
  static constexpr bool kPlainCosts = false;
  CPathFinder& finder;

  const std::vector<CNeighbourEntry>& Steps(int current) const {
    return g_Provinces[current].neighbours;
  }
  static int To(const CNeighbourEntry& entry) { return entry.province; }
  bool CanEnter(CUnit* unit, int goal, int current, int, const CNeighbourEntry& entry) const {
    const CProvince* neighbour = Record(entry.province);
    return neighbour && finder.CanEnter(unit, &g_Provinces[goal], &g_Provinces[current],
                                        neighbour, entry);
  }
  bool IsGoal(CUnit* unit, int goal, int province) const {
    return finder.IsGoal(unit, &g_Provinces[goal], &g_Provinces[province]);
  }
  float Cost(CUnit* unit, int current, const CNeighbourEntry& entry) const {
    return finder.Cost(unit, &g_Provinces[current], &g_Provinces[entry.province], entry);
  }
  float Heuristic(CUnit* unit, int province, int goal) const {
    return finder.Heuristic(unit, &g_Provinces[province], &g_Provinces[goal]);
  }
  void OnParentSet(int province) const { finder.OnParentSet(&g_Provinces[province]); }
};

// The finders whose rules read nothing of the search but the predecessor, over the map's
// own table (when one is loaded), with their rules inlined: the plain army and fleet finders
// (what the unit server plans with) and the computer players' army and fleet finders. The
// same rules as their classes' virtual ones; a search without a unit leaves out the unit's
// passage rule and the enemies, which it never meets.
enum class MapFinder { kLand, kSea, kAIArmy, kAIFleet };

template <MapFinder kFinder, StepList kList, bool kWithUnit>
struct MapRules {
  static constexpr bool kRecordFields = false;
  // Without a unit, CanEnter and Cost read only the table and the search's own fields.
  static constexpr bool kPureSteps = !kWithUnit;
  // Every cost is above the touched mark and no NaN: the table is made only so.
  static constexpr bool kPlainCosts = true;
  static constexpr bool kLandFinder = kFinder == MapFinder::kLand || kFinder == MapFinder::kAIArmy;
  static constexpr bool kAvoidsEnemies =
      kFinder == MapFinder::kAIArmy || kFinder == MapFinder::kAIFleet;

  struct StepRange {
    const MapStep* first;
    const MapStep* last;
    const MapStep* begin() const { return first; }
    const MapStep* end() const { return last; }
  };
  // The goal's row of estimates.
  const float* estimateToGoal;

  StepRange Steps(int current) const {
    const MapProvince& p = g_PathMap.provinces[static_cast<std::size_t>(current)];
    const MapStep* first = g_PathMap.steps.data() + p.firstStep[kList];
    return {first, first + p.stepCount[kList]};
  }
  static int To(const MapStep& step) { return step.to; }

  static bool MayPassTo(CUnit* unit, int to) {
    if constexpr (kWithUnit) return unit->MayPassThrough(&g_Provinces[to]);
    return true;
  }
  static bool EnemiesIn(CUnit* unit, int to) {
    if constexpr (kWithUnit) return EnemyUnitsIn(unit, &g_Provinces[to]);
    return false;
  }

  // The table holds no entry into province 0, which no finder enters. The step back to the
  // predecessor is refused by the comparison of costs as well (the predecessor is reached at
  // no more than the current province, and every cost is above 0): only the passage rules of
  // a unit, which cost more, are spared it.
  bool CanEnter(CUnit* unit, int goal, int current, int predecessor, const MapStep& step) const {
    const int to = step.to;
    if constexpr (kWithUnit) {
      if (to == predecessor) return false;
    }
    const MapProvince& n = g_PathMap.provinces[static_cast<std::size_t>(to)];
    if constexpr (kLandFinder) {
      if (to == goal) return true;
      if constexpr (kList != kLandSteps) {
        if (!n.land) return false;
      }
      if (!MayPassTo(unit, to)) return false;
      if constexpr (kAvoidsEnemies && kWithUnit) {
        return unit->foreign || !EnemiesIn(unit, to);
      }
      return true;
    } else {
      const MapProvince& c = g_PathMap.provinces[static_cast<std::size_t>(current)];
      if (c.harbour && n.harbour) return false;
      // The walk is over sea entries alone. The unit's passage rule reads nothing the search
      // changes: asked last, as it costs most.
      if (!c.sea) return false;
      if (!MayPassTo(unit, to)) return false;
      if constexpr (kAvoidsEnemies) {
        return to == goal || !EnemiesIn(unit, to);
      }
      return true;
    }
  }
  static bool IsGoal(CUnit*, int goal, int province) { return province == goal; }
  float Cost(CUnit* unit, int, const MapStep& step) const {
    float f = step.cost;
    const bool enemies = EnemiesIn(unit, step.to);
    if constexpr (kLandFinder) {
      if (enemies) f += kEnemyUnitsCost;
    } else {
      if (enemies) {
        f += kEnemyUnitsCost;
      } else if (!g_PathMap.provinces[static_cast<std::size_t>(step.to)].seaShore) {
        f += kOpenSeaCost;
      }
    }
    return f;
  }
  float Heuristic(CUnit*, int province, int) const {
    return estimateToGoal[province];
  }
  static void OnParentSet(int) {}
};

// The search itself (steps 2 to 5), once the finder has agreed to search. With rules that
// read the records' search fields, every field set here is set on the record as well.
template <class Rules>
bool Search(const Rules& rules, CUnit* unit, CProvince* start, CProvince* goal, CPath& path) {
  constexpr bool kRecords = Rules::kRecordFields;
  SearchFields& s = g_Fields;
  SearchScope search(kRecords);
  const int startId = start->Number();
  const int goalId = goal->Number();

  SearchNode& first = SearchScope::Touch<kRecords>(startId, 0.0f);
  first.predecessor = kNoProvince;
  if constexpr (kRecords) start->pathPredecessor = nullptr;
  rules.OnParentSet(startId);
  first.f = rules.Heuristic(unit, startId, goalId);
  if constexpr (kRecords) {
    start->pathCost = 0.0f;
    start->pathEstimate = first.f;
  }
  g_PathHeap.Push(startId, first.f);
  if constexpr (kRecords) start->inOpen = 1;

  for (int currentId = g_PathHeap.Pop(); currentId >= 0; currentId = g_PathHeap.Pop()) {
    if constexpr (kRecords) g_Provinces[currentId].inOpen = 0;
    if (rules.IsGoal(unit, goalId, currentId)) {
      // Predecessors lead back to the start; the bound only guards against a damaged chain.
      int steps = 0;
      for (int p = currentId; s.Node(p).predecessor != kNoProvince && steps < kProvinceRecordCount;
           p = s.Node(p).predecessor, ++steps) {
        path.PushFront(&g_Provinces[p]);
      }
      return true;
    }
    const SearchNode& current = s.Node(currentId);
    const int predecessorId = current.predecessor;
    const float currentCost = current.G();
    for (const auto& step : rules.Steps(currentId)) {
      // Rules that may cost something or read what they should not are asked first; pure
      // ones are asked beside the comparison of costs, as which way either goes is hard to
      // foretell and one branch costs less than two.
      if constexpr (!Rules::kPureSteps) {
        if (!rules.CanEnter(unit, goalId, currentId, predecessorId, step)) continue;
      }
      const int id = Rules::To(step);
      const float g = currentCost + rules.Cost(unit, currentId, step);
      // A province counts as touched by its estimate; the start counts even when its estimate
      // is zero, so that it never gets a predecessor. With plain costs every province this
      // search has reached has g and f above the mark (the start's estimate aside), so the
      // stamp tells it, in the same comparison as the costs.
      const SearchNode& known = s.Node(id);
      bool keep;
      if constexpr (Rules::kPlainCosts) {
        keep = s.ReachedAtMost(known, g);
      } else {
        const bool touched = (s.Stamped(known) && known.f > kTouched) || id == startId;
        keep = touched && known.G() <= g;
      }
      if constexpr (Rules::kPureSteps) {
        keep |= !rules.CanEnter(unit, goalId, currentId, predecessorId, step);
      }
      if (keep) continue;
      SearchNode& node = SearchScope::Touch<kRecords>(id, g);
      node.predecessor = static_cast<std::int16_t>(currentId);
      if constexpr (kRecords) g_Provinces[id].pathPredecessor = &g_Provinces[currentId];
      rules.OnParentSet(id);
      if constexpr (kRecords) g_Provinces[id].pathCost = g;
      node.f = g + rules.Heuristic(unit, id, goalId);
      if constexpr (kRecords) g_Provinces[id].pathEstimate = node.f;
      if (g_PathHeap.Contains(id)) {
        g_PathHeap.SetKey(id, node.f);
      } else {
        if (!g_PathHeap.Push(id, node.f)) {
          LogLine("Path search: open list full at province %d", id);
          continue;
        }
        if constexpr (kRecords) g_Provinces[id].inOpen = 1;
      }
    }
  }
  return false;
}

// An army's steps into the sea are allowed only into the goal: with a goal on land the army
// finders walk the land entries alone. A fleet's steps all end at sea.
template <MapFinder kFinder, bool kWithUnit>
bool SearchMap(CUnit* unit, CProvince* start, CProvince* goal, CPath& path) {
  const float* estimates = g_PathMap.estimates[static_cast<std::size_t>(goal->Number())].data();
  if constexpr (kFinder == MapFinder::kLand || kFinder == MapFinder::kAIArmy) {
    if (g_PathMap.provinces[static_cast<std::size_t>(goal->Number())].land) {
      return Search(MapRules<kFinder, kLandSteps, kWithUnit>{estimates}, unit, start, goal, path);
    }
    return Search(MapRules<kFinder, kAllSteps, kWithUnit>{estimates}, unit, start, goal, path);
  } else {
    return Search(MapRules<kFinder, kSeaSteps, kWithUnit>{estimates}, unit, start, goal, path);
  }
}

template <MapFinder kFinder>
bool SearchMap(CUnit* unit, CProvince* start, CProvince* goal, CPath& path) {
  return unit ? SearchMap<kFinder, true>(unit, start, goal, path)
              : SearchMap<kFinder, false>(unit, start, goal, path);
}

}  // namespace

bool CPathFinder::FindPath(CUnit* unit, CProvince* start, CProvince* goal) {
  path_.RemoveAll();
  if (!start || !goal) return false;
  if (!CanPass(unit, start, goal)) return false;
  // The search keeps its fields by record id.
  if (Record(IdOf(start)) != start || Record(IdOf(goal)) != goal) return false;
  if (g_Searching) {
    LogLine("Path search from %d to %d refused: another search is running", IdOf(start),
            IdOf(goal));
    return false;
  }
  if (g_PathMap.valid) {
    const std::type_info& type = typeid(*this);
    if (type == typeid(CLandPathFinder)) {
      return SearchMap<MapFinder::kLand>(unit, start, goal, path_);
    }
    if (type == typeid(CSeaPathFinder)) {
      return SearchMap<MapFinder::kSea>(unit, start, goal, path_);
    }
    if (type == typeid(CAIArmyPathFinder)) {
      return SearchMap<MapFinder::kAIArmy>(unit, start, goal, path_);
    }
    if (type == typeid(CAIFleetPathFinder)) {
      return SearchMap<MapFinder::kAIFleet>(unit, start, goal, path_);
    }
  }
  return Search(VirtualRules{*this}, unit, start, goal, path_);
}

// The map's table and the estimate's factors

PathEstimateFactors GetPathEstimateFactors() { return g_EstimateFactors; }

void ResetPathMap() {
  g_EstimateFactors = {kLandDistanceFactor, kSeaDistanceFactor};
  g_PathMap.valid = false;
  g_PathMap.steps.clear();
  g_PathMap.estimates.clear();
}

bool IsPathMapLoaded() { return g_PathMap.valid; }

void UpdatePathMap() {
  ResetPathMap();
  if (!g_Provinces) return;
  // Per unit of distance, the cheapest step from a land and from a sea province.
  double land = kLandDistanceFactor;
  double sea = kSeaDistanceFactor;
  for (int id = kFirstMapProvince; id <= kLastMapProvince; ++id) {
    const CProvince* province = &g_Provinces[id];
    double& least = province->terrain < kTerrainSea ? land : sea;
    for (const CNeighbourEntry& entry : province->neighbours) {
      const CProvince* neighbour = Record(entry.province);
      if (!neighbour) continue;
      // A step between two provinces with one centre bounds no factor.
      const double distance = CentreDistance(province, neighbour);
      if (!(distance > 0.0)) continue;
      const double ratio = PathTerrainCost(neighbour, entry) / distance;
      if (ratio < least) least = ratio * kFactorMargin;
    }
  }
  g_EstimateFactors = {static_cast<float>(land), static_cast<float>(sea)};

  std::vector<MapStep>& steps = g_PathMap.steps;
  for (int id = 0; id < kProvinceRecordCount; ++id) {
    const CProvince& province = g_Provinces[id];
    MapProvince& entry = g_PathMap.provinces[id];
    entry.centre = Centre(&province);
    entry.factor = EstimateFactor(province.terrain);
    entry.land = province.terrain < kTerrainSea;
    entry.sea = province.terrain == kTerrainSea;
    entry.harbour = province.harbourValue != 0;
    entry.seaShore = province.seaShore;
    for (int list = 0; list < kStepListCount; ++list) {
      entry.firstStep[list] = static_cast<std::uint16_t>(steps.size());
      for (const CNeighbourEntry& n : province.neighbours) {
        const CProvince* neighbour = Record(n.province);
        // The search passes over an entry outside the records, and never enters province 0.
        if (!neighbour || n.province == 0) continue;
        if ((list == kLandSteps && neighbour->terrain >= kTerrainSea) ||
            (list == kSeaSteps && neighbour->terrain != kTerrainSea)) {
          continue;
        }
        steps.push_back({static_cast<std::int16_t>(n.province), PathTerrainCost(neighbour, n)});
      }
      entry.stepCount[list] = static_cast<std::uint16_t>(steps.size() - entry.firstStep[list]);
    }
  }
  g_PathMap.estimates.resize(kProvinceRecordCount);
  for (std::size_t goal = 0; goal < kProvinceRecordCount; ++goal) {
    const MapProvince& to = g_PathMap.provinces[goal];
    for (std::size_t id = 0; id < kProvinceRecordCount; ++id) {
      const MapProvince& from = g_PathMap.provinces[id];
      // The same single-precision product as PathDistanceEstimate's.
      const float distance = static_cast<float>(CentreDistance(from.centre, to.centre));
      g_PathMap.estimates[goal][id] = distance * from.factor;
    }
  }
  // The table's search compares costs by their bits: a cost at or below the touched mark
  // or a NaN (a damaged terrain table) leaves the finders on the records.
  bool plainCosts = true;
  for (const MapStep& step : steps) plainCosts = plainCosts && step.cost > kTouched;
  g_PathMap.valid = plainCosts && steps.size() <= UINT16_MAX;
}

float PathDistanceEstimate(const CProvince* province, const CProvince* goal) {
  // The map finders' table holds the same figure.
  const float distance = static_cast<float>(CentreDistance(province, goal));
  return distance * EstimateFactor(province->terrain);
}

float PathTerrainCost(const CProvince* neighbour, const CNeighbourEntry& entry) {
  float f = 1.0f;
  if (neighbour->terrain >= 0 && neighbour->terrain < kTerrainTypeCount) {
    f = static_cast<float>(g_TerrainTypes[neighbour->terrain].factor);
  }
  if (f <= 0.00001f) f = 1.0f;
  if (entry.kind == 1) f += kCrossingCost;
  return f;
}

// CLandPathFinder

bool CLandPathFinder::CanPass(CUnit*, const CProvince* start, const CProvince* goal) {
  return DifferentMapProvinces(start, goal) && (goal->seaShore || goal->terrain < kTerrainSea);
}

bool CLandPathFinder::CanEnter(CUnit* unit, const CProvince* goal, const CProvince* current,
                               const CProvince* neighbour, const CNeighbourEntry&) {
  if (BackOrNowhere(current, neighbour)) return false;
  if (IdOf(neighbour) == IdOf(goal)) return true;
  return neighbour->terrain < kTerrainSea && MayPass(unit, neighbour);
}

float CLandPathFinder::Cost(CUnit* unit, const CProvince*, const CProvince* neighbour,
                            const CNeighbourEntry& entry) {
  float f = PathTerrainCost(neighbour, entry);
  if (EnemyUnitsIn(unit, neighbour)) f += kEnemyUnitsCost;
  return f;
}

float CLandPathFinder::Heuristic(CUnit*, const CProvince* province, const CProvince* goal) {
  return PathDistanceEstimate(province, goal);
}

// CSeaPathFinder

bool CSeaPathFinder::CanPass(CUnit* unit, const CProvince* start, const CProvince* goal) {
  return DifferentMapProvinces(start, goal) && MayPass(unit, goal);
}

bool CSeaPathFinder::CanEnter(CUnit* unit, const CProvince*, const CProvince* current,
                              const CProvince* neighbour, const CNeighbourEntry&) {
  if (BackOrNowhere(current, neighbour)) return false;
  if (current->harbourValue != 0 && neighbour->harbourValue != 0) return false;
  if (!MayPass(unit, neighbour)) return false;
  return current->terrain == kTerrainSea && neighbour->terrain == kTerrainSea;
}

float CSeaPathFinder::Cost(CUnit* unit, const CProvince*, const CProvince* neighbour,
                           const CNeighbourEntry& entry) {
  float f = PathTerrainCost(neighbour, entry);
  if (EnemyUnitsIn(unit, neighbour)) {
    f += kEnemyUnitsCost;
  } else if (!neighbour->seaShore) {
    f += kOpenSeaCost;
  }
  return f;
}

float CSeaPathFinder::Heuristic(CUnit*, const CProvince* province, const CProvince* goal) {
  return PathDistanceEstimate(province, goal);
}

// The computer players' finders

bool CAIArmyPathFinder::CanEnter(CUnit* unit, const CProvince* goal, const CProvince* current,
                                 const CProvince* neighbour, const CNeighbourEntry& entry) {
  if (!CLandPathFinder::CanEnter(unit, goal, current, neighbour, entry)) return false;
  if (IdOf(neighbour) == IdOf(goal)) return true;
  if (unit && unit->foreign) return true;
  return !EnemyUnitsIn(unit, neighbour);
}

bool CAIFleetPathFinder::CanEnter(CUnit* unit, const CProvince* goal, const CProvince* current,
                                  const CProvince* neighbour, const CNeighbourEntry& entry) {
  if (!CSeaPathFinder::CanEnter(unit, goal, current, neighbour, entry)) return false;
  return IdOf(neighbour) == IdOf(goal) || !EnemyUnitsIn(unit, neighbour);
}

bool CAITransportPathFinder::CanPass(CUnit* unit, const CProvince* start, const CProvince* goal) {
  if (!DifferentMapProvinces(start, goal) || goal->terrain >= kTerrainSea) return false;
  const CCountry* country = CountryOf(unit);
  return !country || country->IsOwnOrEnemyProvince(goal);
}

bool CAITransportPathFinder::CanEnter(CUnit* unit, const CProvince* goal, const CProvince* current,
                                      const CProvince* neighbour, const CNeighbourEntry&) {
  if (BackOrNowhere(current, neighbour)) return false;
  if (neighbour->region == kRegionLake) return false;
  if (IdOf(neighbour) == IdOf(goal)) return true;
  if (IsSeaRegion(neighbour) && current->terrain < kTerrainSea && current->transportMark) {
    return false;
  }
  if (!MayPass(unit, neighbour)) return false;
  return !EnemyUnitsIn(unit, neighbour);
}

float CAITransportPathFinder::Cost(CUnit* unit, const CProvince*, const CProvince* neighbour,
                                   const CNeighbourEntry& entry) {
  float f = PathTerrainCost(neighbour, entry);
  if (neighbour->terrain == kTerrainSea) {
    f *= kTransportSeaFactor;
  } else if (OwnerAtWar(unit, neighbour)) {
    f *= kTransportEnemyFactor;
  }
  return f;
}

float CAITransportPathFinder::Heuristic(CUnit* unit, const CProvince* province,
                                        const CProvince* goal) {
  float h = PathDistanceEstimate(province, goal);
  if (province->terrain == kTerrainSea) {
    h *= kTransportSeaFactor;
  } else if (province->terrain < kTerrainSea && !province->transportMark) {
    h *= OwnerAtWar(unit, province) ? kTransportEnemyEstimate : kTransportFriendlyEstimate;
  }
  return h;
}

void CAITransportPathFinder::OnParentSet(CProvince* province) {
  if (IsSeaRegion(province) ||
      (province->pathPredecessor && province->pathPredecessor->transportMark)) {
    province->transportMark = 1;
  }
}
