/*
 * Keeps the table of countries by id and carries each one through creation, event handling,
 * annexation and deletion. CreateCountry picks the object by control type, enters it into the
 * table and the country list, and only then gives it the identity that its pictures, relation
 * table and own lookups depend on. HandleEvent routes an event by type to one operation, or offers
 * it to units and relations. Pricing, training and type checks read shared constant tables,
 * province building levels and the country's own bonuses. AnnexCountry moves provinces and units
 * to the winner and may delete the beaten country, so pointers to it must not be kept across the
 * call.
 */
#include "world/country/country.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "core/error.h"
#include "core/event.h"
#include "core/event_payloads.h"
#include "core/event_types.h"
#include "core/game_clock.h"
#include "core/game_settings.h"
#include "core/parse_context.h"
#include "core/receivers.h"
#include "core/scheduler.h"
#include "media/sprite.h"
#include "world/country/country_hooks.h"
#include "world/country/country_notices.h"
#include "world/country/country_services.h"
#include "world/country/diplomacy_icons.h"
#include "world/country/diplomacy_server.h"
#include "world/events/event_database.h"
#include "world/session/game_mode.h"
#include "world/session/game_session.h"
#include "world/country/ledger.h"
#include "world/map/map_tables.h"
#include "world/map/province.h"
#include "world/map/province_hooks.h"
#include "world/country/relations.h"
#include "world/country/technology.h"
#include "world/units/unit.h"
#include "world/units/unit_list.h"

// Slots hold plain pointers, and a country's destructor clears its own slot. Since slots can be
// empty, code that walks the table has to test each entry for null.
std::array<CCountry*, kCountrySlotCount> g_Countries{};
// Only AnnexCountry sets and clears this flag. While it is set, a further AnnexCountry call
// returns without doing anything.
bool g_AnnexationGuard = false;
// CreateCountry reads the control type when it makes the object, so a value changed later alters
// what IsLocalPlayer answers but does not replace the country already in the slot.
std::array<int, kCountrySlotCount> g_ControlTypes{};
CCountry* g_PlayerCountry = nullptr;

namespace {

// Men or ships per price unit, silver and grain per price unit.
constexpr int kTroopMenPerUnit[kTroopTypeCount] = {100, 25, 10, 10, 25};
// Prices count per group of kTroopMenPerUnit men, not per man: 250 swords are ten groups of 25,
// and at 5 silver each they cost 50 silver before bonuses.
constexpr int kTroopSilver[kTroopTypeCount] = {1, 5, 3, 5, 5};
constexpr int kTroopGrain[kTroopTypeCount] = {10, 2, 5, 10, 2};
constexpr int kShipsPerUnit[kShipTypeCount] = {5, 2, 1};
constexpr int kShipSilver[kShipTypeCount] = {5, 15, 25};

// Owner colours of the first six countries; every other one is black.
constexpr std::uint8_t kCountryColours[7][3] = {{0, 0, 0},   {255, 255, 0},   {140, 0, 255},
                                                {255, 0, 0}, {255, 255, 255}, {0, 255, 255},
                                                {0, 255, 0}};

// Indexed directly by country id, so index 0 is null and must not be read; GetUnitPaletteFileName
// uses the table for ids 1 to 6 only.
constexpr const char* kFixedUnitPalettes[7] = {nullptr,   "BIR.bmp", "HAA.bmp", "MER.bmp",
                                               "VAL.bmp", "ERI.bmp", "STI.bmp"};

// Slot 0 passes this test because it is a valid array index, although CreateCountry refuses ids
// below kFirstCountryId. Passing therefore means that indexing is in range, not that a country
// exists.
constexpr bool IsCountrySlot(int id) { return id >= 0 && id < kCountrySlotCount; }


// Services are optional callbacks, so callers test each pointer before using it and carry on
// without the step when it is not set.
const CountryServices& Services() { return GetCountryServices(); }

// The text the three file-name functions answer.
std::string& FileNameBuffer() {
  // One static string backs the returned pointers, so a caller that needs two names at once must
  // copy the first before asking for the second. Nothing here locks it against use from several
  // threads.
  static std::string buffer;
  return buffer;
}

const char* ShieldName(const char* folder, int countryId) {
  // The tag is copied to a local string first, and substr cuts it to at most three characters; a
  // shorter tag is used whole.
  std::string tag = GetCountryTag(countryId);
  std::string& buffer = FileNameBuffer();
  buffer = folder;
  buffer += "shield_";
  buffer += tag.substr(0, 3);
  buffer += ".bmp";
  return buffer.c_str();
}

// Sum of count x max(1, price + bonus) / per unit, truncated per term. The products are
// taken wide so that counts from other machines cannot overflow them.
int PriceOf(const int* counts, const int* price, const int* bonus, const int* perUnit, int n) {
  std::int64_t sum = 0;
  for (int i = 0; i < n; ++i) {
    // The floor of 1 keeps a large negative bonus from making a type free or giving money back: a
    // price of 3 with a bonus of -5 counts as 1, not -2.
    const std::int64_t unitPrice = std::max<std::int64_t>(1, std::int64_t{price[i]} + bonus[i]);
    // Multiplying before dividing keeps part groups in the price: 20 swords at 5 silver give 20 x
    // 5 / 25 = 4, while dividing first would give 0. Rounding down is per type, so 60 spears at 1
    // silver give 60 / 100 = 0 and add nothing.
    sum += std::int64_t{counts[i]} * unitPrice / perUnit[i];
  }
  return static_cast<int>(std::clamp<std::int64_t>(sum, INT_MIN, INT_MAX));
}

// 0 for a level below 5, 1 for 5..9, 2 from 10.
int LevelBand(int level) { return level < 5 ? 0 : (level < 10 ? 1 : 2); }

int BuildingLevelOf(int province, int kind) {
  const CProvince* record = GetProvince(province);
  // A province without a record counts as having no building, so training there takes the longest
  // time and the type checks fail for want of the building.
  return record ? record->GetBuildingLevel(kind) : 0;
}

CCountry* MakeCountryOfControlType(int id) {
  const CountryServices& services = Services();
  // Each special maker may be missing or answer null, and both cases fall through to a plain
  // CCountry, so the function does not answer null. A computer player is tried only on the server;
  // elsewhere the same control type gives a plain country.
  switch (g_ControlTypes[id]) {
    case kControlComputer:
      if (receivers::IsServer()) {
        if (services.makeComputerPlayer) {
          if (CCountry* country = services.makeComputerPlayer(id)) return country;
        }
        LogLine("country %d: no computer player could be made; a plain country leads it", id);
      }
      return new CCountry();
    case kControlLocalPlayer:
      if (services.makePlayerCountry) {
        if (CCountry* country = services.makePlayerCountry(id)) return country;
      }
      return new CCountry();
    default:
      return new CCountry();
  }
}

int DrawShieldOf(const CCountry* country, int x, int y) {
  // The height answered lets the caller place what follows the shield; 0 means that nothing was
  // drawn, because the icons or the sprite are missing.
  CSprite* shield = country->diplomacyIcons ? country->diplomacyIcons->Shield() : nullptr;
  if (!shield) return 0;
  shield->SetPosition(x, y);
  shield->SetPaletteVariant(0);
  shield->Draw(0);
  return shield->GetHeight();
}

void DrawRelationIconOf(int icon, int x, int y) {
  // The icons come from the local player's country whichever country is being shown, so nothing is
  // drawn while there is no local player. An icon value that is neither war nor alliance shows the
  // peace sprite.
  const CCountry* local = g_PlayerCountry;
  const CDiplomacyIcons* icons = local ? local->diplomacyIcons.get() : nullptr;
  if (!icons) return;
  CSprite* sprite = icon == kRelationIconWar        ? icons->WarIcon()
                    : icon == kRelationIconAlliance ? icons->AllianceIcon()
                                                    : icons->PeaceIcon();
  if (!sprite) return;
  sprite->SetPosition(x, y);
  sprite->Draw(0);
}

}  // namespace

