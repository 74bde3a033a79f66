// Plays one sound index through g_Sound; run it in the game's data folder.
// usage: play_sound [index]
#include <cstdio>
#include <cstdlib>

#include "media/sound.h"
#include "media/sound_table.h"
#include "platform/audio.h"
#include "platform/timer.h"

int main(int argc, char** argv) {
  // Text that is not a number makes atoi return 0, which plays sound 0.
  int index = argc > 1 ? std::atoi(argv[1]) : 0;
  if (index < 0 || index >= kSoundCount) {
    std::fprintf(stderr, "index 0 to %d\n", kSoundCount - 1);
    return 2;
  }
  CDirectSound sound;
  g_Sound = &sound;
  char path[128];
  // A longer path is cut to 127 characters plus the terminator instead of overrunning the buffer.
  std::snprintf(path, sizeof path, "sfx\\wave\\%s.wav", kSoundNames[index]);
  if (!sound.Load(index, path, true)) return 1;
  bool device = platform::AudioMixer::Instance().CurrentMode() == platform::AudioMixer::Mode::Device;
  std::printf("playing %s (%s)\n", path, device ? "audio device" : "no device: silent mixer");
  sound.PlayEffect(index);
  // Playback goes on while main waits here, because `sound` is a local and would be destroyed on
  // return.
  while (sound.IsPlaying(index)) {
    std::printf("voice 0 at frame %zu\n",
                platform::AudioMixer::Instance().Position(sound.MixerVoice(index, 0)));
    platform::SleepMs(100);
  }
  g_Sound = nullptr;
  return 0;
}
