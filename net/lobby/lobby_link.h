// The lobby message link: packets over one connected socket in both directions. A writer
// thread sends queued packets as frames (the decimal length text, its NUL, the packet); a
// reader thread receives frames and runs each packet's handler at once on the object
// registered under its receiver identity.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "net/lobby/lobby_identity.h"
#include "net/lobby/lobby_packet.h"
#include "net/lobby/lobby_socket.h"
#include "net/lobby/lobby_sync.h"

// Runs one operation of a receiver's class with a packet's payload items.
class PacketHandler {
 public:
  virtual ~PacketHandler() = default;
  virtual void Invoke(CKBIdentity* receiver, const LobbyArgs& args) = 0;
};

// A handler of class T; a receiver of another class runs nothing.
template <class T>
class PacketBinder : public PacketHandler {
 public:
  explicit PacketBinder(std::function<void(T&, const LobbyArgs&)> call) : call_(std::move(call)) {}
  void Invoke(CKBIdentity* receiver, const LobbyArgs& args) override {
    if (T* target = dynamic_cast<T*>(receiver)) call_(*target, args);
  }

 private:
  std::function<void(T&, const LobbyArgs&)> call_;
};

// Binders for the six payload layouts.
template <class T>
std::unique_ptr<PacketHandler> BindPacket(void (T::*op)()) {
  return std::make_unique<PacketBinder<T>>([op](T& t, const LobbyArgs&) { (t.*op)(); });
}
template <class T>
std::unique_ptr<PacketHandler> BindPacket(void (T::*op)(const char*)) {
  return std::make_unique<PacketBinder<T>>([op](T& t, const LobbyArgs& a) { (t.*op)(a.s[0]); });
}
template <class T>
std::unique_ptr<PacketHandler> BindPacket(void (T::*op)(uint32_t)) {
  return std::make_unique<PacketBinder<T>>([op](T& t, const LobbyArgs& a) { (t.*op)(a.u[0]); });
}
template <class T>
std::unique_ptr<PacketHandler> BindPacket(void (T::*op)(const char*, const char*, uint32_t)) {
  return std::make_unique<PacketBinder<T>>(
      [op](T& t, const LobbyArgs& a) { (t.*op)(a.s[0], a.s[1], a.u[0]); });
}
template <class T>
std::unique_ptr<PacketHandler> BindPacket(void (T::*op)(uint32_t, uint32_t)) {
  return std::make_unique<PacketBinder<T>>(
      [op](T& t, const LobbyArgs& a) { (t.*op)(a.u[0], a.u[1]); });
}
template <class T>
std::unique_ptr<PacketHandler> BindPacket(
    void (T::*op)(uint32_t, uint32_t, const char*, const char*, const char*, uint32_t)) {
  return std::make_unique<PacketBinder<T>>([op](T& t, const LobbyArgs& a) {
    (t.*op)(a.u[0], a.u[1], a.s[0], a.s[1], a.s[2], a.u[2]);
  });
}

// One table per role, indexed by type. Filled before any link starts and emptied after the
// last has stopped; read without a lock.
struct LobbyHandlerTables {
  std::array<std::unique_ptr<PacketHandler>, kLobbyTypeCount> endpoint;
  std::array<std::unique_ptr<PacketHandler>, kLobbyTypeCount> session;
  std::array<std::unique_ptr<PacketHandler>, kLobbyTypeCount>* ForRole(LobbyRole role);
};
extern LobbyHandlerTables g_LobbyHandlers;

// Empties the tables and binds the serving side's request handlers and the endpoint's reply
// and notice handlers.
void RegisterHandlers();
void ClearHandlers();

class CMessageLink {
 public:
  // Received frames longer than the maximum stop the reader.
  CMessageLink(Bsocket* socket, int maximumFrameLength);
  // Frees what is still queued or received; the threads must have been joined.
  virtual ~CMessageLink();
  CMessageLink(const CMessageLink&) = delete;
  CMessageLink& operator=(const CMessageLink&) = delete;

  // Running; starts the reader, then the writer. False when a thread could not be made.
  bool Start();
  bool JoinReader() { return reader_.Join(); }
  bool JoinWriter() { return writer_.Join(); }
  // Waits up to the time-out for the writer to end: true when it has.
  bool WaitWriterEnded(std::chrono::milliseconds timeout);

  // Copies the packet to the tail of the outgoing queue. Any thread; it waits while the
  // writer sends a frame.
  void QueuePacket(std::span<const uint8_t> packet);
  void QueuePacket(const LobbyPacket& packet) { QueuePacket(packet.Bytes()); }
  // The null entry: the writer ends when it reaches it, after what was queued before it.
  void QueueStop();

  // Only this object receives the link's packets, when set: a packet naming another one is
  // dropped. The serving side sets its session, so that no peer runs another's handlers.
  void SetOnlyReceiver(CKBIdentity* receiver) { onlyReceiver_ = receiver; }

  // One frame from the socket: the packet, or nothing when the length text is not 1 to 29
  // digits with its NUL, its value is not 1 to the maximum, or the packet is cut short.
  // Between frames the reader waits as long as it takes; within one the socket's time-out
  // applies.
  std::optional<std::vector<uint8_t>> ReadFrame(int maximum);
  // Runs the handler of every received packet: false, after dropping what is left, when a
  // packet is malformed (see ReadLobbyHeader and ReadLobbyPayload).
  bool DispatchPackets();
  // Takes a frame as the reader would, for dispatching.
  void PushReceived(std::vector<uint8_t> packet) { received_.push_back(std::move(packet)); }

  bool IsRunning() const { return running_ != 0; }
  PThread& Reader() { return reader_; }
  PThread& Writer() { return writer_; }
  int MaximumFrameLength() const { return maximumFrameLength_; }

 private:
  struct Outgoing {
    std::vector<uint8_t> packet;
    bool stop = false;
  };

  void ReaderLoop();
  void WriterLoop();
  void StopReader();

  std::deque<std::vector<uint8_t>> received_;
  Bsocket* socket_;
  int maximumFrameLength_;
  PThread reader_;
  PThread writer_;
  BlockingThreadSafeList<Outgoing> outgoing_;
  std::atomic<uint8_t> running_{0};
  PSemaphore writerEnded_{"Noname semaphore", 0};
  CKBIdentity* onlyReceiver_ = nullptr;
};
