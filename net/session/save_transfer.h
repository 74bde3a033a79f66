// The transfer of a scenario or saved game from the host to a client that lacks it or holds
// a different copy, one chunk of at most 16384 bytes per acknowledgement; and the notice a
// banned client shows.
//
//   host                      client
//   201 (index, size)   ->
//                       <-    203 (index)
//   202 (bytes, index, n) ->
//                       <-    203 (index)      ... until every byte is acknowledged,
//   7 (posted locally)                         when the host's set-up screen announces again
//
// Every machine sees every message; each side keeps to the player index it carries.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/named_object.h"
#include "widgets/message_box.h"

class CKVEvent;

// Event types of the transfer.
inline constexpr int kEventSettingsRequest = 7;  // posted locally: send the settings again
inline constexpr int kEventBan = 197;
inline constexpr int kEventFileRequest = 200;
inline constexpr int kEventTransferStart = 201;
inline constexpr int kEventTransferChunk = 202;
inline constexpr int kEventTransferAck = 203;

// The host's side, one per receiving player.
class CSaveSender : public CNamedObject {
 public:
  // Reads "%s.kvg" of the path and sends 201 with the player's index and the size. The
  // sender follows the player by his id: when the record at the index holds another player,
  // the transfer ends.
  CSaveSender(const std::string& path, int playerIndex);
  ~CSaveSender() override;

  // 203 of its player: the next chunk (3), or, once every byte was acknowledged, event 7
  // posted locally and 1 (delete me). 1 as well when its player is no longer at the index.
  // 0 for everything else.
  int HandleEvent(CKVEvent* event) override;

  // The player has left: the record at the index holds another player, or none.
  bool PlayerGone() const;
  int Total() const { return static_cast<int>(bytes_.size()); }
  int Sent() const { return sent_; }
  int PlayerIndex() const { return playerIndex_; }
  // Sent as a percentage, 0 to 100; an empty file counts as all sent.
  int Percent() const;

 private:
  std::vector<std::uint8_t> bytes_;
  int sent_ = 0;
  int playerIndex_;
  int playerId_ = 0;
};

// The client's side, one in the client's set-up screen. The received bytes are kept until
// the last one has come and then replace the target whole, so a transfer cut off half-way
// never leaves an empty or cut file where the old one was.
class CSaveReceiver : public CNamedObject {
 public:
  // Reads and empties the file name the next transfer writes ("%s.kvg" of the announced
  // name); the client's set-up screen keeps it in the front end's start path.
  using TargetSource = std::function<std::string()>;

  explicit CSaveReceiver(TargetSource target);
  ~CSaveReceiver() override;

  // 201 and 202 (3); 0 for the other types. A transfer for another index is consumed
  // without effect. When this machine's own index changed during a transfer, the partial
  // file is dropped and the file asked for again under the new index.
  int HandleEvent(CKVEvent* event) override;

  // A transfer is running.
  bool IsReceiving() const { return receiving_; }
  int Total() const { return total_; }
  int Received() const { return received_; }
  // Received as a percentage, 0 to 100; an empty file counts as all received.
  int Percent() const;
  // The file the running (or last) transfer writes.
  const std::string& Target() const { return target_; }

 private:
  void Finish();
  void SendAck() const;

  TargetSource source_;
  std::string target_;
  std::vector<std::uint8_t> bytes_;
  int total_ = 0;
  int received_ = 0;
  int index_ = -1;  // the own index the transfer was started for
  bool receiving_ = false;
};

// The box a client shows when the host bans it.
class CBanNotice : public CMessageBox {
 public:
  CBanNotice();
};

// Sends one of the one-int events of the transfer (197, 200, 203) to the other machines.
void SendTransferEvent(int type, int value);

// An announced file name a client may receive into: a relative path inside "scenarios"
// (case aside), without a drive, a leading separator or a "." or ".." part.
bool IsScenarioFileName(const std::string& name);
