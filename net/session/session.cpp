/*
 * Keeps the table of a session's players alike on all machines and turns what the transport
 * receives into local events. The host fills the table from the transport's player list and
 * announces records, which the clients take in through StorePlayer. Poll is the way in: a message
 * is rebuilt, checked by Refusal, marked with its origin and posted. The flags open and host
 * choose the branch in many methods, and ownIndex is found from ownId. InitConnection must come
 * before EnumSessions, which fills the slots Join takes; the start handshake runs through
 * CheckStart and HandleEvent.
 */
#include "net/session/session.h"

#include <algorithm>

#include "core/error.h"
#include "core/event.h"
#include "core/event_factory.h"
#include "core/event_payloads.h"
#include "core/event_types.h"
#include "core/net_event.h"
#include "core/file.h"
#include "core/object_id.h"
#include "core/receivers.h"
#include "core/text_database.h"
#include "core/text_format.h"
#include "world/country/tags.h"
#include "world/country/country.h"
#include "core/game_settings.h"
#include "widgets/desktop.h"
#include "widgets/question_box.h"
#include "world/session/game_mode.h"

CSession* g_Session = nullptr;

CSession::CSession() : transport_(std::make_unique<net::Transport>()) { ResetPlayers(); }

CSession::~CSession() { Close(); }

net::VersionPair CSession::OwnVersion() {
  return {static_cast<std::uint32_t>(g_VersionRecord.minor),
          static_cast<std::uint32_t>(g_VersionRecord.major)};
}

bool CSession::InitConnection(int kind, int mode, const char* hostText) {
  // Runs before the mode is looked at, so a mere query clears the table too.
  ResetPlayers();
  if (mode == kModeQuery) return kind == kKindTcpIp;
  if (mode != kModeInitialise || kind != kKindTcpIp) return false;
  hostText_ = hostText ? hostText : "";
  connectionReady_ = true;
  return true;
}

int CSession::EnumSessions() {
  if (!connectionReady_ || open) return 2;
  std::uint16_t port = net::kDefaultPort;
  std::string host;
  if (!hostText_.empty() && !platform::SplitHostPort(hostText_, net::kDefaultPort, host, port)) {
    LogLine("Network: the host address \"%s\" cannot be read", hostText_.c_str());
    return 0;
  }
  const net::VersionPair own = OwnVersion();
  for (const net::SessionInfo& found : transport_->Discover(hostText_)) {
    if (found.flags & 0x20) continue;  // closed to joins
    // A session keeps its slot, found by its instance, however often it answers.
    int slot = 0;
    while (slot < sessionCount &&
           sessions[static_cast<std::size_t>(slot)].instance.bytes != found.instance.bytes)
      ++slot;
    if (slot == sessionCount) {
      // With 8 sessions listed a new one is passed over, while those already holding a slot are
      // still refreshed.
      if (sessionCount >= kMaxSessions) continue;
      ++sessionCount;
    }
    sessions[static_cast<std::size_t>(slot)] = found;
    // A session that answers again is reported again under the same slot, so the hook must expect
    // a slot it has already been told of.
    if (onSessionListed) onSessionListed(slot, found.name, found.version == own);
  }
  return 0;
}

const net::SessionInfo* CSession::Session(int slot) const {
  return slot >= 0 && slot < sessionCount ? &sessions[static_cast<std::size_t>(slot)] : nullptr;
}

bool CSession::Host(const char* name) {
  if (open) return false;
  std::string player = name ? name : "";
  std::string sessionName = player.empty() ? "Vantora" : player;
  std::uint16_t port = hostPort;
  std::string ignored;
  // A port in the host text counts only while hostPort is the default: "name:5000" then gives
  // 5000, but a hostPort set to 0 stays 0.
  if (!hostText_.empty() && hostText_.find(':') != std::string::npos &&
      hostPort == net::kDefaultPort)
    platform::SplitHostPort(hostText_, net::kDefaultPort, ignored, port);
  if (!transport_->Host(sessionName, player, OwnVersion(), port)) return false;
  // The old table goes only once the transport has opened, so a failed attempt leaves it as it
  // was. It starts empty, and EnumPlayers lists the players from the transport.
  for (SessionPlayer& p : players) p = SessionPlayer{};
  playerCount = 0;
  ownId = static_cast<int>(transport_->OwnId());
  host = true;
  open = true;
  networked = true;
  return true;
}

