// Event payload classes: one class per payload layout, with the layout's fields as typed
// descriptors (offset and width). Fields are read and written through the payload bytes
// (little-endian, memcpy) and never outside the payload: a field that the payload does not
// hold reads as zero and is not written.
//
// A handler reads the fields of the event's type, whatever class carries the event (a
// received type may be rebuilt in another class of the same size), so field access is by
// layout: ReadField(*event, CKVEvent_UNITMOVE_ADD_DEST::kUnit).
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "core/date.h"
#include "core/event.h"
#include "core/object_id.h"

// Field descriptors.

template <class T>
struct PayloadField {
  std::uint16_t offset;
};
using I32Field = PayloadField<std::int32_t>;
using U16Field = PayloadField<std::uint16_t>;
using U8Field = PayloadField<std::uint8_t>;
using F32Field = PayloadField<float>;
// 8 bytes: u16 kind, 2 padding bytes, i32 number.
using IdField = PayloadField<CObjectId>;
// 8 bytes: 4 reserved bytes (kept, never read), i8 day, i8 month, i16 year.
using DateField = PayloadField<CDate>;

// A row of i32 values.
struct I32ArrayField {
  std::uint16_t offset;
  std::uint16_t count;
};
// A zero-terminated character field of fixed capacity (Windows-1252 bytes).
struct TextField {
  std::uint16_t offset;
  std::uint16_t capacity;
};
// Bytes carried as they are.
struct RawField {
  std::uint16_t offset;
  std::uint16_t size;
};
// The variable part: a u16 count and the entries behind it.
struct EntryList {
  std::uint16_t countOffset;
  std::uint16_t firstOffset;
  std::uint8_t entrySize;  // 1, 2 (u16) or 4 (i32)
};

template <class T>
inline constexpr std::size_t kFieldWidth = sizeof(T);
template <>
inline constexpr std::size_t kFieldWidth<CObjectId> = CObjectId::kImageSize;
template <>
inline constexpr std::size_t kFieldWidth<CDate> = 8;

// Field access on any event, bounded by its PayloadSize. Reads outside the payload answer
// zero (the null id, the zero date); writes outside it change nothing and answer false.
std::int32_t ReadField(const CKVEvent& event, I32Field field);
std::uint16_t ReadField(const CKVEvent& event, U16Field field);
std::uint8_t ReadField(const CKVEvent& event, U8Field field);
float ReadField(const CKVEvent& event, F32Field field);
CObjectId ReadField(const CKVEvent& event, IdField field);
CDate ReadField(const CKVEvent& event, DateField field);
bool WriteField(CKVEvent& event, I32Field field, std::int32_t value);
bool WriteField(CKVEvent& event, U16Field field, std::uint16_t value);
bool WriteField(CKVEvent& event, U8Field field, std::uint8_t value);
bool WriteField(CKVEvent& event, F32Field field, float value);
// The two padding bytes of the image are left as they are.
bool WriteField(CKVEvent& event, IdField field, const CObjectId& value);
// The four reserved bytes are left as they are.
bool WriteField(CKVEvent& event, DateField field, const CDate& value);

std::int32_t ReadField(const CKVEvent& event, I32ArrayField field, int index);
bool WriteField(CKVEvent& event, I32ArrayField field, int index, std::int32_t value);

// The text up to its zero, the capacity or the end of the payload, whichever comes first.
std::string ReadText(const CKVEvent& event, TextField field);
// Cut at capacity - 1 characters; the rest of the field is zeroed.
bool WriteText(CKVEvent& event, TextField field, std::string_view text);

// The part of the field that lies inside the payload.
std::span<const std::uint8_t> FieldBytes(const CKVEvent& event, RawField field);
std::span<std::uint8_t> FieldBytes(CKVEvent& event, RawField field);

// The count field, clamped to the entries that lie inside the payload.
int EntryCount(const CKVEvent& event, EntryList list);
// Entry i (u16 entries zero-extended); 0 when i is not below EntryCount.
std::int32_t ReadEntry(const CKVEvent& event, EntryList list, int index);
bool WriteEntry(CKVEvent& event, EntryList list, int index, std::int32_t value);

// The classes.