// Creation and destruction

CCountry::CCountry() : lastpeace(Today()) {
  // The relation table and the technology get a pointer back to this country, which is one reason
  // the class cannot be copied: a copy's parts would point at the first object.
  relations = std::make_unique<CRelationTable>(this);
  relations->Init();
  diplomacyIcons = std::make_unique<CDiplomacyIcons>();
  technology = std::make_unique<CTechnology>();
  technology->SetOwner(this);
  ledger = std::make_unique<Ledger>();
  // The maker hands over ownership of the new object. Without a registered maker aiPreferences
  // stays null, and LoadAIPreferences then does nothing.
  if (auto make = Services().makePreferences) aiPreferences.reset(make());
  basevp.SetOwner(this);
}

CCountry::~CCountry() {
  const int id = GetCountryId();
  // Only the slot that holds this country: an earlier country of the id, or an object that
  // never entered the table, leaves the real one alone.
  if (IsCountrySlot(id) && g_Countries[id] == this) g_Countries[id] = nullptr;
  if (g_PlayerCountry == this) g_PlayerCountry = nullptr;

  // The owned parts go before the units do, so code reached through the unit services below finds
  // these pointers null and has to test them, as the methods here do for relations.
  relations.reset();
  technology.reset();
  diplomacyIcons.reset();
  ledger.reset();
  aiPreferences.reset();

  // The units are first copied out and both lists emptied, so that marking and deleting them
  // cannot disturb a list being walked. When no service tells armies from fleets, each unit is
  // treated as an army.
  std::vector<CUnit*> armies;
  std::vector<CUnit*> fleets;
  const CountryServices& services = Services();
  for (CList<CUnit*>* list : {&units, &unitsInTraining}) {
    for (CUnit* unit : *list) {
      const bool army = !services.unitIsArmy || services.unitIsArmy(unit);
      (army ? armies : fleets).push_back(unit);
    }
    list->RemoveAll();
  }
  // The marking pass covers both groups before the first deletion, so a unit being deleted can
  // still meet others that exist and are already marked dead.
  for (std::vector<CUnit*>* group : {&armies, &fleets}) {
    for (CUnit* unit : *group) {
      if (services.setUnitDead) services.setUnitDead(unit);
    }
  }
  if (services.deleteUnit) {
    for (CUnit* unit : armies) services.deleteUnit(unit);
    for (CUnit* unit : fleets) services.deleteUnit(unit);
  }
  areas.RemoveAll();
  ownedprovinces.RemoveAll();
}

