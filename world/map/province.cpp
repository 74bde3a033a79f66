/*
 * Keeps the table of province records and everything a province does in play: it reads its
 * definition, answers events, changes hands, holds units, combats and constructions, yields income
 * and draws itself. CreateProvinceRecords has to run first, then InitProvinces, which resets the
 * records, reads the definitions and loads the neighbour lists in that order. Events reach a
 * record through ForwardEventToProvinces or through the receiver lookup registered with the
 * records, and both end in HandleEvent. Units, combats and constructions are handled through the
 * hook table, whose entries may be null, so each use tests its hook and has a fallback.
 */
#include "world/map/province.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/data_node.h"
#include "core/error.h"
#include "core/event.h"
#include "core/event_payloads.h"
#include "core/event_types.h"
#include "core/game_clock.h"
#include "core/keywords.h"
#include "core/parse_context.h"
#include "core/receivers.h"
#include "core/util.h"
#include "platform/random.h"
#include "platform/window.h"
#include "world/session/block_reading.h"
#include "world/country/country_hooks.h"
#include "world/country/estate_ratings.h"
#include "world/map/path_finder.h"
#include "world/map/province_hooks.h"
#include "world/country/relations.h"

// Null until CreateProvinceRecords has numbered the records. It points into g_ProvinceStorage and
// owns nothing; GetProvince relies on the null to answer safely while there are no records.
CProvince* g_Provinces = nullptr;

namespace {

// Owns the records. Set and released together with g_Provinces, which is cleared first on the way
// down.
std::unique_ptr<CProvince[]> g_ProvinceStorage;

// Coordinates read from a definition are kept within this distance of the origin.
constexpr int kPointLimit = 1 << 20;
// Building kinds in the order in which the animation ticks and the mouse reach them, and in
// which the built ones are drawn (later ones lie on top).
constexpr int kTickOrder[kBuildingKindCount] = {7, 5, 6, 2, 4, 1, 3, 0};
// The exact reverse of kTickOrder: the first building found under the mouse there is the last one
// drawn here, so the topmost building takes the highlight. Change both together.
constexpr int kDrawOrder[kBuildingKindCount] = {0, 3, 1, 4, 2, 6, 5, 7};

// The index is the value stored in portDirection and handed to the harbour sprite, clockwise from
// north: "east" is 2.
constexpr const char* kPortDirections[8] = {"north", "northeast", "east", "southeast",
                                            "south", "southwest", "west", "northwest"};

const ProvinceHooks& Hooks() { return GetProvinceHooks(); }


// With a hook its result decides whether there is a position at all; without one the platform's
// cursor is taken and the answer is true.
bool MousePosition(int& x, int& y) {
  if (auto mouse = Hooks().mousePosition) return mouse(x, y);
  platform::GetCursorPos(x, y);
  return true;
}

bool IsCoveredByWindow(int x, int y) {
  auto covered = Hooks().isCoveredByWindow;
  return covered && covered(x, y);
}

// Tests against the place the sprite was last given, so a caller that moves the sprite must do so
// first, as DrawBuildings does with plattaSprite.
bool SpriteUnderMouse(IUnitSprite* sprite) {
  int x = 0, y = 0;
  return sprite && MousePosition(x, y) && sprite->HitTest(x, y);
}

// Placing and drawing go together because one sprite serves several spots in a frame: Draw shows
// the same smoke sprite at up to three places.
void DrawSpriteAt(IUnitSprite* sprite, int x, int y, int parameter) {
  if (!sprite) return;
  sprite->SetPosition(x, y);
  sprite->Draw(parameter);
}

CCountry* UnitCountry(const CUnit* unit) {
  auto country = Hooks().unitCountry;
  return country ? country(unit) : nullptr;
}

int UnitStrength(const CUnit* unit) {
  auto strength = Hooks().unitStrength;
  return strength ? strength(unit) : 0;
}

// Without the hook the null id comes back, so a search for a real id in RemoveCombat finds
// nothing.
CObjectId CombatIdOf(const Combat* combat) {
  auto id = Hooks().combatId;
  return id ? id(combat) : g_NullId;
}

void DeleteCombat(Combat* combat) {
  if (auto remove = Hooks().deleteCombat) remove(combat);
}

CObjectId ConstructionIdOf(const CConstruction* construction) {
  auto id = Hooks().constructionId;
  return id ? id(construction) : g_NullId;
}

void DeleteConstruction(CConstruction* construction) {
  if (auto remove = Hooks().deleteConstruction) remove(construction);
}

// Folds the letters A to Z only, independent of the locale. Strings of different length differ at
// the shorter one's terminator, so the loop does not run past either end. Neither pointer may be
// null.
bool EqualsIgnoringCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    auto lower = [](char c) {
      return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    };
    if (lower(*a) != lower(*b)) return false;
    if (*a == '\0') return true;
  }
}

// Passes over what is left of a province block after a bad statement: the statement's
// block value (when the statement was read whole) and the rest of the province block.
// -1 when the end of the file came first, else -2.
int PassOverBlock(CParseContext& context, bool statementRead) {
  // Up to two blocks are open here. For "x = { a } b }" the first SkipBlock passes over "a }", the
  // last one over "b }".
  if (statementRead) {
    if (context.value.Is(kTokenLeftCurly) && SkipBlock(context) == -1) return -1;
  } else {
    // A statement without "=": its second token may have opened or closed a block.
    const int kind = context.Tokenizer()->Current().kind;
    // This brace closed the province block itself. Skipping once more would swallow what follows
    // the province.
    if (kind == kTokenRightCurly) return -2;
    if (kind == kTokenLeftCurly && SkipBlock(context) == -1) return -1;
  }
  return SkipBlock(context) == -1 ? -1 : -2;
}

}  // namespace

