/*
 * Runs a battle from the joining of units to its result; the host decides and the other machines
 * follow through events. HandleEvent is the entry: joins fill the sides, the start draws the
 * factors, and each phase event makes PhaseStep post losses, which come back as result events and
 * are applied. Once a side is broken, End picks the winner, lets the units go and tells the
 * countries. The busy, ended and endRun flags keep nested events from ending a combat too early or
 * twice. Saving, loading and the hooks for other layers follow.
 */
#include "world/combat/combat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "core/data_node.h"
#include "core/error.h"
#include "core/event.h"
#include "core/event_payloads.h"
#include "core/event_types.h"
#include "core/game_clock.h"
#include "core/keywords.h"
#include "core/parse_context.h"
#include "core/receivers.h"
#include "world/combat/combat_manager.h"
#include "world/combat/combat_side.h"
#include "world/combat/land_combat.h"
#include "world/combat/naval_combat.h"
#include "world/combat/siege_combat.h"
#include "world/country/country.h"
#include "world/map/map_tables.h"
#include "world/map/province.h"
#include "world/map/province_hooks.h"
#include "world/session/date_block.h"
#include "world/session/save_services.h"
#include "world/units/land_unit.h"
#include "world/units/unit.h"
#include "world/units/unit_server.h"
#include "world/units/unit_services.h"
#include "world/units/unit_sprite.h"

namespace {

// PostBattleResults tests the combatResult entry before calling it, so it may stay unset.
CombatNotices g_Notices;

bool IsHost() { return receivers::IsServer(); }

// A result's fight state: the attackers' number in the low byte, the defenders' number in
// the next, the phase in the third.
int EncodeFightState(const Combat& combat) {
  // Numbers 7 and 12 in phase 3 give 7 + 12 * 256 + 3 * 65536 = 199687. AdoptFightState takes this
  // apart again, so both must change together.
  return (combat.GetAttackers()->random & 0xff) | (combat.GetDefenders()->random & 0xff) << 8 |
         (combat.phase & 0xff) << 16;
}

// The result flag of a message that carries the fight state alone, without losses.
constexpr std::uint8_t kFightStateOnly = 2;

// A result of the combat dated today, with its fight state and the flag.
CKVEvent_COMBAT_RESULT* NewResult(const Combat& combat, std::uint8_t flag) {
  auto* event = new CKVEvent_COMBAT_RESULT(_CKVEVT_COMBAT_RESULT_, combat.Id());
  event->SetDate(Today());
  event->Set(CKVEvent_COMBAT_RESULT::kCombat, combat.Id());
  event->Set(CKVEvent_COMBAT_RESULT::kKind, std::int32_t{EncodeFightState(combat)});
  event->Set(CKVEvent_COMBAT_RESULT::kFlag, flag);
  return event;
}

CRateLimitedLog& FightStateDropLog() {
  // One log for all combats, so the rate limit counts their dropped states together.
  static CRateLimitedLog log;
  return log;
}

void RestoreFight(Combat& combat, const std::vector<double>& fight,
                  const std::vector<double> (&sides)[2]);

// The loss amount travels as a 32-bit float in the result's value field.
constexpr F32Field kResultAmount{CKVEvent_COMBAT_RESULT::kResult.offset};

// Whether every unit of the list is an enemy of the unit; false for an empty list.
bool AllEnemies(const CUnitList* units, const CUnit* unit) {
  // The false for an empty side matters to JoinIfHostile: a unit is not hostile to a side that has
  // nobody in it.
  if (!unit || !units || units->IsEmpty()) return false;
  for (const CUnit* member : *units) {
    if (!member->IsEnemyOf(unit)) return false;
  }
  return true;
}

bool AtWar(int countryId, int otherId) {
  const CCountry* country = GetCountry(countryId);
  return country && country->IsAtWarWith(otherId);
}

// No own country is at war with c and some opposing one is.
bool SideValid(const CCombatSide& own, const CCombatSide& other) {
  const std::vector<int> mine = own.LiveCountryIds();
  const std::vector<int> theirs = other.LiveCountryIds();
  // A side without live countries passes, since there is nothing to test. A side with some fails
  // against an opposing side with none, because anyEnemy then stays false.
  for (int c : mine) {
    for (int a : mine) {
      if (AtWar(a, c)) return false;
    }
    bool anyEnemy = false;
    for (int d : theirs) {
      if (AtWar(d, c)) anyEnemy = true;
    }
    if (!anyEnemy) return false;
  }
  return true;
}

}  // namespace

CombatNotices& CombatNoticesForUpdate() { return g_Notices; }
const CombatNotices& GetCombatNotices() { return g_Notices; }

Combat::Combat(CProvince* province, const CObjectId& id, CCombatSide* attackerSide,
               CCombatSide* defenderSide)
    : CIndexedObject(id),
      province(province),
      attackers(attackerSide),
      defenders(defenderSide),
      provinceId(province ? province->Number() : 0) {
  // Both sides must be given: they are dereferenced here to learn which combat they belong to.
  attackers->combat = this;
  defenders->combat = this;
  // A provisional name; the start event renames the combat with GetTypeName().
  Rename("Combat");
}

Combat::~Combat() = default;

void Combat::Rename(const char* typeName) {
  char text[96];
  std::snprintf(text, sizeof text, "%s %d in Prov%d", typeName, Id().number, provinceId);
  SetName(text);
}

