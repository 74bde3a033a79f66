// The lobby library's blocking TCP client socket: connect by host name or dotted address,
// send-all, receive-exact, receive-until-a-delimiter, the counted strings of the name server,
// and close. Failures are answered by return values and kept in the last-error field; only
// the library's fixed texts are reported through ReportError.
//
// The stored time-out applies to connecting and to every send and receive, so a peer that
// falls silent ends the call with a failure. One thread uses a socket at a time, except that
// another thread may Shutdown or Close it: both end a receive or send blocked in it, and
// Close waits until that call has left before the descriptor is closed.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/socket.h"

class Bsocket {
 public:
  static constexpr int kNew = 1;
  static constexpr int kCreated = 2;
  static constexpr int kConnected = 4;
  static constexpr int kClosed = 16;
  static constexpr int kNoError = -12345;
  // Length texts of the counted strings are read into a buffer of this size.
  static constexpr int kLengthTextSize = 32;

  Bsocket(int port, bool reuseAddress, int timeoutMs);
  // Closes the socket unless it is new or closed.
  virtual ~Bsocket();
  Bsocket(const Bsocket&) = delete;
  Bsocket& operator=(const Bsocket&) = delete;

  // The socket is made ready for a connect: state 2, 1.
  int CreateSocket();
  // The address of the host at the stored port: the any-address for an empty host, else the
  // first address that the name look-up answers. 0, or -1 when the name is unknown.
  int Resolve(const std::string& host);
  // Creates, resolves and connects within the time-out. A port of 0 or less and an empty
  // host are reported, and the connect is still attempted. 1 when connected (state 4),
  // else -1 (state 2 when the socket was created).
  int Connect(int port, const std::string& host);

  // Takes a connection accepted by a serving side: state 4.
  void Attach(platform::Socket connected);

  // Sends every byte: the count, or the number sent before an error or the time-out.
  int SendAll(const void* bytes, int count);
  // Receives exactly count bytes: the count, or the number received before the peer closed,
  // an error or the time-out.
  int ReceiveExact(void* buffer, int count);
  // Receives one byte at a time until the delimiter: the number of bytes up to and including
  // it. -1 when the peer closes, on an error or the time-out, or when the delimiter is not
  // among the first size - 2 bytes (the -1 comes as byte size - 1 arrives). 0 unless
  // connected.
  int ReceiveUntil(char* buffer, int size, char delimiter);
  // Waits up to the time-out (negative: for ever) until something can be read, or the peer
  // closes: 1; 0 on the time-out; -1 unless connected or on a failure.
  int WaitReadable(int timeoutMs);

  // The count as a "%d" text with its NUL, then the bytes: the count, or -1 when either send
  // comes short.
  int SendString(const void* bytes, int count);
  // The text with its NUL.
  int SendString(const char* text);
  // A counted string of 1 to maximum bytes whose last byte is NUL, into out (NUL included):
  // its length, or -1 (out is then empty).
  int ReceiveString(std::vector<char>& out, int maximum);

  // Shuts both directions down without closing: a call blocked in another thread ends.
  void Shutdown();
  // -1 when new or closed already; else shuts down, waits for a call blocked in another
  // thread to leave, closes (state 16) and answers 0.
  int Close();

  int State() const { return state_; }
  int LastError() const { return lastError_; }
  int Port() const { return port_; }
  const std::string& Host() const { return host_; }
  int Timeout() const { return timeoutMs_; }
  bool ReuseAddress() const { return reuseAddress_; }
  const platform::SocketAddress& Address() const { return address_; }

 private:
  // Marks a call in progress for Close; false when the socket is closing.
  bool Enter();
  void Leave();
  class Busy;

  int port_;
  bool reuseAddress_;
  int timeoutMs_;
  std::string host_;
  std::atomic<int> state_{kNew};
  platform::Socket socket_;
  platform::SocketAddress address_;
  std::atomic<int> lastError_{kNoError};

  std::mutex busyMutex_;
  std::condition_variable idle_;
  int busy_ = 0;
  bool closing_ = false;
};