// Turns a building level into the multiplier of the income figures: 0 for none, 1 for levels 1 to
// 4, 2 for 5 to 9, 3 from 10 on. Level 7 thus counts double.
int BuildingClass(int level) {
  if (level <= 0) return 0;
  if (level <= 4) return 1;
  if (level <= 9) return 2;
  return 3;
}

// The same steps as BuildingClass, except that level 0 gives picture 1: a sprite has a valid level
// even while nothing is built, and DrawBuildings leaves the unbuilt kinds out.
int BuildingSpriteLevel(int level) {
  if (level <= 4) return 1;
  if (level <= 9) return 2;
  return 3;
}

// Construction and lifecycle

CProvince::CProvince(int number) : number_(number) {
  // MakeUnitSprite may give null, so each sprite is tested here and wherever it is used later.
  for (int k = 0; k < kBuildingKindCount; ++k) {
    buildingSprites[k] = MakeUnitSprite();
    if (buildingSprites[k]) buildingSprites[k]->SetType(kSpriteTypeFirstBuilding + k);
  }
  plattaSprite = MakeUnitSprite();
  if (plattaSprite) plattaSprite->SetType(kSpriteTypePlatta);
  // Levels run from 1 to 3 and are stored at index level - 1.
  for (int level = 1; level <= 3; ++level) {
    smokeSprites[level - 1] = MakeUnitSprite();
    fireSprites[level - 1] = MakeUnitSprite();
    if (auto* smoke = smokeSprites[level - 1].get()) {
      smoke->SetType(kSpriteTypeSmoke);
      smoke->SetLevel(level);
    }
    if (auto* fire = fireSprites[level - 1].get()) {
      fire->SetType(kSpriteTypeFire);
      fire->SetLevel(level);
    }
  }
  // Has to come after the sprites are made, since it passes level 0 on to each building sprite.
  Reset();
}

// Combats and constructions belong to the province and go with it; the units in its list are not
// deleted here.
CProvince::~CProvince() {
  DeleteCombats();
  DeleteConstructions();
}

// Clears the state of a game, but leaves units and constructions to ClearGameObjects, and keeps
// the neighbour list and the anchors. It also clears harbourValue, coast and seaShore, which come
// from the definitions and from SetNeighbourEntry, so both have to be loaded again afterwards.
void CProvince::Reset() {
  DeleteCombats();
  owner = nullptr;
  threat = 0;
  storm = false;
  winter = false;
  harbourValue = 0;
  transportMark = 0;
  pathPredecessor = nullptr;
  pathCost = 0.0f;
  pathEstimate = 0.0f;
  inOpen = 0;
  fighting.fill(0);
  coast = false;
  seaShore = false;
  planningAgent = nullptr;
  // Nothing of the previous game's buildings stays.
  for (int k = 0; k < kBuildingKindCount; ++k) SetBuildingLevel(k, 0);
  for (CImprovementSlot& slot : improvements) slot.Clear();
}

// Combats and constructions are deleted; the units are merely taken off the list.
void CProvince::ClearGameObjects() {
  DeleteCombats();
  DeleteConstructions();
  units.RemoveAll();
}

// The list is moved out and siege cleared before the first combat is deleted. Code run by a
// deletion that asks this province again then finds no combats, and RemoveCombat returns at once
// instead of changing the list being walked.
void CProvince::DeleteCombats() {
  siege = nullptr;
  if (!combats) return;
  std::unique_ptr<CList<Combat*>> list = std::move(combats);
  for (Combat* combat : *list) DeleteCombat(combat);
}

// Moves the list out first for the same reason as DeleteCombats: a deletion that calls
// RemoveConstruction finds an empty list.
void CProvince::DeleteConstructions() {
  CList<CConstruction*> list(std::move(constructions));
  for (CConstruction* construction : list) DeleteConstruction(construction);
}

// Events

int CProvince::HandleEvent(CKVEvent* event) {
  // The result steers ForwardEventToProvinces: 3 means the event is used up and no further
  // province gets it, 0 lets it go on.
  if (!event) return 0;
  // Events that change one province act only on the map province they are addressed to.
  auto addressedHere = [&] {
    if (event->GetReceiver() != CObjectId(kIdKindProvince, number_)) return false;
    // The id matches, but a record that is not on the map takes no such event; it is logged and
    // refused.
    if (IsMapProvinceId(number_)) return true;
    LogLine("province record %d: event %d dropped", number_, event->GetType());
    return false;
  };
  switch (event->GetType()) {
    case _CKVEVT_TIMER_MONTH_:
      MonthlyWeather();
      ComputeThreat();
      return 0;
    case _CKVEVT_GAME_STARTED_:
      ComputeThreat();
      return 0;
    case _CKVEVT_TIMER_TICK_LOOP_:
      if (auto handle = Hooks().constructionHandleEvent) {
        // Tells the list that it is being walked for as long as the handlers run, since a handler
        // may lead to a change of this list.
        CListWalk walk(constructions);
        for (CConstruction* construction : constructions) handle(construction, event);
      }
      return 0;
    case _CKVEVT_TICK_ANIMATIONS_: {
      // Units are animated first, then buildings in tick order, constructions, the siege, and last
      // the smoke and fire of each level. Of the combats only the siege has an animation here.
      if (auto animate = Hooks().animateUnits) animate(*this, event);
      for (int kind : kTickOrder) {
        if (buildingSprites[kind]) buildingSprites[kind]->HandleEvent(event);
      }
      if (auto handle = Hooks().constructionHandleEvent) {
        CListWalk walk(constructions);
        for (CConstruction* construction : constructions) handle(construction, event);
      }
      if (siege) {
        if (auto animate = Hooks().animateSiege) animate(siege, event);
      }
      for (int level = 0; level < 3; ++level) {
        if (smokeSprites[level]) smokeSprites[level]->HandleEvent(event);
        if (fireSprites[level]) fireSprites[level]->HandleEvent(event);
      }
      return 0;
    }
    case _CKVEVT_COMBAT_CREATE_:
      if (addressedHere()) {
        CreateCombat(ReadField(*event, CKVEvent_COMBAT_CREATE::kKind),
                     ReadField(*event, CKVEvent_COMBAT_CREATE::kCombat),
                     ReadField(*event, CKVEvent_COMBAT_CREATE::kSentDate));
      }
      return 0;
    case _CKVEVT_COMBAT_DELETE_:
      // The delete event is read with the create event's field for the combat id.
      if (addressedHere()) RemoveCombat(ReadField(*event, CKVEvent_COMBAT_CREATE::kCombat));
      return 0;
    case _CKVEVT_EXPIRE_CONSTRUCTION_:
      if (!addressedHere()) return 0;
      RemoveConstruction(ReadField(*event, CKVEvent_EXPIRE_CONSTRUCTION::kObject));
      // Reported as used up even when no construction had that id, since the event was addressed
      // to this province.
      return 3;
    case _CKVEVT_REVOLT_:
      if (addressedHere()) Revolt();
      return 0;
    default:
      return 0;
  }
}

