/*
 * Reads scripted events from their text form and carries them out for one country at a time. Read
 * and ReadAction fill up to four lists of commands. Fire then serves two messages: an execute
 * message resolves the targets and, for the local player's country, shows the event or posts a
 * choice; the selection message that follows leads through ExecuteAction to ApplyCommand, which
 * changes the world. The two steps share targets_, keyed by country, and countryId_, which Fire
 * sets first because the accessors and later steps read it. Random results must agree between
 * machines, so the order and number of draws matter as much as their values.
 */
#include "world/events/game_event.h"

#include "core/text_format.h"

#include <algorithm>
#include <cstdio>

#include "core/error.h"
#include "core/event.h"
#include "core/event_payloads.h"
#include "core/event_types.h"
#include "core/game_clock.h"
#include "core/keywords.h"
#include "core/parse_context.h"
#include "core/text_database.h"
#include "core/tokenizer.h"
#include "platform/random.h"
#include "world/session/block_reading.h"
#include "world/country/country.h"
#include "world/country/country_notices.h"
#include "world/session/date_block.h"
#include "world/events/event_database.h"
#include "world/session/game_mode.h"
#include "world/map/province.h"
#include "world/country/tags.h"

namespace {

// Draws of a random land province before the ids are searched in order.
constexpr int kLandProvinceTries = 1000;
// Triggered events started from inside an action, one within the other.
constexpr int kMaxTriggerDepth = 16;

// Raised and lowered around the dispatch in ApplyCommand, so it counts trigger commands whose
// dispatch has not yet returned. It is shared by all events, which also bounds chains running
// through several of them.
int g_TriggerDepth = 0;


// An id without a province counts as not land, so callers may pass numbers that the map does not
// use.
bool IsLandProvince(int id) {
  const CProvince* province = ::GetMapProvince(id);
  return province && province->IsLand();
}

// The text of an integer token or an optionally signed decimal word; false otherwise.
bool DecimalValue(const CToken& token, int& value) {
  // The whole word must be digits after the sign: "-1" passes, while "-" alone and "12a" fail. On
  // failure the caller's value stays untouched.
  const char* p = token.text;
  if (*p == '-' || *p == '+') ++p;
  if (*p == '\0') return false;
  for (const char* q = p; *q; ++q) {
    if (*q < '0' || *q > '9') return false;
  }
  value = token.IntValue();
  return true;
}

// After a reported error: the statement's block value, then the rest of the block.
int SkipRest(CParseContext& context) {
  // A plain value is already consumed, but a "{" has opened a block that must be closed first.
  // Each caller that receives the -2 then skips its own enclosing block, one level at a time.
  if (context.value.Is(kTokenLeftCurly)) SkipBlock(context);
  SkipBlock(context);
  return -2;
}

// The event's own generator: the same numbers on every machine that applies it, drawn
// without touching the game generator.
using TargetDraw = platform::LcgRandom;

// The province at position draw mod count of the country's owned provinces; 0 for none.
int DrawOwnedProvince(const CCountry& country, TargetDraw& draw) {
  const int count = country.ownedprovinces.Count();
  // No number is drawn for a country without provinces, and the check also prevents a division by
  // zero below.
  if (count <= 0) return 0;
  // A draw of 17 with 5 provinces gives position 2, the third id in the list. The result therefore
  // depends on the list's order, not just on its contents.
  int position = draw.Next() % count;
  for (int id : country.ownedprovinces) {
    if (position-- == 0) return id;
  }
  return 0;
}

// Draws until a land province; searched in id order after too many draws; 0 when the map
// has none.
int DrawLandProvince(TargetDraw& draw) {
  for (int i = 0; i < kLandProvinceTries; ++i) {
    // The range starts at 0 and may hit sea or unused ids, which are simply drawn again. The limit
    // on tries keeps a map without land from looping forever.
    const int id = draw.Next() % (kLastMapProvince + 1);
    if (IsLandProvince(id)) return id;
  }
  for (int id = kFirstMapProvince; id <= kLastMapProvince; ++id) {
    if (IsLandProvince(id)) return id;
  }
  return 0;
}

// The types for which ApplyCommand takes "which" as a province number. For these alone Resolve
// reads 0 and -1 as a request to draw one; elsewhere 0 is an ordinary index, such as the first
// troop type.
bool TargetsProvince(int type) {
  return type == kCommandTrade || type == kCommandGrain || type == kCommandTax ||
         type == kCommandRevolt || type == kCommandBlock;
}

// Action returns a reference, so a choice out of range needs a list that outlives the call.
const CList<CEventCommand*> g_NoCommands;

}  // namespace

