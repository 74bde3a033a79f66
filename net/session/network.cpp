/*
 * Connects the rest of the program to the one session object in g_Session. Constructing a CNetwork
 * fills several hook tables with lambdas that lead either to its own methods or straight to
 * g_Session, and destroying it empties the same entries. The session can be made and deleted
 * independently of the facade, so the forwarding methods test the pointer on each call and fall
 * back to a fixed answer. Besides forwarding, the code keeps the lag counters: AddLag raises them,
 * and ReduceLag sets one back to 0.
 */
#include "net/session/network.h"

#include "core/event.h"
#include "core/event_payloads.h"
#include "core/event_types.h"
#include "core/game_settings.h"
#include "core/object_id.h"
#include "core/net_event.h"
#include "core/receivers.h"
#include "net/session/session.h"
#include "widgets/widget_services.h"
#include "world/country/country.h"
#include "world/session/game_listener.h"
#include "world/session/game_session.h"
#include "world/session/save_services.h"

// Constructing a CNetwork does not set this pointer; the code that makes the object has to assign
// it.
CNetwork* g_Network = nullptr;

CNetwork::CNetwork(bool noSession) {
  // The hooks below can be registered without a session, since they look g_Session up when they
  // are called and not now.
  if (!noSession) CreateSession();
  receivers::Hooks& r = receivers::Registered();
  r.isServer = [this] { return IsServer(); };
  r.isSessionOpen = [this] { return IsSessionOpen(); };
  r.localPlayerIndex = [this] { return OwnIndex(); };
  r.sendEvent = [this](CKVNetEvent* copy) { SendEvent(copy); };
  GetGameListenerHooks().reduceLag = [this](int player) { ReduceLag(player); };
  GetGameListenerHooks().clearPlayerReady = [](int index) {
    // A record alone is not enough: the index must also lie below the current player count, so an
    // entry beyond the players in the session is left alone.
    if (SessionPlayer* p = g_Session ? g_Session->Player(index) : nullptr;
        p != nullptr && index < g_Session->PlayerCount())
      p->ready = false;
  };
  r.sessionHandleEvent = [](CKVEvent* event) { return g_Session ? g_Session->HandleEvent(event) : 0; };
  GetGameSessionHooks().setStartPending = [this] { return SetStartPending(); };
  GetGameSessionHooks().clearStartPending = [this] { ClearStartPending(); };
  widget_services::Hooks& w = widget_services::Registered();
  w.networkGame = [this] { return IsNetworked(); };
  w.ownPlayerId = [] {
    const SessionPlayer* own = g_Session ? g_Session->OwnPlayer() : nullptr;
    return own ? own->id : 0;
  };
  // Rows are added in table order without gaps, so a row's position is also the player index that
  // setChatRecipient expects.
  w.players = [] {
    std::vector<widget_services::ChatPlayer> rows;
    if (g_Session == nullptr) return rows;
    // Both limits are needed: PlayerCount() ends the used entries, and kMaxPlayers keeps the index
    // inside the players table.
    for (int i = 0; i < g_Session->PlayerCount() && i < CSession::kMaxPlayers; ++i) {
      const SessionPlayer& p = g_Session->players[static_cast<std::size_t>(i)];
      rows.push_back({p.id, p.country, p.present, p.name, p.lag, p.ready && !p.gone});
    }
    return rows;
  };
  // The chat uses the record's present flag as its recipient flag.
  w.setChatRecipient = [](int index, bool on) {
    if (SessionPlayer* p = g_Session ? g_Session->Player(index) : nullptr;
        p != nullptr && index < g_Session->PlayerCount())
      p->present = on;
  };
  // The dropped player counts no longer at once; his departure follows from the transport.
  w.dropPlayer = [this](int playerId) {
    // Id 0 means no player, and this machine cannot drop itself.
    if (g_Session == nullptr || playerId == 0 || playerId == g_Session->ownId) return;
    DropPlayer(playerId);
    for (int i = 0; i < g_Session->PlayerCount() && i < CSession::kMaxPlayers; ++i) {
      SessionPlayer& p = g_Session->players[static_cast<std::size_t>(i)];
      if (p.id != playerId) continue;
      // With ready off, AddLag skips the record, so a player who is on his way out cannot bring
      // the lag back up to the limit.
      p.ready = false;
      p.lag = 0;
    }
  };
  SaveServices().playerNameByCountry = [this](int countryId) {
    const char* name = GetPlayerNameByCountry(countryId);
    // A null name becomes an empty string, because constructing a std::string from a null pointer
    // is undefined.
    return std::string(name ? name : "");
  };
}

