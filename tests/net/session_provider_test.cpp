/*
 * Runs CSession hosts and clients in one process over loopback and checks the return codes, player
 * table and session list that callers see. A host is opened on a free port, a client is given that
 * port as its host text, and discovery fills numbered slots that Join then takes. Discovery and
 * delivery run in the background, so results that depend on the other side are polled with
 * WaitUntil. The last test also changes the global version record, which has to be restored before
 * the seeker searches.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/game_settings.h"
#include "net/session/session.h"
#include "tests/support/wait_until.h"
#include "world/session/game_mode.h"

namespace {

using testing_support::WaitUntil;

std::unique_ptr<CSession> HostOnAnyPort(const char* name) {
  auto s = std::make_unique<CSession>();
  // Port 0 must be set before Host, so that several hosts can be open at once; the port really
  // taken is read back from the transport.
  s->hostPort = 0;
  EXPECT_TRUE(s->InitConnection(CSession::kKindTcpIp, CSession::kModeInitialise, ""));
  EXPECT_TRUE(s->Host(name));
  return s;
}

// Searches the host text until `count` sessions are listed.
int Enumerate(CSession& s, int count) {
  WaitUntil([&] {
    // Without the reset, the count compared could include entries of an earlier try. On a timeout
    // the last count is returned and the caller's assertion fails.
    s.SetSessionCount(0);
    s.EnumSessions();
    return s.SessionCount() >= count;
  });
  return s.SessionCount();
}

std::string HostText(const CSession& host) {
  return "127.0.0.1:" + std::to_string(const_cast<CSession&>(host).Transport().Port());
}

}  // namespace

TEST(SessionProvider, ConnectionKindsAndModes) {
  CSession s;
  EXPECT_EQ(s.PlayerCount(), 1);  // single-player code counts one
  // The query answers from the kinds alone: TCP/IP only.
  EXPECT_TRUE(s.InitConnection(CSession::kKindTcpIp, CSession::kModeQuery, nullptr));
  for (int kind : {CSession::kKindIpx, CSession::kKindSerial, CSession::kKindModem}) {
    EXPECT_FALSE(s.InitConnection(kind, CSession::kModeQuery, nullptr)) << kind;
    EXPECT_FALSE(s.InitConnection(kind, CSession::kModeInitialise, "")) << kind;
  }
  EXPECT_FALSE(s.InitConnection(CSession::kKindTcpIp, 0x10002, ""));
  // The refused calls above must have left no connection behind, or this would not return 2.
  EXPECT_EQ(s.EnumSessions(), 2);  // no connection yet
  EXPECT_TRUE(s.InitConnection(CSession::kKindTcpIp, CSession::kModeInitialise, nullptr));
  EXPECT_EQ(s.EnumSessions(), 0);
  EXPECT_EQ(s.PlayerCount(), 1);
  // Join's codes in these tests are 0 for joined, 1 for a slot that is not listed and 2 for a
  // closed session.
  EXPECT_EQ(s.Join("Nobody", 0), 1);  // no such slot
}

TEST(SessionProvider, HostsFindsJoinsAndListsPlayers) {
  auto host = HostOnAnyPort(nullptr);  // no name: "Vantora", a nameless local player
  EXPECT_TRUE(host->IsOpen() && host->IsHost() && host->IsNetworked());
  ASSERT_TRUE(host->EnumPlayers());
  EXPECT_EQ(host->PlayerCount(), 1);
  EXPECT_EQ(host->OwnIndex(), 0);
  EXPECT_EQ(host->players[0].name, "");
  EXPECT_TRUE(host->players[0].present);
  EXPECT_TRUE(host->playersChanged);
  // Cleared by hand, so that finding it set again later proves that the client's arrival set it.
  host->playersChanged = false;

  CSession client;
  ASSERT_TRUE(client.InitConnection(CSession::kKindTcpIp, CSession::kModeInitialise,
                                    HostText(*host).c_str()));
  // Enumerate may search several times and add an entry each time, so the checks below read the
  // last one.
  std::vector<std::pair<std::string, bool>> listed;
  client.onSessionListed = [&](int slot, const std::string& name, bool compatible) {
    if (slot == 0) listed.emplace_back(name, compatible);
  };
  ASSERT_EQ(Enumerate(client, 1), 1);
  ASSERT_FALSE(listed.empty());
  EXPECT_EQ(listed.back().first, "Vantora");
  EXPECT_TRUE(listed.back().second);
  ASSERT_EQ(client.Join("Astrid", 0), 0);
  EXPECT_TRUE(client.IsOpen());
  EXPECT_FALSE(client.IsHost());
  EXPECT_NE(client.ownId, 0);

  // The host lists the newcomer after itself, once.
  ASSERT_TRUE(WaitUntil([&] {
    host->EnumPlayers();
    return host->PlayerCount() == 2;
  }));
  EXPECT_EQ(host->players[1].name, "Astrid");
  EXPECT_EQ(host->players[1].id, client.ownId);
  EXPECT_TRUE(host->playersChanged);
  host->EnumPlayers();
  EXPECT_EQ(host->PlayerCount(), 2);
  // A client's table is the host's announcements'; it only finds itself in it.
  EXPECT_FALSE(client.EnumPlayers());

  // Messages both ways, with the host's dropping of a player.
  ASSERT_TRUE(client.Send("abcd", 4));
  net::TransportMessage m;
  ASSERT_TRUE(WaitUntil([&] {
    // Player news may be queued ahead of the data, so other types are read and passed over;
    // returning at once keeps the data message in m.
    while (host->Receive(m))
      if (m.type == net::TransportMessage::Type::kData) return true;
    return false;
  }));
  EXPECT_EQ(m.from, static_cast<std::uint32_t>(client.ownId));
  EXPECT_TRUE(host->DestroyPlayer(client.ownId));
  ASSERT_TRUE(WaitUntil([&] { return !client.Transport().IsOpen(); }));
  host->Close();
  EXPECT_FALSE(host->IsOpen() || host->IsHost() || host->playersChanged);
}

TEST(SessionProvider, TheListKeepsEightAndGreysAnotherVersion) {
  std::vector<std::unique_ptr<CSession>> hosts;
  for (int i = 0; i < 9; ++i) hosts.push_back(HostOnAnyPort(("Game" + std::to_string(i)).c_str()));
  // One of them of another version.
  VersionRecord saved = g_VersionRecord;
  // The host is reopened while the global record differs, and the record is put back before the
  // seeker exists, so just this session differs in version.
  hosts[0]->Close();
  g_VersionRecord.major = 99;
  ASSERT_TRUE(hosts[0]->InitConnection(CSession::kKindTcpIp, CSession::kModeInitialise, ""));
  ASSERT_TRUE(hosts[0]->Host("Old"));
  g_VersionRecord = saved;

  CSession seeker;
  ASSERT_TRUE(seeker.InitConnection(CSession::kKindTcpIp, CSession::kModeInitialise, "127.0.0.1:1"));
  std::vector<platform::SocketAddress> targets;
  for (auto& h : hosts) targets.push_back(platform::SocketAddress::Loopback(h->Transport().Port()));
  seeker.Transport().SetDiscoveryTargets(targets);
  int compatible = 0, grey = 0;
  seeker.onSessionListed = [&](int, const std::string& name, bool ok) {
    (ok ? compatible : grey) += 1;
    if (name == "Old") { EXPECT_FALSE(ok); }
  };
  // Waiting for all nine answers first shows that the eight counted below come from the list's
  // limit and not from a late reply.
  ASSERT_TRUE(WaitUntil([&] { return seeker.Transport().Discover("127.0.0.1:1").size() == 9; }));
  seeker.SetSessionCount(0);
  EXPECT_EQ(seeker.EnumSessions(), 0);
  EXPECT_EQ(seeker.SessionCount(), 8);  // a ninth is not kept
  EXPECT_EQ(compatible + grey, 8);
  // Closed to joins after it was listed: a join is refused as closed.
  hosts[1]->Transport().SetJoinable(false);
  for (int i = 0; i < 8; ++i) {
    // Slots need not follow the order of hosting, so the closed session is recognised by its
    // instance.
    const net::SessionInfo* s = seeker.Session(i);
    ASSERT_NE(s, nullptr);
    if (s->instance == hosts[1]->Transport().Instance()) { EXPECT_EQ(seeker.Join("Late", i), 2); }
  }
}
