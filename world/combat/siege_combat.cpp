/*
 * Runs a siege from the making of the garrison to the fall of the fortress. The host draws the
 * random numbers, schedules the phases and sends the outcome as events, which HandleEvent applies.
 * In siege mode PhaseStep leads to SiegeStep, whose result lowers the fortress value; below 1 the
 * fortress side falls, turns broken and the combat ends. In assault mode the same phase event
 * drives the base battle against the garrison. The garrison is a land unit owned by the fortress
 * side, which deletes it when it leaves the combat.
 */
#include "world/combat/siege_combat.h"

#include "core/error.h"
#include "core/event.h"
#include "core/event_payloads.h"
#include "core/event_types.h"
#include "core/game_clock.h"
#include "core/receivers.h"
#include "core/scheduler.h"
#include "platform/random.h"
#include "world/combat/combat_manager.h"
#include "world/units/land_unit.h"
#include "world/map/province.h"
#include "world/units/unit_sprite.h"

namespace {

bool IsHost() { return receivers::IsServer(); }

}  // namespace

// Attacker side

void CSiegeAttackerSide::RequestRetreat(int provinceId) {
  if (!receivers::IsServer()) return;
  CCombatSide::RequestRetreat(provinceId);
  // The request is dispatched first, so units that could march off are already gone; whatever
  // remains is removed and destroyed.
  if (!units.IsEmpty()) RemoveAllUnits();
}

// Fortress side

CFortressSide::~CFortressSide() { DeleteGarrison(); }

int CFortressSide::GetFortressLevel() const { return province ? province->GetFortressLevel() : 0; }

CLandUnit* CFortressSide::GetGarrison() const {
  return units.IsEmpty() ? nullptr : units.First().Item()->AsLandUnit();
}

void CFortressSide::DeleteGarrison() {
  if (units.IsEmpty()) return;
  CUnit* garrison = units.First().Item();
  // The list is emptied before the deletion so that it never holds a pointer to a deleted unit.
  units.RemoveAll();
  garrison->dead = 1;
  delete garrison;
}

void CFortressSide::CreateGarrison(int, const CObjectId& unitId, int spears) {
  if (!province || !combat) return;
  CCountry* owner = province->GetOwner();
  if (!owner) {
    LogLine("%s: no owner for a garrison", combat->GetName());
    return;
  }
  // A second garrison, or an id already in use by another object, is refused, so a repeated event
  // cannot replace the first one.
  if (!units.IsEmpty() || FindObjectById(unitId)) {
    LogLine("%s: garrison %d refused", combat->GetName(), unitId.number);
    return;
  }
  if (spears < 0) {
    LogLine("%s: garrison of %d spears taken as none", combat->GetName(), spears);
    spears = 0;
  }
  auto* garrison = new CLandUnit(nullptr);
  garrison->SetId(unitId);
  garrison->troops[0] = static_cast<float>(spears);
  garrison->location = province->Number();
  // The country must be set before the unit is added, because joining a side records the unit's
  // country there.
  garrison->SetCountry(owner);
  combat->AddUnit(garrison, false);
}

bool CFortressSide::RemoveUnit(CUnit* unit) {
  if (!unit || units.IsEmpty() || units.First().Item() != unit) return false;
  // The unit must leave the combat before it is deleted. After a true result the caller's pointer
  // is no longer valid.
  unit->LeaveCombat(combat->Id());
  DeleteGarrison();
  broken = true;
  return true;
}

void CFortressSide::LeaveAll() {
  if (units.IsEmpty()) return;
  // Frees the garrison like RemoveUnit but does not mark the side broken.
  units.First().Item()->LeaveCombat(combat->Id());
  DeleteGarrison();
}

void CFortressSide::Fall() {
  if (!IsHost()) return;
  DamageFortress(1.0f);
  // The side breaks whether or not the damage roll succeeds; losing the siege and losing fortress
  // levels are separate outcomes.
  broken = true;
}

void CFortressSide::DamageFortress(float levels) {
  if (!IsHost() || !province) return;
  // Rolls of 0 to 79 end here without damage.
  if (platform::GameRand() % 100 < 80) return;
  const float level = static_cast<float>(GetFortressLevel());
  if (level <= 0.0f) return;
  float x = levels;
  // The damage never takes the fortress below level 1. With damage 1, level 3 drops to 2 and level
  // 2 to 1, while level 1 gives 0 and no event is sent.
  if (level - x <= 1.0f) x = level - 1.0f;
  if (x <= 0.0f) return;
  auto* event = new CKVEvent_FORTRESS_DAMAGE(_CKVEVT_FORTRESS_DAMAGE_,
                                             CObjectId(kIdKindProvince, province->Number()));
  event->SetDate(Today());
  event->Set(CKVEvent_FORTRESS_DAMAGE::kDamage, x);
  DispatchEventNow(event);
}

