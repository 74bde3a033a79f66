/*
 * Wraps the system's TCP, UDP, resolver and poll calls. Addresses are made from text or by
 * ResolveHost, then handed to the Socket factories, which return an owning Socket or an invalid
 * one. Sending and receiving on a connection try the system call first and poll only when it would
 * block; Accept and ReceiveFrom poll first. Waits interrupted by a signal resume with the time
 * that is left, measured on the steady clock. PollWait covers several descriptors at once, and a
 * PollWaker among them lets another thread end that wait.
 */
#include "platform/socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

// accept4, recvfrom and getsockname are told that kCapacity bytes are free, so the storage must
// hold an address of every family.
static_assert(sizeof(sockaddr_storage) <= platform::SocketAddress::kCapacity);

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds left of a deadline; -1 for none.
int Remaining(int timeoutMs, Clock::time_point start) {
  if (timeoutMs < 0) return -1;
  auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
  // With 500 ms allowed and 120 spent, 380 are left; with 700 spent the answer is 0. It must not
  // fall below 0, because poll takes a negative time as no limit.
  return spent >= timeoutMs ? 0 : static_cast<int>(timeoutMs - spent);
}

// Waits for one descriptor; 1 ready, 0 time-out, -1 failure (errno set).
int WaitFor(int fd, short events, int timeoutMs) {
  // Poll also reports errors and hang-ups that were not asked for, so 1 means that the next call
  // on the descriptor will not wait, not that it will succeed.
  pollfd p{fd, events, 0};
  auto start = Clock::now();
  for (;;) {
    int r = ::poll(&p, 1, Remaining(timeoutMs, start));
    if (r >= 0) return r;
    if (errno != EINTR) return -1;
  }
}

// Close-on-exec keeps the descriptor out of programs this process starts; an inherited copy would
// hold the port or connection open after Close.
int MakeSocket(int family, int type) {
  return ::socket(family, type | SOCK_CLOEXEC, 0);
}

bool IsWouldBlock(int e) { return e == EAGAIN || e == EWOULDBLOCK; }

}  // namespace

// ---- addresses ------------------------------------------------------------------------

SocketAddress SocketAddress::FromNumeric(const std::string& text, std::uint16_t port) {
  SocketAddress a;
  sockaddr_in v4{};
  // IPv4 is tried first, then IPv6. When neither parses, length_ stays 0, which is what marks an
  // address as empty throughout the class.
  if (::inet_pton(AF_INET, text.c_str(), &v4.sin_addr) == 1) {
    v4.sin_family = AF_INET;
    v4.sin_port = htons(port);
    std::memcpy(a.Raw(), &v4, sizeof v4);
    a.length_ = sizeof v4;
    return a;
  }
  sockaddr_in6 v6{};
  if (::inet_pton(AF_INET6, text.c_str(), &v6.sin6_addr) == 1) {
    v6.sin6_family = AF_INET6;
    v6.sin6_port = htons(port);
    std::memcpy(a.Raw(), &v6, sizeof v6);
    a.length_ = sizeof v6;
  }
  return a;
}

SocketAddress SocketAddress::Any(std::uint16_t port, bool ipv6) {
  return FromNumeric(ipv6 ? "::" : "0.0.0.0", port);
}

SocketAddress SocketAddress::Loopback(std::uint16_t port, bool ipv6) {
  return FromNumeric(ipv6 ? "::1" : "127.0.0.1", port);
}

SocketAddress SocketAddress::Broadcast(std::uint16_t port) {
  return FromNumeric("255.255.255.255", port);
}

bool SocketAddress::IsIpv6() const {
  // The length is checked before the family is read. The methods below treat a non-empty address
  // that is not IPv6 as IPv4.
  return length_ != 0 && reinterpret_cast<const sockaddr*>(Raw())->sa_family == AF_INET6;
}

std::uint16_t SocketAddress::Port() const {
  if (length_ == 0) return 0;
  if (IsIpv6()) return ntohs(reinterpret_cast<const sockaddr_in6*>(Raw())->sin6_port);
  return ntohs(reinterpret_cast<const sockaddr_in*>(Raw())->sin_port);
}

void SocketAddress::SetPort(std::uint16_t port) {
  if (length_ == 0) return;
  if (IsIpv6())
    reinterpret_cast<sockaddr_in6*>(Raw())->sin6_port = htons(port);
  else
    reinterpret_cast<sockaddr_in*>(Raw())->sin_port = htons(port);
}

