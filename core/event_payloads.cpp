/*
 * Gives typed, bounds-checked access to the raw bytes of an event payload and holds the two tables
 * that drive payload events: one row of size and rules per class, and the classes a type is built
 * and received as. Reads and writes of fields go through FieldAt or FieldBytes, which measure
 * against PayloadSize, so a field outside the payload reads as zero or empty and is not written.
 * Constructors allocate zeroed storage from the class row, then set type, receiver and fields. In
 * classes with a list, PayloadSize depends on the stored entry count, so the count has to be
 * written before the entries. GetSender and Dispatch also follow the class row.
 */
#include "core/event_payloads.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <tuple>

#include "core/draw_list.h"
#include "core/event_types.h"
#include "core/receivers.h"

// Field access

namespace {

// The payload bytes [offset, offset + width) when they lie inside the payload, else null.
const std::uint8_t* FieldAt(const CKVEvent& event, std::size_t offset, std::size_t width) {
  // The limit is the virtual PayloadSize, not the allocated storage: a received event reports the
  // bytes that arrived, so its zero padding stays out of reach here. A 4-byte field at offset 20
  // fits a 24-byte payload (20 + 4 = 24); at offset 22 it would end at 26 and gives null.
  const std::uint8_t* payload = event.Payload();
  if (!payload || offset + width > event.PayloadSize()) return nullptr;
  return payload + offset;
}

// The writable twin of the overload above, with the same limit; the constness of the event selects
// between them.
std::uint8_t* FieldAt(CKVEvent& event, std::size_t offset, std::size_t width) {
  std::uint8_t* payload = event.Payload();
  if (!payload || offset + width > event.PayloadSize()) return nullptr;
  return payload + offset;
}

// Copies with memcpy because a payload offset need not be aligned for T. A field that does not fit
// gives zero, which a caller cannot tell from a stored zero.
template <class T>
T ReadScalar(const CKVEvent& event, std::size_t offset) {
  T value{};
  if (const std::uint8_t* p = FieldAt(event, offset, sizeof(T))) std::memcpy(&value, p, sizeof(T));
  return value;
}

// The width written is the size of T, deduced from the argument, so callers must pass the value in
// exactly the type of the field. On false the payload is unchanged.
template <class T>
bool WriteScalar(CKVEvent& event, std::size_t offset, T value) {
  std::uint8_t* p = FieldAt(event, offset, sizeof(T));
  if (!p) return false;
  std::memcpy(p, &value, sizeof(T));
  return true;
}

// Offsets inside a date field.
constexpr std::size_t kDateDay = 4;
constexpr std::size_t kDateMonth = 5;
constexpr std::size_t kDateYear = 6;

}  // namespace

std::int32_t ReadField(const CKVEvent& event, I32Field field) {
  return ReadScalar<std::int32_t>(event, field.offset);
}
std::uint16_t ReadField(const CKVEvent& event, U16Field field) {
  return ReadScalar<std::uint16_t>(event, field.offset);
}
std::uint8_t ReadField(const CKVEvent& event, U8Field field) {
  return ReadScalar<std::uint8_t>(event, field.offset);
}
float ReadField(const CKVEvent& event, F32Field field) {
  return ReadScalar<float>(event, field.offset);
}

// The id is decoded from its byte image rather than copied as an object; a field that does not fit
// gives the null id.
CObjectId ReadField(const CKVEvent& event, IdField field) {
  const std::uint8_t* p = FieldAt(event, field.offset, kFieldWidth<CObjectId>);
  return p ? CObjectId::ReadImage(p) : g_NullId;
}

// Day, month and year sit at 4, 5 and 6 to 7 within the field; the first four bytes are skipped. A
// date field at offset 4 therefore has its day at payload byte 8, its month at 9 and its year at
// 10, as the event header lays them out. A field that does not fit gives the default date.
CDate ReadField(const CKVEvent& event, DateField field) {
  CDate date;
  const std::uint8_t* p = FieldAt(event, field.offset, kFieldWidth<CDate>);
  if (!p) return date;
  std::memcpy(&date.day, p + kDateDay, 1);
  std::memcpy(&date.month, p + kDateMonth, 1);
  std::memcpy(&date.year, p + kDateYear, 2);
  return date;
}