int CSession::Join(const char* name, int slot) {
  const net::SessionInfo* session = Session(slot);
  if (open || session == nullptr) return 1;
  net::JoinResult r = transport_->Join(*session, name ? name : "", OwnVersion());
  if (r != net::JoinResult::kOk) return static_cast<int>(r) == 0 ? 1 : static_cast<int>(r);
  // Ids of an earlier session must not match the new own id or a sender; the rest of each record
  // comes with the host's announcements. Until a record holds ownId, ownIndex keeps its old value.
  for (SessionPlayer& p : players) {
    p.id = 0;
    p.country = -1;
  }
  ownId = static_cast<int>(transport_->OwnId());
  host = false;
  playersChanged = false;
  open = true;
  networked = true;
  return 0;
}

// The transport object stays for another session, but the connection must be readied by
// InitConnection again before a search. The players and ownId are left as they were.
void CSession::Close() {
  if (transport_) transport_->Leave();
  open = false;
  host = false;
  networked = false;
  playersChanged = false;
  connectionReady_ = false;
}

bool CSession::EnumPlayers() {
  // A free record has id 0, so an own id of 0 would match one; it is skipped and ownIndex keeps
  // its value.
  auto findOwn = [this] {
    for (int i = 0; i < kMaxPlayers; ++i)
      if (ownId != 0 && players[static_cast<std::size_t>(i)].id == ownId) ownIndex = i;
  };
  if (!host) {
    findOwn();
    return false;
  }
  if (!open) return false;
  for (const net::TransportPlayer& tp : transport_->Players()) {
    bool listed = std::any_of(players.begin(), players.end(), [&](const SessionPlayer& p) {
      return p.id == static_cast<int>(tp.id) && p.name == tp.name;
    });
    if (listed || playerCount >= kMaxPlayers) continue;
    SessionPlayer& p = players[static_cast<std::size_t>(playerCount)];
    p = SessionPlayer{};
    p.id = static_cast<int>(tp.id);
    p.name = tp.name;
    p.flags = tp.local ? 8 : 16;
    p.country = -1;
    p.present = true;
    // Raised before the announcement, which carries the count: the third player goes out as index
    // 2 of 3, where 2 of 2 would be dropped by StorePlayer.
    ++playerCount;
    AnnouncePlayer(playerCount - 1);
    playersChanged = true;
  }
  findOwn();
  return true;
}

// The table is not touched here: the record is dealt with in PlayerLeft, when the transport
// reports a departure. With a session open, a client gets false for a player other than itself.
bool CSession::DestroyPlayer(int playerId) {
  if (!open) return true;
  if (playerId == ownId) return true;  // the own player goes with the session
  return host && transport_->DropPlayer(static_cast<std::uint32_t>(playerId));
}

bool CSession::Send(const void* data, std::size_t size) {
  return open && transport_->SendToAll(data, size);
}

bool CSession::Relay(const void* data, std::size_t size, std::uint32_t sender, bool toSender) {
  // Sender 0 stands for no client, so the message goes out as this machine's own. A message of
  // client 5 otherwise skips 5 and is sent under id 5; with toSender the id to skip is 0 and
  // client 5 gets it back.
  if (!open || !host || sender == 0) return Send(data, size);
  return transport_->Send(0, data, size, toSender ? 0 : sender, sender);
}

void CSession::ResetPlayers() {
  // Ids, flags and the present and gone marks are kept; Host and Join clear the ids themselves.
  for (SessionPlayer& player : players) {
    player.name.clear();
    player.country = -1;
    player.ready = false;
    player.started = false;
  }
  playerCount = open ? 0 : 1;
  if (!open && g_GameSettings != nullptr) players[0].name = g_GameSettings->record.playerName.data();
}

