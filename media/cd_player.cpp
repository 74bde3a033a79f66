/*
 * Plays music tracks from wave files and picks the track that suits the current mood.
 * CMusicMood::Update asks the global CCdPlayer what is playing and starts or stops tracks, and the
 * player passes that on to its ICdDevice. The folder device loads a whole file and gives it to the
 * mixer as one voice. The player judges whether a track is still running from its clock and the
 * table of lengths, not by asking the device, so ReadTrackTable must have run before Play accepts
 * a track.
 */
#include "media/cd_player.h"

#include <cstdio>
#include <string>
#include <vector>

#include "core/error.h"
#include "media/wave.h"
#include "platform/audio.h"
#include "platform/paths.h"
#include "platform/random.h"
#include "platform/timer.h"

std::uint32_t g_CdDeviceId = 0;
CCdPlayer* g_CdPlayer = nullptr;
CMusicMood* g_MusicMood = nullptr;
std::function<bool()> g_MusicOptionOn;

namespace {

std::string TrackPath(int track) {
  char name[64];
  std::snprintf(name, sizeof name, "music\\track%02d.wav", track);
  return name;
}

bool ReadAll(const std::string& path, std::vector<std::uint8_t>& bytes, std::size_t limit) {
  std::FILE* f = platform::OpenDataFile(path, "rb");
  if (!f) return false;
  std::uint8_t buf[65536];
  std::size_t n;
  // The limit is tested before a block is read, so the result can pass it by less than one block.
  while (bytes.size() < limit && (n = std::fread(buf, 1, sizeof buf, f)) > 0)
    bytes.insert(bytes.end(), buf, buf + n);
  std::fclose(f);
  return true;
}

// Holds at most one mixer voice; voice_ is -1 when there is none.
class FolderCdDevice : public ICdDevice {
 public:
  explicit FolderCdDevice(std::uint32_t id) : id_(id) {}
  ~FolderCdDevice() override { Release(); }

  int TrackCount() override {
    int n = 0;
    while (n < CCdPlayer::kMaxTracks && platform::DataFileExists(TrackPath(n + 1))) ++n;
    // With files 1, 2 and 4 the count is 2.
    return n > 0 ? n : -1;
  }

  bool TrackLength(int track, int& minutes, int& seconds, int& frames) override {
    std::FILE* f = platform::OpenDataFile(TrackPath(track), "rb");
    if (!f) return false;
    std::vector<std::uint8_t> head(4096);
    // The first 4096 bytes are enough to look for the header; the full file size goes to the
    // parser separately, so the samples need not be read.
    head.resize(std::fread(head.data(), 1, head.size(), f));
    std::fseek(f, 0, SEEK_END);
    long size = std::ftell(f);
    std::fclose(f);
    platform::SampleFormat format;
    std::size_t length = 0;
    std::string error;
    if (!ParseWaveHeader(head.data(), head.size(), size > 0 ? static_cast<std::size_t>(size) : 0, format,
                         length, error)) {
      LogLine("music: %s: %s", TrackPath(track).c_str(), error.c_str());
      return false;
    }
    std::size_t frameBytes = static_cast<std::size_t>(format.channels) * (format.bitsPerSample / 8);
    std::size_t sampleFrames = length / frameBytes;
    int whole = static_cast<int>(sampleFrames / format.sampleRate);
    minutes = whole / 60;
    seconds = whole % 60;
    // The remainder of a second becomes 1/75 s units. At 44100 Hz, 3329550 sample frames are 75 s
    // and 22050 over: 1 min, 15 s and 22050 * 75 / 44100 = 37 frames.
    frames = static_cast<int>((sampleFrames % format.sampleRate) * 75 / format.sampleRate);
    return true;
  }

  int Play(int track) override {
    // Frees the previous voice first, so a failure below leaves silence, not the old track.
    Release();
    std::vector<std::uint8_t> bytes;
    if (!ReadAll(TrackPath(track), bytes, static_cast<std::size_t>(1) << 30)) return 1;
    WaveData wave;
    std::string error;
    if (!ParseWave(bytes.data(), bytes.size(), wave, error)) {
      LogLine("music: %s: %s", TrackPath(track).c_str(), error.c_str());
      return 2;
    }
    auto block = std::make_shared<platform::SampleBlock>();
    block->format = wave.format;
    block->bytes.assign(wave.samples, wave.samples + wave.length);
    auto& mixer = platform::AudioMixer::Instance();
    voice_ = mixer.CreateVoice(block);
    if (voice_ < 0) return 3;
    // Set before playback starts, so that even a very short track has its notice in place.
    mixer.SetEndNotice(voice_, true, id_);
    mixer.Play(voice_, false);
    return 0;
  }

  int Stop() override {
    Release();
    return 0;
  }

 private:
  void Release() {
    if (voice_ < 0) return;
    auto& mixer = platform::AudioMixer::Instance();
    // The notice is switched off before the stop, because it stands for a track that ran to its
    // end, not one cut short.
    mixer.SetEndNotice(voice_, false);
    mixer.Stop(voice_);
    mixer.ReleaseVoice(voice_);
    voice_ = -1;
  }