bool WriteField(CKVEvent& event, I32Field field, std::int32_t value) {
  return WriteScalar(event, field.offset, value);
}
bool WriteField(CKVEvent& event, U16Field field, std::uint16_t value) {
  return WriteScalar(event, field.offset, value);
}
bool WriteField(CKVEvent& event, U8Field field, std::uint8_t value) {
  return WriteScalar(event, field.offset, value);
}
bool WriteField(CKVEvent& event, F32Field field, float value) {
  return WriteScalar(event, field.offset, value);
}

bool WriteField(CKVEvent& event, IdField field, const CObjectId& value) {
  std::uint8_t* p = FieldAt(event, field.offset, kFieldWidth<CObjectId>);
  if (!p) return false;
  value.WriteImage(p);
  return true;
}

// Leaves the first four bytes of the field as they are. The fit of the whole field is tested
// before the first copy, so a date is never half written.
bool WriteField(CKVEvent& event, DateField field, const CDate& value) {
  std::uint8_t* p = FieldAt(event, field.offset, kFieldWidth<CDate>);
  if (!p) return false;
  std::memcpy(p + kDateDay, &value.day, 1);
  std::memcpy(p + kDateMonth, &value.month, 1);
  std::memcpy(p + kDateYear, &value.year, 2);
  return true;
}

// An index outside the array is refused before the offset is computed, since a negative one would
// wrap when cast to size_t. Index 3 reads the four bytes at field offset + 12. Elements beyond the
// payload also read as 0.
std::int32_t ReadField(const CKVEvent& event, I32ArrayField field, int index) {
  if (index < 0 || index >= field.count) return 0;
  return ReadScalar<std::int32_t>(event, field.offset + 4 * static_cast<std::size_t>(index));
}

bool WriteField(CKVEvent& event, I32ArrayField field, int index, std::int32_t value) {
  if (index < 0 || index >= field.count) return false;
  return WriteScalar(event, field.offset + 4 * static_cast<std::size_t>(index), value);
}

// Unlike the scalar readers, this accepts a field that lies only partly inside the payload and
// returns the part that exists: 64 bytes at offset 20 in a 50-byte payload give 30. The span
// points into the event's own storage, so it must not outlive the event.
std::span<const std::uint8_t> FieldBytes(const CKVEvent& event, RawField field) {
  const std::uint8_t* payload = event.Payload();
  const std::size_t size = event.PayloadSize();
  // This test must come before the subtraction below, which is unsigned and would wrap to a huge
  // length for an offset past the end.
  if (!payload || field.offset >= size) return {};
  return {payload + field.offset, std::min<std::size_t>(field.size, size - field.offset)};
}

std::span<std::uint8_t> FieldBytes(CKVEvent& event, RawField field) {
  std::uint8_t* payload = event.Payload();
  const std::size_t size = event.PayloadSize();
  if (!payload || field.offset >= size) return {};
  return {payload + field.offset, std::min<std::size_t>(field.size, size - field.offset)};
}

// Stops at the first zero, or at the end of the available bytes when there is none, so an
// unterminated or cut-off field cannot run into the bytes behind it.
std::string ReadText(const CKVEvent& event, TextField field) {
  const auto bytes = FieldBytes(event, RawField{field.offset, field.capacity});
  const auto end = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
  return std::string(bytes.begin(), end);
}

// Needs the whole field inside the payload, otherwise nothing is written. A text that is too long
// is cut and still answers true: with capacity 8, a 12-character text keeps 7 characters and the
// closing zero.
bool WriteText(CKVEvent& event, TextField field, std::string_view text) {
  const auto bytes = FieldBytes(event, RawField{field.offset, field.capacity});
  // The capacity test is needed on its own: an empty span is not shorter than a zero capacity, and
  // capacity - 1 below would then be negative.
  if (bytes.size() < field.capacity || field.capacity == 0) return false;
  const std::size_t length = std::min<std::size_t>(text.size(), field.capacity - 1);
  // Clearing the entire field supplies the closing zero and removes the tail of a longer text
  // written earlier.
  std::fill(bytes.begin(), bytes.end(), std::uint8_t{0});
  if (length > 0) std::memcpy(bytes.data(), text.data(), length);
  return true;
}