CCountry* CreateCountry(int countryId) {
  // The range is checked before the control type table is indexed with the id. An id out of range
  // leaves the tables, the hooks and the country list unchanged.
  if (countryId < kFirstCountryId || countryId >= kCountrySlotCount) {
    LogLine("CreateCountry: country id %d out of range", countryId);
    return nullptr;
  }
  // The hooks are in place before the country is made, so code run during its set-up can already
  // reach countries through them. Registering again for each new country does no harm, because the
  // same functions are stored.
  RegisterCountryHooks();
  CCountry* country = MakeCountryOfControlType(countryId);
  g_Countries[countryId] = country;
  // Only the local player's control type moves g_PlayerCountry, so creating computer or remote
  // countries leaves the current one in place.
  if (g_ControlTypes[countryId] == kControlLocalPlayer) g_PlayerCountry = country;
  country->tag = GetCountryTag(countryId);
  country->SetName(GetCountryName(countryId));
  country->SetId(CObjectId(kIdKindCountry, countryId));
  country->diplomacyIcons->Load(countryId);
  // The constructor already ran Init, but at that time the country had no id. It runs again here,
  // after SetId, so that the table is set up for the real id.
  country->relations->Init();
  if (!g_CountryList) g_CountryList = new COwningList;
  g_CountryList->PushFront(country);
  country->LoadAIPreferences();
  return country;
}

CCountry* GetCountry(int countryId) {
  return IsCountrySlot(countryId) ? g_Countries[countryId] : nullptr;
}

void ClearCountryTable() { g_Countries.fill(nullptr); }

// Computer control is the default, so a game set-up has to name its human players after this call
// and before the countries are created.
void ClearControlTypes() { g_ControlTypes.fill(kControlComputer); }

bool CCountry::IsLocalPlayer() const {
  const int id = GetCountryId();
  return IsCountrySlot(id) && g_ControlTypes[id] == kControlLocalPlayer;
}

void CCountry::LoadAIPreferences() {
  // A country without a preferences object skips the file altogether, so the file is opened only
  // when something can read it.
  if (!aiPreferences) return;
  CParseContext context("ai\\" + aiPreferencesFile, "r");
  aiPreferences->Read(context);
}

void CCountry::FinishReading() {
  LoadAIPreferences();
  const int id = GetCountryId();
  // Ids 1 to 6 have their own row; any other id takes row 0. Country 3, for example, gets (255, 0,
  // 0), and country 20 gets (0, 0, 0).
  const int row = id >= 1 && id <= 6 ? id : 0;
  for (int k = 0; k < 3; ++k) colour[k] = kCountryColours[row][k];
  // Each province holds its own copy of the colour, so it has to be written again here; changing
  // the country's colour alone would leave the provinces as they were. Numbers without a province
  // record are skipped.
  for (int number : ownedprovinces) {
    if (CProvince* province = GetProvince(number)) province->colour = colour;
  }
}

// Hooks

void RegisterCountryHooks() {
  // The lambdas hold no state and look countries up at call time, so they stay valid when
  // countries are created, replaced or deleted after registration.
  CountryHooks hooks;
  hooks.id = [](const CCountry* c) { return c->GetCountryId(); };
  hooks.byId = [](int id) { return GetCountry(id); };
  hooks.ownedProvinces = [](CCountry* c) { return &c->ownedprovinces; };
  hooks.colour = [](const CCountry* c, std::uint8_t rgb[3]) {
    for (int k = 0; k < 3; ++k) rgb[k] = c->colour[k];
  };
  hooks.ratings = [](const CCountry* c) { return &c->estates; };
  hooks.relations = [](CCountry* c) { return c->relations.get(); };
  hooks.isAtWarWith = [](const CCountry* c, int other) { return c->IsAtWarWith(other); };
  hooks.isLocalPlayer = [](const CCountry* c) { return c->IsLocalPlayer(); };
  hooks.localPlayer = []() { return g_PlayerCountry; };
  hooks.annexCountry = [](CCountry* winner, int beaten) { winner->AnnexCountry(beaten); };
  hooks.drawShield = DrawShieldOf;
  hooks.drawRelationIcon = DrawRelationIconOf;
  SetCountryHooks(hooks);

  receivers::Hooks& routes = receivers::Registered();
  routes.country = [](int index) -> CIdHolder* { return GetCountry(index); };
  // A handler that is already set is kept, so repeated registration from CreateCountry does not
  // replace one installed earlier. The default looks up g_PlayerCountry at each call and answers 0
  // while there is none.
  if (!routes.playerCountryHandleEvent) {
    routes.playerCountryHandleEvent = [](CKVEvent* event) {
      return g_PlayerCountry ? g_PlayerCountry->HandleEvent(event) : 0;
    };
  }
  // The name is copied into a string of its own, so the receiver does not depend on the shared
  // buffer, which the next file-name call overwrites.
  SetShieldFileNameFunction([](int id) { return std::string(GetShieldFileName(id)); });
}

// Event dispatch

