/*
 * Drives the session's message handling without peers: the tests build the events a peer would
 * send, hand them to the session and look at its player table, its flags and the number of queued
 * events. One part covers the table a client keeps from the host's announcements, the other the
 * start of a game. There SetStartPending comes first, ready messages and CheckStart then release
 * the start, and the players' own start messages finally start the clock.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/event_payloads.h"
#include "core/event_types.h"
#include "core/object_id.h"
#include "core/receivers.h"
#include "core/scheduler.h"
#include "net/session/network.h"
#include "net/session/session.h"
#include "widgets/widget_services.h"
#include "world/country/country.h"
#include "world/session/save_services.h"

namespace {

class SessionMessagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    receivers::ResetHooks();
    widget_services::ResetHooks();
    g_Network = new CNetwork(false);
    // Set by hand in place of a connection; without them SetStartPending returns false, as the
    // last test shows.
    g_Session->open = g_Session->networked = true;
  }
  void TearDown() override {
    g_Network->DestroySession();
    delete g_Network;
    g_Network = nullptr;
    // The handshake leaves events in the global scheduler, and they must not reach the next test.
    g_Scheduler.Clear();
    g_ControlTypes.fill(kControlComputer);
    ResetSaveServices();
  }
  // One announcement carries one player's record and the size of the whole table, so a full table
  // takes one message for each player.
  static std::unique_ptr<CKVEvent_PLAYER_DATA> Announcement(int index, int id, const char* name,
                                                            int country, int count) {
    auto p = std::make_unique<CKVEvent_PLAYER_DATA>(_CKVEVT_PLAYER_DATA_, g_SystemId);
    CKVEvent_PLAYER_DATA& e = *p;
    e.Set(CKVEvent_PLAYER_DATA::kPlayerIndex, index);
    e.Set(CKVEvent_PLAYER_DATA::kSessionPlayerId, id);
    WriteText(e, CKVEvent_PLAYER_DATA::kName, name);
    e.Set(CKVEvent_PLAYER_DATA::kCountry, country);
    e.Set(CKVEvent_PLAYER_DATA::kPlayerCount, count);
    return p;
  }
  // Both handshake types use this payload, but the value differs: a session id for ready, a table
  // index for a player's start.
  static std::unique_ptr<CKVEvent_BOOTUP_READY> Handshake(int type, int value) {
    auto e = std::make_unique<CKVEvent_BOOTUP_READY>(type, g_SystemId);
    e->Set(CKVEvent_BOOTUP_READY::kPlayer, value);
    return e;
  }
};

}  // namespace

TEST_F(SessionMessagesTest, AClientsTableFollowsTheHostsAnnouncements) {
  CSession& s = *g_Session;
  // The own index is found by this id: 2 at first, then 1 once B has moved up.
  s.ownId = 30;  // B
  ASSERT_TRUE(s.StorePlayer(*Announcement(0, 10, "Host", 5, 3)));
  ASSERT_TRUE(s.StorePlayer(*Announcement(1, 20, "A", 6, 3)));
  ASSERT_TRUE(s.StorePlayer(*Announcement(2, 30, "B", 7, 3)));
  EXPECT_EQ(s.PlayerCount(), 3);
  EXPECT_EQ(s.OwnIndex(), 2);
  // A leaves during set-up: the host re-announces host and B with count 2.
  ASSERT_TRUE(s.StorePlayer(*Announcement(0, 10, "Host", 5, 2)));
  ASSERT_TRUE(s.StorePlayer(*Announcement(1, 30, "B", 7, 2)));
  EXPECT_EQ(s.PlayerCount(), 2);
  EXPECT_EQ(s.OwnIndex(), 1);
  EXPECT_EQ(s.players[2].id, 0);  // no stale copy of B
  EXPECT_EQ(s.players[2].name, "");
  // B plays only its own country; the host's is a remote player's.
  s.MarkPlayerCountries();
  EXPECT_EQ(g_ControlTypes[7], kControlLocalPlayer);
  EXPECT_EQ(g_ControlTypes[5], kControlRemotePlayer);
  EXPECT_EQ(g_ControlTypes[6], kControlComputer);

  // Each entry breaks one rule: counts 0 and 17, index -1, an index equal to its count (16 of 16,
  // 2 of 2), and countries 0, 66 and -2.
  struct Forged {
    int index, count, country;
  } forged[] = {{0, 0, 5}, {0, 17, 5}, {-1, 2, 5}, {16, 16, 5}, {2, 2, 5}, {0, 2, 0}, {0, 2, 66}, {0, 2, -2}};
  for (const auto& f : forged) EXPECT_FALSE(s.StorePlayer(*Announcement(f.index, 99, "X", f.country, f.count)));
  // Each refusal adds one to the counter, and the table stays as it was.
  EXPECT_EQ(s.droppedMessages, static_cast<int>(std::size(forged)));
  EXPECT_EQ(s.PlayerCount(), 2);
  EXPECT_EQ(s.players[0].id, 10);
  // Country -1 (none chosen) is a fair announcement.
  EXPECT_TRUE(s.StorePlayer(*Announcement(1, 30, "B", -1, 2)));
}

TEST_F(SessionMessagesTest, TheByteSumTakesSignedBytesAndLongNamesAreRefused) {
  // As a signed byte 0x80 is -128, so ten of them take 1280 from the starting value 1000 and leave
  // -280.
  EXPECT_EQ(CSession::ByteSum(std::vector<std::uint8_t>(10, 0x80), 1000), 1000 - 1280);
  EXPECT_EQ(CSession::ByteSum({0x01, 0xFF, 0x7F}, 0), 1 - 1 + 127);
  EXPECT_EQ(CSession::ByteSum({}, -5), -5);
  // The limit is 127 characters; one more is refused.
  EXPECT_FALSE(g_Session->AnnounceSaveFile(std::string(128, 'a').c_str(), 1));
  EXPECT_TRUE(g_Session->AnnounceSaveFile(std::string(127, 'a').c_str(), 1));  // missing: size 0
}

TEST_F(SessionMessagesTest, TheHandshakeCountsOnlyPlayersStillHere) {
  CSession& s = *g_Session;
  s.host = true;
  s.playerCount = 3;
  // The ids are 10, 20 and 30, so index 0 is this machine.
  for (int i = 0; i < 3; ++i) s.players[static_cast<std::size_t>(i)].id = 10 * (i + 1);
  s.ownId = 10;
  // The host counts as ready from the start and sends itself no message.
  s.ResetReady();
  EXPECT_TRUE(s.players[0].ready);
  ASSERT_TRUE(g_Network->SetStartPending());
  auto queued = [] { return g_Scheduler.TotalCount(); };
  // Later counts are compared with this one, so events queued earlier don't matter.
  std::uint32_t before = queued();
  s.CheckStart();
  EXPECT_TRUE(s.startPending);
  // Id 20 is the second player; the start still waits for 30.
  auto ready = Handshake(_CKVEVT_BOOTUP_READY_, 20);
  EXPECT_EQ(receivers::SessionHandleEvent(ready.get()), 3);
  s.CheckStart();
  EXPECT_TRUE(s.startPending);
  EXPECT_EQ(queued(), before);
  // The third leaves while loading: the host starts without him.
  s.players[2].gone = true;
  s.CheckStart();
  EXPECT_FALSE(s.startPending);
  EXPECT_EQ(queued(), before + 1);  // _CKVEVT_GAME_STARTED_

  // Every player's start but one does not start the clock; a bad index is ignored.
  s.players[2].gone = false;
  // Indices 0 and 1 count. The others lie outside the three players; they are still reported as
  // handled (3) but bring the clock no nearer.
  for (int index : {0, 1, -1, 3, 16}) {
    auto start = Handshake(_CKVEVT_PLAYER_START_, index);
    EXPECT_EQ(s.HandleEvent(start.get()), 3);
  }
  EXPECT_EQ(queued(), before + 1);
  auto last = Handshake(_CKVEVT_PLAYER_START_, 2);
  EXPECT_EQ(s.HandleEvent(last.get()), 3);
  EXPECT_EQ(queued(), before + 2);  // _CKVEVT_START_GAME_TIMER_
  // Other types are not the handshake's; a client handles none.
  CKVEventPlain other(_CKVEVT_GAME_STARTED_, g_SystemId);
  // 0 means the event was not handled here.
  EXPECT_EQ(s.HandleEvent(&other), 0);
  s.host = false;
  // The very event that returned 3 for the host above.
  EXPECT_EQ(s.HandleEvent(last.get()), 0);
}

TEST_F(SessionMessagesTest, AClientReportsReadyOnceAndNoSessionMeansNoHandshake) {
  CSession& s = *g_Session;
  s.ownId = 20;
  ASSERT_TRUE(g_Network->SetStartPending());
  // One check clears the pending mark: a client doesn't wait for the other players.
  s.CheckStart();
  EXPECT_FALSE(s.startPending);
  s.open = s.networked = false;
  EXPECT_FALSE(g_Network->SetStartPending());
}
