/*
 * Runs the root of a computer player's agent tree, which pools money, units and provinces and
 * shares them out among plans. A plan's request becomes a need in a queue per resource kind,
 * ordered by priority. An event dated one day ahead leads to ProcessNeeds, which serves the queue
 * from the King's own stock and, for needs other than units, then from plans of lower priority.
 * Returned money and newly offered units post the same event, so waiting needs are tried again.
 * Start creates the ministers, relation agents and subscriptions, and Stop winds the tree down.
 */
#include "ai/agents/king.h"

#include <vector>

#include "ai/agents/needs.h"
#include "ai/agents/notification_hub.h"
#include "ai/areas/area_graph.h"
#include "ai/ministers/builder.h"
#include "ai/ministers/ministers.h"
#include "ai/plans/build_plans.h"
#include "ai/plans/defend_plan.h"
#include "platform/random.h"
#include "world/country/relations.h"
#include "world/units/unit_list.h"
#include "core/event.h"
#include "core/event_payloads.h"
#include "core/event_types.h"
#include "world/country/country.h"
#include "world/map/province.h"
#include "world/session/globals.h"
#include "world/units/unit.h"

namespace {

// Resource kinds index the arrays of needs, holders and pending flags, so kinds arriving from
// outside are checked with this first.
bool IsKind(int kind) { return kind >= 0 && kind < kResourceKinds; }

}  // namespace

CAIKing::CAIKing(CCountry* owner) : CAIAgent(owner) {}

CAIKing::~CAIKing() {
  // The children go while the queues below still exist; by the time the base destructor runs,
  // these members are gone.
  DeleteChildren();
  for (CList<CAINeed*>& queue : needs_) {
    for (CAINeed* need : queue) {
      // The plan's slot is cleared only if it still points at this record. The queue owns the need
      // records, so they are deleted here.
      if (need->requester && need->requester->needs[need->kind] == need) {
        need->requester->needs[need->kind] = nullptr;
      }
      delete need;
    }
    queue.RemoveAll();
  }
  for (CList<CAIPlan*>& holders : holders_) holders.RemoveAll();
  generals_.RemoveAll();
  admirals_.RemoveAll();
}

int CAIKing::HandleEvent(CKVEvent* event) {
  if (!event) return 0;
  switch (event->GetType()) {
    case _CKVEVT_TICK_RESOURCE_: {
      const int kind = ReadField(*event, CKVEvent_TICK_RESOURCE::kResource);
      if (active && IsKind(kind)) ProcessNeeds(kind);
      return 3;
    }
    case _CKVEVT_ADD_OWNERAREA_:
      if (active) SharePriorities();
      return 3;
    default:
      return CAIAgent::HandleEvent(event);
  }
}

// Money

float CAIKing::HeldByPlans() const {
  float held = 0.0f;
  const CList<CAIPlan*>& holders = holders_[kResourceMoney];
  for (CListIterator<CAIPlan*> it = holders.Last(); it; it.Prev()) {
    // An entry can be null while ProcessNeeds walks the holders, because ReleasePlan then blanks
    // it instead of removing it.
    if (CAIPlan* plan = it.Item()) held += plan->GetMoney();
  }
  return held;
}

void CAIKing::ClampMoney() {
  if (!owner) return;
  const float held = HeldByPlans();
  const float treasury = owner->treasury;
  // The King's money and the plans' money together may not exceed the treasury. With treasury 100,
  // plans holding 70 and money_ at 50, money_ becomes 30. It turns negative when the plans alone
  // hold more than the treasury. The small margin absorbs rounding.
  if (treasury + 0.0001f < held + money_) money_ = treasury - held;
  if (held + money_ < 0.0f && held + money_ < treasury) money_ = treasury - held;
}

void CAIKing::AddMoney(float amount) {
  money_ += amount;
  ClampMoney();
  // New money may serve needs that were waiting for it. SubtractMoney posts nothing, since a
  // smaller stock cannot help them.
  if (active && !needs_[kResourceMoney].IsEmpty()) PostNeedEvent(kResourceMoney);
}

void CAIKing::SubtractMoney(float amount) {
  money_ -= amount;
  ClampMoney();
}

