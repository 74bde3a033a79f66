// The fight for a fortified province: the attackers against the fortress and its garrison,
// in cover (no phases), siege (a monthly step that wears the fortress value down) or
// assault (a daily battle against the garrison) mode, until the fortress falls or a side
// breaks.
#pragma once
#include <memory>

#include "world/combat/combat.h"
#include "world/combat/combat_side.h"

class CLandUnit;
class CUnitSprite;

class CSiegeAttackerSide : public CLandCombatSide {
 public:
  CSiegeAttackerSide() : CLandCombatSide(true) {}
  // The base request; units left on the side afterwards are taken out and destroyed.
  void RequestRetreat(int provinceId) override;
};

class CFortressSide : public CLandCombatSide {
 public:
  explicit CFortressSide(CProvince* province) : CLandCombatSide(false), province(province) {}
  ~CFortressSide() override;
  bool IsFortressSide() const override { return true; }
  int GetFortressLevel() const override;
  bool RemoveUnit(CUnit* unit) override;
  bool DestroyUnit(CUnit*) override { return true; }
  void LeaveAll() override;
  void ExecuteRetreat() override { Fall(); }

  // Every machine: the garrison army of the owner joins the side.
  void CreateGarrison(int ignored, const CObjectId& unitId, int spears);
  // Host: the fortress may lose levels; the side breaks.
  void Fall();
  // Host: _CKVEVT_FORTRESS_DAMAGE_ to the province with 20 % chance.
  void DamageFortress(float levels);
  CLandUnit* GetGarrison() const;

  CProvince* province;

 private:
  void DeleteGarrison();
};

class Siegecombat : public Combat {
 public:
  // Always in siege mode; on the host the garrison is made and the first step scheduled.
  Siegecombat(CProvince* province, const CObjectId& id);
  ~Siegecombat() override;

  int HandleEvent(CKVEvent* event) override;
  const char* GetTypeName() const override { return "Siegecombat"; }
  Siegecombat* AsSiegecombat() override { return this; }
  void ApplyLosses(int kind, float amount, bool attackersSuffer) override;
  bool JoinIfHostile(CUnit* unit) override;
  void Start() override;
  void ScheduleNextPhase() override;
  void PhaseStep() override;

  int GetFortressValue() const { return fortressValue; }
  void SetFortressValue(int value) { fortressValue = value; }
  void ClearDecisive() { decisive = false; }

  // Host: to assault unless already in it.
  void StartAssault();
  void RequestChangeMode(int mode);
  // Every machine.
  void ChangeMode(int mode);
  // Host: the monthly step.
  void SiegeStep();
  // Every machine, when the province changed owner: the garrison now belongs to the new
  // owner; on the host the siege ends as a draw.
  void OnProvinceOwnerChanged();
  CFortressSide* GetFortressSide() const;
  CUnitSprite* GetPicture() const { return picture.get(); }

  int fortressValue = 0;
  std::unique_ptr<CUnitSprite> picture;

  // Set by the saved-game reader around the creation of a read siege: the garrison's spear
  // count that the host sends instead of level x 100, so every machine gets the saved one.
  static int s_readGarrisonSpears;
  // The garrison id of the siege being read; the null id: a new id.
  static CObjectId s_readGarrisonId;

 private:
  void WithdrawPhases();
};
