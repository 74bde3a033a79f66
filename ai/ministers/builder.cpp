#include "ai/ministers/builder.h"

#include "ai/agents/notification_hub.h"
#include "ai/plans/improvement_plan.h"
#include "platform/random.h"
#include "world/country/country.h"
#include "world/map/province.h"
#include "world/units/construction.h"

void CAIBuilder::Start() {
  CAIAgent::Start();
  Subscribe(kAIPeace, false);
  Subscribe(kAIWarDeclared, false);
  ScheduleNextPlanning(1);
}

void CAIBuilder::Stop() {
  Unsubscribe(kAIWarDeclared);
  Unsubscribe(kAIPeace);
  CAIAgent::Stop();
}

void CAIBuilder::ScheduleNextPlanning(int days) {
  ++pendingWakeUps_;
  ScheduleWakeUp(days, 0);
}

void CAIBuilder::WakeUp(int /*value*/) {
  if (pendingWakeUps_ > 0) --pendingWakeUps_;
  PlanImprovement();
}

void CAIBuilder::OnChildFinished(CAIAgent* child) {
  // The plan has just ordered its building; the world marks it only when the order is
  // handled, after this planning.
  const CProvince* ordered =
      child && child->IsPlan() ? child->AsPlan()->GetTargetProvince() : nullptr;
  RemoveChild(child);
  PlanImprovement(ordered);
}

void CAIBuilder::OnChildCancelled(CAIAgent* child) {
  RemoveChild(child);
  // Without this the chain of wake-ups would end here for good: at peace, and at war too
  // when the war ends with no peace that names the country (its wake-ups at war keep one
  // pending from then on).
  if (active && pendingWakeUps_ == 0) ScheduleNextPlanning(15 + platform::GameRand() % 30);
}

void CAIBuilder::OnPeace(CCountry* first, CCountry* second) {
  if (!owner || (first != owner && second != owner) || owner->IsAtWarWithAnyone()) return;
  PlanImprovement();
}

void CAIBuilder::OnWarDeclared(CCountry* declaring, CCountry* declaredUpon) {
  if (!owner || (declaring != owner && declaredUpon != owner)) return;
  while (!children.IsEmpty()) {
    CAIAgent* child = children.First().Item();
    if (child) child->Cancel();
    // A child whose report did not come back is unlinked here, so the loop ends.
    if (!children.IsEmpty() && children.First().Item() == child) children.RemoveNode(children.First());
  }
}

void CAIBuilder::PlanImprovement(const CProvince* ordered) {
  if (!children.IsEmpty() || !owner) return;
  if (owner->IsAtWarWithAnyone()) {
    // A war can end without a peace that names this country: its last enemy annexed by a
    // third country. One wake-up kept pending finds the country at peace then.
    if (pendingWakeUps_ == 0) ScheduleNextPlanning(15 + platform::GameRand() % 30);
    return;
  }
  CAIKing* king = GetKing();
  CAIBuildImprovementPlan probe(king);
  probe.SetParent(this);
  int best = 0;
  CProvince* bestProvince = nullptr;
  int bestKind = 0;
  for (int number : owner->ownedprovinces) {
    CProvince* province = GetProvince(number);
    // A province with a building under way can start no other until it is done: its plan
    // would hold the money until the cancel.
    if (!province || province == ordered || HasBuildingUnderWay(*province)) continue;
    for (int kind = 0; kind < kBuildingKindCount; ++kind) {
      probe.SetTarget(province, kind);
      if (static_cast<float>(best) < probe.score) {
        best = static_cast<int>(probe.score);
        bestProvince = province;
        bestKind = kind;
      }
    }
  }
  if (bestProvince) {
    auto* plan = new CAIBuildImprovementPlan(king);
    plan->SetParent(this);
    plan->SetTarget(bestProvince, bestKind);
    AdoptChild(plan);
    plan->Start();
  }
  // With nothing to plan, one wake-up of its own pending is enough: a peace with one pending
  // would otherwise start a second chain that no waiting plan ever ends.
  if (bestProvince || pendingWakeUps_ == 0) ScheduleNextPlanning(15 + platform::GameRand() % 30);
}