std::string SocketAddress::HostText() const {
  char buf[INET6_ADDRSTRLEN] = {};
  if (length_ == 0) return {};
  if (IsIpv6())
    ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(Raw())->sin6_addr, buf, sizeof buf);
  else
    ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(Raw())->sin_addr, buf, sizeof buf);
  return buf;
}

std::string SocketAddress::ToString() const {
  if (length_ == 0) return "(none)";
  std::string host = HostText();
  // The brackets keep the port's colon apart from those of the address, in the form SplitHostPort
  // reads back.
  if (IsIpv6()) host = "[" + host + "]";
  return host + ":" + std::to_string(Port());
}

bool SocketAddress::operator==(const SocketAddress& other) const {
  // Two empty addresses are equal. The fields are compared one by one, because the raw bytes also
  // hold parts that do not belong to the address or port.
  if (length_ != other.length_ || IsIpv6() != other.IsIpv6()) return false;
  if (length_ == 0) return true;
  if (Port() != other.Port()) return false;
  if (IsIpv6())
    return std::memcmp(&reinterpret_cast<const sockaddr_in6*>(Raw())->sin6_addr,
                       &reinterpret_cast<const sockaddr_in6*>(other.Raw())->sin6_addr,
                       sizeof(in6_addr)) == 0;
  return reinterpret_cast<const sockaddr_in*>(Raw())->sin_addr.s_addr ==
         reinterpret_cast<const sockaddr_in*>(other.Raw())->sin_addr.s_addr;
}

std::vector<SocketAddress> ResolveHost(const std::string& host, std::uint16_t port,
                                       SocketKind kind, std::string* error) {
  std::vector<SocketAddress> out;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  // Without a socket type the resolver may list the same address once for each type.
  hints.ai_socktype = kind == SocketKind::kTcp ? SOCK_STREAM : SOCK_DGRAM;
  addrinfo* list = nullptr;
  int r = ::getaddrinfo(host.empty() ? nullptr : host.c_str(), nullptr, &hints, &list);
  if (r != 0) {
    // For EAI_SYSTEM the real reason is in errno; the other codes have their own texts.
    if (error) *error = r == EAI_SYSTEM ? std::strerror(errno) : ::gai_strerror(r);
    return out;
  }
  for (int pass = 0; pass < 2; ++pass) {
    for (addrinfo* ai = list; ai; ai = ai->ai_next) {
      bool want = pass == 0 ? ai->ai_family == AF_INET : ai->ai_family == AF_INET6;
      if (!want || ai->ai_addrlen > SocketAddress::kCapacity) continue;
      SocketAddress a;
      std::memcpy(a.Raw(), ai->ai_addr, ai->ai_addrlen);
      // The length has to be set before the port, since SetPort does nothing on an empty address.
      a.SetRawLength(static_cast<unsigned>(ai->ai_addrlen));
      a.SetPort(port);
      bool seen = false;
      for (const auto& b : out) seen = seen || b == a;
      if (!seen) out.push_back(a);
    }
  }
  ::freeaddrinfo(list);
  if (out.empty() && error) *error = "no address";
  return out;
}

bool SplitHostPort(const std::string& text, std::uint16_t defaultPort, std::string& host,
                   std::uint16_t& port) {
  // Set before parsing, so a text without a port, and a refused one too, leaves the default here.
  // The host may already be changed when the answer is false.
  port = defaultPort;
  std::string portText;
  // In "[::1]:2300" the closing bracket is at 4, so the host is the 3 characters from 1, and the
  // port text starts at 6. After the bracket only a colon with a port, or the end, is accepted.
  if (!text.empty() && text[0] == '[') {
    auto close = text.find(']');
    if (close == std::string::npos) return false;
    host = text.substr(1, close - 1);
    if (close + 1 < text.size()) {
      if (text[close + 1] != ':') return false;
      portText = text.substr(close + 2);
      if (portText.empty()) return false;
    }
  } else {
    auto colon = text.find(':');
    // Exactly one colon separates a port. "::1" has two, so the whole text is taken as the host.
    if (colon != std::string::npos && text.find(':', colon + 1) == std::string::npos) {
      host = text.substr(0, colon);
      portText = text.substr(colon + 1);
      if (portText.empty()) return false;
    } else {
      host = text;  // a name, or a bare IPv6 address
    }
  }
  if (!portText.empty()) {
    long value = 0;
    for (char c : portText) {
      if (c < '0' || c > '9') return false;
      value = value * 10 + (c - '0');
      // Checked at each digit, so a long row of digits cannot overflow: "65536" reaches 6553 * 10
      // + 6 and is refused.
      if (value > 65535) return false;
    }
    if (value < 1) return false;
    port = static_cast<std::uint16_t>(value);
  }
  return true;
}

