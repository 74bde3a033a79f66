/*
 * Turns candidate provinces into running plans. A prototype is aimed at a province and scored;
 * from 0 up it moves into a queue sorted by score, and a clone takes its slot. Queueing posts one
 * wake-up for the next day, so plans found in the meantime compete before StartQueuedPlans makes
 * the best of them children and deletes the rest. Subclasses choose what to consider and are
 * called back when plans end, which can fill the queue again. A planLimit of 0 marks a minister
 * not yet started, and most events are then ignored.
 */
#include "ai/ministers/military_minister.h"

#include <algorithm>
#include <unordered_set>
#include <utility>
#include <vector>

#include "ai/agents/notification_hub.h"
#include "ai/plans/plan.h"
#include "ai/plans/province_plan.h"
#include "world/country/country.h"
#include "world/map/province.h"
#include "world/units/unit.h"

namespace {

constexpr int kNearBonus = 5;
constexpr std::size_t kMostOfferedPlans = 100;
constexpr int kMinisterSubscriptions[] = {kAIPeace, kAIWarDeclared, kAIProvinceChangedHands};

}  // namespace

// Started plans have left the queue, so nothing deleted here is also a child. The loop covers the
// overflow slot too.
CAIMilitaryMinister::~CAIMilitaryMinister() {
  for (CAIProvincePlan*& prototype : prototypes) {
    delete prototype;
    prototype = nullptr;
  }
  for (CAIPlan*& entry : queue) {
    delete entry;
    entry = nullptr;
  }
  queueLength = 0;
}

// Takes ownership of the plan. It must not be the one already in the slot, which is deleted first;
// an index out of range throws.
void CAIMilitaryMinister::SetPrototype(int index, CAIProvincePlan* plan) {
  CAIProvincePlan*& slot = prototypes.at(static_cast<std::size_t>(index));
  delete slot;
  slot = plan;
  if (plan) plan->SetParent(this);
}

void CAIMilitaryMinister::StartMinister(CArea* target) {
  // Set before ChooseHome, which looks for the home among this area's provinces.
  area = target;
  planLimit = kStartedPlanLimit;
  ChooseHome();
  Start();
  // Value 1 begins the periodic chain, which WakeUp then keeps going.
  ScheduleMinisterWakeUp(AIRandomDelay(10, 30), 1);
  for (int kind : kMinisterSubscriptions) Subscribe(kind, false);
}

bool CAIMilitaryMinister::EnqueuePrototype(int index) {
  CAIProvincePlan*& slot = prototypes[static_cast<std::size_t>(index)];
  CAIProvincePlan* queued = slot;
  // On refusal the prototype stays in its slot and is simply aimed at the next candidate. On
  // success the queue owns it, and it is still alive for cloning because a newly placed plan is
  // never the one pushed out.
  if (!EnqueuePlan(queued)) return false;
  slot = queued->Clone(GetKing());
  if (slot) slot->SetParent(this);
  return true;
}

bool CAIMilitaryMinister::TryPlan(int index, CProvince* province) {
  if (index < 0 || index >= kPrototypeSlots || !province) return false;
  CAIProvincePlan* prototype = prototypes[static_cast<std::size_t>(index)];
  if (!prototype || FindPlanFor(province)) return false;
  prototype->SetTarget(province, area);
  if (prototype->RootScore() < 0.0f) return false;
  return EnqueuePrototype(index);
}

bool CAIMilitaryMinister::ConsiderTargets(int index, const CProvinceList& provinces,
                                          CProvince* near) {
  if (index < 0 || index >= kPrototypeSlots) return false;
  std::unordered_set<int> visited;
  bool queued = false;
  for (CProvince* province : Snapshot(provinces)) {
    // Several entries for one province are considered only once.
    if (!province || !visited.insert(province->Number()).second) continue;
    if (index == kInvasionSlot) {
      bool invaded = false;
      // Only a running invasion sets the flag; a land attack or conquest aimed at the same
      // province does not.
      for (CAIAgent* child : children) {
        CAIPlan* plan = child ? child->AsPlan() : nullptr;
        invaded = invaded || (plan && plan->GetPlanType() == kPlanInvasion &&
                              plan->GetTargetProvince() == province);
      }
      if (invaded || queue[kInvasionSlot]) continue;
    } else if (province == near || FindPlanFor(province)) {
      continue;
    }
    CAIProvincePlan* prototype = prototypes[static_cast<std::size_t>(index)];
    if (!prototype) break;
    prototype->SetTarget(province, area);
    if (prototype->RootScore() < 0.0f) continue;
    // The bonus comes after the threshold, so it changes rank but rescues nothing: a neighbour at
    // 2 is queued at 7, while one at -3 has already been skipped.
    if (near && near->IsNeighbour(province->Number())) {
      prototype->rootPlan->score += static_cast<float>(kNearBonus);
    }
    if (EnqueuePrototype(index)) queued = true;
  }
  return queued;
}