CNetwork::~CNetwork() {
  // Most of the lambdas hold this, so they must not stay registered after the object is gone. The
  // entries are cleared without a check of who set them, so a second CNetwork alive at the same
  // time would lose its hooks too.
  receivers::Hooks& r = receivers::Registered();
  r.isServer = nullptr;
  r.isSessionOpen = nullptr;
  r.localPlayerIndex = nullptr;
  r.sendEvent = nullptr;
  GetGameListenerHooks().reduceLag = nullptr;
  GetGameListenerHooks().clearPlayerReady = nullptr;
  r.sessionHandleEvent = nullptr;
  GetGameSessionHooks().setStartPending = nullptr;
  GetGameSessionHooks().clearStartPending = nullptr;
  widget_services::Hooks& w = widget_services::Registered();
  w.networkGame = nullptr;
  w.ownPlayerId = nullptr;
  w.players = nullptr;
  w.setChatRecipient = nullptr;
  w.dropPlayer = nullptr;
  SaveServices().playerNameByCountry = nullptr;
}

bool CNetwork::CreateSession() {
  if (g_Session == nullptr) g_Session = new CSession;
  return true;
}

void CNetwork::DestroySession() {
  delete g_Session;
  // Back to null so that the hooks and forwarding methods see that there is no session; a second
  // call then deletes nothing.
  g_Session = nullptr;
}

bool CNetwork::IsHost() const { return g_Session != nullptr && g_Session->IsHost(); }
bool CNetwork::IsSessionOpen() const { return g_Session != nullptr && g_Session->IsOpen(); }
bool CNetwork::IsNetworked() const { return IsSessionOpen() && g_Session->IsNetworked(); }
bool CNetwork::IsMultiplayer() const { return IsSessionOpen() && g_Session->PlayerCount() > 1; }
// Only a client in a networked session gets false. The order matters: when IsNetworked() is true,
// g_Session is known to be set, so the right side can use it.
bool CNetwork::IsServer() const { return !IsNetworked() || g_Session->IsHost(); }
int CNetwork::OwnIndex() const { return g_Session ? g_Session->OwnIndex() : 0; }

void CNetwork::ResetPlayers() {
  if (g_Session) g_Session->ResetPlayers();
}

void CNetwork::SendPlayerInfo() {
  if (g_Session) g_Session->SendPlayerInfo();
}

// The pointer returned leads into the player record or the settings and is not a copy, so use it
// before either changes. An open session never falls back to the settings, even when no player has
// the country.
const char* CNetwork::GetPlayerNameByCountry(int countryId) const {
  if (IsSessionOpen()) {
    for (int i = 0; i < g_Session->PlayerCount() && i < CSession::kMaxPlayers; ++i) {
      const SessionPlayer& p = g_Session->players[static_cast<std::size_t>(i)];
      if (p.country == countryId) return p.name.c_str();
    }
    return nullptr;
  }
  // The range is checked before countryId is used as an index into g_ControlTypes.
  if (g_GameSettings == nullptr || countryId < 0 || countryId >= kCountrySlotCount) return nullptr;
  if (g_ControlTypes[static_cast<std::size_t>(countryId)] != kControlLocalPlayer) return nullptr;
  return g_GameSettings->record.playerName.data();
}

bool CNetwork::HostSession(const char* name) { return g_Session && g_Session->Host(name); }
// Without a session the answer is 1 here and 2 from EnumSessions, so a 0 from either comes from
// the session itself.
int CNetwork::JoinSession(const char* name, int slot) { return g_Session ? g_Session->Join(name, slot) : 1; }
bool CNetwork::RefreshPlayers() { return g_Session && g_Session->EnumPlayers(); }
int CNetwork::EnumSessions() { return g_Session ? g_Session->EnumSessions() : 2; }
bool CNetwork::InitConnection(int kind, int mode, const char* hostText) {
  return g_Session && g_Session->InitConnection(kind, mode, hostText);
}
bool CNetwork::DropPlayer(int playerId) { return g_Session && g_Session->DestroyPlayer(playerId); }
void CNetwork::SetSessionCount(int count) {
  if (g_Session) g_Session->SetSessionCount(count);
}
int CNetwork::GetSessionCount() const { return g_Session ? g_Session->SessionCount() : 0; }

