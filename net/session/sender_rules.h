// Who may send each event type from another machine. The host decides every change: a
// client's message counts only where its type lets a player ask, and only for what is the
// player's own (his slot in the table, his id, his country, its units and constructions).
#pragma once
#include <cstdint>

class CKVEvent;

namespace net {

enum class SenderRule : std::uint8_t {
  kHost,        // the host alone: dates, moves, combat, every answer of the host's services
  kOwnSlot,     // any player, naming only his own slot or id
  kAnyone,      // any player; no machine reads the slot it names
  kOwnCountry,  // a player's country: requests and what its country and events post
  kLocal,       // made and handled on one machine, never accepted from another
};

// The rule of a type; every type outside the table (0 to 207) is the host's.
SenderRule SenderRuleOf(int type);

// The types a client applies only when the host returns them, in the host's order: the host
// relays them to every client, their sender included.
bool ReturnsToSender(int type);

// What the session knows of the machine a message came from.
struct Sender {
  bool host = false;        // the session's host
  std::uint32_t id = 0;     // its player id
  bool player = false;      // a player of the session (his record may not be listed yet)
  int index = -1;           // its record in the player table (-1: none)
  int country = -1;         // that record's country (-1: none)
};

// Why a message from the sender is refused; null when it may pass. The host's messages pass
// but for the local-only types; a country's message names the sender's own country (as
// receiver or in its fields), and the new ids it carries are of the sender's series. The
// host's services check the rest against the sender's country.
const char* Refusal(const CKVEvent& event, const Sender& sender);

}  // namespace net
