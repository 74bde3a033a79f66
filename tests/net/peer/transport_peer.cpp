// A peer in a process of its own, for the transport tests: joins the session on
// 127.0.0.1:PORT and stays until it is killed (or 60 s have passed).
//   transport_peer PORT NAME
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "net/transport/transport.h"

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  auto port = static_cast<std::uint16_t>(std::atoi(argv[1]));
  net::Transport t;
  t.SetDiscoveryTargets({platform::SocketAddress::Loopback(port)});
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < until) {
    auto found = t.Discover("127.0.0.1:1");
    if (!found.empty()) {
      if (t.Join(found[0], argv[2], net::VersionPair{0, 101}) != net::JoinResult::kOk) return 3;
      std::this_thread::sleep_for(std::chrono::seconds(60));
      return 0;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return 4;
}