int Combat::HandleEvent(CKVEvent* event) {
  const int eventType = event->GetType();
  switch (eventType) {
    // Three consecutive types share one payload: the base type joins the unit, the next destroys
    // it and the third removes it. The side is read for all three but not used by the removal.
    case _CKVEVT_COMBAT_REMOVE_UNIT_:
    case _CKVEVT_COMBAT_REMOVE_UNIT_ + 1:
    case _CKVEVT_COMBAT_REMOVE_UNIT_ + 2: {
      CUnit* unit = FindUnit(ReadField(*event, CKVEvent_COMBAT_REMOVE_UNIT::kUnit));
      const bool side = ReadField(*event, CKVEvent_COMBAT_REMOVE_UNIT::kSide) != 0;
      if (!unit) break;
      if (eventType == _CKVEVT_COMBAT_REMOVE_UNIT_) {
        // Tested on receipt because PostJoin turns away only null and dead units.
        if (const char* reason = JoinRefusal(*unit)) {
          LogLine("combat %d: unit %d %s; not joined", Id().number, unit->Id().number, reason);
          break;
        }
        AddUnit(unit, side);
      } else if (eventType == _CKVEVT_COMBAT_REMOVE_UNIT_ + 1) {
        DestroyUnit(unit, side);
      } else {
        RemoveUnit(unit);
      }
      break;
    }
    case _CKVEVT_COMBAT_PHASE_:
      // A phase event is scheduled ahead and may arrive after the combat has ended; it must then
      // do nothing.
      if (!ended && IsHost()) {
        // While busy is set, RemoveUnit does not call End, so losses that take units away cannot
        // end the combat in the middle of the step. PhaseStep makes the check itself.
        busy = true;
        PhaseStep();
        busy = false;
      }
      break;
    case _CKVEVT_COMBAT_STARTED_:
      Rename(GetTypeName());
      busy = true;
      Start();
      busy = false;
      // Moving the saved fight out makes it apply once only. This has to follow Start, whose
      // InitFactors would overwrite it, and precede SendFightState, so that the clients get the
      // restored numbers.
      if (awaitedStart) {
        // The start drew as the host's did; the saved fight stands again.
        const std::unique_ptr<SavedFight> saved = std::move(awaitedStart);
        RestoreFight(*this, saved->fight, saved->sides);
      }
      // Start may already have ended the combat, when a side was broken from the outset; there is
      // then no fight to send.
      if (IsHost() && !ended) SendFightState();
      break;
    case _CKVEVT_COMBAT_ENDED_:
      MarkEnded();
      break;
    case _CKVEVT_COMBAT_RETREAT_:
      Retreat(ReadField(*event, CKVEvent_COMBAT_RETREAT::kProvince),
              ReadField(*event, CKVEvent_COMBAT_RETREAT::kSide) != 0);
      break;
    case _CKVEVT_COMBAT_RESULT_: {
      // A result is often handled inside PhaseStep, which has busy set already, so the old value
      // is put back instead of false.
      const bool wasBusy = busy;
      busy = true;
      const int kind = ReadField(*event, CKVEvent_COMBAT_RESULT::kKind);
      const float amount = ReadField(*event, kResultAmount);
      const std::uint8_t flag = ReadField(*event, CKVEvent_COMBAT_RESULT::kFlag);
      const bool stateOnly = flag == kFightStateOnly;
      // Flag 1 means the attackers suffer and 0 the defenders. Flag 2 also gives true here, but
      // neither the adoption without an amount nor the skipped loss step uses it.
      const bool attackersSuffer = flag != 0;
      // The host drew the numbers and holds them already. Elsewhere they are taken over before the
      // losses, so that TakeLosses runs with the host's phase and factor in place.
      if (!IsHost()) AdoptFightState(kind, stateOnly ? nullptr : &amount, attackersSuffer);
      if (!stateOnly) ApplyLosses(kind, amount, attackersSuffer);
      busy = wasBusy;
      break;
    }
    default:
      break;
  }
  return 0;
}

// Null when the unit may join. Otherwise the answer is the end of a log sentence that begins with
// the unit's number.
const char* Combat::JoinRefusal(const CUnit& unit) const {
  if (unit.location != provinceId) return "stands elsewhere";
  // Sieges and other combats use separate slots, so a unit in a field combat can still join a
  // siege, and the reverse.
  if ((IsSiege() ? unit.heldCombat : unit.fieldCombat) != nullptr) return "already fights";
  return nullptr;
}

void Combat::AddUnit(CUnit* unit, bool asAttacker) {
  if (!unit) return;
  // The largest strength seen at joining; RemoveUnit does not lower it when that unit leaves.
  if (unit->GetStrength() > largestUnitStrength) largestUnitStrength = unit->GetStrength();
  // Both sides are told of each joining unit with the same flag, not only the side it fights for.
  attackers->Join(unit, asAttacker);
  defenders->Join(unit, asAttacker);
}

// The caller need not know the unit's side: both are asked, and the answer is false when neither
// had it.
bool Combat::RemoveUnit(CUnit* unit) {
  const bool fromAttackers = attackers->RemoveUnit(unit);
  const bool fromDefenders = defenders->RemoveUnit(unit);
  if (!fromAttackers && !fromDefenders) return false;
  // Skipped while a phase step, start, result or retreat is under way, as their end checks come
  // after their last change.
  if (IsHost() && !busy && !ended && IsEitherSideBroken()) End();
  return true;
}

void Combat::DestroyUnit(CUnit* unit, bool asAttacker) {
  (asAttacker ? attackers : defenders)->DestroyUnit(unit);
}

