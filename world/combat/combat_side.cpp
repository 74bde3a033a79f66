/*
 * Carries one side of a combat through its life: units join, the side rolls its random number,
 * suffers losses, retreats or wins, and lets its units go. The host alone posts retreats and
 * decides removals and destructions, while joins, losses and retreat flags are applied on every
 * machine. A killed unit first leaves the combat through CCombatManager and is then destroyed by a
 * separate event. The side turns broken when its last unit is removed or its retreat is carried
 * out. TakeLosses and ExecuteRetreat walk a copy of the unit list because their removals shorten
 * the real one.
 */
#include "world/combat/combat_side.h"

#include <algorithm>

#include "core/event.h"
#include "core/event_payloads.h"
#include "core/event_types.h"
#include "core/game_clock.h"
#include "core/receivers.h"
#include "platform/random.h"
#include "world/combat/combat.h"
#include "world/combat/combat_manager.h"
#include "world/country/country.h"
#include "world/map/province.h"
#include "world/units/unit.h"

namespace {

bool IsHost() { return receivers::IsServer(); }

constexpr F32Field kLossAmount{CKVEvent_UNITLOSSES::kLosses.offset};

// Type 28: every machine destroys the unit.
void SendDestroy(Combat* combat, const CObjectId& unitId, bool attacker) {
  SendCombatUnitEvent(*combat, _CKVEVT_COMBAT_REMOVE_UNIT_ + 1, unitId, attacker);
}

}  // namespace

CCombatSide::CCombatSide(bool attacker) : attacker(attacker) {}
CCombatSide::~CCombatSide() = default;

float CCombatSide::GetAttackSum() const {
  float sum = 0.0f;
  for (const CUnit* unit : *GetUnits()) sum += unit->GetAttackValue();
  return sum;
}

float CCombatSide::GetDefenceSum() const {
  float sum = 0.0f;
  for (const CUnit* unit : *GetUnits()) sum += unit->GetDefenceValue();
  return sum;
}

// Gives 0 to 19 from the game generator, so a roll of 0 makes the factor 0 whatever the opponent's
// strength.
void CCombatSide::Reroll() { random = platform::GameRand() % 20; }

namespace {

// random x 0.01 x V x 0.2, V the opponent's attack or defence sum.
float FactorFor(int random, const CCombatSide& opponent) {
  // The opponent counts with its attack when it is the attacker, otherwise with its defence. With
  // random 15 and a sum of 40 the factor is 0.15 x 40 x 0.2 = 1.2.
  const float v = opponent.attacker ? opponent.GetAttackSum() : opponent.GetDefenceSum();
  if (!(v > 0.0f)) return 0.0f;
  const float scaled = static_cast<float>(random) * 0.01f;
  const float withValue = scaled * v;
  return withValue * 0.2f;
}

}  // namespace

void CCombatSide::ComputeFactor(const CCombatSide& opponent) {
  factor = FactorFor(random, opponent);
}

void CCombatSide::RerollForDisplay(const CCombatSide& opponent) {
  // Uses the presentation generator, so that a client's display roll does not shift the sequence
  // of the game generator.
  displayRandom = platform::PresentationRand() % 20;
  displayFactor = FactorFor(displayRandom, opponent);
}

int CCombatSide::CurrentStrength() const {
  int sum = 0;
  for (const CUnit* unit : *GetUnits()) sum += unit->GetStrength();
  return sum;
}

