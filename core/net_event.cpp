#include "core/net_event.h"

#include <cstring>

#include "core/error.h"
#include "core/receivers.h"

bool CKVNetEvent::Pack(const CKVEvent& event) {
  const std::size_t size = event.PayloadSize();
  if (size < CKVEventHeader::kSize || size + 2 > 0xFFFF || !event.Payload()) {
    LogLine("Event %d cannot be packed (payload %zu bytes)", event.GetType(), size);
    return false;
  }
  const auto wireLength = static_cast<std::uint16_t>(size + 2);
  const std::size_t bufferSize = ((std::size_t{wireLength} + 3) & ~std::size_t{3}) + 4;
  auto buffer = std::make_unique<std::uint8_t[]>(bufferSize);  // zeroed
  std::memcpy(buffer.get(), &wireLength, 2);
  std::memcpy(buffer.get() + kPayloadOffset, event.Payload(), size);
  AdoptBuffer(std::move(buffer), wireLength);
  return true;
}

void CKVNetEvent::AdoptBuffer(std::unique_ptr<std::uint8_t[]> buffer, std::uint16_t wireLength) {
  buffer_ = std::move(buffer);
  wireLength_ = wireLength;
  SetPayload(buffer_ ? buffer_.get() + kPayloadOffset : nullptr);
}

std::uint16_t CKVNetEvent::PayloadSize() const {
  return wireLength_ >= 2 ? static_cast<std::uint16_t>(wireLength_ - 2) : 0;
}

int CKVNetEvent::Dispatch() {
  if (buffer_ && receivers::IsSessionOpen()) receivers::SendEvent(this);
  return 0;
}
