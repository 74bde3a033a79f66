/*
 * Checks which disc track a mood starts and when a track counts as finished. The fixture's player
 * runs on a recording device and a hand-moved clock, so those tests need neither sound nor
 * waiting: the mood acts on the player behind g_CdPlayer, and the device's list shows what was
 * started. The last test lets a default player read WAV files under the working directory instead,
 * and there time passes only as the mixer is rendered.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <vector>

#include "media/cd_player.h"
#include "platform/audio.h"
#include "platform/window.h"

namespace fs = std::filesystem;

namespace {

struct FakeDisc : ICdDevice {
  explicit FakeDisc(int tracks, int seconds = 60) : tracks(tracks), seconds(seconds) {}
  int TrackCount() override { return tracks; }
  bool TrackLength(int, int& m, int& s, int& f) override {
    m = seconds / 60;
    s = seconds % 60;
    f = 0;
    return true;
  }
  int Play(int t) override {
    played.push_back(t);
    return 0;
  }
  int Stop() override {
    ++stops;
    return 0;
  }
  int tracks, seconds;
  std::vector<int> played;
  int stops = 0;
};

std::uint32_t g_now = 1000;

struct MusicTest : ::testing::Test {
  void Make(int tracks, int seconds = 60) {
    // The raw pointer is taken before the move empties d. It is good only while the current player
    // holds the device, so a second Make replaces both and starts with an empty list.
    auto d = std::make_unique<FakeDisc>(tracks, seconds);
    disc = d.get();
    player = std::make_unique<CCdPlayer>(std::move(d), [] { return g_now; });
    g_CdPlayer = player.get();
  }
  void TearDown() override {
    // TearDown runs before the fixture's members are destroyed, so the global never points to a
    // dead player.
    g_CdPlayer = nullptr;
    g_MusicOptionOn = nullptr;
  }
  FakeDisc* disc = nullptr;
  std::unique_ptr<CCdPlayer> player;
  CMusicMood mood;
};

TEST_F(MusicTest, InGameMoodPicksAmongThePoolOnly) {
  Make(9);
  std::set<int> seen;
  mood.mood = 2;
  for (int i = 0; i < 300; ++i) {
    // With nothing playing, Update has to pick again. Comparing whole sets then shows both that no
    // track outside the pool came up and that 300 picks reached all six.
    player->Stop();
    mood.Update();
    ASSERT_FALSE(disc->played.empty());
    seen.insert(disc->played.back());
  }
  EXPECT_EQ(seen, (std::set<int>{3, 4, 6, 7, 8, 9}));
}

TEST_F(MusicTest, InGameMoodWithNoPoolOrMusicOffPlaysNothing) {
  Make(2);
  mood.mood = 2;
  mood.Update();
  EXPECT_TRUE(disc->played.empty());
  Make(9);
  g_MusicOptionOn = [] { return false; };
  // Started directly, so the list holds 3; Update then silences it and starts nothing itself.
  player->Play(3);
  mood.Update();
  EXPECT_EQ(player->GetPlayingTrack(), 0);
  EXPECT_EQ(disc->played, std::vector<int>{3});
}

TEST_F(MusicTest, ThemesRestartOnlyWhereTheMoodSaysSo) {
  Make(8);
  mood.mood = 1;
  mood.Update();
  mood.Update();  // track 2 still plays: left alone
  EXPECT_EQ(disc->played, std::vector<int>{2});
  mood.mood = 4;
  mood.Update();
  mood.Update();  // always restarted
  EXPECT_EQ(disc->played, (std::vector<int>{2, 5, 5}));
  mood.mood = 5;
  mood.Update();
  EXPECT_EQ(disc->played.back(), 7);
  mood.mood = 2;  // the menu theme gives way to the pool
  player->Play(2);
  mood.Update();
  EXPECT_NE(disc->played.back(), 2);
}

TEST_F(MusicTest, PlayingTrackEndsWithItsLengthAndBadTracksDoNothing) {
  Make(4, 90);
  EXPECT_EQ(player->Play(0), 0u);
  EXPECT_EQ(player->Play(5), 0u);
  EXPECT_TRUE(disc->played.empty());
  EXPECT_NE(player->Play(3), 0u);
  // 90 seconds are 90000 ms: after 89999 the track still counts as playing, one more ends it.
  g_now += 89999;
  EXPECT_EQ(player->GetPlayingTrack(), 3);
  g_now += 1;
  EXPECT_EQ(player->GetPlayingTrack(), 0);  // before any notice arrives
  Make(120);
  EXPECT_EQ(player->TrackCount(), 100);
  Make(-1);
  EXPECT_EQ(player->TrackCount(), 0);
}

void WriteTrack(const fs::path& p, int frames) {
  std::vector<std::uint8_t> b = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                                 16, 0, 0, 0, 1, 0, 1, 0};
  auto put32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back((v >> (8 * i)) & 0xFF);
  };
  put32(44100);
  put32(88200);
  b.insert(b.end(), {2, 0, 16, 0, 'd', 'a', 't', 'a'});
  put32(frames * 2);
  b.resize(b.size() + frames * 2, 0);
  // The RIFF size leaves out its own first 8 bytes and is known only once the samples are in:
  // 92610 frames give 185220 data bytes and a size of 185256.
  std::uint32_t riff = static_cast<std::uint32_t>(b.size() - 8);
  for (int i = 0; i < 4; ++i) b[4 + i] = (riff >> (8 * i)) & 0xFF;
  std::FILE* f = std::fopen(p.string().c_str(), "wb");
  std::fwrite(b.data(), 1, b.size(), f);
  std::fclose(f);
}

TEST(FolderDisc, TracksFromTheMusicFolderAndTheirEndNotice) {
  auto old = fs::current_path();
  auto dir = fs::temp_directory_path() / "vrek_music_disc";
  fs::remove_all(dir);
  fs::create_directories(dir / "Music");
  // Each file lasts 2.1 seconds, which TotalSeconds reports as 2. The gap at 4 also hides track 5
  // from the count.
  for (int t : {1, 2, 3, 5}) WriteTrack(dir / "Music" / ("track0" + std::to_string(t) + ".wav"), 44100 * 2 + 4410);
  fs::current_path(dir);
  platform::AudioMixer::Instance().Open(platform::AudioMixer::Mode::Manual);
  platform::ResetMessageQueue();
  {
    CCdPlayer player;
    EXPECT_EQ(player.TrackCount(), 3);  // track 4 is missing
    EXPECT_EQ(player.TotalSeconds(2), 2);
    std::vector<std::int16_t> out(2 * 4096);
    // Renders at most 4096 frames a call, as out holds two samples for each: one second is ten
    // full blocks and one of 3140.
    auto renderSeconds = [&](double s) {
      for (int n = static_cast<int>(s * 44100); n > 0; n -= 4096)
        platform::AudioMixer::Instance().Render(out.data(), std::min(n, 4096));
    };
    player.Play(2);
    renderSeconds(1.0);
    player.Stop();  // a stop gives no notice
    renderSeconds(3.0);
    EXPECT_FALSE(platform::PeekMessagePending());
    player.Play(3);
    renderSeconds(1.0);
    player.Play(1);  // superseded: no notice for track 3
    renderSeconds(3.0);
    platform::Message m;
    ASSERT_TRUE(platform::PeekMessagePending());
    platform::GetMessage(m);
    EXPECT_EQ(m.message, MM_MCINOTIFY);
    EXPECT_EQ(m.wParam, WPARAM(MCI_NOTIFY_SUCCESSFUL));
    EXPECT_EQ(m.lParam, LPARAM(player.GetDeviceId()));
    EXPECT_FALSE(platform::PeekMessagePending());
  }
  // The folder is left before it is deleted, and after the player is gone.
  fs::current_path(old);
  fs::remove_all(dir);
}

}  // namespace
