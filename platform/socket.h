// Sockets: TCP and UDP over IPv4 and IPv6, name resolution and one poll wait.
//
// The only network code that touches the operating system; the network session, the lobby
// library and the user-location lookup all go through it. A `Socket` owns one descriptor
// and closes it (shutting a TCP connection down first) when it is destroyed. Sends never
// raise SIGPIPE: a peer that has gone answers an error.
//
// Time-outs are in milliseconds; a negative time-out waits for ever, 0 does not wait. Any
// thread may call Shutdown while another waits in a call on the same socket: the waiting
// call then ends.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace platform {

// The outcome of a socket call.
enum class SocketStatus {
  kOk,
  kClosed,    // the peer closed the connection (a receive of 0 bytes)
  kTimedOut,  // nothing happened within the time-out
  kError,     // the system refused; `error` holds its code
};

// One address with its port, IPv4 or IPv6.
class SocketAddress {
 public:
  SocketAddress() = default;
  // A numeric address ("127.0.0.1", "::1") and a port; an empty address when the text is
  // not a numeric address.
  static SocketAddress FromNumeric(const std::string& text, std::uint16_t port);
  // The IPv4 any-address (0.0.0.0) or the IPv6 any-address (::).
  static SocketAddress Any(std::uint16_t port, bool ipv6 = false);
  // The IPv4 loopback (127.0.0.1) or the IPv6 loopback (::1).
  static SocketAddress Loopback(std::uint16_t port, bool ipv6 = false);
  // The IPv4 limited broadcast, 255.255.255.255.
  static SocketAddress Broadcast(std::uint16_t port);

  bool IsValid() const { return length_ != 0; }
  bool IsIpv6() const;
  std::uint16_t Port() const;
  void SetPort(std::uint16_t port);
  // "127.0.0.1" or "::1", without the port.
  std::string HostText() const;
  // "127.0.0.1:2300" or "[::1]:2300".
  std::string ToString() const;
  // Same family, address and port.
  bool operator==(const SocketAddress& other) const;

  // The raw system address, for socket.cpp.
  const void* Raw() const { return storage_.data(); }
  void* Raw() { return storage_.data(); }
  unsigned RawLength() const { return length_; }
  void SetRawLength(unsigned length) { length_ = length; }
  static constexpr std::size_t kCapacity = 128;

 private:
  alignas(8) std::array<std::uint8_t, kCapacity> storage_{};
  unsigned length_ = 0;
};

enum class SocketKind { kTcp, kUdp };

// Resolves a host name or numeric address through getaddrinfo. Every address found, IPv4
// first; empty when the name is unknown (the reason in `error` when given). An empty host
// resolves to the loopback addresses.
std::vector<SocketAddress> ResolveHost(const std::string& host, std::uint16_t port,
                                       SocketKind kind = SocketKind::kTcp,
                                       std::string* error = nullptr);

// Splits "host", "host:port", "[v6]:port" or "v6" into host and port; the port stays
// `defaultPort` when none is given. False when a given port is not 1 to 65535.
bool SplitHostPort(const std::string& text, std::uint16_t defaultPort, std::string& host,
                   std::uint16_t& port);

// The text of a system error code.
std::string SocketErrorText(int error);

class Socket {
 public:
  Socket() = default;
  ~Socket();
  Socket(Socket&& other) noexcept;
  Socket& operator=(Socket&& other) noexcept;
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;

  // A listening TCP socket bound to the address (port 0 picks a free port; LocalAddress
  // tells which), with SO_REUSEADDR. Invalid on failure, the code in `error`.
  static Socket ListenTcp(const SocketAddress& local, int backlog = 16, int* error = nullptr);
  // Connects to the address within the time-out. Invalid on failure; `status` says whether
  // it timed out or was refused.
  static Socket ConnectTcp(const SocketAddress& remote, int timeoutMs,
                           SocketStatus* status = nullptr, int* error = nullptr);
  // Tries each address in turn (as ResolveHost answers them), each within the time-out.
  static Socket ConnectTcp(const std::vector<SocketAddress>& remotes, int timeoutMs,
                           SocketStatus* status = nullptr, int* error = nullptr);
  // A UDP socket bound to the address (port 0 for any), allowed to send broadcasts when
  // asked.
  static Socket OpenUdp(const SocketAddress& local, bool broadcast, int* error = nullptr);