int CCountry::HandleEvent(CKVEvent* event) {
  if (!event) return 0;
  // The handlers are virtual, so a derived country can change its answer to one event without
  // touching this switch. A new event type needs its own case here, or it ends in the default
  // branch and is offered to the units.
  switch (event->GetType()) {
    case _CKVEVT_ENABLE_GODMODE_:
      return SetGodMode(true);
    case _CKVEVT_DISABLE_GODMODE_:
      return SetGodMode(false);
    case _CKVEVT_EXECUTE_EVENT_:
      return OnExecuteEvent(event);
    case _CKVEVT_GAME_STARTED_:
      return OnGameStarted(event);
    case _CKVEVT_GAINMONEY_:
      return OnGainMoney(event);
    case _CKVEVT_LOSEMONEY_:
      return OnLoseMoney(event);
    case _CKVEVT_EXEC_OFFER_PEACE_:
      return OnExecOfferPeace(event);
    case _CKVEVT_EXEC_ACCEPT_PEACE_:
      return OnExecAcceptPeace(event);
    case _CKVEVT_EXEC_DECLINE_PEACE_:
      return OnExecDeclinePeace(event);
    case _CKVEVT_EXEC_JOIN_ALLIANCE_:
      return OnExecJoinAlliance(event);
    case _CKVEVT_EXEC_LEAVE_ALLIANCE_:
      return OnExecLeaveAlliance(event);
    case _CKVEVT_EXEC_INVITE_ALLIANCE_:
      return OnExecInviteAlliance(event);
    case _CKVEVT_EXEC_DECLINE_ALLIANCE_OFFER_:
      return OnExecDeclineAllianceOffer(event);
    case _CKVEVT_EXEC_SETUP_WAR_:
      return OnExecSetupWar(event);
    case _CKVEVT_WE_DECLARE_WAR_:
      return OnWeDeclareWar(event);
    case _CKVEVT_THEY_DECLARE_WAR_:
      return OnTheyDeclareWar(event);
    case _CKVEVT_PROVCHANGECONTROL_:
      return OnProvinceChangeControl(event);
    case _CKVEVT_PROVBATTLEWON_:
      return OnBattleWon(event);
    case _CKVEVT_PROVSIEGEWON_:
      return OnSiegeWon(event);
    case _CKVEVT_PROVBATTLELOST_:
      return OnBattleLost(event);
    case _CKVEVT_PROVSIEGELOST_:
      return OnSiegeLost(event);
    case _CKVEVT_UNITLOSSES_:
      return OnUnitLosses(event);
    case _CKVEVT_UNITSIZELOSSES_:
      return OnUnitSizeLosses(event);
    case _CKVEVT_UNITDELETE_:
      return OnUnitDelete(event);
    case _CKVEVT_DISBAND_UNIT_:
      return OnDisbandUnit(event);
    case _CKVEVT_EXEC_BOOST_INVESTMENT_:
      return OnExecBoostInvestment(event);
    case _CKVEVT_RENAME_OBJECT_:
      return OnRenameObject(event);
    case kEventMarriageProposal:
      return OnMarriageProposal(event);
    case kEventMarriageAccepted:
      return OnMarriageAccepted(event);
    case kEventMarriageRejected:
      return OnMarriageRejected(event);
    case kEventMarriageBroken:
      return OnMarriageBroken(event);
    case _CKVEVT_TRANSFER_ALL_ARMIES_:
      return OnTransferAllArmies(event);
    case _CKVEVT_TIMER_TICK_LOOP_:
      return OnTickLoop(event);
    case _CKVEVT_TIMER_YEAR_:
      return OnTimerYear(event);
    case _CKVEVT_TIMER_MONTH_:
      return OnTimerMonth(event);
    case _CKVEVT_CREATE_ARMY_:
      return OnCreateArmy(event);
    case _CKVEVT_BUILD_ARMY_:
      return OnBuildArmy(event);
    case _CKVEVT_CREATE_ARMY_ON_FLEET_:
      return OnCreateArmyOnFleet(event);
    case _CKVEVT_CREATE_FLEET_:
      return OnCreateFleet(event);
    case _CKVEVT_BUILD_FLEET_:
      return OnBuildFleet(event);
    case _CKVEVT_TRANSFER_TROOPS_:
      return OnTransferTroops(event);
    case _CKVEVT_CREATE_COUNTRY_:
      return OnCreateCountry(event);
    case _CKVEVT_SET_SEND_DATE_:
      return OnSetSendDate(event);
    case _CKVEVT_SENDGIFT_:
      return OnSendGift(event);
    case _CKVEVT_CANCEL_CONSTRUCTION_:
      return OnCancelConstruction(event);
    case _CKVEVT_EXEC_START_BUILD_IMPROVEMENT_:
      return OnExecStartImprovement(event);
    case _CKVEVT_FINISH_BUILD_IMPROVEMENT_:
      return OnFinishImprovement(event);
    case _CKVEVT_EXEC_RELATION_:
      return OnExecRelation(event);
    case _CKVEVT_REFRESHWINDOWS_:
      return 0;
    default:
      // The relation table's answer is dropped here, so a caller of HandleEvent sees 0 even when a
      // unit or the table took the event. PassEventOn is the way to get that answer.
      OfferToUnitsAndRelations(event);
      return 0;
  }
}

int CCountry::OfferToUnitsAndRelations(CKVEvent* event) {
  const CountryServices& services = Services();
  if (services.unitHandleEvent) {
    CListWalk walk(units);
    for (CUnit* unit : units) {
      // A nonzero answer means that the unit took the event, and the later units are not asked.
      // The units in training and the relation table still get it afterwards.
      if (services.unitHandleEvent(unit, event) != 0) break;
    }
  }
  if (services.animateUnits) services.animateUnits(unitsInTraining, event);
  return relations ? relations->HandleEvent(event) : 0;
}