// Only the host draws a combat's numbers (at its start, at an assault and every fifth
// phase). Each result tells the clients both numbers and the phase reached, its amount is
// the suffering side's factor, and after a start the host sends the state alone: every
// machine holds (and saves) the host's fight.
void Combat::PostResult(float amount, bool attackersSuffer) {
  auto* event = NewResult(*this, attackersSuffer ? std::uint8_t{1} : std::uint8_t{0});
  event->Set(kResultAmount, amount);
  // The event is addressed to this combat, so HandleEvent applies the loss; PhaseStep tests the
  // sides right after this call.
  DispatchEventNow(event);
}

void Combat::SendFightState() { SendEventNow(NewResult(*this, kFightStateOnly)); }

void Combat::AdoptFightState(int state, const float* amount, bool attackersSuffer) {
  const int attackerNumber = state & 0xff;
  const int defenderNumber = (state >> 8) & 0xff;
  // Not masked, unlike the two numbers: stray bits above the phase byte make the phase 5 or more
  // and the state is refused. 199687 gives 7, 12 and 3.
  const int statePhase = state >> 16;
  // All parts are checked before the first is stored, so a refused state leaves numbers, phase and
  // factors as they were. The numbers must lie in 0 to 19 and the phase in 0 to 4.
  if (state < 0 || attackerNumber >= 20 || defenderNumber >= 20 || statePhase >= 5 ||
      (amount && !std::isfinite(*amount))) {
    FightStateDropLog().Log(0, "combat %d: a result's fight state %d not taken", Id().number,
                            state);
    return;
  }
  attackers->random = attackerNumber;
  defenders->random = defenderNumber;
  phase = statePhase;
  // An amount is the factor of the suffering side alone; the other side's comes with its own
  // result. Without one, both factors are worked out from the numbers, which therefore have to be
  // stored first.
  if (amount) {
    (attackersSuffer ? attackers : defenders)->factor = *amount;
  } else {
    attackers->ComputeFactor(*defenders);
    defenders->ComputeFactor(*attackers);
  }
}

// The fight state is ignored here. The amount is the suffering side's own factor, not its
// opponent's.
void Combat::ApplyLosses(int, float amount, bool attackersSuffer) {
  (attackersSuffer ? attackers : defenders)->TakeLosses(amount);
}

void Combat::Retreat(int retreatProvince, bool attackersRetreat) {
  CCombatSide* side = attackersRetreat ? attackers.get() : defenders.get();
  CCombatSide* other = attackersRetreat ? defenders.get() : attackers.get();
  // Both flags are read before the order below can change them. The retreat's loss step runs only
  // if neither side was retreating yet, so a repeated order does not cost losses again.
  const bool wasRetreating = side->retreating;
  const bool otherRetreating = other->retreating;
  // The removals of the retreat's loss step and of the march-off may break a side; the end
  // check waits until the whole retreat is applied.
  const bool wasBusy = busy;
  busy = true;
  side->OrderRetreat(retreatProvince);
  other->Pursue();
  if (IsHost() && !wasRetreating && !otherRetreating) side->ExecuteRetreat();
  busy = wasBusy;
  if (IsHost() && !busy && !ended && IsEitherSideBroken()) End();
}

void Combat::MarkEnded() {
  // Set before the units leave: a removal that comes back through RemoveUnit then finds the combat
  // ended and does not call End.
  ended = true;
  attackers->LeaveAll();
  defenders->LeaveAll();
}

// A unit hostile to every defender but not to every attacker joins the attackers, and the other
// way round. One hostile to both sides or to neither stays out, and the answer is false.
bool Combat::JoinIfHostile(CUnit* unit) {
  const bool a = AllEnemies(attackers->GetUnits(), unit);
  const bool d = AllEnemies(defenders->GetUnits(), unit);
  if (d && !a) {
    PostJoinAttacker(unit);
    return true;
  }
  if (a && !d) {
    PostJoinDefender(unit);
    return true;
  }
  return false;
}

void SendCombatUnitEvent(const Combat& combat, int type, const CObjectId& unitId, bool attacker) {
  auto* event = new CKVEvent_COMBAT_REMOVE_UNIT(type, combat.Id());
  event->SetDate(Today());
  event->Set(CKVEvent_COMBAT_REMOVE_UNIT::kCombat, combat.Id());
  event->Set(CKVEvent_COMBAT_REMOVE_UNIT::kUnit, unitId);
  event->Set(CKVEvent_COMBAT_REMOVE_UNIT::kSide,
             std::uint8_t{attacker ? std::uint8_t{1} : std::uint8_t{0}});
  DispatchEventNow(event);
}

namespace {

void PostJoin(Combat& combat, CUnit* unit, bool attacker) {
  if (!unit || unit->dead) return;
  SendCombatUnitEvent(combat, _CKVEVT_COMBAT_REMOVE_UNIT_, unit->Id(), attacker);
}

}  // namespace

void Combat::PostJoinAttacker(CUnit* unit) { PostJoin(*this, unit, true); }
void Combat::PostJoinDefender(CUnit* unit) { PostJoin(*this, unit, false); }

void Combat::Start() {
  // Runs on every machine; deciding whether to fight on is left to the host.
  InitFactors();
  if (!IsHost()) return;
  // A side broken from the start ends the combat without a single phase.
  if (IsEitherSideBroken()) {
    End();
  } else {
    ScheduleNextPhase();
  }
}

void Combat::EndAsDraw() {
  if (!IsHost() || endRun) return;
  // Must be set before End, which then names no winner, and PostBattleResults reports the combat
  // as undecided.
  drawn = true;
  End();
}

