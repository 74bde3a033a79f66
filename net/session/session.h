// The session provider: the table of the session's players and the flags of the session,
// over the session transport (net/transport). It hosts, finds and joins sessions of this
// game over TCP/IP; without a session it answers "no session": not open, own index 0, and
// one record holding the settings' player name and the country the player chose.
#pragma once
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/session/sender_rules.h"
#include "net/transport/transport.h"

class CKVEvent;

struct SessionPlayer {
  int id = 0;
  int reserved = 0;
  std::string name;
  int flags = 0;
  int country = -1;  // -1 while none is chosen
  bool ready = false;
  bool started = false;
  bool present = false;
  int lag = 0;  // timer ticks
  bool gone = false;  // left during a running game
};

class CSession {
 public:
  static constexpr int kMaxPlayers = 16;
  static constexpr int kMaxSessions = 8;
  // Connection kinds and the two modes of InitConnection.
  static constexpr int kKindIpx = 0, kKindTcpIp = 1, kKindSerial = 2, kKindModem = 3;
  static constexpr int kModeQuery = 0x10000, kModeInitialise = 0x10001;
  // The text keys of the box a client shows when the host has left a running game.
  static constexpr const char* kHostGoneKey = "HOST_DROP_MSG_CLIENT";

  // Every record free; the player count 1, the own record named after the settings.
  CSession();
  virtual ~CSession();
  CSession(const CSession&) = delete;
  CSession& operator=(const CSession&) = delete;

  // Frees every name, sets every country to -1 and clears the ready and started flags; the
  // count becomes 0 with a session open and 1 otherwise, when the own record takes the
  // settings' player name again.
  void ResetPlayers();
  // Tells the other machines about the own record; nothing without a session.
  void SendPlayerInfo();

  // Mode kModeQuery answers whether the kind is available (TCP/IP alone is); mode
  // kModeInitialise readies a TCP/IP connection, keeping the host text ("" searches the
  // local network, "host" or "host:port" one machine). Resets the players first.
  bool InitConnection(int kind, int mode, const char* hostText);
  // One round of the search: every session found so far (at most 8, those closed to joins
  // left out) keeps the slot of its instance, or takes the next free one, and is offered to
  // the listing hook. A session count of 0 empties the slots. Answers 0, or 2 without a
  // connection.
  int EnumSessions();
  // Opens a session named after the player ("Vantora" for none) with the local player as
  // its host.
  bool Host(const char* name);
  // Joins the session of the slot; 0 when joined, nonzero when refused or unreachable.
  int Join(const char* name, int slot);
  // Leaves the session; the open, host and players-changed flags are cleared.
  void Close();
  // The host fills the records of players it has not listed yet, in the order they joined;
  // every machine finds its own index. True on the host with a session open.
  bool EnumPlayers();
  // The host drops a remote player; false only when the transport refused.
  bool DestroyPlayer(int playerId);

  // Once per main-loop pass: every received message in arrival order. An event message is
  // rebuilt and posted like a local event (3 bytes or less, or damaged: dropped); a
  // departure takes its player's record out (on the host, before a game runs) or marks it
  // gone; a lost session closes the provider.
  void Poll();
  // While a client loads (from the host's APPMSG_LOADGAME until its game is prepared), Poll
  // leaves what arrives queued, so the host's first game events wait for the game instead
  // of reaching the front end.
  bool IsHoldingForLoad() const { return loadHold_; }
  void EndLoadHold() { loadHold_ = false; }
  // Why a received event may not come from its sender (net/session/sender_rules.h); null
  // when it may. What the host refuses is dropped before it is posted, so never relayed.
  const char* Refusal(const CKVEvent& event, std::uint32_t from) const;
  bool AcceptFrom(const CKVEvent& event, std::uint32_t from) const {
    return Refusal(event, from) == nullptr;
  }
  // The session's facts of a player id: the host or not, his record and its country.
  net::Sender SenderOf(std::uint32_t from) const;

