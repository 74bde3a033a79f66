#include "world/map/path_finder.h"

#include <array>
#include <bitset>
#include <cmath>
#include <cstdint>
#include <typeinfo>

#include "core/error.h"
#include "world/country/country.h"
#include "world/units/unit.h"

CPathHeap g_PathHeap;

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

bool g_Searching = false;
PathEstimateFactors g_EstimateFactors{kLandDistanceFactor, kSeaDistanceFactor};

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

// Ends the search: every province it touched gets its search fields and transport mark
// back to zero, and the heap is emptied, whichever way the search returns.
class SearchScope {
 public:
  SearchScope() { g_Searching = true; }
  ~SearchScope() {
    for (int i = 0; i < count_; ++i) {
      CProvince* province = touched_[i];
      province->pathPredecessor = nullptr;
      province->pathCost = 0.0f;
      province->pathEstimate = 0.0f;
      province->inOpen = 0;
      province->transportMark = 0;
    }
    g_PathHeap.Clear();
    g_Searching = false;
  }
  SearchScope(const SearchScope&) = delete;
  SearchScope& operator=(const SearchScope&) = delete;

  void Touch(CProvince* province) {
    const int id = province->Number();
    if (seen_.test(id)) return;
    seen_.set(id);
    touched_[count_++] = province;
  }

 private:
  std::bitset<kProvinceRecordCount> seen_;
  std::array<CProvince*, kProvinceRecordCount> touched_;
  int count_ = 0;
};

}  // namespace

bool CPath::ItemsEqual(CProvince* const& a, CProvince* const& b) const {
  return IdOf(a) == IdOf(b);
}

// The heap

bool CPathHeap::Push(CProvince* province) {
  if (count_ >= kCapacity) return false;
  int at = ++count_;
  const float f = province->pathEstimate;
  while (at > 1 && f < entries_[at / 2]->pathEstimate) {
    entries_[at] = entries_[at / 2];
    at /= 2;
  }
  entries_[at] = province;
  return true;
}

