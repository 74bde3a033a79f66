/*
 * Moves packets between one socket and the registered objects they name, with a thread for each
 * direction. The reader takes a frame, checks header and payload, looks up the receiver and runs
 * the handler from the table of its role. The writer sleeps on the outgoing queue's semaphore and
 * sends entries in order. When the reader ends it queues a stop entry, so the writer ends as well
 * and posts a semaphore that WaitWriterEnded waits on.
 */
#include "net/lobby/lobby_link.h"

#include <cstdio>

#include "net/lobby/lobby_client.h"
#include "net/lobby/lobby_error.h"
#include "net/lobby/lobby_session.h"

LobbyHandlerTables g_LobbyHandlers;

// A receiver without a lobby role gets no table, and DispatchPackets then drops its packet.
std::array<std::unique_ptr<PacketHandler>, kLobbyTypeCount>* LobbyHandlerTables::ForRole(
    LobbyRole role) {
  switch (role) {
    case LobbyRole::kEndpoint: return &endpoint;
    case LobbyRole::kSession: return &session;
    default: return nullptr;
  }
}

void RegisterHandlers() {
  ClearHandlers();
  auto& session = g_LobbyHandlers.session;
  session[kLobbyHostGame] = BindPacket(&LobbySession::OnHostGame);
  session[kLobbyJoinGame] = BindPacket(&LobbySession::OnJoinGame);
  session[kLobbyLeaveGame] = BindPacket(&LobbySession::OnLeaveGame);
  session[kLobbyCloseGame] = BindPacket(&LobbySession::OnCloseGame);
  session[kLobbyLaunchGame] = BindPacket(&LobbySession::OnLaunchGame);
  session[kLobbyPlayerName] = BindPacket(&LobbySession::OnPlayerName);
  session[kLobbyChat] = BindPacket(&LobbySession::OnChat);
  RegisterEndpointHandlers(g_LobbyHandlers.endpoint);
}

void ClearHandlers() {
  for (auto& handler : g_LobbyHandlers.endpoint) handler.reset();
  for (auto& handler : g_LobbyHandlers.session) handler.reset();
}

CMessageLink::CMessageLink(Bsocket* socket, int maximumFrameLength)
    : socket_(socket),
      maximumFrameLength_(maximumFrameLength),
      reader_([this] { ReaderLoop(); }),
      writer_([this] { WriterLoop(); }) {}

CMessageLink::~CMessageLink() = default;

bool CMessageLink::Start() {
  // Set before the reader starts, because ReaderLoop tests it at once and would otherwise leave
  // without reading a frame.
  running_ = 1;
  if (!reader_.Start()) {
    running_ = 0;
    return false;
  }
  return writer_.Start();
}

bool CMessageLink::WaitWriterEnded(std::chrono::milliseconds timeout) {
  // A writer that was never started posts nothing, so waiting for it would use up the whole
  // time-out.
  if (writer_.State() == PThread::kCreated) return true;
  if (writer_.State() == PThread::kJoined) return true;
  if (!writerEnded_.WaitFor(timeout)) return false;
  writerEnded_.Post();  // later waits see it too
  return true;
}

void CMessageLink::QueuePacket(std::span<const uint8_t> packet) {
  Outgoing entry;
  entry.packet.assign(packet.begin(), packet.end());
  outgoing_.Push(std::move(entry));
}

void CMessageLink::QueueStop() {
  Outgoing entry;
  entry.stop = true;
  outgoing_.Push(std::move(entry));
}

std::optional<std::vector<uint8_t>> CMessageLink::ReadFrame(int maximum) {
  // Between frames the peer may say nothing for as long as it likes.
  if (socket_->WaitReadable(-1) != 1) return std::nullopt;
  char text[Bsocket::kLengthTextSize] = {};
  const int got = socket_->ReceiveUntil(text, sizeof text, '\0');
  // The count includes the NUL, so 1 means an empty length text.
  if (got <= 1) return std::nullopt;
  // Digits only, up to the NUL.
  long long length = 0;
  for (int i = 0; i < got - 1; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    length = length * 10 + (text[i] - '0');
    // Tested after each digit, so a long text cannot overflow the number: with a maximum of 4096,
    // "99999" is refused at its fourth digit, when the value is 9999.
    if (length > maximum) return std::nullopt;
  }
  if (length < 1) return std::nullopt;
  std::vector<uint8_t> packet(static_cast<std::size_t>(length));
  if (socket_->ReceiveExact(packet.data(), static_cast<int>(length)) != length) {
    return std::nullopt;
  }
  return packet;
}

bool CMessageLink::DispatchPackets() {
  while (!received_.empty()) {
    // Moved into a local that lives through the handler call, since the string arguments point
    // into its bytes. A handler that keeps a text must copy it.
    const std::vector<uint8_t> packet = std::move(received_.front());
    received_.pop_front();
    const auto header = ReadLobbyHeader(packet);
    const auto args =
        header ? ReadLobbyPayload(SignatureOf(header->type),
                                  std::span(packet).subspan(kLobbyHeaderSize))
               : std::nullopt;
    // A bad header also leaves the arguments empty, so this one test covers both. The peer's
    // framing can no longer be relied on, and the rest is dropped.
    if (!args) {
      received_.clear();
      LobbyLog("Lobby link: a malformed packet from the peer; the link stops");
      return false;
    }
    CKBIdentity* receiver = FindIdentity(header->receiver);
    // An unknown receiver costs just this packet and not the link, as the object may have left the
    // registry while the packet was on its way.
    if (!receiver || (onlyReceiver_ && receiver != onlyReceiver_)) continue;
    auto* table = g_LobbyHandlers.ForRole(receiver->Role());
    if (!table) continue;
    // The type indexes the table directly; ReadLobbyHeader has already refused types beyond its
    // end. An unbound type is ignored.
    if (PacketHandler* handler = (*table)[header->type].get()) handler->Invoke(receiver, *args);
  }
  return true;
}

void CMessageLink::ReaderLoop() {
  while (running_ == 1) {
    auto frame = ReadFrame(maximumFrameLength_);
    if (!frame) break;
    received_.push_back(std::move(*frame));
    // Each frame is handled before the next is read, which keeps packets in order; a slow handler
    // therefore holds up the reading.
    if (!DispatchPackets()) break;
  }
  StopReader();
}

void CMessageLink::StopReader() {
  running_ = 0;
  // Without this entry the writer would stay asleep on an empty queue after the connection ended.
  QueueStop();
}

void CMessageLink::WriterLoop() {
  for (;;) {
    if (!outgoing_.GetSemaphore().Wait()) break;
    // Held until the end of the pass, so it covers the pop and both sends.
    MutexLock lock(outgoing_.GetMutex());
    std::optional<Outgoing> entry = outgoing_.TryPop();
    if (!entry) continue;
    if (entry->stop) break;
    char text[Bsocket::kLengthTextSize] = {};
    const int length = std::snprintf(text, sizeof text, "%d", static_cast<int>(entry->packet.size()));
    if (length < 0 || length >= static_cast<int>(sizeof text)) {
      ReportError("sprintf error", "Unknown method", "Bsocket", 487);
      break;
    }
    // The NUL goes out with the digits: a bare 24-byte header is announced by three bytes, "24"
    // and the NUL, which ReadFrame uses as the end of the length.
    if (socket_->SendAll(text, length + 1) != length + 1) break;
    const int size = static_cast<int>(entry->packet.size());
    if (socket_->SendAll(entry->packet.data(), size) != size) break;
  }
  // Every way out of the loop leads here, failed sends included, so a waiter is released however
  // the writer ended.
  writerEnded_.Post();
}
