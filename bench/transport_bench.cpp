// The session transport's relay: events of 24 to 200 bytes from one client through the host
// to two other clients, over loopback, against one raw loopback TCP message measured in the
// same run. The time column is the time per event delivered to both; the counters are its
// ratio to the raw one-way message (ratio_to_raw_message) and the 99th percentile of the
// events' one-way delivery in microseconds (p99_us).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "net/transport/transport.h"
#include "platform/socket.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kEvents = 10000;
constexpr int kBurst = 50;  // the events of one frame

std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// One raw message one way: half of a ping-pong round trip of a 100-byte message.
double RawOneWaySeconds(int rounds) {
  using platform::Socket;
  Socket listener = Socket::ListenTcp(platform::SocketAddress::Loopback(0));
  Socket a = Socket::ConnectTcp(platform::SocketAddress::Loopback(listener.LocalAddress().Port()), 2000);
  Socket b = listener.Accept(2000);
  a.SetNoDelay(true);
  b.SetNoDelay(true);
  std::thread echo([&] {
    std::uint8_t buf[100];
    for (int i = 0; i < rounds; ++i) {
      if (b.ReceiveExact(buf, sizeof buf, 5000) != platform::SocketStatus::kOk) return;
      b.SendAll(buf, sizeof buf, 5000);
    }
  });
  std::uint8_t msg[100] = {};
  auto start = Clock::now();
  for (int i = 0; i < rounds; ++i) {
    a.SendAll(msg, sizeof msg, 5000);
    a.ReceiveExact(msg, sizeof msg, 5000);
  }
  double s = std::chrono::duration<double>(Clock::now() - start).count();
  echo.join();
  return s / rounds / 2;
}

void BM_TransportRelay(benchmark::State& state) {
  const net::VersionPair version{0, 101};
  net::Transport host;
  if (!host.Host("Bench", "Host", version, 0)) {
    state.SkipWithError("no loopback session");
    return;
  }
  net::SessionInfo session;
  session.instance = host.Instance();
  session.address = platform::SocketAddress::Loopback(host.Port());
  net::Transport sender, b, c;
  for (net::Transport* t : {&sender, &b, &c}) {
    if (t->Join(session, "P", version) != net::JoinResult::kOk) {
      state.SkipWithError("join failed");
      return;
    }
  }
  net::TransportMessage m;
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  for (net::Transport* t : {&host, &sender, &b, &c})
    while (t->Receive(m)) {
    }

  std::atomic<bool> done{false};
  std::atomic<int> received[2] = {0, 0};
  std::vector<std::int64_t> latencies[2];
  for (auto& l : latencies) l.reserve(4 * kEvents);  // the readers only append
  // The host's main loop: each client message goes on to the others under its sender's id.
  std::thread relay([&] {
    net::TransportMessage in;
    while (!done.load(std::memory_order_relaxed)) {
      if (!host.HasPending()) {
        std::this_thread::yield();
        continue;
      }
      while (host.Receive(in))
        if (in.type == net::TransportMessage::Type::kData)
          host.Send(0, in.data.data(), in.data.size(), in.from, in.from);
    }
  });
  std::vector<std::thread> readers;
  net::Transport* targets[2] = {&b, &c};
  for (int r = 0; r < 2; ++r) {
    readers.emplace_back([&, r] {
      net::TransportMessage in;
      while (!done.load(std::memory_order_relaxed)) {
        if (!targets[r]->HasPending()) {
          std::this_thread::yield();
          continue;
        }
        while (targets[r]->Receive(in)) {
          std::int64_t sent = 0;
          std::memcpy(&sent, in.data.data(), sizeof sent);
          latencies[r].push_back(NowNs() - sent);
          received[r].fetch_add(1, std::memory_order_release);
        }
      }
    });
  }

  double raw = RawOneWaySeconds(2000);
  double perEvent = 0;
  int iterations = 0;
  std::vector<std::uint8_t> msg(200);
  for (auto _ : state) {
    int base[2] = {received[0].load(), received[1].load()};
    auto start = Clock::now();
    for (int i = 0; i < kEvents; i += kBurst) {
      for (int k = 0; k < kBurst; ++k) {
        std::size_t size = 24 + static_cast<std::size_t>((i + k) * 37 % 177);
        std::int64_t now = NowNs();
        std::memcpy(msg.data(), &now, sizeof now);
        sender.Send(0, msg.data(), size);
      }
      // The next frame's burst follows once this one has reached both.
      auto until = Clock::now() + std::chrono::seconds(5);
      while ((received[0].load(std::memory_order_acquire) < base[0] + i + kBurst ||
              received[1].load(std::memory_order_acquire) < base[1] + i + kBurst) &&
             Clock::now() < until)
        std::this_thread::yield();
    }
    double s = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(s / kEvents);
    perEvent += s / kEvents;
    ++iterations;
  }
  done = true;
  relay.join();
  for (auto& t : readers) t.join();
  std::vector<std::int64_t> all = latencies[0];
  all.insert(all.end(), latencies[1].begin(), latencies[1].end());
  if (!all.empty()) {
    auto at = all.begin() + static_cast<std::ptrdiff_t>(all.size() * 99 / 100);
    std::nth_element(all.begin(), at, all.end());
    state.counters["p99_us"] = static_cast<double>(*at) / 1000.0;
  }
  if (iterations > 0 && raw > 0) state.counters["ratio_to_raw_message"] = perEvent / iterations / raw;
  state.counters["raw_message_us"] = raw * 1e6;
}
BENCHMARK(BM_TransportRelay)->UseManualTime()->Iterations(3)->Unit(benchmark::kMicrosecond);

}  // namespace