// Units and provinces

bool CAIKing::OfferArmy(CUnit* army) {
  TakeUnit(army);
  MergeArmy(army);
  // Posted even when no plan has asked for armies, because the army pass also deals spare armies
  // out to the generals.
  if (active) PostNeedEvent(kResourceArmy);
  return true;
}

bool CAIKing::OfferFleet(CUnit* fleet) {
  TakeUnit(fleet);
  MergeFleet(fleet);
  if (active) PostNeedEvent(kResourceFleet);
  return true;
}

bool CAIKing::ReleaseProvince(CProvince* province) {
  return province && province->planningAgent == this;
}

void CAIKing::CheckProvinceRequests(CProvince* province) {
  if (!active || !province || province->planningAgent != this || province->owner != owner) return;
  if (!needs_[kResourceProvince].IsEmpty()) PostNeedEvent(kResourceProvince);
  // A province with a harbour can serve both queues, so both may be prompted.
  if (province->harbourValue != 0 && !needs_[kResourceCoastalProvince].IsEmpty()) {
    PostNeedEvent(kResourceCoastalProvince);
  }
}

bool CAIKing::AssignArmyToGeneral(CUnit* army) {
  if (!army || army->location == 0 || !IsUnitFree(army)) return false;
  const CProvince* here = army->GetLocation();
  const CArea* area = here ? here->area : nullptr;
  const CMapPoint centre = here->GetCenter();
  CAIMilitaryMinister* chosen = nullptr;
  double best = 0.0;
  for (CAIMilitaryMinister* general : generals_) {
    // A general that already holds the army in its watch list is passed over.
    if (!general || general->HoldsUnit(army)) continue;
    // A general of the army's own area wins at once, whatever was found before.
    if (general->area == area) {
      chosen = general;
      break;
    }
    double distance;
    const bool linked = area && general->area && FindLink(area->links, general->area);
    if (linked) {
      // Linked areas count as 0 or 1, while others use the squared distance between map centres. A
      // linked capital area therefore beats any other linked area.
      distance = general->area->IsOwnersCapitalArea() ? 0.0 : 1.0;
    } else if (!general->area || general->area->provinces.IsEmpty()) {
      // One more than the best so far: a general without a usable area is chosen only if nobody
      // has been chosen yet.
      distance = best + 1.0;
    } else {
      const CMapPoint other = general->area->provinces.First().Item()->GetCenter();
      const double dx = centre.x - other.x;
      const double dy = centre.y - other.y;
      distance = dx * dx + dy * dy;
    }
    if (!chosen || distance < best) {
      chosen = general;
      best = distance;
    }
  }
  return chosen && chosen->OfferArmy(army);
}

// Start, wake-ups and stop

void CAIKing::Start() {
  if (!owner) return;
  // Units, provinces and money are taken in before active is set, so none of this posts need
  // events.
  for (CUnit* unit : Snapshot<CUnit*>(owner->units)) {
    unit->IsLandUnit() ? OfferArmy(unit) : OfferFleet(unit);
  }
  for (int number : owner->ownedprovinces) {
    if (CProvince* province = GetProvince(number)) {
      provinces_.PushFront(province);
      province->planningAgent = this;
    }
  }
  AddMoney(owner->treasury);
  active = true;
  auto* diplomat = new CAIDiplomat(this);
  diplomat->SetParent(this);
  AdoptChild(diplomat);
  diplomat->Start();
  auto* builder = new CAIBuilder(owner, this);
  builder->SetParent(this);
  AdoptChild(builder);
  builder->Start();
  for (int id = 1; id < kRelationAgentSlots; ++id) {
    auto* relation = new CAIRelationAgent(this, id);
    relationAgents_[id] = relation;
    relation->SetParent(diplomat);
    // The relation agents report to the diplomat but are listed among the King's children, so
    // stopping the King cancels them too.
    AdoptChild(relation);
  }
  // Started in a second loop, so the whole table is filled before the first of them runs.
  for (int id = 1; id < kRelationAgentSlots; ++id) relationAgents_[id]->Start();
  for (CArea* area : Snapshot<CArea*>(owner->areas)) {
    MakeGeneral(area);
    PostAddOwnerArea();
    for (const CAreaLink* link : area->links) {
      // Several land areas may touch the same sea; it still gets a single admiral.
      if (link->area->AsSeaArea() && !FindAdmiral(link->area)) MakeAdmiral(link->area);
    }
  }
  // Wars already under way (a saved game, a scenario that starts at war) get their war
  // generals as a declaration would give them.
  for (int id = kFirstCountryId; id < kCountrySlotCount; ++id) {
    CCountry* enemy = GetCountry(id);
    if (enemy && owner->IsAtWarWithId(id)) MakeWarGenerals(enemy);
  }
  Subscribe(kAIWarDeclared, false);
  Subscribe(kAIPeace, false);
  Subscribe(kAIProvinceChangedHands, false);
  ScheduleNextWakeUp();
}

