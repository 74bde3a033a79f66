#include "net/session/session.h"

#include <algorithm>

#include "core/error.h"
#include "core/event.h"
#include "core/event_factory.h"
#include "core/event_payloads.h"
#include "core/game_settings.h"
#include "world/session/game_mode.h"

CSession* g_Session = nullptr;

CSession::CSession() : transport_(std::make_unique<net::Transport>()) { ResetPlayers(); }

CSession::~CSession() { Close(); }

net::VersionPair CSession::OwnVersion() {
  return {static_cast<std::uint32_t>(g_VersionRecord.minor),
          static_cast<std::uint32_t>(g_VersionRecord.major)};
}

bool CSession::InitConnection(int kind, int mode, const char* hostText) {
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
    if (sessionCount >= kMaxSessions) break;
    if (found.flags & 0x20) continue;  // closed to joins
    sessions[static_cast<std::size_t>(sessionCount)] = found;
    if (onSessionListed) onSessionListed(sessionCount, found.name, found.version == own);
    ++sessionCount;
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
  if (!hostText_.empty() && hostText_.find(':') != std::string::npos &&
      hostPort == net::kDefaultPort)
    platform::SplitHostPort(hostText_, net::kDefaultPort, ignored, port);
  if (!transport_->Host(sessionName, player, OwnVersion(), port)) return false;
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

void CSession::Close() {
  if (transport_) transport_->Leave();
  open = false;
  host = false;
  networked = false;
  playersChanged = false;
  connectionReady_ = false;
}

bool CSession::EnumPlayers() {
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
    ++playerCount;
    playersChanged = true;
  }
  findOwn();
  return true;
}

bool CSession::DestroyPlayer(int playerId) {
  if (!open) return true;
  if (playerId == ownId) return true;  // the own player goes with the session
  return host && transport_->DropPlayer(static_cast<std::uint32_t>(playerId));
}

bool CSession::Send(const void* data, std::size_t size) {
  return open && transport_->SendToAll(data, size);
}

void CSession::ResetPlayers() {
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
}

SessionPlayer* CSession::Player(int index) {
  return index >= 0 && index < kMaxPlayers ? &players[static_cast<std::size_t>(index)] : nullptr;
}

const SessionPlayer* CSession::Player(int index) const {
  return index >= 0 && index < kMaxPlayers ? &players[static_cast<std::size_t>(index)] : nullptr;
}

void CSession::Poll() {
  if (!transport_) return;
  net::TransportMessage m;
  while (transport_->HasPending() && transport_->Receive(m)) {
    switch (m.type) {
      case net::TransportMessage::Type::kData: {
        if (m.data.size() <= 3) break;
        CKVPayloadEvent* event = RebuildMessage(m.data);
        if (event == nullptr) {
          ++droppedMessages;  // the factory has logged why
          break;
        }
        PostEvent(event);
        break;
      }
      case net::TransportMessage::Type::kPlayerCreated:
        playersChanged = true;
        break;
      case net::TransportMessage::Type::kPlayerDestroyed:
        PlayerLeft(static_cast<int>(m.playerId));
        break;
      case net::TransportMessage::Type::kSessionLost:
        sessionLost = true;
        open = false;
        host = false;
        networked = false;
        break;
    }
  }
}

// Departures are matched by the player's id, never by name: two players may share one.
void CSession::PlayerLeft(int playerId) {
  playersChanged = true;
  int index = -1;
  for (int i = 0; i < playerCount && i < kMaxPlayers; ++i)
    if (players[static_cast<std::size_t>(i)].id == playerId) index = i;
  if (index < 0) return;
  if (g_GameRunning != 0) {
    SessionPlayer& p = players[static_cast<std::size_t>(index)];
    p.gone = true;
    p.ready = false;
    return;
  }
  if (!host || index == 0) return;  // a client's table follows the host's announcements
  for (int i = index; i + 1 < kMaxPlayers; ++i)
    players[static_cast<std::size_t>(i)] = std::move(players[static_cast<std::size_t>(i + 1)]);
  players[kMaxPlayers - 1] = SessionPlayer{};
  --playerCount;
  for (int i = 0; i < kMaxPlayers; ++i)
    if (ownId != 0 && players[static_cast<std::size_t>(i)].id == ownId) ownIndex = i;
}
