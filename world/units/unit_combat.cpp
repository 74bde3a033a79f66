// The unit operations that the combats, the unit server and the army service rely on:
// combat membership and stance, losses, merging a finished unit into idle ones, and the
// order and passage rules.
#include <vector>

#include "core/error.h"
#include "core/event.h"
#include "core/event_payloads.h"
#include "core/event_types.h"
#include "core/receivers.h"
#include "world/country/country.h"
#include "world/units/land_unit.h"
#include "world/map/map_tables.h"
#include "world/units/naval_unit.h"
#include "world/map/province.h"
#include "world/country/relations.h"
#include "world/units/unit.h"
#include "world/units/unit_list.h"
#include "world/units/unit_services.h"

namespace {

// Passes of the spread losses at most (each pass either zeroes a value or takes nearly all
// that is left, so a handful suffice).
constexpr int kMaxSpreadPasses = 64;

// The combat kind comes through a service pointer, because Combat is just a forward-declared name
// here. A null combat and an unset service both answer 0.
int KindOf(const Combat* combat) {
  auto kind = GetUnitServices().combatKind;
  return combat && kind ? kind(combat) : 0;
}

bool IsSiegeKind(int kind) { return kind >= kCombatFirstSiege && kind <= kCombatLastSiege; }

// Matches a combat pointer to an id by one of two routes: the combat's own id when that service is
// set, otherwise a lookup of the id and a comparison of pointers. With neither service the answer
// is false, so LeaveCombat clears nothing.
bool IsCombat(const Combat* combat, const CObjectId& id) {
  if (!combat) return false;
  const UnitServices& services = GetUnitServices();
  if (services.combatId) return services.combatId(combat) == id;
  return services.findCombat && services.findCombat(id) == combat;
}

// One-sided: it reads the relation that the given country holds towards the other id. A missing
// country, relation table or entry counts as not allied.
bool EntryAllied(const CCountry* country, int otherId) {
  if (!country || !country->relations) return false;
  const Relation* entry = country->relations->Get(otherId);
  return entry && entry->alliance;
}

// Changes animation and direction alone; culture, type and level are read back from the sprite and
// passed through unchanged.
void SetPose(CUnitSprite& sprite, int animation, int direction) {
  sprite.SetAll(sprite.Culture(), sprite.Type(), animation, direction, sprite.Level());
}

void SetFightingMark(CUnit& unit, bool on) {
  CProvince* here = unit.GetLocation();
  const int id = unit.GetCountryId();
  // The mark is kept per country slot of the province, so the id is checked against the table's
  // bounds before it is used as an index.
  if (here && id >= 0 && id < kCountrySlotCount) here->fighting[id] = on ? 1 : 0;
}

}  // namespace

// Shared loss operations

float TakeLossesInOrder(float* values, int n, float losses) {
  // Empties the values from the front, so early types shield later ones. With 10 and 50 and losses
  // of 25, the first goes to 0 and takes 10, the second drops to 35 and the rest is 0. Remainders
  // up to 0.001 count as nothing left, which keeps float noise from touching the next value.
  for (int i = 0; i < n && losses > 0.001f; ++i) {
    if (values[i] > losses) {
      values[i] -= losses;
      losses = 0.0f;
    } else {
      losses -= values[i];
      values[i] = 0.0f;
    }
  }
  return losses;
}

float TakeLossesSpread(float* values, int n, float losses) {
  int zeros = 0;
  for (int pass = 0; pass < kMaxSpreadPasses && losses > 0.001f && zeros < n; ++pass) {
    // An equal share for each value not yet empty, fixed for the whole pass. With 10, 50, 60 and
    // losses of 60 the share is 20: the values become 0, 30, 40 and 10 is left, since the first
    // could give just 10. The next pass shares that 10 between two, 5 each, ending at 0, 25, 35.
    // The loop condition zeros < n keeps the divisor above zero.
    const float share = losses / static_cast<float>(n - zeros);
    int counted = 0;
    for (int i = 0; i < n; ++i) {
      if (values[i] > share) {
        values[i] -= share;
        losses -= share;
      } else {
        losses -= values[i];
        values[i] = 0.0f;
        ++counted;
      }
    }
    // Replaced, not added to: a value emptied in an earlier pass fails the test against a positive
    // share and is counted again.
    zeros = counted;
  }
  return losses;
}