  // Player announcements (send only). AnnouncePlayer sends the record at the index when it
  // holds a player; StorePlayer applies a received one: false (logged, nothing changed) for
  // a count outside 1 to 16, an index outside 0 to 15 or at or past the count, or a country
  // other than -1 or 1 to 65. The announced count is the table's: records at or above it are
  // freed, and the own index is found again by the own id.
  void AnnouncePlayer(int index);
  bool StorePlayer(const CKVEvent& announcement);
  // The host takes the record at the index out and announces the rest.
  int RemovePlayer(int index);
  // APPMSG_COUNTRY for the own record (with this machine's server flag), or on the host for
  // the record of the id.
  void SendPlayerInfoById(int playerId);
  // g_ControlTypes: 1 for the own record's country, 2 for every other player's.
  void MarkPlayerCountries();
  // The host starts loading: APPMSG_LOADGAME to all, every ready flag cleared but its own.
  void ResetReady();
  // "%s.kvg" of the name: APPMSG_SCENARIO with the number, the name, the size and the sum
  // (the number plus every byte as a signed byte). False for a name over 127 characters.
  bool AnnounceSaveFile(const char* name, int number);
  // The sum AnnounceSaveFile sends.
  static std::int32_t ByteSum(const std::vector<std::uint8_t>& bytes, int number);
  // One step of the start handshake; answers false.
  bool CheckStart();
  // The host's side of the handshake (11 and 193): 3 for those; a client marks the other players
  // ready on _CKVEVT_GAME_STARTED_. 0 for every other type.
  int HandleEvent(CKVEvent* event);
  bool startPending = false;

  // The messages: to every other player, and the receive queue in arrival order.
  bool Send(const void* data, std::size_t size);
  // The host passes a client's message on to every other client under the client's id, and
  // with toSender back to the client too.
  bool Relay(const void* data, std::size_t size, std::uint32_t sender, bool toSender = false);
  bool HasPending() const { return transport_ && transport_->HasPending(); }
  bool Receive(net::TransportMessage& out) { return transport_ && transport_->Receive(out); }
  net::Transport& Transport() { return *transport_; }

  int SessionCount() const { return sessionCount; }
  void SetSessionCount(int count) { sessionCount = count < 0 ? 0 : count > kMaxSessions ? kMaxSessions : count; }
  const net::SessionInfo* Session(int slot) const;
  // The version pair this program compares: the second version number, then the first.
  static net::VersionPair OwnVersion();

  bool IsOpen() const { return open; }
  bool IsHost() const { return host; }
  bool IsNetworked() const { return networked; }
  int OwnIndex() const { return ownIndex; }
  int PlayerCount() const { return playerCount; }
  // The record of the index, or null outside 0 to 15.
  SessionPlayer* Player(int index);
  const SessionPlayer* Player(int index) const;
  SessionPlayer* OwnPlayer() { return Player(ownIndex); }

  // The state; tests set it to play a session.
  bool open = false;
  bool host = false;
  bool networked = false;
  int ownIndex = 0;
  std::array<SessionPlayer, kMaxPlayers> players{};
  int playerCount = 1;
  // How often SendPlayerInfo sent the own record (tests).
  int playerInfoSent = 0;
  int ownId = 0;
  bool playersChanged = false;
  bool sessionLost = false;
  // Messages dropped by Poll (tests).
  int droppedMessages = 0;
  // The sessions found, by slot.
  int sessionCount = 0;
  std::array<net::SessionInfo, kMaxSessions> sessions{};
  // Told of each session EnumSessions keeps (the LAN list): its slot, its name and whether
  // its version is this program's.
  std::function<void(int slot, const std::string& name, bool compatible)> onSessionListed;
  // The port a hosted session takes (tests: 0 for any free one).
  std::uint16_t hostPort = net::kDefaultPort;

 private:
  void PlayerJoined(const std::string& name);
  void PlayerLeft(int playerId, const std::string& name);
  bool loadHold_ = false;
  std::unique_ptr<net::Transport> transport_;
  bool connectionReady_ = false;
  std::string hostText_;
};

// The current provider; null when there is none.
extern CSession* g_Session;
