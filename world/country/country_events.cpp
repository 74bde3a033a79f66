// The country's event operations: the month and the year, money, war, peace, alliances,
// royal marriages, relation changes, gifts, estate boosts and levies, improvements,
// countries made during a game, and the queries the interface, the computer players and
// the host's services ask.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/event.h"
#include "core/event_payloads.h"
#include "core/event_types.h"
#include "core/game_clock.h"
#include "core/receivers.h"
#include "core/scheduler.h"
#include "core/text_database.h"
#include "media/sound.h"
#include "platform/random.h"
#include "world/units/construction.h"
#include "world/country/country.h"
#include "world/country/country_notices.h"
#include "world/country/country_services.h"
#include "world/country/ledger.h"
#include "world/map/map_tables.h"
#include "world/map/province.h"
#include "world/map/province_hooks.h"
#include "world/country/relations.h"
#include "world/units/unit.h"
#include "world/units/unit_list.h"
#include "world/units/unit_services.h"

namespace {

// The two countries of a diplomatic event.
constexpr I32Field kFirstCountry{20};
// Both fields belong to the diplomatic events only. Other event types reuse offset 20 for their
// own values, so a field is meaningful only together with the type of the event it is read from.
constexpr I32Field kSecondCountry{24};

// _CKVEVT_EXEC_RELATION_: the change (f32), the silver, the kind, R, O.
constexpr F32Field kRelationChange{20};

// _CKVEVT_CREATE_COUNTRY_: the new country's id.
constexpr I32Field kNewCountry{20};

// OnFinishImprovement raises no level past this, and CheckBuildInProvince answers 19 once it is
// reached.
constexpr int kBuildingLevelCap = 10;

// Any callback in here may be unset, so each use tests it before calling.
CountryNotices g_Notices;
bool g_NoWar = false;


// Tells only that the number fits the range. The slot may still be empty, so callers go on to test
// what GetCountry returns.
bool IsCountryNumber(int id) { return id >= kFirstCountryId && id < kCountrySlotCount; }

// An existing country other than the given one.
CCountry* OtherCountry(int id, const CCountry* self) {
  // Ids arrive in event payloads, so the range is tested before the lookup.
  if (!IsCountryNumber(id)) return nullptr;
  CCountry* other = GetCountry(id);
  // An empty slot and the country itself both come out as null, which lets callers refuse both
  // with one test.
  return other == self ? nullptr : other;
}

// Must hold before a building number is used as an index into a province's improvements or
// anchors.
bool IsBuildingKind(int b) { return b >= 0 && b < kBuildingKindCount; }

void PlaySound(int index) {
  if (g_Sound) g_Sound->PlayEffect(index);
}

void Message(int type, int countryId, const std::string& a, const std::string& b) {
  if (g_Notices.postGameMessage) g_Notices.postGameMessage(type, countryId, a, b);
}

// Handlers run on every machine, but only the host passes the notice on, so the agents hear of
// each event once.
void TellAgents(int notice, int first, int second) {
  if (g_Notices.tellAgents && receivers::IsServer()) g_Notices.tellAgents(notice, first, second);
}

std::string NameOf(const CCountry* country) {
  return country ? std::string(country->GetName()) : std::string();
}

// A null country, a missing relations table and a missing entry all give null, so callers need a
// single test.
Relation* EntryOf(CCountry* country, int other) {
  return country && country->relations ? country->relations->Get(other) : nullptr;
}

const Relation* EntryOf(const CCountry* country, int other) {
  return country && country->relations ? country->relations->Get(other) : nullptr;
}

// Both ways between the two countries.
void ChangeBothWays(CCountry* a, CCountry* b, float amount) {
  // ChangeRelation hands over OtherCountry's answer untested, so null must be harmless here. The
  // equality test keeps a country from changing its relation with itself twice.
  if (!a || !b || a == b) return;
  // Each direction moves from its own value, so the two need not be equal: 30 and 10 with a change
  // of 20 are set to 50 and 30.
  if (Relation* ab = EntryOf(a, b->GetCountryId())) ab->SetValue(ab->GetValue() + amount);
  if (Relation* ba = EntryOf(b, a->GetCountryId())) ba->SetValue(ba->GetValue() + amount);
}

// The flag is chosen by member pointer, so alliance, allianceOffer and marriage share this one
// routine. Unlike ChangeBothWays it does not accept null countries; callers pass a pair already
// checked through ReadPair.
void SetPairFlag(CCountry* a, CCountry* b, bool Relation::*flag, bool value) {
  if (Relation* ab = EntryOf(a, b->GetCountryId())) ab->*flag = value;
  if (Relation* ba = EntryOf(b, a->GetCountryId())) ba->*flag = value;
}

void CheckCombats(CCountry* country) {
  if (!country || !receivers::IsServer()) return;
  if (auto check = GetProvinceHooks().checkCountryCombats) check(country);
}

// Either both pointers are set or both are null, which is why the handlers test only first.
struct Pair {
  CCountry* first = nullptr;
  CCountry* second = nullptr;
};

// Both countries of a diplomatic event addressed to this one (see DiplomaticPartner).
Pair ReadPair(const CKVEvent& event, const CCountry* self, bool selfIsFirst) {
  // This call has already made sure that the event names this country on the expected side.
  CCountry* other = DiplomaticPartner(event, *self, selfIsFirst);
  if (!other) return {};
  // The caller's pointer is const, so the country is looked up again to get one that can be
  // changed.
  CCountry* own = GetCountry(self->GetCountryId());
  if (!own) return {};
  return selfIsFirst ? Pair{own, other} : Pair{other, own};
}

// The tests run from the largest loss upwards and the first match wins. A change of -50 is not
// below -51 but is below -26, so it gives RELCH_DEC_3; a change of 0 counts as the smallest
// increase.
const char* ChangeText(float g) {
  if (g < -101) return "RELCH_DEC_5";
  if (g < -51) return "RELCH_DEC_4";
  if (g < -26) return "RELCH_DEC_3";
  if (g < -11) return "RELCH_DEC_2";
  if (g < 0) return "RELCH_DEC_1";
  if (g < 11) return "RELCH_INC_1";
  if (g < 25) return "RELCH_INC_2";
  if (g < 51) return "RELCH_INC_3";
  if (g < 101) return "RELCH_INC_4";
  return "RELCH_INC_5";
}

// Tests run from the best level down with strict limits: 175 itself falls to RELCH_R_1, and a
// neutral 0 passes the -74 test and gives RELCH_R_3.
const char* LevelText(float v) {
  if (v > 175) return "RELCH_R_0";
  if (v > 124) return "RELCH_R_1";
  if (v > 76) return "RELCH_R_2";
  if (v > -74) return "RELCH_R_3";
  if (v > -124) return "RELCH_R_4";
  if (v > -174) return "RELCH_R_5";
  return "RELCH_R_6";
}

// A key without a text is shown as the key itself, so the message never gets a null string.
std::string Text(const char* key) {
  const char* text = GetText(key);
  return text ? std::string(text) : std::string(key);
}

}  // namespace