void CAIKing::ScheduleNextWakeUp() {
  // The draw gives 2 to 6 days, halved for a major country and quartered at war, but never below
  // 2. A draw of 6 stays 6 for a minor country at peace, becomes 3 for a major one, and 2 when at
  // war.
  int days = platform::GameRand() % 5 + 2;
  if (owner && owner->major) days /= 2;
  if (owner && owner->IsAtWarWithAnyone()) days /= 4;
  ScheduleWakeUp(std::max(days, 2), 0);
}

void CAIKing::WakeUp(int) {
  if (active && owner) {
    // Must come before MaintainArmyPlan, which reads the army room computed here.
    UpdateForceDemands();
    MaintainArmyPlan();
    for (CUnit* unit : owner->units) {
      if (unit->IsLandUnit() && unit->foreign && unit->path.IsEmpty() && unit->location != 0) {
        owner->RequestDisbandUnit(unit->Id());
        // At most one idle foreign land unit is disbanded per wake-up. Leaving the loop also
        // avoids walking on through a list the request may have changed.
        break;
      }
    }
    for (int kind = 0; kind < kResourceKinds; ++kind) {
      // Needs still waiting are tried again at each wake-up, even if nothing new came in.
      if (!needs_[kind].IsEmpty()) PostNeedEvent(kind);
    }
  }
  ScheduleNextWakeUp();
}

void CAIKing::Stop() {
  // Notices are cut off first, so a war or a lost province cannot reach the King while its
  // children are being cancelled.
  Unsubscribe(kAIWarDeclared);
  Unsubscribe(kAIPeace);
  Unsubscribe(kAIProvinceChangedHands);
  CAIAgent::Stop();
  relationAgents_.fill(nullptr);
  generals_.RemoveAll();
  buildArmyPlan_ = nullptr;
  if (owner) {
    for (CUnit* unit : owner->units) {
      // The King has nobody to hand its units to, so they are simply left without an agent before
      // the lists are emptied.
      if (unit->agent == this) unit->agent = nullptr;
    }
  }
  armies_.RemoveAll();
  fleets_.RemoveAll();
  money_ = 0.0f;
}

void CAIKing::UpdateForceDemands() {
  if (!owner) return;
  const int cargo = CUnitList::SumCargoSize(owner->units);
  // Four cargo points are allowed per owned province: 5 provinces with cargo 14 leave room for 6.
  // The result can be negative, which MaintainArmyPlan treats as no room.
  armyRoom_ = 4 * owner->ownedprovinces.Count() - cargo;
  fleetDemand_ = 0;
  if ((owner->major || owner->ownedprovinces.Count() >= 2) &&
      CUnitList::SumShipCapacity(owner->units) < cargo) {
    // The demand is the whole cargo size, not the shortfall: cargo 20 against ship capacity 15
    // gives 20. A minor country with a single province asks for no fleet.
    fleetDemand_ = cargo;
  }
}

void CAIKing::MaintainArmyPlan() {
  // One army plan at a time; the pointer is cleared in OnChildEnded and Stop, which lets a later
  // wake-up start another.
  if (buildArmyPlan_ || armyRoom_ <= 0 || !owner) return;
  auto* plan = new CAIBuildArmyPlan(this, {100, 10, 10, 10, 10});
  plan->SetParent(this);
  plan->SetTarget(100.0f, 100, owner->GetCapitalProvince());
  AdoptChild(plan);
  plan->Start();
  buildArmyPlan_ = plan;
}

