/*
 * Wraps a platform socket in blocking calls with a time-out, and lets a second thread close it
 * while a call is running. Each send, receive or wait is counted through Busy, and Close refuses
 * new calls, wakes the running one and waits for the count to reach 0 before it closes the
 * descriptor. Connect is not counted; it works on a local socket and checks closing_ before
 * handing it over. busyMutex_ guards the count and the flag but is not held during the transfer
 * itself. The counted strings are built on the send and receive calls.
 */
#include "net/lobby/lobby_socket.h"

#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>

#include "net/lobby/lobby_error.h"

namespace {

constexpr const char* kMethod = "Unknown method";
constexpr const char* kModule = "Bsocket";

// The system's own code where it gave one, else a code for the outcome.
int ErrorOf(platform::SocketStatus status, int systemError) {
  if (systemError != 0) return systemError;
  switch (status) {
    case platform::SocketStatus::kTimedOut: return ETIMEDOUT;
    case platform::SocketStatus::kClosed: return ECONNRESET;
    // The answer is never 0, so a recorded failure always has a nonzero code.
    default: return EIO;
  }
}

}  // namespace

// A call in progress, for the whole of one operation.
class Bsocket::Busy {
 public:
  explicit Busy(Bsocket& socket) : socket_(socket), entered_(socket.Enter()) {}
  ~Busy() {
    // A refused entry was not counted, so leaving for it would take the count below the calls
    // really running.
    if (entered_) socket_.Leave();
  }
  Busy(const Busy&) = delete;
  Busy& operator=(const Busy&) = delete;
  explicit operator bool() const { return entered_; }

 private:
  Bsocket& socket_;
  bool entered_;
};

Bsocket::Bsocket(int port, bool reuseAddress, int timeoutMs)
    : port_(port), reuseAddress_(reuseAddress), timeoutMs_(timeoutMs) {}

Bsocket::~Bsocket() {
  if (state_ != kNew && state_ != kClosed) Close();
}

bool Bsocket::Enter() {
  std::lock_guard lock(busyMutex_);
  // The flag and the count share one mutex: once Close has set closing_, busy_ can only fall.
  if (closing_) return false;
  ++busy_;
  return true;
}

void Bsocket::Leave() {
  std::lock_guard lock(busyMutex_);
  // All waiters are woken, because a second thread calling Close waits on the same condition as
  // the first.
  if (--busy_ == 0) idle_.notify_all();
}

int Bsocket::CreateSocket() {
  // The descriptor itself is made by the connect; a socket closed before may connect again.
  std::lock_guard lock(busyMutex_);
  // While a call is still running, closing_ is kept, so a Close that waits for that call is not
  // undone; Connect then ends with -1.
  if (busy_ == 0) closing_ = false;
  state_ = kCreated;
  return 1;
}

int Bsocket::Resolve(const std::string& host) {
  // The cast keeps the low 16 bits, so 70000 would become 4464; callers keep the port within 0 to
  // 65535.
  const auto port = static_cast<std::uint16_t>(port_);
  if (host.empty()) {
    address_ = platform::SocketAddress::Any(port);
    return 0;
  }
  const std::vector<platform::SocketAddress> found = platform::ResolveHost(host, port);
  if (found.empty()) {
    lastError_ = EHOSTUNREACH;
    return -1;
  }
  address_ = found.front();
  return 0;
}

int Bsocket::Connect(int port, const std::string& host) {
  host_ = host;
  if (CreateSocket() != 1) return -1;
  if (port <= 0) {
    ReportError("Port not set to valid portnumber! (Port is zero)\n", kMethod, kModule, 272);
  }
  if (host.empty()) ReportError("No host specified", kMethod, kModule, 277);
  // Stored before Resolve, which builds the address from port_. Host and port stay stored even if
  // the connect fails.
  port_ = port;
  if (Resolve(host) != 0) return -1;

  platform::SocketStatus status = platform::SocketStatus::kOk;
  int error = 0;
  // The connection stays in a local until it is fully set up, so a failure on the way leaves
  // socket_ untouched.
  platform::Socket connected = platform::Socket::ConnectTcp(address_, timeoutMs_, &status, &error);
  if (!connected) {
    lastError_ = ErrorOf(status, error);
    return -1;
  }
  if (!connected.SetNoDelay(true)) {
    lastError_ = connected.LastError() ? connected.LastError() : EIO;
    ReportError("setsockopt nodelay", kMethod, kModule, 645);
    return -1;
  }
  // The calls wait for the socket themselves, each up to the time-out.
  if (!connected.SetNonBlocking(true)) {
    lastError_ = connected.LastError() ? connected.LastError() : EIO;
    return -1;
  }
  std::lock_guard lock(busyMutex_);
  if (closing_) return -1;  // closed by another thread meanwhile
  socket_ = std::move(connected);
  state_ = kConnected;
  return 1;
}

void Bsocket::Attach(platform::Socket connected) {
  connected.SetNoDelay(true);
  connected.SetNonBlocking(true);
  std::lock_guard lock(busyMutex_);
  // A socket closed earlier still has this set, and Enter would refuse every call on the new
  // connection.
  closing_ = false;
  socket_ = std::move(connected);
  state_ = kConnected;
}

int Bsocket::SendAll(const void* bytes, int count) {
  if (count <= 0) return 0;
  Busy busy(*this);
  if (!busy) return 0;
  const auto* data = static_cast<const std::uint8_t*>(bytes);
  int sent = 0;
  while (sent < count) {
    std::size_t took = 0;
    const platform::SocketStatus status =
        socket_.Send(data + sent, static_cast<std::size_t>(count - sent), took, timeoutMs_);
    if (status != platform::SocketStatus::kOk) {
      lastError_ = ErrorOf(status, socket_.LastError());
      return sent;
    }
    sent += static_cast<int>(took);
  }
  return sent;
}

