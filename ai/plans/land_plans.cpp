/*
 * Scores provinces for land fighting, works out the strength each fight needs, and runs the fight
 * from the first army to its end. A candidate is scored through SetTarget, where -1 is a refusal;
 * after Start, armies come in through OfferArmy, and wake-ups decide when to engage, finish or
 * give up. The conquest and the invasion build on the land attack and share its army list, request
 * and subscriptions, replacing the target test, the end condition and the handling of armies.
 */
#include "ai/plans/land_plans.h"

#include <algorithm>

#include "ai/agents/king.h"
#include "ai/agents/needs.h"
#include "ai/agents/notification_hub.h"
#include "ai/areas/area_graph.h"
#include "platform/random.h"
#include "world/combat/combat.h"
#include "world/country/country.h"
#include "world/map/province.h"
#include "world/units/unit.h"

namespace {

// A null country, a null province or a province without an owner counts as not at war, so callers
// need no null checks of their own.
bool IsAtWarWithOwnerOf(const CCountry* country, const CProvince* province) {
  const CCountry* holder = province ? province->GetOwner() : nullptr;
  return country && holder && country->IsAtWarWith(holder->GetCountryId());
}

}  // namespace

// The land attack

void CAILandAttackPlan::SetTarget(CProvince* province, CArea* area) {
  ResetScore();
  target = province;
  // IsDone takes no province and looks at the plan's own target, so the target has to be stored
  // before this test.
  if (!province || !province->IsLand() || (area && province->area != area) || IsDone()) {
    score = -1.0f;
    return;
  }
  // A negative rating is lifted to 0 first, so an accepted province scores at least 20: a rating
  // of -8 gives 20, one of 12 gives 32.
  score = std::max(0.0f, RateProvinceForAttack(province)) + 20.0f;
}

float CAILandAttackPlan::UpdateRequiredStrength() { return AttackRequiredStrength(); }

bool CAILandAttackPlan::IsDone() { return TargetClear(); }

bool CAILandAttackPlan::ShouldFollow(CProvince* province) {
  return province && province->IsLand() && owner && owner->IsOwnOrEnemyProvince(province) &&
         platform::GameRand() % 100 < 40;
}

void CAILandAttackPlan::UpdateReinforcements() {
  if (KeepOpenRequest(kResourceArmy)) return;
  // A plan that needs a strength of 1 or less sends the King no request.
  if (requiredStrength > 1.0f) {
    if (CAIKing* k = GetKing()) k->RequestArmy(this, requiredStrength, 1.0f, 1.0f, target);
  }
}

// Start and Stop must name the same event, or the subscription to arrivals would outlive the
// plan's work.
void CAILandAttackPlan::Start() { StartCombat(kAIArmyArrived); }

void CAILandAttackPlan::Stop() { StopCombat(kAIArmyArrived); }

void CAILandAttackPlan::WakeUp(int value) {
  if (active && engaged) ScheduleWakeUp(5 + platform::GameRand() % 5, 0);
  CAICombat::WakeUp(value);
}

bool CAILandAttackPlan::OfferArmy(CUnit* army) {
  return OfferUnitWith(army, &CAIAgent::TakeAndMoveUnit);
}

void CAILandAttackPlan::OnArmyLost(CUnit* army) { OnUnitLost(army); }

void CAILandAttackPlan::OnArmyArrived(CUnit* army) { OnUnitArrived(army); }

void CAILandAttackPlan::OnArmyCombatStarted(CUnit* army) { OnUnitCombatStarted(army, true); }

// The conquest

void CAIConquerPlan::SetTarget(CProvince* province, CArea* /*area*/) {
  ResetScore();
  target = province;
  if (!IsAtWarWithOwnerOf(owner, province)) {
    score = -1.0f;
    return;
  }
  const float rating = RateProvinceForDefence(province) + 30.0f;
  float attack = 0.0f;
  float defence = 0.0f;
  SumEnemyStrength(province, attack, defence);
  float value = rating - (attack + defence);
  // A strongly held province is not refused, only rated low. With a rating of 40 and enemy
  // strengths of 12 and 8 the score is 20 + 15 = 35; with 50 enemies the value of -10 becomes 1.1
  // and the score 16.1.
  if (value <= 0.1f) value = 1.1f;
  score = value + 15.0f;
}

