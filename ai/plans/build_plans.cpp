/*
 * Raises armies and fleets in batches, one province at a time. Start asks the King for a province,
 * ReceiveProvince sizes a batch for it and asks for its price, and OnMoneyReceived orders the
 * batch once the budget covers that price. The order then sits in waiting until the unit comes
 * back or is cancelled. wanted falls when a batch is ordered and rises again on a cancelled
 * raising, and FinishWhenDone reads it together with waiting to choose between another province
 * and the end. The army and fleet plans supply the price, capacity, order and province pool.
 */
#include "ai/plans/build_plans.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <span>

#include "ai/agents/king.h"
#include "platform/random.h"
#include "world/country/country.h"
#include "world/map/province.h"
#include "world/units/unit.h"

CAIBuildPlan::CAIBuildPlan(CAIKing* king, const Counts& unitSizes) : CAIFundedPlan(king) {
  // A step of at least 1 keeps the division in ReceiveProvince from dividing by zero.
  for (int i = 0; i < kKinds; ++i) unitSize[i] = std::max(unitSizes[i], 1);
  weights.fill(1.0f);
}

bool CAIBuildPlan::WantsMoreThanAStep() const {
  for (int i = 0; i < kKinds; ++i) {
    // The test is strict: a remainder of exactly one step, or less, does not bring another
    // province.
    if (wanted[i] > unitSize[i]) return true;
  }
  return false;
}

bool CAIBuildPlan::IsWaitingFor(const CObjectId& id) const {
  return std::any_of(waiting.begin(), waiting.end(),
                     [&](const Construction& entry) { return entry.id == id; });
}

CProvince* CAIBuildPlan::TakeWaiting(const CObjectId& id) {
  auto it = std::find_if(waiting.begin(), waiting.end(),
                         [&](const Construction& entry) { return entry.id == id; });
  if (it == waiting.end()) return nullptr;
  CProvince* province = it->province;
  waiting.erase(it);
  return province;
}

void CAIBuildPlan::EnsureSomethingWanted() {
  if (std::accumulate(wanted.begin(), wanted.end(), 0) != 0) return;
  wanted[0] = 100;
  score = -1.0f;
}

void CAIBuildPlan::FinishWhenDone() {
  if (WantsMoreThanAStep()) {
    RequestAnotherProvince();
  } else if (active && !IsWaiting()) {
    Finish();
  }
}

// Lifecycle

void CAIBuildPlan::Start() {
  CAIProvincePlan::Start();
  RequestAnotherProvince();
}

void CAIBuildPlan::Stop() {
  CAIAgent::Stop();
  // The list is emptied before any province goes back, so a call that re-enters the plan finds
  // nothing waiting.
  const std::vector<Construction> under = std::exchange(waiting, {});
  for (const Construction& entry : under) {
    if (entry.province) ReturnProvince(entry.province);
    if (CUnit* unit = FindUnit(entry.id); unit && unit->agent == this) unit->SetAgent(nullptr);
  }
}

void CAIBuildPlan::Finish() {
  // Cleared first so that FinishWhenDone, if reached during the ending, does not ask for another
  // province.
  wanted.fill(0);
  CAIProvincePlan::Finish();
}

void CAIBuildPlan::Cancel() {
  wanted.fill(0);
  CAIProvincePlan::Cancel();
}

// Provinces and money

void CAIBuildPlan::ReceiveProvince(CProvince* province) {
  if (!province) return;
  offered.Append(province);
  // The limit is shared by the types in index order. With 100 and 40 wanted, steps of 40 and a
  // limit of 3, the first type takes (100 + 20) / 40 = 3 steps and the second gets none.
  int limit = Capacity(province);
  bool any = false;
  for (int i = 0; i < kKinds; ++i) {
    // The wanted count rounded to whole raising steps, as far as the province can take.
    batch[i] = std::min((wanted[i] + unitSize[i] / 2) / unitSize[i], limit);
    limit -= batch[i];
    any = any || batch[i] > 0;
  }
  if (!any) {
    batch.fill(0);
    ReturnProvince(province);
    FinishWhenDone();
    return;
  }
  // Steps become counts: 3 steps of 40 make 120, which may exceed the 100 wanted and later leave
  // wanted at -20.
  for (int i = 0; i < kKinds; ++i) batch[i] *= unitSize[i];
  const float cost = Cost(province);
  requested += cost;
  if (king) king->RequestMoney(this, cost);
}

void CAIBuildPlan::OnMoneyReceived() {
  if (std::all_of(wanted.begin(), wanted.end(), [](int n) { return n <= 0; })) {
    Finish();
    return;
  }
  if (offered.IsEmpty()) return;
  // Money may come in parts; the 0.01 absorbs float rounding.
  if (budget + 0.01f < requested) return;
  CProvince* province = offered.First().Item();
  // The price is worked out again, as it may have changed since the request. If 300 was asked and
  // the batch now costs 320, only the missing 20 is requested.
  const float cost = Cost(province);
  if (requested + 0.01f < cost) {
    const float more = cost - requested;
    requested = cost;
    if (king) king->RequestMoney(this, more);
    return;
  }
  offered.RemoveAll();
  requested = 0.0f;
  WithdrawNeed(kResourceMoney);
  bool stepReady = false;
  for (int i = 0; i < kKinds; ++i) stepReady = stepReady || batch[i] >= unitSize[i];
  if (stepReady && CanRaise(province)) {
    if (budget > cost && king) GiveMoney(king, budget - cost);
    const CObjectId id = NewObjectId();
    StartBuilding(id, province);
    waiting.push_back({id, province});
    // Subtracted only once ordered, so a refused batch stays wanted.
    for (int i = 0; i < kKinds; ++i) wanted[i] -= batch[i];
  } else {
    ReturnProvince(province);
    if (king) GiveMoney(king, budget);
  }
  batch.fill(0);
  FinishWhenDone();
}

