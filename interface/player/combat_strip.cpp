/*
 * Draws one side of a battle or siege as a row of pictures running to the right. The three side
 * methods share one frame: DrawStart, then DrawCounted for the figures, then DrawEnd. Each step
 * moves the pen x, passed by reference, so the next piece starts where the last one ended. The
 * pictures are loaded once and owned here; a null one is skipped and takes no width.
 */
#include "interface/player/combat_strip.h"

#include <string>

#include "media/font.h"
#include "media/graphics.h"
#include "media/picture.h"
#include "world/combat/combat_side.h"
#include "world/units/land_unit.h"
#include "world/units/naval_unit.h"

namespace {

constexpr const char* kFolder = "gfx\\interface\\combat\\";
// The pictures of spear, sword, horse, knight and crossbow.
constexpr const char* kTroopFiles[kTroopTypeCount] = {"combat_army1.bmp", "combat_army3.bmp",
                                                      "combat_army4.bmp", "combat_army5.bmp",
                                                      "combat_army2.bmp"};

std::unique_ptr<CPicture> Load(const std::string& name) {
  return std::make_unique<CPicture>((kFolder + name).c_str());
}

std::uint16_t NumberColour() { return CGraphics::MakeColour(248, 217, 77); }

}  // namespace

CCombatStrip::CCombatStrip() {
  left_ = Load("combat_bar_left.bmp");
  shieldBackground_ = Load("combat_shield_bg.bmp");
  right_ = Load("combat_bar_right.bmp");
  for (int type = 0; type < kTroopTypeCount; ++type) troops_[type] = Load(kTroopFiles[type]);
  for (int type = 0; type < kShipTypeCount; ++type)
    ships_[type] = Load("combat_navy" + std::to_string(type + 1) + ".bmp");
  siege_ = Load("combat_siege.bmp");
  weight_ = Load("combat_weight.bmp");
  // Not owned, so Release leaves it alone. When it is null the pictures are drawn without numbers.
  font_ = FindFont(kFont);
}

CCombatStrip::~CCombatStrip() { Release(); }

// May run more than once, as the destructor calls it again: resetting an empty unique_ptr does
// nothing.
void CCombatStrip::Release() {
  left_.reset();
  shieldBackground_.reset();
  right_.reset();
  for (auto& picture : troops_) picture.reset();
  for (auto& picture : ships_) picture.reset();
  siege_.reset();
  weight_.reset();
}

void CCombatStrip::DrawStart(int& x, int y, CPicture* shield) {
  if (left_) {
    left_->SetPosition(x, y);
    left_->Draw(0);
    x += left_->GetWidth();
  }
  if (shieldBackground_) {
    shieldBackground_->SetPosition(x, y);
    shieldBackground_->Draw(0);
  }
  if (shield) {
    shield->SetPosition(x, y + kShieldOffset);
    shield->Draw(0);
  }
  // Only the background moves the pen, and only after the shield is drawn, because the shield lies
  // on top of it at the same x.
  if (shieldBackground_) x += shieldBackground_->GetWidth();
}

void CCombatStrip::DrawCounted(int& x, int y, CPicture* picture, const char* text) {
  if (!picture) return;
  picture->SetPosition(x, y);
  picture->Draw(0);
  // With x at 100 and a width of 40, the number is centred at 120 and the pen moves to 140, even
  // when no number could be drawn.
  const int width = picture->GetWidth();
  if (font_ && g_BackBuffer) font_->DrawCentredShadow(text, x + width / 2, y + kNumberOffset, g_BackBuffer, NumberColour());
  x += width;
}

void CCombatStrip::DrawEnd(int& x, int y) {
  if (!right_) return;
  right_->SetPosition(x, y);
  right_->Draw(0);
  x += right_->GetWidth();
}

void CCombatStrip::DrawArmySide(int& x, int y, const int troops[kTroopTypeCount], CPicture* shield) {
  DrawStart(x, y, shield);
  for (int type = 0; type < kTroopTypeCount; ++type) {
    if (troops[type] != 0) DrawCounted(x, y, troops_[type].get(), std::to_string(troops[type]).c_str());
  }
  const int size = GetCargoSizeOfTroops(troops);
  if (size > 0) DrawCounted(x, y, weight_.get(), std::to_string(size).c_str());
  DrawEnd(x, y);
}

void CCombatStrip::DrawFleetSide(int& x, int y, const int ships[kShipTypeCount], CPicture* shield, int load) {
  DrawStart(x, y, shield);
  for (int type = 0; type < kShipTypeCount; ++type) {
    if (ships[type] != 0) DrawCounted(x, y, ships_[type].get(), std::to_string(ships[type]).c_str());
  }
  const std::string figure = FleetFigure(ships, load);
  if (!figure.empty()) DrawCounted(x, y, weight_.get(), figure.c_str());
  DrawEnd(x, y);
}

void CCombatStrip::DrawSiegeSide(int& x, int y, const CCombatSide& fortress, CPicture* shield) {
  DrawStart(x, y, shield);
  // Unlike the unit types, the strength is shown even at 0.
  DrawCounted(x, y, siege_.get(), std::to_string(fortress.CurrentStrength()).c_str());
  DrawEnd(x, y);
}

std::string CCombatStrip::FleetFigure(const int ships[kShipTypeCount], int load) {
  // A load of 5 in a capacity of 20 gives "5/20", and no load gives "20". Without capacity the
  // empty result makes DrawFleetSide leave out the weight picture.
  const int capacity = GetShipCapacity(ships);
  if (capacity <= 0) return {};
  return load != 0 ? std::to_string(load) + "/" + std::to_string(capacity) : std::to_string(capacity);
}
