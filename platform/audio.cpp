/*
 * Mixes a fixed pool of voices, each playing a shared sample block, into 16-bit stereo, and tracks
 * positions and end notices. The main thread changes voices through atomics. Render reads those
 * and writes back positions, run by the SDL callback when a device is open. In silent mode there
 * is no callback: calls such as Play, Position, Status and TakeEndNotice first run AdvanceSilent,
 * which moves voices by the elapsed wall time. Open must come before device output, and a voice
 * index is valid from CreateVoice until ReleaseVoice.
 */
#include "platform/audio.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/timer.h"

namespace platform {

struct AudioMixer::Voice {
  // Owned by the main thread; the callback only reads `block` while `allocated` is set.
  std::shared_ptr<const SampleBlock> block;
  std::atomic<bool> allocated{false};
  // 0 stopped, 1 playing, 2 looping.
  std::atomic<int> state{0};
  // Position in frames, 32.32 fixed point; written by the mixer.
  std::atomic<std::uint64_t> position{0};
  // A position asked for by the main thread, taken by the mixer; -1 none.
  std::atomic<std::int64_t> requested{-1};
  std::atomic<float> gainLeft{1.0f};
  std::atomic<float> gainRight{1.0f};
  std::atomic<std::uint32_t> frequency{22050};
  std::atomic<bool> notify{false};
  // Set once when a voice with notify runs out. Each change from false to true is matched by one
  // increment of pendingNotices_, so whoever clears it must also decrement.
  std::atomic<bool> ended{false};
  std::atomic<std::int64_t> noticeId{0};
  // Kept in hundredths of a decibel beside pan, so that a change to either can recompute both
  // gains. The mixer reads only the gains.
  int volume = 0;
  int pan = 0;
};

namespace {

// Main-thread work that frees data the callback may be reading runs under the device lock.
class DeviceLock {
 public:
  // A zero id means no open device, hence no callback to exclude, and the lock does nothing.
  explicit DeviceLock(std::uint32_t id) : id_(id) {
    if (id_) SDL_LockAudioDevice(id_);
  }
  ~DeviceLock() {
    if (id_) SDL_UnlockAudioDevice(id_);
  }

