// The sound effects loaded at start-up, by sound index.
#pragma once

inline constexpr int kSoundCount = 101;
// File names without folder and extension ("if_click" is "sfx\wave\if_click.wav").
extern const char* const kSoundNames[kSoundCount];

// Loads every sound into g_Sound, each with 63 extra voices.
void LoadSoundTable();