// Replaces the whole set at once; callbacks left unset in the argument become unset here too.
void SetCountryNotices(const CountryNotices& notices) { g_Notices = notices; }
const CountryNotices& GetCountryNotices() { return g_Notices; }
// Hands out the live object, so a callback changed through it is used from the next notice on.
CountryNotices& CountryNoticesForUpdate() { return g_Notices; }

bool NoWarFlag() { return g_NoWar; }
void SetNoWarFlag(bool on) { g_NoWar = on; }

// Time

int CCountry::OnTickLoop(CKVEvent*) {
  // Only one of the two dates moves on a tick. During a war lastpeace therefore stays at the last
  // day of peace, and in peace lastWarDate stays at the last day of war.
  if (IsAtWarWithAnyone()) {
    lastWarDate = Today();
  } else {
    lastpeace = Today();
  }
  return 0;
}

// Books the month's tax and grain, closes the ledger, then scores victory points and works out the
// rank. The steps depend on each other, so their order matters.
int CCountry::OnTimerMonth(CKVEvent* event) {
  // Booked before CloseMonth so that the tax belongs to the month being closed.
  AddIncome(Ledger::kIncomeMonthlyTax, GetTaxIncomeTotal());
  for (int number : ownedprovinces) {
    if (const CProvince* province = GetProvince(number)) grain += province->GetGrainProduction();
  }
  ledger->CloseMonth();
  // What the month just closed brought in: the yearly figure is twelve of these.
  lastMonthIncome = ledger->incomeLastMonthSum;
  // A month without war is worth one point. Each estate then adds its distance from 5: ratings of
  // 7, 5, 4 and 5 give +2, 0, -1 and 0, so a peaceful month brings 2 points in total.
  if (!IsAtWarWithAnyone()) vp += 1.0f;
  vp += estates.GetPriest() - 5.0f;
  vp += estates.GetNoble() - 5.0f;
  vp += estates.GetBurger() - 5.0f;
  vp += estates.GetPeasant() - 5.0f;
  PassEventOn(event);
  // The roll is random, so the host alone makes it; separate rolls on each machine would disagree.
  if (receivers::IsServer()) RollRevolt();
  // Counts the countries with strictly more points, so equals share a rank: with 50, 50 and 30
  // points the ranks are 1, 1 and 3. The other countries' points are taken as they stand at this
  // moment.
  int above = 0;
  for (const CCountry* country : g_Countries) {
    if (country && country != this && country->vp > vp) ++above;
  }
  vpRank = 1 + above;
  return 0;
}

// Each estate rated below 1 adds one percent to the monthly chance of a revolt, so two such
// estates give 2 in 100 and all four give 4 in 100.
void CCountry::RollRevolt() {
  int low = 0;
  for (float rating :
       {estates.GetPriest(), estates.GetNoble(), estates.GetBurger(), estates.GetPeasant()}) {
    if (rating < 1.0f) ++low;
  }
  // A country with fewer than two provinces is spared, which also keeps the modulo below from
  // dividing by zero.
  if (platform::GameRand() % 100 < low && ownedprovinces.Count() >= 2) {
    const int index = platform::GameRand() % ownedprovinces.Count();
    int position = 0;
    // The list is walked to the drawn position, counting from 0, and the walk stops as soon as the
    // revolt has been started.
    for (int number : ownedprovinces) {
      if (position++ == index) {
        StartRevolt(number);
        break;
      }
    }
  }
}