// Answers the smaller of the stored count and the number of whole entries that fit, so an index
// below it always lies inside the payload. With entries of 4 bytes starting at 36 in a 46-byte
// payload, room is (46 - 36) / 4 = 2, and a stored count of 5 is answered as 2.
int EntryCount(const CKVEvent& event, EntryList list) {
  if (list.entrySize == 0) return 0;
  const std::size_t size = event.PayloadSize();
  const std::size_t room = size > list.firstOffset ? (size - list.firstOffset) / list.entrySize : 0;
  return static_cast<int>(
      std::min<std::size_t>(ReadScalar<std::uint16_t>(event, list.countOffset), room));
}

// Entries of one or two bytes are zero-extended: a stored 0xFFFF comes back as 65535, not -1. An
// index outside the list gives 0.
std::int32_t ReadEntry(const CKVEvent& event, EntryList list, int index) {
  if (index < 0 || index >= EntryCount(event, list)) return 0;
  const std::size_t offset = list.firstOffset + std::size_t{list.entrySize} * index;
  switch (list.entrySize) {
    case 1:
      return ReadScalar<std::uint8_t>(event, offset);
    case 2:
      return ReadScalar<std::uint16_t>(event, offset);
    default:
      return ReadScalar<std::int32_t>(event, offset);
  }
}

// Cannot append: the index must be below the count already stored in the payload, so builders set
// the count first.
bool WriteEntry(CKVEvent& event, EntryList list, int index, std::int32_t value) {
  if (index < 0 || index >= EntryCount(event, list)) return false;
  const std::size_t offset = list.firstOffset + std::size_t{list.entrySize} * index;
  switch (list.entrySize) {
    case 1:
      // The cast picks the number of bytes that WriteScalar copies as well as narrowing the value.
      // Without it, four bytes would be written over the following entries. In the two-byte case
      // 70000 is stored as 4464.
      return WriteScalar(event, offset, static_cast<std::uint8_t>(value));
    case 2:
      return WriteScalar(event, offset, static_cast<std::uint16_t>(value));
    default:
      return WriteScalar(event, offset, value);
  }
}

// The class table

