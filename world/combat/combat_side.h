// The two sides of a combat: the units that fight on each, their countries, the random
// number and loss factor of the phase loop, the strength they started with, and their
// retreat and broken state. Sides hold unit pointers, never units.
#pragma once
#include <vector>

#include "core/list.h"
#include "world/units/unit_list.h"

class CCountry;
class CUnit;
class Combat;

class CCombatSide {
 public:
  explicit CCombatSide(bool attacker);
  virtual ~CCombatSide();
  CCombatSide(const CCombatSide&) = delete;
  CCombatSide& operator=(const CCombatSide&) = delete;

  virtual bool IsFortressSide() const { return false; }
  virtual CUnitList* GetUnits() = 0;
  const CUnitList* GetUnits() const { return const_cast<CCombatSide*>(this)->GetUnits(); }
  virtual CUnitList* GetLandUnits() { return nullptr; }
  virtual CUnitList* GetNavalUnits() { return nullptr; }
  virtual float GetAttackSum() const;
  virtual float GetDefenceSum() const;
  // random number := rand() mod 20.
  virtual void Reroll();
  virtual int GetFortressLevel() const { return 0; }
  // Every machine: the unit leaves the side; the side breaks when it is left empty.
  virtual bool RemoveUnit(CUnit* unit);
  // Every machine, on type 28: the unit's country removes and kills the unit.
  virtual bool DestroyUnit(CUnit* unit);
  // Host: every unit is taken out of the combat and destroyed.
  virtual void RemoveAllUnits();
  // Every machine, when the combat is marked ended.
  virtual void LeaveAll();
  // Host, from Combat::End: the country list from the remaining units, then the province.
  virtual void OnWon(CCombatSide* loser);
  // Host: _CKVEVT_COMBAT_RETREAT_ to the combat.
  virtual void RequestRetreat(int provinceId);
  // Every machine, from Combat::Retreat.
  virtual void OrderRetreat(int provinceId);
  virtual void Pursue() {}
  // Host: the units march off (or are destroyed); the side breaks.
  virtual void ExecuteRetreat();
  // Every machine: the amount spread over the units by their strength.
  virtual void TakeLosses(float amount);

  // Every machine: takes the unit when the flag is this side's.
  void Join(CUnit* unit, bool asAttacker);
  // Host: out of the combat, then destroyed unless it is a siege's fortress side.
  void RemoveAndDestroy(CUnit* unit);
  CCombatSide* GetOpposingSide() const;
  // Some unit is at once in a field combat and held in a siege.
  bool HasUnitInFieldCombat() const;
  // The loss factor from the opponent's sums: random × 0.01 × V × 0.2.
  void ComputeFactor(const CCombatSide& opponent);
  // Client, for display only: a draw of the presentation generator and the factor it gives.
  // The rule state (random, factor) stays the host's and the game generator is not drawn.
  void RerollForDisplay(const CCombatSide& opponent);
  // The sum of CUnit::GetStrength over the units held now.
  int CurrentStrength() const;
  // The country that leads the side: its first unit's, or when that country no longer
  // exists the next one of the side by id; null when none of them exists.
  CCountry* GetLeadingCountry() const;
  // The ids of the side's countries that still exist: those of the country list, then
  // those of the units it holds now (an annexed country's units fight for the annexer).
  std::vector<int> LiveCountryIds() const;
  // Whether the side may hand losses and removals to the destroy path (not a siege's
  // fortress side).
  bool DestroysKilledUnits() const;
  // The units in side order, for walks that may shorten the list.
  std::vector<CUnit*> UnitsCopy() const;

  int random = 0;
  float factor = 0.0f;
  // Display only, never saved: the client's own roll (RerollForDisplay).
  int displayRandom = 0;
  float displayFactor = 0.0f;
  int totalStrength = 0;
  CList<int> countries;
  int retreatProvince = 0;
  bool retreating = false;
  bool broken = false;
  Combat* combat = nullptr;
  // Kept by id: the country may be annexed while the combat runs.
  int leadingCountryId = 0;
  bool attacker;
};

class CLandCombatSide : public CCombatSide {
 public:
  explicit CLandCombatSide(bool attacker) : CCombatSide(attacker) {}
  CUnitList* GetUnits() override { return &units; }
  CUnitList* GetLandUnits() override { return &units; }
  CUnitList units;
};

class CNavalCombatSide : public CCombatSide {
 public:
  explicit CNavalCombatSide(bool attacker) : CCombatSide(attacker) {}
  CUnitList* GetUnits() override { return &units; }
  CUnitList* GetNavalUnits() override { return &units; }
  CUnitList units;
};