enum class EventClass : std::uint8_t {
  Plain,
  APPMSG_CHATSTRING,
  APPMSG_SCENARIO,
  APPMSG_COUNTRY,
  APPSET_VICTORY,
  APPSET_OPTIONS,
  PLAYER_DATA,
  PLAYER_REMOVE,
  BOOTUP_READY,
  MOUSEMOVE,
  TIMER_MONTH,
  TICK_ANIMATIONS,
  COMBAT_CREATE,
  COMBAT_REMOVE_UNIT,
  COMBAT_RETREAT,
  COMBAT_RESULT,
  SIEGE_RESULT,
  CREATE_FORTRESS_UNIT,
  FORTRESS_DAMAGE,
  UNIT_ADD_DESTINATION,
  UNITMOVECANCEL,
  UNIT_FINISH,
  UNITMOVEPATH,
  UNITMOVE_ADD_DEST,
  UNITLOSSES,
  SET_IN_PROVINCE,
  PROVCHANGECONTROL,
  RENAME_OBJECT,
  Type56,
  REQUEST_MERGE,
  GAME_WINNER,
  GAINMONEY,
  REQUEST_TRANSFER_TROOPS,
  REQ_BUILD_FACILITY,
  EXEC_BUILD_FACILITY,
  REQ_BOOST_INVESTMENT,
  CREATE_ARMY,
  CREATE_ARMY_ON_FLEET,
  BUILD_FLEET,
  PROVBATTLEWON,
  PROVBATTLELOST,
  EXPIRE_CONSTRUCTION,
  REQUEST_INVESTMENT_CHANGE,
  EXECUTE_EVENT,
  CREATE_COUNTRY,
  INFLATION,
  SET_SEND_DATE,
  KILL,
  PAUSE,
  Type147,
  TICK_RESOURCE,
  SET_MAINTENANCE,
  WE_DECLARE_WAR,
  REQ_OFFER_PEACE,
  REQ_JOIN_ALLIANCE,
  SENDGIFT,
  CHANGE_INCOME_PROVINCE,
  REQ_START_BUILD_IMPROVEMENT,
  REQ_RELATION,
  Type194,
  Type195,
  AI_TICK,
  Type201,
  Type202,
  Type204,
  UNITSIZELOSSES,
  kCount,
  kNone = kCount,
};
inline constexpr int kEventClassCount = static_cast<int>(EventClass::kCount);

// Who a class names as the sender.
enum class SenderRule : std::uint8_t { kNull, kUnitServer, kCountryAt20, kCountryAt24 };
// Where a class's Dispatch hands the event.
enum class DispatchRule : std::uint8_t { kRouter, kDrawList, kDesktopInput };

struct EventClassInfo {
  const char* name;    // "CKVEvent_UNITMOVEPATH"
  std::uint16_t size;  // the fixed size; a variable class adds entrySize x count
  EntryList entries;   // entrySize 0: a fixed size
  SenderRule sender;
  DispatchRule dispatch;

  constexpr bool IsVariable() const { return entries.entrySize != 0; }
};

const EventClassInfo& GetEventClassInfo(EventClass cls);

// The class that senders build a type with, and the class that a type received from
// another machine is rebuilt as; kNone when never built, or refused from the network.
EventClass BuiltEventClass(int type);
EventClass ReceivingEventClass(int type);

// The base of every payload class: owns its payload and answers size, sender and dispatch
// from its class's entry.
class CKVPayloadEvent : public CKVEvent {
 public:
  // A payload of the class's size (a variable class with no entries): the type, a zero date
  // and the receiver, every other byte zero; send off, handle-locally on.
  CKVPayloadEvent(EventClass cls, int type, const CObjectId& receiver);
  ~CKVPayloadEvent() override;

  // A fixed class: the size held. A variable class: the size that its count field gives,
  // never more than the size held.
  std::uint16_t PayloadSize() const override;
  CObjectId GetSender() const override;
  int Dispatch() override;

  EventClass Class() const { return class_; }
  const EventClassInfo& Info() const { return GetEventClassInfo(class_); }
  // The bytes allocated.
  std::size_t StorageSize() const { return storageSize_; }

  // ReadField and WriteField on this event (an array field takes the index first).
  template <class F, class... A>
  auto Get(F field, A... index) const {
    return ReadField(*this, field, index...);
  }
  template <class F, class... A>
  bool Set(F field, const A&... values) {
    return WriteField(*this, field, values...);
  }

  // The largest payload a message can carry (its length field counts 2 bytes more).
  static constexpr std::size_t kMaxPayloadSize = 0xFFFF - 2;

 protected:
  // A zeroed payload of the given size (at least the header).
  CKVPayloadEvent(EventClass cls, int type, const CObjectId& receiver, std::size_t size);
  // A copy of a received payload, of the size the message gave (at least the header, at most
  // 65533 bytes: a shorter payload is padded with zeros, a longer one cut).
  CKVPayloadEvent(EventClass cls, std::span<const std::uint8_t> received);

