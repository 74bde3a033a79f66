// A 2 MB saved game sent from the host's session to a client, both paced at 60 frames a
// second as the front end's frames are: the host's real sender behind the real session, the
// client a transport of its own thread that takes each chunk and acknowledges it as the
// client's receiver does. The time column is the whole transfer; ratio_to_two_frames_per_chunk
// is that time over two frames for every chunk (a chunk out in one frame, its
// acknowledgement back in the next).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/event.h"
#include "core/event_factory.h"
#include "core/event_payloads.h"
#include "core/net_event.h"
#include "core/object_id.h"
#include "core/receivers.h"
#include "core/scheduler.h"
#include "net/session/network.h"
#include "net/session/save_transfer.h"
#include "net/session/session.h"
#include "net/transport/transport.h"
#include "platform/paths.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kFrame = std::chrono::microseconds(16667);
constexpr std::size_t kFileBytes = 2u << 20;
constexpr const char* kPath = "scenarios\\save games\\bench_transfer";

// A saved game's text repeated to the size: what is sent does not change the time.
bool WriteFile() {
  std::string text;
  if (std::FILE* in = platform::OpenDataFile("scenarios\\nykoping.kvg", "rb")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) text.append(buffer, n);
    std::fclose(in);
  }
  if (text.empty()) text = "scenario = { }\n";
  std::string bytes;
  while (bytes.size() < kFileBytes) bytes += text;
  bytes.resize(kFileBytes);
  std::FILE* out = platform::OpenDataFile(std::string(kPath) + ".kvg", "wb");
  if (out == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  return std::fclose(out) == 0 && written;
}

void Send(net::Transport& transport, const CKVEvent& event) {
  CKVNetEvent copy;
  if (copy.Pack(event)) transport.SendToAll(copy.Buffer(), copy.MessageSize());
}

// The client: each of its frames takes what came and acknowledges a start or a chunk for
// its index; ends when every byte has come.
void RunClient(net::Transport& client, int index, std::atomic<bool>& stop, std::size_t& received) {
  received = 0;
  int total = -1;
  Clock::time_point frame = Clock::now() + kFrame / 2;  // half a frame after the host's
  while (!stop.load(std::memory_order_relaxed)) {
    std::this_thread::sleep_until(frame);
    frame += kFrame;
    net::TransportMessage m;
    while (client.Receive(m)) {
      if (m.type != net::TransportMessage::Type::kData) continue;
      std::unique_ptr<CKVPayloadEvent> event(RebuildMessage(m.data));
      if (event == nullptr) continue;
      if (event->GetType() == kEventTransferStart && ReadField(*event, CKVEvent_Type201::kPlayer) == index) {
        total = ReadField(*event, CKVEvent_Type201::kFileSize);
      } else if (event->GetType() == kEventTransferChunk && ReadField(*event, CKVEvent_Type202::kPlayer) == index) {
        received += static_cast<std::size_t>(std::clamp(ReadField(*event, CKVEvent_Type202::kByteCount), 0,
                                                        static_cast<int>(CKVEvent_Type202::kChunkSize)));
      } else {
        continue;
      }
      CKVEvent_AI_TICK ack(kEventTransferAck, g_SystemId);
      ack.Set(CKVEvent_AI_TICK::kValue, index);
      Send(client, ack);
    }
    if (total >= 0 && received >= static_cast<std::size_t>(total)) return;
  }
}

void BM_SaveTransfer(benchmark::State& state) {
  if (!WriteFile()) {
    state.SkipWithError("cannot write the saved game");
    return;
  }
  g_Network = new CNetwork(false);
  g_Session->hostPort = 0;
  std::unique_ptr<CSaveSender> sender;
  receivers::Registered().frontEndHandleEvent = [&sender](CKVEvent* event) {
    if (sender == nullptr) return 0;
    const int answer = sender->HandleEvent(event);
    if (answer == 1) sender.reset();
    return answer;
  };
  net::Transport client;
  auto cleanUp = [&] {
    receivers::Registered().frontEndHandleEvent = nullptr;
    sender.reset();
    client.Leave();
    g_Network->DestroySession();
    delete g_Network;
    g_Network = nullptr;
    g_Scheduler.Clear();
    platform::RemoveDataFile(std::string(kPath) + ".kvg");
  };
  if (!g_Network->InitConnection(CSession::kKindTcpIp, CSession::kModeInitialise, "") ||
      !g_Network->HostSession("Bench")) {
    state.SkipWithError("no loopback session");
    cleanUp();
    return;
  }
  net::SessionInfo session;
  session.instance = g_Session->Transport().Instance();
  session.address = platform::SocketAddress::Loopback(g_Session->Transport().Port());
  if (client.Join(session, "Client", CSession::OwnVersion()) != net::JoinResult::kOk) {
    state.SkipWithError("join failed");
    cleanUp();
    return;
  }
  for (const Clock::time_point until = Clock::now() + std::chrono::seconds(5);
       g_Session->PlayerCount() < 2 && Clock::now() < until;) {
    g_Network->Poll();
    g_Scheduler.DispatchDue();
    g_Network->RefreshPlayers();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const int index = 1;
  if (g_Session->PlayerCount() < 2) {
    state.SkipWithError("the client never reached the table");
    cleanUp();
    return;
  }

  const int chunks = static_cast<int>((kFileBytes + CKVEvent_Type202::kChunkSize - 1) / CKVEvent_Type202::kChunkSize);
  const double twoFramesPerChunk = chunks * 2 * std::chrono::duration<double>(kFrame).count();
  double total = 0;
  for (auto _ : state) {
    g_Scheduler.FlushOutgoing();
    net::TransportMessage stale;
    while (client.Receive(stale)) {
    }
    std::atomic<bool> stop{false};
    std::size_t received = 0;
    std::thread peer([&] { RunClient(client, index, stop, received); });
    const Clock::time_point start = Clock::now();
    sender = std::make_unique<CSaveSender>(kPath, index);
    // The host's frames until its sender has seen the last acknowledgement.
    Clock::time_point frame = start;
    const Clock::time_point until = start + std::chrono::seconds(60);
    while (sender != nullptr && Clock::now() < until) {
      g_Network->Poll();
      g_Scheduler.DispatchDue();
      g_Scheduler.FlushOutgoing();
      frame += kFrame;
      std::this_thread::sleep_until(frame);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    stop = true;
    peer.join();
    if (sender != nullptr || received != kFileBytes) {
      state.SkipWithError("the transfer did not end");
      break;
    }
    state.SetIterationTime(seconds);
    total += seconds;
  }
  if (state.iterations() > 0 && total > 0)
    state.counters["ratio_to_two_frames_per_chunk"] =
        total / static_cast<double>(state.iterations()) / twoFramesPerChunk;
  cleanUp();
}
BENCHMARK(BM_SaveTransfer)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace
