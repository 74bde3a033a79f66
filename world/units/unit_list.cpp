/*
 * Totals and tests units in a group, sends move orders for a group, and lays out, draws and
 * hit-tests a province's stack. The static functions do the work on a given list, while most
 * member versions pass on the list itself and its own path-shown mark. Integer totals are added in
 * 64 bits and brought back into int range at the end. In drawing, DrawRole first places the flags,
 * which also finds out whether some path is shown, then draws one sprite for the role and places
 * the strength bars. DrawMarkers and the hit tests use the bar positions left by that pass, so
 * they depend on an earlier DrawRole.
 */
#include "world/units/unit_list.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/event.h"
#include "core/event_payloads.h"
#include "core/event_types.h"
#include "media/sprite.h"
#include "world/country/country.h"
#include "world/country/country_hooks.h"
#include "world/units/land_unit.h"
#include "world/units/naval_unit.h"
#include "world/map/province.h"
#include "world/units/unit.h"
#include "world/units/unit_services.h"

namespace {

// Flags stand this high above the unit sprite (less in the small stack, more raised).
constexpr int kFlagRaise = 53;
constexpr int kFlagRaiseSmall = 47;
constexpr int kFlagRaiseRaised = 25;
// Flags are placed for this many units of one role at most.
constexpr int kMaxFlags = 9;

// The negated test sends NaN to 0 along with zero and negative counts. The upper limit is tested
// before the cast because converting a float beyond int range is undefined; 2.9 gives 2.
int Truncated(float count) {
  if (!(count > 0.0f)) return 0;
  if (count >= static_cast<float>(INT_MAX)) return INT_MAX;
  return static_cast<int>(count);
}

// Saturates at the int limits, so a huge total stays huge and does not wrap round to a negative
// number.
int ClampToInt(std::int64_t value) {
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

// A null country on either side counts as not at war, so a unit without a country is not taken for
// an enemy.
bool AtWar(const CCountry* country, const CCountry* other) {
  return country && other && country->IsAtWarWith(other->GetCountryId());
}

}  // namespace

// Queries

CProvince* CUnitList::GetCommonLocation(const UnitList& units) {
  // Zero means both "no reference yet" and a unit without a location, which makes the order
  // matter: locations 0, 12, 12 give province 12, but 12, 0 gives null.
  int reference = 0;
  for (const CUnit* unit : units) {
    if (reference == 0) {
      reference = unit->location;
    } else if (unit->location != reference) {
      return nullptr;
    }
  }
  return reference != 0 ? GetProvince(reference) : nullptr;
}

bool CUnitList::AllAtSameLocation(const UnitList& units) {
  // Besides giving the answer for an empty list, this guards the read of the first unit. Unlike in
  // GetCommonLocation, 0 is compared like any other location, so units that are all at 0 count as
  // together.
  if (units.IsEmpty()) return false;
  const int first = (*units.First())->location;
  for (const CUnit* unit : units) {
    if (unit->location != first) return false;
  }
  return true;
}

int CUnitList::SumStrength(const UnitList& units) {
  std::int64_t sum = 0;
  for (const CUnit* unit : units) sum += unit->GetStrength();
  return ClampToInt(sum);
}

float CUnitList::SumStrengthF(const UnitList& units) {
  float sum = 0.0f;
  for (const CUnit* unit : units) sum += unit->GetStrengthF();
  return sum;
}

float CUnitList::SumCombatValue(const UnitList& units) {
  float sum = 0.0f;
  for (const CUnit* unit : units) sum += unit->GetCombatValue();
  return sum;
}

float CUnitList::SumAttackValues(const UnitList& units) {
  float sum = 0.0f;
  for (const CUnit* unit : units) sum += unit->GetAttackValue();
  return sum;
}

float CUnitList::SumDefenceValues(const UnitList& units) {
  float sum = 0.0f;
  for (const CUnit* unit : units) sum += unit->GetDefenceValue();
  return sum;
}

void CUnitList::SumCombatValuesOf(const UnitList& units, const CCountry* country, float& attack,
                                  float& defence) {
  // Both results are set here and not added to what the caller had in them, so an empty list or
  // one without a match yields 0 and 0.
  attack = 0.0f;
  defence = 0.0f;
  for (const CUnit* unit : units) {
    if (unit->country != country) continue;
    attack += unit->GetAttackValue();
    defence += unit->GetDefenceValue();
  }
}

void CUnitList::SumCombatValuesOfEnemies(const UnitList& units, const CCountry* country,
                                         float& attack, float& defence) {
  attack = 0.0f;
  defence = 0.0f;
  for (const CUnit* unit : units) {
    if (!AtWar(unit->country, country)) continue;
    attack += unit->GetAttackValue();
    defence += unit->GetDefenceValue();
  }
}

// Keeps a running total for each country and changes the leader only when another total exceeds
// the leader's. With strengths A 3, B 5, A 2 both end at 5, and B stays the leader because it got
// there first.
CCountry* CUnitList::GetStrongestCountry(const UnitList& units) {
  std::vector<std::pair<CCountry*, std::int64_t>> totals;
  CCountry* leader = nullptr;
  std::int64_t leaderTotal = 0;
  bool any = false;
  for (const CUnit* unit : units) {
    // Looked up afresh for each unit: adding an entry can move the vector's storage, so a pointer
    // kept from an earlier round might no longer be valid.
    std::int64_t* total = nullptr;
    for (auto& entry : totals) {
      if (entry.first == unit->country) total = &entry.second;
    }
    if (!total) {
      totals.emplace_back(unit->country, 0);
      total = &totals.back().second;
    }
    *total += unit->GetStrength();
    // A null leader cannot stand for "none yet", since a unit's country may itself be null. The
    // flag also lets the first country lead with a strength of zero.
    if (!any) {
      leader = unit->country;
      leaderTotal = *total;
      any = true;
    } else if (unit->country == leader) {
      // The leader's own growth has to be recorded, or a rival would be compared with an outdated,
      // lower total.
      leaderTotal = *total;
    } else if (*total > leaderTotal) {
      leader = unit->country;
      leaderTotal = *total;
    }
  }
  return leader;
}

bool CUnitList::ContainsCountry(const UnitList& units, const CCountry* country) {
  for (const CUnit* unit : units) {
    if (unit->country == country) return true;
  }
  return false;
}

bool CUnitList::AllHostileTo(const UnitList& units, const CUnit* other) {
  // Without this an empty list would pass the loop and count as hostile.
  if (units.IsEmpty()) return false;
  for (const CUnit* unit : units) {
    if (!unit->IsEnemyOf(other)) return false;
  }
  return true;
}

bool CUnitList::AnyInCombat(const UnitList& units) {
  for (const CUnit* unit : units) {
    if (unit->IsInCombat()) return true;
  }
  return false;
}

bool CUnitList::HasLandUnit(const UnitList& units) {
  for (const CUnit* unit : units) {
    if (unit->IsLandUnit()) return true;
  }
  return false;
}

int CUnitList::SumShipCapacity(const UnitList& units) {
  std::int64_t sum = 0;
  for (const CUnit* unit : units) {
    if (const CNavalUnit* fleet = unit->AsNavalUnit()) sum += fleet->GetCapacity();
  }
  return ClampToInt(sum);
}

int CUnitList::SumCargoLoad(const UnitList& units) {
  std::int64_t sum = 0;
  for (const CUnit* unit : units) {
    if (const CNavalUnit* fleet = unit->AsNavalUnit()) sum += fleet->GetCargoLoad();
  }
  return ClampToInt(sum);
}

int CUnitList::SumCargoSize(const UnitList& units) {
  std::int64_t sum = 0;
  for (const CUnit* unit : units) {
    if (const CLandUnit* army = unit->AsLandUnit()) sum += army->GetCargoSize();
  }
  return ClampToInt(sum);
}

// Counts fleets in combat too and ignores the agent, so the result can be larger than the room
// HasRoomFor finds for an army of the same country.
int CUnitList::SumFreeCapacityOf(const UnitList& units, const CCountry* country) {
  std::int64_t sum = 0;
  for (const CUnit* unit : units) {
    const CNavalUnit* fleet = unit->AsNavalUnit();
    if (fleet && fleet->country == country) sum += fleet->GetFreeCapacity();
  }
  return ClampToInt(sum);
}

int CUnitList::SumCargoHeadingTo(const UnitList& units, const CCountry* country, int seaProvince) {
  const CProvince* sea = GetProvince(seaProvince);
  if (!sea) return 0;
  std::int64_t sum = 0;
  for (const CUnit* unit : units) {
    const CLandUnit* army = unit->AsLandUnit();
    if (!army || army->country != country || army->GetNextProvince() != seaProvince) continue;
    // An army at location 0 gets no standing province here and so is not counted, even if its next
    // province is the given sea.
    const CProvince* standing = army->location != 0 ? army->GetLocation() : nullptr;
    if (standing && standing->IsLand() && sea->IsNeighbour(army->location)) {
      sum += army->GetCargoSize();
    }
  }
  return ClampToInt(sum);
}

// Each army's count is cut to a whole number before it is added: two armies with 0.6 of a type
// give 0, not 1. The caller's array is overwritten, not added to.
void CUnitList::SumTroops(const UnitList& units, int troops[kTroopTypeCount]) {
  std::int64_t sums[kTroopTypeCount] = {};
  for (const CUnit* unit : units) {
    if (const CLandUnit* army = unit->AsLandUnit()) {
      for (int i = 0; i < kTroopTypeCount; ++i) sums[i] += Truncated(army->troops[i]);
    }
  }
  for (int i = 0; i < kTroopTypeCount; ++i) troops[i] = ClampToInt(sums[i]);
}

void CUnitList::SumShips(const UnitList& units, int ships[kShipTypeCount]) {
  std::int64_t sums[kShipTypeCount] = {};
  for (const CUnit* unit : units) {
    if (const CNavalUnit* fleet = unit->AsNavalUnit()) {
      for (int i = 0; i < kShipTypeCount; ++i) sums[i] += Truncated(fleet->ships[i]);
    }
  }
  for (int i = 0; i < kShipTypeCount; ++i) ships[i] = ClampToInt(sums[i]);
}

void CUnitList::SumEnemyShips(const UnitList& units, const CCountry* country,
                              int ships[kShipTypeCount]) {
  std::int64_t sums[kShipTypeCount] = {};
  for (const CUnit* unit : units) {
    const CNavalUnit* fleet = unit->AsNavalUnit();
    // With a null country AtWar fails for every fleet, and the caller gets zeros for all types.
    if (!fleet || !AtWar(fleet->country, country)) continue;
    for (int i = 0; i < kShipTypeCount; ++i) sums[i] += Truncated(fleet->ships[i]);
  }
  for (int i = 0; i < kShipTypeCount; ++i) ships[i] = ClampToInt(sums[i]);
}

// Takes the free room of matching fleets off the army's size until nothing is left: size 10 with
// fleets of 6 and 4 goes 10, 4, 0 and answers true. The room may thus be spread over several
// fleets, so a yes does not promise that one fleet can take the whole army; UnitServer::EmbarkArmy
// settles that.
bool CUnitList::HasRoomFor(const UnitList& units, const CLandUnit* army) {
  if (!army) return false;
  std::int64_t need = army->GetCargoSize();
  for (const CUnit* unit : units) {
    const CNavalUnit* fleet = unit->AsNavalUnit();
    if (!fleet || fleet->IsInCombat() || fleet->country != army->country ||
        fleet->agent != army->agent) {
      continue;
    }
    need -= fleet->GetFreeCapacity();
    // Tested inside the loop, so even an army of size 0 needs at least one matching fleet before
    // the answer is true.
    if (need < 1) return true;
  }
  return false;
}

// Keeps one balance per country: its armies' cargo raises it and its fleets' free room lowers it.
// Agents are not compared here, unlike in HasRoomFor. Without armies there is no balance to fail
// and the answer is true.
bool CUnitList::CanFleetsCarry(const UnitList& units, const UnitList& armies) {
  std::vector<std::pair<const CCountry*, std::int64_t>> needs;
  auto entryOf = [&needs](const CCountry* country) -> std::int64_t* {
    for (auto& entry : needs) {
      if (entry.first == country) return &entry.second;
    }
    return nullptr;
  };
  for (const CUnit* unit : armies) {
    const CLandUnit* army = unit->AsLandUnit();
    if (!army) continue;
    std::int64_t* need = entryOf(army->country);
    if (!need) {
      needs.emplace_back(army->country, 0);
      need = &needs.back().second;
    }
    *need += army->GetCargoSize();
  }
  for (const CUnit* unit : units) {
    const CNavalUnit* fleet = unit->AsNavalUnit();
    if (!fleet || fleet->IsInCombat()) continue;
    // Fleets of a country that has no army to load find no entry and are passed over.
    if (std::int64_t* need = entryOf(fleet->country)) *need -= fleet->GetFreeCapacity();
  }
  for (const auto& entry : needs) {
    // Spare room of one country does not help another. If A needs 8 and has 10 the balance is -2,
    // but if B needs 3 and has none its 3 remains and the whole answer is false.
    if (entry.second > 0) return false;
  }
  return true;
}

// Land units are passed over, so a list without fleets, or an empty one, answers true.
bool CUnitList::AllCanUnloadTo(const UnitList& units, int province) {
  for (const CUnit* unit : units) {
    const CNavalUnit* fleet = unit->AsNavalUnit();
    if (fleet && !fleet->CanUnloadTo(province)) return false;
  }
  return true;
}

// Orders and changes

void CUnitList::RequestMoveTo(UnitList& units, int target, bool newDestination) {
  // The orders are dispatched at once and may change the list (a retreat that ends in the
  // unit's loss), so the ids are taken first.
  std::vector<CObjectId> ids;
  for (const CUnit* unit : units) {
    // A retreating unit without a path still gets the order, as it has no march under way that the
    // order could disturb.
    if (unit->retreat && !unit->path.IsEmpty()) continue;
    ids.push_back(unit->Id());
  }
  for (const CObjectId& id : ids) {
    auto* event = new CKVEvent_UNITMOVE_ADD_DEST(_CKVEVT_UNITMOVE_ADD_DEST_, g_UnitServerId);
    event->Set(CKVEvent_UNITMOVE_ADD_DEST::kUnit, id);
    event->Set(CKVEvent_UNITMOVE_ADD_DEST::kTarget, target);
    event->Set(CKVEvent_UNITMOVE_ADD_DEST::kNewDestination,
               static_cast<std::uint8_t>(newDestination ? 1 : 0));
    DispatchEventNow(event);
  }
}

void CUnitList::UpdateForeignFlags(const UnitList& units) {
  for (CUnit* unit : units) {
    // Fleets and armies at location 0 keep whatever flag they had. An army without a country is
    // marked foreign wherever it stands.
    if (!unit->IsLandUnit() || unit->location == 0) continue;
    const bool open = unit->country && unit->country->IsOwnOrEnemyProvince(unit->GetLocation());
    unit->foreign = open ? 0 : 1;
  }
}

void CUnitList::MoveAllTo(UnitList& units, UnitList& other) {
  for (CUnit* unit : units) other.Append(unit);
  units.RemoveAll();
}

void CUnitList::AddAndShowPath(CUnit* unit) {
  if (!unit) return;
  Append(unit);
  unit->ShowPath();
}

void CUnitList::RemoveAndHidePath(CUnit* unit) {
  if (!unit) return;
  Remove(unit);
  unit->HidePath();
}

void CUnitList::HidePathsAndClear() {
  // The paths are hidden from a copy, so the walk does not depend on whether HidePath changes this
  // list.
  std::vector<CUnit*> shown;
  for (CUnit* unit : *this) shown.push_back(unit);
  for (CUnit* unit : shown) unit->HidePath();
  RemoveAll();
}

// Drawing

void CUnitList::LayoutFlags(const UnitList& units, int role, bool raised, bool small,
                            std::uint8_t& pathShownMark) {
  // Starts as the number of units in the role and falls by one for each of them while the list is
  // walked backwards. Inside the loop it is therefore the unit's place within the role, counted
  // from 1 at the front.
  int k = 0;
  for (const CUnit* unit : units) k += unit->stackRole == role ? 1 : 0;
  // The two choices add up: a raised stack in normal size gets 53 + 25 = 78, a small one that is
  // not raised 47.
  const int raise = (small ? kFlagRaiseSmall : kFlagRaise) + (raised ? kFlagRaiseRaised : 0);
  for (auto it = units.Last(); it; it.Prev()) {
    CUnit* unit = it.Item();
    // Stands before the role test on purpose of the result: a shown path in another role sets the
    // mark too. The mark is not cleared here; DrawRole does that before calling.
    if (unit->pathShown) pathShownMark = 1;
    if (unit->stackRole != role) continue;
    // Fans the flags out to both sides of an offset of 6. Places 1 to 5 get 6, 12, 0, 18 and -6;
    // place 9, the last one laid out, gets -18.
    const int offset = k % 2 == 0 ? 6 * (k / 2 + 1) : 6 - 6 * (k / 2);
    // With 11 units in the role, the two at the back of the list have places 11 and 10 and their
    // flags stay where they were. The count still has to fall for them, or the others would get
    // wrong places.
    if (k <= kMaxFlags && unit->flagSprite) {
      const CPoint at = unit->sprite->GetPosition();
      // Each zoom step halves the raise: 53 becomes 26 at shift 1 and 3 at shift 4. The clamp also
      // keeps a negative value out of the shift below, where it would be undefined.
      const int shift = std::clamp(unit->flagSprite->GetZoomShift(), 0, 4);
      unit->flagSprite->SetPosition(at.x + offset - (raised ? 15 : 0), at.y - (raise >> shift));
    }
    --k;
  }
}

void CUnitList::DrawRole(const UnitList& units, int role, bool raised, bool small, int parameter,
                         std::uint8_t& pathShownMark) {
  // Cleared on each call, so a path hidden since the last drawing does not keep the bars visible.
  pathShownMark = 0;
  LayoutFlags(units, role, raised, small, pathShownMark);
  if (!small) {
    // One sprite stands for the whole role: the first unit of it is drawn and the loop ends. In
    // the small stack no sprite is drawn, only bars and markers.
    for (CUnit* unit : units) {
      if (unit->stackRole != role) continue;
      unit->UpdateSpriteLevel();
      CUnitSprite& sprite = *unit->sprite;
      if (raised) {
        // The raised position and zoom hold for this one drawing and are put back afterwards. The
        // bars below are placed from the sprite's position, and a shift left in place would add up
        // with each drawing.
        const CPoint at = sprite.GetPosition();
        const int zoom = sprite.ZoomShift();
        sprite.SetPosition(at.x - 15, at.y - 25);
        sprite.SetZoomShift(1);
        sprite.Draw(parameter);
        sprite.SetZoomShift(zoom);
        sprite.SetPosition(at.x, at.y);
      } else {
        sprite.Draw(parameter);
      }
      break;
    }
  }
  // Running distance below the sprite, so the bars of a role line up under each other. With bars 5
  // high they stand at 8, 14 and 20; a fleet's bar is 10 lower, but that extra is not passed on to
  // the next bar.
  int e = 8;
  auto marker = GetUnitServices().drawSelectionMarker;
  for (CUnit* unit : units) {
    if (unit->stackRole != role || !unit->strengthBar) continue;
    const CPoint at = unit->sprite->GetPosition();
    const int y = at.y + e + (unit->IsNavalUnit() ? 10 : 0);
    unit->strengthBar->SetPosition(at.x, y);
    e += unit->strengthBar->GetHeight() + 1;
    // The bar was placed above even if it is not drawn now, because hit tests and DrawMarkers read
    // its position. One shown path in the list brings out the bars of the whole role, whereas the
    // marker goes just to units whose own path is shown.
    if (pathShownMark) unit->strengthBar->Draw(parameter);
    if (unit->pathShown && marker) marker(at.x, y, parameter);
  }
}

void CUnitList::DrawAllRoles(const UnitList& units, bool small, int parameter) {
  std::uint8_t mark = 0;
  // The roles are drawn in this order, attackers last. The mark is local, so a caller of this
  // version does not learn whether a path was shown.
  for (int role : {kStackNeutral, kStackMoving, kStackDefender, kStackAttacker}) {
    DrawRole(units, role, false, small, parameter, mark);
  }
}

void CUnitList::Animate(const UnitList& units, CKVEvent* event) {
  for (auto it = units.Last(); it; it.Prev()) {
    CUnit* unit = it.Item();
    if (unit->flagSprite) unit->flagSprite->HandleEvent(event);
    unit->sprite->HandleEvent(event);
    if (CNavalUnit* fleet = unit->AsNavalUnit(); fleet && fleet->cargo) {
      // Armies aboard are reached through their fleet's cargo, so their flags and sprites keep
      // getting events while they are carried.
      for (auto aboard = fleet->cargo->Last(); aboard; aboard.Prev()) {
        CUnit* army = aboard.Item();
        if (army->flagSprite) army->flagSprite->HandleEvent(event);
        army->sprite->HandleEvent(event);
      }
    }
  }
}

void CUnitList::DrawMarkers(const UnitList& units, int parameter,
                            const std::function<bool(CUnit*)>& selector,
                            const std::function<void(int x, int y, int parameter)>& marker) {
  auto onScreen = GetUnitServices().isProvinceOnScreen;
  for (CUnit* unit : units) {
    // An empty selector lets every unit through, while a missing on-screen service or marker
    // function further down means that nothing is drawn.
    if (selector && !selector(unit)) continue;
    const CProvince* here = unit->GetLocation();
    if (!here || here->redraw != 1) continue;
    if (!onScreen || !onScreen(unit->location)) continue;
    if (!unit->strengthBar || !marker) continue;
    const CPoint at = unit->strengthBar->GetPosition();
    marker(at.x, at.y, parameter);
  }
}

CUnit* CUnitList::HitTestBars(const UnitList& units, int x, int y) {
  for (CUnit* unit : units) {
    if (unit->strengthBar && unit->strengthBar->HitTest(x, y)) return unit;
  }
  return nullptr;
}

CUnit* CUnitList::HitTestCargo(const UnitList& units, int x, int y) {
  for (CUnit* unit : units) {
    CNavalUnit* fleet = unit->AsNavalUnit();
    if (!fleet || !fleet->HasCargo() || !fleet->strengthBar) continue;
    // Answers with the first army aboard, not with the fleet that was hit. The HasCargo test above
    // has to come first, since this reads the head of the cargo list.
    if (fleet->strengthBar->HitTestCargo(x, y)) return *fleet->cargo->First();
  }
  return nullptr;
}

UnitList CUnitList::LocalPlayerFirst(const UnitList& units) {
  UnitList shown;
  // The two passes use opposite tests, so each unit is put in the new list once per place it has
  // in the old one, and the given list stays unchanged.
  for (CUnit* unit : units) {
    if (CountryIsLocalPlayer(unit->country)) shown.Append(unit);
  }
  for (CUnit* unit : units) {
    if (!CountryIsLocalPlayer(unit->country)) shown.Append(unit);
  }
  return shown;
}

void CUnitList::LayoutFlags(int role, bool raised, bool small) {
  LayoutFlags(*this, role, raised, small, pathShownMark);
}

void CUnitList::DrawRole(int role, bool raised, bool small, int parameter) {
  DrawRole(*this, role, raised, small, parameter, pathShownMark);
}

void CUnitList::DrawAllRoles(bool small, int parameter) {
  // Calls the virtual DrawRole and not the static version, so a derived list that overrides it has
  // its own drawing used for each role.
  for (int role : {kStackNeutral, kStackMoving, kStackDefender, kStackAttacker}) {
    DrawRole(role, false, small, parameter);
  }
}

void CUnitList::Animate(CKVEvent* event) { Animate(*this, event); }

void CUnitList::DrawMarkers(int parameter, const std::function<bool(CUnit*)>& selector,
                            const std::function<void(int x, int y, int parameter)>& marker) {
  DrawMarkers(*this, parameter, selector, marker);
}

CUnit* CUnitList::HitTestBars(int x, int y) { return HitTestBars(*this, x, y); }
CUnit* CUnitList::HitTestCargo(int x, int y) { return HitTestCargo(*this, x, y); }

// The strength bar

CUnitStrengthBar::CUnitStrengthBar(CUnit* owner)
    : owner_(owner), cargoMarker_(std::make_unique<CSprite>("gfx\\interface\\profsmall.bmp")) {
  cargoMarker_->SetFrameCount(kCargoMarkerFrames);
}

CUnitStrengthBar::~CUnitStrengthBar() = default;

void CUnitStrengthBar::SetPosition(int x, int y) {
  CProgressBar::SetPosition(x, y);
  if (cargoMarker_) cargoMarker_->SetPosition(x, y);
}

bool CUnitStrengthBar::HitTestCargo(int x, int y) {
  const CNavalUnit* fleet = owner_ ? owner_->AsNavalUnit() : nullptr;
  // The cargo test comes before the hit: the marker moves with the bar of every unit, so without
  // it a click could land on the marker of an empty fleet.
  return fleet && fleet->HasCargo() && cargoMarker_ && cargoMarker_->HitTest(x, y);
}

int CUnitStrengthBar::Draw(int parameter) {
  // Goes straight to the sprite's drawing and bypasses whatever CProgressBar does in its own Draw.
  CSprite::Draw(parameter);
  return 0;
}