 private:
  std::uint32_t id_;
};

// Returns 8-bit and 16-bit samples on one scale. Unsigned 8-bit data is centred on 128, so 255
// becomes 127 * 256 = 32512; 16-bit data is little-endian. The channel is capped at the last one
// present, so a mono block feeds both sides.
float SampleAt(const SampleBlock& b, std::size_t frame, int channel) {
  int ch = std::min(channel, b.format.channels - 1);
  std::size_t i = frame * b.format.channels + ch;
  if (b.format.bitsPerSample == 8) return (static_cast<int>(b.bytes[i]) - 128) * 256.0f;
  std::int16_t v = static_cast<std::int16_t>(b.bytes[i * 2] | (b.bytes[i * 2 + 1] << 8));
  return static_cast<float>(v);
}

}  // namespace

AudioMixer& AudioMixer::Instance() {
  static AudioMixer mixer;
  return mixer;
}

AudioMixer::AudioMixer() : voices_(new Voice[kMaxVoices]) {}

AudioMixer::~AudioMixer() { Close(); }

// Attenuation in hundredths of a decibel to an amplitude factor: -600 gives 10^(-0.3), about 0.5.
// The lower limit is exact silence, and positive values never amplify.
float AudioMixer::GainOf(int hundredthsDb) {
  if (hundredthsDb <= -10000) return 0.0f;
  if (hundredthsDb >= 0) return 1.0f;
  return std::pow(10.0f, static_cast<float>(hundredthsDb) / 2000.0f);
}

void AudioMixer::Open(Mode preferred) {
  Close();
  silentClockMs_ = MonotonicMs();
  if (preferred != Mode::Device) {
    mode_ = preferred;
    return;
  }
  // Silent is set first, so every early return below leaves a working mixer that only keeps time.
  mode_ = Mode::Silent;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  const char* driver = SDL_GetCurrentAudioDriver();
  // These drivers produce no audible output, so the silent clock takes their place.
  if (!driver || SDL_strcmp(driver, "dummy") == 0 || SDL_strcmp(driver, "disk") == 0) return;
  SDL_AudioSpec want{}, have{};
  want.freq = kOutputRate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = &AudioMixer::Callback;
  want.userdata = this;
  // No format changes are allowed, so SDL converts if needed and the callback can rely on 16-bit
  // stereo at kOutputRate.
  deviceId_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (deviceId_ == 0) return;
  // The callback never allocates: its buffer is sized for the device's block now.
  mixBuffer_.assign(static_cast<std::size_t>(std::max<int>(have.samples, 4096)) * 2, 0);
  mode_ = Mode::Device;
  // The device opens paused. Starting it last ensures the callback finds the buffer and mode
  // ready.
  SDL_PauseAudioDevice(deviceId_, 0);
}

void AudioMixer::Close() {
  if (deviceId_) {
    SDL_CloseAudioDevice(deviceId_);
    deviceId_ = 0;
  }
  mode_ = Mode::Silent;
}

bool AudioMixer::ValidVoice(int voice) const {
  return voice >= 0 && voice < kMaxVoices && voices_[voice].allocated.load(std::memory_order_acquire);
}

int AudioMixer::CreateVoice(std::shared_ptr<const SampleBlock> block) {
  // An empty block is refused because Render takes positions modulo the block length, which must
  // not be zero.
  if (!block || block->Frames() == 0) return -1;
  for (int i = 0; i < kMaxVoices; ++i) {
    Voice& v = voices_[i];
    if (v.allocated.load(std::memory_order_relaxed)) continue;
    v.block = std::move(block);
    v.state.store(0);
    v.position.store(0);
    v.requested.store(-1);
    v.gainLeft.store(1.0f);
    v.gainRight.store(1.0f);
    v.volume = 0;
    v.pan = 0;
    v.frequency.store(static_cast<std::uint32_t>(v.block->format.sampleRate));
    v.notify.store(false);
    // A notice left by the slot's previous user is dropped, along with its count.
    if (v.ended.exchange(false)) pendingNotices_.fetch_sub(1);
    // Published last with release order: a mixer that sees the flag also sees the block and the
    // settings above.
    v.allocated.store(true, std::memory_order_release);
    return i;
  }
  return -1;
}

// The copy shares the sample data and takes over the frequency, but starts stopped at frame 0 with
// full volume and centred pan.
int AudioMixer::DuplicateVoice(int voice) {
  if (!ValidVoice(voice)) return -1;
  int copy = CreateVoice(voices_[voice].block);
  if (copy >= 0) SetFrequency(copy, Frequency(voice));
  return copy;
}

void AudioMixer::ReleaseVoice(int voice) {
  if (!ValidVoice(voice)) return;
  Voice& v = voices_[voice];
  v.state.store(0);
  // Taking the lock waits for a running callback, so the block cannot be freed while it is being
  // mixed.
  DeviceLock lock(deviceId_);
  v.allocated.store(false, std::memory_order_release);
  v.block.reset();
}

void AudioMixer::Play(int voice, bool loop) {
  if (!ValidVoice(voice)) return;
  // Time already elapsed is charged before the state changes, otherwise a voice starting now would
  // skip ahead by it.
  AdvanceSilent();
  if (voices_[voice].ended.exchange(false)) pendingNotices_.fetch_sub(1);
  voices_[voice].state.store(loop ? 2 : 1, std::memory_order_release);
}

void AudioMixer::Stop(int voice) {
  if (!ValidVoice(voice)) return;
  AdvanceSilent();
  voices_[voice].state.store(0, std::memory_order_release);
}

void AudioMixer::SetPosition(int voice, std::size_t frame) {
  if (!ValidVoice(voice)) return;
  AdvanceSilent();
  Voice& v = voices_[voice];
  frame = std::min(frame, v.block->Frames());
  // The mixer stores its own position at the end of each block and would overwrite a direct write,
  // so a playing voice gets a request instead.
  v.requested.store(static_cast<std::int64_t>(frame), std::memory_order_release);
  if (mode_ != Mode::Device || v.state.load() == 0) {
    // Nothing mixes this voice now: apply at once so that queries see it.
    v.position.store(static_cast<std::uint64_t>(frame) << 32);
    v.requested.store(-1);
  }
}

std::size_t AudioMixer::Position(int voice) {
  if (!ValidVoice(voice)) return 0;
  AdvanceSilent();
  Voice& v = voices_[voice];
  std::int64_t r = v.requested.load();
  // A request not yet taken counts as the position, so a seek reads back at once.
  if (r >= 0) return static_cast<std::size_t>(r);
  return static_cast<std::size_t>(v.position.load() >> 32);
}

void AudioMixer::SetVolume(int voice, int hundredthsDb) {
  if (!ValidVoice(voice)) return;
  Voice& v = voices_[voice];
  v.volume = std::clamp(hundredthsDb, -10000, 0);
  float base = GainOf(v.volume);
  // Pan only attenuates the opposite side. With volume -600 and pan 1000, left gets about 0.5 *
  // 0.32 = 0.16 and right stays at 0.5.
  v.gainLeft.store(base * (v.pan > 0 ? GainOf(-v.pan) : 1.0f));
  v.gainRight.store(base * (v.pan < 0 ? GainOf(v.pan) : 1.0f));
}

void AudioMixer::SetPan(int voice, int pan) {
  if (!ValidVoice(voice)) return;
  voices_[voice].pan = std::clamp(pan, -10000, 10000);
  SetVolume(voice, voices_[voice].volume);
}

void AudioMixer::SetFrequency(int voice, std::uint32_t hertz) {
  if (!ValidVoice(voice)) return;
  voices_[voice].frequency.store(std::clamp<std::uint32_t>(hertz, 100, 100000));
}

std::uint32_t AudioMixer::Frequency(int voice) const {
  return ValidVoice(voice) ? voices_[voice].frequency.load() : 0;
}

unsigned AudioMixer::Status(int voice) {
  if (!ValidVoice(voice)) return 0;
  AdvanceSilent();
  int s = voices_[voice].state.load(std::memory_order_acquire);
  if (s == 1) return kVoicePlaying;
  if (s == 2) return kVoicePlaying | kVoiceLooping;
  return 0;
}

void AudioMixer::SetEndNotice(int voice, bool notify, std::int64_t noticeId) {
  if (!ValidVoice(voice)) return;
  voices_[voice].noticeId.store(noticeId);
  voices_[voice].notify.store(notify);
}

// Hands out one notice per call, lowest voice first; call until it returns false. Notices of
// released voices are discarded.
bool AudioMixer::TakeEndNotice(int& voice, std::int64_t& noticeId) {
  AdvanceSilent();
  if (pendingNotices_.load(std::memory_order_acquire) == 0) return false;
  for (int i = 0; i < kMaxVoices; ++i) {
    Voice& v = voices_[i];
    if (v.ended.exchange(false)) {
      pendingNotices_.fetch_sub(1);
      if (!v.allocated.load(std::memory_order_acquire)) continue;
      voice = i;
      noticeId = v.noticeId.load();
      return true;
    }
  }
  return false;
}

void AudioMixer::AdvanceSilent() {
  if (mode_ != Mode::Silent) return;
  std::uint32_t now = MonotonicMs();
  // Unsigned subtraction stays correct when the millisecond counter wraps.
  std::uint32_t elapsed = now - silentClockMs_;
  if (elapsed == 0) return;
  silentClockMs_ = now;
  // Advance in device-sized pieces without keeping the output.
  std::int64_t frames = static_cast<std::int64_t>(elapsed) * kOutputRate / 1000;
  if (silentScratch_.empty()) silentScratch_.resize(kSilentPiece * 2);
  while (frames > 0) {
    int n = static_cast<int>(std::min<std::int64_t>(frames, kSilentPiece));
    Render(silentScratch_.data(), n);
    frames -= n;
  }
}

void AudioMixer::Render(std::int16_t* out, int frames) {
  if (frames <= 0) return;
  if (mixBuffer_.size() < static_cast<std::size_t>(frames) * 2) {
    // Only outside the device callback (tests and the silent clock) can this grow.
    if (mode_ == Mode::Device) frames = static_cast<int>(mixBuffer_.size() / 2);
    else mixBuffer_.resize(static_cast<std::size_t>(frames) * 2);
  }
  std::fill(mixBuffer_.begin(), mixBuffer_.begin() + frames * 2, 0);
  bool silent = mode_ == Mode::Silent;
  for (int i = 0; i < kMaxVoices; ++i) {
    Voice& v = voices_[i];
    if (!v.allocated.load(std::memory_order_acquire)) continue;
    int state = v.state.load(std::memory_order_acquire);
    if (state == 0) continue;
    const SampleBlock& b = *v.block;
    std::uint64_t length = static_cast<std::uint64_t>(b.Frames()) << 32;
    std::int64_t req = v.requested.exchange(-1);
    std::uint64_t pos = req >= 0 ? static_cast<std::uint64_t>(req) << 32 : v.position.load();
    // Source frames per output frame in 32.32 fixed point: a frequency of half kOutputRate gives
    // 0.5, so each source frame is used twice.
    std::uint64_t step = (static_cast<std::uint64_t>(v.frequency.load()) << 32) / kOutputRate;
    float gl = v.gainLeft.load(), gr = v.gainRight.load();
    bool loop = state == 2;
    bool finished = false;
    if (silent) {
      // Only positions matter.
      std::uint64_t advance = step * static_cast<std::uint64_t>(frames);
      // The modulo covers several passes at once: in a 1000-frame block, position 900 plus 300
      // lands on 200.
      if (loop) pos = (pos + advance) % length;
      else if (pos + advance >= length) finished = true;
      else pos += advance;
    } else {
      for (int f = 0; f < frames; ++f) {
        if (pos >= length) {
          if (!loop) {
            finished = true;
            break;
          }
          pos %= length;
        }
        std::size_t frame = static_cast<std::size_t>(pos >> 32);
        mixBuffer_[f * 2] += static_cast<std::int32_t>(SampleAt(b, frame, 0) * gl);
        mixBuffer_[f * 2 + 1] += static_cast<std::int32_t>(SampleAt(b, frame, 1) * gr);
        pos += step;
      }
      // Ends the voice in the block that used its last frame, rather than one block later.
      if (!finished && !loop && pos >= length) finished = true;
    }
    if (finished) {
      // The voice rests at its end. Playing it again without looping needs SetPosition first, or
      // it finishes immediately.
      pos = length;
      int expected = state;
      // A stop or a new play from the main thread wins over the end.
      if (v.state.compare_exchange_strong(expected, 0) && v.notify.load() && !v.ended.exchange(true))
        pendingNotices_.fetch_add(1, std::memory_order_release);
    }
    v.position.store(pos);
  }
  for (int i = 0; i < frames * 2; ++i)
    out[i] = static_cast<std::int16_t>(std::clamp(mixBuffer_[i], -32768, 32767));
}

void AudioMixer::Callback(void* self, std::uint8_t* stream, int length) {
  auto* mixer = static_cast<AudioMixer*>(self);
  // SDL gives the length in bytes; a stereo 16-bit frame takes four, so 4096 bytes are 1024
  // frames.
  mixer->Render(reinterpret_cast<std::int16_t*>(stream), length / 4);
}

}  // namespace platform
