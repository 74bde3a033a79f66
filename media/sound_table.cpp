/*
 * Builds a wave path from each name in the table and loads it through g_Sound.
 */
#include "media/sound_table.h"

#include <cstdio>

#include "media/sound.h"


void LoadSoundTable() {
  if (!g_Sound) return;
  for (int i = 0; i < kSoundCount; ++i) {
    char path[128];
    std::snprintf(path, sizeof path, "sfx\\wave\\%s.wav", kSoundNames[i]);
    g_Sound->Load(i, path, true);
  }
}
