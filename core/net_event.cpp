/*
 * Turns events into length-prefixed wire buffers and received bytes back into events. Pack and
 * Unpack each fill a fresh zeroed buffer and hand it to AdoptBuffer; a refused input returns
 * before that, so the previous buffer stays. Dispatch passes the event on only while a session is
 * open.
 */
#include "core/net_event.h"

#include <algorithm>
#include <cstring>

#include "core/error.h"
#include "core/receivers.h"

std::mutex g_NetlogMutex;

CRateLimitedLog& ReceivedDropLog() {
  static CRateLimitedLog log(1);
  return log;
}

namespace {

constexpr std::size_t RoundUp4(std::size_t n) { return (n + 3) & ~std::size_t{3}; }

}  // namespace

bool CKVNetEvent::Pack(const CKVEvent& event) {
  const std::size_t size = event.PayloadSize();
  // The 16-bit length counts two bytes more than the payload, so 65533 is the largest payload that
  // fits.
  if (size < CKVEventHeader::kSize || size + 2 > 0xFFFF || !event.Payload()) {
    LogLine("Event %d cannot be packed (payload %zu bytes)", event.GetType(), size);
    return false;
  }
  const auto wireLength = static_cast<std::uint16_t>(size + 2);
  // A 101-byte payload gives length 103, rounded to 104, plus 4: 108 bytes.
  const std::size_t bufferSize = ((std::size_t{wireLength} + 3) & ~std::size_t{3}) + 4;
  auto buffer = std::make_unique<std::uint8_t[]>(bufferSize);  // zeroed
  std::memcpy(buffer.get(), &wireLength, 2);
  std::memcpy(buffer.get() + kPayloadOffset, event.Payload(), size);
  AdoptBuffer(std::move(buffer), wireLength);
  SetOrigin(event.GetOrigin());
  return true;
}

bool CKVNetEvent::Unpack(std::span<const std::uint8_t> message) {
  if (message.size() < kPayloadOffset) {
    ReceivedDropLog().Log(kDropKindMessage, "Received message dropped: %zu bytes", message.size());
    return false;
  }
  std::uint16_t wireLength = 0;
  std::memcpy(&wireLength, message.data(), 2);
  if (wireLength < CKVEventHeader::kSize + 2) {
    ReceivedDropLog().Log(kDropKindMessage,
                          "Received message dropped: length %u cannot hold an event header",
                          wireLength);
    return false;
  }
  const std::size_t carried = RoundUp4(wireLength);
  if (carried > message.size()) {
    ReceivedDropLog().Log(kDropKindMessage,
                          "Received message dropped: length %u but only %zu bytes arrived",
                          wireLength, message.size());
    return false;
  }
  // The payload ends at L + 2; the wire carries it only up to roundup4(L).
  auto buffer = std::make_unique<std::uint8_t[]>(std::max(carried, std::size_t{wireLength} + 2));
  // For length 103 this copies 104 bytes into a 105-byte buffer; the last byte stays zero.
  std::memcpy(buffer.get(), message.data(), carried);
  AdoptBuffer(std::move(buffer), wireLength);
  return true;
}

void CKVNetEvent::AdoptBuffer(std::unique_ptr<std::uint8_t[]> buffer, std::uint16_t wireLength) {
  buffer_ = std::move(buffer);
  wireLength_ = wireLength;
  // The payload pointer aims into buffer_, so it must be renewed whenever the buffer is replaced.
  SetPayload(buffer_ ? buffer_.get() + kPayloadOffset : nullptr);
}

// Lengths below 2 answer 0, as the subtraction would otherwise wrap.
std::uint16_t CKVNetEvent::PayloadSize() const {
  return wireLength_ >= 2 ? static_cast<std::uint16_t>(wireLength_ - 2) : 0;
}

int CKVNetEvent::Dispatch() {
  if (buffer_ && receivers::IsSessionOpen()) receivers::SendEvent(this);
  return 0;
}

void SendEvent(const CKVNetEvent& copy, const WireSendFunction& send) {
  if (!copy.Buffer() || !send) return;
  // Held during the callback, so send must not call this function again: the mutex is not
  // recursive.
  std::lock_guard<std::mutex> lock(g_NetlogMutex);
  send(copy.WireLength(), copy.Buffer());
}
