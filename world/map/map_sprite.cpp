/*
 * Holds one registered factory function and makes sprites through it, passing ownership of each to
 * the caller.
 */
#include "world/map/map_sprite.h"

namespace {

UnitSpriteFactory g_UnitSpriteFactory = nullptr;

}  // namespace

void SetUnitSpriteFactory(UnitSpriteFactory factory) { g_UnitSpriteFactory = factory; }

std::unique_ptr<IUnitSprite> MakeUnitSprite() {
  return std::unique_ptr<IUnitSprite>(g_UnitSpriteFactory ? g_UnitSpriteFactory() : nullptr);
}
