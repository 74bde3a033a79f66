// The desktop game of desktop_game.h inside an open network session of four players: the
// real session provider and facade, with the table filled as the host's announcements
// would fill it. This machine hosts (index 0) unless a test makes it a client. The other
// players are scripted: their lines and pings are posted as the session posts what it
// receives, with their origin.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/event.h"
#include "core/event_payloads.h"
#include "core/event_types.h"
#include "core/game_clock.h"
#include "core/object_id.h"
#include "core/scheduler.h"
#include "net/session/network.h"
#include "net/session/session.h"
#include "tests/interface/desktop_game.h"
#include "world/country/country.h"
#include "world/country/tags.h"
#include "world/session/game_session.h"

namespace interface_test {

class NetworkGameTest : public DesktopGameTest {
 protected:
  static constexpr int kPlayers = 4;
  static constexpr int kFirstId = 101;

  void SetUp() override {
    g_Network = new CNetwork(false);
    g_Session->open = true;
    g_Session->host = true;
    g_Session->networked = true;
    g_Session->ownId = kFirstId;
    g_Session->ownIndex = 0;
    g_Session->playerCount = 1;
    g_Session->players[0].id = kFirstId;
    // The game starts at once, as the handshake would have started it.
    GetGameSessionHooks().setStartPending = [] { return false; };
    DesktopGameTest::SetUp();
    GetGameSessionHooks().setStartPending = [] { return g_Network->SetStartPending(); };
    if (HasFatalFailure()) return;
    SetPlayers(kPlayers);
    g_Scheduler.Clear();
  }
  void TearDown() override {
    DesktopGameTest::TearDown();
    g_Session->open = false;
    g_Network->DestroySession();
    delete g_Network;
    g_Network = nullptr;
    g_Scheduler.Clear();
  }

  // Records 0 .. n-1: this machine's country first, then other countries of the game;
  // every one present (a chat recipient) and ready.
  void SetPlayers(int n) {
    std::vector<int> countries{game_.Player()};
    for (int id = 1; id <= kLastPlayableCountryId && static_cast<int>(countries.size()) < n; ++id)
      if (id != game_.Player() && g_Countries[id] != nullptr) countries.push_back(id);
    ASSERT_EQ(static_cast<int>(countries.size()), n);
    for (int i = 0; i < CSession::kMaxPlayers; ++i) g_Session->players[static_cast<std::size_t>(i)] = SessionPlayer{};
    static const char* kNames[] = {"Sigrid", "Olof", "Birger", "Magnus"};
    for (int i = 0; i < n; ++i) {
      SessionPlayer& p = g_Session->players[static_cast<std::size_t>(i)];
      p.id = kFirstId + i;
      p.name = kNames[i % 4];
      p.country = countries[static_cast<std::size_t>(i)];
      p.present = true;
      p.ready = true;
    }
    g_Session->playerCount = n;
  }
  SessionPlayer& Player(int index) { return g_Session->players[static_cast<std::size_t>(index)]; }

  // A chat line as the session posts it from the player with the id (0: made here).
  static std::unique_ptr<CKVEvent> ChatLine(const std::string& text, int index, int fromId, int country) {
    auto event = std::make_unique<CKVEvent_APPMSG_CHATSTRING>(text, index, CObjectId(kIdKindCountry, country));
    CKVEvent::Origin origin;
    origin.player = static_cast<std::uint32_t>(fromId);
    event->SetOrigin(origin);
    return event;
  }

  // The player at the index pings, as his message reaches the game listener.
  void Ping(int index) {
    auto* ping = new CKVEvent_AI_TICK(_CKVEVT_PING_, g_TimerDateReceiverId);
    ping->Set(CKVEvent_AI_TICK::kValue, index);
    CKVEvent::Origin origin;
    origin.player = static_cast<std::uint32_t>(Player(index).id);
    ping->SetOrigin(origin);
    DispatchAndDeleteEvent(ping);
  }

  // Raw timer periods pass.
  static void Advance(int periods) {
    for (int i = 0; i < periods; ++i) g_GameClock->OnTimerPeriod();
  }
};

}  // namespace interface_test