void CProvince::MonthlyWeather() {
  const CDate today = Today();
  // The seed depends on the date, the province's stormSeed and last month's winter flag, so equal
  // inputs give equal weather on every machine. Year 1500, month 3, day 1 gives (18000 + 3) * 30 +
  // 3 + 1 = 540094 before the last two terms. It must be computed before winter is cleared below.
  const int seed =
      (today.year * 12 + today.month) * 30 + today.month + today.day + stormSeed + (winter ? 1 : 0);
  platform::GameSrand(static_cast<std::uint32_t>(seed));
  // About 30 in 100 for a storm-prone province. The test is skipped, and no number drawn, when
  // stormProne is 0, so the two frames below then come from the first and second number instead of
  // the second and third. Reordering the draws changes the weather.
  storm = stormProne != 0 && platform::GameRand() % 100 < 30;
  winter = false;
  stormFrame = platform::GameRand() % 8;
  iceFrame = platform::GameRand() % 8;
}

// Half the number of land neighbours, 10 more when the area has fewer than two provinces, and
// twice the fortress level of each land neighbour with another owner. With 5 land neighbours, two
// of them foreign with fortresses 3 and 1, this is 2 + 6 + 2 = 10, or 20 for a province alone in
// its area. Sea and ownerless provinces have 0.
void CProvince::ComputeThreat() {
  if (terrain >= kTerrainSea || !owner) {
    threat = 0;
    return;
  }
  std::int64_t value = landNeighbourCount / 2;
  if (area) {
    if (auto count = Hooks().areaProvinceCount; count && count(area) < 2) value += 10;
  }
  // Reads the first landNeighbourCount entries, so the land neighbours have to stand at the front
  // of the list. The second test guards against a count larger than the list.
  for (int j = 0; j < landNeighbourCount && j < NeighbourCount(); ++j) {
    const CProvince* neighbour = GetProvince(neighbours[j].province);
    if (neighbour && neighbour->owner && neighbour->owner != owner) {
      value += 2 * std::int64_t{neighbour->GetFortressLevel()};
    }
  }
  threat = SaturatingInt(value);
}

// Ownership

void CProvince::SetOwnerQuiet(CCountry* country) {
  // A null country is refused, so a province once owned stays owned until Reset.
  if (!country) {
    LogLine("province %d: an owner change without a country ignored", number_);
    return;
  }
  // Removed from the old list before the new one is looked at. When the owner does not change, the
  // province therefore moves to the end of its own list and is not entered twice.
  if (CList<int>* old = OwnedProvincesOf(owner)) old->Remove(number_);
  owner = country;
  // The province joins its owner's list whenever it is missing there.
  if (CList<int>* list = OwnedProvincesOf(country); list && !list->Contains(number_)) {
    list->Append(number_);
  }
}

void CProvince::SetOwner(CCountry* country) {
  if (!country) {
    LogLine("province %d: an owner change without a country ignored", number_);
    return;
  }
  // Kept now because SetOwnerQuiet overwrites owner, and every step below needs both sides.
  CCountry* previous = owner;
  SetOwnerQuiet(country);
  CountryColour(country, colour.data());
  const ProvinceHooks& hooks = Hooks();
  // Before a last province annexes the previous owner: its garrison must not outlive it.
  if (siege && previous != country && hooks.siegeOwnerChanged) hooks.siegeOwnerChanged(siege);
  if (hooks.refreshMinimap) hooks.refreshMinimap();
  if (hooks.ownerChanged) hooks.ownerChanged(*this, country, previous);
  if (hooks.updateForeignFlags) hooks.updateForeignFlags(*this);
  // Runs on the server alone, whereas the hooks above run on every machine.
  if (hooks.provinceTaken && receivers::IsServer()) hooks.provinceTaken(previous, *this);
  if (!previous) return;
  CList<int>* left = OwnedProvincesOf(previous);
  // When the owner did not really change, SetOwnerQuiet has put the province back in this list, so
  // it is not empty and no country annexes itself.
  if (left && left->IsEmpty()) {
    // May delete the previous owner, so previous must not be used after this call.
    AnnexCountry(country, CountryIdOf(previous));
    if (CRelationTable* relations = CountryRelations(country)) relations->UpdateAtWarFlag();
  }
}

// Changes nothing by itself: it posts an event addressed to the new owner's country, and the
// province keeps its owner until that event is handled. Provinces with terrain above 4, ownerless
// ones and those already held by the country are left out.
void CProvince::RequestControlChange(CCountry* country) {
  if (!country || terrain > 4 || !owner || owner == country) return;
  // Only an enemy's province changes hands: a won battle never takes an ally's or a
  // neutral's.
  if (!CountryIsAtWarWith(owner, CountryIdOf(country))) return;
  auto* event = new CKVEvent_PROVCHANGECONTROL(_CKVEVT_PROVCHANGECONTROL_,
                                               CObjectId(kIdKindCountry, CountryIdOf(country)));
  event->SetDate(Today());
  // Addressed to the country that takes control; +20 names the province.
  event->Set(CKVEvent_PROVCHANGECONTROL::kCountry, number_);
  PostNetworkEvent(event);
}