CProvince* CPathHeap::Pop() {
  if (count_ == 0) return nullptr;
  CProvince* top = entries_[1];
  CProvince* moved = entries_[count_--];
  if (count_ == 0) return top;
  const float f = moved->pathEstimate;
  int at = 1;
  for (;;) {
    int child = 2 * at;
    if (child > count_) break;
    if (child + 1 <= count_ && entries_[child + 1]->pathEstimate < entries_[child]->pathEstimate) {
      ++child;
    }
    if (f < entries_[child]->pathEstimate) break;
    entries_[at] = entries_[child];
    at = child;
  }
  entries_[at] = moved;
  return top;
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

// The rules of any finder, through its virtual functions.
struct VirtualRules {
  CPathFinder& finder;
  bool CanEnter(CUnit* unit, const CProvince* goal, const CProvince* current,
                const CProvince* neighbour, const CNeighbourEntry& entry) const {
    return finder.CanEnter(unit, goal, current, neighbour, entry);
  }
  bool IsGoal(CUnit* unit, const CProvince* goal, const CProvince* province) const {
    return finder.IsGoal(unit, goal, province);
  }
  float Cost(CUnit* unit, const CProvince* current, const CProvince* neighbour,
             const CNeighbourEntry& entry) const {
    return finder.Cost(unit, current, neighbour, entry);
  }
  float Heuristic(CUnit* unit, const CProvince* province, const CProvince* goal) const {
    return finder.Heuristic(unit, province, goal);
  }
  void OnParentSet(CProvince* province) const { finder.OnParentSet(province); }
};

// The rules of a finder whose class is exactly Finder, called without the virtual dispatch,
// so that they are inlined into the search.
template <class Finder>
struct ExactRules {
  Finder& finder;
  bool CanEnter(CUnit* unit, const CProvince* goal, const CProvince* current,
                const CProvince* neighbour, const CNeighbourEntry& entry) const {
    return finder.Finder::CanEnter(unit, goal, current, neighbour, entry);
  }
  bool IsGoal(CUnit* unit, const CProvince* goal, const CProvince* province) const {
    return finder.Finder::IsGoal(unit, goal, province);
  }
  float Cost(CUnit* unit, const CProvince* current, const CProvince* neighbour,
             const CNeighbourEntry& entry) const {
    return finder.Finder::Cost(unit, current, neighbour, entry);
  }
  float Heuristic(CUnit* unit, const CProvince* province, const CProvince* goal) const {
    return finder.Finder::Heuristic(unit, province, goal);
  }
  void OnParentSet(CProvince* province) const { finder.Finder::OnParentSet(province); }
};

// The search itself (steps 2 to 5), once the finder has agreed to search.
template <class Rules>
bool Search(const Rules& rules, CUnit* unit, CProvince* start, CProvince* goal, CPath& path) {
  SearchScope search;

  start->pathPredecessor = nullptr;
  rules.OnParentSet(start);
  start->pathCost = 0.0f;
  start->pathEstimate = rules.Heuristic(unit, start, goal);
  search.Touch(start);
  g_PathHeap.Push(start);
  start->inOpen = 1;

  while (CProvince* current = g_PathHeap.Pop()) {
    current->inOpen = 0;
    if (rules.IsGoal(unit, goal, current)) {
      // Predecessors lead back to the start; the bound only guards against a damaged chain.
      int steps = 0;
      for (CProvince* p = current; p->pathPredecessor && steps < kProvinceRecordCount;
           p = p->pathPredecessor, ++steps) {
        path.PushFront(p);
      }
      return true;
    }
    for (const CNeighbourEntry& entry : current->neighbours) {
      CProvince* neighbour = Record(entry.province);
      if (!neighbour || !rules.CanEnter(unit, goal, current, neighbour, entry)) continue;
      const float g = current->pathCost + rules.Cost(unit, current, neighbour, entry);
      // The start counts as touched even when its estimate is zero, so that it never gets a
      // predecessor.
      const bool touched = neighbour->pathEstimate > kTouched || neighbour == start;
      if (touched && neighbour->pathCost <= g) continue;
      neighbour->pathPredecessor = current;
      rules.OnParentSet(neighbour);
      neighbour->pathCost = g;
      neighbour->pathEstimate = g + rules.Heuristic(unit, neighbour, goal);
      search.Touch(neighbour);
      if (!neighbour->inOpen) {
        if (!g_PathHeap.Push(neighbour)) {
          LogLine("Path search: open list full at province %d", IdOf(neighbour));
          continue;
        }
        neighbour->inOpen = 1;
      }
    }
  }
  return false;
}

}  // namespace

bool CPathFinder::FindPath(CUnit* unit, CProvince* start, CProvince* goal) {
  path_.RemoveAll();
  if (!start || !goal) return false;
  if (!CanPass(unit, start, goal)) return false;
  if (g_Searching) {
    LogLine("Path search from %d to %d refused: another search is running", IdOf(start),
            IdOf(goal));
    return false;
  }
  // The armies' and fleets' own finders (what the unit server plans with) search with their
  // rules inlined; every other finder through its virtual rules.
  if (typeid(*this) == typeid(CLandPathFinder)) {
    return Search(ExactRules<CLandPathFinder>{static_cast<CLandPathFinder&>(*this)}, unit,
                  start, goal, path_);
  }
  if (typeid(*this) == typeid(CSeaPathFinder)) {
    return Search(ExactRules<CSeaPathFinder>{static_cast<CSeaPathFinder&>(*this)}, unit, start,
                  goal, path_);
  }
  return Search(VirtualRules{*this}, unit, start, goal, path_);
}

// Shared rule parts

namespace {

// The distance between two centres, the horizontal difference taken across the map's wrap.
double CentreDistance(const CProvince* province, const CProvince* goal) {
  const CMapPoint from = Centre(province);
  const CMapPoint to = Centre(goal);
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

}  // namespace

PathEstimateFactors GetPathEstimateFactors() { return g_EstimateFactors; }

void ResetPathEstimateFactors() {
  g_EstimateFactors = {kLandDistanceFactor, kSeaDistanceFactor};
}

void UpdatePathEstimateFactors() {
  ResetPathEstimateFactors();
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
}

float PathDistanceEstimate(const CProvince* province, const CProvince* goal) {
  const float distance = static_cast<float>(CentreDistance(province, goal));
  return distance * (province->terrain < kTerrainSea ? g_EstimateFactors.land
                                                     : g_EstimateFactors.sea);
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
