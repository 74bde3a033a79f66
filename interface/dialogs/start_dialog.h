// The dialog that greets the player when a game has been prepared: the scenario's name and
// opening text under the player's shields and medals. The game waits until it is closed:
// its button sends the start signal (the clock in a single-player game, the player's start
// in a network game), and a hint window follows when the player asked for hints at start.
#pragma once
#include <array>
#include <memory>

#include "widgets/framed_window.h"

class CPicture;
class CScrollList;
class CTextButton;

class CStartDialog : public CFramedWindow {
 public:
  static constexpr int kWidth = 500;
  static constexpr int kSectionCount = 16;
  static constexpr int kTextPieces = 8;
  static constexpr std::size_t kPieceLength = 2047;
  static constexpr int kButtonBottomGap = 16;
  static constexpr int kCloseKey = 13;
  static constexpr const char* kMedalWord = "mon";

  // The sections, the owner's shields and medal, no button yet.
  explicit CStartDialog(int ownerCountry);
  ~CStartDialog() override;

  // "START_NAME" and "START_TEXT", one piece a section from section 0 (pieces between ';').
  void SetText();
  // The layout, the close button centred 16 above the bottom, the window in the layer.
  void AddCloseButton();
  // The layout: the height from the sections, centred a little above the screen's middle,
  // the heading pictures and the sections drawn; the window joins the layer.
  void Rebuild();

  // The button's click (or Enter) starts the game and answers 1; other events go to the
  // window.
  int HandleEvent(CKVEvent* event) override;
  int Draw(int parameter) override;

  CScrollList* Section(int i) const { return sections_.at(static_cast<std::size_t>(i)).get(); }
  CTextButton* CloseButton() const { return close_.get(); }
  int Owner() const { return owner_; }

 private:
  void PlaceButton();
  // The start signal for this machine's role.
  void PostStart();

  std::array<std::unique_ptr<CScrollList>, kSectionCount> sections_;
  int owner_;
  std::unique_ptr<CTextButton> close_;
};

// The game session opens the dialog when a game has been prepared; the in-game menu and the
// dialog open hint windows.
void RegisterStartDialog();
void UnregisterStartDialog();