 private:
  void Allocate(std::size_t size);

  std::unique_ptr<std::uint8_t[]> storage_;
  std::size_t storageSize_ = 0;
  EventClass class_;
};

// Builds an event of a class with the (type, receiver) constructor; null for kNone. Events
// received from another machine are rebuilt only by CreateReceivedEvent (core/event_factory.h),
// which checks them.
CKVPayloadEvent* CreateEventOfClass(EventClass cls, int type, const CObjectId& receiver);

// Tag of the constructor that copies a received payload.
struct ReceivedPayloadTag {};
inline constexpr ReceivedPayloadTag kReceivedPayload{};

template <EventClass C>
class CKVEventOf : public CKVPayloadEvent {
 public:
  static constexpr EventClass kClass = C;

  CKVEventOf(int type, const CObjectId& receiver) : CKVPayloadEvent(C, type, receiver) {}

 protected:
  // For the received-event factory alone, which checks the bytes first.
  CKVEventOf(ReceivedPayloadTag, std::span<const std::uint8_t> received)
      : CKVPayloadEvent(C, received) {}
  CKVEventOf(int type, const CObjectId& receiver, std::size_t size)
      : CKVPayloadEvent(C, type, receiver, size) {}
};

// Header only.
class CKVEventPlain : public CKVEventOf<EventClass::Plain> {
 public:
  using CKVEventOf::CKVEventOf;
};

// 31 + n bytes for a text of n characters.
class CKVEvent_APPMSG_CHATSTRING : public CKVEventOf<EventClass::APPMSG_CHATSTRING> {
 public:
  static constexpr I32Field kPlayer{20};
  // The text length plus 1 (its terminating zero).
  static constexpr U16Field kTextLength{24};
  static constexpr EntryList kText{24, 26, 1};

  // Type 0, a zero date; the text with its zero behind the player index. A text too long
  // for a message is cut.
  CKVEvent_APPMSG_CHATSTRING(std::string_view text, int player, const CObjectId& receiver);
  // An empty text.
  CKVEvent_APPMSG_CHATSTRING(int type, const CObjectId& receiver);

  // The text up to its zero, never past the length field or the payload.
  static std::string Text(const CKVEvent& event);

 protected:
  CKVEvent_APPMSG_CHATSTRING(ReceivedPayloadTag tag, std::span<const std::uint8_t> received)
      : CKVEventOf(tag, received) {}
};

class CKVEvent_APPMSG_SCENARIO : public CKVEventOf<EventClass::APPMSG_SCENARIO> {
 public:
  static constexpr I32Field kSeed{20};
  // The saved game's name without extension, at most 127 characters.
  static constexpr TextField kFileName{24, 128};
  static constexpr I32Field kFileSize{152};
  // The seed plus every byte of the file taken as a signed byte.
  static constexpr I32Field kChecksum{156};

  using CKVEventOf::CKVEventOf;
  // Type 2 to the system id, a zero date.
  CKVEvent_APPMSG_SCENARIO(int seed, std::string_view fileName, int fileSize, int checksum);
};

class CKVEvent_APPMSG_COUNTRY : public CKVEventOf<EventClass::APPMSG_COUNTRY> {
 public:
  static constexpr I32Field kSessionPlayerId{20};
  static constexpr I32Field kCountry{24};
  static constexpr U8Field kIsHost{28};
  using CKVEventOf::CKVEventOf;
};

class CKVEvent_APPSET_VICTORY : public CKVEventOf<EventClass::APPSET_VICTORY> {
 public:
  static constexpr I32ArrayField kValues{20, 4};
  using CKVEventOf::CKVEventOf;
};

class CKVEvent_APPSET_OPTIONS : public CKVEventOf<EventClass::APPSET_OPTIONS> {
 public:
  // Bytes 192 to 243 of the settings record.
  static constexpr RawField kOptions{20, 52};
  using CKVEventOf::CKVEventOf;
};

class CKVEvent_PLAYER_DATA : public CKVEventOf<EventClass::PLAYER_DATA> {
 public:
  static constexpr I32Field kPlayerIndex{20};
  static constexpr I32Field kSessionPlayerId{24};
  static constexpr I32Field kRecordWord1{28};
  static constexpr TextField kName{32, 64};
  static constexpr I32Field kRecordWord6{96};
  static constexpr I32Field kCountry{100};
  static constexpr I32Field kPlayerCount{104};
  using CKVEventOf::CKVEventOf;
};

