// Lists of units (a province's stack, a fleet's cargo, a country's units, the selection):
// the questions the rules ask about a group, move orders for a group, and the placing and
// drawing of a province's stack. The lists hold units, never own them. The queries take
// any list of units, so the province stacks and the country lists answer them too.
#pragma once
#include <cstdint>
#include <functional>

#include "core/list.h"
#include "media/progress_bar.h"
#include "world/units/toughness.h"

class CCountry;
class CKVEvent;
class CLandUnit;
class CProvince;
class CUnit;

using UnitList = CList<CUnit*>;

class CUnitList : public CList<CUnit*> {
 public:
  CUnitList() = default;
  ~CUnitList() override = default;

  // Queries.
  // The province where the units stand: the first nonzero location is the reference, a
  // later unit elsewhere (aboard included) gives null; null when no unit has a location.
  static CProvince* GetCommonLocation(const UnitList& units);
  static bool AllAtSameLocation(const UnitList& units);
  static int SumStrength(const UnitList& units);
  static float SumStrengthF(const UnitList& units);
  static float SumCombatValue(const UnitList& units);
  static float SumAttackValues(const UnitList& units);
  static float SumDefenceValues(const UnitList& units);
  static void SumCombatValuesOf(const UnitList& units, const CCountry* country, float& attack,
                                float& defence);
  // Over the units whose country is at war with the given one.
  static void SumCombatValuesOfEnemies(const UnitList& units, const CCountry* country,
                                       float& attack, float& defence);
  // Of equal totals the country reached first wins; null for an empty list.
  static CCountry* GetStrongestCountry(const UnitList& units);
  static bool ContainsCountry(const UnitList& units, const CCountry* country);
  static bool AllHostileTo(const UnitList& units, const CUnit* unit);
  static bool AnyInCombat(const UnitList& units);
  static bool HasLandUnit(const UnitList& units);
  static int SumShipCapacity(const UnitList& units);
  static int SumCargoLoad(const UnitList& units);
  static int SumCargoSize(const UnitList& units);
  static int SumFreeCapacityOf(const UnitList& units, const CCountry* country);
  // The cargo of the country's armies standing in the land neighbours of the sea province
  // whose next path province it is.
  static int SumCargoHeadingTo(const UnitList& units, const CCountry* country, int seaProvince);
  // Per type, the counts truncated (not rounded up).
  static void SumTroops(const UnitList& units, int troops[kTroopTypeCount]);
  static void SumShips(const UnitList& units, int ships[kShipTypeCount]);
  static void SumEnemyShips(const UnitList& units, const CCountry* country,
                            int ships[kShipTypeCount]);
  // The fleets of the army's country and agent that are in no combat have room for it.
  static bool HasRoomFor(const UnitList& units, const CLandUnit* army);
  // The fleets of the list that are in no combat can carry the armies, country by country.
  static bool CanFleetsCarry(const UnitList& units, const UnitList& armies);
  static bool AllCanUnloadTo(const UnitList& units, int province);

  // Orders and changes.
  // _CKVEVT_UNITMOVE_ADD_DEST_ to the unit server for every unit except a retreating one on
  // its way; new destination: nonzero replaces the path, 0 adds a waypoint.
  static void RequestMoveTo(UnitList& units, int target, bool newDestination);
  static void RequestNewDestination(UnitList& units, int target) {
    RequestMoveTo(units, target, true);
  }
  // Each army on the map: foreign := its location is not its country's, ownerless or an
  // enemy's.
  static void UpdateForeignFlags(const UnitList& units);
  // Appends every unit to the other list and empties this one.
  static void MoveAllTo(UnitList& units, UnitList& other);

  void RequestMoveTo(int target, bool newDestination) {
    RequestMoveTo(*this, target, newDestination);
  }
  void AddAndShowPath(CUnit* unit);
  void RemoveAndHidePath(CUnit* unit);
  void HidePathsAndClear();

  // Drawing of a province stack.
  virtual void LayoutFlags(int role, bool raised, bool small);
  virtual void DrawRole(int role, bool raised, bool small, int parameter);
  virtual void DrawAllRoles(bool small, int parameter);
  virtual void Animate(CKVEvent* event);
  virtual void DrawMarkers(int parameter, const std::function<bool(CUnit*)>& selector,
                           const std::function<void(int x, int y, int parameter)>& marker);
  virtual CUnit* HitTestBars(int x, int y);
  virtual CUnit* HitTestCargo(int x, int y);

  // The same on any list, with the path-shown mark kept by the caller.
  static void LayoutFlags(const UnitList& units, int role, bool raised, bool small,
                          std::uint8_t& pathShownMark);
  static void DrawRole(const UnitList& units, int role, bool raised, bool small, int parameter,
                       std::uint8_t& pathShownMark);
  static void DrawAllRoles(const UnitList& units, bool small, int parameter);
  static void Animate(const UnitList& units, CKVEvent* event);
  static void DrawMarkers(const UnitList& units, int parameter,
                          const std::function<bool(CUnit*)>& selector,
                          const std::function<void(int x, int y, int parameter)>& marker);
  static CUnit* HitTestBars(const UnitList& units, int x, int y);
  static CUnit* HitTestCargo(const UnitList& units, int x, int y);
  // A province's stack as its player sees it: the local player's units first, then the others,
  // each in the province's order. The province's own list stays in the same order on every
  // machine of a game.
  static UnitList LocalPlayerFirst(const UnitList& units);

  // Set while drawing when a unit of the list has its path shown.
  std::uint8_t pathShownMark = 0;
};

// The strength bar under a unit's sprite, with the cargo marker of a fleet that carries
// armies.
class CUnitStrengthBar : public CProgressBar {
 public:
  static constexpr int kCargoMarkerFrames = 3;

  explicit CUnitStrengthBar(CUnit* owner);
  ~CUnitStrengthBar() override;

  // The bar and its cargo marker move together.
  void SetPosition(int x, int y) override;
  // The owner is a fleet with an army aboard and the marker is hit.
  bool HitTestCargo(int x, int y);
  // Draws the bar as a sprite; answers 0.
  int Draw(int parameter) override;

  CUnit* Owner() const { return owner_; }
  CSprite* CargoMarker() const { return cargoMarker_.get(); }

 private:
  CUnit* owner_;
  std::unique_ptr<CSprite> cargoMarker_;
};
