// The agents' hand-over of money and provinces.
#include "ai/agents/agent.h"
#include "ai/agents/king.h"
#include "ai/plans/plan.h"
#include "world/map/province.h"

namespace {

void EnterHolder(CAIAgent* receiver, int kind) {
  if (!receiver || !receiver->IsPlan()) return;
  CAIPlan* plan = receiver->AsPlan();
  CAIKing* king = plan->GetKing();
  if (king && IsLiveAgent(king)) king->AddHolder(kind, plan);
}

}  // namespace

void CAIAgent::GiveMoney(CAIAgent* receiver, float amount) {
  if (!receiver) return;
  EnterHolder(receiver, kResourceMoney);
  SubtractMoney(amount);
  receiver->AddMoney(amount);
}

void CAIAgent::GiveProvince(CAIAgent* receiver, CProvince* province) {
  if (!receiver || !province) return;
  ReleaseProvince(province);
  province->planningAgent = receiver;
  receiver->OnProvinceReceived(province);
  if (province->planningAgent == receiver) EnterHolder(receiver, kResourceProvince);
}

void CAIAgent::GiveCoastalProvince(CAIAgent* receiver, CProvince* province) {
  if (!receiver || !province) return;
  ReleaseCoastalProvince(province);
  province->planningAgent = receiver;
  receiver->OnCoastalProvinceReceived(province);
  if (province->planningAgent == receiver) EnterHolder(receiver, kResourceCoastalProvince);
}