void CSession::SendPlayerInfo() {
  if (!open) return;
  ++playerInfoSent;
  const SessionPlayer* own = OwnPlayer();
  auto* e = new CKVEvent_APPMSG_COUNTRY(APPMSG_COUNTRY, g_SystemId);
  e->Set(CKVEvent_APPMSG_COUNTRY::kSessionPlayerId, ownId);
  e->Set(CKVEvent_APPMSG_COUNTRY::kCountry, own ? own->country : -1);
  e->Set(CKVEvent_APPMSG_COUNTRY::kIsHost, static_cast<std::uint8_t>(receivers::IsServer() ? 1 : 0));
  SendEventNow(e);
}

void CSession::SendPlayerInfoById(int playerId) {
  if (!open || !host) return;
  for (int i = 0; i < playerCount && i < kMaxPlayers; ++i) {
    const SessionPlayer& p = players[static_cast<std::size_t>(i)];
    if (p.id != playerId || playerId == 0) continue;
    auto* e = new CKVEvent_APPMSG_COUNTRY(APPMSG_COUNTRY, g_SystemId);
    e->Set(CKVEvent_APPMSG_COUNTRY::kSessionPlayerId, playerId);
    e->Set(CKVEvent_APPMSG_COUNTRY::kCountry, p.country);
    e->Set(CKVEvent_APPMSG_COUNTRY::kIsHost, static_cast<std::uint8_t>(1));
    SendEventNow(e);
    return;
  }
}

void CSession::AnnouncePlayer(int index) {
  const SessionPlayer* p = Player(index);
  if (!open || p == nullptr || p->id == 0) return;
  auto* e = new CKVEvent_PLAYER_DATA(_CKVEVT_PLAYER_DATA_, g_SystemId);
  e->Set(CKVEvent_PLAYER_DATA::kPlayerIndex, index);
  e->Set(CKVEvent_PLAYER_DATA::kSessionPlayerId, p->id);
  e->Set(CKVEvent_PLAYER_DATA::kRecordWord1, p->reserved);
  WriteText(*e, CKVEvent_PLAYER_DATA::kName, p->name);
  e->Set(CKVEvent_PLAYER_DATA::kRecordWord6, p->flags);
  e->Set(CKVEvent_PLAYER_DATA::kCountry, p->country);
  e->Set(CKVEvent_PLAYER_DATA::kPlayerCount, playerCount);
  SendEventNow(e);
}

bool CSession::StorePlayer(const CKVEvent& announcement) {
  const auto* a = dynamic_cast<const CKVEvent_PLAYER_DATA*>(&announcement);
  if (a == nullptr) return false;
  const int index = a->Get(CKVEvent_PLAYER_DATA::kPlayerIndex);
  const int count = a->Get(CKVEvent_PLAYER_DATA::kPlayerCount);
  const int country = a->Get(CKVEvent_PLAYER_DATA::kCountry);
  if (count < 1 || count > kMaxPlayers || index < 0 || index >= count ||
      !(country == -1 || (country >= 1 && country <= 65))) {
    LogLine("Network: player announcement dropped (index %d, count %d, country %d)", index, count,
            country);
    ++droppedMessages;
    return false;
  }
  SessionPlayer& p = players[static_cast<std::size_t>(index)];
  p.id = a->Get(CKVEvent_PLAYER_DATA::kSessionPlayerId);
  p.reserved = a->Get(CKVEvent_PLAYER_DATA::kRecordWord1);
  p.name = ReadText(*a, CKVEvent_PLAYER_DATA::kName);
  p.flags = a->Get(CKVEvent_PLAYER_DATA::kRecordWord6);
  p.country = country;
  p.ready = false;
  p.started = false;
  p.present = true;
  p.gone = false;
  // The host's count is the table's: records past it belong to players who have gone.
  for (int i = count; i < kMaxPlayers; ++i) players[static_cast<std::size_t>(i)] = SessionPlayer{};
  playerCount = count;
  // A removal on the host moves later records down: an own index of 3 becomes 2 when player 1
  // goes, while the id stays.
  for (int i = 0; i < playerCount; ++i)
    if (ownId != 0 && players[static_cast<std::size_t>(i)].id == ownId) {
      ownIndex = i;
      break;
    }
  playersChanged = true;
  return true;
}