namespace {

// An entry size of zero stands for no list; EntryCount tests for it before dividing.
constexpr EntryList kFixed{0, 0, 0};

constexpr EventClassInfo Fixed(const char* name, std::uint16_t size,
                               SenderRule sender = SenderRule::kNull,
                               DispatchRule dispatch = DispatchRule::kRouter) {
  return {name, size, kFixed, sender, dispatch};
}

// The size given is that of the payload with no entries; SizeFor adds the entries to it.
constexpr EventClassInfo Variable(const char* name, std::uint16_t size, EntryList entries,
                                  SenderRule sender = SenderRule::kNull) {
  return {name, size, entries, sender, DispatchRule::kRouter};
}

// Rows are found by the numeric value of EventClass, so position alone ties a row to its class. A
// row inserted or moved without the same change to the enum gives other classes the wrong size,
// sender and dispatch rule.
constexpr std::array<EventClassInfo, kEventClassCount> kClassInfo = {{
    Fixed("CKVEventPlain", 20),
    // 30 + the text length with its zero.
    Variable("CKVEvent_APPMSG_CHATSTRING", 30, CKVEvent_APPMSG_CHATSTRING::kText),
    Fixed("CKVEvent_APPMSG_SCENARIO", 160),
    Fixed("CKVEvent_APPMSG_COUNTRY", 32),
    Fixed("CKVEvent_APPSET_VICTORY", 36),
    Fixed("CKVEvent_APPSET_OPTIONS", 72),
    Fixed("CKVEvent_PLAYER_DATA", 108),
    Fixed("CKVEvent_PLAYER_REMOVE", 24),
    Fixed("CKVEvent_BOOTUP_READY", 24),
    Fixed("CKVEvent_MOUSEMOVE", 36, SenderRule::kNull, DispatchRule::kDesktopInput),
    Fixed("CKVEvent_TIMER_MONTH", 28),
    Fixed("CKVEvent_TICK_ANIMATIONS", 24, SenderRule::kNull, DispatchRule::kDrawList),
    Fixed("CKVEvent_COMBAT_CREATE", 40),
    Fixed("CKVEvent_COMBAT_REMOVE_UNIT", 40),
    Fixed("CKVEvent_COMBAT_RETREAT", 36),
    Fixed("CKVEvent_COMBAT_RESULT", 40),
    Fixed("CKVEvent_SIEGE_RESULT", 32),
    Fixed("CKVEvent_CREATE_FORTRESS_UNIT", 52),
    Fixed("CKVEvent_FORTRESS_DAMAGE", 24),
    Fixed("CKVEvent_UNIT_ADD_DESTINATION", 32),
    Fixed("CKVEvent_UNITMOVECANCEL", 28),
    Fixed("CKVEvent_UNIT_FINISH", 24),
    Variable("CKVEvent_UNITMOVEPATH", 38, CKVEvent_UNITMOVEPATH::kSteps, SenderRule::kUnitServer),
    Fixed("CKVEvent_UNITMOVE_ADD_DEST", 36),
    Fixed("CKVEvent_UNITLOSSES", 32),
    Fixed("CKVEvent_SET_IN_PROVINCE", 24),
    Fixed("CKVEvent_PROVCHANGECONTROL", 24),
    Fixed("CKVEvent_RENAME_OBJECT", 92),
    Fixed("CKVEvent_Type56", 32),
    Fixed("CKVEvent_REQUEST_MERGE", 36),
    Fixed("CKVEvent_GAME_WINNER", 24),
    Fixed("CKVEvent_GAINMONEY", 28),
    Fixed("CKVEvent_REQUEST_TRANSFER_TROOPS", 44),
    Fixed("CKVEvent_REQ_BUILD_FACILITY", 44),
    Fixed("CKVEvent_EXEC_BUILD_FACILITY", 60),
    Fixed("CKVEvent_REQ_BOOST_INVESTMENT", 32),
    Fixed("CKVEvent_CREATE_ARMY", 88),
    Fixed("CKVEvent_CREATE_ARMY_ON_FLEET", 88),
    Fixed("CKVEvent_BUILD_FLEET", 80),
    Variable("CKVEvent_PROVBATTLEWON", 38, CKVEvent_PROVBATTLEWON::kEntries),
    Fixed("CKVEvent_PROVBATTLELOST", 28),
    Fixed("CKVEvent_EXPIRE_CONSTRUCTION", 32),
    Fixed("CKVEvent_REQUEST_INVESTMENT_CHANGE", 48),
    Fixed("CKVEvent_EXECUTE_EVENT", 40),
    Variable("CKVEvent_CREATE_COUNTRY", 38, CKVEvent_CREATE_COUNTRY::kEntries),
    Fixed("CKVEvent_INFLATION", 24),
    Fixed("CKVEvent_SET_SEND_DATE", 32),
    Fixed("CKVEvent_KILL", 28),
    Fixed("CKVEvent_PAUSE", 24),
    Fixed("CKVEvent_Type147", 36),
    Fixed("CKVEvent_TICK_RESOURCE", 24),
    Fixed("CKVEvent_SET_MAINTENANCE", 32),
    Fixed("CKVEvent_WE_DECLARE_WAR", 28, SenderRule::kCountryAt20),
    Fixed("CKVEvent_REQ_OFFER_PEACE", 28, SenderRule::kCountryAt20),
    Fixed("CKVEvent_REQ_JOIN_ALLIANCE", 28, SenderRule::kCountryAt24),
    Fixed("CKVEvent_SENDGIFT", 28),
    Fixed("CKVEvent_CHANGE_INCOME_PROVINCE", 24),
    Fixed("CKVEvent_REQ_START_BUILD_IMPROVEMENT", 40),
    Fixed("CKVEvent_REQ_RELATION", 40),
    Fixed("CKVEvent_Type194", 28),
    Fixed("CKVEvent_Type195", 24),
    Fixed("CKVEvent_AI_TICK", 24),
    Fixed("CKVEvent_Type201", 28),
    Fixed("CKVEvent_Type202", 16412),
    Fixed("CKVEvent_Type204", 28),
    Fixed("CKVEvent_UNITSIZELOSSES", 40),
}};

// The type table: for each class the types it is built with, rebuilt as, or both. It is the
// one place that says which types arrive from the wire: a type without a rebuilt class is
// refused by the received-event factory. Those marked local only are posted by each machine
// for itself (window input, ticks, the host's own timed steps: a combat's daily phase, the
// unit server's move step, a construction's expiry) and must never come from another.

enum class Use { kBoth, kBuilt, kRebuilt };

// The list member only views a braced list, so MakeTypeTable copies what it needs into the table
// and keeps no ClassTypes.
struct ClassTypes {
  EventClass cls;
  Use use;
  std::initializer_list<int> types;
};

// The two directions are separate because a sender may build a type in one class while the
// receiver rebuilds it in another. A type that no list names keeps kNone in both.
struct TypeClasses {
  EventClass built = EventClass::kNone;
  EventClass rebuilt = EventClass::kNone;
};

using E = EventClass;

// Turns the lists into an array indexed by type. If two lists name the same type for the same
// direction, the later one silently wins. The result initializes a constexpr table, so a type
// number outside the array stops compilation.
constexpr std::array<TypeClasses, kEventTypeCount> MakeTypeTable(
    std::initializer_list<ClassTypes> lists) {
  std::array<TypeClasses, kEventTypeCount> table{};
  for (const ClassTypes& list : lists) {
    for (int type : list.types) {
      if (list.use != Use::kRebuilt) table[type].built = list.cls;
      if (list.use != Use::kBuilt) table[type].rebuilt = list.cls;
    }
  }
  return table;
}

// Type 72 shows the split: it is built as UNIT_FINISH with 24 bytes and rebuilt as UNITMOVECANCEL,
// whose size is 28. The factory takes its minimum from the built class, accepts the 24 bytes and
// pads the storage to 28, while PayloadSize stays 24, so a field at offset 24 reads as 0.
constexpr std::array<TypeClasses, kEventTypeCount> kTypeTable = MakeTypeTable({
    {E::Plain,
     Use::kBoth,
     {1, 10, 23, 53, 74, 75, 76, 77, 78, 81, 82, 83, 139, 140, 178, 179, 189, 192}},
    {E::Plain, Use::kBuilt, {7, 80, 188}},  // local only
    {E::APPMSG_CHATSTRING, Use::kBoth, {0}},
    {E::APPMSG_SCENARIO, Use::kBoth, {2}},
    {E::APPMSG_COUNTRY, Use::kBoth, {3}},
    {E::APPSET_VICTORY, Use::kBoth, {5}},
    {E::APPSET_OPTIONS, Use::kBoth, {6}},
    {E::PLAYER_DATA, Use::kBoth, {8}},
    {E::PLAYER_REMOVE, Use::kRebuilt, {9}},
    {E::BOOTUP_READY, Use::kBoth, {11, 193}},
    {E::MOUSEMOVE, Use::kBuilt, {12, 13, 14, 15, 16, 17, 18, 19, 20}},
    {E::TIMER_MONTH, Use::kBoth, {21, 22}},
    {E::TICK_ANIMATIONS, Use::kBuilt, {24}},
    {E::COMBAT_CREATE, Use::kBoth, {25, 26, 31, 32, 33, 34}},
    {E::COMBAT_CREATE, Use::kBuilt, {30}},  // local only
    {E::COMBAT_CREATE, Use::kRebuilt, {27, 28, 29}},
    {E::COMBAT_REMOVE_UNIT, Use::kBuilt, {27, 28, 29}},
    {E::COMBAT_RETREAT, Use::kBoth, {35, 36}},
    {E::COMBAT_RESULT, Use::kBoth, {37}},
    {E::SIEGE_RESULT, Use::kBoth, {38}},
    {E::CREATE_FORTRESS_UNIT, Use::kBoth, {39}},
    {E::FORTRESS_DAMAGE, Use::kBoth, {40, 41}},
    {E::UNIT_ADD_DESTINATION, Use::kBoth, {42, 43, 45}},
    {E::UNITMOVECANCEL,
     Use::kBoth,
     {46, 47, 48, 51, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71, 138}},
    {E::UNITMOVECANCEL, Use::kRebuilt, {72}},
    {E::UNIT_FINISH, Use::kBuilt, {72}},
    {E::UNITMOVEPATH, Use::kBoth, {49}},
    {E::UNITMOVE_ADD_DEST, Use::kBoth, {50}},
    {E::UNITLOSSES, Use::kBoth, {52}},
    {E::SET_IN_PROVINCE, Use::kRebuilt, {54, 57, 58, 96, 109, 114}},
    {E::PROVCHANGECONTROL, Use::kBuilt, {109}},
    {E::RENAME_OBJECT, Use::kRebuilt, {55}},
    {E::Type56, Use::kBuilt, {56}},  // local only
    {E::REQUEST_MERGE, Use::kBoth, {73}},
    {E::GAME_WINNER, Use::kBoth, {79}},
    {E::GAINMONEY, Use::kRebuilt, {84, 85}},
    {E::REQUEST_TRANSFER_TROOPS, Use::kBoth, {86, 87, 88, 89, 90, 94, 95}},
    {E::REQ_BUILD_FACILITY, Use::kRebuilt, {97, 98, 99, 100, 101}},
    {E::EXEC_BUILD_FACILITY, Use::kBuilt, {98}},
    {E::REQ_BOOST_INVESTMENT, Use::kBoth, {102, 103}},
    {E::CREATE_ARMY, Use::kBoth, {104, 105}},
    {E::CREATE_ARMY_ON_FLEET, Use::kBoth, {106}},
    {E::BUILD_FLEET, Use::kBoth, {107, 108}},
    {E::PROVBATTLEWON, Use::kBuilt, {110, 112}},
    {E::PROVBATTLEWON, Use::kRebuilt, {110, 111, 112, 113}},
    {E::PROVBATTLELOST, Use::kBuilt, {111, 113}},
    {E::EXPIRE_CONSTRUCTION, Use::kBoth, {120}},
    {E::REQUEST_INVESTMENT_CHANGE, Use::kBoth, {121, 122}},
    {E::EXECUTE_EVENT, Use::kBoth, {128, 129}},
    {E::CREATE_COUNTRY, Use::kRebuilt, {130}},
    {E::INFLATION, Use::kRebuilt, {131}},
    {E::SET_SEND_DATE, Use::kBoth, {137}},
    {E::KILL, Use::kBoth, {142, 181, 182}},
    {E::PAUSE, Use::kBoth, {143, 144, 145}},
    {E::Type147, Use::kRebuilt, {147}},
    {E::TICK_RESOURCE, Use::kBoth, {148}},
    {E::SET_MAINTENANCE, Use::kBuilt, {150}},
    {E::WE_DECLARE_WAR, Use::kBoth, {151, 152, 161, 168}},
    {E::REQ_OFFER_PEACE, Use::kBoth, {153, 154, 159, 160, 166, 167}},
    {E::REQ_JOIN_ALLIANCE,
     Use::kBoth,
     {155, 156, 157, 158, 162, 163, 164, 165, 169, 170, 171, 172, 173, 174, 175, 176}},
    {E::SENDGIFT, Use::kRebuilt, {177}},
    {E::CHANGE_INCOME_PROVINCE, Use::kRebuilt, {183}},
    {E::REQ_START_BUILD_IMPROVEMENT, Use::kBoth, {184, 185, 186}},
    {E::REQ_RELATION, Use::kBoth, {190, 191}},
    {E::Type194, Use::kBoth, {194}},
    {E::Type195, Use::kBuilt, {195, 196}},  // local only
    {E::AI_TICK, Use::kBuilt, {141}},       // local only
    {E::AI_TICK, Use::kBoth, {197, 198, 199, 200, 203, 205}},
    {E::Type201, Use::kBoth, {201}},
    {E::Type202, Use::kBoth, {202}},
    {E::Type204, Use::kRebuilt, {204}},
    {E::UNITSIZELOSSES, Use::kRebuilt, {206}},
});

// Makers by class, in the order of EventClass.

template <class T>
CKVPayloadEvent* MakeBuilt(int type, const CObjectId& receiver) {
  return new T(type, receiver);
}

using Maker = CKVPayloadEvent* (*)(int, const CObjectId&);

// Expands the class list into one function pointer per class, in list order. CreateEventOfClass
// indexes the result by EventClass, so the list must keep the order of the enum.
template <class... T>
constexpr std::array<Maker, sizeof...(T)> MakeMakers(EventClassList<T...>) {
  return {{&MakeBuilt<T>...}};
}

constexpr auto kMakers = MakeMakers(AllEventClasses{});

// As many entries as a message can carry.
std::size_t FittingCount(EventClass cls, std::size_t count) {
  // Valid only for classes with a list, because the entry size is a divisor. The result keeps
  // SizeFor within kMaxPayloadSize and fits the 16-bit count field. If 1000 bytes remain after the
  // fixed part and entries take 4, a request for 300 gives 250.
  const EventClassInfo& info = kClassInfo[static_cast<std::size_t>(cls)];
  const std::size_t room = (CKVPayloadEvent::kMaxPayloadSize - info.size) / info.entries.entrySize;
  return std::min({count, room, std::size_t{0xFFFF}});
}

// A variable class's size for a count of entries.
std::size_t SizeFor(EventClass cls, std::size_t count) {
  const EventClassInfo& info = kClassInfo[static_cast<std::size_t>(cls)];
  return info.size + std::size_t{info.entries.entrySize} * count;
}

}  // namespace

