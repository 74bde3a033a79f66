// The selectable map pictures of the world's objects (buildings, units, constructions,
// sieges, smoke and fire). They are unit sprites of the in-game interface, which registers
// the factory; without it (a game without a screen) no sprite is made and the objects draw
// nothing.
#pragma once
#include <memory>

class CKVEvent;

// Sprite types.
inline constexpr int kSpriteTypeArmy = 0;
inline constexpr int kSpriteTypeNavy = 1;
inline constexpr int kSpriteTypeFirstBuilding = 2;  // church; the eight kinds in order
inline constexpr int kSpriteTypeHammer = 11;
inline constexpr int kSpriteTypePlatta = 12;
inline constexpr int kSpriteTypeSmoke = 13;
inline constexpr int kSpriteTypeFire = 14;

// Palette variants of a sprite's picture.
inline constexpr int kPaletteVariantNormal = 0;
inline constexpr int kPaletteVariantBright = 2;

class IUnitSprite {
 public:
  virtual ~IUnitSprite() = default;

  virtual void SetAll(int culture, int type, int animation, int direction, int level) = 0;
  virtual void SetType(int type) = 0;
  virtual void SetAnimation(int animation) = 0;
  virtual void SetDirection(int direction) = 0;
  virtual void SetLevel(int level) = 0;
  // World position.
  virtual void SetPosition(int x, int y) = 0;
  // Whether the sprite lies under the screen point.
  virtual bool HitTest(int x, int y) = 0;
  virtual void SetPaletteVariant(int variant) = 0;
  virtual int Draw(int parameter) = 0;
  // Animation ticks.
  virtual int HandleEvent(CKVEvent* event) = 0;
};

using UnitSpriteFactory = IUnitSprite* (*)();
// Null removes the factory.
void SetUnitSpriteFactory(UnitSpriteFactory factory);
// A new sprite with the interface's defaults, or null without a factory.
std::unique_ptr<IUnitSprite> MakeUnitSprite();