int CSession::RemovePlayer(int index) {
  if (!host || index <= 0 || index >= playerCount || index >= kMaxPlayers) return 0;
  // Closes the gap: with players 0 to 3, removing 1 moves 2 and 3 to 1 and 2. The last record has
  // nothing behind it to move in, so it is freed separately.
  for (int i = index; i + 1 < kMaxPlayers; ++i)
    players[static_cast<std::size_t>(i)] = std::move(players[static_cast<std::size_t>(i + 1)]);
  players[kMaxPlayers - 1] = SessionPlayer{};
  --playerCount;
  for (int i = 0; i < kMaxPlayers; ++i)
    if (ownId != 0 && players[static_cast<std::size_t>(i)].id == ownId) ownIndex = i;
  // Sent after the count has dropped, so the clients free the record past the end; all records go,
  // since those behind the gap have new indexes.
  for (int i = 0; i < playerCount; ++i) AnnouncePlayer(i);
  playersChanged = true;
  return 1;
}

void CSession::MarkPlayerCountries() {
  ClearControlTypes();
  for (int i = 0; i < playerCount && i < kMaxPlayers; ++i) {
    const SessionPlayer& p = players[static_cast<std::size_t>(i)];
    if (p.country < 0 || p.country >= kCountrySlotCount) continue;
    bool own = ownId != 0 ? p.id == ownId : i == ownIndex;
    g_ControlTypes[static_cast<std::size_t>(p.country)] = own ? kControlLocalPlayer : kControlRemotePlayer;
  }
}

void CSession::ResetReady() {
  if (!open || !host) return;
  SendEventNow(new CKVEventPlain(APPMSG_LOADGAME, g_SystemId));
  for (SessionPlayer& p : players) p.ready = false;
  // The host's record is index 0. CheckStart sends a ready event only from a client, so without
  // this the host would go on waiting for itself.
  players[0].ready = true;
}

// Each byte is widened as signed, and the sum is kept unsigned so that it wraps without undefined
// behaviour: number 5 with bytes 1 and 255 gives 5 + 1 - 1 = 5.
std::int32_t CSession::ByteSum(const std::vector<std::uint8_t>& bytes, int number) {
  std::uint32_t sum = static_cast<std::uint32_t>(number);
  for (std::uint8_t b : bytes) sum += static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int8_t>(b)));
  return static_cast<std::int32_t>(sum);
}

bool CSession::AnnounceSaveFile(const char* name, int number) {
  if (!open || name == nullptr) return false;
  std::string text = name;
  if (text.size() > 127) {
    LogLine("Network: saved-game name over 127 characters not announced");
    return false;
  }
  // A file that is missing, empty or unreadable leaves this empty; the name is still announced,
  // with size 0 and the bare number as the sum.
  std::vector<std::uint8_t> bytes;
  {
    CFile file(text + ".kvg");
    if (file.Size() > 0) {
      bytes.resize(static_cast<std::size_t>(file.Size()));
      if (!file.Read(bytes.data(), bytes.size())) bytes.clear();
    }
  }
  SendEventNow(new CKVEvent_APPMSG_SCENARIO(number, text, static_cast<int>(bytes.size()),
                                            ByteSum(bytes, number)));
  return true;
}

// A client reports once and clears startPending. On the host the flag stays set, so each call
// looks at the table again until all players are ready or gone; then the game start is posted.
bool CSession::CheckStart() {
  if (!startPending || !open) return false;
  if (!host) {
    auto* e = new CKVEvent_BOOTUP_READY(_CKVEVT_BOOTUP_READY_, g_SystemId);
    e->Set(CKVEvent_BOOTUP_READY::kPlayer, ownId);
    SendEventNow(e);
    startPending = false;
    return false;
  }
  // Only players still here count.
  for (int i = 0; i < playerCount && i < kMaxPlayers; ++i) {
    const SessionPlayer& p = players[static_cast<std::size_t>(i)];
    if (!p.ready && !p.gone) return false;
  }
  PostNetworkEvent(new CKVEventPlain(_CKVEVT_GAME_STARTED_, g_SystemId));
  startPending = false;
  transport_->SetJoinable(false);  // closed to joins once the game has started
  return false;
}

