// The display settings of the 41 message types as the settings record keeps them: the
// factory setting and the player's current setting of each type. The message system's
// table reads and writes the current flags here by type number.
#pragma once
#include <array>
#include <cstdint>

#include "core/game_settings.h"

struct MessageTypeFlags {
  std::uint8_t defaultBox;
  std::uint8_t defaultShown;
  std::uint8_t box;    // 1: shown in a box (proposals: opened at once); 0: a log line (tab)
  std::uint8_t shown;  // 0: not shown at all
};

// Indexed by message type 0 to 40; the current flags start as the factory setting.
extern std::array<MessageTypeFlags, kMessageTypeCount> g_MessageTypeFlags;

// Record bytes 12 + type (shown) and 53 + type (box) into the current flags.
void LoadMessageSettings(const CGameSettingsRecord& record);
// The current flags into the record.
void StoreMessageSettings(CGameSettingsRecord& record);
// The same with the record of g_GameSettings (nothing when there is none).
void LoadMessageSettings();
void StoreMessageSettings();
