/*
 * Settles a declaration of war within Start: CanDeclare leads either to Finish, which sends the
 * request to the country, or to Cancel.
 */
#include "ai/plans/declare_war_plan.h"

#include "world/country/country.h"

void CAIDeclareWarPlan::InitDeclaration(CAIAgent* newParent, int targetCountry) {
  CAIPlan::SetParent(newParent);
  target_ = targetCountry;
}

void CAIDeclareWarPlan::SetPriority(float) {
  ResetScore();
  score = 10.0f;
}

bool CAIDeclareWarPlan::CanDeclare() const {
  return owner && owner->CanDeclareWar(target_) && RootScore() > 0.001f;
}

void CAIDeclareWarPlan::Start() {
  CAIPlan::Start();
  if (CanDeclare()) {
    Finish();
  } else {
    Cancel();
  }
}

void CAIDeclareWarPlan::Finish() {
  // Finish does not repeat the CanDeclare test made in Start.
  if (owner) owner->RequestSetupWar(target_);
  CAIPlan::Finish();
}

void CAIDeclareWarPlan::Cancel() { CAIPlan::Cancel(); }
