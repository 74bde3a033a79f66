// A sound object for tests: nothing is played, every effect asked for is recorded.
#pragma once
#include <vector>

#include "media/sound.h"

namespace testing_support {

class RecordingSound : public CSoundBase {
 public:
  bool Load(int, const char*, bool) override { return true; }
  void Release(int) override {}
  void Play(int index, int, int, int) override { played.push_back(index); }
  void PlayEffect(int index) override { played.push_back(index); }
  void Stop(int) override {}
  void Pause(int) override {}
  void Resume(int) override {}
  void SetFrequency(int, int) override {}
  void SetPan(int, int) override {}
  void SetVolume(int, int) override {}
  bool IsPlaying(int) override { return false; }

  std::vector<int> played;
};

}  // namespace testing_support
