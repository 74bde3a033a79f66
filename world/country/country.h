// The countries: the record of a power (estates, treasury, grain, ledger, victory points,
// relations, provinces, armies and fleets), the tables by country id, creation by control
// type, the event dispatch, annexation, the prices and training days of units, and the
// country's picture files.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "core/date.h"
#include "core/list.h"
#include "core/named_object.h"
#include "core/object_id.h"
#include "world/country/estate_ratings.h"
#include "world/country/tags.h"
#include "world/units/toughness.h"
#include "world/country/victory_points.h"

class CArea;
class CDiplomacyIcons;
class CKVEvent;
class CProvince;
class CRelationTable;
class CTechnology;
class CLandUnit;
class CNavalUnit;
class CUnit;
class Ledger;

// g_ControlTypes values.
inline constexpr int kControlComputer = 0;
inline constexpr int kControlLocalPlayer = 1;
inline constexpr int kControlRemotePlayer = 2;

// The royal-marriage events.
inline constexpr int kEventMarriageProposal = 173;
inline constexpr int kEventMarriageAccepted = 174;
inline constexpr int kEventMarriageRejected = 175;
inline constexpr int kEventMarriageBroken = 176;

// Troop types (spear, sword, horse, knight, crossbow) and ship types (ledung, korr, kravell).
inline constexpr int kTroopSpear = 0;
inline constexpr int kTroopSword = 1;
inline constexpr int kTroopHorse = 2;
inline constexpr int kTroopKnight = 3;
inline constexpr int kTroopCrossbow = 4;
inline constexpr int kShipLedung = 0;
inline constexpr int kShipKorr = 1;
inline constexpr int kShipKravell = 2;

// Knights may be raised from this year on.
inline constexpr int kFirstKnightYear = 1278;

// Reasons of CheckTroopType and CheckShipType; 0 allows the type.
enum RaiseCheck : int {
  kRaiseAllowed = 0,
  kRaiseTroopForbidden = 1,
  kRaiseShipForbidden = 2,
  kRaiseKnightsTooEarly = 3,
  kRaiseLedungNeedsHarbour = 4,
  kRaiseKorrNeedsHarbour = 5,
  kRaiseKravellNeedsHarbour = 6,
  kRaiseKorrNeedsChurch = 7,
  kRaiseKravellNeedsChurch = 8,
  kRaiseNeedsFarmOrMarket = 9,  // spear: farm, sword: market
  kRaiseCrossbowNeedsMarket = 10,
  kRaiseHorseNeedsCastle = 11,
  kRaiseKnightNeedsCastle = 12,
};

class CCountry : public CNamedObject, public CIdHolder, public IVictoryPointAccount {
 public:
  // A country without id: ratings 5, every type allowed, an empty relation table, ledger,
  // technology and diplomacy icons, and the preferences object when the computer players
  // registered one.
  CCountry();
  // Clears the country's slot of g_Countries and g_PlayerCountry where they hold this
  // country; deletes what it owns and its armies and fleets (all armies, then all fleets).
  ~CCountry() override;
  CCountry(const CCountry&) = delete;
  CCountry& operator=(const CCountry&) = delete;

  // 1..65; 0 before CreateCountry gave the id.
  int GetCountryId() const { return Id().number; }
  // Control type 1.
  bool IsLocalPlayer() const;

  // Events: the types of the country's operations go to them; _CKVEVT_REFRESHWINDOWS_
  // answers 0; anything else is offered to the armies and fleets (until one answers),
  // then to the units in training (their pictures) and the relation table; answers 0.
  int HandleEvent(CKVEvent* event) override;
  // The end of the monthly, yearly and game-start handlers: those three types go to the
  // relation table alone, anything else the way of the last step of HandleEvent; answers
  // the relation table's answer.
  int PassEventOn(CKVEvent* event);