// Siege

int Siegecombat::s_readGarrisonSpears = -1;
CObjectId Siegecombat::s_readGarrisonId;

Siegecombat::Siegecombat(CProvince* province, const CObjectId& id)
    : Combat(province, id, new CSiegeAttackerSide(), new CFortressSide(province)) {
  type = kCombatTypeSiege;
  const int level = defenders->GetFortressLevel();
  // A level 3 fortress starts with a value of 30 and, unless a saved count is given, a garrison of
  // 300 spears.
  fortressValue = level * 10;
  picture = CreateUnitSprite();
  picture->SetAll(1, 10, 7, 1, 1);
  if (IsHost()) {
    auto* event = new CKVEvent_CREATE_FORTRESS_UNIT(_CKVEVT_CREATE_FORTRESS_UNIT_, Id());
    event->SetDate(Today());
    event->Set(CKVEvent_CREATE_FORTRESS_UNIT::kCombat, Id());
    event->Set(
        CKVEvent_CREATE_FORTRESS_UNIT::kPeriodCount,
        std::int32_t{g_GameClock ? static_cast<std::int32_t>(g_GameClock->RawPeriods()) : 0});
    event->Set(CKVEvent_CREATE_FORTRESS_UNIT::kFortress,
               s_readGarrisonId.IsNull() ? NewObjectId() : s_readGarrisonId);
    // Any count from 0 up is taken as saved, so a garrison that was worn down to nothing is not
    // refilled; -1 asks for the default.
    event->Set(CKVEvent_CREATE_FORTRESS_UNIT::kStrength,
               std::int32_t{s_readGarrisonSpears >= 0 ? s_readGarrisonSpears : level * 100});
    DispatchEventNow(event);
  }
  if (IsHost()) {
    if (auto begun = GetCombatNotices().siegeBegun) begun(province);
    // The type is already siege here, so the first step comes a month from now.
    ScheduleNextPhase();
  }
}

Siegecombat::~Siegecombat() = default;

CFortressSide* Siegecombat::GetFortressSide() const {
  return static_cast<CFortressSide*>(defenders.get());
}

int Siegecombat::HandleEvent(CKVEvent* event) {
  switch (event->GetType()) {
    case _CKVEVT_COMBAT_REMOVE_UNIT_ + 1: {
      // The unit is looked up by id; one that no longer exists is skipped.
      CUnit* unit = FindUnit(ReadField(*event, CKVEvent_COMBAT_REMOVE_UNIT::kUnit));
      if (unit) DestroyUnit(unit, ReadField(*event, CKVEvent_COMBAT_REMOVE_UNIT::kSide) != 0);
      return 0;
    }
    case _CKVEVT_SIEGE_CHANGEMODE_:
      ChangeMode(ReadField(*event, CKVEvent_COMBAT_CREATE::kKind));
      return 0;
    case _CKVEVT_SIEGE_RESULT_: {
      if (picture) picture->SetAnimation(picture->Animation());
      // Every machine subtracts the damage it was sent, but only the host acts on the fall.
      fortressValue -= ReadField(*event, CKVEvent_SIEGE_RESULT::kResult);
      if (IsHost() && fortressValue < 1) GetFortressSide()->Fall();
      return 0;
    }
    case _CKVEVT_CREATE_FORTRESS_UNIT_:
      GetFortressSide()->CreateGarrison(
          ReadField(*event, CKVEvent_CREATE_FORTRESS_UNIT::kPeriodCount),
          ReadField(*event, CKVEvent_CREATE_FORTRESS_UNIT::kFortress),
          ReadField(*event, CKVEvent_CREATE_FORTRESS_UNIT::kStrength));
      return 0;
    default:
      return Combat::HandleEvent(event);
  }
}

void Siegecombat::ApplyLosses(int kind, float amount, bool attackersSuffer) {
  if (!IsHost()) RerollDisplayFactors();
  Combat::ApplyLosses(kind, amount, attackersSuffer);
}

bool Siegecombat::JoinIfHostile(CUnit* unit) {
  if (!unit || !unit->path.IsEmpty()) return false;
  auto allEnemies = [unit](const CUnitList* units) {
    // An empty side counts as not hostile, so nobody joins against an empty fortress side, while
    // an empty attacker side does not keep a unit out.
    if (units->IsEmpty()) return false;
    for (const CUnit* member : *units) {
      if (!member->IsEnemyOf(unit)) return false;
    }
    return true;
  };
  // A standing unit joins only as an attacker: it must be an enemy of every defender, and at least
  // one attacker must not be its enemy.
  if (allEnemies(defenders->GetUnits()) && !allEnemies(attackers->GetUnits())) {
    PostJoinAttacker(unit);
    return true;
  }
  return false;
}