void CAIKing::OnChildEnded(CAIAgent* child) {
  if (!child) return;
  if (child->IsCompositeAgent()) {
    CAICompositeAgent* composite = child->AsCompositeAgent();
    if (composite->IsGeneral()) {
      generals_.Remove(static_cast<CAIMilitaryMinister*>(composite));
    } else if (composite->IsAdmiral()) {
      admirals_.Remove(static_cast<CAIMilitaryMinister*>(composite));
    }
  } else if (child->IsPlan() && child->AsPlan()->GetPlanType() != kPlanBuildFleet &&
             buildArmyPlan_ && child->AsPlan()->ComparePriority(*buildArmyPlan_) == 0.0f) {
    buildArmyPlan_ = nullptr;
  }
  if (child == buildArmyPlan_) buildArmyPlan_ = nullptr;
  // Last, because this may kill the child: the minister lists and the plan pointer must have let
  // go of it by then.
  RemoveChild(child);
}

// Ministers

void CAIKing::MakeGeneral(CArea* land) {
  for (CAIMilitaryMinister* general : generals_) {
    // One general per area. War generals stand in the same list, so they count here too.
    if (general->area == land) return;
  }
  auto* general = new CAIGeneral(owner, this);
  general->SetParent(this);
  AdoptChild(general);
  // Listed before it starts, so a lookup by area made during its start finds it.
  generals_.Append(general);
  general->StartInArea(land);
}

void CAIKing::MakeAdmiral(CArea* sea) {
  if (FindAdmiral(sea)) return;
  auto* admiral = new CAIAdmiral(this);
  admiral->SetParent(this);
  AdoptChild(admiral);
  admirals_.Append(admiral);
  admiral->StartInArea(sea);
}

CAIMilitaryMinister* CAIKing::FindAdmiral(const CArea* sea) const {
  for (CAIMilitaryMinister* admiral : admirals_) {
    if (admiral->area == sea) return admiral;
  }
  return nullptr;
}

void CAIKing::OnAreaAdded(CArea* land) {
  if (!active) return;
  MakeGeneral(land);
  PostAddOwnerArea();
}

void CAIKing::OnAreaRemoved(CArea* land) {
  // The search begins again after each Cancel, since the general's report may change the list
  // under the walk.
  for (;;) {
    CAIMilitaryMinister* found = nullptr;
    for (CAIMilitaryMinister* general : generals_) {
      if (general->area == land) {
        found = general;
        break;
      }
    }
    if (!found) return;
    // Its report takes it out of the list; a General that does not report is taken out here.
    found->Cancel();
    generals_.Remove(found);
  }
}

void CAIKing::OnSeaLinkGained(CArea* sea) {
  if (active) MakeAdmiral(sea);
}

void CAIKing::OnSeaLinkLost(CArea* sea, CArea* land) {
  // The country may still border that sea through another of its land areas.
  for (const CAreaLink* link : sea->links) {
    // One other link from this sea to land of the same owner is enough to keep the admiral.
    if (link->area != land && link->area->AsLandArea() && GetAreaOwner(link->area) == owner) return;
  }
  if (CAIMilitaryMinister* admiral = FindAdmiral(sea)) {
    admiral->Cancel();
    admirals_.Remove(admiral);
  }
}

void CAIKing::SharePriorities() {
  // At war the budget factors keep the values they last had; OnPeace prompts a new sharing once
  // the last war is over.
  if (!owner || owner->IsAtWarWithAnyone()) return;
  std::vector<CAIDefendPlan*> plans;
  float sum = 0.0f;
  for (CAIMilitaryMinister* general : generals_) {
    if (CAIPlan* plan = general->FindDefendPlan()) {
      plans.push_back(static_cast<CAIDefendPlan*>(plan));
      sum += plan->RootScore();
    }
  }
  // A tiny sum would blow up the division below, so it is replaced by 1.
  if (generals_.IsEmpty() || sum <= 0.1f) sum = 1.0f;
  // The factors add up to a quarter. Scores 30 and 10 give 30 * 0.25 / 40 = 0.1875 and 0.0625.
  for (CAIDefendPlan* plan : plans) plan->budgetFactor = plan->RootScore() * 0.25f / sum;
}

