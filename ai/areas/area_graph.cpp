/*
 * Groups provinces into areas and keeps, for areas that touch, a count of the border entries
 * between them. BuildAreas fills land, sea and lake areas from the map and links them afterwards.
 * From then on OnProvinceOwnerChanged keeps the land areas current by taking the province out,
 * splitting, merging and adjusting links. A link is stored on both sides, so the two directions
 * must change together. On the server, Kings hear of gained and lost sea links and of vanished
 * land areas. CheckAreaGraph recounts the borders from the provinces and compares.
 */
#include "ai/areas/area_graph.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "ai/agents/agent.h"
#include "ai/agents/king.h"
#include "ai/ai_country.h"
#include "core/receivers.h"
#include "world/country/country.h"
#include "world/map/map_tables.h"
#include "world/map/province.h"
#include "world/map/province_hooks.h"
#include "world/session/game_session.h"

CList<CArea*> g_SeaAreas;
CList<CArea*> g_LakeAreas;

namespace {

constexpr int kRegionLake = 9;

// Every area that exists, so that teardown frees each once.
std::vector<CArea*>& AllAreas() {
  static std::vector<CArea*> areas;
  return areas;
}

bool IsSeaRegion(int region) { return region == kRegionBaltic || region == kRegionAtlantic; }

// Works per entry: a neighbour listed twice is visited twice and counts as two borders. Link
// counts rely on this same walk when they are built, changed and checked.
template <class F>
void ForEachNeighbour(const CProvince* province, F&& function) {
  for (const CNeighbourEntry& entry : province->neighbours) {
    if (CProvince* neighbour = GetProvince(entry.province); neighbour && neighbour != province) {
      function(neighbour);
    }
  }
}

CAIKing* KingOf(CCountry* country) {
  if (!country || !country->IsComputerPlayer()) return nullptr;
  auto* computer = dynamic_cast<CAICountry*>(country);
  return computer ? computer->GetKing() : nullptr;
}

// The notices, on the deciding machine only.
void NotifyAILinkGained(CArea* a, CArea* b) {
  // AddLink runs once for each direction of a border. Only the direction from land to sea passes
  // this test, so a new sea link is told once.
  if (!receivers::IsServer() || !a->AsLandArea() || !b->AsSeaArea()) return;
  if (CAIKing* king = KingOf(GetAreaOwner(a))) king->OnSeaLinkGained(b);
}

void NotifyAILinkLost(CArea* a, CArea* b) {
  if (!receivers::IsServer() || !a->AsLandArea() || !b->AsSeaArea()) return;
  if (CAIKing* king = KingOf(GetAreaOwner(a))) king->OnSeaLinkLost(b, a);
}

// Asks the Kings of all countries, because an area that has lost its provinces no longer shows its
// owner. An active King who already heard of it through RemoveArea is told again. The area must
// still exist at this point, so callers delete it afterwards.
void NotifyAIAreaGone(CArea* area) {
  if (!receivers::IsServer() || !area->AsLandArea()) return;
  for (CCountry* country : g_Countries) {
    if (CAIKing* king = KingOf(country)) king->OnAreaRemoved(area);
  }
}

void DeleteArea(CArea* area) {
  std::vector<CArea*>& all = AllAreas();
  // Taken off the record first; FreeAreas would otherwise delete the area a second time.
  if (auto it = std::find(all.begin(), all.end(), area); it != all.end()) all.erase(it);
  delete area;
}

CArea* NewArea(int kind) {
  auto* area = new CArea(kind);
  AllAreas().push_back(area);
  return area;
}

// Depth first from the province, in entry order.
void Fill(CArea* area, CProvince* p) {
  area->AddProvince(p);
  // Set before going on to the neighbours, since the test of q->area is what stops the recursion
  // from coming back here.
  p->area = area;
  for (const CNeighbourEntry& entry : p->neighbours) {
    CProvince* q = GetProvince(entry.province);
    // Provinces that already have an area are left alone, so starting points need a null area. The
    // same region is asked of sea provinces, which keeps the Baltic and the Atlantic in separate
    // areas.
    if (!q || q->owner != p->owner || q->area) continue;
    const bool joins =
        (area->kind == CArea::kLand && q->IsLand()) ||
        (area->kind == CArea::kSea && IsSeaRegion(q->region) && q->region == p->region) ||
        (area->kind == CArea::kLake && q->region == kRegionLake);
    if (joins) Fill(area, q);
  }
}

// Counts the borders as seen from this area: three entries leading into one neighbouring area give
// a link of 3. Neighbours without an area are skipped, so the areas have to be filled before this
// runs. No King is told of links made here.
void BuildLinks(CArea* area) {
  for (CAreaLink* link : area->links) delete link;
  area->links.RemoveAll();
  for (CProvince* p : area->provinces) {
    ForEachNeighbour(p, [&](CProvince* q) {
      if (!q->area || q->area == area) return;
      if (CListIterator<CAreaLink*> link = FindLink(area->links, q->area)) {
        ++link.Item()->count;
      } else {
        area->links.Append(new CAreaLink{q->area, 1});
      }
    });
  }
}

// The area of one of the province's neighbours owned by the country; null when none has one.
CArea* FindOwnedNeighbourArea(const CProvince* q, const CCountry* owner) {
  CArea* found = nullptr;
  ForEachNeighbour(q, [&](CProvince* r) {
    if (!found && r->owner == owner && r->area) found = r->area;
  });
  return found;
}

// Puts q into the target area and spreads to land neighbours of the same owner that have no area
// yet. Neighbours that still name an area are not moved. With from equal to to, it only restores
// the area pointers that SplitAfterLeaving cleared, and links stay as they are.
void ReassignArea(CArea* from, CArea* to, CProvince* q, CCountry* owner) {
  if (from != to) {
    from->RemoveProvince(q);
    to->AddProvince(q);
  }
  q->area = to;
  for (const CNeighbourEntry& entry : q->neighbours) {
    CProvince* r = GetProvince(entry.province);
    if (!r || r == q) continue;
    if (r->area) {
      // A moved province brings its borders along, added here in both directions. The old area's
      // share is not reduced here; SplitAfterLeaving does that.
      if (from != to && r->area != to) {
        AddLink(to, r->area, +1);
        AddLink(r->area, to, +1);
      }
    } else if (r->owner == owner && r->IsLand()) {
      ReassignArea(from, to, r, owner);
    }
  }
}

// Merges m into k; m is left empty, without links.
void MergeInto(CArea* m, CArea* k) {
  for (CProvince* p : m->provinces) {
    k->AddProvince(p);
    p->area = k;
  }
  m->provinces.RemoveAll();
  std::vector<CAreaLink> links;
  for (const CAreaLink* link : m->links) links.push_back(*link);
  for (const CAreaLink& link : links) {
    CArea* b = link.area;
    AddLink(k, b, link.count);
    CListIterator<CAreaLink*> back = FindLink(b->links, m);
    const int m_back = back ? back.Item()->count : 0;
    // What b counted towards m is moved to k. If b had 3 borders with m and 2 with k, it ends with
    // 5 towards k and its link to m is deleted.
    AddLink(b, k, m_back);
    AddLink(b, m, -m_back);
  }
  // The links of m itself are deleted directly and not through AddLink, so no King hears of a lost
  // sea link that k has just taken over.
  for (CAreaLink* link : m->links) delete link;
  m->links.RemoveAll();
}

// Clears the area of p's land neighbours of the old owner, then decides for each where it belongs.
// Suppose a keeps four provinces, two of them cleared: one touches an uncleared province and
// stays, the other touches none and gets a new area, leaving three in a.
void SplitAfterLeaving(CArea* a, CProvince* p, CCountry* owner) {
  std::vector<CProvince*> cleared;
  ForEachNeighbour(p, [&](CProvince* q) {
    if (q->owner == owner && q->IsLand()) {
      q->area = nullptr;
      cleared.push_back(q);
    }
  });
  const int c = static_cast<int>(cleared.size());
  for (CProvince* q : cleared) {
    if (q->area) continue;
    // A neighbour that finds no area here may still be reached from a later one, through the
    // spread in ReassignArea. When the cleared provinces make up the whole remaining area, it
    // stays together.
    if (FindOwnedNeighbourArea(q, owner) || a->ProvinceCount() == c) ReassignArea(a, a, q, owner);
  }
  for (CProvince* q : cleared) {
    if (q->area) continue;
    CArea* target = FindOwnedNeighbourArea(q, owner);
    if (!target) target = NewArea(CArea::kLand);
    ReassignArea(a, target, q, owner);
    if (target == a) continue;
    std::vector<CAreaLink> links;
    for (const CAreaLink* link : target->links) links.push_back(*link);
    for (const CAreaLink& link : links) {
      // The borders that the new piece took along are subtracted from a, in both directions. If
      // the piece has one border with a sea area, the links between a and that sea go down by 1.
      AddLink(a, link.area, -link.count);
      AddLink(link.area, a, -link.count);
    }
    owner->AddArea(target);
  }
}

}  // namespace