int CCountry::PassEventOn(CKVEvent* event) {
  if (!event) return 0;
  // These three types have handlers of their own in HandleEvent, which call this at their end.
  // They skip the units here, while other types take the full route.
  switch (event->GetType()) {
    case _CKVEVT_TIMER_MONTH_:
    case _CKVEVT_TIMER_YEAR_:
    case _CKVEVT_GAME_STARTED_:
      return relations ? relations->HandleEvent(event) : 0;
    default:
      return OfferToUnitsAndRelations(event);
  }
}

int CCountry::SetGodMode(bool on) {
  godMode = on;
  return 0;
}

int CCountry::OnExecuteEvent(CKVEvent*) { return 0; }

int CCountry::OnGameStarted(CKVEvent* event) {
  if (this == g_PlayerCountry) {
    const CountryNotices& notices = GetCountryNotices();
    // Fog is switched off only when settings exist and their fogOfWar value is 0; without settings
    // it stays on. Only the local player's country does this, so the other countries' start events
    // do not touch the display.
    if (notices.setFogOff) notices.setFogOff(g_GameSettings && g_GameSettings->record.fogOfWar == 0);
  }
  if (g_PlayerCountry) g_PlayerCountry->RequestRefresh();
  UpdateNeighbourStatistics();
  if (!game::IsServer()) {
    if (auto& clear = GetGameSessionHooks().clearStartPending) clear();
  }
  RequestMapRedraw();
  for (CUnit* unit : units) unit->ResetSpriteLevel();
  CUnitList::UpdateForeignFlags(units);
  // GetYearlyIncome multiplies this value by 12, so it is filled at game start to give a usable
  // figure before the first month has ended.
  lastMonthIncome = GetTaxIncomeTotal();
  // The relation table hears of the start before OnStart runs, so a derived country's start code
  // finds relations that have already handled the event.
  PassEventOn(event);
  OnStart();
  // Only the server schedules random events, which keeps one machine in charge of them.
  if (game::IsServer()) {
    CEventDatabase* database = GetEventDatabase();
    // A saved game's schedule holds the country's next random event already.
    if (database && !database->ScheduleRestored()) database->ScheduleRandomEvent(GetCountryId());
  }
  return 0;
}

// OnProvinceChangeControl, OnBattleWon/Lost and OnSiegeWon/Lost: country_results.cpp.

// Areas, treasury, victory points

void CCountry::AddArea(CArea* area) { areas.Append(area); }

void CCountry::RemoveArea(CArea* area) { areas.Remove(area); }

void CCountry::AddToTreasury(float amount, bool) { treasury += amount; }

void CCountry::AddIncome(int category, float amount) {
  // The change goes through the virtual AddToTreasury, so a derived country can react to it;
  // writing treasury directly would pass by that and the ledger.
  AddToTreasury(amount, true);
  ledger->BookIncome(category, amount);
}

void CCountry::AddExpense(int category, float amount) {
  // Callers pass a positive cost. It is negated for the treasury but booked as a positive expense:
  // 40 lowers the treasury by 40 and enters 40 in the ledger. There is no check for enough money.
  AddToTreasury(-amount, true);
  ledger->BookExpense(category, amount);
}

float CCountry::AddVictoryPoints(float x) {
  vp += x;
  return vp;
}

float CCountry::SubtractVictoryPoints(float x) {
  vp -= x;
  return vp;
}

// Relations

bool CCountry::IsAtWarWith(int countryId) const {
  const int own = GetCountryId();
  // The own id is tested before the rebels, so the rebels are not at war with themselves. Against
  // any other country they are at war without needing a relation entry.
  if (countryId == own) return false;
  if (countryId == kRebelCountryId || own == kRebelCountryId) return true;
  return relations && relations->IsAtWar(countryId);
}

bool CCountry::IsAtWarWithAnyone() const { return relations && relations->AtWar(); }

bool CCountry::IsOwnOrEnemyProvince(const CProvince* province) const {
  if (!province) return false;
  const CCountry* owner = province->GetOwner();
  // A province without an owner counts as own or enemy, so the answer is true there even for a
  // country at peace with everybody.
  if (!owner || owner == this) return true;
  return IsAtWarWith(owner->GetCountryId());
}

void CCountry::EndWar(int countryId) {
  if (!IsCountrySlot(countryId)) return;
  // Only this country's side changes here. To end a war fully the other country needs the same
  // call, as AnnexCountry does for both sides; otherwise its entry still says war.
  wardates[countryId] = Today();
  if (Relation* entry = relations ? relations->Get(countryId) : nullptr) entry->war = false;
  // A peace offer of the war that ended can no longer be accepted.
  if (g_DiplomacyServer) g_DiplomacyServer->ForgetPeaceOffers(GetCountryId(), countryId);
}

void CCountry::SetWar(int countryId) {
  if (Relation* entry = relations ? relations->Get(countryId) : nullptr) entry->war = true;
}

// Prices, training days, type checks

int CCountry::GetTroopSilverPrice(const int troops[kTroopTypeCount]) const {
  return PriceOf(troops, kTroopSilver, troopSilverPriceBonus, kTroopMenPerUnit, kTroopTypeCount);
}

int CCountry::GetTroopGrainPrice(const int troops[kTroopTypeCount]) const {
  return PriceOf(troops, kTroopGrain, troopGrainPriceBonus, kTroopMenPerUnit, kTroopTypeCount);
}

int CCountry::GetShipPrice(const int ships[kShipTypeCount]) const {
  return PriceOf(ships, kShipSilver, shipPriceBonus, kShipsPerUnit, kShipTypeCount);
}

