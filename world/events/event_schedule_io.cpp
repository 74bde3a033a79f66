// The eventschedule block of saved games: what the scripted events did already (block
// dates, resolved targets, given names). Their pending starts are in the saved event queue.
#include <optional>
#include <vector>

#include "core/data_node.h"
#include "core/keywords.h"
#include "core/object_id.h"
#include "core/parse_context.h"
#include "core/tokenizer.h"
#include "world/country/tags.h"
#include "world/events/event_database.h"
#include "world/events/game_event.h"
#include "world/map/map_tables.h"
#include "world/session/block_reading.h"
#include "world/session/date_block.h"
#include "world/session/save_game.h"

namespace {

// Filled by ReadEventSchedule after a complete read and emptied by TakeSavedEventSchedule or
// ClearSavedEventSchedule. It carries the data from the reading of the save to the database built
// afterwards.
std::optional<SavedEventSchedule> g_Pending;

// Indexed by action choice. ReadEntry goes the other way by subtracting kKeywordActionA, so the
// four keyword values must stay consecutive and in this order.
constexpr int kActionKeys[kEventActionCount] = {kKeywordActionA, kKeywordActionB, kKeywordActionC,
                                                kKeywordActionD};

CDataNode* CountryNode(int countryId) { return new CIdNode(CObjectId(kIdKindCountry, countryId)); }

// The block and its nodes are new, and the caller takes them by adding the block to a tree. An
// empty vector still gives a block, so an action without commands keeps its key in the save.
CBlockNode* IntList(const std::vector<int>& values) {
  auto* list = new CBlockNode();
  for (int value : values) list->Add(new CIntNode(value));
  return list;
}

// A tag that is no string gives 0. The result is not judged here; ReadEntry checks the range once
// the entry is complete.
int CountryOfTag(const CToken& value) {
  return value.Is(kTokenString) ? GetCountryIdByTag(value.text) : 0;
}

// Reports, passes over the rest of the entry and of the schedule: -2 (or -1 at the end of
// the file).
int Fail(CParseContext& context, const char* message) {
  ReportLoadError(context, message);
  // The order follows the nesting: first the value of the refused statement, then the entry around
  // it, then the schedule around that. One skip too few would leave the reader inside the
  // schedule.
  if (SkipStatementValue(context) == -1 || SkipBlock(context) == -1) return -1;
  return SkipBlock(context) == -1 ? -1 : -2;
}

// One entry after its "{". The keys each kind takes: block province, date; eventtargets
// event, tag, province, action_a..action_d; namesgiven tag, name. 0 after "}", -1 at the end of the
// file, -2 after a reported error.
int ReadEntry(CParseContext& context, int kind, SavedEventSchedule& schedule) {
  SavedEventSchedule::Resolved resolved;
  int countryId = 0;
  // Province 0 passes the range check below, so -1 marks an entry that named no province.
  int province = -1;
  CDate date;
  std::string name;
  bool haveName = false;
  for (;;) {
    const int result = context.ReadStatement();
    if (result == -2) return Fail(context, "eventschedule : Unexpected field");
    // No statement was read, so AfterStatements tells why: -1 is the end of the file, 0 the
    // closing "}", and anything else means there is more to read.
    if (result != 1) {
      const int end = AfterStatements(context);
      if (end == -1) return -1;
      if (end == 0) break;
      continue;
    }
    const CToken& value = context.value;
    const int key = context.key.kind;
    // The plain fields are accepted whatever the kind, in any order, and one that the kind does
    // not use is ignored. Only the action lists are tied to their kind.
    if (key == kKeywordEvent && value.Is(kTokenNumber)) {
      resolved.eventId = value.IntValue();
    } else if (key == kKeywordTag) {
      // Kept twice because the names need the id alone, while the targets are stored as a whole
      // Resolved record.
      countryId = resolved.countryId = CountryOfTag(value);
    } else if (key == kKeywordProvince && value.Is(kTokenNumber)) {
      province = value.IntValue();
    } else if (key == kKeywordName && value.Is(kTokenString)) {
      name = value.text;
      haveName = true;
    } else if (key == kKeywordDate && value.Is(kTokenLeftCurly)) {
      const int read = ReadDateBlock(context, date);
      if (read == -1) return -1;
      if (read != 0) return Fail(context, "eventschedule : Unexpected field");
    } else if (kind == kKeywordEventtargets && value.Is(kTokenLeftCurly) &&
               (key == kKeywordActionA || key == kKeywordActionB || key == kKeywordActionC ||
                key == kKeywordActionD)) {
      CList<int> list;
      if (context.ReadIntList(list) != 0) return -1;
      std::vector<int>& which = resolved.which[key - kKeywordActionA];
      // A repeated key replaces the earlier list instead of adding to it.
      which.clear();
      for (int target : list) which.push_back(target);
    } else {
      return Fail(context, "eventschedule : Unexpected field");
    }
  }
  // Checked after the loop because the keys may come in any order. The country bound is exclusive,
  // while the province bound used below is inclusive.
  const bool countryOk = countryId >= kFirstCountryId && countryId < kCountrySlotCount;
  switch (kind) {
    case kKeywordBlock:
      if (province < 0 || province > kLastMapProvince) break;
      schedule.blockDates.emplace_back(province, date);
      return 0;
    case kKeywordEventtargets:
      // The lengths of the action lists are not compared with the event here. CGameEvent::Resolve
      // starts a list afresh when its length differs from the action's command count.
      if (resolved.eventId <= 0 || !countryOk || province < 0 || province > kLastMapProvince) break;
      resolved.province = province;
      schedule.targets.push_back(resolved);
      return 0;
    case kKeywordNamesgiven:
      if (!countryOk || !haveName) break;
      schedule.names.emplace_back(countryId, name);
      return 0;
    default:
      break;
  }
  ReportLoadError(context, "eventschedule : Illegal entry");
  // The entry's own "}" has been read by now, so a single skip passes the rest of the schedule,
  // where Fail needs three.
  return SkipBlock(context) == -1 ? -1 : -2;
}

}  // namespace

