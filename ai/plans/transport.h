// The transport plan: carries one army by fleet to a province it cannot reach over land. It
// finds a way over land and sea, walks the army to the coast, asks the King for fleets with
// room for it, lets it board, sails to the unload point, lands it and walks it on; then the
// army goes to the plan that asked and the fleets back to the King.
#pragma once
#include <cstdint>
#include <vector>

#include "ai/plans/province_plan.h"
#include "world/units/unit_list.h"

class CAITransport : public CAIProvincePlan {
 public:
  explicit CAITransport(CAIKing* king) : CAIProvincePlan(king) {}

  int GetPlanType() const override { return kPlanTransport; }
  // Scores the transport of the army to the destination: 1 when a way exists and the
  // country's ships could carry it, else -1.
  void SetTarget(CUnit* army, int destination);
  // Starts the plan with the army (already handed over by the plan that asked).
  void StartWithArmy(CUnit* army);
  // The way from where the army stood to the destination, without the army's province.
  const std::vector<int>& GetRoute() const { return route; }

  // Cancels when the country's ships could no longer carry the army, or when the army has
  // stood ready at the coast for kFleetWaitDays with no fleet of the plan under way (the
  // King's fleets all busy elsewhere); otherwise waits on.
  void WakeUp(int value) override;
  // The army to the parent plan, the fleets to the King; then finished.
  void Finish() override;
  // Cancelled; whatever units are left go to the King.
  void Cancel() override;

  CUnitList* GetArmies() override { return &armies; }
  CUnitList* GetFleets() override { return &fleets; }
  bool OfferArmy(CUnit* army) override;
  // Takes the fleet and sends it to the boarding point; a fleet that cannot get there is
  // held and refused.
  bool OfferFleet(CUnit* fleet) override;
  void OnArmyLost(CUnit* army) override;
  void OnFleetLost(CUnit* fleet) override;
  void OnArmyArrived(CUnit* army) override;
  void OnFleetArrived(CUnit* fleet) override;
  void OnArmyStopped(CUnit* army) override;
  void OnFleetStopped(CUnit* fleet) override;

  // The steps of the crossing.
  void Embark();
  void SailToUnloadPoint();
  void Unload();

  CUnitList armies;
  CUnitList fleets;
  std::vector<int> route;
  // The sea province where the army boards; later the land province where it lands. Null
  // when the way has no sea step.
  CProvince* legPoint = nullptr;
  bool seaLegPending = true;
  // The game day (CDate::DayCount) of the first wake-up that found the army waiting at the
  // coast for fleets; -1 while it is not waiting.
  std::int32_t waitingSince = -1;

  // How long an army ready at the coast waits for fleets that do not come.
  static constexpr std::int32_t kFleetWaitDays = 60;

 private:
  // The army stands ashore with no step left to walk, the boarding not ordered yet, and no
  // fleet of the plan is on its way to the boarding point.
  bool WaitsForFleets() const;
  // The capacity of every ship of the plan's country.
  int CountryShipCapacity() const;
  // An army just ashore at the unload point is sent along the rest of the way; false when
  // there is nothing left to walk.
  bool WalkOn(CUnit* army);
  // The fleet of the plan with the most free room at the leg point; null when none.
  CUnit* RoomiestFleetAtLegPoint(int& room) const;
};