  // Called on the beaten country by AnnexCountry.
  virtual void OnBeaten() {}
  // Game start, and a country made during a game.
  virtual void OnStart() {}
  // Game teardown.
  virtual void ReleaseComputerPlayer() {}
  virtual bool IsComputerPlayer() const { return false; }
  // 0 when the type may be raised in the province, else a RaiseCheck reason. A type outside
  // the table is forbidden.
  virtual int CheckTroopType(int type, int province) const;
  virtual int CheckShipType(int type, int province) const;
  // The area graph keeps the country's areas (not owned).
  virtual void AddArea(CArea* area);
  virtual void RemoveArea(CArea* area);

  // Event operations (by the event type they handle).
  virtual int SetGodMode(bool on);  // _CKVEVT_ENABLE_GODMODE_ / _CKVEVT_DISABLE_GODMODE_
  virtual int OnExecuteEvent(CKVEvent* event);
  virtual int OnGameStarted(CKVEvent* event);
  virtual int OnGainMoney(CKVEvent* event);
  virtual int OnLoseMoney(CKVEvent* event);
  virtual int OnExecOfferPeace(CKVEvent* event);
  virtual int OnExecAcceptPeace(CKVEvent* event);
  virtual int OnExecDeclinePeace(CKVEvent* event);
  virtual int OnExecJoinAlliance(CKVEvent* event);
  virtual int OnExecLeaveAlliance(CKVEvent* event);
  virtual int OnExecInviteAlliance(CKVEvent* event);
  virtual int OnExecDeclineAllianceOffer(CKVEvent* event);
  virtual int OnExecSetupWar(CKVEvent* event);
  virtual int OnWeDeclareWar(CKVEvent* event);
  virtual int OnTheyDeclareWar(CKVEvent* event);
  virtual int OnProvinceChangeControl(CKVEvent* event);
  virtual int OnBattleWon(CKVEvent* event);
  virtual int OnSiegeWon(CKVEvent* event);
  virtual int OnBattleLost(CKVEvent* event);
  virtual int OnSiegeLost(CKVEvent* event);
  virtual int OnUnitLosses(CKVEvent* event);
  virtual int OnUnitSizeLosses(CKVEvent* event);
  virtual int OnUnitDelete(CKVEvent* event);
  virtual int OnDisbandUnit(CKVEvent* event);
  virtual int OnExecBoostInvestment(CKVEvent* event);
  virtual int OnRenameObject(CKVEvent* event);
  virtual int OnMarriageProposal(CKVEvent* event);
  virtual int OnMarriageAccepted(CKVEvent* event);
  virtual int OnMarriageRejected(CKVEvent* event);
  virtual int OnMarriageBroken(CKVEvent* event);
  virtual int OnTransferAllArmies(CKVEvent* event);
  virtual int OnTickLoop(CKVEvent* event);
  virtual int OnTimerYear(CKVEvent* event);
  virtual int OnTimerMonth(CKVEvent* event);
  virtual int OnCreateArmy(CKVEvent* event);
  virtual int OnBuildArmy(CKVEvent* event);
  virtual int OnCreateArmyOnFleet(CKVEvent* event);
  virtual int OnCreateFleet(CKVEvent* event);
  virtual int OnBuildFleet(CKVEvent* event);
  virtual int OnTransferTroops(CKVEvent* event);
  virtual int OnCreateCountry(CKVEvent* event);
  virtual int OnSetSendDate(CKVEvent* event);
  virtual int OnSendGift(CKVEvent* event);
  virtual int OnCancelConstruction(CKVEvent* event);
  virtual int OnExecStartImprovement(CKVEvent* event);
  virtual int OnFinishImprovement(CKVEvent* event);
  virtual int OnExecRelation(CKVEvent* event);

