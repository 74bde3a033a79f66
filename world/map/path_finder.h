// A* path finding over the province graph. The search keeps its bookkeeping in one set of
// search fields per province record and in one global heap, so only one search runs at a
// time; what a unit may pass, what a step costs and the estimate to the goal are the
// virtual rules of the finder object. The fields live in a small array of their own, each
// province's stamped with the search that set them, so that nothing is cleared between
// searches; the province records carry a copy of them too while a finder whose rules may
// read them (any but the plain and the computer players' army and fleet finders) searches.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "core/list.h"
#include "world/map/province.h"

class CUnit;

// The provinces of a path in order, without the start province. Entries are equal when
// their province ids are.
class CPath : public CList<CProvince*> {
 public:
  bool ItemsEqual(CProvince* const& a, CProvince* const& b) const override;
};

// The open list: a binary min-heap of province ids by their estimate f, 1-based, with room
// for one entry per province record that can be on the map; a province is in it at most
// once. Each entry's f is kept beside it; when the f of a province in the heap drops, the
// entry takes the new f (SetKey) but keeps its place until entries are compared again.
class CPathHeap {
 public:
  static constexpr int kCapacity = kMapFileRecords;

  CPathHeap() { entries_.fill({kNoKey, -1}); }
  CPathHeap(const CPathHeap&) = delete;
  CPathHeap& operator=(const CPathHeap&) = delete;

  // Appends and moves the entry up while its f is strictly smaller than its parent's.
  // False when the heap is full, or the id is no record's or in the heap already.
  bool Push(int id, float f) {
    if (count_ >= kCapacity || id < 0 || id >= kProvinceRecordCount || Contains(id)) {
      return false;
    }
    int at = ++count_;
    while (at > 1 && f < entries_[Index(at / 2)].f) {
      entries_[Index(at)] = entries_[Index(at / 2)];
      at /= 2;
    }
    entries_[Index(at)] = {f, static_cast<std::int16_t>(id)};
    entries_[Index(count_ + 1)].f = kNoKey;
    in_[Index(id)] = 1;
    return true;
  }
  // Takes entry 1, moves the last entry there and sifts it down: at each level towards the
  // child with the smaller f (the left one unless the right is strictly smaller), stopping
  // where its f is strictly smaller than that child's. -1 when empty.
  int Pop() {
    if (count_ == 0) return -1;
    const int top = entries_[1].id;
    in_[Index(top)] = 0;
    const Entry moved = entries_[Index(count_)];
    entries_[Index(count_--)].f = kNoKey;
    if (count_ == 0) return top;
    int at = 1;
    for (int child = 2; child <= count_; child = 2 * at) {
      // Past the last entry the f is kNoKey, so a missing right child is never taken.
      child += entries_[Index(child + 1)].f < entries_[Index(child)].f ? 1 : 0;
      if (moved.f < entries_[Index(child)].f) break;
      entries_[Index(at)] = entries_[Index(child)];
      at = child;
    }
    entries_[Index(at)] = moved;
    return top;
  }
  // The entry of the province now compares by f; it keeps its place. Nothing when the
  // province is not in the heap. (Rare in a search: the entry is looked for.)
  void SetKey(int id, float f) {
    if (!Contains(id)) return;
    for (int i = 1; i <= count_; ++i) {
      if (entries_[Index(i)].id == id) {
        entries_[Index(i)].f = f;
        return;
      }
    }
  }
  bool Contains(int id) const {
    return id >= 0 && id < kProvinceRecordCount && in_[Index(id)] != 0;
  }
  void Clear() {
    for (int i = 1; i <= count_; ++i) in_[Index(entries_[Index(i)].id)] = 0;
    entries_[1].f = kNoKey;
    count_ = 0;
  }
  int Count() const { return count_; }
  bool IsEmpty() const { return count_ == 0; }
  // The id of entry i, 1..Count(); -1 outside.
  int At(int i) const { return i >= 1 && i <= count_ ? entries_[Index(i)].id : -1; }

 private:
  // An f that nothing exceeds.
  static constexpr float kNoKey = std::numeric_limits<float>::infinity();
  struct Entry {
    float f;
    std::int16_t id;
  };
  static constexpr std::size_t Index(int i) { return static_cast<std::size_t>(i); }

  // Entry i, 1-based: a province and its f; past the last entry an f of kNoKey.
  std::array<Entry, kCapacity + 2> entries_{};
  // Whether each province is in the heap.
  std::array<std::uint8_t, kProvinceRecordCount> in_{};
  int count_ = 0;
};
extern CPathHeap g_PathHeap;

class CPathFinder {
 public:
  CPathFinder() = default;
  CPathFinder(const CPathFinder&) = delete;
  CPathFinder& operator=(const CPathFinder&) = delete;
  virtual ~CPathFinder() = default;

  // Searches from start to goal. On return the path holds the provinces after the start up
  // to the goal (empty when none); true only when the goal was reached. A search started
  // while another runs finds nothing.
  bool FindPath(CUnit* unit, CProvince* start, CProvince* goal);
  bool FindPath(CUnit* unit, int start, int goal);

  const CPath& Path() const { return path_; }
  CPath& Path() { return path_; }

