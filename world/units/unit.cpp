#include "world/units/unit.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/error.h"
#include "core/event.h"
#include "core/event_payloads.h"
#include "core/event_types.h"
#include "core/game_clock.h"
#include "core/receivers.h"
#include "media/sound.h"
#include "media/sprite.h"
#include "world/country/country.h"
#include "world/units/land_unit.h"
#include "world/map/map_tables.h"
#include "world/units/naval_unit.h"
#include "world/map/province.h"
#include "world/units/unit_list.h"
#include "world/units/unit_services.h"

namespace {

// Half and whole width of the world, which wraps east-west.
constexpr int kHalfWorld = kWorldSize / 2;

// Sound effects of a finished unit.
constexpr int kSoundFleetDone = 4;
constexpr int kSoundArmyDone = 7;


bool IsUnitEventType(int type) {
  switch (type) {
    case _CKVEVT_UNITMOVE_:
    case _CKVEVT_UNITMOVECANCEL_:
    case _CKVEVT_UNITMOVEPATH_:
    case _CKVEVT_UNITLOSSES_:
    case _CKVEVT_SET_IN_PROVINCE_:
      return true;
    default:
      return false;
  }
}

CMapPoint BattleAnchor(const CProvince& province) { return province.anchors[kAnchorBattle]; }
CMapPoint HarbourAnchor(const CProvince& province) { return province.anchors[kBuildingHarbour]; }

}  // namespace

int RoundedCount(float count) {
  if (!(count > 0.0f)) return 0;  // negative, zero and NaN
  const double up = std::ceil(static_cast<double>(count));
  if (up >= static_cast<double>(INT_MAX)) return INT_MAX;
  return static_cast<int>(up);
}

CUnit* FindUnit(const CObjectId& id) {
  if (id.IsNull()) return nullptr;
  return dynamic_cast<CUnit*>(FindObjectById(id));
}

// The holder

CUnitSpriteHolder::CUnitSpriteHolder() : sprite(CreateUnitSprite()) {}
CUnitSpriteHolder::~CUnitSpriteHolder() = default;

// Construction and deletion

CUnit::CUnit()
    : strengthBar(std::make_unique<CUnitStrengthBar>(this)),
      flagSprite(std::make_unique<CSprite>()),
      pathArrow(std::make_unique<CPathArrow>(this)),
      completionDate(receivers::GetStartDate()) {
  EnsureUnitHooks();
}

CUnit::~CUnit() {
  std::vector<CAIAgent*> told;
  for (CAIAgent* watcher : watchers) told.push_back(watcher);
  watchers.RemoveAll();
  if (auto tell = GetUnitServices().agentUnitDeleted) {
    for (CAIAgent* watcher : told) tell(watcher, this);
  }
  LeaveAllLists();
  if (pathArrow) {
    pathArrow->Hide();
    pathArrow->Clear();
    pathArrow.reset();
  }
  strengthBar.reset();
  flagSprite.reset();
  location = 0;
  path.RemoveAll();
  watchers.RemoveAll();
}

void CUnit::LeaveAllLists() {
  if (location != 0) {
    if (CProvince* province = GetProvince(location)) province->RemoveUnit(this);
  }
  if (country) {
    country->units.Remove(this);
    country->unitsInTraining.Remove(this);
  }
}

// Events

int CUnit::HandleEvent(CKVEvent* event) {
  if (!event) return 0;
  const int type = event->GetType();
  if (type != _CKVEVT_UNIT_FINISH_ && !IsUnitEventType(type)) return 0;
  // Unit events act only on the unit they are addressed to.
  if (event->GetReceiver() != Id()) return 0;
  if (type != _CKVEVT_UNIT_FINISH_) {
    if (dead) return 0;
    return (this->*state)(event);
  }

  if (dead) return 3;
  const bool immediate = ReadField(*event, CKVEvent_UNIT_FINISH::kFlag) != 0;
  if (country && country->unitsInTraining.Remove(this)) {
    if (!country->units.Contains(this)) country->units.Append(this);
    if (country == g_PlayerCountry && g_Sound) {
      g_Sound->PlayEffect(IsNavalUnit() ? kSoundFleetDone : kSoundArmyDone);
    }
    EnterProvince(location);
  }
  state = &CUnit::GenericUpdate;
  newFlag = 0;
  if (receivers::IsGameRunning() && receivers::IsServer()) {
    const UnitServices& services = GetUnitServices();
    if (services.checkUnit) services.checkUnit(this, location);
    if (dead) return 3;
    if (services.notifyCreated) services.notifyCreated(this);
    Notify(IsLandUnit() ? kNoticeArmyEntered : kNoticeFleetEntered);
    if (!immediate && country && !country->IsComputerPlayer()) MergeIntoIdleUnits();
  }
  return 3;
}

