// The received-event factory: rebuilds typed events from the bytes of messages that other
// machines sent. Everything here is untrusted input; whatever fails a check is logged and
// dropped, never shown in a box.
#pragma once
#include <cstdint>
#include <span>

class CKVNetEvent;
class CKVPayloadEvent;

// Rebuilds the wire copy's payload as an event of its type's receiving class, send off and
// handle-locally on; the caller owns it. Null for a type that does not arrive from the wire
// (no receiving class: without network support, or posted only locally such as 7, 30, 56
// and 120), and for a payload shorter than the header or than what a sender builds for the
// type; each drop is counted and logged (ReceivedDropLog). The rebuilt event's PayloadSize
// is the received size (L - 2); its storage is zero-filled to at least its class's size;
// counts are cut to the entries that arrived and texts always end with a zero. Holds the
// Netlog Mutex.
CKVPayloadEvent* CreateReceivedEvent(const CKVNetEvent& copy);

// The receive path for one message as the session takes it: messages of 3 bytes or less
// are ignored, the rest unpacked into a wire copy and rebuilt. Null when nothing is to be
// posted; the caller posts the event (PostEvent) and owns it until then.
CKVPayloadEvent* RebuildMessage(std::span<const std::uint8_t> message);

// Whether the factory rebuilds a type received from the network: it has a receiving class.
bool HasNetworkSupport(int type);

// What the factory has done since the last reset.
struct ReceivedEventCounts {
  int rebuilt = 0;
  int refused = 0;    // types without network support
  int malformed = 0;  // lengths that do not fit the message or the type
};
ReceivedEventCounts GetReceivedEventCounts();
void ResetReceivedEventCounts();