void CCountry::StartRevolt(int province) {
  // Province 0 stands for no province, and the rebelsOff callback, when set, can switch revolts
  // off altogether.
  if (province == 0 || (g_Notices.rebelsOff && g_Notices.rebelsOff())) return;
  if (!GetProvince(province)) return;
  // The event is addressed to the province, not to the country that owns it.
  DispatchEventNow(CreateEventOfClass(BuiltEventClass(_CKVEVT_REVOLT_), _CKVEVT_REVOLT_,
                                      CObjectId(kIdKindProvince, province)));
}

int CCountry::OnTimerYear(CKVEvent* event) {
  // Booked before the event is passed on, so whoever receives it next finds the yearly income
  // already in the ledger.
  BookYearlyIncome();
  PassEventOn(event);
  return 0;
}

// Walks the whole map and goes by each province's owner instead of using ownedprovinces. Numbers
// without a province are skipped, and kLastMapProvince itself is included. Both the monthly and
// the yearly booking rely on this sum.
float CCountry::GetTaxIncomeTotal() const {
  float sum = 0.0f;
  for (int number = 0; number <= kLastMapProvince; ++number) {
    const CProvince* province = GetProvince(number);
    if (province && province->GetOwner() == this)
      sum += static_cast<float>(province->GetTaxIncome());
  }
  return sum;
}

// Makes two bookings in the same category, each at double value: a tax total of 100 and trade of
// 30 are booked as 200 and 60, together 260.
void CCountry::BookYearlyIncome() {
  AddIncome(Ledger::kIncomeYearly, 2.0f * GetTaxIncomeTotal());
  float trade = 0.0f;
  for (int number = 0; number <= kLastMapProvince; ++number) {
    const CProvince* province = GetProvince(number);
    if (province && province->GetOwner() == this) trade += province->GetTradeIncome();
  }
  AddIncome(Ledger::kIncomeYearly, 2.0f * trade);
}

// Money

int CCountry::OnGainMoney(CKVEvent* event) {
  const int category = ReadField(*event, CKVEvent_GAINMONEY::kValue1);
  // The category comes from the payload, so it is checked before it reaches the ledger. A dropped
  // event returns the same value as a booked one.
  if (!Ledger::IsIncomeCategory(category)) {
    LogLine("country %d: income category %d out of range; dropped", GetCountryId(), category);
    return 3;
  }
  AddIncome(category, static_cast<float>(ReadField(*event, CKVEvent_GAINMONEY::kValue2)));
  return 3;
}

int CCountry::OnLoseMoney(CKVEvent* event) {
  // The loss event is read with the gain event's fields: the category first, then the amount.
  const int category = ReadField(*event, CKVEvent_GAINMONEY::kValue1);
  if (!Ledger::IsExpenseCategory(category)) {
    LogLine("country %d: expense category %d out of range; dropped", GetCountryId(), category);
    return 3;
  }
  AddExpense(category, static_cast<float>(ReadField(*event, CKVEvent_GAINMONEY::kValue2)));
  return 3;
}

// Finds the other side of a diplomatic event after checking that this country stands where the
// handler expects it. For country 5 as the first side, an event naming 5 and 9 yields country 9,
// while 9 and 5, or 5 and 5, are logged and dropped.
CCountry* DiplomaticPartner(const CKVEvent& event, const CCountry& self, bool selfIsFirst) {
  const int f = ReadField(event, kFirstCountry);
  const int s = ReadField(event, kSecondCountry);
  const int own = self.GetCountryId();
  if ((selfIsFirst ? f : s) != own || f == s) {
    LogLine("country %d: diplomatic event %d names %d and %d; dropped", own, event.GetType(), f, s);
    return nullptr;
  }
  const int other = selfIsFirst ? s : f;
  // Null is also the answer for a number out of range or an empty slot, here without a log line.
  return IsCountryNumber(other) ? GetCountry(other) : nullptr;
}

// War

int CCountry::OnExecSetupWar(CKVEvent* event) {
  // The receiver is the declaring country, the first of the two.
  const Pair pair = ReadPair(*event, this, true);
  if (!pair.first) return 3;
  const int f = pair.first->GetCountryId();
  const int s = pair.second->GetCountryId();
  Relation* entry = EntryOf(this, s);
  // The host's grant marks the declaration here as on every machine; the declaration
  // events clear the mark. A war already fought leaves no mark behind.
  if (entry) entry->warDeclared = !IsAtWarWithId(s);
  // Tested after the mark is written, so a repeated declaration still clears the mark but sends no
  // second pair of events and costs no further relation points.
  if (IsAtWarWithId(s)) return 3;
  // The war is set in two halves: the declarer's event marks its own entry, then the other
  // country's event marks the opposite one. Both carry the numbers in the same order, and the
  // receiver decides which side it is.
  for (auto [type, receiver] :
       {std::pair{_CKVEVT_WE_DECLARE_WAR_, f}, std::pair{_CKVEVT_THEY_DECLARE_WAR_, s}}) {
    CKVPayloadEvent* step =
        CreateEventOfClass(BuiltEventClass(type), type, CObjectId(kIdKindCountry, receiver));
    step->Set(kFirstCountry, f);
    step->Set(kSecondCountry, s);
    DispatchAndDeleteEvent(step);
  }
  return 3;
}