std::string SocketErrorText(int error) { return std::strerror(error); }

// ---- sockets --------------------------------------------------------------------------

Socket::~Socket() { Close(); }

// The source keeps -1, so only one object closes the descriptor. The stream mark must move along,
// because Close and Receive act on it.
Socket::Socket(Socket&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), stream_(other.stream_), lastError_(other.lastError_) {}

Socket& Socket::operator=(Socket&& other) noexcept {
  if (this != &other) {
    // The descriptor held so far is closed first, or it would leak.
    Close();
    fd_ = std::exchange(other.fd_, -1);
    stream_ = other.stream_;
    lastError_ = other.lastError_;
  }
  return *this;
}

Socket Socket::ListenTcp(const SocketAddress& local, int backlog, int* error) {
  if (!local.IsValid()) {
    if (error) *error = EINVAL;
    return Socket();
  }
  const auto* sa = static_cast<const sockaddr*>(local.Raw());
  Socket s(MakeSocket(sa->sa_family, SOCK_STREAM));
  s.stream_ = true;
  int one = 1;
  // The chain stops at the first step that fails, so errno belongs to that step. IPV6_V6ONLY keeps
  // IPv4 traffic off an IPv6 listener, which lets a separate IPv4 listener use the same port.
  if (!s.IsValid() || ::setsockopt(s.fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0 ||
      (local.IsIpv6() && ::setsockopt(s.fd_, IPPROTO_IPV6, IPV6_V6ONLY, &one, sizeof one) != 0) ||
      ::bind(s.fd_, sa, local.RawLength()) != 0 || ::listen(s.fd_, backlog) != 0) {
    // errno is saved before the return, because destroying the socket closes it and may change
    // errno.
    if (error) *error = errno;
    return Socket();
  }
  return s;
}

Socket Socket::ConnectTcp(const SocketAddress& remote, int timeoutMs, SocketStatus* status,
                          int* error) {
  auto fail = [&](SocketStatus st, int e) {
    if (status) *status = st;
    if (error) *error = e;
    return Socket();
  };
  if (!remote.IsValid()) return fail(SocketStatus::kError, EINVAL);
  const auto* sa = static_cast<const sockaddr*>(remote.Raw());
  Socket s(MakeSocket(sa->sa_family, SOCK_STREAM));
  s.stream_ = true;
  // The connect must not block, or the system's own time limit would apply instead of timeoutMs.
  if (!s.IsValid() || !s.SetNonBlocking(true)) return fail(SocketStatus::kError, errno);
  if (::connect(s.fd_, sa, remote.RawLength()) != 0) {
    if (errno != EINPROGRESS && errno != EINTR) return fail(SocketStatus::kError, errno);
    // A connect under way ends by making the socket writable, whether it succeeded or failed.
    // SO_ERROR, read through PendingError, tells the two apart.
    int r = WaitFor(s.fd_, POLLOUT, timeoutMs);
    if (r < 0) return fail(SocketStatus::kError, errno);
    if (r == 0) return fail(SocketStatus::kTimedOut, ETIMEDOUT);
    int e = s.PendingError();
    if (e != 0) return fail(SocketStatus::kError, e);
  }
  // Only the connecting needs the non-blocking mode; the caller gets a blocking descriptor.
  if (!s.SetNonBlocking(false)) return fail(SocketStatus::kError, errno);
  if (status) *status = SocketStatus::kOk;
  if (error) *error = 0;
  return s;
}

Socket Socket::ConnectTcp(const std::vector<SocketAddress>& remotes, int timeoutMs,
                          SocketStatus* status, int* error) {
  // These values stand when the list is empty. Otherwise a failure reports the outcome of the last
  // address tried.
  SocketStatus st = SocketStatus::kError;
  int e = EHOSTUNREACH;
  for (const auto& r : remotes) {
    // Each address gets the full time-out, so three addresses at 2000 ms can take about 6000 ms.
    Socket s = ConnectTcp(r, timeoutMs, &st, &e);
    if (s) {
      if (status) *status = st;
      if (error) *error = 0;
      return s;
    }
  }
  if (status) *status = st;
  if (error) *error = e;
  return Socket();
}

Socket Socket::OpenUdp(const SocketAddress& local, bool broadcast, int* error) {
  if (!local.IsValid()) {
    if (error) *error = EINVAL;
    return Socket();
  }
  const auto* sa = static_cast<const sockaddr*>(local.Raw());
  // stream_ stays false, so an empty datagram is not taken for a closed connection and Close skips
  // the shutdown.
  Socket s(MakeSocket(sa->sa_family, SOCK_DGRAM));
  int one = 1;
  if (!s.IsValid() ||
      (broadcast && ::setsockopt(s.fd_, SOL_SOCKET, SO_BROADCAST, &one, sizeof one) != 0) ||
      ::bind(s.fd_, sa, local.RawLength()) != 0) {
    if (error) *error = errno;
    return Socket();
  }
  return s;
}

Socket Socket::Accept(int timeoutMs, SocketAddress* peer, SocketStatus* status) {
  auto fail = [&](SocketStatus st) {
    if (status) *status = st;
    return Socket();
  };
  if (!IsValid()) return fail(SocketStatus::kError);
  int r = WaitFor(fd_, POLLIN, timeoutMs);
  if (r < 0) {
    lastError_ = errno;
    return fail(SocketStatus::kError);
  }
  if (r == 0) return fail(SocketStatus::kTimedOut);
  SocketAddress from;
  socklen_t len = SocketAddress::kCapacity;
  int fd = ::accept4(fd_, static_cast<sockaddr*>(from.Raw()), &len, SOCK_CLOEXEC);
  if (fd < 0) {
    lastError_ = errno;
    // The connection can vanish between the poll and the accept; on a non-blocking descriptor that
    // counts as a time-out.
    return fail(IsWouldBlock(errno) ? SocketStatus::kTimedOut : SocketStatus::kError);
  }
  from.SetRawLength(len);
  if (peer) *peer = from;
  if (status) *status = SocketStatus::kOk;
  // An accepted socket is a stream like a connected one and needs the mark set by hand.
  Socket s(fd);
  s.stream_ = true;
  return s;
}

SocketStatus Socket::Send(const void* data, std::size_t size, std::size_t& sent, int timeoutMs) {
  sent = 0;
  if (!IsValid()) return SocketStatus::kError;
  if (size == 0) return SocketStatus::kOk;
  auto start = Clock::now();
  for (;;) {
    // Never blocking in the call itself: the waits are the poll's, bounded by the time-out.
    ssize_t n = ::send(fd_, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n >= 0) {
      // This may be fewer bytes than asked for; SendAll loops over the rest.
      sent = static_cast<std::size_t>(n);
      return SocketStatus::kOk;
    }
    if (errno == EINTR) continue;
    if (!IsWouldBlock(errno)) {
      lastError_ = errno;
      return SocketStatus::kError;
    }
    int left = Remaining(timeoutMs, start);
    // With a time-out of 0 the send above has been tried once and nothing waits. A negative
    // time-out gives -1 here and goes on to the poll.
    if (left == 0) return SocketStatus::kTimedOut;
    int r = WaitFor(fd_, POLLOUT, left);
    if (r < 0) {
      lastError_ = errno;
      return SocketStatus::kError;
    }
    if (r == 0) return SocketStatus::kTimedOut;
  }
}

SocketStatus Socket::SendAll(const void* data, std::size_t size, int timeoutMs) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  auto start = Clock::now();
  std::size_t done = 0;
  while (done < size) {
    std::size_t n = 0;
    // Each round gets what is left of the one deadline: of 1000 ms, if the first Send took 300,
    // the next may take 700. On failure some bytes may already have gone, and their count is not
    // reported.
    SocketStatus st = Send(p + done, size - done, n, Remaining(timeoutMs, start));
    if (st != SocketStatus::kOk) return st;
    done += n;
  }
  return SocketStatus::kOk;
}