void Combat::End() {
  if (!IsHost() || endRun) return;
  // Set before anything is dispatched: the events below can lead back here through RemoveUnit, and
  // the results must go out once.
  endRun = true;
  const bool attackersBroken = attackers->broken;
  const bool defendersBroken = defenders->broken;
  // The victory is judged before the ended event, because MarkEnded makes the units leave and the
  // current strengths are compared here. Both sides broken, or neither, also means no winner.
  if (drawn) {
    // Neither side won.
  } else if (!attackersBroken && defendersBroken) {
    attackers->OnWon(defenders.get());
    CheckDecisiveVictory(attackers.get(), defenders.get());
  } else if (!defendersBroken && attackersBroken) {
    defenders->OnWon(attackers.get());
    CheckDecisiveVictory(defenders.get(), attackers.get());
  }
  // Two separate events are needed, one for the combat and one for the combat server, so each call
  // builds a new one.
  auto makeEnded = [this](const CObjectId& receiver) {
    auto* event = new CKVEvent_COMBAT_CREATE(_CKVEVT_COMBAT_ENDED_, receiver);
    event->SetDate(Today());
    event->Set(CKVEvent_COMBAT_CREATE::kKind, std::int32_t{type});
    event->Set(CKVEvent_COMBAT_CREATE::kCombat, Id());
    event->Set(CKVEvent_COMBAT_CREATE::kSentDate, Today());
    return event;
  };
  // The combat is marked ended and its units are released before the countries hear of the result.
  // The server's event is posted last, since the steps before it still use this combat.
  DispatchEventNow(makeEnded(Id()));
  PostBattleResults();
  PostEvent(makeEnded(g_CombatServerId));
}

void Combat::ScheduleNextPhase() {
  CDate date = Today();
  date.AddDays(1);
  PostPhaseAt(date);
}

// The delivery date is passed separately; the sent date in the event is today.
void Combat::PostPhaseAt(const CDate& date) {
  auto* event = new CKVEvent_COMBAT_CREATE(_CKVEVT_COMBAT_PHASE_, Id());
  event->Set(CKVEvent_COMBAT_CREATE::kKind, std::int32_t{type});
  event->Set(CKVEvent_COMBAT_CREATE::kCombat, Id());
  event->Set(CKVEvent_COMBAT_CREATE::kSentDate, Today());
  PostLocalEventAt(event, date);
}

void Combat::CheckDecisiveVictory(CCombatSide* winner, CCombatSide* loser) {
  const int wNow = winner->CurrentStrength();
  const int lNow = loser->CurrentStrength();
  const int wStart = winner->totalStrength;
  const int lStart = loser->totalStrength;
  // Both sides need 10000 at the start. If the winner falls from 12000 to 10000 and the loser from
  // 15000 to 4000, the losses are 2000 and 11000: 2000 is under half of 11000, and 11000 is over
  // 66.6% of 15000, so the victory is decisive.
  decisive = wStart >= 10000 && lStart >= 10000 &&
             (wStart - wNow) < static_cast<int>((lStart - lNow) * 0.5) &&
             (lStart - lNow) >= static_cast<int>(lStart * 0.666);
}

void Combat::TakeProvince(CCombatSide* side) {
  if (!province || !side) return;
  // Winning a land battle does not hand over a province with a fortress; combats of other types
  // pass this test.
  if (type == kCombatTypeLand && province->GetFortressLevel() > 0) return;
  province->RequestControlChange(side->GetLeadingCountry());
}

void Combat::PostBattleResults() {
  if (!IsHost()) return;
  const bool attackersWon = !attackers->broken && defenders->broken;
  // When the attackers have not won, the defenders stand in as winner, even in a draw. The names
  // mean something only if decided is true.
  CCombatSide* winner = attackersWon ? attackers.get() : defenders.get();
  CCombatSide* loser = attackersWon ? defenders.get() : attackers.get();
  const bool decided = !drawn && !winner->broken && loser->broken;
  // When a siege's attackers are broken, no won or lost events go out, but the notices below still
  // do.
  const bool sendEvents = decided && !(IsSiege() && attackers->broken);
  const int wonType = IsSiege() ? _CKVEVT_PROVSIEGEWON_ : _CKVEVT_PROVBATTLEWON_;
  const int lostType = IsSiege() ? _CKVEVT_PROVSIEGELOST_ : _CKVEVT_PROVBATTLELOST_;
  // The losers are copied here for the won events; the same copy drives the second loop.
  std::vector<std::int32_t> loserIds;
  for (int id : loser->countries) loserIds.push_back(id);
  // True for the first country of both loops together, so one battle gives a single first notice.
  bool first = true;
  const CombatNotices& notices = g_Notices;
  // Copies: the won and lost events may change the world (an owner change annexes).
  std::vector<int> winners;
  for (int id : winner->countries) winners.push_back(id);
  for (int id : winners) {
    if (sendEvents) {
      auto* event = new CKVEvent_PROVBATTLEWON(wonType, CObjectId(kIdKindCountry, id), loserIds);
      event->SetDate(Today());
      event->Set(CKVEvent_PROVBATTLEWON::kProvince, std::int32_t{provinceId});
      event->Set(CKVEvent_PROVBATTLEWON::kFlag,
                 std::uint16_t{decisive ? std::uint16_t{1} : std::uint16_t{0}});
      DispatchEventNow(event);
    }
    // The third argument is 0 for a winner, 1 for a loser and 2 when nothing was decided.
    if (notices.combatResult) notices.combatResult(id, this, decided ? 0 : 2, first);
    first = false;
  }
  for (int id : loserIds) {
    if (sendEvents) {
      auto* event = new CKVEvent_PROVBATTLELOST(lostType, CObjectId(kIdKindCountry, id));
      event->SetDate(Today());
      event->Set(CKVEvent_PROVBATTLELOST::kProvince, std::int32_t{provinceId});
      event->Set(CKVEvent_PROVBATTLELOST::kFlag,
                 std::uint16_t{decisive ? std::uint16_t{1} : std::uint16_t{0}});
      DispatchEventNow(event);
    }
    if (notices.combatResult) notices.combatResult(id, this, decided ? 1 : 2, first);
    first = false;
  }
}

