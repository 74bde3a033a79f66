/*
 * Copies one file from the host to a client in a strict exchange of one chunk and one
 * acknowledgement. CSaveSender loads the whole file and announces its size, then sends a piece for
 * each acknowledgement from its player. CSaveReceiver collects the pieces in memory, replaces the
 * target once the announced size is reached, and acknowledges each accepted step. Chunks carry no
 * offset, so both sides depend on sent_ and received_ advancing together. The player index, looked
 * up in g_Session, decides which machine an event concerns, and it can change when players leave.
 */
#include "net/session/save_transfer.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <cstring>

#include "core/error.h"
#include "core/event.h"
#include "core/event_payloads.h"
#include "core/file.h"
#include "core/net_event.h"
#include "core/object_id.h"
#include "core/text_database.h"
#include "net/session/session.h"

namespace {

// Serves as the sender's largest piece and as the receiver's upper limit for the byte count of a
// chunk.
constexpr int kChunk = CKVEvent_Type202::kChunkSize;

int OwnIndex() { return g_Session != nullptr ? g_Session->OwnIndex() : 0; }

// The id of the player at the index below the count, 0 for none.
int PlayerIdAt(int index) {
  if (g_Session == nullptr || index < 0 || index >= g_Session->PlayerCount()) return 0;
  const SessionPlayer* p = g_Session->Player(index);
  return p != nullptr ? p->id : 0;
}

std::uint32_t HostId() {
  // Gives 0 when no session is open; the receiver then drops transfer events from any non-zero
  // player.
  return g_Session != nullptr && g_Session->IsOpen() ? g_Session->Transport().HostId() : 0;
}

int PercentOf(int done, int total) {
  if (total <= 0) return 100;
  // Multiplied as long long because done * 100 passes the int range from about 21 million bytes.
  // 16384 of 40000 gives 40, the fraction being cut off.
  return std::clamp(static_cast<int>(static_cast<long long>(done) * 100 / total), 0, 100);
}

}  // namespace

