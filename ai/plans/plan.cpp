/*
 * Ties a plan to its King, its parent and the root plan of its chain. A new plan is its own root;
 * SetParent replaces that with the parent's root, and from then on calls about held units made on
 * a sub-plan act on the root's set. Priority is compared through the roots too. Kill and the
 * destructor both make the King release the plan, so that he keeps no pointer to it.
 */
#include "ai/plans/plan.h"

#include <array>

#include "ai/agents/king.h"
#include "world/session/globals.h"
#include "world/units/unit.h"

namespace {

// PlanTypeName uses the plan type as the index, so the names must stay in the order of AIPlanType:
// 24 has to be the declaration of war. A name too few would still compile and leave a null pointer
// at the end.
constexpr std::array<const char*, kPlanTypeCount> kPlanTypeNames = {
    "_CAI_PLAN_GATHERARMIES_",      "_CAI_PLAN_GATHERFLEETS_",      "_CAI_PLAN_LANDATTACK_",
    "_CAI_PLAN_NAVALATTACK_",       "_CAI_PLAN_MOVEARMY_",          "_CAI_PLAN_MOVEFLEET_",
    "_CAI_PLAN_TRANSPORT_",         "_CAI_PLAN_BUILDARMY_",         "_CAI_PLAN_BUILDFLEET_",
    "_CAI_PLAN_LANDCOMBAT_",        "_CAI_PLAN_NAVALCOMBAT_",       "_CAI_PLAN_CONQUER_",
    "_CAI_PLAN_DEFEND_",            "_CAI_PLAN_NAVALDEFEND_",       "_CAI_PLAN_BREAKBLOCKADE_",
    "_CAI_PLAN_BLOCKADE_",          "_CAI_PLAN_INVASION_",          "_CAI_PLAN_GARRISON_",
    "_CAI_PLAN_BOOST_STABILITY_",   "_CAI_PLAN_BOOST_TRADE_",       "_CAI_PLAN_BOOST_PRODUCTION_",
    "_CAI_PLAN_BOOST_LANDTECH_",    "_CAI_PLAN_BOOST_NAVALTECH_",   "_CAI_PLAN_BUILD_MANUFACTORY_",
    "_CAI_PLAN_DECLARE_WAR_",       "_CAI_PLAN_LEAVE_ALLIANCE_",    "_CAI_PLAN_OFFER_PEACE_",
    "_CAI_PLAN_INVITE_TO_ALLIA_",   "_CAI_PLAN_BUILD_BAILIFF_",     "_CAI_PLAN_BUILD_CITYRIGHTS_",
    "_CAI_PLAN_BUILD_COURTHOUSE_",  "_CAI_PLAN_BUILD_FORTRESS_",    "_CAI_PLAN_BUILD_BARRACK_",
    "_CAI_PLAN_BUILD_SHIPYARD_",    "_CAI_PLAN_BUILD_IMPROVEMENT_",
};

}  // namespace

const char* PlanTypeName(int type) {
  if (type < 0 || type >= kPlanTypeCount) return "_CAI_PLAN_UNDEFINED_";
  return kPlanTypeNames[static_cast<std::size_t>(type)];
}

CAIPlan::CAIPlan(CAIKing* king)
    : CAIAgent(king ? king->owner : nullptr), king(king), rootPlan(this) {}

CAIPlan::~CAIPlan() {
  // The King may be gone before the plan, so he is checked before use. If the King pointer is this
  // very object, nothing is called on it, as its derived part is already destroyed here.
  if (king && king != static_cast<CAIAgent*>(this) && IsLiveAgent(king)) king->ReleasePlan(this);
}

void CAIPlan::SetParent(CAIAgent* newParent) {
  CAIPlan* parentPlan = newParent && newParent->IsPlan() ? newParent->AsPlan() : nullptr;
  // The root is copied once, and sub-plans already attached are not updated, so a chain has to be
  // built from the top down: B under A gets root A, then C under B gets A as well.
  rootPlan = parentPlan ? parentPlan->rootPlan : this;
  CAIAgent::SetParent(newParent);
}

void CAIPlan::Kill() {
  // A second Kill on a dying plan does nothing, so the King is told once.
  if (IsDying()) return;
  if (king && IsLiveAgent(king)) king->ReleasePlan(this);
  CAIAgent::Kill();
}

void CAIPlan::Start() {
  startDate = GetCurrentDate();
  active = true;
}

CUnit* CAIPlan::PrepareUnit(CUnit* unit) {
  if (!unit) return unit;
  return unit->IsLandUnit() ? PrepareArmy(unit) : PrepareFleet(unit);
}

void CAIPlan::OnChildCancelled(CAIAgent* child) {
  RemoveChild(child);
  if (active) Cancel();
}

namespace {

// The root plan while it exists; the plan itself otherwise.
CAIPlan* RootOf(CAIPlan* plan) {
  // Null tells the caller to handle the unit itself: the plan is its own root, or the root no
  // longer exists.
  CAIPlan* root = plan->rootPlan;
  return root && root != plan && IsLiveAgent(root) ? root : nullptr;
}

}  // namespace

void CAIPlan::BounceUnit(CUnit* unit) {
  if (CAIPlan* root = RootOf(this)) return root->BounceUnit(unit);
  CAIAgent::BounceUnit(unit);
}

void CAIPlan::ReleaseAllUnits() {
  // Called on a sub-plan, this lets go of the units held for the whole chain, not just those the
  // sub-plan brought in.
  if (CAIPlan* root = RootOf(this)) return root->ReleaseAllUnits();
  CAIAgent::ReleaseAllUnits();
}

bool CAIPlan::HoldsUnit(CUnit* unit) const {
  // The cast is needed because RootOf takes a plan it could change; nothing is changed here.
  if (CAIPlan* root = RootOf(const_cast<CAIPlan*>(this))) return root->HoldsUnit(unit);
  return CAIAgent::HoldsUnit(unit);
}

void CAIPlan::DropUnit(CUnit* unit) {
  if (CAIPlan* root = RootOf(this)) return root->DropUnit(unit);
  CAIAgent::DropUnit(unit);
}

void CAIPlan::HoldUnit(CUnit* unit) {
  if (CAIPlan* root = RootOf(this)) return root->HoldUnit(unit);
  CAIAgent::HoldUnit(unit);
}

float CAIPlan::ComparePriority(const CAIPlan& other) const {
  // A sub-plan's own score plays no part. Roots of 30 and 20 give 1.0 one way and 0.0 the other;
  // equal roots give 0.0 both ways.
  return other.RootScore() < RootScore() ? 1.0f : 0.0f;
}