void CProvince::Revolt() {
  CCountry* previous = owner;
  const ProvinceHooks& hooks = Hooks();
  // Sent before the owner changes, so that the message goes to the country losing the province. It
  // is sent even when there turn out to be no rebels.
  if (hooks.postGameMessageAt) {
    hooks.postGameMessageAt(kRevoltMessageType, CountryIdOf(previous), "", GetName(), number_);
  }
  CCountry* rebels = CountryById(kRebelCountryId);
  if (!rebels) {
    LogLine("province %d: no rebels to take the province", number_);
    return;
  }
  // Losing its last province may have annexed and deleted the previous owner: find it
  // again by id.
  const int previousId = CountryIdOf(previous);
  SetOwner(rebels);
  CCountry* still = previous ? CountryById(previousId) : nullptr;
  if (still && hooks.checkCountryCombats) hooks.checkCountryCombats(still);
}

// Combats

Combat* CProvince::CreateCombat(int kind, const CObjectId& id, const CDate& date) {
  // Kinds outside the known range make no combat, and without the makeCombat hook there is none
  // either; the caller gets null in both cases.
  if (kind < kCombatLand || kind > kCombatLastSiege) return nullptr;
  const ProvinceHooks& hooks = Hooks();
  if (!hooks.makeCombat) return nullptr;
  Combat* combat = hooks.makeCombat(*this, kind, id);
  if (!combat) return nullptr;
  if (hooks.setCombatStartDate) hooks.setCombatStartDate(combat, date);
  // The list exists only once there has been a combat to put in it, so combats has to be tested
  // for null before use.
  if (!combats) combats = std::make_unique<CList<Combat*>>();
  // Sieges go to the end and other combats to the front, which keeps the sieges last in the list.
  // The siege pointer refers to an entry of this list and owns nothing.
  if (kind >= kCombatFirstSiege) {
    siege = combat;
    combats->Append(combat);
  } else {
    combats->PushFront(combat);
  }
  return combat;
}

bool CProvince::RemoveCombat(const CObjectId& id) {
  if (!combats) return false;
  for (auto it = combats->First(); it; it.Next()) {
    Combat* combat = it.Item();
    if (CombatIdOf(combat) != id) continue;
    // The order matters: siege is cleared and the node removed first, so nothing in the province
    // still points at the combat while it is being deleted.
    if (siege == combat) siege = nullptr;
    combats->RemoveNode(it);
    DeleteCombat(combat);
    // The emptied list is freed unless somebody further up is still walking it, who would be left
    // with a dead list. An empty list can therefore remain, and a list that exists does not prove
    // a fight.
    if (combats->IsEmpty() && !combats->IsWalking()) combats.reset();
    return true;
  }
  return false;
}

// Units

void CProvince::AddUnit(CUnit* unit) {
  // Province 0 holds no units, and a dead unit is not taken in. RemoveUnit keeps to the same rule
  // for province 0.
  if (!unit || number_ == 0) return;
  if (auto dead = Hooks().unitIsDead; dead && dead(unit)) return;
  // Arrival order, the same on every machine of a game: rules walk this list and it is saved.
  // The local player's units are put first only where the stack is drawn and clicked.
  units.Append(unit);
}

void CProvince::RemoveUnit(CUnit* unit) {
  if (number_ == 0) return;
  units.Remove(unit);
}

// A retreating unit does not count as an enemy present. Without the unitIsRetreating hook every
// unit at war with the country counts.
bool CProvince::HasUnitsAtWarWith(int countryId) const {
  auto retreating = Hooks().unitIsRetreating;
  for (CUnit* unit : units) {
    if (!CountryIsAtWarWith(UnitCountry(unit), countryId)) continue;
    if (retreating && retreating(unit)) continue;
    return true;
  }
  return false;
}

void CProvince::CountUnitsBySide(const CCountry* country, int& hostile, int& neutral,
                                 int& allied) const {
  // Adds up strengths, not heads: two hostile units of strength 3 and 4 give 7. War is asked
  // before alliance, and whoever is neither counts as neutral. Without the unitStrength hook all
  // three sums stay 0.
  hostile = neutral = allied = 0;
  const int id = CountryIdOf(country);
  for (CUnit* unit : units) {
    const CCountry* side = UnitCountry(unit);
    const int strength = UnitStrength(unit);
    if (CountryIsAtWarWith(side, id)) {
      hostile += strength;
    } else if (CountryIsAlliedWith(side, id)) {
      allied += strength;
    } else {
      neutral += strength;
    }
  }
}

// Constructions

bool CProvince::RemoveConstruction(const CObjectId& id) {
  // Ids are compared through the hook. The node leaves the list before the object is deleted, so
  // the list does not hold a dead pointer; false when no construction has the id.
  for (auto it = constructions.First(); it; it.Next()) {
    CConstruction* construction = it.Item();
    if (ConstructionIdOf(construction) != id) continue;
    constructions.RemoveNode(it);
    DeleteConstruction(construction);
    return true;
  }
  return false;
}

// Economic figures

bool CProvince::OwnerModifiers(float modifiers[4]) const {
  // The order is noble, priest, burger, peasant, and the income methods pick by index. All four
  // are zeroed first, so an owner without ratings yields true with neutral modifiers; false means
  // there is no owner.
  modifiers[0] = modifiers[1] = modifiers[2] = modifiers[3] = 0.0f;
  if (!owner) return false;
  if (const CEstateRatings* ratings = CountryRatings(owner)) {
    modifiers[0] = GetRatingModifier(ratings->GetNoble());
    modifiers[1] = GetRatingModifier(ratings->GetPriest());
    modifiers[2] = GetRatingModifier(ratings->GetBurger());
    modifiers[3] = GetRatingModifier(ratings->GetPeasant());
  }
  return true;
}

