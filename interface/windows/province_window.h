// The info window of one building in one of the player's provinces: its title, a close-up
// by the building's level class, ten level lamps, a short economic text for some kinds, and
// the buttons that raise the building a level, take its once-a-year good or bad action,
// recruit troops (castle, barrack) or build ships (harbour). Every button only asks the
// player's country to post a request; the host decides. Every action closes the window.
#pragma once

#include "widgets/button_window.h"

class CProvinceWindow : public CButtonWindow {
 public:
  static constexpr int kWidth = 320;
  static constexpr int kKindButtonWidth = 256;
  static constexpr int kLamps = 10;
  // Button ids.
  static constexpr int kImproveButton = 0;
  static constexpr int kCloseButton = 1;
  static constexpr int kSpearButton = 2;
  static constexpr int kSwordButton = 3;
  static constexpr int kHorseButton = 4;
  static constexpr int kKnightButton = 5;
  static constexpr int kCrossbowButton = 6;
  static constexpr int kGoodButton = 7;
  static constexpr int kBadButton = 8;
  static constexpr int kKravellButton = 10;
  static constexpr int kKorrButton = 11;
  static constexpr int kLedungButton = 12;

  // Building kind 0 to 7 (church, castle, market, farm, town, barrack, fortress, harbour)
  // in the province; registered, so it becomes the player's info window. The creator calls
  // Rebuild at once.
  CProvinceWindow(int kind, int province);

  void Rebuild() override;
  // Ids 0 to 8 and 10 to 12: the action, then 1 (the window goes); any other id 0.
  int OnButton(int id) override;
  bool IsButtonDisabled(int id) override;
  // A text of the text database, "" or null (the close button).
  const char* GetButtonRollover(int id) override;

  int Kind() const { return kind_; }
  int ProvinceId() const { return province_; }
  // Where the layout put the information text's section (3) and how far its lines reach;
  // the lamps' row.
  int InfoTextY() const { return infoY_; }
  int InfoTextBottom() const { return infoBottom_; }
  int LampsY() const { return lampsY_; }

  // The key of a disabled improvement button by the building check's code; null for the
  // empty text.
  static const char* DisabledImprovementKey(int kind, int code);
  // The key of a disabled recruit button (troop type 0 to 4) by the type check's code and
  // whether one batch is affordable.
  static const char* DisabledTroopKey(int type, int code, bool affordable);
  // The same for a ship button (ship type 0 to 2).
  static const char* DisabledShipKey(int type, int code, bool affordable);
  // The troop type of a recruit button and the ship type of a ship button; -1 for others.
  static int TroopTypeOf(int id);
  static int ShipTypeOf(int id);

 private:
  int kind_;
  int province_;
  int infoY_ = 0;
  int infoBottom_ = 0;
  int lampsY_ = 0;
};