void CAIKing::PostAddOwnerArea() {
  auto* event = new CKVEventPlain(_CKVEVT_ADD_OWNERAREA_, Id());
  event->SetSendFlag(false);
  event->SetHandleLocallyFlag(true);
  PostEvent(event);
}

// Notices

void CAIKing::OnArmyArrived(CUnit* army) {
  if (!army || army->agent != this || !IsUnitFree(army)) return;
  // Merged first, so the need pass a day later sees the combined army.
  MergeArmy(army);
  PostNeedEvent(kResourceArmy);
}

void CAIKing::OnFleetArrived(CUnit* fleet) {
  if (!fleet || fleet->agent != this || !IsUnitFree(fleet)) return;
  MergeFleet(fleet);
  PostNeedEvent(kResourceFleet);
}

void CAIKing::OnProvinceChangedHands(CCountry* oldOwner, CProvince* province) {
  if (!active || !province) return;
  // The province already names its new owner when the notice comes; the former owner is known only
  // from the argument.
  if (province->owner == owner) {
    provinces_.Append(province);
    province->planningAgent = this;
    CheckProvinceRequests(province);
  } else if (oldOwner == owner) {
    provinces_.Remove(province);
  }
}

void CAIKing::OnPeace(CCountry* a, CCountry* b) {
  if (!owner || (a != owner && b != owner) || owner->IsAtWarWithAnyone()) return;
  // Peace with one enemy is not enough: the shares are worked out again only when no war is left.
  PostAddOwnerArea();
}

void CAIKing::OnWarDeclared(CCountry* declaring, CCountry* declaredUpon) {
  if (!owner || (declaring != owner && declaredUpon != owner)) return;
  MakeWarGenerals(declaring == owner ? declaredUpon : declaring);
}

void CAIKing::MakeWarGenerals(CCountry* enemy) {
  if (!owner || !enemy || enemy == owner || owner->coastShare <= 0.0f) return;
  // A war general goes to each enemy area that touches a sea, has no link to land of this country
  // and has no general yet. Areas reachable by land are left out.
  for (CArea* area : Snapshot<CArea*>(enemy->areas)) {
    bool sea = false;
    bool ours = false;
    for (const CAreaLink* link : area->links) {
      sea = sea || link->area->AsSeaArea() != nullptr;
      ours = ours || (link->area->AsLandArea() && GetAreaOwner(link->area) == owner);
    }
    bool assigned = false;
    for (CAIMilitaryMinister* general : generals_) assigned = assigned || general->area == area;
    if (!sea || ours || assigned) continue;
    auto* general = new CAIWarGeneral(owner, this);
    general->SetParent(this);
    AdoptChild(general);
    generals_.Append(general);
    general->StartInArea(area);
  }
}

// Requests

void CAIKing::RequestMoney(CAIPlan* plan, float amount) {
  if (!plan) return;
  bool holding = false;
  for (CAIPlan* holder : holders_[kResourceMoney]) holding = holding || holder != nullptr;
  // If neither the King nor any plan has money to give, no event is posted; a later AddMoney or
  // wake-up will prompt the queue.
  const bool trigger = money_ >= amount || holding;
  CAINeed* need = plan->needs[kResourceMoney];
  if (!need) {
    need = new CAIMoneyNeed(plan);
    plan->needs[kResourceMoney] = need;
    AddNeed(kResourceMoney, need, trigger);
  }
  // Applied to new and existing needs alike. Requests add up and a negative one lowers the need,
  // but not below zero: 50 with a request of -80 becomes 0. The event is handled later, so it sees
  // this amount.
  need->amount = std::max(need->amount + amount, 0.0f);
}