// Town class times tax base times one plus all four modifiers, rounded up. Town level 6 is class
// 2, so a base of 5 and modifiers summing to 0.25 give 2 * 5 * 1.25 = 12.5, hence 13. Without a
// town it is 0. Because of the rounding up, a tiny change in the arithmetic can shift the result
// by a whole unit.
double CProvince::GetTaxIncome() const {
  float m[4];
  if (!OwnerModifiers(m)) return 0.0;
  const double factor = static_cast<double>(m[0]) + static_cast<double>(m[1]) +
                        static_cast<double>(m[3]) + static_cast<double>(m[2]) + 1.0;
  const double base = static_cast<double>(static_cast<float>(taxBase));
  return std::ceil(BuildingClass(buildingLevels[kBuildingTown]) * base * factor);
}

// Uses the burger modifier alone and is not rounded: market level 3, base 4 and modifier 0.5 give
// 1.5 * 1 * 4 = 6. The product is formed in 64 bits so that it cannot overflow an int.
float CProvince::GetTradeIncome() const {
  float m[4];
  if (!OwnerModifiers(m)) return 0.0f;
  return (m[2] + 1.0f) * static_cast<float>(BuildingClass(buildingLevels[kBuildingMarket]) *
                                             std::int64_t{tradeBase});
}

int CProvince::GetGrainProduction() const {
  float m[4];
  if (!OwnerModifiers(m)) return 0;
  float grain = (m[3] + 1.0f) * static_cast<float>(BuildingClass(buildingLevels[kBuildingFarm]) *
                                                   std::int64_t{grainBase});
  // An owned province yields at least 1, even without a farm or with a negative base; an ownerless
  // one has already returned 0.
  if (grain < 1.0f) grain = 1.0f;
  return SaturatingInt(static_cast<double>(grain));
}

// Goes through thousandths, so the limit of an int is met at an income of about 2.1 million and
// not at 2.1 billion.
int CProvince::GetTaxIncomeInt() const { return SaturatingInt(GetTaxIncome() * 1000.0) / 1000; }

// One for each full 5 of income, and at least 1: an income of 13 gives 13000 / 5000 = 2, an income
// of 4 gives 1.
int CProvince::GetTaxWeight() const {
  const int t = SaturatingInt(GetTaxIncome() * 1000.0);
  return t < 5000 ? 1 : t / 5000;
}

// Buildings

int CProvince::GetBuildingLevel(int kind) const {
  return kind >= 0 && kind < kBuildingKindCount ? buildingLevels[kind] : 0;
}

// Stores the level unchecked and passes the picture level to the sprite. Writing buildingLevels
// directly would leave the sprite with its old picture.
void CProvince::SetBuildingLevel(int kind, int level) {
  if (kind < 0 || kind >= kBuildingKindCount) return;
  buildingLevels[kind] = level;
  if (buildingSprites[kind]) buildingSprites[kind]->SetLevel(BuildingSpriteLevel(level));
}

bool CProvince::HasFreePlot() const {
  for (int k = 0; k < kBuildingKindCount; ++k) {
    // Without a sea province for its harbour, a province can never fill that plot, and it would
    // otherwise count as free for ever.
    if (k == kBuildingHarbour && harbourValue == 0) continue;
    if (buildingLevels[k] == 0) return true;
  }
  return false;
}

bool CProvince::IsMouseOverBuilding(int kind) const {
  if (kind < 0 || kind >= kBuildingKindCount) return false;
  return SpriteUnderMouse(buildingSprites[kind].get());
}

bool CProvince::IsMouseOverFreeBuildingSlot() const {
  return HasFreePlot() && SpriteUnderMouse(plattaSprite.get());
}

// Neighbours

void CProvince::SetNeighbourCount(int count, int landCount) {
  // Throws away the old entries and makes blank ones, so it has to be called before
  // SetNeighbourEntry, which ignores an index beyond the count. A land count above the total is
  // cut down: 9 of 6 becomes 6.
  neighbours.assign(static_cast<std::size_t>(count > 0 ? count : 0), CNeighbourEntry{});
  landNeighbourCount = landCount < 0 ? 0 : (landCount > count ? count : landCount);
}

void CProvince::SetNeighbourEntry(int j, const CNeighbourEntry& entry) {
  if (j < 0 || j >= NeighbourCount()) return;
  neighbours[j] = entry;
  const CProvince* neighbour = GetProvince(entry.province);
  if (!neighbour) return;
  // These two flags are only switched on here; Reset switches them off. They read the terrain of
  // both provinces and the region of this one, so the definitions must have been read before the
  // neighbours are entered.
  if (IsLand() && neighbour->terrain == kTerrainSea) coast = true;
  if ((region == kRegionBaltic || region == kRegionAtlantic) && neighbour->IsLand()) {
    seaShore = true;
  }
}

// An index outside the list gives 0, the number of a record that InitProvinces keeps off the map.
int CProvince::NeighbourAt(int j) const {
  return j >= 0 && j < NeighbourCount() ? neighbours[j].province : 0;
}

bool CProvince::IsNeighbour(int id) const {
  for (const CNeighbourEntry& entry : neighbours) {
    if (entry.province == id) return true;
  }
  return false;
}

bool CProvince::BordersCountry(const CCountry* country) const {
  // Without this test a null country would match every ownerless neighbour.
  if (!country) return false;
  for (const CNeighbourEntry& entry : neighbours) {
    const CProvince* neighbour = GetProvince(entry.province);
    if (neighbour && neighbour->owner == country) return true;
  }
  return false;
}