// Areas

CArea::CArea(int kind) : kind(kind) {}

// Frees its own links only. Links from other areas and the pointers of provinces and countries
// must be gone or cleared by the caller.
CArea::~CArea() {
  for (CAreaLink* link : links) delete link;
  links.RemoveAll();
  provinces.RemoveAll();
}

bool CArea::IsOwnersCapitalArea() const {
  const CCountry* owner = GetAreaOwner(this);
  if (!owner) return false;
  const CProvince* capital = owner->GetCapitalProvince();
  return capital && capital->area == this;
}

CListIterator<CAreaLink*> FindLink(const CList<CAreaLink*>& links, const CArea* area) {
  for (CListIterator<CAreaLink*> it = links.First(); it; it.Next()) {
    if (it.Item()->area == area) return it;
  }
  return {};
}

// Changes one direction only; callers pair it with the opposite call. A link of 2 changed by -1
// stays with 1, and another -1 deletes it and reports the loss. The notice goes out after the
// change, so the King sees the new links.
void AddLink(CArea* a, CArea* b, int delta) {
  if (!a || !b) return;
  if (CListIterator<CAreaLink*> link = FindLink(a->links, b)) {
    link.Item()->count += delta;
    if (link.Item()->count > 0) return;
    delete link.Item();
    a->links.RemoveNode(link);
    NotifyAILinkLost(a, b);
    return;
  }
  a->links.Append(new CAreaLink{b, delta});
  NotifyAILinkGained(a, b);
}