  // Queries (world/country/country_events.cpp). Ids outside 0..65 answer false.
  bool IsAlliedWith(int countryId) const;
  bool IsAtWarWithId(int countryId) const;
  bool HasMarriageWith(int countryId) const;
  bool CanInviteToAlliance(int countryId) const;
  bool CanAllyWith(int countryId) const;
  bool CanDeclareWar(int countryId) const;
  bool CanProposeMarriage(int countryId) const;
  // Action 4 (a gift) also needs 10 silver in the treasury.
  bool CanActOn(int action, int countryId) const;
  // The first owned province; province 1 when none is owned.
  CProvince* GetCapitalProvince() const;
  float GetYearlyIncome() const { return lastMonthIncome * 12.0f; }
  // By the priest rating: 30, 24, 20, 18 or 16.
  int GetImprovementCost(int province, int building) const;
  // 0 when the improvement may start, else a reason code (15 not ours, 17 one under way,
  // 18 too dear, 19 at the top level, 7, 8, 12, 14 a building below is too low).
  int CheckBuildInProvince(int province, int building) const;
  bool IsImprovementReady(int province, int building) const;
  static int GetMaxPercent() { return 100; }
  float GetTaxIncomeTotal() const;
  void BookYearlyIncome();
  // The amount both ways between this country and the other (when both exist).
  void ChangeRelation(int countryId, float amount);
  // On the host, once a month: the revolt roll over the estate ratings below 1.
  void RollRevolt();
  void StartRevolt(int province);
  // The combat manager checks the country again; the units' foreign flags follow.
  void RecheckCombats();

  // Unit queries (world/country/country_queries.cpp).
  // The weighted size of the last unit in training in the province; 0 for none or an id
  // outside 1..138.
  virtual int GetTrainingStrengthIn(int province) const;
  // An own province 1..138 with nothing in training there.
  bool CanRaiseUnitsIn(int province) const;
  bool CanAffordTroops(const int troops[kTroopTypeCount]) const;
  bool CanAffordShips(const int ships[kShipTypeCount]) const;
  // Affordable, every type present allowed in the province, and CanRaiseUnitsIn.
  bool CanRaiseArmyIn(int province, const int troops[kTroopTypeCount]) const;
  bool CanRaiseFleetIn(int province, const int ships[kShipTypeCount]) const;
  // In no combat and not an army aboard a fleet.
  static bool IsUnitAvailable(const CUnit* unit);
  // Two or more available units in one location.
  static bool CanMergeUnits(const CList<CUnit*>& units);

  // Requests (world/country/country_requests.cpp): built here, decided by the host's services.
  int RequestSetupWar(int other);
  int RequestOfferPeace(int other);
  int RequestAcceptPeace(int other);
  int RequestDeclinePeace(int other);
  int RequestInviteAlliance(int other);
  int RequestJoinAlliance(int other);
  int RequestDeclineAllianceOffer(int other);
  int RequestLeaveAlliance(int other);
  int RequestProposeMarriage(int other);
  int RequestAcceptMarriage(int other);
  int RequestRejectMarriage(int other);
  int RequestBreakMarriage(int other);
  // Kind 4 a gift (10 silver), kind 5 an insult.
  int RequestRelationChange(int kind, int other);
  void RequestSplitArmy(const CObjectId& unitId);
  void RequestDisbandUnit(const CObjectId& unitId);
  // One merge request per unit after the first, each naming the first.
  void RequestMerge(const CList<CObjectId>& unitIds);
  void RequestBuildArmy(const CObjectId& armyId, int province, const int troops[kTroopTypeCount],
                        const CObjectId& agentId);
  void RequestBuildFleet(const CObjectId& fleetId, int province, const int ships[kShipTypeCount],
                         const CObjectId& agentId);
  void RequestCreateArmy(const CObjectId& armyId, int province, const int troops[kTroopTypeCount]);
  void RequestCreateFleet(const CObjectId& fleetId, int province, const int ships[kShipTypeCount]);
  void RequestStartImprovement(int province, int building);
  void RequestBoostInvestment(int province, int building, bool boost);
  void RequestCancelConstruction(const CObjectId& constructionId);
  void RequestGodMode(bool on);
  // _CKVEVT_SET_SEND_DATE_ toward the other country (today plus a month), then the event;
  // both dispatched at once. Takes the event.
  virtual void PostSetSendDate(CKVEvent* event, int other);

