// A fight in one province between two sides: the data all kinds share, the daily phase
// loop that turns the sides' values into losses, the end test with winner or draw, the
// result events, retreats, and the combat block of the saved game. Only the host decides;
// every machine holds the same combats, changed by the events the host sends.
#pragma once
#include <memory>
#include <vector>

#include "core/date.h"
#include "core/named_object.h"
#include "core/object_id.h"

class CBlockNode;
class CCombatSide;
class CKVEvent;
class CParseContext;
class CProvince;
class CUnit;
class Siegecombat;

// Combat types.
inline constexpr int kCombatTypeLand = 1;
inline constexpr int kCombatTypeNaval = 2;
inline constexpr int kCombatTypeCover = 3;
inline constexpr int kCombatTypeSiege = 4;
inline constexpr int kCombatTypeAssault = 5;

inline bool IsSiegeType(int type) { return type >= kCombatTypeCover && type <= kCombatTypeAssault; }

class Combat : public CNamedObject, public CIndexedObject {
 public:
  // Takes both sides (owned) and enters the object index under the id.
  Combat(CProvince* province, const CObjectId& id, CCombatSide* attackers, CCombatSide* defenders);
  ~Combat() override;
  Combat(const Combat&) = delete;
  Combat& operator=(const Combat&) = delete;

  // The combat events; answers 0.
  int HandleEvent(CKVEvent* event) override;
  virtual const char* GetTypeName() const { return "Combat"; }
  virtual void CheckDecisiveVictory(CCombatSide* winner, CCombatSide* loser);
  virtual Siegecombat* AsSiegecombat() { return nullptr; }
  virtual void AddUnit(CUnit* unit, bool asAttacker);
  // Why the unit may not join: it stands in another province, or already fights a combat
  // of this kind (field or siege); null when it may.
  const char* JoinRefusal(const CUnit& unit) const;
  virtual bool RemoveUnit(CUnit* unit);
  virtual void DestroyUnit(CUnit* unit, bool asAttacker);
  virtual void PostResult(float amount, bool attackersSuffer);
  virtual void ApplyLosses(int kind, float amount, bool attackersSuffer);
  // Client: takes the host's numbers and phase from a result, and the suffering side's
  // factor from its amount (null: a state alone, both factors computed) (see PostResult).
  void AdoptFightState(int state, const float* amount, bool attackersSuffer);
  virtual void Retreat(int provinceId, bool attackersRetreat);
  virtual void MarkEnded();
  virtual bool JoinIfHostile(CUnit* unit);
  virtual void PostJoinAttacker(CUnit* unit);
  virtual void PostJoinDefender(CUnit* unit);
  virtual void Start();
  // Host: winner or draw, the ended event, the results, then the manager deletes it. Runs
  // once.
  virtual void End();
  // Host: End as a draw whatever the sides' state: no province changes hands, no won or
  // lost events.
  void EndAsDraw();
  virtual void ScheduleNextPhase();
  virtual void PostBattleResults();
  virtual void TakeProvince(CCombatSide* side);
  virtual void InitFactors();
  virtual void PhaseStep();
  virtual bool IsEitherSideBroken() const;

  // Phase counter 0, both sides re-roll, both factors again.
  void RerollFactors();
  // Client: both sides' display roll (CCombatSide::RerollForDisplay); the rule state and
  // the game generator are left as they are.
  void RerollDisplayFactors();
  // Client: a combat read from a saved game waits for the host's start of it.
  bool AwaitsRestoredStart() const { return awaitedStart != nullptr; }
  // The countries of each side are still at war with all of the other side's and with none
  // of their own; a siege's attackers stand on enemy ground.
  bool IsValid() const;
  bool IsSiege() const { return IsSiegeType(type); }
  bool IsEnded() const { return ended; }
  CProvince* GetProvince() const { return province; }
  CCombatSide* GetAttackers() const { return attackers.get(); }
  CCombatSide* GetDefenders() const { return defenders.get(); }

  bool ended = false;
  // End ran (host): a later call does nothing.
  bool endRun = false;
  // The end is a draw whatever the sides' state (EndAsDraw).
  bool drawn = false;
  int phase = 0;
  bool decisive = false;
  int largestUnitStrength = 0;
  bool busy = false;
  int type = 0;
  CProvince* province;
  std::unique_ptr<CCombatSide> attackers;
  std::unique_ptr<CCombatSide> defenders;
  int provinceId = 0;
  CDate startDate;
  // Client: the fight read from a saved game (phase and largest unit; each side's seven
  // saved numbers), kept until the host's start of the combat arrives. The host's joins of
  // the saved units meanwhile leave the totals as read, and after the start the read
  // fight stands again, as it does on the host.
  struct SavedFight {
    std::vector<double> fight;
    std::vector<double> sides[2];
  };
  std::unique_ptr<SavedFight> awaitedStart;

 protected:
  // The name "<type name> <id> in Prov<province>".
  void Rename(const char* typeName);
  // Sends _CKVEVT_COMBAT_PHASE_ for the date, local only.
  void PostPhaseAt(const CDate& date);
  // Host: tells the clients the numbers and the phase just drawn (see PostResult).
  void SendFightState();
};

// _CKVEVT_COMBAT_REMOVE_UNIT_ of the type (+0 join, +1 destroy, +2 leave) for the unit and
// side, to the combat, sent to every machine and applied at once.
void SendCombatUnitEvent(const Combat& combat, int type, const CObjectId& unitId, bool attacker);

// The combat of an id in the object index; null when none.
Combat* FindCombat(const CObjectId& id);
// Makes the combat of a type for the province (Siegecombat for 3..5); null otherwise.
Combat* MakeCombat(CProvince& province, int type, const CObjectId& id);

// The combat block of the saved game.
CBlockNode* WriteCombat(Combat* combat);
// After "combat = {": the combat, or null for a malformed block.
Combat* ReadCombat(CParseContext& context);

// Lets the provinces, units, saved games and data-file reader reach the combats.
void RegisterCombatHooks();

// Computer-player notice hooks (host only); the computer players register them.
struct CombatNotices {
  // NotifyAICombatResult (country id, combat, result 0 won / 1 lost / 2 draw, first).
  void (*combatResult)(int countryId, Combat* combat, int result, bool first) = nullptr;
  // BroadcastToAgents1 kind 25 with the siege's province.
  void (*siegeBegun)(CProvince* province) = nullptr;
  // The interface's side of the battle results (local player only): PostEventMessage
  // (message type, country id, three texts, go-to province), a sound by index, and
  // CSoundBase::PlayOneOf5.
  void (*postEventMessage)(int type, int countryId, const char* first, const char* second,
                           const char* third, int value) = nullptr;
  void (*playSound)(int index) = nullptr;
  void (*playOneOf5)(int a, int b, int c, int d, int e) = nullptr;
};
CombatNotices& CombatNoticesForUpdate();
const CombatNotices& GetCombatNotices();