class CKVEvent_PLAYER_REMOVE : public CKVEventOf<EventClass::PLAYER_REMOVE> {
 public:
  static constexpr I32Field kValue{20};
  using CKVEventOf::CKVEventOf;
};

class CKVEvent_BOOTUP_READY : public CKVEventOf<EventClass::BOOTUP_READY> {
 public:
  // The ready client's session player id (11), the started player's index (193).
  static constexpr I32Field kPlayer{20};
  using CKVEventOf::CKVEventOf;
};

// Window input, types 12 to 20; handed to the desktop's input dispatch.
class CKVEvent_MOUSEMOVE : public CKVEventOf<EventClass::MOUSEMOVE> {
 public:
  static constexpr I32Field kKey{20};
  static constexpr I32Field kExtra{24};
  static constexpr I32Field kX{28};
  static constexpr I32Field kY{32};
  using CKVEventOf::CKVEventOf;
};

class CKVEvent_TIMER_MONTH : public CKVEventOf<EventClass::TIMER_MONTH> {
 public:
  static constexpr DateField kNewDate{20};
  using CKVEventOf::CKVEventOf;
};

// Handed to the draw list's event dispatch.
class CKVEvent_TICK_ANIMATIONS : public CKVEventOf<EventClass::TICK_ANIMATIONS> {
 public:
  static constexpr I32Field kPeriods{20};
  using CKVEventOf::CKVEventOf;
};

class CKVEvent_COMBAT_CREATE : public CKVEventOf<EventClass::COMBAT_CREATE> {
 public:
  static constexpr I32Field kKind{20};
  static constexpr IdField kCombat{24};
  static constexpr DateField kSentDate{32};
  using CKVEventOf::CKVEventOf;
};

class CKVEvent_COMBAT_REMOVE_UNIT : public CKVEventOf<EventClass::COMBAT_REMOVE_UNIT> {
 public:
  static constexpr IdField kCombat{20};
  static constexpr IdField kUnit{28};
  static constexpr U8Field kSide{36};
  using CKVEventOf::CKVEventOf;
};

class CKVEvent_COMBAT_RETREAT : public CKVEventOf<EventClass::COMBAT_RETREAT> {
 public:
  static constexpr IdField kCombat{20};
  static constexpr I32Field kProvince{28};
  static constexpr U8Field kSide{32};
  using CKVEventOf::CKVEventOf;
};

class CKVEvent_COMBAT_RESULT : public CKVEventOf<EventClass::COMBAT_RESULT> {
 public:
  static constexpr IdField kCombat{20};
  // The loss kind, which no handler uses; the host puts the suffering side's fight state
  // there (see Combat::PostResult).
  static constexpr I32Field kKind{28};
  static constexpr I32Field kResult{32};
  static constexpr U8Field kFlag{36};
  using CKVEventOf::CKVEventOf;
};

class CKVEvent_SIEGE_RESULT : public CKVEventOf<EventClass::SIEGE_RESULT> {
 public:
  static constexpr IdField kCombat{20};
  static constexpr I32Field kResult{28};
  using CKVEventOf::CKVEventOf;
};

class CKVEvent_CREATE_FORTRESS_UNIT : public CKVEventOf<EventClass::CREATE_FORTRESS_UNIT> {
 public:
  static constexpr IdField kCombat{20};
  static constexpr I32Field kPeriodCount{28};
  static constexpr IdField kFortress{32};
  static constexpr I32Field kStrength{40};
  static constexpr I32Field kZero1{44};
  static constexpr I32Field kZero2{48};
  using CKVEventOf::CKVEventOf;
};

class CKVEvent_FORTRESS_DAMAGE : public CKVEventOf<EventClass::FORTRESS_DAMAGE> {
 public:
  static constexpr F32Field kDamage{20};
  using CKVEventOf::CKVEventOf;
};

class CKVEvent_UNIT_ADD_DESTINATION : public CKVEventOf<EventClass::UNIT_ADD_DESTINATION> {
 public:
  // For _CKVEVT_UNITMOVE_ the province entered.
  static constexpr I32Field kProvince{20};
  static constexpr IdField kUnit{24};
  // For _CKVEVT_UNITMOVE_ the same field: the fleet boarded or left, or the null id.
  static constexpr IdField kFleet{24};
  using CKVEventOf::CKVEventOf;
};

class CKVEvent_UNITMOVECANCEL : public CKVEventOf<EventClass::UNITMOVECANCEL> {
 public:
  static constexpr IdField kUnit{20};
  using CKVEventOf::CKVEventOf;
};

