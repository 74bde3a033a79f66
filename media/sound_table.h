// The sound effects loaded at start-up, by sound index.
#pragma once
#include "media/sound_names.h"

// Loads every sound into g_Sound, each with 63 extra voices.
void LoadSoundTable();