void Combat::InitFactors() {
  phase = 0;
  // Both numbers are drawn before either factor, because each factor is worked out against the
  // other side.
  attackers->Reroll();
  defenders->Reroll();
  attackers->ComputeFactor(*defenders);
  defenders->ComputeFactor(*attackers);
}

// This also sets the phase back to 0, so the next regular draw is five phases away.
void Combat::RerollFactors() { InitFactors(); }

void Combat::RerollDisplayFactors() {
  // The phase is left alone, unlike in RerollFactors.
  attackers->RerollForDisplay(*defenders);
  defenders->RerollForDisplay(*attackers);
}

void Combat::PhaseStep() {
  // After a start at phase 0, steps one to four keep the drawn factors; the fifth returns the
  // phase to 0 and draws anew before its losses.
  if (++phase >= 5) {
    phase = 0;
    attackers->Reroll();
    defenders->Reroll();
    attackers->ComputeFactor(*defenders);
    defenders->ComputeFactor(*attackers);
  }
  // Read before the attackers' losses are applied, so that those cannot alter what the defenders
  // suffer in the same phase.
  const float defenderFactor = defenders->factor;
  PostResult(attackers->factor, true);
  // If the first result broke a side, the defenders are spared theirs. The question is asked again
  // below because this second result can break a side too.
  if (!IsEitherSideBroken()) PostResult(defenderFactor, false);
  if (IsEitherSideBroken()) {
    End();
  } else {
    ScheduleNextPhase();
  }
}

bool Combat::IsEitherSideBroken() const { return attackers->broken || defenders->broken; }

bool Combat::IsValid() const {
  // An ended combat is going away; nothing more is decided about it.
  if (ended) return true;
  // Asked in both directions, as SideValid judges only the countries of its first argument.
  if (!SideValid(*attackers, *defenders)) return false;
  if (!SideValid(*defenders, *attackers)) return false;
  if (IsSiege()) {
    // In a siege, one attacking unit with the foreign flag makes the combat invalid.
    for (const CUnit* unit : *attackers->GetUnits()) {
      if (unit->foreign) return false;
    }
  }
  return true;
}

// Null both for an unknown id and for an object that is not a combat.
Combat* FindCombat(const CObjectId& id) { return dynamic_cast<Combat*>(FindObjectById(id)); }

// The three siege types share one class. The answer is null for an unknown type and for a siege of
// a province without an owner, so callers must test it.
Combat* MakeCombat(CProvince& province, int type, const CObjectId& id) {
  switch (type) {
    case kCombatTypeLand:
      return new Landcombat(&province, id);
    case kCombatTypeNaval:
      return new Navalcombat(&province, id);
    case kCombatTypeCover:
    case kCombatTypeSiege:
    case kCombatTypeAssault:
      if (!province.GetOwner()) {
        LogLine("province %d: no siege without an owner", province.Number());
        return nullptr;
      }
      return new Siegecombat(&province, id);
    default:
      return nullptr;
  }
}

// Saved game

