/*
 * Gives armies their own rules on top of CUnit: speed, fighting values, cargo space, looks, and
 * where they may go. Nearly all of the figures start from the rounded count of each troop type, so
 * fractions of men do not enter them directly. The carrier links an army to the fleet it is aboard
 * and decides which list holds it; boarding, landing and destruction go through the fleet to keep
 * both sides in step.
 */
#include "world/units/land_unit.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "world/country/country.h"
#include "world/map/map_tables.h"
#include "world/units/naval_unit.h"
#include "world/map/province.h"
#include "world/country/relations.h"
#include "world/units/unit_list.h"

namespace {

// Retreat scores.
constexpr int kRetreatOwn = 8;
// The scores are compared, never added, so just their order matters: own land before ownerless
// land before the land of others.
constexpr int kRetreatOwnerless = 4;
constexpr int kRetreatOther = 2;
// Higher than any land score, so a fleet with room is preferred even to the country's own land.
constexpr int kRetreatToFleet = 50;

bool EntryAllied(const CCountry* country, int otherId) {
  // A missing country, relations table or entry all count as not allied.
  if (!country || !country->relations) return false;
  const Relation* entry = country->relations->Get(otherId);
  return entry && entry->alliance;
}

bool HasFleetOf(const CList<CUnit*>& units, const CCountry* country) {
  for (const CUnit* unit : units) {
    if (unit->IsNavalUnit() && unit->country == country) return true;
  }
  return false;
}

// Sums are formed in 64 bits and held to the int range here, so a giant army stays at the limit
// instead of turning negative.
int ClampToInt(std::int64_t value) {
  return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

}  // namespace

float UnitBaseFactor() { return 1.0f; }

int GetCargoSizeOfTroops(const int troops[kTroopTypeCount]) {
  int size = 0;
  for (int i = 0; i < kTroopTypeCount; ++i) {
    // The single-precision factors lie a little off 0.01, 0.04 and 0.1; the product is
    // formed wider than single precision and then truncated.
    const double space =
        static_cast<double>(troops[i]) * static_cast<double>(CLandUnit::kShipSpace[i]);
    // Each type is truncated by itself, so small groups can travel for nothing: two types of 50
    // men at about 0.01 take 0 + 0, not 1. The clamp keeps the value within what an int can hold,
    // since converting a larger double is undefined.
    size += static_cast<int>(std::clamp(space, -2.0e9, 2.0e9));
  }
  return size;
}

CLandUnit::CLandUnit(CCountry* owner) {
  sprite->SetAll(1, kSpriteTypeArmy, kSpriteAnimStand, kDirectionStanding, 1);
  if (owner) SetCountry(owner);
}

CLandUnit::~CLandUnit() {
  // Otherwise the fleet's cargo list would keep a pointer to a destroyed army.
  if (carrier) carrier->UnloadArmy(this);
}

int CLandUnit::Toughness(int type) const {
  static constexpr int kNoBonus[kTroopTypeCount] = {};
  // An army without a country is measured with a table of zero bonuses.
  return GetTroopToughness(type, country ? country->troopToughnessBonus : kNoBonus);
}

int CLandUnit::GetWeightedSize() const {
  std::int64_t size = 0;
  for (int i = 0; i < kTroopTypeCount; ++i) {
    size += std::int64_t{RoundedCount(i)} * kWeightedSize[i];
  }
  return ClampToInt(size);
}

void CLandUnit::SetCountry(CCountry* owner) {
  // Without a new owner the sprite keeps its last palette, while the base class is still told of
  // the change.
  if (owner) sprite->SetPalette(owner->GetUnitPaletteFileName());
  CUnit::SetCountry(owner);
}

bool CLandUnit::CanEnter(const CProvince* province) {
  // Movement goes one province at a time, so a province that does not border the present one is
  // refused at once.
  if (!province || !province->IsNeighbour(location)) return false;
  if (province->region == kRegionBaltic || province->region == kRegionAtlantic) {
    // In these two regions the units already there must have room for the whole army.
    if (!CUnitList::HasRoomFor(province->units, this)) return false;
  }
  if (!MayPassThrough(province)) return false;
  const CCountry* owner = province->GetOwner();
  if (!owner) return true;
  const int ownerId = owner->GetCountryId();
  const bool allied = EntryAllied(country, ownerId);
  const bool atWar = country && country->IsAtWarWith(ownerId);
  if (!allied && !atWar) return false;
  if (province->GetFortressLevel() <= 0) return false;
  // The fortress stands open to its owner's allies only.
  return allied;
}

int CLandUnit::ChooseRetreatProvince() {
  const CProvince* here = location != 0 ? GetLocation() : nullptr;
  // Province 0 means no way out, both here and at the end, so callers must test for it.
  if (!here) return 0;
  int best = 0;
  int bestScore = 0;
  const int cargoSize = GetCargoSize();
  for (int j = 0; j < here->NeighbourCount(); ++j) {
    const int id = here->NeighbourAt(j);
    const CProvince* neighbour = GetProvince(id);
    if (!neighbour) continue;
    int score = 0;
    if (neighbour->IsLand()) {
      if (MayPassThrough(neighbour)) {
        const CCountry* owner = neighbour->GetOwner();
        // The owner is compared before the null test, so the first match decides. Land the army
        // may not pass through keeps a score of 0 and is never chosen.
        score = owner == country   ? kRetreatOwn
                : owner == nullptr ? kRetreatOwnerless
                                   : kRetreatOther;
      }
    } else if (neighbour->terrain == kTerrainSea && neighbour->IsNeighbour(location) &&
               HasFleetOf(neighbour->units, country)) {
      // Only a fleet of the country can take the army in; a sea without one is no way out.
      const int room = CUnitList::SumFreeCapacityOf(neighbour->units, country);
      // Armies of the country already on their way to this sea have a claim on the same room. With
      // room for 10, an army of size 4 is turned away when 7 more are heading there, as 11 would
      // not fit.
      const int heading = country ? CUnitList::SumCargoHeadingTo(country->units, country, id) : 0;
      if (room >= cargoSize && room >= cargoSize + heading) score = kRetreatToFleet;
    }
    // The comparison is strict, so among equal scores the first neighbour in the list wins.
    if (score > bestScore) {
      best = id;
      bestScore = score;
    }
  }
  return best;
}

void CLandUnit::UpdateSpriteLevel() {
  int level = 1;
  // One type sets the look of the whole army, and the first one present in this order wins. The
  // levels do not follow the order: an army with both crossbows and swords shows level 2.
  if (RoundedCount(kTroopKnight) > 0) {
    level = 5;
  } else if (RoundedCount(kTroopHorse) > 0) {
    level = 4;
  } else if (RoundedCount(kTroopCrossbow) > 0) {
    level = 2;
  } else if (RoundedCount(kTroopSword) > 0) {
    level = 3;
  }
  if (sprite->Level() != level) sprite->SetLevel(level);
}

int CLandUnit::GetSpeed() const {
  // The slowest type present sets the pace, so the tests run from slow to fast. Horse with a few
  // spears moves at 10; horse alone, or an army with no men, gets 30.
  if (RoundedCount(kTroopCrossbow) > 0 || RoundedCount(kTroopSword) > 0) return 5;
  if (RoundedCount(kTroopSpear) > 0) return 10;
  if (RoundedCount(kTroopKnight) > 0) return 20;
  return 30;
}

void CLandUnit::UpdateStrengthBar() {
  if (!strengthBar) return;
  // The bar is full at a strength of 2000 and stays full above it; 1500 gives 75.
  strengthBar->SetPercentColour(std::min(100, GetStrength() / 20), GetCountryId());
}

CList<CUnit*>* CLandUnit::GetContainingList() {
  // An army aboard is held in the fleet's cargo list, not in the list the base class would give.
  if (carrier) return carrier->cargo.get();
  return CUnit::GetContainingList();
}

void CLandUnit::ResetSpriteLevel() { sprite->SetLevel(1); }

float CLandUnit::GetAttackValue() const {
  const CProvince* here = GetLocation();
  const int terrain = here ? here->terrain : 0;
  // Terrain 0 doubles horse and triples knights: 100 knights count 20 x 100 x 3 = 6000 there and
  // 2000 elsewhere. An army without a province is treated as standing on terrain 0.
  const float horseFactor = terrain == 0 ? 2.0f : 1.0f;
  const float knightFactor = terrain == 0 ? 3.0f : 1.0f;
  return static_cast<float>(RoundedCount(kTroopSpear)) +
         10.0f * static_cast<float>(RoundedCount(kTroopSword)) +
         10.0f * static_cast<float>(RoundedCount(kTroopHorse)) * horseFactor +
         20.0f * static_cast<float>(RoundedCount(kTroopKnight)) * knightFactor +
         5.0f * static_cast<float>(RoundedCount(kTroopCrossbow));
}

float CLandUnit::GetDefenceValue() const {
  const CProvince* here = GetLocation();
  const int terrain = here ? here->terrain : 0;
  float spearFactor = 1.0f;
  float swordFactor = 15.0f;
  // Terrain changes the worth of spears and swords alone. On terrain 2, 100 spears and 10 swords
  // give 100 x 3 + 10 x 45 = 750; on terrain 4 spears count fourfold while swords keep their usual
  // 15.
  switch (terrain) {
    case 1:
      spearFactor = 2.0f;
      swordFactor = 30.0f;
      break;
    case 2:
      spearFactor = 3.0f;
      swordFactor = 45.0f;
      break;
    case 4:
      spearFactor = 4.0f;
      swordFactor = 15.0f;
      break;
    default:
      break;
  }
  return static_cast<float>(RoundedCount(kTroopSpear)) * spearFactor +
         static_cast<float>(RoundedCount(kTroopSword)) * swordFactor +
         10.0f * static_cast<float>(RoundedCount(kTroopHorse)) +
         20.0f * static_cast<float>(RoundedCount(kTroopKnight)) +
         5.0f * static_cast<float>(RoundedCount(kTroopCrossbow));
}

int CLandUnit::GetStrength() const {
  std::int64_t strength = 0;
  for (int i = 0; i < kTroopTypeCount; ++i)
    strength += std::int64_t{RoundedCount(i)} * Toughness(i);
  return ClampToInt(strength);
}

float CLandUnit::GetStrengthF() const {
  float strength = 0.0f;
  for (int i = 0; i < kTroopTypeCount; ++i) {
    // The same sum as GetStrength, but in floating point, so it is not held to the int range and
    // may lose precision for large armies.
    strength += static_cast<float>(RoundedCount(i)) * static_cast<float>(Toughness(i));
  }
  return strength;
}

int CLandUnit::CountTroopTypes() const {
  int present = 0;
  for (int i = 0; i < kTroopTypeCount; ++i) present += RoundedCount(i) > 0 ? 1 : 0;
  return present;
}

float CLandUnit::LoseInOrder(float losses) { return LoseOverTypes(losses, false); }
float CLandUnit::LoseSpread(float losses) { return LoseOverTypes(losses, true); }
void CLandUnit::DistributeTroops(int n) { DistributeAmongIdle(n); }

int CLandUnit::GetCargoSize() const {
  int troopsNow[kTroopTypeCount];
  // The counts are rounded to whole men before their space is worked out.
  for (int i = 0; i < kTroopTypeCount; ++i) troopsNow[i] = RoundedCount(i);
  return GetCargoSizeOfTroops(troopsNow);
}

void CLandUnit::BoardOrLand(int province, CNavalUnit* fleet) {
  // A location of 0 marks an army that is not in a province. With a fleet given, an army in a
  // province boards, and the province argument is then unused; one at location 0 lands from that
  // fleet.
  if (fleet && location != 0) {
    fleet->LoadArmy(this);
    return;
  }
  // The army leaves the fleet before it enters the province, so that it is not entered there while
  // still listed as cargo. Without a fleet it simply enters.
  if (fleet) fleet->UnloadArmy(this);
  EnterProvince(province);
}