void CAIKing::RequestArmy(CAIPlan* plan, float strength, float weight1, float weight2,
                          CProvince* target) {
  if (!plan) return;
  if (CAINeed* need = plan->needs[kResourceArmy]) {
    // A repeated request only changes the strength; the first target and weights stay.
    need->amount = std::max(need->amount + strength, 0.0f);
    return;
  }
  auto* need = new CAIArmyNeed(plan);
  need->amount = std::max(strength, 0.0f);
  need->target = target;
  need->weight1 = weight1;
  need->weight2 = weight2;
  plan->needs[kResourceArmy] = need;
  AddNeed(kResourceArmy, need, true);
}

void CAIKing::RequestFleet(CAIPlan* plan, float count, int capacity, CProvince* target) {
  if (!plan) return;
  if (auto* need = static_cast<CAIFleetNeed*>(plan->needs[kResourceFleet])) {
    need->amount = std::max(need->amount + count, 0.0f);
    // Capacity adds up like the count, while the first target is kept.
    need->capacity += capacity;
    return;
  }
  auto* need = new CAIFleetNeed(plan);
  need->amount = std::max(count, 0.0f);
  need->target = target;
  need->capacity = capacity;
  plan->needs[kResourceFleet] = need;
  AddNeed(kResourceFleet, need, true);
}

void CAIKing::RequestProvince(CAIPlan* plan, CProvince* target) {
  if (!plan) return;
  auto* need = static_cast<CAIProvinceNeed*>(plan->needs[kResourceProvince]);
  if (!need) {
    need = new CAIProvinceNeed(plan);
    need->amount = 1.0f;
    plan->needs[kResourceProvince] = need;
    AddNeed(kResourceProvince, need, true);
  }
  need->amount = std::max(need->amount + 1.0f, 0.0f);
  // Unlike army and fleet requests, a repeated province request replaces the target.
  need->target = target;
}

void CAIKing::RequestCoastalProvince(CAIPlan* plan, CProvince* target) {
  if (!plan) return;
  auto* need = static_cast<CAIProvinceNeed*>(plan->needs[kResourceCoastalProvince]);
  if (!need) {
    need = new CAICoastalProvinceNeed(plan);
    need->amount = 1.0f;
    plan->needs[kResourceCoastalProvince] = need;
    AddNeed(kResourceCoastalProvince, need, true);
  }
  need->amount = std::max(need->amount + 1.0f, 0.0f);
  need->target = target;
}

void CAIKing::ReleasePlan(CAIPlan* plan) {
  if (!plan) return;
  for (int kind = 0; kind < kResourceKinds; ++kind) {
    CList<CAIPlan*>& holders = holders_[kind];
    for (CListIterator<CAIPlan*> it = holders.First(); it; it.Next()) {
      if (it.Item() != plan) continue;
      if (holderWalk_) {
        // ProcessNeeds is walking the holders, so the entry is blanked and that walk removes it
        // afterwards.
        it.Item() = nullptr;
      } else {
        holders.RemoveNode(it);
      }
      // AddHolder refuses duplicates, so a plan has at most one entry per kind.
      break;
    }
    if (CAINeed* need = plan->needs[kind]) {
      need->Clear();
      // The record stays in its queue, which may be in the middle of a walk. Without a requester
      // it is skipped, and the clean-up in ProcessNeeds deletes it.
      need->requester = nullptr;
      plan->needs[kind] = nullptr;
    }
  }
}

void CAIKing::AddHolder(int kind, CAIPlan* plan) {
  if (!IsKind(kind) || !plan) return;
  CList<CAIPlan*>& holders = holders_[kind];
  if (holders.Contains(plan)) return;
  const float score = plan->RootScore();
  for (CListIterator<CAIPlan*> it = holders.First(); it; it.Next()) {
    // Holders are inserted in ascending score, equal scores behind those already there.
    // ProcessNeeds depends on this order to stop early.
    if (it.Item() && it.Item()->RootScore() > score) {
      holders.InsertBefore(plan, it);
      return;
    }
  }
  holders.Append(plan);
}

// The need queues

