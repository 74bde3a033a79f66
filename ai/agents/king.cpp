#include "ai/agents/king.h"

#include <vector>

#include "ai/agents/needs.h"
#include "core/event.h"
#include "core/event_payloads.h"
#include "core/event_types.h"
#include "world/country/country.h"
#include "world/map/province.h"
#include "world/session/globals.h"
#include "world/units/unit.h"

namespace {

bool IsKind(int kind) { return kind >= 0 && kind < kResourceKinds; }

}  // namespace

CAIKing::CAIKing(CCountry* owner) : CAIAgent(owner) {}

CAIKing::~CAIKing() {
  DeleteChildren();
  for (CList<CAINeed*>& queue : needs_) {
    for (CAINeed* need : queue) {
      if (need->requester && need->requester->needs[need->kind] == need) {
        need->requester->needs[need->kind] = nullptr;
      }
      delete need;
    }
    queue.RemoveAll();
  }
  for (CList<CAIPlan*>& holders : holders_) holders.RemoveAll();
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
    if (CAIPlan* plan = it.Item()) held += plan->GetMoney();
  }
  return held;
}

void CAIKing::ClampMoney() {
  if (!owner) return;
  const float held = HeldByPlans();
  const float treasury = owner->treasury;
  if (treasury + 0.0001f < held + money_) money_ = treasury - held;
  if (held + money_ < 0.0f && held + money_ < treasury) money_ = treasury - held;
}

void CAIKing::AddMoney(float amount) {
  money_ += amount;
  ClampMoney();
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
  if (province->harbourValue != 0 && !needs_[kResourceCoastalProvince].IsEmpty()) {
    PostNeedEvent(kResourceCoastalProvince);
  }
}

bool CAIKing::AssignArmyToGeneral(CUnit* army) {
  if (!army || army->location == 0 || !IsUnitFree(army)) return false;
  // No General exists yet to take the army.
  return false;
}

// Requests

void CAIKing::RequestMoney(CAIPlan* plan, float amount) {
  if (!plan) return;
  bool holding = false;
  for (CAIPlan* holder : holders_[kResourceMoney]) holding = holding || holder != nullptr;
  const bool trigger = money_ >= amount || holding;
  CAINeed* need = plan->needs[kResourceMoney];
  if (!need) {
    need = new CAIMoneyNeed(plan);
    plan->needs[kResourceMoney] = need;
    AddNeed(kResourceMoney, need, trigger);
  }
  need->amount = std::max(need->amount + amount, 0.0f);
}

void CAIKing::RequestArmy(CAIPlan* plan, float strength, float weight1, float weight2,
                          CProvince* target) {
  if (!plan) return;
  if (CAINeed* need = plan->needs[kResourceArmy]) {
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
        it.Item() = nullptr;
      } else {
        holders.RemoveNode(it);
      }
      break;
    }
    if (CAINeed* need = plan->needs[kind]) {
      need->Clear();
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
      if (need->requester && !need->IsSatisfied()) continue;
      queue.RemoveNode(node);
      if (need->requester && need->requester->needs[kind] == need) {
        need->requester->needs[kind] = nullptr;
      }
      delete need;
    }
  }
  if (kind == kResourceArmy) {
    for (CUnit* army : Snapshot<CUnit*>(armies_)) {
      if (!armies_.Contains(army) || army->dead) continue;
      AssignArmyToGeneral(army);
    }
  }
}
