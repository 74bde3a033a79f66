// The audio mixer: voices that share sample blocks, mixed in our own SDL audio callback.
// Without an audio device (or with the dummy driver) the mixer is silent but voices still
// advance with the wall clock, so states are right headless. In manual mode (tests)
// voices advance only through Render.
#pragma once
#include <cstddef>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

struct SampleFormat {
  int channels = 1;        // 1 or 2
  int sampleRate = 22050;  // frames per second
  int bitsPerSample = 16;  // 8 (unsigned) or 16 (signed)
};

// Immutable sample data shared by voices.
struct SampleBlock {
  SampleFormat format;
  std::vector<std::uint8_t> bytes;
  std::size_t Frames() const {
    std::size_t frameBytes = static_cast<std::size_t>(format.channels) * (format.bitsPerSample / 8);
    return frameBytes ? bytes.size() / frameBytes : 0;
  }
};

enum VoiceStatus : unsigned { kVoicePlaying = 1, kVoiceLooping = 4 };

class AudioMixer {
 public:
  static constexpr int kMaxVoices = 8192;
  static constexpr int kOutputRate = 44100;

  enum class Mode { Device, Silent, Manual };

  static AudioMixer& Instance();

  // Opens the device (falls back to Silent when there is none). Manual mode opens none.
  void Open(Mode preferred);
  void Close();
  Mode CurrentMode() const { return mode_; }

  // A voice over a sample block; -1 when no voice is free or the block is empty.
  int CreateVoice(std::shared_ptr<const SampleBlock> block);
  // Another voice over the same block.
  int DuplicateVoice(int voice);
  void ReleaseVoice(int voice);
  bool ValidVoice(int voice) const;

  void Play(int voice, bool loop);
  void Stop(int voice);  // keeps the position
  void SetPosition(int voice, std::size_t frame);
  std::size_t Position(int voice);
  // Attenuation in hundredths of a decibel: 0 full, -10000 silent.
  void SetVolume(int voice, int hundredthsDb);
  // -10000 (left only) .. 10000 (right only): attenuates the other side.
  void SetPan(int voice, int pan);
  void SetFrequency(int voice, std::uint32_t hertz);
  std::uint32_t Frequency(int voice) const;
  // kVoicePlaying, plus kVoiceLooping while looping; 0 when stopped.
  unsigned Status(int voice);
  // A voice that asks for a notice when it plays to its end (music); the notice carries
  // the id. A stop or a new play before the end gives none.
  void SetEndNotice(int voice, bool notify, std::int64_t noticeId = 0);
  // True once per voice that reached its end with a notice asked for.
  bool TakeEndNotice(int& voice, std::int64_t& noticeId);

  // Mixes frames of stereo 16-bit output at kOutputRate (what the device callback does).
  void Render(std::int16_t* out, int frames);

  // Gains for the dB figures (exposed for tests).
  static float GainOf(int hundredthsDb);

 private:
  struct Voice;
  AudioMixer();
  ~AudioMixer();
  void AdvanceSilent();
  static void Callback(void* self, std::uint8_t* stream, int length);

  Mode mode_ = Mode::Silent;
  std::uint32_t deviceId_ = 0;
  std::uint32_t silentClockMs_ = 0;
  std::unique_ptr<Voice[]> voices_;
  std::vector<std::int32_t> mixBuffer_;
  // Where the silent clock renders the output it throws away: frames a piece, kept so that
  // a call does not allocate.
  static constexpr int kSilentPiece = 2048;
  std::vector<std::int16_t> silentScratch_;
  std::atomic<int> pendingNotices_{0};
};

}  // namespace platform