void CAIKing::AddNeed(int kind, CAINeed* need, bool trigger) {
  if (!IsKind(kind) || !need) return;
  CList<CAINeed*>& queue = needs_[kind];
  const float priority = need->GetPriority();
  bool inserted = false;
  for (CListIterator<CAINeed*> it = queue.First(); it; it.Next()) {
    // Highest priority first: a new 5 entering 8, 5, 3 gives 8, 5, 5, 3. Records whose plan has
    // been released are passed over without asking their priority.
    if (it.Item()->requester && it.Item()->GetPriority() < priority) {
      queue.InsertBefore(need, it);
      inserted = true;
      break;
    }
  }
  if (!inserted) queue.Append(need);
  if (trigger) PostNeedEvent(kind);
}

void CAIKing::PostNeedEvent(int kind) {
  // One event per kind is under way at a time, so many requests made before it arrives share a
  // single pass.
  if (!IsKind(kind) || pending_[kind]) return;
  pending_[kind] = true;
  auto* tick = new CKVEvent_TICK_RESOURCE(_CKVEVT_TICK_RESOURCE_, Id());
  WriteField(*tick, CKVEvent_TICK_RESOURCE::kResource, kind);
  tick->SetSendFlag(false);
  tick->SetHandleLocallyFlag(true);
  CDate when = GetCurrentDate();
  when.AddDays(1);
  PostLocalEventAt(tick, when);
}

void CAIKing::ProcessNeeds(int kind) {
  if (!IsKind(kind)) return;
  // Cleared before serving, so that whatever comes up during this pass can post the next one.
  pending_[kind] = false;
  CList<CAINeed*>& queue = needs_[kind];
  {
    // The walk steps past a record before serving it: records inserted behind the next one
    // are served in this pass.
    CListWalk<CList<CAINeed*>> walk(queue);
    for (CListIterator<CAINeed*> it = queue.First(); it;) {
      CAINeed* need = it.Next()->item;
      if (need->IsSatisfied() || !need->requester) continue;
      if (need->IsUnitNeed()) {
        // Unit needs are served through the King only; nothing is taken back from other plans for
        // them.
        need->SatisfyWithUnits(this);
        continue;
      }
      need->Satisfy(this);
      if (need->IsSatisfied() || !need->requester) continue;
      // Take back from holders of clearly lower priority.
      holderWalk_ = true;
      CList<CAIPlan*>& holders = holders_[kind];
      {
        CListWalk<CList<CAIPlan*>> holderWalk(holders);
        for (CListIterator<CAIPlan*> h = holders.First(); h;) {
          CAIPlan* holder = h.Next()->item;
          if (!holder) continue;
          // Holders come in ascending score, so the first one too close to the need ends the
          // search. For a need of 5.0, a holder at 4.5 is asked, and one at 4.95 stops the walk.
          if (holder->RootScore() + 0.1f >= need->GetPriority()) break;
          need->Satisfy(holder);
          if (need->IsSatisfied() || !need->requester) break;
        }
        for (CListIterator<CAIPlan*> h = holders.First(); h;) {
          CListNode<CAIPlan*>* node = h.Next();
          if (!node->item) holders.RemoveNode(node);
        }
      }
      holderWalk_ = false;
    }
  }
  {
    CListWalk<CList<CAINeed*>> walk(queue);
    for (CListIterator<CAINeed*> it = queue.First(); it;) {
      CListNode<CAINeed*>* node = it.Next();
      CAINeed* need = node->item;
      // A need that is unsatisfied and still has its plan stays queued for a later pass; the
      // others are deleted.
      if (need->requester && !need->IsSatisfied()) continue;
      queue.RemoveNode(node);
      // The plan's slot is emptied, so its next request creates a new record instead of using a
      // deleted one.
      if (need->requester && need->requester->needs[kind] == need) {
        need->requester->needs[kind] = nullptr;
      }
      delete need;
    }
  }
  // Armies left over after the plans have been served are offered to the generals.
  if (kind == kResourceArmy) {
    for (CUnit* army : Snapshot<CUnit*>(armies_)) {
      // Earlier assignments may have removed or merged armies in the copy. Membership is tested
      // first, so an army no longer listed is not read.
      if (!armies_.Contains(army) || army->dead) continue;
      AssignArmyToGeneral(army);
    }
  }
}
