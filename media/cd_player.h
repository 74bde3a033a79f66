// Music: a "disc" of audio tracks played one at a time, and the music mood that names
// what the current screen wants to hear.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

// The device behind the player. The game's disc is a folder of wave files; tests use fakes.
class ICdDevice {
 public:
  virtual ~ICdDevice() = default;
  // Number of tracks, or -1 when there is no disc.
  virtual int TrackCount() = 0;
  // Length of track t (1-based) as minutes, seconds and frames (1/75 s).
  virtual bool TrackLength(int track, int& minutes, int& seconds, int& frames) = 0;
  // Plays the track from its start to its end; a notice comes when it really ends.
  // 0 on success, else an error code.
  virtual int Play(int track) = 0;
  virtual int Stop() = 0;
};

// Tracks "music\track%02d.wav" of the data folder; the track count is the highest n for
// which tracks 1 to n all exist. The end notice is MM_MCINOTIFY with the device id.
std::unique_ptr<ICdDevice> MakeFolderCdDevice(std::uint32_t deviceId);

extern std::uint32_t g_CdDeviceId;

class CCdPlayer {
 public:
  static constexpr int kMaxTracks = 100;
  using Clock = std::function<std::uint32_t()>;

  // With no device given, the data folder's disc.
  explicit CCdPlayer(std::unique_ptr<ICdDevice> device = nullptr, Clock clock = nullptr);
  virtual ~CCdPlayer();

  int ReadTrackTable();
  // Nonzero (the start time) when started.
  std::uint32_t Play(int track);
  int Stop();
  // Plays a random track among 1..count that is not in the list (ended by -1).
  void PlayRandomExcept(const int* list);
  int GetPlayingTrack() const;
  std::uint32_t GetDeviceId() const { return g_CdDeviceId; }
  int TrackCount() const { return trackCount_; }
  int TotalSeconds(int track) const;

 private:
  std::unique_ptr<ICdDevice> device_;
  Clock clock_;
  int trackCount_ = 0;
  int totalSeconds_[kMaxTracks + 1] = {};
  int minutes_[kMaxTracks + 1] = {};
  int seconds_[kMaxTracks + 1] = {};
  int frames_[kMaxTracks + 1] = {};
  int playingTrack_ = 0;
  int lastTrack_ = 0;
  std::uint32_t startTime_ = 0;
};

class CMusicMood {
 public:
  CMusicMood() = default;
  virtual ~CMusicMood() = default;
  void Update();

  int mood = 1;
};

extern CCdPlayer* g_CdPlayer;
extern CMusicMood* g_MusicMood;

// Whether the in-game music is on (the settings record's music level); set by start-up.
extern std::function<bool()> g_MusicOptionOn;