class CKVEvent_UNIT_FINISH : public CKVEventOf<EventClass::UNIT_FINISH> {
 public:
  static constexpr U8Field kFlag{20};
  using CKVEventOf::CKVEventOf;
};

// 38 + 2 bytes per province; the sender is the unit server.
class CKVEvent_UNITMOVEPATH : public CKVEventOf<EventClass::UNITMOVEPATH> {
 public:
  // 1 for a new path, 0 to append to the present one.
  static constexpr U16Field kReplace{28};
  static constexpr EntryList kSteps{30, 32, 2};

  using CKVEventOf::CKVEventOf;
  // Type 49 to the unit, a zero date, the provinces in the order of travel (as many as a
  // message can carry).
  CKVEvent_UNITMOVEPATH(const CObjectId& unit, bool replace, std::span<const int> provinces);

  static int StepCount(const CKVEvent& event) { return EntryCount(event, kSteps); }
  static int Step(const CKVEvent& event, int index) { return ReadEntry(event, kSteps, index); }
};

class CKVEvent_UNITMOVE_ADD_DEST : public CKVEventOf<EventClass::UNITMOVE_ADD_DEST> {
 public:
  static constexpr IdField kUnit{20};
  static constexpr I32Field kTarget{28};
  // Nonzero: a new destination; 0: a waypoint added.
  static constexpr U8Field kNewDestination{32};
  using CKVEventOf::CKVEventOf;
};

class CKVEvent_UNITLOSSES : public CKVEventOf<EventClass::UNITLOSSES> {
 public:
  static constexpr IdField kUnit{20};
  static constexpr I32Field kLosses{28};
  using CKVEventOf::CKVEventOf;
};

class CKVEvent_SET_IN_PROVINCE : public CKVEventOf<EventClass::SET_IN_PROVINCE> {
 public:
  static constexpr I32Field kValue{20};
  using CKVEventOf::CKVEventOf;
};

class CKVEvent_PROVCHANGECONTROL : public CKVEventOf<EventClass::PROVCHANGECONTROL> {
 public:
  static constexpr I32Field kCountry{20};
  using CKVEventOf::CKVEventOf;
};

class CKVEvent_RENAME_OBJECT : public CKVEventOf<EventClass::RENAME_OBJECT> {
 public:
  static constexpr RawField kBytes{20, 72};
  using CKVEventOf::CKVEventOf;
};

// The unit server's move step.
class CKVEvent_Type56 : public CKVEventOf<EventClass::Type56> {
 public:
  static constexpr IdField kUnit{20};
  static constexpr I32Field kProvince{28};
  using CKVEventOf::CKVEventOf;
};

class CKVEvent_REQUEST_MERGE : public CKVEventOf<EventClass::REQUEST_MERGE> {
 public:
  static constexpr IdField kFirst{20};
  static constexpr IdField kSecond{28};
  using CKVEventOf::CKVEventOf;
};

class CKVEvent_GAME_WINNER : public CKVEventOf<EventClass::GAME_WINNER> {
 public:
  // -1: none.
  static constexpr I32Field kWinner{20};
  using CKVEventOf::CKVEventOf;
};

class CKVEvent_GAINMONEY : public CKVEventOf<EventClass::GAINMONEY> {
 public:
  static constexpr I32Field kValue1{20};
  static constexpr I32Field kValue2{24};
  using CKVEventOf::CKVEventOf;
};

class CKVEvent_REQUEST_TRANSFER_TROOPS : public CKVEventOf<EventClass::REQUEST_TRANSFER_TROOPS> {
 public:
  static constexpr IdField kFirst{20};
  static constexpr IdField kSecond{28};
  static constexpr I32Field kTroopType{36};
  static constexpr I32Field kAmount{40};
  using CKVEventOf::CKVEventOf;
};

class CKVEvent_REQ_BUILD_FACILITY : public CKVEventOf<EventClass::REQ_BUILD_FACILITY> {
 public:
  static constexpr RawField kBytes{20, 24};
  using CKVEventOf::CKVEventOf;
};

class CKVEvent_EXEC_BUILD_FACILITY : public CKVEventOf<EventClass::EXEC_BUILD_FACILITY> {
 public:
  static constexpr I32Field kValue20{20};
  static constexpr I32Field kValue24{24};
  static constexpr DateField kDate{28};
  static constexpr IdField kNullId{36};
  static constexpr I32Field kValue44{44};
  static constexpr IdField kObject{48};
  static constexpr I32Field kCountry{56};
  using CKVEventOf::CKVEventOf;
};

