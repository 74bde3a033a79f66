/*
 * Answers other countries' alliance and peace offers by weighing relations and money into a
 * percentage and drawing once against it.
 */
#include "ai/ministers/ministers.h"

#include <algorithm>

#include "ai/agents/king.h"
#include "ai/plans/plan.h"
#include "platform/random.h"
#include "world/country/country.h"
#include "world/country/ledger.h"
#include "world/country/relations.h"

CAIRelationAgent::CAIRelationAgent(CAIKing* king, int target)
    : CAIAgent(king ? king->owner : nullptr), target(target), king_(king) {}

namespace {

float RelationValue(const CCountry* from, int to) {
  // A missing relation counts as neutral, 0.
  if (!from || !from->relations) return 0.0f;
  const Relation* relation = from->relations->Get(to);
  return relation ? relation->GetValue() : 0.0f;
}

}  // namespace

bool CAIRelationAgent::AcceptsAlliance() {
  const CCountry* other = GetCountry(target);
  if (!other || !owner) return false;
  if (RelationValue(owner, target) < -150.0f) return false;
  const float income = other->ledger ? other->ledger->incomeLastYearSum : 0.0f;
  // Our empty treasury and their high income raise the chance.
  const float c = std::clamp((100.0f - owner->treasury + income) * 0.01f, -10.0f, 10.0f);
  const float r2 = RelationValue(other, owner->GetCountryId());
  // With c at 0 and their view of us at 100, the chance is 1.25 x 25 = 31.25, cut to 31 percent.
  const int chance = static_cast<int>((r2 * 0.0025f + 1.0f) * (c + 25.0f));
  return platform::GameRand() % 100 < chance;
}

bool CAIRelationAgent::AcceptsPeace() {
  if (!GetCountry(target)) return false;
  return platform::GameRand() % 100 < 50;
}