int CCountry::OnWeDeclareWar(CKVEvent* event) {
  const Pair pair = ReadPair(*event, this, true);
  if (!pair.first) return 3;
  const int s = pair.second->GetCountryId();
  // Applied only in the declarer's handler, since it already changes both directions; repeating it
  // in OnTheyDeclareWar would double the loss.
  ChangeBothWays(this, pair.second, -100.0f);
  SetWar(s);
  if (Relation* entry = EntryOf(this, s)) entry->warDeclared = false;
  // Refreshed after SetWar so that the summary flag takes the new war into account.
  relations->UpdateAtWarFlag();
  return 3;
}

int CCountry::OnTheyDeclareWar(CKVEvent* event) {
  const Pair pair = ReadPair(*event, this, false);
  if (!pair.first) return 3;
  CCountry* declarer = pair.first;
  const int f = declarer->GetCountryId();
  if (IsLocalPlayer()) {
    PlaySound(13);
    int province = 0;
    // The message is placed at the declarer's first owned province, or at 0 if it owns none.
    for (int number : declarer->ownedprovinces) {
      province = number;
      break;
    }
    if (g_Notices.postGameMessageAt)
      g_Notices.postGameMessageAt(kMessageDeclareWar, f, "", NameOf(declarer), province);
  }
  SetWar(f);
  if (Relation* entry = EntryOf(this, f)) entry->warDeclared = false;
  relations->UpdateAtWarFlag();
  // The declarer's flag is refreshed here again, now that both halves of the war are in place.
  if (declarer->relations) declarer->relations->UpdateAtWarFlag();
  TellAgents(kAgentNoticeWarDeclared, f, GetCountryId());
  // Combats are looked at last, once the war is set, because armies already standing together may
  // now be enemies.
  RecheckCombats();
  declarer->RecheckCombats();
  return 3;
}

// The combat check does its work only on the host, while the foreign flags of this country's units
// are updated on every machine.
void CCountry::RecheckCombats() {
  CheckCombats(this);
  CUnitList::UpdateForeignFlags(units);
}

// Peace

int CCountry::OnExecOfferPeace(CKVEvent*) { return 3; }

// Runs in the first country of the event, with the accepting one as second. Unlike a declaration,
// which takes two events, this one handler ends the war in both countries' entries.
int CCountry::OnExecAcceptPeace(CKVEvent* event) {
  const Pair pair = ReadPair(*event, this, true);
  if (!pair.first) return 3;
  CCountry* accepting = pair.second;
  EndWar(accepting->GetCountryId());
  accepting->EndWar(GetCountryId());
  relations->UpdateAtWarFlag();
  if (accepting->relations) accepting->relations->UpdateAtWarFlag();
  // Both entries and both summary flags are settled by now, so the check sees the two countries at
  // peace from either side.
  CheckCombats(this);
  CheckCombats(accepting);
  if (IsLocalPlayer()) {
    Message(kMessagePeaceAccepted, GetCountryId(), NameOf(accepting), NameOf(accepting));
    PlaySound(11);
  }
  TellAgents(kAgentNoticePeace, GetCountryId(), accepting->GetCountryId());
  return 3;
}

int CCountry::OnExecDeclinePeace(CKVEvent* event) {
  const Pair pair = ReadPair(*event, this, false);
  if (!pair.first) return 3;
  // The receiver is the country that declines. The notice is meant for the first country, so it
  // appears only on the machine whose player leads that one, and it names the decliner.
  if (g_PlayerCountry && g_PlayerCountry == pair.first) {
    Message(kMessagePeaceRejected, GetCountryId(), NameOf(this), NameOf(this));
    PlaySound(12);
  }
  return 3;
}

// Alliances. The pending invitation is marked in the invited country's entry for the
// inviter, and cleared when the invitation is answered or the alliance ends.

int CCountry::OnExecJoinAlliance(CKVEvent* event) {
  // The joining country is first and the receiver is the one that invited it.
  const Pair pair = ReadPair(*event, this, false);
  if (!pair.first) return 3;
  CCountry* joining = pair.first;
  SetPairFlag(joining, this, &Relation::alliance, true);
  // Only the joining country's entry is cleared, because OnExecInviteAlliance marks the offer on
  // the invited side alone.
  if (Relation* offer = EntryOf(joining, GetCountryId())) offer->allianceOffer = false;
  if (g_PlayerCountry) g_PlayerCountry->RequestRefresh();
  if (IsLocalPlayer()) {
    Message(kMessageAllianceAccepted, GetCountryId(), NameOf(joining), NameOf(joining));
    PlaySound(11);
  }
  return 3;
}

int CCountry::OnExecLeaveAlliance(CKVEvent* event) {
  const Pair pair = ReadPair(*event, this, false);
  if (!pair.first) return 3;
  CCountry* leaving = pair.first;
  SetPairFlag(leaving, this, &Relation::alliance, false);
  // Clears any pending offer in both directions too, so no invitation outlives the alliance.
  SetPairFlag(leaving, this, &Relation::allianceOffer, false);
  if (g_PlayerCountry) g_PlayerCountry->RequestRefresh();
  // Only the country that leaves loses victory points, while the relation falls by 50 on both
  // sides.
  leaving->SubtractVictoryPoints(20.0f);
  ChangeBothWays(leaving, this, -50.0f);
  return 3;
}

