#include "ai/plans/improvement_plan.h"

#include "ai/agents/king.h"
#include "platform/random.h"
#include "world/country/country.h"
#include "world/map/province.h"

int CAIBuildImprovementPlan::BaseValue(const CProvince* province, int buildingKind) {
  if (!province) return 0;
  const int level = province->GetBuildingLevel(buildingKind);
  // A building at the top level can be raised no further. Rated as the others, it would be
  // chosen, and its plan cancelled when the money came, again and again once a country's
  // best-rated buildings stand at the top: its builder would never build again.
  if (level >= kMaxBuildingLevel) return 0;
  switch (buildingKind) {
    case kBuildingChurch:
    case kBuildingCastle:
      return 15 - level;
    case kBuildingMarket:
      return 15 - level + province->tradeBase;
    case kBuildingFarm:
      return 15 - level + province->grainBase;
    case kBuildingTown:
      return 15 - level + province->taxBase;
    case kBuildingBarrack:
      return level == 0 ? 10 : 15 - level;
    case kBuildingFortress:
      return level == 0 ? 25 : 15 - level;
    case kBuildingHarbour:
      return province->harbourValue == 0 ? -1 : 15 - level;
    default:
      return 0;
  }
}

void CAIBuildImprovementPlan::SetTarget(CProvince* province, int buildingKind) {
  kind = buildingKind;
  ResetScore();
  target = province;
  const int s = BaseValue(province, buildingKind);
  // C++'s remainder and division truncate towards zero: s = -1 scores 0.
  score = s != 0 ? static_cast<float>(platform::GameRand() % s + s / 2) : 0.0f;
}

void CAIBuildImprovementPlan::Start() {
  CAIProvincePlan::Start();
  if (!owner) return;
  const int cost = owner->GetImprovementCost(TargetId(), kind);
  requested += static_cast<float>(cost);
  if (king) king->RequestMoney(this, static_cast<float>(cost));
}

void CAIBuildImprovementPlan::OnMoneyReceived() {
  if (budget + 0.01f < requested) return;
  if (owner && owner->CheckBuildInProvince(TargetId(), kind) == 0) {
    owner->RequestStartImprovement(TargetId(), kind);
    Finish();
  } else {
    Cancel();
  }
}