class CKVEvent_REQ_BOOST_INVESTMENT : public CKVEventOf<EventClass::REQ_BOOST_INVESTMENT> {
 public:
  static constexpr I32Field kInvestment{20};
  static constexpr U8Field kFlag{24};
  static constexpr I32Field kProvince{28};
  using CKVEventOf::CKVEventOf;
};

class CKVEvent_CREATE_ARMY : public CKVEventOf<EventClass::CREATE_ARMY> {
 public:
  static constexpr I32Field kProvince{20};
  static constexpr DateField kZeroDate{28};
  // The computer-player agent that asked for the army, or the null id.
  static constexpr IdField kAgent{36};
  static constexpr DateField kSentDate{44};
  static constexpr IdField kArmy{52};
  // Spear, sword, horse, knight, crossbow.
  static constexpr I32ArrayField kTroops{60, 5};
  // The training marker's id.
  static constexpr IdField kMarker{80};
  using CKVEventOf::CKVEventOf;
};

class CKVEvent_CREATE_ARMY_ON_FLEET : public CKVEventOf<EventClass::CREATE_ARMY_ON_FLEET> {
 public:
  static constexpr DateField kZeroDate{28};
  static constexpr IdField kArmy{44};
  static constexpr IdField kFleet{52};
  static constexpr IdField kSecondId{60};
  // Spear, sword, horse, knight, crossbow.
  static constexpr I32ArrayField kTroops{68, 5};
  using CKVEventOf::CKVEventOf;
};

class CKVEvent_BUILD_FLEET : public CKVEventOf<EventClass::BUILD_FLEET> {
 public:
  static constexpr I32Field kProvince{20};
  static constexpr DateField kZeroDate{28};
  static constexpr IdField kAgent{36};
  static constexpr DateField kSentDate{44};
  static constexpr IdField kFleet{52};
  // Ledung, korr, kravell.
  static constexpr I32ArrayField kShips{60, 3};
  static constexpr IdField kMarker{72};
  using CKVEventOf::CKVEventOf;
};

// 38 + 4 bytes per entry.
class CKVEvent_PROVBATTLEWON : public CKVEventOf<EventClass::PROVBATTLEWON> {
 public:
  static constexpr I32Field kProvince{20};
  static constexpr U16Field kFlag{24};
  static constexpr EntryList kEntries{28, 32, 4};

  using CKVEventOf::CKVEventOf;
  // The entries in order (as many as a message can carry).
  CKVEvent_PROVBATTLEWON(int type, const CObjectId& receiver,
                         std::span<const std::int32_t> entries);
};

class CKVEvent_PROVBATTLELOST : public CKVEventOf<EventClass::PROVBATTLELOST> {
 public:
  static constexpr I32Field kProvince{20};
  static constexpr U16Field kFlag{24};
  using CKVEventOf::CKVEventOf;
};

class CKVEvent_EXPIRE_CONSTRUCTION : public CKVEventOf<EventClass::EXPIRE_CONSTRUCTION> {
 public:
  static constexpr IdField kObject{20};
  static constexpr I32Field kValue{28};
  using CKVEventOf::CKVEventOf;
};

class CKVEvent_REQUEST_INVESTMENT_CHANGE
    : public CKVEventOf<EventClass::REQUEST_INVESTMENT_CHANGE> {
 public:
  static constexpr I32Field kCountry{20};
  static constexpr I32ArrayField kValues{24, 6};
  using CKVEventOf::CKVEventOf;
};

class CKVEvent_EXECUTE_EVENT : public CKVEventOf<EventClass::EXECUTE_EVENT> {
 public:
  static constexpr IdField kEvent{20};
  static constexpr IdField kCountry{28};
  // 0 to 3: action_a to action_d.
  static constexpr I32Field kAction{36};
  using CKVEventOf::CKVEventOf;
};

// 38 + 4 bytes per entry.
class CKVEvent_CREATE_COUNTRY : public CKVEventOf<EventClass::CREATE_COUNTRY> {
 public:
  static constexpr EntryList kEntries{28, 32, 4};
  using CKVEventOf::CKVEventOf;
};

class CKVEvent_INFLATION : public CKVEventOf<EventClass::INFLATION> {
 public:
  static constexpr I32Field kValue{20};
  using CKVEventOf::CKVEventOf;
};

class CKVEvent_SET_SEND_DATE : public CKVEventOf<EventClass::SET_SEND_DATE> {
 public:
  static constexpr I32Field kValue{20};
  static constexpr DateField kDate{24};
  using CKVEventOf::CKVEventOf;
};

class CKVEvent_KILL : public CKVEventOf<EventClass::KILL> {
 public:
  static constexpr IdField kObject{20};
  using CKVEventOf::CKVEventOf;
};