// Words of several families share one numbering, and the command's type decides what the number
// indexes. Noble and spear both give 0: a loyalty command takes it as the noble estate, a recruit
// command as troop type 0. The -1 lets CEventCommand::Read go on to country tags and plain
// numbers.
int EventTargetWord(int keywordId) {
  switch (keywordId) {
    case kKeywordSpear:
    case kKeywordLedung:
    case kKeywordChurch:
    case kKeywordNoble:
      return 0;
    case kKeywordSword:
    case kKeywordKorr:
    case kKeywordCastle:
    case kKeywordPriest:
      return 1;
    case kKeywordHorse:
    case kKeywordKravell:
    case kKeywordMarket:
    case kKeywordBurger:
      return 2;
    case kKeywordKnight:
    case kKeywordFarm:
    case kKeywordPeasant:
      return 3;
    case kKeywordCrossbow:
    case kKeywordCity:
      return 4;
    case kKeywordBarrack:
      return 5;
    case kKeywordFortress:
      return 6;
    case kKeywordHarbour:
      return 7;
    default:
      return -1;
  }
}

// A word that is not listed does not fail the read; the command becomes a silver one and pays its
// value as income.
int EventCommandTypeOf(int keywordId) {
  switch (keywordId) {
    case kKeywordChangelevel:
      return kCommandChangeLevel;
    case kKeywordSilver:
      return kCommandSilver;
    case kKeywordHonor:
      return kCommandHonor;
    case kKeywordLoyalty:
      return kCommandLoyalty;
    case kKeywordRelation:
      return kCommandRelation;
    case kKeywordDiplomacy:
      return kCommandDiplomacy;
    case kKeywordRecruit:
      return kCommandRecruit;
    case kKeywordRecruitpool:
      return kCommandRecruitPool;
    case kKeywordTroopprice:
      return kCommandTroopPrice;
    case kKeywordTroop:
      return kCommandTroop;
    case kKeywordGarrison:
      return kCommandGarrison;
    case kKeywordDurability:
      return kCommandDurability;
    case kKeywordBuild:
      return kCommandBuild;
    case kKeywordShip:
      return kCommandShip;
    case kKeywordShipprice:
      return kCommandShipPrice;
    case kKeywordTrade:
      return kCommandTrade;
    case kKeywordGrain:
      return kCommandGrain;
    case kKeywordTax:
      return kCommandTax;
    case kKeywordTrigger:
      return kCommandTrigger;
    case kKeywordRevolt:
      return kCommandRevolt;
    case kKeywordBlock:
      return kCommandBlock;
    default:
      return kCommandSilver;
  }
}

std::string ReplaceEventPlaceholder(const std::string& text, const std::string& replacement) {
  // "%t", the form of address, is filled after this.
  std::string out = FormatText(text, {FormatArg::Str(replacement)}, "t");
  // Cut after the replacement, because the inserted name can lengthen the text.
  if (out.size() > kEventTextMax) out.resize(kEventTextMax);
  return out;
}

// CEventCommand

