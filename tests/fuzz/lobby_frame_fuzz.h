// Shared by the lobby_frame fuzz target and its corpus replay test: arbitrary bytes as what
// a lobby peer sends down the link, read frame by frame and dispatched to an endpoint at
// (3333, 666) and a serving-side session at (3334, 1), until the link would stop.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <thread>

#include "net/lobby/lobby_client.h"
#include "net/lobby/lobby_link.h"
#include "net/lobby/lobby_session.h"
#include "net/lobby/lobby_socket.h"
#include "platform/socket.h"

namespace fuzz {

// What one run saw, for the replay test.
struct LobbyFrameRun {
  int frames = 0;      // frames read whole
  bool stopped = false;  // a malformed packet stopped the link
};

inline LobbyFrameRun RunLobbyFrame(const std::uint8_t* data, std::size_t size) {
  static platform::Socket listener = [] {
    InitIdentityRegistry(g_NullIdentity);
    RegisterHandlers();
    return platform::Socket::ListenTcp(platform::SocketAddress::Loopback(0));
  }();
  if (!listener) std::abort();
  if (size > 65536) size = 65536;  // within what the connection holds unread

  LobbyFrameRun run;
  Bsocket socket(0, true, 2000);
  if (socket.Connect(listener.LocalAddress().Port(), "127.0.0.1") != 1) std::abort();
  platform::Socket peer = listener.Accept(2000);
  if (!peer) std::abort();
  if (size > 0 && peer.SendAll(data, size, 2000) != platform::SocketStatus::kOk) std::abort();
  peer.Close();

  CMessageLink link(&socket, 10000);
  auto endpoint = std::make_unique<CKBClient>(10000);
  endpoint->SetIdentityPair(kLobbyEndpointIdentity);
  Gameprovider registry;
  LobbySessionList sessions;
  LobbySession session("127.0.0.1", &registry, &sessions, &link);
  session.SetIdentity(kLobbySessionBase, 1);
  sessions.sessions.push_back(&session);
  for (;;) {
    auto frame = link.ReadFrame(link.MaximumFrameLength());
    if (!frame) break;
    ++run.frames;
    link.PushReceived(std::move(*frame));
    if (!link.DispatchPackets()) {
      run.stopped = true;
      break;
    }
  }
  while (endpoint->PollResult().kind != -1) {
  }
  return run;
}

}  // namespace fuzz