SocketStatus Socket::Receive(void* data, std::size_t size, std::size_t& received, int timeoutMs) {
  received = 0;
  if (!IsValid()) return SocketStatus::kError;
  if (size == 0) return SocketStatus::kOk;
  auto start = Clock::now();
  for (;;) {
    ssize_t n = ::recv(fd_, data, size, MSG_DONTWAIT);
    if (n > 0) {
      received = static_cast<std::size_t>(n);
      return SocketStatus::kOk;
    }
    // Zero bytes mean the end of a stream, but for UDP they are an empty datagram that did arrive.
    if (n == 0) return stream_ ? SocketStatus::kClosed : SocketStatus::kOk;
    if (errno == EINTR) continue;
    if (!IsWouldBlock(errno)) {
      lastError_ = errno;
      // A reset by the peer is reported as closed, so callers handle both ways of losing a peer
      // alike.
      return errno == ECONNRESET ? SocketStatus::kClosed : SocketStatus::kError;
    }
    int left = Remaining(timeoutMs, start);
    if (left == 0) return SocketStatus::kTimedOut;
    int r = WaitFor(fd_, POLLIN, left);
    if (r < 0) {
      lastError_ = errno;
      return SocketStatus::kError;
    }
    if (r == 0) return SocketStatus::kTimedOut;
  }
}