int CCountry::GetTroopCostDivisor(int type) {
  return type >= 0 && type < kTroopTypeCount ? kTroopMenPerUnit[type] : 1;
}

int CCountry::GetShipCostDivisor(int type) {
  return type >= 0 && type < kShipTypeCount ? kShipsPerUnit[type] : 1;
}

int CCountry::GetArmyBuildDays(const int troops[kTroopTypeCount], int province) const {
  struct Rule {
    int troop;
    int building;
    int days[3];
  };
  // The order decides, not the longest time: the first row whose troop type is present sets the
  // days for the whole army. Knights with spears in a province with castle level 7 fall in band 1
  // and take 120 days, whatever the spears alone would need. The number of men plays no part.
  static constexpr Rule kRules[] = {
      {kTroopKnight, kBuildingCastle, {180, 120, 90}},
      {kTroopSword, kBuildingBarrack, {120, 80, 60}},
      {kTroopHorse, kBuildingCastle, {120, 80, 60}},
      {kTroopCrossbow, kBuildingBarrack, {120, 80, 60}},
      {kTroopSpear, kBuildingBarrack, {60, 40, 30}},
  };
  for (const Rule& rule : kRules) {
    if (troops[rule.troop] != 0)
      return rule.days[LevelBand(BuildingLevelOf(province, rule.building))];
  }
  return 30;
}

int CCountry::GetFleetBuildDays(const int ships[kShipTypeCount], int province) const {
  const int harbour = BuildingLevelOf(province, kBuildingHarbour);
  // The types are tested from kravell down to ledung, so a mixed fleet takes the time of the first
  // one found. A kravell takes 270 days at any harbour level; a korr takes 180 at level 9 and 120
  // at level 10.
  if (ships[kShipKravell] != 0) return 270;
  if (ships[kShipKorr] != 0) return harbour < 10 ? 180 : 120;
  if (ships[kShipLedung] != 0) {
    static constexpr int kLedungDays[3] = {90, 60, 45};
    return kLedungDays[LevelBand(harbour)];
  }
  return 30;
}

int CCountry::CheckTroopType(int type, int province) const {
  // The range test must stay first, since it protects the array index after it. A forbidden type
  // gives this reason even when the year or a building would refuse it too.
  if (type < 0 || type >= kTroopTypeCount || !troopAllowed[type]) return kRaiseTroopForbidden;
  // The year is checked before the castle, so a player is told that knights come too early rather
  // than being sent to build a castle that would not help yet.
  if (type == kTroopKnight && Today().year < kFirstKnightYear) return kRaiseKnightsTooEarly;
  switch (type) {
    case kTroopSpear:
      return BuildingLevelOf(province, kBuildingFarm) >= 1 ? kRaiseAllowed
                                                           : kRaiseNeedsFarmOrMarket;
    case kTroopSword:
      return BuildingLevelOf(province, kBuildingMarket) >= 1 ? kRaiseAllowed
                                                             : kRaiseNeedsFarmOrMarket;
    case kTroopHorse:
      return BuildingLevelOf(province, kBuildingCastle) >= 1 ? kRaiseAllowed
                                                             : kRaiseHorseNeedsCastle;
    case kTroopKnight:
      return BuildingLevelOf(province, kBuildingCastle) >= 5 ? kRaiseAllowed
                                                             : kRaiseKnightNeedsCastle;
    default:
      return BuildingLevelOf(province, kBuildingMarket) >= 5 ? kRaiseAllowed
                                                             : kRaiseCrossbowNeedsMarket;
  }
}

int CCountry::CheckShipType(int type, int province) const {
  if (type < 0 || type >= kShipTypeCount || !shipAllowed[type]) return kRaiseShipForbidden;
  const int harbour = BuildingLevelOf(province, kBuildingHarbour);
  const int church = BuildingLevelOf(province, kBuildingChurch);
  switch (type) {
    case kShipLedung:
      return harbour >= 1 ? kRaiseAllowed : kRaiseLedungNeedsHarbour;
    case kShipKorr:
      // The harbour is reported before the church, so when both are too low the caller learns of
      // the church only after the harbour has reached its level.
      if (harbour < 5) return kRaiseKorrNeedsHarbour;
      return church >= 5 ? kRaiseAllowed : kRaiseKorrNeedsChurch;
    default:
      if (harbour < 10) return kRaiseKravellNeedsHarbour;
      return church >= 10 ? kRaiseAllowed : kRaiseKravellNeedsChurch;
  }
}

// Ratings of forces

void CCountry::SumArmyTroops(int troops[kTroopTypeCount]) const {
  // The counts are cleared first because the service may be missing; the caller then gets zeros
  // instead of whatever its array held.
  for (int i = 0; i < kTroopTypeCount; ++i) troops[i] = 0;
  if (auto sum = Services().sumArmyTroops) sum(units, troops);
}

float CCountry::RateArmy(const int troops[kTroopTypeCount]) const {
  // The weights apply per man before the noble rating scales the sum: 100 knights and 200 spears
  // give 5 x 100 + 200 = 700, which a modifier of 0 leaves at 700.
  const float weighted = static_cast<float>(5 * troops[kTroopKnight] + 5 * troops[kTroopSword] +
                                            3 * troops[kTroopHorse] + 3 * troops[kTroopCrossbow] +
                                            troops[kTroopSpear]);
  return (1.0f + GetRatingModifier(estates.GetNoble())) * weighted;
}

