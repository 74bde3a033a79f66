#include "world/session/save_game.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/data_node.h"
#include "core/error.h"
#include "core/event.h"
#include "core/event_factory.h"
#include "core/event_payloads.h"
#include "core/event_types.h"
#include "core/file.h"
#include "core/keywords.h"
#include "core/net_event.h"
#include "core/object_id.h"
#include "core/parse_context.h"
#include "core/scheduler.h"
#include "platform/paths.h"
#include "world/country/country.h"
#include "world/country/diplomacy_icons.h"
#include "world/events/event_database.h"
#include "world/map/province.h"
#include "world/session/block_reading.h"
#include "world/session/object_id_list.h"
#include "world/session/save_services.h"
#include "world/session/scenario_info.h"
#include "world/units/unit.h"
#include "world/units/unit_server.h"

namespace {

constexpr int kSavedProvinceCount = 139;  // records 0..138
constexpr int kGroupCount = 10;
constexpr int kGroupKeys[kGroupCount] = {
    kKeywordGroup1, kKeywordGroup2, kKeywordGroup3, kKeywordGroup4, kKeywordGroup5,
    kKeywordGroup6, kKeywordGroup7, kKeywordGroup8, kKeywordGroup9, kKeywordGroup0};

int g_LoadErrors = 0;
bool g_HeaderRead = false;
int g_ProvincesRead = 0;
// The last top-level statement read was the end mark.
bool g_EndMarkRead = false;
bool g_EndMarkSeen = false;

// Passes over the rest of a block whose statement failed: the failed statement's block
// value, then everything up to the block's closing brace.
void SkipRestOfBlock(CParseContext& context) {
  if (SkipStatementValue(context) == 0) SkipBlock(context);
}

// Prints "key = node" from depth 0; the node is released.
int WriteStatement(CParseContext& context, int keywordId, CDataNode* node) {
  auto* pair = new CPairNode(keywordId, node);
  pair->AddRef();
  int result = pair->Write(context, 0);
  pair->Release();
  return result;
}

int WriteLineBreaks(CParseContext& context, int n) {
  return context.WriteTokenTimes(CToken::FromKind(kTokenLineBreak), n);
}

int ReadHeaderBlock(CParseContext& context) {
  int result = ReadScenarioHeader(context);
  if (result == 0) g_HeaderRead = true;
  return result;
}

// The saved event queue: the dated events in heap numbering, read from the file and filed
// once the game is prepared.
constexpr std::size_t kHexPerString = 1000;
std::vector<std::unique_ptr<CKVEvent>> g_SavedQueue;
bool g_QueueRead = false;

CDataNode* WriteQueuedEvent(const CKVEvent& event) {
  static constexpr char kDigits[] = "0123456789abcdef";
  auto* entry = new CBlockNode();
  entry->Add(new CIntNode((event.SendFlag() ? 1 : 0) | (event.HandleLocallyFlag() ? 2 : 0)));
  const std::uint8_t* bytes = event.Payload();
  const std::size_t size = event.PayloadSize();
  std::string hex;
  for (std::size_t i = 0; i < size; ++i) {
    hex += kDigits[bytes[i] >> 4];
    hex += kDigits[bytes[i] & 15];
    if (hex.size() == kHexPerString || i + 1 == size) {
      entry->Add(new CStringNode(hex));
      hex.clear();
    }
  }
  return entry;
}

CBlockNode* WriteEventQueue() {
  auto* block = new CBlockNode();
  for (const CKVEvent* event : g_Scheduler.DatedInHeapOrder()) {
    block->Add(new CPairNode(kKeywordEvent, WriteQueuedEvent(*event)));
  }
  return block;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One queued event after its "{": the flags, then the payload as hex strings. The payload
// is checked as the network's are: a known type of a class that carries it, a whole header.
// 0 after "}", -1 at the end of the file, -2 after a reported error.
int ReadQueuedEvent(CParseContext& context) {
  CTokenizer& tokenizer = *context.Tokenizer();
  int flags = -1;
  std::vector<std::uint8_t> bytes;
  bool bad = false;
  for (;;) {
    const CToken& token = tokenizer.Peek();
    if (token.Is(kTokenEndOfFile)) return -1;
    if (token.Is(kTokenRightCurly)) {
      tokenizer.Next();
      break;
    }
    if (flags < 0 && token.Is(kTokenNumber)) {
      flags = token.IntValue();
      if (flags < 0 || flags > 3) bad = true;
    } else if (flags >= 0 && token.Is(kTokenString)) {
      const std::size_t length = std::strlen(token.text);
      if (length % 2 != 0 || bytes.size() + length / 2 > CKVPayloadEvent::kMaxPayloadSize) {
        bad = true;
      }
      for (std::size_t i = 0; !bad && i < length; i += 2) {
        const int high = HexValue(token.text[i]);
        const int low = HexValue(token.text[i + 1]);
        if (high < 0 || low < 0) bad = true;
        bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
      }
    } else {
      bad = true;
    }
    tokenizer.Next();
  }
  std::unique_ptr<CKVPayloadEvent> event;
  if (!bad && flags >= 0 && bytes.size() >= CKVEventHeader::kSize) {
    const int type = CKVEventHeader::ReadFrom(bytes.data()).type;
    if (HasNetworkSupport(type)) {
      // Checked as the network's events are.
      std::vector<std::uint8_t> message(bytes.size() + CKVNetEvent::kPayloadOffset + 4, 0);
      const auto length = static_cast<std::uint16_t>(bytes.size() + 2);
      std::memcpy(message.data(), &length, sizeof length);
      std::memcpy(message.data() + CKVNetEvent::kPayloadOffset, bytes.data(), bytes.size());
      CKVNetEvent copy;
      if (copy.Unpack(message)) event.reset(CreateReceivedEvent(copy));
    } else if (type >= 0 && type < kEventTypeCount) {
      // The timed steps the host files for itself: fixed layouts of numbers and ids, taken
      // only at their class's exact size.
      event.reset(CreateEventOfClass(BuiltEventClass(type), type, g_NullId));
      if (event && (GetEventClassInfo(event->Class()).IsVariable() ||
                    event->PayloadSize() != bytes.size())) {
        event.reset();
      }
      if (event) std::memcpy(event->Payload(), bytes.data(), bytes.size());
    }
  }
  if (!event) {
    ReportLoadError(context, "Illegal queued event");
    return -2;
  }
  event->SetSendFlag((flags & 1) != 0);
  event->SetHandleLocallyFlag((flags & 2) != 0);
  g_SavedQueue.push_back(std::move(event));
  return 0;
}

int ReadEventQueue(CParseContext& context) {
  if (g_QueueRead) {
    ReportLoadError(context, "Two event queues");
    SkipBlock(context);
    return -2;
  }
  g_QueueRead = true;
  for (;;) {
    const int result = context.ReadStatement();
    if (result == 1 && context.key.Is(kKeywordEvent) && context.value.Is(kTokenLeftCurly)) {
      const int read = ReadQueuedEvent(context);
      if (read == -1) {
        ReportLoadError(context, "Unexpected end of file");
        return -2;
      }
      if (read == -2) return -2;
      continue;
    }
    if (result == 1 || result == -2) {
      ReportLoadError(context, "eventqueue : Unexpected field");
      return -2;
    }
    const int end = AfterStatements(context);
    if (end == 0) return 0;
    if (end == -1) {
      ReportLoadError(context, "Unexpected end of file");
      return -2;
    }
  }
}

// "endofsave = yes", the last statement of a saved game.
int ReadEndMark(CParseContext& context) {
  if (!context.value.Is(kKeywordYes)) {
    ReportLoadError(context, "Illegal Argument");
    return -2;
  }
  g_EndMarkRead = true;
  g_EndMarkSeen = true;
  return 0;
}

int ReadScheduleBlock(CParseContext& context) {
  if (HasSavedEventSchedule()) {
    ReportLoadError(context, "Two event schedules");
    SkipBlock(context);
    return -2;
  }
  return ReadEventSchedule(context);
}

int GroupIndexOfKey(int keywordId) {
  for (int k = 0; k < kGroupCount; ++k) {
    if (kGroupKeys[k] == keywordId) return k;
  }
  return -1;
}

// The content of one group block after its "{": 0 after "}", -1 at the end of the file.
int ReadGroup(CParseContext& context, CObjectIdList* group) {
  for (;;) {
    int result = context.ReadStatement();
    if (result == 1) {
      if (context.key.Is(kKeywordId) && context.value.Is(kTokenLeftCurly)) {
        CObjectId id;
        int idResult = id.Read(context);
        if (idResult == -1) return -1;
        if (idResult == 0 && group && FindObjectById(id)) group->Append(id);
        if (idResult == -2) {
          context.ReportError("not id field in unitlist");
          if (SkipStatementValue(context) == -1 || SkipBlock(context) == -1) return -1;
        }
        continue;
      }
      context.ReportError("not id field in unitlist");
      if (SkipStatementValue(context) == -1) return -1;
      continue;
    }
    if (const int end = AfterStatements(context); end != 1) return end;
  }
}

}  // namespace

// Load errors

void ResetLoadErrors() {
  g_LoadErrors = 0;
  g_HeaderRead = false;
  g_ProvincesRead = 0;
  g_EndMarkRead = false;
  g_EndMarkSeen = false;
  g_SavedQueue.clear();
  g_QueueRead = false;
}

void RestoreSavedEventQueue() {
  if (!g_QueueRead || !LoadedWholeSave()) {
    g_SavedQueue.clear();
    return;
  }
  std::vector<CKVEvent*> events;
  events.reserve(g_SavedQueue.size());
  for (std::unique_ptr<CKVEvent>& event : g_SavedQueue) {
    // A construction's expiry goes to every machine (saves of earlier versions kept it
    // local): the clients file none of their own.
    if (event->GetType() == _CKVEVT_EXPIRE_CONSTRUCTION_) event->SetSendFlag(true);
    events.push_back(event.release());
  }
  g_SavedQueue.clear();
  g_QueueRead = false;
  // The steps the load filed go; the units find their pending move steps among the saved.
  for (CCountry* country : g_Countries) {
    if (!country) continue;
    for (CUnit* unit : country->units) unit->pendingStep = nullptr;
  }
  g_Scheduler.ReplaceDated(events);
  for (CKVEvent* event : events) {
    if (event->GetType() != kMoveStepEventType || event->GetReceiver() != g_UnitServerId) continue;
    if (CUnit* unit = FindUnit(ReadField(*event, CKVEvent_Type56::kUnit))) {
      unit->pendingStep = event;
    }
  }
}

bool LoadedWholeSave() { return g_EndMarkSeen && g_LoadErrors == 0; }

int LoadErrorCount() { return g_LoadErrors; }

void NoteLoadError() { ++g_LoadErrors; }

void ReportLoadError(CParseContext& context, const char* message) {
  ++g_LoadErrors;
  context.ReportError(message);
}

// Province and country blocks

int ReadProvinceBlock(CParseContext& context) {
  int result = context.ReadStatement();
  if (result == 0) {
    context.Tokenizer()->Next();
    ReportLoadError(context, "id HAS to be first in province");
    return -2;
  }
  if (result == -1) {
    ReportLoadError(context, "Unexpected end of file");
    return -2;
  }
  if (result == -2 || !context.key.Is(kKeywordId)) {
    ReportLoadError(context, "id HAS to be first in province");
    if (result == 1) SkipStatementValue(context);
    SkipBlock(context);
    return -2;
  }
  const int id = context.value.Is(kTokenNumber) ? context.value.IntValue() : -1;
  CProvince* province = id >= 0 && id < kSavedProvinceCount ? GetProvince(id) : nullptr;
  if (!province) {
    ReportLoadError(context, "illegal province id");
    SkipRestOfBlock(context);
    return -2;
  }
  result = ReadProvince(*province, context);
  if (result == -1) {
    ReportLoadError(context, "Unexpected end of file");
    return -2;
  }
  if (result == 0) ++g_ProvincesRead;
  return result;
}

int ReadCountryBlock(CParseContext& context) {
  int id = 0;
  for (;;) {
    int result = context.ReadStatement();
    if (result == 0) {
      context.Tokenizer()->Next();
      return 0;
    }
    if (result == -1) {
      ReportLoadError(context, "Unexpected end of file");
      return -2;
    }
    if (result == -2 || !context.key.Is(kKeywordTag)) {
      ReportLoadError(context, "tag HAS to be first in country");
      if (result == 1) SkipStatementValue(context);
      SkipBlock(context);
      return -2;
    }
    // A tag that is no word is passed over; the next statement must again be the tag.
    if (!context.value.Is(kTokenString)) {
      if (SkipStatementValue(context) == -1) {
        ReportLoadError(context, "Unexpected end of file");
        return -2;
      }
      continue;
    }
    id = GetCountryIdByTag(context.value.text);
    break;
  }
  if (id < kFirstCountryId) {
    ReportLoadError(context, "unknown tag");
    SkipBlock(context);
    return -2;
  }
  CCountry* country = GetCountry(id);
  if (!country) country = CreateCountry(id);
  if (!country) {
    ReportLoadError(context, "unknown tag");
    SkipBlock(context);
    return -2;
  }
  context.currentCountry = country;
  int result = ReadCountry(*country, context);
  if (result == -1) {
    ReportLoadError(context, "Unexpected end of file");
    return -2;
  }
  if (country->diplomacyIcons) country->diplomacyIcons->Load(id);
  if (g_ScenarioInfo && g_ScenarioInfo->HasNation(id)) country->major = true;
  return result;
}

// Interface

CBlockNode* WriteInterface() {
  const SaveGameServices& services = SaveServices();
  int x = 0;
  int y = 0;
  auto* block = new CBlockNode();
  if (services.getMouse) services.getMouse(x, y);
  block->Add(new CPairNode(kKeywordMouse, MakePointNode(x, y)));
  x = y = 0;
  if (services.getViewCenter) services.getViewCenter(x, y);
  block->Add(new CPairNode(kKeywordMap, MakePointNode(x, y)));
  block->Add(new CPairNode(kKeywordZoom,
                           new CIntNode(services.getZoomLevel ? services.getZoomLevel() : 0)));
  for (int k = 0; k < kGroupCount; ++k) {
    auto* group = new CBlockNode();
    if (CObjectIdList* list = services.unitGroup ? services.unitGroup(k) : nullptr) {
      for (const CObjectId& id : *list) group->Add(new CPairNode(kKeywordId, new CIdNode(id)));
    }
    block->Add(new CPairNode(kGroupKeys[k], group));
  }
  return block;
}

int ReadInterface(CParseContext& context) {
  const SaveGameServices& services = SaveServices();
  for (;;) {
    int result = context.ReadStatement();
    if (result == 1) {
      const CToken& value = context.value;
      const int key = context.key.kind;
      if ((key == kKeywordMouse || key == kKeywordMap) && value.Is(kTokenLeftCurly)) {
        int x = 0;
        int y = 0;
        if (ReadPoint(context, x, y) == -1) return -1;
        if (key == kKeywordMouse && services.setMouse) services.setMouse(x, y);
        if (key == kKeywordMap && services.setViewCenter) services.setViewCenter(x, y);
        continue;
      }
      if (key == kKeywordZoom) {
        if (value.Is(kTokenNumber) && services.setZoomLevel) {
          services.setZoomLevel(value.IntValue());
        }
        continue;
      }
      if (int group = GroupIndexOfKey(key); group >= 0 && value.Is(kTokenLeftCurly)) {
        CObjectIdList* list = services.unitGroup ? services.unitGroup(group) : nullptr;
        if (ReadGroup(context, list) == -1) return -1;
        continue;
      }
      ReportLoadError(context, "unknown interface data");
      return -2;
    }
    if (result == -2) {
      ReportLoadError(context, "unknown interface data");
      return -2;
    }
    if (const int end = AfterStatements(context); end != 1) return end;
  }
}

// The whole file

int WriteSaveGame(CParseContext& context, std::string_view sessionFileName) {
  const SaveGameServices& services = SaveServices();
  ScenarioInfo defaults;
  ScenarioInfo& header = g_ScenarioInfo ? *g_ScenarioInfo : defaults;
  if (int r = WriteStatement(context, kKeywordHeader, header.Write(sessionFileName)); r != 0) {
    return r;
  }

  if (int r = WriteLineBreaks(context, 2); r != 0) return r;
  if (services.writeGlobals) {
    if (int r = WriteStatement(context, kKeywordGlobaldata, services.writeGlobals()); r != 0) {
      return r;
    }
  }

  for (int id = 0; id < kSavedProvinceCount; ++id) {
    const CProvince* province = GetProvince(id);
    if (!province) continue;
    if (int r = WriteLineBreaks(context, 2); r != 0) return r;
    if (int r = WriteStatement(context, kKeywordProvince, WriteProvince(*province)); r != 0) {
      return r;
    }
  }
  if (int r = WriteLineBreaks(context, 1); r != 0) return r;

  for (int id = 0; id < kCountrySlotCount; ++id) {
    const CCountry* country = GetCountry(id);
    if (!country) continue;
    if (int r = WriteLineBreaks(context, 2); r != 0) return r;
    if (int r = WriteStatement(context, kKeywordCountry, WriteCountry(*country)); r != 0) {
      return r;
    }
  }

  const bool multiplayer = services.isMultiplayer && services.isMultiplayer();
  if (!multiplayer) {
    if (int r = WriteLineBreaks(context, 2); r != 0) return r;
    if (int r = WriteStatement(context, kKeywordInterface, WriteInterface()); r != 0) return r;
  }

  if (services.writeCombat) {
    for (int id = kFirstMapProvince; id <= kLastMapProvince; ++id) {
      const CProvince* province = GetProvince(id);
      if (!province || !province->Combats()) continue;
      for (Combat* combat : *province->Combats()) {
        CDataNode* node = services.writeCombat(combat);
        if (!node) continue;
        if (int r = WriteLineBreaks(context, 2); r != 0) {
          node->AddRef();
          node->Release();
          return r;
        }
        if (int r = WriteStatement(context, kKeywordCombat, node); r != 0) return r;
      }
    }
  }

  // The events to come (on the host: the others file only what their own reading files).
  if (int r = WriteLineBreaks(context, 2); r != 0) return r;
  if (int r = WriteStatement(context, kKeywordEventqueue, WriteEventQueue()); r != 0) return r;

  if (const CEventDatabase* database = GetEventDatabase()) {
    if (int r = WriteLineBreaks(context, 2); r != 0) return r;
    if (int r = WriteStatement(context, kKeywordEventschedule, database->WriteSchedule()); r != 0) {
      return r;
    }
  }
  // The end mark: a saved game without it was cut short.
  if (int r = WriteLineBreaks(context, 2); r != 0) return r;
  if (int r = WriteStatement(context, kKeywordEndofsave, new CBoolNode(true)); r != 0) return r;
  return WriteLineBreaks(context, 1);
}

namespace {
// The object-id series a file may hold (kinds 4712 to 9422).
constexpr int kSeriesCount = 4711;

// The bytes in a new file of the name, stored on the disk (a crash before the rename leaves
// the old file or the whole new one); false, with nothing left under the name, when they
// could not be. A file already under the name is not touched.
bool WriteStoredFile(const std::string& path, const std::string& bytes) {
  std::FILE* file = platform::OpenDataFile(path, "wbx");
  if (!file) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (ok && !platform::SyncDataStream(file)) {
    LogLine("Could not store file %s", path.c_str());
    ok = false;
  }
  if (std::fclose(file) != 0) ok = false;
  if (!ok) platform::RemoveDataFile(path);
  return ok;
}

}  // namespace

int SaveGameToFile(std::string_view path) {
  const std::string target(path);
  // A temporary of its own beside the target, so that two writers never share one and an
  // interrupted save leaves the previous file whole.
  const std::string temporary = platform::UniqueTemporaryName(target);
  // The whole game is printed in memory and goes to the disk in one write.
  std::string bytes;
  bytes.reserve(1 << 20);
  int result;
  {
    CParseContext context(bytes);
    result = WriteSaveGame(context, target);
    if (context.Close() != 0) result = -2;
  }
  if (result != 0 || !WriteStoredFile(temporary, bytes)) {
    CriticalError("Could not save the game to %s", target.c_str());
    return -2;
  }
  if (!RenameReplacement(temporary, target)) {
    platform::RemoveDataFile(temporary);
    CriticalError("Could not save the game to %s", target.c_str());
    return -2;
  }
  // The new name in the folder is stored too.
  if (!platform::SyncDataFolderOf(target)) {
    LogLine("Could not store the folder of %s", target.c_str());
  }
  return 0;
}

LoadResult ReadGameFile(std::string_view path) {
  LoadResult answer;
  ResetLoadErrors();
  ClearSavedEventSchedule();
  ClearSavedUnitOrder();
  CParseContext context(path, "r");
  answer.opened = context.IsOpen();
  if (!answer.opened) {
    answer.errors = 1;
    return answer;
  }
  CTokenizer& tokenizer = *context.Tokenizer();
  for (;;) {
    const CToken& next = tokenizer.Peek();
    if (next.Is(kTokenEndOfFile)) break;
    // A stray closing brace: reported by the top-level reader, which reads on.
    if (next.Is(kTokenRightCurly)) ++g_LoadErrors;
    if (g_EndMarkSeen) {
      ReportLoadError(context, "Data after the end of the saved game");
      break;
    }
    g_EndMarkRead = false;
    int result = context.ReadTopLevelObject();
    if (result == -1) {
      ReportLoadError(context, "Unexpected end of file");
      break;
    }
    if (result == -2) {
      // The reader that stopped the file has shown its report.
      ++g_LoadErrors;
      break;
    }
  }
  // Every report shown while reading (a huge number, a recursive include) refuses the file.
  if (context.ErrorCount() > g_LoadErrors) g_LoadErrors = context.ErrorCount();
  if (g_LoadErrors == 0 && !g_HeaderRead) ReportLoadError(context, "No header in file");
  // A saved game holds every province record and a country block for every nation of its
  // header, and ends with its end mark; anything less was cut short.
  if (g_LoadErrors == 0 && g_ScenarioInfo && g_ScenarioInfo->saved) {
    bool whole = g_EndMarkRead && g_ProvincesRead >= kSavedProvinceCount;
    for (int nation : g_ScenarioInfo->nationOrder) {
      if (nation >= kFirstCountryId && nation < kCountrySlotCount && !GetCountry(nation)) {
        whole = false;
      }
    }
    if (!whole) ReportLoadError(context, "The saved game is incomplete");
  }
  // The id series go on above every id the file holds, whatever its header said, so that
  // nothing made in play takes an id already in use; and none of them comes near the limit.
  if (g_LoadErrors == 0 && ObjectIndexesExist()) {
    std::vector<CObjectId> highest(kSeriesCount);
    FindHighestIdNumbers(highest.data(), kSeriesCount);
    bool inRange = true;
    for (const CObjectId& id : highest) {
      if (id.number < 0 || id.number > kMaxSavedObjectNumber) inRange = false;
    }
    const int local = int{g_NextObjectId.type} - kIdKindFirstSeries;
    if (!inRange) {
      ReportLoadError(context, "Object id out of range");
    } else if (local >= 0 && local < kSeriesCount) {
      InitObjectIndexes(highest[static_cast<std::size_t>(local)]);
    }
  }
  if (g_LoadErrors == 0 && ObjectIdsExhausted()) ++g_LoadErrors;
  if (g_LoadErrors != 0) ClearSavedEventSchedule();
  if (g_LoadErrors == 0) ApplySavedUnitOrder();
  ClearSavedUnitOrder();
  answer.errors = g_LoadErrors;
  answer.ok = g_LoadErrors == 0;
  return answer;
}

void RegisterSaveGameReaders() {
  TopLevelReaders readers = GetTopLevelReaders();
  readers.header = ReadHeaderBlock;
  readers.province = ReadProvinceBlock;
  readers.country = ReadCountryBlock;
  readers.interfaceBlock = ReadInterface;
  readers.eventSchedule = ReadScheduleBlock;
  readers.endMark = ReadEndMark;
  readers.eventQueue = ReadEventQueue;
  SetTopLevelReaders(readers);
}