namespace {

// Indexed by the combat type's number for writing and searched for reading, so the order must
// follow the kCombatType constants. Entry 0 stands for no type.
constexpr int kTypeKeywords[] = {
    0, kKeywordLand, kKeywordNaval, kKeywordCover, kKeywordSiege, kKeywordAssault};

CBlockNode* UnitIdsNode(const CCombatSide& side) {
  auto* block = new CBlockNode();
  for (const CUnit* unit : *side.GetUnits()) block->Add(new CIdNode(unit->Id()));
  return block;
}

// After "key = {": id blocks up to the closing brace, each looked up at once.
bool ReadUnitList(CParseContext& context, std::vector<CUnit*>& units) {
  CTokenizer& tokenizer = *context.Tokenizer();
  for (;;) {
    if (tokenizer.Next() == 0) return false;
    const CToken& token = tokenizer.Current();
    if (token.Is(kTokenRightCurly)) return true;
    if (!token.Is(kTokenLeftCurly)) return false;
    CObjectId id;
    if (id.Read(context) != 0) return false;
    // An id without a unit puts a null into the list; the joining code passes over it.
    units.push_back(FindUnit(id));
  }
}

// What one block says, gathered before anything is created, so a malformed block leaves no
// half-made combat behind.
struct ReadState {
  CObjectId id;
  int type = 0;
  int value = 0;
  int province = 0;
  CDate date;
  float spears = 0.0f;
  CObjectId garrisonId;
  // The fight as it stood: phase and largest unit; per side its draw, factor, strength at
  // the start, retreat target, retreating and broken flags and leading country.
  std::vector<double> fight;
  std::vector<double> sides[2];
  std::vector<CUnit*> attackers;
  std::vector<CUnit*> defenders;
};

// The statements of the block up to its closing brace; false for a malformed block.
bool ReadCombatStatements(CParseContext& context, ReadState& state) {
  CTokenizer& tokenizer = *context.Tokenizer();
  for (;;) {
    // 1 is a statement read and 0 the end of the block, whose brace is then consumed; any other
    // answer is an error.
    const int result = context.ReadStatement();
    if (result == 0) {
      tokenizer.Next();
      return true;
    }
    if (result != 1) return false;
    const CToken& value = context.value;
    switch (context.key.kind) {
      case kKeywordId:
        if (!value.Is(kTokenLeftCurly) || state.id.Read(context) != 0) return false;
        break;
      case kKeywordType:
        // An unknown type word leaves 0, for which MakeCombat gives null.
        state.type = 0;
        for (int t = kCombatTypeLand; t <= kCombatTypeAssault; ++t) {
          if (value.kind == kTypeKeywords[t]) state.type = t;
        }
        break;
      case kKeywordValue:
        state.value = value.IntValue();
        break;
      case kKeywordProvince:
        state.province = value.IntValue();
        break;
      case kKeywordDate:
        if (!value.Is(kTokenLeftCurly) || ReadDateBlock(context, state.date) != 0) return false;
        break;
      case kKeywordAttackers:
      case kKeywordDefenders:
        if (!value.Is(kTokenLeftCurly)) return false;
        if (!ReadUnitList(context, context.key.kind == kKeywordAttackers ? state.attackers
                                                                         : state.defenders)) {
          return false;
        }
        break;
      case kKeywordFortress: {
        if (!value.Is(kTokenLeftCurly)) return false;
        for (;;) {
          const int inner = context.ReadStatement();
          if (inner == 0) {
            tokenizer.Next();
            break;
          }
          if (inner != 1) return false;
          if (context.key.kind == kKeywordId) {
            if (!context.value.Is(kTokenLeftCurly) || state.garrisonId.Read(context) != 0) {
              return false;
            }
            continue;
          }
          // Only an id and a spear count may stand in this block; any other key fails the whole
          // combat.
          if (context.key.kind != kKeywordSpear) return false;
          state.spears = static_cast<float>(context.value.FloatValue());
        }
        break;
      }
      case kKeywordState:
      case kKeywordAttackerscore:
      case kKeywordDefenderscore: {
        if (!value.Is(kTokenLeftCurly)) return false;
        std::vector<double>& numbers = context.key.kind == kKeywordState           ? state.fight
                                       : context.key.kind == kKeywordAttackerscore ? state.sides[0]
                                                                                   : state.sides[1];
        // A repeated key replaces the earlier numbers, whereas repeated unit lists are added
        // together.
        numbers.clear();
        for (;;) {
          if (tokenizer.Next() == 0) return false;
          const CToken& token = tokenizer.Current();
          if (token.Is(kTokenRightCurly)) break;
          // Up to eight numbers are accepted and a ninth fails the block; RestoreFight later uses
          // a list only at its exact length.
          if (!token.Is(kTokenNumber) || numbers.size() >= 8) return false;
          numbers.push_back(DataTextToDouble(token.text));
        }
        break;
      }
      case kKeywordMorale: {
        // Two numbers in braces, read and ignored.
        if (!value.Is(kTokenLeftCurly)) return false;
        // Three tokens at most, two values and the brace. The brace may come sooner, but a third
        // value fails the test below.
        for (int n = 0; n < 3; ++n) {
          if (tokenizer.Next() == 0) return false;
          if (tokenizer.Current().Is(kTokenRightCurly)) break;
        }
        if (!tokenizer.Current().Is(kTokenRightCurly)) return false;
        break;
      }
      default:
        return false;
    }
  }
}

// Turns the combat pointer into the top-level readers' number: 0 for a combat read, -2 for none.
int ReadCombatTopLevel(CParseContext& context) { return ReadCombat(context) ? 0 : -2; }

// RestoreFight reads these seven by position and skips a list of any other length, so an added or
// moved entry must be changed there too.
CBlockNode* SideNode(const CCombatSide& side) {
  auto* block = new CBlockNode();
  block->Add(new CIntNode(side.random));
  block->Add(new CFloatNode(side.factor));
  block->Add(new CIntNode(side.totalStrength));
  block->Add(new CIntNode(side.retreatProvince));
  block->Add(new CIntNode(side.retreating ? 1 : 0));
  block->Add(new CIntNode(side.broken ? 1 : 0));
  block->Add(new CIntNode(side.leadingCountryId));
  return block;
}

// The saved fight over what the start made of it; a list of another length is passed over.
void RestoreFight(Combat& combat, const std::vector<double>& fight,
                  const std::vector<double> (&savedSides)[2]) {
  if (fight.size() == 2) {
    combat.phase = static_cast<int>(fight[0]);
    combat.largestUnitStrength = static_cast<int>(fight[1]);
  }
  CCombatSide* sides[2] = {combat.GetAttackers(), combat.GetDefenders()};
  for (int k = 0; k < 2; ++k) {
    const std::vector<double>& v = savedSides[k];
    // Each side is judged by itself: one with a list of the wrong length keeps what the start gave
    // it, while the other is still restored.
    if (v.size() != 7) continue;
    CCombatSide& side = *sides[k];
    side.random = static_cast<int>(v[0]);
    side.factor = static_cast<float>(v[1]);
    side.totalStrength = static_cast<int>(v[2]);
    // A target that is not a map province becomes 0, as does a leading country outside the country
    // slots below.
    side.retreatProvince = IsMapProvinceId(static_cast<int>(v[3])) ? static_cast<int>(v[3]) : 0;
    side.retreating = v[4] != 0;
    side.broken = v[5] != 0;
    side.leadingCountryId = v[6] >= 0 && v[6] < kCountrySlotCount ? static_cast<int>(v[6]) : 0;
  }
}

}  // namespace

