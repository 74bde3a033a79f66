// The wire copy of an event: a message buffer that holds L (the payload size plus 2) in
// its first two bytes, two padding bytes, then a copy of the payload.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/event.h"

class CKVNetEvent : public CKVEvent {
 public:
  // Offset of the payload in the buffer.
  static constexpr std::size_t kPayloadOffset = 4;

  CKVNetEvent() : CKVEvent(nullptr) {}

  // Builds the buffer from an event: L = payload size + 2, a zeroed buffer of L rounded up
  // to a multiple of 4 plus 4 bytes, the payload copied to offset 4. False (and nothing
  // built) when the payload does not fit the 16-bit length.
  bool Pack(const CKVEvent& event);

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
