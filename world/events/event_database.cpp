/*
 * Owns the scripted events and the name lists, and decides when events start. Loading files dated
 * starts in the local event queue; a start that comes due enters through ExecuteEvent, and
 * StartEvent binds the event to its country and, for a human player, sends it on to the event
 * itself. Starting a random event also schedules the next one for that country, which keeps the
 * chain running. Names leave their list when given out and are remembered with the country, so a
 * saved game can replay them.
 */
#include "world/events/event_database.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "core/error.h"
#include "core/event.h"
#include "core/event_payloads.h"
#include "core/event_types.h"
#include "core/file.h"
#include "core/game_clock.h"
#include "core/keywords.h"
#include "core/parse_context.h"
#include "core/tokenizer.h"
#include "platform/random.h"
#include "world/country/country.h"
#include "world/events/game_event.h"
#include "world/session/block_reading.h"
#include "world/session/game_mode.h"
#include "world/session/globals.h"

namespace {


constexpr int kNorwayId = 2;
constexpr int kDenmarkId = 3;
constexpr int kScaniaId = 6;

// Random events come 10 to 59 steps of this many days ahead.
constexpr int kRandomStepDays = 5;

// Addressed to the game listener, the receiver ExecuteEvent insists on. The number travels in the
// action field: 0 for dated starts, a random draw for the others.
CKVEvent_EXECUTE_EVENT* MakeStart(int eventId, int countryId, int number) {
  auto* start = new CKVEvent_EXECUTE_EVENT(_CKVEVT_EXECUTE_EVENT_, g_GameListenerId);
  start->Set(CKVEvent_EXECUTE_EVENT::kEvent, CObjectId(kIdKindScriptedEvent, eventId));
  start->Set(CKVEvent_EXECUTE_EVENT::kCountry, CObjectId(kIdKindCountry, countryId));
  start->Set(CKVEvent_EXECUTE_EVENT::kAction, number);
  return start;
}

}  // namespace

CEventDatabase* GetEventDatabase() { return g_Globals.eventDatabase; }

// The order matters: AddEvent consults scheduleRestored_ while the events load, and
// RestoreSchedule needs the names and events already in place.
CEventDatabase::CEventDatabase() {
  std::optional<SavedEventSchedule> saved = TakeSavedEventSchedule();
  // On the host the saved event queue holds the starts; the others file their own.
  scheduleRestored_ = saved.has_value() && game::IsServer();
  LoadNames();
  LoadEvents();
  if (saved) RestoreSchedule(*saved);
}

CEventDatabase::CEventDatabase(EmptyTag) {}

CEventDatabase::~CEventDatabase() {
  for (CGameEvent* event : events_) delete event;
  events_.RemoveAll();
}

void CEventDatabase::LoadNameList(const char* path, std::vector<std::string>& names) {
  CCsvFile file(path);
  const int lines = file.CountLines();
  for (int i = 0; i < lines; ++i) {
    std::string name;
    // The line count is only an upper limit; the first cell that cannot be read ends the list.
    if (!file.ReadCell(name, kNameMax)) break;
    names.push_back(std::move(name));
  }
}

void CEventDatabase::LoadNames() {
  LoadNameList(kSwedishNames, swedish_);
  LoadNameList(kDanishNames, danish_);
  LoadNameList(kNorwegianNames, norwegian_);
}

// Stops at the first stray brace or foreign statement, keeping the events loaded up to there.
void CEventDatabase::LoadEvents(const char* path) {
  CParseContext context(path, "r");
  if (!context.IsOpen()) return;
  CTokenizer& tokenizer = *context.Tokenizer();
  for (;;) {
    const int statement = context.ReadStatement();
    if (statement == -1) break;
    if (statement == 0) {
      tokenizer.Next();
      break;
    }
    if (statement == -2) continue;
    if (context.key.kind != kKeywordEvent || !context.value.Is(kTokenLeftCurly)) {
      context.ReportError("unknown data defined in event database");
      break;
    }
    auto* event = new CGameEvent();
    const int result = event->Read(context);
    // Added after reading, because AddEvent relies on the event's id, date and random flag. An
    // event cut off by the end of the file is added as well.
    AddEvent(event);
    if (result == -1) break;
  }
  context.Close();
}

// Takes ownership; the destructor deletes the event. Random events go into the draw table and get
// no dated start. One that finds the table full can still be found by id but is never drawn.
void CEventDatabase::AddEvent(CGameEvent* event) {
  if (!event) return;
  events_.Append(event);
  if (event->random) {
    if (randomCount_ < kRandomTableSize) {
      randomTable_[randomCount_++] = event->Id();
    } else {
      LogLine("scripted event %d: the random table is full", event->EventId());
    }
    return;
  }
  // An event dated today or earlier gets no start.
  if (Today() >= event->date || scheduleRestored_) return;
  if (event->fileCountryId != 0) {
    PostLocalEventAt(MakeStart(event->EventId(), event->fileCountryId, 0), event->date);
    return;
  }
  // Without a country of its own the event gets one start for each major country.
  for (int id = 0; id < kCountrySlotCount; ++id) {
    const CCountry* country = g_Countries[id];
    if (country && country->major) {
      PostLocalEventAt(MakeStart(event->EventId(), id, 0), event->date);
    }
  }
}

int CEventDatabase::ExecuteEvent(CKVEvent* event) {
  if (!event || event->GetType() != _CKVEVT_EXECUTE_EVENT_) return 0;
  if (event->GetReceiver() != g_GameListenerId) return 0;
  return StartEvent(event);
}