CBlockNode* WriteCombat(Combat* combat) {
  if (!combat) return nullptr;
  auto* block = new CBlockNode();
  block->Add(new CPairNode(kKeywordId, new CIdNode(combat->Id())));
  // An unknown type is written as land, which also keeps the index into kTypeKeywords in range.
  const int type = IsSiegeType(combat->type) || combat->type == kCombatTypeLand ||
                           combat->type == kCombatTypeNaval
                       ? combat->type
                       : kCombatTypeLand;
  block->Add(new CPairNode(kKeywordType, new CIdentifierNode(kTypeKeywords[type])));
  block->Add(new CPairNode(kKeywordProvince, new CIntNode(combat->provinceId)));
  block->Add(new CPairNode(kKeywordDate, MakeDateNode(combat->startDate)));
  block->Add(new CPairNode(kKeywordAttackers, UnitIdsNode(*combat->GetAttackers())));
  // A siege writes its fortress in place of a defender list; ReadCombat leaves out defending units
  // named for a siege.
  if (!combat->IsSiege()) {
    block->Add(new CPairNode(kKeywordDefenders, UnitIdsNode(*combat->GetDefenders())));
  } else {
    Siegecombat* siege = combat->AsSiegecombat();
    const CLandUnit* garrison = siege ? siege->GetFortressSide()->GetGarrison() : nullptr;
    auto* fortress = new CBlockNode();
    fortress->Add(
        new CPairNode(kKeywordSpear, new CFloatNode(garrison ? garrison->troops[0] : 0.0f)));
    // The garrison's own id, so that a loaded siege holds the garrison it was saved with.
    if (garrison) fortress->Add(new CPairNode(kKeywordId, new CIdNode(garrison->Id())));
    block->Add(new CPairNode(kKeywordFortress, fortress));
    block->Add(new CPairNode(kKeywordValue, new CIntNode(siege ? siege->fortressValue : 0)));
  }
  auto* fight = new CBlockNode();
  fight->Add(new CIntNode(combat->phase));
  fight->Add(new CIntNode(combat->largestUnitStrength));
  block->Add(new CPairNode(kKeywordState, fight));
  block->Add(new CPairNode(kKeywordAttackerscore, SideNode(*combat->GetAttackers())));
  block->Add(new CPairNode(kKeywordDefenderscore, SideNode(*combat->GetDefenders())));
  return block;
}

Combat* ReadCombat(CParseContext& context) {
  ReadState state;
  if (!ReadCombatStatements(context, state)) return nullptr;
  CProvince* province = GetMapProvince(state.province);
  if (!province) {
    LogLine("combat %d: no province %d", state.id.number, state.province);
    return nullptr;
  }
  // Checked before creation, so a second block with the same id cannot make a second object under
  // it.
  if (FindObjectById(state.id)) {
    LogLine("combat %d: the id is taken", state.id.number);
    return nullptr;
  }
  // Written as a negation so that NaN, for which every comparison is false, is caught along with
  // negative counts.
  if (!(state.spears >= 0.0f)) {
    LogLine("combat %d: a garrison of %g spears read as none", state.id.number,
            static_cast<double>(state.spears));
    state.spears = 0.0f;
  }
  // Every machine reads the same block, so the host's garrison carries the saved count.
  const bool garrisonIdFree = !state.garrisonId.IsNull() &&
                              state.garrisonId.type >= kIdKindFirstSeries &&
                              !FindObjectById(state.garrisonId) && state.garrisonId != state.id;
  // These statics carry the saved garrison to the siege that CreateCombat makes, with -1 for no
  // saved count. The cap comes before the conversion because a larger float would not fit an int:
  // 3e9 becomes 2000000000.
  Siegecombat::s_readGarrisonSpears =
      IsSiegeType(state.type) ? static_cast<int>(std::min(state.spears, 2.0e9f)) : -1;
  Siegecombat::s_readGarrisonId = garrisonIdFree ? state.garrisonId : g_NullId;
  Combat* combat = province->CreateCombat(state.type, state.id, state.date);
  // Cleared at once, even if creation failed, so that a siege begun later does not take over this
  // garrison.
  Siegecombat::s_readGarrisonSpears = -1;
  Siegecombat::s_readGarrisonId = g_NullId;
  if (!combat) return nullptr;
  if (Siegecombat* siege = combat->AsSiegecombat()) {
    if (CLandUnit* garrison = siege->GetFortressSide()->GetGarrison()) {
      // The static held whole spears only; this puts back the fraction, so 1500.5 does not stay
      // 1500.
      garrison->troops[0] = state.spears;
    }
    siege->fortressValue = state.value;
  }
  // Other machines post no joins or start of their own, since those come from the host. They take
  // the saved fight now and keep a copy, because the start event will draw over it.
  if (!IsHost()) {
    RestoreFight(*combat, state.fight, state.sides);
    combat->awaitedStart = std::make_unique<Combat::SavedFight>(
        Combat::SavedFight{state.fight, {state.sides[0], state.sides[1]}});
    return combat;
  }
  // A unit that stands elsewhere or already fights a combat of the kind (a damaged file)
  // stays out; so do defending units of a siege, whose defender is the fortress.
  const bool siege = combat->IsSiege();
  const auto mayJoin = [&](const CUnit* unit) {
    // A null unit is let through, as PostJoin drops it; testing it further would dereference it.
    if (!unit) return true;
    const char* reason = combat->JoinRefusal(*unit);
    if (!reason) return true;
    LogLine("combat %d: unit %d %s; left out", state.id.number, unit->Id().number, reason);
    return false;
  };
  for (CUnit* unit : state.attackers) {
    if (mayJoin(unit)) combat->PostJoinAttacker(unit);
  }
  if (siege && !state.defenders.empty()) {
    LogLine("combat %d: a siege names defending units; left out", state.id.number);
  } else {
    for (CUnit* unit : state.defenders) {
      if (mayJoin(unit)) combat->PostJoinDefender(unit);
    }
  }
  // The joins were dispatched at once, so the lists show who really got in, not who was named in
  // the block.
  if (!combat->GetAttackers()->GetUnits()->IsEmpty() &&
      !combat->GetDefenders()->GetUnits()->IsEmpty()) {
    auto* event = new CKVEvent_COMBAT_CREATE(_CKVEVT_COMBAT_STARTED_, combat->Id());
    event->SetDate(Today());
    event->Set(CKVEvent_COMBAT_CREATE::kKind, std::int32_t{combat->type});
    event->Set(CKVEvent_COMBAT_CREATE::kCombat, combat->Id());
    // The saved start date goes here, while the event itself is dated today.
    event->Set(CKVEvent_COMBAT_CREATE::kSentDate, state.date);
    // The start draws; then the saved fight stands again (and goes to the clients).
    combat->awaitedStart = std::make_unique<Combat::SavedFight>(
        Combat::SavedFight{state.fight, {state.sides[0], state.sides[1]}});
    DispatchEventNow(event);
    // Normally empty by now, as the start handler has taken it; if not, a later start must not
    // find an old fight.
    combat->awaitedStart.reset();
  } else {
    // Ended and deleted on every machine, as any other combat.
    combat->End();
  }
  return combat;
}

