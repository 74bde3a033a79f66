#include "world/units/naval_unit.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "core/error.h"
#include "core/receivers.h"
#include "media/sprite.h"
#include "platform/random.h"
#include "world/country/country.h"
#include "world/units/land_unit.h"
#include "world/map/map_tables.h"
#include "world/map/province.h"
#include "world/country/relations.h"
#include "world/units/unit_list.h"
#include "world/units/unit_services.h"

namespace {

// Candidates of a retreat at sea.
constexpr int kMaxRetreatCandidates = 50;
// Added to the score of a home port that another country holds.
constexpr float kForeignPortPenalty = 1000000.0f;

bool EntryAllied(const CCountry* country, int otherId) {
  if (!country || !country->relations) return false;
  const Relation* entry = country->relations->Get(otherId);
  return entry && entry->alliance;
}

// A land province with a harbour.
bool IsHarbourProvince(const CProvince* province) {
  return province && province->IsLand() && province->harbourValue != 0;
}

// Whole ships of a count: truncated.
int TruncatedCount(float count) {
  if (!(count > 0.0f)) return 0;
  if (count >= static_cast<float>(INT_MAX)) return INT_MAX;
  return static_cast<int>(count);
}

float SquaredDistance(const CMapPoint& a, const CMapPoint& b) {
  const float dx = static_cast<float>(a.x - b.x);
  const float dy = static_cast<float>(a.y - b.y);
  return dx * dx + dy * dy;
}

int ClampToInt(std::int64_t value) {
  return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

}  // namespace

int GetShipCapacity(int ledung, int korr, int kravell) {
  return ClampToInt(std::int64_t{ledung} + 5 * std::int64_t{korr} + 20 * std::int64_t{kravell});
}

int GetShipCapacity(const int ships[kShipTypeCount]) {
  return GetShipCapacity(ships[kShipLedung], ships[kShipKorr], ships[kShipKravell]);
}

CNavalUnit::CNavalUnit(CCountry* owner) : cargo(std::make_unique<CUnitList>()) {
  sprite->SetAll(1, kSpriteTypeNavy, kSpriteAnimStand, kDirectionStanding, 1);
  if (owner) SetCountry(owner);
}

CNavalUnit::~CNavalUnit() {
  std::vector<CUnit*> aboard;
  for (CUnit* army : *cargo) aboard.push_back(army);
  for (CUnit* army : aboard) delete army;
  cargo.reset();
}

int CNavalUnit::GetWeightedSize() const {
  std::int64_t size = 0;
  for (int i = 0; i < kShipTypeCount; ++i) size += std::int64_t{RoundedCount(i)} * kWeightedSize[i];
  return ClampToInt(size);
}

void CNavalUnit::SetCountry(CCountry* owner) {
  if (owner) sprite->SetPalette(owner->GetUnitPaletteFileName());
  CUnit::SetCountry(owner);
}

bool CNavalUnit::CanEnter(const CProvince* province) {
  if (!province || !province->IsNeighbour(location)) return false;
  if (province->terrain == kTerrainSea) return true;
  const CCountry* owner = province->GetOwner();
  return province->harbourValue != 0 && owner && EntryAllied(owner, GetCountryId());
}

int CNavalUnit::ChooseRetreatProvince() {
  if (!receivers::IsServer()) return 0;
  const CProvince* here = GetLocation();
  if (!here) return 0;
  std::vector<int> candidates;
  for (int j = 0; j < here->NeighbourCount() && candidates.size() < kMaxRetreatCandidates; ++j) {
    const int id = here->NeighbourAt(j);
    if (CanEnter(GetProvince(id))) candidates.push_back(id);
  }
  if (candidates.empty()) return 0;

  const CProvince* home = nullptr;
  float homeScore = 0.0f;
  if (country) {
    const CMapPoint from = here->GetCenter();
    for (int id : country->ownedprovinces) {
      const CProvince* port = GetProvince(id);
      if (!port || port->harbourValue == 0) continue;
      float score = SquaredDistance(port->GetCenter(), from);
      if (port->GetOwner() != country) score += kForeignPortPenalty;
      if (!home || score < homeScore) {
        home = port;
        homeScore = score;
      }
    }
  }
  if (!home) {
    return candidates[static_cast<std::size_t>(platform::GameRand()) % candidates.size()];
  }
  const CMapPoint target = home->GetCenter();
  int best = 0;
  float bestDistance = 0.0f;
  for (int id : candidates) {
    const float distance = SquaredDistance(GetProvince(id)->GetCenter(), target);
    if (best == 0 || distance < bestDistance) {
      best = id;
      bestDistance = distance;
    }
  }
  return best;
}

void CNavalUnit::UpdateSpriteLevel() {
  int level = 1;
  if (RoundedCount(kShipKravell) > 0) {
    level = 3;
  } else if (RoundedCount(kShipKorr) > 0) {
    level = 2;
  }
  if (sprite->Level() != level) sprite->SetLevel(level);
}

void CNavalUnit::EnterProvince(int province) {
  const CProvince* here = GetLocation();
  const CProvince* entered = GetProvince(province);
  if (here && here->IsLand() && here->harbourValue == 0) {
    LogLine("fleet %d stands in land province %d without a harbour", Id().number, location);
  }
  if (entered && entered->IsLand() && entered->harbourValue == 0) {
    LogLine("fleet %d cannot enter land province %d without a harbour", Id().number, province);
    return;
  }
  if (IsHarbourProvince(here) && flagSprite) flagSprite->SetZoomShift(0);
  if (IsHarbourProvince(entered)) {
    if (flagSprite) flagSprite->SetZoomShift(1);
    const CMapPoint anchor = entered->anchors[kBuildingHarbour];
    sprite->SetPosition(anchor.x, anchor.y);
    if (path.IsEmpty()) LandAllArmies(province);
  }
  CUnit::EnterProvince(province);
}

void CNavalUnit::CancelAllMovement() {
  if (IsHarbourProvince(GetLocation())) LandAllArmies(location);
  CUnit::CancelAllMovement();
}

void CNavalUnit::UpdateStrengthBar() {
  if (!strengthBar) return;
  const int width = strengthBar->GetWidth();
  const std::int64_t strength = GetStrength();
  int percent;
  if (width > 0) {
    percent = static_cast<int>(std::min<std::int64_t>(100, strength * 100 / (2 * width)));
  } else {
    // A bar without a picture shows a fleet with ships as whole.
    percent = strength > 0 ? 100 : 0;
  }
  strengthBar->SetPercentColour(percent, GetCountryId());
}

void CNavalUnit::ResetSpriteLevel() { sprite->SetLevel(1); }

float CNavalUnit::GetAttackValue() const {
  return 5.0f * static_cast<float>(RoundedCount(kShipLedung)) +
         10.0f * static_cast<float>(RoundedCount(kShipKorr)) +
         20.0f * static_cast<float>(RoundedCount(kShipKravell));
}

float CNavalUnit::GetDefenceValue() const {
  return 5.0f * static_cast<float>(RoundedCount(kShipLedung)) +
         10.0f * static_cast<float>(RoundedCount(kShipKorr)) +
         15.0f * static_cast<float>(RoundedCount(kShipKravell));
}

int CNavalUnit::GetStrength() const {
  std::int64_t strength = 0;
  for (int i = 0; i < kShipTypeCount; ++i) strength += std::int64_t{RoundedCount(i)} * Toughness(i);
  return ClampToInt(strength);
}

int CNavalUnit::CountTroopTypes() const {
  int present = 0;
  for (int i = 0; i < kShipTypeCount; ++i) present += RoundedCount(i) > 0 ? 1 : 0;
  return present;
}

float CNavalUnit::LoseInOrder(float losses) { return LoseOverTypes(losses, false); }
float CNavalUnit::LoseSpread(float losses) { return LoseOverTypes(losses, true); }
void CNavalUnit::DistributeTroops(int n) { DistributeAmongIdle(n); }

int CNavalUnit::GetCapacity() const {
  return GetShipCapacity(TruncatedCount(ships[kShipLedung]), TruncatedCount(ships[kShipKorr]),
                         TruncatedCount(ships[kShipKravell]));
}

int CNavalUnit::GetCargoLoad() const { return CUnitList::SumCargoSize(*cargo); }

bool CNavalUnit::CanCarry(const CList<CUnit*>& armies) const {
  return std::int64_t{GetCapacity()} - GetCargoLoad() >= CUnitList::SumCargoSize(armies);
}

bool CNavalUnit::HasCargo() const { return cargo && !cargo->IsEmpty(); }

void CNavalUnit::LoadArmy(CLandUnit* army) {
  if (!army || army->carrier == this) return;
  if (army->carrier) army->carrier->UnloadArmy(army);
  cargo->Append(army);
  army->carrier = this;
  army->previousProvince = 0;
  if (army->location != 0) {
    if (CProvince* here = army->GetLocation()) here->RemoveUnit(army);
  }
  army->ClearRetreatFlag();
  army->SetLocation(0);
  army->sprite->SetPosition(-100, -100);
  army->Notify(kNoticeArmyEntered);
}

void CNavalUnit::UnloadArmy(CLandUnit* army) {
  if (!army || army->carrier != this) return;
  army->carrier = nullptr;
  army->previousProvince = 0;
  cargo->Remove(army);
}

bool CNavalUnit::CanUnloadTo(int province) const {
  const CProvince* target = GetProvince(province);
  const CProvince* here = GetLocation();
  return target && here && target->IsLand() && HasCargo() && here->IsNeighbour(province);
}

bool CNavalUnit::CanUnload() const {
  const CProvince* here = GetLocation();
  if (!here || !path.IsEmpty() || !HasCargo()) return false;
  for (int j = 0; j < here->NeighbourCount(); ++j) {
    const CProvince* neighbour = GetProvince(here->NeighbourAt(j));
    if (neighbour && neighbour->IsLand() && neighbour->IsNeighbour(location)) return true;
  }
  return false;
}

void CNavalUnit::LandAllArmies(int province) {
  std::vector<CLandUnit*> aboard;
  for (CUnit* unit : *cargo) {
    if (CLandUnit* army = unit->AsLandUnit()) aboard.push_back(army);
  }
  for (CLandUnit* army : aboard) army->BoardOrLand(province, this);
}