// An ownerless land province counts as foreign to an owned one, unlike in ComputeThreat, where a
// neighbour needs an owner to count.
bool CProvince::HasForeignLandNeighbour() const {
  for (const CNeighbourEntry& entry : neighbours) {
    const CProvince* neighbour = GetProvince(entry.province);
    if (neighbour && neighbour->IsLand() && neighbour->owner != owner) return true;
  }
  return false;
}

CMapPoint CProvince::GetCenter() const {
  // In 64 bits: a damaged table's box may span more than an int; the middle always fits.
  const auto middle = [](std::int64_t low, std::int64_t high) {
    // The low edge plus half the span: 100 and 205 give 100 + 52 = 152.
    return static_cast<int>(low + (high - low) / 2);
  };
  return {middle(box.left, box.right), middle(box.top, box.bottom)};
}

// Drawing

int CProvince::DrawBuildings(int parameter) {
  if (redraw != 1) return 0;
  if (owner && visible) {
    for (int k = 0; k < kBuildingKindCount; ++k) {
      // Done for every kind on each redraw. Setting the normal palette again also takes away the
      // highlight of the previous frame.
      if (IUnitSprite* sprite = buildingSprites[k].get()) {
        sprite->SetPosition(anchors[k].x, anchors[k].y);
        sprite->SetPaletteVariant(kPaletteVariantNormal);
      }
    }
    const bool freePlot = HasFreePlot();
    const bool mine = owner == LocalPlayerCountry();
    bool overPlatta = false;
    if (plattaSprite) {
      plattaSprite->SetPosition(plattaPosition.x, plattaPosition.y);
      // The free plot is asked before the buildings, and when the mouse is over it no building
      // lights up. Its sprite has to be placed first, as the line above does.
      overPlatta = freePlot && SpriteUnderMouse(plattaSprite.get());
      if (mine && freePlot) {
        plattaSprite->SetPaletteVariant(overPlatta ? kPaletteVariantBright : kPaletteVariantNormal);
      }
    }
    int mx = 0, my = 0;
    if (!overPlatta && mine && MousePosition(mx, my) && !IsCoveredByWindow(mx, my)) {
      for (int kind : kTickOrder) {
        IUnitSprite* sprite = buildingSprites[kind].get();
        if (sprite && sprite->HitTest(mx, my)) {
          sprite->SetPaletteVariant(kPaletteVariantBright);
          // One building at most is highlighted, the topmost under the mouse, because kTickOrder
          // runs from front to back.
          break;
        }
      }
    }
    for (int kind : kDrawOrder) {
      if (buildingLevels[kind] > 0 && buildingSprites[kind]) {
        buildingSprites[kind]->Draw(parameter);
      }
    }
    // Comes last, so the free plot lies over the buildings; it is shown to the province's owner
    // alone.
    if (freePlot && mine && plattaSprite) plattaSprite->Draw(parameter);
  }
  // The marks need neither an owner nor a pending redraw, merely the map layer and a visible
  // province.
  if ((g_MapLayers & kMapLayerConstructionMarks) && visible) {
    if (auto draw = Hooks().drawConstructionMarks) {
      for (CConstruction* construction : constructions) draw(construction, parameter);
    }
  }
  return 0;
}

int CProvince::Draw(int parameter) {
  // Every siege effect below is placed relative to the fortress.
  const int fx = anchors[kBuildingFortress].x;
  const int fy = anchors[kBuildingFortress].y;
  const ProvinceHooks& hooks = Hooks();
  if (redraw == 1 && visible && (g_MapLayers & kMapLayerUnits)) {
    if (siege) {
      const int progress = hooks.siegeProgress ? hooks.siegeProgress(siege) : 0;
      IUnitSprite* smoke1 = smokeSprites[0].get();
      IUnitSprite* smoke2 = smokeSprites[1].get();
      IUnitSprite* smoke3 = smokeSprites[2].get();
      IUnitSprite* fire2 = fireSprites[1].get();
      // Smoke and fire thin out as the siege advances: below 5 fire with smoke of levels 2 and 3,
      // from 5 to 9 fire with levels 1 and 2, from 10 to 14 light smoke alone, from 15 on nothing.
      // Progress 12 thus draws smoke1 three times. Without the siegeProgress hook the first stage
      // is shown.
      if (progress < 5) {
        DrawSpriteAt(fire2, fx - 3, fy + 2, parameter);
        DrawSpriteAt(smoke2, fx - 32, fy - 15, parameter);
        DrawSpriteAt(smoke2, fx + 49, fy + 5, parameter);
        DrawSpriteAt(smoke3, fx - 3, fy, parameter);
      } else if (progress < 10) {
        DrawSpriteAt(fire2, fx - 3, fy + 2, parameter);
        DrawSpriteAt(smoke1, fx - 32, fy - 15, parameter);
        DrawSpriteAt(smoke1, fx + 49, fy + 5, parameter);
        DrawSpriteAt(smoke2, fx - 3, fy, parameter);
      } else if (progress < 15) {
        DrawSpriteAt(smoke1, fx - 32, fy - 15, parameter);
        DrawSpriteAt(smoke1, fx + 49, fy + 5, parameter);
        DrawSpriteAt(smoke1, fx - 3, fy, parameter);
      }
      if (hooks.drawSiegeSprite) hooks.drawSiegeSprite(siege, fx - 42, fy + 36, parameter);
    }
    if (hooks.drawUnits) hooks.drawUnits(*this, parameter);
  }
  if (owner) {
    const CMapPoint shield = anchors[kAnchorShield];
    // The height returned places the relation icon: with the shield at y 200 and a height of 30
    // the icon goes to 200 + 15 + 4 = 219.
    const int height = DrawCountryShield(owner, shield.x, shield.y);
    CCountry* local = LocalPlayerCountry();
    if (owner != local) {
      const int ownerId = CountryIdOf(owner);
      // Peace is the default, and war is asked before alliance. No icon is drawn on the local
      // player's own provinces.
      int icon = kRelationIconPeace;
      if (CountryIsAtWarWith(local, ownerId)) {
        icon = kRelationIconWar;
      } else if (CountryIsAlliedWith(local, ownerId)) {
        icon = kRelationIconAlliance;
      }
      DrawRelationIcon(icon, shield.x, shield.y + height / 2 + 4);
    }
  }
  return 0;
}

