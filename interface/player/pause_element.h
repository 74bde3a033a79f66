// The pause state of the running game, on every machine: the pause events stop and restart
// the game clock, a network pause takes hold after a 5-second warning and is ended by its
// player's next pause, the other machines count 30 seconds before they say the game is
// paused, and the pausing player may pause again only when the re-arm dated five years on
// arrives. A message box's pause (slot -2, never sent) is a hold of its own: the clock runs
// only while neither the player's pause nor a box holds it.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "core/element.h"

class CPlayerCountry;
class CTimedMessage;

class CPauseElement : public CElement {
 public:
  static constexpr int kBoxSlot = -2;
  static constexpr int kMaxSlots = 16;
  static constexpr int kWarningSeconds = 5;
  static constexpr int kRemovalSeconds = 30;
  static constexpr int kRearmYears = 5;
  static constexpr int kNoticeWidth = 300;
  static constexpr int kPauseButton = 37;
  static constexpr const char* kFont = "gfx\\fonts\\garamond14bold.bmp";

  // Not paused, no text, no timer, no notice; the pause available.
  explicit CPauseElement(CPlayerCountry* owner);
  ~CPauseElement() override;

  // The pause events (others while paused drive the timers); 3 when the event was the
  // element's.
  int HandleEvent(CKVEvent* event) override;
  // The pause texts at the top of the screen.
  int Draw(int parameter) override;

  // The game is held: by a player's pause or by a message box.
  bool IsPaused() const { return paused_ || boxHold_; }
  bool IsPlayerPaused() const { return paused_; }
  bool BoxHold() const { return boxHold_; }
  int PausedSlot() const { return slot_; }
  bool InTimeoutPhase() const { return timeoutPhase_; }
  bool MayRemove() const { return mayRemove_; }
  bool PauseAvailable() const { return pauseAvailable_; }
  const std::string& DisplayText() const { return text_; }
  CTimedMessage* Timer() const { return timer_.get(); }
  // The notice window of another player's pause; null when there is none (or it has gone).
  class CFramedWindow* Notice() const;
  // The text Draw shows now; empty for none.
  std::string ShownText() const;

  // Whether the slot may pause: a player of the open session (at most 16), this machine's
  // own slot without a session, and the boxes' slot only without one.
  static bool IsValidSlot(int slot);

 private:
  int HandleWhilePaused(int type, int slot);
  void CloseNotice();
  void SetButtonTexts(const char* upper);

  CPlayerCountry* owner_;
  int slot_ = 0;
  bool paused_ = false;
  bool boxHold_ = false;
  bool mayRemove_ = false;
  bool pauseAvailable_ = true;
  bool timeoutPhase_ = true;
  std::string text_;
  std::unique_ptr<CTimedMessage> timer_;
  // The notice window by its serial: a window the layer has deleted is never touched.
  std::uint64_t notice_ = 0;
};