float CCountry::RateFleet(const int ships[kShipTypeCount]) const {
  const float weighted =
      static_cast<float>(5 * ships[kShipKorr] + 5 * ships[kShipLedung] + 3 * ships[kShipKravell]);
  return (1.0f + GetRatingModifier(estates.GetNoble())) * weighted;
}

// Annexation

void CCountry::AnnexCountry(int countryId) {
  // Moving provinces and units calls into other code, and a second annexation started from there
  // would change the same lists halfway through. The guard refuses it, and the rebels cannot be
  // annexed at all.
  if (countryId == kRebelCountryId || g_AnnexationGuard) return;
  CCountry* beaten = GetCountry(countryId);
  if (beaten == this) {
    LogLine("country %d: annexing itself refused", countryId);
    return;
  }
  // Kept as a flag because beaten is set to null after the deletion, while the last steps still
  // need to know whether a country was taken over.
  const bool annexed = beaten != nullptr;
  if (beaten) {
    g_AnnexationGuard = true;
    const CountryServices& services = Services();
    // The id is copied now so that the scheduler can be searched for it without going through the
    // country again.
    const CObjectId beatenId = beaten->Id();

    if (beaten->major) {
      if (services.openEliminatedWindow) services.openEliminatedWindow(countryId);
      AddVictoryPoints(500.0f);
    }

    // A beaten computer player stops before its provinces move, so it does not answer the
    // loss of each one.
    beaten->OnBeaten();

    // The provinces leave the beaten country's list one by one: walk a copy.
    std::vector<int> provinces;
    for (int number : beaten->ownedprovinces) provinces.push_back(number);
    for (int number : provinces) {
      if (CProvince* province = GetProvince(number)) province->SetOwner(this);
    }

    std::vector<CUnit*> taken;
    for (CUnit* unit : beaten->units) taken.push_back(unit);
    // The beaten country's list is emptied before the units change hands. A unit left in it would
    // be marked dead and deleted by that country's destructor, although the winner now holds it.
    beaten->units.RemoveAll();
    const bool computer = IsComputerPlayer();
    for (CUnit* unit : taken) {
      if (services.setUnitCountry) services.setUnitCountry(unit, this);
      units.Append(unit);
      if (computer && services.handUnitToKing) services.handUnitToKing(this, unit);
    }

    for (CUnit* unit : beaten->unitsInTraining) unitsInTraining.Append(unit);
    beaten->unitsInTraining.RemoveAll();
    // This walks the joined list, so units the winner was already training are assigned to it once
    // more along with the new ones, and their strength bars are refreshed too.
    for (CUnit* unit : unitsInTraining) {
      if (services.setUnitCountry) services.setUnitCountry(unit, this);
      if (services.updateStrengthBar) services.updateStrengthBar(unit);
    }

    // Events still waiting for or from the beaten country are dropped when due.
    g_Scheduler.ForEach([&](CKVEvent* event) {
      if (event->GetReceiver() == beatenId || event->GetSender() == beatenId) {
        event->SetReceiver(g_NullId);
      }
    });

    EndWar(countryId);
    beaten->EndWar(GetCountryId());
    // The beaten country's other wars end with it: a third country's entry would still say
    // war, and its computer player would wait for a peace that never comes.
    std::vector<int> thirdPeaces;
    for (CCountry* country : g_Countries) {
      if (!country || country == this || country == beaten) continue;
      const int otherId = country->GetCountryId();
      // Either side's record is enough to count as a war, so a pair whose two entries disagree is
      // also brought to peace on both sides.
      if (!country->IsAtWarWithId(countryId) && !beaten->IsAtWarWithId(otherId)) continue;
      country->EndWar(countryId);
      beaten->EndWar(otherId);
      if (country->relations) country->relations->UpdateAtWarFlag();
      thirdPeaces.push_back(otherId);
    }
    // Invitations and declarations toward the beaten country are answered by nobody now,
    // and its alliances and marriages end with it: a country made later in the freed slot
    // starts with no ties and a plain relation value.
    for (CCountry* country : g_Countries) {
      Relation* entry = country && country->relations ? country->relations->Get(countryId) : nullptr;
      if (!entry) continue;
      entry->allianceOffer = entry->warDeclared = entry->alliance = entry->marriage = false;
      entry->Reset(countryId);
    }
    // The service is told while the beaten country still exists, so it can read both countries.
    // After the deletion below, only the id could be passed on.
    if (services.countryAnnexed && receivers::IsServer()) services.countryAnnexed(beaten, this);
    // Each third country's agents hear of its peace as of any other.
    if (auto tell = GetCountryNotices().tellAgents; tell && receivers::IsServer()) {
      for (int otherId : thirdPeaces) tell(kAgentNoticePeace, otherId, countryId);
    }
    beaten->beaten = true;

    // The local player's country is not deleted: it stays in the table marked as beaten, and the
    // game is declared won by the annexing country. Other beaten countries are removed at once.
    if (beaten == g_PlayerCountry) {
      auto* winner = new CKVEvent_GAME_WINNER(_CKVEVT_GAME_WINNER_, g_SystemId);
      winner->Set(CKVEvent_GAME_WINNER::kWinner, GetCountryId());
      PostEvent(winner);
    } else {
      // The country leaves the list and the table before it is deleted, so neither holds a pointer
      // to freed memory.
      if (g_CountryList) g_CountryList->Remove(beaten);
      g_Countries[countryId] = nullptr;
      delete beaten;
      beaten = nullptr;
      // The local player wins once no other major country is left, even if minor ones remain. The
      // test looks at the whole table after each deletion, so annexing a minor country can also
      // post the winner. Without a local player the winner is given as 0.
      bool majorLeft = false;
      for (const CCountry* country : g_Countries) {
        if (country && country != g_PlayerCountry && country->major) majorLeft = true;
      }
      if (!majorLeft) {
        auto* winner = new CKVEvent_GAME_WINNER(_CKVEVT_GAME_WINNER_, g_SystemId);
        winner->Set(CKVEvent_GAME_WINNER::kWinner,
                    g_PlayerCountry ? g_PlayerCountry->GetCountryId() : 0);
        PostEvent(winner);
      }
    }
  }
  // These steps also run when the id named no country, so the call then still refreshes the
  // winner's figures.
  UpdateNeighbourStatistics();
  RequestRefresh();
  // The guard is lifted before the combat check below, so an annexation that follows from that
  // check is not refused.
  g_AnnexationGuard = false;
  if (annexed && receivers::IsServer()) {
    // Offers to or from the beaten country can no longer be answered.
    if (g_DiplomacyServer) g_DiplomacyServer->ForgetCountry(countryId);
    // The beaten country's armies fight for this one now: a combat with this country on
    // both sides ends at once.
    if (auto check = GetProvinceHooks().checkCountryCombats) check(this);
  }
}