int CCountry::OnExecInviteAlliance(CKVEvent* event) {
  const Pair pair = ReadPair(*event, this, false);
  if (!pair.first) return 3;
  // The receiver is the invited country, and its entry for the inviter carries the mark until the
  // answer comes.
  if (Relation* offer = EntryOf(this, pair.first->GetCountryId())) offer->allianceOffer = true;
  return 3;
}

int CCountry::OnExecDeclineAllianceOffer(CKVEvent* event) {
  const Pair pair = ReadPair(*event, this, false);
  if (!pair.first) return 3;
  CCountry* declining = pair.first;
  // The receiver is the inviter, so the mark to clear lies in the declining country's entry, not
  // in its own.
  if (Relation* offer = EntryOf(declining, GetCountryId())) offer->allianceOffer = false;
  if (IsLocalPlayer()) {
    Message(kMessageAllianceRejected, GetCountryId(), NameOf(declining), NameOf(declining));
    PlaySound(12);
  }
  return 3;
}

// Royal marriages

int CCountry::OnMarriageProposal(CKVEvent* event) {
  const Pair pair = ReadPair(*event, this, false);
  if (!pair.first) return 3;
  // A proposal changes no state; it only informs the player of the receiving country.
  if (IsLocalPlayer()) {
    Message(kMessageMarriageProposed, GetCountryId(), NameOf(pair.first), NameOf(pair.first));
    PlaySound(10);
  }
  return 3;
}

int CCountry::OnMarriageAccepted(CKVEvent* event) {
  const Pair pair = ReadPair(*event, this, false);
  if (!pair.first) return 3;
  // The marriage is recorded on both sides by this one handler, which also raises the relation by
  // 20 each way.
  SetPairFlag(pair.first, this, &Relation::marriage, true);
  ChangeBothWays(pair.first, this, 20.0f);
  if (IsLocalPlayer()) {
    Message(kMessageMarriageAccepted, GetCountryId(), NameOf(pair.first), NameOf(pair.first));
    PlaySound(11);
  }
  return 3;
}

int CCountry::OnMarriageRejected(CKVEvent* event) {
  const Pair pair = ReadPair(*event, this, false);
  if (!pair.first) return 3;
  if (IsLocalPlayer()) {
    Message(kMessageMarriageRejected, GetCountryId(), NameOf(pair.first), NameOf(pair.first));
    PlaySound(12);
  }
  return 3;
}

int CCountry::OnMarriageBroken(CKVEvent* event) {
  const Pair pair = ReadPair(*event, this, false);
  if (!pair.first) return 3;
  SetPairFlag(pair.first, this, &Relation::marriage, false);
  // The loss is twice the gain of the wedding: a marriage made and broken leaves the relation 20
  // lower than before it, other changes aside. Only the country that breaks it pays victory
  // points.
  ChangeBothWays(pair.first, this, -40.0f);
  pair.first->SubtractVictoryPoints(20.0f);
  return 3;
}

// Relation changes, gifts, dates

void CCountry::ChangeRelation(int countryId, float amount) {
  // An unknown country, or this country itself, becomes null and the change is ignored.
  ChangeBothWays(this, OtherCountry(countryId, this), amount);
}

int CCountry::OnExecRelation(CKVEvent* event) {
  const int requester = ReadField(*event, CKVEvent_REQ_RELATION::kCountry);
  const int otherId = ReadField(*event, CKVEvent_REQ_RELATION::kOtherCountry);
  CCountry* other = OtherCountry(otherId, this);
  // The event must name the receiver as the requester. This also ties the silver below to the
  // right payer.
  if (requester != GetCountryId() || !other) return 3;
  const float change = ReadField(*event, kRelationChange);
  const float silver = ReadField(*event, CKVEvent_REQ_RELATION::kAmount);
  const int kind = ReadField(*event, CKVEvent_REQ_RELATION::kKind);
  // An infinity or NaN would stay in the treasury and the relation through all later arithmetic,
  // so such an event is dropped whole.
  if (!std::isfinite(change) || !std::isfinite(silver)) return 3;
  // The same sum is booked as an expense here and as income for the other country. Zero or
  // negative silver moves no money, but the relation still changes.
  if (silver > 0.0f) {
    AddExpense(Ledger::kExpenseGifts, silver);
    other->AddIncome(Ledger::kIncomeGifts, silver);
  }
  ChangeRelation(otherId, change);
  // A human player's insult costs victory points on every machine alike.
  const int control = g_ControlTypes[GetCountryId()];
  if (kind == 5 && (control == kControlLocalPlayer || control == kControlRemotePlayer)) {
    SubtractVictoryPoints(2.0f);
  }
  // Silver of -1 or less keeps the message from being shown, though the change itself has been
  // made.
  if (IsLocalPlayer() && silver > -1.0f) {
    const char* action = kind == 4 ? "RELCH_A_GIFT" : (kind == 5 ? "RELCH_A_INSULT" : nullptr);
    // Read after ChangeRelation, so the message names the level the relation has now reached.
    const Relation* entry = EntryOf(this, otherId);
    const float value = entry ? entry->GetValue() : 0.0f;
    if (g_Notices.postGameMessage5) {
      g_Notices.postGameMessage5(kMessageRelationChange, GetCountryId(), NameOf(other),
                                 action ? Text(action) : std::string(), Text(ChangeText(change)),
                                 NameOf(other), Text(LevelText(value)));
    }
  }
  return 3;
}