float CAIConquerPlan::UpdateRequiredStrength() {
  if (!target || !target->GetOwner()) return 0.0f;
  float ea = 0.0f;
  float ed = 0.0f;
  float na = 0.0f;
  float nd = 0.0f;
  SumEnemyStrength(target, ea, ed);
  SumEnemyStrengthAround(target, na, nd);
  float attack = ea + 0.5f * na;
  float defence = ed + 0.5f * nd;
  // The floor applies to attack and defence separately, so even an empty province asks for a real
  // army. Fortress level 2 gives 20060 for each, 40120 together, and terrain 2 adds a tenth:
  // 44132.
  const float least = 7530.0f * static_cast<float>(target->GetFortressLevel()) + 5000.0f;
  attack = std::max(attack, least);
  defence = std::max(defence, least);
  const float k = target->terrain == 2 ? 11.0f : 10.0f;
  requiredStrength = k * 0.1f * attack + k * 0.1f * defence;
  return requiredStrength;
}

bool CAIConquerPlan::CanAttack() {
  if (engaged) return false;
  const int fortress = target ? target->GetFortressLevel() : 0;
  // The armies must also match the fortress, whatever the enemy strength: level 3 needs a total of
  // at least 300.
  if (CUnitList::SumStrength(armies) < 100 * fortress) return false;
  return AttackStrength() > EnemyStrength();
}

// Peace with the holder, a new holder that is not an enemy and a missing target all end the
// conquest alike.
bool CAIConquerPlan::IsDone() { return !IsAtWarWithOwnerOf(owner, target); }

// Replaces the land attack's wake-up instead of extending it, so both branches below have to
// schedule the next one themselves.
void CAIConquerPlan::WakeUp(int /*value*/) {
  if (!active) return;
  // A conquest that has its province (taken with or without a fight) is over.
  if (IsDone()) {
    Finish();
    return;
  }
  Reconsider();
  if (!engaged) {
    if (CanAttack()) Engage();
    ScheduleWakeUp(AIRandomDelay(10, 15), 0);
  } else {
    ScheduleWakeUp(5 + platform::GameRand() % 5, 0);
  }
}

bool CAIConquerPlan::OfferArmy(CUnit* army) {
  return OfferUnitWith(army, &CAIAgent::TakeAndMoveArmy);
}

// The invasion

void CAIInvasionPlan::SetTarget(CProvince* province, CArea* /*area*/) {
  if (!province || province->harbourValue == 0) {
    score = -1.0f;
    return;
  }
  ResetScore();
  target = province;
  // Every coastal province gets the same score, so it does not rank one landing place above
  // another.
  score = 75.0f;
}

bool CAIInvasionPlan::IsDone() {
  if (!target || !owner) return true;
  const CCountry* holder = target->GetOwner();
  if (!holder || holder == owner || !owner->IsOwnOrEnemyProvince(target)) return true;
  return !owner->IsAtWarWith(holder->GetCountryId());
}

void CAIInvasionPlan::WakeUp(int value) {
  CAILandAttackPlan::WakeUp(value);
  // The land attack's wake-up may have ended the plan, so its state is tested again before going
  // on.
  if (!active || finished || cancelled) return;
  // Units held for a chain of plans are kept by its root plan, so that is where to look for them.
  const CAIPlan* root = rootPlan && IsLiveAgent(rootPlan) ? rootPlan : this;
  if (!root->heldUnits.IsEmpty() && platform::GameRand() % 100 < 50 && armies.IsEmpty() &&
      children.IsEmpty()) {
    Cancel();
  }
}

bool CAIInvasionPlan::OfferArmy(CUnit* army) {
  if (!army) return false;
  if (army->location == TargetId()) {
    TakeUnit(army);
    return true;
  }
  if (SendUnit(army, TargetId())) return true;
  // An army that cannot be sent is bounced, and the request is brought up to date so that another
  // army can still come.
  BounceUnit(army);
  UpdateReinforcements();
  return false;
}

void CAIInvasionPlan::OnChildCancelled(CAIAgent* child) {
  RemoveChild(child);
  // A transport cancelled by the invasion's own cancel (or stop) is not reported again.
  if (active && !cancelled && !finished) Cancel();
}
