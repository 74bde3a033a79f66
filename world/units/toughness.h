// Strength points of one man or one ship by type.
#pragma once

inline constexpr int kTroopTypeCount = 5;  // spear, sword, horse, knight, crossbow
inline constexpr int kShipTypeCount = 3;   // ledung, korr, kravell

// 1, 5, 2, 20, 1 for spear, sword, horse, knight and crossbow, each plus the country's bonus
// for the type; 1 for any other type.
int GetTroopToughness(int troopType, const int (&bonus)[kTroopTypeCount]);
// 5, 25, 50 for ledung, korr and kravell; 1 for any other type.
int GetShipToughness(int shipType);