class CKVEvent_PAUSE : public CKVEventOf<EventClass::PAUSE> {
 public:
  static constexpr I32Field kPlayer{20};
  using CKVEventOf::CKVEventOf;
};

class CKVEvent_Type147 : public CKVEventOf<EventClass::Type147> {
 public:
  static constexpr RawField kBytes{20, 16};
  using CKVEventOf::CKVEventOf;
};

class CKVEvent_TICK_RESOURCE : public CKVEventOf<EventClass::TICK_RESOURCE> {
 public:
  static constexpr I32Field kResource{20};
  using CKVEventOf::CKVEventOf;
};

class CKVEvent_SET_MAINTENANCE : public CKVEventOf<EventClass::SET_MAINTENANCE> {
 public:
  static constexpr I32Field kCountry{20};
  static constexpr I32Field kValue1{24};
  static constexpr I32Field kValue2{28};
  using CKVEventOf::CKVEventOf;
};

// The sender is country +20.
class CKVEvent_WE_DECLARE_WAR : public CKVEventOf<EventClass::WE_DECLARE_WAR> {
 public:
  static constexpr I32Field kCountry{20};
  static constexpr I32Field kOtherCountry{24};
  using CKVEventOf::CKVEventOf;
};

// The sender is country +20.
class CKVEvent_REQ_OFFER_PEACE : public CKVEventOf<EventClass::REQ_OFFER_PEACE> {
 public:
  static constexpr I32Field kCountry{20};
  static constexpr I32Field kOtherCountry{24};
  using CKVEventOf::CKVEventOf;
};

// The sender is country +24.
class CKVEvent_REQ_JOIN_ALLIANCE : public CKVEventOf<EventClass::REQ_JOIN_ALLIANCE> {
 public:
  static constexpr I32Field kCountry{20};
  static constexpr I32Field kOtherCountry{24};
  using CKVEventOf::CKVEventOf;
};

class CKVEvent_SENDGIFT : public CKVEventOf<EventClass::SENDGIFT> {
 public:
  static constexpr I32Field kValue1{20};
  static constexpr I32Field kValue2{24};
  using CKVEventOf::CKVEventOf;
};

class CKVEvent_CHANGE_INCOME_PROVINCE : public CKVEventOf<EventClass::CHANGE_INCOME_PROVINCE> {
 public:
  static constexpr I32Field kValue{20};
  using CKVEventOf::CKVEventOf;
};

class CKVEvent_REQ_START_BUILD_IMPROVEMENT
    : public CKVEventOf<EventClass::REQ_START_BUILD_IMPROVEMENT> {
 public:
  static constexpr I32Field kProvince{20};
  static constexpr I32Field kBuilding{24};
  static constexpr IdField kConstruction{28};
  static constexpr I32Field kCountry{36};
  using CKVEventOf::CKVEventOf;
};

class CKVEvent_REQ_RELATION : public CKVEventOf<EventClass::REQ_RELATION> {
 public:
  static constexpr I32Field kZero{20};
  // 10.0 for kind 4, else 0.0.
  static constexpr F32Field kAmount{24};
  static constexpr I32Field kKind{28};
  static constexpr I32Field kCountry{32};
  static constexpr I32Field kOtherCountry{36};
  using CKVEventOf::CKVEventOf;
};

// End of game, to the game listener.
class CKVEvent_Type194 : public CKVEventOf<EventClass::Type194> {
 public:
  // The country with the most victory points, -1 when none is chosen.
  static constexpr I32Field kLeader{20};
  static constexpr U8Field kFlag{24};
  using CKVEventOf::CKVEventOf;
};

// The answer of a two-button window (195 first button, 196 second).
class CKVEvent_Type195 : public CKVEventOf<EventClass::Type195> {
 public:
  static constexpr I32Field kValue{20};
  using CKVEventOf::CKVEventOf;
};

// One int behind the header (agent wake-ups, date steps, pings, save transfer).
class CKVEvent_AI_TICK : public CKVEventOf<EventClass::AI_TICK> {
 public:
  static constexpr I32Field kValue{20};
  using CKVEventOf::CKVEventOf;
};

// Save transfer: start.
class CKVEvent_Type201 : public CKVEventOf<EventClass::Type201> {
 public:
  static constexpr I32Field kPlayer{20};
  static constexpr I32Field kFileSize{24};
  using CKVEventOf::CKVEventOf;
};

