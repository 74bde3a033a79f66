// The wire copy of an event: a message buffer that holds L (the payload size plus 2) in
// its first two bytes, two padding bytes, then a copy of the payload.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>

#include "core/event.h"

class CRateLimitedLog;

// Held by the sending of wire copies and by the received-event factory.
extern std::mutex g_NetlogMutex;

// The drop lines for what arrives from other machines (the wire and the received-event
// factory): at most one a second for each event type, and for each of the kinds below that
// have no type; the lines held back are counted and told in the next line of their kind.
CRateLimitedLog& ReceivedDropLog();
inline constexpr int kDropKindMessage = -1;      // a message cut short, or without a header
inline constexpr int kDropKindUnknownType = -2;  // a type outside the type table

class CKVNetEvent : public CKVEvent {
 public:
  // Offset of the payload in the buffer.
  static constexpr std::size_t kPayloadOffset = 4;

  CKVNetEvent() : CKVEvent(nullptr) {}

  // Builds the buffer from an event: L = payload size + 2, a zeroed buffer of L rounded up
  // to a multiple of 4 plus 4 bytes, the payload copied to offset 4. False (and nothing
  // built) when the payload does not fit the 16-bit length.
  bool Pack(const CKVEvent& event);
  // Builds the buffer from a received message: L from its first two bytes, then the first
  // L rounded up to 4 bytes copied into a zeroed buffer that holds the whole payload
  // (L + 2 bytes at least), so payload bytes the wire did not carry read as zero. False
  // (logged, nothing built) when the message is shorter than that or L - 2 cannot hold
  // the header.
  bool Unpack(std::span<const std::uint8_t> message);

  // L - 2.
  std::uint16_t PayloadSize() const override;
  // Hands the copy to the network for sending when a session is open; answers 0.
  int Dispatch() override;

  // L, the length counted in the message; the session sends it rounded up to 4 bytes.
  std::uint16_t WireLength() const { return wireLength_; }
  // L rounded up to a multiple of 4: the bytes that travel.
  std::size_t MessageSize() const { return (std::size_t{wireLength_} + 3) & ~std::size_t{3}; }
  const std::uint8_t* Buffer() const { return buffer_.get(); }

 protected:
  // For the received-message side: takes a buffer laid out as above.
  void AdoptBuffer(std::unique_ptr<std::uint8_t[]> buffer, std::uint16_t wireLength);

 private:
  std::unique_ptr<std::uint8_t[]> buffer_;
  std::uint16_t wireLength_ = 0;
};

// What a session sends with: the first `length` bytes of the buffer, rounded up to a
// multiple of 4, to every player; true when the send succeeded.
using WireSendFunction = std::function<bool(std::uint16_t length, const std::uint8_t* buffer)>;
// The session's send of one wire copy: under the Netlog Mutex hands L and the buffer to
// send. The result is not examined.
void SendEvent(const CKVNetEvent& copy, const WireSendFunction& send);