int CCountry::OnSendGift(CKVEvent* event) {
  const float amount = static_cast<float>(ReadField(*event, CKVEvent_SENDGIFT::kValue1));
  const int giver = ReadField(*event, CKVEvent_SENDGIFT::kValue2);
  AddIncome(Ledger::kIncomeGifts, amount);
  // The gift is weighed against the receiver's last monthly income, taken as at least 50, which
  // also rules out division by zero. A gift of 100 adds 2 points at an income of 20, but only 0.5
  // at an income of 200.
  const float d = std::max(ledger->incomeLastMonthSum, 50.0f);
  if (CCountry* other = OtherCountry(giver, this)) ChangeBothWays(this, other, amount / d);
  return 3;
}

int CCountry::OnSetSendDate(CKVEvent* event) {
  const int id = ReadField(*event, CKVEvent_SET_SEND_DATE::kValue);
  // Keeps the index inside diplomaticdates; index 0 is accepted here.
  if (id < 0 || id >= kCountrySlotCount) {
    LogLine("country %d: send date for country %d out of range; dropped", GetCountryId(), id);
    return 3;
  }
  diplomaticdates[id] = ReadField(*event, CKVEvent_SET_SEND_DATE::kDate);
  return 3;
}

// Estates and improvements

int CCountry::OnExecBoostInvestment(CKVEvent* event) {
  const int building = ReadField(*event, CKVEvent_REQ_BOOST_INVESTMENT::kInvestment);
  const bool boost = ReadField(*event, CKVEvent_REQ_BOOST_INVESTMENT::kFlag) != 0;
  const int number = ReadField(*event, CKVEvent_REQ_BOOST_INVESTMENT::kProvince);
  CProvince* province = GetMapProvince(number);
  // Only the province's owner may boost or levy, and the building number is checked before it
  // indexes improvements.
  if (!province || province->GetOwner() != this || !IsBuildingKind(building)) {
    LogLine("country %d: boost of building %d in province %d refused", GetCountryId(), building,
            number);
    return 3;
  }
  // Done for a boost and a levy alike, and also for the building kinds that have no row in the
  // tables below.
  province->improvements[building].StartYear();
  struct Change {
    float priest, noble, burger, peasant, silver;
  };
  // One row for each building kind from 0, holding the estate changes and the silver paid.
  // Boosting building 0 with all ratings at 5 asks for 7, 4, 4 and 4, and costs 10.
  static constexpr Change kBoost[5] = {{2, -1, -1, -1, 10},
                                       {-1, 2, -1, -1, 10},
                                       {-1, -1, 2, -1, 10},
                                       {-1, -1, -1, 2, 10},
                                       {-2, 1, -2, 1, 10}};
  // The silver here is received, not paid: a levy on building 1 lowers the noble rating by 2 and
  // brings in 20.
  static constexpr Change kLevy[5] = {{-1, 0, 0, 0, 10},
                                      {0, -2, 0, 0, 20},
                                      {0, 0, -1, 0, 10},
                                      {0, 0, 0, -1, 10},
                                      {1, -2, 1, -2, 5}};
  // Kinds beyond this one have no row. Both tables need a row for each kind up to kBuildingTown,
  // or the lookup below would run past their end.
  if (building > kBuildingTown) return 3;
  const Change& c = boost ? kBoost[building] : kLevy[building];
  estates.SetPriest(estates.GetPriest() + c.priest);
  estates.SetNoble(estates.GetNoble() + c.noble);
  estates.SetBurger(estates.GetBurger() + c.burger);
  estates.SetPeasant(estates.GetPeasant() + c.peasant);
  if (boost) {
    AddExpense(Ledger::kExpenseGifts, c.silver);
  } else {
    AddIncome(Ledger::kIncomeGifts, c.silver);
  }
  return 3;
}