// Units

bool CAIBuildPlan::TakeFinishedUnit(CUnit* unit) {
  if (!unit || !IsWaitingFor(unit->Id())) return true;
  if (CProvince* province = TakeWaiting(unit->Id())) ReturnProvince(province);
  // The parent has first call on the unit; the King is tried only if the parent is missing or
  // refuses, and not twice when he is the parent himself.
  if (!OfferUnit(parent && IsLiveAgent(parent) ? parent : nullptr, unit) && king &&
      IsLiveAgent(king) && king != parent) {
    OfferUnit(king, unit);
  }
  if (active && !IsWaiting() && !WantsMoreThanAStep()) Finish();
  return true;
}

void CAIBuildPlan::OnRaisingCancelled(CUnit* unit) {
  if (!unit) return;
  const std::span<float> counts = unit->Counts();
  for (std::size_t i = 0; i < counts.size() && i < static_cast<std::size_t>(kKinds); ++i) {
    // Rounded up, so a count of 39.2 is wanted again as 40; added before OnConstructionCancelled,
    // whose FinishWhenDone reads wanted.
    wanted[i] += static_cast<int>(std::ceil(counts[i]));
  }
  OnConstructionCancelled(unit);
}

void CAIBuildPlan::OnConstructionCancelled(CUnit* unit) {
  if (unit && IsWaitingFor(unit->Id())) {
    CProvince* province = TakeWaiting(unit->Id());
    unit->SetAgent(nullptr);
    if (province) ReturnProvince(province);
  }
  // While an offered province still awaits its money, OnMoneyReceived takes this decision later.
  if (offered.IsEmpty()) FinishWhenDone();
}

// The build-army plan

void CAIBuildArmyPlan::SetTarget(float /*strength*/, int /*count*/, CProvince* province) {
  ResetScore();
  target = province;
  wanted.fill(0);
  if (province && province->terrain == 0) {
    // Remainders 51 to 99 choose knights and 0 to 50 swords, a near even split.
    if (platform::GameRand() % 100 > 50) {
      wanted[kTroopKnight] = CCountry::GetTroopCostDivisor(kTroopKnight);
    } else {
      wanted[kTroopSword] = CCountry::GetTroopCostDivisor(kTroopSword);
    }
  } else {
    wanted[kTroopSpear] = CCountry::GetTroopCostDivisor(kTroopSpear);
  }
  weights.fill(1.0f);
  EnsureSomethingWanted();
}

float CAIBuildArmyPlan::Cost(CProvince* /*province*/) {
  return owner ? owner->RateArmy(batch.data()) : 0.0f;
}

int CAIBuildArmyPlan::Capacity(CProvince* province) {
  return province ? province->GetTaxIncomeInt() : 0;
}

bool CAIBuildArmyPlan::CanRaise(CProvince* province) {
  return owner && province && owner->CanRaiseArmyIn(province->Number(), batch.data());
}

void CAIBuildArmyPlan::StartBuilding(const CObjectId& id, CProvince* province) {
  // Ordered under the plan's own id: the army comes back to the plan when it is finished.
  if (owner && province) owner->RequestBuildArmy(id, province->Number(), batch.data(), Id());
}

void CAIBuildArmyPlan::RequestAnotherProvince() {
  if (king) king->RequestProvince(this, target);
}

void CAIBuildArmyPlan::ReturnProvince(CProvince* province) {
  if (king && IsLiveAgent(king)) GiveProvince(king, province);
}

// The build-fleet plan

void CAIBuildFleetPlan::SetTarget(CProvince* province) {
  ResetScore();
  target = province;
  wanted.fill(0);
  bool found = false;
  for (int type : {kShipKravell, kShipKorr, kShipLedung}) {
    // The types are tried in this order and the first one answered with 0 is taken.
    if (owner && province && owner->CheckShipType(type, province->Number()) == 0) {
      wanted[type] = CCountry::GetShipCostDivisor(type);
      found = true;
      break;
    }
  }
  if (!found) score = -1.0f;
  EnsureSomethingWanted();
}

float CAIBuildFleetPlan::Cost(CProvince* /*province*/) {
  return owner ? owner->RateFleet(batch.data()) : 0.0f;
}

int CAIBuildFleetPlan::Capacity(CProvince* province) {
  return province ? province->GetTaxWeight() : 0;
}

bool CAIBuildFleetPlan::CanRaise(CProvince* province) {
  return owner && province && owner->CanRaiseFleetIn(province->Number(), batch.data());
}

void CAIBuildFleetPlan::StartBuilding(const CObjectId& id, CProvince* province) {
  // Ordered without an agent: the finished fleet goes to the King.
  if (owner && province) owner->RequestBuildFleet(id, province->Number(), batch.data(), g_NullId);
}

void CAIBuildFleetPlan::RequestAnotherProvince() {
  if (king) king->RequestCoastalProvince(this, target);
}

void CAIBuildFleetPlan::ReturnProvince(CProvince* province) {
  if (king && IsLiveAgent(king)) GiveCoastalProvince(king, province);
}