// Converts counts to strength points, lets the shared operation take the losses there, then
// converts back. Counts may end fractional: 100 men of toughness 4 are 400 points, and losing 50
// leaves 350, or 87.5 men.
float CUnit::LoseOverTypes(float losses, bool spread) {
  const std::span<float> counts = Counts();
  const int n = static_cast<int>(counts.size());
  // Sized by the troop table and used for ships too, so no unit kind may have more types than
  // kTroopTypeCount. Unused entries stay zero.
  float strength[kTroopTypeCount] = {};
  for (int i = 0; i < n; ++i) strength[i] = static_cast<float>(Toughness(i)) * counts[i];
  const float rest =
      spread ? TakeLossesSpread(strength, n, losses) : TakeLossesInOrder(strength, n, losses);
  for (int i = 0; i < n; ++i) {
    // A type without toughness holds no strength points to lose.
    const int toughness = Toughness(i);
    if (toughness != 0) counts[i] = strength[i] / static_cast<float>(toughness);
  }
  return rest;
}

// Losses

float CUnit::GetRawStrength() const {
  const std::span<const float> counts = Counts();
  float strength = 0.0f;
  for (std::size_t i = 0; i < counts.size(); ++i) {
    strength += static_cast<float>(Toughness(static_cast<int>(i))) * counts[i];
  }
  return strength;
}

// Half the losses are taken in type order, and the other half, plus whatever the first half could
// not place, is spread over the types. The answer is what neither step could take, so a caller can
// pass it on to another unit.
float CUnit::TakeLosses(float losses) {
  if (IsOwnerInGodMode()) {
    losses *= 0.5f;
    // The floor holds for the strength the losses are taken from: measured on the rounded
    // counts, a count just above a half would keep reading as a whole man or ship while the
    // hits wore it away.
    const float total = GetRawStrength();
    const float floor = IsLandUnit() ? kGodModeArmyFloor : kGodModeFleetFloor;
    // Cuts the halved losses so that the unit ends on the floor. An army of 2000 points hit for
    // 100 would lose 50 and fall to 1950, so it loses 28 instead. A unit already below the floor
    // gets a negative figure here, which the next test turns into no loss.
    if (total - losses < floor) losses = total - floor;
  }
  if (losses <= 0.0f) return 0.0f;
  const float half = losses * 0.5f;
  const float rest = LoseInOrder(half);
  const float left = LoseSpread(rest + half);
  // Lost ships can leave a fleet with more cargo than it carries, so the host runs the same
  // transfer step as FixOverload. Other machines skip it and follow the host's events.
  if (CNavalUnit* fleet = AsNavalUnit(); fleet && receivers::IsServer()) {
    if (auto transfer = GetUnitServices().transferTroops) transfer(fleet, nullptr);
  }
  UpdateStrengthBar();
  return left;
}

void CUnit::FixOverload() {
  if (CNavalUnit* fleet = AsNavalUnit(); fleet && receivers::IsServer()) {
    if (auto transfer = GetUnitServices().transferTroops) transfer(fleet, nullptr);
  }
  UpdateStrengthBar();
}

void CUnit::PostLosses(float amount) {
  // Addressed to the country, with the unit's id in the payload: the country is the receiver that
  // has to find the unit.
  auto* event =
      new CKVEvent_UNITLOSSES(_CKVEVT_UNITLOSSES_, CObjectId(kIdKindCountry, GetCountryId()));
  event->Set(CKVEvent_UNITLOSSES::kUnit, Id());
  event->Set(kUnitLossesAmount, amount);
  DispatchEventNow(event);
}

// Combat membership

bool CUnit::IsAttacker() const {
  // The field combat takes precedence, so a unit that is in both combats reports its field side.
  if (fieldCombat) return fieldSide != 0;
  if (heldCombat) return heldSide != 0;
  return false;
}

bool CUnit::IsInCover() const {
  // A field combat hides the held one: while it lasts, both this test and IsInSiege answer false.
  return heldCombat && !fieldCombat && KindOf(heldCombat) == kCombatFirstSiege;
}

bool CUnit::IsInSiege() const {
  return heldCombat && !fieldCombat && KindOf(heldCombat) == kCombatFirstSiege + 1;
}

