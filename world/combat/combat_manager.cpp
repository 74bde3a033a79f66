/*
 * Runs on the host and decides which units fight where: it puts a unit into a running combat,
 * opens a new one, pulls units out and deletes combats that have ended. Changes to combats go out
 * as events dispatched at once, so the code can look up the outcome on the next line. A unit
 * checked in a province passes through CheckUnit, which leaves the old combat, then tries
 * FindCombatToJoin, then StartCombat. Because those events can alter unit and combat lists, loops
 * that send them walk copies and test membership again.
 */
#include "world/combat/combat_manager.h"

#include <algorithm>
#include <vector>

#include "core/error.h"
#include "core/event.h"
#include "core/event_payloads.h"
#include "core/event_types.h"
#include "core/game_clock.h"
#include "core/receivers.h"
#include "platform/random.h"
#include "world/combat/combat.h"
#include "world/combat/combat_side.h"
#include "world/country/country.h"
#include "world/map/province.h"
#include "world/session/request_dispatcher.h"
#include "world/combat/siege_combat.h"
#include "world/units/unit.h"

CCombatManager* g_CombatManager = nullptr;

namespace {

bool IsHost() { return receivers::IsServer(); }

// The province's combats, back to front, on a copy (joins may change the list).
std::vector<Combat*> CombatsBackToFront(const CProvince* province) {
  std::vector<Combat*> list;
  if (!province || !province->Combats()) return list;
  for (auto it = province->Combats()->Last(); it; it.Prev()) list.push_back(it.Item());
  return list;
}

std::vector<Combat*> CombatsInOrder(const CProvince* province) {
  std::vector<Combat*> list;
  if (!province || !province->Combats()) return list;
  for (Combat* combat : *province->Combats()) list.push_back(combat);
  return list;
}

std::vector<CUnit*> UnitsOf(const CList<CUnit*>& units) {
  std::vector<CUnit*> list;
  for (CUnit* unit : units) list.push_back(unit);
  return list;
}

// Whether the combat is still in the province (a join may end and delete nothing, but a
// removal may end one).
bool StillThere(const CProvince* province, const Combat* combat) {
  // Compares addresses only and never reads through the combat, so a pointer kept in a copied list
  // can be tested here after its combat is gone.
  if (!province || !province->Combats()) return false;
  for (const Combat* c : *province->Combats()) {
    if (c == combat) return true;
  }
  return false;
}

// The unit's field combat, else the siege that holds it.
Combat* CombatOf(const CUnit* unit) {
  return unit->fieldCombat ? unit->fieldCombat : unit->heldCombat;
}

bool FightsFieldBattle(const CUnit* unit) { return unit->fieldCombat != nullptr; }

// The receiver is the province for create and delete, but the combat itself for started; the
// combat's id travels in the payload in each case.
void SendCombatEvent(int type, const CObjectId& receiver, int kind, const CObjectId& combat) {
  auto* event = new CKVEvent_COMBAT_CREATE(type, receiver);
  event->SetDate(Today());
  event->Set(CKVEvent_COMBAT_CREATE::kKind, std::int32_t{kind});
  event->Set(CKVEvent_COMBAT_CREATE::kCombat, combat);
  event->Set(CKVEvent_COMBAT_CREATE::kSentDate, Today());
  DispatchEventNow(event);
}

}  // namespace

CCombatManager::CCombatManager() : CNamedObject("CombatManager") {
  SetId(g_CombatServerId);
  g_CombatManager = this;
  RegisterCombatHooks();
  // The handler captures this manager, so the registration must not outlive it; the destructor
  // clears it.
  SetRequestService(kServiceCombat,
                    [this](CKVEvent* event, const RequestSender&) { return HandleEvent(event); });
}

CCombatManager::~CCombatManager() {
  // The test keeps the destruction of an older manager from clearing the pointer and service that
  // a newer one has set.
  if (g_CombatManager == this) {
    g_CombatManager = nullptr;
    ClearRequestService(kServiceCombat);
  }
}

// Answers 3 for a request type it knows, even if the combat or unit is no longer found, and 0 for
// other types or off the host.
int CCombatManager::HandleEvent(CKVEvent* event) {
  if (!IsHost()) return 0;
  switch (event->GetType()) {
    case _CKVEVT_COMBAT_REMOVE_UNIT_ + 2: {
      Combat* combat = FindCombat(ReadField(*event, CKVEvent_COMBAT_REMOVE_UNIT::kCombat));
      CUnit* unit = FindUnit(ReadField(*event, CKVEvent_COMBAT_REMOVE_UNIT::kUnit));
      if (combat && unit) {
        RemoveUnitFromCombat(combat, unit,
                             ReadField(*event, CKVEvent_COMBAT_REMOVE_UNIT::kSide) != 0);
      }
      return 3;
    }
    case _CKVEVT_COMBAT_ENDED_:
      if (Combat* combat = FindCombat(ReadField(*event, CKVEvent_COMBAT_CREATE::kCombat))) {
        DeleteCombat(combat);
      }
      return 3;
    case _CKVEVT_SIEGE_ASSAULT_:
      if (Combat* combat = FindCombat(ReadField(*event, CKVEvent_COMBAT_CREATE::kCombat))) {
        if (Siegecombat* siege = combat->AsSiegecombat(); siege && !siege->IsEnded()) {
          siege->StartAssault();
        }
      }
      return 3;
    case _CKVEVT_UNITMOVECANCEL_:
      if (CUnit* unit = FindUnit(ReadField(*event, CKVEvent_UNITMOVECANCEL::kUnit))) {
        CheckUnit(unit, unit->location);
      }
      return 3;
    default:
      return 0;
  }
}

