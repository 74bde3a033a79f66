// The drawn unit sprites: the world's CUnitSprite with a sprite of its own, whose frames,
// hotspot, speed, palette and drawing mode come from the prototype of its five attributes in
// the unit sprite library, a table of every sprite file of gfx\map\units keyed by the
// attributes written into the file's name. The first drawn sprite made loads the library.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "world/units/unit_sprite.h"

class CPalette;
class CSprite;

struct UnitSpriteKey {
  int type = 15;
  int culture = 1;
  int animation = 7;
  int direction = 8;
  int level = 1;
  bool operator==(const UnitSpriteKey&) const = default;
  // (type + culture x 8 + animation x 32 + direction x 128 + level x 512) on unsigned
  // values, modulo the bucket count.
  std::uint32_t Hash(std::uint32_t buckets) const;
};

// The attributes written into a sprite file's name ("c-bir t-army a-walk d-ne l-3.spr");
// a missing or unknown word gives the attribute's default.
UnitSpriteKey ParseUnitSpriteFileName(std::string_view fileName);

class CDrawnUnitSprite : public CUnitSprite {
 public:
  // Counts itself live (loading the library when it is the first), then takes the
  // prototype of the default attributes when there is one.
  CDrawnUnitSprite();
  ~CDrawnUnitSprite() override;

  int Draw(int parameter) override;
  int HandleEvent(CKVEvent* event) override;
  bool HitTest(int x, int y) override;
  int PictureHeight() const override;
  void SetPalette(const char* fileName) override;
  void SetPaletteVariant(int variant) override;
  void SetZoomShift(int shift) override;
  void SetPosition(int x, int y) override;
  CPoint GetPosition() const override;

  UnitSpriteKey Key() const { return {Type(), Culture(), Animation(), Direction(), Level()}; }
  // Takes the prototype's image, frames, hotspot, speed, palette and static mode, and
  // restarts the animation.
  void UsePrototype(const CDrawnUnitSprite& prototype);
  CSprite& Sprite() const { return *sprite_; }
  // The prototype whose picture is shown; null while it shows the placeholder.
  const CDrawnUnitSprite* Prototype() const { return prototype_; }

 protected:
  void OnAttributesChanged() override;

 private:
  friend class CUnitSpriteLibrary;
  // The palette the sprite draws with: the override, else the prototype's.
  CPalette* DrawPalette() const;

  std::unique_ptr<CSprite> sprite_;
  CPalette* paletteOverride_ = nullptr;
  CPalette* prototypePalette_ = nullptr;
  const CDrawnUnitSprite* prototype_ = nullptr;
};

// The prototypes: 511 buckets of singly linked nodes, new nodes at the head.
class CUnitSpriteLibrary {
 public:
  static constexpr std::uint32_t kBucketCount = 511;
  static constexpr const char* kFolder = "gfx\\map\\units";

  CUnitSpriteLibrary() = default;
  CUnitSpriteLibrary(const CUnitSpriteLibrary&) = delete;
  CUnitSpriteLibrary& operator=(const CUnitSpriteLibrary&) = delete;
  ~CUnitSpriteLibrary() { Clear(); }

  // Every "*.spr" file of the folder, in the listed order (" No sprites found! " without).
  void Load(std::string_view folder = kFolder);
  // Puts the prototype at the head of its key's bucket; the library owns it.
  void Add(CDrawnUnitSprite* prototype);
  // The first prototype of the bucket whose attributes all equal the key; null for none.
  const CDrawnUnitSprite* Find(const UnitSpriteKey& key) const;
  // Deletes every prototype and node.
  void Clear();
  int Count() const { return count_; }

 private:
  struct Node {
    CDrawnUnitSprite* prototype;
    Node* next;
  };
  std::array<Node*, kBucketCount> buckets_{};
  int count_ = 0;
};

// Null until the first drawn sprite is made, and again after FreeUnitSpriteLibrary.
extern CUnitSpriteLibrary* g_UnitSpriteLibrary;
// Drawn unit sprites alive, prototypes included.
extern int g_UnitSpriteLiveCount;

// Frees the library (program shutdown).
void FreeUnitSpriteLibrary();
// Both sprite factories of the world: units and constructions, and the province pictures.
void RegisterUnitSpriteFactories();
void UnregisterUnitSpriteFactories();