// The combat's kind picks the slot: siege kinds go to heldCombat, others to fieldCombat. The two
// slots are independent, so a besieging unit can join a field battle and fall back to its siege
// when LeaveCombat clears the field slot.
void CUnit::JoinCombat(const CObjectId& combatId, bool attacker) {
  auto find = GetUnitServices().findCombat;
  Combat* combat = find ? find(combatId) : nullptr;
  if (!combat) {
    LogLine("unit %d: combat %d to join not found", Id().number, combatId.number);
    return;
  }
  retreat = 0;
  // Read before a slot is filled; afterwards IsInCombat would be true and the notice for a first
  // combat would be lost.
  const bool wasInCombat = IsInCombat();
  if (IsSiegeKind(KindOf(combat))) {
    heldCombat = combat;
    heldSide = attacker ? 1 : 0;
  } else {
    fieldCombat = combat;
    fieldSide = attacker ? 1 : 0;
  }
  // Movement is cancelled before the role and stance are set, so that the combat's placement and
  // pose are the ones that remain.
  CancelAllMovement();
  SetStackRole(attacker ? kStackAttacker : kStackDefender);
  SetCombatStance(combat);
  SetFightingMark(*this, true);
  state = &CUnit::CombatUpdate;
  if (!wasInCombat) Notify(IsLandUnit() ? kNoticeArmyJoinedCombat : kNoticeFleetJoinedCombat);
}

void CUnit::SetCombatStance(Combat* combat) {
  const int kind = KindOf(combat);
  if (kind == kCombatFirstSiege || kind == kCombatFirstSiege + 1) {
    SetPose(*sprite, kSpriteAnimStand, kDirectionStanding);
    return;
  }
  bool attacks = false;
  // The side is taken from the slot that holds this combat, so JoinCombat must fill the slot
  // before calling here. A combat in neither slot is posed as a defence.
  if (combat && combat == fieldCombat) {
    attacks = fieldSide != 0;
  } else if (combat && combat == heldCombat) {
    attacks = heldSide != 0;
  }
  const bool forward = attacks || kind == kCombatLastSiege;
  int direction;
  if (IsLandUnit()) {
    direction = forward ? kDirectionNE : kDirectionSW;
  } else {
    direction = forward ? kDirectionNW : kDirectionSE;
  }
  SetPose(*sprite, kSpriteAnimFire, direction);
}

void CUnit::LeaveCombat(const CObjectId& combatId) {
  if (IsCombat(fieldCombat, combatId)) {
    fieldCombat = nullptr;
    fieldSide = 0;
  } else if (IsCombat(heldCombat, combatId)) {
    heldCombat = nullptr;
    heldSide = 0;
  }
  // A unit still in its other combat keeps the CombatUpdate state; the generic state returns once
  // both slots are empty.
  if (Combat* remaining = fieldCombat ? fieldCombat : heldCombat) {
    const bool attacker = remaining == fieldCombat ? fieldSide != 0 : heldSide != 0;
    SetStackRole(attacker ? kStackAttacker : kStackDefender);
    if (!path.IsEmpty()) {
      UpdateSpriteDirection();
      SetStackRole(kStackMoving);
    } else if (IsSiegeKind(KindOf(remaining))) {
      SetPose(*sprite, kSpriteAnimStand, kDirectionStanding);
    } else {
      SetPose(*sprite, kSpriteAnimFire, attacker ? kDirectionSE : kDirectionNW);
    }
  } else {
    SetFightingMark(*this, false);
    state = &CUnit::GenericUpdate;
    if (!path.IsEmpty()) {
      UpdateSpriteDirection();
      SetStackRole(kStackMoving);
    } else {
      SetPose(*sprite, kSpriteAnimStand, kDirectionStanding);
      SetStackRole(kStackNeutral);
    }
  }
  UpdateStrengthBar();
  if (!IsInCombat()) Notify(IsLandUnit() ? kNoticeArmyLeftCombat : kNoticeFleetLeftCombat);
}

// Merging a finished unit