// A class number outside the table gets row 0, the plain 20-byte class, so callers always receive
// a valid reference.
const EventClassInfo& GetEventClassInfo(EventClass cls) {
  const auto index = static_cast<std::size_t>(cls);
  return kClassInfo[index < kClassInfo.size() ? index : 0];
}

// Any int may be passed: negative and too large types give kNone. The same holds for
// ReceivingEventClass, which the factory calls with the type taken straight from a message.
EventClass BuiltEventClass(int type) {
  return type >= 0 && type < kEventTypeCount ? kTypeTable[type].built : EventClass::kNone;
}

EventClass ReceivingEventClass(int type) {
  return type >= 0 && type < kEventTypeCount ? kTypeTable[type].rebuilt : EventClass::kNone;
}

// The caller owns the new event. A class number without a maker gives null, which the factory's
// table of minimum sizes turns into 0.
CKVPayloadEvent* CreateEventOfClass(EventClass cls, int type, const CObjectId& receiver) {
  const auto index = static_cast<std::size_t>(cls);
  if (index >= kMakers.size()) return nullptr;
  return kMakers[index](type, receiver);
}

// CKVPayloadEvent

CKVPayloadEvent::CKVPayloadEvent(EventClass cls, int type, const CObjectId& receiver)
    : CKVPayloadEvent(cls, type, receiver, GetEventClassInfo(cls).size) {}

