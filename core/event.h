// Events: the 20-byte payload header, the event base class with its two flags, the
// posting functions and the router that delivers an event to its receiver.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>

#include "core/date.h"
#include "core/object_id.h"

class COwningList;

static_assert(std::endian::native == std::endian::little, "payload images are little-endian");

// The first 20 bytes of every payload: i32 type, 4 reserved bytes, the time stamp (u8 day,
// u8 month, i16 year) and the receiver id (8-byte image).
struct CKVEventHeader {
  static constexpr std::size_t kSize = 20;
  static constexpr std::size_t kTypeOffset = 0;
  static constexpr std::size_t kReservedOffset = 4;
  static constexpr std::size_t kDateOffset = 8;
  static constexpr std::size_t kReceiverOffset = 12;

  std::int32_t type = 0;
  std::uint8_t reserved[4] = {};
  CDate date;          // zero date
  CObjectId receiver;  // null id

  // Reads or writes the whole 20-byte image.
  static CKVEventHeader ReadFrom(const std::uint8_t* payload);
  void WriteTo(std::uint8_t* payload) const;
};

// The base of every event. It points at a payload that begins with the header; the
// concrete class owns the payload storage. Created with send off, handle-locally on.
class CKVEvent {
 public:
  explicit CKVEvent(std::uint8_t* payload) : payload_(payload) {}
  CKVEvent(const CKVEvent&) = delete;
  CKVEvent& operator=(const CKVEvent&) = delete;
  virtual ~CKVEvent() = default;

  // Payload size in bytes; the header alone is 20.
  virtual std::uint16_t PayloadSize() const { return CKVEventHeader::kSize; }
  virtual CObjectId GetSender() const { return g_NullId; }
  // The router: queues a wire copy when the send flag is set, then delivers the event by
  // its receiver id when the handle-locally flag is set. Answers the receiver's answer
  // (0 not handled, 3 consumed...).
  virtual int Dispatch();

  int DispatchToObject(CIndexedObject* receiver) { return receiver->HandleEvent(this); }
  int DispatchToGameObject(CIdHolder* receiver) { return receiver->HandleEvent(this); }
  int DispatchToReceiver(CReceiverObject* receiver) { return receiver->HandleEvent(this); }

  // Header fields.
  int GetType() const;
  void SetType(int type);
  CDate GetDate() const;
  void SetDate(const CDate& date);
  CObjectId GetReceiver() const;
  void SetReceiver(const CObjectId& receiver);

  std::uint8_t* Payload() { return payload_; }
  const std::uint8_t* Payload() const { return payload_; }

  bool SendFlag() const { return send_; }
  void SetSendFlag(bool on) { send_ = on; }
  bool HandleLocallyFlag() const { return handleLocally_; }
  void SetHandleLocallyFlag(bool on) { handleLocally_ = on; }

  // Who sent the event from another machine: his session player id (0 for an event made on
  // this machine) and the country of his record (-1 for none). Set by the session on every
  // received event; a wire copy keeps it.
  struct Origin {
    std::uint32_t player = 0;
    int country = -1;
  };
  const Origin& GetOrigin() const { return origin_; }
  void SetOrigin(const Origin& origin) { origin_ = origin; }

 protected:
  void SetPayload(std::uint8_t* payload) { payload_ = payload; }

 private:
  std::uint8_t* payload_;
  bool send_ = false;
  bool handleLocally_ = true;
  Origin origin_;
};

// A test hook: told of every event the router is about to hand to a receiver on this
// machine. Null (the default): nobody is told.
using DispatchObserver = void (*)(const CKVEvent& event);
void SetDispatchObserver(DispatchObserver observer);

// Posting functions. Each takes ownership of the event, except DispatchStamped. "Queued"
// events belong to the scheduler until dispatched; the others are deleted before return.

// Immediate queue; flags unchanged.
void PostEvent(CKVEvent* event);
// Immediate queue; sent and handled locally.
void PostNetworkEvent(CKVEvent* event);
// Immediate queue; a client sends it, the host (or a machine without a session) handles it.
void PostEventByRole(CKVEvent* event);
// Dated: sets the time stamp; handled locally only.
void PostLocalEventAt(CKVEvent* event, const CDate& date);
// Dated: sets the time stamp; sent and handled locally. On a client of an open session
// nothing is filed: the host's copy arrives when it is due.
void PostEventAt(CKVEvent* event, const CDate& date);
// Dispatched at once with the flags unchanged, then deleted.
int DispatchAndDeleteEvent(CKVEvent* event);
// Dispatched at once, sent and handled locally, then deleted.
int DispatchEventNow(CKVEvent* event);
// A change of the world a machine makes for its own country: DispatchEventNow, but on a
// client of an open session only sent (answers 0). The host applies it and returns it to
// every client, the sender included, so every machine applies it in the host's order.
int DispatchInHostOrder(CKVEvent* event);
// Dispatched at once with the flags of PostEventByRole, then deleted.
int DispatchEventByRole(CKVEvent* event);
// Only the wire copy is made (send on, handle-locally off), then deleted.
void SendEventNow(CKVEvent* event);
// Stamps the current game date and dispatches; the caller keeps the event.
int DispatchStamped(CKVEvent* event);

// Every country of the running game, made and deleted by the game session; offered system
// events last. Null outside a game.
extern COwningList* g_CountryList;