// db\province.txt

int CProvince::ReadDefinition(CParseContext& context) {
  // Takes one statement per turn until the block closes. Returns 0 at the closing brace, -1 when
  // the file ended inside the block, and -2 when the block was given up and passed over; after -2
  // the reader stands behind the block and can go on with the next province.
  for (;;) {
    const int read = context.ReadStatement();
    if (read == 0) {
      // Consumes the closing brace, which ReadStatement has only looked at.
      context.Tokenizer()->Next();
      return 0;
    }
    if (read == -1) return -1;
    if (read == -2) {
      context.ReportError("unknown tag in province");
      return PassOverBlock(context, false);
    }
    const CToken& value = context.value;
    const int key = context.key.kind;
    // The keys whose value is a point in braces. A block after any other key ends the reading of
    // this province, since its contents would be taken for province statements.
    const bool pointKey = key == kKeywordOrigin || key == kKeywordPlatta || key == kKeywordFill ||
                          key == kKeywordChurch || key == kKeywordCastle || key == kKeywordMarket ||
                          key == kKeywordFarm || key == kKeywordCity || key == kKeywordBarrack ||
                          key == kKeywordFortress || key == kKeywordHarbour ||
                          key == kKeywordShield || key == kKeywordBattle;
    if (!pointKey && value.Is(kTokenLeftCurly)) {
      context.ReportError("unknown tag in province");
      return PassOverBlock(context, true);
    }
    CMapPoint point;
    CMapPoint* target = nullptr;
    int anchor = -1;
    // Keys with a plain value are finished inside this switch and continue with the next
    // statement. Point keys merely choose their anchor and break, to reach the shared point
    // reading below it.
    switch (key) {
      case kKeywordName:
        SetName(value.text);
        continue;
      case kKeywordTown:
        town = value.text;
        continue;
      case kKeywordArea:
        region = GetRegionByName(value.text);
        continue;
      case kKeywordTerrain: {
        const int type = value.IntValue();
        if (type < 0 || type >= kTerrainTypeCount) {
          // A bad terrain is reported and the former one kept; the rest of the block is still
          // read. The bases below are treated the same way.
          context.ReportError("terrain type out of range in province");
          continue;
        }
        terrain = type;
        if (type > 4 && IsMapProvinceId(number_)) {
          colour = {0, 100, 170};
        } else {
          colour = {0, 0, 0};
        }
        continue;
      }
      case kKeywordSea: {
        const int sea = value.IntValue();
        if (sea < 0 || sea > kLastMapProvince) {
          context.ReportError("sea province out of range in province");
          // A bad sea province leaves the province without a harbour, which HasFreePlot then takes
          // into account.
          harbourValue = 0;
          continue;
        }
        harbourValue = sea;
        continue;
      }
      case kKeywordPort:
        // A word that names no direction leaves portDirection as it was.
        for (int d = 0; d < 8; ++d) {
          if (EqualsIgnoringCase(value.text, kPortDirections[d])) {
            portDirection = d;
            if (buildingSprites[kBuildingHarbour]) {
              buildingSprites[kBuildingHarbour]->SetDirection(d);
            }
            break;
          }
        }
        continue;
      case kKeywordTax:
      case kKeywordGrain:
      case kKeywordTrade: {
        const int base = value.IntValue();
        if (base < -kMaxProvinceBase || base > kMaxProvinceBase) {
          context.ReportError("base out of range in province");
          continue;
        }
        (key == kKeywordTax ? taxBase : key == kKeywordGrain ? grainBase : tradeBase) = base;
        continue;
      }
      case kKeywordOrigin:
      case kKeywordPlatta:
      case kKeywordFill:
        break;
      case kKeywordChurch:
        anchor = kBuildingChurch;
        break;
      case kKeywordCastle:
        anchor = kBuildingCastle;
        break;
      case kKeywordMarket:
        anchor = kBuildingMarket;
        break;
      case kKeywordFarm:
        anchor = kBuildingFarm;
        break;
      case kKeywordCity:
        anchor = kBuildingTown;
        break;
      case kKeywordBarrack:
        anchor = kBuildingBarrack;
        break;
      case kKeywordFortress:
        anchor = kBuildingFortress;
        break;
      case kKeywordHarbour:
        anchor = kBuildingHarbour;
        break;
      case kKeywordShield:
        anchor = kAnchorShield;
        break;
      case kKeywordBattle:
        anchor = kAnchorBattle;
        break;
      default:
        context.ReportError("unknown tag in province");
        return PassOverBlock(context, true);
    }

    // A point value.
    if (!value.Is(kTokenLeftCurly)) {
      context.ReportError("No left curly");
      continue;
    }
    if (ReadPoint(context, point.x, point.y) == -1) return -1;
    // Far outside any world position; keeps the offsets below from overflowing.
    point.x = std::clamp(point.x, -kPointLimit, kPointLimit);
    point.y = std::clamp(point.y, -kPointLimit, kPointLimit);
    if (anchor >= 0) target = &anchors[anchor];
    switch (key) {
      case kKeywordOrigin: {
        // Derives the town's place and, at fixed offsets, those of most other buildings, the
        // battle and the free plot: origin 1000, 500 puts the church at 965, 426. Harbour and
        // shield are not touched. A later church or castle statement refines its anchor, but one
        // standing before origin is overwritten.
        const int x = point.x;
        const int y = point.y;
        anchors[kBuildingTown] = {x, y};
        anchors[kBuildingChurch] = {x - 35, y - 74};
        anchors[kBuildingCastle] = {x - 96, y - 42};
        anchors[kBuildingMarket] = {x + 92, y - 26};
        anchors[kBuildingFarm] = {x + 41, y - 61};
        anchors[kBuildingBarrack] = {x + 57, y + 33};
        anchors[kBuildingFortress] = {x - 36, y + 46};
        anchors[kAnchorBattle] = {x - 90, y + 110};
        plattaPosition = {x + 32, y + 70};
        break;
      }
      case kKeywordPlatta:
        plattaPosition = point;
        break;
      case kKeywordFill:
        // Each fill statement adds a point, so ReadProvinceDefinition empties the list before a
        // block is read.
        fillPoints.push_back(point);
        break;
      default:
        if (target) *target = point;
        break;
    }
  }
}