  // The rules, in the order the search asks them.
  // Whether a search is made at all.
  virtual bool CanPass(CUnit* unit, const CProvince* start, const CProvince* goal) = 0;
  // Whether the search may step from current to neighbour (through entry).
  virtual bool CanEnter(CUnit* unit, const CProvince* goal, const CProvince* current,
                        const CProvince* neighbour, const CNeighbourEntry& entry) = 0;
  // The province is the goal (same id).
  virtual bool IsGoal(CUnit* unit, const CProvince* goal, const CProvince* province);
  virtual float Cost(CUnit* unit, const CProvince* current, const CProvince* neighbour,
                     const CNeighbourEntry& entry) = 0;
  virtual float Heuristic(CUnit* unit, const CProvince* province, const CProvince* goal) = 0;
  // The search has given the province a new predecessor.
  virtual void OnParentSet(CProvince* province);

 protected:
  CPath path_;
};

// Armies: over land; the path may end in a sea province along a shore (to board a fleet).
class CLandPathFinder : public CPathFinder {
 public:
  bool CanPass(CUnit* unit, const CProvince* start, const CProvince* goal) override;
  bool CanEnter(CUnit* unit, const CProvince* goal, const CProvince* current,
                const CProvince* neighbour, const CNeighbourEntry& entry) override;
  float Cost(CUnit* unit, const CProvince* current, const CProvince* neighbour,
             const CNeighbourEntry& entry) override;
  float Heuristic(CUnit* unit, const CProvince* province, const CProvince* goal) override;
};

// Fleets: sea provinces only; a harbour province is never a step of the path.
class CSeaPathFinder : public CPathFinder {
 public:
  bool CanPass(CUnit* unit, const CProvince* start, const CProvince* goal) override;
  bool CanEnter(CUnit* unit, const CProvince* goal, const CProvince* current,
                const CProvince* neighbour, const CNeighbourEntry& entry) override;
  float Cost(CUnit* unit, const CProvince* current, const CProvince* neighbour,
             const CNeighbourEntry& entry) override;
  float Heuristic(CUnit* unit, const CProvince* province, const CProvince* goal) override;
};

// The computer players' armies: as the land finder, but no province other than the goal
// where enemy units stand, unless the army stands on foreign ground.
class CAIArmyPathFinder : public CLandPathFinder {
 public:
  bool CanEnter(CUnit* unit, const CProvince* goal, const CProvince* current,
                const CProvince* neighbour, const CNeighbourEntry& entry) override;
};

// The computer players' fleets: as the sea finder, but no province other than the goal where
// enemy units stand.
class CAIFleetPathFinder : public CSeaPathFinder {
 public:
  bool CanEnter(CUnit* unit, const CProvince* goal, const CProvince* current,
                const CProvince* neighbour, const CNeighbourEntry& entry) override;
};

// An army's way over land and sea for a transport by fleet. Provinces reached through the
// sea carry the transport mark.
class CAITransportPathFinder : public CPathFinder {
 public:
  bool CanPass(CUnit* unit, const CProvince* start, const CProvince* goal) override;
  bool CanEnter(CUnit* unit, const CProvince* goal, const CProvince* current,
                const CProvince* neighbour, const CNeighbourEntry& entry) override;
  float Cost(CUnit* unit, const CProvince* current, const CProvince* neighbour,
             const CNeighbourEntry& entry) override;
  float Heuristic(CUnit* unit, const CProvince* province, const CProvince* goal) override;
  void OnParentSet(CProvince* province) override;
};

// The estimate's factors per world pixel of distance, from a land and from a sea province.
struct PathEstimateFactors {
  float land = 0.0f;
  float sea = 0.0f;
};
PathEstimateFactors GetPathEstimateFactors();
// The standard factors, 0.012 from land and 0.002 from the sea, and no map table: every
// finder searches over the records.
void ResetPathMap();
// Run whenever the neighbour lists are loaded (the terrains, harbours and boxes are known by
// then). Derives the factors from the loaded map: each is lowered to the cheapest terrain
// cost of a step (Cost without the surcharges for enemies and open sea) per unit of distance
// between the two centres, over every step from a province of its kind, so that the estimate
// never exceeds the cost still to go and the search finds the cheapest route. Then gathers
// what the plain army and fleet finders and the computer players' army and fleet finders read
// of the map (the estimate between every two provinces, kinds, harbours, shores and the
// neighbour entries with their terrain costs) into one table, over which those finders search
// from then on; a province's terrain, box, harbour or neighbours changed later need another
// call. A terrain table with a step cost of 0.0001 or less, or no number, leaves every finder
// on the records.
void UpdatePathMap();
// The table of UpdatePathMap is there.
bool IsPathMapLoaded();

// The distance between the bounding-box centres, the horizontal difference taken across the
// map's wrap, times the land factor from a land province and the sea factor from a sea one.
float PathDistanceEstimate(const CProvince* province, const CProvince* goal);
// The movement factor of the terrain (1.0 when it is at most 0.00001), plus 0.5 through a
// marked crossing.
float PathTerrainCost(const CProvince* neighbour, const CNeighbourEntry& entry);
// True while a search runs.
bool IsPathSearchRunning();