void CCountry::UpdateNeighbourStatistics() {
  // The results of the last run are cleared first, since the loop only adds to them; a country
  // that is no longer a neighbour would otherwise keep its border.
  borders.fill(false);
  borderShare.fill(0.0f);
  coastShare = 0.0f;
  float total = 0.0f;
  for (int number : ownedprovinces) {
    const CProvince* province = GetProvince(number);
    if (!province) continue;
    if (province->coast) {
      // For a coastal province harbourValue is used as the number of the sea province it opens
      // onto. Only seas of the two named regions count toward coastShare.
      const CProvince* sea = GetProvince(province->harbourValue);
      if (sea && (sea->region == kRegionBaltic || sea->region == kRegionAtlantic)) {
        coastShare += 1.0f;
      }
    }
    // Only the first landNeighbourCount entries are read as land neighbours, and the smaller of
    // the two counts keeps the index within the neighbour list.
    const int landCount = std::min(province->landNeighbourCount, province->NeighbourCount());
    for (int j = 0; j < landCount; ++j) {
      const CProvince* neighbour = GetProvince(province->NeighbourAt(j));
      const CCountry* owner = neighbour ? neighbour->GetOwner() : nullptr;
      if (!owner || owner == this) continue;
      const int ownerId = owner->GetCountryId();
      if (!IsCountrySlot(ownerId)) continue;
      borders[ownerId] = true;
      // Each pair of touching provinces counts once per own province, so a neighbour province that
      // touches two of ours adds 2. Own and ownerless neighbours were skipped above and do not
      // enter the total.
      borderShare[ownerId] += 1.0f;
      total += 1.0f;
    }
  }
  // The count of coastal provinces becomes a share of the owned ones, 2 of 8 giving 0.25. The test
  // avoids a division by zero for a country without provinces.
  if (!ownedprovinces.IsEmpty()) coastShare /= static_cast<float>(ownedprovinces.Count());
  if (total > 0.0f) {
    // The shares add up to about 1: three borders with one country and one with another give 0.75
    // and 0.25. Without foreign neighbours the total is 0 and the shares stay 0.
    for (float& share : borderShare) share /= total;
  }
}

// File names, colours, distance

const char* CCountry::GetUnitPaletteFileName() const {
  const int id = GetCountryId();
  std::string& buffer = FileNameBuffer();
  // Only these ids have a named palette; the rest build the name from the full tag, not from its
  // first three characters as the shield names do.
  if (id >= 1 && id <= 6) {
    buffer = kFixedUnitPalettes[id];
  } else {
    buffer = "units_" + tag + ".bmp";
  }
  return buffer.c_str();
}

const char* GetShieldFileName(int countryId) {
  return ShieldName("gfx\\map\\shields\\", countryId);
}

const char* GetShieldButtonFileName(int countryId) {
  return ShieldName("gfx\\map\\shields\\btn\\", countryId);
}

std::array<std::uint8_t, 3> GetCountryColor(int) { return {255, 192, 96}; }

float GetProvinceDistance(int a, int b) {
  if (a == b) return 0.0f;
  const CProvince* first = GetProvince(a);
  const CProvince* second = GetProvince(b);
  if (!first || !second) return 0.0f;
  const CMapPoint pa = first->GetCenter();
  const CMapPoint pb = second->GetCenter();
  int dx = std::abs(pa.x - pb.x);
  // The map joins at its east and west edges, so a gap wider than half the world is shorter the
  // other way round. Only x wraps; the north-south gap is taken as it is.
  if (dx > kWorldSize / 2) dx = kWorldSize - dx;
  const int dy = pa.y - pb.y;
  // The squares are computed as doubles, so a wide gap cannot overflow an int. Gaps of 300 and 400
  // give a root of 500 and, after the factor 0.01, a distance of 5.
  const double squared = static_cast<double>(dx) * dx + static_cast<double>(dy) * dy;
  return static_cast<float>(std::sqrt(squared) * 0.01);
}