  // The unit's path was shown when it left the country.
  virtual void OnUnitRemoved(CUnit*) {}
  // The country's units, relations or figures changed.
  virtual void RequestRefresh() {}
  // treasury += amount; the treasury may become negative.
  virtual void AddToTreasury(float amount, bool flag);

  // Money through the ledger: the treasury changes, then the category is booked.
  void AddIncome(int category, float amount);
  void AddExpense(int category, float amount);
  // vp += x (vp -= x); answers the new vp.
  float AddVictoryPoints(float x) override;
  float SubtractVictoryPoints(float x);

  // Relations. IsAtWarWith: false for the own id, true when either side is the rebels,
  // else the war flag of the entry.
  bool IsAtWarWith(int countryId) const;
  bool IsAtWarWithAnyone() const;
  // An ownerless province, an own one, or one of a country this one is at war with.
  bool IsOwnOrEnemyProvince(const CProvince* province) const;
  // wardates[id] := today and the war flag of the entry is cleared.
  void EndWar(int countryId);
  void SetWar(int countryId);

  // Prices of units (silver and grain per price unit of men or ships, plus the bonuses).
  int GetTroopSilverPrice(const int troops[kTroopTypeCount]) const;
  int GetTroopGrainPrice(const int troops[kTroopTypeCount]) const;
  int GetShipPrice(const int ships[kShipTypeCount]) const;
  // Men (ships) per price unit; 1 for a type outside the table.
  static int GetTroopCostDivisor(int type);
  static int GetShipCostDivisor(int type);
  // Training days by the first type present and the province's building levels.
  int GetArmyBuildDays(const int troops[kTroopTypeCount], int province) const;
  int GetFleetBuildDays(const int ships[kShipTypeCount], int province) const;

  // Armies and fleets (world/country/country_units.cpp). A raised unit is in training until its
  // _CKVEVT_UNIT_FINISH_: at once when immediate (nothing paid, no marker), else on the
  // completion date (the host schedules it), with its price paid and its training marker
  // in the province. A fleet raised in a harbour province lies in the sea the harbour opens
  // onto.
  CLandUnit* RaiseArmy(int province, const CObjectId& unitId, const CDate& start,
                       const int troops[kTroopTypeCount], bool immediate, const CObjectId& markerId,
                       const CObjectId& agentId);
  CNavalUnit* RaiseFleet(int province, const CObjectId& unitId, const CDate& start,
                         const int ships[kShipTypeCount], bool immediate, const CObjectId& markerId,
                         const CObjectId& agentId);
  // A construction of the kind at (x, y) in the province, with the layer flags (value) and
  // the marker id, expiring on the date on this machine.
  void AddTrainingMarker(int kind, int province, const CDate& date, int value, int x, int y,
                         const CObjectId& markerId);
  // Takes the unit (and a fleet's cargo first) out of the country, shows it vanishing and
  // posts its _CKVEVT_KILL_. Nothing for an id that names no unit; answers 0.
  int RemoveUnit(const CObjectId& unitId);

  // The troop counts of the armies of units.
  void SumArmyTroops(int troops[kTroopTypeCount]) const;
  float RateArmy(const int troops[kTroopTypeCount]) const;
  float RateFleet(const int ships[kShipTypeCount]) const;

  // This country takes over the beaten country of the id. Beaten countries other than the
  // local player's are deleted, so callers find countries again by id afterwards.
  void AnnexCountry(int countryId);
  // borders, borderShare and coastShare from the owned provinces.
  void UpdateNeighbourStatistics();

  // The palette of the country's unit sprites; a shared buffer (see GetShieldFileName).
  const char* GetUnitPaletteFileName() const;

  // Reads the preferences file "ai\<aiPreferencesFile>" into the preferences object.
  void LoadAIPreferences();
  // After the country's block of a scenario or saved game: the preferences again, the
  // colour by id, and that colour in every owned province.
  void FinishReading();