// Builds a new tree that the caller owns. Its keys and value kinds must match what ReadEntry
// accepts, or the game could not read its own save.
CBlockNode* CEventDatabase::WriteSchedule() const {
  auto* block = new CBlockNode();
  for (int province = 0; province < static_cast<int>(blockDates_.size()); ++province) {
    if (blockDates_[province].IsZero()) continue;
    auto* entry = new CBlockNode();
    entry->Add(new CPairNode(kKeywordProvince, new CIntNode(province)));
    entry->Add(new CPairNode(kKeywordDate, MakeDateNode(blockDates_[province])));
    block->Add(new CPairNode(kKeywordBlock, entry));
  }
  // One entry for each pair of event and country that has resolved targets. An event that has none
  // writes nothing.
  for (const CGameEvent* event : events_) {
    for (const auto& [countryId, targets] : event->ResolvedTargets()) {
      auto* entry = new CBlockNode();
      entry->Add(new CPairNode(kKeywordEvent, new CIntNode(event->EventId())));
      entry->Add(new CPairNode(kKeywordTag, CountryNode(countryId)));
      entry->Add(new CPairNode(kKeywordProvince, new CIntNode(targets.province)));
      for (int k = 0; k < kEventActionCount; ++k) {
        entry->Add(new CPairNode(kActionKeys[k], IntList(targets.which[k])));
      }
      block->Add(new CPairNode(kKeywordEventtargets, entry));
    }
  }
  for (const auto& [countryId, name] : givenNames_) {
    auto* entry = new CBlockNode();
    entry->Add(new CPairNode(kKeywordTag, CountryNode(countryId)));
    entry->Add(new CPairNode(kKeywordName, new CStringNode(name)));
    block->Add(new CPairNode(kKeywordNamesgiven, entry));
  }
  return block;
}

int ReadEventSchedule(CParseContext& context) {
  // Collected in a local, so a read that fails halfway leaves g_Pending as it was.
  SavedEventSchedule schedule;
  for (;;) {
    const int result = context.ReadStatement();
    if (result == -2) {
      ReportLoadError(context, "eventschedule : Unexpected field");
      return -2;
    }
    if (result != 1) {
      const int end = AfterStatements(context);
      if (end == -1) {
        ReportLoadError(context, "Unexpected end of file");
        return -2;
      }
      if (end == 0) break;
      continue;
    }
    const int key = context.key.kind;
    if ((key != kKeywordBlock && key != kKeywordEventtargets && key != kKeywordNamesgiven) ||
        !context.value.Is(kTokenLeftCurly)) {
      ReportLoadError(context, "eventschedule : Unexpected field");
      return -2;
    }
    const int read = ReadEntry(context, key, schedule);
    // ReadEntry leaves the end of the file unreported, so it is reported here and turned into -2,
    // the one error value callers see.
    if (read == -1) {
      ReportLoadError(context, "Unexpected end of file");
      return -2;
    }
    if (read == -2) return -2;
  }
  // Even a schedule without entries leaves a value here, so HasSavedEventSchedule tells "saved but
  // empty" from "not saved".
  g_Pending = std::move(schedule);
  return 0;
}

void ClearSavedEventSchedule() { g_Pending.reset(); }

bool HasSavedEventSchedule() { return g_Pending.has_value(); }

std::optional<SavedEventSchedule> TakeSavedEventSchedule() {
  std::optional<SavedEventSchedule> taken = std::move(g_Pending);
  // Moving from an optional leaves it holding a moved-from value. Without the reset
  // HasSavedEventSchedule would still answer true.
  g_Pending.reset();
  return taken;
}