// Hooks

void RegisterCombatHooks() {
  // The map, unit and save code reach combats through these entries. They are plain functions
  // without captured state, so they can be registered before any combat exists.
  ProvinceHooks& province = ProvinceHooksForUpdate();
  province.makeCombat = [](CProvince& p, int kind, const CObjectId& id) {
    return MakeCombat(p, kind, id);
  };
  province.setCombatStartDate = [](Combat* combat, const CDate& date) {
    if (combat) combat->startDate = date;
  };
  province.combatId = [](const Combat* combat) { return combat ? combat->Id() : g_NullId; };
  province.deleteCombat = [](Combat* combat) {
    if (!combat) return;
    // A combat deleted before its end is marked ended first, so that its units leave it while it
    // still exists.
    if (!combat->ended) combat->MarkEnded();
    delete combat;
  };
  province.siegeProgress = [](const Combat* siege) {
    // The cast is there because AsSiegecombat is not const; the siege is only read.
    const Siegecombat* s = const_cast<Combat*>(siege)->AsSiegecombat();
    return s ? s->fortressValue : 0;
  };
  province.drawSiegeSprite = [](Combat* siege, int x, int y, int parameter) {
    Siegecombat* s = siege ? siege->AsSiegecombat() : nullptr;
    // Combats that are not sieges, and sieges without a picture, draw nothing.
    if (!s || !s->picture) return;
    s->picture->SetPosition(x, y);
    s->picture->Draw(parameter);
  };
  province.animateSiege = [](Combat* siege, CKVEvent* event) {
    Siegecombat* s = siege ? siege->AsSiegecombat() : nullptr;
    if (s && s->picture) s->picture->HandleEvent(event);
  };
  province.siegeOwnerChanged = [](Combat* siege) {
    if (Siegecombat* s = siege ? siege->AsSiegecombat() : nullptr) s->OnProvinceOwnerChanged();
  };
  province.checkCountryCombats = [](CCountry* country) { CCombatManager::CheckCountry(country); };

  UnitServices& units = UnitServicesForUpdate();
  units.findCombat = [](const CObjectId& id) { return FindCombat(id); };
  units.combatKind = [](const Combat* combat) { return combat ? combat->type : 0; };
  units.combatId = [](const Combat* combat) { return combat ? combat->Id() : g_NullId; };
  units.checkUnit = [](CUnit* unit, int provinceId) {
    CCombatManager::CheckUnit(unit, provinceId);
  };

  UnitServerCombatHooks server;
  server.requestRetreat = [](Combat* combat, bool attackerSide, int target) {
    // A retreat asked of an ended combat is ignored, since its units have already left.
    if (!combat || combat->IsEnded()) return;
    (attackerSide ? combat->GetAttackers() : combat->GetDefenders())->RequestRetreat(target);
  };
  server.removeUnitFromCombat = [](Combat* combat, CUnit* unit, bool attacker) {
    CCombatManager::RemoveUnitFromCombat(combat, unit, attacker);
  };
  server.applyAttrition = [](CUnit* unit) { CCombatManager::ApplyAttrition(unit); };
  SetUnitServerCombatHooks(server);

  SaveServices().writeCombat = [](Combat* combat) -> CDataNode* { return WriteCombat(combat); };
  // The present set is fetched, changed in one entry and stored again, so the readers registered
  // by others stay.
  TopLevelReaders readers = GetTopLevelReaders();
  readers.combat = &ReadCombatTopLevel;
  SetTopLevelReaders(readers);
}
