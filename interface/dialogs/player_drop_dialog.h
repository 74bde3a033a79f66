// The player-dropped dialog of a network game: while a player lags, every machine stops its
// game clock and lists the other players, marking those who lag. The host may go on without
// the lagging players once a waiting time has passed, or save the game and end it for
// everyone; a client only waits. The frame makes the dialog, marks it active while a player
// lags and forgets it when none does; the dialog then closes at its next event.
#pragma once
#include <memory>

#include "widgets/drawable.h"
#include "widgets/framed_window.h"

class CFont;
class CScrollList;
class CTextButton;

// One other player of the list: "Lagging" while his counter is high, and his name.
class CPlayerDropEntry : public Drawable {
 public:
  static constexpr int kHeight = 32;
  static constexpr int kLaggingMark = 50;

  CPlayerDropEntry(int countryId, int slot);
  int Draw(int parameter) override;
  int GetHeight() const override { return kHeight; }
  int GetWidth() const override { return 20; }

  int CountryId() const { return countryId_; }
  int Slot() const { return slot_; }

 private:
  int countryId_;
  int slot_;
  CFont* font_;
};

class CPlayerDropDialog : public CFramedWindow {
 public:
  static constexpr int kWidth = 300;
  static constexpr int kRowHeight = 32;
  // Continue is enabled once the waiting counter (raw timer periods) passes this.
  static constexpr int kWaitingPeriods = 989;
  // A lag counter at which the frame finds a player lagging and continue drops him.
  static constexpr int kDropLag = 1000;
  static constexpr const char* kSaveFormat = "scenarios\\save games\\playerdrop%d.kvg";

  CPlayerDropDialog();
  // Clears g_PlayerDropDialog when it is this one; the game clock counts again when the
  // game has begun and no other dialog holds it.
  ~CPlayerDropDialog() override;

  // The window for the session's players (with both buttons on the host), the list of the
  // other ready players; joins the window layer and stops the game clock.
  void Build();
  int HandleEvent(CKVEvent* event) override;
  // Only while active, in an open session whose player count is unchanged.
  int Draw(int parameter) override;

  bool active = false;

  int BuiltPlayerCount() const { return playerCount_; }
  bool SaveRequested() const { return saveRequested_; }
  int WaitingCounter() const { return waiting_; }
  CScrollList* List() const { return list_.get(); }
  CTextButton* SaveQuitButton() const { return saveQuit_.get(); }
  CTextButton* ContinueButton() const { return continue_.get(); }

 private:
  // The buttons at their window places; the offset lets them take screen input.
  void PlaceButtons();
  bool SessionUnchanged() const;
  // The host goes on without every player who lags.
  void DropLaggingPlayers();
  void PostNoWinner();

  CFont* titleFont_;
  int playerCount_ = 0;
  std::unique_ptr<CScrollList> list_;
  std::unique_ptr<CTextButton> saveQuit_;
  std::unique_ptr<CTextButton> continue_;
  bool saveRequested_ = false;
  int waiting_ = 0;
};

// The one dialog, or null.
extern CPlayerDropDialog* g_PlayerDropDialog;

// The frame's step: with a player lagging the dialog is made (when there is none) and marked
// active; otherwise the dialog is marked inactive and forgotten. Nothing without a desktop.
void UpdatePlayerDropDialog(bool lagging);