CCountry* GetAreaOwner(const CArea* area) {
  if (!area || area->provinces.IsEmpty()) return nullptr;
  // The first province speaks for the whole area, which relies on a land area having a single
  // owner. An empty area has none.
  return area->provinces.First().Item()->owner;
}

// Spreads through marked areas only. The own mark is cleared before the neighbours are visited,
// which ends the recursion on circles.
void ClearMarks(CArea* area) {
  if (!area) return;
  area->mark = false;
  for (const CAreaLink* link : area->links) {
    if (link->area->mark) ClearMarks(link->area);
  }
}

int AreaCount() { return static_cast<int>(AllAreas().size()); }

void BuildAreas() {
  if (!g_Provinces) return;
  for (CCountry* country : g_Countries) {
    if (!country) continue;
    for (int number : Snapshot(country->ownedprovinces)) {
      CProvince* p = GetProvince(number);
      // Land without an owner is not reached here and stays without an area, as CheckAreaGraph
      // expects.
      if (!p || p->area || !p->IsLand()) continue;
      CArea* area = NewArea(CArea::kLand);
      Fill(area, p);
      country->AddArea(area);
    }
  }
  for (int i = kFirstMapProvince; i <= kLastMapProvince; ++i) {
    CProvince* p = GetProvince(i);
    if (!p || p->area) continue;
    if (IsSeaRegion(p->region)) {
      CArea* area = NewArea(CArea::kSea);
      g_SeaAreas.Append(area);
      Fill(area, p);
    } else if (p->region == kRegionLake) {
      CArea* area = NewArea(CArea::kLake);
      g_LakeAreas.Append(area);
      Fill(area, p);
    }
  }
  // Links come last, because BuildLinks passes over provinces whose area is not set yet.
  for (CArea* area : g_SeaAreas) BuildLinks(area);
  for (CArea* area : g_LakeAreas) BuildLinks(area);
  for (CCountry* country : g_Countries) {
    if (!country) continue;
    for (CArea* area : country->areas) BuildLinks(area);
  }
}

