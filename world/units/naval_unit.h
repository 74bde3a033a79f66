// Fleets: three ship types (ledung, korr, kravell) counted as floats, that carry armies.
#pragma once
#include <memory>

#include "world/units/toughness.h"
#include "world/units/unit.h"

class CLandUnit;
class CUnitList;

class CNavalUnit : public CUnit {
 public:
  // Toughness, weighted size and capacity per ship, by ship type.
  static constexpr int kWeightedSize[kShipTypeCount] = {5, 25, 50};
  static constexpr int kCapacity[kShipTypeCount] = {1, 5, 20};

  // No ships, empty cargo; the sprite a fleet's (culture 1, stand, facing 8, level 1).
  explicit CNavalUnit(CCountry* owner = nullptr);
  // Deletes every army aboard first.
  ~CNavalUnit() override;

  CNavalUnit* AsNavalUnit() override { return this; }
  bool IsNavalUnit() const override { return true; }
  int GetWeightedSize() const override;
  void SetCountry(CCountry* owner) override;
  bool CanEnter(const CProvince* province) override;
  int ChooseRetreatProvince() override;
  void UpdateSpriteLevel() override;
  void EnterProvince(int province) override;
  void CancelAllMovement() override;
  int GetSpeed() const override { return 30; }
  void UpdateStrengthBar() override;
  void ResetSpriteLevel() override;
  float GetAttackValue() const override;
  float GetDefenceValue() const override;
  float GetCombatValue() const override { return GetAttackValue() + GetDefenceValue(); }
  int GetStrength() const override;
  float GetStrengthF() const override { return static_cast<float>(GetStrength()); }
  int CountTroopTypes() const override;
  float LoseInOrder(float losses) override;
  float LoseSpread(float losses) override;
  void DistributeTroops(int n) override;
  std::span<float> Counts() override { return ships; }
  int Toughness(int type) const override { return GetShipToughness(type); }

  // Ship space of the counts truncated to whole ships.
  int GetCapacity() const;
  // The ship space the armies aboard take.
  int GetCargoLoad() const;
  int GetFreeCapacity() const { return GetCapacity() - GetCargoLoad(); }
  // The free ship space holds the armies of the list.
  bool CanCarry(const CList<CUnit*>& armies) const;
  bool HasCargo() const;
  // Puts the army aboard: it leaves its province stack and the map.
  void LoadArmy(CLandUnit* army);
  // The army leaves the cargo (and enters no province).
  void UnloadArmy(CLandUnit* army);
  // The province is land, a neighbour of the fleet's province, and the cargo is not empty.
  bool CanUnloadTo(int province) const;
  bool CanUnload() const;
  // Lands every army aboard into the province, first to last.
  void LandAllArmies(int province);

  float ships[kShipTypeCount] = {};
  std::unique_ptr<CUnitList> cargo;
};

// ledung + 5 korr + 20 kravell.
int GetShipCapacity(const int ships[kShipTypeCount]);
int GetShipCapacity(int ledung, int korr, int kravell);
