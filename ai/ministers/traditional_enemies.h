// The traditional enemies of the six great powers (country ids 1 to 6): the countries a
// great power at peace looks at first, in order. Kept apart so the content check can hold
// the scenarios to it.
#pragma once
#include <array>

inline constexpr int kTraditionalEnemyPowers = 6;
inline constexpr int kTraditionalEnemiesPerPower = 3;

// Row i: the enemies of country id i + 1.
inline constexpr std::array<std::array<int, kTraditionalEnemiesPerPower>, kTraditionalEnemyPowers>
    kTraditionalEnemies = {{
        {10, 11, 14},
        {32, 30, 31},
        {46, 43, 50},
        {26, 23, 24},
        {17, 21, 49},
        {39, 36, 41},
    }};
