// Armies: five troop types (spear, sword, horse, knight, crossbow) counted as floats, with
// strength, attack and defence by terrain, speed, ship space, retreat, boarding and landing.
#pragma once
#include "world/units/toughness.h"
#include "world/units/unit.h"

class CLandUnit : public CUnit {
 public:
  // Weighted size and ship space per man, by troop type.
  static constexpr int kWeightedSize[kTroopTypeCount] = {1, 2, 10, 15, 2};
  static constexpr float kShipSpace[kTroopTypeCount] = {0.01f, 0.04f, 0.1f, 0.1f, 0.04f};

  // No troops, no carrier; the sprite an army's (culture 1, stand, facing 8, level 1).
  explicit CLandUnit(CCountry* owner = nullptr);
  // Leaves the carrier's cargo first.
  ~CLandUnit() override;

  CLandUnit* AsLandUnit() override { return this; }
  bool IsLandUnit() const override { return true; }
  int GetWeightedSize() const override;
  // The country's unit palette, then the base.
  void SetCountry(CCountry* owner) override;
  bool CanEnter(const CProvince* province) override;
  int ChooseRetreatProvince() override;
  void UpdateSpriteLevel() override;
  int GetSpeed() const override;
  void UpdateStrengthBar() override;
  CList<CUnit*>* GetContainingList() override;
  void ResetSpriteLevel() override;
  float GetAttackValue() const override;
  float GetDefenceValue() const override;
  float GetCombatValue() const override { return GetAttackValue() + GetDefenceValue(); }
  int GetStrength() const override;
  float GetStrengthF() const override;
  int CountTroopTypes() const override;
  float LoseInOrder(float losses) override;
  float LoseSpread(float losses) override;
  void DistributeTroops(int n) override;
  std::span<float> Counts() override { return troops; }

  // The ship space the army needs.
  int GetCargoSize() const;
  // Boards the fleet (army on land), lands from it into the province (army aboard), or,
  // without a fleet, enters the province.
  void BoardOrLand(int province, CNavalUnit* fleet);

  // The toughness of a troop type for this army's country.
  int Toughness(int type) const override;

  float troops[kTroopTypeCount] = {};
  CNavalUnit* carrier = nullptr;
};

// The ship space of five troop counts.
int GetCargoSizeOfTroops(const int troops[kTroopTypeCount]);
// The per-unit factor that the accounts book for a new army.
float UnitBaseFactor();