// Charges the cost and places the marker on every machine; the host alone schedules the event that
// completes the work.
int CCountry::OnExecStartImprovement(CKVEvent* event) {
  const int number = ReadField(*event, CKVEvent_REQ_START_BUILD_IMPROVEMENT::kProvince);
  const int building = ReadField(*event, CKVEvent_REQ_START_BUILD_IMPROVEMENT::kBuilding);
  const CObjectId id = ReadField(*event, CKVEvent_REQ_START_BUILD_IMPROVEMENT::kConstruction);
  const int country = ReadField(*event, CKVEvent_REQ_START_BUILD_IMPROVEMENT::kCountry);
  CProvince* province = GetMapProvince(number);
  if (!province || !IsBuildingKind(building) || country != GetCountryId()) {
    LogLine("country %d: improvement %d in province %d refused", GetCountryId(), building, number);
    return 3;
  }
  const int level = province->GetBuildingLevel(building);
  CDate done = Today();
  // The time grows with the current level: 2 months up to level 3, 4 months from level 4, and 6
  // months from level 9, where both additions apply.
  int months = 2;
  if (level >= 4) months += 2;
  if (level >= 9) months += 2;
  done.AddMonths(months);
  AddExpense(Ledger::kExpenseImprovements,
             static_cast<float>(GetImprovementCost(number, building)));
  const CMapPoint anchor = province->anchors[building];
  // The marker and the finishing event carry the same id, which is how OnCancelConstruction later
  // finds the event that belongs to a marker.
  AddTrainingMarker(building, number, done, kConstructionLayerImprovement, anchor.x, anchor.y, id);
  if (receivers::IsServer()) {
    CKVPayloadEvent* finish = CreateEventOfClass(BuiltEventClass(_CKVEVT_FINISH_BUILD_IMPROVEMENT_),
                                                 _CKVEVT_FINISH_BUILD_IMPROVEMENT_, Id());
    finish->Set(CKVEvent_REQ_START_BUILD_IMPROVEMENT::kProvince, number);
    finish->Set(CKVEvent_REQ_START_BUILD_IMPROVEMENT::kBuilding, building);
    finish->Set(CKVEvent_REQ_START_BUILD_IMPROVEMENT::kConstruction, id);
    finish->Set(CKVEvent_REQ_START_BUILD_IMPROVEMENT::kCountry, GetCountryId());
    PostEventAt(finish, done);
  }
  return 3;
}

int CCountry::OnFinishImprovement(CKVEvent* event) {
  const int number = ReadField(*event, CKVEvent_REQ_START_BUILD_IMPROVEMENT::kProvince);
  const int building = ReadField(*event, CKVEvent_REQ_START_BUILD_IMPROVEMENT::kBuilding);
  CProvince* province = GetMapProvince(number);
  if (!province || !IsBuildingKind(building)) {
    LogLine("country %d: finished improvement %d in province %d refused", GetCountryId(), building,
            number);
    return 3;
  }
  const int level = province->GetBuildingLevel(building);
  // The level is read afresh on completion, so work that finds the building already at the cap
  // adds neither a level nor points.
  if (level >= kBuildingLevelCap) return 3;
  if (IsLocalPlayer()) PlaySound(16);
  province->SetBuildingLevel(building, level + 1);
  vp += 2.0f;
  return 3;
}

int CCountry::OnCancelConstruction(CKVEvent* event) {
  const CObjectId id = ReadField(*event, CKVEvent_KILL::kObject);
  CConstruction* construction = FindConstruction(id);
  // A marker that is already gone, or that belongs to another country, is left alone.
  if (!construction || construction->countryId != GetCountryId()) return 3;
  // Copied now because it is still needed at the very end, after the units are gone.
  const int province = construction->GetProvinceId();
  if (construction->kind == kConstructionUnitInTraining) {
    // The unit the marker stands for keeps the marker's id. A unit without one (raised
    // before units kept it) is known by its place and date: in training, due on the
    // marker's date, in the marker's province or (a fleet) in the sea its harbour opens onto.
    const CProvince* record = GetProvince(province);
    // Zero means no sea, so a province without one matches units by the province alone.
    const int sea = record ? record->harbourValue : 0;
    // The units are gathered first because the removal below changes unitsInTraining, which must
    // not happen while it is being walked.
    std::vector<CUnit*> withdrawn;
    for (CUnit* unit : unitsInTraining) {
      if (unit->trainingMarker == id) withdrawn.push_back(unit);
    }
    // The match by place and date is used only when no unit carries the marker's id, and it passes
    // over units that carry another marker.
    if (withdrawn.empty()) {
      for (CUnit* unit : unitsInTraining) {
        if (unit->trainingMarker.IsNull() && unit->completionDate == construction->completionDate &&
            (unit->location == province || (sea != 0 && unit->location == sea))) {
          withdrawn.push_back(unit);
        }
      }
    }
    const CountryServices& services = GetCountryServices();
    for (CUnit* unit : withdrawn) {
      // Without the service to ask, the unit counts as an army.
      const bool army = !services.unitIsArmy || services.unitIsArmy(unit);
      // The unit's own agent and the subscribers hear of it while the unit still exists.
      unit->Notify(army ? kNoticeArmyTrainingWithdrawn : kNoticeFleetTrainingWithdrawn);
      // The unit is marked dead and taken off the training list before it is deleted, so the list
      // never holds a pointer to a deleted unit.
      if (services.setUnitDead) services.setUnitDead(unit);
      unitsInTraining.Remove(unit);
      if (services.deleteUnit) services.deleteUnit(unit);
    }
  }
  // A cancelled improvement does not complete: its finishing event is withdrawn.
  g_Scheduler.ForEach([&](CKVEvent* pending) {
    if (pending->GetType() == _CKVEVT_FINISH_BUILD_IMPROVEMENT_ && pending->GetReceiver() == Id() &&
        ReadField(*pending, CKVEvent_REQ_START_BUILD_IMPROVEMENT::kConstruction) == id) {
      // The event is not removed from the scheduler during the walk; with no receiver left, it no
      // longer reaches this country.
      pending->SetReceiver(g_NullId);
    }
  });
  DispatchAndDeleteEvent(MakeExpireConstructionEvent(province, id, province));
  return 3;
}

// Countries made during a game

