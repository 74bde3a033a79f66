// Shared by the user-location fuzz targets and their corpus replay test.
//
// RunUlsResponse: arbitrary bytes as a name server's response (without its TCP length
// prefix), parsed, its "LX" records read and the location server chosen as a lookup would.
//
// RunUlsReply: the first byte chooses the request (the two lookup kinds and the two signed
// kinds, each reading whole or once); the rest is what the location server sends: the
// greeting, the reply header and the body. A server thread on loopback sends it and closes
// its side, so no run waits for the time-out.
#pragma once
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/user_location.h"
#include "platform/socket.h"

namespace fuzz {

inline volatile std::size_t g_ulsSink = 0;

inline void RunUlsResponse(const std::uint8_t* data, std::size_t size) {
  const std::optional<DnsRecordList> list = ParseDnsResponse({data, size});
  if (!list) {
    if (g_UlsResultCode != kUlsNotFound && g_UlsResultCode != kUlsDnsFailure) std::abort();
    return;
  }
  if (list->entries.empty() || list->section < 2 || list->section > 4) std::abort();
  std::vector<DnsEntry> lx;
  for (const DnsEntry& e : list->entries) {
    if (e.target.size() > 255 || e.target.find('\0') != std::string::npos) std::abort();
    DnsEntry rewritten;
    if (ParseLxText(e.target, rewritten)) lx.push_back(rewritten);
  }
  const DnsEntry* chosen = ChooseLocationEntry(lx.empty() ? list->entries : lx);
  if (chosen == nullptr) std::abort();
  g_ulsSink = g_ulsSink + chosen->target.size() + chosen->Port();
}

// The loopback location server of the reply target: one connection per run.
class UlsReplyServer {
 public:
  UlsReplyServer() : listener_(platform::Socket::ListenTcp(platform::SocketAddress::Loopback(0))) {
    if (!listener_) std::abort();
    thread_ = std::thread([this] { Serve(); });
  }
  ~UlsReplyServer() {
    {
      std::lock_guard lock(mutex_);
      quit_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  std::uint16_t Port() const { return listener_.LocalAddress().Port(); }

  // The bytes the next connection gets.
  void Prepare(std::vector<std::uint8_t> bytes) {
    std::lock_guard lock(mutex_);
    bytes_ = std::move(bytes);
  }
  // The run is over: the server may drop its connection.
  void Finish() {
    {
      std::lock_guard lock(mutex_);
      ++finished_;
    }
    changed_.notify_all();
  }

 private:
  void Serve() {
    for (;;) {
      {
        std::lock_guard lock(mutex_);
        if (quit_) return;
      }
      platform::Socket peer = listener_.Accept(20);
      if (!peer) continue;
      std::vector<std::uint8_t> bytes;
      std::uint64_t run = 0;
      {
        std::lock_guard lock(mutex_);
        bytes = bytes_;
        run = ++served_;
      }
      if (!bytes.empty()) peer.SendAll(bytes.data(), bytes.size(), 2000);
      peer.Shutdown();
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return finished_ >= run || quit_; });
    }
  }

  platform::Socket listener_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::uint8_t> bytes_;
  std::uint64_t served_ = 0;
  std::uint64_t finished_ = 0;
  bool quit_ = false;
};

inline void RunUlsReply(const std::uint8_t* data, std::size_t size) {
  static UlsReplyServer server;
  if (size == 0) return;
  if (size > 4096) size = 4096;  // within what the connection holds unread
  const int variant = data[0] % 8;
  server.Prepare(std::vector<std::uint8_t>(data + 1, data + size));
  const LocationServer at{1, server.Port(), "127.0.0.1"};
  const bool single = (variant & 1) != 0;
  if (variant < 4) {
    const std::optional<std::string> answer =
        AskLocationServer(at, "astrid@example.test", variant < 2 ? 1 : 2, single);
    if (answer && (answer->size() > kUlsAnswerCapacity || g_UlsResultCode != kUlsSuccess))
      std::abort();
    if (!answer && g_UlsResultCode == kUlsSuccess) std::abort();
  } else {
    const int answer = SendSignedRequestTo(at, "astrid@example.test", "secret", "10.1.2.3",
                                           variant < 6 ? 3 : 4, single);
    if ((answer == 1) != (g_UlsResultCode == kUlsSuccess)) std::abort();
  }
  server.Finish();
}

}  // namespace fuzz