// The unit leaves its old combat first because StartCombat refuses one that is still fighting.
// Joining comes before starting, so a running combat is preferred to a second one.
void CCombatManager::CheckUnit(CUnit* unit, int provinceId) {
  if (!IsHost() || !unit || provinceId == 0 || unit->dead) return;
  CProvince* province = GetProvince(provinceId);
  if (!province) return;
  if (Combat* combat = CombatOf(unit)) RemoveUnitFromCombat(combat, unit, unit->IsAttacker());
  FindCombatToJoin(province, unit);
  if (!unit->IsInCombat()) StartCombat(province, unit);
  // Only a unit left without a fight asks for control, and only where the fortress level is 0; at
  // level 1 or more the province does not change hands here.
  if (!unit->IsInCombat() && !unit->foreign && province->GetFortressLevel() == 0) {
    province->RequestControlChange(unit->country);
  }
}

// Two passes, newest entry first: combats where the unit's country already has units, then the
// rest. With A and B in the list and the country fighting only in A, the first pass skips B and
// tries A; B gets its turn only if A does not take the unit. Returns the type joined, or 0.
int CCombatManager::FindCombatToJoin(CProvince* province, CUnit* unit) {
  if (!IsHost() || !province || !unit || !province->Combats()) return 0;
  const std::vector<Combat*> combats = CombatsBackToFront(province);
  for (Combat* combat : combats) {
    if (combat->IsEnded() || !StillThere(province, combat)) continue;
    if (combat->IsSiege() && unit->foreign) continue;
    if (!CUnitList::ContainsCountry(*combat->GetAttackers()->GetUnits(), unit->country) &&
        !CUnitList::ContainsCountry(*combat->GetDefenders()->GetUnits(), unit->country)) {
      continue;
    }
    if (combat->JoinIfHostile(unit)) return combat->type;
  }
  for (Combat* combat : combats) {
    if (combat->IsEnded() || !StillThere(province, combat)) continue;
    if (combat->IsSiege() && unit->foreign) continue;
    if (combat->JoinIfHostile(unit)) return combat->type;
  }
  return 0;
}

// Looks for a field battle with the first enemy not already in one, and failing that for a siege.
// Returns the type started, or 0.
int CCombatManager::StartCombat(CProvince* province, CUnit* unit) {
  if (!IsHost() || !province || !unit || unit->IsInCombat()) return 0;
  for (CUnit* other : UnitsOf(province->units)) {
    if (FightsFieldBattle(other) || !unit->IsEnemyOf(other)) continue;
    int type = 0;
    if (province->IsLand()) {
      type = kCombatTypeLand;
    } else if (CheckNavalEngagement(unit, other)) {
      type = kCombatTypeNaval;
    } else {
      // One failed naval roll ends the search, so a fleet gets a single chance per call however
      // many enemies are present.
      break;
    }
    CreateCombat(province, type, NewObjectId(), unit, other);
    return type;
  }
  if (province->HasCombat() || !unit->IsLandUnit() || unit->foreign) return 0;
  // A unit still on its way with strength 50 or more does not stop to besiege; at 49, or with no
  // path left, it goes on to the siege tests.
  if (!unit->path.IsEmpty() && unit->GetStrength() >= 50) return 0;
  if (province->GetFortressLevel() <= 0) return 0;
  CCountry* owner = province->GetOwner();
  if (!owner || owner == unit->country || !unit->country ||
      !unit->country->IsAtWarWith(owner->GetCountryId())) {
    return 0;
  }
  CreateCombat(province, kCombatTypeSiege, NewObjectId(), unit, nullptr);
  return kCombatTypeSiege;
}

// x is a percent chance: 0 or less never engages, 100 or more always does. A fleet of 40 meeting a
// moving enemy off that enemy's coast has 40 - 25 = 15; a first draw of 10 makes 25, so the second
// must be below 25. Against a standing enemy both strengths count and the coast terms change sign.
bool CCombatManager::CheckNavalEngagement(CUnit* fleet, CUnit* other) {
  if (!fleet || !other) return false;
  const CProvince* here = fleet->GetLocation();
  auto borders = [here](const CCountry* country) {
    return here && country && here->BordersCountry(country);
  };
  int x = 0;
  if (!other->path.IsEmpty()) {
    x = fleet->GetStrength();
    if (borders(other->country)) x -= 25;
    if (borders(fleet->country)) x += 25;
  } else {
    // Two standing fleets always engage, and no random number is drawn.
    if (fleet->path.IsEmpty()) return true;
    x = fleet->GetStrength() + other->GetStrength();
    if (borders(other->country)) x += 25;
    if (borders(fleet->country)) x -= 25;
  }
  x += platform::GameRand() % 25;
  return platform::GameRand() % 100 < x;
}

