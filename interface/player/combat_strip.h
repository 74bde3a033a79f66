// The strength strips of the sides of a battle or siege, drawn under the map by the
// player's country: for each side a left end, the side's shield, one picture per unit type
// present with its count, a weight or capacity figure, and a right end.
#pragma once
#include <array>
#include <memory>
#include <string>

#include "world/units/toughness.h"

class CFont;
class CPicture;
class CCombatSide;

class CCombatStrip {
 public:
  static constexpr const char* kFont = "gfx\\fonts\\garamond14bold.bmp";
  // Numbers stand centred on their picture, this far below the strip's top.
  static constexpr int kNumberOffset = 72;
  static constexpr int kShieldOffset = 16;

  // Loads the thirteen pictures; the font is shared and only looked up.
  CCombatStrip();
  ~CCombatStrip();
  CCombatStrip(const CCombatStrip&) = delete;
  CCombatStrip& operator=(const CCombatStrip&) = delete;

  // Each advances the pen x as it draws. Troops in the order spear, sword, horse, knight,
  // crossbow; ships ledung, korr, kravell.
  void DrawArmySide(int& x, int y, const int troops[kTroopTypeCount], CPicture* shield);
  void DrawFleetSide(int& x, int y, const int ships[kShipTypeCount], CPicture* shield, int load);
  void DrawSiegeSide(int& x, int y, const CCombatSide& fortress, CPicture* shield);
  // The figure of a fleet: its capacity, "load/capacity" while it carries troops; "" for no
  // capacity.
  static std::string FleetFigure(const int ships[kShipTypeCount], int load);
  // Deletes the pictures; drawing afterwards draws nothing.
  void Release();

 private:
  void DrawStart(int& x, int y, CPicture* shield);
  // The picture at the pen with the text centred under it; the pen moves by its width.
  void DrawCounted(int& x, int y, CPicture* picture, const char* text);
  void DrawEnd(int& x, int y);

  std::unique_ptr<CPicture> left_;
  std::unique_ptr<CPicture> shieldBackground_;
  std::unique_ptr<CPicture> right_;
  std::array<std::unique_ptr<CPicture>, kTroopTypeCount> troops_;
  std::array<std::unique_ptr<CPicture>, kShipTypeCount> ships_;
  std::unique_ptr<CPicture> siege_;
  std::unique_ptr<CPicture> weight_;
  CFont* font_ = nullptr;
};