// Only the factors are set; the constructor has already scheduled the first phase.
void Siegecombat::Start() { InitFactors(); }

void Siegecombat::ScheduleNextPhase() {
  CDate date = Today();
  if (type == kCombatTypeAssault) {
    date.AddDays(1);
  } else {
    date.AddMonths(1);
  }
  PostPhaseAt(date);
}

void Siegecombat::WithdrawPhases() {
  // Drops every pending phase of this combat. Without this, a mode change would leave the old step
  // running beside the new one.
  g_Scheduler.RemoveMatching(_CKVEVT_COMBAT_PHASE_, Id(), [](CKVEvent*) { return true; });
}

void Siegecombat::StartAssault() {
  if (type != kCombatTypeAssault) RequestChangeMode(kCombatTypeAssault);
}

void Siegecombat::RequestChangeMode(int mode) {
  if (!IsHost()) return;
  auto* event = new CKVEvent_COMBAT_CREATE(_CKVEVT_SIEGE_CHANGEMODE_, Id());
  event->SetDate(Today());
  event->Set(CKVEvent_COMBAT_CREATE::kKind, std::int32_t{mode});
  event->Set(CKVEvent_COMBAT_CREATE::kCombat, Id());
  event->Set(CKVEvent_COMBAT_CREATE::kSentDate, Today());
  DispatchEventNow(event);
}

void Siegecombat::ChangeMode(int mode) {
  if (!IsSiegeType(mode)) {
    LogLine("%s: mode %d ignored", GetName(), mode);
    return;
  }
  const int old = type;
  type = mode;
  if (mode == kCombatTypeAssault) {
    // The assault is fought with the base battle's factors, so they are drawn before its first
    // phase.
    InitFactors();
    if (IsHost()) {
      SendFightState();
      // The pending monthly step is replaced by one a day from now; the type is already changed,
      // so ScheduleNextPhase picks the daily pace.
      WithdrawPhases();
      ScheduleNextPhase();
    }
  } else if (mode == kCombatTypeSiege) {
    // Coming from assault, the phases already pending stay as they are; from another mode the
    // first siege step is set for tomorrow.
    if (IsHost() && old != kCombatTypeAssault) {
      WithdrawPhases();
      CDate date = Today();
      date.AddDays(1);
      PostPhaseAt(date);
    }
  } else if (IsHost()) {
    // The remaining mode has no phases, so the pending ones are withdrawn and none is posted.
    WithdrawPhases();
  }
  for (CUnit* unit : attackers->UnitsCopy()) unit->SetCombatStance(this);
  for (CUnit* unit : defenders->UnitsCopy()) unit->SetCombatStance(this);
}

void Siegecombat::PhaseStep() {
  if (attackers->HasUnitInFieldCombat()) {
    // The step is put off, not dropped: without a new phase the siege would stand still after the
    // field combat.
    ScheduleNextPhase();
    return;
  }
  if (type == kCombatTypeAssault) {
    Combat::PhaseStep();
    return;
  }
  SiegeStep();
  // The result event may have brought the fortress down during SiegeStep, so the end is checked
  // right after it.
  if (IsEitherSideBroken()) End();
}

void Siegecombat::OnProvinceOwnerChanged() {
  // The garrison never keeps a country that may be annexed and deleted next.
  if (CLandUnit* garrison = GetFortressSide()->GetGarrison()) {
    garrison->SetCountry(province ? province->GetOwner() : nullptr);
  }
  // A combat already marked ended is not ended twice.
  if (IsHost() && !ended) EndAsDraw();
}

void Siegecombat::SiegeStep() {
  if (!IsHost()) return;
  int strength = 0;
  if (CUnitList* armies = attackers->GetLandUnits()) {
    for (const CUnit* unit : *armies) strength += unit->GetStrength();
  }
  int damage = 0;
  // The attackers' strength is the chance in 1000: 250 hits in a quarter of the steps, 1000 or
  // more in each. A hit takes 1 or 2, so a value of 30 needs at least 15 hits.
  if (platform::GameRand() % 1000 < strength) damage = platform::GameRand() % 2 + 1;
  auto* event = new CKVEvent_SIEGE_RESULT(_CKVEVT_SIEGE_RESULT_, Id());
  event->SetDate(Today());
  event->Set(CKVEvent_SIEGE_RESULT::kCombat, Id());
  event->Set(CKVEvent_SIEGE_RESULT::kResult, std::int32_t{damage});
  DispatchEventNow(event);
  // Checked after the dispatch, so that no phase is left pending for a siege this step has
  // decided.
  if (!IsEitherSideBroken()) ScheduleNextPhase();
}
