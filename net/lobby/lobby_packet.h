// The lobby packet: a little-endian header (size, sender identity, receiver identity, type)
// and a payload of big-endian numbers and counted strings. Both ends of the lobby protocol
// share the format.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "net/lobby/lobby_identity.h"

enum LobbyPacketType : uint32_t {
  kLobbyHostGame = 0,
  kLobbyHostGameReply = 1,
  kLobbyJoinGame = 2,
  kLobbyJoinGameReply = 3,
  kLobbyLeaveGame = 4,
  kLobbyLeaveGameReply = 5,
  kLobbyCloseGame = 6,
  kLobbyCloseGameReply = 7,
  kLobbyLaunchGame = 10,
  kLobbyLaunchGameReply = 11,
  kLobbyPlayerName = 12,
  kLobbyPlayerNameReply = 13,
  kLobbySessionNumber = 14,
  kLobbyGame = 15,
  kLobbyGameClosed = 16,
  kLobbyPlayerJoinedGame = 17,
  kLobbyPlayerLeftGame = 18,
  kLobbyPlayerLeftLobby = 19,
  kLobbyPlayer = 20,
  kLobbyGameEvent = 21,
  kLobbyChat = 22,
  kLobbyChatLine = 23,
};

inline constexpr uint32_t kLobbyTypeCount = 24;
inline constexpr std::size_t kLobbyHeaderSize = 24;
// The identity the serving side writes as sender and receiver of every packet it sends.
inline constexpr IdentityPair kLobbyEndpointIdentity{3333, 666};
// The base of the endpoints' session identities (3334, n).
inline constexpr uint32_t kLobbySessionBase = 3334;

// The payload layouts.
enum class LobbySignature {
  kNone,             // 4, 6, 10
  kString,           // 12, 22, 23
  kU32,              // 1, 2, 3, 5, 7, 11, 13, 14, 16, 18, 19
  kStringStringU32,  // 0, 20
  kU32U32,           // 17, 21
  kGame,             // 15: u32, u32, string, string, string, u32
  kUnused,           // 8, 9: no payload is read
};
LobbySignature SignatureOf(uint32_t type);

void WriteBigEndian(uint8_t* out, uint32_t value);
uint32_t ReadBigEndian(const uint8_t* in);
void WriteLittleEndian(uint8_t* out, uint32_t value);
uint32_t ReadLittleEndian(const uint8_t* in);

struct LobbyPacketHeader {
  uint32_t size = 0;
  IdentityPair sender;
  IdentityPair receiver;
  uint32_t type = 0;
};

// A packet being built, in a buffer of exactly its size.
class LobbyPacket {
 public:
  LobbyPacket(uint32_t type, IdentityPair sender, IdentityPair receiver);
  LobbyPacket& AddU32(uint32_t value);
  // The count of the text's bytes and its NUL, then the bytes and the NUL.
  LobbyPacket& AddString(std::string_view text);
  std::span<const uint8_t> Bytes() const { return bytes_; }
  std::size_t Size() const { return bytes_.size(); }

 private:
  std::vector<uint8_t> bytes_;
};

// The payload's items, numbers and strings each in their order. Strings point into the
// packet and end in their NUL.
struct LobbyArgs {
  std::array<uint32_t, 3> u{};
  std::array<const char*, 3> s{};
};

// The header of a whole packet: nothing when the packet is shorter than its header, its size
// field differs from its length, or its type is 24 or more.
std::optional<LobbyPacketHeader> ReadLobbyHeader(std::span<const uint8_t> packet);
// The payload's items by the layout: nothing when a number or a string runs past the end, or
// a string does not end in its NUL.
std::optional<LobbyArgs> ReadLobbyPayload(LobbySignature signature,
                                          std::span<const uint8_t> payload);
