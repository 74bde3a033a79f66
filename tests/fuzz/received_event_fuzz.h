// One received message through the factory, and the promises a handler relies on about
// what comes out. Shared by the fuzz target and the corpus replay test.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>

#include "core/event_factory.h"
#include "core/event_payloads.h"
#include "core/event_types.h"
#include "core/net_event.h"

namespace fuzz {

// Keeps the reads from being optimised away.
inline volatile unsigned g_sink = 0;

// A broken promise is a finding.
inline void Require(bool condition) {
  if (!condition) std::abort();
}

// The text must end inside the field.
inline void RequireTerminated(const std::uint8_t* text, std::size_t capacity) {
  Require(std::memchr(text, 0, capacity) != nullptr);
}

inline int RunReceivedMessage(const std::uint8_t* data, std::size_t size) {
  std::unique_ptr<CKVPayloadEvent> event(RebuildMessage(std::span(data, size)));
  if (!event) return 0;

  std::uint16_t wireLength = 0;
  std::memcpy(&wireLength, data, 2);
  const std::size_t payloadSize = event->PayloadSize();
  const EventClassInfo& info = event->Info();
  Require(payloadSize == std::size_t{wireLength} - 2u);
  Require(HasNetworkSupport(event->GetType()));
  Require(event->Class() == ReceivingEventClass(event->GetType()));
  Require(!event->SendFlag() && event->HandleLocallyFlag());
  Require(event->StorageSize() >= std::max<std::size_t>(payloadSize, info.size));

  // Every byte a handler could touch, directly or through the fields.
  const std::uint8_t* p = event->Payload();
  unsigned sum = 0;
  for (std::size_t i = 0; i < event->StorageSize(); ++i) sum += p[i];
  if (payloadSize < event->StorageSize()) Require(p[event->StorageSize() - 1] == 0);
  (void)GetEventName(event.get());
  (void)event->GetSender();

  if (info.IsVariable()) {
    const int count = EntryCount(*event, info.entries);
    std::uint16_t stored = 0;
    std::memcpy(&stored, p + info.entries.countOffset, 2);
    Require(stored == count);
    Require(info.size + std::size_t{info.entries.entrySize} * count <=
            std::max<std::size_t>(payloadSize, info.size));
    for (int i = 0; i < count; ++i)
      sum += static_cast<unsigned>(ReadEntry(*event, info.entries, i));
  }
  switch (event->Class()) {
    case EventClass::APPMSG_CHATSTRING: {
      const std::uint16_t count = event->Get(CKVEvent_APPMSG_CHATSTRING::kTextLength);
      Require(count >= 1);
      RequireTerminated(p + CKVEvent_APPMSG_CHATSTRING::kText.firstOffset, count);
      sum += static_cast<unsigned>(CKVEvent_APPMSG_CHATSTRING::Text(*event).size());
      break;
    }
    case EventClass::APPMSG_SCENARIO:
      RequireTerminated(p + CKVEvent_APPMSG_SCENARIO::kFileName.offset,
                        CKVEvent_APPMSG_SCENARIO::kFileName.capacity);
      break;
    case EventClass::PLAYER_DATA:
      RequireTerminated(p + CKVEvent_PLAYER_DATA::kName.offset,
                        CKVEvent_PLAYER_DATA::kName.capacity);
      break;
    case EventClass::RENAME_OBJECT:
      RequireTerminated(p + 28, 64);
      break;
    case EventClass::Type202: {
      const std::int32_t bytes = event->Get(CKVEvent_Type202::kByteCount);
      Require(bytes >= 0 && bytes <= CKVEvent_Type202::kChunkSize);
      break;
    }
    default:
      break;
  }

  // A rebuilt event packs back into the same length.
  CKVNetEvent copy;
  Require(copy.Pack(*event));
  Require(copy.WireLength() == wireLength);
  g_sink = sum;
  return 0;
}

}  // namespace fuzz