  std::uint32_t id_;
  int voice_ = -1;
};

}  // namespace

std::unique_ptr<ICdDevice> MakeFolderCdDevice(std::uint32_t deviceId) {
  return std::make_unique<FolderCdDevice>(deviceId);
}

CCdPlayer::CCdPlayer(std::unique_ptr<ICdDevice> device, Clock clock)
    : device_(std::move(device)), clock_(std::move(clock)) {
  if (!clock_) clock_ = [] { return platform::MonotonicMs(); };
  g_CdDeviceId = 0;
  // The id given here matches the g_CdDeviceId set next, so end notices can be compared with it.
  if (!device_) device_ = MakeFolderCdDevice(1);
  g_CdDeviceId = 1;
  ReadTrackTable();
}

CCdPlayer::~CCdPlayer() {
  if (g_CdDeviceId != 0 && device_) {
    device_->Stop();
    playingTrack_ = 0;
    device_.reset();
    g_CdDeviceId = 0;
  }
}

int CCdPlayer::ReadTrackTable() {
  int count = device_ ? device_->TrackCount() : -1;
  // With no disc the earlier table and count stay as they were.
  if (count < 0) return trackCount_;
  trackCount_ = std::min(count, kMaxTracks);
  for (int t = 1; t <= trackCount_; ++t) {
    // Zeroed for each track, so a length the device does not fill in counts as 0 and
    // GetPlayingTrack then reports that track as over at once.
    int m = 0, s = 0, f = 0;
    device_->TrackLength(t, m, s, f);
    minutes_[t] = m;
    seconds_[t] = s;
    frames_[t] = f;
    totalSeconds_[t] = m * 60 + s;
  }
  return trackCount_;
}

int CCdPlayer::TotalSeconds(int track) const {
  return track >= 1 && track <= kMaxTracks ? totalSeconds_[track] : 0;
}

std::uint32_t CCdPlayer::Play(int track) {
  if (track <= 0 || track > trackCount_ || !device_) return 0;
  int result = device_->Play(track);
  if (result != 0) return static_cast<std::uint32_t>(result);
  startTime_ = clock_();
  playingTrack_ = track;
  lastTrack_ = track;
  // A clock reading of 0 is returned as 1, since 0 means nothing was started; startTime_ keeps the
  // true reading.
  return startTime_ != 0 ? startTime_ : 1;
}

int CCdPlayer::Stop() {
  int result = device_ ? device_->Stop() : 0;
  playingTrack_ = 0;
  return result;
}

void CCdPlayer::PlayRandomExcept(const int* list) {
  std::vector<int> candidates;
  for (int t = 1; t <= trackCount_; ++t) {
    bool excluded = false;
    // A null list excludes nothing.
    for (const int* p = list; p && *p != -1; ++p)
      if (*p == t) excluded = true;
    if (!excluded) candidates.push_back(t);
  }
  if (candidates.empty()) return;
  // The music is presentation: its own generator.
  Play(candidates[platform::PresentationRand() % candidates.size()]);
}

int CCdPlayer::GetPlayingTrack() const {
  if (playingTrack_ < 1 || playingTrack_ > trackCount_) return 0;
  // Unsigned subtraction stays right when the millisecond counter wraps: a start at 0xFFFFFF00 and
  // a reading of 0x100 give 512.
  std::uint32_t elapsed = clock_() - startTime_;
  // Table seconds leave out the odd frames, so a track of 3:20 and 40 frames counts as over after
  // 200000 ms, slightly before its sound ends.
  if (elapsed >= static_cast<std::uint32_t>(totalSeconds_[playingTrack_]) * 1000u) return 0;
  return playingTrack_;
}

void CMusicMood::Update() {
  CCdPlayer* cd = g_CdPlayer;
  if (!cd) return;
  switch (mood) {
    case 1:
      if (cd->GetPlayingTrack() != 2) {
        cd->Stop();
        cd->Play(2);
      }
      break;
    case 2: {
      // An unset function counts as music on.
      if (g_MusicOptionOn && !g_MusicOptionOn()) {
        cd->Stop();
        break;
      }
      // Once track 2 is stopped, GetPlayingTrack gives 0 and the next test picks another. With 8
      // tracks the choice is among 3, 4, 6, 7 and 8; a track already running is left alone.
      if (cd->GetPlayingTrack() == 2) cd->Stop();
      if (cd->GetPlayingTrack() == 0) {
        static const int kExcept[] = {1, 2, 5, -1};
        cd->PlayRandomExcept(kExcept);
      }
      break;
    }
    case 3:
      if (cd->GetPlayingTrack() != 5) {
        cd->Stop();
        cd->Play(5);
      }
      break;
    case 4:
      // Unlike mood 3, this restarts the track at every call.
      cd->Stop();
      cd->Play(5);
      break;
    case 5:
      cd->Stop();
      cd->Play(7);
      break;
    default: break;
  }
}