  bool IsValid() const { return fd_ >= 0; }
  explicit operator bool() const { return IsValid(); }
  // The descriptor, for PollWait and diagnostics.
  int Handle() const { return fd_; }

  // Waits up to the time-out for a connection on a listening socket. Invalid on time-out
  // or failure (`status` says which); the peer's address in `peer` when given.
  Socket Accept(int timeoutMs, SocketAddress* peer = nullptr, SocketStatus* status = nullptr);

  // Sends what the socket takes of the bytes, waiting up to the time-out until it takes
  // some. `sent` is the count taken (0 on time-out or error).
  SocketStatus Send(const void* data, std::size_t size, std::size_t& sent, int timeoutMs);
  // Sends every byte within the time-out, which counts for the whole call.
  SocketStatus SendAll(const void* data, std::size_t size, int timeoutMs);
  // Receives at most `size` bytes, waiting up to the time-out until some come. kClosed when
  // the peer has closed; `received` is the count.
  SocketStatus Receive(void* data, std::size_t size, std::size_t& received, int timeoutMs);
  // Receives exactly `size` bytes within the time-out, which counts for the whole call;
  // `received` tells how far it came.
  SocketStatus ReceiveExact(void* data, std::size_t size, int timeoutMs,
                            std::size_t* received = nullptr);

  // UDP: one datagram to the address, and one datagram from anyone within the time-out
  // (`received` its size, cut to `size`; `from` its sender).
  SocketStatus SendTo(const void* data, std::size_t size, const SocketAddress& to);
  SocketStatus ReceiveFrom(void* data, std::size_t size, std::size_t& received,
                           SocketAddress& from, int timeoutMs);

  // TCP_NODELAY: small game messages leave at once.
  bool SetNoDelay(bool on);
  // O_NONBLOCK on the descriptor. The calls of this class never block inside the system
  // call whatever the mode (their waits are poll waits bounded by the time-out); the mode
  // matters only where the descriptor is used directly.
  bool SetNonBlocking(bool on);
  // The address the socket is bound to; the peer's address of a connected one.
  SocketAddress LocalAddress() const;
  SocketAddress PeerAddress() const;
  // The pending error of the socket (SO_ERROR), 0 when none.
  int PendingError() const;

  // Shuts both directions down without closing: a receive blocked in another thread then
  // ends. The descriptor stays valid until Close.
  void Shutdown();
  // Shuts a connection down and closes the descriptor; the socket becomes invalid. False
  // when there was nothing to close.
  bool Close();

  // The error code of the last failed call on this socket.
  int LastError() const { return lastError_; }

 private:
  explicit Socket(int fd) : fd_(fd) {}
  int fd_ = -1;
  bool stream_ = false;
  int lastError_ = 0;
};

// A descriptor another thread can signal to end a PollWait early.
class PollWaker {
 public:
  PollWaker();
  ~PollWaker();
  PollWaker(const PollWaker&) = delete;
  PollWaker& operator=(const PollWaker&) = delete;
  bool IsValid() const { return readFd_ >= 0; }
  // Makes the handle readable; safe from any thread, any number of times.
  void Signal();
  // Empties it again (the waiting thread, after the wait).
  void Drain();
  int Handle() const { return readFd_; }

 private:
  int readFd_ = -1;
  int writeFd_ = -1;
};

// One entry of a poll wait: the descriptor (Socket::Handle, PollWaker::Handle), what is
// wanted, and what came.
struct PollEntry {
  static constexpr unsigned kReadable = 1;
  static constexpr unsigned kWritable = 2;
  static constexpr unsigned kHangUp = 4;   // the peer closed, or a reset
  static constexpr unsigned kFailed = 8;   // an error is pending, or not a descriptor
  int handle = -1;
  unsigned want = kReadable;
  unsigned got = 0;
};

// Waits up to the time-out until one of the entries is ready; fills their `got`. Answers
// how many are ready (0 on time-out), or -1 on failure. An entry with a negative handle is
// passed over.
int PollWait(std::span<PollEntry> entries, int timeoutMs);

}  // namespace platform