int CSession::HandleEvent(CKVEvent* event) {
  if (event == nullptr) return 0;
  // A client counts the other players' pings from the start too: it marks them ready, as the
  // host's handshake did for itself. The event goes on to start the game.
  if (!host) {
    if (event->GetType() == _CKVEVT_GAME_STARTED_ && open) {
      for (int i = 0; i < playerCount && i < kMaxPlayers; ++i) {
        SessionPlayer& p = players[static_cast<std::size_t>(i)];
        if (i != ownIndex && p.id != 0 && !p.gone) p.ready = true;
      }
    }
    return 0;
  }
  const auto* e = dynamic_cast<const CKVEvent_BOOTUP_READY*>(event);
  if (event->GetType() == _CKVEVT_BOOTUP_READY_ && e != nullptr) {
    int id = e->Get(CKVEvent_BOOTUP_READY::kPlayer);
    for (int i = 0; i < playerCount && i < kMaxPlayers; ++i)
      if (id != 0 && players[static_cast<std::size_t>(i)].id == id) players[static_cast<std::size_t>(i)].ready = true;
    return 3;
  }
  if (event->GetType() == _CKVEVT_PLAYER_START_ && e != nullptr) {
    // The same class and field as the ready event, but here the value is a table index, not a
    // session id, so it is bounded first.
    int index = e->Get(CKVEvent_BOOTUP_READY::kPlayer);
    if (index < 0 || index >= playerCount || index >= kMaxPlayers) return 3;
    players[static_cast<std::size_t>(index)].started = true;
    // The last start of a player still here sets off the timer: with 0 and 2 started and 1 gone,
    // it is posted.
    for (int i = 0; i < playerCount; ++i) {
      const SessionPlayer& p = players[static_cast<std::size_t>(i)];
      if (!p.started && !p.gone) return 3;
    }
    PostNetworkEvent(new CKVEventPlain(_CKVEVT_START_GAME_TIMER_, g_SystemId));
    return 3;
  }
  return 0;
}

SessionPlayer* CSession::Player(int index) {
  // Bounded by the 16 records, not by playerCount, so the record returned may be free;
  // AnnouncePlayer tests its id for that.
  return index >= 0 && index < kMaxPlayers ? &players[static_cast<std::size_t>(index)] : nullptr;
}

const SessionPlayer* CSession::Player(int index) const {
  return index >= 0 && index < kMaxPlayers ? &players[static_cast<std::size_t>(index)] : nullptr;
}

void CSession::Poll() {
  if (!transport_) return;
  net::TransportMessage m;
  // The hold is tested ahead of each receive, so a message that sets it is the last one taken and
  // the rest keep their order in the transport's queue.
  while (!loadHold_ && transport_->HasPending() && transport_->Receive(m)) {
    switch (m.type) {
      case net::TransportMessage::Type::kData: {
        if (m.data.size() <= 3) break;
        CKVPayloadEvent* event = RebuildMessage(m.data);
        if (event == nullptr) {
          ++droppedMessages;  // the factory has logged why
          break;
        }
        if (const char* why = Refusal(*event, m.from)) {
          ReceivedDropLog().Log(event->GetType(), "Received event %d from player %u dropped: %s",
                                event->GetType(), m.from, why);
          ++droppedMessages;
          delete event;
          break;
        }
        // Read before the event is posted, as the event is not touched after that. The host sends
        // this message itself and does not hold.
        const bool load = !host && event->GetType() == APPMSG_LOADGAME;
        CKVEvent::Origin origin;
        origin.player = m.from;
        // The country is looked up in this machine's table by the transport's sender id, so it
        // does not depend on what the message says.
        origin.country = SenderOf(m.from).country;
        event->SetOrigin(origin);
        // The host relays what it accepts: the router packs a copy when the event is
        // dispatched, which goes to the other clients under the sender's id. A request to the
        // host's services is the host's alone: their answers go to every machine instead.
        if (host && event->GetReceiver().type != kIdKindService) event->SetSendFlag(true);
        PostEvent(event);
        if (load) loadHold_ = true;
        break;
      }
      case net::TransportMessage::Type::kPlayerCreated:
        PlayerJoined(m.playerName);
        break;
      case net::TransportMessage::Type::kPlayerDestroyed:
        PlayerLeft(static_cast<int>(m.playerId), m.playerName);
        break;
      case net::TransportMessage::Type::kSessionLost:
        sessionLost = true;
        open = false;
        host = false;
        networked = false;
        // The set-up screen goes back to the screen that led to it.
        if (game::IsFrontEndActive()) PostEvent(new CKVEventPlain(_CKVEVT_SESSION_REMOVED_, g_SystemId));
        break;
    }
  }
}

