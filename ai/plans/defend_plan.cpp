/*
 * Turns the strength of neighbouring powers into garrisons for one land area. SetTarget and each
 * peacetime WakeUp run ComputeThreat through UpdateStrength, and RedistributeGarrisons divides the
 * resulting defenceStrength among new garrison children by province score. Running garrisons are
 * cancelled first, so the shares of one round do not add to those of the last.
 */
#include "ai/plans/defend_plan.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "ai/agents/king.h"
#include "ai/areas/area_graph.h"
#include "ai/plans/garrison_plan.h"
#include "world/country/country.h"
#include "world/country/relations.h"
#include "world/map/province.h"
#include "world/units/unit.h"
#include "world/units/unit_list.h"

namespace {

constexpr float kLeastStrength = 5000.0f;

bool IsAllied(const CCountry* country, const CCountry* other) {
  if (!country || !other || !country->relations) return false;
  const Relation* relation = country->relations->Get(other->GetCountryId());
  return relation && relation->alliance;
}

}  // namespace

void CAIDefendPlan::ComputeThreat() {
  threat = 0.0f;
  if (!area || area->links.IsEmpty()) return;
  for (const CAreaLink* link : area->links) {
    const CCountry* holder = GetAreaOwner(link->area);
    if (!holder) continue;
    const float value = CUnitList::SumCombatValue(holder->units);
    if (IsAllied(owner, holder)) {
      // With 60,000 from a neighbour and 20,000 from an ally, the threat is (60,000 - 9,000) x 0.1
      // = 5,100.
      threat -= 0.45f * value;
    } else {
      threat += value;
    }
  }
  threat *= 0.1f;
}

void CAIDefendPlan::UpdateStrength() {
  ComputeThreat();
  defenceStrength = std::max(threat, kLeastStrength);
  const float income = owner ? owner->GetYearlyIncome() : 0.0f;
  const float cap = budgetFactor * income * 10000.0f;
  // The cap comes after the minimum and can undercut it: factor 0.1 and income 4 give 4,000, not
  // 5,000.
  if (cap < defenceStrength) defenceStrength = cap;
}

void CAIDefendPlan::SetTarget(CProvince* province, CArea* target_area) {
  area = target_area ? target_area->AsLandArea() : nullptr;
  target = province;
  UpdateStrength();
  ResetScore();
  score = 20.0f;
}

void CAIDefendPlan::Start() {
  CAIProvincePlan::Start();
  ScheduleWakeUp(AIRandomDelay(1, 2), 0);
}

void CAIDefendPlan::WakeUp(int /*value*/) {
  if (!active) return;
  if (owner && !owner->IsAtWarWithAnyone()) {
    UpdateStrength();
    CancelGarrisons();
    RedistributeGarrisons();
  }
  ScheduleWakeUp(AIRandomDelay(120, 120), 0);
}

void CAIDefendPlan::CancelGarrisons() {
  // Cancelling removes the child from children through OnChildCancelled, so a copy is walked and
  // each entry is checked to be still there.
  for (CAIAgent* child : Snapshot(children)) {
    if (children.Contains(child) && child->active) child->Cancel();
  }
}

void CAIDefendPlan::RedistributeGarrisons() {
  if (!active) return;
  CancelGarrisons();
  // The probe scores the provinces; it is never started.
  CAIGarrisonPlan probe(GetKing());
  std::vector<std::pair<CProvince*, float>> noted;
  float total = 0.0f;
  if (area) {
    for (CProvince* province : area->provinces) {
      if (province->Number() == 0) continue;
      probe.SetTarget(province);
      if (probe.score > 5.0f) {
        total += probe.score;
        noted.emplace_back(province, probe.score);
      }
    }
  }
  if (noted.empty()) {
    if (!target) return;
    probe.SetTarget(target);
    // The added 1 keeps the divisor above zero when the province scores 0.
    total = probe.score + 1.0f;
    noted.emplace_back(target, probe.score);
  }
  for (const auto& [province, own] : noted) {
    auto* garrison = new CAIGarrisonPlan(GetKing());
    garrison->SetParent(this);
    garrison->SetTarget(province);
    AdoptChild(garrison);
    // Scores 6 and 9 with strength 5,000 give shares of 2,000 and 3,000.
    garrison->StartWithShare(own * defenceStrength / total);
  }
}

void CAIDefendPlan::OnArmyArrived(CUnit* army) {
  if (army) MergeUnit(army);
}
