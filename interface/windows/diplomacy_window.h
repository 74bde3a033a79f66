// The window through which the human player deals with another country: the state of the
// two countries' relation with its illustration, both shields, how third countries stand
// with the other country, and one button per diplomatic action. Every action only asks: the
// request goes to the host, and what it decides comes back as messages and pop-ups.
#pragma once
#include <vector>

#include "widgets/button_window.h"

class CDiplomacyWindow : public CButtonWindow {
 public:
  static constexpr int kWidth = 320;
  static constexpr int kTop = 32;
  static constexpr int kButtonWidth = 256;
  // The buttons start this far below the top of the shield row.
  static constexpr int kButtonsBelowRow = 128;
  // The third countries the shield row has room for.
  static constexpr int kRowSlots = 5;
  static constexpr int kFirstValueSection = 3;
  static constexpr int kWarSound = 26;
  static constexpr const char* kWeddingFile = "gfx\\interface\\diplomacy\\wedding.bmp";

  // Button ids.
  enum : int {
    kWar = 0,
    kPeace = 1,
    kClose = 2,
    kAlly = 3,
    kMarriage = 4,
    kDivorce = 5,
    kGift = 6,
    kInsult = 7,
    kFeast = 8,
    kLeave = 9,
  };
  // The action codes of CCountry::RequestRelationChange.
  static constexpr int kGiftAction = 4;
  static constexpr int kInsultAction = 5;

  // The player's current info window for the other country (1..64).
  explicit CDiplomacyWindow(int otherCountry);

  void Rebuild() override;
  // The button's request through the local player's country; ids 0 to 9 close the window.
  int OnButton(int id) override;
  bool IsButtonDisabled(int id) override;
  const char* GetButtonRollover(int id) override;

  int OtherCountry() const { return other_; }
  // The top of the shield row in the last layout.
  int RowTop() const { return rowTop_; }
  // The third countries shown in the row, in id order.
  const std::vector<int>& RowCountries() const { return row_; }
  // Where the wedding pictures were drawn in the last layout (window coordinates).
  const std::vector<CPoint>& WeddingPlaces() const { return weddings_; }

  // The third countries for the row: every existing country that is not the player's, is
  // still in the game and is not the other country; when more than five, those at war,
  // allied or married with the other country first, then the largest relation values in
  // size, ties by id. In id order.
  static std::vector<int> ChooseRowCountries(int otherCountry, int playerCountry);

 private:
  int other_;
  int rowTop_ = 0;
  std::vector<int> row_;
  std::vector<CPoint> weddings_;
};