bool IsScenarioFileName(const std::string& name) {
  if (name.empty() || name.front() == '\\' || name.front() == '/' || name.find(':') != std::string::npos)
    return false;
  // Written in lower case because only the characters of the name are lowered for the comparison.
  // The backslash is part of the prefix, so a name starting with "scenarios/" is refused.
  constexpr std::string_view kFolder = "scenarios\\";
  // The length goes first, since std::equal reads as many characters from the name as the prefix
  // has.
  if (name.size() < kFolder.size() ||
      !std::equal(kFolder.begin(), kFolder.end(), name.begin(), [](char folder, char c) {
        // tolower is undefined for negative values, which a plain char above 127 can be.
        return folder == std::tolower(static_cast<unsigned char>(c));
      }))
    return false;
  std::size_t start = 0;
  // Checks the name part by part, splitting at either separator: scenarios\a\..\b fails at its
  // third part, while a part such as "..x" passes. After a trailing separator start equals the
  // size, which substr accepts, and the last part is empty.
  while (start <= name.size()) {
    const std::size_t end = name.find_first_of("\\/", start);
    const std::string part = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (part == ".." || part == ".") return false;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return true;
}

void SendTransferEvent(int type, int value) {
  auto* e = new CKVEvent_AI_TICK(type, g_SystemId);
  e->Set(CKVEvent_AI_TICK::kValue, value);
  SendEventNow(e);
}

// CSaveSender

CSaveSender::CSaveSender(const std::string& path, int playerIndex)
    : CNamedObject((path + ".kvg").c_str()), playerIndex_(playerIndex),
      playerId_(PlayerIdAt(playerIndex)) {
  {
    CFile file(GetName());
    // A file that is missing or empty leaves bytes_ empty. The transfer still runs, with size 0:
    // the client finishes on the start event, and its first acknowledgement ends the sender.
    if (file.IsOpen() && file.Size() > 0) {
      bytes_.resize(static_cast<std::size_t>(file.Size()));
      // A failed read sends what was read; the client's sum check then asks again.
      if (!file.Read(bytes_.data(), bytes_.size())) LogLine("Save transfer: %s could not be read whole", GetName());
    }
  }
  auto* start = new CKVEvent_Type201(kEventTransferStart, g_SystemId);
  start->Set(CKVEvent_Type201::kPlayer, playerIndex_);
  start->Set(CKVEvent_Type201::kFileSize, Total());
  SendEventNow(start);
}

CSaveSender::~CSaveSender() = default;

int CSaveSender::Percent() const { return PercentOf(sent_, Total()); }

// Compares ids because an index is reused when the table closes up. A session that has gone gives
// id 0, which also differs from a real player's id.
bool CSaveSender::PlayerGone() const { return PlayerIdAt(playerIndex_) != playerId_; }

// The player check comes before the type check, so any event that arrives can end the transfer,
// not just an acknowledgement.
int CSaveSender::HandleEvent(CKVEvent* event) {
  if (event == nullptr) return 0;
  // The player has gone, and the records behind him moved up.
  if (PlayerGone()) return 1;
  if (event->GetType() != kEventTransferAck) return 0;
  const auto* ack = dynamic_cast<const CKVEvent_AI_TICK*>(event);
  if (ack == nullptr || ack->Get(CKVEvent_AI_TICK::kValue) != playerIndex_) return 0;
  const std::uint32_t from = event->GetOrigin().player;
  // The index in the event may have been right for another player before the table moved, so a
  // non-zero origin must also match the id this sender was made for.
  if (from != 0 && static_cast<int>(from) != playerId_) {
    ReceivedDropLog().Log(kEventTransferAck, "Save transfer: acknowledgement for index %d from player %u dropped",
                          playerIndex_, from);
    return 0;
  }
  // sent_ advances when a chunk goes out, so the end is recognised one acknowledgement later. A
  // file of 40000 bytes goes out as 16384, 16384 and 7232; the first acknowledgement answers the
  // start event, and the fourth ends the transfer.
  if (sent_ >= Total()) {
    PostEvent(new CKVEventPlain(kEventSettingsRequest, g_SystemId));
    return 1;
  }
  const int n = std::min(kChunk, Total() - sent_);
  auto* chunk = new CKVEvent_Type202(kEventTransferChunk, g_SystemId);
  std::span<std::uint8_t> data = FieldBytes(*chunk, CKVEvent_Type202::kData);
  std::memcpy(data.data(), bytes_.data() + sent_, static_cast<std::size_t>(n));
  chunk->Set(CKVEvent_Type202::kPlayer, playerIndex_);
  // The last chunk is usually shorter than the data field, and the receiver uses this count to
  // tell its bytes from the unused rest.
  chunk->Set(CKVEvent_Type202::kByteCount, n);
  sent_ += n;
  SendEventNow(chunk);
  return 3;
}

// CSaveReceiver

CSaveReceiver::CSaveReceiver(TargetSource target) : CNamedObject("CSaveReceiver"), source_(std::move(target)) {}

CSaveReceiver::~CSaveReceiver() = default;

int CSaveReceiver::Percent() const { return PercentOf(received_, total_); }

void CSaveReceiver::SendAck() const { SendTransferEvent(kEventTransferAck, OwnIndex()); }

void CSaveReceiver::Finish() {
  // From here on further chunks are ignored. received_ and total_ stay as they are, so Percent
  // still shows 100 after the bytes are released.
  receiving_ = false;
  // A failed write is only logged; the caller acknowledges all the same, so the host's sender
  // comes to its end.
  if (!ReplaceDataFile(target_, bytes_.data(), bytes_.size()))
    LogLine("Save transfer: %s could not be written", target_.c_str());
  bytes_.clear();
  bytes_.shrink_to_fit();
}

int CSaveReceiver::HandleEvent(CKVEvent* event) {
  if (event == nullptr) return 0;
  const int type = event->GetType();
  // Our place in the table moved during a transfer: what came so far was sent for the
  // index we had; ask again under the new one.
  if (receiving_ && index_ != OwnIndex()) {
    LogLine("Save transfer: own index changed from %d to %d; %s asked for again", index_, OwnIndex(),
            target_.c_str());
    // Chunks still on their way are ignored until a new start event arrives, which resets the
    // counts. The current event is still examined below.
    receiving_ = false;
    bytes_.clear();
    index_ = OwnIndex();
    SendTransferEvent(kEventFileRequest, index_);
  }
  if (type != kEventTransferStart && type != kEventTransferChunk) return 0;
  const std::uint32_t from = event->GetOrigin().player;
  if (from != 0 && from != HostId()) {
    ReceivedDropLog().Log(type, "Save transfer: event %d from player %u, not the host, dropped", type, from);
    return 3;
  }
  if (type == kEventTransferStart) {
    const auto* start = dynamic_cast<const CKVEvent_Type201*>(event);
    if (start == nullptr || start->Get(CKVEvent_Type201::kPlayer) != OwnIndex()) return 3;
    const int total = start->Get(CKVEvent_Type201::kFileSize);
    if (total < 0) {
      ReceivedDropLog().Log(type, "Save transfer: start with size %d dropped", total);
      return 3;
    }
    // A transfer still running is given up for the new one.
    bytes_.clear();
    total_ = total;
    received_ = 0;
    index_ = OwnIndex();
    // Called only after the start event has passed its checks, because each call uses up the
    // stored name; an event meant for another player must not consume it.
    target_ = source_ ? source_() : std::string();
    receiving_ = true;
    if (target_.empty()) LogLine("Save transfer: no file named to receive into");
    // No chunk follows an empty file, so it has to be completed here.
    if (total_ == 0) Finish();
    SendAck();
    return 3;
  }
  const auto* chunk = dynamic_cast<const CKVEvent_Type202*>(event);
  if (chunk == nullptr || chunk->Get(CKVEvent_Type202::kPlayer) != OwnIndex()) return 3;
  if (!receiving_) return 3;  // nothing asked for, or it is complete
  const int n = chunk->Get(CKVEvent_Type202::kByteCount);
  // Comparing with the remainder avoids an overflow in received_ + n and keeps received_ from
  // passing total_. At 32768 of 40000, a count of 7232 is accepted and 7233 is dropped.
  if (n < 0 || n > kChunk || n > total_ - received_) {
    ReceivedDropLog().Log(type, "Save transfer: chunk of %d bytes past %d of %d dropped", n, received_, total_);
    return 3;
  }
  std::span<const std::uint8_t> data = FieldBytes(*chunk, CKVEvent_Type202::kData);
  bytes_.insert(bytes_.end(), data.begin(), data.begin() + n);
  received_ += n;
  // The file is written before the acknowledgement goes out, because the last one makes the host
  // announce its settings again, and the client should have the new file by then.
  if (received_ == total_) Finish();
  SendAck();
  return 3;
}

// CBanNotice

CBanNotice::CBanNotice() : CMessageBox(GetText("BAN_HEADER"), GetText("BAN_TEXT"), kErrorLifetime) {}
