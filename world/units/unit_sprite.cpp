/*
 * Keeps the state of a map sprite without drawing it, and tracks the vanishing sprites handed to
 * the draw list. Attribute setters store their value and then call OnAttributesChanged, where a
 * derived sprite can react. CreateUnitSprite picks between the registered factory and this plain
 * class.
 */
#include "world/units/unit_sprite.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "core/draw_list.h"
#include "core/event.h"
#include "core/event_types.h"

namespace {

CUnitSpriteFactory g_UnitSpriteClassFactory = nullptr;

// The vanishing pictures shown, oldest first; each leaves the list as it is deleted.
std::vector<CUnitSprite*>& Vanishing() {
  static std::vector<CUnitSprite*> shown;
  return shown;
}

}  // namespace

CUnitSprite::CUnitSprite() = default;

CUnitSprite::~CUnitSprite() {
  // Whoever deletes the sprite, its entry goes with it, so the list holds no pointer to a deleted
  // sprite.
  if (vanishing_) std::erase(Vanishing(), this);
}

void CUnitSprite::ShowVanishing(std::unique_ptr<CUnitSprite> sprite, int priority) {
  // Returning here destroys the sprite through its unique_ptr; it was not yet listed, so the
  // destructor leaves the list alone.
  if (!sprite || !g_DrawList) return;
  sprite->SetRemoveWhenEnded(true);
  sprite->vanishing_ = true;
  Vanishing().push_back(sprite.get());
  // Ownership ends here: the list above keeps a plain pointer.
  g_DrawList->Add(sprite.release(), priority, 0);
}

void CUnitSprite::DeleteVanishing() {
  // The loop ends because each delete erases the sprite from this list. It must leave the draw
  // list first, or that list would keep a dangling pointer.
  while (!Vanishing().empty()) {
    CUnitSprite* sprite = Vanishing().back();
    if (g_DrawList) g_DrawList->RemoveAll(sprite);
    delete sprite;
  }
}

int CUnitSprite::VanishingCount() { return static_cast<int>(Vanishing().size()); }

void CUnitSprite::SetAll(int culture, int type, int animation, int direction, int level) {
  culture_ = culture;
  type_ = type;
  animation_ = animation;
  direction_ = direction;
  level_ = level;
  // One call after all five are stored, so a derived sprite never sees a half-changed set.
  OnAttributesChanged();
}

void CUnitSprite::SetType(int type) {
  type_ = type;
  OnAttributesChanged();
}

void CUnitSprite::SetAnimation(int animation) {
  animation_ = animation;
  OnAttributesChanged();
}

void CUnitSprite::SetDirection(int direction) {
  direction_ = direction;
  OnAttributesChanged();
}

void CUnitSprite::SetLevel(int level) {
  level_ = level;
  OnAttributesChanged();
}

void CUnitSprite::SetPosition(int x, int y) {
  x_ = x;
  y_ = y;
}

bool CUnitSprite::HitTest(int, int) { return false; }

void CUnitSprite::SetPalette(const char* fileName) { palette_ = fileName ? fileName : ""; }

int CUnitSprite::Draw(int) { return 0; }

int CUnitSprite::HandleEvent(CKVEvent* event) {
  if (removeWhenEnded_ && event && event->GetType() == _CKVEVT_TICK_ANIMATIONS_) return 1;
  return 0;
}

int CUnitSprite::DirectionFromVector(int x0, int y0, int x1, int y1) {
  // Screen y grows downward, so y0 - y1 turns the angle counterclockwise from east. From (0, 0) to
  // (10, -10) it is pi/4, giving e = 2 and north-east.
  double a = std::atan2(static_cast<double>(y0 - y1), static_cast<double>(x1 - x0));
  if (a < 0.0) a += 2.0 * std::numbers::pi;
  // The circle measures 16 here, two per direction. On a shared border the earlier test wins, so 3
  // is north-east; below 1, above 15 and for equal points the answer is east.
  const double e = a * 8.0 / std::numbers::pi;
  if (e >= 1.0 && e <= 3.0) return kDirectionNE;
  if (e >= 3.0 && e <= 5.0) return kDirectionN;
  if (e >= 5.0 && e <= 7.0) return kDirectionNW;
  if (e >= 7.0 && e <= 9.0) return kDirectionW;
  if (e >= 9.0 && e <= 11.0) return kDirectionSW;
  if (e >= 11.0 && e <= 13.0) return kDirectionS;
  if (e >= 13.0 && e <= 15.0) return kDirectionSE;
  return kDirectionE;
}

void SetUnitSpriteClassFactory(CUnitSpriteFactory factory) { g_UnitSpriteClassFactory = factory; }

std::unique_ptr<CUnitSprite> CreateUnitSprite() {
  if (g_UnitSpriteClassFactory) {
    // A factory that returns null falls through to the plain sprite, which keeps the result
    // non-null.
    if (CUnitSprite* sprite = g_UnitSpriteClassFactory())
      return std::unique_ptr<CUnitSprite>(sprite);
  }
  return std::make_unique<CUnitSprite>();
}