int Bsocket::ReceiveExact(void* buffer, int count) {
  if (count <= 0) return 0;
  Busy busy(*this);
  if (!busy) return 0;
  std::size_t received = 0;
  const platform::SocketStatus status =
      socket_.ReceiveExact(buffer, static_cast<std::size_t>(count), timeoutMs_, &received);
  if (status != platform::SocketStatus::kOk) {
    lastError_ = ErrorOf(status, socket_.LastError());
  }
  return static_cast<int>(received);
}

int Bsocket::ReceiveUntil(char* buffer, int size, char delimiter) {
  if (state_ != kConnected) return 0;
  Busy busy(*this);
  if (!busy) return -1;
  if (size < 2) return -1;
  // Reading single bytes leaves whatever follows the delimiter in the socket, where ReceiveString
  // fetches the body with ReceiveExact.
  for (int n = 0;;) {
    std::size_t got = 0;
    const platform::SocketStatus status = socket_.Receive(buffer + n, 1, got, timeoutMs_);
    if (status != platform::SocketStatus::kOk || got != 1) {
      // An orderly close by the peer also answers -1 but leaves the last error as it was.
      if (status != platform::SocketStatus::kClosed) {
        lastError_ = ErrorOf(status, socket_.LastError());
      }
      return -1;
    }
    ++n;
    // Tested before the delimiter: with a size of 32, the 31st byte ends the call even if it is
    // the delimiter. A length text can thus have 29 characters and its NUL.
    if (n == size - 1) return -1;
    if (buffer[n - 1] == delimiter) return n;
  }
}

int Bsocket::WaitReadable(int timeoutMs) {
  if (state_ != kConnected) return -1;
  // Held during the wait, so Close cannot give the polled handle back to the system meanwhile.
  Busy busy(*this);
  if (!busy) return -1;
  std::array<platform::PollEntry, 1> entries{};
  entries[0].handle = socket_.Handle();
  entries[0].want = platform::PollEntry::kReadable;
  const int ready = platform::PollWait(std::span(entries), timeoutMs);
  if (ready < 0) {
    lastError_ = errno ? errno : EIO;
    return -1;
  }
  return ready > 0 ? 1 : 0;
}

int Bsocket::SendString(const void* bytes, int count) {
  char text[kLengthTextSize] = {};
  const int length = std::snprintf(text, sizeof text, "%d", count);
  if (length < 0 || length >= static_cast<int>(sizeof text)) {
    ReportError("sprintf error", kMethod, kModule, 487);
    return -1;
  }
  // The NUL goes along because the receiver reads the length up to it: a count of 12 is sent as
  // '1', '2', NUL. If the body then comes short, the peer is left waiting for the rest, so the
  // stream is no use for further strings.
  if (SendAll(text, length + 1) != length + 1) return -1;
  if (SendAll(bytes, count) != (count > 0 ? count : 0)) return -1;
  return count;
}

int Bsocket::SendString(const char* text) {
  // "abc" is sent with a count of 4, since ReceiveString refuses a body that does not end in NUL.
  return SendString(text, static_cast<int>(std::strlen(text)) + 1);
}

int Bsocket::ReceiveString(std::vector<char>& out, int maximum) {
  out.clear();
  char text[kLengthTextSize] = {};
  if (ReceiveUntil(text, sizeof text, '\0') <= 0) return -1;
  // As atoi reads it, without its overflow: leading blanks, a sign, the leading digits.
  errno = 0;
  const long parsed = std::strtol(text, nullptr, 10);
  // The length is checked before the buffer is allocated, so the peer cannot make it larger than
  // maximum. Text without leading digits parses as 0 and is refused too.
  if (errno == ERANGE || parsed <= 0 || parsed > maximum || parsed > INT_MAX) return -1;
  const int length = static_cast<int>(parsed);
  std::vector<char> bytes(static_cast<std::size_t>(length));
  if (ReceiveExact(bytes.data(), length) != length) return -1;
  if (bytes.back() != '\0') return -1;
  out = std::move(bytes);
  return length;
}

void Bsocket::Shutdown() {
  // A blocked call holds the count, not this mutex, so the lock is free to take. closing_ stays
  // unset: the state remains connected until Close.
  std::lock_guard lock(busyMutex_);
  if (state_ == kConnected) socket_.Shutdown();
}

int Bsocket::Close() {
  if (state_ == kNew || state_ == kClosed) return -1;
  std::unique_lock lock(busyMutex_);
  if (closing_) {
    // Another thread is closing it already.
    idle_.wait(lock, [this] { return busy_ == 0; });
    return state_ == kClosed ? -1 : 0;
  }
  closing_ = true;
  // This must come after closing_ is set and before the wait: it wakes a blocked call, which would
  // otherwise hold up Close until its own time-out. The wait releases the mutex so that Leave can
  // get in.
  socket_.Shutdown();
  idle_.wait(lock, [this] { return busy_ == 0; });
  // A socket that was created but never connected has nothing to close and just changes state.
  const bool hadSocket = socket_.IsValid();
  if (hadSocket && !socket_.Close()) {
    lastError_ = EBADF;
    ReportError("The socket should be a closeable socket", kMethod, kModule, 700);
    // The state becomes closed even on failure, so a later Close answers -1 and does not try the
    // descriptor again.
    state_ = kClosed;
    return -1;
  }
  state_ = kClosed;
  return 0;
}
