// Armies and fleets: the unit base with its state machine (idle, moving, fighting), its move
// path and path arrow, arrival in a province, cancelling, sprite placement, combat
// membership, losses and the order rules. Every machine keeps the same units; they change
// only through events.
#pragma once
#include <cstdint>
#include <memory>
#include <span>

#include "core/date.h"
#include "core/event_payloads.h"
#include "core/list.h"
#include "core/named_object.h"
#include "core/object_id.h"
#include "world/map/path_arrow.h"
#include "world/units/unit_sprite.h"

class CAIAgent;
class CCountry;
class CKVEvent;
class CLandUnit;
class CNavalUnit;
class CProvince;
class CSprite;
class CUnitStrengthBar;
class Combat;

using CProvinceIdList = CList<int>;

// Where a unit's sprite stands in its province.
enum UnitStackRole : int {
  kStackNeutral = 0,
  kStackAttacker = 1,
  kStackDefender = 2,
  kStackMoving = 3,
};

// The losses of _CKVEVT_UNITLOSSES_: strength points as a 32-bit float at +28.
inline constexpr F32Field kUnitLossesAmount{28};

// The floors of a unit whose country is in god mode, in strength points.
inline constexpr float kGodModeArmyFloor = 1972.0f;
inline constexpr float kGodModeFleetFloor = 17.0f;
// The most men or ships of one kind a unit read from a file holds.
inline constexpr float kMaxSavedUnitCount = 1000000.0f;

// Where a unit stands on the map, and its picture there.
class CUnitSpriteHolder {
 public:
  CUnitSpriteHolder();
  virtual ~CUnitSpriteHolder();
  CUnitSpriteHolder(const CUnitSpriteHolder&) = delete;
  CUnitSpriteHolder& operator=(const CUnitSpriteHolder&) = delete;

  // Only stores the id.
  virtual void SetLocation(int province) { location = province; }

  // The province id; 0 while an army is aboard a fleet.
  int location = 0;
  std::unique_ptr<CUnitSprite> sprite;
};

class CUnit : public CNamedObject, public CUnitSpriteHolder, public CIndexedObject {
 public:
  using StateHandler = int (CUnit::*)(CKVEvent*);

  // Generic state, new flag set, completion date the scenario's start date; the strength
  // bar, flag sprite and path arrow are made.
  CUnit();
  // Each watcher is told; the unit leaves its province stack, its carrier's cargo, its
  // country's lists and the object index.
  ~CUnit() override;

  // Events: _CKVEVT_UNIT_FINISH_ (answers 3) is the unit's own; the unit events addressed
  // to this unit go to the current state handler (answers 0); any other event answers 0.
  int HandleEvent(CKVEvent* event) override;

  // The kind.
  virtual CLandUnit* AsLandUnit() { return nullptr; }
  virtual CNavalUnit* AsNavalUnit() { return nullptr; }
  const CLandUnit* AsLandUnit() const { return const_cast<CUnit*>(this)->AsLandUnit(); }
  const CNavalUnit* AsNavalUnit() const { return const_cast<CUnit*>(this)->AsNavalUnit(); }
  virtual bool IsLandUnit() const { return false; }
  virtual bool IsNavalUnit() const { return false; }
  virtual int GetWeightedSize() const { return 0; }
  // Stores the country, resets the sprite level and clears the retreat flag.
  virtual void SetCountry(CCountry* owner);
  // Whether a unit in battle may go to the neighbouring province.
  virtual bool CanEnter(const CProvince* province) = 0;
  // The province to retreat to, 0 for none.
  virtual int ChooseRetreatProvince() = 0;
  virtual void UpdateSpriteLevel() = 0;
  // The local player selected the unit: the arrow is built and shown.
  virtual void ShowPath();
  virtual void HidePath();
  // The unit's name and location on the console.
  virtual void PrintInfo();
  virtual void EnterProvince(int province);
  virtual void CancelAllMovement();
  virtual int GetSpeed() const = 0;
  virtual void UpdateStrengthBar() = 0;
  // The list that holds the unit on the map (a province stack or a fleet's cargo).
  virtual CList<CUnit*>* GetContainingList();
  virtual void ResetSpriteLevel() = 0;
  virtual void UpdateSpriteDirection();
  virtual void FixOverload();
  // Losses in strength points; answers the part that was not taken.
  virtual float TakeLosses(float losses);
  virtual float GetAttackValue() const = 0;
  virtual float GetDefenceValue() const = 0;
  virtual float GetCombatValue() const = 0;
  virtual int GetStrength() const { return 0; }
  virtual float GetStrengthF() const = 0;
  virtual int CountTroopTypes() const = 0;
  // The two ways of taking losses over the troop types; each answers the rest.
  virtual float LoseInOrder(float losses) = 0;
  virtual float LoseSpread(float losses) = 0;
  // Host: hands the troops to the n idle units of the same kind and country here.
  virtual void DistributeTroops(int n) = 0;

