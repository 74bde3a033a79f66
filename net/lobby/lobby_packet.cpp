/*
 * Builds and parses lobby packets as plain byte buffers. A sender constructs a packet with its
 * header and appends items, and each append brings the size field up to date, so the bytes can be
 * sent at any point. A receiver calls ReadLobbyHeader first, picks the layout with SignatureOf and
 * passes the bytes behind the header to ReadLobbyPayload. The parsed strings are not copied, so
 * the packet must outlive them.
 */
#include "net/lobby/lobby_packet.h"

// Types without a case of their own count as one number. That includes values past the last type,
// so the range check in ReadLobbyHeader has to come first.
LobbySignature SignatureOf(uint32_t type) {
  switch (type) {
    case 4: case 6: case 10: return LobbySignature::kNone;
    case 12: case 22: case 23: return LobbySignature::kString;
    case 0: case 20: return LobbySignature::kStringStringU32;
    case 17: case 21: return LobbySignature::kU32U32;
    case 15: return LobbySignature::kGame;
    case 8: case 9: return LobbySignature::kUnused;
    default: return LobbySignature::kU32;
  }
}

// 258 is written as 0, 0, 1, 2 here and as 2, 1, 0, 0 by WriteLittleEndian.
void WriteBigEndian(uint8_t* out, uint32_t value) {
  out[0] = static_cast<uint8_t>(value >> 24);
  out[1] = static_cast<uint8_t>(value >> 16);
  out[2] = static_cast<uint8_t>(value >> 8);
  out[3] = static_cast<uint8_t>(value);
}

uint32_t ReadBigEndian(const uint8_t* in) {
  // Each byte is widened before its shift; a byte of 128 or more would otherwise be promoted to a
  // signed int and shifted into its sign bit.
  return (uint32_t{in[0]} << 24) | (uint32_t{in[1]} << 16) | (uint32_t{in[2]} << 8) | in[3];
}

void WriteLittleEndian(uint8_t* out, uint32_t value) {
  out[0] = static_cast<uint8_t>(value);
  out[1] = static_cast<uint8_t>(value >> 8);
  out[2] = static_cast<uint8_t>(value >> 16);
  out[3] = static_cast<uint8_t>(value >> 24);
}

uint32_t ReadLittleEndian(const uint8_t* in) {
  return uint32_t{in[0]} | (uint32_t{in[1]} << 8) | (uint32_t{in[2]} << 16) |
         (uint32_t{in[3]} << 24);
}

LobbyPacket::LobbyPacket(uint32_t type, IdentityPair sender, IdentityPair receiver)
    : bytes_(kLobbyHeaderSize) {
  // The size counts the header itself, so a packet without payload says 24.
  WriteLittleEndian(&bytes_[0], kLobbyHeaderSize);
  WriteLittleEndian(&bytes_[4], sender.base);
  WriteLittleEndian(&bytes_[8], sender.serial);
  WriteLittleEndian(&bytes_[12], receiver.base);
  WriteLittleEndian(&bytes_[16], receiver.serial);
  WriteLittleEndian(&bytes_[20], type);
}

LobbyPacket& LobbyPacket::AddU32(uint32_t value) {
  const std::size_t at = bytes_.size();
  bytes_.resize(at + 4);
  // The address is taken after the resize, which may move the buffer.
  WriteBigEndian(&bytes_[at], value);
  WriteLittleEndian(&bytes_[0], static_cast<uint32_t>(bytes_.size()));
  return *this;
}

LobbyPacket& LobbyPacket::AddString(std::string_view text) {
  // "abc" gives a count of 4, then four bytes, and the packet grows from 24 to 32. A NUL inside
  // the text is sent and counted, but a reader using the result as a C string stops there.
  AddU32(static_cast<uint32_t>(text.size() + 1));
  bytes_.insert(bytes_.end(), text.begin(), text.end());
  bytes_.push_back(0);
  // AddU32 has set the size for the count alone, so it is written again with the text included.
  WriteLittleEndian(&bytes_[0], static_cast<uint32_t>(bytes_.size()));
  return *this;
}

std::optional<LobbyPacketHeader> ReadLobbyHeader(std::span<const uint8_t> packet) {
  if (packet.size() < kLobbyHeaderSize) return std::nullopt;
  LobbyPacketHeader header;
  header.size = ReadLittleEndian(&packet[0]);
  header.sender = {ReadLittleEndian(&packet[4]), ReadLittleEndian(&packet[8])};
  header.receiver = {ReadLittleEndian(&packet[12]), ReadLittleEndian(&packet[16])};
  header.type = ReadLittleEndian(&packet[20]);
  if (header.size != packet.size() || header.type >= kLobbyTypeCount) return std::nullopt;
  return header;
}

namespace {

class PayloadReader {
 public:
  explicit PayloadReader(std::span<const uint8_t> payload) : payload_(payload) {}
  bool U32(uint32_t& out) {
    // The position never passes the end, so this unsigned difference cannot wrap.
    if (payload_.size() - at_ < 4) return false;
    out = ReadBigEndian(&payload_[at_]);
    at_ += 4;
    return true;
  }
  bool String(const char*& out) {
    uint32_t length = 0;
    // The count includes the NUL, so even an empty string has 1. Refusing 0 also keeps the index
    // of the last byte below from falling before the string.
    if (!U32(length) || length == 0 || length > payload_.size() - at_) return false;
    if (payload_[at_ + length - 1] != 0) return false;
    out = reinterpret_cast<const char*>(&payload_[at_]);
    at_ += length;
    return true;
  }

 private:
  std::span<const uint8_t> payload_;
  std::size_t at_ = 0;
};

}  // namespace

// Items are read in wire order and the first failure ends the chain, so nothing is read from a
// wrong position. Bytes left over after the last item are accepted.
std::optional<LobbyArgs> ReadLobbyPayload(LobbySignature signature,
                                          std::span<const uint8_t> payload) {
  LobbyArgs args;
  PayloadReader in(payload);
  bool ok = true;
  switch (signature) {
    case LobbySignature::kNone:
    case LobbySignature::kUnused:
      break;
    case LobbySignature::kString:
      ok = in.String(args.s[0]);
      break;
    case LobbySignature::kU32:
      ok = in.U32(args.u[0]);
      break;
    case LobbySignature::kStringStringU32:
      ok = in.String(args.s[0]) && in.String(args.s[1]) && in.U32(args.u[0]);
      break;
    case LobbySignature::kU32U32:
      ok = in.U32(args.u[0]) && in.U32(args.u[1]);
      break;
    case LobbySignature::kGame:
      // Numbers and strings are indexed separately: the number behind the three strings lands in
      // u[2], where the matching BindPacket takes its last argument.
      ok = in.U32(args.u[0]) && in.U32(args.u[1]) && in.String(args.s[0]) &&
           in.String(args.s[1]) && in.String(args.s[2]) && in.U32(args.u[2]);
      break;
  }
  if (!ok) return std::nullopt;
  return args;
}