namespace {

// The path of a _CKVEVT_UNITMOVEPATH_, checked: every step a province of the map.
bool ReadPathEvent(const CKVEvent& event, std::vector<std::uint16_t>& steps, bool& replace) {
  const int count = CKVEvent_UNITMOVEPATH::StepCount(event);
  if (count <= 0) return false;
  steps.clear();
  for (int i = 0; i < count; ++i) {
    const int province = CKVEvent_UNITMOVEPATH::Step(event, i);
    if (!IsMapProvinceId(province)) return false;
    steps.push_back(static_cast<std::uint16_t>(province));
  }
  replace = ReadField(event, CKVEvent_UNITMOVEPATH::kReplace) != 0;
  return true;
}

}  // namespace

int CUnit::GenericUpdate(CKVEvent* event) {
  switch (event->GetType()) {
    case _CKVEVT_UNITMOVE_:
    case _CKVEVT_UNITMOVECANCEL_:
    case _CKVEVT_UNITMOVEPATH_:
    case _CKVEVT_UNITLOSSES_:
    case _CKVEVT_SET_IN_PROVINCE_:
      break;
    default:
      return 0;
  }
  switch (event->GetType()) {
    case _CKVEVT_UNITMOVE_:
      OnArrived(ReadField(*event, CKVEvent_UNIT_ADD_DESTINATION::kProvince),
                ReadField(*event, CKVEvent_UNIT_ADD_DESTINATION::kFleet));
      break;
    case _CKVEVT_UNITMOVECANCEL_:
      CancelAllMovement();
      break;
    case _CKVEVT_UNITMOVEPATH_: {
      std::vector<std::uint16_t> steps;
      bool replace = false;
      if (ReadPathEvent(*event, steps, replace)) {
        SetMovePath(replace, steps);
      } else {
        LogLine("unit %d: path dropped (no steps or a step outside the map)", Id().number);
      }
      break;
    }
    case _CKVEVT_UNITLOSSES_: {
      const float losses = ReadField(*event, kUnitLossesAmount);
      if (std::isfinite(losses)) {
        TakeLosses(losses);
      } else {
        LogLine("unit %d: losses that are no number dropped", Id().number);
      }
      break;
    }
    case _CKVEVT_SET_IN_PROVINCE_:
      OnSetInProvince(ReadField(*event, CKVEvent_SET_IN_PROVINCE::kValue));
      break;
  }
  return 0;
}

int CUnit::MoveUpdate(CKVEvent* event) {
  if (event->GetType() == _CKVEVT_UNITLOSSES_) {
    LogLine("unit %d: losses not taken while moving", Id().number);
    return 0;
  }
  return GenericUpdate(event);
}

int CUnit::CombatUpdate(CKVEvent* event) {
  if (event->GetType() == _CKVEVT_UNITMOVECANCEL_) {
    LogLine("unit %d: cancel not taken in combat", Id().number);
    return 0;
  }
  return GenericUpdate(event);
}

void CUnit::OnSetInProvince(int province) {
  if (!IsMapProvinceId(province)) {
    LogLine("unit %d: placing in province %d dropped", Id().number, province);
    return;
  }
  CancelAllMovement();
  CLandUnit* army = AsLandUnit();
  if (army && location == 0 && army->carrier) {
    army->carrier->UnloadArmy(army);
  } else {
    // The unit leaves the province where it stands, whatever its last step was.
    previousProvince = location;
  }
  EnterProvince(province);
}

// Paths

void CUnit::SetMovePath(bool replace, std::span<const std::uint16_t> provinces) {
  CProvinceIdList list;
  for (std::uint16_t id : provinces) list.Append(id);
  ApplyMovePath(replace, list);
}