  // Fields.
  CEstateRatings estates{kInitialEstateRating, kInitialEstateRating, kInitialEstateRating,
                         kInitialEstateRating};
  std::array<std::uint8_t, 3> colour{};
  bool major = false;
  std::string tag;
  std::unique_ptr<CNamedObject> aiPreferences;
  std::string aiPreferencesFile = "default.ai";
  float coastShare = 0.0f;
  int vpRank = 0;
  CDate lastpeace;
  std::unique_ptr<CRelationTable> relations;
  std::unique_ptr<CDiplomacyIcons> diplomacyIcons;
  std::array<CDate, kCountrySlotCount> diplomaticdates{};
  std::array<CDate, kCountrySlotCount> wardates{};
  CDate lastWarDate;
  std::unique_ptr<CTechnology> technology;
  bool troopAllowed[kTroopTypeCount] = {true, true, true, true, true};
  bool shipAllowed[kShipTypeCount] = {true, true, true};
  int troopToughnessBonus[kTroopTypeCount] = {};
  int troopSilverPriceBonus[kTroopTypeCount] = {};
  int troopGrainPriceBonus[kTroopTypeCount] = {};
  int shipPriceBonus[kShipTypeCount] = {};
  int grain = 0;
  float treasury = 0.0f;
  std::unique_ptr<Ledger> ledger;
  float lastMonthIncome = 0.0f;
  float income = 0.0f;
  bool godMode = false;
  // Active armies and fleets, and those being raised (the units own themselves).
  CList<CUnit*> units;
  CList<CUnit*> unitsInTraining;
  CList<CArea*> areas;
  // Owned province ids in the order they were gained.
  CList<int> ownedprovinces;
  std::array<bool, kCountrySlotCount> borders{};
  std::array<float, kCountrySlotCount> borderShare{};
  bool beaten = false;
  float announcedVp = 0.0f;
  float vp = 0.0f;
  CBaseVictoryPoints basevp;

 private:
  // The last step of the dispatch: units, units in training, relation table.
  int OfferToUnitsAndRelations(CKVEvent* event);
};

// The countries by id 0..65; null where none exists (id 0 never holds one).
extern std::array<CCountry*, kCountrySlotCount> g_Countries;
// Set while one AnnexCountry runs.
extern bool g_AnnexationGuard;
// By country id: kControlComputer, kControlLocalPlayer or any other value for a human
// player on another machine.
extern std::array<int, kCountrySlotCount> g_ControlTypes;
// The local player's country; null before a game and after it was deleted.
extern CCountry* g_PlayerCountry;

// Makes the country of the id by its control type (a computer player only on the host),
// enters it into g_Countries (replacing an earlier entry) and at the head of g_CountryList
// (made when missing), gives it its tag, name, id, pictures and relation table and reads
// its preferences. Null for an id outside 1..65.
CCountry* CreateCountry(int countryId);
// The country of an id; null for none and for ids outside the table.
CCountry* GetCountry(int countryId);
void ClearCountryTable();
void ClearControlTypes();

// The other country of a diplomatic event (first and second country at offsets 20 and 24)
// addressed to `self`: the event must name `self` in its first place (selfIsFirst) or its
// second, and another country in the other place. Answers that country when it exists
// (1..65); null otherwise, with a log line when the event names the countries wrongly.
CCountry* DiplomaticPartner(const CKVEvent& event, const CCountry& self, bool selfIsFirst);

// Lets the provinces, the router and the diplomacy icons reach the countries. CreateCountry
// does it; start-up may do it earlier.
void RegisterCountryHooks();

// "gfx\map\shields\shield_xxx.bmp" and "gfx\map\shields\btn\shield_xxx.bmp" with xxx the
// first three characters of the id's tag. One buffer shared with GetUnitPaletteFileName,
// valid until the next call of any of the three.
const char* GetShieldFileName(int countryId);
const char* GetShieldButtonFileName(int countryId);
// The status colour of a country: (255, 192, 96) for every one.
std::array<std::uint8_t, 3> GetCountryColor(int countryId);
// The distance of the province centres across the east-west wrap, times 0.01; 0 for the
// same province or an id without a record.
float GetProvinceDistance(int a, int b);
