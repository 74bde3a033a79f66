// The area graph: the map seen as areas (the touching land provinces of one owner, one
// stretch of one sea, the lake) joined by links that count their shared borders. Built when
// a game starts, kept exact on every owner change, freed when the game is torn down. Every
// machine keeps it; only the deciding machine's computer players hear of its changes.
#pragma once
#include <string>

#include "core/list.h"

class CCountry;
class CProvince;

class CArea;

// One neighbouring area and the number of (province, neighbour entry) pairs, counted from
// this area's side, that lead into it.
struct CAreaLink {
  CArea* area = nullptr;
  int count = 0;
};

class CArea {
 public:
  enum Kind : int { kLand = 0, kLake = 1, kSea = 2 };

  explicit CArea(int kind);
  // Frees the link records (not the linked areas).
  virtual ~CArea();
  CArea(const CArea&) = delete;
  CArea& operator=(const CArea&) = delete;

  virtual CArea* AsLandArea() { return kind == kLand ? this : nullptr; }
  virtual CArea* AsSeaArea() { return kind == kSea ? this : nullptr; }
  virtual CArea* AsLakeArea() { return kind == kLake ? this : nullptr; }
  virtual void AddProvince(CProvince* province) { provinces.Append(province); }
  // Whether it was in the list.
  virtual bool RemoveProvince(CProvince* province) { return provinces.Remove(province); }

  // Whether this is the area of its owner's capital province; false without an owner.
  bool IsOwnersCapitalArea() const;
  int ProvinceCount() const { return provinces.Count(); }

  CList<CProvince*> provinces;
  CList<CAreaLink*> links;
  const int kind;
  bool mark = false;
};

// The sea and lake areas.
extern CList<CArea*> g_SeaAreas;
extern CList<CArea*> g_LakeAreas;

void BuildAreas();
void FreeAreas();
// After the province's owner changed (either may be null).
void OnProvinceOwnerChanged(CProvince* province, CCountry* newOwner, CCountry* oldOwner);

// The first link of the list to the area; null when none.
CListIterator<CAreaLink*> FindLink(const CList<CAreaLink*>& links, const CArea* area);
// Adds delta to a's link to b: a link that reaches 0 or below goes (a lost link), a missing
// one is made (a gained link).
void AddLink(CArea* a, CArea* b, int delta);
// The owner of the area's first province; null for an empty, sea or lake area.
CCountry* GetAreaOwner(const CArea* area);
// Clears the area's mark and that of every linked area still marked, recursively.
void ClearMarks(CArea* area);

// How many areas exist (all kinds).
int AreaCount();
// Empty when the graph is exact: every link count equals a recount, every owned land
// province lies in one land area of its owner, touching land provinces of one owner share
// an area, and each country's area list holds exactly the land areas it owns.
std::string CheckAreaGraph();

// Puts the graph into the game session's start-up and teardown and the province's owner
// change, and (countsForExposure) its area sizes into the provinces' exposure values.
void RegisterAreaGraph(bool countsForExposure = true);