// The id has to come first because it selects the record into which the remaining statements are
// written. An empty block is accepted and changes nothing.
int ReadProvinceDefinition(CParseContext& context) {
  const int read = context.ReadStatement();
  if (read == 0) {
    context.Tokenizer()->Next();
    return 0;
  }
  if (read == -1) return -1;
  if (read == -2 || !context.key.Is(kKeywordId) || context.value.Is(kTokenLeftCurly)) {
    context.ReportError("id HAS to be first in province");
    return PassOverBlock(context, read == 1);
  }
  const int id = context.value.IntValue();
  // Only records the map file can hold may be defined; the special ones behind them are refused,
  // although GetProvince would find them.
  CProvince* province = id >= 0 && id < kMapFileRecords ? GetProvince(id) : nullptr;
  if (!province) {
    context.ReportError("province id out of range");
    return PassOverBlock(context, true);
  }
  province->SetId(kIdKindProvince, id);
  // Otherwise a second load would add the same points again. Values the block does not mention
  // stay as they are.
  province->fillPoints.clear();
  return province->ReadDefinition(context);
}

void LoadProvinceDatabase() {
  CParseContext context("db\\province.txt", "r");
  // A missing file is no error here: the provinces simply keep what they have.
  if (!context.IsOpen()) return;
  for (;;) {
    const int read = context.ReadStatement();
    if (read == -1) return;
    if (read == -2) {
      context.ReportError("Missing equals sign");
      return;
    }
    if (read == 0) {
      // The stray brace must be consumed, or the next turn would meet it again without end.
      context.Tokenizer()->Next();
      context.ReportError("Unexpected right curly");
      continue;
    }
    // Any key is accepted before a block; a statement without a block is passed over.
    if (!context.value.Is(kTokenLeftCurly)) continue;
    // Stops at the end of the file alone. After -2 the bad province has been passed over and the
    // loop goes on with the next one.
    if (ReadProvinceDefinition(context) == -1) return;
  }
}

// The records

CProvince* GetProvince(int id) {
  // Accepts the special records behind the map's as well. Callers have to expect null, for a bad
  // id as for a table that does not exist.
  if (!g_Provinces || id < 0 || id >= kProvinceRecordCount) return nullptr;
  return &g_Provinces[id];
}

void CreateProvinceRecords() {
  DestroyProvinceRecords();
  g_ProvinceStorage.reset(new CProvince[kProvinceRecordCount]);
  // An array can only be built with the default constructor argument, so each record gets its
  // number here, before g_Provinces makes the table reachable.
  for (int i = 0; i < kProvinceRecordCount; ++i) g_ProvinceStorage[i].number_ = i;
  g_Provinces = g_ProvinceStorage.get();
  ResetPathMap();
  receivers::Registered().province = [](int number) -> CReceiverObject* {
    return GetProvince(number);
  };
}

void DestroyProvinceRecords() {
  if (!g_ProvinceStorage) return;
  // The lookup and g_Provinces go before the records do, so code run by their destructors gets
  // null from GetProvince and not a half-destroyed record.
  receivers::Registered().province = nullptr;
  g_Provinces = nullptr;
  g_ProvinceStorage.reset();
  // The path table was gathered from the records just released and must not outlive them.
  ResetPathMap();
}

bool InitProvinces() {
  // Without records there is nothing to set up, and that counts as success.
  if (!g_Provinces) return true;
  for (int i = 0; i < kMapFileRecords; ++i) g_Provinces[i].Reset();
  // Record 0 is no place on the map, so it is neither redrawn nor visible.
  g_Provinces[0].redraw = 0;
  g_Provinces[0].visible = false;
  constexpr bool kSpecialVisible[4] = {true, true, false, false};
  for (int i = 0; i < 4; ++i) {
    // The four special records follow directly after those of the map file. The loop above does
    // not reset them, and they get their visibility and id here instead of from the database.
    CProvince& special = g_Provinces[kMapFileRecords + i];
    special.visible = kSpecialVisible[i];
    special.SetId(kIdKindProvince, kMapFileRecords + i);
  }
  LoadProvinceDatabase();
  // Must follow the definitions: SetNeighbourEntry derives coast and seaShore from terrain and
  // region. It must also follow Reset, which clears both flags.
  LoadAdjacency("map\\adjacent.tbl");
  return true;
}

int ForwardEventToProvinces(CKVEvent* event) {
  if (!g_Provinces || !event) return 0;
  // Offers the event to the map file's records in order of number and stops at the first that
  // answers 3. The special records behind them are not asked.
  for (int i = 0; i < kMapFileRecords; ++i) {
    if (g_Provinces[i].HandleEvent(event) == 3) return 3;
  }
  switch (event->GetType()) {
    case _CKVEVT_COMBAT_CREATE_:
    case _CKVEVT_COMBAT_DELETE_:
    case _CKVEVT_EXPIRE_CONSTRUCTION_:
    case _CKVEVT_REVOLT_:
      LogLine("event %d names no province; dropped", event->GetType());
      break;
    default:
      break;
  }
  return 0;
}