net::Sender CSession::SenderOf(std::uint32_t from) const {
  net::Sender sender;
  sender.id = from;
  // An id of 0 is ruled out, or it would match a HostId of 0.
  sender.host = from != 0 && transport_ && from == transport_->HostId();
  for (int i = 0; i < playerCount && i < kMaxPlayers; ++i) {
    const SessionPlayer& p = players[static_cast<std::size_t>(i)];
    if (p.id == 0 || static_cast<std::uint32_t>(p.id) != from) continue;
    sender.index = i;
    sender.country = p.country;
  }
  // A newcomer may ask before the host's table lists him: the ones naming only his id pass.
  sender.player = sender.index >= 0;
  // Such a newcomer keeps index -1 and country -1, so he passes the stranger test of net::Refusal
  // but none of his country requests pass.
  if (!sender.player && transport_ && from != 0) {
    for (const net::TransportPlayer& tp : transport_->Players())
      if (tp.id == from) sender.player = true;
  }
  return sender;
}

const char* CSession::Refusal(const CKVEvent& event, std::uint32_t from) const {
  return net::Refusal(event, SenderOf(from));
}

void CSession::PlayerJoined(const std::string& joined) {
  playersChanged = true;
  const std::string name = joined.empty() ? "unknown" : joined;
  if (!game::IsFrontEndActive()) return;
  PostEvent(new CKVEvent_APPMSG_CHATSTRING("<" + name + " has joined>", -1, g_SystemId));
  if (!host) return;
  // The host's set-up screen sends the settings again; the newcomer learns the table.
  PostEvent(new CKVEventPlain(7, g_SystemId));
  SendPlayerInfo();
  for (int i = 0; i < playerCount; ++i) AnnouncePlayer(i);
}

// Departures are matched by the player's id, never by name: two players may share one.
void CSession::PlayerLeft(int playerId, const std::string& leftName) {
  playersChanged = true;
  int index = -1;
  for (int i = 0; i < playerCount && i < kMaxPlayers; ++i)
    if (players[static_cast<std::size_t>(i)].id == playerId) index = i;
  if (index < 0) return;
  SessionPlayer& p = players[static_cast<std::size_t>(index)];
  // Copied, since p refers to a slot of the table: after RemovePlayer that slot no longer holds
  // this player, and the name is still needed for the chat line.
  const std::string name = p.name.empty() ? (leftName.empty() ? "unknown" : leftName) : p.name;
  if (g_GameRunning != 0) {
    // In a running game the record stays where it is, because table indexes name players in events
    // and give the kind of their new ids; moving records would hand one player's ids to another.
    // The gone mark takes him out of the handshake counts.
    p.gone = true;
    p.ready = false;
    if (index == 0) {
      PostEvent(new CKVEvent_APPMSG_CHATSTRING(GetText("HOSTLEFT"), -1, g_SystemId));
      // The host-gone box; its two answers go to the local player's country. It lives in
      // the desktop's window layer, so a machine without a desktop shows none.
      if (g_Desktop != nullptr) new CQuestionBox(kHostGoneKey, 0);
      return;
    }
    const char* country = p.country >= 0 ? GetCountryName(p.country) : nullptr;
    std::string line = FormatText(GetText("CLIENTLEFT"),
                                  {FormatArg::Str(name), FormatArg::Str(country ? country : "")});
    PostNetworkEvent(new CKVEvent_APPMSG_CHATSTRING(line, -1, g_SystemId));
    return;
  }
  if (!host || index == 0) return;  // a client's table follows the host's announcements
  RemovePlayer(index);
  if (game::IsFrontEndActive())
    PostNetworkEvent(new CKVEvent_APPMSG_CHATSTRING("<" + name + " has left>", -1, g_SystemId));
}