int CEventCommand::Read(CParseContext& context) {
  // Returns 0 after the closing "}", -1 at the end of the file and -2 after a reported error. Keys
  // may come in any order, and a repeated one overwrites the earlier value.
  for (;;) {
    const int statement = context.ReadStatement();
    if (statement == 1) {
      const CToken& value = context.value;
      switch (context.key.kind) {
        case kKeywordType:
          type = EventCommandTypeOf(value.kind);
          break;
        case kKeywordValue:
          this->value = value.IntValue();
          break;
        case kKeywordWhich: {
          // Tried in a fixed order: target word, country tag, then number. A text that fits none
          // gives 0, which for a province command means a drawn province of the country.
          const int word = EventTargetWord(value.kind);
          int number = 0;
          if (word >= 0) {
            which = word;
          } else if (const int country = GetCountryIdByTag(value.text); country > 0) {
            which = country;
          } else if (DecimalValue(value, number)) {
            which = number;
          } else {
            which = 0;
          }
          break;
        }
        default:
          context.ReportError("unknown lhs in command");
          return SkipRest(context);
      }
      continue;
    }
    if (const int end = AfterStatements(context); end <= 0) return end;
  }
}

// CGameEvent

CGameEvent::CGameEvent() = default;

// The event owns its commands, which ReadAction allocates.
CGameEvent::~CGameEvent() {
  for (CList<CEventCommand*>& action : actions_) {
    for (CEventCommand* command : action) delete command;
    action.RemoveAll();
  }
}

void CGameEvent::SetEventId(int number) { SetId(kIdKindScriptedEvent, number); }

CCountry* CGameEvent::GetCountry() const { return ::GetCountry(countryId_); }

// Speaks for the country last fired. It gives 0 when nothing was resolved for that country, and
// also when the country owned no province at the draw.
int CGameEvent::GetProvinceId() const {
  const auto found = targets_.find(countryId_);
  return found == targets_.end() ? 0 : found->second.province;
}

CProvince* CGameEvent::GetProvince() const {
  const int id = GetProvinceId();
  return id == 0 ? nullptr : ::GetProvince(id);
}

const CList<CEventCommand*>& CGameEvent::Action(int choice) const {
  if (choice < 0 || choice >= kEventActionCount) return g_NoCommands;
  return actions_[choice];
}

// Gives 0 when all four lists are empty. Posting that choice is harmless, since ExecuteAction then
// finds no commands to run.
int CGameEvent::FirstAction() const {
  for (int choice = 0; choice < kEventActionCount; ++choice) {
    if (!actions_[choice].IsEmpty()) return choice;
  }
  return 0;
}

// Before the country's targets are resolved, the value from the data file is returned, which may
// still be the 0 or -1 that asks for a draw. A bad action or index gives 0.
int CGameEvent::ResolvedTarget(int action, int index) const {
  if (action < 0 || action >= kEventActionCount || index < 0) return 0;
  const auto found = targets_.find(countryId_);
  if (found != targets_.end()) {
    const std::vector<int>& which = found->second.which[action];
    return index < static_cast<int>(which.size()) ? which[index] : 0;
  }
  for (const CEventCommand* command : actions_[action]) {
    if (index-- == 0) return command->which;
  }
  return 0;
}

int CGameEvent::ReadAction(CParseContext& context, CList<CEventCommand*>& action) {
  for (;;) {
    const int statement = context.ReadStatement();
    if (statement == 1) {
      if (context.key.kind != kKeywordCommand || !context.value.Is(kTokenLeftCurly)) {
        context.ReportError("unknown lhs in command");
        return SkipRest(context);
      }
      auto* command = new CEventCommand();
      // Appended before it is read, so the event's destructor frees the command even when the read
      // fails.
      action.Append(command);
      const int result = command->Read(context);
      if (result == -2) {
        // The command has skipped to its own end, so this passes the rest of the action. Read does
        // the same for the event around it.
        SkipBlock(context);
        return -2;
      }
      if (result == -1) return -1;
      continue;
    }
    if (const int end = AfterStatements(context); end <= 0) return end;
  }
}

