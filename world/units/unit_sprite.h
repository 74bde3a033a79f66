// The map picture of a unit, a construction or a vanishing unit, as the world sees it: the
// five attributes that choose its prototype (culture, type, animation, direction, level),
// its world position, palette and zoom. The in-game interface derives the drawn sprite
// from this class and registers a factory; without one the sprite keeps its state and
// draws nothing.
#pragma once
#include <memory>
#include <string>

#include "core/element.h"
#include "media/point.h"
#include "world/map/map_sprite.h"

// Animations.
inline constexpr int kSpriteAnimNormal = 0;
inline constexpr int kSpriteAnimStand = 1;
inline constexpr int kSpriteAnimWalk = 2;
inline constexpr int kSpriteAnimExpand = 3;
inline constexpr int kSpriteAnimFire = 4;
inline constexpr int kSpriteAnimDeath = 5;
inline constexpr int kSpriteAnimSink = 6;
// Directions 0..7 are n, ne, e, se, s, sw, w, nw; 8 is the facing of standing units.
inline constexpr int kDirectionN = 0;
inline constexpr int kDirectionNE = 1;
inline constexpr int kDirectionE = 2;
inline constexpr int kDirectionSE = 3;
inline constexpr int kDirectionS = 4;
inline constexpr int kDirectionSW = 5;
inline constexpr int kDirectionW = 6;
inline constexpr int kDirectionNW = 7;
inline constexpr int kDirectionStanding = 8;

class CUnitSprite : public CElement, public IUnitSprite {
 public:
  // Culture 1, type 15, animation 7, direction 8, level 1, at (0, 0).
  CUnitSprite();
  ~CUnitSprite() override;
  CUnitSprite(const CUnitSprite&) = delete;
  CUnitSprite& operator=(const CUnitSprite&) = delete;

  void SetAll(int culture, int type, int animation, int direction, int level) override;
  void SetType(int type) override;
  void SetAnimation(int animation) override;
  void SetDirection(int direction) override;
  void SetLevel(int level) override;
  void SetPosition(int x, int y) override;
  virtual CPoint GetPosition() const { return {x_, y_}; }
  // Without a picture nothing is hit.
  bool HitTest(int x, int y) override;
  void SetPaletteVariant(int variant) override { paletteVariant_ = variant; }
  // The palette file that replaces every prototype's palette.
  virtual void SetPalette(const char* fileName);
  virtual void SetZoomShift(int shift) { zoomShift_ = shift; }
  // The picture's height; 0 without a picture.
  virtual int PictureHeight() const { return 0; }
  // Draws nothing; answers 0.
  int Draw(int parameter) override;
  // Without a picture there is no animation to play: a sprite that is to be removed when
  // its animation ends answers 1 on the first animation tick; otherwise 0.
  int HandleEvent(CKVEvent* event) override;

  void SetRemoveWhenEnded(bool remove) { removeWhenEnded_ = remove; }
  bool RemoveWhenEnded() const { return removeWhenEnded_; }

  // The pictures of vanishing units. Shown, a picture plays its animation in the draw list,
  // which deletes it at the end; without a draw list it is deleted at once. The pictures
  // still playing belong to the game and go with it: DeleteVanishing takes them out of the
  // draw list and deletes them.
  static void ShowVanishing(std::unique_ptr<CUnitSprite> sprite, int priority);
  static void DeleteVanishing();
  // The pictures shown and not yet deleted.
  static int VanishingCount();

  int Culture() const { return culture_; }
  int Type() const { return type_; }
  int Animation() const { return animation_; }
  int Direction() const { return direction_; }
  int Level() const { return level_; }
  int PaletteVariant() const { return paletteVariant_; }
  int ZoomShift() const { return zoomShift_; }
  const std::string& PaletteName() const { return palette_; }

  // The direction 0..7 of the vector from the first point to the second (screen y grows
  // downward).
  static int DirectionFromVector(int x0, int y0, int x1, int y1);

 protected:
  // After any attribute changed: the drawn sprite switches to the matching prototype.
  virtual void OnAttributesChanged() {}

 private:
  int culture_ = 1;
  int type_ = 15;
  int animation_ = 7;
  int direction_ = kDirectionStanding;
  int level_ = 1;
  int x_ = 0;
  int y_ = 0;
  int paletteVariant_ = kPaletteVariantNormal;
  int zoomShift_ = 0;
  bool removeWhenEnded_ = false;
  bool vanishing_ = false;
  std::string palette_;
};

using CUnitSpriteFactory = CUnitSprite* (*)();
// The interface's drawn sprites; null restores the plain state-only sprite.
void SetUnitSpriteClassFactory(CUnitSpriteFactory factory);
// A new sprite from the registered factory, else a plain one. Never null.
std::unique_ptr<CUnitSprite> CreateUnitSprite();
