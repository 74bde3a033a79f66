// Servers for the user-location tests, all on loopback: dnsmasq and NSD (Debian's, started
// by the tests on a port they choose, in a folder of their own) and a small location server
// of the tests' own. Every server is stopped by its owner's destructor.
#pragma once
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "platform/process.h"
#include "platform/socket.h"
#include "tests/support/read_file.h"

namespace uls_test {

// A folder of this process's own under the temporary folder, removed with the object.
class TempFolder {
 public:
  TempFolder() {
    std::random_device seed;
    path_ = std::filesystem::temp_directory_path() /
            ("vrek_uls_" + std::to_string(::getpid()) + "_" + std::to_string(seed()) + "_" +
             std::to_string(seed()));
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline std::string ReadText(const std::filesystem::path& path) {
  return testing_support::ReadWholeFile(path);
}

inline void WriteText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The server program, from the system folders or PATH; empty when it is not installed.
inline std::string FindProgram(const std::string& name) {
  for (const char* folder : {"/usr/sbin/", "/usr/bin/", "/usr/local/sbin/", "/sbin/"}) {
    const std::string path = folder + name;
    if (::access(path.c_str(), X_OK) == 0) return path;
  }
  const char* path = std::getenv("PATH");
  std::string list = path != nullptr ? path : "";
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    const std::string candidate = list.substr(start, end - start) + "/" + name;
    if (end > start && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return {};
}

// A port free for TCP and UDP on every one of the loopback addresses.
inline std::uint16_t FreePort(const std::vector<std::string>& hosts) {
  for (int attempt = 0; attempt < 50; ++attempt) {
    platform::Socket first = platform::Socket::ListenTcp(platform::SocketAddress::FromNumeric(hosts[0], 0));
    if (!first) continue;
    const std::uint16_t port = first.LocalAddress().Port();
    first.Close();
    bool free = true;
    for (const std::string& host : hosts) {
      const platform::SocketAddress a = platform::SocketAddress::FromNumeric(host, port);
      platform::Socket tcp = platform::Socket::ListenTcp(a);
      platform::Socket udp = platform::Socket::OpenUdp(a, false);
      free = free && tcp.IsValid() && udp.IsValid();
    }
    if (free) return port;
  }
  return 0;
}

// Whether a TCP connection to the address is taken within about five seconds.
inline bool AwaitListening(const std::string& host, std::uint16_t port,
                           const platform::ChildProcess& process) {
  for (int i = 0; i < 250 && process.IsRunning(); ++i) {
    platform::Socket s =
        platform::Socket::ConnectTcp(platform::SocketAddress::FromNumeric(host, port), 200);
    if (s) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// dnsmasq on 127.0.0.1, answering only the records it is given; its query log in the
// folder.
class Dnsmasq {
 public:
  static std::string Program() { return FindProgram("dnsmasq"); }

  // `records`: dnsmasq options (--txt-record=..., --srv-host=...). Names under "test" that
  // it has no record for answer NXDOMAIN.
  bool Start(const std::vector<std::string>& records) {
    log_ = folder_.Path() / "queries.log";
    for (int attempt = 0; attempt < 3; ++attempt) {
      port_ = FreePort({kHost});
      if (port_ == 0) continue;
      std::vector<std::string> args = {"-d", "-C", "/dev/null", "--port=" + std::to_string(port_),
                                       std::string("--listen-address=") + kHost, "--bind-interfaces",
                                       "--no-resolv", "--no-hosts", "--no-poll", "--pid-file=",
                                       "--log-queries", "--log-facility=" + log_.string(),
                                       "--local=/test/"};
      args.insert(args.end(), records.begin(), records.end());
      if (!process_.Start(Program(), args, folder_.Path().string())) return false;
      if (AwaitListening(kHost, port_, process_)) return true;
      process_.Terminate(2000);
    }
    return false;
  }
  ~Dnsmasq() { process_.Terminate(2000); }

  static constexpr const char* kHost = "127.0.0.1";
  std::uint16_t Port() const { return port_; }
  std::string QueryLog() const { return ReadText(log_); }

 private:
  TempFolder folder_;
  std::filesystem::path log_;
  platform::ChildProcess process_;
  std::uint16_t port_ = 0;
};

// Instances of NSD, authoritative only, on loopback addresses that share one port.
class NsdGroup {
 public:
  static std::string Program() { return FindProgram("nsd"); }

  struct Zone {
    std::string name;  // "test"
    std::string text;  // the zone file, from $ORIGIN on
  };

  // One instance per host, serving its zones; all on one port.
  bool Start(const std::vector<std::pair<std::string, std::vector<Zone>>>& servers) {
    std::vector<std::string> hosts;
    for (const auto& server : servers) hosts.push_back(server.first);
    for (int attempt = 0; attempt < 3; ++attempt) {
      Stop();
      port_ = FreePort(hosts);
      if (port_ == 0) continue;
      bool all = true;
      for (std::size_t i = 0; i < servers.size() && all; ++i)
        all = StartOne(i, servers[i].first, servers[i].second);
      if (all) return true;
    }
    Stop();
    return false;
  }
  void Stop() {
    for (auto& process : processes_) process.Terminate(3000);
    processes_.clear();
  }
  ~NsdGroup() { Stop(); }
  std::uint16_t Port() const { return port_; }

 private:
  bool StartOne(std::size_t index, const std::string& host, const std::vector<Zone>& zones) {
    const std::filesystem::path dir = folder_.Path() / ("nsd" + std::to_string(index));
    std::filesystem::create_directories(dir);
    std::string conf = "server:\n  ip-address: " + host + "\n  port: " + std::to_string(port_) +
                       "\n  do-ip6: no\n  username: \"\"\n  chroot: \"\"\n  zonesdir: \"" +
                       dir.string() + "\"\n  database: \"\"\n  zonelistfile: \"" +
                       (dir / "zone.list").string() + "\"\n  xfrdfile: \"" +
                       (dir / "xfrd.state").string() + "\"\n  xfrdir: \"" + dir.string() +
                       "\"\n  pidfile: \"" + (dir / "nsd.pid").string() + "\"\n  logfile: \"" +
                       (dir / "nsd.log").string() +
                       "\"\n  server-count: 1\n  verbosity: 1\nremote-control:\n  control-enable: no\n";
    for (std::size_t z = 0; z < zones.size(); ++z) {
      const std::string file = "zone" + std::to_string(z) + ".txt";
      WriteText(dir / file, "$TTL 60\n" + zones[z].text);
      conf += "zone:\n  name: \"" + zones[z].name + "\"\n  zonefile: \"" + file + "\"\n";
    }
    WriteText(dir / "nsd.conf", conf);
    platform::ChildProcess process;
    if (!process.Start(Program(), {"-d", "-c", (dir / "nsd.conf").string()}, dir.string()))
      return false;
    const bool up = AwaitListening(host, port_, process);
    processes_.push_back(std::move(process));
    return up;
  }

  TempFolder folder_;
  std::vector<platform::ChildProcess> processes_;
  std::uint16_t port_ = 0;
};

// The tests' own location server on 127.0.0.1: the 32-byte greeting, then for each request
// the 6-byte reply header with the chosen status and, for status 1, the chosen body.
class TestLocationServer {
 public:
  struct Request {
    std::vector<std::uint8_t> header;  // 6 bytes
    std::string body;
  };

  TestLocationServer() {
    for (std::size_t i = 0; i < greeting_.size(); ++i)
      greeting_[i] = static_cast<std::uint8_t>(0x41 + i);
  }
  ~TestLocationServer() { Stop(); }

  // silent: takes the connection and never sends anything.
  bool Start(std::uint8_t status, std::string body, bool silent = false) {
    status_ = status;
    body_ = std::move(body);
    silent_ = silent;
    listener_ = platform::Socket::ListenTcp(platform::SocketAddress::Loopback(0));
    if (!listener_) return false;
    thread_ = std::thread([this] { Serve(); });
    return true;
  }
  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  std::uint16_t Port() const { return listener_.LocalAddress().Port(); }
  void SetGreeting(const std::array<std::uint8_t, 32>& greeting) { greeting_ = greeting; }
  const std::array<std::uint8_t, 32>& Greeting() const { return greeting_; }
  std::vector<Request> Requests() {
    std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  void Serve() {
    while (!stop_) {
      platform::Socket peer = listener_.Accept(50);
      if (!peer) continue;
      if (silent_) {
        while (!stop_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return;
      }
      if (peer.SendAll(greeting_.data(), greeting_.size(), 2000) != platform::SocketStatus::kOk)
        continue;
      Request request;
      request.header.resize(6);
      if (peer.ReceiveExact(request.header.data(), 6, 2000) != platform::SocketStatus::kOk) continue;
      const std::size_t length = static_cast<std::size_t>(request.header[1] << 8 | request.header[2]);
      request.body.resize(length);
      if (length > 0 && peer.ReceiveExact(request.body.data(), length, 2000) != platform::SocketStatus::kOk)
        continue;
      {
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
      }
      const std::string body = status_ == 1 ? body_ : "";
      std::vector<std::uint8_t> reply = {0, static_cast<std::uint8_t>(body.size() >> 8),
                                         static_cast<std::uint8_t>(body.size()), 0, 0, status_};
      reply.insert(reply.end(), body.begin(), body.end());
      peer.SendAll(reply.data(), reply.size(), 2000);
    }
  }

  platform::Socket listener_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::array<std::uint8_t, 32> greeting_{};
  std::uint8_t status_ = 1;
  std::string body_;
  bool silent_ = false;
  std::mutex mutex_;
  std::vector<Request> requests_;
};

}  // namespace uls_test