int CGameEvent::Read(CParseContext& context) {
  for (;;) {
    const int statement = context.ReadStatement();
    if (statement == 1) {
      const CToken& value = context.value;
      int result = 0;
      switch (context.key.kind) {
        case kKeywordId:
          SetEventId(value.IntValue());
          break;
        case kKeywordCountry:
          // An unknown tag may give a negative id; it is raised to 0, so the event has no country
          // of its own.
          fileCountryId = std::max(0, GetCountryIdByTag(value.text));
          break;
        case kKeywordDate:
          if (!value.Is(kTokenLeftCurly)) {
            context.ReportError("unknown lhs in game-event");
            return SkipRest(context);
          }
          result = ReadDateBlock(context, date);
          if (result == -2) {
            SkipBlock(context);
            return -2;
          }
          if (result == -1) return -1;
          break;
        case kKeywordStyle:
          style = value.IntValue();
          break;
        case kKeywordRandom:
          random = value.Is(kKeywordYes);
          break;
        case kKeywordActionA:
        case kKeywordActionB:
        case kKeywordActionC:
        case kKeywordActionD:
          if (!value.Is(kTokenLeftCurly)) {
            context.ReportError("unknown lhs in command");
            return SkipRest(context);
          }
          // The keyword's distance from kKeywordActionA is the choice number, so the four keywords
          // must be consecutive. ReadAction appends, so a repeated key adds to the list.
          result = ReadAction(context, actions_[context.key.kind - kKeywordActionA]);
          if (result == -2) {
            SkipBlock(context);
            return -2;
          }
          if (result == -1) return -1;
          break;
        default:
          context.ReportError("unknown lhs in game-event");
          return SkipRest(context);
      }
      continue;
    }
    if (const int end = AfterStatements(context); end <= 0) return end;
  }
}

// Draws the targets for one country. Event id and country are shifted apart before the XOR so that
// they seed different streams: number 5, event 3 and country 2 give 0x02030005. The number must be
// the same on all machines, or their targets would differ.
void CGameEvent::Resolve(int countryId, int number) {
  CCountry* country = ::GetCountry(countryId);
  if (!country) return;
  // Seeded from what the fire event carries, so every machine draws the same targets.
  TargetDraw draw(static_cast<std::uint32_t>(number) ^
                  (static_cast<std::uint32_t>(EventId()) << 16) ^
                  (static_cast<std::uint32_t>(countryId) << 24));
  // An existing entry is kept, and "made" tells the country's first firing from a later one.
  auto [entry, made] = targets_.try_emplace(countryId);
  Targets& targets = entry->second;
  for (int choice = 0; choice < kEventActionCount; ++choice) {
    std::vector<int>& which = targets.which[choice];
    // Targets are matched to commands by position. A kept list of another length cannot be
    // matched, so it starts again from the file's values.
    if (made || which.size() != static_cast<std::size_t>(actions_[choice].Count())) {
      which.clear();
      for (const CEventCommand* command : actions_[choice]) which.push_back(command->which);
    }
    // Drawn anew at each firing and once for each choice, so the draw for the last choice is the
    // one that stays. Each draw also advances the generator; leaving one out would change the
    // targets that follow.
    targets.province = DrawOwnedProvince(*country, draw);
    int index = 0;
    for (const CEventCommand* command : actions_[choice]) {
      // The index moves on before the type test, so skipped commands still keep their place in the
      // list.
      int& target = which[index++];
      if (!TargetsProvince(command->type)) continue;
      // A resolved target stays for the country's later firings.
      if (target == 0) target = DrawOwnedProvince(*country, draw);
      // A country without provinces leaves the target at 0, so the next firing tries again.
      // Numbers other than 0 and -1 stay as the file gave them.
      if (target == -1) target = DrawLandProvince(draw);
    }
  }
}