int CCountry::OnCreateCountry(CKVEvent* event) {
  const int id = ReadField(*event, kNewCountry);
  // Only an empty slot may be filled; an existing country is never replaced.
  if (!IsCountryNumber(id) || GetCountry(id)) {
    LogLine("country %d: making country %d refused", GetCountryId(), id);
    return 3;
  }
  CCountry* made = CreateCountry(id);
  if (!made) return 3;
  const int count = EntryCount(*event, CKVEvent_CREATE_COUNTRY::kEntries);
  for (int i = 0; i < count; ++i) {
    const int number = ReadEntry(*event, CKVEvent_CREATE_COUNTRY::kEntries, i);
    // A bad province number is skipped and the rest of the list is still handed over.
    if (number < 1 || number > kLastMapProvince) continue;
    if (CProvince* province = GetProvince(number)) province->SetOwner(made);
  }
  // Started only after the provinces have changed hands, so the new country already owns them at
  // this point.
  made->OnStart();
  made->relations->Init();
  // Init sets up the new country's own relations. The entries that the other countries hold for
  // its number are filled in here.
  for (CCountry* country : g_Countries) {
    if (!country || country == made) continue;
    if (Relation* entry = EntryOf(country, id)) {
      entry->id = id;
      entry->owner = country;
    }
  }
  made->LoadAIPreferences();
  return 3;
}

// Queries

bool CCountry::IsAlliedWith(int countryId) const {
  const Relation* entry = EntryOf(this, countryId);
  return entry && entry->alliance;
}

bool CCountry::IsAtWarWithId(int countryId) const {
  if (countryId == 0) return false;
  const Relation* entry = EntryOf(this, countryId);
  return entry && entry->war;
}

bool CCountry::HasMarriageWith(int countryId) const {
  const Relation* entry = EntryOf(this, countryId);
  return entry && entry->marriage;
}

bool CCountry::CanInviteToAlliance(int countryId) const {
  // Adds to CanAllyWith that the country exists and is not this one.
  return CanAllyWith(countryId) && OtherCountry(countryId, this);
}

bool CCountry::CanAllyWith(int countryId) const {
  return IsCountryNumber(countryId) && !IsAtWarWithId(countryId) && !IsAlliedWith(countryId);
}

bool CCountry::CanDeclareWar(int countryId) const {
  return IsCountryNumber(countryId) && !IsAlliedWith(countryId) && OtherCountry(countryId, this);
}

bool CCountry::CanProposeMarriage(int countryId) const {
  return IsCountryNumber(countryId) && !IsAtWarWithId(countryId) && !HasMarriageWith(countryId);
}

bool CCountry::CanActOn(int action, int countryId) const {
  return (action != 4 || treasury >= 10.0f) && OtherCountry(countryId, this);
}

// There is no stored capital: it is the first province in ownedprovinces, so it can change as
// provinces are won and lost. A country without provinces gets province 1.
CProvince* CCountry::GetCapitalProvince() const {
  for (int number : ownedprovinces) return GetProvince(number);
  return GetProvince(1);
}

// The price depends on the priest rating alone, not on the province or the building. Limits are
// strict, so a rating of 5.5 costs 20 and exactly 6 costs 18.
int CCountry::GetImprovementCost(int, int) const {
  const float priest = estates.GetPriest();
  if (priest < 2) return 30;
  if (priest < 4) return 24;
  if (priest < 6) return 20;
  if (priest < 8) return 18;
  return 16;
}

// Answers 0 when building may start, otherwise the code of the first test that fails. The order
// decides which reason the caller learns when several apply.
int CCountry::CheckBuildInProvince(int number, int building) const {
  const CProvince* province = GetMapProvince(number);
  if (!province || province->GetOwner() != this || !IsBuildingKind(building)) return 15;
  if (HasBuildingUnderWay(*province)) return 17;
  if (static_cast<float>(GetImprovementCost(number, building)) > treasury) return 18;
  const int level = province->GetBuildingLevel(building);
  if (level >= kBuildingLevelCap) return 19;
  const int church = province->GetBuildingLevel(kBuildingChurch);
  // Levels are those already reached, so the limits 4 and 9 guard the steps to 5 and 10. A castle
  // at level 4 gives 7 while the church is at 4, and 0 once the church is at 5.
  switch (building) {
    case kBuildingCastle:
      if (level >= 4 && church < 5) return 7;
      break;
    case kBuildingBarrack:
      if (level >= 4 && church < 5) return 7;
      if (level >= 9 && church < 10) return 7;
      break;
    case kBuildingFortress:
      if (level >= 4 && province->GetBuildingLevel(kBuildingCastle) < 5) return 12;
      if (level >= 9 && province->GetBuildingLevel(kBuildingTown) < 5) return 14;
      break;
    case kBuildingHarbour:
      if (level >= 4 && church < 5) return 7;
      if (level >= 9 && church < 10) return 8;
      break;
    // Kinds not named above depend on no other building.
    default:
      break;
  }
  return 0;
}

// A missing province or an unknown building counts as not ready.
bool CCountry::IsImprovementReady(int number, int building) const {
  const CProvince* province = GetMapProvince(number);
  return province && IsBuildingKind(building) && province->improvements[building].IsReady();
}