  // Men (armies) or ships (fleets) per type, in the order of the type tables.
  virtual std::span<float> Counts() = 0;
  // Strength points of one man or ship of a type.
  virtual int Toughness(int type) const = 0;
  std::span<const float> Counts() const { return const_cast<CUnit*>(this)->Counts(); }
  // The count of a type as a number: rounded up, then truncated; 0 outside the table.
  int RoundedCount(int type) const;
  // Strength points of the counts as they are (count × toughness summed, not rounded): what
  // the losses are taken from.
  float GetRawStrength() const;

  // Location.
  // The province record at the location (record 0 for an army aboard).
  CProvince* GetLocation() const;
  // The province where the unit is on the map: for an army aboard, its carrier's.
  int GetMapLocation() const;
  // The last province of the path, or the location when the path is empty.
  int GetDestination() const;
  // The first province of the path; 0 when it is empty.
  int GetNextProvince() const;

  void SetAgent(CAIAgent* commander) { agent = commander; }
  bool IsOwnerInGodMode() const;
  int GetCountryId() const;

  // Combats.
  bool IsInCombat() const { return fieldCombat != nullptr || heldCombat != nullptr; }
  // The side flag of the field combat, else of the held combat; false in none.
  bool IsAttacker() const;
  bool IsInCover() const;
  bool IsInSiege() const;
  void JoinCombat(const CObjectId& combatId, bool attacker);
  void LeaveCombat(const CObjectId& combatId);
  void SetCombatStance(Combat* combat);
  // _CKVEVT_UNITLOSSES_ to the country, dispatched at once and sent.
  void PostLosses(float amount);
  // Host: a finished unit hands its troops to idle units of its kind and disbands itself.
  bool MergeIntoIdleUnits();

  // Order rules.
  bool CanOrderTo(int province);
  bool CanReachProvince(int province);
  bool MayPassThrough(const CProvince* province) const;
  bool IsEnemyOf(const CUnit* other) const;
  float SumAttackAndDefence(int, int) const { return GetAttackValue() + GetDefenceValue(); }

  // Sprite placement.
  void SetStackRole(int role);
  void SetRetreatFlag() { retreat = 1; }
  void ClearRetreatFlag() { retreat = 0; }
  // Generic state, new flag cleared.
  void ResetState();

  // Paths.
  void SetMovePath(bool replace, std::span<const std::uint16_t> provinces);
  void ApplyMovePath(bool replace, const CProvinceIdList& provinces);
  void RebuildPathArrow(bool grow);
  // The arrow points of the path entries from the index on.
  void ExtendPathArrow(int fromIndex, bool grow);
  // The unit entered the next province of its path (event 45).
  void OnArrived(int province, const CObjectId& fleetId);
  // Host: a pending move step is cancelled (its receiver becomes the null id) and forgotten.
  void ClearPendingStep();

  // States.
  int GenericUpdate(CKVEvent* event);
  int MoveUpdate(CKVEvent* event);
  int CombatUpdate(CKVEvent* event);
  bool IsInState(StateHandler handler) const { return state == handler; }

  // Fields.
  int stackRole = kStackNeutral;
  std::unique_ptr<CUnitStrengthBar> strengthBar;
  std::unique_ptr<CSprite> flagSprite;
  Combat* fieldCombat = nullptr;
  Combat* heldCombat = nullptr;
  std::uint8_t fieldSide = 0;
  std::uint8_t heldSide = 0;
  std::uint8_t retreat = 0;
  std::uint8_t foreign = 0;
  std::uint8_t dead = 0;
  std::unique_ptr<CPathArrow> pathArrow;
  std::uint8_t pathShown = 0;
  CAIAgent* agent = nullptr;
  CList<CAIAgent*> watchers;
  StateHandler state = &CUnit::GenericUpdate;
  // The real dates of the step under way (the host schedules the arrival).
  CDate arrivalDate;
  CDate departureDate;
  // The path arrow's estimate for a selected unit: today and today plus the days to the
  // end of the path. Never saved, never read by the rules.
  CDate estimateDeparture;
  CDate estimateArrival;
  CProvinceIdList path;
  int previousProvince = 0;
  // Host: the dated move step that will move the unit next (owned by the scheduler).
  CKVEvent* pendingStep = nullptr;
  CCountry* country = nullptr;
  CDate completionDate;
  // A unit in training: the id of its marker in the province.
  CObjectId trainingMarker;
  std::uint8_t newFlag = 1;
  std::uint8_t quietRemoval = 0;

  // Notice to the computer players on the host.
  void Notify(int kind);

 protected:
  // The loss operations over the counts: strength per type, taken in order or spread.
  float LoseOverTypes(float losses, bool spread);
  // Host: _CKVEVT_TRANSFER_TROOPS_ of every type to the n idle units of the same kind and
  // country in the province, each getting its share of what is left.
  void DistributeAmongIdle(int n);
  // The state handlers' operations.
  void OnSetInProvince(int province);
  // Removes the unit from the lists that hold it (province stack, cargo, country lists).
  void LeaveAllLists();
};

// The army or fleet of an id; null when none.
CUnit* FindUnit(const CObjectId& id);

// Shared loss operations over strength values; each answers the losses left.
float TakeLossesInOrder(float* values, int n, float losses);
float TakeLossesSpread(float* values, int n, float losses);

// The number of men or ships of a count: rounded up, then truncated.
int RoundedCount(float count);