void CUnit::ApplyMovePath(bool replace, const CProvinceIdList& provinces) {
  const bool had = !path.IsEmpty();
  if (had && replace) {
    pathArrow->Hide();
    pathArrow->Clear();
    path.RemoveAll();
  }
  const int firstNew = path.Count();
  for (int id : provinces) path.Append(id);
  if (had && !replace) {
    ExtendPathArrow(firstNew, true);
  } else {
    UpdateSpriteDirection();
    SetStackRole(kStackMoving);
    state = &CUnit::MoveUpdate;
    RebuildPathArrow(true);
  }
  if (pathShown && !path.IsEmpty()) {
    int days = 1;
    if (auto cost = GetUnitServices().stepCost) {
      days = cost(this, GetProvince(GetMapLocation()), GetProvince(*path.Last()));
    }
    if (days < 1) days = 1;
    estimateDeparture = Today();
    estimateArrival = Today();
    estimateArrival.AddDays(days);
  }
}

namespace {

void AddArrowPoint(CPathArrow& arrow, bool fleet, int provinceId) {
  const CProvince* province = GetProvince(provinceId);
  if (!province) return;
  const CMapPoint point =
      fleet && province->IsLand() ? HarbourAnchor(*province) : BattleAnchor(*province);
  arrow.AddPoint(point.x, point.y, true);
}

}  // namespace

void CUnit::RebuildPathArrow(bool grow) {
  if (!pathShown || path.IsEmpty()) return;
  pathArrow->Hide();
  pathArrow->Clear();
  const CPoint start = sprite->GetPosition();
  pathArrow->AddPoint(start.x, start.y, true);
  for (int id : path) AddArrowPoint(*pathArrow, IsNavalUnit(), id);
  pathArrow->BuildSegments();
  pathArrow->Show(grow);
}

void CUnit::ExtendPathArrow(int fromIndex, bool grow) {
  if (!pathShown) return;
  int index = 0;
  for (int id : path) {
    if (index++ >= fromIndex) AddArrowPoint(*pathArrow, IsNavalUnit(), id);
  }
  pathArrow->BuildSegments();
  pathArrow->Show(grow);
}

void CUnit::ClearPendingStep() {
  if (!pendingStep) return;
  pendingStep->SetReceiver(g_NullId);
  pendingStep = nullptr;
}

// Arrival, entering and cancelling

void CUnit::OnArrived(int province, const CObjectId& fleetId) {
  CProvince* target = IsMapProvinceId(province) ? GetProvince(province) : nullptr;
  if (!target) {
    LogLine("unit %d: arrival in province %d dropped", Id().number, province);
    return;
  }
  previousProvince = location;
  if (!path.IsEmpty() && *path.First() == province) {
    path.RemoveNode(path.First());
  } else {
    LogLine("unit %d moved, but didn't have a path", Id().number);
  }
  pathArrow->RemoveFirstPoint();
  if (PathPoint* first = pathArrow->FirstPoint()) first->reached = 1;
  if (path.IsEmpty()) {
    state = &CUnit::GenericUpdate;
    retreat = 0;
  }
  if (foreign && country && country->IsOwnOrEnemyProvince(target)) {
    foreign = 0;
    retreat = 0;
  }
  if (CLandUnit* army = AsLandUnit()) {
    if (location == 0) {
      army->BoardOrLand(province, army->carrier);
    } else if (target->terrain == kTerrainSea) {
      // Only a fleet that lies in that sea can take the army aboard.
      CUnit* named = FindUnit(fleetId);
      CNavalUnit* fleet = named ? named->AsNavalUnit() : nullptr;
      if (fleet && fleet->location != province) fleet = nullptr;
      army->BoardOrLand(province, fleet);
    } else {
      EnterProvince(province);
    }
  } else {
    EnterProvince(province);
  }
  UpdateSpriteDirection();
}

void CUnit::EnterProvince(int province) {
  if (CProvince* previous = GetProvince(previousProvince)) previous->RemoveUnit(this);
  if (CProvince* entered = GetProvince(province)) entered->AddUnit(this);
  SetLocation(province);
  SetStackRole(path.IsEmpty() ? kStackNeutral : kStackMoving);
  if (country) country->RequestRefresh();
  if (receivers::IsGameRunning() && receivers::IsServer() && province != previousProvince &&
      !newFlag) {
    if (auto check = GetUnitServices().checkUnit) check(this, province);
    if (!dead) Notify(IsLandUnit() ? kNoticeArmyEntered : kNoticeFleetEntered);
  }
}

