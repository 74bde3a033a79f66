#include "net/session/network.h"

#include "core/game_settings.h"
#include "core/receivers.h"
#include "net/session/session.h"
#include "widgets/widget_services.h"
#include "world/country/country.h"
#include "world/session/save_services.h"

CNetwork* g_Network = nullptr;

CNetwork::CNetwork(bool noSession) {
  if (!noSession) CreateSession();
  receivers::Hooks& r = receivers::Registered();
  r.isServer = [this] { return IsServer(); };
  r.isSessionOpen = [this] { return IsSessionOpen(); };
  r.localPlayerIndex = [this] { return OwnIndex(); };
  widget_services::Hooks& w = widget_services::Registered();
  w.networkGame = [this] { return IsNetworked(); };
  w.ownPlayerId = [] {
    const SessionPlayer* own = g_Session ? g_Session->OwnPlayer() : nullptr;
    return own ? own->id : 0;
  };
  w.players = [] {
    std::vector<widget_services::ChatPlayer> rows;
    if (g_Session == nullptr) return rows;
    for (int i = 0; i < g_Session->PlayerCount() && i < CSession::kMaxPlayers; ++i) {
      const SessionPlayer& p = g_Session->players[static_cast<std::size_t>(i)];
      rows.push_back({p.id, p.country, false});
    }
    return rows;
  };
  SaveServices().playerNameByCountry = [this](int countryId) {
    const char* name = GetPlayerNameByCountry(countryId);
    return std::string(name ? name : "");
  };
}

CNetwork::~CNetwork() {
  receivers::Hooks& r = receivers::Registered();
  r.isServer = nullptr;
  r.isSessionOpen = nullptr;
  r.localPlayerIndex = nullptr;
  widget_services::Hooks& w = widget_services::Registered();
  w.networkGame = nullptr;
  w.ownPlayerId = nullptr;
  w.players = nullptr;
  SaveServices().playerNameByCountry = nullptr;
}

bool CNetwork::CreateSession() {
  if (g_Session == nullptr) g_Session = new CSession;
  return true;
}

void CNetwork::DestroySession() {
  delete g_Session;
  g_Session = nullptr;
}

bool CNetwork::IsHost() const { return g_Session != nullptr && g_Session->IsHost(); }
bool CNetwork::IsSessionOpen() const { return g_Session != nullptr && g_Session->IsOpen(); }
bool CNetwork::IsNetworked() const { return IsSessionOpen() && g_Session->IsNetworked(); }
bool CNetwork::IsMultiplayer() const { return IsSessionOpen() && g_Session->PlayerCount() > 1; }
bool CNetwork::IsServer() const { return !IsNetworked() || g_Session->IsHost(); }
int CNetwork::OwnIndex() const { return g_Session ? g_Session->OwnIndex() : 0; }

void CNetwork::ResetPlayers() {
  if (g_Session) g_Session->ResetPlayers();
}

void CNetwork::SendPlayerInfo() {
  if (g_Session) g_Session->SendPlayerInfo();
}

const char* CNetwork::GetPlayerNameByCountry(int countryId) const {
  if (IsSessionOpen()) {
    for (int i = 0; i < g_Session->PlayerCount() && i < CSession::kMaxPlayers; ++i) {
      const SessionPlayer& p = g_Session->players[static_cast<std::size_t>(i)];
      if (p.country == countryId) return p.name.c_str();
    }
    return nullptr;
  }
  if (g_GameSettings == nullptr || countryId < 0 || countryId >= kCountrySlotCount) return nullptr;
  if (g_ControlTypes[static_cast<std::size_t>(countryId)] != kControlLocalPlayer) return nullptr;
  return g_GameSettings->record.playerName.data();
}