bool CAIMilitaryMinister::ConsiderUnitLocations(int index, const CList<CUnit*>& units) {
  if (index < 0 || index >= kPrototypeSlots) return false;
  std::unordered_set<int> visited;
  bool queued = false;
  for (CUnit* unit : Snapshot(units)) {
    CProvince* province = unit ? unit->GetLocation() : nullptr;
    if (!province || !visited.insert(province->Number()).second) continue;
    // Unlike ConsiderTargets, this keeps to the minister's own area, so enemy units elsewhere lead
    // to no plan here.
    if (province->area != area || FindPlanFor(province)) continue;
    CAIProvincePlan* prototype = prototypes[static_cast<std::size_t>(index)];
    if (!prototype) break;
    prototype->SetTarget(province, area);
    if (prototype->RootScore() < 0.0f) continue;
    if (EnqueuePrototype(index)) queued = true;
  }
  return queued;
}

CAIPlan* CAIMilitaryMinister::FindPlanFor(const CProvince* province) const {
  if (!province) return nullptr;
  for (CAIAgent* child : children) {
    if (!child || !child->IsPlan()) continue;
    CAIPlan* plan = child->AsPlan();
    // Defend plans are passed over because the standing one is aimed at a province of the area,
    // which would otherwise look taken for as long as that plan runs.
    if (plan->IsProvincePlan() && plan->GetPlanType() != kPlanDefend &&
        plan->GetTargetProvince() == province) {
      return plan;
    }
  }
  for (int i = 0; i < kQueueSize; ++i) {
    CAIPlan* entry = queue[static_cast<std::size_t>(i)];
    if (!entry || !entry->IsProvincePlan()) continue;
    const CProvince* target = entry->GetTargetProvince();
    if (target && target->Number() == province->Number()) return entry;
  }
  return nullptr;
}

// Relies on the queue being in falling order. A plan goes behind its equals: adding 6 to 9, 6, 2
// gives 9, 6, 6, 2. When false is returned the plan still belongs to the caller.
bool CAIMilitaryMinister::EnqueuePlan(CAIPlan* plan) {
  if (!plan) return false;
  const float score = plan->RootScore();
  int place = queueLength;
  while (place > 0 && queue[static_cast<std::size_t>(place - 1)]->RootScore() < score) --place;
  if (place >= kQueueSize) return false;
  for (int i = queueLength; i > place; --i) {
    queue[static_cast<std::size_t>(i)] = queue[static_cast<std::size_t>(i - 1)];
  }
  queue[static_cast<std::size_t>(place)] = plan;
  // With ten plans queued, the shift has moved the last one into the extra slot; it is deleted and
  // the length stays at ten. With fewer, that slot is still null and the queue grows by one.
  if (CAIPlan*& overflow = queue[kQueueSize]) {
    delete overflow;
    overflow = nullptr;
  } else {
    ++queueLength;
  }
  ScheduleMinisterWakeUp(1, 0);
  return true;
}

// The limit counts all children, the defend plan included, though that one is never the weakest.
// Example with limit 4: a defence and plans at 3, 5 and 8 are running, and 7 and 6 are queued.
// There is no room, but 3 is below 7, so 7 starts, 6 is deleted and 3 is cancelled.
void CAIMilitaryMinister::StartQueuedPlans() {
  CAIPlan* weakest = nullptr;
  for (CAIAgent* child : children) {
    CAIPlan* plan = child ? child->AsPlan() : nullptr;
    if (!plan || plan->GetPlanType() == kPlanDefend) continue;
    if (!weakest || plan->RootScore() < weakest->RootScore()) weakest = plan;
  }
  for (int i = 0; i < queueLength; ++i) {
    CAIPlan*& entry = queue[static_cast<std::size_t>(i)];
    if (!entry) continue;
    const bool room = static_cast<int>(children.Count()) < planLimit;
    if (!room && !(weakest && weakest->RootScore() < entry->RootScore())) break;
    // Emptying the slot hands the plan over to the children; otherwise the sweep below would
    // delete a running plan.
    CAIPlan* started = std::exchange(entry, nullptr);
    AdoptChild(started);
    started->Start();
    if (!room) break;
  }
  for (CAIPlan*& entry : queue) {
    delete entry;
    entry = nullptr;
  }
  queueLength = 0;
  // Comes after the queue is cleared, because a cancelled child can make OnPlanCancelled queue
  // follow-up plans, which the sweep would delete. The membership test guards against a weakest
  // plan that has already left the children.
  if (weakest && static_cast<int>(children.Count()) > planLimit && children.Contains(weakest)) {
    weakest->Cancel();
  }
}