// Needs countryId_ set and Resolve done, because the province name comes from the resolved
// targets. With no province the placeholder becomes empty text.
void CGameEvent::BuildTexts(const std::string& personalName) {
  shown = true;
  const CProvince* province = GetProvince();
  const std::string provinceName = province ? province->GetName() : "";
  char key[64];
  std::snprintf(key, sizeof key, "EVENTNAME%d", EventId());
  // One event id puts a person's name in its title. Its description, like those of the others,
  // still gets the province name.
  title_ = ReplaceEventPlaceholder(GetText(key),
                                   EventId() == kNamedTitleEventId ? personalName : provinceName);
  SetName(title_.c_str());
  std::snprintf(key, sizeof key, "EVENTDESC%d", EventId());
  description_ = ReplaceEventPlaceholder(GetText(key), provinceName);
  if (const auto replace = GetCountryNotices().replaceMasterCall) replace(description_);
  // The notice hook may have lengthened the text after the first cut.
  if (description_.size() > kEventTextMax) description_.resize(kEventTextMax);
}

// Returns 0 for a message of another type and 3 for one that was dealt with, including one dropped
// because its country does not exist.
int CGameEvent::Fire(CKVEvent* event) {
  if (!event) return 3;
  const int type = event->GetType();
  if (type != _CKVEVT_EXECUTE_EVENT_ && type != _CKVEVT_SET_EVENTSELECTION_) return 0;
  const CObjectId countryId = ReadField(*event, CKVEvent_EXECUTE_EVENT::kCountry);
  CCountry* country = countryId.type == kIdKindCountry ? ::GetCountry(countryId.number) : nullptr;
  if (!country) {
    LogLine("scripted event %d: no country %d; dropped", EventId(), countryId.number);
    return 3;
  }
  countryId_ = countryId.number;
  // The same field has two meanings: in an execute message it is the number that seeds the draws,
  // in a selection message the chosen action.
  const int number = ReadField(*event, CKVEvent_EXECUTE_EVENT::kAction);
  // Nothing is resolved again here. The action uses the targets stored when the execute message
  // came, which are the ones the player was shown.
  if (type == _CKVEVT_SET_EVENTSELECTION_) {
    ExecuteAction(number);
    return 3;
  }
  Resolve(countryId_, number);
  // The personal name is taken on every machine, so the name lists stay alike.
  std::string personalName;
  if (EventId() == kNamedTitleEventId) {
    if (CEventDatabase* database = GetEventDatabase()) {
      // The unsigned product wraps at 2 to the power 32. Number 1 and country 2 give the seed
      // 2654435763. This generator is separate from the one in Resolve, so taking a name does not
      // shift the target draws.
      const int draw = platform::LcgRandom(static_cast<std::uint32_t>(number) * 2654435761u +
                                           static_cast<std::uint32_t>(countryId_))
                           .Next();
      personalName = database->GetRandomName(countryId_, draw);
    }
  }
  const CountryNotices& notices = GetCountryNotices();
  // Shared state must be changed above this line, since what follows runs just where the country
  // is the local player's and events are on.
  if (country != g_PlayerCountry || (notices.eventsOff && notices.eventsOff())) return 3;
  BuildTexts(personalName);
  if (notices.showScriptedEvent) {
    notices.showScriptedEvent(this);
  } else {
    // Without a window to show the event, the first action that has commands is chosen at once.
    PostChoice(FirstAction());
  }
  return 3;
}

// The choice is not carried out here but sent as a message that returns through Fire. It carries
// the country, because another firing may change countryId_ before it arrives.
void CGameEvent::PostChoice(int choice) {
  auto* selection = new CKVEvent_EXECUTE_EVENT(_CKVEVT_SET_EVENTSELECTION_, Id());
  selection->SetDate(Today());
  selection->Set(CKVEvent_EXECUTE_EVENT::kEvent, Id());
  selection->Set(CKVEvent_EXECUTE_EVENT::kCountry, CObjectId(kIdKindCountry, countryId_));
  selection->Set(CKVEvent_EXECUTE_EVENT::kAction, choice);
  DispatchInHostOrder(selection);
}