// The base class starts with a null payload because the storage does not exist yet. Allocate must
// therefore run before SetType and SetReceiver, which store into the header.
CKVPayloadEvent::CKVPayloadEvent(EventClass cls, int type, const CObjectId& receiver,
                                 std::size_t size)
    : CKVEvent(nullptr), class_(cls) {
  Allocate(size);
  SetType(type);
  SetReceiver(receiver);
}

// Type and receiver are not set here, since they arrive inside the copied header bytes. Input
// beyond kMaxPayloadSize is cut, and input shorter than a header is followed by zeros. Padding up
// to the size of the class is left to the caller.
CKVPayloadEvent::CKVPayloadEvent(EventClass cls, std::span<const std::uint8_t> received)
    : CKVEvent(nullptr), class_(cls) {
  const std::size_t size = std::min(received.size(), kMaxPayloadSize);
  Allocate(size);
  std::memcpy(storage_.get(), received.data(), size);
}

CKVPayloadEvent::~CKVPayloadEvent() = default;

// Storage never gets smaller than the header, so the header fields exist whatever size is asked
// for. Builders count on the zeroing for closing zeros and for fields they do not set.
void CKVPayloadEvent::Allocate(std::size_t size) {
  storageSize_ = std::clamp(size, CKVEventHeader::kSize, kMaxPayloadSize);
  storage_ = std::make_unique<std::uint8_t[]>(storageSize_);  // zeroed
  SetPayload(storage_.get());
}