Combat* CCombatManager::CreateCombat(CProvince* province, int type, const CObjectId& id,
                                     CUnit* attacker, CUnit* defender) {
  if (!IsHost() || !province) return nullptr;
  SendCombatEvent(_CKVEVT_COMBAT_CREATE_, CObjectId(kIdKindProvince, province->Number()), type, id);
  Combat* combat = FindCombat(id);
  if (!combat) {
    LogLine("province %d: combat %d was not made", province->Number(), id.number);
    return nullptr;
  }
  // Both sides are filled, and the other units present offered a place, before the started event
  // goes out.
  combat->PostJoinAttacker(attacker);
  combat->PostJoinDefender(defender);
  for (CUnit* unit : UnitsOf(province->units)) {
    if (unit == attacker || unit == defender) continue;
    combat->JoinIfHostile(unit);
  }
  SendCombatEvent(_CKVEVT_COMBAT_STARTED_, combat->Id(), combat->type, combat->Id());
  // Looked up again by id because handling the start may have removed the combat.
  return FindCombat(id);
}

void CCombatManager::DeleteCombat(Combat* combat) {
  if (!IsHost() || !combat) return;
  CProvince* province = combat->GetProvince();
  if (!province) return;
  // The combat must not be used after this event, which is why its province was read beforehand.
  SendCombatEvent(_CKVEVT_COMBAT_DELETE_, CObjectId(kIdKindProvince, province->Number()),
                  combat->type, combat->Id());
  for (CUnit* unit : UnitsOf(province->units)) {
    // Units of the copy may have been destroyed by an earlier start.
    if (!province->units.Contains(unit)) continue;
    // Units freed by the deletion look for another fight; those retreating, dead or still fighting
    // elsewhere are left alone.
    if (unit->IsInCombat() || unit->retreat || unit->dead) continue;
    FindCombatToJoin(province, unit);
    if (!unit->IsInCombat()) StartCombat(province, unit);
  }
}

// The given combat only supplies the province: the leave event goes to each combat there, since a
// unit can be in a field battle and a siege at once.
void CCombatManager::RemoveUnitFromCombat(Combat* combat, CUnit* unit, bool attacker) {
  if (!IsHost() || !combat || !unit) return;
  // The id is taken before the loop so that the unit is not read again once events have been sent.
  const CObjectId unitId = unit->Id();
  for (Combat* each : CombatsInOrder(combat->GetProvince())) {
    if (!StillThere(combat->GetProvince(), each)) continue;
    SendCombatUnitEvent(*each, _CKVEVT_COMBAT_REMOVE_UNIT_ + 2, unitId, attacker);
  }
}

// Ends the country's combats that are no longer valid, then checks its idle units again where they
// stand.
void CCombatManager::CheckCountry(CCountry* country) {
  if (!IsHost() || !country) return;
  std::vector<Combat*> collected;
  auto collect = [&collected](Combat* combat) {
    // Several units may share one combat, so duplicates are dropped.
    if (combat && !combat->IsEnded() && !combat->IsValid() &&
        std::find(collected.begin(), collected.end(), combat) == collected.end()) {
      collected.push_back(combat);
    }
  };
  for (CUnit* unit : country->units) {
    collect(CombatOf(unit));
    // CombatOf gives only the field battle when a unit has both, so the siege is collected
    // separately.
    collect(unit->heldCombat);
  }
  // Finds sieges of the country's provinces even where it has no unit present.
  for (int id : country->ownedprovinces) {
    if (const CProvince* province = GetProvince(id)) collect(province->siege);
  }
  // Ending one combat never deletes another at once (deletion is queued for the manager).
  for (Combat* combat : collected) {
    // Tested again because ending an earlier combat may have changed this one.
    if (!combat->IsEnded() && !combat->IsValid()) combat->End();
  }
  for (CUnit* unit : UnitsOf(country->units)) {
    if (!country->units.Contains(unit)) continue;
    if (unit->dead || unit->IsInCombat() || unit->retreat) continue;
    CheckUnit(unit, unit->location);
  }
}

// Acts only at strength exactly 0. The unit leaves its combats before the delete event goes to its
// country.
void CCombatManager::ApplyAttrition(CUnit* unit) {
  if (!IsHost() || !unit || unit->GetStrength() != 0) return;
  if (Combat* combat = CombatOf(unit)) RemoveUnitFromCombat(combat, unit, unit->IsAttacker());
  auto* event = new CKVEvent_UNITMOVECANCEL(_CKVEVT_UNITDELETE_,
                                            CObjectId(kIdKindCountry, unit->GetCountryId()));
  event->SetDate(Today());
  event->Set(CKVEvent_UNITMOVECANCEL::kUnit, unit->Id());
  DispatchEventNow(event);
}