void CGameEvent::ExecuteAction(int choice) {
  if (choice < 0 || choice >= kEventActionCount) return;
  // Copied because a trigger command can fire this same event for another country and so change
  // countryId_ while the loop runs.
  const int countryId = countryId_;
  CCountry* country = ::GetCountry(countryId);
  if (!country) return;
  // The targets as they stand now: a triggered event may fire this one again meanwhile.
  int province = 0;
  std::vector<int> which;
  if (const auto found = targets_.find(countryId); found != targets_.end()) {
    province = found->second.province;
    which = found->second.which[choice];
  }
  std::vector<CEventCommand> commands;
  for (const CEventCommand* command : actions_[choice]) commands.push_back(*command);
  // A country already beaten at the start still gets the whole action; only one that becomes
  // beaten during it stops the loop.
  const bool wasBeaten = country->beaten;
  for (std::size_t i = 0; i < commands.size(); ++i) {
    // A command of the action may have annexed the country.
    country = ::GetCountry(countryId);
    if (!country || (country->beaten && !wasBeaten)) {
      LogLine("scripted event %d: country %d is gone; the action stops", EventId(), countryId);
      return;
    }
    // Without resolved targets the list is empty, and each command falls back on the value from
    // the file.
    const int target = i < which.size() ? which[i] : commands[i].which;
    ApplyCommand(commands[i], target, province, *country);
  }
}

namespace {
// A base changed by an event stays within the bases a saved game may hold.
void AddToBase(int& base, int value) {
  // The sum is made in 64 bits, so a large value cannot overflow before the clamp. Bases may go
  // below zero, down to the negative limit.
  base = static_cast<int>(std::clamp<std::int64_t>(std::int64_t{base} + value, -kMaxProvinceBase,
                                                    kMaxProvinceBase));
}
}  // namespace

