// The network facade against scripted peers on loopback: this machine joins a scripted host,
// or hosts a session that scripted clients join. The helpers assert; call them inside
// ASSERT_NO_FATAL_FAILURE.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "net/session/network.h"
#include "net/session/session.h"
#include "net/transport/transport.h"
#include "platform/socket.h"
#include "tests/support/wait_until.h"

namespace net_test {

// The scripted host opens its session on a free port; this machine finds it there and joins
// it under the name.
inline void JoinScriptedHost(net::Transport& host, const char* name) {
  ASSERT_TRUE(host.Host("Test", "Host", CSession::OwnVersion(), 0));
  ASSERT_TRUE(g_Network->InitConnection(CSession::kKindTcpIp, CSession::kModeInitialise,
                                        ("127.0.0.1:" + std::to_string(host.Port())).c_str()));
  ASSERT_TRUE(testing_support::WaitUntil([] {
    g_Network->SetSessionCount(0);
    g_Network->EnumSessions();
    return g_Network->GetSessionCount() > 0;
  }));
  ASSERT_EQ(g_Network->JoinSession(name, 0), 0);
}

// This machine hosts a session on a free port; `session` is where scripted clients find it.
inline void HostOwnSession(net::SessionInfo& session) {
  g_Session->hostPort = 0;
  ASSERT_TRUE(g_Network->InitConnection(CSession::kKindTcpIp, CSession::kModeInitialise, ""));
  ASSERT_TRUE(g_Network->HostSession("Host"));
  session.instance = g_Session->Transport().Instance();
  session.address = platform::SocketAddress::Loopback(g_Session->Transport().Port());
}

// A scripted client joins the own session under the name; the host's table then holds
// `players` records, the client's the last of them.
inline void JoinOwnSession(net::Transport& client, const net::SessionInfo& session, const char* name,
                           int players) {
  ASSERT_EQ(client.Join(session, name, CSession::OwnVersion()), net::JoinResult::kOk);
  ASSERT_TRUE(testing_support::WaitUntil([players] {
    g_Network->Poll();
    g_Network->RefreshPlayers();
    return g_Session->PlayerCount() == players;
  }));
}

}  // namespace net_test
