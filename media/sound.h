// Sound effects by sound index: 64 voices per loaded sound, sharing the wave data.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Plays sound effects by integer index behind an abstract interface, with one implementation that
// keeps its sounds in slots. An index leads to a slot, and a slot holds the records of up to 64
// mixer voices, each with its own state and looping flag. Callers go through the global g_Sound
// pointer, so they depend on the base class alone.
class CSoundBase {
 public:
  virtual ~CSoundBase() = default;
  virtual bool Load(int index, const char* file, bool duplicates) = 0;
  virtual void Release(int index) = 0;
  virtual void Play(int index, int loop, int volume, int pan) = 0;
  virtual void PlayOneOf5(int a, int b, int c, int d, int e);
  virtual void PlayOneOf4(int a, int b, int c, int d);
  virtual void PlayOneOf3(int a, int b, int c);
  virtual void PlayOneOf2(int a, int b);
  virtual void PlayEffect(int index);
  virtual void Stop(int index) = 0;
  virtual void Pause(int index) = 0;
  virtual void Resume(int index) = 0;
  virtual void SetFrequency(int index, int hertz) = 0;
  virtual void SetPan(int index, int pan) = 0;
  // Not pure like the other setters: a class that does not override it ignores the call.
  virtual void SetVolumeAll(int) {}
  virtual void SetVolume(int index, int volume) = 0;
  virtual bool IsPlaying(int index) = 0;
};

class CDirectSound : public CSoundBase {
 public:
  static constexpr int kSlots = 1024;
  static constexpr int kVoices = 64;
  static constexpr int kIndices = 65536;

  CDirectSound();
  ~CDirectSound() override;

  bool Load(int index, const char* file, bool duplicates) override;
  void Release(int index) override;
  void Play(int index, int loop, int volume, int pan) override;
  void Stop(int index) override;
  void Pause(int index) override;
  void Resume(int index) override;
  void SetFrequency(int index, int hertz) override;
  void SetPan(int index, int pan) override;
  void SetVolumeAll(int volume) override;
  void SetVolume(int index, int volume) override;
  bool IsPlaying(int index) override;

  // For tests and tools: the mixer voice behind voice v of an index (-1 none), its
  // recorded state (0 stopped, 1 playing, 2 paused) and the slot of an index.
  int MixerVoice(int index, int v) const;
  int VoiceState(int index, int v) const;
  int SlotOf(int index) const;
  int SlotCount() const { return slotCount_; }

 private:
  struct VoiceRecord {
    int mixerVoice = -1;
    int state = 0;
    bool looping = false;
  };
  struct Slot {
    std::array<VoiceRecord, kVoices> voices;
    std::string name = "empty";
  };
  Slot* SlotFor(int index);
  // Voice 1 answers for all the extra voices, so a slot must hold either voice 0 alone or the full
  // set; a partly filled slot would still count as 64. Mixer voice 0 is a real voice, hence the
  // test against 0 and not above it.
  bool MultiVoice(const Slot& s) const { return s.voices[1].mixerVoice >= 0; }
  // A slot without a single mixer voice also counts as 1, so voice 0 may itself be -1.
  int VoiceCount(const Slot& s) const { return MultiVoice(s) ? kVoices : 1; }

  std::vector<Slot> slots_;
  int slotCount_ = 0;
  std::vector<int> indexTable_;
};

extern CSoundBase* g_Sound;
