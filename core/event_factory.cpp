#include "core/event_factory.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "core/error.h"
#include "core/event_payloads.h"
#include "core/event_types.h"
#include "core/net_event.h"

namespace {

// A received payload in its class: the storage may be longer than what arrived (zero
// padding up to the class's size), but the size is what arrived.
template <class T>
class CReceivedEvent final : public T {
 public:
  CReceivedEvent(std::span<const std::uint8_t> storage, std::uint16_t receivedSize)
      : T(kReceivedPayload, storage), receivedSize_(receivedSize) {}

  std::uint16_t PayloadSize() const override { return receivedSize_; }

 private:
  std::uint16_t receivedSize_;
};

using Maker = CKVPayloadEvent* (*)(std::span<const std::uint8_t>, std::uint16_t);

template <class T>
CKVPayloadEvent* MakeReceived(std::span<const std::uint8_t> storage, std::uint16_t size) {
  return new CReceivedEvent<T>(storage, size);
}

template <class... T>
constexpr std::array<Maker, sizeof...(T)> MakeMakers(EventClassList<T...>) {
  return {{&MakeReceived<T>...}};
}

constexpr auto kMakers = MakeMakers(AllEventClasses{});

// The drop lines of a type: its own kind inside the table, one kind for all outside it.
int DropKind(int type) {
  return type >= 0 && type < kEventTypeCount ? type : kDropKindUnknownType;
}

// The smallest payload that a sender builds for each type: the fixed size of its class, or
// a variable class with no entries (a chat line with an empty text holds its zero).
const std::array<std::uint16_t, kEventTypeCount>& MinimumSizes() {
  static const auto table = [] {
    std::array<std::uint16_t, kEventTypeCount> sizes{};
    for (int type = 0; type < kEventTypeCount; ++type) {
      EventClass cls = BuiltEventClass(type);
      if (cls == EventClass::kNone) cls = ReceivingEventClass(type);
      std::unique_ptr<CKVPayloadEvent> built(CreateEventOfClass(cls, type, g_NullId));
      sizes[type] = built ? built->PayloadSize() : 0;
    }
    return sizes;
  }();
  return table;
}

ReceivedEventCounts g_Counts;  // under g_NetlogMutex

void PutU16(std::uint8_t* p, std::uint16_t value) { std::memcpy(p, &value, 2); }
std::uint16_t GetU16(const std::uint8_t* p) {
  std::uint16_t value = 0;
  std::memcpy(&value, p, 2);
  return value;
}

// Cuts the variable part to what arrived and ends every text with a zero. The storage
// holds at least max(size, class size) bytes.
void Sanitize(CKVPayloadEvent& event, std::size_t size) {
  std::uint8_t* p = event.Payload();
  const EventClassInfo& info = event.Info();
  if (info.IsVariable()) {
    const EntryList& list = info.entries;
    const std::size_t room = size > info.size ? (size - info.size) / list.entrySize : 0;
    std::uint16_t count = GetU16(p + list.countOffset);
    if (count > room) {
      count = static_cast<std::uint16_t>(room);
      PutU16(p + list.countOffset, count);
    }
    if (event.Class() == EventClass::APPMSG_CHATSTRING) {
      // The count includes the text's zero, which must be there.
      if (count == 0) {
        count = 1;
        PutU16(p + list.countOffset, count);
      }
      p[list.firstOffset + count - 1] = 0;
    }
    return;
  }
  switch (event.Class()) {
    case EventClass::APPMSG_SCENARIO: {
      const TextField name = CKVEvent_APPMSG_SCENARIO::kFileName;
      p[name.offset + name.capacity - 1] = 0;
      break;
    }
    case EventClass::PLAYER_DATA: {
      const TextField name = CKVEvent_PLAYER_DATA::kName;
      p[name.offset + name.capacity - 1] = 0;
      break;
    }
    case EventClass::RENAME_OBJECT: {
      // An id and a text of up to 64 bytes.
      const RawField bytes = CKVEvent_RENAME_OBJECT::kBytes;
      p[bytes.offset + bytes.size - 1] = 0;
      break;
    }
    case EventClass::Type202: {
      const std::int32_t count = ReadField(event, CKVEvent_Type202::kByteCount);
      const std::int32_t clamped = std::clamp<std::int32_t>(count, 0, CKVEvent_Type202::kChunkSize);
      if (clamped != count) WriteField(event, CKVEvent_Type202::kByteCount, clamped);
      break;
    }
    default:
      break;
  }
}

}  // namespace

bool HasNetworkSupport(int type) { return ReceivingEventClass(type) != EventClass::kNone; }

CKVPayloadEvent* CreateReceivedEvent(const CKVNetEvent& copy) {
  std::lock_guard<std::mutex> lock(g_NetlogMutex);
  const std::uint8_t* payload = copy.Payload();
  const std::size_t size = copy.PayloadSize();
  if (!payload || size < CKVEventHeader::kSize) {
    ReceivedDropLog().Log(kDropKindMessage,
                          "Received event dropped: %zu payload bytes cannot hold a header", size);
    ++g_Counts.malformed;
    return nullptr;
  }
  const int type = copy.GetType();
  if (!HasNetworkSupport(type)) {
    ReceivedDropLog().Log(DropKind(type), "Event %d has no network support! Needs fix", type);
    ++g_Counts.refused;
    return nullptr;
  }
  const std::size_t minimum = MinimumSizes()[type];
  if (size < minimum) {
    ReceivedDropLog().Log(DropKind(type),
                          "Received event %d dropped: %zu payload bytes, at least %zu expected",
                          type, size, minimum);
    ++g_Counts.malformed;
    return nullptr;
  }
  const EventClass cls = ReceivingEventClass(type);
  const std::size_t classSize = GetEventClassInfo(cls).size;
  std::vector<std::uint8_t> storage(std::max(size, classSize), 0);
  std::memcpy(storage.data(), payload, size);
  CKVPayloadEvent* event =
      kMakers[static_cast<std::size_t>(cls)](storage, static_cast<std::uint16_t>(size));
  Sanitize(*event, size);
  ++g_Counts.rebuilt;
  return event;
}

CKVPayloadEvent* RebuildMessage(std::span<const std::uint8_t> message) {
  if (message.size() <= 3) return nullptr;
  CKVNetEvent copy;
  if (!copy.Unpack(message)) {
    std::lock_guard<std::mutex> lock(g_NetlogMutex);
    ++g_Counts.malformed;
    return nullptr;
  }
  return CreateReceivedEvent(copy);
}

ReceivedEventCounts GetReceivedEventCounts() {
  std::lock_guard<std::mutex> lock(g_NetlogMutex);
  return g_Counts;
}

void ResetReceivedEventCounts() {
  std::lock_guard<std::mutex> lock(g_NetlogMutex);
  g_Counts = {};
}