// Empties the country lists directly and not through RemoveArea, so no King is called with an area
// that is already deleted. Provinces lose their area pointers too, which lets BuildAreas start
// afresh.
void FreeAreas() {
  if (g_Provinces) {
    for (int i = kFirstMapProvince; i <= kLastMapProvince; ++i) GetProvince(i)->area = nullptr;
  }
  std::vector<CArea*> all = std::move(AllAreas());
  // A vector that has been moved from is valid but need not be empty.
  AllAreas().clear();
  for (CArea* area : all) delete area;
  for (CCountry* country : g_Countries) {
    if (country) country->areas.RemoveAll();
  }
  g_SeaAreas.RemoveAll();
  g_LakeAreas.RemoveAll();
}

// The province must already name its new owner. Otherwise the split could take it back into the
// old area, as ReassignArea picks up land of the old owner that has no area. Nothing happens for
// water or when the owner stays the same.
void OnProvinceOwnerChanged(CProvince* p, CCountry* newOwner, CCountry* oldOwner) {
  if (!p || newOwner == oldOwner || !p->IsLand()) return;
  if (oldOwner && p->area) {
    CArea* a = p->area;
    ForEachNeighbour(p, [&](CProvince* q) {
      if (q->area && q->area != a) {
        // The borders are taken back while p is still in the area. Neighbours inside the same area
        // have no link to undo.
        AddLink(a, q->area, -1);
        AddLink(q->area, a, -1);
      }
    });
    a->RemoveProvince(p);
    p->area = nullptr;
    if (a->provinces.IsEmpty()) {
      // The country drops the area first, then the Kings are told, and the memory is freed last,
      // since both calls still use the pointer.
      oldOwner->RemoveArea(a);
      NotifyAIAreaGone(a);
      DeleteArea(a);
    } else {
      SplitAfterLeaving(a, p, oldOwner);
    }
  }
  // Land that becomes ownerless is left without an area.
  if (!newOwner) return;

  CArea* keeper = nullptr;
  std::vector<CArea*> own;
  ForEachNeighbour(p, [&](CProvince* q) {
    // Holds one item per touching province, so the same area can appear several times.
    if (q->owner == newOwner && q->area && q->area->AsLandArea()) own.push_back(q->area);
  });
  for (CArea* m : own) {
    if (!keeper) {
      keeper = m;
      continue;
    }
    if (m == keeper) continue;
    // The larger area survives, so fewer provinces have to be moved; on a tie the keeper stays.
    // With 3 provinces in the keeper and 5 in m, m becomes the new keeper.
    CArea* survivor = m->ProvinceCount() > keeper->ProvinceCount() ? m : keeper;
    CArea* merged = survivor == m ? keeper : m;
    MergeInto(merged, survivor);
    newOwner->RemoveArea(merged);
    NotifyAIAreaGone(merged);
    DeleteArea(merged);
    // Later entries that named the merged area now stand in the survivor.
    for (CArea*& later : own) {
      if (later == merged) later = survivor;
    }
    keeper = survivor;
  }
  if (!keeper) keeper = NewArea(CArea::kLand);
  // Joins before its links are added, so that the area has an owner when AddLink looks for the
  // King to tell.
  keeper->AddProvince(p);
  p->area = keeper;
  ForEachNeighbour(p, [&](CProvince* q) {
    if (q->area && q->area != keeper) {
      AddLink(keeper, q->area, +1);
      AddLink(q->area, keeper, +1);
    }
  });
  // An area that was there before has at least two provinces by now, so a count of 1 means it was
  // just made and its country does not list it yet.
  if (keeper->ProvinceCount() == 1) newOwner->AddArea(keeper);
}

