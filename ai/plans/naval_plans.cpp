/*
 * Scores sea provinces for naval fighting and runs the fights with fleets granted by the King. The
 * attack is scored by the enemy ships present, the two blockade plans by the ports around the sea.
 * Start picks a home port, OfferFleet gathers fleets there while the plan is not engaged, and
 * afterwards they go to the target. The common strength test, request and unit events serve all
 * three plans, except where the blockade replaces them.
 */
#include "ai/plans/naval_plans.h"

#include <vector>

#include "ai/agents/king.h"
#include "ai/agents/needs.h"
#include "ai/agents/notification_hub.h"
#include "ai/areas/area_graph.h"
#include "ai/ministers/military_minister.h"
#include "platform/random.h"
#include "world/combat/combat.h"
#include "world/country/country.h"
#include "world/map/map_tables.h"
#include "world/map/province.h"
#include "world/units/unit.h"

namespace {

// Every terrain number from kTerrainSea up counts as sea.
bool IsSea(const CProvince* province) { return province && province->terrain >= kTerrainSea; }

}  // namespace

float PortValueAround(const CProvince* sea, const CCountry* country, bool own) {
  // Without a matching port the result is 0, not -1; the callers refuse both, since they ask for
  // at least 0.1.
  if (!IsSea(sea) || !sea->coast || !country) return -1.0f;
  float value = 0.0f;
  for (int i = 0; i < sea->NeighbourCount(); ++i) {
    const CProvince* port = GetProvince(sea->NeighbourAt(i));
    if (!port || port->harbourValue == 0) continue;
    const CCountry* holder = port->GetOwner();
    if (!holder) continue;
    // Ports of countries at peace count for neither side. With own ports worth 3 and 2 and an
    // enemy port worth 4, the result is 5 for own and 4 otherwise.
    const bool counts = own ? holder == country : country->IsAtWarWith(holder->GetCountryId());
    if (counts) value += port->ZeroValue();
  }
  return value;
}

// Targets

void CAINavalAttackPlan::SetTarget(CProvince* province, CArea* /*area*/) {
  ResetScore();
  target = province;
  if (!owner || !IsSea(province) || !province->HasUnitsAtWarWith(owner->GetCountryId())) {
    score = -1.0f;
    return;
  }
  int ships[kShipTypeCount] = {};
  CUnitList::SumEnemyShips(province->units, owner, ships);
  // Ships of all types weigh the same: 3 of one type and 2 of another score 5 + 15 = 20.
  int count = 0;
  for (int n : ships) count += n;
  score = static_cast<float>(count) + 15.0f;
}

void CAIBreakBlockadePlan::SetTarget(CProvince* province, CArea* /*area*/) {
  ResetScore();
  target = province;
  const float value = PortValueAround(province, owner, true);
  // The bonus here is 10 above the blockade's, so for ports worth 4 opening one's own scores 29
  // and closing the enemy's 19.
  score = value >= 0.1f ? value + 25.0f : -1.0f;
}

void CAIBlockadePlan::SetTarget(CProvince* province, CArea* /*area*/) {
  ResetScore();
  target = province;
  const float value = PortValueAround(province, owner, false);
  score = value >= 0.1f ? value + 15.0f : -1.0f;
}

// The home port

CProvince* CAINavalCombat::FindHomePort() {
  CAIKing* k = GetKing();
  if (!k || !IsLiveAgent(k)) return nullptr;
  CArea* sea = target && target->area ? target->area->AsSeaArea() : nullptr;
  CAIMilitaryMinister* admiral = sea ? k->FindAdmiral(sea) : nullptr;
  if (!admiral && !k->Admirals().IsEmpty()) admiral = k->Admirals().First().Item();
  if (!admiral) return nullptr;
  // The home is read again after ChooseHome, because that call may change it.
  if (admiral->home && admiral->home->GetOwner() != owner) admiral->ChooseHome();
  return admiral->home;
}

// Strength and the request

float CAINavalCombat::UpdateRequiredStrength() { return AttackRequiredStrength(); }

// Equal strength is not enough to attack.
bool CAINavalCombat::CanAttack() { return !engaged && AttackStrength() > EnemyStrength(); }

bool CAINavalCombat::IsDone() { return TargetClear(); }

bool CAINavalCombat::ShouldFollow(CProvince* province) {
  return province && (province->region == kRegionBaltic || province->region == kRegionAtlantic) &&
         platform::GameRand() % 100 < 40;
}

void CAINavalCombat::UpdateReinforcements() {
  if (KeepOpenRequest(kResourceFleet)) return;
  if (requiredStrength > 1.0f) {
    // This request names a strength and no carrying room; the transport plan does the reverse,
    // with strength 0 and its army's cargo size.
    if (CAIKing* k = GetKing()) k->RequestFleet(this, requiredStrength, 0, target);
  }
}

// Lifecycle

void CAINavalCombat::Start() {
  // The home port has to be known before fleets are asked for, since OfferFleet sends them there.
  homePort = FindHomePort();
  StartCombat(kAIFleetArrived);
}

void CAINavalCombat::Stop() { StopCombat(kAIFleetArrived); }

void CAIBlockadePlan::WakeUp(int value) {
  // The common wake-up runs first because it may engage or end the plan, and the test below
  // depends on both.
  CAICombat::WakeUp(value);
  if (active && engaged) ScheduleWakeUp(AIRandomDelay(15, 15), 0);
}

// Fleets

bool CAINavalCombat::OfferFleet(CUnit* fleet) {
  if (!fleet) return false;
  if (homePort && !engaged) {
    // A home port that was lost is replaced before the new fleet is sent, and the fleets already
    // gathered are moved to the new port as well. With no port left, or when the fleet cannot get
    // there, the fleet is offered for the target directly.
    if (homePort->GetOwner() != owner || homePort->harbourValue == 0) {
      CProvince* found = FindHomePort();
      const bool moved = found != homePort;
      homePort = found;
      if (found && moved) MoveUnitsOfList(fleets, found->Number(), 0);
    }
    if (homePort && TakeAndMoveFleet(fleet, homePort->Number(), 0)) return true;
  }
  return OfferUnitWith(fleet, &CAIAgent::TakeAndMoveUnit);
}

void CAINavalCombat::OnFleetLost(CUnit* fleet) { OnUnitLost(fleet); }

void CAINavalCombat::OnFleetArrived(CUnit* fleet) { OnUnitArrived(fleet); }

void CAINavalCombat::OnFleetCombatStarted(CUnit* fleet) { OnUnitCombatStarted(fleet, false); }

