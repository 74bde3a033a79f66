// Shared by the lobby's tests and the lobby screen's: the lobby test server as a child
// process, and a second lobby player written by hand (raw frames over a platform socket, so
// that it needs no identity of this process).
#pragma once
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "net/lobby/lobby_packet.h"
#include "platform/process.h"
#include "platform/socket.h"

namespace lobby_test {


using platform::Socket;
using platform::SocketAddress;
using platform::SocketStatus;

inline constexpr int kWait = 5000;
inline const std::string kKey = "VREK";

// Polls about once a millisecond. The condition is tried before the clock is looked at, so it runs
// at least once, and a slow condition can push the total time past the limit.
template <class F>
bool Eventually(F condition, std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// The lobby test server as a child process, in a scratch folder of its own.
class ServerProcess {
 public:
  bool Start(std::vector<std::string> args) {
    static std::atomic<int> counter{0};
    // The process id separates test programs running side by side, and the counter separates
    // several servers within one program.
    folder_ = std::filesystem::temp_directory_path() /
              ("lobby-test-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    std::filesystem::create_directories(folder_);
    const std::string ready = (folder_ / "ready").string();
    args.insert(args.end(), {"--ready", ready, "--log", LogPath()});
    if (!process_.Start(LOBBY_TEST_SERVER, args)) return false;
    // Existence is enough to go on: the server writes the ports to a temporary name and renames
    // it, so the file is complete when it appears.
    if (!Eventually([&] { return std::filesystem::exists(ready); })) return false;
    std::ifstream in(ready);
    in >> namePort_ >> gamePort_;
    return namePort_ > 0 && gamePort_ > 0;
  }
  ~ServerProcess() {
    // The server is stopped first because it appends to a log in this folder. The error code
    // overload keeps a failed removal from throwing out of the destructor.
    process_.Kill();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  int NamePort() const { return namePort_; }
  int GamePort() const { return gamePort_; }
  std::string LogPath() const { return (folder_ / "log").string(); }
  std::string Log() const {
    std::ifstream in(LogPath());
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  // Polls because another process writes the log. The added newline ties the match to the line's
  // end, so "session 1" is not found in "session 12".
  bool LogHas(const std::string& line) const {
    return Eventually([&] { return Log().find(line + "\n") != std::string::npos; });
  }

 private:
  platform::ChildProcess process_;
  std::filesystem::path folder_;
  int namePort_ = 0;
  int gamePort_ = 0;
};

// A second lobby player written by hand: raw frames over a platform socket.
class ScriptedClient {
 public:
  bool Connect(int port) {
    socket_ = Socket::ConnectTcp(SocketAddress::Loopback(static_cast<uint16_t>(port)), kWait);
    if (!socket_) return false;
    // The session number has to be the first frame. A server started with the "no-session" fault
    // sends none, so Connect then fails once the wait runs out.
    auto first = Next();
    if (!first || first->type != kLobbySessionNumber) return false;
    session_ = {kLobbySessionBase, first->args.u[0]};
    return true;
  }
  struct Frame {
    uint32_t type = 0;
    LobbyArgs args;
    std::vector<uint8_t> bytes;
  };
  // Reads one frame: a decimal length, a zero byte, then that many bytes. A frame of 12 bytes
  // starts with "12" and a zero. The caller's limit applies to each byte of the length separately,
  // while the body has kWait. Timeout, disconnection and an unreadable header or payload all give
  // nullopt.
  std::optional<Frame> Next(int timeoutMs = kWait) {
    std::string text;
    for (;;) {
      char c = 0;
      if (socket_.ReceiveExact(&c, 1, timeoutMs) != SocketStatus::kOk) return std::nullopt;
      if (c == '\0') break;
      text.push_back(c);
    }
    Frame frame;
    frame.bytes.resize(std::stoul(text));
    if (socket_.ReceiveExact(frame.bytes.data(), frame.bytes.size(), kWait) != SocketStatus::kOk) {
      return std::nullopt;
    }
    const auto header = ReadLobbyHeader(frame.bytes);
    if (!header) return std::nullopt;
    frame.type = header->type;
    // The payload carries no description of itself, so the type from the header selects the
    // signature it is decoded by.
    const auto args = ReadLobbyPayload(SignatureOf(header->type),
                                       std::span(frame.bytes).subspan(kLobbyHeaderSize));
    if (!args) return std::nullopt;
    frame.args = *args;
    return frame;
  }
  // Frames until one of the type; its value.
  std::optional<uint32_t> Await(uint32_t type) {
    // Frames of other types are dropped, so tests must await messages in the order they arrive.
    // The time limit starts afresh with each frame, so steady other traffic can stretch the wait
    // beyond kWait.
    while (auto frame = Next()) {
      if (frame->type == type) return frame->args.u[0];
    }
    return std::nullopt;
  }
  void Send(LobbyPacket& packet) {
    std::string frame = std::to_string(packet.Size());
    frame.push_back('\0');
    frame.append(packet.Bytes().begin(), packet.Bytes().end());
    socket_.SendAll(frame.data(), frame.size(), kWait);
  }
  LobbyPacket Request(uint32_t type) const { return LobbyPacket(type, session_, session_); }
  void Name(const std::string& name) {
    LobbyPacket p = Request(kLobbyPlayerName);
    p.AddString(name);
    Send(p);
  }
  void Host(const std::string& name) {
    LobbyPacket p = Request(kLobbyHostGame);
    p.AddString(name).AddString("info").AddU32(8);
    Send(p);
  }
  void Join(uint32_t gameId) {
    LobbyPacket p = Request(kLobbyJoinGame);
    p.AddU32(gameId);
    Send(p);
  }
  void Simple(uint32_t type) {
    LobbyPacket p = Request(type);
    Send(p);
  }
  // Ends the connection without a leave message, so the server has to notice the loss by itself
  // and tidy up.
  void Drop() { socket_.Close(); }

 private:
  Socket socket_;
  IdentityPair session_;
};

}  // namespace lobby_test