// The check

std::string CheckAreaGraph() {
  const std::vector<CArea*>& all = AllAreas();
  const std::set<const CArea*> known(all.begin(), all.end());
  std::map<const CProvince*, int> memberships;
  for (const CArea* area : all) {
    // Borders counted afresh from the provinces, to be compared with the stored links.
    std::map<const CArea*, int> recount;
    for (const CProvince* p : area->provinces) {
      ++memberships[p];
      if (p->area != area) return "province " + std::to_string(p->Number()) + " names another area";
      if (area->kind == CArea::kLand && p->owner != GetAreaOwner(area)) {
        return "land area with two owners at province " + std::to_string(p->Number());
      }
      ForEachNeighbour(p, [&](CProvince* q) {
        if (q->area && q->area != area) ++recount[q->area];
      });
    }
    int links = 0;
    for (const CAreaLink* link : area->links) {
      ++links;
      if (!known.contains(link->area)) return "a link to a deleted area";
      auto it = recount.find(link->area);
      const int expected = it == recount.end() ? 0 : it->second;
      if (link->count != expected) {
        return "link count " + std::to_string(link->count) + " where the borders are " +
               std::to_string(expected);
      }
    }
    // The loop above finds links that are wrong; this finds a border that has no link at all.
    if (links != static_cast<int>(recount.size())) return "a border without its link";
  }
  for (int i = kFirstMapProvince; g_Provinces && i <= kLastMapProvince; ++i) {
    const CProvince* p = GetProvince(i);
    if (!p->IsLand()) continue;
    if (!p->owner) {
      if (p->area) return "ownerless province " + std::to_string(i) + " in an area";
      continue;
    }
    if (!p->area || p->area->kind != CArea::kLand || memberships[p] != 1) {
      return "owned province " + std::to_string(i) + " not in exactly one land area";
    }
    std::string broken;
    ForEachNeighbour(p, [&](CProvince* q) {
      // The walk over the neighbours cannot be left early, so the first finding is kept and later
      // ones are ignored.
      if (broken.empty() && q->IsLand() && q->owner == p->owner && q->area != p->area) {
        broken = "touching provinces " + std::to_string(i) + " and " + std::to_string(q->Number()) +
                 " of one owner in two areas";
      }
    });
    if (!broken.empty()) return broken;
  }
  for (const CCountry* country : g_Countries) {
    if (!country) continue;
    std::set<const CArea*> listed;
    for (const CArea* area : country->areas) {
      if (!listed.insert(area).second) return "an area listed twice by its country";
      // Membership in known is tested first, because a deleted area must not be read for its kind
      // or owner.
      if (!known.contains(area) || area->kind != CArea::kLand || GetAreaOwner(area) != country) {
        return "country " + std::to_string(country->GetCountryId()) + " lists an area it does not own";
      }
    }
    // The opposite direction: land areas of this country that are missing from its list.
    for (const CArea* area : all) {
      if (area->kind == CArea::kLand && GetAreaOwner(area) == country && !listed.contains(area)) {
        return "country " + std::to_string(country->GetCountryId()) + " misses one of its areas";
      }
    }
  }
  return {};
}

// With countsForExposure false, the hook for the province count is set to null, which also removes
// one set earlier.
void RegisterAreaGraph(bool countsForExposure) {
  GameSessionHooks& session = GetGameSessionHooks();
  session.buildAreas = &BuildAreas;
  session.freeAreas = &FreeAreas;
  ProvinceHooks& province = ProvinceHooksForUpdate();
  province.ownerChanged = [](CProvince& p, CCountry* newOwner, CCountry* oldOwner) {
    OnProvinceOwnerChanged(&p, newOwner, oldOwner);
  };
  if (countsForExposure) {
    province.areaProvinceCount = [](const CArea* area) { return area ? area->ProvinceCount() : 0; };
  } else {
    province.areaProvinceCount = nullptr;
  }
}