SocketStatus Socket::ReceiveExact(void* data, std::size_t size, int timeoutMs,
                                  std::size_t* received) {
  auto* p = static_cast<std::uint8_t*>(data);
  auto start = Clock::now();
  std::size_t done = 0;
  SocketStatus st = SocketStatus::kOk;
  while (done < size) {
    std::size_t n = 0;
    st = Receive(p + done, size - done, n, Remaining(timeoutMs, start));
    // Bytes that came before a time-out or close stay in the buffer and are counted in `received`,
    // so the caller can tell a clean end (0) from a cut message.
    if (st != SocketStatus::kOk) break;
    done += n;
  }
  if (received) *received = done;
  return done == size ? SocketStatus::kOk : st;
}

SocketStatus Socket::SendTo(const void* data, std::size_t size, const SocketAddress& to) {
  if (!IsValid() || !to.IsValid()) return SocketStatus::kError;
  for (;;) {
    ssize_t n = ::sendto(fd_, data, size, MSG_NOSIGNAL, static_cast<const sockaddr*>(to.Raw()),
                         to.RawLength());
    if (n >= 0) return SocketStatus::kOk;
    if (errno == EINTR) continue;
    lastError_ = errno;
    // A full send buffer on a non-blocking descriptor answers kTimedOut; the datagram is not sent
    // and not tried again here.
    return IsWouldBlock(errno) ? SocketStatus::kTimedOut : SocketStatus::kError;
  }
}

SocketStatus Socket::ReceiveFrom(void* data, std::size_t size, std::size_t& received,
                                 SocketAddress& from, int timeoutMs) {
  received = 0;
  if (!IsValid()) return SocketStatus::kError;
  int r = WaitFor(fd_, POLLIN, timeoutMs);
  if (r < 0) {
    lastError_ = errno;
    return SocketStatus::kError;
  }
  if (r == 0) return SocketStatus::kTimedOut;
  // Only an interrupted call is repeated. If the datagram is gone by now, MSG_DONTWAIT makes the
  // call answer at once and the result is kTimedOut, possibly before the time-out has passed.
  for (;;) {
    socklen_t len = SocketAddress::kCapacity;
    ssize_t n = ::recvfrom(fd_, data, size, MSG_DONTWAIT, static_cast<sockaddr*>(from.Raw()), &len);
    if (n >= 0) {
      // The sender's length is set only on success, since it is what makes the address valid.
      from.SetRawLength(len);
      received = static_cast<std::size_t>(n);
      return SocketStatus::kOk;
    }
    if (errno == EINTR) continue;
    lastError_ = errno;
    // A refused earlier datagram (ICMP port unreachable) is no failure of this one.
    if (IsWouldBlock(errno) || errno == ECONNREFUSED) return SocketStatus::kTimedOut;
    return SocketStatus::kError;
  }
}

bool Socket::SetNoDelay(bool on) {
  int v = on ? 1 : 0;
  if (!IsValid() || ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &v, sizeof v) != 0) {
    lastError_ = errno;
    return false;
  }
  return true;
}