std::vector<int> CCombatSide::LiveCountryIds() const {
  std::vector<int> ids;
  // Skips countries that no longer exist and ids already taken, so each id appears once and listed
  // countries come before those found through units.
  auto add = [&ids](int id) {
    if (GetCountry(id) && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
  };
  for (int id : countries) add(id);
  for (const CUnit* unit : *GetUnits()) add(unit->GetCountryId());
  return ids;
}

CCountry* CCombatSide::GetLeadingCountry() const {
  if (CCountry* leader = GetCountry(leadingCountryId)) return leader;
  // The leader is gone (annexed): the next country of the side by id leads, or failing
  // that the lowest.
  int next = 0;
  int lowest = 0;
  // With leader 5 gone and countries 3, 8 and 12 alive, 8 leads; with only 3 and 4 alive, 3 does.
  // An id of 0 means none found yet.
  for (int id : LiveCountryIds()) {
    if (id > leadingCountryId && (next == 0 || id < next)) next = id;
    if (lowest == 0 || id < lowest) lowest = id;
  }
  return GetCountry(next != 0 ? next : lowest);
}

bool CCombatSide::DestroysKilledUnits() const {
  // A side not yet bound to a combat counts as one that destroys its units.
  return !(combat && combat->IsSiege() && !attacker);
}

std::vector<CUnit*> CCombatSide::UnitsCopy() const {
  std::vector<CUnit*> copy;
  for (CUnit* unit : *GetUnits()) copy.push_back(unit);
  return copy;
}

void CCombatSide::Join(CUnit* unit, bool asAttacker) {
  if (!unit) return;
  CUnitList* units = GetUnits();
  if (asAttacker == attacker) {
    const int countryId = unit->GetCountryId();
    // The side's first unit also sets the leading country below; later units only add their
    // country if it is new.
    if (!countries.Contains(countryId)) countries.Append(countryId);
    // A loaded combat's total is the saved one; the host's joins of its units add nothing.
    if (!combat || !combat->AwaitsRestoredStart()) totalStrength += unit->GetStrength();
    units->Append(unit);
    unit->JoinCombat(combat->Id(), asAttacker);
    // A unit that joins a side already in retreat must carry the flag too, since OrderRetreat
    // flagged only the units present then.
    if (retreating) unit->SetRetreatFlag();
    if (leadingCountryId == 0) leadingCountryId = countryId;
  }
  // Runs even when the flag names the other side, so the bars of this side's units are refreshed
  // whichever side gained the unit.
  for (CUnit* other : *units) {
    if (other != unit) other->UpdateStrengthBar();
  }
}

bool CCombatSide::RemoveUnit(CUnit* unit) {
  CUnitList* units = GetUnits();
  // A unit that is not on this side changes nothing and gives false, so the broken flag is set
  // only by a real removal.
  if (!unit || !units->Remove(unit)) return false;
  unit->LeaveCombat(combat->Id());
  if (units->IsEmpty()) broken = true;
  return true;
}

bool CCombatSide::DestroyUnit(CUnit* unit) {
  if (!unit) return true;
  const int countryId = unit->GetCountryId();
  // The event goes to the unit's country, which owns the deletion; the side only passes on the
  // unit's id.
  auto* event =
      new CKVEvent_UNITMOVECANCEL(_CKVEVT_UNITDELETE_, CObjectId(kIdKindCountry, countryId));
  event->SetDate(Today());
  event->Set(CKVEvent_UNITMOVECANCEL::kUnit, unit->Id());
  DispatchAndDeleteEvent(event);
  return true;
}

void CCombatSide::RemoveAndDestroy(CUnit* unit) {
  if (!unit) return;
  // The id is copied before the removal because the unit may not outlive it: a fortress side
  // deletes its garrison there.
  const CObjectId unitId = unit->Id();
  CCombatManager::RemoveUnitFromCombat(combat, unit, attacker);
  if (DestroysKilledUnits()) SendDestroy(combat, unitId, attacker);
}

void CCombatSide::RemoveAllUnits() {
  CUnitList* units = GetUnits();
  // Each removal is applied at once; a unit that cannot be removed ends the walk.
  while (!units->IsEmpty()) {
    // The count must fall with each removal; without this check a refused one would loop forever.
    const int before = units->Count();
    RemoveAndDestroy(units->First().Item());
    if (units->Count() >= before) break;
  }
}

void CCombatSide::LeaveAll() {
  // Unlike RemoveUnit, this leaves the broken flag as it was: the combat has already ended.
  for (CUnit* unit : UnitsCopy()) unit->LeaveCombat(combat->Id());
  GetUnits()->RemoveAll();
}

void CCombatSide::OnWon(CCombatSide*) {
  // Countries whose units all fell or left drop out here, before the province is taken for this
  // side.
  countries.RemoveAll();
  for (const CUnit* unit : *GetUnits()) {
    const int id = unit->GetCountryId();
    if (!countries.Contains(id)) countries.Append(id);
  }
  combat->TakeProvince(this);
}

void CCombatSide::RequestRetreat(int provinceId) {
  if (!IsHost()) return;
  auto* event = new CKVEvent_COMBAT_RETREAT(_CKVEVT_COMBAT_RETREAT_, combat->Id());
  event->SetDate(Today());
  event->Set(CKVEvent_COMBAT_RETREAT::kCombat, combat->Id());
  event->Set(CKVEvent_COMBAT_RETREAT::kProvince, std::int32_t{provinceId});
  event->Set(CKVEvent_COMBAT_RETREAT::kSide,
             std::uint8_t{attacker ? std::uint8_t{1} : std::uint8_t{0}});
  DispatchEventNow(event);
}

void CCombatSide::OrderRetreat(int provinceId) {
  retreating = true;
  retreatProvince = provinceId;
  const int type = combat->type;
  // A combat in plain siege mode posts no result here.
  if (IsHost() &&
      (type == kCombatTypeLand || type == kCombatTypeNaval || type == kCombatTypeAssault)) {
    combat->PostResult(factor, attacker);
  }
  for (CUnit* unit : UnitsCopy()) {
    if (!unit->retreat) unit->SetRetreatFlag();
  }
}

void CCombatSide::ExecuteRetreat() {
  if (!IsHost()) return;
  for (CUnit* unit : UnitsCopy()) {
    // A unit may have left (or been destroyed) through an earlier step.
    if (!GetUnits()->Contains(unit)) continue;
    // The ordered province is tried first for each unit; one that cannot enter it picks its own,
    // and 0 means there is nowhere to go.
    int target = retreatProvince;
    if (!unit->CanEnter(GetProvince(target))) target = unit->ChooseRetreatProvince();
    const CObjectId unitId = unit->Id();
    // The unit leaves the combat before it gets its marching order, so it is no longer bound to
    // the fight when it moves.
    CCombatManager::RemoveUnitFromCombat(combat, unit, attacker);
    if (target != 0) {
      auto* event = new CKVEvent_UNITMOVE_ADD_DEST(_CKVEVT_UNITMOVE_ADD_DEST_, g_UnitServerId);
      event->SetDate(Today());
      event->Set(CKVEvent_UNITMOVE_ADD_DEST::kUnit, unitId);
      event->Set(CKVEvent_UNITMOVE_ADD_DEST::kTarget, std::int32_t{target});
      event->Set(CKVEvent_UNITMOVE_ADD_DEST::kNewDestination, std::uint8_t{1});
      DispatchAndDeleteEvent(event);
    } else if (DestroysKilledUnits()) {
      SendDestroy(combat, unitId, attacker);
    }
  }
  broken = true;
}

void CCombatSide::TakeLosses(float amount) {
  float total = 0.0f;
  for (const CUnit* unit : *GetUnits()) total += unit->GetStrengthF();
  // An empty side or one without strength takes no losses, which also keeps the division below
  // from dividing by zero.
  if (!(total > 0.0f)) return;
  // Each unit loses the same share of its strength: an amount of 30 on units of 100 and 200 gives
  // 0.1, so they lose 10 and 20.
  const float q = amount / total;
  for (CUnit* unit : UnitsCopy()) {
    if (!GetUnits()->Contains(unit)) continue;
    const CObjectId unitId = unit->Id();
    if (IsFortressSide()) {
      // The garrison is in no country's lists, so its country would not find it.
      unit->TakeLosses(unit->GetStrengthF() * q);
      if (unit->GetStrengthF() == 0.0f && IsHost()) {
        CCombatManager::RemoveUnitFromCombat(combat, unit, attacker);
      }
      continue;
    }
    auto* event = new CKVEvent_UNITLOSSES(_CKVEVT_UNITLOSSES_,
                                          CObjectId(kIdKindCountry, unit->GetCountryId()));
    event->SetDate(Today());
    event->Set(CKVEvent_UNITLOSSES::kUnit, unitId);
    event->Set(kLossAmount, unit->GetStrengthF() * q);
    DispatchAndDeleteEvent(event);
    // The strength is read again after the event, so a unit brought to zero leaves the combat in
    // this same call; clients wait for the host's removal.
    if (unit->GetStrengthF() == 0.0f && IsHost()) {
      CCombatManager::RemoveUnitFromCombat(combat, unit, attacker);
      if (DestroysKilledUnits()) SendDestroy(combat, unitId, attacker);
    }
  }
}

bool CCombatSide::HasUnitInFieldCombat() const {
  for (const CUnit* unit : *GetUnits()) {
    // Both must hold for the same unit. A siege asks this of its attackers and puts off its step
    // while it is true.
    if (unit->fieldCombat && unit->heldCombat) return true;
  }
  return false;
}

CCombatSide* CCombatSide::GetOpposingSide() const {
  if (!combat) return nullptr;
  return attacker ? combat->GetDefenders() : combat->GetAttackers();
}