void CUnit::DistributeAmongIdle(int n) {
  if (!receivers::IsServer()) return;
  const CProvince* here = GetLocation();
  if (!here || here->HasCombat()) return;
  // The stack is copied first, because the transfers are dispatched inside the loop and their
  // handling could change the province's list while it is being walked.
  std::vector<CUnit*> stack;
  for (CUnit* unit : here->units) stack.push_back(unit);
  const int types = static_cast<int>(Counts().size());
  for (CUnit* idle : stack) {
    if (n <= 0) break;
    if (idle == this || idle->IsLandUnit() != IsLandUnit() || !idle->path.IsEmpty() ||
        idle->country != country) {
      continue;
    }
    for (int type = 0; type < types; ++type) {
      auto* event = new CKVEvent_REQUEST_TRANSFER_TROOPS(_CKVEVT_TRANSFER_TROOPS_,
                                                         CObjectId(kIdKindCountry, GetCountryId()));
      event->Set(CKVEvent_REQUEST_TRANSFER_TROOPS::kFirst, Id());
      event->Set(CKVEvent_REQUEST_TRANSFER_TROOPS::kSecond, idle->Id());
      event->Set(CKVEvent_REQUEST_TRANSFER_TROOPS::kTroopType, type);
      // The count is read afresh for each receiver and divided by the receivers still to come, so
      // the last one takes the whole remainder. Ten men among three units go as 10/3 = 3, then 7/2
      // = 3, then 4/1 = 4.
      event->Set(CKVEvent_REQUEST_TRANSFER_TROOPS::kAmount, RoundedCount(type) / n);
      DispatchEventNow(event);
    }
    --n;
  }
}

bool CUnit::MergeIntoIdleUnits() {
  if (!receivers::IsServer()) return false;
  const CProvince* here = GetLocation();
  if (!here || here->HasCombat()) return false;
  int idle = 0;
  for (const CUnit* unit : here->units) {
    // These conditions must match those in DistributeAmongIdle: the number found here is the
    // divisor there, and a larger one would leave troops behind in a unit about to be disbanded.
    if (unit != this && unit->IsLandUnit() == IsLandUnit() && unit->path.IsEmpty() &&
        unit->country == country) {
      ++idle;
    }
  }
  if (idle == 0) return false;
  DistributeTroops(idle);
  // Requested after the troops are handed over, since the transfers name this unit as their
  // source.
  if (country) country->RequestDisbandUnit(Id());
  return true;
}

// Order and passage rules

bool CUnit::CanOrderTo(int province) {
  const CProvince* target = IsMapProvinceId(province) ? GetProvince(province) : nullptr;
  if (!target) return false;
  // Cover and siege leave a unit free to take normal orders; in other combats CanEnter alone
  // decides.
  if (IsInCombat() && !IsInCover() && !IsInSiege()) return CanEnter(target);
  if (IsNavalUnit()) return target->terrain >= kTerrainSea;
  const CLandUnit* army = AsLandUnit();
  // Location 0 means aboard, so the carrier decides where the army may land. Fleets have already
  // been answered above.
  if (location == 0) return army && army->carrier && army->carrier->CanUnloadTo(province);
  if (!target->IsLand()) return false;
  const CCountry* owner = target->GetOwner();
  if (!owner || owner == country) return true;
  const int mine = GetCountryId();
  // Foreign land is open to an ally or an enemy of its owner; a neutral owner closes it.
  return EntryAllied(owner, mine) || owner->IsAtWarWith(mine);
}

bool CUnit::CanReachProvince(int province) {
  if (!CanOrderTo(province)) return false;
  // The order rules are tested first, which spares the path search for a target that would be
  // refused anyway.
  auto find = GetUnitServices().findPath;
  return find && find(this, location, province);
}

bool CUnit::MayPassThrough(const CProvince* province) const {
  if (!province) return false;
  const CCountry* owner = province->GetOwner();
  const bool open = country ? country->IsOwnOrEnemyProvince(province) : owner == nullptr;
  if (open) {
    // Even in an open province, a fleet is stopped by a harbour value when the owner is another
    // country.
    return !(IsNavalUnit() && province->harbourValue != 0 && owner && owner != country);
  }
  const CProvince* here = GetLocation();
  // A unit standing on closed ground may go on through provinces of that same owner, so it is not
  // trapped when, for example, a war ends around it.
  return here && here->GetOwner() == owner;
}

bool CUnit::IsEnemyOf(const CUnit* other) const {
  if (!other || other == this || foreign || other->foreign) return false;
  if (other->country == country) return false;
  // Units tied up in two different field combats do not count as enemies; if one of them is free,
  // this test does not rule the pair out.
  if (fieldCombat && other->fieldCombat && fieldCombat != other->fieldCombat) return false;
  if (retreat || other->retreat) return false;
  if (IsLandUnit() != other->IsLandUnit()) return false;
  return country && country->IsAtWarWith(other->GetCountryId());
}