bool Socket::SetNonBlocking(bool on) {
  if (!IsValid()) return false;
  int flags = ::fcntl(fd_, F_GETFL, 0);
  if (flags < 0) return false;
  // The flags are read first and written back with one bit changed, so the others survive.
  flags = on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
  if (::fcntl(fd_, F_SETFL, flags) != 0) {
    lastError_ = errno;
    return false;
  }
  return true;
}

SocketAddress Socket::LocalAddress() const {
  SocketAddress a;
  socklen_t len = SocketAddress::kCapacity;
  // When the query fails the length stays 0 and the caller gets an empty address.
  if (IsValid() && ::getsockname(fd_, static_cast<sockaddr*>(a.Raw()), &len) == 0)
    a.SetRawLength(len);
  return a;
}

SocketAddress Socket::PeerAddress() const {
  SocketAddress a;
  socklen_t len = SocketAddress::kCapacity;
  if (IsValid() && ::getpeername(fd_, static_cast<sockaddr*>(a.Raw()), &len) == 0)
    a.SetRawLength(len);
  return a;
}

int Socket::PendingError() const {
  int e = 0;
  socklen_t len = sizeof e;
  // Reading SO_ERROR also clears it, so a second call does not report the same error.
  if (!IsValid() || ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &e, &len) != 0) return errno;
  return e;
}

void Socket::Shutdown() {
  if (IsValid()) ::shutdown(fd_, SHUT_RDWR);
}

bool Socket::Close() {
  if (!IsValid()) return false;
  // The shutdown ends the connection even if another descriptor still refers to it; close alone
  // would only drop this one.
  if (stream_) ::shutdown(fd_, SHUT_RDWR);
  ::close(fd_);
  // With -1 stored, a second Close and the destructor do nothing.
  fd_ = -1;
  return true;
}

// ---- waking and waiting ---------------------------------------------------------------

PollWaker::PollWaker() {
  int fds[2];
  // Both ends are non-blocking: Signal must not wait on a full pipe, and Drain needs a read that
  // fails once the pipe is empty. If no pipe can be made, both handles stay -1 and PollWait passes
  // the waker over.
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
    readFd_ = fds[0];
    writeFd_ = fds[1];
  }
}

PollWaker::~PollWaker() {
  if (readFd_ >= 0) ::close(readFd_);
  if (writeFd_ >= 0) ::close(writeFd_);
}

void PollWaker::Signal() {
  if (writeFd_ < 0) return;
  char c = 1;
  // A full pipe is already readable: nothing lost.
  [[maybe_unused]] ssize_t n = ::write(writeFd_, &c, 1);
}

void PollWaker::Drain() {
  if (readFd_ < 0) return;
  char buf[64];
  // Signals pile up as bytes and are cleared together: after 100 of them the reads take 64 and 36,
  // and the third fails and ends the loop. A Signal made later makes the handle readable again.
  while (::read(readFd_, buf, sizeof buf) > 0) {
  }
}

int PollWait(std::span<PollEntry> entries, int timeoutMs) {
  std::vector<pollfd> fds(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    fds[i].fd = entries[i].handle;  // poll passes negative descriptors over
    fds[i].events = static_cast<short>(((entries[i].want & PollEntry::kReadable) ? POLLIN : 0) |
                                       ((entries[i].want & PollEntry::kWritable) ? POLLOUT : 0));
    // Cleared before the wait, so a time-out or failure leaves no results from an earlier call.
    entries[i].got = 0;
  }
  auto start = Clock::now();
  int r;
  for (;;) {
    r = ::poll(fds.data(), fds.size(), Remaining(timeoutMs, start));
    if (r >= 0 || errno != EINTR) break;
  }
  if (r <= 0) return r;
  // fds and entries share their indexes. Several bits can be set at once: a peer that sent data
  // and then closed may show as readable and hung up, with the data still to be read.
  for (std::size_t i = 0; i < entries.size(); ++i) {
    short re = fds[i].revents;
    unsigned got = 0;
    if (re & POLLIN) got |= PollEntry::kReadable;
    if (re & POLLOUT) got |= PollEntry::kWritable;
    if (re & (POLLHUP | POLLRDHUP)) got |= PollEntry::kHangUp;
    if (re & (POLLERR | POLLNVAL)) got |= PollEntry::kFailed;
    entries[i].got = got;
  }
  return r;
}

}  // namespace platform