// For a class with a list, the size follows the stored count and is capped by the storage. A chat
// event for "abc" has 34 bytes of storage; it reports 30 while the count is still 0, and 34 once
// the count is 4.
std::uint16_t CKVPayloadEvent::PayloadSize() const {
  const EventClassInfo& info = Info();
  std::size_t size = storageSize_;
  if (info.IsVariable()) {
    std::uint16_t count = 0;
    // The count is copied straight from storage because ReadField would ask PayloadSize for its
    // limit and recurse without end.
    if (info.entries.countOffset + std::size_t{2} <= storageSize_) {
      std::memcpy(&count, storage_.get() + info.entries.countOffset, 2);
    }
    size = std::min(size, SizeFor(class_, count));
  }
  return static_cast<std::uint16_t>(size);
}

// The classes with a country rule have 28-byte payloads, so the 4-byte country number fits at
// offset 20 as well as at 24.
CObjectId CKVPayloadEvent::GetSender() const {
  switch (Info().sender) {
    case SenderRule::kUnitServer:
      return g_UnitServerId;
    case SenderRule::kCountryAt20:
      return CObjectId(kIdKindCountry, ReadField(*this, I32Field{20}));
    case SenderRule::kCountryAt24:
      return CObjectId(kIdKindCountry, ReadField(*this, I32Field{24}));
    case SenderRule::kNull:
      break;
  }
  return g_NullId;
}