// Save transfer: one chunk.
class CKVEvent_Type202 : public CKVEventOf<EventClass::Type202> {
 public:
  static constexpr std::uint16_t kChunkSize = 16384;
  static constexpr RawField kData{20, kChunkSize};
  static constexpr I32Field kPlayer{16404};
  // At most kChunkSize.
  static constexpr I32Field kByteCount{16408};
  using CKVEventOf::CKVEventOf;
};

class CKVEvent_Type204 : public CKVEventOf<EventClass::Type204> {
 public:
  static constexpr I32Field kValue1{20};
  static constexpr I32Field kValue2{24};
  using CKVEventOf::CKVEventOf;
};

class CKVEvent_UNITSIZELOSSES : public CKVEventOf<EventClass::UNITSIZELOSSES> {
 public:
  static constexpr RawField kBytes{20, 20};
  using CKVEventOf::CKVEventOf;
};

// Every payload class, in the order of EventClass: the one list from which the makers of
// built events and of received events are made.
template <class... T>
struct EventClassList {
  static constexpr std::size_t kSize = sizeof...(T);
};
using AllEventClasses = EventClassList<
    CKVEventPlain, CKVEvent_APPMSG_CHATSTRING, CKVEvent_APPMSG_SCENARIO, CKVEvent_APPMSG_COUNTRY,
    CKVEvent_APPSET_VICTORY, CKVEvent_APPSET_OPTIONS, CKVEvent_PLAYER_DATA, CKVEvent_PLAYER_REMOVE,
    CKVEvent_BOOTUP_READY, CKVEvent_MOUSEMOVE, CKVEvent_TIMER_MONTH, CKVEvent_TICK_ANIMATIONS,
    CKVEvent_COMBAT_CREATE, CKVEvent_COMBAT_REMOVE_UNIT, CKVEvent_COMBAT_RETREAT,
    CKVEvent_COMBAT_RESULT, CKVEvent_SIEGE_RESULT, CKVEvent_CREATE_FORTRESS_UNIT,
    CKVEvent_FORTRESS_DAMAGE, CKVEvent_UNIT_ADD_DESTINATION, CKVEvent_UNITMOVECANCEL,
    CKVEvent_UNIT_FINISH, CKVEvent_UNITMOVEPATH, CKVEvent_UNITMOVE_ADD_DEST, CKVEvent_UNITLOSSES,
    CKVEvent_SET_IN_PROVINCE, CKVEvent_PROVCHANGECONTROL, CKVEvent_RENAME_OBJECT, CKVEvent_Type56,
    CKVEvent_REQUEST_MERGE, CKVEvent_GAME_WINNER, CKVEvent_GAINMONEY,
    CKVEvent_REQUEST_TRANSFER_TROOPS, CKVEvent_REQ_BUILD_FACILITY, CKVEvent_EXEC_BUILD_FACILITY,
    CKVEvent_REQ_BOOST_INVESTMENT, CKVEvent_CREATE_ARMY, CKVEvent_CREATE_ARMY_ON_FLEET,
    CKVEvent_BUILD_FLEET, CKVEvent_PROVBATTLEWON, CKVEvent_PROVBATTLELOST,
    CKVEvent_EXPIRE_CONSTRUCTION, CKVEvent_REQUEST_INVESTMENT_CHANGE, CKVEvent_EXECUTE_EVENT,
    CKVEvent_CREATE_COUNTRY, CKVEvent_INFLATION, CKVEvent_SET_SEND_DATE, CKVEvent_KILL,
    CKVEvent_PAUSE, CKVEvent_Type147, CKVEvent_TICK_RESOURCE, CKVEvent_SET_MAINTENANCE,
    CKVEvent_WE_DECLARE_WAR, CKVEvent_REQ_OFFER_PEACE, CKVEvent_REQ_JOIN_ALLIANCE,
    CKVEvent_SENDGIFT, CKVEvent_CHANGE_INCOME_PROVINCE, CKVEvent_REQ_START_BUILD_IMPROVEMENT,
    CKVEvent_REQ_RELATION, CKVEvent_Type194, CKVEvent_Type195, CKVEvent_AI_TICK, CKVEvent_Type201,
    CKVEvent_Type202, CKVEvent_Type204, CKVEvent_UNITSIZELOSSES>;

namespace event_class_detail {
template <class... T>
constexpr bool InClassOrder(EventClassList<T...>) {
  int index = 0;
  return ((static_cast<int>(T::kClass) == index++) && ...);
}
}  // namespace event_class_detail
static_assert(AllEventClasses::kSize == kEventClassCount &&
                  event_class_detail::InClassOrder(AllEventClasses{}),
              "one class per EventClass, in its order");
