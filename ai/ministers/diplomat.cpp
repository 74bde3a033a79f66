/*
 * Decides when the country looks for a war and answers offers of alliance and peace. Each wake-up
 * books the next, then a great power may pick a target: a traditional enemy first, then a
 * neighbour no larger than itself, then the nearest coastal country. The choice goes through
 * ProposeWarOn to the relation agent for that country, whose ProposeWar builds a declaration plan
 * and hands it back to the diplomat's ProposeChild, which starts or deletes it. Unit bids can
 * enter the same path by chance.
 */
#include "ai/ministers/diplomat.h"

#include <algorithm>

#include "ai/agents/king.h"
#include "ai/agents/notification_hub.h"
#include "ai/ministers/traditional_enemies.h"
#include "ai/plans/declare_war_plan.h"
#include "platform/random.h"
#include "world/country/country.h"
#include "world/country/country_notices.h"
#include "world/country/ledger.h"
#include "world/country/relations.h"

namespace {

// A missing country, relation table or entry reads as 0, which callers treat as a neutral
// relation.
float RelationValue(const CCountry* from, int to) {
  if (!from || !from->relations) return 0.0f;
  const Relation* relation = from->relations->Get(to);
  return relation ? relation->GetValue() : 0.0f;
}

int ProvinceCount(const CCountry* country) { return country->ownedprovinces.Count(); }

int FirstProvince(const CCountry* country) {
  return country->ownedprovinces.IsEmpty() ? 0 : country->ownedprovinces.First().Item();
}

}  // namespace

// The diplomat

CAIDiplomat::CAIDiplomat(CAIKing* king) : CAICompositeAgent(king ? king->owner : nullptr, king) {}

void CAIDiplomat::Start() {
  CAICompositeAgent::Start();
  Subscribe(kAIUnitBid, false);
  ScheduleNextWakeUp();
}

void CAIDiplomat::Stop() {
  Unsubscribe(kAIUnitBid);
  CAICompositeAgent::Stop();
}

void CAIDiplomat::ScheduleNextWakeUp() {
  // Two draws in this order whatever the country, so seeded games repeat.
  const int a = platform::GameRand() % 3;
  const int b = platform::GameRand();
  const bool major = owner && owner->major;
  // A great power waits 5 to 34 days, any other country 40 to 139. With a = 2 and b = 47 that is 5
  // + 7 + 20 = 32 days or 40 + 7 + 60 = 107.
  const int days = major ? 5 + b % 10 + 10 * a : 40 + b % 40 + 30 * a;
  ScheduleWakeUp(days, 0);
}

void CAIDiplomat::WakeUp(int) {
  // Booked before any of the early returns below, since otherwise the first one taken would end
  // the chain of wake-ups.
  ScheduleNextWakeUp();
  if (!owner || !owner->relations) return;
  owner->relations->UpdateAtWarFlag();
  if (!owner->major || IsAtWarOnItsBorders()) return;

  // The largest great power looks for no war.
  const int n = ProvinceCount(owner);
  bool rival = false;
  for (int id = kFirstCountryId; id < kCountrySlotCount && !rival; ++id) {
    const CCountry* other = GetCountry(id);
    // An equal province count is enough for a rival, so two great powers tied for the lead both go
    // on looking.
    rival = other && other != owner && other->major && ProvinceCount(other) >= n;
  }
  if (!rival) return;

  const int own = owner->GetCountryId();
  if (own >= 1 && own <= kTraditionalEnemyPowers) {
    for (int enemy : kTraditionalEnemies[static_cast<std::size_t>(own - 1)]) {
      if (GetCountry(enemy) && !owner->IsAtWarWithId(enemy)) {
        ProposeWarOn(enemy);
        // One enemy per wake-up: the first in table order that exists and is not yet fought. While
        // there is such an enemy, neighbours are not considered.
        return;
      }
    }
  }

  std::vector<int> candidates = NeighbourCandidates(n);
  if (candidates.empty() && owner->coastShare > 0.0f) {
    if (const int nearest = NearestCoastalCountry(n)) candidates.push_back(nearest);
  }
  if (candidates.empty()) return;
  const int pick = platform::GameRand() % static_cast<int>(candidates.size());
  ProposeWarOn(candidates[static_cast<std::size_t>(pick)]);
}

// Wars with countries that do not border the owner do not count, so a distant war leaves WakeUp
// free to seek another. The owner must not be null.
bool CAIDiplomat::IsAtWarOnItsBorders() const {
  for (int id = kFirstCountryId; id < kCountrySlotCount; ++id) {
    if (GetCountry(id) && owner->borders[static_cast<std::size_t>(id)] && owner->IsAtWarWithId(id)) {
      return true;
    }
  }
  return false;
}