void CUnit::CancelAllMovement() {
  const bool had = !path.IsEmpty();
  if (receivers::IsServer()) ClearPendingStep();
  retreat = 0;
  sprite->SetAll(sprite->Culture(), sprite->Type(), kSpriteAnimStand, kDirectionStanding,
                 sprite->Level());
  SetStackRole(kStackNeutral);
  state = &CUnit::GenericUpdate;
  pathArrow->Hide();
  pathArrow->Clear();
  path.RemoveAll();
  if (location != 0 && had && receivers::IsServer()) {
    if (!IsInCombat()) {
      if (auto check = GetUnitServices().checkUnit) check(this, location);
    }
    Notify(IsLandUnit() ? kNoticeArmyStopped : kNoticeFleetStopped);
  }
}

// Sprite placement

void CUnit::SetStackRole(int role) {
  if (GetStrength() == 0 && (stackRole == kStackAttacker || stackRole == kStackDefender)) return;
  const CProvince* here = GetLocation();
  if (here) {
    const bool fleetInLand = IsNavalUnit() && here->IsLand();
    CMapPoint point = BattleAnchor(*here);
    switch (role) {
      case kStackAttacker:
        point.x -= 30;
        point.y += 16;
        break;
      case kStackDefender:
        point.x += 30;
        point.y -= 16;
        break;
      case kStackNeutral:
        if (fleetInLand) point = HarbourAnchor(*here);
        break;
      case kStackMoving:
        if (fleetInLand) {
          point = HarbourAnchor(*here);
        } else {
          const CProvince* map = GetProvince(GetMapLocation());
          point = map ? BattleAnchor(*map) : point;
          point.x -= 12;
          point.y += 12;
        }
        break;
      default:
        break;
    }
    sprite->SetPosition(point.x, point.y);
  }
  stackRole = role;
}

void CUnit::UpdateSpriteDirection() {
  if (path.IsEmpty()) {
    if (!IsInCombat()) {
      sprite->SetAll(sprite->Culture(), sprite->Type(), kSpriteAnimStand, kDirectionStanding,
                     sprite->Level());
    }
    return;
  }
  const CProvince* from = GetProvince(GetMapLocation());
  const CProvince* to = GetProvince(GetNextProvince());
  if (!from || !to) return;
  const CMapPoint start = BattleAnchor(*from);
  CMapPoint target = BattleAnchor(*to);
  if (start.x - target.x > kHalfWorld) {
    target.x += kWorldSize;
  } else if (start.x - target.x < -kHalfWorld) {
    target.x -= kWorldSize;
  }
  sprite->SetAll(sprite->Culture(), sprite->Type(), kSpriteAnimWalk,
                 CUnitSprite::DirectionFromVector(start.x, start.y, target.x, target.y),
                 sprite->Level());
}

// Other operations

void CUnit::SetCountry(CCountry* owner) {
  country = owner;
  ResetSpriteLevel();
  retreat = 0;
}

void CUnit::ShowPath() {
  pathShown = 1;
  if (!path.IsEmpty()) RebuildPathArrow(true);
}

void CUnit::HidePath() {
  pathShown = 0;
  pathArrow->Hide();
  pathArrow->Clear();
}

void CUnit::PrintInfo() {
  auto print = GetUnitServices().consolePrint;
  if (!print) return;
  char line[1200];
  std::snprintf(line, sizeof line, "%%BLUE Unit %%WHITE %s\n", GetName());
  print(line);
  std::snprintf(line, sizeof line, "Location %%GREEN %d\n", location);
  print(line);
}

CList<CUnit*>* CUnit::GetContainingList() {
  CProvince* here = GetLocation();
  return here ? &here->units : nullptr;
}

void CUnit::ResetState() {
  state = &CUnit::GenericUpdate;
  newFlag = 0;
}

void CUnit::Notify(int kind) {
  if (!receivers::IsServer()) return;
  if (auto notify = GetUnitServices().notifyAgents) notify(kind, this);
}

int CUnit::RoundedCount(int type) const {
  const std::span<const float> counts = Counts();
  if (type < 0 || type >= static_cast<int>(counts.size())) return 0;
  return ::RoundedCount(counts[type]);
}

CProvince* CUnit::GetLocation() const { return GetProvince(location); }

int CUnit::GetMapLocation() const {
  if (location != 0) return location;
  const CLandUnit* army = AsLandUnit();
  return army && army->carrier ? army->carrier->location : 0;
}

int CUnit::GetDestination() const { return path.IsEmpty() ? location : *path.Last(); }

int CUnit::GetNextProvince() const { return path.IsEmpty() ? 0 : *path.First(); }

bool CUnit::IsOwnerInGodMode() const { return country && country->godMode; }

int CUnit::GetCountryId() const { return country ? country->GetCountryId() : 0; }