// The first two rules return without reaching the base router, so the send and handle-locally
// flags are not consulted here for those classes. With no draw list the answer is 0, not handled.
int CKVPayloadEvent::Dispatch() {
  switch (Info().dispatch) {
    case DispatchRule::kDrawList:
      return g_DrawList ? g_DrawList->DispatchEvent(this) : 0;
    case DispatchRule::kDesktopInput:
      return receivers::DesktopDispatchInput(this);
    case DispatchRule::kRouter:
      break;
  }
  return CKVEvent::Dispatch();
}

// Builders of the variable classes and the scenario announcement

CKVEvent_APPMSG_CHATSTRING::CKVEvent_APPMSG_CHATSTRING(std::string_view text, int player,
                                                       const CObjectId& receiver)
    : CKVEventOf(APPMSG_CHATSTRING, receiver,
                 SizeFor(kClass, FittingCount(kClass, text.size() + 1))) {
  // The same FittingCount call sized the storage in the initializer list, so both must stay equal.
  // The 1 added and taken off is the closing zero: a text that is too long loses characters, not
  // its terminator.
  const std::size_t length = FittingCount(kClass, text.size() + 1) - 1;
  Set(kPlayer, player);
  Set(kTextLength, static_cast<std::uint16_t>(length + 1));
  // Writes past the field checks, directly into storage sized for this length. The closing zero is
  // already there from the allocation. The length test avoids handing memcpy the null pointer of
  // an empty view.
  if (length > 0) std::memcpy(Payload() + kText.firstOffset, text.data(), length);
}

// The form the maker table needs. An empty text still counts its zero, so the payload is 31 bytes,
// which the factory uses as the minimum for a chat message. SetType then replaces the type set by
// the other constructor.
CKVEvent_APPMSG_CHATSTRING::CKVEvent_APPMSG_CHATSTRING(int type, const CObjectId& receiver)
    : CKVEvent_APPMSG_CHATSTRING(std::string_view(), 0, receiver) {
  SetType(type);
}

// Takes the capacity from EntryCount rather than from the raw count, so a count larger than the
// payload cannot extend the read.
std::string CKVEvent_APPMSG_CHATSTRING::Text(const CKVEvent& event) {
  const std::size_t length = EntryCount(event, kText);
  return ReadText(event, TextField{kText.firstOffset, static_cast<std::uint16_t>(length)});
}

CKVEvent_APPMSG_SCENARIO::CKVEvent_APPMSG_SCENARIO(int seed, std::string_view fileName,
                                                   int fileSize, int checksum)
    : CKVEventOf(APPMSG_SCENARIO, g_SystemId) {
  Set(kSeed, seed);
  // A file name longer than the field is cut without a sign to the caller.
  WriteText(*this, kFileName, fileName);
  Set(kFileSize, fileSize);
  Set(kChecksum, checksum);
}

CKVEvent_UNITMOVEPATH::CKVEvent_UNITMOVEPATH(const CObjectId& unit, bool replace,
                                             std::span<const int> provinces)
    : CKVEventOf(_CKVEVT_UNITMOVEPATH_, unit,
                 SizeFor(kClass, FittingCount(kClass, provinces.size()))) {
  const std::size_t count = FittingCount(kClass, provinces.size());
  Set(kReplace, static_cast<std::uint16_t>(replace ? 1 : 0));
  // Has to precede the loop: the count is 0 in fresh storage, and WriteEntry would refuse every
  // index. Provinces beyond what a message can carry are dropped from the end of the path.
  Set(U16Field{kSteps.countOffset}, static_cast<std::uint16_t>(count));
  for (std::size_t i = 0; i < count; ++i)
    WriteEntry(*this, kSteps, static_cast<int>(i), provinces[i]);
}

CKVEvent_PROVBATTLEWON::CKVEvent_PROVBATTLEWON(int type, const CObjectId& receiver,
                                               std::span<const std::int32_t> entries)
    : CKVEventOf(type, receiver, SizeFor(kClass, FittingCount(kClass, entries.size()))) {
  const std::size_t count = FittingCount(kClass, entries.size());
  // As in the move path, the count opens the list for the writes below; setting it afterwards
  // would leave the entries zero.
  Set(U16Field{kEntries.countOffset}, static_cast<std::uint16_t>(count));
  for (std::size_t i = 0; i < count; ++i)
    WriteEntry(*this, kEntries, static_cast<int>(i), entries[i]);
}