CGameEvent* CEventDatabase::FindEvent(int eventId) const {
  // The cast gives null both when nothing has this id and when the receiver is not a scripted
  // event.
  return dynamic_cast<CGameEvent*>(FindReceiver(CObjectId(kIdKindScriptedEvent, eventId)));
}

// Answers 3 whether the event starts or is dropped for want of an event or a country.
int CEventDatabase::StartEvent(CKVEvent* event) {
  const CObjectId eventId = ReadField(*event, CKVEvent_EXECUTE_EVENT::kEvent);
  const CObjectId countryId = ReadField(*event, CKVEvent_EXECUTE_EVENT::kCountry);
  CGameEvent* scripted = eventId.type == kIdKindScriptedEvent ? FindEvent(eventId.number) : nullptr;
  if (!scripted) {
    LogLine("scripted event %d does not exist; dropped", eventId.number);
    return 3;
  }
  CCountry* country = countryId.type == kIdKindCountry ? GetCountry(countryId.number) : nullptr;
  if (!country) return 3;
  const int id = country->GetCountryId();
  scripted->SetCountry(id);
  // Drawn for every human player's country on every machine that starts the event, so the
  // generators stay in step; the number decides the event's targets everywhere.
  if (g_ControlTypes[id] != kControlComputer) {
    const int number = platform::GameRand();
    if (country->IsLocalPlayer()) {
      auto* fire = MakeStart(scripted->EventId(), id, number);
      // Redirected from the listener to the scripted event, so ExecuteEvent does not take it for a
      // fresh start.
      fire->SetReceiver(scripted->Id());
      fire->SetDate(Today());
      DispatchInHostOrder(fire);
    }
  }
  if (scripted->random) ScheduleRandomEvent(id);
  return 3;
}

// The drawn entry stays in the table, so the same event can come up again. A complete run uses
// three random numbers, in the order event, delay, number; changing that order would change the
// outcome for the same generator state.
void CEventDatabase::ScheduleRandomEvent(int countryId) {
  if (randomCount_ == 0) return;
  int k = platform::GameRand() % randomCount_;
  // A negative draw leaves a negative remainder, which falls back to the first entry.
  if (k < 0 || k >= kRandomTableSize) k = 0;
  const CObjectId& id = randomTable_[k];
  if (!FindEvent(id.number)) return;
  CDate date = Today();
  // A draw of 130 gives 130 % 50 + 10 = 40 steps, or 200 days.
  date.AddDays(static_cast<std::int64_t>(platform::GameRand() % 50 + 10) * kRandomStepDays);
  PostLocalEventAt(MakeStart(id.number, countryId, platform::GameRand()), date);
}

// Ids 3 and 6 share one list, so a name given to one is gone for the other.
std::vector<std::string>& CEventDatabase::NamesOf(int countryId) {
  if (countryId == kNorwayId) return norwegian_;
  if (countryId == kDenmarkId || countryId == kScaniaId) return danish_;
  return swedish_;
}

const std::vector<std::string>& CEventDatabase::NamesOf(int countryId) const {
  return const_cast<CEventDatabase*>(this)->NamesOf(countryId);
}

std::string CEventDatabase::GetRandomName(int countryId) {
  // Returns before drawing, so an empty list uses up no random number.
  if (NamesOf(countryId).empty()) return {};
  return GetRandomName(countryId, platform::GameRand());
}

std::string CEventDatabase::GetRandomName(int countryId, int draw) {
  std::vector<std::string>& names = NamesOf(countryId);
  if (names.empty()) return {};
  // With five names, a draw of -7 becomes 7 % 5 = 2 and picks the third.
  const std::size_t n = static_cast<std::size_t>(draw < 0 ? -draw : draw) % names.size();
  std::string name = std::move(names[n]);
  names.erase(names.begin() + static_cast<std::ptrdiff_t>(n));
  givenNames_.emplace_back(countryId, name);
  return name;
}

bool CEventDatabase::TakeName(int countryId, const std::string& name) {
  std::vector<std::string>& names = NamesOf(countryId);
  const auto found = std::find(names.begin(), names.end(), name);
  if (found == names.end()) return false;
  // Only the first match goes; a duplicate further down the list can still be given.
  names.erase(found);
  givenNames_.emplace_back(countryId, name);
  return true;
}

const CObjectId& CEventDatabase::RandomEntry(int index) const {
  // Static because the function answers a reference, which must outlive the call.
  static const CObjectId kNone;
  return index >= 0 && index < randomCount_ ? randomTable_[index] : kNone;
}

CDate CEventDatabase::GetBlockDate(int province) const {
  if (province < 0 || province >= static_cast<int>(blockDates_.size())) return {};
  return blockDates_[province];
}

void CEventDatabase::SetBlockDate(int province, const CDate& date) {
  if (province < 0 || province >= static_cast<int>(blockDates_.size())) return;
  blockDates_[province] = date;
}

// Replaying names through TakeName removes them from the lists and records them as given again, so
// they are not handed out twice. Targets of an event that is no longer loaded are passed over.
void CEventDatabase::RestoreSchedule(const SavedEventSchedule& saved) {
  for (const auto& [countryId, name] : saved.names) {
    if (!TakeName(countryId, name)) {
      LogLine("saved game: the name %s is in no list; passed over", name.c_str());
    }
  }
  for (const auto& [province, date] : saved.blockDates) SetBlockDate(province, date);
  for (const SavedEventSchedule::Resolved& resolved : saved.targets) {
    CGameEvent* event = FindEvent(resolved.eventId);
    if (!event) continue;
    CGameEvent::Targets targets;
    targets.province = resolved.province;
    for (int k = 0; k < kEventActionCount; ++k) targets.which[k] = resolved.which[k];
    event->RestoreTargets(resolved.countryId, targets);
  }
}
