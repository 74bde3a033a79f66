// The network set-up screens' tests: scripted peers (transports of this process that join
// or host a session on loopback and send crafted events), and the pump that plays one pass
// of the main loop: the session polled, the due events dispatched, the outgoing flushed.
#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/event_factory.h"
#include "core/event_payloads.h"
#include "core/net_event.h"
#include "core/scheduler.h"
#include "frontend/screens/host_setup.h"
#include "net/session/network.h"
#include "net/session/session.h"
#include "net/transport/transport.h"
#include "tests/frontend/front_end_test_support.h"

namespace frontend_test {

class ScriptedPeer {
 public:
  // Joins the session g_Session hosts.
  bool JoinHost(const std::string& name) {
    net::SessionInfo session;
    session.instance = g_Session->Transport().Instance();
    session.address = platform::SocketAddress::Loopback(g_Session->Transport().Port());
    return transport.Join(session, name, CSession::OwnVersion()) == net::JoinResult::kOk;
  }
  // Hosts a session of its own on a free loopback port.
  bool Host(const std::string& name) { return transport.Host(name, name, CSession::OwnVersion(), 0); }
  void Send(const CKVEvent& event) {
    CKVNetEvent copy;
    if (copy.Pack(event)) transport.SendToAll(copy.Buffer(), copy.MessageSize());
  }
  // What arrived so far, rebuilt.
  void Drain() {
    net::TransportMessage m;
    while (transport.Receive(m)) {
      if (m.type != net::TransportMessage::Type::kData) continue;
      if (CKVPayloadEvent* e = RebuildMessage(m.data)) received.emplace_back(e);
    }
  }
  std::vector<int> Types() const {
    std::vector<int> types;
    for (const auto& e : received) types.push_back(e->GetType());
    return types;
  }
  int Count(int type) const {
    int n = 0;
    for (const auto& e : received) n += e->GetType() == type;
    return n;
  }
  const CKVEvent* Last(int type) const {
    for (auto it = received.rbegin(); it != received.rend(); ++it)
      if ((*it)->GetType() == type) return it->get();
    return nullptr;
  }
  std::uint32_t Id() const { return transport.OwnId(); }

  net::Transport transport;
  std::vector<std::unique_ptr<CKVEvent>> received;
};

// A lobby screen as a set-up screen's parent: counts the release notices it hears and
// notes its deletion.
class NoticeParent : public CFrontEndScreen {
 public:
  NoticeParent(int& notices, int& deleted) : CFrontEndScreen(nullptr), notices_(notices), deleted_(deleted) {}
  ~NoticeParent() override { ++deleted_; }
  int HandleInput(CKVEvent* event) override {
    if (event->GetType() == 77) ++notices_;
    return 3;
  }

 private:
  int& notices_;
  int& deleted_;
};

inline std::unique_ptr<CKVEvent_APPMSG_COUNTRY> CountryMessage(std::uint32_t playerId, int country, bool hostFlag) {
  auto e = std::make_unique<CKVEvent_APPMSG_COUNTRY>(APPMSG_COUNTRY, g_SystemId);
  e->Set(CKVEvent_APPMSG_COUNTRY::kSessionPlayerId, static_cast<int>(playerId));
  e->Set(CKVEvent_APPMSG_COUNTRY::kCountry, country);
  e->Set(CKVEvent_APPMSG_COUNTRY::kIsHost, static_cast<std::uint8_t>(hostFlag ? 1 : 0));
  return e;
}

inline std::unique_ptr<CKVEvent_AI_TICK> OneIntMessage(int type, int value) {
  auto e = std::make_unique<CKVEvent_AI_TICK>(type, g_SystemId);
  e->Set(CKVEvent_AI_TICK::kValue, value);
  return e;
}

class NetworkSetupTest : public SetupScreenTest {
 protected:
  void SetUp() override {
    SetupScreenTest::SetUp();
    // The screens reach the manager as the program's own: the seed, the start path.
    g_FrontEnd = &Manager();
    game::SetModeHooks({[] { return g_Network != nullptr && g_Network->IsMultiplayer(); },
                        [] { return IsFrontEndActive(); }});
  }
  void TearDown() override {
    game::SetModeHooks({});
    g_FrontEnd = nullptr;
    peers_.clear();
    g_Scheduler.Clear();
    SetupScreenTest::TearDown();
  }
  ScriptedPeer& AddPeer() { return *peers_.emplace_back(std::make_unique<ScriptedPeer>()); }
  // One pass of the main loop, the peers' mail collected.
  void Pump() {
    if (g_Network != nullptr) g_Network->Poll();
    g_Scheduler.DispatchDue();
    g_Scheduler.FlushOutgoing();
    for (auto& peer : peers_) peer->Drain();
  }
  // Passes until the condition holds, at most about five seconds.
  bool PumpUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 2500; ++i) {
      Pump();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
  }
  // A few passes for what might still arrive.
  void Settle() {
    for (int i = 0; i < 25; ++i) {
      Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  // This machine hosts a TCP/IP session on a free port and shows the host's set-up screen,
  // its input delay passed; wrap in ASSERT_NO_FATAL_FAILURE.
  void ShowHostScreen() {
    g_Session->hostPort = 0;
    ASSERT_TRUE(g_Network->InitConnection(CSession::kKindTcpIp, CSession::kModeInitialise, ""));
    ASSERT_TRUE(g_Network->HostSession("Sigrid"));
    g_Network->RefreshPlayers();
    Manager().ShowScreen(6);
    ASSERT_NE(dynamic_cast<CHostSetupScreen*>(Manager().CurrentScreen()), nullptr);
    PassDelay();
  }
  // An event to the screen, as the pointer's motion is.
  int Nudge() { return Manager().HandleEvent(InputEvent(_CKVEVT_MOUSEMOVE_, 1, 1).get()); }

  std::vector<std::unique_ptr<ScriptedPeer>> peers_;
};

}  // namespace frontend_test