void CAIMilitaryMinister::WakeUp(int value) {
  if (value != 0) {
    ReleaseAllUnits();
    // Only the periodic wake-up re-arms its chain.
    ScheduleMinisterWakeUp(AIRandomDelay(20, 20), 1);
    return;
  }
  // Cleared before the plans start, so that a plan queued during the start can post a new wake-up.
  wakeUpPending = false;
  if (queueLength > 0) StartQueuedPlans();
}

void CAIMilitaryMinister::ScheduleMinisterWakeUp(int days, int value) {
  if (value == 0) {
    if (wakeUpPending) return;
    wakeUpPending = true;
  }
  ScheduleWakeUp(days, value);
}

void CAIMilitaryMinister::OnUnitSeen(CUnit* unit) {
  if (!unit) return;
  if (unit->agent == this) {
    MergeUnit(unit);
    return;
  }
  if (planLimit == 0) return;
  CProvince* province = unit->GetLocation();
  if (!province || province->area != area) return;
  const float threat = ThreatScore(province);
  // With the General's weights an own province scores at least 0.4, so it passes this floor even
  // without hostile units.
  if (threat < 0.1f) return;
  BroadcastToAgents4(kAIUnitBid, &CAIEventReceiver::OnUnitBid, owner, unit->country, province,
                     threat);
  if (owner && unit->country && owner->IsAtWarWith(unit->country->GetCountryId())) {
    TryAttack(province);
  }
}

bool CAIMilitaryMinister::OfferToNearestPlan(CUnit* unit) {
  const CProvince* here = unit ? unit->GetLocation() : nullptr;
  if (!here) return false;
  const CMapPoint centre = here->GetCenter();
  std::vector<std::pair<long long, CAIPlan*>> candidates;
  for (CAIAgent* child : children) {
    if (candidates.size() >= kMostOfferedPlans) break;
    CAIPlan* plan = child ? child->AsPlan() : nullptr;
    if (!plan || plan->GetPlanType() == kPlanDefend || plan->HoldsUnit(unit)) continue;
    const CProvince* target = plan->GetTargetProvince();
    if (!target) continue;
    const CMapPoint there = target->GetCenter();
    // Squared distances give the same order without a root: offsets of 30 and 40 make 2,500, which
    // comes before 60 and 0 with 3,600.
    const long long dx = there.x - centre.x;
    const long long dy = there.y - centre.y;
    candidates.emplace_back(dx * dx + dy * dy, plan);
  }
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [distance, plan] : candidates) {
    // An earlier offer may have ended other plans, so each candidate is checked again before it is
    // used.
    if (!IsLiveAgent(plan) || !children.Contains(plan)) continue;
    if (OfferUnit(plan, unit)) return true;
  }
  return false;
}

CAIPlan* CAIMilitaryMinister::FindDefendPlan() const {
  for (CAIAgent* child : children) {
    if (child && child->IsPlan() && child->AsPlan()->GetPlanType() == kPlanDefend) {
      return child->AsPlan();
    }
  }
  return nullptr;
}

void CAIMilitaryMinister::Stop() {
  for (int kind : kMinisterSubscriptions) Unsubscribe(kind);
  CAIAgent::Stop();
}

void CAIMilitaryMinister::OnChildFinished(CAIAgent* child) {
  // Type and target are read before RemoveChild, after which the child is no longer used. Once it
  // is gone, FindPlanFor does not report its province as taken, so the hook can plan for it again.
  // A stopped minister plans no follow-up.
  CAIPlan* plan = child ? child->AsPlan() : nullptr;
  const int type = plan ? plan->GetPlanType() : -1;
  CProvince* target = plan ? plan->GetTargetProvince() : nullptr;
  RemoveChild(child);
  if (active) OnPlanFinished(type, target);
}

void CAIMilitaryMinister::OnChildCancelled(CAIAgent* child) {
  CAIPlan* plan = child ? child->AsPlan() : nullptr;
  const int type = plan ? plan->GetPlanType() : -1;
  CProvince* target = plan ? plan->GetTargetProvince() : nullptr;
  RemoveChild(child);
  if (active) OnPlanCancelled(type, target);
}

void CAIMilitaryMinister::OnProvinceChangedHands(CCountry* /*oldOwner*/, CProvince* province) {
  if (!province) return;
  // Either the present home may be lost, or a newly won province may make a better one.
  if (province == home || province->owner == owner) ChooseHome();
}

void CAIMilitaryMinister::OnPeace(CCountry* first, CCountry* second) {
  if (planLimit != 0 && owner && (first == owner || second == owner)) OnPeaceMade();
}

void CAIMilitaryMinister::OnWarDeclared(CCountry* declaring, CCountry* declaredUpon) {
  if (planLimit == 0 || !owner || (declaring != owner && declaredUpon != owner)) return;
  // Runs before the planning; in the General it cancels the garrisons before new attacks are
  // queued.
  OnWarStarted();
  PlanAttacks();
  PlanCampaigns();
}
