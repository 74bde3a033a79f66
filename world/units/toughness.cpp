#include "world/units/toughness.h"

namespace {

constexpr int kTroopToughness[kTroopTypeCount] = {1, 5, 2, 20, 1};
constexpr int kShipToughness[kShipTypeCount] = {5, 25, 50};

}  // namespace

int GetTroopToughness(int troopType, const int (&bonus)[kTroopTypeCount]) {
  if (troopType < 0 || troopType >= kTroopTypeCount) return 1;
  return kTroopToughness[troopType] + bonus[troopType];
}

int GetShipToughness(int shipType) {
  if (shipType < 0 || shipType >= kShipTypeCount) return 1;
  return kShipToughness[shipType];
}