void CNetwork::Poll() {
  if (g_Session) g_Session->Poll();
}

void CNetwork::SendEvent(CKVNetEvent* copy) {
  if (copy == nullptr || g_Session == nullptr) return;
  const std::uint32_t origin = copy->GetOrigin().player;
  // What a client applies only in the host's order goes back to it as well.
  const bool toSender = net::ReturnsToSender(copy->GetType());
  ::SendEvent(*copy, [origin, toSender](std::uint16_t length, const std::uint8_t* buffer) {
    // Rounds the length up to a multiple of 4: 5 becomes 8, and 8 stays 8. A length of 65535
    // becomes 65536, which no longer fits 16 bits, hence the wider type. Up to three bytes after
    // the event are passed on with it.
    std::size_t size = (std::size_t{length} + 3) & ~std::size_t{3};
    return g_Session != nullptr && g_Session->Relay(buffer, size, origin, toSender);
  });
}

bool CNetwork::AddLag(int currentTick) {
  // The first call has nothing to measure from and adds 0. Calls at ticks 500 and then 620 add 0
  // and 120.
  int previous = lastLagTick_ < 0 ? currentTick : lastLagTick_;
  // Stored before the session check, so ticks that pass without a session are not charged to the
  // players of the next one.
  lastLagTick_ = currentTick;
  if (g_Session == nullptr) return false;
  int added = currentTick - previous;
  // A tick count that has gone back, as after a restart from a lower value, must not lower the
  // counters.
  if (added < 0) added = 0;
  bool lagging = false;
  for (int i = 0; i < g_Session->PlayerCount() && i < CSession::kMaxPlayers; ++i) {
    SessionPlayer& p = g_Session->players[static_cast<std::size_t>(i)];
    if (i == g_Session->OwnIndex() || !p.ready || p.gone) continue;
    p.lag += added;
    // A counter at 950 that gets 120 more stands at 1070 and counts as lagging. The loop goes on,
    // so the remaining players get their ticks as well.
    if (p.lag >= 1000) lagging = true;
  }
  return lagging;
}

void CNetwork::ReduceLag(int index) {
  if (g_Session == nullptr || index < 0 || index >= g_Session->PlayerCount() ||
      index >= CSession::kMaxPlayers)
    return;
  g_Session->players[static_cast<std::size_t>(index)].lag = 0;
}

bool CNetwork::CheckStart() { return g_Session && g_Session->CheckStart(); }

bool CNetwork::SetStartPending() {
  // Besides refusing a local game, this guarantees that g_Session is set for the lines below.
  if (!IsNetworked()) return false;
  g_Session->EndLoadHold();  // the game is prepared: what waited is posted next
  g_Session->startPending = true;
  return true;
}

void CNetwork::ClearStartPending() {
  // Asks only for a session object, not an open one, so the mark can still be cleared after the
  // session has closed.
  if (g_Session == nullptr) return;
  g_Session->startPending = false;
  // A preparation that failed ends the hold too: what waited goes to the front end.
  g_Session->EndLoadHold();
}

bool CNetwork::PingIfDue(int& lastPingTick, int currentTick) {
  if (!IsSessionOpen()) return false;
  const int since = currentTick - lastPingTick;
  // Only the caller's tick is changed; since stays negative, so this call sends nothing. With
  // lastPingTick 5000 and currentTick 30, later calls measure from 0 and the next ping is due at
  // tick 101.
  if (since < 0) lastPingTick = 0;
  // Exactly 100 ticks is not yet due: after a ping at 400, the next goes out at 501 at the
  // earliest.
  if (since <= kPingInterval) return false;
  auto* ping = new CKVEvent_AI_TICK(_CKVEVT_PING_, g_TimerDateReceiverId);
  ping->Set(CKVEvent_AI_TICK::kValue, OwnIndex());
  SendEventNow(ping);
  lastPingTick = currentTick;
  return true;
}

void CNetwork::ResetReady() {
  if (g_Session) g_Session->ResetReady();
}

bool CNetwork::AnnounceSaveFile(const char* name, int number) {
  return g_Session && g_Session->AnnounceSaveFile(name, number);
}

void CNetwork::MarkPlayerCountries() {
  if (g_Session) g_Session->MarkPlayerCountries();
}

void CNetwork::SendPlayerInfoById(int playerId) {
  if (g_Session) g_Session->SendPlayerInfoById(playerId);
}