// "which" is an index or an id depending on the command's type, while "province" is the one drawn
// for the event. A number outside the range of its type makes the command do nothing.
void CGameEvent::ApplyCommand(const CEventCommand& command, int which, int province,
                              CCountry& country) {
  const int value = command.value;
  const bool troop = which >= 0 && which < kTroopTypeCount;
  const bool ship = which >= 0 && which < kShipTypeCount;
  // Looked up whatever the type, so for a troop command it may be an unrelated province. Use it
  // just in the cases that take a province number.
  CProvince* target = ::GetMapProvince(which);
  CProvince* own = ::GetMapProvince(province);
  switch (command.type) {
    case kCommandChangeLevel:
      // Changes the event's own province; "which" is the building kind. Level 1 with value -3 ends
      // at 0, not -2.
      if (own && which >= 0 && which < kBuildingKindCount) {
        // Within the levels a saved game may hold, so the game never writes a save it
        // refuses to read.
        own->SetBuildingLevel(which, static_cast<int>(std::clamp<std::int64_t>(
                                         std::int64_t{own->GetBuildingLevel(which)} + value, 0,
                                         kMaxBuildingLevel)));
      }
      break;
    case kCommandSilver:
      country.AddIncome(kEventIncomeCategory, static_cast<float>(value));
      break;
    case kCommandHonor:
      country.AddVictoryPoints(static_cast<float>(value));
      break;
    case kCommandLoyalty: {
      CEstateRatings& estates = country.estates;
      const float change = static_cast<float>(value);
      // The numbers follow EventTargetWord: noble 0, priest 1, burger 2, peasant 3. Any other
      // number changes no estate.
      if (which == 0) estates.SetNoble(estates.GetNoble() + change);
      if (which == 1) estates.SetPriest(estates.GetPriest() + change);
      if (which == 2) estates.SetBurger(estates.GetBurger() + change);
      if (which == 3) estates.SetPeasant(estates.GetPeasant() + change);
      break;
    }
    case kCommandRelation:
      // A country has no relation with itself, and the other one must exist.
      if (which != country.GetCountryId() && ::GetCountry(which)) {
        country.ChangeRelation(which, static_cast<float>(value));
      }
      break;
    case kCommandRecruit:
      // The value is a switch: 0 forbids the troop type, anything else allows it.
      if (troop) country.troopAllowed[which] = value != 0;
      break;
    case kCommandRecruitPool:
      // Adds to the grain price bonus, so repeated firings accumulate and a negative value lowers
      // it. The silver price and toughness bonuses below work the same way.
      if (troop) country.troopGrainPriceBonus[which] += value;
      break;
    case kCommandTroopPrice:
      if (troop) country.troopSilverPriceBonus[which] += value;
      break;
    case kCommandDurability:
      if (troop) country.troopToughnessBonus[which] += value;
      break;
    case kCommandBuild:
      if (ship) country.shipAllowed[which] = value != 0;
      break;
    case kCommandShipPrice:
      if (ship) country.shipPriceBonus[which] += value;
      break;
    case kCommandTroop:
      // Decided on the host; the others get the army through _CKVEVT_CREATE_ARMY_.
      if (troop && own && value > 0 && game::IsServer()) {
        int troops[kTroopTypeCount] = {};
        troops[which] = value;
        country.RequestCreateArmy(NewObjectId(), province, troops);
      }
      break;
    case kCommandShip:
      // A fleet also needs a harbour in the event's province; without one the command does
      // nothing.
      if (ship && own && own->harbourValue != 0 && value > 0 && game::IsServer()) {
        int ships[kShipTypeCount] = {};
        ships[which] = value;
        country.RequestCreateFleet(NewObjectId(), province, ships);
      }
      break;
    case kCommandTrade:
      if (target) AddToBase(target->tradeBase, value);
      break;
    case kCommandGrain:
      if (target) AddToBase(target->grainBase, value);
      break;
    case kCommandTax:
      if (target) AddToBase(target->taxBase, value);
      break;
    case kCommandTrigger: {
      // Every machine draws; the host alone starts the event.
      const bool hit = platform::GameRand() % 100 < value;
      // With value 30 the remainders 0 to 29 hit, so the value is a chance in percent. Moving the
      // host test ahead of the draw would make the game generators drift apart.
      if (!hit || !game::IsServer()) break;
      if (g_TriggerDepth >= kMaxTriggerDepth) {
        LogLine("scripted event %d: trigger of event %d nested too deep; dropped", EventId(),
                which);
        break;
      }
      // Addressed to the game listener, which finds the event by its number; this event need not
      // know whether it exists. The started event gets the same country.
      auto* start = new CKVEvent_EXECUTE_EVENT(_CKVEVT_EXECUTE_EVENT_, g_GameListenerId);
      start->SetDate(Today());
      start->Set(CKVEvent_EXECUTE_EVENT::kEvent, CObjectId(kIdKindScriptedEvent, which));
      start->Set(CKVEvent_EXECUTE_EVENT::kCountry,
                 CObjectId(kIdKindCountry, country.GetCountryId()));
      ++g_TriggerDepth;
      // The depth must be raised before the dispatch and lowered after it, as the started event
      // may reach this case again before the call returns.
      DispatchEventByRole(start);
      --g_TriggerDepth;
      break;
    }
    case kCommandRevolt: {
      // Every machine draws, so the generators stay in step; the host's outcome reaches
      // every machine as _CKVEVT_REVOLT_.
      const bool hit = platform::GameRand() % 100 < value;
      // The chance works as for a trigger, and the target is tested after the draw so that a
      // missing or sea province does not change how many numbers are used.
      if (hit && game::IsServer() && target && target->IsLand()) {
        DispatchEventNow(CreateEventOfClass(BuiltEventClass(_CKVEVT_REVOLT_), _CKVEVT_REVOLT_,
                                            CObjectId(kIdKindProvince, which)));
      }
      break;
    }
    case kCommandBlock:
      if (target) {
        if (CEventDatabase* database = GetEventDatabase()) {
          // The value counts days from today: 30 blocks the province until the date 30 days ahead.
          // A new date replaces the old one, even when the old one was later.
          CDate until = Today();
          until.AddDays(value);
          database->SetBlockDate(which, until);
        }
      }
      break;
    case kCommandDiplomacy:
    case kCommandGarrison:
    default:
      break;
  }
}