// Needs no war check of its own, because WakeUp has already returned if any bordering country is
// an enemy.
std::vector<int> CAIDiplomat::NeighbourCandidates(int ownProvinces) const {
  std::vector<int> candidates;
  for (int id = kFirstCountryId; id < kCountrySlotCount; ++id) {
    const CCountry* other = GetCountry(id);
    if (!other || other == owner || !owner->borders[static_cast<std::size_t>(id)]) continue;
    if (ProvinceCount(other) <= ownProvinces) candidates.push_back(id);
  }
  return candidates;
}

int CAIDiplomat::NearestCoastalCountry(int ownProvinces) const {
  // The nearest by the first provinces of both lists; on a tie the earlier id stays.
  const int home = FirstProvince(owner);
  int nearest = 0;
  float best = 0.0f;
  for (int id = kFirstCountryId; id < kCountrySlotCount; ++id) {
    const CCountry* other = GetCountry(id);
    if (!other || other == owner || other->coastShare <= 0.0f) continue;
    const int count = ProvinceCount(other);
    // A country without provinces has no first province to measure from, so it is skipped along
    // with the larger ones.
    if (count < 1 || count > ownProvinces) continue;
    const float distance = GetProvinceDistance(FirstProvince(other), home);
    if (nearest == 0 || distance < best) {
      nearest = id;
      best = distance;
    }
  }
  return nearest;
}

void CAIDiplomat::ProposeWarOn(int countryId) {
  CAIKing* king = GetKing();
  CAIRelationAgent* agent = king && IsLiveAgent(king) ? king->RelationAgent(countryId) : nullptr;
  if (IsLiveAgent(agent)) agent->ProposeWar();
}

// Takes ownership of the child: it is either adopted and started or deleted here, so the caller
// must not touch it afterwards. Anything that is not a plan, scores 0.001 or less, or comes when
// kMostPlans children are held is deleted.
void CAIDiplomat::ProposeChild(CAIAgent* child) {
  if (!child) return;
  CAIPlan* plan = child->AsPlan();
  if (!plan || plan->RootScore() <= 0.001f || children.Count() >= kMostPlans) {
    delete child;
    return;
  }
  AdoptChild(plan);
  plan->Start();
}

void CAIDiplomat::OnUnitBid(CCountry* bidder, CCountry* unitOwner, CProvince*, float) {
  if (!owner || bidder != owner) return;
  const int other = unitOwner ? unitOwner->GetCountryId() : 0;
  const float relation = RelationValue(owner, other);
  // A bid on a unit of a disliked country leads to a war proposal in 6 of 100 cases, with a
  // relation from 0 to 50 in 1, above that never.
  const int chance = relation < 0.0f ? 6 : relation <= 50.0f ? 1 : 0;
  // The draw is made whatever the chance.
  if (platform::GameRand() % 100 < chance && unitOwner) ProposeWarOn(other);
}

// The relation agents

CAIRelationAgent::CAIRelationAgent(CAIKing* king, int target)
    : CAIAgent(king ? king->owner : nullptr), target(target), king_(king) {}

// The owner's own view of the target only bars an alliance below -150; the chance itself comes
// from the target's view of the owner and from money.
bool CAIRelationAgent::AcceptsAlliance() {
  const CCountry* other = GetCountry(target);
  if (!other || !owner) return false;
  if (RelationValue(owner, target) < -150.0f) return false;
  const float income = other->ledger ? other->ledger->incomeLastYearSum : 0.0f;
  const float c = std::clamp((100.0f - owner->treasury + income) * 0.01f, -10.0f, 10.0f);
  const float r2 = RelationValue(other, owner->GetCountryId());
  // A low treasury and a high income of the other country raise the chance. Treasury 600 and
  // income 200 give c = -3; with r2 = 100 the chance is 1.25 * 22 = 27.5, cut to 27 in 100.
  const int chance = static_cast<int>((r2 * 0.0025f + 1.0f) * (c + 25.0f));
  return platform::GameRand() % 100 < chance;
}

bool CAIRelationAgent::AcceptsPeace() {
  if (!GetCountry(target)) return false;
  return platform::GameRand() % 100 < 50;
}

// Does nothing under the no-war flag, in a war already running with the target, or without a live
// parent to take the plan.
void CAIRelationAgent::ProposeWar() {
  if (!owner || NoWarFlag()) return;
  if (owner->relations && owner->relations->IsAtWar(target)) return;
  CAIAgent* diplomat = parent;
  if (!diplomat || !IsLiveAgent(diplomat)) return;
  auto* plan = new CAIDeclareWarPlan(king_);
  plan->InitDeclaration(diplomat, target);
  plan->SetPriority(0.0f);
  // The diplomat may delete the plan during this call, so it has to stay the last use of the
  // pointer.
  diplomat->ProposeChild(plan);
}
